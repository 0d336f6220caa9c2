// The demo's phones, on the unit's side: scripts/demo.sh loads this library
// into the head unit with LD_PRELOAD. At load time it puts the USB host
// stand-in on its scripted device table (the machine's own USB devices stay
// out of the demo). Once the application runs it gives the unit the
// Bluetooth address the Bluetooth app sets when its module is up, and offers
// on the session bus, as "org.zovtest.DemoPhone" (object
// "/org/zovtest/DemoPhone", interface of the same name), what only the
// unit's own process can do:
//   UsbPhone(i kind)                   0 unplugs the USB phone, 1 plugs an
//                                      iPhone, 2 an Android phone
//   BluetoothPhone(b connected)        a phone on Bluetooth, as the
//                                      Bluetooth app reports it (app state
//                                      0x800000)
//   HiCarLinkStatus(i type, i status)  the HiCar adapter's link status
//   HiCarConnectCode(s code)           the HiCar adapter's connect code
//   HiCarAudio(b on)                   the HiCar adapter's audio focus
// The adapter's three come from a thread of the adapter stand-in's own, as
// on the unit. tools/link-sim sends them. The library takes itself out of
// LD_PRELOAD so that the programs the unit starts do not load it. The unit
// itself has no code path for this.
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "DemoPreload.h"
#include "UsbHostScript.h"
#include "VyrAdaptStandIn.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDebug>
#include <QList>
#include <QTimer>

#include <cstdlib>

namespace {

const char kUsbPhoneNode[] = "/dev/bus/usb/001/009";   // on the unit's first bus
const char kUnitBluetoothAddress[] = "001A7DDA7100";

class DemoPhone : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.zovtest.DemoPhone")

public:
    using QObject::QObject;

public slots:
    void UsbPhone(int kind)
    {
        if (kind < 0 || kind > 2) {
            sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("kind 0 (out), 1 (iPhone) or 2 (Android)"));
            return;
        }
        if (m_usbPhone)
            usbhost_script_remove(kUsbPhoneNode);
        m_usbPhone = kind != 0;
        if (kind == 1)
            usbhost_script_add({ kUsbPhoneNode, 0x05AC, 0x12A8, 0, -1, 0 });
        else if (kind == 2)
            usbhost_script_add({ kUsbPhoneNode, 0x12D1, 0x107E, 0, 2, 0 });   // accessory protocol 2
        qDebug() << "demo phone: USB" << (kind == 0 ? "unplugged" : kind == 1 ? "iPhone" : "Android phone");
    }

    void BluetoothPhone(bool connected)
    {
        ZovEvent event(APP_ID_BLUETOOTH, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(connected ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES,
                        APP_STATE_BT_CONNECTED);
        QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
        qDebug() << "demo phone: Bluetooth" << (connected ? "connected" : "disconnected");
    }

    void HiCarLinkStatus(int type, int status)
    {
        adapterAnswer(VyrAdaptStandIn::fireLinkStatus(type, status, true));
    }

    void HiCarConnectCode(const QString &code)
    {
        adapterAnswer(VyrAdaptStandIn::fireConnectCode(code.toLatin1().constData(), true));
    }

    void HiCarAudio(bool on)
    {
        // Audio focus (action 96, focus type 16), stream 1 taken, 0 given back.
        adapterAnswer(VyrAdaptStandIn::fireAudio(96, on ? 1 : 0, 16, true));
    }

private:
    // -1: the unit has not registered its callbacks, that is HiCar has not
    // started the adapter.
    void adapterAnswer(int result)
    {
        if (result == -1)
            sendErrorReply(QDBusError::Failed, QStringLiteral("the HiCar adapter is not started: open HiCar first"));
    }

    bool m_usbPhone = false;
};

void startDemoPhone()
{
    // From the event loop: the application object is whole by then.
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        ZovApplication *app = ZovApplication::instance();
        if (app && app->getTag(APP_TAG_BT_MAC).toString().isEmpty())
            app->setTag(APP_TAG_BT_MAC, QString::fromLatin1(kUnitBluetoothAddress));
        auto *phone = new DemoPhone(QCoreApplication::instance());
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.registerObject(QStringLiteral("/org/zovtest/DemoPhone"), phone, QDBusConnection::ExportAllSlots)
            || !bus.registerService(QStringLiteral("org.zovtest.DemoPhone")))
            qWarning() << "demo phone: not on the session bus:" << bus.lastError().message();
    });
}

struct AtLoad {
    AtLoad()
    {
        leavePreload("libzovdemophone");
        usbhost_script_enable();
    }
} s_atLoad;

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startDemoPhone)

#include "DemoPhonePreload.moc"
