/*
 * Builds protocol frames from hex strings, feeds them to one CAN adapter over a pseudo-terminal or
 * by direct call, and compares the decoded records, window texts, key presses and painted pixels
 * with expected values. A wire test calls adapter() first, opens windows with shownMainWindow()
 * and shownBetteryWindow() where it needs them, then calls sendOnWire(), which returns once the
 * last frame has been reported. Rows of one data table share the adapter, its windows and the
 * static gauge level, so what one row leaves behind is the next row's starting state. The charging
 * window is built without the adapter, and the last scenario replaces the hand-made frames with a
 * simulator process.
 */
#include "AppIdDefine.h"
#include "RaiseAdapterHarness.h"
#include "TestHostApp.h"
#include "Ui_HuidaZdBetteryWindow.h"
#include "Ui_HuidaZdMainWindow.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovWindowManager.h"
#include "huida/HuidaZdBetteryWindow.h"
#include "huida/HuidaZdChargingWindow.h"
#include "huida/HuidaZdMainWindow.h"
#include "huida/Kanvio_Huida_ZD.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <termios.h>

using namespace RaiseTest;

// The Huida box of a ZD car (CAN type 2) behind a pseudo-terminal at
// "/dev/ttyHS0", and its windows (sub-apps 769 and 770, and the charging
// window 771 on its own). The adapter is process-wide: each function is a
// scenario of its own process.
namespace {

// A CAN message in the box's frame: group 20, command 16, id big-endian.
QByteArray can(quint32 id, const char *hex, quint8 sequence = 1)
{
    // The id takes the first four payload bytes, most significant first: 0x18C0EFF4 becomes 18 C0
    // EF F4. The hex text follows, so an eight-byte CAN message gives a payload of 12, and an
    // empty string leaves the id alone with a length of 4.
    QByteArray data;
    for (int shift = 24; shift >= 0; shift -= 8)
        data += char((id >> shift) & 0xFF);
    data += QByteArray::fromHex(hex);
    return makeProtocolPackage(sequence, 20, 16, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

QByteArray frame(quint8 group, quint8 command, const char *hex)
{
    // Unlike can(), this puts no id in front: the hex is the whole payload. A row that wants a CAN
    // message under another group or command must spell out the id itself, as "18c0eff4...". The
    // sequence number is fixed at 1.
    const QByteArray data = QByteArray::fromHex(hex);
    return makeProtocolPackage(1, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                               quint8(data.size()));
}

TestHostApp *app()
{
    // The cast is unchecked, so it holds only while the application instance really is a
    // TestHostApp; the tests need that type for its list of received posts.
    return static_cast<TestHostApp *>(ZovApplication::instance());
}

QString statusText(const BatteryStatus &s)
{
    // Current stays in tenths of an ampere here, so 10.0 A reads "100". The alarm bytes are
    // printed as two hex digits, padded with zero, so 0x08 reads "08" and single bits are easy to
    // compare in a failure message.
    return QStringLiteral("%1V %2 %3% %4 %5")
            .arg(s.voltage)
            .arg(s.current)
            .arg(s.soc)
            .arg(s.packAlarms, 2, 16, QLatin1Char('0'))
            .arg(s.cellAlarms, 2, 16, QLatin1Char('0'));
}

QString infoText(const BatteryInfo &i)
{
    // Cell voltages are the raw record values, not the rounded volts the window shows: 3285 stays
    // "3285". The number after each # tells which cell or sensor the extreme belongs to.
    return QStringLiteral("%1#%2 %3#%4 %5C#%6")
            .arg(i.maxCellVoltage)
            .arg(i.maxCellVoltageNo)
            .arg(i.minCellVoltage)
            .arg(i.minCellVoltageNo)
            .arg(i.maxCellTemp)
            .arg(i.maxCellTempNo);
}

// Pixels of image in area that pass test.
template <class Test>
int count(const QImage &image, const QRect &area, Test test)
{
    int n = 0;
    // Clipping to the image keeps pixelColor() within valid coordinates. QRect's bottom() and
    // right() are the last pixels inside, hence the <= in both loops, and an area wholly outside
    // the image gives zero.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            n += test(image.pixelColor(x, y));
    }
    return n;
}

QRect areaIn(QWidget *window, QWidget *widget)
{
    // mapTo() needs window to be the widget itself or one of its ancestors. The result is in
    // window coordinates, which match the pixels of window->grab() at a device pixel ratio of 1.
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

bool isGreen(const QColor &c)
{
    // The limits are wide on purpose of matching: shaded and antialiased greens count too, while
    // white fails on its red and blue parts and dark green fails on its green part.
    return c.green() > 120 && c.red() < 110 && c.blue() < 140;
}

bool isGrey(const QColor &c)
{
    // Grey means the neighbouring channels differ by less than 16. The lightness floor of 70 keeps
    // the black ground from counting as grey, although its channels are equal too.
    return c.lightness() > 70 && qAbs(c.red() - c.green()) < 16 && qAbs(c.green() - c.blue()) < 16;
}

bool isLight(const QColor &c)
{
    // Lightness is the mean of the strongest and weakest channel, so the label colour #f0f0f0 set
    // in initTestCase() gives 240 and passes, while the black ground gives 0.
    return c.lightness() > 180;
}

// The order matters: greyIndicators() reports names in this order, so an expected list with
// several names must follow it, pack indicators before cell indicators. The names are the object
// names of the buttons in the battery form.
const char *const kIndicators[] = { "btnBGroupStatus", "btnBGroupStatus_2", "btnBGroupStatus_3", "btnBGroupStatus_4",
                                    "btnBGroupStatus_5", "btnBGroupStatus_6", "btnBStatus", "btnBStatus_2",
                                    "btnBStatus_3", "btnBStatus_4", "btnBStatus_5", "btnBStatus_6",
                                    "btnBStatus_7" };

// The indicators that are grey (disabled), by object name.
QStringList greyIndicators(HuidaZdBetteryWindow *window)
{
    QStringList grey;
    for (const char *name : kIndicators) {
        auto *button = window->findChild<QPushButton *>(QLatin1String(name));
        // A name that is not found replaces the whole result with one "missing ..." entry. The
        // comparison then fails and names the button, where a null pointer would have crashed the
        // run.
        if (!button)
            return { QStringLiteral("missing ") + QLatin1String(name) };
        if (!button->isEnabled())
            grey << QLatin1String(name);
    }
    return grey;
}

} // namespace

class tst_Kanvio_Huida_ZD : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void startUp();
    void decoding_data();
    void decoding();
    void ignored_data();
    void ignored();
    void knob_data();
    void knob();
    void showAndTranslate();
    void mainWindowTexts_data();
    void mainWindowTexts();
    void gaugeLevels();
    void updatesDropped();
    void indicators_data();
    void indicators();
    void cellExtremes_data();
    void cellExtremes();
    void chargingWindow();
    void screenshots();
    void drivenBySimulator();

private:
    // Makes the adapter on first use and returns the same one afterwards. The other helpers use
    // m_adapter directly, so a test has to call this, or set m_adapter itself, before it uses
    // them.
    Kanvio_Huida_ZD *adapter();
    // The frames written to the box's side; true once the last was handed to
    // the adapter (its capture report seen).
    bool sendOnWire(const QList<QByteArray> &frames, const QByteArray &last);
    HuidaZdMainWindow *shownMainWindow();
    HuidaZdBetteryWindow *shownBetteryWindow(HuidaZdMainWindow *main);

    // Holds the pseudo-terminal and the other test surroundings for adapter type 2. initTestCase()
    // sets it up, and the adapter is made through it later.
    Harness m_harness{ KANVIO_HUIDA_ZD };
    // Null until adapter() or drivenBySimulator() fills it; nothing here deletes it.
    Kanvio_Huida_ZD *m_adapter = nullptr;
};

void tst_Kanvio_Huida_ZD::initTestCase()
{
    // Registers the bundle's images under ":/huidazd". It has to run before a window or a launcher
    // icon loads one of them, as those paths do not resolve until then.
    Q_INIT_RESOURCE(huidazd);
    // The product's skin gives the labels on black their colour (as the
    // demo root's "DefaultStyleSheet.xml" does).
    qApp->setStyleSheet(QStringLiteral("#HuidaZdMainWindow QLabel,#HuidaZdBetteryWindow QLabel{color:#f0f0f0;}"));
    QVERIFY(m_harness.setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
}

Kanvio_Huida_ZD *tst_Kanvio_Huida_ZD::adapter()
{
    // Creation waits for the first call instead of happening in initTestCase(), because
    // drivenBySimulator() must start its simulator before the adapter exists and chargingWindow()
    // needs no adapter.
    if (!m_adapter)
        m_adapter = m_harness.create<Kanvio_Huida_ZD>();
    return m_adapter;
}

bool tst_Kanvio_Huida_ZD::sendOnWire(const QList<QByteArray> &frames, const QByteArray &last)
{
    // Capture reports are the signal this function waits for, so they are switched on before
    // anything is written. Clearing the log then keeps an equal frame from an earlier call from
    // ending the wait at once.
    m_adapter->setCaptureEnable(true);
    ZovTest::clearStubLog();
    QByteArray bytes;
    for (const QByteArray &f : frames)
        bytes += f;
    // The frames go out in a single write, back to back, so the receiver has to find the borders
    // between them itself. The order is kept: last really is the final frame on the wire.
    bytes += last;
    if (!m_harness.pty().write(bytes))
        return false;
    // The report of the last frame stands for the whole batch, since bytes on a terminal arrive in
    // order. last must therefore be a well-formed frame; a broken one is never reported and the
    // wait would run its full five seconds.
    const QString seen = captureLine(APP_NOTIFY_CAPTURED_RECV, last);
    // The result is returned instead of checked here, because QVERIFY leaves just the function it
    // stands in. Callers wrap the call in QVERIFY so that the test itself stops.
    return QTest::qWaitFor([&] { return ZovTest::stubLog().contains(seen); }, 5000);
}

HuidaZdMainWindow *tst_Kanvio_Huida_ZD::shownMainWindow()
{
    m_adapter->showApp(769);
    HuidaZdMainWindow *window = m_adapter->mainWindow();
    // The form is built some time after the window object, so a visible window alone is not
    // enough: callers go straight to form() and its widgets. On a timeout they get null, which
    // they check with QVERIFY.
    if (!window || !QTest::qWaitFor([window] { return window->form() && window->isVisible(); }, 5000))
        return nullptr;
    return window;
}

HuidaZdBetteryWindow *tst_Kanvio_Huida_ZD::shownBetteryWindow(HuidaZdMainWindow *main)
{
    // Goes through a real click on the gauge button, so main must come from shownMainWindow(): its
    // form has to exist and be on screen.
    QTest::mouseClick(main->form()->btnBetteryStatus, Qt::LeftButton);
    // Read directly after the click, with no event loop in between, so the click handler has to
    // make the window before it returns. Waiting is needed just for the form and for the window to
    // appear.
    HuidaZdBetteryWindow *window = main->betteryWindow();
    if (!window || !QTest::qWaitFor([window] { return window->form() && window->isVisible(); }, 5000))
        return nullptr;
    return window;
}

// Type 2 makes the Huida adapter: 19200 8N1; the key map and knob list at
// the main program, the title and launcher icon of 769; nothing written.
void tst_Kanvio_Huida_ZD::startUp()
{
    Kanvio_Huida_ZD *adapter = this->adapter();
    QVERIFY(adapter);
    QVERIFY(LogCapture::lines().contains(QStringLiteral("KanvioAdapter: Kanvio_Huida_ZD 2")));
    termios tio;
    // The line settings belong to the terminal pair, so those the adapter made on its side can be
    // read back through the master end.
    QCOMPARE(tcgetattr(m_harness.pty().master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B19200));
    // Masking with the size, parity and stop bits and finding CS8 alone means eight data bits, no
    // parity and one stop bit, which is 8N1.
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    QTRY_COMPARE(app()->received.size(), 2);
    QStringList posts;
    for (const TestHostApp::Received &r : app()->received) {
        // Each post is flattened to "type source target p1 p2" with p1 in hex, so one list
        // comparison covers both the contents and the order of the two posts.
        posts << QStringLiteral("%1 %2 %3 0x%4 %5").arg(r.type).arg(r.source).arg(r.target).arg(r.p1, 0, 16).arg(r.p2);
        // The payload is a bare pointer. The receiver has to know from p1 which list type stands
        // behind it.
        QCOMPARE(r.variant.userType(), int(QMetaType::VoidStar));
    }
    QCOMPARE(posts, QStringList({ "51007 400 1 0x5010 21", "51007 400 1 0x5013 22" }));
    // Compares addresses, not contents: the post must point at the very list the static accessor
    // returns by reference. A copy with equal entries would fail, and a temporary one would leave
    // the receiver with a dangling pointer.
    QCOMPARE(app()->received.at(0).variant.value<void *>(),
             static_cast<void *>(const_cast<QList<CtrlKeyPair> *>(&Kanvio_Huida_ZD::steeringKeyMap())));
    QCOMPARE(app()->received.at(1).variant.value<void *>(),
             static_cast<void *>(const_cast<QList<unsigned> *>(&Kanvio_Huida_ZD::knobKeyList())));
    QCOMPARE(Kanvio_Huida_ZD::steeringKeyMap().size(), 1);
    QCOMPARE(Kanvio_Huida_ZD::steeringKeyMap().at(0).key, quint32(0x100010F));
    QCOMPARE(Kanvio_Huida_ZD::steeringKeyMap().at(0).value, quint64(0xFF0000));
    QCOMPARE(Kanvio_Huida_ZD::knobKeyList(), QList<unsigned>({ 0x1000070, 0x1000072 }));

    QCOMPARE(AppTitleFromAppId(769), QStringLiteral("Car Info"));
    // The icons travel in one string, normal picture first and the _h picture second, separated by
    // a comma. The waiting form is used because the event may arrive after the adapter was made.
    QTRY_COMPARE(eventsOf("Launcher"),
                 QStringList("51013 400 10 769 0 :/huidazd/canimages/huida_zd/icn_imformation_n.png,"
                             ":/huidazd/canimages/huida_zd/icn_imformation_h.png"));
    // The icons are in the bundle.
    QCOMPARE(QImage(QStringLiteral(":/huidazd/canimages/huida_zd/icn_imformation_n.png")).size(), QSize(64, 48));
    QVERIFY(!QImage(QStringLiteral(":/huidazd/canimages/huida_zd/icn_imformation_h.png")).isNull());

    // The box is only listened to.
    QVERIFY(sendOnWire({ can(0x18C0EFF4, "5e01100e005a0000") }, can(0x18C0EEF4, "d50c0c760c281407")));
    // Checked after two valid frames were received, so a reply or an acknowledgement to them would
    // be noticed as well as anything sent at start.
    QVERIFY(m_harness.nothingWritten());
    QCOMPARE(m_harness.acks(), 0);
}

void tst_Kanvio_Huida_ZD::decoding_data()
{
    // A row is a batch of frames with the expected text of one or both records. decoding() takes
    // the last frame off the list, so a row must hold at least one.
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("info");
    // Empty: that record is not looked at (rows share the adapter).
    const QString none;
    const QString noInfo;
    // The status message, traced: 5e 01 is low byte first, 0x015E = 350 V. 10 0e is 0x0E10 = 3600,
    // less 3500 gives 100 tenths, 10.0 A. 00 is skipped, 5a = 90 less 10 gives 80 %, and the last
    // two bytes are the pack and cell alarms.
    QTest::newRow("status 350 V 10.0 A 80 %") << QList<QByteArray>{ can(0x18C0EFF4, "5e01100e005a0000") }
                                              << "350V 100 80% 00 00" << noInfo;
    // ac 0d is 0x0DAC = 3500, exactly the offset, so the current is zero. Lower raw values are
    // negative: 0x0D48 = 3400 in the next row gives -100, or -10.0 A.
    QTest::newRow("current 0") << QList<QByteArray>{ can(0x18C0EFF4, "5e01ac0d005a0000") } << "350V 0 80% 00 00"
                               << noInfo;
    QTest::newRow("current -10.0 A") << QList<QByteArray>{ can(0x18C0EFF4, "5e01480d005a0000") }
                                     << "350V -100 80% 00 00" << noInfo;
    // Raw 0 is the lowest value the current can take, -3500 tenths. The voltage of 65535 in the
    // same row shows that the field is read as unsigned, and the zero charge byte is held at 0 %
    // instead of wrapping.
    QTest::newRow("current at the bottom") << QList<QByteArray>{ can(0x18C0EFF4, "ffff000000000000") }
                                           << "65535V -3500 0% 00 00" << noInfo;
    QTest::newRow("soc 110 is 100 %") << QList<QByteArray>{ can(0x18C0EFF4, "5e01ac0d006e0000") }
                                      << "350V 0 100% 00 00" << noInfo;
    // Bytes that would wrap or pass 100 % are held to 0..100.
    QTest::newRow("soc byte 10 is 0 %") << QList<QByteArray>{ can(0x18C0EFF4, "5e01ac0d000a0000") }
                                        << "350V 0 0% 00 00" << noInfo;
    QTest::newRow("soc byte 5 held at 0 %") << QList<QByteArray>{ can(0x18C0EFF4, "5e01ac0d00050000") }
                                            << "350V 0 0% 00 00" << noInfo;
    QTest::newRow("soc byte 255 held at 100 %") << QList<QByteArray>{ can(0x18C0EFF4, "5e01ac0d00ff0000") }
                                                << "350V 0 100% 00 00" << noInfo;
    QTest::newRow("alarm bytes, byte 4 unused") << QList<QByteArray>{ can(0x18C0EFF4, "5e01ac0d7f5a08c1") }
                                                << "350V 0 80% 08 c1" << noInfo;
    // The cell message, traced: d5 0c = 0x0CD5 = 3285 in cell 0c = 12, 76 0c = 0x0C76 = 3190 in
    // cell 28 = 40, then 14 = 20 less 40 gives -20 C at number 7.
    QTest::newRow("cells, -20 C") << QList<QByteArray>{ can(0x18C0EEF4, "d50c0c760c281407") } << none
                                  << "3285#12 3190#40 -20C#7";
    QTest::newRow("cells, -40 C") << QList<QByteArray>{ can(0x18C0EEF4, "0000010000020001") } << none
                                  << "0#1 0#2 -40C#1";
    // The top of each field: ff less 40 is 215 C, so the temperature must be held in a type wider
    // than a signed byte. This row also uses sequence number 2, which must make no difference to
    // decoding.
    QTest::newRow("cells, 215 C") << QList<QByteArray>{ can(0x18C0EEF4, "ffffffffffffffff", 2) } << none
                                  << "65535#255 65535#255 215C#255";
    // Two more bytes after the eighth are accepted and have no effect; the matching lower bound,
    // seven bytes, is in ignored_data().
    QTest::newRow("more than 8 CAN bytes") << QList<QByteArray>{ can(0x18C0EFF4, "5e01100e005a0000ffff") }
                                           << "350V 100 80% 00 00" << noInfo;
    QTest::newRow("both") << QList<QByteArray>{ can(0x18C0EFF4, "5e01100e005a0102"),
                                                can(0x18C0EEF4, "d50c0c760c281407", 7) }
                          << "350V 100 80% 01 02" << "3285#12 3190#40 -20C#7";
}

// Messages on the wire, cut and decoded, as the records hold them.
void tst_Kanvio_Huida_ZD::decoding()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QString, status);
    QFETCH(QString, info);
    QVERIFY(adapter());
    QList<QByteArray> first = frames;
    // The final frame is split off because sendOnWire() takes it separately as the one to wait
    // for. With a single-frame row the first list is simply empty.
    const QByteArray last = first.takeLast();
    QVERIFY(sendOnWire(first, last));
    // An empty expectation skips the check, because the record may still hold what an earlier row
    // sent.
    if (!status.isEmpty())
        QCOMPARE(statusText(m_adapter->batteryStatus()), status);
    if (!info.isEmpty())
        QCOMPARE(infoText(m_adapter->batteryInfo()), info);
}

void tst_Kanvio_Huida_ZD::ignored_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // When true, the frame is well formed and must show up in the capture log even though the
    // adapter makes nothing of it. When false, the frame must be lost before that point.
    QTest::addColumn<bool>("cut");   // reaches the adapter as a frame
    // The payload is a complete status message of 350 V and 80 %, so the group alone is the reason
    // for ignoring it. The next row does the same for the command.
    QTest::newRow("other group") << frame(21, 16, "18c0eff45e01100e005a0000") << true;
    QTest::newRow("other command") << frame(20, 17, "18c0eff45e01100e005a0000") << true;
    QTest::newRow("Len 4: the id only") << can(0x18C0EFF4, "") << true;
    QTest::newRow("Len 8: four CAN bytes") << can(0x18C0EFF4, "5e01100e") << true;
    QTest::newRow("seven CAN bytes of the status") << can(0x18C0EFF4, "5e01100e005a00") << true;
    QTest::newRow("seven CAN bytes of the cells") << can(0x18C0EEF4, "d50c0c760c2814") << true;
    QTest::newRow("other CAN id") << can(0x18C0EFF5, "5e01100e005a0000") << true;
    QTest::newRow("empty frame") << frame(20, 16, "") << true;
    QByteArray badCheck = can(0x18C0EFF4, "5e01100e005a0000");
    // The check byte is the last but one. Flipping a single bit of the correct value guarantees a
    // wrong one, whatever the value was.
    badCheck[badCheck.size() - 2] = char(badCheck.at(badCheck.size() - 2) ^ 0x40);
    QTest::newRow("bad check") << badCheck << false;
    QByteArray badEnd = can(0x18C0EFF4, "5e01100e005a0000");
    // The end marker is the final byte of a frame; the check before it stays correct here, so this
    // row tests the marker alone.
    badEnd[badEnd.size() - 1] = 0x00;
    QTest::newRow("bad end byte") << badEnd << false;
}

// Frames of other groups and commands, short messages and other ids change
// nothing; broken frames are not even cut. Handed straight to the adapter,
// cut short or with a length past their end, they change nothing either.
void tst_Kanvio_Huida_ZD::ignored()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, cut);
    QVERIFY(adapter());
    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    // Sets a known state first: 2c 01 = 300 V and 32 = 50 less 10 = 40 %. It differs from the 350
    // V and 80 % inside the ignored frames, so any part of them that got through would change the
    // texts.
    QVERIFY(sendOnWire({}, can(0x18C0EFF4, "2c01100e00320300")));
    const QString status = statusText(m_adapter->batteryStatus());
    const QString info = infoText(m_adapter->batteryInfo());
    QCOMPARE(status, QStringLiteral("300V 100 40% 03 00"));
    const QString plate = window->form()->btnLabel1->text();

    // A valid frame with an id that changes no record. It follows the bytes under test and proves
    // that they were passed, since a broken frame gives no report to wait for; it also shows that
    // reception recovers afterwards.
    const QByteArray marker = can(0x01020304, "00");
    QVERIFY(sendOnWire({ bytes }, marker));
    QCOMPARE(ZovTest::stubLog().contains(captureLine(APP_NOTIFY_CAPTURED_RECV, bytes)), cut);
    QCOMPARE(statusText(m_adapter->batteryStatus()), status);
    QCOMPARE(infoText(m_adapter->batteryInfo()), info);
    QCOMPARE(window->form()->btnLabel1->text(), plate);

    // Runs through each proper prefix, from no bytes at all up to the frame without its last byte.
    // These calls bypass the frame cutter, so the adapter's own length checks are what is tested.
    for (int size = 0; size < bytes.size(); ++size)
        m_adapter->onRecvMcuProtocol(bytes.left(size));
    QByteArray longLen = can(0x18C0EFF4, "5e01100e005a0000");
    // Byte 4 of a frame is its length. It now claims 255 payload bytes where 12 are present, so
    // trusting it would read past the end; the second call does the same with nine bytes in total.
    longLen[4] = char(0xFF);
    m_adapter->onRecvMcuProtocol(longLen);
    m_adapter->onRecvMcuProtocol(longLen.left(9));
    QCOMPARE(statusText(m_adapter->batteryStatus()), status);
    QCOMPARE(window->form()->btnLabel1->text(), plate);
    QVERIFY(m_harness.nothingWritten());
}

void tst_Kanvio_Huida_ZD::knob_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("keys");
    // Expected entries are built by the same helper format the key log uses, so a row lists one
    // press for each step.
    const QString up = press(Qt::Key_VolumeUp);
    const QString down = press(Qt::Key_VolumeDown);
    // The payload is a direction and then a number of steps: 01 03 gives three volume-up presses.
    // Directions 0 and 2 both turn the volume down, and 3 does nothing.
    QTest::newRow("direction 1, 3 steps: volume up") << frame(19, 22, "0103") << QStringList{ up, up, up };
    QTest::newRow("direction 0, 2 steps: volume down") << frame(19, 22, "0002") << QStringList{ down, down };
    QTest::newRow("direction 2, 1 step: volume down") << frame(19, 22, "0201") << QStringList{ down };
    QTest::newRow("direction 3: nothing") << frame(19, 22, "0303") << QStringList();
    QTest::newRow("no steps") << frame(19, 22, "0100") << QStringList();
    QTest::newRow("other command") << frame(19, 21, "0103") << QStringList();
    QTest::newRow("other group") << frame(20, 22, "0103") << QStringList();
    // The payload must be exactly two bytes long; a third one makes the message unknown, even
    // though the first two would be valid.
    QTest::newRow("Len 3") << frame(19, 22, "010300") << QStringList();
    // Cut so short that at most one payload byte is left behind the five header bytes, so the step
    // count cannot be read.
    QTest::newRow("six bytes") << frame(19, 22, "0103").left(6) << QStringList();
    QTest::newRow("empty") << QByteArray() << QStringList();
}

// The knob as protocol bytes: presses only, no release.
void tst_Kanvio_Huida_ZD::knob()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, keys);
    QVERIFY(adapter());
    // The log has to exist before the bytes are handed over, or the presses would go unrecorded.
    KeyLog log;
    m_adapter->onRecvAppProtocol(bytes);
    QCOMPARE(log.takeUntilSentinel(false), keys);
    // A key event given directly to the adapter must not turn into a volume press; the log was
    // emptied by the check before, so it has to stay empty.
    m_adapter->onKeyEvent(0x2000010, true, false);
    QCOMPARE(log.takeUntilSentinel(false), QStringList());
    QVERIFY(m_harness.nothingWritten());
}

// 769 makes the main window once and shows it each time; 770 and 771 do
// nothing. A new language names 769 again and retitles the windows.
void tst_Kanvio_Huida_ZD::showAndTranslate()
{
    QVERIFY(adapter());
    // These ids come before 769 is first shown, so the checks below can demand that no window of
    // either kind exists yet.
    m_adapter->showApp(770);
    m_adapter->showApp(771);
    m_adapter->showApp(772);
    QVERIFY(!m_adapter->mainWindow());
    QVERIFY(!ZovWindowManager::instance()->findChild<HuidaZdMainWindow *>());
    QVERIFY(!ZovWindowManager::instance()->findChild<HuidaZdChargingWindow *>());

    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    QCOMPARE(window->getAppId(), 769u);
    QCOMPARE(window->windowTitle(), QStringLiteral("Car Info"));
    Ui_HuidaZdMainWindow *f = window->form();
    // The texts of a form that has seen no data. updatesDropped() relies on the same ones to tell
    // whether an update got through.
    QCOMPARE(QStringList({ f->btnLabel1->text(), f->btnLabel2->text(), f->btnLabel3->text(), f->txtSpeed->text() }),
             QStringList({ "SOC        0%", "U =        --V", "I =         --A", "-- km/h" }));
    QCOMPARE(f->btnBetteryStatus->text(), QString());
    QCOMPARE(f->statusbk->geometry(), QRect(126, 93, 614, 364));
    QCOMPARE(f->txtSpeed->parentWidget(), f->statusbk);
    QCOMPARE(f->txtSpeed->geometry(), QRect(240, 70, 111, 31));
    QCOMPARE(f->btnBetteryStatus->geometry(), QRect(90, 250, 198, 159));
    window->setVisible(false);
    QTRY_VERIFY(!window->isVisible());
    // Showing the app again must bring back the same object, as the pointer and the number of
    // children confirm. A second window would miss whatever the first had already been told.
    m_adapter->showApp(769);
    QCOMPARE(m_adapter->mainWindow(), window);
    QCOMPARE(ZovWindowManager::instance()->findChildren<HuidaZdMainWindow *>().size(), 1);
    QTRY_VERIFY(window->isVisible());

    // The battery button twice: one window, shown both times.
    HuidaZdBetteryWindow *battery = shownBetteryWindow(window);
    QVERIFY(battery);
    QCOMPARE(battery->getAppId(), 770u);
    QCOMPARE(battery->windowTitle(), QStringLiteral("Cell"));
    battery->setVisible(false);
    QTRY_VERIFY(!battery->isVisible());
    // The slot is called directly this time, since the hidden battery window has to come back
    // without a new one being made.
    window->on_btnBetteryStatus_clicked();
    QCOMPARE(window->betteryWindow(), battery);
    QTRY_VERIFY(battery->isVisible());
    QCOMPARE(ZovWindowManager::instance()->findChildren<HuidaZdBetteryWindow *>().size(), 1);

    // Each title and one label are spoiled first, along with the stored app title. Without that, a
    // translateApp() that did nothing would pass, because the texts were already right.
    window->setWindowTitle(QStringLiteral("x"));
    battery->setWindowTitle(QStringLiteral("y"));
    battery->form()->label_4->setText(QStringLiteral("z"));
    AppendAppTitle(769, QStringLiteral("old"));
    m_adapter->translateApp();
    QCOMPARE(AppTitleFromAppId(769), QStringLiteral("Car Info"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Car Info"));
    QCOMPARE(battery->windowTitle(), QStringLiteral("Cell"));
    QCOMPARE(battery->form()->label_4->text(), QStringLiteral("Fault"));
}

void tst_Kanvio_Huida_ZD::mainWindowTexts_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("plates");
    // The plates divide the current by ten and keep one decimal: raw 3600 less 3500 is 100, shown
    // as "10.0A". Voltage and charge are shown as whole numbers.
    QTest::newRow("worked example") << can(0x18C0EFF4, "5e01100e005a0000")
                                    << QStringList{ "SOC        80%", "U =        350V", "I =        10.0A" };
    QTest::newRow("current -10.0 A") << can(0x18C0EFF4, "5e01480d00640000")
                                     << QStringList{ "SOC        90%", "U =        350V", "I =        -10.0A" };
    QTest::newRow("current 0.0 A, 100 %") << can(0x18C0EFF4, "5e01ac0d006e0000")
                                          << QStringList{ "SOC        100%", "U =        350V", "I =        0.0A" };
    // 0f 0f is 3855, less 3500 gives 355 and so 35.5 A.
    QTest::newRow("current 35.5 A") << can(0x18C0EFF4, "00000f0f000a0000")
                                    << QStringList{ "SOC        0%", "U =        0V", "I =        35.5A" };
    // a7 0d is 3495, five below the offset, which makes -0.5 A. The minus sign would be lost if
    // whole and tenth parts were printed separately, as the whole part is 0.
    QTest::newRow("current -0.5 A") << can(0x18C0EFF4, "0000a70d00140000")
                                    << QStringList{ "SOC        10%", "U =        0V", "I =        -0.5A" };
}

// The plates of the shown main window; speed while it is shown.
void tst_Kanvio_Huida_ZD::mainWindowTexts()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, plates);
    QVERIFY(adapter());
    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    Ui_HuidaZdMainWindow *f = window->form();
    // The speed message doubles as the frame to wait for. Its speed is in the fifth CAN byte, 58
    // hex = 88, shown as it is in km/h.
    QVERIFY(sendOnWire({ bytes }, can(0x18C00301, "0000000058000000")));
    QCOMPARE(QStringList({ f->btnLabel1->text(), f->btnLabel2->text(), f->btnLabel3->text() }), plates);
    QCOMPARE(f->txtSpeed->text(), QStringLiteral("88 km/h"));
}

// The gauge by state of charge, its level shared; a level already shown
// is not set again.
void tst_Kanvio_Huida_ZD::gaugeLevels()
{
    // The pairs sit on both sides of the steps. They agree with (soc + 3) / 10 in whole numbers: 6
    // gives 0, 7 gives 1, 96 gives 9 and 97 gives 10, so the gauge is full slightly before 100 %.
    const struct { int soc; int level; } levels[] = { { 0, 0 }, { 6, 0 }, { 7, 1 }, { 16, 1 }, { 17, 2 },
                                                      { 56, 5 }, { 57, 6 }, { 96, 9 }, { 97, 10 }, { 100, 10 } };
    for (const auto &row : levels)
        QCOMPARE(HuidaZdMainWindow::batteryLevelOf(row.soc), row.level);

    QVERIFY(adapter());
    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    QPushButton *gauge = window->form()->btnBetteryStatus;
    // -1 means that no level has been shown yet. It differs from each real level, so the first
    // status sets the picture even when the charge is 0 %.
    QCOMPARE(HuidaZdMainWindow::batteryLevel(), -1);
    QCOMPARE(gauge->styleSheet(), QString());
    const QString level = QStringLiteral("background:url(:/huidazd/canimages/huida_zd/bettery_%1.png)");
    // Adds back the offset of 10 that decoding takes off: a charge of 100 is sent as 110, or 6e.
    // The raw current is 3500, so it stays at zero.
    auto status = [](int soc) { return can(0x18C0EFF4, QByteArray("5e01ac0d00" + QByteArray(1, char(soc + 10)).toHex()
                                                               + "0000").constData()); };
    QVERIFY(sendOnWire({}, status(100)));
    QCOMPARE(gauge->styleSheet(), level.arg(10));
    QCOMPARE(HuidaZdMainWindow::batteryLevel(), 10);
    QVERIFY(sendOnWire({}, status(96)));
    QCOMPARE(gauge->styleSheet(), level.arg(9));
    QVERIFY(sendOnWire({}, status(100)));
    // The marker reveals whether the style is written again. 97 % is level 10 like the 100 %
    // before it, so the marker must survive; 3 % is level 0 and must replace it.
    gauge->setStyleSheet(QStringLiteral("marker"));
    QVERIFY(sendOnWire({}, status(97)));
    QCOMPARE(gauge->styleSheet(), QStringLiteral("marker"));
    QVERIFY(sendOnWire({}, status(3)));
    QCOMPARE(gauge->styleSheet(), level.arg(0));
}

// Before the form every update is dropped; while the main window is hidden
// its plates, gauge and speed stay, but a shown battery window still gets
// the status.
void tst_Kanvio_Huida_ZD::updatesDropped()
{
    QVERIFY(adapter());
    // Made directly, not by the adapter, so that the time before the form exists can be tested.
    // The three updates below must return without touching widgets that are not there yet.
    auto *early = new HuidaZdMainWindow;
    BatteryStatus status;
    status.soc = 50;
    status.packAlarms = 0xFF;
    BatteryInfo info;
    info.maxCellVoltage = 3300;
    early->updateBatteryStatus(status);
    early->updateBatteryInfo(info);
    early->updateSpeed(40);
    QVERIFY(!early->form());
    // Built 750 ms after it was made, hidden: initial texts.
    QTRY_VERIFY_WITH_TIMEOUT(early->form(), 5000);
    QCOMPARE(early->form()->btnLabel1->text(), QStringLiteral("SOC        0%"));
    QCOMPARE(early->form()->txtSpeed->text(), QStringLiteral("-- km/h"));
    // Removed before the adapter makes its own main window, so the rest of the test has a single
    // one to deal with.
    delete early;

    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    HuidaZdBetteryWindow *battery = shownBetteryWindow(window);
    QVERIFY(battery);
    QTRY_VERIFY(!window->isVisible());   // the battery window is in front
    QVERIFY(sendOnWire({}, can(0x18C0EFF4, "5e01100e005a0000")));
    QVERIFY(sendOnWire({}, can(0x18C00301, "0000000021000000")));
    QCOMPARE(window->form()->btnLabel1->text(), QStringLiteral("SOC        0%"));
    QCOMPARE(window->form()->txtSpeed->text(), QStringLiteral("-- km/h"));
    // The level is static and shared, yet a hidden main window leaves it at -1. If it moved while
    // the picture did not, the gauge could later skip an update it needed.
    QCOMPARE(HuidaZdMainWindow::batteryLevel(), -1);
    QCOMPARE(greyIndicators(battery), QStringList());
    // Pack byte 08 is bit 3 and cell byte 01 is bit 0, the first indicator of each row. The status
    // therefore reached the battery window although the main window, still at 0 %, ignored it.
    QVERIFY(sendOnWire({}, can(0x18C0EFF4, "5e01100e005a0801")));
    QCOMPARE(greyIndicators(battery), QStringList({ "btnBGroupStatus", "btnBStatus" }));
    QCOMPARE(window->form()->btnLabel1->text(), QStringLiteral("SOC        0%"));

    // Back on the main window: the battery window, hidden, keeps its state.
    battery->setVisible(false);
    QTRY_VERIFY(window->isVisible());
    // A status without alarms would turn both indicators back on if the hidden battery window took
    // it. The cell message would likewise fill its voltage text, which has to stay empty.
    QVERIFY(sendOnWire({}, can(0x18C0EFF4, "5e01100e005a0000")));
    QVERIFY(sendOnWire({}, can(0x18C0EEF4, "d50c0c760c281407")));
    QCOMPARE(window->form()->btnLabel1->text(), QStringLiteral("SOC        80%"));
    QCOMPARE(greyIndicators(battery), QStringList({ "btnBGroupStatus", "btnBStatus" }));
    QCOMPARE(battery->form()->txtMaxVoltage->text(), QString());
}

void tst_Kanvio_Huida_ZD::indicators_data()
{
    QTest::addColumn<int>("pack");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QStringList>("grey");
    QTest::newRow("none") << 0 << 0 << QStringList();
    // The bits do not follow the order of the buttons: 3, 4, 5, 7, 6 and 2 belong to pack
    // indicators one to six. A simple loop over shifted bits would light the wrong ones.
    QTest::newRow("pack bit 3: low temp") << 0x08 << 0 << QStringList{ "btnBGroupStatus" };
    QTest::newRow("pack bit 4: high temp") << 0x10 << 0 << QStringList{ "btnBGroupStatus_2" };
    QTest::newRow("pack bit 5: low battery") << 0x20 << 0 << QStringList{ "btnBGroupStatus_3" };
    QTest::newRow("pack bit 7: fault") << 0x80 << 0 << QStringList{ "btnBGroupStatus_4" };
    QTest::newRow("pack bit 6: large current") << 0x40 << 0 << QStringList{ "btnBGroupStatus_5" };
    QTest::newRow("pack bit 2: low insulation") << 0x04 << 0 << QStringList{ "btnBGroupStatus_6" };
    QTest::newRow("pack bits 0 and 1: not shown") << 0x03 << 0 << QStringList();
    QTest::newRow("cell bit 0: low vol") << 0 << 0x01 << QStringList{ "btnBStatus" };
    QTest::newRow("cell bit 1: imbalance") << 0 << 0x02 << QStringList{ "btnBStatus_2" };
    QTest::newRow("cell bit 2: high vol") << 0 << 0x04 << QStringList{ "btnBStatus_3" };
    // The cell bits are out of order too: bit 6 belongs to the fourth indicator, while bits 4 and
    // 5 belong to the fifth and sixth.
    QTest::newRow("cell bit 6: too low") << 0 << 0x40 << QStringList{ "btnBStatus_4" };
    QTest::newRow("cell bit 4: too high") << 0 << 0x10 << QStringList{ "btnBStatus_5" };
    QTest::newRow("cell bit 5: temperature") << 0 << 0x20 << QStringList{ "btnBStatus_6" };
    QTest::newRow("cell bit 7: insulation") << 0 << 0x80 << QStringList{ "btnBStatus_7" };
    QTest::newRow("cell bit 3: not shown") << 0 << 0x08 << QStringList();
    QStringList all;
    for (const char *name : kIndicators)
        all << QLatin1String(name);
    QTest::newRow("all") << 0xFF << 0xFF << all;
}

// Each alarm bit greys its own indicator, over the wire; the labels under
// them in their places.
void tst_Kanvio_Huida_ZD::indicators()
{
    QFETCH(int, pack);
    QFETCH(int, cell);
    QFETCH(QStringList, grey);
    QVERIFY(adapter());
    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    HuidaZdBetteryWindow *battery = shownBetteryWindow(window);
    QVERIFY(battery);
    // All grey first, so a bit left alone would show.
    QVERIFY(sendOnWire({}, can(0x18C0EFF4, "5e01100e005affff")));
    // Each mask becomes two hex digits, pack byte first: 0x80 and 0 give "8000", which completes
    // the eight CAN bytes.
    const QByteArray bits = QByteArray(1, char(pack)).toHex() + QByteArray(1, char(cell)).toHex();
    QVERIFY(sendOnWire({}, can(0x18C0EFF4, QByteArray("5e01100e005a" + bits).constData())));
    QCOMPARE(greyIndicators(battery), grey);

    // Each label under its indicator.
    Ui_HuidaZdBetteryWindow *f = battery->form();
    const QList<QPair<QPushButton *, QLabel *>> columns{
        { f->btnBGroupStatus, f->label }, { f->btnBGroupStatus_4, f->label_4 }, { f->btnBGroupStatus_6, f->label_6 },
        { f->btnBStatus, f->labSignalStatus }, { f->btnBStatus_7, f->labSignalStatus_7 },
    };
    for (const auto &column : columns) {
        const QRect button = areaIn(battery, column.first);
        const QRect label = areaIn(battery, column.second);
        // QRect's bottom() lies one less than top plus height, so a label directly below the
        // button passes. The centres may differ by two pixels to allow for rounding in the
        // layouts.
        QVERIFY2(label.top() >= button.bottom() && qAbs(label.center().x() - button.center().x()) <= 2,
                 qPrintable(column.second->objectName()));
    }
    QCOMPARE(f->label->text(), QStringLiteral("Low temp"));
    QCOMPARE(f->labSignalStatus_4->text(), QStringLiteral("Vol too low"));
    QCOMPARE(f->btnBGroupStatus->minimumSize(), QSize(118, 37));
    QCOMPARE(f->btnBStatus_3->minimumSize(), QSize(106, 37));
    QCOMPARE(f->horizontalLayoutWidget_3->geometry(), QRect(0, 250, 801, 51));
}

void tst_Kanvio_Huida_ZD::cellExtremes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("texts");   // max V, #, min V, #, temp, #
    // Voltages are divided by 1000 and rounded to one decimal: 3285 becomes 3.3 V and 3190 becomes
    // 3.2 V. The temperature is the byte less 40, with no decimals.
    QTest::newRow("3.3 V, -20 C") << can(0x18C0EEF4, "d50c0c760c281407")
                                  << QStringList{ "3.3V", "12#", "3.2V", "40#", "-20°C", "7#" };
    QTest::newRow("-5 C") << can(0x18C0EEF4, "d50c0c760c282307")
                          << QStringList{ "3.3V", "12#", "3.2V", "40#", "-5°C", "7#" };
    QTest::newRow("limits") << can(0x18C0EEF4, "ffffff000000ff00")
                            << QStringList{ "65.5V", "255#", "0.0V", "0#", "215°C", "0#" };
    // 36 10 is 0x1036 = 4150 and 37 10 is 4151; both have to round up to 4.2 V, where cutting off
    // the digits would give 4.1 V.
    QTest::newRow("4.15 V rounds") << can(0x18C0EEF4, "36100137100200" "01")
                                   << QStringList{ "4.2V", "1#", "4.2V", "2#", "-40°C", "1#" };
}

// The cell extremes in the shown battery window.
void tst_Kanvio_Huida_ZD::cellExtremes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, texts);
    QVERIFY(adapter());
    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    HuidaZdBetteryWindow *battery = shownBetteryWindow(window);
    QVERIFY(battery);
    Ui_HuidaZdBetteryWindow *f = battery->form();
    QVERIFY(sendOnWire({}, bytes));
    QCOMPARE(QStringList({ f->txtMaxVoltage->text(), f->txtMaxVoltageId->text(), f->txtMinVoltage->text(),
                           f->txtMinVoltageId->text(), f->txtMapTemp->text(), f->txtMaxTempId->text() }),
             texts);
    QCOMPARE(f->label_9->text(), QStringLiteral("Cell temp max : "));
}

// The charging window, which nothing opens: built, its picture steps 1..13
// and round, every 500 ms while shown.
void tst_Kanvio_Huida_ZD::chargingWindow()
{
    auto *window = new HuidaZdChargingWindow;
    QCOMPARE(window->getAppId(), 771u);
    window->setVisible(true);
    // The form is built later than the window, so its label is awaited before the timer, and the
    // lookups below can then rely on both.
    QTRY_VERIFY(window->findChild<QLabel *>(QStringLiteral("chargingstep")));
    QTRY_VERIFY(window->stepTimer()->isActive());
    QCOMPARE(window->stepTimer()->interval(), 500);
    QCOMPARE(window->windowTitle(), QStringLiteral("Charging Status"));
    auto *background = window->findChild<QWidget *>(QStringLiteral("chargingbk"));
    auto *step = window->findChild<QLabel *>(QStringLiteral("chargingstep"));
    QVERIFY(background);
    QCOMPARE(background->geometry(), QRect(140, 90, 510, 365));
    QCOMPARE(step->parentWidget(), background);
    QCOMPARE(step->geometry(), QRect(58, 180, 140, 85));
    QCOMPARE(background->styleSheet(),
             QStringLiteral("#chargingbk{background-image: url(:/huidazd/canimages/huida_zd/chargingbk.png)}"));
    const QString picture = QStringLiteral("#chargingstep{background-image: url(:/huidazd/canimages/huida_zd/charging%1.png)}");
    QCOMPARE(step->styleSheet(), picture.arg(1));
    QList<int> steps;
    // The handler is called directly and the event loop does not run in between, so the real timer
    // cannot add a step. Starting at picture 1, thirteen calls give 2 to 13 and then 1 again.
    for (int i = 0; i < 13; ++i) {
        window->onChargingTimer();
        steps << window->chargingStep();
    }
    QCOMPARE(steps, QList<int>({ 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 1 }));
    QCOMPARE(step->styleSheet(), picture.arg(1));
    window->onChargingTimer();
    QCOMPARE(step->styleSheet(), picture.arg(2));
    for (int i = 1; i <= 13; ++i)
        QVERIFY(!QImage(picture.section(QLatin1String("url("), 1).section(QLatin1Char(')'), 0, 0).arg(i)).isNull());

    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window);
    // Lets pending events, such as layout and paint requests, be processed before the window is
    // captured.
    QTest::qWait(0);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("HuidaZdChargingWindow.png"));
    const QImage shot = window->grab().toImage();
    QVERIFY(count(shot, areaIn(window, step), isGreen) > 300);
    QVERIFY(count(shot, areaIn(window, background), [](const QColor &c) { return c.lightness() > 40; }) > 2000);

    window->setVisible(false);
    // Hiding the window has to stop the timer, so the animation costs nothing while nobody sees
    // it.
    QTRY_VERIFY(!window->stepTimer()->isActive());
    delete window;
}

// Both windows as the driver sees them (saved when ZOV_SHOT_DIR is set):
// the panel, plates, gauge at level 8, green and grey indicators.
void tst_Kanvio_Huida_ZD::screenshots()
{
    QVERIFY(adapter());
    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    // One write brings the charge of 80 %, which is gauge level 8, and the speed of 3e = 62 km/h.
    QVERIFY(sendOnWire({ can(0x18C0EFF4, "5e01100e005a0000") }, can(0x18C00301, "000000003e000000")));
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), window);
    QTest::qWait(0);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("HuidaZdMainWindow.png"));
    const QImage main = window->grab().toImage();
    Ui_HuidaZdMainWindow *f = window->form();
    // Black ground outside the widgets.
    QCOMPARE(main.pixelColor(20, 470), QColor(Qt::black));
    // Eight green bars of ten in the gauge, none red.
    const QRect gauge = areaIn(window, f->btnBetteryStatus);
    QVERIFY2(count(main, gauge, isGreen) > 2000, qPrintable(QString::number(count(main, gauge, isGreen))));
    // Red here means a strong red part with little green, so the green bars and grey edges do not
    // count.
    QCOMPARE(count(main, gauge, [](const QColor &c) { return c.red() > 200 && c.green() < 90; }), 0);
    // Silver plates with dark text, the panel, the icon, light speed text.
    const QRect plate = areaIn(window, f->btnLabel1);
    QVERIFY(count(main, plate, [](const QColor &c) { return c.lightness() > 170; }) > 3000);
    QVERIFY(count(main, plate, [](const QColor &c) { return c.lightness() < 60; }) > 20);
    QVERIFY(count(main, areaIn(window, f->statusbk), [](const QColor &c) { return c.lightness() > 30; }) > 100000);
    QVERIFY(count(main, areaIn(window, f->lefticon), isGreen) > 20);
    QVERIFY(count(main, areaIn(window, f->txtSpeed), isLight) > 30);
    QCOMPARE(f->txtSpeed->text(), QStringLiteral("62 km/h"));

    HuidaZdBetteryWindow *battery = shownBetteryWindow(window);
    QVERIFY(battery);
    // 28 hex sets pack bits 3 and 5, and 02 sets cell bit 1. That greys low temp, low battery and
    // imbalance and leaves ten indicators green.
    QVERIFY(sendOnWire({ can(0x18C0EFF4, "5e01100e005a2802") }, can(0x18C0EEF4, "d50c0c760c281407")));
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), battery);
    QTest::qWait(0);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("HuidaZdBetteryWindow.png"));
    const QImage cells = battery->grab().toImage();
    Ui_HuidaZdBetteryWindow *b = battery->form();
    for (const char *name : kIndicators) {
        auto *button = battery->findChild<QPushButton *>(QLatin1String(name));
        const QRect area = areaIn(battery, button);
        const int green = count(cells, area, isGreen);
        const int grey = count(cells, area, isGrey);
        // Ties the painted colour to the enabled state. An indicator covers at least 106 x 37 =
        // 3922 pixels, so 1500 of the right colour leaves room for its text and edges, while the
        // small limit on the other colour tells the two states apart.
        if (button->isEnabled())
            QVERIFY2(green > 1500 && grey < 200, name);
        else
            QVERIFY2(grey > 1500 && green < 50, name);
    }
    QCOMPARE(greyIndicators(battery), QStringList({ "btnBGroupStatus", "btnBGroupStatus_3", "btnBStatus_2" }));
    // The row labels are thin.
    QVERIFY(count(cells, areaIn(battery, b->label_3), [](const QColor &c) { return c.lightness() > 100; }) > 20);
    QVERIFY(count(cells, areaIn(battery, b->txtMapTemp), isLight) > 20);
    QVERIFY(count(cells, areaIn(battery, b->labBatterysStatus), isLight) > 20);
}

// can-sim's huida profile as the box: physical values in, the windows
// show them; the simulator sees nothing from the unit.
void tst_Kanvio_Huida_ZD::drivenBySimulator()
{
    // Thirty seconds for each wait, since these steps depend on a separate process and not just on
    // this event loop.
    constexpr int kSimWait = 30000;
    QVERIFY(m_harness.prepare());
    QProcess sim;
    QVERIFY(m_harness.startSimulator(sim, { "--profile", "huida" }));
    // The adapter is fetched directly, after the simulator has started, and stored in m_adapter so
    // that the window helpers work as in the other tests.
    m_adapter = qobject_cast<Kanvio_Huida_ZD *>(KanvioAdapter::getAdapterInstance(KANVIO_HUIDA_ZD));
    QVERIFY(m_adapter);
    QString printed;
    QTRY_COMPARE_WITH_TIMEOUT(eventsOf("Launcher").size(), 1, kSimWait);

    // Before the window exists nothing is kept for it.
    sim.write("speed 30\n");
    // The simulator's own output confirms that it took the command before the window is opened.
    // The speed then has to read "--", as an early value is not kept for later.
    QVERIFY(Harness::waitPrinted(sim, printed, { "box: speed 30 km/h" }));
    HuidaZdMainWindow *window = shownMainWindow();
    QVERIFY(window);
    Ui_HuidaZdMainWindow *f = window->form();
    QCOMPARE(f->txtSpeed->text(), QStringLiteral("-- km/h"));

    sim.write("speed 62\nbattery 350 10.5 80\n");
    QTRY_COMPARE_WITH_TIMEOUT(f->btnLabel1->text(), QStringLiteral("SOC        80%"), kSimWait);
    QCOMPARE(f->btnLabel2->text(), QStringLiteral("U =        350V"));
    QCOMPARE(f->btnLabel3->text(), QStringLiteral("I =        10.5A"));
    QCOMPARE(f->txtSpeed->text(), QStringLiteral("62 km/h"));
    QCOMPARE(HuidaZdMainWindow::batteryLevel(), 8);
    // The highest current the box can carry; one tenth more is refused.
    sim.write("battery 348 3276.8 81\nbattery 348 3276.7 81\n");
    QTRY_COMPARE_WITH_TIMEOUT(f->btnLabel3->text(), QStringLiteral("I =        3276.7A"), kSimWait);
    QVERIFY(sim.readAllStandardError().contains("not understood: battery 348 3276.8 81"));
    sim.write("battery 348 -12 81\n");
    QTRY_COMPARE_WITH_TIMEOUT(f->btnLabel3->text(), QStringLiteral("I =        -12.0A"), kSimWait);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("HuidaZdMainWindow-simulator.png"));

    HuidaZdBetteryWindow *battery = shownBetteryWindow(window);
    QVERIFY(battery);
    sim.write("cells 3285 12 3190 40 31 7\nbattery 348 -12 81 08 01\n");
    // The temperature and the indicators come from two separate messages, so each is awaited on
    // its own; the voltages belong to the same message as the temperature and can be compared
    // directly.
    QTRY_COMPARE_WITH_TIMEOUT(battery->form()->txtMapTemp->text(), QString::fromUtf8("31°C"), kSimWait);
    QTRY_COMPARE_WITH_TIMEOUT(greyIndicators(battery), QStringList({ "btnBGroupStatus", "btnBStatus" }), kSimWait);
    QCOMPARE(battery->form()->txtMaxVoltage->text(), QStringLiteral("3.3V"));
    QCOMPARE(battery->form()->txtMinVoltageId->text(), QStringLiteral("40#"));
    QTRY_COMPARE(ZovWindowManager::getCurMainWindow(), battery);
    QTest::qWait(0);
    Harness::saveShot(ZovWindowManager::instance(), QStringLiteral("HuidaZdBetteryWindow-simulator.png"));

    // Any message by id; the unit never wrote a byte.
    sim.write("can 18C0EFF4 5E01ac0d00140000\n");
    battery->setVisible(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_adapter->batteryStatus().soc, quint8(10), kSimWait);
    // Gives late writes time to reach the simulator before its output is searched for a received
    // message.
    QVERIFY(ZovTest::passTimers(200));
    printed += QString::fromLocal8Bit(sim.readAllStandardOutput());
    QVERIFY2(!printed.contains(QStringLiteral("recv")), qPrintable(printed));
    // The simulator runs until it is told to stop; waiting for its end keeps the QProcess from
    // being destroyed while the process is still running.
    sim.kill();
    sim.waitForFinished();
}

// The moc output is included at the end because the Q_OBJECT class is defined in this source file,
// and the generated code needs the full class definition before it.
ZOV_TEST_MAIN(tst_Kanvio_Huida_ZD)
#include "tst_Kanvio_Huida_ZD.moc"
