#pragma once

#include <string>

// Records exchanged with the CarLife vehicle library. The stand-in puts them
// on the wire as text, one "field=value" line per field (see CCarLifeLib.h).
namespace CommonUtilH {

struct HUProtocolVersion {
    int majorVersion = 0;
    int minorVersion = 0;
};

struct StatisticInfo {
    std::string cuid;
    std::string versionName;
    int versionCode = 0;
    std::string channel;
    int connectCount = 0;
    int connectSuccessCount = 0;
    int connectTime = 0;
    std::string crashLog;
};

struct VideoEncoderInit {
    int width = 0;
    int height = 0;
    int frameRate = 0;
};

struct VideoFrameRate {
    int frameRate = 0;
};

struct FeatureConfigItem {
    std::string key;
    int value = 0;
    FeatureConfigItem *next = nullptr;
};

struct FeatureConfigList {
    int count = 0;
    FeatureConfigItem *first = nullptr;
};

struct HuAuthenResult {
    int result = 0;
};

struct BTHfpResponse {
    int status = 0;
    int command = 0;
    int dtmfCode = 0;
};

struct HUBTPairInfo {
    std::string address;
    std::string passKey;
    std::string hash;
    std::string randomizer;
    std::string uuid;
    std::string name;
    int status = 0;
    int secondStatus = 0;
};

struct BtHfpIndication {
    int state = 0;
    std::string phoneNumber;
    std::string phoneName;
    std::string address;
};

struct BTStartIdentifyReq {
    std::string address;
};

struct TouchAction {
    int x = 0;
    int y = 0;
};

struct CarHardKeyCode {
    int keycode = 0;
};

struct AudioInitParameter {
    int sampleRate = 0;
    int channelConfig = 0;
    int sampleFormat = 0;
};

// Phone to head unit, command channel.
struct VideoEncoderInitDone {
    int width = 0;
    int height = 0;
    int frameRate = 0;
};

} // namespace CommonUtilH
