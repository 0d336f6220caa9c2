/*
 * Declares the command receiver as a single shared object that is both a QObject and a thread. Its
 * owner obtains it with instance(), sets the callbacks and then starts the thread, whose run()
 * registers the private static handlers. Those handlers come back to the object through current()
 * and report through raiseEvent() or the stored callbacks. The callbacks and their common owner
 * are atomics because they are set on one thread and read on another.
 */
#pragma once

#include "LinkCallbacks.h"
#include "Thread.h"

#include <QObject>

#include <atomic>

namespace CommonUtilH {
// Forward declarations are enough for the pointer parameters below, so users of this header need
// not include the library's own.
struct VideoEncoderInitDone;
struct ProtocolVersionMatchStatus;
struct MDInfro;
struct MdAuthenResponse;
struct MdAuthenResult;
struct ModuleStatusList;
struct CarDataSubscribe;
struct NaviNextTurnInfo;
struct NaviAssistantGuideInfo;
struct MDBTPairInfo;
struct StartBtAutoPairRequest;
struct BTIdentifyResultInd;
struct BTHfpStatusRequest;
struct BtHfpRequest;
struct VideoFrameRate;
struct MediaInfo;
struct MediaProgressBar;
struct ConnectException;
}

// The thread that receives the phone's command messages, answers the phone
// where the protocol expects it (authentication, feature configuration,
// hands-free requests) and passes the resulting events, dial numbers and
// now-playing text to the link wrapper.
class CmdChannel : public QObject, public Thread
{
    Q_OBJECT

public:
    static CmdChannel *instance();   // created on first use
    static CmdChannel *current();    // null when none exists
    ~CmdChannel() override;

    // Each setter also replaces the one shared owner, so pass the same object to all four.
    void setMusicStateCallback(MusicStateCallback callback, void *owner);
    void setEventCallback(EventCallback callback, void *owner);
    void setDialNumberCallback(DialNumberCallback callback, void *owner);
    void setMediaInfoCallback(MediaInfoCallback callback, void *owner);

    // Calls the event callback directly on the caller's thread; without one, the code is lost.
    void raiseEvent(int code);
    bool hasEventCallback() const;
    // The knob-and-microphone feature answer.
    void sendFeatureConfig(bool knob, bool phoneMic);
    // Static because the state belongs to the process, not to one channel: it can be asked even
    // when none exists.
    static bool inCall();

protected:
    void run() override;

private:
    // Private, so instance() is the only way to create a channel and a second one cannot appear
    // beside it.
    CmdChannel();

    // These handlers are static so that their addresses can be given to the library as plain
    // function pointers. The message pointers belong to the library; the handlers use them during
    // the call and keep none of them.
    static void onEncoderInitDone(CommonUtilH::VideoEncoderInitDone *done);
    static void onForeground();
    static void onBackground();
    static void onGoToDeskTop();
    static void onMdExit();
    static void onProtocolVersionMatchStatus(CommonUtilH::ProtocolVersionMatchStatus *status);
    static void onMDInfro(CommonUtilH::MDInfro *info);
    static void onMdAuthenResponse(CommonUtilH::MdAuthenResponse *response);
    static void onMdAuthenResult(CommonUtilH::MdAuthenResult *result);
    static void onFeatureConfigRequest();
    static void onModuleStatus(CommonUtilH::ModuleStatusList *list);
    static void onCarDataSubscribe(CommonUtilH::CarDataSubscribe *data);
    static void onCarDataSubscribeStart(CommonUtilH::CarDataSubscribe *data);
    static void onCarDataSubscribeStop(CommonUtilH::CarDataSubscribe *data);
    static void onCarLifeDataSubscribeDone(CommonUtilH::CarDataSubscribe *data);
    static void onNaviNextTurnInfo(CommonUtilH::NaviNextTurnInfo *info);
    static void onNaviAssistantGuideInfo(CommonUtilH::NaviAssistantGuideInfo *info);
    static void onMDBTPairInfro(CommonUtilH::MDBTPairInfo *info);
    static void onStartBtAutoPairRequest(CommonUtilH::StartBtAutoPairRequest *request);
    static void onBTIdentifyResultInd(CommonUtilH::BTIdentifyResultInd *result);
    static void onBTHfpStatusRequest(CommonUtilH::BTHfpStatusRequest *request);
    static void onBtHfpRequest(CommonUtilH::BtHfpRequest *request);
    static void onFrameRateChangeDone(CommonUtilH::VideoFrameRate *rate);
    static void onTelStateIdle();
    static void onTelStateIncoming();
    static void onTelStateOutGoing();
    static void onTelStateInCalling();
    static void onScreenOn();
    static void onScreenOff();
    static void onScreenUserPresent();
    static void onRequestGoToForeground();
    static void onGotoForgroundResponse();
    static void onMicRecordWakeupStart();
    static void onMicRecordEnd();
    static void onMicRecordRecogStart();
    static void onMediaInfo(CommonUtilH::MediaInfo *info);
    static void onMediaProgressBar(CommonUtilH::MediaProgressBar *progress);
    static void onUIActionSound();
    static void onConnectException(CommonUtilH::ConnectException *exception);
    // Static form of raiseEvent() for the handlers; silent when no channel exists.
    static void raise(int code);

    std::atomic<MusicStateCallback> m_musicState{nullptr};
    std::atomic<EventCallback> m_event{nullptr};
    std::atomic<DialNumberCallback> m_dialNumber{nullptr};
    std::atomic<MediaInfoCallback> m_mediaInfo{nullptr};
    // Handed back unchanged to every callback. It is not owned here, so it must stay valid for as
    // long as a callback is set.
    std::atomic<void *> m_owner{nullptr};
    // Last status reported for each module, at index id - 1, with 0 counting as inactive. Plain
    // integers suffice as only the module status handler touches them.
    int m_moduleStatus[4] = {0, 0, 0, 0};   // module ids 1..4
    // True from the first nonzero status until all four are zero again; it keeps the "all idle"
    // event from repeating.
    bool m_moduleActive = false;
};
