/*
 * Runs the window manager in this process and watches what a switch leaves behind: the lines a
 * second process logs, the time show() takes, and the image files written. startPeer() launches
 * that process and returns once it is ready, and blocks() reads its log. Snapshot files have to
 * exist before the window they belong to is shown, because they decide how long the switch waits.
 * Tests branch on effectOff(), and cleanup() removes windows, process and snapshots so that the
 * next test starts afresh.
 */
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QRegularExpression>
#include <QTest>

#include <QPainter>
#include <QProcess>
#include <QSharedMemory>

namespace {

// Top half red, bottom half blue.
class TwoColourWidget : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width(), height() / 2, QColor(255, 0, 0));
        // Takes the remaining rows, so an odd height leaves no gap: 5 rows split into 2 red and 3
        // blue.
        painter.fillRect(0, height() / 2, width(), height() - height() / 2, QColor(0, 0, 255));
    }
};

// Reads four bytes, lowest first, whatever the byte order of the host. The cast to quint8 comes
// first because a signed char of 0xFF would otherwise widen to 0xFFFFFFFF and spoil the upper
// bytes. The caller must make sure that offset + 3 lies inside the array.
quint32 le32(const QByteArray &bytes, int offset)
{
    return quint32(quint8(bytes[offset])) | quint32(quint8(bytes[offset + 1])) << 8
            | quint32(quint8(bytes[offset + 2])) << 16 | quint32(quint8(bytes[offset + 3])) << 24;
}

} // namespace

// The window-switch effect hand-off as the outside effect process sees it
// (played by zov-effect-peer), the snapshot wait, the switch that turns it
// off, and the snapshot and screenshot writers. Also run with
// "DisableWindowEffect" set to several values.
class tst_ZovWindowEffect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void pushAndPopWriteBlocksInOrder();
    void waitShortWithoutSnapshotLongWithOne();
    void peerDyingWithLockDoesNotFreeze();
    void saveWidgetWritesTopRowFirst();
    void saveScreenShot();

private:
    static bool effectOff() { return qgetenv("ZOV_TEST_EXPECT_EFFECT_OFF") == "1"; }
    TestWindow *window(unsigned appId);
    bool startPeer(const QStringList &extra = QStringList());
    QStringList blocks() const;
    qint64 timeShow(TestWindow *w);

    // Guarded pointers, so a window that is already gone is not deleted again in cleanup().
    QList<QPointer<TestWindow>> m_windows;
    QProcess m_peer;
    QString m_record;
};

TestWindow *tst_ZovWindowEffect::window(unsigned appId)
{
    auto *w = new TestWindow(appId);
    m_windows << w;
    return w;
}

bool tst_ZovWindowEffect::startPeer(const QStringList &extra)
{
    m_record = QDir::temp().filePath(QStringLiteral("effect-peer.log"));
    // A log left by an earlier peer already begins with "ready" and would end the wait below
    // before the new peer is up.
    QFile::remove(m_record);
    m_peer.setProcessChannelMode(QProcess::ForwardedChannels);
    ZovTest::setProgram(m_peer, ZovTest::binPath("/zov-effect-peer"), QStringList { m_record } + extra);
    m_peer.start();
    if (!m_peer.waitForStarted(10000))
        return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        // Opened anew in each round, since the peer creates and fills the file in its own time. A
        // missing file or an incomplete first line just means another round, up to ten seconds.
        QFile file(m_record);
        if (file.open(QIODevice::ReadOnly) && file.readLine().trimmed() == "ready")
            return true;
        QTest::qWait(10);
    }
    return false;
}

QStringList tst_ZovWindowEffect::blocks() const
{
    QFile file(m_record);
    // An unreadable log counts as no blocks, so a QTRY_COMPARE on the result simply tries again.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
    lines.removeAll(QStringLiteral("ready"));
    return lines;
}

// Measures the switch itself, because show() does not return until its wait is over.
qint64 tst_ZovWindowEffect::timeShow(TestWindow *w)
{
    QElapsedTimer clock;
    clock.start();
    w->show();
    return clock.elapsed();
}

void tst_ZovWindowEffect::initTestCase()
{
    // Must be registered before instance() is called. Qt Test also fails the function if the
    // announced message never comes, so this checks that it is printed.
    if (effectOff())
        QTest::ignoreMessage(QtDebugMsg, "WindowEffect is disable!");
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    QVERIFY(QTest::qWaitForWindowExposed(manager));

    // A second handle on the same key can attach only if the segment exists, which must be so
    // exactly when the effect is on. Before the first switch it holds only zeros.
    QSharedMemory probe(ZovIpcKey(QStringLiteral("EffectShareMemory")));
    QCOMPARE(probe.attach(QSharedMemory::ReadOnly), !effectOff());
    if (probe.isAttached()) {
        QCOMPARE(probe.size(), 16);
        QCOMPARE(QByteArray(static_cast<const char *>(probe.constData()), 16), QByteArray(16, '\0'));
    }
}

void tst_ZovWindowEffect::cleanup()
{
    // The peer goes first, since hiding the windows below can start another hand-off.
    if (m_peer.state() != QProcess::NotRunning) {
        m_peer.kill();
        m_peer.waitForFinished(10000);
    }
    for (const QPointer<TestWindow> &w : qAsConst(m_windows)) {
        if (w)
            w->hide();
        delete w.data();
    }
    m_windows.clear();
    QDir tmp(ZovTest::rootPath(QStringLiteral("/tmp")));
    // A leftover snapshot would give a later window with the same id the long wait.
    for (const QString &name : tmp.entryList({ QStringLiteral("app-*.bmp") }, QDir::Files))
        QFile::remove(tmp.filePath(name));
}

void tst_ZovWindowEffect::pushAndPopWriteBlocksInOrder()
{
    if (effectOff())
        QSKIP("no hand-off while the effect is off");
    // Snapshots make each hand-off long enough for the peer to take the lock.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/app-2.bmp"), "x"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/app-6.bmp"), "x"));
    QVERIFY(startPeer());

    TestWindow *music = window(2);
    TestWindow *radio = window(6);
    music->show();
    radio->show();
    radio->hide();
    // One line per call: 1 for a show or 2 for a hide, the app left, the app entered, and a number
    // rising from 0. The app left is 0 in the first line because no window was in front.
    QTRY_COMPARE(blocks(), QStringList({ "1 0 2 0", "1 2 6 1", "2 6 2 2" }));
    QCOMPARE(ZovWindowManager::getCurMainWindow(), music);

    // A window without the effect hands nothing over.
    radio->enableWindowEffect(false);
    radio->show();
    radio->hide();
    QTest::qWait(200);
    QCOMPARE(blocks().size(), 3);
}

void tst_ZovWindowEffect::waitShortWithoutSnapshotLongWithOne()
{
    TestWindow *plain = window(7);
    if (!effectOff())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Waite Event Ticks \\d+$")));
    QVERIFY(timeShow(plain) < 500);

    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/app-8.bmp"), "x"));
    TestWindow *snapshot = window(8);
    bool effectingDuringWait = false;
    // show() blocks this function, so the state during the wait can be seen only from a timer that
    // the wait itself lets run.
    QTimer::singleShot(100, this, [&] { effectingDuringWait = ZovWindowManager::isWindowEffecting(); });
    if (!effectOff())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Waite Event Ticks \\d+$")));
    const qint64 elapsed = timeShow(snapshot);
    if (effectOff()) {
        QVERIFY(elapsed < 500);
        QTRY_VERIFY(!ZovWindowManager::isWindowEffecting());
        // Here show() returns early, so the 100 ms timer may still be pending. It has to fire
        // before its result is checked and before the local variable it writes to is gone.
        QTest::qWait(150);
        QVERIFY(!effectingDuringWait);
    } else {
        // The wait counts whole milliseconds of its own clock: 700 of them
        // may be a little over 699 real ones.
        QVERIFY2(elapsed >= 699, QByteArray::number(elapsed));
        QVERIFY(effectingDuringWait);   // input is dropped meanwhile
    }
    QVERIFY(!ZovWindowManager::isWindowEffecting());
}

void tst_ZovWindowEffect::peerDyingWithLockDoesNotFreeze()
{
    if (effectOff())
        QSKIP("no hand-off while the effect is off");
    ZOV_SKIP_UNDER_EMULATOR("qemu-user has no robust futex list, a dead holder is never reported");
    QVERIFY(ZovTest::writeFile(QStringLiteral("/tmp/app-9.bmp"), "x"));
    QVERIFY(startPeer({ QStringLiteral("--die-holding"), QStringLiteral("1500") }));

    QTest::ignoreMessage(QtWarningMsg, "ZovShareLock: previous holder died, taking the lock over");
    TestWindow *first = window(9);
    QElapsedTimer clock;
    clock.start();
    first->show();   // returns once the peer is gone
    const qint64 elapsed = clock.elapsed();
    // The lower bound proves that show() did block on the lock, with 100 ms of tolerance below the
    // 1500 given to the peer.
    QVERIFY2(elapsed >= 1400 && elapsed < 10000, QByteArray::number(elapsed));   // waited for it, then went on
    QCOMPARE(blocks().size(), 1);
    QVERIFY(m_peer.waitForFinished(10000));
    QCOMPARE(m_peer.exitCode(), 9);

    // The lock is the window manager's again: further switches run on.
    TestWindow *second = window(10);
    QVERIFY(timeShow(second) < 500);
    second->hide();
    QCOMPARE(ZovWindowManager::getCurMainWindow(), first);
    QVERIFY(!ZovWindowManager::isWindowEffecting());
}

void tst_ZovWindowEffect::saveWidgetWritesTopRowFirst()
{
    TwoColourWidget widget;
    widget.resize(800, 480);
    ZovWindowManager::saveWidget(&widget, 12);
    const QString path = ZovTest::rootPath(QStringLiteral("/tmp/app-12.bmp"));
    // With the effect off, saveWidget() must not write a file at all.
    if (effectOff()) {
        QVERIFY(!QFile::exists(path));
        return;
    }
    QImage image(path);
    QCOMPARE(image.size(), QSize(800, 480));
    const QImage grabbed = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(image.convertToFormat(QImage::Format_RGB32), grabbed.mirrored(false, true));
    // A viewer shows it upside down: red (the top) is stored first.
    QCOMPARE(QColor(image.pixel(0, 0)), QColor(0, 0, 255));
    const QByteArray bytes = ZovTest::readFile(QStringLiteral("/tmp/app-12.bmp"));
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    // In a BMP header the signed height is at offset 22 and the start of the pixels at offset 10.
    // A positive height means that the first stored row is the bottom one for a viewer; here it
    // holds the top of the widget. Pixel bytes run blue, green, red, so red reads 0, 0, 255.
    QVERIFY(qint32(le32(bytes, 22)) > 0);   // rows stored bottom-up
    const int data = int(le32(bytes, 10));
    QCOMPARE(quint8(bytes[data]), quint8(0));       // blue
    QCOMPARE(quint8(bytes[data + 1]), quint8(0));   // green
    QCOMPARE(quint8(bytes[data + 2]), quint8(255)); // red
}

void tst_ZovWindowEffect::saveScreenShot()
{
    const QString path = QDir::temp().filePath(QStringLiteral("shot.png"));
    QVERIFY(ZovWindowManager::saveScreenShot(path));
    QCOMPARE(QImage(path).size(), ZovWindowManager::instance()->size());
    // A missing directory is not created; the call reports failure.
    QVERIFY(!ZovWindowManager::saveScreenShot(QDir::temp().filePath(QStringLiteral("no/such/dir/x.png"))));
}

ZOV_TEST_MAIN(tst_ZovWindowEffect)
#include "tst_ZovWindowEffect.moc"
