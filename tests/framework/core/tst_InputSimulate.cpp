/*
 * Feeds touches and keys into the application and checks what comes out at the far end. Touch
 * cases read back a plain file at /dev/input/event0 below the test root, which init() empties
 * first, so it holds just what the running case wrote. Key cases call simulateKey() and watch a
 * focused widget, a filter on the whole application, or the calls list of the test host. The table
 * cases at the end query static functions and need neither device nor window.
 */
#include "InputSimulate.h"
#include "TestHostApp.h"
#include "TestWindow.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QTest>

#include <linux/input.h>

#include <cstddef>
#include <cstring>

namespace {

// One input record as the running kernel lays it out, time zero.
QByteArray record(quint16 type, quint16 code, qint32 value)
{
    // Zero filling gives the time and any padding a known value, so whole records can be compared
    // byte for byte.
    QByteArray bytes(int(sizeof(input_event)), '\0');
    // The members are placed by offsetof because the time in front of them changes its width with
    // the platform.
    std::memcpy(bytes.data() + offsetof(input_event, type), &type, sizeof(type));
    std::memcpy(bytes.data() + offsetof(input_event, code), &code, sizeof(code));
    std::memcpy(bytes.data() + offsetof(input_event, value), &value, sizeof(value));
    return bytes;
}

// A focusable widget that records the keys it receives.
class KeyRecorder : public QWidget
{
public:
    explicit KeyRecorder(QWidget *parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    QStringList keys;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Hexadecimal without padding: Qt::Key_VolumeUp gives "press 0x1000072". The event is not
        // handed on to QWidget, so it stays accepted and does not travel up to the parent window.
        keys << QStringLiteral("press 0x%1%2").arg(event->key(), 0, 16)
                        .arg(event->isAutoRepeat() ? " repeat" : "");
    }
    void keyReleaseEvent(QKeyEvent *event) override
    {
        keys << QStringLiteral("release 0x%1").arg(event->key(), 0, 16);
    }
};

// Records the keys the whole application sees, as the main program's filter does.
class AppKeyFilter : public QObject
{
public:
    // Both lists grow together, so the same index in them means the same event. One key can appear
    // more than once, as Qt delivers it to the window and then to the focus widget.
    QStringList keys;
    QList<QObject *> receivers;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            // A repeated press from the window system reads "press 0x1000072 repeat spontaneous".
            // Events sent with sendEvent() are not spontaneous and lack the last word.
            keys << QStringLiteral("%1 0x%2%3%4")
                            .arg(event->type() == QEvent::KeyPress ? "press" : "release")
                            .arg(key->key(), 0, 16)
                            .arg(key->isAutoRepeat() ? " repeat" : "")
                            .arg(event->spontaneous() ? " spontaneous" : "");
            receivers << watched;
        }
        // Returning true would swallow the key before the focus widget got it.
        return false;
    }
};

} // namespace

// Touches as input records on the touch device, keys through the window
// system, the beep per press, and the long-press and media-key tables.
class tst_InputSimulate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void recordLayout();
    void touchRecords_data();
    void touchRecords();
    void touchSequence();
    void noDeviceWritesNothing();
    void inputReportWithoutDevice();

    void injectedKeysReachFilterAndFocusWidget();
    void injectedKeyIsQueued();
    void beepOncePerPress();

    void longPressTable_data();
    void longPressTable();
    void mediaKeys_data();
    void mediaKeys();

private:
    // The cast is unchecked: it holds only while the running application object is a TestHostApp.
    TestHostApp *app() const { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    static QByteArray device();
};

QByteArray tst_InputSimulate::device()
{
    return ZovTest::readFile(QStringLiteral("/dev/input/event0"));
}

void tst_InputSimulate::initTestCase()
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    manager->activateWindow();
    // A failure here makes Qt Test leave out the cases, which is wanted: without an active window
    // the focus waits below would time out.
    QVERIFY(QTest::qWaitForWindowActive(manager));
}

void tst_InputSimulate::init()
{
    // This also brings the file back after noDeviceWritesNothing() has removed it.
    QVERIFY(ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray()));
    app()->calls.clear();
}

void tst_InputSimulate::recordLayout()
{
    // The 32-bit kernel's record is 16 bytes: time 8, type 2, code 2, value 4.
    QCOMPARE(offsetof(input_event, code), offsetof(input_event, type) + 2);
    QCOMPARE(offsetof(input_event, value), offsetof(input_event, type) + 4);
    QCOMPARE(sizeof(input_event), offsetof(input_event, type) + 8);
    // The time takes two longs: 8 bytes where long has 4, which gives the 16-byte record, and 16
    // bytes where long has 8, which gives 24.
    QCOMPARE(int(offsetof(input_event, type)), int(sizeof(long) * 2));
}

void tst_InputSimulate::touchRecords_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("expected");

    // A press is two groups, each closed by an all-zero record. The second repeats the touch with
    // 4095 in place of 255 and leaves out the position.
    QTest::newRow("press at 100,200") << 2
            << record(3, 0, 100) + record(3, 1, 200) + record(3, 24, 255) + record(1, 330, 1)
               + record(0, 0, 0) + record(3, 24, 4095) + record(1, 330, 1) + record(0, 0, 0);
    QTest::newRow("move to 100,200") << 5
            << record(3, 0, 100) + record(3, 1, 200) + record(3, 24, 4095) + record(1, 330, 1)
               + record(0, 0, 0);
    // A release carries no position, although touchRecords() passes 100 and 200 for this row too.
    QTest::newRow("release") << 3
            << record(3, 24, 0) + record(1, 330, 0) + record(0, 0, 0);
    // For these two types nothing at all is written, not even the closing record.
    QTest::newRow("type 4") << 4 << QByteArray();
    QTest::newRow("type 0") << 0 << QByteArray();
}

void tst_InputSimulate::touchRecords()
{
    QFETCH(int, type);
    QFETCH(QByteArray, expected);

    InputSimulate input;
    input.simulateMouse(type, 100, 200);
    // Hex text keeps a mismatch readable in the test log.
    QCOMPARE(device().toHex(), expected.toHex());
}

// Three calls on one object must append to the device, not overwrite what the call before wrote.
void tst_InputSimulate::touchSequence()
{
    InputSimulate input;
    input.simulateMouse(2, 0, 799);
    input.simulateMouse(5, -5, 65535);
    input.simulateMouse(3, 1, 1);
    const int size = int(sizeof(input_event));
    const QByteArray bytes = device();
    // Press 8, move 5 and release 3 records make 16.
    QCOMPARE(bytes.size(), 16 * size);
    QCOMPARE(bytes.left(2 * size).toHex(), (record(3, 0, 0) + record(3, 1, 799)).toHex());
    // The move starts at record 8, right after the press. Its -5 and 65535 come through as given,
    // neither clipped to a screen nor cut to 16 bits.
    QCOMPARE(bytes.mid(8 * size, 2 * size).toHex(), (record(3, 0, -5) + record(3, 1, 65535)).toHex());
    QCOMPARE(bytes.right(3 * size).toHex(),
             (record(3, 24, 0) + record(1, 330, 0) + record(0, 0, 0)).toHex());
}

void tst_InputSimulate::noDeviceWritesNothing()
{
    // A missing device must stay missing: opening it in a way that creates files would leave a
    // plain file behind.
    QVERIFY(QFile::remove(ZovTest::rootPath(QStringLiteral("/dev/input/event0"))));
    InputSimulate input;
    input.simulateMouse(2, 10, 20);
    input.simulateMouse(3, 10, 20);
    QVERIFY(!QFile::exists(ZovTest::rootPath(QStringLiteral("/dev/input/event0"))));
}

void tst_InputSimulate::inputReportWithoutDevice()
{
    // The result is the number of bytes written, so a descriptor of -1 gives 0 and a good one
    // gives the size of one record.
    QCOMPARE(InputSimulate::input_report(-1, 3, 0, 1), 0);
    QFile file(ZovTest::rootPath(QStringLiteral("/dev/input/event0")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(InputSimulate::input_report(file.handle(), 1, 330, 1), int(sizeof(input_event)));
    file.close();
    QCOMPARE(device().toHex(), record(1, 330, 1).toHex());
}

void tst_InputSimulate::injectedKeysReachFilterAndFocusWidget()
{
    TestWindow window(APP_ID_MUSIC);
    auto *recorder = new KeyRecorder(&window);
    window.setCentralWidget(recorder);
    window.show();
    QTRY_VERIFY(window.hooks.contains("visibleChange true"));   // skin loaded, focus taken
    recorder->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(recorder));

    AppKeyFilter filter;
    app()->installEventFilter(&filter);
    // The two flags are pressed and repeat, so these calls make a press, a repeated press and a
    // release.
    app()->simulateKey(Qt::Key_VolumeUp, true, false);
    app()->simulateKey(Qt::Key_VolumeUp, true, true);
    app()->simulateKey(Qt::Key_VolumeUp, false, false);

    QTRY_COMPARE(recorder->keys, QStringList({ "press 0x1000072", "press 0x1000072 repeat",
                                              "release 0x1000072" }));
    app()->removeEventFilter(&filter);
    // The filter is asked with contains() rather than for an exact list, because it also sees the
    // delivery to the window.
    QVERIFY(filter.keys.contains("press 0x1000072 spontaneous"));
    QVERIFY(filter.keys.contains("press 0x1000072 repeat spontaneous"));
    QVERIFY(filter.keys.contains("release 0x1000072 spontaneous"));
    // The filter saw the delivery to the focus widget itself, not just the one to its window.
    QVERIFY(filter.receivers.contains(recorder));
}

void tst_InputSimulate::injectedKeyIsQueued()
{
    TestWindow window(APP_ID_MUSIC);
    auto *recorder = new KeyRecorder(&window);
    window.setCentralWidget(recorder);
    window.show();
    QTRY_VERIFY(window.hooks.contains("visibleChange true"));   // skin loaded, focus taken
    recorder->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(recorder));

    // Like the window server's input queue: delivered from the event loop.
    app()->simulateKey(Qt::Key_Down, true, false);
    // No event loop has run since the call, so a key delivered directly would already show here.
    QVERIFY(recorder->keys.isEmpty());
    QTRY_COMPARE(recorder->keys, QStringList({ "press 0x1000015" }));
    // The release leaves no key held for the cases that follow.
    app()->simulateKey(Qt::Key_Down, false, false);
    QTRY_COMPARE(recorder->keys.size(), 2);
}

void tst_InputSimulate::beepOncePerPress()
{
    app()->simulateKey(Qt::Key_VolumeUp, true, false);
    app()->simulateKey(Qt::Key_VolumeUp, true, true);
    app()->simulateKey(Qt::Key_VolumeUp, true, true);
    // The beep comes within simulateKey() itself: it is counted here before any event loop has
    // run. The two repeats add none.
    QCOMPARE(app()->calls, QStringList({ "beep" }));
    app()->simulateKey(Qt::Key_VolumeDown, true, false);   // another key while held
    QCOMPARE(app()->calls, QStringList({ "beep", "beep" }));
    app()->simulateKey(Qt::Key_VolumeDown, false, false);
    app()->simulateKey(Qt::Key_VolumeUp, false, false);
    QCOMPARE(app()->calls.size(), 2);
    app()->simulateKey(Qt::Key_VolumeDown, true, false);   // pressed anew
    QCOMPARE(app()->calls.size(), 3);
    app()->simulateKey(Qt::Key_VolumeDown, false, false);
    // Delivers the keys still queued, so they do not arrive during a later case.
    QCoreApplication::processEvents();
}

void tst_InputSimulate::longPressTable_data()
{
    QTest::addColumn<uint>("key");
    QTest::addColumn<bool>("longPress");

    QTest::newRow("volume up") << 0x01000072u << true;
    QTest::newRow("volume down") << 0x01000070u << true;
    QTest::newRow("media next") << 0x01000083u << true;
    QTest::newRow("media previous") << 0x01000082u << true;
    QTest::newRow("0x0100010B") << 0x0100010Bu << true;
    QTest::newRow("0x0100010F") << 0x0100010Fu << true;
    QTest::newRow("0x0100010E") << 0x0100010Eu << true;
    // The answer is not a range check: this code is refused while 0x01000082 and 0x01000083 are
    // accepted.
    QTest::newRow("media play") << 0x01000080u << false;
    QTest::newRow("volume mute") << 0x01000071u << false;
    QTest::newRow("0x0100010C") << 0x0100010Cu << false;
}

void tst_InputSimulate::longPressTable()
{
    QFETCH(uint, key);
    QFETCH(bool, longPress);
    QCOMPARE(ZovApplication::isLongPressKeyCode(key), longPress);
    // 7 is a marker: a long-press key replaces it with 250, and any other key in the table must
    // leave the caller's value as it was.
    unsigned ms = 7;
    QCOMPARE(ZovApplication::isLongPressKeyCode(key, ms), longPress);
    QCOMPARE(ms, longPress ? 250u : 7u);
}

void tst_InputSimulate::mediaKeys_data()
{
    QTest::addColumn<uint>("key");
    QTest::addColumn<bool>("media");

    QTest::newRow("pause") << 0x01000008u << true;
    QTest::newRow("media play") << 0x01000080u << true;
    QTest::newRow("media previous") << 0x01000082u << true;
    QTest::newRow("media next") << 0x01000083u << true;
    QTest::newRow("media pause") << 0x01000085u << true;
    QTest::newRow("media toggle") << 0x01000086u << true;
    QTest::newRow("0x010000C5") << 0x010000C5u << true;
    QTest::newRow("0x01000102") << 0x01000102u << true;
    // A code far from the 0x010000xx group that still counts as a media key.
    QTest::newRow("play") << 0x01020005u << true;
    // 0x01000081 and 0x01000084 lie between accepted codes, so a simple range from 0x01000080 to
    // 0x01000086 would be wrong.
    QTest::newRow("media stop") << 0x01000081u << false;
    QTest::newRow("media record") << 0x01000084u << false;
    QTest::newRow("volume up") << 0x01000072u << false;
}

void tst_InputSimulate::mediaKeys()
{
    QFETCH(uint, key);
    QFETCH(bool, media);
    QCOMPARE(ZovApplication::isMediaKey(key), media);
}

ZOV_TEST_MAIN(tst_InputSimulate)
#include "tst_InputSimulate.moc"
