#include "FakeQn8027Chip.h"
#include "SettingPlugin.h"
#include "SettingTestRoot.h"
#include "SettingWindow.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "pages/AudioSenderPanel.h"
#include "pages/QN8027.h"

#include "AirluteAdapter.h"
#include "AirluteStandIn.h"
#include "OptionListDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTimer>
#include <QTest>

#include <functional>
#include <memory>

// The audio-sender page inside the settings window, built by the window for
// the name "AudioSender". The FM block drives a modelled QN8027 on the fake
// I2C bus 2; the Bluetooth block drives the sender library's stand-in,
// scripted, whose call log and signal hooks the cases use. What comes out is
// read from the chip's registers and transcript, the page's widgets, the
// store, the tags and the events the main program (app 1) received.

namespace {

// Unchecked cast: it holds as long as the application object of this run is a TestHostApp.
TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// The connected cases expect the receiver's name under this tag, and an empty string after a
// disconnect or when the unit's own address was refused.
const AppTagId kTagReceiverName = AppTagId(0x11027);
// This unit's own Bluetooth address, put into APP_TAG_BT_MAC by initTestCase. It is spelled in
// upper case, so that toLower() gives the cases a different spelling of the same address.
const QString kOwn = QStringLiteral("00:11:22:AA:BB:CC");
const QString kSpeaker = QStringLiteral("Roadster Speaker");
const QString kSpeakerAddress = QStringLiteral("00:1A:7D:DA:71:11");
const QString kPhones = QStringLiteral("Cabin Headphones");
const QString kPhonesAddress = QStringLiteral("00:1A:7D:DA:71:12");

// The app-state notices the main program received: "add 0x100", "remove 0x80".
QStringList stateNotices()
{
    // Reads everything received since the last clear, in order of arrival. The value is printed in
    // hex without padding, so a p2 of 256 under 0x5004 reads "add 0x100". Notices with another p1
    // are skipped without failing.
    QStringList notices;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type != int(ZOV_EVENT_NOTIFY) || r.source != 8)
            continue;
        if (r.p1 == 0x5004)
            notices << QStringLiteral("add 0x%1").arg(r.p2, 0, 16);
        else if (r.p1 == 0x5005)
            notices << QStringLiteral("remove 0x%1").arg(r.p2, 0, 16);
    }
    return notices;
}

// The sender calls since the last clear: "connectDevice 00:1A:...".
QStringList senderCalls()
{
    // Joins name and arguments with spaces, so a call without arguments is the bare name, such as
    // "stopDiscovery", and getInstance with type 7 reads "getInstance 7".
    QStringList calls;
    for (const AirluteStandIn::Call &call : AirluteStandIn::calls())
        calls << (QStringList{ call.name } + call.arguments).join(QLatin1Char(' '));
    return calls;
}

// The expected log of the same call made count times in a row; a count of 0 gives an empty list.
QStringList repeated(int count, const QString &text)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << text;
    return list;
}

// Spells register writes as the chip's writes() does: two digits each, lower case, zero-padded.
// The pair { 0x01, 0xE6 } becomes "01=e6", and { 0x00, 2 } becomes "00=02".
QStringList hexWrites(std::initializer_list<std::pair<int, int>> writes)
{
    QStringList list;
    for (const auto &w : writes)
        list << QStringLiteral("%1=%2").arg(w.first, 2, 16, QLatin1Char('0')).arg(w.second, 2, 16, QLatin1Char('0'));
    return list;
}

} // namespace

// Qt Test runs the private slots as cases, once per row where a matching _data slot exists, with
// init before and cleanup after each run. The window and the plugin outlast the cases; m_page,
// m_bus and m_chip belong to a single one.
class tst_AudioSenderPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fmAbsent();
    void fmBringUp_data();
    void fmBringUp();
    void fmStepping_data();
    void fmStepping();
    void fmSwitch();

    void senderBlock_data();
    void senderBlock();
    void reconnectSchedule();
    void reconnectOnTimers();
    void connected_data();
    void connected();
    void disconnected();
    void statusDots();
    void discoveryChoice();
    void discoveryCancel();
    void discoveryLeavesConnected();

    void screenshots_data();
    void screenshots();

private:
    AudioSenderPanel *makePage(bool fm, int senderType);
    // Clicks "New device" and, once the dialog shows, runs whileOpen and then
    // picks row `pick` (Cancel below 0). False when no dialog showed.
    bool runDiscovery(int pick, const std::function<void(OptionListDialog *)> &whileOpen);
    // Looked up anew on every call, so no pointer to a widget outlives its page. These helpers
    // need a page: m_page must not be null.
    QLabel *status() const { return child<QLabel>("txtConnectDevName"); }
    QTimer *connectTimer() const { return child<QTimer>("connectTimer"); }
    // Finds a widget or timer of the page by type and object name, at any depth. It gives null
    // when either does not match, so a renamed form widget shows up here as a null pointer.
    template <typename T> T *child(const char *name) const
    {
        return m_page->findChild<T *>(QLatin1String(name));
    }

    SettingPlugin m_plugin;
    SettingWindow *m_window = nullptr;
    // A QPointer, as it turns null when the page is deleted by whatever owner. That makes the
    // repeated deletes in makePage and cleanup harmless.
    QPointer<AudioSenderPanel> m_page;
    // Owned by the test without a parent. Both must outlive the page that talks to them, which
    // sets the order of deletion in cleanup.
    FakeI2cBus *m_bus = nullptr;
    FakeQn8027Chip *m_chip = nullptr;
};

void tst_AudioSenderPanel::initTestCase()
{
    AirluteStandIn::enable();
    QVERIFY(SettingTestRoot::setUpWithStubs());
    // The window is not built directly: the plugin makes it on a show event, here with "-Hide",
    // and the test shows it itself further down.
    ZovEvent show(1, 8, ZOV_EVENT_SHOW_APP);
    show.setStringParams(QStringLiteral("-Hide"));
    m_plugin.customEvent(&show);
    m_window = SettingWindow::getInstance();
    QVERIFY(m_window);
    // Waits with the event loop running, since the window may not be fully set up when customEvent
    // returns.
    QTRY_COMPARE(m_window->objectName(), QStringLiteral("SettingWindow"));
    m_window->setVisible(true);
    QTRY_VERIFY(m_window->isVisible());
    ZovPanel *first = m_window->currentPanel();
    QVERIFY(first);
    // The page the window starts with is hidden and renamed, which gives cleanup and the
    // screenshots a known page to switch back to by name.
    first->hide();
    first->setObjectName(QStringLiteral("firstPage"));
    QCoreApplication::sendPostedEvents();
    qApp->setStyleSheet(QStringLiteral(
            "#SettingWindow #setItemListView{background-color:#111821;color:#e8edf2;border:none;}"
            "#SettingWindow #rightPanel{background-color:#0b1016;color:#e8edf2;}"
            "#rightPanel QLabel,#rightPanel QCheckBox,#rightPanel QPushButton{color:#e8edf2;}"
            "#rightPanel QPushButton{background-color:#1d3557;border:1px solid #457b9d;}"
            "OptionListDialog{background-color:#1d3557;}OptionListDialog QLabel{color:#f0f0f0;}"));
    // Must be set before any page handles a connection: the own-address rows of connected() and
    // the filter of the scan list are measured against it.
    host()->setTag(APP_TAG_BT_MAC, kOwn);
    // The library's sender exists before any page asks for it.
    QVERIFY(AirluteAdapter::getInstance(AIRLUTE_TYPE_SENDER));
    // Drops the getInstance call made just above. Otherwise it would stand in the first log that
    // senderBlock compares. The sender has to exist by then, because that case expects emitInited
    // to succeed even when its page has no sender.
    AirluteStandIn::clearCalls();
}

void tst_AudioSenderPanel::init()
{
    m_bus = new FakeI2cBus;
    m_chip = new FakeQn8027Chip;
    // The shift turns the 8-bit form 0x58, with room for the read/write bit, into the 7-bit
    // address 0x2C, which is what the transfers are compared with in fmBringUp.
    m_bus->attach(2, 0x58 >> 1, m_chip);
    // These settings are static and some cases change them, so they are put back before every
    // case. The delays are, in order: the first attempt after the sender is ready, the first one
    // after a choice in the dialog, the growth per attempt, and the upper limit, in milliseconds.
    AudioSenderPanel::setFlashInterval(1000);
    AudioSenderPanel::setConnectDelays(3000, 1000, 8000, 30000);
}

void tst_AudioSenderPanel::cleanup()
{
    // A page that the window still shows must not be deleted under it, so the window first moves
    // to the renamed start page. The screenshots case leaves the page current.
    if (m_page && m_window->currentPanel() == m_page)
        m_window->showChildPanel(QStringLiteral("firstPage"));
    delete m_page;
    // The page has to give up the I2C handler as it goes. This is checked after its deletion and
    // before the bus is deleted, as a handler left behind would point at a dead bus.
    QCOMPARE(gI2CHandler, static_cast<I2COperator *>(nullptr));
    delete m_bus;
    m_bus = nullptr;
    delete m_chip;
    m_chip = nullptr;
    // The store has no removal: the page's keys go back to their defaults.
    m_window->setSettingValue(QStringLiteral("EnableTransmiter"), 0);
    m_window->setSettingValue(QStringLiteral("FMTransmiterFreq"), 8750);
    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList());
    host()->setTag(APP_TAG_APP_STATE, 3);
    host()->setTag(kTagReceiverName, QString());
    // Cases that compare stateNotices() without a clear of their own rely on this one.
    host()->received.clear();
    AirluteStandIn::clearCalls();
}

// The window's page for "AudioSender", the FM block on or off by the factory
// setting, with that sender type; shown.
AudioSenderPanel *tst_AudioSenderPanel::makePage(bool fm, int senderType)
{
    delete m_page;
    if (!ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"),
                            fm ? "EnableFMTransmiter=1\n" : "EnableFMTransmiter=0\n"))
        return nullptr;
    // The result is dropped; the call is made for its effect on later reads. It has to come after
    // the file is written and before the page is created, or the page could be built from the
    // previous case's value.
    host()->getFactorySetting(QStringLiteral("EnableFMTransmiter"), 0, QString(), true);
    host()->setTag(APP_TAG_AIRLUTE_TYPE, senderType);
    // createRightPannel is called directly instead of through showChildPanel, so the page on
    // screen is hidden by hand to keep the two from overlapping.
    m_window->currentPanel()->hide();
    m_page = qobject_cast<AudioSenderPanel *>(m_window->createRightPannel(QStringLiteral("AudioSender")));
    if (!m_page)
        return nullptr;
    m_page->setVisible(true);
    return m_page;
}

// Depends on click() returning after the dialog has closed. The timer is queued first, and its
// lambda then runs inside the dialog's own event loop, works the dialog and ends it, after which
// click() comes back.
bool tst_AudioSenderPanel::runDiscovery(int pick, const std::function<void(OptionListDialog *)> &whileOpen)
{
    // Shared with the lambda rather than captured by reference: if the click opens nothing, this
    // function returns first and the lambda runs later, when a local variable would be gone.
    auto shown = std::make_shared<bool>(false);
    QPointer<SettingWindow> window = m_window;
    QTimer::singleShot(0, this, [shown, window, pick, whileOpen] {
        OptionListDialog *dialog = nullptr;
        *shown = QTest::qWaitFor([&] {
            // Searched again on each poll, since the dialog does not exist yet when the wait
            // starts, and through a guarded pointer in case the window has gone.
            dialog = window ? window->findChild<OptionListDialog *>(QStringLiteral("discoverDialog")) : nullptr;
            return dialog && dialog->isVisible();
        }, 5000);
        if (!*shown)
            return;
        whileOpen(dialog);
        if (pick < 0) {
            dialog->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        } else {
            auto *list = dialog->findChild<QListView *>();
            // The signal is emitted directly, so no row has to be laid out or scrolled into view.
            // The row counts in the list as shown, after the page's filtering, and not in the scan
            // entries.
            emit list->clicked(list->model()->index(pick, 0));
        }
    });
    child<QPushButton>("btnNewDevice")->click();
    return *shown;
}

// FM transmitter ---------------------------------------------------------------

void tst_AudioSenderPanel::fmAbsent()
{
    QVERIFY(makePage(false, 0));
    // isHidden() asks for the widget's own flag, so it would not pass merely because a parent is
    // hidden.
    QVERIFY(child<QWidget>("widgetFMTransmiter")->isHidden());
    // With the block switched off the page must not even open the bus, as there may be no chip
    // behind it.
    QVERIFY(m_bus->openedPaths().isEmpty());
    QVERIFY(m_bus->transfers().isEmpty());
    QCOMPARE(gI2CHandler, static_cast<I2COperator *>(nullptr));
    QCOMPARE(stateNotices(), QStringList());
}

// The channel number is (frequency - 7600) / 5, split over two registers. For 9000 that is 280 =
// 0x118, so the low byte is 0x18 and the high bits are 1; for 10800 it is 640 = 0x280, giving 0x80
// and 2. Usable frequencies run from 8750 to 10800 in steps of 50.
void tst_AudioSenderPanel::fmBringUp_data()
{
    QTest::addColumn<QVariant>("stored");     // "FMTransmiterFreq"
    QTest::addColumn<int>("transmit");        // "EnableTransmiter"
    QTest::addColumn<int>("used");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("reg1");
    QTest::addColumn<int>("high");            // channel bits 9..8

    QTest::newRow("87.50 bottom") << QVariant(8750) << 0 << 8750 << "87.50 MHz" << 0xE6 << 0;
    QTest::newRow("90.00, transmitting") << QVariant(9000) << 1 << 9000 << "90.00 MHz" << 0x18 << 1;
    QTest::newRow("108.00 top") << QVariant(10800) << 1 << 10800 << "108.00 MHz" << 0x80 << 2;
    QTest::newRow("99.50") << QVariant(9950) << 0 << 9950 << "99.50 MHz" << 0xD6 << 1;
    // Not usable: 87.50 MHz in its place.
    QTest::newRow("off grid 87.60") << QVariant(8760) << 1 << 8750 << "87.50 MHz" << 0xE6 << 0;
    QTest::newRow("off grid 100.10") << QVariant(10010) << 0 << 8750 << "87.50 MHz" << 0xE6 << 0;
    QTest::newRow("below band 87.00") << QVariant(8700) << 0 << 8750 << "87.50 MHz" << 0xE6 << 0;
    QTest::newRow("above band 108.50") << QVariant(10850) << 1 << 8750 << "87.50 MHz" << 0xE6 << 0;
    QTest::newRow("garbage text") << QVariant(QStringLiteral("fm")) << 0 << 8750 << "87.50 MHz" << 0xE6 << 0;
}

void tst_AudioSenderPanel::fmBringUp()
{
    QFETCH(QVariant, stored);
    QFETCH(int, transmit);
    QFETCH(int, used);
    QFETCH(QString, text);
    QFETCH(int, reg1);
    QFETCH(int, high);

    m_window->setSettingValue(QStringLiteral("FMTransmiterFreq"), stored);
    m_window->setSettingValue(QStringLiteral("EnableTransmiter"), transmit);
    // Cleared after the store is filled and before the page is built, so the notices checked below
    // come from the page's construction.
    host()->received.clear();
    QVERIFY(makePage(true, 0));

    QVERIFY(child<QWidget>("widgetFMTransmiter")->isVisible());
    QCOMPARE(child<QCheckBox>("chkTransmit")->isChecked(), transmit == 1);
    QCOMPARE(child<QLabel>("txtFreq")->text(), text);
    // Start-up, channel, transmission bit, power, stereo, peak deviation.
    const int tx = transmit ? 0x20 : 0;
    // The whole sequence counts, order included. The channel is written with bit 0x20 still clear
    // and the bit is added afterwards, so nothing is sent on a wrong frequency. For 9000 with
    // transmission on, the end reads 01=18, 00=01, 00=21, 1f=40, 00=21, 04=73. The later writes to
    // register 0 must keep the channel bits.
    QCOMPARE(m_chip->writes(),
             hexWrites({ { 0x00, 0x81 }, { 0x03, 0x10 }, { 0x04, 0x33 }, { 0x00, 0x41 }, { 0x00, 0x01 },
                         { 0x18, 0xE4 }, { 0x1B, 0xF0 }, { 0x02, 0xB9 },
                         { 0x01, reg1 }, { 0x00, high },
                         { 0x00, high | tx },
                         { 0x1F, 0x40 },
                         { 0x00, high | tx },
                         { 0x04, 0x73 } }));
    QCOMPARE(int(m_chip->channelFrequency()), used);
    QCOMPARE(m_chip->transmitting(), transmit == 1);
    for (const FakeI2cTransfer &t : m_bus->transfers()) {
        QCOMPARE(t.bus, 2);
        QCOMPARE(t.address, 0x58 >> 1);
    }
    // A page built with transmission already on reports it by itself; with transmission off it
    // stays silent and sends no "remove".
    QCOMPARE(stateNotices(), transmit ? QStringList{ "add 0x100" } : QStringList());
    // What was stored stays as it was.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("FMTransmiterFreq")).toString(), stored.toString());
}

void tst_AudioSenderPanel::fmStepping_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("buttons");    // "<" and ">" in order
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("text");

    QTest::newRow("87.50 down wraps to the top") << 8750 << "<" << 10800 << "108.00 MHz";
    QTest::newRow("108.00 up wraps to the bottom") << 10800 << ">" << 8750 << "87.50 MHz";
    QTest::newRow("up twice") << 9000 << ">>" << 9100 << "91.00 MHz";
    QTest::newRow("down once") << 9000 << "<" << 8950 << "89.50 MHz";
    // Traced from 8800: down to 8750, down again wraps to 10800, down to 10750, and up to 10800.
    QTest::newRow("down over the bottom and back") << 8800 << "<<<>" << 10800 << "108.00 MHz";
    // The unusable 8760 is replaced by 8750 before the first step, so one step up gives 8800 and
    // not 8810.
    QTest::newRow("off-grid store steps from 87.50") << 8760 << ">" << 8800 << "88.00 MHz";
}

void tst_AudioSenderPanel::fmStepping()
{
    QFETCH(int, stored);
    QFETCH(QString, buttons);
    QFETCH(int, frequency);
    QFETCH(QString, text);

    m_window->setSettingValue(QStringLiteral("FMTransmiterFreq"), stored);
    m_window->setSettingValue(QStringLiteral("EnableTransmiter"), 1);
    QVERIFY(makePage(true, 0));
    for (const QChar button : buttons) {
        // Cleared before each click, so that the three entries below belong to this step alone.
        m_chip->clearLog();
        QTest::mouseClick(child<QPushButton>(button == QLatin1Char('<') ? "btnPre" : "btnNext"), Qt::LeftButton);
        // Each step tunes: the low channel byte, then register 0 read back
        // and written with its other bits kept.
        QCOMPARE(m_chip->log().size(), 3);
        QVERIFY(m_chip->log().at(0).startsWith(QLatin1String("W 01=")));
        QVERIFY(m_chip->log().at(1).startsWith(QLatin1String("R 00=")));
        QVERIFY(m_chip->log().at(2).startsWith(QLatin1String("W 00=")));
    }
    QCOMPARE(child<QLabel>("txtFreq")->text(), text);
    QCOMPARE(m_window->getSettingValue(QStringLiteral("FMTransmiterFreq")).toInt(), frequency);
    QCOMPARE(int(m_chip->channelFrequency()), frequency);
    // Transmission was on from the start and must survive the retuning, which rewrites the
    // register holding its bit.
    QVERIFY(m_chip->transmitting());
    // The hold-to-repeat of the form.
    QVERIFY(child<QPushButton>("btnPre")->autoRepeat());
    QVERIFY(child<QPushButton>("btnNext")->autoRepeat());
}

void tst_AudioSenderPanel::fmSwitch()
{
    // The switch is left to the value cleanup restores, 0, which is why the box is expected
    // unchecked.
    m_window->setSettingValue(QStringLiteral("FMTransmiterFreq"), 10800);
    QVERIFY(makePage(true, 0));
    QCheckBox *check = child<QCheckBox>("chkTransmit");
    QVERIFY(!check->isChecked());
    QCOMPARE(stateNotices(), QStringList());

    // 108.00 MHz: channel bits 9..8 are 2, kept by the switch.
    const struct {
        bool on;
        int reg0;
        const char *notice;
    } steps[] = { { true, 0x22, "add 0x100" }, { false, 0x02, "remove 0x100" } };
    for (const auto &step : steps) {
        host()->received.clear();
        m_chip->clearLog();
        // Also an expectation: Qt Test fails the case if the announced message does not come. The
        // register value is printed in decimal, so 0x22 appears as 34 and 0x02 as 2.
        QTest::ignoreMessage(QtDebugMsg,
                             qPrintable(QStringLiteral("QNF_SetRegBit(0x00, 0x20, checked ? 0x20 : 0) %1").arg(step.reg0)));
        // Clicks near the left edge, on the box itself. The middle of a wide check box can lie
        // beyond its text, where a click does not count.
        QTest::mouseClick(check, Qt::LeftButton, Qt::NoModifier, QPoint(8, check->height() / 2));
        QCOMPARE(check->isChecked(), step.on);
        QCOMPARE(m_window->getSettingValue(QStringLiteral("EnableTransmiter")).toInt(), step.on ? 1 : 0);
        QCOMPARE(int(m_chip->registerValue(0x00)), step.reg0);
        // Exactly one write per switch. A second one, or a repeated start-up sequence, would fail
        // here.
        QCOMPARE(m_chip->writes(), hexWrites({ { 0x00, step.reg0 } }));
        QCOMPARE(stateNotices(), QStringList{ QLatin1String(step.notice) });
    }
    // Still on 108.00 MHz and powered: no power-down on switching off.
    QCOMPARE(int(m_chip->channelFrequency()), 10800);
    QCOMPARE(int(m_chip->registerValue(0x1F)), 0x40);
}

// Bluetooth audio sender ------------------------------------------------------

void tst_AudioSenderPanel::senderBlock_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("working");
    QTest::newRow("no sender type") << 0 << false << false;
    // Any type other than 0 shows the block and asks the library for a sender. Type 7 covers the
    // answer "none": the block is visible, but no timer runs and no text is set.
    QTest::newRow("type the library does not drive") << 7 << true << false;
    QTest::newRow("the sender") << 1 << true << true;
}

void tst_AudioSenderPanel::senderBlock()
{
    QFETCH(int, type);
    QFETCH(bool, shown);
    QFETCH(bool, working);

    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(false, type));
    QCOMPARE(child<QWidget>("widgetAirlute")->isVisible(), shown);
    // Type 0 must not call the library at all; the other types ask exactly once, with the type
    // from the tag.
    QCOMPARE(senderCalls(), type ? QStringList{ QStringLiteral("getInstance %1").arg(type) } : QStringList());
    QCOMPARE(child<QTimer>("flashTimer")->isActive(), working);
    QCOMPARE(status()->text(), working ? QStringLiteral("Not connected") : QString());

    // The sender's reports reach only a page that has the sender.
    AirluteStandIn::clearCalls();
    // The signals are sent in all three rows. A page without a sender must not be listening, so
    // its labels, timer and notices stay as they were.
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    QCOMPARE(child<QLabel>("txtDevName")->text(), working ? QStringLiteral("Car Sender") : QString());
    QCOMPARE(connectTimer()->isActive(), working);
    QVERIFY(AirluteStandIn::emitConnected(kSpeaker, kSpeakerAddress));
    QCOMPARE(stateNotices(), working ? QStringList{ "add 0x80" } : QStringList());
    if (working)
        return;
    // "New device" without a sender opens nothing.
    m_page->on_btnNewDevice_clicked();
    QVERIFY(!m_window->findChild<OptionListDialog *>(QStringLiteral("discoverDialog")));
    QCOMPARE(senderCalls(), QStringList());
    QCOMPARE(host()->getTag(kTagReceiverName).toString(), QString());
}

void tst_AudioSenderPanel::reconnectSchedule()
{
    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(false, 1));
    QVERIFY(!connectTimer()->isActive());
    AirluteStandIn::clearCalls();

    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    QCOMPARE(child<QLabel>("txtDevName")->text(), QStringLiteral("Car Sender"));
    QVERIFY(connectTimer()->isActive());
    QVERIFY(connectTimer()->isSingleShot());
    QCOMPARE(connectTimer()->interval(), 3000);

    // Each attempt waits longer for the next: 3, 3, 11, 19, 27 s, then 30 s.
    QList<int> waits;
    for (int i = 0; i < 7; ++i) {
        // The slot is called directly, so the seven attempts take no real time and the 3 s timer
        // does not come due in between. Each call makes an attempt and starts the timer for the
        // next one.
        m_page->onConnectTimer();
        QVERIFY(connectTimer()->isActive());
        waits << connectTimer()->interval();
    }
    // The first wait is the start delay, and each later one adds 8000: 3000, 11000, 19000, 27000.
    // The next would be 35000 and is held at 30000.
    QCOMPARE(waits, (QList<int>{ 3000, 11000, 19000, 27000, 30000, 30000, 30000 }));
    QCOMPARE(senderCalls(), repeated(7, QStringLiteral("connectDevice ") + kSpeakerAddress));
    QCOMPARE(status()->text(), QStringLiteral("Not connected"));
}

void tst_AudioSenderPanel::reconnectOnTimers()
{
    // The product's schedule a hundred times faster, on the page's timers.
    AudioSenderPanel::setConnectDelays(30, 10, 80, 300);
    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(false, 1));
    AirluteStandIn::clearCalls();
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    QTRY_VERIFY(senderCalls().size() >= 3);
    // One copy is used for both the count and the contents, as the timers could add a call between
    // two separate reads.
    const QStringList calls = senderCalls();
    QCOMPARE(calls, repeated(calls.size(), QStringLiteral("connectDevice ") + kSpeakerAddress));

    // Connected: no further attempt.
    QVERIFY(AirluteStandIn::emitConnected(kSpeaker, kSpeakerAddress));
    QVERIFY(!connectTimer()->isActive());
    AirluteStandIn::clearCalls();
    // 400 is longer than the largest wait of 300, so an attempt still pending would show up.
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(senderCalls(), QStringList());
}

void tst_AudioSenderPanel::connected_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("own");
    QTest::newRow("a receiver") << kPhones << kPhonesAddress << false;
    // Shown as it comes, never as markup.
    QTest::newRow("a receiver named in markup")
            << QStringLiteral("<img src=\"/etc/logo.png\"><b>Phones</b>") << kPhonesAddress << false;
    QTest::newRow("own address") << kPhones << kOwn << true;
    // The own address has to be recognised whatever its letter case, because the library may spell
    // it differently from the tag.
    QTest::newRow("own address in lower case") << kPhones << kOwn.toLower() << true;
    QTest::newRow("own address in mixed case") << kPhones << QStringLiteral("00:11:22:aA:Bb:cC") << true;
}

void tst_AudioSenderPanel::connected()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, own);

    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(false, 1));
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    AirluteStandIn::clearCalls();

    QVERIFY(AirluteStandIn::emitConnected(name, address));
    // Stops in both outcomes: a refused own address does not start the attempts again either.
    QVERIFY(!connectTimer()->isActive());
    if (own) {
        // A connection to the unit itself is undone and leaves no trace: the stored receiver, the
        // tag and the app state stay untouched.
        QCOMPARE(senderCalls(), QStringList{ "disconnectDevice" });
        QCOMPARE(m_window->getSettingValue(QStringLiteral("BTAudioReciverDev")).toStringList(),
                 (QStringList{ kSpeaker, kSpeakerAddress }));
        QCOMPARE(stateNotices(), QStringList());
        QCOMPARE(host()->getTag(kTagReceiverName).toString(), QString());
        QCOMPARE(status()->text(), QStringLiteral("Not connected"));
        return;
    }
    QCOMPARE(senderCalls(), QStringList());
    QCOMPARE(status()->text(), name);
    // Plain text keeps QLabel from detecting markup in a name that comes from a remote device,
    // which could otherwise load an image or change the layout.
    QCOMPARE(status()->textFormat(), Qt::PlainText);
    // A successful connection replaces the stored receiver, so this is the one the next start will
    // try.
    QCOMPARE(m_window->getSettingValue(QStringLiteral("BTAudioReciverDev")).toStringList(),
             (QStringList{ name, address }));
    QCOMPARE(stateNotices(), QStringList{ "add 0x80" });
    QCOMPARE(host()->getTag(kTagReceiverName).toString(), name);
    // A late tick of the connect timer asks for nothing more.
    m_page->onConnectTimer();
    QCOMPARE(senderCalls(), QStringList());
    // The name stays on every tick of the status.
    m_page->onFlashTimer();
    QCOMPARE(status()->text(), name);
}

void tst_AudioSenderPanel::disconnected()
{
    AudioSenderPanel::setConnectDelays(30, 10, 80, 300);
    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(false, 1));
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    QVERIFY(AirluteStandIn::emitConnected(kSpeaker, kSpeakerAddress));
    host()->received.clear();
    AirluteStandIn::clearCalls();

    QVERIFY(AirluteStandIn::emitDisconnect());
    QCOMPARE(status()->text(), QStringLiteral("Not connected"));
    QCOMPARE(host()->getTag(kTagReceiverName), QVariant(QString()));
    QCOMPARE(stateNotices(), QStringList{ "remove 0x80" });
    // No new attempt until the sender is ready again or the user chooses.
    QVERIFY(!connectTimer()->isActive());
    // Longer than the 300 limit, so a forgotten timer would fire, yet shorter than the flash
    // interval of 1000. The tick called below is therefore the first one and gives a single dot.
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(senderCalls(), QStringList());
    // The receiver is kept: the status shows it being waited for.
    m_page->onFlashTimer();
    QCOMPARE(status()->text(), kSpeaker + QLatin1Char('.'));
}

void tst_AudioSenderPanel::statusDots()
{
    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(false, 1));
    QVERIFY(child<QTimer>("flashTimer")->isActive());
    QCOMPARE(child<QTimer>("flashTimer")->interval(), 1000);
    // Nothing to connect to yet.
    m_page->onFlashTimer();
    // This tick already counts although it shows no dots, which is why the list below starts at
    // two dots. The cycle is 1, 2, 3, 0 and then starts over.
    QCOMPARE(status()->text(), QStringLiteral("Not connected"));

    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    QStringList texts;
    for (int i = 0; i < 5; ++i) {
        m_page->onFlashTimer();
        texts << status()->text();
    }
    QCOMPARE(texts, (QStringList{ kSpeaker + "..", kSpeaker + "...", kSpeaker, kSpeaker + ".", kSpeaker + ".." }));

    // Hidden: no ticks; shown again: ticking.
    m_page->setVisible(false);
    // Hiding the page stops the ticking, and showing it has to start it again, or the dots would
    // stand still after the user returns.
    QVERIFY(!child<QTimer>("flashTimer")->isActive());
    m_page->setVisible(true);
    QVERIFY(child<QTimer>("flashTimer")->isActive());
}

void tst_AudioSenderPanel::discoveryChoice()
{
    // The dots only when the case asks.
    AudioSenderPanel::setFlashInterval(600000);
    QVERIFY(makePage(false, 1));
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    AirluteStandIn::clearCalls();

    QStringList callsOpen;
    QStringList lists;
    QStringList titles;
    bool timerWhileOpen = true;
    const QString brokenEntry = QStringLiteral("no address");
    const QStringList first{ AirluteStandIn::entry(kSpeaker, kSpeakerAddress) };
    // Covers the filter in one list. The entry with the unit's own address and the one without an
    // address drop out, and the repeated receiver appears once. "Twin", whose address is the own
    // one in lower case, stays in the list. The shown order is that of the scan.
    const QStringList second{ AirluteStandIn::entry(kSpeaker, kSpeakerAddress),
                              AirluteStandIn::entry(QStringLiteral("This unit"), kOwn),
                              brokenEntry,
                              AirluteStandIn::entry(kPhones, kPhonesAddress),
                              AirluteStandIn::entry(QStringLiteral("Twin"), kOwn.toLower()),
                              AirluteStandIn::entry(kPhones, kPhonesAddress) };
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Select connect dev info: (\"%1\", \"%2\")")
                                                        .arg(kPhones, kPhonesAddress)));
    // The lambda only records and the checks follow after the dialog has closed, because a failing
    // QCOMPARE inside it would return from the lambda and not from the case. Row 1 is the second
    // name shown, the headphones.
    QVERIFY(runDiscovery(1, [&](OptionListDialog *dialog) {
        callsOpen = senderCalls();
        auto *model = qobject_cast<QStringListModel *>(dialog->findChild<QListView *>()->model());
        auto *title = dialog->findChild<QLabel *>(QStringLiteral("txtTitle"));
        titles << title->text();
        AirluteStandIn::emitScanList(first);
        lists << model->stringList().join(QLatin1Char('|'));
        AirluteStandIn::emitScanList(second);
        lists << model->stringList().join(QLatin1Char('|'));
        // Four ticks run through the whole cycle: one, two and three dots, then none, where the
        // space after the word remains.
        for (int i = 0; i < 4; ++i) {
            m_page->onFlashTimer();
            titles << title->text();
        }
        // The connect timer does nothing while the dialog is open.
        m_page->onConnectTimer();
        timerWhileOpen = connectTimer()->isActive();
    }));
    QCOMPARE(callsOpen, QStringList{ "startDiscovery" });
    QCOMPARE(lists, (QStringList{ kSpeaker, kSpeaker + '|' + kPhones + "|Twin" }));
    QCOMPARE(titles, (QStringList{ "Discover", "Discover .", "Discover ..", "Discover ...", "Discover " }));
    QVERIFY(!timerWhileOpen);

    // The choice: the current receiver let go, the chosen one tried after
    // 1 s, then 1, 9, 17, 25 s and 30 s apart.
    QCOMPARE(senderCalls(), (QStringList{ "startDiscovery", "disconnectDevice", "stopDiscovery" }));
    QVERIFY(connectTimer()->isActive());
    QCOMPARE(connectTimer()->interval(), 1000);
    QList<int> waits;
    for (int i = 0; i < 6; ++i) {
        m_page->onConnectTimer();
        waits << connectTimer()->interval();
    }
    // The same growth as after start-up, from the shorter delay: 1000, 9000, 17000, 25000, and
    // then 30000 in place of 33000.
    QCOMPARE(waits, (QList<int>{ 1000, 9000, 17000, 25000, 30000, 30000 }));
    // Skips the three calls checked above; what follows must be attempts to reach the chosen
    // receiver and nothing else.
    QCOMPARE(senderCalls().mid(3), repeated(6, QStringLiteral("connectDevice ") + kPhonesAddress));
    // The fifth tick since the page was made, after four in the dialog, so the cycle is back at
    // one dot.
    m_page->onFlashTimer();
    QCOMPARE(status()->text(), kPhones + QLatin1Char('.'));
    // The dialog is gone.
    QTRY_VERIFY(!m_window->findChild<OptionListDialog *>(QStringLiteral("discoverDialog")));
}

void tst_AudioSenderPanel::discoveryCancel()
{
    // The dots only when the case asks.
    AudioSenderPanel::setFlashInterval(600000);
    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(false, 1));
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    QVERIFY(connectTimer()->isActive());
    AirluteStandIn::clearCalls();

    QVERIFY(runDiscovery(-1, [](OptionListDialog *) {
        AirluteStandIn::emitScanList({ AirluteStandIn::entry(kPhones, kPhonesAddress) });
    }));
    // Cancelling ends the scan but, unlike a choice, does not send disconnectDevice.
    QCOMPARE(senderCalls(), (QStringList{ "startDiscovery", "stopDiscovery" }));
    // No receiver to wait for; the stored one stays for the next start.
    QVERIFY(!connectTimer()->isActive());
    m_page->onFlashTimer();
    QCOMPARE(status()->text(), QStringLiteral("Not connected"));
    QCOMPARE(m_window->getSettingValue(QStringLiteral("BTAudioReciverDev")).toStringList(),
             (QStringList{ kSpeaker, kSpeakerAddress }));
    // The sender reporting ready again makes the page take up the stored receiver once more, with
    // the full start delay of 3000.
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    QCOMPARE(connectTimer()->interval(), 3000);
    m_page->onConnectTimer();
    QCOMPARE(senderCalls().last(), QStringLiteral("connectDevice ") + kSpeakerAddress);
}

void tst_AudioSenderPanel::discoveryLeavesConnected()
{
    // The dots only when the case asks.
    AudioSenderPanel::setFlashInterval(600000);
    // Connected to one receiver, the user picks another; the sender's
    // report of the old one's end has not come when the first attempt is due.
    QVERIFY(makePage(false, 1));
    // Connected without a stored receiver and without a ready report first, so no attempt has been
    // scheduled before the dialog opens.
    QVERIFY(AirluteStandIn::emitConnected(kSpeaker, kSpeakerAddress));
    AirluteStandIn::clearCalls();
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("Select connect dev info: (\"%1\", \"%2\")")
                                                        .arg(kPhones, kPhonesAddress)));
    QVERIFY(runDiscovery(0, [](OptionListDialog *) {
        AirluteStandIn::emitScanList({ AirluteStandIn::entry(kPhones, kPhonesAddress) });
    }));
    m_page->onFlashTimer();
    QCOMPARE(status()->text(), kPhones + QLatin1Char('.'));
    // connected() shows that this tick does nothing while a receiver is connected. The choice
    // itself must therefore end that state, without waiting for the sender's report, or the new
    // receiver would not be tried.
    m_page->onConnectTimer();
    QCOMPARE(senderCalls().last(), QStringLiteral("connectDevice ") + kPhonesAddress);
    QVERIFY(connectTimer()->isActive());
    // The old one's end and the new one's connection then come in turn.
    QVERIFY(AirluteStandIn::emitDisconnect());
    QVERIFY(AirluteStandIn::emitConnected(kPhones, kPhonesAddress));
    // Nothing was cleared since the page was made, so the list holds the whole exchange. The late
    // end of the old connection must be reported before the new one begins.
    QCOMPARE(stateNotices(), (QStringList{ "add 0x80", "remove 0x80", "add 0x80" }));
    QCOMPARE(status()->text(), kPhones);
    QCOMPARE(host()->getTag(kTagReceiverName).toString(), kPhones);
}

// Pictures ------------------------------------------------------------------------

void tst_AudioSenderPanel::screenshots_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("connected") << "connected";
    QTest::newRow("connecting") << "connecting";
    QTest::newRow("discovery") << "discovery";
}

void tst_AudioSenderPanel::screenshots()
{
    QFETCH(QString, state);
    m_window->setSettingValue(QStringLiteral("EnableTransmiter"), 1);
    m_window->setSettingValue(QStringLiteral("FMTransmiterFreq"), 9850);
    m_window->setSettingValue(QStringLiteral("BTAudioReciverDev"), QStringList{ kSpeaker, kSpeakerAddress });
    QVERIFY(makePage(true, 1));
    // makePage does not make the page current. Going to the start page and back by name does, and
    // the comparison below confirms that the window shows this very page and has not built a
    // second one.
    m_window->showChildPanel(QStringLiteral("firstPage"));
    m_window->showChildPanel(QStringLiteral("AudioSender"));
    QCOMPARE(m_window->currentPanel(), m_page.data());
    QVERIFY(AirluteStandIn::emitInited(QStringLiteral("Car Sender")));
    if (state == QLatin1String("connected"))
        QVERIFY(AirluteStandIn::emitConnected(kSpeaker, kSpeakerAddress));
    else
        m_page->onFlashTimer();   // "Roadster Speaker."

    // Every widget within the page area, nothing cut off.
    QWidget *area = m_window->findChild<QWidget *>(QStringLiteral("rightPanel"));
    // Carries out layout changes still queued, so the rectangles measured next are the final ones.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (QWidget *widget : m_page->findChildren<QWidget *>()) {
        // Hidden widgets have no meaningful place, and the form's layout containers are passed
        // over, as their bounds are not something the user sees.
        if (!widget->isVisible() || widget->objectName().startsWith(QLatin1String("verticalLayoutWidget")))
            continue;
        // Positions are relative to a widget's direct parent, so they are mapped to the page area
        // before being compared with its rectangle.
        const QRect r(widget->mapTo(area, QPoint(0, 0)), widget->size());
        QVERIFY2(area->rect().contains(r), qPrintable(widget->objectName()));
    }
    const QString name = QStringLiteral("audiosender-") + state;
    if (state != QLatin1String("discovery")) {
        DialogTestScreen::shot(ZovWindowManager::instance(), name);
        return;
    }
    // Filled in while the dialog is open and checked once it is closed, as the dialog has no
    // position on screen after that.
    bool inside = false;
    QVERIFY(runDiscovery(-1, [&](OptionListDialog *dialog) {
        AirluteStandIn::emitScanList(AirluteStandIn::demoReceivers());
        m_page->onFlashTimer();
        m_page->onFlashTimer();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Measured against the whole window manager and not the page area, since the dialog may
        // extend beyond the page.
        const QRect r(dialog->mapTo(ZovWindowManager::instance(), QPoint(0, 0)), dialog->size());
        inside = ZovWindowManager::instance()->rect().contains(r);
        DialogTestScreen::shot(ZovWindowManager::instance(), name);
    }));
    QVERIFY(inside);
}

// The .moc include below is needed because a class with Q_OBJECT is defined in this .cpp and not
// in a header.
ZOV_TEST_MAIN(tst_AudioSenderPanel)

#include "tst_AudioSenderPanel.moc"
