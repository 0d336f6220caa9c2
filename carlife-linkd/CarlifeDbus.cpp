/*
 * Turns the host's D-Bus requests into link commands and reports the link's progress back to it. A
 * link request passes through runWhole to handleLinkRequest, which does some work at once and
 * posts the rest as numbered messages that MsgQueue hands to onLinkMessage. The player's own
 * status numbers return through relayPlayerStatus and are translated before the host hears them.
 * m_nStartCount ties the paths together: 0 means the next start is a first one, above 0 it only
 * brings the link to the foreground, and below 0 it restarts an exited link. initService has to
 * run before requests, since it stores the player and installs the callbacks.
 */
#include "CarlifeDbus.h"

#include "BlueToothControl.h"
#include "CarlifeDbusAdaptor.h"
#include "CarlifeIdentity.h"
#include "CarlifePlayer.h"
#include "LinkDefine.h"
#include "LinkGlobals.h"
#include "LinkdPause.h"
#include "MsgQueue.h"
#include "TouchEvent.h"
#include "UsbManager.h"
#include "VyrIphoneUsbTethering.h"
#include "VyrUsbTetheringCallbacks.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDebug>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdlib>

namespace {
// Host programs find the service by this name and the path below, so changing either cuts them
// off.
const char *const kService = "com.vyrnetic.carlife";
const char *const kPath = "/com/vyrnetic/carlife";

// Asks the running usbmuxd daemon to exit by starting a second usbmuxd with -X. The caller is
// blocked meanwhile, for up to 5 seconds until the helper starts and up to 10 more until it
// finishes. If the helper cannot be started, the function returns without the second wait.
void stopUsbmuxd()
{
    QProcess process;
    process.start(QStringLiteral("usbmuxd"), {QStringLiteral("-X")});
    if (process.waitForStarted(5000))
        process.waitForFinished(10000);
}

// The tethering run ends (quit datagram only), then the outside daemon.
void stopTethering()
{
    VyrIphoneUsbTethering::instance()->uninit();
    stopUsbmuxd();
}

// Reports under the general CarLife type whatever kind of phone is linked. It goes through
// MsgQueue instead of emitting the signal here, because callers may be on the queue's thread.
void notifyStatus(int status)
{
    MsgQueue::instance()->notifyLinkStatus(LinkType::CarLife, status);
}
} // namespace

// The object is created on the first call and is not deleted here. Its constructor makes the
// timers, and a QTimer belongs to the thread that creates it, so the first call must come from the
// thread whose event loop is to serve them.
CarlifeDbus *CarlifeDbus::instance()
{
    static CarlifeDbus *object = new CarlifeDbus;
    return object;
}

CarlifeDbus::CarlifeDbus()
{
    // The EAP setting is read once here and decides in initService whether the tethering callbacks
    // are installed.
    m_bLinkEap = carlifeSettings().eap;
    // This timer repeats by default, so OnVideoTimer stops it itself. The link timer below is
    // single shot and needs no such step.
    m_pVideoTimer = new QTimer(this);
    connect(m_pVideoTimer, &QTimer::timeout, this, &CarlifeDbus::OnVideoTimer);
    m_pLinkTimer = new QTimer(this);
    m_pLinkTimer->setSingleShot(true);
    connect(m_pLinkTimer, &QTimer::timeout, this, &CarlifeDbus::OnLinkTimer);
    // The adaptor is a child of this object, which therefore owns it. It has to exist before
    // initService registers the object, because ExportAdaptors exports the adaptors attached to
    // it.
    new CarlifeDbusAdaptor(this);
    MsgQueue::instance()->setRelayTarget(this);
}

// Returns false at the first bus step that fails, for example when another process already owns
// the service name. The player is not stored and no callback is installed in that case.
bool CarlifeDbus::initService(CarlifePlayer *player)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerService(QLatin1String(kService))) {
        qDebug("%s", qPrintable(bus.lastError().message()));
        return false;
    }
    // Only the adaptor's interface: relay and timer slots stay off the bus.
    if (!bus.registerObject(QLatin1String(kPath), this, QDBusConnection::ExportAdaptors)) {
        qDebug("%s", qPrintable(bus.lastError().message()));
        return false;
    }
    // A null player is accepted: the callbacks are skipped, and the request methods test the
    // pointer before they use it.
    m_pCarlifePlayer = player;
    if (player) {
        player->setStatusCallback(&CarlifeDbus::relayPlayerStatus, this);
        player->setDialNumberCallback(&CarlifeDbus::relayDialNumber, this);
        player->setMediaInfoCallback(&CarlifeDbus::relayMediaInfo, this);
        player->setSpeechCallback(&CarlifeDbus::relayTtsState, this);
        player->setLinkEap(m_bLinkEap);
    }
    qDebug("=== carlife linkEap = %d\r\n", int(m_bLinkEap));
    if (!m_bLinkEap) {
        // Created once and kept, so a second call to initService reuses the same object.
        if (!m_pTetheringCallbacks)
            m_pTetheringCallbacks = new VyrUsbTetheringCallbacks;
        VyrIphoneUsbTethering::instance()->setCallbacks(m_pTetheringCallbacks, this);
    }
    // Installed last, so that a link message finds the player and the tethering callbacks already
    // in place.
    MsgQueue::instance()->setHandler(&CarlifeDbus::onLinkMessage, this);
    qDebug("=== carlife dbus initialize\r");
    return true;
}

// Handles pending events before it returns. Timers, new D-Bus requests and queued calls can
// therefore run inside this call, and a caller must not assume that members still hold the values
// it read before it.
void CarlifeDbus::emitLinkStatus(int type, int status)
{
    emit onLinkStatusChange(type, status);
    QCoreApplication::processEvents();
}

void CarlifeDbus::emitDialNumber(int type, const QString &number)
{
    emit onLinkDialNumber(type, number);
    QCoreApplication::processEvents();
}

void CarlifeDbus::emitMediaInfo(int type, const QString &song, const QString &artist, const QString &album)
{
    emit onLinkMediaInfo(type, song, artist, album);
    QCoreApplication::processEvents();
}

void CarlifeDbus::onSendSignal(int type, int status)
{
    qDebug() << "onSendSignal" << QThread::currentThread();
    emitLinkStatus(type, status);
}

void CarlifeDbus::onSendPhoneNumberSignal(int type, const QString &number)
{
    qDebug() << "onSendPhoneNumberSignal" << QThread::currentThread();
    emitDialNumber(type, number);
}

void CarlifeDbus::onSendMediaInfoSignal(int type, const QString &song, const QString &artist,
                                        const QString &album)
{
    qDebug() << "onSendMediaInfoSignal" << QThread::currentThread();
    emitMediaInfo(type, song, artist, album);
}

// Tells whether the iPhone is reached over the tethering run, which needs both a non-EAP setup and
// the iPhone type. g_type is read afresh on each call, so two calls can give different answers if
// the type changes in between.
bool CarlifeDbus::iphoneTethering() const
{
    return !m_bLinkEap && g_type == LinkType::CarLifeIPhone;
}

// The type travels as a single byte, so only 0 to 255 arrive unchanged; 300 would arrive as 44.
// The id must be one of the cases in handleLinkMessage, as others are ignored there.
void CarlifeDbus::postLinkCommand(int id, int type)
{
    const unsigned char payload = static_cast<unsigned char>(type);
    MsgQueue::instance()->sendmessage(id, &payload, 1);
}

// The status signals let the event loop run while a request or the video
// watchdog is handled (a switch-off waits for the session's teardown): a
// request or watchdog tick that comes in meanwhile is handled after it,
// whole, so that the two never interleave.
void CarlifeDbus::runWhole(std::function<void()> work)
{
    // The flag is a plain marker and not a lock: it catches calls nested on the same thread
    // through processEvents. Work must therefore be handed in on this object's thread.
    if (m_bHandlingRequest) {
        qDebug("=== carlife request after the one in hand\r");
        m_pendingWork.append(std::move(work));
        return;
    }
    m_bHandlingRequest = true;
    // Waiting work runs in order of arrival. Each item is taken off the list before it is called,
    // so it may append more, and the flag falls only once the list is empty. If B and C arrive
    // while A runs, the order is A, B, C.
    work();
    while (!m_pendingWork.isEmpty())
        m_pendingWork.takeFirst()();
    m_bHandlingRequest = false;
}

void CarlifeDbus::requestLinkStatus(int type, int status)
{
    runWhole([this, type, status] { handleLinkRequest(type, status); });
}

// Carries out one host request; an unknown type or status is dropped without an answer. It should
// be entered through runWhole, because the status signals below let further requests in.
void CarlifeDbus::handleLinkRequest(int type, int status)
{
    if (type != LinkType::CarLife && type != LinkType::CarLifeAndroid
            && type != LinkType::CarLifeIPhone && type != LinkType::CarLifeWireless)
        return;
    switch (status) {
    case LinkCommand::Start: {
        // The count is read once, so the choice of branch holds even if the queue's thread resets
        // it meanwhile. A refused start, or one without a phone, returns before the increment
        // below, which leaves the count at 0 and the next start a first one.
        const int count = m_nStartCount;
        if (count == 0) {
            m_bNoData = false;
            if (m_pCarlifePlayer) {
                m_pCarlifePlayer->setLinkType(type);
                if (!m_pCarlifePlayer->isTypeMatched()) {
                    qDebug("=== carlife authentication failed\r");
                    emitLinkStatus(type, LinkStatus::Refused);
                    return;
                }
                if (m_pCarlifePlayer->isCarplayRunning()) {
                    qDebug("=== carlife carplay running\r");
                    emitLinkStatus(type, LinkStatus::Refused);
                    return;
                }
                // A wireless link skips the test for a phone being online.
                if (m_pCarlifePlayer->isOnline() || type == LinkType::CarLifeWireless) {
                    qDebug("++ first start ++\r");
                    m_pVideoTimer->stop();   // an ended session's watchdog; the start arms its own
                    emitLinkStatus(type, LinkStatus::Starting);
                    // The link itself is started by OnLinkTimer after half a second. Until then an
                    // exit or a switch-off can call the start off by stopping this timer, with no
                    // session to tear down.
                    m_pLinkTimer->start(500);
                    m_bStarted = true;
                    qDebug("-- first start --\r");
                } else {
                    emitLinkStatus(type, LinkStatus::NoPhone);
                    m_nStartCount = 0;
                    return;
                }
            }
            qDebug("=== carlife link start\r");
        } else if (count > 0) {
            qDebug("=== carlife link foreground ++\r");
            // Without an accepted start there is nothing to bring forward, so only the count goes
            // up.
            if (m_bStarted)
                postLinkCommand(3, type);
            qDebug("=== carlife link foreground --\r");
        } else {
            qDebug("=== carlife second start\r");
            m_bStarted = false;
            // Lets the queue's handler fall back to a first start if the session turns out to be
            // gone. An exit or a switch-off clears the flag, so a start the host has since
            // withdrawn is not revived.
            m_bRestartWanted = true;
            postLinkCommand(5, type);
            // An exit leaves the count at -1. This increment and the common one below bring it to
            // 1, so the next start is treated as a foreground request.
            m_nStartCount += 1;
        }
        m_nStartCount += 1;
        qDebug("start = %d\r\n", m_nStartCount.load());
        break;
    }
    case LinkCommand::Background:
        LinkdPause(50);
        postLinkCommand(2, type);
        break;
    case LinkCommand::StopSound:
        postLinkCommand(6, type);
        break;
    case LinkCommand::ResumeSound:
        postLinkCommand(7, type);
        break;
    case LinkCommand::Exit:
        m_bRestartWanted = false;
        if (m_pLinkTimer->isActive()) {
            // The link was not started yet: the start is called off, and the
            // next start is a first start again.
            m_pLinkTimer->stop();
            m_bStarted = false;
            m_nStartCount = 0;
            qDebug("=== carlife exit before link start\r");
            emitLinkStatus(LinkType::CarLife, LinkStatus::Exited);
            break;
        }
        // Only an accepted start makes the next one a restart; with no
        // session it would report the link up with nothing behind it.
        if (m_nStartCount > 0)
            m_nStartCount = -1;
        // The exit is posted only when a phone kind is known and a start was accepted. The clock
        // started here serves the log line in message 4, which shows how long the exit waited in
        // the queue.
        if (g_phone_type != 0 && m_bStarted) {
            m_exitRequested.start();
            postLinkCommand(4, type);
            qDebug("=== carlife send exited message\r");
        }
        break;
    // Unlike an exit, the teardown runs here and not on the queue, so the host hears Ended only
    // after exitSession has returned. The count goes to 0 and not to -1, since no session is left
    // to restart.
    case LinkCommand::SwitchOff:
        m_bRestartWanted = false;
        m_pLinkTimer->stop();   // a start still waiting is called off too
        m_pVideoTimer->stop();  // and the ended session's watchdog
        if (m_pCarlifePlayer)
            m_pCarlifePlayer->SetPlayForeground(false);
        if (iphoneTethering())
            VyrIphoneUsbTethering::instance()->uninit();
        if (m_pCarlifePlayer)
            m_pCarlifePlayer->exitSession();
        m_nStartCount = 0;
        m_bStarted = false;
        emitLinkStatus(LinkType::CarLife, LinkStatus::Ended);
        break;
    // The request carries only a type and a status, so there is no caller number to pass on.
    case 100:
        qDebug("bt call incomming\r");
        if (m_pCarlifePlayer) {
            m_pCarlifePlayer->sendKey(29);
            m_pCarlifePlayer->btIncomingCall(QString());
        }
        break;
    case 41:
        qDebug("control mic\r");
        break;
    case 200:
        if (m_pCarlifePlayer)
            m_pCarlifePlayer->videoEncoderStart();
        break;
    case 201:
        if (m_pCarlifePlayer)
            m_pCarlifePlayer->videoEncoderPause();
        break;
    // Both values reread the Bluetooth address and PIN from their files; only 99 passes true as
    // the last argument.
    case 98:
    case 99: {
        std::string address, pin;
        BlueToothControl::readBluetoothFiles(&address, &pin);
        BlueToothControl::instance()->configMDBT(address, pin, status == 99);
        break;
    }
    case 60:
    case 61:
        if (m_pCarlifePlayer)
            m_pCarlifePlayer->showVideo(status == 60);
        break;
    default:
        break;
    }
}

// Only type 1 is handled, and the pressed state is ignored. The step goes out directly as a key
// code, without the translation that requestKeyValue does.
void CarlifeDbus::requestWheelStatus(int type, int pressed, int step)
{
    Q_UNUSED(pressed)
    if (type != 1)
        return;
    qDebug("wheelStep = %d\r\n", step);
    qDebug("++ requestWheelStatus KnobUpdate ++\r");
    if (m_pCarlifePlayer)
        m_pCarlifePlayer->sendKey(step);
    qDebug("-- requestWheelStatus KnobUpdate --\r");
}

// The points and their states come from the XML alone, and at most the first two are used. An
// iPhone gets a different sequence from other phones: its release is sent only as a tap, and its
// first move has an action number of its own.
void CarlifeDbus::requestTouchStatus(int type, int touchType, const QString &touchPointXml)
{
    Q_UNUSED(type)
    Q_UNUSED(touchType)
    const QList<TouchPoint> points = parseTouchEvent(touchPointXml);
    for (int i = 0; i < points.size() && i < 2 && m_pCarlifePlayer; ++i) {
        const TouchPoint &p = points.at(i);
        const bool iphone = m_pCarlifePlayer->phoneType() == 2;
        switch (p.state) {
        case 1:
            // Two positions are kept for each point. The press position stays fixed until the next
            // press and is what a release is measured against, while the down position follows the
            // moves and is what a tap reports.
            m_nDownX[i] = m_nPressX[i] = p.x;
            m_nDownY[i] = m_nPressY[i] = p.y;
            m_bMoved = false;
            m_pCarlifePlayer->sendTouch(p.x, p.y, 0);
            // For an iPhone the rest of the list is skipped, so a second point in the same event
            // is not sent.
            if (iphone)
                return;
            break;
        case 8:
            // An iPhone release counts as a tap only within 9 units of the press on both axes. A
            // press at (100, 200) released at (106, 195) differs by 6 and 5, so action 3 is sent
            // with the last down position. Released at (110, 200) it differs by 10, and nothing is
            // sent.
            if (!iphone)
                m_pCarlifePlayer->sendTouch(p.x, p.y, 1);
            else if (std::abs(m_nPressX[i] - p.x) <= 9 && std::abs(m_nPressY[i] - p.y) <= 9)
                m_pCarlifePlayer->sendTouch(m_nDownX[i], m_nDownY[i], 3);
            m_bMoved = false;
            break;
        case 2:
        case 4:
            // The first move after a press goes to an iPhone as action 5, later ones as action 2.
            // m_bMoved is one flag for both points, so a move of either one uses up the first-move
            // step.
            if (iphone && !m_bMoved) {
                m_bMoved = true;
                m_pCarlifePlayer->sendTouch(p.x, p.y, 5);
                m_nDownX[i] = p.x;
                m_nDownY[i] = p.y;
                return;
            }
            m_pCarlifePlayer->sendTouch(p.x, p.y, 2);
            m_nDownX[i] = p.x;
            m_nDownY[i] = p.y;
            break;
        default:
            break;
        }
    }
}

// Translates the host's key numbers into the codes the player sends on: 1 becomes 30 and 14
// becomes 29. A number not listed, such as 2 or 12, is passed on unchanged.
void CarlifeDbus::requestKeyValue(int keyValue)
{
    int code = keyValue;
    switch (keyValue) {
    case 1: code = 30; break;
    case 3: code = 14; break;
    case 4: code = 33; break;
    case 5: code = 31; break;
    case 6: code = 32; break;
    case 7: code = 16; break;
    case 8: code = 15; break;
    case 9: code = 2; break;
    case 10: code = 3; break;
    case 11: code = 11; break;
    case 14: code = 29; break;
    default: break;
    }
    if (m_pCarlifePlayer)
        m_pCarlifePlayer->sendKey(code);
}

void CarlifeDbus::reqeustBTInfo(int status)
{
    if (m_pCarlifePlayer)
        m_pCarlifePlayer->btInfo(status);
    qDebug("status: %d\n", status);
}

// Ends the delay of a first start by posting message 1, which moves the slow link setup off this
// thread. The type is g_type at the moment the timer fires, not the one given in the request.
void CarlifeDbus::OnLinkTimer()
{
    qDebug("%s:%d", __FILE__, __LINE__);
    postLinkCommand(1, g_type);
}

void CarlifeDbus::OnVideoTimer()
{
    // The timer repeats, so it is stopped at once to give one tick per arming. startLink receives
    // the timer again for the next session.
    m_pVideoTimer->stop();
    // Whose tick it is is decided when it fires: a tick of an ended session
    // that waits for a start in hand must not end the session just begun.
    const bool counted = m_nStartCount != 0;
    runWhole([this, counted] {
        if (counted)
            restartWithoutVideo();
        else
            qDebug("=== carlife video timer after the session ended\r");
    });
}

void CarlifeDbus::restartWithoutVideo()
{
    // Switched off, or the session ended (the phone pulled, the link gone)
    // since the start: nothing to bring back. The start runs on the queue's
    // thread and may start the timer after the switch-off.
    if (m_nStartCount == 0) {
        qDebug("=== carlife video timer after the session ended\r");
        return;
    }
    qDebug("=== carlife video not data\r");
    // Clears what belonged to the session without video before the host is told, so nothing of it
    // carries over into the new one. Counting up from this 0 further down makes the next start a
    // foreground request.
    m_nStartCount = 0;
    m_bConnected = false;
    m_bNoData = false;
    emitLinkStatus(LinkType::CarLife, LinkStatus::NoVideo);
    if (!m_pCarlifePlayer)
        return;
    // The old session is ended before the new one starts. Both steps run on this thread, unlike a
    // first start, which runs on the queue's.
    m_pCarlifePlayer->exitSession();
    // A start in progress: the session's 15, reported from within startLink,
    // or the failure's 14 or 16 makes it idle again.
    m_bIdle = false;
    const int result = m_pCarlifePlayer->startLink(m_pVideoTimer);
    emitLinkStatus(LinkType::CarLife, LinkStatus::Starting);
    emitLinkStatus(LinkType::CarLife, LinkStatus::Connected);
    m_nStartCount += 1;
    m_bStarted = true;
    if (result != 0)
        m_pCarlifePlayer->HandleFailed(result);
}

// Finds the object again from the user pointer and unpacks the one-byte type. The byte is read as
// unsigned, so 200 stays 200, and a missing or empty payload gives -1. Without an object or a
// player the message is only logged.
void CarlifeDbus::onLinkMessage(int id, void *data, int size, void *userData, CarlifePlayer *player)
{
    CarlifeDbus *self = static_cast<CarlifeDbus *>(userData);
    const int type = data && size > 0 ? int(*static_cast<unsigned char *>(data)) : -1;
    if (self && player)
        self->handleLinkMessage(id, type, player);
    qDebug("=== carlife MsgID = %d, type = %d\r\n", id, type);
}

// Does the slow part of the requests on the queue's thread, so the bus stays responsive. Since
// that is not this object's thread, results go to the host through notifyStatus and not by
// emitting signals directly.
void CarlifeDbus::handleLinkMessage(int id, int type, CarlifePlayer *player)
{
    switch (id) {
    case 1: {
        qDebug("=== carlife go link type = %d\r\n", type);
        // While a start is in progress, the phone may vanish and reappear as it changes mode. With
        // idle off, statuses 18 and 19 are only logged and not reported as the phone being plugged
        // in or pulled.
        m_bIdle = false;
        // The run reports the phone's address once: an earlier session's
        // address goes before the run starts, not after.
        const bool tetheringRun = iphoneTethering();
        if (tetheringRun) {
            player->clearReadyAddress();
            VyrIphoneUsbTethering *tethering = VyrIphoneUsbTethering::instance();
            tethering->init();
            tethering->start(nullptr);
        }
        const int result = player->startLink(m_pVideoTimer, tetheringRun);
        // Success sends nothing to the host here, because Connected follows from the player's
        // status 15.
        if (result == 0) {
            qDebug("=== carlife send link status success \r");
        } else {
            // The start is over, so plugging and pulling count again. This is set before
            // HandleFailed reports the failure.
            m_bIdle = true;
            if (iphoneTethering())
                stopUsbmuxd();
            player->HandleFailed(result);
            qDebug("=== carlife send link status failed \r");
        }
        break;
    }
    case 2:
        // After an exit the count is -1 and without a session it is 0, so a late background or
        // foreground message is ignored in both cases.
        if (m_nStartCount > 0) {
            if (m_bConnected) {
                qDebug("=== carlife go background\r");
                player->SetPlayForeground(false);
            }
            notifyStatus(LinkStatus::Background);
        }
        break;
    case 3:
        if (m_nStartCount > 0) {
            qDebug("=== carlife go foreground = %d\r\n", int(m_bConnected));
            if (m_bConnected) {
                player->SetPlayForeground(true);
                notifyStatus(LinkStatus::Connected);
                qDebug("=== carlife go foreground success\r");
            }
            // Sent after Connected, so that the last status the host hears is the missing data and
            // not a working link.
            if (m_bNoData) {
                notifyStatus(LinkStatus::NoData);
                qDebug("=== carlife go foreground nodata\r");
            }
        }
        break;
    case 4:
        qDebug("init interval = %f\r\n", double(m_exitRequested.isValid() ? m_exitRequested.elapsed() : 0));
        qDebug("=== carlife go exit link\r");
        // No session: the start this exit was for failed or was switched off.
        if (!player->exitLink())
            break;
        m_bConnected = false;
        notifyStatus(LinkStatus::Exited);
        break;
    case 5: {
        qDebug("=== carlife go restart link\r");
        // Set before the restart runs, so that an exit arriving meanwhile passes its m_bStarted
        // test and is posted. The old value is kept to be put back if the restart fails.
        const bool started = m_bStarted.exchange(true);
        if (player->restartLink()) {
            // Up again: background and foreground act on it as before the
            // exit (the video-ready notice does not come a second time).
            m_bConnected = true;
            notifyStatus(LinkStatus::Connected);
            break;
        }
        // The session to come back to is gone (its start failed): the start
        // is carried out as a first one, unless an exit, a switch-off or a
        // new start came in meanwhile.
        m_bStarted = started;
        // The check is queued to this object's thread, where host requests are handled, so it sees
        // what they have changed. Example: a start, an exit and another start are queued and the
        // first one fails. The failure resets the count to 0, the restart finds no session, and
        // this call then begins a first start.
        QMetaObject::invokeMethod(this, [this, type] {
            if (!m_bRestartWanted || m_nStartCount != 0)
                return;
            m_bRestartWanted = false;
            requestLinkStatus(type, LinkCommand::Start);
        }, Qt::QueuedConnection);
        break;
    }
    case 6:
        player->stopSound(true);
        notifyStatus(LinkStatus::SoundStopped);
        break;
    case 7:
        player->stopSound(false);
        notifyStatus(LinkStatus::SoundResumed);
        break;
    default:
        break;
    }
}

// The start bookkeeping after a session ended: idle, nothing started.
void CarlifeDbus::resetLinkState()
{
    m_nStartCount = 0;
    m_bConnected = false;
    m_bIdle = true;
    m_bStarted = false;
    g_exiting = false;
}

// A session ended (phone removed, link ended): the tethering and usbmuxd
// stop, the bookkeeping is reset, then the host hears `status`.
void CarlifeDbus::endLink(int status)
{
    if (iphoneTethering())
        stopTethering();
    resetLinkState();
    notifyStatus(status);
}

void CarlifeDbus::relayPlayerStatus(int status, void *userData)
{
    CarlifeDbus *self = static_cast<CarlifeDbus *>(userData);
    if (self)
        self->handlePlayerStatus(status);
}

// Translates the player's status numbers into those the host knows. The two sets overlap with
// different meanings: the player's 18 reports a phone present, while its 21 is what the host
// receives as 18. Numbers from 100 up pass through unchanged, and lower ones without a case are
// dropped.
void CarlifeDbus::handlePlayerStatus(int status)
{
    CarlifePlayer *player = m_pCarlifePlayer;
    switch (status) {
    case 10:
        qDebug("=== carlife ++ link background ++\r");
        m_bConnected = true;
        if (player)
            player->SetPlayForeground(false);
        qDebug("=== carlife -- link background --\r");
        notifyStatus(LinkStatus::Background);
        break;
    case 11:
        m_bNoData = false;
        notifyStatus(LinkStatus::DataAgain);
        qDebug("=== carlife cmd_foreground\r");
        break;
    case 12:
        // Only records that the link is up; the host is not told.
        m_bConnected = true;
        break;
    case 14:
        qDebug("=== carlife ++ removed ++\r");
        endLink(LinkStatus::Removed);
        qDebug("=== carlife -- removed --\r");
        break;
    case 15:
        qDebug("=== carlife ++ success ++\r");
        // The start is finished, so plugging and pulling the phone are reported again.
        m_bIdle = true;
        m_bConnected = true;
        notifyStatus(LinkStatus::Connected);
        qDebug("=== carlife -- success --\r");
        break;
    case 16:
        endLink(LinkStatus::Ended);
        // Runs after endLink, so the session's bookkeeping is already reset when the port is
        // switched.
        if (g_type == LinkType::CarLifeAndroid && carlifeSettings().aoa)
            switchUsbToOtg();
        break;
    case 17:
        // Remembered so that a later foreground message can repeat the notice; status 11 clears
        // it.
        m_bNoData = true;
        notifyStatus(LinkStatus::NoData);
        qDebug("=== carlife cmd_nodata\r");
        break;
    case 18:
        if (m_bIdle) {
            // Reported twice, first under the general CarLife type and then under the type in
            // g_type.
            notifyStatus(LinkStatus::PhonePresent);
            MsgQueue::instance()->notifyLinkStatus(g_type, LinkStatus::PhonePresent);
            qDebug("=== carlife insert \r");
        } else {
            qDebug("=== carlife mode changge insert \r");
        }
        break;
    case 19:
        if (m_bIdle) {
            notifyStatus(LinkStatus::PulledOut);
            // With iPhone tethering a pulled phone also ends the run and the session, so the host
            // hears PulledOut first and Removed once the teardown is done. For other phones the
            // start bookkeeping is left alone here.
            if (iphoneTethering()) {
                qDebug("++ exit process ++\r");
                VyrIphoneUsbTethering::instance()->uninit();
                if (player)
                    player->exitSession();
                resetLinkState();
                notifyStatus(LinkStatus::Removed);
                qDebug("-- exit process --\r");
            }
            qDebug("=== carlife not insert \r");
        } else {
            qDebug("=== carlife mode changge not insert =%d\r\n", g_phone_type.load());
        }
        break;
    case 20:
        qDebug("recvie video data\r");
        // Video has arrived, so the watchdog must not fire. The stop is queued because a QTimer
        // may only be stopped from its own thread, and this status can come from another one.
        QMetaObject::invokeMethod(m_pVideoTimer, "stop", Qt::QueuedConnection);
        break;
    case 21: notifyStatus(18); break;
    case 22: notifyStatus(12); break;
    case 23: notifyStatus(13); break;
    case 24: notifyStatus(33); break;
    case 25: notifyStatus(34); break;
    case 26: notifyStatus(35); break;
    case 27: notifyStatus(36); break;
    case 28: notifyStatus(28); break;
    case 29: notifyStatus(29); break;
    case 32: notifyStatus(39); break;
    case 33: notifyStatus(40); break;
    case 40: notifyStatus(3); break;
    default:
        if (status >= 100) {
            qDebug("++++++++++status = %d\r\n", status);
            notifyStatus(status);
            // Call statuses 101 to 104 reach the host twice, before and after the player has acted
            // on them. For 103 the order is notify, btCallActive, notify. Other values from 100 up
            // are sent once.
            bool again = true;
            if (status == 103) {
                qDebug("bt call activie\r");
                if (player)
                    player->btCallActive();
            } else if (status == 102) {
                qDebug("bt call terminal\r");
                if (player)
                    player->btCallIdle();
            } else if (status == 101) {
                qDebug("bt call out\r");
                if (player)
                    player->btCallOutgoing();
            } else if (status == 104) {
                qDebug("bt call reject\r");
                if (player)
                    player->btCallIdle();
            } else {
                again = false;
            }
            if (again)
                notifyStatus(status);
        }
        break;
    }
}

// Keeps the number in the object and passes it to the host; without an object the number is
// dropped.
void CarlifeDbus::relayDialNumber(const std::string &number, void *userData)
{
    CarlifeDbus *self = static_cast<CarlifeDbus *>(userData);
    if (!self)
        return;
    self->m_strPhoneNumber = QString::fromStdString(number);
    qDebug("callback phone number %s \r\n", number.c_str());
    MsgQueue::instance()->notifyDialNumber(1, self->m_strPhoneNumber);
}

// The texts are read as UTF-8 through c_str, so each one ends at its first zero byte.
void CarlifeDbus::relayMediaInfo(const std::string &song, const std::string &artist,
                                 const std::string &album, void *)
{
    qDebug("callback song  = %s, artist = %s , album = %s\r\n", song.c_str(), artist.c_str(), album.c_str());
    MsgQueue::instance()->notifyMediaInfo(1, QString::fromUtf8(song.c_str()), QString::fromUtf8(artist.c_str()),
                                          QString::fromUtf8(album.c_str()));
}

// Only 1 and 0 are reported, as voice on and off; other states are ignored.
void CarlifeDbus::relayTtsState(int state, void *)
{
    if (state == 1)
        notifyStatus(LinkStatus::VoiceOn);
    else if (state == 0)
        notifyStatus(LinkStatus::VoiceOff);
}
