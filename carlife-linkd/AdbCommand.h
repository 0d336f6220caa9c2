#pragma once

#include <string>
#include <vector>

// Reaching an Android phone through the Android debug bridge: the program
// "adb" found on PATH, run with argument lists; the answers are its text output.
namespace AdbCommand {

bool isDeviceConnected();
bool isAppLaunch(const char *processName);
bool activateCarlifeApp();
// "adb kill-server", at the end of an adb link.
void killServer();

// Runs a program found on PATH and returns up to maxBytes of its standard
// output; started is false when it could not be run.
std::string runProgram(const std::vector<std::string> &argv, size_t maxBytes, bool *started = nullptr);

} // namespace AdbCommand
