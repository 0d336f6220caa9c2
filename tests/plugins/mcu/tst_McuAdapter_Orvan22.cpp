#include "DialogTestScreen.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "OptionDialogAnswer.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovListView.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "carsetting/McuAdapter_Orvan22.h"
#include "carsetting/ModeSelectDialog.h"
#include "MarkingTranslator.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <termios.h>

// The Orvan22 CAN pass-through box (McuType 22) with a pseudo-terminal as
// the box at "/dev/ttyS2", the settings app (8), the launcher (10) and the
// reversing camera (12) as recording stubs. One scenario per process and
// root: the adapter lives as long as the process.
class tst_McuAdapter_Orvan22 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void readyFrames();
    void acknowledgements();
    void versionText();
    void statusOeCamera_data();
    void statusOeCamera();
    void cameraTypeChange();
    void statusOtherCamera();
    void cameraViewButton();
    void wheelKeys_data();
    void wheelKeys();
    void carData_data();
    void carData();
    void shortFrames_data();
    void shortFrames();
    void toTheBox();
    void languageChange();
    void modeStrip();
    void drivenBySimulator();

public:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start(bool linkPort = true);
    // What the unit did with the frames, up to a version frame behind them:
    // "core G/C DATA" internal frames, "main TYPE SOURCE CODE VALUE" events
    // the main program got, "app TYPE SOURCE->TARGET P1 P2" events sent to
    // the application object, the stubs' lines and the keys injected.
    QStringList observe(const QByteArray &frames);
    // What came from the unit on the line, frame by frame ("2e 81 01 01 7c")
    // with "ack" for each acknowledgement byte, until count items or the
    // time-out.
    QStringList readLine(int count, int timeoutMs = 5000);
    QStringList drainLine();
    QStringList tokens(const QByteArray &bytes);
    bool stopReady();

    PtyPair m_pty;
    LogCapture m_log;
    McuAdapter_Orvan22 *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
    QStringList m_events;
    QByteArray m_pending;
};

namespace {

using namespace KanvioTest;

QByteArray box(quint8 type, const QByteArray &data)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data.constData()), data.size());
}

QByteArray hexFrame(quint8 type, const char *hex)
{
    return box(type, QByteArray::fromHex(hex));
}

QString wire(quint8 type, const char *hex)
{
    return QString::fromLatin1(hexFrame(type, hex).toHex(' '));
}

// A stub's line, trimmed: extras follow the empty string parameter.
QString camera(int source, quint64 code, quint64 value, const QString &more = QString())
{
    return QStringLiteral("Backsight event 51007 %1 12 %2 %3 %4").arg(source).arg(code).arg(value).arg(more).trimmed()
            .replace(QLatin1String(" bytes="), QLatin1String("  bytes="))
            .replace(QLatin1String(" variant="), QLatin1String("  variant="));
}

QStringList trimmedLines(const QString &prefix)
{
    QStringList lines;
    for (const QString &line : logLines(prefix))
        lines << line.trimmed();
    return lines;
}

} // namespace

void tst_McuAdapter_Orvan22::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    QVERIFY(m_pty.isValid());
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Launcher")));
    const QString bundle = ZovTest::rootPath(QStringLiteral("/zovprofile/resources/Orvan-L5.rcc"));
    QDir().mkpath(QFileInfo(bundle).absolutePath());
    QFile::remove(bundle);
    QVERIFY(QFile::copy(ZovTest::buildPath(ZOV_ORVAN_L5_RCC), bundle));
    QVERIFY(QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))));
    ZovIniConfig::setSaveDelay(100);
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
    app()->installEventFilter(this);
}

void tst_McuAdapter_Orvan22::cleanupTestCase()
{
    delete m_keys;
}

bool tst_McuAdapter_Orvan22::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == app() && ZovEvent::isZovEventType(event->type())) {
        auto *e = static_cast<ZovEvent *>(event);
        if (e->getTargetApp() != APP_ID_MAIN && (e->getSourceApp() == APP_ID_MCU || e->getSourceApp() == APP_ID_CAN)) {
            QString line = QStringLiteral("app %1 %2->%3 0x%4 0x%5")
                                   .arg(int(e->type()))
                                   .arg(e->getSourceApp())
                                   .arg(e->getTargetApp())
                                   .arg(e->getParam(), 0, 16)
                                   .arg(e->getParam2(), 0, 16);
            if (e->getVariantParam().type() == QVariant::List) {
                QStringList ids;
                for (const QVariant &id : e->getVariantParam().toList())
                    ids << id.toString();
                line += QStringLiteral(" [%1]").arg(ids.join(QLatin1Char(',')));
            }
            if (!e->getStringParams().isEmpty())
                line += QLatin1Char(' ') + e->getStringParams();
            m_events << line;
        }
    }
    return false;
}

bool tst_McuAdapter_Orvan22::start(bool linkPort)
{
    if (m_adapter)
        return true;
    if (linkPort && !m_pty.link(QStringLiteral("/dev/ttyS2")))
        return false;
    app()->getFactorySetting(QStringLiteral("CarSetDefValue"), QVariant(), QString(), true);
    // A box product: the store writes 100 ms after a change.
    app()->setTag(APP_TAG_PRODUCT_TYPE, 2);
    app()->setTag(APP_TAG_MCU_TYPE, 22);
    m_adapter = qobject_cast<McuAdapter_Orvan22 *>(MCUAdapter::getAdapterInstance(22));
    // The start work ends with the page attached.
    return m_adapter && QTest::qWaitFor([] { return !logLines(QStringLiteral("Setting event 51015 401 8 1 ")).isEmpty(); },
                                        10000);
}

QStringList tst_McuAdapter_Orvan22::tokens(const QByteArray &bytes)
{
    m_pending += bytes;
    QStringList out;
    while (!m_pending.isEmpty()) {
        if (quint8(m_pending.at(0)) == RaiseFrame::Ack) {
            out << QStringLiteral("ack");
            m_pending.remove(0, 1);
            continue;
        }
        if (m_pending.size() < RaiseFrame::MinSize)
            break;
        const int size = RaiseFrame::packageSize(m_pending, 0);
        if (quint8(m_pending.at(0)) != RaiseFrame::StartByte || size < RaiseFrame::MinSize) {
            out << QStringLiteral("junk %1").arg(quint8(m_pending.at(0)), 2, 16, QLatin1Char('0'));
            m_pending.remove(0, 1);
            continue;
        }
        if (m_pending.size() < size)
            break;
        out << QString::fromLatin1(m_pending.left(size).toHex(' '));
        m_pending.remove(0, size);
    }
    return out;
}

QStringList tst_McuAdapter_Orvan22::readLine(int count, int timeoutMs)
{
    QStringList got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += tokens(m_pty.drain());
        return got.size() >= count;
    }, timeoutMs));
    return got;
}

QStringList tst_McuAdapter_Orvan22::drainLine()
{
    return tokens(m_pty.drain());
}

// A version frame stops the ready frames; what was queued leaves.
bool tst_McuAdapter_Orvan22::stopReady()
{
    m_pty.write(box(0x7F, "STOP"));
    if (!QTest::qWaitFor([] { return ZovTest::readFile(QStringLiteral("/tmp/mcu_version")) == "STOP\n"; }, 5000))
        return false;
    ZovTest::passTimers(300);
    drainLine();
    m_pending.clear();
    return !m_adapter->isReadyTimerActive();
}

QStringList tst_McuAdapter_Orvan22::observe(const QByteArray &frames)
{
    m_keys->takeUntilSentinel();
    app()->calls.clear();
    app()->received.clear();
    m_events.clear();
    ZovTest::clearStubLog();
    const QByteArray mark = nextVersionMark();
    const QString failed = writeUntilVersion(m_pty, frames + box(0x7F, mark), mark);
    if (!failed.isEmpty())
        return { failed };

    QStringList seen = coreLines(app()->calls, false);
    for (const TestHostApp::Received &r : app()->received) {
        if (r.type == ZOV_EVENT_NOTIFY)
            seen << QStringLiteral("main %1 %2 0x%3 %4").arg(r.type).arg(r.source).arg(r.p1, 0, 16).arg(r.p2);
    }
    seen << m_events;
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.endsWith(QLatin1String(" create")))
            seen << line.trimmed();
    }
    seen << m_keys->takeUntilSentinel(false);
    return seen;
}

// Start-up: 38400 8N1; the ready frame, then item 1 as 0xA0 30 ms later;
// the overlay notices of items 254 and 255; the launcher's radio entry and
// app order; the page with its margins; the hidden camera-view button.
void tst_McuAdapter_Orvan22::startUp()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/FactoryConfig.ini"), "CarSetDefValue=0x1=0x2, 0xFE=0x1\n"));
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: McuAdapter_Orvan22 22")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B38400));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    const QStringList line = readLine(2);
    QCOMPARE(line, QStringList({ "2e 81 01 01 7c", wire(0xA0, "0102000000") }));
    QCOMPARE(trimmedLines(QStringLiteral("Backsight event")),
             QStringList({ camera(401, 0x501D, 1), camera(401, 0x501E, 0) }));
    QCOMPARE(logLines(QStringLiteral("Launcher event 51013")),
             QStringList{ "Launcher event 51013 401 10 612 0 :/launcher/radio_di_n.png,:/launcher/radio_di_h.png" });
    QVERIFY(m_events.contains(QStringLiteral("app 51007 401->10 0x5023 0x0 [2,4,5,13,612,3]")));
    QVERIFY(!AppTitleFromAppId(6).isEmpty());
    QCOMPARE(AppTitleFromAppId(612), AppTitleFromAppId(6));
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 1 ")).size(), 1);

    CarSettingList *list = m_adapter->settingList();
    QCOMPARE(list->itemList(), QList<int>({ 1, 254, 255 }));
    QCOMPARE(list->pageLayout()->contentsMargins(), QMargins(25, 10, 20, 10));
    QCOMPARE(list->getSetItemText(1), QStringList({ "Reversing camera", "AfterMarket 360" }));
    QCOMPARE(list->getSetItemText(254), QStringList({ "Radar", "On" }));
    QCOMPARE(list->getSetItemText(255), QStringList({ "Trajectory", "Off" }));

    QPushButton *button = m_adapter->cameraViewButton();
    QVERIFY(button);
    QCOMPARE(button->objectName(), QStringLiteral("CameraViewBtn"));
    QCOMPARE(button->parentWidget(), static_cast<QWidget *>(ZovWindowManager::instance()));
    QCOMPARE(button->geometry(), QRect(0, 440, 160, 160));
    QVERIFY(button->isHidden());
    QVERIFY(m_adapter->isReadyTimerActive());
    // Only the radio's sub-app opens a window, once (tst_HondaRadioWindow).
    m_adapter->showApp(514);
    QVERIFY(!McuAdapter_Orvan22::radioWindow());
    m_adapter->showApp(612);
    QVERIFY(McuAdapter_Orvan22::radioWindow());
}

// The ready frame every interval until a version; none after it.
void tst_McuAdapter_Orvan22::readyFrames()
{
    McuAdapter_Orvan22::setReadyInterval(80);
    // Timed from before the start: no frame can have left earlier, however
    // late the reads are.
    QElapsedTimer clock;
    clock.start();
    QVERIFY(start());
    QStringList line = readLine(6);
    QCOMPARE(line.size(), 6);
    QCOMPARE(line.count(QStringLiteral("2e 81 01 01 7c")), 5);
    // Five ready frames: four intervals (a coarse timer may fire 5% early).
    QVERIFY2(clock.elapsed() >= 300, qPrintable(QString::number(clock.elapsed())));

    QVERIFY(m_pty.write(box(0x7F, "V1")));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("V1\n"));
    QVERIFY(!m_adapter->isReadyTimerActive());
    // Before the version's acknowledgement, the ready frames sent while it
    // waited to be read (more than one on a busy machine); after it, at
    // most the one already queued; then none.
    QVERIFY(ZovTest::passTimers(300));
    line = drainLine();
    const int ack = line.indexOf(QStringLiteral("ack"));
    QVERIFY(ack >= 0);
    for (const QString &frame : line.mid(0, ack))
        QCOMPARE(frame, QStringLiteral("2e 81 01 01 7c"));
    const QStringList after = line.mid(ack + 1);
    QVERIFY(after.size() <= 1);
    if (!after.isEmpty())
        QCOMPARE(after.first(), QStringLiteral("2e 81 01 01 7c"));
    QVERIFY(ZovTest::passTimers(400));
    QCOMPARE(drainLine(), QStringList());
}

// One 0xFF for each good frame, written before the frame acts; none for a
// bad check or bytes outside a frame.
void tst_McuAdapter_Orvan22::acknowledgements()
{
    QVERIFY(start());
    QVERIFY(stopReady());
    QByteArray bad = hexFrame(0x02, "0101");
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) + 1);
    QVERIFY(m_pty.write(QByteArray::fromHex("00112e") + bad + hexFrame(0x55, "01") + hexFrame(0x02, "6301")));
    QCOMPARE(readLine(2), QStringList({ "ack", "ack" }));
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(drainLine(), QStringList());
    QVERIFY(m_keys->takeUntilSentinel().isEmpty());

    // The acknowledgement is on the line by the time the frame has acted.
    app()->received.clear();
    QVERIFY(m_pty.write(hexFrame(0x01, "030000000000")));
    QTRY_VERIFY(!app()->received.isEmpty());
    QCOMPARE(drainLine(), QStringList{ "ack" });
}

// The version lands in "/tmp/mcu_version" as it came, shell characters
// and quotes included; nothing runs.
void tst_McuAdapter_Orvan22::versionText()
{
    QVERIFY(start());
    ZovTest::clearFakeCalls();
    const QByteArray text = "V1'; reboot; echo '$(touch /tmp/owned) `sync` \"x\" > /tmp/y \xE9";
    QVERIFY(m_pty.write(box(0x7F, text)));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")),
                 QString::fromLatin1(text).toUtf8() + '\n');
    QVERIFY(m_pty.write(box(0x7F, QByteArray())));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("\n"));
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/tmp/owned"))));
    QVERIFY(ZovTest::fakeCalls().isEmpty());
}

// With "OE Camera" stored: the night notices and the camera-view button
// follow each valid status; 0xFF is no status and blocks nothing. Rows run
// in order in one process.
void tst_McuAdapter_Orvan22::statusOeCamera_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("button");

    const QString on = QStringLiteral("main 51007 1 0x5004 8");
    const QString off = QStringLiteral("main 51007 1 0x5005 8");
    QTest::newRow("bit 0 clear") << QByteArray("060000000000") << QStringList() << false;
    QTest::newRow("lights") << QByteArray("030000000000") << QStringList{ on } << false;
    QTest::newRow("camera wanted") << QByteArray("05ffffffffff") << QStringList{ off } << true;
    QTest::newRow("lights and camera") << QByteArray("070000000000") << QStringList{ on } << true;
    QTest::newRow("0xFF ignored") << QByteArray("ff0000000000") << QStringList() << true;
    QTest::newRow("acted on after 0xFF") << QByteArray("010000000000") << QStringList{ off } << false;
    QTest::newRow("camera after 0xFF") << QByteArray("050000000000") << QStringList{ off } << true;
    QTest::newRow("seven bytes") << QByteArray("03000000000000") << QStringList{ on } << false;
    QTest::newRow("five bytes dropped") << QByteArray("0500000000") << QStringList() << false;
    QTest::newRow("camera last") << QByteArray("050000000000") << QStringList{ off } << true;
}

void tst_McuAdapter_Orvan22::statusOeCamera()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, seen);
    QFETCH(bool, button);
    if (!m_adapter)
        QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"), "[General]\nSetItem1=1\n"));
    QVERIFY(start());
    ZovTest::clearStubLog();
    QCOMPARE(observe(box(0x01, QByteArray::fromHex(data))), seen);
    QCOMPARE(m_adapter->cameraViewButton()->isVisible(), button);
}

// Picking another camera leaves a shown button until the next status hides
// it; the pick goes to the box.
void tst_McuAdapter_Orvan22::cameraTypeChange()
{
    QVERIFY(m_adapter && m_adapter->cameraViewButton()->isVisible());
    QVERIFY(stopReady());
    ZovTest::answerOptionDialog(this, QStringLiteral("McuAdapter_Orvan22_options"), 0);
    ZovListView *view = m_adapter->settingList()->listView();
    emit view->clicked(view->model()->index(0, 0));
    QCOMPARE(readLine(1), QStringList{ wire(0xA0, "0100000000") });
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/data/zovcfg/carsetting.ini")), QByteArray("[General]\nSetItem1=0\n"));
    QVERIFY(m_adapter->cameraViewButton()->isVisible());
    QCOMPARE(observe(hexFrame(0x01, "050000000000")), QStringList{ "main 51007 1 0x5005 8" });
    QVERIFY(!m_adapter->cameraViewButton()->isVisible());
}

// With any other camera the button never shows.
void tst_McuAdapter_Orvan22::statusOtherCamera()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"), "[General]\nSetItem1=2\n"));
    QVERIFY(start());
    QCOMPARE(observe(hexFrame(0x01, "070000000000") + hexFrame(0x01, "050000000000")),
             QStringList({ "main 51007 1 0x5004 8", "main 51007 1 0x5005 8" }));
    QVERIFY(m_adapter->cameraViewButton()->isHidden());
}

// The button floats over an app window at the bottom left, drawn from the
// bundle; pressing it sends the camera-view key, pressed and released.
void tst_McuAdapter_Orvan22::cameraViewButton()
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/data/zovcfg/carsetting.ini"), "[General]\nSetItem1=1\n"));
    QVERIFY(start());
    QVERIFY(stopReady());
    auto *window = new TestWindow(APP_ID_MUSIC);
    window->setStyleSheet(QStringLiteral("background:#3a5a80;"));
    window->setVisible(true);
    QCOMPARE(ZovWindowManager::getCurWindowAppId(), unsigned(APP_ID_MUSIC));
    QCOMPARE(observe(hexFrame(0x01, "050000000000")), QStringList{ "main 51007 1 0x5005 8" });
    QPushButton *button = m_adapter->cameraViewButton();
    QVERIFY(button->isVisible());
    // Above the app window.
    const QList<QObject *> siblings = ZovWindowManager::instance()->children();
    QCOMPARE(siblings.last(), static_cast<QObject *>(button));
    // The picture is there: not one colour.
    const QImage face = button->grab().toImage();
    QVERIFY(face.pixel(80, 80) != face.pixel(2, 2));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan22-camera-view"));

    drainLine();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(80, 20));
    QCOMPARE(readLine(2), QStringList({ "2e 91 02 06 01 65", "2e 91 02 06 00 66" }));
    delete window;
}

void tst_McuAdapter_Orvan22::wheelKeys_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<qulonglong>("appState");
    QTest::addColumn<QStringList>("seen");

    const struct {
        int code;
        int key;
    } table[] = {
        { 1, Qt::Key_VolumeUp }, { 2, Qt::Key_VolumeDown }, { 3, Qt::Key_MediaNext }, { 4, Qt::Key_MediaPrevious },
        { 5, Qt::Key_Bluetooth }, { 7, Qt::Key_Bluetooth }, { 8, Qt::Key_Call }, { 9, Qt::Key_Hangup },
        { 10, Qt::Key_Up }, { 11, Qt::Key_Down }, { 12, Qt::Key_Home }, { 13, Qt::Key_Enter },
        { 14, Qt::Key_Right }, { 15, Qt::Key_Left }, { 16, Qt::Key_Back }, { 23, Qt::Key_Music },
        { 25, Qt::Key_VoiceDial },
    };
    for (const auto &row : table) {
        QTest::addRow("code %d", row.code)
                << (box(0x02, QByteArray() + char(row.code) + char(1)) + box(0x02, QByteArray() + char(row.code) + char(0)))
                << 3ull << click(row.key);
    }
    QTest::newRow("held") << (hexFrame(0x02, "0101") + hexFrame(0x02, "0102") + hexFrame(0x02, "0102")
                              + hexFrame(0x02, "0100"))
                          << 3ull
                          << QStringList{ press(Qt::Key_VolumeUp), repeat(Qt::Key_VolumeUp), repeat(Qt::Key_VolumeUp),
                                          release(Qt::Key_VolumeUp) };
    QTest::newRow("state 3 presses") << hexFrame(0x02, "0a03") + hexFrame(0x02, "0a00") << 3ull << click(Qt::Key_Up);
    QTest::newRow("unknown codes")
            << (hexFrame(0x02, "0001") + hexFrame(0x02, "0601") + hexFrame(0x02, "1101") + hexFrame(0x02, "1601")
                + hexFrame(0x02, "1a01") + hexFrame(0x02, "ff01"))
            << 3ull << QStringList();
    QTest::newRow("24 opens the screen saver") << hexFrame(0x02, "1801") << 3ull
                                               << QStringList{ "app 51001 401->203 0x0 0x0" };
    QTest::newRow("24 sends it back") << hexFrame(0x02, "1801") << 0x2003ull << QStringList{ "app 51003 401->203 0x0 0x0" };
    QTest::newRow("24 with other bits") << hexFrame(0x02, "1801") << 0xFFFFDFFFull
                                        << QStringList{ "app 51001 401->203 0x0 0x0" };
    QTest::newRow("24 released or held") << hexFrame(0x02, "1800") + hexFrame(0x02, "1802") << 0x2003ull << QStringList();
}

// Wheel keys injected with press, repeat and release; code 24 by the
// screen-saver bit; unknown codes nothing.
void tst_McuAdapter_Orvan22::wheelKeys()
{
    QFETCH(QByteArray, frames);
    QFETCH(qulonglong, appState);
    QFETCH(QStringList, seen);
    QVERIFY(start());
    app()->setTag(APP_TAG_APP_STATE, appState);
    QCOMPARE(observe(frames), seen);
}

void tst_McuAdapter_Orvan22::carData_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("seen");

    QTest::newRow("rear radar reversed") << hexFrame(0x04, "00010405") << QStringList{ camera(400, 0x5019, 0, "bytes=00040100") };
    QTest::newRow("front radar") << hexFrame(0x05, "020304ff0a") << QStringList{ camera(400, 0x5018, 0, "bytes=03020100") };
    QTest::newRow("all doors") << hexFrame(0x06, "f0") << QStringList{ camera(400, 0x501A, 15) };
    QTest::newRow("door bits")
            << (hexFrame(0x06, "40") + hexFrame(0x06, "80") + hexFrame(0x06, "10") + hexFrame(0x06, "20")
                + hexFrame(0x06, "0f"))
            << QStringList{ camera(400, 0x501A, 1), camera(400, 0x501A, 2), camera(400, 0x501A, 4),
                            camera(400, 0x501A, 8), camera(400, 0x501A, 0) };
    QTest::newRow("angle 540 left") << hexFrame(0x0A, "011c02") << QStringList{ camera(400, 0x501C, 0, "variant=int:-40") };
    QTest::newRow("angle 270") << hexFrame(0x0A, "000e01") << QStringList{ camera(400, 0x501C, 0, "variant=int:20") };
    QTest::newRow("angle truncated toward zero") << hexFrame(0x0A, "01a000ff")
                                                  << QStringList{ camera(400, 0x501C, 0, "variant=int:-11") };
    QTest::newRow("angle largest") << hexFrame(0x0A, "00ffff") << QStringList{ camera(400, 0x501C, 0, "variant=int:4854") };
    QTest::newRow("touch press") << hexFrame(0x20, "2301e00101") << QStringList{ "core 19/35 01012301e0" };
    QTest::newRow("touch move and lift") << (hexFrame(0x20, "1f03570102") + hexFrame(0x20, "1f03570100"))
                                         << QStringList{ "core 19/35 02031f0157", "core 19/35 03031f0157" };
    QTest::newRow("touch actions above 2") << (hexFrame(0x20, "1f03570103") + hexFrame(0x20, "1f035701ff")) << QStringList();
    QTest::newRow("unknown types") << (hexFrame(0x03, "0000000000000000") + hexFrame(0x81, "01") + hexFrame(0x00, ""))
                                   << QStringList();
}

// Radar, doors and angle to the reversing camera (source 400), touches to
// the main program.
void tst_McuAdapter_Orvan22::carData()
{
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, seen);
    QVERIFY(start());
    QCOMPARE(observe(frames), seen);
}

void tst_McuAdapter_Orvan22::shortFrames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("data");

    QTest::newRow("status") << 0x01 << QByteArray("030000000000");
    QTest::newRow("key") << 0x02 << QByteArray("0101");
    QTest::newRow("rear radar") << 0x04 << QByteArray("01020304");
    QTest::newRow("front radar") << 0x05 << QByteArray("01020304");
    QTest::newRow("doors") << 0x06 << QByteArray("f0");
    QTest::newRow("angle") << 0x0A << QByteArray("010e01");
    QTest::newRow("touch") << 0x20 << QByteArray("2301e00101");
}

// Every type with fewer data bytes than it reads is dropped; the whole
// frame acts.
void tst_McuAdapter_Orvan22::shortFrames()
{
    QFETCH(int, type);
    QFETCH(QByteArray, data);
    QVERIFY(start());
    const QByteArray whole = QByteArray::fromHex(data);
    for (int n = 0; n < whole.size(); ++n)
        QCOMPARE(observe(box(quint8(type), whole.left(n))), QStringList());
    QVERIFY(!observe(box(quint8(type), whole)).isEmpty());
}

// What the mode app, the notices, the app state and the settings make the
// unit send, 30 ms apart.
void tst_McuAdapter_Orvan22::toTheBox()
{
    QVERIFY(start());
    QVERIFY(stopReady());
    QStringList expected;

    for (unsigned modeApp : { 2u, 7u, 3u, 4u, 5u, 13u, 612u, 6u, 10u, 1u, 11u })
        emit app()->modeAppChanged(modeApp, 2);
    expected << wire(0x82, "01080000") << wire(0x82, "01080000") << wire(0x82, "01050000") << wire(0x82, "010e0000")
             << wire(0x82, "010e0000") << wire(0x82, "010e0000") << wire(0x82, "02010000");

    auto notify = [this](quint64 code, quint64 value) {
        ZovEvent event(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_NOTIFY);
        event.setParams(code, value);
        m_adapter->zovAppNotify(&event);
    };
    notify(0x5020, 0x1234);     // the low byte of the level
    notify(0x500B, 0);          // both flags clear: nothing
    notify(0x502C, 1);
    notify(0x500B, 1);          // link up: nothing
    notify(0x500B, 0);
    notify(0x500E, 0);          // already off: nothing
    notify(0x502C, 0);
    notify(0x5021, 1);
    expected << wire(0xA0, "0c1e340000") << wire(0x8E, "0100") << wire(0x8E, "0000") << wire(0x8E, "0000");

    m_adapter->zovAppStateChange(0x2003, 0x2000);
    m_adapter->zovAppStateChange(0x1000003, 0x1000000);
    m_adapter->zovAppStateChange(0x3, 0x4000000);
    m_adapter->zovAppStateChange(0x8000003, 0x8000000);
    m_adapter->zovAppStateChange(0x2003, 0x2001);          // two bits at once
    m_adapter->zovAppStateChange(0xb, 0x8);
    expected << wire(0x91, "0501") << wire(0x91, "0500") << wire(0x8E, "0100") << wire(0x8E, "0000")
             << wire(0x8E, "0100");
    notify(0x500E, 0);          // the call flag clears
    m_adapter->zovAppStateChange(0x2000003, 0x2000000);
    m_adapter->zovAppStateChange(0x3, 0x2000000);
    expected << wire(0x8E, "0000") << wire(0x8E, "0100") << wire(0x8E, "0000");

    ZovTest::clearStubLog();
    m_adapter->sendSettingToMcu(1, 1);
    m_adapter->sendSettingToMcu(254, 1);
    m_adapter->sendSettingToMcu(255, 0);
    m_adapter->sendSettingToMcu(7, 1);
    m_adapter->sendKanvioKeyData(23, 3);
    m_adapter->switchSpeeker(true);
    expected << wire(0xA0, "0101000000") << wire(0x91, "1703") << wire(0x8E, "0100");
    QCOMPARE(McuAdapter_Orvan22::makeKanvioProtocol(0x1A0, nullptr, 2).toHex(' '), QByteArray("2e a0 02 00 00 5d"));

    QElapsedTimer clock;
    clock.start();
    QCOMPARE(readLine(expected.size()), expected);
    // Paced: twenty-two frames, twenty-one gaps of 30 ms; a busy machine may
    // hide a few in a late read.
    QVERIFY2(clock.elapsed() >= 450, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(ZovTest::passTimers(100));
    QCOMPARE(drainLine(), QStringList());
    QCOMPARE(trimmedLines(QStringLiteral("Backsight event")),
             QStringList({ camera(401, 0x501D, 1), camera(401, 0x501E, 0) }));
}

// A language change retitles the radio window, the rows and the page.
void tst_McuAdapter_Orvan22::languageChange()
{
    QVERIFY(start());
    ZovTest::clearStubLog();
    MarkingTranslator translator(QStringLiteral("DE "), { "McuAdapter_Orvan22", "QObject" });
    QCoreApplication::installTranslator(&translator);
    TranslateGloabText();
    m_adapter->translateApp();
    QVERIFY(AppTitleFromAppId(612).startsWith(QLatin1String("DE ")));
    QCOMPARE(AppTitleFromAppId(612), AppTitleFromAppId(6));
    QCOMPARE(m_adapter->settingList()->getSetItemText(1), QStringList({ "DE Reversing camera", "DE AfterMarket Camera" }));
    QCOMPARE(m_adapter->settingList()->listModel()->rowCount(), 3);
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 2 ")).size(), 1);
    QCoreApplication::removeTranslator(&translator);
}

// The strip: the radio window and the mode apps with icons; the mode app
// selected first, a second request steps; the choice opens the app.
void tst_McuAdapter_Orvan22::modeStrip()
{
    ModeSelectDialog::setSelectTimeout(400);
    QVERIFY(start());
    app()->modeAppList = { 2, 6, 4, 5, 13 };
    app()->modeApp = 4;
    m_events.clear();
    m_adapter->showModeSelectDialg();
    ModeSelectDialog *dialog = m_adapter->modeSelectDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->modeAppIds(), QList<unsigned>({ 612, 2, 4, 5, 13 }));
    QCOMPARE(dialog->currentRow(), 2);
    m_adapter->showModeSelectDialg();
    QCOMPARE(m_adapter->modeSelectDialog(), dialog);
    QCOMPARE(dialog->currentRow(), 3);
    QTRY_VERIFY(!dialog->isVisible());
    QCOMPARE(m_events.filter(QStringLiteral("app 51001")), QStringList{ "app 51001 401->5 0x0 0x0" });
    // Shown again: the list is kept, the choice by the mode app again.
    m_adapter->showModeSelectDialg();
    QCOMPARE(dialog->currentRow(), 2);
    dialog->setVisible(false);
    QVERIFY(ZovTest::passTimers(600));
    QCOMPARE(m_events.filter(QStringLiteral("app 51001")).size(), 1);
}

// mcu-sim --box 22 answers the second ready frame with its version, prints
// each acknowledgement and what the unit sends, and its named commands
// reach the unit.
void tst_McuAdapter_Orvan22::drivenBySimulator()
{
    const QString port = ZovTest::rootPath(QStringLiteral("/dev/ttyS2"));
    QProcess sim;
    QByteArray simOutput;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { simOutput += sim.readAllStandardOutput(); });
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("22"), QStringLiteral("--ready"), QStringLiteral("2"),
                          QStringLiteral("--link"), port, QStringLiteral("--stay"), QStringLiteral("--delay"),
                          QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains("link: "), 10000);
    QVERIFY(start(false));
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("ORVAN22-SIM V1.0\n"),
                              10000);
    QTRY_VERIFY(!m_adapter->isReadyTimerActive());
    QTRY_VERIFY(simOutput.contains("] ack\n"));
    QCOMPARE(simOutput.count("ok ready\n"), 2);
    QVERIFY2(simOutput.contains("recv type=81 len=1 data=01 check=7C ok ready\n"), simOutput.constData());
    QVERIFY(simOutput.contains("recv type=A0 len=5 data=0100000000 check=59 ok setting item 1 = 0\n"));

    m_keys->takeUntilSentinel();
    app()->calls.clear();
    app()->received.clear();
    ZovTest::clearStubLog();
    sim.write("key vol+\nstatus lights camera\nradar rear 1 2 3 4\ndoors C0\nangle -20\ntap 291 480\n"
              "version SIM-DONE\n");
    QTRY_COMPARE_WITH_TIMEOUT(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), QByteArray("SIM-DONE\n"), 10000);
    QCOMPARE(m_keys->takeUntilSentinel(), click(Qt::Key_VolumeUp));
    QCOMPARE(app()->received.size(), 1);
    QCOMPARE(app()->received.at(0).p1, quint64(0x5004));
    QCOMPARE(trimmedLines(QStringLiteral("Backsight event")),
             QStringList({ camera(400, 0x5019, 0, "bytes=04030201"), camera(400, 0x501A, 3),
                           camera(400, 0x501C, 0, "variant=int:-20") }));
    QStringList touches;
    for (const QString &call : app()->calls) {
        if (call.startsWith(QLatin1String("onRecvMessage ")))
            touches << call.mid(14);
    }
    auto touch = [](const char *data) {
        const QByteArray bytes = QByteArray::fromHex(data);
        return QString::fromLatin1(makeProtocolPackage(0, 19, 35, reinterpret_cast<const quint8 *>(bytes.constData()), 5).toHex());
    };
    QCOMPARE(touches, QStringList({ touch("01012301e0"), touch("03012301e0") }));
    // Each frame acknowledged: the nine sent now and the answered version.
    QTRY_COMPARE(simOutput.count("] ack\n"), 10);

    // What the unit sends, named.
    emit app()->modeAppChanged(612, 2);
    m_adapter->sendKanvioKeyData(21, 1);
    m_adapter->sendKanvioKeyData(24, 2);
    m_adapter->switchSpeeker(true);
    QTRY_VERIFY_WITH_TIMEOUT(simOutput.contains(" ok speaker on\n"), 10000);
    QVERIFY(simOutput.contains("recv type=82 len=4 data=02010000 check=76 ok mode app radio\n"));
    QVERIFY(simOutput.contains(" ok panel key 21 1 (DISP pressed)\n"));
    QVERIFY(simOutput.contains(" ok panel key 24 2 (knob left 2)\n"));
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

ZOV_TEST_MAIN(tst_McuAdapter_Orvan22)
#include "tst_McuAdapter_Orvan22.moc"
