#include "Box55AAFrame.h"
#include "DialogTestScreen.h"
#include "SettingTestRoot.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "KanvioTestSupport.h"
#include "LogCapture.h"
#include "McuTestLine.h"
#include "PtyPair.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovEvent.h"
#include "ZovTestSupport.h"
#include "ZovListView.h"
#include "ZovWindowManager.h"
#include "AppIdDefine.h"
#include "FileSystemService.h"
#include "carsetting/MCUAdapter_Orvan15.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QMetaMethod>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <termios.h>

// The Orvan15 camera and key box (McuType 15) with a pseudo-terminal as the
// box, the settings app (8) and the reversing camera (12) as stubs, the
// disks folders under the root and the tick clock the test's. One scenario
// per process: the adapter and its start time are process-wide.
class tst_MCUAdapter_Orvan15 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void startUp();
    void benchModeAfterRestart();
    void decoding_data();
    void decoding();
    void splitAfterStart_data();
    void splitAfterStart();
    void touches();
    void quietAfterStart();
    void quietAfterStartHighTick();
    void updateAccepted();
    void subImageOffered();
    void requestBeforeOk();
    void cancelForgetsFile();
    void requestWithoutFile();
    void diskRemovedMidUpdate();
    void fileUnderOnePacket();
    void fileShortened_data();
    void fileShortened();
    void pageInSettings();
    void drivenBySimulator();

private:
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    bool start(quint64 tick = 1000);
    // The frames the box got up to a marker queued behind them, in hex.
    QStringList wireFrames();
    // Lines of the stubs and the keys, up to a version frame written behind
    // the box's frames.
    QStringList observe(const QByteArray &frames);
    void quiet(quint64 startTick);
    // A firmware file on a disk slot, bound as its one partition.
    QString putFirmware(DiskDeviceType slot, const char *folder, const char *name, const QByteArray &data);
    // Writes box frames and waits until the adapter logged `line` once more
    // for each of them.
    bool boxSays(const QByteArray &frames, const QString &line, int times = 1);
    bool clickDialog(const char *button);
    QString dialogText() const;
    bool questionShown() const;

    LogCapture m_log;
    PtyPair m_pty;
    MCUAdapter_Orvan15 *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
};

namespace {

using namespace KanvioTest;

QByteArray fromBox(int cmd, int sub, const QByteArray &data = QByteArray())
{
    return Box55AAFrame::makeFromBox(quint8(cmd), quint8(sub), data);
}

QString toBox(int cmd, int sub, const QByteArray &data)
{
    return QString::fromLatin1(
            Box55AAFrame::make(quint8(cmd), quint8(sub), reinterpret_cast<const quint8 *>(data.constData()),
                               data.size())
                    .toHex());
}

QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray data;
    for (int value : values)
        data.append(char(value));
    return data;
}

QByteArray firmware(int size)
{
    QByteArray data;
    for (int i = 0; i < size; ++i)
        data.append(char(i * 7 + 3));
    return data;
}

// The reply to a packet request: d0, index, 128 bytes (0xFF past the end).
QString packet(int d0, int index, const QByteArray &image)
{
    QByteArray block(131, char(0xFF));
    block[0] = char(d0);
    block[1] = char(index >> 8);
    block[2] = char(index & 0xFF);
    const QByteArray part = image.mid(index * 128, 128);
    block.replace(3, part.size(), part);
    return toBox(2, 2, block);
}

QString notice(int source, int code, int value, const QString &extra = QString())
{
    return QStringLiteral("Backsight event 51007 %1 12 %2 %3 %4").arg(source).arg(code).arg(value).arg(extra);
}

} // namespace

void tst_MCUAdapter_Orvan15::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    ZovTest::useTickClock(true);
    QVERIFY(m_pty.isValid());
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    // The page as the user sees it needs the real settings app.
    if (qEnvironmentVariableIsSet("ZOV_TEST_REAL_SETTING")) {
        QVERIFY(DialogTestScreen::setUp());
        QVERIFY(SettingTestRoot::setUp());
        QVERIFY(ZovTest::installBuiltPlugin(QStringLiteral("Setting")));
        QVERIFY(ZovTest::installPlugin(QStringLiteral("ZovSound")));
    } else {
        QVERIFY(ZovTest::installPlugin(QStringLiteral("Setting")));
    }
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Backsight")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
}

void tst_MCUAdapter_Orvan15::cleanupTestCase()
{
    delete m_keys;
    ZovTest::useTickClock(false);
}

bool tst_MCUAdapter_Orvan15::start(quint64 tick)
{
    if (m_adapter)
        return true;
    ZovTest::tickClockMs() = tick;
    m_adapter = qobject_cast<MCUAdapter_Orvan15 *>(MCUAdapter::getAdapterInstance(15));
    return m_adapter && QTest::qWaitFor([] {
        return !logLines(QStringLiteral("Backsight event 51007 401 12 20510 ")).isEmpty();
    }, 5000);
}

QStringList tst_MCUAdapter_Orvan15::wireFrames()
{
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    m_adapter->writeDatas(marker);
    QByteArray got;
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.endsWith(marker);
    }, 5000));
    if (!got.endsWith(marker))
        return { QStringLiteral("marker not seen: ") + QString::fromLatin1(got.toHex()) };
    got.chop(marker.size());
    QStringList frames;
    while (got.size() >= 3) {
        const int size = quint8(got.at(2)) + 4;
        frames << QString::fromLatin1(got.left(size).toHex());
        got.remove(0, size);
    }
    if (!got.isEmpty())
        frames << QStringLiteral("rest ") + QString::fromLatin1(got.toHex());
    return frames;
}

QStringList tst_MCUAdapter_Orvan15::observe(const QByteArray &frames)
{
    m_keys->takeUntilSentinel();
    ZovTest::clearStubLog();
    ZovTest::clearFakeCalls();
    const QByteArray mark = nextVersionMark();
    const QString failed = writeUntilVersion(m_pty, frames + fromBox(0, 2, mark), mark);
    if (!failed.isEmpty())
        return { failed };
    QStringList seen = m_keys->takeUntilSentinel(false);
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.endsWith(QLatin1String(" create")))
            seen << line.trimmed();
    }
    for (const QStringList &call : ZovTest::fakeCalls())
        seen << QStringLiteral("run ") + call.join(QLatin1Char(' '));
    return seen;
}

QString tst_MCUAdapter_Orvan15::putFirmware(DiskDeviceType slot, const char *folder, const char *name,
                                            const QByteArray &data)
{
    const QString partition = QStringLiteral("/mnt/%1/p1/").arg(QLatin1String(folder));
    if (!ZovTest::writeFile(partition + QLatin1String(name), data))
        return QString();
    FileSystemService::BindDiskPartitionPaths(slot, { ZovTest::rootPath(partition) });
    return ZovTest::rootPath(partition + QLatin1String(name));
}

bool tst_MCUAdapter_Orvan15::boxSays(const QByteArray &frames, const QString &line, int times)
{
    auto count = [&line] {
        int n = 0;
        for (const QString &logged : LogCapture::lines())
            n += logged.contains(line) ? 1 : 0;
        return n;
    };
    const int before = count();
    return m_pty.write(frames) && QTest::qWaitFor([&] { return count() >= before + times; }, 5000);
}

bool tst_MCUAdapter_Orvan15::clickDialog(const char *button)
{
    UpdateDialog *dialog = m_adapter->updateDialog();
    auto *push = dialog ? dialog->findChild<QPushButton *>(QLatin1String(button)) : nullptr;
    if (!push || push->isHidden())
        return false;
    push->click();
    return true;
}

QString tst_MCUAdapter_Orvan15::dialogText() const
{
    UpdateDialog *dialog = m_adapter->updateDialog();
    auto *label = dialog ? dialog->findChild<QLabel *>(QStringLiteral("txtContent")) : nullptr;
    return label ? label->text() : QStringLiteral("no dialog");
}

bool tst_MCUAdapter_Orvan15::questionShown() const
{
    UpdateDialog *dialog = m_adapter->updateDialog();
    auto *ok = dialog ? dialog->findChild<QPushButton *>(QStringLiteral("btnOk")) : nullptr;
    return dialog && dialog->isVisible() && ok && !ok->isHidden()
            && dialogText() == QLatin1String("Find MCU upgrade file, will update MCU?");
}

// 115200 8N1; the ready frame first, then items 1, 2 and 3 to the box and
// 5 and 6 to the camera, Bench Mode not sent; the page with six rows.
void tst_MCUAdapter_Orvan15::startUp()
{
    QVERIFY(start());
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan15 15")));
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));

    QCOMPARE(wireFrames(), QStringList({ "aa550300000102", toBox(1, 0, bytes({ 1 })), toBox(1, 1, bytes({ 1 })),
                                         toBox(1, 8, bytes({ 0 })) }));
    QCOMPARE(logLines(QStringLiteral("Backsight event 51007")),
             QStringList({ notice(401, 0x501D, 1), notice(401, 0x501E, 1) }));
    QCOMPARE(logLines(QStringLiteral("Setting event 51015 401 8 1 ")).size(), 1);

    CarSettingList *list = m_adapter->settingList();
    QCOMPARE(list->pageTitle(), QStringLiteral("Car Setting"));
    QCOMPARE(list->pageLayout()->contentsMargins(), QMargins(25, 10, 20, 10));
    QStringList rows;
    for (int id : list->itemList())
        rows << m_adapter->getSetItemText(id).join(QStringLiteral(" | "));
    QCOMPARE(rows, QStringList({ "Camera In Use | OE Camera", "Reverse Condition | Reverse State",
                                 "Porsche Diamond Key | NULL", "Bench Mode | Off", "Reverse Radar | On",
                                 "Reverse Track | On" }));
    QCOMPARE(m_adapter->getSetItemDefValueIndex(7), -1);

    // A picked value goes to the box at once.
    m_adapter->sendSettingToMcu(4, 1);
    m_adapter->sendSettingToMcu(5, 0);
    QCOMPARE(wireFrames(), QStringList({ toBox(1, 7, bytes({ 1 })) }));
    QCOMPARE(logLines(QStringLiteral("Backsight event 51007")).last(), notice(401, 0x501D, 0));
    m_adapter->showApp(513);
    m_adapter->showApp(514);
    QCOMPARE(wireFrames(), QStringList({ toBox(0, 1, bytes({ 1 })) }));

    const QMetaObject *meta = m_adapter->metaObject();
    QStringList slotNames;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
        slotNames << QString::fromLatin1(meta->method(i).methodSignature());
    QCOMPARE(slotNames, QStringList({ "onLongPressTimeout()", "onItemListViewClicked(QModelIndex)",
                                  "onDiskStatusChange(int,int)", "onStartUpdateMCU()" }));
    QVERIFY(QObject::disconnect(list->listView(), SIGNAL(clicked(QModelIndex)), m_adapter,
                                SLOT(onItemListViewClicked(QModelIndex))));
}

// Bench Mode stored On is Off after a start and not sent; the other stored
// values go out.
void tst_MCUAdapter_Orvan15::benchModeAfterRestart()
{
    const QString path = FileSystemService::GetUserDataAbsolutePath(QStringLiteral("carsetting.ini"));
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile store(path);
    QVERIFY(store.open(QIODevice::WriteOnly));
    store.write("SetItem1=2\nSetItem4=1\nSetItem5=0\n");
    store.close();
    QVERIFY(start());
    QCOMPARE(wireFrames(), QStringList({ "aa5503000001" "02", toBox(1, 0, bytes({ 2 })), toBox(1, 1, bytes({ 1 })),
                                         toBox(1, 8, bytes({ 0 })) }));
    QCOMPARE(logLines(QStringLiteral("Backsight event 51007")),
             QStringList({ notice(401, 0x501D, 0), notice(401, 0x501E, 1) }));
    QCOMPARE(m_adapter->settingList()->getSetItemValueIndex(4), 0);
    QCOMPARE(m_adapter->getSetItemText(4), QStringList({ "Bench Mode", "Off" }));
    QCOMPARE(m_adapter->getSetItemText(1), QStringList({ "Camera In Use", "AfterMarket Camera" }));
}

void tst_MCUAdapter_Orvan15::decoding_data()
{
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<QStringList>("seen");

    const struct {
        int sub, number, key;
    } keys[] = {
        { 1, 1, Qt::Key_Left }, { 1, 7, Qt::Key_Left }, { 1, 2, Qt::Key_Right }, { 1, 8, Qt::Key_Right },
        { 1, 3, Qt::Key_Enter }, { 1, 4, Qt::Key_Back }, { 1, 5, Qt::Key_Up }, { 1, 6, Qt::Key_Down },
        { 1, 9, Qt::Key_MediaPrevious }, { 1, 10, Qt::Key_MediaNext }, { 1, 11, Qt::Key_Call },
        { 1, 12, Qt::Key_Hangup }, { 3, 1, Qt::Key_VoiceDial }, { 3, 2, Qt::Key_Call }, { 3, 4, Qt::Key_Home },
    };
    for (const auto &row : keys)
        QTest::addRow("key %d/%d", row.sub, row.number) << fromBox(1, row.sub, bytes({ row.number })) << click(row.key);
    QTest::newRow("key 13") << fromBox(1, 1, bytes({ 13 })) << QStringList();
    QTest::newRow("key 0") << fromBox(1, 1, bytes({ 0 })) << QStringList();
    QTest::newRow("sub 3 key 3") << fromBox(1, 3, bytes({ 3 })) << QStringList();
    QTest::newRow("sub 3 key 5") << fromBox(1, 3, bytes({ 5 })) << QStringList();

    QTest::newRow("radar") << fromBox(0, 3, bytes({ 1, 2, 3, 4, 5, 6, 7, 0xFF }))
                           << QStringList{ notice(400, 0x5017, 0, " bytes=0102030405060000").trimmed() };
    QTest::newRow("radar with more bytes") << fromBox(0, 3, bytes({ 0, 6, 0, 6, 0, 6, 0, 6, 9 }))
                                           << QStringList{ notice(400, 0x5017, 0, " bytes=0006000600060006").trimmed() };
    QTest::newRow("radar too short") << fromBox(0, 3, bytes({ 1, 2, 3, 4 })) << QStringList();
    QTest::newRow("steering left") << fromBox(0, 4, bytes({ 1, 255 }))
                                   << QStringList{ notice(400, 0x501C, 0, " variant=int:-40").trimmed() };
    QTest::newRow("steering right") << fromBox(0, 4, bytes({ 2, 128 }))
                                    << QStringList{ notice(400, 0x501C, 0, " variant=int:20").trimmed() };
    QTest::newRow("steering straight") << fromBox(0, 4, bytes({ 0, 200 }))
                                       << QStringList{ notice(400, 0x501C, 0).trimmed() };
    QTest::newRow("steering without d1") << fromBox(0, 4, bytes({ 1 })) << QStringList();
    QTest::newRow("box state") << fromBox(0, 1, bytes({ 1 })) << QStringList();
    QTest::newRow("unknown command") << fromBox(5, 1, bytes({ 1, 2 })) << QStringList();
    QTest::newRow("unknown sub") << fromBox(1, 9, bytes({ 1 })) << QStringList();
    QByteArray badXor = fromBox(1, 1, bytes({ 3 }));
    badXor[badXor.size() - 1] = char(badXor.at(badXor.size() - 1) ^ 0x40);
    QTest::newRow("bad XOR") << badXor << QStringList();
    QTest::newRow("LEN 1") << bytes({ 0x55, 0xAA, 0x01, 0x01, 0x00, 0x00 }) << QStringList();
    QTest::newRow("two frames, garbage between")
            << fromBox(1, 1, bytes({ 5 })) + bytes({ 0x55, 0x00, 0xAA }) + fromBox(1, 3, bytes({ 4 }))
            << click(Qt::Key_Up) + click(Qt::Key_Home);
}

// Frames from the line, as the user sees them: keys, notices to the camera
// (source 400), nothing run.
void tst_MCUAdapter_Orvan15::decoding()
{
    QFETCH(QByteArray, frames);
    QFETCH(QStringList, seen);
    QVERIFY(start());
    QCOMPARE(observe(frames), seen);
}

void tst_MCUAdapter_Orvan15::splitAfterStart_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QStringList>("seen");

    const QByteArray up = fromBox(1, 1, bytes({ 5 }));
    QByteArray badXor = fromBox(1, 1, bytes({ 3 }));
    badXor[badXor.size() - 1] = char(badXor.at(badXor.size() - 1) ^ 0x40);
    QTest::newRow("noise before") << bytes({ 1, 0xAA, 3, 0x55, 5, 0x55 }) << up.mid(1) << click(Qt::Key_Up);
    QTest::newRow("damaged frame before") << badXor + up.left(1) << up.mid(1) << click(Qt::Key_Up);
}

// A read that ends on the first start byte of a frame: the frame is taken
// once the rest comes in the next read, once.
void tst_MCUAdapter_Orvan15::splitAfterStart()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QStringList, seen);
    QVERIFY(start());
    // The first piece behind a version frame: handled before the second is written.
    const QByteArray mark = nextVersionMark();
    QCOMPARE(writeUntilVersion(m_pty, fromBox(0, 2, mark) + first, mark), QString());
    QCOMPARE(observe(second), seen);
}

// Press and release scaled to the window; other states ignored; repeated
// presses injected again.
void tst_MCUAdapter_Orvan15::touches()
{
    // The screen of this run (ZOV_TEST_SCREEN), before the box scales to it.
    QVERIFY(DialogTestScreen::setUp());
    QVERIFY(start());
    ZovTest::injectedTouches();
    QVERIFY(m_pty.write(fromBox(1, 2, bytes({ 0x80, 0x80, 1 })) + fromBox(1, 2, bytes({ 0x80, 0x80, 2 }))
                        + fromBox(1, 2, bytes({ 0x90, 0x40, 1 })) + fromBox(1, 2, bytes({ 0xFF, 0xFF, 0 }))));
    QStringList records;
    QTRY_COMPARE((records += ZovTest::injectedTouches()).size(), 3);
    QCOMPARE(ZovApplication::getAppWindowSize(), QSize(800, 480));
    QCOMPARE(records, QStringList({ "press 401 240", "press 451 120", "release" }));

    // A version text with quotes is written as it came; no program runs.
    const QByteArray version = "V1.2 'a' \"b\" $(reboot); `x`";
    ZovTest::clearFakeCalls();
    QVERIFY(m_pty.write(fromBox(0, 2, version)));
    QTRY_COMPARE(ZovTest::readFile(QStringLiteral("/tmp/mcu_version")), version + '\n');
    QCOMPARE(ZovTest::fakeCalls(), QList<QStringList>());
}

// No question before 30 s after the start, the question after; nothing on
// the wire either way.
void tst_MCUAdapter_Orvan15::quiet(quint64 startTick)
{
    QVERIFY(start(startTick));
    wireFrames();
    QVERIFY(!putFirmware(DISK_TYPE_SDISK, "sdisk", "McuAppUpdate.img", firmware(300)).isEmpty());
    for (quint64 after : { 0, 29000, 29999 }) {
        ZovTest::tickClockMs() = startTick + after;
        emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
        QVERIFY2(!m_adapter->updateDialog(), qPrintable(QString::number(after)));
    }
    ZovTest::tickClockMs() = startTick + 30000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 2);
    QVERIFY(!m_adapter->updateDialog());
    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    QVERIFY(questionShown());
    QCOMPARE(wireFrames(), QStringList());
}

void tst_MCUAdapter_Orvan15::quietAfterStart()
{
    quiet(1000);
}

void tst_MCUAdapter_Orvan15::quietAfterStartHighTick()
{
    quiet((quint64(1) << 31) + 1000);
}

// Disk mounted: the question; OK: the offer; the box's request answered
// and every packet served byte for byte, the last one padded, closing the
// update. The USB disk's file wins over the SD card's.
void tst_MCUAdapter_Orvan15::updateAccepted()
{
    QVERIFY(start());
    wireFrames();
    const QByteArray image = firmware(300);
    putFirmware(DISK_TYPE_SDISK, "sdisk", "McuAppUpdate.img", firmware(1000));
    const QString usb = putFirmware(DISK_TYPE_UDISK, "udisk", "McuAppUpdate.img", image);
    ZovTest::tickClockMs() += 31000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QVERIFY(questionShown());
    QCOMPARE(m_adapter->updatePath(), usb);
    QVERIFY(LogCapture::anyContains(QStringLiteral("find update file: \"") + usb + QLatin1Char('"')));
    QCOMPARE(wireFrames(), QStringList());

    QVERIFY(clickDialog("btnOk"));
    QVERIFY(LogCapture::anyContains(QStringLiteral("onStartUpdateMCU: \"") + usb + QLatin1Char('"')));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 0, bytes({ 0 })) }));

    QVERIFY(boxSays(fromBox(2, 1, bytes({ 0 })), QStringLiteral("recv mcu update request:")));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 1, bytes({ 0 })) }));
    auto *bar = m_adapter->updateDialog()->findChild<QProgressBar *>();
    QVERIFY(bar);
    QCOMPARE(bar->value(), 0);
    QVERIFY(m_adapter->updateDialog()->isVisible());

    for (int index : { 0, 1 }) {
        QVERIFY(boxSays(fromBox(2, 2, bytes({ 0x5A, 0, index })), QStringLiteral("recv update index:")));
        QCOMPARE(wireFrames(), QStringList({ packet(0x5A, index, image) }));
        QCOMPARE(bar->value(), index * 50);
    }
    QPointer<UpdateDialog> dialog = m_adapter->updateDialog();
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 0x5A, 0, 2 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList({ packet(0x5A, 2, image) }));
    QVERIFY(!m_adapter->updateDialog());
    QVERIFY(m_adapter->updatePath().isEmpty());
    QTRY_VERIFY(dialog.isNull());
    // Served no more.
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 0x5A, 0, 1 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList());
}

// A disk with the sub image only: it is asked for and offered as type 1,
// then served to the box.
void tst_MCUAdapter_Orvan15::subImageOffered()
{
    QVERIFY(start());
    wireFrames();
    const QByteArray image = firmware(200);
    const QString path = putFirmware(DISK_TYPE_UDISK, "udisk", "McuSubUpdate.img", image);
    ZovTest::tickClockMs() += 31000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QVERIFY(questionShown());
    QCOMPARE(m_adapter->updatePath(), path);
    QCOMPARE(wireFrames(), QStringList());
    QVERIFY(clickDialog("btnOk"));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 0, bytes({ 1 })) }));
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 1 })) + fromBox(2, 2, bytes({ 1, 0, 1 })),
                    QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 1, bytes({ 1 })), packet(1, 1, image) }));
}

// A box request that no OK covers opens the question and waits for it; no
// packet is served meanwhile.
void tst_MCUAdapter_Orvan15::requestBeforeOk()
{
    QVERIFY(start());
    wireFrames();
    const QByteArray image = firmware(200);
    putFirmware(DISK_TYPE_SDISK, "sdisk", "McuSubUpdate.img", image);
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 1 })) + fromBox(2, 2, bytes({ 1, 0, 0 })), QStringLiteral("recv update index:")));
    QVERIFY(questionShown());
    QCOMPARE(wireFrames(), QStringList());
    QVERIFY(clickDialog("btnOk"));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 1, bytes({ 1 })) }));
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 1, 0, 1 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList({ packet(1, 1, image) }));
    QVERIFY(!m_adapter->updateDialog());
}

// Cancel forgets the file and sends nothing; the box asking later opens the
// question again.
void tst_MCUAdapter_Orvan15::cancelForgetsFile()
{
    QVERIFY(start());
    wireFrames();
    putFirmware(DISK_TYPE_UDISK2, "udisk2", "McuAppUpdate.img", firmware(400));
    ZovTest::tickClockMs() += 40000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK2, 1);
    QVERIFY(questionShown());
    QVERIFY(clickDialog("btnCancel"));
    QVERIFY(m_adapter->updatePath().isEmpty());
    QVERIFY(!m_adapter->updateDialog()->isVisible());
    QCOMPARE(wireFrames(), QStringList());
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 0 })), QStringLiteral("recv mcu update request:")));
    QTRY_VERIFY(questionShown());
    QCOMPARE(wireFrames(), QStringList());
}

// After OK, a request the disk has no file for: the read failure shown, no
// reply.
void tst_MCUAdapter_Orvan15::requestWithoutFile()
{
    QVERIFY(start());
    wireFrames();
    putFirmware(DISK_TYPE_SDISK, "sdisk", "McuAppUpdate.img", firmware(300));
    ZovTest::tickClockMs() += 31000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    QVERIFY(clickDialog("btnOk"));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 0, bytes({ 0 })) }));
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 1 })), QStringLiteral("recv mcu update request:")));
    QTRY_COMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QCOMPARE(wireFrames(), QStringList());
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 7 })), QStringLiteral("recv mcu update request: 7")));
    QCOMPARE(wireFrames(), QStringList());
}

// The disk taken away mid-update: the failure shown, no further packet.
void tst_MCUAdapter_Orvan15::diskRemovedMidUpdate()
{
    QVERIFY(start());
    wireFrames();
    const QByteArray image = firmware(1000);
    const QString path = putFirmware(DISK_TYPE_UDISK, "udisk", "McuAppUpdate.img", image);
    ZovTest::tickClockMs() += 31000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QVERIFY(clickDialog("btnOk"));
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 0 })) + fromBox(2, 2, bytes({ 0, 0, 3 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 0, bytes({ 0 })), toBox(2, 1, bytes({ 0 })), packet(0, 3, image) }));

    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 0);
    QVERIFY(m_adapter->updateDialog()->isVisible());   // the file is still there
    QVERIFY(QFile::remove(path));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, {});
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 0);
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 0, 0, 4 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList());

    // The disk back with the file: asked for again; once the user says OK
    // the box is offered the update and its requests are served.
    putFirmware(DISK_TYPE_UDISK, "udisk", "McuAppUpdate.img", image);
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QVERIFY(questionShown());
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 0, 0, 4 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList());
    QVERIFY(clickDialog("btnOk"));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 0, bytes({ 0 })) }));
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 0, 0, 4 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList({ packet(0, 4, image) }));
}

// A file under 128 bytes: one padded packet, 100 per cent, the end.
void tst_MCUAdapter_Orvan15::fileUnderOnePacket()
{
    QVERIFY(start());
    wireFrames();
    const QByteArray image = firmware(50);
    putFirmware(DISK_TYPE_SDISK, "sdisk", "McuAppUpdate.img", image);
    ZovTest::tickClockMs() += 31000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_SDISK, 1);
    QVERIFY(clickDialog("btnOk"));
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 0 })), QStringLiteral("recv mcu update request:")));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 0, bytes({ 0 })), toBox(2, 1, bytes({ 0 })) }));
    auto *bar = m_adapter->updateDialog()->findChild<QProgressBar *>();
    QList<int> shown;
    connect(bar, &QProgressBar::valueChanged, this, [&shown](int value) { shown << value; });
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 0, 0, 0 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList({ packet(0, 0, image) }));
    QCOMPARE(shown, QList<int>({ 100 }));
    QVERIFY(!m_adapter->updateDialog());
}

void tst_MCUAdapter_Orvan15::fileShortened_data()
{
    QTest::addColumn<int>("size");      // the file when the box asks for the update
    QTest::addColumn<int>("cutTo");     // its size afterwards
    QTest::addColumn<int>("index");     // the packet asked then
    QTest::addColumn<bool>("sent");

    // Packet 0 read first: QFile reads ahead 16 KiB, so the packets asked
    // afterwards lie past what it holds and come from the disk.
    QTest::newRow("cut inside the packet") << 40000 << 20000 << 156 << false;
    QTest::newRow("cut before the packet") << 40000 << 20000 << 200 << false;
    QTest::newRow("short last packet, file whole") << 40000 << 40000 << 312 << true;
}

// The file gets shorter on its disk after it was opened for the box: a
// packet it no longer holds in full is a read failure shown in the dialog,
// never 0xFF sent as firmware, and the update does not end as a success.
// Each row on a disk folder of its own, so that the box's request opens the
// question again.
void tst_MCUAdapter_Orvan15::fileShortened()
{
    QFETCH(int, size);
    QFETCH(int, cutTo);
    QFETCH(int, index);
    QFETCH(bool, sent);
    QVERIFY(start());
    wireFrames();
    static int row = 0;
    const QByteArray folder = "cut" + QByteArray::number(++row);
    const QByteArray image = firmware(size);
    const QString path = putFirmware(DISK_TYPE_UDISK, folder.constData(), "McuAppUpdate.img", image);
    QVERIFY(!path.isEmpty());
    QVERIFY(boxSays(fromBox(2, 1, bytes({ 0 })), QStringLiteral("recv mcu update request:")));
    QVERIFY(questionShown());
    QVERIFY(clickDialog("btnOk"));
    QVERIFY(boxSays(fromBox(2, 2, bytes({ 0, 0, 0 })), QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList({ toBox(2, 1, bytes({ 0 })), packet(0, 0, image) }));

    if (cutTo < size)
        QVERIFY(QFile::resize(path, cutTo));
    QPointer<UpdateDialog> dialog = m_adapter->updateDialog();
    LogCapture::clear();
    const QByteArray request = fromBox(2, 2, bytes({ 0, index >> 8, index & 0xFF }));
    QVERIFY(boxSays(request, QStringLiteral("recv update index:")));
    if (sent) {
        QCOMPARE(wireFrames(), QStringList({ packet(0, index, image) }));
        QVERIFY(!m_adapter->updateDialog());
        QTRY_VERIFY(dialog.isNull());
        return;
    }
    QCOMPARE(wireFrames(), QStringList());
    QCOMPARE(m_adapter->updateDialog(), dialog.data());
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
    const int offset = index * 128;
    QVERIFY(LogCapture::anyContains(QStringLiteral("update file changed: \"%1\" read %2 bytes of 128 at %3")
                                            .arg(path).arg(qMax(0, cutTo - offset)).arg(offset)));
    // Asked again: still nothing.
    QVERIFY(boxSays(request, QStringLiteral("recv update index:")));
    QCOMPARE(wireFrames(), QStringList());
    QCOMPARE(dialogText(), QStringLiteral("Read upgrade file failed!"));
}

// The "Car Setting" page in the real settings app, with a screenshot
// (ZOV_SHOT_DIR).
void tst_MCUAdapter_Orvan15::pageInSettings()
{
    if (!qEnvironmentVariableIsSet("ZOV_TEST_REAL_SETTING"))
        QSKIP("run with the real settings app (ZOV_TEST_REAL_SETTING)");
    QVERIFY(start());
    ZovMainWindow *window = nullptr;
    QListView *pages = nullptr;
    QTRY_VERIFY([&] {
        ZovPlugin *plugin = app()->getPlugin(APP_ID_SETTING);
        window = plugin ? plugin->getMainWindow() : nullptr;
        pages = window ? window->findChild<QListView *>(QStringLiteral("setItemListView")) : nullptr;
        return pages != nullptr;
    }());
    int row = -1;
    QTRY_VERIFY([&] {
        for (int i = 0; i < pages->model()->rowCount(); ++i) {
            if (pages->model()->index(i, 0).data().toString() == QLatin1String("Car Setting"))
                row = i;
        }
        return row >= 0;
    }());
    window->setVisible(true);
    emit pages->clicked(pages->model()->index(row, 0));
    QListView *view = m_adapter->settingList()->listView();
    QTRY_VERIFY(view->isVisible());
    QCOMPARE(view->model()->rowCount(), 6);
    QCOMPARE(view->model()->index(3, 1).data().toString(), QStringLiteral("Off"));
    DialogTestScreen::shot(ZovWindowManager::instance(), QStringLiteral("orvan15-car-setting-page"));
}

// mcu-sim --box 15 plays the box: the ready frame it prints, a key, and the
// whole update from the box's side after the user's OK, the image it got
// the file and its padding.
void tst_MCUAdapter_Orvan15::drivenBySimulator()
{
    const QString out = ZovTest::rootPath(QStringLiteral("/tmp/box-image.bin"));
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("15"), QStringLiteral("--update-out"), out,
                          QStringLiteral("--link"), ZovTest::rootPath(QStringLiteral("/dev/ttyS2")),
                          QStringLiteral("--stay"), QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    QVERIFY(QTest::qWaitFor([&] { return output.contains("link: "); }, 10000));
    QVERIFY(start());
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ok ready"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("ok setting diamond key = 0"), 10000);
    m_keys->takeUntilSentinel();
    sim.write("key home\n");
    QTRY_COMPARE_WITH_TIMEOUT(m_keys->entries.size(), 2, 10000);
    QCOMPARE(m_keys->takeUntilSentinel(false), click(Qt::Key_Home));

    const QByteArray image = firmware(1000);
    putFirmware(DISK_TYPE_UDISK, "udisk", "McuAppUpdate.img", image);
    ZovTest::tickClockMs() += 31000;
    emit app()->diskDeviceStatusChange(DISK_TYPE_UDISK, 1);
    QVERIFY(questionShown());
    QVERIFY(ZovTest::passTimers(200));
    QVERIFY(!output.contains("update offer"));
    QVERIFY(clickDialog("btnOk"));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("update: image written, 8 packets"), 20000);
    QCOMPARE(output.count("ok update packet "), 8);
    QFile got(out);
    QVERIFY(got.open(QIODevice::ReadOnly));
    QCOMPARE(got.readAll().toHex(), (image + QByteArray(24, char(0xFF))).toHex());
    // The box's request past the end is not served; nothing shows.
    QVERIFY(!m_adapter->updateDialog() || !m_adapter->updateDialog()->isVisible());
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens
    // it; the unit's "/tmp".
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray())
            || !QDir().mkpath(ZovTest::rootPath(QStringLiteral("/tmp"))))
        return 1;
    TestHostApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_MCUAdapter_Orvan15 tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_MCUAdapter_Orvan15.moc"
