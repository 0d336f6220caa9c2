/*
 * Sends the hub the events that other apps send it and checks what comes of them: lines the stub
 * plugins log, messages the hub prints, and state read back through its getters. The helpers
 * showApp(), notify() and send() have taken effect when they return, so results are compared at
 * once; what is posted needs sendPostedEvents() first. Data rows carry the input together with the
 * exact lines expected. The tests share one hub, set up in initTestCase(), and some leave it
 * changed, so their order counts. recordCalls() turns the hub's debug output into a list that rows
 * can compare.
 */
#include "HubTestHelpers.h"

#include "ZovWindowManager.h"

#include <QSignalSpy>
#include <QTest>

// Events to the main program: show requests with the alias and sub-app
// ranges, notify codes and the automatic start of a phone link.
using namespace HubTest;

namespace {

// Each step is joined to ok with &&, so after the first failure the remaining writes and installs
// are skipped and false comes back.
bool prepareRoot()
{
    // The rows depend on these values: with the two link types below, autoStartPhoneLink() expects
    // ZovCarPlay for an Apple phone and ZovCarLife for an Android one.
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nRadioType=1\n"
                                 "BlueToothType=5\nCanType=1\nSoundType=0\n")
            // Spelled as the USB-phone code spells it: one key with IPhoneLinkType.
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"),
                                  "ModeAppMemType=3\nIphoneLinkType=3\nAndroidLinkType=4\n");
    for (const char *name : { "Launcher", "Setting", "Backsight", "Pelmora", "Kanvio", "Melodeck",
                              "ZovCarPlay", "ZovCarLife" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// Log lines of the main program's own operations while a recorder lives.
QStringList *s_calls = nullptr;
QtMessageHandler s_previous = nullptr;

// Filters by prefix, so an empty list in a row means that no message with one of these prefixes
// came, not that the hub was silent. A row that has to see another kind of message needs its
// prefix added here.
void recordCalls(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Of a wallpaper message only the first three words are kept: load, wallpaper: and the quoted
    // path. Whatever follows the path does not reach the rows, and a path with a space in it would
    // be cut short.
    if (s_calls && (message.startsWith(QLatin1String("ZovHub::"))
                    || message.startsWith(QLatin1String("TouchKeyMonitor::"))
                    || message.startsWith(QLatin1String("APP_NOTIFY_"))
                    || message.startsWith(QLatin1String("current app is phone link app"))))
        s_calls->append(message);
    else if (s_calls && message.startsWith(QLatin1String("load wallpaper: ")))
        s_calls->append(message.section(QLatin1Char(' '), 0, 2));
    // Passed on whole to the handler found at installation, so Qt Test still sees each message
    // while a recorder lives.
    if (s_previous)
        s_previous(type, context, message);
}

// Collects messages from construction to the end of the scope. One at a time: the list pointer and
// the saved handler are globals, and a nested recorder would save recordCalls() as its own
// predecessor, which would then call itself without end.
struct CallRecorder {
    QStringList calls;
    CallRecorder() { s_calls = &calls; s_previous = qInstallMessageHandler(recordCalls); }
    // The old handler goes back first, so recordCalls() is no longer installed when its list
    // disappears.
    ~CallRecorder() { qInstallMessageHandler(s_previous); s_calls = nullptr; }
};

// Keeps the log lines of delivered events and drops whatever else the stubs log. The word stands
// between the plugin's name and the event's numbers, hence the space on either side.
QStringList events()
{
    return stubLines(QString()).filter(QStringLiteral(" event "));
}

} // namespace

// Qt Test runs the slots in the order declared. flagsAndSignals() leaves the key beep off, as
// otherEventsIgnored() expects it, and languageAndIconRemoval() takes the radio out of the mode
// app list without putting it back, so a new test that needs the radio there belongs before it.
class tst_ZovHubEvents : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void showRequests_data();
    void showRequests();
    void notifyReachesOwner_data();
    void notifyReachesOwner();
    void reloadKeysReachesCanPlugin();
    void keyMapNotices_data();
    void keyMapNotices();
    void keyMapsAreCopiedOnDelivery();
    void flagsAndSignals();
    void languageAndIconRemoval();
    void otherEventsIgnored();
    void autoStartPhoneLink_data();
    void autoStartPhoneLink();
};

void tst_ZovHubEvents::initTestCase()
{
    // The access point started below is not restarted behind later tests.
    ZovHub::setAccessPointRestartDelays(3600000, 3600000);
    hub()->onFirstInit();
    ZovTest::clearStubLog();
}

// Walks the edges of both sub-app ranges: 513 to 766 reach Pelmora, 769 to 1022 reach Kanvio, and
// 767, 768 and 1023 reach nobody. The expected line ends with the requested number and a 0, so 600
// arrives as "401 600 0": the plugin is told which of its sub-apps is meant.
void tst_ZovHubEvents::showRequests_data()
{
    QTest::addColumn<uint>("target");
    QTest::addColumn<QStringList>("delivered");
    QTest::addColumn<QStringList>("calls");

    const QStringList none;
    // An alias is replaced before delivery: 24 is asked for, but the event names app 2 and carries
    // no trace of 24.
    QTest::newRow("media alias") << 24u << QStringList{ "Melodeck event 51001 1 2 0 0 " } << none;
    QTest::newRow("first MCU sub-app") << 513u << QStringList{ "Pelmora event 51001 8 401 513 0 " }
                                       << none;
    QTest::newRow("MCU sub-app") << 600u << QStringList{ "Pelmora event 51001 8 401 600 0 " }
                                 << none;
    QTest::newRow("last MCU sub-app") << 766u << QStringList{ "Pelmora event 51001 8 401 766 0 " }
                                      << none;
    QTest::newRow("767") << 767u << none << none;
    QTest::newRow("768") << 768u << none << none;
    QTest::newRow("first CAN sub-app") << 769u << QStringList{ "Kanvio event 51001 8 400 769 0 " }
                                       << none;
    QTest::newRow("last CAN sub-app") << 1022u << QStringList{ "Kanvio event 51001 8 400 1022 0 " }
                                      << none;
    QTest::newRow("1023") << 1023u << none << none;
}

void tst_ZovHubEvents::showRequests()
{
    QFETCH(uint, target);
    QFETCH(QStringList, delivered);
    QFETCH(QStringList, calls);

    ZovTest::clearStubLog();
    CallRecorder recorder;
    showApp(target, APP_ID_SETTING);
    QCOMPARE(events(), delivered);
    QCOMPARE(recorder.calls, calls);
    // The media app is the same after each row, whether the request was delivered or dropped.
    QCOMPARE(hub()->getMediaApp(), unsigned(APP_ID_MUSIC));
}

// The calls column holds the recorded operations in order, so a row with two entries also fixes
// which comes first.
void tst_ZovHubEvents::notifyReachesOwner_data()
{
    QTest::addColumn<uint>("source");
    QTest::addColumn<quint64>("code");
    QTest::addColumn<quint64>("second");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("calls");

    // As a 32-bit number this would be 1; as a 64-bit number it is not. It shows whether a value
    // is compared whole.
    const quint64 oneInHighBits = 0x100000001ull;
    QTest::newRow("steering-wheel keys") << 8u << quint64(0x5000) << quint64(0) << QString()
                                         << QStringList{ "ZovHub::onReadCtrlBtnMaps" };
    QTest::newRow("panel keys") << 8u << quint64(0x5001) << quint64(0) << QString()
                                << QStringList{ "ZovHub::onReloadPanelKeyMaps" };
    // The low 32 bits of 0x700005001 are 0x5001, so this must act just like the panel keys row:
    // the code is cut to 32 bits, unlike the value that goes with it.
    QTest::newRow("code in the low 32 bits") << 8u << quint64(0x700005001ull) << quint64(0)
                                             << QString()
                                             << QStringList{ "ZovHub::onReloadPanelKeyMaps" };
    QTest::newRow("CarPlay linked") << 4u << quint64(0x5009) << quint64(1) << QString()
                                    << QStringList{ "ZovHub::onPhoneLinkAppLinkStateChange 4 true" };
    QTest::newRow("HiCar unlinked") << 29u << quint64(0x500A) << quint64(0) << QString()
                                    << QStringList{ "ZovHub::onPhoneLinkAppLinkStateChange 29 false" };
    QTest::newRow("CarLife linked") << 5u << quint64(0x500B) << quint64(1) << QString()
                                    << QStringList{ "ZovHub::onPhoneLinkAppLinkStateChange 5 true" };
    QTest::newRow("ECLink linked") << 19u << quint64(0x500C) << quint64(1) << QString()
                                   << QStringList{ "ZovHub::onPhoneLinkAppLinkStateChange 19 true" };
    // The sender is app 27, yet the state change is booked for app 11; the other link rows keep
    // the sender's number.
    QTest::newRow("mirroring from app 27") << 27u << quint64(0x500D) << quint64(1) << QString()
                                           << QStringList{ "ZovHub::onPhoneLinkAppLinkStateChange 11 true" };
    // The value is compared in all its 64 bits, so 0x100000001 does not count as linked.
    QTest::newRow("Android Auto, 1 only in the low bits")
            << 13u << quint64(0x500E) << oneInHighBits << QString()
            << QStringList{ "ZovHub::onPhoneLinkAppLinkStateChange 13 false" };
    // The notice names the path as the unit sees it, and the hub must load it from below the
    // test's root. The quotes in the expected text are those QDebug puts around a string.
    QTest::newRow("wallpaper") << 8u << quint64(0x500F) << quint64(0)
                               << "/data/wallpaper/sea.jpg"
                               << QStringList{ QStringLiteral("load wallpaper: \"%1\"").arg(
                                          ZovTest::rootPath(QStringLiteral("/data/wallpaper/sea.jpg"))) };
    QTest::newRow("virtual keys") << 8u << quint64(0x5012) << quint64(0) << QString()
                                  << QStringList{ "TouchKeyMonitor::onReloadConfig" };
    QTest::newRow("IR keys") << 8u << quint64(0x5014) << quint64(0) << QString()
                             << QStringList{ "ZovHub::onReloadIRKeyMaps" };
    // WLAN and the access point exclude each other: switching WLAN on is followed by a call that
    // ends the access point, and starting the access point, in the last row, by one that switches
    // WLAN off.
    QTest::newRow("WLAN on") << 8u << quint64(0x502E) << quint64(1) << QString()
                             << QStringList{ "ZovHub::enableWLAN true", "ZovHub::enableHostApd 0 1000" };
    QTest::newRow("WLAN off") << 8u << quint64(0x502E) << quint64(0) << QString()
                              << QStringList{ "ZovHub::enableWLAN false" };
    QTest::newRow("not a code of the main program") << 8u << quint64(0x5011) << quint64(1)
                                                    << QString() << QStringList();
    // Wi-Fi is fitted (Bluetooth type 5).
    QTest::newRow("access point off") << 8u << quint64(0x5029) << quint64(0) << QString()
                                      << QStringList{ "ZovHub::enableHostApd 0 0" };
    QTest::newRow("access point start") << 8u << quint64(0x5028) << quint64(0) << QString()
                                        << QStringList{ "ZovHub::enableHostApd 1 0", "ZovHub::enableWLAN false" };
}

// The lists are compared as soon as notify() returns, so only operations that the hub runs during
// the delivery count.
void tst_ZovHubEvents::notifyReachesOwner()
{
    QFETCH(uint, source);
    QFETCH(quint64, code);
    QFETCH(quint64, second);
    QFETCH(QString, text);
    QFETCH(QStringList, calls);

    CallRecorder recorder;
    notify(source, code, second, QVariant(0), text);
    QCOMPARE(recorder.calls, calls);
}

// Besides reloading its own maps, the hub hands the notice on to Kanvio: 20480 is 0x5000 in
// decimal, and the sender stays 8.
void tst_ZovHubEvents::reloadKeysReachesCanPlugin()
{
    ZovTest::clearStubLog();
    notify(APP_ID_SETTING, 0x5000, 0);
    QCOMPARE(stubLines(QStringLiteral("Kanvio event")),
             QStringList{ "Kanvio event 51007 8 400 20480 0 " });
}

// Each refused form has a channel of its own, 22 to 24. An empty map there cannot be mistaken for
// one that an earlier row stored under 21.
void tst_ZovHubEvents::keyMapNotices_data()
{
    QTest::addColumn<quint64>("code");
    QTest::addColumn<QString>("form");   // "list", "null", "none", "int"
    QTest::addColumn<quint64>("channel");
    QTest::addColumn<bool>("replaced");

    for (quint64 code : { quint64(0x5010), quint64(0x5013) }) {
        const QByteArray name = code == 0x5010 ? "key pairs" : "knob keys";
        QTest::newRow(name + ", channel 21") << code << "list" << quint64(21) << true;
        QTest::newRow(name + ", channel 0") << code << "list" << quint64(0) << false;
        QTest::newRow(name + ", null pointer") << code << "null" << quint64(22) << false;
        QTest::newRow(name + ", no variant") << code << "none" << quint64(23) << false;
        QTest::newRow(name + ", not a pointer") << code << "int" << quint64(24) << false;
    }
}

void tst_ZovHubEvents::keyMapNotices()
{
    QFETCH(quint64, code);
    QFETCH(QString, form);
    QFETCH(quint64, channel);
    QFETCH(bool, replaced);

    static const QList<CtrlKeyPair> pairs{ { Qt::Key_VolumeUp, 0x1234 }, { Qt::Key_VolumeDown, 0x5678 } };
    static const QList<unsigned> knob{ Qt::Key_Left, Qt::Key_Right, Qt::Key_Up };
    const void *list = code == 0x5010 ? static_cast<const void *>(&pairs)
                                      : static_cast<const void *>(&knob);
    // The form "none" matches no branch and leaves the variant invalid. The form "int" holds the
    // low 31 bits of a real address, a plain number that the hub must not follow as a pointer.
    QVariant variant;
    if (form == QLatin1String("list"))
        variant = QVariant::fromValue(const_cast<void *>(list));
    else if (form == QLatin1String("null"))
        variant = QVariant::fromValue<void *>(nullptr);
    else if (form == QLatin1String("int"))
        variant = QVariant(int(quintptr(list) & 0x7fffffff));

    CallRecorder recorder;
    notify(APP_ID_SETTING, code, channel, variant);
    const unsigned ch = unsigned(channel);
    // Replacing key pairs is logged with channel and length, here "21 2". The knob keys produce no
    // recorded message, so for them only the stored map tells.
    if (code == 0x5010) {
        const QList<CtrlKeyPair> stored = hub()->ctrlKeyMap(ch);
        QCOMPARE(stored.size(), replaced ? 2 : 0);
        if (replaced) {
            QCOMPARE(stored.at(1).key, quint32(Qt::Key_VolumeDown));
            QCOMPARE(stored.at(1).value, quint64(0x5678));
        }
        QCOMPARE(recorder.calls, replaced ? QStringList{ "APP_NOTIFY_REPLACE_CTRLKEY_MAP 21 2" }
                                          : QStringList());
    } else {
        QCOMPARE(hub()->knobKeyMap(ch), replaced ? knob : QList<unsigned>());
        QCOMPARE(recorder.calls, QStringList());
    }
}

void tst_ZovHubEvents::keyMapsAreCopiedOnDelivery()
{
    // Posted as the settings app posts it; the list then changes at the sender.
    QList<CtrlKeyPair> pairs{ { Qt::Key_A, 1 } };
    QList<unsigned> knob{ Qt::Key_B };
    for (quint64 code : { quint64(0x5010), quint64(0x5013) }) {
        // On the heap because postEvent() takes ownership and deletes the event after delivery.
        // The lists it points to stay with the sender and have to live until then.
        auto *event = new ZovEvent(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event->setParams(code, 16);
        event->setVariantParam(QVariant::fromValue<void *>(code == 0x5010 ? static_cast<void *>(&pairs)
                                                                          : static_cast<void *>(&knob)));
        QCoreApplication::postEvent(hub(), event);
    }
    // Nothing is stored before delivery. From the delivery on the hub needs its own copy: with a
    // kept pointer, the cleared pairs would read as 0 entries and the knob keys as 2.
    QCOMPARE(hub()->ctrlKeyMap(16).size(), 0);
    QCoreApplication::sendPostedEvents(hub(), ZOV_EVENT_NOTIFY);
    pairs.clear();
    knob.append(Qt::Key_C);

    QCOMPARE(hub()->ctrlKeyMap(16).size(), 1);
    QCOMPARE(hub()->ctrlKeyMap(16).at(0).key, quint32(Qt::Key_A));
    QCOMPARE(hub()->knobKeyMap(16), QList<unsigned>{ Qt::Key_B });
}

// Both notices take 1 alone as true. For the beep 0x100000001 and 2 mean off, and for the launcher
// 3 means hidden.
void tst_ZovHubEvents::flagsAndSignals()
{
    notify(APP_ID_SETTING, 0x5008, 1);
    QVERIFY(hub()->isKeyBeepOn());
    notify(APP_ID_SETTING, 0x5008, 0x100000001ull);
    QVERIFY(!hub()->isKeyBeepOn());
    // Switched on again so that the 2 that follows has something to switch off.
    notify(APP_ID_SETTING, 0x5008, 1);
    notify(APP_ID_SETTING, 0x5008, 2);
    QVERIFY(!hub()->isKeyBeepOn());

    QSignalSpy visible(hub(), &ZovApplication::launcherVisibleChange);
    notify(APP_ID_LAUNCHER, 0x5015, 1);
    notify(APP_ID_LAUNCHER, 0x5015, 0);
    notify(APP_ID_LAUNCHER, 0x5015, 3);
    // The third notice repeats the false of the second and is still signalled: the hub does not
    // hold back unchanged values.
    QCOMPARE(visible.size(), 3);
    QCOMPARE(visible.at(0).at(0).toBool(), true);
    QCOMPARE(visible.at(1).at(0).toBool(), false);
    QCOMPARE(visible.at(2).at(0).toBool(), false);
}

void tst_ZovHubEvents::languageAndIconRemoval()
{
    // No translation in this root: the language is refused, but it got there.
    QTest::ignoreMessage(QtDebugMsg, "setCurLanguage  not support language!");
    // The delivery is proven by the message above: Qt Test fails a test whose ignored message
    // never comes.
    ZovEvent language(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_LANGUAGE);
    language.setParams(0x1003, 0);
    send(language);

    const QList<unsigned> list = hub()->getModeAppList();
    QVERIFY(list.contains(APP_ID_RADIO));
    // Neither number may remove anything. The second has 6 in its low 32 bits, so an app number
    // cut to 32 bits would be taken for app 6.
    for (quint64 app : { quint64(99), quint64(0x100000006ull) }) {
        ZovEvent remove(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_REMOVE_ICON);
        remove.setParams(app, 0);
        send(remove);
        QCOMPARE(hub()->getModeAppList(), list);
    }
    ZovEvent remove(APP_ID_MCU, APP_ID_MAIN, ZOV_EVENT_REMOVE_ICON);
    remove.setParams(APP_ID_RADIO, 0);
    send(remove);
    QList<unsigned> expected = list;
    expected.removeAll(APP_ID_RADIO);
    QCOMPARE(hub()->getModeAppList(), expected);
}

void tst_ZovHubEvents::otherEventsIgnored()
{
    hub()->zovAppNotify(nullptr);
    // These parameters would switch the key beep on in a notify event. The type is another one,
    // and zovAppNotify() has to go by the type before it looks at the code.
    ZovEvent show(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_SHOW_APP);
    show.setParams(0x5008, 1);
    hub()->zovAppNotify(&show);
    QVERIFY(!hub()->isKeyBeepOn());

    // Outside the range of the framework's events nothing at all happens.
    QEvent outside(QEvent::Type(ZOV_EVENT_LAST + 1));
    QCoreApplication::sendEvent(hub(), &outside);
}

// In each row but the first two one condition stands in the way of the start. The Wi-Fi refresh
// belongs to the Android phone alone and comes even with the unit off, so it does not depend on
// the start.
void tst_ZovHubEvents::autoStartPhoneLink_data()
{
    QTest::addColumn<bool>("apple");
    QTest::addColumn<bool>("unitOn");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<uint>("linked");
    QTest::addColumn<uint>("top");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("calls");

    const QStringList none;
    const QStringList refresh{ "ZovHub::refresh_wpa_supplicatn_config_use_btconnect" };
    QTest::newRow("Apple phone") << true << true << true << 0u << 10u
                                 << "ZovCarPlay event 51001 1 4 0 0 " << none;
    QTest::newRow("Android phone") << false << true << true << 0u << 10u
                                   << "ZovCarLife event 51001 1 5 0 0 " << refresh;
    QTest::newRow("unit off") << false << false << true << 0u << 10u << "" << refresh;
    QTest::newRow("automatic start off") << true << true << false << 0u << 10u << "" << none;
    QTest::newRow("a link is linked") << true << true << true << 13u << 10u << "" << none;
    QTest::newRow("link window on top") << true << true << true << 0u << 5u << ""
                                        << QStringList{ "current app is phone link app, not auto start carlife app! 5" };
}

void tst_ZovHubEvents::autoStartPhoneLink()
{
    QFETCH(bool, apple);
    QFETCH(bool, unitOn);
    QFETCH(bool, autoStart);
    QFETCH(uint, linked);
    QFETCH(uint, top);
    QFETCH(QString, shown);
    QFETCH(QStringList, calls);

    showApp(top);
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), top);
    hub()->setTag(APP_TAG_AUTO_START_CARLINK, autoStart);
    hub()->setTag(APP_TAG_LINKED_APP, linked);
    if (!unitOn)
        hub()->removeAppStates(APP_STATE_UNIT_ON);
    // Delivers what the window change and the tags may have posted, so that clearing the log
    // leaves only the effects of the phone notice.
    QCoreApplication::sendPostedEvents();
    ZovTest::clearStubLog();

    {
        CallRecorder recorder;
        notify(APP_ID_MCU, 0x5016, apple ? 1 : 0);
        QCOMPARE(recorder.calls, calls);
    }
    // Posted: shown when the event loop delivers it.
    QCOMPARE(stubLines(QStringLiteral("ZovCar")), QStringList());
    QCoreApplication::sendPostedEvents();
    // The prefix covers both link plugins, so a start of the wrong one would show up as well.
    QCOMPARE(stubLines(QStringLiteral("ZovCar")).filter(QStringLiteral(" event ")),
             shown.isEmpty() ? QStringList() : QStringList{ shown });

    // Undone for the next row, which removes the unit-on state only if it asks for that. The top
    // window and the automatic start tag are set anew by each row.
    hub()->addAppStates(APP_STATE_UNIT_ON);
    hub()->setTag(APP_TAG_LINKED_APP, 0);
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_ZovHubEvents>(argc, argv, prepareRoot);
}

#include "tst_ZovHubEvents.moc"
