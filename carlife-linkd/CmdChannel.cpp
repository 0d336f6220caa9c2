/*
 * Registers static handlers with the CarLife library and then keeps calling its receive operation
 * until that fails or a stop is requested. The handlers have no object of their own, so they look
 * up the live channel through current() and drop the event when there is none. What they learn
 * leaves in three ways: as numeric event codes through raiseEvent(), as text through the dial
 * number and media callbacks, or as an answer sent back through the library. Bluetooth pairing
 * data goes to BlueToothControl, and video readiness wakes the video and microphone sides. The
 * callbacks must be set before the messages they should report arrive.
 */
#include "CmdChannel.h"

#include "BlueToothControl.h"
#include "CCarLifeLib.h"
#include "CarlifeIdentity.h"
#include "LinkGlobals.h"
#include "ZovRoot.h"
#include "MicCapture.h"
#include "VideoChannel.h"

#include <QDebug>

#include <mutex>

// Serialises creation only; current() and the destructor work on the atomic pointer without taking
// it.
static std::mutex cmdChannelLock;
static std::atomic<CmdChannel *> cmdChannelInstance{nullptr};
// Kept at file scope, not in the channel, so the value outlives a deleted channel and inCall() can
// be asked when no channel exists.
static std::atomic<bool> s_inCall{false};

using namespace CommonUtilH;

// The check and the creation happen under one lock, so two threads calling at the same time get
// the same object. The object is created with new and ownership is not tracked here: whoever
// deletes it makes the next call build a fresh one, with no callbacks set.
CmdChannel *CmdChannel::instance()
{
    std::lock_guard<std::mutex> guard(cmdChannelLock);
    if (!cmdChannelInstance.load()) {
        qDebug("=== carlife new CmdChannel\r");
        cmdChannelInstance = new CmdChannel;
    }
    return cmdChannelInstance.load();
}

// Never creates a channel, which lets a late message or a query run during shutdown without
// bringing one back to life. Callers must test the result for null.
CmdChannel *CmdChannel::current()
{
    return cmdChannelInstance.load();
}

CmdChannel::CmdChannel()
{
    qDebug("=== carlife cmd channel constructor\r");
}

CmdChannel::~CmdChannel()
{
    qDebug("=== carlife cmd channel destructor\r");
    // compare_exchange_strong writes to its first argument when the comparison fails, so it needs
    // a local variable rather than this. The pointer is cleared only if it still refers to this
    // object.
    CmdChannel *self = this;
    cmdChannelInstance.compare_exchange_strong(self, nullptr);
}

// The owner is stored before the callback, here and in the three setters below, so a thread that
// sees the new callback also sees an owner that was set for it. All four share the one m_owner:
// the last owner set is handed to every callback, so they should all be given the same object.
void CmdChannel::setMusicStateCallback(MusicStateCallback callback, void *owner)
{
    m_owner = owner;
    m_musicState = callback;
}

void CmdChannel::setEventCallback(EventCallback callback, void *owner)
{
    m_owner = owner;
    m_event = callback;
}

void CmdChannel::setDialNumberCallback(DialNumberCallback callback, void *owner)
{
    m_owner = owner;
    m_dialNumber = callback;
}

void CmdChannel::setMediaInfoCallback(MediaInfoCallback callback, void *owner)
{
    m_owner = owner;
    m_mediaInfo = callback;
}

bool CmdChannel::hasEventCallback() const
{
    return m_event.load() != nullptr;
}

// The callback is loaded once into a local, so clearing it from another thread between the test
// and the call cannot lead to a call through null. Without a callback the code is dropped, not
// queued. The callback runs on the calling thread, so a slow one delays whatever called this.
void CmdChannel::raiseEvent(int code)
{
    if (EventCallback callback = m_event.load())
        callback(code, m_owner.load());
}

void CmdChannel::run()
{
    qDebug("++ cmd run ++\r");
    // The registrations come before the first receive, so no message is taken in while its handler
    // is still unset. They take static members because the library has no object to pass back.
    CCarLifeLibH::CCarLifeLib *lib = CCarLifeLibH::CCarLifeLib::getInstance();
    lib->cmdRegisterProtocolVersionMatchStatus(&CmdChannel::onProtocolVersionMatchStatus);
    lib->cmdRegisterMDInfro(&CmdChannel::onMDInfro);
    lib->cmdRegisterMdAuthenResponse(&CmdChannel::onMdAuthenResponse);
    lib->cmdRegisterMdAuthenResult(&CmdChannel::onMdAuthenResult);
    lib->cmdRegisterFeatureConfigRequest(&CmdChannel::onFeatureConfigRequest);
    lib->cmdRegisterModuleStatus(&CmdChannel::onModuleStatus);
    lib->cmdRegisterCarDataSubscribe(&CmdChannel::onCarDataSubscribe);
    lib->cmdRegisterCarDataSubscribeStart(&CmdChannel::onCarDataSubscribeStart);
    lib->cmdRegisterCarDataSubscribeStop(&CmdChannel::onCarDataSubscribeStop);
    lib->cmdRegisterCarLifeDataSubscribeDone(&CmdChannel::onCarLifeDataSubscribeDone);
    lib->cmdRegisterNaviNextTurnInfo(&CmdChannel::onNaviNextTurnInfo);
    lib->cmdRegisterNaviAssistantGuideInfo(&CmdChannel::onNaviAssistantGuideInfo);
    lib->cmdRegisterMDBTPairInfro(&CmdChannel::onMDBTPairInfro);
    lib->cmdRegisterStartBtAutoPairRequest(&CmdChannel::onStartBtAutoPairRequest);
    lib->cmdRegisterBTIdentifyResultInd(&CmdChannel::onBTIdentifyResultInd);
    lib->cmdRegisterBTHfpStatusRequest(&CmdChannel::onBTHfpStatusRequest);
    lib->cmdRegisterBtHfpRequest(&CmdChannel::onBtHfpRequest);
    lib->cmdRegisterVideoEncoderInitDone(&CmdChannel::onEncoderInitDone);
    lib->cmdRegisterVideoEncoderFrameRateChangeDone(&CmdChannel::onFrameRateChangeDone);
    lib->cmdRegisterTelStateChangeIdle(&CmdChannel::onTelStateIdle);
    lib->cmdRegisterTelStateChangeIncoming(&CmdChannel::onTelStateIncoming);
    lib->cmdRegisterTelStateChangeOutGoing(&CmdChannel::onTelStateOutGoing);
    lib->cmdRegisterTelStateChangeInCalling(&CmdChannel::onTelStateInCalling);
    lib->cmdRegisterScreenOn(&CmdChannel::onScreenOn);
    lib->cmdRegisterScreenOff(&CmdChannel::onScreenOff);
    lib->cmdRegisterScreenUserPresent(&CmdChannel::onScreenUserPresent);
    lib->cmdRegisterForeground(&CmdChannel::onForeground);
    lib->cmdRegisterBackground(&CmdChannel::onBackground);
    lib->cmdRegisterGoToDeskTop(&CmdChannel::onGoToDeskTop);
    lib->cmdRegisterRequestGoToForeground(&CmdChannel::onRequestGoToForeground);
    lib->cmdRegisterGotoForgroundResponse(&CmdChannel::onGotoForgroundResponse);
    lib->cmdRegisterMicRecordWakeupStart(&CmdChannel::onMicRecordWakeupStart);
    lib->cmdRegisterMicRecordEnd(&CmdChannel::onMicRecordEnd);
    lib->cmdRegisterMicRecordRecogStart(&CmdChannel::onMicRecordRecogStart);
    lib->cmdRegisterMediaInfo(&CmdChannel::onMediaInfo);
    lib->cmdRegisterMediaProgressBar(&CmdChannel::onMediaProgressBar);
    lib->cmdRegisterUIActionSound(&CmdChannel::onUIActionSound);
    lib->cmdRegisterConnectException(&CmdChannel::onConnectException);
    lib->cmdRegisterMdExit(&CmdChannel::onMdExit);
    lib->cmdRegisterMDBTPairInfro(&CmdChannel::onMDBTPairInfro);
    qDebug("-- cmd run --\r");
    // The body is empty because the work is done in the handlers. The stop flag is looked at only
    // after a receive returns, so a stop request takes effect no sooner than that. A result of -1
    // ends the loop at once, while other results, errors included, lead to another receive. The
    // log line below appears after a requested stop too.
    while (lib->cmdReceiveOperation() != -1 && !isStopped()) {
    }
    qDebug("\trecv cmd data failed, thread exit!");
}

// Event 20 goes out for every report, even one with a zero in it. The rest needs all three values:
// 800 x 480 at 30 starts the encoder, while 800 x 480 at 0 stops after the event. The size is
// stored before the phone is told to start, so it is known by the time encoding begins.
void CmdChannel::onEncoderInitDone(CommonUtilH::VideoEncoderInitDone *done)
{
    qDebug("\tvideo width:      %d", done->width);
    qDebug("\tvideo height:     %d", done->height);
    qDebug("\tvideo frameRate:  %d", done->frameRate);
    if (CmdChannel *channel = current())
        channel->raiseEvent(20);
    if (done->width && done->height && done->frameRate) {
        // The phone may answer before the video channel has started: create it
        // here so the video size is never lost (touches are scaled by it).
        VideoChannel::instance()->setVideoParam(done->width, done->height, done->frameRate);
        qDebug("\tsend video encode start");
        CCarLifeLibH::CCarLifeLib::getInstance()->cmdVideoEncoderStart();
        // Likewise the microphone, else created paused after this report.
        MicCapture::instance()->setPaused(false);
        qDebug("==serial== mic capture thread start!!!\r");
    }
}

void CmdChannel::onForeground()
{
    qDebug("\tcarlife foreground");
    if (CmdChannel *channel = current())
        channel->raiseEvent(11);
}

void CmdChannel::onBackground()
{
    qDebug("\tcarlife background");
    if (CmdChannel *channel = current())
        channel->raiseEvent(17);
}

void CmdChannel::onGoToDeskTop()
{
    qDebug("\tgo to desktop");
    if (CmdChannel *channel = current())
        channel->raiseEvent(10);
}

void CmdChannel::onMdExit()
{
    qDebug("cmdMdExit is invoked");
    if (CmdChannel *channel = current())
        channel->raiseEvent(30);
}

// Shortcut for the static handlers: does nothing when no channel exists, otherwise the same as
// raiseEvent() on it.
void CmdChannel::raise(int code)
{
    if (CmdChannel *channel = current())
        channel->raiseEvent(code);
}

bool CmdChannel::inCall()
{
    return s_inCall;
}

void CmdChannel::onProtocolVersionMatchStatus(ProtocolVersionMatchStatus *status)
{
    qDebug("\tprotocol version match status: %d", status->matchStatus);
}

void CmdChannel::onMDInfro(MDInfro *i)
{
    qDebug("\tos           :%s", i->os.c_str());
    qDebug("\tboard        :%s", i->board.c_str());
    qDebug("\tbootloader   :%s", i->bootloader.c_str());
    qDebug("\tbrand        :%s", i->brand.c_str());
    qDebug("\tcpu_abi      :%s", i->cpu_abi.c_str());
    qDebug("\tcpu_abi2     :%s", i->cpu_abi2.c_str());
    qDebug("\tdevice       :%s", i->device.c_str());
    qDebug("\tdisplay      :%s", i->display.c_str());
    qDebug("\tfingerprint  :%s", i->fingerprint.c_str());
    qDebug("\thardware     :%s", i->hardware.c_str());
    qDebug("\thost         :%s", i->host.c_str());
    qDebug("\tcid          :%s", i->cid.c_str());
    qDebug("\tmanufacturer :%s", i->manufacturer.c_str());
    qDebug("\tmodel        :%s", i->model.c_str());
    qDebug("\tproduct      :%s", i->product.c_str());
    qDebug("\tserial       :%s", i->serial.c_str());
    qDebug("\tcodename     :%s", i->codename.c_str());
    qDebug("\tincremental  :%s", i->incremental.c_str());
    qDebug("\trelease      :%s", i->release.c_str());
    qDebug("\tsdk          :%s", i->sdk.c_str());
    qDebug("\tsdk_int      :%d", i->sdk_int);
}

void CmdChannel::onMdAuthenResponse(MdAuthenResponse *response)
{
    qDebug("\tmd authen response: %s", response->encryptValue.c_str());
    HuAuthenResult result;
    result.result = 1;
    CCarLifeLibH::CCarLifeLib::getInstance()->cmdHuAuthenResult(&result);
}

void CmdChannel::onMdAuthenResult(MdAuthenResult *result)
{
    qDebug("\tmd authen result: %d", int(result->authenResult));
    if (!result->authenResult)
        qDebug("☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆md auth failed☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆☆");
}

void CmdChannel::onFeatureConfigRequest()
{
    qDebug("recv feature config request");
    std::string address, pin;
    BlueToothControl::readBluetoothFiles(&address, &pin);
    // The marker file is looked at on each request, but its absence does not reset the flag: once
    // true, it stays true as far as this handler is concerned. It is set before configMDBT() runs,
    // so that call already finds it in place.
    if (ZovFileExists(QStringLiteral("/tmp/bluetoothunmanaged"))) {
        g_bluetooth_unmanaged = true;
        qDebug(" === carlife bt unmanaged\r");
    }
    BlueToothControl::instance()->configMDBT(address, pin, true);
    // The settings are read at the time of the request, so a change to them reaches the phone only
    // when it asks again.
    if (CmdChannel *channel = current())
        channel->sendFeatureConfig(carlifeSettings().haveKnob, carlifeSettings().phoneMic);
}

// Builds a linked list whose count must equal the length of its chain. With both arguments true it
// is wakeup, mic, focus and a count of 3; with phoneMic alone wakeup, mic and 2; with knob alone
// just focus and 1. With neither, nothing is sent at all.
void CmdChannel::sendFeatureConfig(bool knob, bool phoneMic)
{
    FeatureConfigItem wakeup, mic, focus;
    wakeup.key = "VOICE_WAKEUP";
    wakeup.value = 1;
    mic.key = "VOICE_MIC";
    mic.value = 1;
    focus.key = "FOCUS_UI";
    focus.value = 1;
    FeatureConfigList list;
    if (phoneMic) {
        wakeup.next = &mic;
        mic.next = knob ? &focus : nullptr;
        list.first = &wakeup;
        list.count = knob ? 3 : 2;
    } else if (knob) {
        list.first = &focus;
        list.count = 1;
    } else {
        return;
    }
    // The items are locals of this function, so the list's pointers are valid only until it
    // returns.
    CCarLifeLibH::CCarLifeLib::getInstance()->cmdFeatureConfigResponse(&list);
}

// Turns each entry into up to three events: one for the module itself, 28 for any nonzero status,
// and 29 when the last active module goes to zero. For example, entry (3, 1) raises 32 and 28, and
// a following (3, 0) raises 33 and then 29, provided the other modules are at zero.
void CmdChannel::onModuleStatus(ModuleStatusList *list)
{
    CmdChannel *channel = current();
    qDebug("\tcnt:           %d", list->cnt);
    for (int n = 0; n < list->cnt; ++n) {
        const int mid = list->items[n].moduleID;
        const int sid = list->items[n].statusID;
        qDebug("\tmid:           %d", mid);
        qDebug("\tsid:           %d", sid);
        // Only statuses 0 and 1 of modules 2, 3 and 4 have events of their own. Module 1 and other
        // status values still count for 28 and 29 below.
        if (sid == 1 || sid == 0) {
            const bool on = sid == 1;
            if (mid == 2)
                raise(on ? 26 : 27);
            else if (mid == 3)
                raise(on ? 32 : 33);
            else if (mid == 4)
                raise(on ? 24 : 25);
        }
        // The range check guards the array index, as ids 1 to 4 map to slots 0 to 3. Event 28 is
        // repeated for every nonzero report, not just the first.
        if (channel && mid >= 1 && mid <= 4) {
            channel->m_moduleStatus[mid - 1] = sid;
            if (sid != 0) {
                channel->m_moduleActive = true;
                raise(28);
            }
        }
        // m_moduleActive makes 29 fire once per active period, so repeated zero reports stay
        // silent. The test runs after each entry, not after the whole list: if module 2 was the
        // only active one, a list of (2, 0), (3, 1) raises 27, 29, 32, 28.
        if (channel && channel->m_moduleActive && !channel->m_moduleStatus[0] && !channel->m_moduleStatus[1]
            && !channel->m_moduleStatus[2] && !channel->m_moduleStatus[3]) {
            channel->m_moduleActive = false;
            raise(29);
        }
    }
}

// These four subscription handlers only log the count; nothing is answered or passed on.
void CmdChannel::onCarDataSubscribe(CarDataSubscribe *d) { qDebug("\tcar data subscribe cnt: %d", d->cnt); }
void CmdChannel::onCarDataSubscribeStart(CarDataSubscribe *d) { qDebug("\tcar data subscribe start cnt: %d", d->cnt); }
void CmdChannel::onCarDataSubscribeStop(CarDataSubscribe *d) { qDebug("\tcar data subscribe stop cnt: %d", d->cnt); }
void CmdChannel::onCarLifeDataSubscribeDone(CarDataSubscribe *d) { qDebug("\tcarlife data subscribe done cnt: %d", d->cnt); }

void CmdChannel::onNaviNextTurnInfo(NaviNextTurnInfo *i)
{
    qDebug("\tnavi action          :%d", i->action);
    qDebug("\tnavi next turn       :%d", i->nextTurn);
    qDebug("\tnavi road name       :%s", i->roadName.c_str());
    qDebug("\tnavi total distance  :%d", i->totalDistance);
    qDebug("\tnavi time            :%d", i->time);
}

void CmdChannel::onNaviAssistantGuideInfo(NaviAssistantGuideInfo *i)
{
    qDebug("\tnavi ass action            :%d", i->action);
    qDebug("\tnavi ass type              :%d", i->assistantType);
    qDebug("\tnavi ass traffic sign type :%d", i->trafficSignType);
    qDebug("\tnavi ass total distance    :%d", i->totalDistance);
    qDebug("\tnavi ass remain distance   :%d", i->remainDistance);
    qDebug("\tnavi ass camera speed      :%d", i->cameraSpeed);
}

// The pairing secrets stay out of the log.
void CmdChannel::onMDBTPairInfro(MDBTPairInfo *i)
{
    qDebug("___________________MDPairInfo______________");
    qDebug("\taddress: %s", i->address.c_str());
    qDebug("\tname: %s", i->name.c_str());
    qDebug("\tstatus: %d", i->status);
    BlueToothControl *bt = BlueToothControl::instance();
    // Address and name are stored before the two status messages go out, so BlueToothControl
    // already holds this phone's data when it sends them.
    bt->setPhoneAddress(i->address);
    bt->setName(i->name);
    bt->sendPairStatus(1, 0);
    bt->sendPairStatus(2, 1);
}

void CmdChannel::onStartBtAutoPairRequest(StartBtAutoPairRequest *r)
{
    qDebug("\tos type: %d", r->osType);
    qDebug("\taddress: %s", r->address.c_str());
    // The event goes out before the request is stored, so its receiver cannot yet rely on
    // BlueToothControl knowing this phone. The request is stored before the status is sent.
    raise(21);
    BlueToothControl::MDBTRequest request;
    request.osType = r->osType;
    request.address = r->address;
    qDebug("++ setCurMDBTInfo ++\r");
    BlueToothControl::instance()->setCurMDBTInfo(request);
    qDebug("-- setCurMDBTInfo --\r");
    qDebug("++ sendPairStatus ++\r");
    BlueToothControl::instance()->sendPairStatus(0, 0);
    qDebug("-- sendPairStatus --\r");
}

void CmdChannel::onBTIdentifyResultInd(BTIdentifyResultInd *r)
{
    qDebug("++ recvBTIdentifyResultInd ++");
    qDebug("\tstatus: %d", r->status);
    qDebug("\taddress: %s", r->address.c_str());
    // Copied field by field into BlueToothControl's own type, which keeps the library's message
    // types out of that class.
    BlueToothControl::IdentifyResult result;
    result.status = r->status;
    result.address = r->address;
    BlueToothControl::instance()->setIdentifyResult(result);
    qDebug("-- recvBTIdentifyResultInd --");
}

void CmdChannel::onBTHfpStatusRequest(BTHfpStatusRequest *r)
{
    qDebug("\tbt hfp status request: %d", r->type);
}

// Maps the hands-free command to an event code and then answers the phone, echoing the command and
// the tone code. The status in the answer is 1 whatever the command was, and it does not wait for
// any result of the event.
void CmdChannel::onBtHfpRequest(BtHfpRequest *r)
{
    qDebug("\tbt hfp command: %d", r->command);
    qDebug("\tbt hfp phone number: %s", r->phoneNum.c_str());
    qDebug("\tbt hfp dtmf code: %d", r->dtmfCode);
    BTHfpResponse response;
    response.status = 1;
    response.command = r->command;
    response.dtmfCode = r->dtmfCode;
    int code = 0;
    switch (r->command) {
    case 1:
        code = 101;
        // The number is delivered before event 101 is raised, so the receiver has it in hand when
        // told to dial.
        if (CmdChannel *channel = current()) {
            if (DialNumberCallback callback = channel->m_dialNumber.load())
                callback(r->phoneNum, channel->m_owner.load());
        }
        break;
    case 2: code = 102; break;
    case 3: code = 103; break;
    case 4: code = 104; break;
    case 6: code = 105; break;
    case 7: code = 106; break;
    case 5:
        // The tone arrives as a character, not as a number: '7' gives 107 + 7 = 114, and the
        // digits fill 107 to 116, right below '*' and '#'. Another character leaves the code at 0.
        if (r->dtmfCode >= '0' && r->dtmfCode <= '9')
            code = 107 + (r->dtmfCode - '0');
        else if (r->dtmfCode == '*')
            code = 117;
        else if (r->dtmfCode == '#')
            code = 118;
        break;
    default: break;
    }
    // An unlisted command or tone is raised as code 0 rather than skipped, so the event callback
    // must tolerate 0.
    raise(code);
    CCarLifeLibH::CCarLifeLib::getInstance()->cmdBTHfpResponse(&response);
    qDebug("\tbt hfp response status:%d", response.status);
}

void CmdChannel::onFrameRateChangeDone(VideoFrameRate *rate)
{
    qDebug("\tvide new frameRate: %d", rate->frameRate);
}

void CmdChannel::onTelStateIdle()
{
    // An idle report without a call before it raises nothing. The flag is cleared after the event,
    // so inCall() still returns true while the callback for 23 runs.
    if (s_inCall) {
        raise(23);
        s_inCall = false;
    }
    qDebug("\ttel state change idle");
}

// Shared by the three call states below. The flag is set only when someone listens for events, so
// that 23 later follows only a reported 22. It is set before the event, so inCall() is already
// true inside the callback. An incoming call that is then answered raises 22 twice, once per
// state.
static void callStarted(const char *line)
{
    CmdChannel *channel = CmdChannel::current();
    if (channel && channel->hasEventCallback()) {
        s_inCall = true;
        channel->raiseEvent(22);
    }
    qDebug("%s", line);
}

void CmdChannel::onTelStateIncoming() { callStarted("\ttel state change in coming"); }
void CmdChannel::onTelStateOutGoing() { callStarted("\ttel state change out going"); }
void CmdChannel::onTelStateInCalling() { callStarted("\ttel state change in calling"); }
void CmdChannel::onScreenOn() { qDebug("\tscreen on"); }
void CmdChannel::onScreenOff() { qDebug("\tscreen off"); }
void CmdChannel::onScreenUserPresent() { qDebug("\tscreen user present"); }
void CmdChannel::onRequestGoToForeground() { qDebug("\tgo to forground request"); }
void CmdChannel::onGotoForgroundResponse() { qDebug("\tgo to forground response"); }
void CmdChannel::onMicRecordWakeupStart() { qDebug("\tmic record wake up start"); }
void CmdChannel::onMicRecordEnd() { qDebug("\tmic record end"); }
void CmdChannel::onMicRecordRecogStart() { qDebug("\tmic record recog start"); }

void CmdChannel::onMediaInfo(MediaInfo *i)
{
    qDebug("\tsource: %s", i->source.c_str());
    qDebug("\tsong: %s", i->song.c_str());
    qDebug("\tartist: %s", i->artist.c_str());
    qDebug("\talbum: %s", i->album.c_str());
    qDebug("\talbum art size: %d", i->albumArtSize);
    qDebug("\tduration: %d", i->duration);
    qDebug("\tsong id: %d", i->songId);
    qDebug("\tmode: %d", i->mode);
    // Only song, artist and album are passed on; the other fields end in the log. Empty texts are
    // forwarded as they come.
    if (CmdChannel *channel = current()) {
        if (MediaInfoCallback callback = channel->m_mediaInfo.load())
            callback(i->song, i->artist, i->album, channel->m_owner.load());
    }
}

// Registered but ignored, without a log line.
void CmdChannel::onMediaProgressBar(MediaProgressBar *) {}
void CmdChannel::onUIActionSound() { qDebug("\tui action sound"); }

// Only logged: no event is raised here, and the receive loop carries on.
void CmdChannel::onConnectException(ConnectException *e)
{
    qDebug("\tconnect exception:%d", e->exceptionType);
}
