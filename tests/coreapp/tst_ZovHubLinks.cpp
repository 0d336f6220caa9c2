/*
 * Feeds the hub the link window notices, link statuses and USB phone statuses it would get on a
 * unit, then checks the linked-app tag, the sound flags, the app-state bits and the event lines
 * logged by the stub plugins. main() turns a test name on the command line into factory settings
 * before prepareRoot() writes them, so a scenario that needs its own settings has to be named
 * there. Between tests init() clears the linked app and the stub log; phone bits in the app state
 * carry over unless the test removes the phone.
 */
#include "HubTestHelpers.h"

#include "ZovWindowManager.h"

#include <QTest>

// The linked phone-link app, the link sound flags and USB phones. The
// factory link types are read once per process: the USB scenarios each run
// in a process of their own, their factory configuration chosen by name.
using namespace HubTest;

namespace {

// Settings for a run whose arguments name no scenario. main() replaces the whole text instead of
// merging, so a key left out of a scenario is missing from FactoryConfig.ini. It has to be set
// before prepareRoot() runs.
QByteArray s_factory = "AndroidLinkType=6\nIphoneLinkType=1\nEnableECLink=0\n";

bool prepareRoot()
{
    bool ok = ZovTest::writeFile(QStringLiteral("/data/zovcfg/ZovProductInfo.ini"),
                                 "LauncherName=Launcher\nProductType=1\nMcuType=3\n")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"), s_factory)
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/StartupApp.config"), "MediaVolume=20\n");
    for (const char *name : { "Launcher", "Setting", "Backsight", "Pelmora", "ZovCarPlay", "ZovCarAuto",
                              "ZovECLink", "ZovCarLife", "Duovane" })
        ok = ok && ZovTest::installPlugin(QLatin1String(name));
    return ok;
}

// The sender is CarPlay's id for each link; the code tells which link it is. 0x500E sent this way
// still makes app 13 the linked app.
void linkWindow(quint64 code, bool linked)
{
    notify(APP_ID_CARPLAY, code, linked ? 1 : 0);
}

// The slot is found by name and argument types at run time, so a renamed slot still compiles here
// but is no longer called.
void linkStatus(int type, int status)
{
    QMetaObject::invokeMethod(hub(), "onLinkStatusChange", Q_ARG(int, type), Q_ARG(int, status));
}

// Status 1 plugs a phone in and 0 takes one away. On arrival type 1 sets app-state bit 0x200000
// and type 2 sets 0x400000; removals pass type 0, so the hub isn't told which phone left.
void usbPhone(int status, int phoneType)
{
    QMetaObject::invokeMethod(hub(), "onUSBPhoneStatusChange", Q_ARG(int, 1), Q_ARG(int, status),
                              Q_ARG(int, phoneType));
}

quint64 states()
{
    return hub()->getTag(APP_TAG_APP_STATE).toULongLong();
}

QStringList shows()
{
    // A show request may still be queued as a posted event; without this an empty list would prove
    // nothing.
    QCoreApplication::sendPostedEvents();
    return stubLines(QString()).filter(QStringLiteral(" event 51001 1 "));
}

} // namespace

class tst_ZovHubLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void linkedAppFromWindows();
    void statusesIgnoredWithoutLink();
    void soundStatuses_data();
    void soundStatuses();
    void unlinkWhileSpeaking();
    void carPlayEndRemovesAppleBit();

    void androidPhoneStartsAndroidAuto();
    void nothingShownOverALinkWindow();
    void eclinkFallbackDisabled();
    void eclinkFallbackEnabled();
    void removalsClearOneBitEach();
    void applePhoneByLinkType_data();
    void applePhoneByLinkType();
    void androidPhoneByLinkType_data();
    void androidPhoneByLinkType();
};

// Automatic start is switched on so that a phone's arrival can bring up its app;
// removalsClearOneBitEach() switches it off again for itself.
void tst_ZovHubLinks::initTestCase()
{
    hub()->onFirstInit();
    hub()->setTag(APP_TAG_AUTO_START_CARLINK, true);
    ZovWindowManager::instance()->show();
}

void tst_ZovHubLinks::init()
{
    // soundStatuses() ends with CarLife still linked; without this reset the next test would start
    // with a link.
    hub()->setTag(APP_TAG_LINKED_APP, 0);
    ZovTest::clearStubLog();
}

// A "not linked" notice takes the tag back to 0 when it comes from the linked app: 0x5009 leaves
// 13 in place, 0x500E clears it.
void tst_ZovHubLinks::linkedAppFromWindows()
{
    linkWindow(0x500E, true);   // Android Auto's window
    QCOMPARE(hub()->getTag(APP_TAG_LINKED_APP).toUInt(), 13u);
    // Another app's "not linked" changes nothing.
    linkWindow(0x5009, false);
    QCOMPARE(hub()->getTag(APP_TAG_LINKED_APP).toUInt(), 13u);
    linkWindow(0x500E, false);
    QCOMPARE(hub()->getTag(APP_TAG_LINKED_APP).toUInt(), 0u);
}

void tst_ZovHubLinks::statusesIgnoredWithoutLink()
{
    // With a link, 35 is the voice start that sets flag 4 and sends a notice; here neither may
    // happen.
    linkStatus(1, 35);
    QCOMPARE(hub()->getLinkSoundFlags(), 0);
    QVERIFY(stubLines(QStringLiteral("Pelmora event 51007")).isEmpty());
}

void tst_ZovHubLinks::soundStatuses_data()
{
    // Audio is flag 8 with notice 20525 (0x502D), voice is flag 4 with notice 20524 (0x502C). Each
    // stop row follows its start row, so the expected flags run 8, 0, 4, 0, 0 even if a flag
    // outlives its row.
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("notice");   // to app 401
    QTest::newRow("audio starts") << 33 << 8 << "Pelmora event 51007 1 401 20525 1 ";
    QTest::newRow("audio stops") << 34 << 0 << "Pelmora event 51007 1 401 20525 0 ";
    QTest::newRow("voice starts") << 35 << 4 << "Pelmora event 51007 1 401 20524 1 ";
    QTest::newRow("voice stops") << 36 << 0 << "Pelmora event 51007 1 401 20524 0 ";
    QTest::newRow("other status") << 4 << 0 << "";
}

void tst_ZovHubLinks::soundStatuses()
{
    QFETCH(int, status);
    QFETCH(int, flags);
    QFETCH(QString, notice);
    linkWindow(0x500B, true);   // CarLife's window
    linkStatus(5, status);
    QCOMPARE(hub()->getLinkSoundFlags(), flags);
    // The filter stops before the last digit so that it matches both 20524 and 20525; a notice for
    // the wrong sound then fails the comparison too.
    const QStringList notices = stubLines(QStringLiteral("Pelmora event 51007 1 401 2052"));
    QCOMPARE(notices, notice.isEmpty() ? QStringList() : QStringList(notice));
}

// The flags add up, 4 for voice and 8 for audio giving 12. The notices are compared as a list, so
// voice has to be switched off before audio.
void tst_ZovHubLinks::unlinkWhileSpeaking()
{
    // Each sound still on is switched off at the MCU, and only those.
    const struct {
        QList<int> statuses;
        int flags;
        QStringList notices;
    } cases[] = {
        { { 35, 33 }, 12, { "Pelmora event 51007 1 401 20524 0 ", "Pelmora event 51007 1 401 20525 0 " } },
        { { 35 }, 4, { "Pelmora event 51007 1 401 20524 0 " } },
        { { 33 }, 8, { "Pelmora event 51007 1 401 20525 0 " } },
    };
    for (const auto &c : cases) {
        linkWindow(0x500B, true);
        for (int status : c.statuses)
            linkStatus(5, status);
        QCOMPARE(hub()->getLinkSoundFlags(), c.flags);
        // Drops the switch-on notices, leaving those caused by the unlink.
        ZovTest::clearStubLog();
        linkWindow(0x500B, false);
        QCOMPARE(hub()->getLinkSoundFlags(), 0);
        QCOMPARE(stubLines(QStringLiteral("Pelmora event 51007 1 401 2052")), c.notices);
    }
}

void tst_ZovHubLinks::carPlayEndRemovesAppleBit()
{
    usbPhone(1, 1);
    QVERIFY(states() & 0x200000);
    QCOMPARE(shows(), QStringList({ "ZovCarPlay event 51001 1 4 0 0 " }));
    linkWindow(0x5009, true);
    // Another link's removal, or CarPlay's plain end, leaves the bit.
    linkStatus(1, 8);
    linkStatus(0, 5);
    QVERIFY(states() & 0x200000);
    // Type and status must both fit: status 8 with type 1 and status 5 with type 0 left the bit
    // alone, 8 with type 0 clears it.
    linkStatus(0, 8);
    QVERIFY(!(states() & 0x200000));
}

void tst_ZovHubLinks::androidPhoneStartsAndroidAuto()
{
    // A link window already linked: the phone is noted, nothing is started.
    linkWindow(0x5009, true);
    usbPhone(1, 2);
    QVERIFY(states() & 0x400000);
    QCOMPARE(shows(), QStringList());
    // Takes the phone away so that the next arrival starts from a clear bit.
    usbPhone(0, 0);
    linkWindow(0x5009, false);
    QVERIFY(!(states() & 0x400000));

    // The unit off (app-state bit 0x1 clear): noted, nothing started.
    const quint64 on = states();
    // The word was read after the phone left, so writing it back later restores the power bit
    // without bringing the phone bit back. The check makes sure that clearing 0x1 really changes
    // something.
    QVERIFY(on & 0x1);
    hub()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(on & ~quint64(0x1)));
    usbPhone(1, 2);
    QVERIFY(states() & 0x400000);
    QCOMPARE(shows(), QStringList());
    usbPhone(0, 0);
    hub()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(on));

    // The same arrival with both obstacles gone starts app 13, which shows that the empty lists
    // above came from the obstacles.
    usbPhone(1, 2);
    QVERIFY(states() & 0x400000);
    QCOMPARE(shows(), QStringList({ "ZovCarAuto event 51001 1 13 0 0 " }));
}

// No app is marked as linked here; having a link app's window in front is enough to hold back the
// start.
void tst_ZovHubLinks::nothingShownOverALinkWindow()
{
    showApp(APP_ID_CARPLAY);
    // The log is cleared after the window has come up, or CarPlay's own show could be counted as
    // one caused by the phone.
    QTRY_COMPARE(ZovWindowManager::getCurWindowAppId(), unsigned(APP_ID_CARPLAY));
    ZovTest::clearStubLog();
    usbPhone(1, 2);
    QVERIFY(states() & 0x400000);
    QCOMPARE(shows(), QStringList());
}

// Has to be run by name: main() writes AndroidLinkType=5 for it. The phone is noted even though no
// app is shown.
void tst_ZovHubLinks::eclinkFallbackDisabled()
{
    usbPhone(1, 2);   // AndroidLinkType 5 without ECLink
    QVERIFY(states() & 0x400000);
    QCOMPARE(shows(), QStringList());
}

void tst_ZovHubLinks::eclinkFallbackEnabled()
{
    // Same link type 5 as the test above, but with EnableECLink=1 the phone brings up ECLink, app
    // 19.
    usbPhone(1, 2);
    QCOMPARE(shows(), QStringList({ "ZovECLink event 51001 1 19 0 0 " }));
}

void tst_ZovHubLinks::removalsClearOneBitEach()
{
    // With automatic start off both phones can be noted without an app being shown, which gives
    // 0x200000 + 0x400000 = 0x600000. The removals then clear the Apple bit first and the Android
    // bit second.
    hub()->setTag(APP_TAG_AUTO_START_CARLINK, false);
    usbPhone(1, 1);
    usbPhone(1, 2);
    QVERIFY((states() & 0x600000) == 0x600000);
    QCOMPARE(shows(), QStringList());
    usbPhone(0, 0);
    QCOMPARE(states() & 0x600000, quint64(0x400000));
    usbPhone(0, 0);
    QCOMPARE(states() & 0x600000, quint64(0));
    usbPhone(0, 0);   // neither bit: nothing
    QCOMPARE(states() & 0x600000, quint64(0));
}

// One row per process: the scenario names the row, and with it IphoneLinkType.
void tst_ZovHubLinks::applePhoneByLinkType_data()
{
    // The digit in the row name is the setting itself: main() cuts "type3" down to
    // IphoneLinkType=3. A new row needs no change in main() as long as it keeps this form.
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("type2") << QStringList();   // CarPlay by automatic start only
    QTest::newRow("type3") << QStringList({ "ZovCarPlay event 51001 1 4 0 0 " });
}

void tst_ZovHubLinks::applePhoneByLinkType()
{
    QFETCH(QStringList, shown);
    usbPhone(1, 1);
    // The phone is noted in both rows, also where no app is shown.
    QVERIFY(states() & 0x200000);
    QCOMPARE(shows(), shown);
}

// One row per process, ECLink enabled: the row names AndroidLinkType.
void tst_ZovHubLinks::androidPhoneByLinkType_data()
{
    // Type 0 ends at ECLink just as type 3 does, while types 2 and 7 pick their own apps, 13 and
    // 29.
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("type2") << QStringList({ "ZovCarAuto event 51001 1 13 0 0 " });
    QTest::newRow("type3") << QStringList({ "ZovECLink event 51001 1 19 0 0 " });
    QTest::newRow("type7") << QStringList({ "Duovane event 51001 1 29 0 0 " });
    QTest::newRow("type0") << QStringList({ "ZovECLink event 51001 1 19 0 0 " });
}

void tst_ZovHubLinks::androidPhoneByLinkType()
{
    QFETCH(QStringList, shown);
    usbPhone(1, 2);
    QVERIFY(states() & 0x400000);
    QCOMPARE(shows(), shown);
}

int main(int argc, char **argv)
{
    // Qt Test takes a single row as "function:row". The prefix runs up to "type", so what mid()
    // leaves of the argument is the number.
    const QByteArray appleRow("applePhoneByLinkType:type");
    const QByteArray androidRow("androidPhoneByLinkType:type");
    // Must be finished before runHubTests(), which is handed prepareRoot() to write the settings.
    // If several arguments match, the last one decides.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]).startsWith(appleRow))
            s_factory = "IphoneLinkType=" + QByteArray(argv[i]).mid(appleRow.size()) + "\n";
        else if (QByteArray(argv[i]).startsWith(androidRow))
            s_factory = "AndroidLinkType=" + QByteArray(argv[i]).mid(androidRow.size()) + "\nEnableECLink=1\n";
        else if (qstrcmp(argv[i], "eclinkFallbackDisabled") == 0)
            s_factory = "AndroidLinkType=5\nEnableECLink=0\n";
        else if (qstrcmp(argv[i], "eclinkFallbackEnabled") == 0)
            s_factory = "AndroidLinkType=5\nEnableECLink=1\n";
    }
    return HubTest::runHubTests<tst_ZovHubLinks>(argc, argv, prepareRoot);
}

#include "tst_ZovHubLinks.moc"
