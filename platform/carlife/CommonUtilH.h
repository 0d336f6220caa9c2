/*
 * Plain data records with no behaviour: a caller fills one and passes its address to a send
 * operation, or a registered handler receives one by pointer. Numbers default to zero and pointers
 * to null, so a fresh record is fully defined before any field is set. FeatureConfigList and
 * ModuleStatusList refer to their entries through raw pointers, and having no destructors they
 * free nothing and share entries when copied.
 */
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

// Serves both directions: it carries the rate in cmdVideoEncoderFrameRateChange and comes back in
// the handler for the change-done message.
struct VideoFrameRate {
    int frameRate = 0;
};

struct FeatureConfigItem {
    std::string key;
    int value = 0;
    FeatureConfigItem *next = nullptr;
};

// Nothing here ties count to the chain, so code that links an item must also raise count. With two
// items, count is 2, first points to A, A.next to B, and B.next stays null.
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

// Holds only the position; which gesture it was depends on the ctrlTouch operation it is passed
// to.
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


// Phone to head unit, command channel (the other messages).
struct ProtocolVersionMatchStatus { int matchStatus = 0; };
struct MDInfro {
    std::string os, board, bootloader, brand, cpu_abi, cpu_abi2, device, display, fingerprint,
        hardware, host, cid, manufacturer, model, product, serial, codename, incremental, release, sdk;
    int sdk_int = 0;
};
struct MdAuthenResponse { std::string encryptValue; };
struct MdAuthenResult { bool authenResult = false; };
struct ModuleStatusItem { int moduleID = 0; int statusID = 0; };
// Items have no link to one another, so cnt is the only bound on items; it must stay 0 while items
// is null.
struct ModuleStatusList { int cnt = 0; ModuleStatusItem *items = nullptr; };
// Shared by the subscribe, start, stop and done handlers, so a change here reaches all four.
struct CarDataSubscribe { int cnt = 0; };
struct NaviNextTurnInfo { int action = 0; int nextTurn = 0; std::string roadName; int totalDistance = 0; int time = 0; };
struct NaviAssistantGuideInfo { int action = 0, assistantType = 0, trafficSignType = 0, totalDistance = 0, remainDistance = 0, cameraSpeed = 0; };
struct MDBTPairInfo { std::string address, passKey, hash, randomizer, uuid, name; int status = 0; };
struct StartBtAutoPairRequest { int osType = 0; std::string address; };
struct BTIdentifyResultInd { int status = 0; std::string address; };
struct BTHfpStatusRequest { int type = 0; };
struct BtHfpRequest { int command = 0; std::string phoneNum; int dtmfCode = 0; };
struct MediaInfo { std::string source, song, artist, album; int albumArtSize = 0, duration = 0, songId = 0, mode = 0; };
struct MediaProgressBar { int progressBar = 0; };
struct ConnectException { int exceptionType = 0; };

} // namespace CommonUtilH
