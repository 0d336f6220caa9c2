#pragma once

#include "CommonUtilH.h"

#include <cstdint>
#include <mutex>
#include <string>

// Stand-in of the CarLife vehicle library.
//
// Transport: one stream connection per channel (command, video, media,
// navigation voice, voice recognition, head; numbered 0 to 5), opened by the
// connection set-up:
//  - socket pairs inside the process when a phone is present (tests drive
//    the phone's ends through CarLifeFakePhone.h);
//  - with CARLIFE_PHONE_SOCKET naming a local (Unix) stream socket, six
//    connections to it, each opening with one byte, the channel's number, so
//    that a phone program run by a person serves them. In this mode every
//    recorded send also goes to the phone as a frame on the command
//    connection, named after the operation, with the record as payload.
//    A send the phone does not take within 1 s ends the link, as a hang-up
//    does, and the operation returns -1.
//
// Frame on every channel, both directions:
//
//   +----------------+----------------+----+-----------------+
//   | length (4, BE) | message name   | 00 | payload         |
//   +----------------+----------------+----+-----------------+
//   length counts everything after itself.
//
// Records are carried as text, one "field=value\n" line per field in the
// order of the record; audio and video data are carried as raw bytes.
// Phone messages understood by the receive operations:
//   command:  "VideoEncoderInitDone" (width, height, frameRate), "Foreground",
//             "Background", "GoToDeskTop", "MdExit", and the name of every
//             other cmdRegister operation without its prefix (e.g.
//             "BtHfpRequest"); a module list is "modules=id:status,..."
//   video:    "data" (H.264 bytes), "heartbeat"
//   media:    "init" (sampleRate, channelConfig, sampleFormat), "data",
//             "pause", "resume"
//   tts, vr:  "init", "data", "stop"
//   head:     any message; it only keeps the link alive
// Unknown names are skipped. Each receive operation reads one frame, runs the
// registered handler on the caller's thread and returns 0; it returns -1 when
// the channel is closed from either side.
//
// What the head unit sends (commands, touch, keys, microphone data) is
// recorded, in call order, together with the set-up and close calls.
namespace CCarLifeLibH {

typedef void (*VoidHandler)();
typedef void (*DataHandler)(uint8_t *data, uint32_t length);
typedef void (*AudioInitHandler)(CommonUtilH::AudioInitParameter *param);
typedef void (*EncoderInitDoneHandler)(CommonUtilH::VideoEncoderInitDone *done);

class CCarLifeLib
{
public:
    static CCarLifeLib *getInstance();

    int carLifeLibInit();
    void carLifeLibDestory();

    // Connection set-up: 0 = connected, -1 = no phone.
    int connectionSetup(std::string address);
    int connectionSetupEap();
    int connectionSetupAOA(int vendorId);
    bool InitializeAOA();
    int connectionSetup();

    int cmdHUProtoclVersion(CommonUtilH::HUProtocolVersion *version);
    int cmdStatisticInfo(CommonUtilH::StatisticInfo *info);
    int cmdVideoEncoderInit(CommonUtilH::VideoEncoderInit *init);
    int cmdVideoEncoderStart();
    int cmdVideoEncoderPause();
    int cmdVideoEncoderFrameRateChange(CommonUtilH::VideoFrameRate *rate);
    int cmdFeatureConfigResponse(CommonUtilH::FeatureConfigList *list);
    int cmdHuAuthenResult(CommonUtilH::HuAuthenResult *result);
    int cmdBTHfpResponse(CommonUtilH::BTHfpResponse *response);
    int cmdHUBTPairInfro(CommonUtilH::HUBTPairInfo *info);
    int cmdBtHfpIndication(CommonUtilH::BtHfpIndication *indication);
    int cmdBTStartIdentifyReq(CommonUtilH::BTStartIdentifyReq *request);

    int ctrlTouchActionDown(CommonUtilH::TouchAction *touch);
    int ctrlTouchActionUp(CommonUtilH::TouchAction *touch);
    int ctrlTouchActionMove(CommonUtilH::TouchAction *touch);
    int ctrlTouchSigleClick(CommonUtilH::TouchAction *touch);
    int ctrlTouchDoubleClick(CommonUtilH::TouchAction *touch);
    int ctrlTouchLongPress(CommonUtilH::TouchAction *touch);
    int ctrlTouchCarHardKeyCode(CommonUtilH::CarHardKeyCode *key);

    int sendVRRecordData(uint8_t *data, int length, int timeStamp);

    int cmdReceiveOperation();
    int videoReceiveOperation();
    int mediaReceiveOperation();
    int ttsReceiveOperation();
    int vrReceiveOperation();
    int EapHeadReceiveOperation();
    int AoaHeadReceiveOperation();

    void EapHeartbeat();
    void FreeEap();
    void FreeAOA();
    void CloseSocket();

    void cmdRegisterVideoEncoderInitDone(EncoderInitDoneHandler handler);
    void cmdRegisterForeground(VoidHandler handler);
    void cmdRegisterBackground(VoidHandler handler);
    void cmdRegisterGoToDeskTop(VoidHandler handler);
    void cmdRegisterMdExit(VoidHandler handler);
    void cmdRegisterProtocolVersionMatchStatus(void (*handler)(CommonUtilH::ProtocolVersionMatchStatus *));
    void cmdRegisterMDInfro(void (*handler)(CommonUtilH::MDInfro *));
    void cmdRegisterMdAuthenResponse(void (*handler)(CommonUtilH::MdAuthenResponse *));
    void cmdRegisterMdAuthenResult(void (*handler)(CommonUtilH::MdAuthenResult *));
    void cmdRegisterFeatureConfigRequest(VoidHandler handler);
    void cmdRegisterModuleStatus(void (*handler)(CommonUtilH::ModuleStatusList *));
    void cmdRegisterCarDataSubscribe(void (*handler)(CommonUtilH::CarDataSubscribe *));
    void cmdRegisterCarDataSubscribeStart(void (*handler)(CommonUtilH::CarDataSubscribe *));
    void cmdRegisterCarDataSubscribeStop(void (*handler)(CommonUtilH::CarDataSubscribe *));
    void cmdRegisterCarLifeDataSubscribeDone(void (*handler)(CommonUtilH::CarDataSubscribe *));
    void cmdRegisterNaviNextTurnInfo(void (*handler)(CommonUtilH::NaviNextTurnInfo *));
    void cmdRegisterNaviAssistantGuideInfo(void (*handler)(CommonUtilH::NaviAssistantGuideInfo *));
    void cmdRegisterMDBTPairInfro(void (*handler)(CommonUtilH::MDBTPairInfo *));
    void cmdRegisterStartBtAutoPairRequest(void (*handler)(CommonUtilH::StartBtAutoPairRequest *));
    void cmdRegisterBTIdentifyResultInd(void (*handler)(CommonUtilH::BTIdentifyResultInd *));
    void cmdRegisterBTHfpStatusRequest(void (*handler)(CommonUtilH::BTHfpStatusRequest *));
    void cmdRegisterBtHfpRequest(void (*handler)(CommonUtilH::BtHfpRequest *));
    void cmdRegisterVideoEncoderFrameRateChangeDone(void (*handler)(CommonUtilH::VideoFrameRate *));
    void cmdRegisterTelStateChangeIdle(VoidHandler handler);
    void cmdRegisterTelStateChangeIncoming(VoidHandler handler);
    void cmdRegisterTelStateChangeOutGoing(VoidHandler handler);
    void cmdRegisterTelStateChangeInCalling(VoidHandler handler);
    void cmdRegisterScreenOn(VoidHandler handler);
    void cmdRegisterScreenOff(VoidHandler handler);
    void cmdRegisterScreenUserPresent(VoidHandler handler);
    void cmdRegisterRequestGoToForeground(VoidHandler handler);
    void cmdRegisterGotoForgroundResponse(VoidHandler handler);
    void cmdRegisterMicRecordWakeupStart(VoidHandler handler);
    void cmdRegisterMicRecordEnd(VoidHandler handler);
    void cmdRegisterMicRecordRecogStart(VoidHandler handler);
    void cmdRegisterMediaInfo(void (*handler)(CommonUtilH::MediaInfo *));
    void cmdRegisterMediaProgressBar(void (*handler)(CommonUtilH::MediaProgressBar *));
    void cmdRegisterUIActionSound(VoidHandler handler);
    void cmdRegisterConnectException(void (*handler)(CommonUtilH::ConnectException *));

    void videoRegisterDataReceive(DataHandler handler);
    void videoRegisterHeartBeat(VoidHandler handler);

    void mediaRegisterInit(AudioInitHandler handler);
    void mediaRegisterNormalData(DataHandler handler);
    void mediaRegisterPause(VoidHandler handler);
    void mediaRegisterResume(VoidHandler handler);

    void ttsRegisterInit(AudioInitHandler handler);
    void ttsRegisterNormalData(DataHandler handler);
    void ttsRegisterStop(VoidHandler handler);

    void vrRegisterInit(AudioInitHandler handler);
    void vrRegisterNormalData(DataHandler handler);
    void vrRegisterStop(VoidHandler handler);

private:
    CCarLifeLib() = default;
    CCarLifeLib(const CCarLifeLib &) = delete;
    CCarLifeLib &operator=(const CCarLifeLib &) = delete;
};

} // namespace CCarLifeLibH
