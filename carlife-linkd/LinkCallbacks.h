#pragma once

#include <string>

// Callbacks of a link, each called with the owner given at registration.
typedef void (*LinkLostCallback)(void *owner);
typedef int (*MicEndedCallback)(void *owner);
typedef void (*EventCallback)(int code, void *owner);
typedef int (*SpeechStateCallback)(int state, void *owner);
typedef int (*MusicStateCallback)(int state, void *owner);
typedef void (*DialNumberCallback)(const std::string &number, void *owner);
typedef void (*MediaInfoCallback)(const std::string &song, const std::string &artist,
                                  const std::string &album, void *owner);
typedef void (*VideoReadyCallback)(int code, void *owner);
