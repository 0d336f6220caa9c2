/*
 * Feeds key-box adapters with hand-built frames and compares what comes out on every side: frames
 * and events at the test host, key events, injected touches, log lines and bytes written back to
 * the box. The reader tests hand reads straight to an adapter, while the line tests write to the
 * box's end of a pseudo-terminal and retry their comparison until the reader thread has delivered.
 * mainFrames(), mainEvents() and toBox() empty what they read, so a result can be taken once and
 * leftovers must be dropped before a step. The update tests play the box's part in a firmware
 * transfer, in which the user's click comes between the start request and the first answer.
 */
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "KanvioTestSupport.h"
#include "KeyBoxFrame.h"
#include "LogCapture.h"
#include "MCUAdapter_Orvan02.h"
#include "MCUAdapter_Orvan08.h"
#include "MCUAdapter_Orvan19.h"
#include "MCUAdapter_Orvan28.h"
#include "PtyPair.h"
#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "TestHostApp.h"
#include "UpdateDialog.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"
#include "ZovWindowManager.h"

#include <QAtomicInt>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <termios.h>

// The FF 55 key boxes: McuType 2, 8 and 28 (touches in FF 55 frames, keys in
// 2E frames on the same line) and 19 (FF 55 frames only), each with a
// pseudo-terminal as the box on "/dev/ttyS2", the main program the test
// host, keys seen at an application-wide filter and touches at the touch
// device under the root. The adapter is process-wide: each box runs in
// processes of its own, its functions in the order listed. The stream
// tables also run adapters made on the spot, without a line.
class tst_MCUAdapter_FF55Box : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // the reader, on adapters without a line
    void streams_data();
    void streams();
    void bufferBound();
    void falseStarts_data();
    void falseStarts();
    void frames_data();
    void frames();
    void touches_data();
    void touches();

    // McuType 2
    void orvan02StartUp();
    void orvan02Line();

    // McuType 8
    void orvan08StartUp();
    void orvan08Line();
    void orvan08ModeRequests_data();
    void orvan08ModeRequests();
    void orvan08Launcher();
    void orvan08Update();
    void orvan08FileShortened_data();
    void orvan08FileShortened();
    void orvan08UpdateFailures();
    void orvan08Simulator();

    // McuType 19
    void orvan19StartUp();
    void orvan19Keys_data();
    void orvan19Keys();
    void orvan19Touches();

    // McuType 28
    void orvan28StartUp();
    void orvan28Keys_data();
    void orvan28Keys();
    void orvan28Line();

private:
    // The downcast holds because main() makes a TestHostApp as the application object before any
    // test runs.
    static TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }
    // Makes the adapter on the first call and later only compares its type. Asking for a second
    // type in the same process returns false, which fails the calling test.
    bool start(MCUAdapter::McuType type);
    // What the box got from now on, up to a marker queued behind it.
    QByteArray toBox();
    // Drops keys, host records and touches left by earlier steps. Bytes already sent to the box
    // stay on the line, so a test that compares them calls toBox() as well.
    void clear();

    LogCapture m_log;
    PtyPair m_pty;
    // Taken from getAdapterInstance() by the first start() and shared by the tests that follow.
    // Nothing in this class deletes it.
    MCUAdapter *m_adapter = nullptr;
    KanvioTest::KeyLog *m_keys = nullptr;
};

namespace {

using namespace KanvioTest;

// Key events seen on any thread but the GUI thread; the requests to show an
// app that reach the application object.
class ThreadWatch : public QObject
{
public:
    // Atomic because the filter may run on whichever thread delivers the event.
    QAtomicInt offThread{ 0 };
    QStringList shown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // An application filter runs in the thread that delivers the event, so the current thread
        // tells where a key was injected. The event is only counted and then passed on.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
                && QThread::currentThread() != qApp->thread())
            offThread.fetchAndAddOrdered(1);
        // Target, source and both parameters go into one string, so a table row can state the
        // whole expected request, such as "show 24 from 10 1 0".
        if (watched == qApp && event->type() == QEvent::Type(ZOV_EVENT_SHOW_APP)) {
            auto *e = static_cast<ZovEvent *>(event);
            shown << QStringLiteral("show %1 from %2 %3 %4").arg(e->getTargetApp()).arg(e->getSourceApp())
                             .arg(e->getParam()).arg(e->getParam2());
        }
        return QObject::eventFilter(watched, event);
    }
};

ThreadWatch *s_threadWatch = nullptr;

// The frame is FF 55, a length, the command, the data and a one-byte sum. The length counts
// command, data and sum, so 7 data bytes give a length of 9 and a frame of 12 bytes.
QByteArray ff55(quint8 command, const QByteArray &data)
{
    return KeyBoxFrame::makeFF55(command, data.constData(), data.size());
}

// A touch: action, the packed point (x's high bits in the low nibble, or
// in the high one), the ranges.
QByteArray touchFrame(int action, unsigned x, unsigned y, int rangeX, int rangeY, bool xHigh = false)
{
    // Both points have 12 bits, and one byte carries the two upper nibbles. With x 0x120 and y
    // 0x340 the default order gives 0x31; with xHigh the same byte 0x31 stands for x 0x320 and y
    // 0x140.
    const quint8 nibbles = xHigh ? quint8((x >> 8) << 4 | (y >> 8)) : quint8((y >> 8) << 4 | (x >> 8));
    QByteArray data;
    data.append(char(action)).append(char(x & 0xFF)).append(char(nibbles)).append(char(y & 0xFF));
    // The action is at frame byte 4, the packed point at bytes 5 to 7 and the ranges at bytes 8
    // and 10. Each range has a single byte, so values above 255 do not fit.
    data.append(char(rangeX)).append('\0').append(char(rangeY));
    return ff55(0x05, data);
}

// A type 6 frame with two data bytes. The last byte is the inverted sum of type, length and data:
// for code 3 pressed, 06 + 02 + 03 + 01 = 0C, inverted F3.
QByteArray key2(quint8 code, quint8 state)
{
    const quint8 data[2] = { code, state };
    return RaiseFrame::make(6, data, 2);
}

// The touch and key frames the main program got, decoded, in order.
QStringList mainFrames()
{
    QStringList seen;
    for (const QString &call : qAsConst(static_cast<TestHostApp *>(ZovApplication::instance())->calls)) {
        if (!call.startsWith(QLatin1String("onRecvMessage ")))
            continue;
        // The frame's hex text starts behind the 14 characters of "onRecvMessage ".
        const ZovFrameView view(QByteArray::fromHex(call.mid(14).toLatin1()));
        const QByteArray d = view.data();
        // The five data bytes are the action and then x and y, each with its high byte first.
        if (view.group() == 19 && view.command() == 32 && d.size() == 5)
            seen << QStringLiteral("touch %1 %2 %3").arg(quint8(d.at(0)))
                            .arg(quint8(d.at(1)) << 8 | quint8(d.at(2))).arg(quint8(d.at(3)) << 8 | quint8(d.at(4)));
        else if (view.group() == 19 && view.command() == 33 && d.size() == 2)
            seen << QStringLiteral("key %1 %2").arg(quint8(d.at(0))).arg(quint8(d.at(1)));
        else
            seen << call;
    }
    // The whole call list goes, including calls skipped above. The next call therefore returns
    // later frames only, which is why the retried comparisons add up the results of successive
    // calls.
    static_cast<TestHostApp *>(ZovApplication::instance())->calls.clear();
    return seen;
}

// Events the main program got from the adapter: "show N", "notify 0xP1 P2".
QStringList mainEvents()
{
    // Show requests come first and notifications after them, whatever order they arrived in, so a
    // row with both kinds cannot check their order.
    QStringList seen = s_threadWatch->shown;
    s_threadWatch->shown.clear();
    for (const TestHostApp::Received &r : qAsConst(static_cast<TestHostApp *>(ZovApplication::instance())->received)) {
        // Events of another type or from another source are left out of the result, yet the clear
        // below removes them too.
        if (r.type == ZOV_EVENT_NOTIFY && r.source == APP_ID_MAIN)
            seen << QStringLiteral("notify 0x%1 %2").arg(r.p1, 0, 16).arg(r.p2);
    }
    static_cast<TestHostApp *>(ZovApplication::instance())->received.clear();
    return seen;
}

// The reader's buffer, seen from a test.
class Probe02 : public MCUAdapter_Orvan02
{
public:
    // Deriving from the adapter gives access to the reader's buffer, so a test can count the bytes
    // held back after a read.
    int buffered() const { return m_recvBuffer.size(); }
};

// 50 of 100 and 25 of 50 are both one half: 0.5 * 65535 = 32767.5, cut to 32767. Both coordinates
// are below 256, so the nibble byte is 0 and the frame reads the same in either nibble order.
const QByteArray kTouch = touchFrame(1, 50, 25, 100, 50);   // scaled 32767, 32767
const QString kTouchSeen = QStringLiteral("touch 1 32767 32767");
const QByteArray kPress = key2(3, 1);     // 2E 06 02 03 01 F3
const QByteArray kRelease = key2(3, 0);   // 2E 06 02 03 00 F4

QByteArray hexBytes(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// The main program's touch as the scaled frame carries it.
QString scaled(int action, unsigned x, unsigned y, unsigned rangeX, unsigned rangeY)
{
    // The value goes through 32 bits before it is cut to 16, because converting a double beyond
    // 65535 straight to quint16 is undefined. For x 200 in a range of 100 the product is 131070,
    // or 0x1FFFE, and 0xFFFE = 65534 remains.
    return QStringLiteral("touch %1 %2 %3").arg(action)
            .arg(quint16(quint32(double(x) / rangeX * 65535))).arg(quint16(quint32(double(y) / rangeY * 65535)));
}

} // namespace

void tst_MCUAdapter_FF55Box::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
    ZovTest::useTickClock(true);
    QVERIFY(m_pty.isValid());
    // The link has to stand before the first start(), since the adapter finds its line under this
    // path.
    QVERIFY(m_pty.link(QStringLiteral("/dev/ttyS2")));
    ZovWindowManager::instance()->show();
    QVERIFY(QTest::qWaitForWindowExposed(ZovWindowManager::instance()));
    m_keys = new KeyLog;
    s_threadWatch = new ThreadWatch;
    // Installed on the application object, the filter sees events for the objects of the GUI
    // thread, whichever thread sends them.
    qApp->installEventFilter(s_threadWatch);
}

void tst_MCUAdapter_FF55Box::cleanupTestCase()
{
    // Covers the whole run: one key event delivered outside the GUI thread in any test of this
    // process raises the counter and fails here.
    QCOMPARE(int(s_threadWatch->offThread), 0);
    // The filter comes off before it is deleted, so that no later event reaches it during the
    // clean-up.
    qApp->removeEventFilter(s_threadWatch);
    delete s_threadWatch;
    delete m_keys;
    ZovTest::useTickClock(false);
}

bool tst_MCUAdapter_FF55Box::start(MCUAdapter::McuType type)
{
    // The adapter exists already, so nothing is set up again; only the type has to match.
    if (m_adapter)
        return m_adapter->getMcuType() == type;
    // The state tag is set before the adapter is made, so the adapter finds it from its first
    // moment.
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue<qulonglong>(3));
    m_adapter = MCUAdapter::getAdapterInstance(type);
    return m_adapter && m_adapter->isInited() && ZovTest::passTimers(200);
}

void tst_MCUAdapter_FF55Box::clear()
{
    // Called for its side effect: the keys collected so far are taken out and thrown away.
    m_keys->takeUntilSentinel();
    app()->calls.clear();
    app()->received.clear();
    // Reading the injected touches also uses them up, so the result is dropped on purpose.
    ZovTest::injectedTouches();
}

QByteArray tst_MCUAdapter_FF55Box::toBox()
{
    // Three equal bytes that do not turn up as a run in the answers these tests expect. An answer
    // holding the same run could end the wait early and be cut short.
    const QByteArray marker = QByteArrayLiteral("\x7E\x7E\x7E");
    // The marker is written through the adapter, so it lines up behind the bytes the adapter has
    // already queued. Once it shows up, everything sent before it has arrived, and an empty result
    // proves silence without a fixed delay.
    m_adapter->writeDatas(marker);
    QByteArray got;
    // The result of the wait is not needed, because the check below looks at the bytes themselves.
    static_cast<void>(QTest::qWaitFor([&] {
        got += m_pty.drain();
        return got.endsWith(marker);
    }, 5000));
    // A timeout returns text that matches no expected frame, so the caller's comparison fails and
    // prints the bytes that did come.
    if (!got.endsWith(marker))
        return "marker not seen: " + got.toHex(' ');
    got.chop(marker.size());
    return got.toHex(' ');
}

// ------------------------------------------------------------- the reader

// Reads as the line may cut them: each frame decoded once, in line order.
void tst_MCUAdapter_FF55Box::streams_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("seen");

    using Reads = QList<QByteArray>;
    // In the main program's key frames action 1 is a press and 3 a release. Box code 3 becomes key
    // 6.
    const QString press = QStringLiteral("key 1 6");
    const QString release = QStringLiteral("key 3 6");
    const QByteArray both = kTouch + kPress;

    QTest::newRow("touch, then key") << Reads{ kTouch + kPress } << QStringList{ kTouchSeen, press };
    // McuType 2 takes a key as pressed for state 1, and state 2 gives the same release as state 0.
    // McuType 28 ignores state 2, as its own table shows.
    QTest::newRow("key state 2 is a release") << Reads{ key2(3, 2) } << QStringList{ release };
    // Every box code pressed and released: the box's keys as the main
    // program's key codes, the codes without a key dropped.
    const QMap<int, int> mcuKeys{ { 3, 6 }, { 4, 5 }, { 5, 3 }, { 6, 4 }, { 7, 8 }, { 8, 9 }, { 9, 7 },
                                  { 10, 23 }, { 13, 19 }, { 14, 18 }, { 15, 17 }, { 21, 16 }, { 49, 4 }, { 50, 3 } };
    // 256 codes with a press and a release of 6 bytes each make one read of 3072 bytes. That is
    // far more than the longest frame, so the limit on the buffer concerns what is kept after a
    // read, not what a read may hold.
    QByteArray allCodes;
    QStringList allKeys;
    for (int code = 0; code < 256; ++code) {
        allCodes += key2(quint8(code), 1) + key2(quint8(code), 0);
        // Two box codes may lead to one key: 6 and 49 both give 4, and 5 and 50 both give 3.
        if (mcuKeys.contains(code))
            allKeys << QStringLiteral("key 1 %1").arg(mcuKeys.value(code))
                    << QStringLiteral("key 3 %1").arg(mcuKeys.value(code));
    }
    QTest::newRow("every box code") << Reads{ allCodes } << allKeys;
    QTest::newRow("key, then touch") << Reads{ kPress + kTouch } << QStringList{ press, kTouchSeen };
    QTest::newRow("release between touches") << Reads{ kTouch + kRelease + kTouch }
                                             << QStringList{ kTouchSeen, release, kTouchSeen };
    // The first read ends with the lone 2E of the key frame, which has to survive until the next
    // read brings its type and length.
    QTest::newRow("key split after its start") << Reads{ kTouch + kPress.left(1), kPress.mid(1) }
                                               << QStringList{ kTouchSeen, press };
    // The first 8 bytes already hold the length 9, so the reader knows that 12 bytes are due and 4
    // are missing.
    QTest::newRow("touch in 8 and 4 bytes") << Reads{ kTouch.left(8), kTouch.mid(8) } << QStringList{ kTouchSeen };
    QTest::newRow("touch split between FF and 55") << Reads{ kPress + kTouch.left(1), kTouch.mid(1) }
                                                   << QStringList{ press, kTouchSeen };
    QTest::newRow("touch and 4 bytes of the next") << Reads{ kTouch + kTouch.left(4), kTouch.mid(4) }
                                                   << QStringList{ kTouchSeen, kTouchSeen };
    Reads bytes;
    // Each read brings one byte, so every possible cut inside and between the four frames is met.
    for (char c : kRelease + kTouch + kPress + kTouch)
        bytes << QByteArray(1, c);
    QTest::newRow("byte by byte") << bytes << QStringList{ release, kTouchSeen, press, kTouchSeen };
    // garbage and false starts
    // (the zeros let the false starts' lengths run out)
    QTest::newRow("garbage of 2E and FF 55") << Reads{ hexBytes("2e2eff55ff0011ff552e0600") + kPress + hexBytes("2e") + kTouch
                                                       + QByteArray(300, '\0') }
                                             << QStringList{ press, kTouchSeen };
    // The 20 bytes of 0x11 start no frame. They have to go without taking the first half of the
    // touch that follows them in the same read.
    QTest::newRow("more than 12 bytes without 2E") << Reads{ QByteArray(20, '\x11') + kTouch.left(6), kTouch.mid(6) + kPress }
                                                   << QStringList{ kTouchSeen, press };
    // One more in the last byte breaks the sum and leaves the length right, so the frame is
    // complete and fails on its check alone.
    QByteArray damaged = kTouch;
    damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) + 1);
    QTest::newRow("bad sum") << Reads{ damaged + kRelease } << QStringList{ release };
    QByteArray badKey = kPress;
    // The state byte changes from 1 to 2 while the check stays F3. The right check would be F2,
    // from 06 + 02 + 03 + 02 = 0D inverted.
    badKey[4] = 0x02;
    QTest::newRow("bad 2E check") << Reads{ badKey + kTouch } << QStringList{ kTouchSeen };
    // a key frame inside a damaged touch frame's bytes is read once the
    // touch fails
    QByteArray holder = ff55(0x05, kPress + QByteArray(1, '\0'));
    // The six key bytes and a zero make 7 data bytes, so the holder is as long as a real touch
    // frame. Flipping one bit of its sum makes it fail, and the reader has to go on from inside it
    // instead of skipping all 12 bytes.
    holder[holder.size() - 1] = char(holder.at(holder.size() - 1) ^ 0x40);
    QTest::newRow("key inside a damaged frame") << Reads{ holder } << QStringList{ press };
    // A length of 0 cannot even cover the command and the sum, so this start is no frame and the
    // release right behind it must still be found.
    QTest::newRow("FF 55 with a length of 0") << Reads{ hexBytes("ff5500") + kRelease } << QStringList{ release };
    // 2E 06 FF claims 4 + 255 = 259 bytes, while the first read has 21. The row compares the
    // frames after both reads, so it fixes their order only; how early they come is checked by
    // falseStarts().
    QTest::newRow("2E waits for its 259 bytes") << Reads{ hexBytes("2e06ff") + both, QByteArray(256, '\0') + kRelease }
                                                << QStringList{ kTouchSeen, press, release };
    const quint8 one = 3;
    // Both frames have a right check but give no key: the first has another type, the second one
    // data byte instead of two.
    QTest::newRow("other 2E types and lengths") << Reads{ RaiseFrame::make(0x20, nullptr, 0) + RaiseFrame::make(6, &one, 1) + kPress }
                                                << QStringList{ press };
    // A key needs exactly two data bytes. A longer type 6 frame is not read as a key with
    // something extra behind it.
    const quint8 three[3] = { 3, 1, 0 };
    QTest::newRow("key with three data bytes") << Reads{ RaiseFrame::make(6, three, 3) + kRelease } << QStringList{ release };
}

void tst_MCUAdapter_FF55Box::streams()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, seen);
    // A new adapter for each row, so no bytes held back by one row reach the next.
    Probe02 adapter;
    app()->calls.clear();
    for (const QByteArray &read : reads)
        adapter.onReadDeviceDatas(read);
    QCOMPARE(mainFrames(), seen);
}

// A start whose length runs past the bytes read holds back nothing behind
// it: the frames after it are read at once and it goes with them, and only
// a start with no frame after it (a frame still coming) is kept.
void tst_MCUAdapter_FF55Box::falseStarts_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<int>("kept");

    const QString press = QStringLiteral("key 1 6");
    const QString release = QStringLiteral("key 3 6");
    // F0 is 240, and with FF 55 and the length byte the start claims 243 bytes. The keys behind it
    // are read at once, and nothing is kept.
    QTest::newRow("FF 55 of 243 bytes before keys") << hexBytes("ff55f0") + kPress + kRelease
                                                    << QStringList{ press, release } << 0;
    // C8 is 200, and a 2E frame has 4 bytes besides its data, so this start claims 204.
    QTest::newRow("2E of 204 bytes before touches") << hexBytes("2e01c8") + kTouch + kTouch
                                                    << QStringList{ kTouchSeen, kTouchSeen } << 0;
    QTest::newRow("both before a key") << hexBytes("2e01c8ff55f0") + kPress << QStringList{ press } << 0;
    QTest::newRow("FF 55 before a touch") << hexBytes("ff55f0") + kTouch << QStringList{ kTouchSeen } << 0;
    // The press removes the false start before it. What remains is the 7 bytes of the unfinished
    // touch, ready for the rest of that frame.
    QTest::newRow("a frame still coming after them") << hexBytes("ff55f0") + kPress + kTouch.left(7)
                                                     << QStringList{ press } << 7;
    // No frame follows, so the start may still be real and all 3 + 10 = 13 bytes stay.
    QTest::newRow("nothing after it") << hexBytes("ff55f0") + QByteArray(10, '\0') << QStringList() << 13;
}

void tst_MCUAdapter_FF55Box::falseStarts()
{
    QFETCH(QByteArray, read);
    QFETCH(QStringList, seen);
    QFETCH(int, kept);
    Probe02 adapter;
    app()->calls.clear();
    adapter.onReadDeviceDatas(read);
    QCOMPARE(mainFrames(), seen);
    QCOMPARE(adapter.buffered(), kept);
}

// Whatever comes, the buffer keeps less than the longest frame, and a good
// frame after the noise is read.
void tst_MCUAdapter_FF55Box::bufferBound()
{
    Probe02 adapter;
    app()->calls.clear();
    QByteArray noise;
    // Every third step adds 2E 06 and the others FF 55 FF 2E, 16666 bytes in all, full of starts
    // that claim long frames.
    for (int i = 0; i < 5000; ++i)
        noise += hexBytes(i % 3 ? "ff55ff2e" : "2e06");
    int most = 0;
    // Reads of 61 bytes cut the pattern at shifting places, so starts, types and lengths are split
    // in many ways. The buffer is measured after each read.
    for (int i = 0; i < noise.size(); i += 61) {
        adapter.onReadDeviceDatas(noise.mid(i, 61));
        most = qMax(most, adapter.buffered());
    }
    // 259 bytes is the longest frame, a 2E frame with 255 data bytes. The limit leaves room for
    // one more read of 61 bytes.
    QVERIFY2(most < 259 + 61, qPrintable(QString::number(most)));
    // 300 zeros are more than the longest frame, so a start left over from the noise gets all the
    // bytes it claims and fails before the good frames arrive.
    adapter.onReadDeviceDatas(QByteArray(300, '\0') + kTouch + kRelease);
    QCOMPARE(mainFrames(), QStringList({ kTouchSeen, QStringLiteral("key 3 6") }));
    QCOMPARE(adapter.buffered(), 0);
}

// The frames the adapters build, byte for byte, and the hooks' sums.
void tst_MCUAdapter_FF55Box::frames_data()
{
    QTest::addColumn<QByteArray>("got");
    QTest::addColumn<QByteArray>("wire");

    // The sum runs from the length to the last data byte: 09 + 01 + 03 + F0 + 01 = FE.
    QTest::newRow("FF 55 frame") << ff55(0x01, hexBytes("030000f0010000")) << hexBytes("ff550901030000f0010000fe");
    QTest::newRow("2E press") << kPress << hexBytes("2e06020301f3");
    QTest::newRow("2E release") << kRelease << hexBytes("2e06020300f4");
    // The arguments are the array, the first index and the number of bytes: two bytes from index 2
    // are 09 + 01 = 0A.
    QTest::newRow("sum") << QByteArray(1, char(FF55BoxAdapter::getPackageCheckSum(hexBytes("ff550901"), 2, 2)))
                         << hexBytes("0a");
    // Two bytes from index 1 would pass the end of a two-byte array. The result is 0 and not 55,
    // so the one byte that exists is not summed either.
    QTest::newRow("sum past the end") << QByteArray(1, char(FF55BoxAdapter::getPackageCheckSum(hexBytes("ff55"), 1, 2)))
                                      << hexBytes("00");
    // The inverted form of an empty sum is FF. Taking in the 06 that is still there would give F9.
    QTest::newRow("2E check past the end")
            << QByteArray(1, char(FF55BoxAdapter::getPackageCheckSum2(hexBytes("2e06"), 1, 2))) << hexBytes("ff");
}

void tst_MCUAdapter_FF55Box::frames()
{
    QFETCH(QByteArray, got);
    QFETCH(QByteArray, wire);
    QCOMPARE(got.toHex(' '), wire.toHex(' '));
}

// Both nibble orders, the scaling and its edges, other commands ignored,
// short frames and zero ranges dropped with a line.
void tst_MCUAdapter_FF55Box::touches_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("orvan02");   // scaled by McuType 2 (and 8)
    QTest::addColumn<QString>("orvan28");   // scaled by McuType 28
    QTest::addColumn<QString>("line");      // the drop's log line

    // bytes 5..7 = 20 31 40: x 0x120, y 0x340 (McuType 2) or x 0x320, y 0x140 (28)
    QTest::newRow("nibbles 20 31 40") << ff55(0x05, hexBytes("01203140ff00ff"))
                                      << scaled(1, 0x120, 0x340, 0xff, 0xff)
                                      << scaled(1, 0x320, 0x140, 0xff, 0xff) << "";
    QTest::newRow("worked example") << kTouch << kTouchSeen << kTouchSeen << "";
    // 200 is twice the range, so the product needs 17 bits and the upper one is lost: 131070
    // becomes 65534, not a value held at the edge.
    QTest::newRow("x beyond its range keeps 16 bits") << touchFrame(2, 200, 0, 100, 50)
                                                      << "touch 2 65534 0" << "touch 2 65534 0" << "";
    // A point equal to its range gives the full 65535, the largest value that still fits.
    QTest::newRow("release at the range") << touchFrame(3, 100, 50, 100, 50) << "touch 3 65535 65535"
                                          << "touch 3 65535 65535" << "";
    QTest::newRow("key command") << ff55(0x06, hexBytes("01203140ff00ff")) << "" << "" << "";
    QTest::newRow("mode request command") << ff55(0x01, hexBytes("01203140ff00ff")) << "" << "" << "";
    QTest::newRow("zero x range") << touchFrame(1, 10, 10, 0, 50) << "" << ""
                                  << "FF55 box: dropped a touch with the range 0 x 50";
    QTest::newRow("zero y range") << touchFrame(1, 10, 10, 50, 0) << "" << ""
                                  << "FF55 box: dropped a touch with the range 50 x 0";
    // Six data bytes make a frame of 11 bytes, in which byte 10 is the sum. Reading the y range
    // there would take the sum for a range.
    QTest::newRow("frame ends at byte 9") << ff55(0x05, hexBytes("013200326400")) << "" << ""
                                          << "FF55 box: dropped a touch frame of 11 bytes";
    // The array has 12 bytes, but the frame's own length of 7 ends it after 10. The drop shows
    // that the length byte counts, not the size of the array.
    QTest::newRow("length short of byte 10") << ff55(0x05, hexBytes("0132003264")) + QByteArray(2, '\x64') << "" << ""
                                             << "FF55 box: dropped a touch frame of 12 bytes";
}

void tst_MCUAdapter_FF55Box::touches()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, orvan02);
    QFETCH(QString, orvan28);
    QFETCH(QString, line);
    LogCapture::clear();
    {
        // The frame goes straight to the decoder without the reader. The block ends this adapter
        // before the next one is made.
        MCUAdapter_Orvan02 adapter;
        app()->calls.clear();
        adapter.onRecvMcuProtocol(frame);
        QCOMPARE(mainFrames(), orvan02.isEmpty() ? QStringList() : QStringList{ orvan02 });
    }
    {
        MCUAdapter_Orvan28 adapter;
        // The list of calls is empty here because the comparison above took its frames out.
        adapter.onRecvMcuProtocol(frame);
        QCOMPARE(mainFrames(), orvan28.isEmpty() ? QStringList() : QStringList{ orvan28 });
    }
    if (!line.isEmpty())
        QVERIFY2(LogCapture::contains(line), qPrintable(LogCapture::lines().join('\n')));
}

// ----------------------------------------------------------------- McuType 2

// 115200 8N1, the ready frame, the class logged as "MCUAdapter".
void tst_MCUAdapter_FF55Box::orvan02StartUp()
{
    QVERIFY(start(2));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter 2")));
    // On Linux the master end of a pseudo-terminal reports the settings made on the other end, so
    // the line setup can be read here.
    termios tio;
    QCOMPARE(tcgetattr(m_pty.master(), &tio), 0);
    QCOMPARE(cfgetospeed(&tio), speed_t(B115200));
    // Of the masked bits only CS8 may be left: eight data bits, no parity and one stop bit.
    QCOMPARE(tio.c_cflag & (CSIZE | PARENB | CSTOPB), tcflag_t(CS8));
    QCOMPARE(toBox(), QByteArray("ff 55 09 01 03 00 00 f0 01 00 00 fe"));
}

// Through the reader thread: frames in line order, the frame log, no
// acknowledgement.
void tst_MCUAdapter_FF55Box::orvan02Line()
{
    QVERIFY(start(2));
    clear();
    LogCapture::clear();
    // The read ends inside the touch, after its action byte, while the key before it is complete.
    QVERIFY(m_pty.write(kPress + kTouch.left(5)));
    QVERIFY(ZovTest::passTimers(20));
    // The two 2E bytes at the end begin a frame that never comes. They must not hold back the
    // release in front of them.
    QVERIFY(m_pty.write(kTouch.mid(5) + kRelease + hexBytes("2e2e")));
    QStringList seen;
    // The expression runs again on each retry, and each run adds the frames that have come since
    // the last one.
    QTRY_COMPARE((seen += mainFrames()).size(), 3);
    QCOMPARE(seen, QStringList({ "key 1 6", kTouchSeen, "key 3 6" }));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapterOrvan02::onRecvData ") + QString::fromLatin1(kTouch.toHex().toUpper())));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapterOrvan02::onRecvData2 2E06020301F3")));
    QCOMPARE(toBox(), QByteArray());
}

// ----------------------------------------------------------------- McuType 8

void tst_MCUAdapter_FF55Box::orvan08StartUp()
{
    QVERIFY(start(8));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan08 8")));
    QCOMPARE(toBox(), QByteArray("ff 55 09 01 03 00 00 f0 01 00 00 fe"));
}

// One 0xFF per valid 2E frame, whatever its type, none for FF 55 frames;
// keys as the main program's key frames, in line order with the touches.
void tst_MCUAdapter_FF55Box::orvan08Line()
{
    QVERIFY(start(8));
    clear();
    // Takes the ready frame and older answers off the line, so that only acknowledgements are
    // counted below.
    toBox();
    QByteArray badKey = kPress;
    // A wrong check byte: this key may give neither a key frame nor an acknowledgement.
    badKey[5] = 0;
    QVERIFY(m_pty.write(kTouch + kPress + badKey + RaiseFrame::make(0x20, nullptr, 0) + key2(49, 1) + kTouch.left(3)));
    QVERIFY(ZovTest::passTimers(20));
    QVERIFY(m_pty.write(kTouch.mid(3) + kRelease));
    QStringList seen;
    QTRY_COMPARE((seen += mainFrames()).size(), 5);
    QCOMPARE(seen, QStringList({ kTouchSeen, "key 1 6", "key 1 4", kTouchSeen, "key 3 6" }));
    // Four valid 2E frames were sent: the press, the frame of type 0x20, code 49 and the release.
    // The damaged key and the two touches add nothing.
    QCOMPARE(toBox(), QByteArray("ff ff ff ff"));
}

void tst_MCUAdapter_FF55Box::orvan08ModeRequests_data()
{
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("modeApp");
    QTest::addColumn<qulonglong>("states");
    QTest::addColumn<bool>("disk");
    QTest::addColumn<QString>("shown");   // the app shown, or empty
    QTest::addColumn<QByteArray>("wire");

    // The two phone states differ in one bit, 0x400000 or 0x200000, on top of the 3 that the tests
    // start with. A row with plain 3 has no phone on USB.
    const qulonglong android = 0x400003;
    const qulonglong apple = 0x200003;
    const QByteArray ready("ff 55 09 01 03 00 00 f0 01 00 00 fe");
    // no mode app
    QTest::newRow("media, a disk") << 0 << 1 << 3ull << true << "show 24 from 10 1 0" << QByteArray("ff 55 09 03 04 00 00 f0 01 00 00 01");
    // Without a disk nothing is shown, and the answer differs from the row above in bytes 4 and 5:
    // 03 01 instead of 04 00.
    QTest::newRow("media, no disk") << 0 << 1 << 3ull << false << "" << QByteArray("ff 55 09 03 03 01 00 f0 01 00 00 01");
    QTest::newRow("CarLife, Android on USB") << 1 << 1 << android << false << "show 5 from 10 1 0" << QByteArray("ff 55 09 03 08 01 00 f0 01 00 00 06");
    // The phone on USB is of the other kind, so no app is shown and the box gets the ready frame
    // again.
    QTest::newRow("CarLife, no phone") << 1 << 1 << apple << false << "" << ready;
    QTest::newRow("CarPlay, Apple on USB") << 2 << 1 << apple << false << "show 4 from 10 1 0" << QByteArray("ff 55 09 03 09 02 00 f0 01 00 00 08");
    QTest::newRow("CarPlay, no phone") << 2 << 1 << android << false << "" << ready;
    QTest::newRow("Android Auto") << 3 << 1 << android << false << "show 13 from 10 1 0" << QByteArray("ff 55 09 03 0b 01 00 f0 01 00 00 09");
    QTest::newRow("Android Auto, no phone") << 3 << 1 << 3ull << false << "" << ready;
    // A request beyond 3 is ignored altogether: no event and no answer, even with a phone and a
    // disk present.
    QTest::newRow("request 4") << 4 << 1 << android << true << "" << QByteArray();
    // a mode app
    QTest::newRow("CarPlay while CarLife") << 2 << 5 << apple << false << "" << QByteArray("ff 55 09 03 08 00 00 f0 01 00 00 05");
    QTest::newRow("CarLife while CarLife") << 1 << 5 << android << false << "show 5 from 10 1 0" << QByteArray("ff 55 09 03 08 01 00 f0 01 00 00 06");
    // Music and video as the mode app do not stand in the way of a media request, while the phone
    // apps and the radio do.
    QTest::newRow("media while music") << 0 << 2 << 3ull << true << "show 24 from 10 1 0" << QByteArray("ff 55 09 03 04 00 00 f0 01 00 00 01");
    QTest::newRow("CarLife while video") << 1 << 7 << android << false << "" << QByteArray("ff 55 09 03 0a 00 00 f0 01 00 00 07");
    QTest::newRow("media while video") << 0 << 7 << 3ull << true << "show 24 from 10 1 0" << QByteArray("ff 55 09 03 04 00 00 f0 01 00 00 01");
    QTest::newRow("media while CarPlay") << 0 << 4 << 3ull << true << "" << QByteArray("ff 55 09 03 09 00 00 f0 01 00 00 06");
    QTest::newRow("CarPlay while CarPlay") << 2 << 4 << apple << false << "show 4 from 10 1 0" << QByteArray("ff 55 09 03 09 02 00 f0 01 00 00 08");
    QTest::newRow("CarLife while Android Auto") << 1 << 13 << android << false << "" << QByteArray("ff 55 09 03 0b 00 00 f0 01 00 00 08");
    QTest::newRow("Android Auto while Android Auto") << 3 << 13 << android << false << "show 13 from 10 1 0" << QByteArray("ff 55 09 03 0b 01 00 f0 01 00 00 09");
    QTest::newRow("media while Android Auto") << 0 << 13 << 3ull << true << "" << QByteArray("ff 55 09 03 0b 00 00 f0 01 00 00 08");
    QTest::newRow("media while radio") << 0 << 6 << 3ull << true << "" << QByteArray("ff 55 09 03 00 00 00 00 01 00 00 0d");
}

void tst_MCUAdapter_FF55Box::orvan08ModeRequests()
{
    QFETCH(int, request);
    QFETCH(int, modeApp);
    QFETCH(qulonglong, states);
    QFETCH(bool, disk);
    QFETCH(QString, shown);
    QFETCH(QByteArray, wire);
    QVERIFY(start(8));
    // Both sides are emptied before the request, so an answer or event from the previous row is
    // not taken for this one.
    toBox();
    clear();
    app()->setTag(APP_TAG_APP_STATE, QVariant::fromValue(states));
    app()->setTag(APP_TAG_MODE_APP, modeApp);
    if (disk)
        FileSystemService::BindDiskMountedDiskPath(DISK_TYPE_UDISK, ZovTest::rootPath(QStringLiteral("/mnt/udisk")));
    // Byte 4 is the first data byte and holds the request. The six zeros bring the data to 7
    // bytes.
    m_adapter->onRecvMcuProtocol(ff55(0x01, QByteArray(1, char(request)) + QByteArray(6, '\0')));
    // Disk and mode app are put back before the comparisons, because a failed comparison leaves
    // the function and would carry them into the next row.
    if (disk)
        FileSystemService::UnBindDiskMountedDiskPath(DISK_TYPE_UDISK);
    app()->setTag(APP_TAG_MODE_APP, 1);
    QCOMPARE(mainEvents(), shown.isEmpty() ? QStringList() : QStringList{ shown });
    QCOMPARE(toBox(), wire);

    // a request without its byte 4
    LogCapture::clear();
    // The frame is valid: 02 + 01 = 03 is its sum. That sum stands at byte 4, so without the
    // length check it would be read as request 3.
    m_adapter->onRecvMcuProtocol(hexBytes("ff550201") + QByteArray(1, '\x03'));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan08: dropped a mode request of 5 bytes")));
    QCOMPARE(toBox(), QByteArray());
}

void tst_MCUAdapter_FF55Box::orvan08Launcher()
{
    QVERIFY(start(8));
    toBox();
    emit app()->launcherVisibleChange(false);
    emit app()->launcherVisibleChange(true);
    // Two changes are signalled and one report is expected. Its sum is 0x102, of which the low
    // byte 02 is sent.
    QCOMPARE(toBox(), QByteArray("ff 55 09 03 05 00 00 f0 01 00 00 02"));
}

namespace {

// Builds a 16-byte request: the kind at byte 4 and the packet index at bytes 11 to 14, high byte
// first. Kinds 0 and 1 ask for the start and the packet count, and 2 asks for the packet with the
// given index.
QByteArray updateRequest(quint8 sub, quint32 index = 0)
{
    QByteArray data(11, '\0');
    data[0] = char(sub);
    data[7] = char(index >> 24);
    data[8] = char(index >> 16);
    data[9] = char(index >> 8);
    data[10] = char(index);
    return ff55(0x08, data);
}

// Returns the expected answer in the text form of toBox(), so the two compare directly.
QByteArray answer(const QByteArray &data)
{
    return ff55(0x86, data).toHex(' ');
}

// An update file of size bytes, no two neighbours alike.
QByteArray firmwareBytes(int size)
{
    QByteArray firmware(size, '\0');
    // Neighbours differ by 7, so a lost or shifted byte shows up. The pattern repeats after 256
    // bytes, so packet 2 begins like packet 0 and is told apart by its index and its padding.
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char(i * 7 + 1);
    return firmware;
}

bool clickButton(UpdateDialog *dialog, const char *name)
{
    auto *button = dialog ? dialog->findChild<QPushButton *>(QLatin1String(name)) : nullptr;
    // A missing or hidden button gives false, so a test can also use this to prove that a choice
    // is not offered.
    if (!button || !button->isVisible())
        return false;
    button->click();
    return true;
}

} // namespace

// The file on the second partition, type 1 before 2; nothing answered before
// the user's OK; size and packets with padding; 100 % and the dialog gone.
void tst_MCUAdapter_FF55Box::orvan08Update()
{
    QVERIFY(start(8));
    auto *box = static_cast<MCUAdapter_Orvan08 *>(m_adapter);
    toBox();
    const QByteArray firmware = firmwareBytes(300);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p1/readme.txt"), "x"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p2/upgrade_000002.bin"), "other"));
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/udisk/p2/upgrade_000001.bin"), firmware));
    // One path ends with a slash and the other does not. The log line checked below holds the
    // file's path with a single slash between folder and name.
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/mnt/udisk/p1/")),
                                                                 ZovTest::rootPath(QStringLiteral("/mnt/udisk/p2")) });

    // before any start: no dialog, no answer
    m_adapter->onRecvMcuProtocol(updateRequest(1));
    QVERIFY(!box->updateDialog());
    QCOMPARE(toBox(), QByteArray());

    m_adapter->onRecvMcuProtocol(updateRequest(0));
    UpdateDialog *dialog = box->updateDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(!dialog->isUpdateing());
    QVERIFY(LogCapture::contains(QStringLiteral("find update file: \"%1\"")
                                         .arg(ZovTest::rootPath(QStringLiteral("/mnt/udisk/p2/upgrade_000001.bin")))));
    // the box asks on before the user agreed: no answer, and the question
    // stays on screen
    m_adapter->onRecvMcuProtocol(updateRequest(1));
    m_adapter->onRecvMcuProtocol(updateRequest(2, 0));
    QCOMPARE(toBox(), QByteArray());
    QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text(),
             QStringLiteral("Find MCU upgrade file, will update MCU?"));

    // The click is what permits the transfer. The answer to the start request goes out now, with
    // the file's type 1 in its last data byte.
    QVERIFY(clickButton(dialog, "btnOk"));
    QCOMPARE(toBox(), QByteArray("ff 55 09 86 00 00 00 00 00 00 01 90"));
    // a start while updating brings the dialog up, unanswered
    m_adapter->onRecvMcuProtocol(updateRequest(0));
    QCOMPARE(toBox(), QByteArray());

    m_adapter->onRecvMcuProtocol(updateRequest(1));
    // The answer carries the type and then the count: 300 bytes in packets of 128 need 3.
    QCOMPARE(toBox(), answer(hexBytes("0100000000000100000003")));
    m_adapter->onRecvMcuProtocol(updateRequest(0x03));
    QCOMPARE(toBox(), QByteArray("ff 55 09 86 03 00 00 00 00 00 01 93"));
    // Packet 1 is asked for twice, as after a lost answer, and the same bytes have to come both
    // times.
    for (quint32 index : { 0u, 1u, 1u }) {
        m_adapter->onRecvMcuProtocol(updateRequest(2, index));
        QCOMPARE(toBox(), answer(hexBytes("02000000000001") + hexBytes("00000000").replace(3, 1, QByteArray(1, char(index)))
                                 + firmware.mid(int(index) * 128, 128)));
    }
    QCOMPARE(box->updateDialog(), dialog);
    QVERIFY(dialog->isVisible());
    // Two of three packets make 66 percent. The repeated packet 1 must not count as a third, or
    // the update would end before the box has the last one.
    QVERIFY(LogCapture::contains(QStringLiteral("update percent: 66")));
    QVERIFY(!LogCapture::contains(QStringLiteral("update percent: 100")));

    // the last packet: 44 bytes and 84 zeros; then the dialog goes, and
    // its reboot lock with it
    QPointer<UpdateDialog> watched(dialog);
    m_adapter->onRecvMcuProtocol(updateRequest(2, 2));
    QCOMPARE(toBox(), answer(hexBytes("0200000000000100000002") + firmware.mid(256) + QByteArray(84, '\0')));
    QVERIFY(LogCapture::contains(QStringLiteral("update percent: 100")));
    // The dialog is not deleted within the request itself, so the check waits until the guarded
    // pointer turns null.
    QTRY_VERIFY(!watched);
    QVERIFY(!box->updateDialog());
    QCOMPARE(GetRebootSystemLockCount(), 0);

    // a packet the box asks for again (its answer lost on the line) is sent again
    m_adapter->onRecvMcuProtocol(updateRequest(2, 0));
    // The file is still served after the end, without a new dialog or a new reboot lock.
    QCOMPARE(toBox(), answer(hexBytes("0200000000000100000000") + firmware.mid(0, 128)));
    QVERIFY(!box->updateDialog());
    QCOMPARE(GetRebootSystemLockCount(), 0);

    // the next start asks the user again: nothing answered before a new OK,
    // and nothing after Cancel
    m_adapter->onRecvMcuProtocol(updateRequest(0));
    dialog = box->updateDialog();
    QVERIFY(dialog && dialog->isVisible());
    m_adapter->onRecvMcuProtocol(updateRequest(1));
    m_adapter->onRecvMcuProtocol(updateRequest(2, 0));
    QCOMPARE(toBox(), QByteArray());
    // Cancel sends the same state report as the launcher becoming visible, and afterwards the
    // count request stays unanswered.
    QVERIFY(clickButton(dialog, "btnCancel"));
    QCOMPARE(toBox(), QByteArray("ff 55 09 03 05 00 00 f0 01 00 00 02"));
    m_adapter->onRecvMcuProtocol(updateRequest(1));
    QCOMPARE(toBox(), QByteArray());
}

void tst_MCUAdapter_FF55Box::orvan08FileShortened_data()
{
    QTest::addColumn<int>("cutTo");       // the file's size once the count was answered
    QTest::addColumn<quint32>("index");   // the packet asked then
    QTest::addColumn<bool>("sent");

    QTest::newRow("cut inside the packet") << 100 << 0u << false;
    // Packet 2 starts at 256, beyond the 100 bytes left, so the expected log line says 0 bytes
    // read of 44.
    QTest::newRow("cut before the packet") << 100 << 2u << false;
    // From 256 to 280 there are 24 bytes of the 44 that the packet had when the box was told the
    // count.
    QTest::newRow("cut inside the last packet") << 280 << 2u << false;
    QTest::newRow("file whole, last packet padded") << 300 << 2u << true;
}

// The box was told 3 packets of a 300-byte file; the file gets shorter on
// its disk: a packet it no longer holds in full fails with the read-failure
// text and gets no answer, never zeros sent as firmware, and the update does
// not end as a success. Written whole again, the packet asked again is
// served and the update ends.
void tst_MCUAdapter_FF55Box::orvan08FileShortened()
{
    QFETCH(int, cutTo);
    QFETCH(quint32, index);
    QFETCH(bool, sent);
    QVERIFY(start(8));
    auto *box = static_cast<MCUAdapter_Orvan08 *>(m_adapter);
    toBox();
    const QByteArray firmware = firmwareBytes(300);
    // Expected packet: a short last part is filled with zeros to 128 bytes, here 44 bytes and 84
    // zeros.
    const auto packetAnswer = [&firmware](quint32 n) {
        QByteArray part = firmware.mid(int(n) * 128, 128);
        part.append(QByteArray(128 - part.size(), '\0'));
        return answer(hexBytes("02000000000001") + QByteArray(3, '\0') + char(n) + part);
    };
    const QString file = QStringLiteral("/mnt/cut/upgrade_000001.bin");
    QVERIFY(ZovTest::writeFile(file, firmware));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/mnt/cut/")) });
    m_adapter->onRecvMcuProtocol(updateRequest(0));
    UpdateDialog *dialog = box->updateDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(clickButton(dialog, "btnOk"));
    QCOMPARE(toBox(), QByteArray("ff 55 09 86 00 00 00 00 00 00 01 90"));
    m_adapter->onRecvMcuProtocol(updateRequest(1));
    QCOMPARE(toBox(), answer(hexBytes("0100000000000100000003")));

    // The cut comes after the count was answered, so the box still expects three packets.
    if (cutTo < firmware.size())
        QVERIFY(QFile::resize(ZovTest::rootPath(file), cutTo));
    // Cleared before the packet request, so the percent lines checked below belong to this row.
    LogCapture::clear();
    m_adapter->onRecvMcuProtocol(updateRequest(2, index));
    if (sent) {
        QCOMPARE(toBox(), packetAnswer(index));
        QVERIFY(!LogCapture::anyContains(QStringLiteral("update file changed:")));
    } else {
        QCOMPARE(toBox(), QByteArray());
        QCOMPARE(box->updateDialog(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("txtContent"))->text(),
                 QStringLiteral("Read upgrade file failed!"));
        // The expected length comes from the original 300 bytes and the read length from the cut
        // file. The bounds turn a cut in front of the packet into 0 instead of a negative number.
        const qint64 offset = qint64(index) * 128;
        QVERIFY(LogCapture::contains(QStringLiteral("update file changed: \"%1\" read %2 bytes of %3 at %4")
                                             .arg(ZovTest::rootPath(file))
                                             .arg(qBound<qint64>(0, cutTo - offset, 128))
                                             .arg(qMin<qint64>(128, firmware.size() - offset))
                                             .arg(offset)));
        QVERIFY(!LogCapture::anyContains(QStringLiteral("update percent:")));
        // The file is restored under the same name and the same packet asked for again, without a
        // new start or a new OK.
        QVERIFY(ZovTest::writeFile(file, firmware));
        m_adapter->onRecvMcuProtocol(updateRequest(2, index));
        QCOMPARE(toBox(), packetAnswer(index));
    }

    // the other packets: 100 %, the dialog goes
    QPointer<UpdateDialog> watched(dialog);
    // The remaining packets arrive in an order that depends on the row, so the update must end
    // once all three were served, whichever was last.
    for (quint32 other = 0; other < 3; ++other) {
        if (other == index)
            continue;
        m_adapter->onRecvMcuProtocol(updateRequest(2, other));
        QCOMPARE(toBox(), packetAnswer(other));
    }
    QVERIFY(LogCapture::contains(QStringLiteral("update percent: 100")));
    QTRY_VERIFY(!watched);
}

// No file (Cancel answers with the state report), an empty file, an index
// beyond the file, short requests.
void tst_MCUAdapter_FF55Box::orvan08UpdateFailures()
{
    QVERIFY(start(8));
    auto *box = static_cast<MCUAdapter_Orvan08 *>(m_adapter);
    toBox();
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/mnt/empty/")) });
    m_adapter->onRecvMcuProtocol(updateRequest(0));
    UpdateDialog *dialog = box->updateDialog();
    QVERIFY(dialog && dialog->isVisible());
    QVERIFY(LogCapture::contains(QStringLiteral("not found update file!")));
    QCOMPARE(toBox(), QByteArray());
    // With no file there is nothing to agree to, so the OK button must be absent or hidden.
    QVERIFY(!clickButton(dialog, "btnOk"));
    QVERIFY(clickButton(dialog, "btnCancel"));
    QCOMPARE(toBox(), QByteArray("ff 55 09 03 05 00 00 f0 01 00 00 02"));
    // Cancel hides the dialog and does not delete it, so the pointer is still good here.
    QVERIFY(!dialog->isVisible());

    // an empty file of type 2: no packet exists
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/empty/upgrade_000002.bin"), QByteArray()));
    m_adapter->onRecvMcuProtocol(updateRequest(0));
    QVERIFY(clickButton(box->updateDialog(), "btnOk"));
    QCOMPARE(toBox(), QByteArray("ff 55 09 86 00 00 00 00 00 00 02 91"));
    m_adapter->onRecvMcuProtocol(updateRequest(1));
    // A file of 0 bytes gives a count of 0, and the type is 2 because no file of type 1 exists.
    QCOMPARE(toBox(), answer(hexBytes("0100000000000200000000")));
    LogCapture::clear();
    m_adapter->onRecvMcuProtocol(updateRequest(2, 0));
    // The largest index times 128 does not fit in 32 bits. It must be turned down as beyond the
    // file, and the log has to show it unsigned.
    m_adapter->onRecvMcuProtocol(updateRequest(2, 0xFFFFFFFF));
    QCOMPARE(toBox(), QByteArray());
    QVERIFY(LogCapture::contains(QStringLiteral("recv update packageid: 4294967295")));

    // short requests are dropped without reading past them
    LogCapture::clear();
    // With ten data bytes the sum stands at byte 14, where the index should have its last byte.
    m_adapter->onRecvMcuProtocol(ff55(0x08, hexBytes("02000000000000000000")));   // index ends at byte 13
    // Again a valid frame without data: 02 + 08 = 0A is the sum and not a request kind.
    m_adapter->onRecvMcuProtocol(hexBytes("ff550208") + QByteArray(1, '\x0a'));
    QCOMPARE(toBox(), QByteArray());
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan08: dropped a packet request of 15 bytes")));
    QVERIFY(LogCapture::contains(QStringLiteral("MCUAdapter_Orvan08: dropped an update request of 5 bytes")));
}

// mcu-sim playing box 8: the ready frame, a key (acknowledged), a tap, a
// mode request, and the whole update once the user agreed, the packets
// written to a file by the simulator.
void tst_MCUAdapter_FF55Box::orvan08Simulator()
{
    QProcess sim;
    QByteArray output;
    connect(&sim, &QProcess::readyReadStandardOutput, this, [&] { output += sim.readAllStandardOutput(); });
    // Both output channels arrive in one buffer, so the waits below need to search only one text.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--box"), QStringLiteral("8"), QStringLiteral("--link"),
                          ZovTest::rootPath(QStringLiteral("/dev/ttyS2")), QStringLiteral("--stay"),
                          QStringLiteral("--delay"), QStringLiteral("0") });
    sim.start();
    QVERIFY(sim.waitForStarted(10000));
    // The simulator has to have its link in place before start() makes the adapter, or the ready
    // frame would not reach it.
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("link: "), 10000);
    QVERIFY(start(8));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains(" recv FF 55 09 01 03 00 00 F0 01 00 00 FE ok ready\n"), 10000);
    clear();

    sim.write("key home\ntap 128 128\n");
    QStringList seen;
    QTRY_COMPARE((seen += mainFrames()).size(), 4);
    QCOMPARE(seen, QStringList({ "key 1 7", "key 3 7", scaled(1, 128, 128, 255, 255), scaled(3, 128, 128, 255, 255) }));
    // The output is never cleared, so the count runs on: two acknowledgements for the press and
    // release, none for the tap.
    QTRY_COMPARE(output.count("recv FF ack"), 2);

    // This box's 2E knob frame is a press or a release: a click per step.
    sim.write("knob right 2\n");
    seen.clear();
    QTRY_COMPARE((seen += mainFrames()).size(), 4);
    QCOMPARE(seen, QStringList({ "key 1 4", "key 3 4", "key 1 4", "key 3 4" }));
    // Two knob steps are four more 2E frames, which brings the total from 2 to 6.
    QTRY_COMPARE(output.count("recv FF ack"), 6);

    sim.write("mode media\n");
    QTRY_VERIFY_WITH_TIMEOUT(output.contains(" recv FF 55 09 03 03 01 00 F0 01 00 00 01 ok state 03 01\n"), 10000);

    QByteArray firmware(300, '\0');
    for (int i = 0; i < firmware.size(); ++i)
        firmware[i] = char(i * 13 + 5);
    QVERIFY(ZovTest::writeFile(QStringLiteral("/mnt/sim/upgrade_000001.bin"), firmware));
    FileSystemService::BindDiskPartitionPaths(DISK_TYPE_UDISK, { ZovTest::rootPath(QStringLiteral("/mnt/sim/")) });
    const QString out = ZovTest::rootPath(QStringLiteral("/box-firmware.bin"));
    sim.write("update " + out.toLocal8Bit() + "\n");
    auto *box = static_cast<MCUAdapter_Orvan08 *>(m_adapter);
    QTRY_VERIFY(box->updateDialog() && box->updateDialog()->isVisible());
    // Gives the simulator time to receive an answer that was sent too early. None may come while
    // the question is still open.
    QVERIFY(ZovTest::passTimers(100));
    QVERIFY(!output.contains("update answer"));
    QVERIFY(clickButton(box->updateDialog(), "btnOk"));
    QTRY_VERIFY_WITH_TIMEOUT(output.contains("update done, 3 packets written to"), 10000);
    QFile written(out);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The simulator stores whole packets, so its file has 3 * 128 = 384 bytes: the firmware and 84
    // zeros.
    QCOMPARE(written.readAll(), firmware + QByteArray(84, '\0'));
    QTRY_VERIFY(!box->updateDialog());

    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

// ---------------------------------------------------------------- McuType 19

// 115200 8N1; it never writes to the box.
void tst_MCUAdapter_FF55Box::orvan19StartUp()
{
    QVERIFY(start(19));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan19 19")));
    // Nothing was sent at start: this adapter has no ready frame, unlike the other three.
    QCOMPARE(toBox(), QByteArray());
}

void tst_MCUAdapter_FF55Box::orvan19Keys_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("events");

    const int right = 0x01000014;
    const int left = 0x01000012;
    // Each counted step is one click and nothing caps the count, while McuType 28 stops at five.
    QTest::newRow("knob right 9") << 49 << 9 << QStringList(click(right) + click(right) + click(right) + click(right)
                                                           + click(right) + click(right) + click(right) + click(right)
                                                           + click(right)) << QStringList();
    QTest::newRow("knob left 2") << 50 << 2 << QStringList(click(left) + click(left)) << QStringList();
    QTest::newRow("knob 0") << 49 << 0 << QStringList() << QStringList();
    // Codes 30 and 31 give the same notification and no key, and the count does not matter: one
    // row sends 1, the other 0.
    QTest::newRow("code 30") << 30 << 1 << QStringList() << QStringList{ "notify 0x5005 8" };
    QTest::newRow("code 31") << 31 << 0 << QStringList() << QStringList{ "notify 0x5005 8" };
    const struct { int code; int key; } table[] = {
        { 3, 0x01000061 }, { 4, 0x01000005 }, { 5, left }, { 6, right }, { 7, 0x01000013 }, { 8, 0x01000015 },
        { 9, 0x01000010 }, { 10, 0x01100008 }, { 11, 0x01100004 }, { 12, 0x01100005 }, { 18, 0x01000082 },
        { 19, 0x01000083 }, { 21, 0x01000086 },
    };
    for (const auto &row : table)
        QTest::addRow("code %d", row.code) << row.code << 1 << click(row.key) << QStringList();
    // These codes lie between and around the known ones and must have no effect at all.
    for (int code : { 0, 2, 13, 17, 20, 22, 48 })
        QTest::addRow("code %d, no key", code) << code << 1 << QStringList() << QStringList();
}

void tst_MCUAdapter_FF55Box::orvan19Keys()
{
    QFETCH(int, code);
    QFETCH(int, count);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, events);
    QVERIFY(start(19));
    clear();
    QVERIFY(m_pty.write(ff55(0x06, QByteArray(1, char(code)) + QByteArray(1, char(count)) + QByteArray(5, '\0'))));
    // The wait depends on what the row expects. Where nothing should happen there is nothing to
    // wait for, so a stretch of time passes before the comparison.
    if (!keys.isEmpty())
        QTRY_VERIFY(m_keys->entries.size() >= keys.size());
    else if (!events.isEmpty())
        QTRY_VERIFY(!app()->received.isEmpty());
    else
        QVERIFY(ZovTest::passTimers(50));
    QCOMPARE(m_keys->takeUntilSentinel(false), keys);
    QCOMPARE(mainEvents(), events);
}

// Raw points, x's high bits in the high nibble: press, move, release, and
// any other action a release.
void tst_MCUAdapter_FF55Box::orvan19Touches()
{
    QVERIFY(start(19));
    clear();
    // The ranges are 0 here, which the other adapters would drop, but raw points need no range.
    // 0x320 and 0x140 arrive as 800 and 320.
    QVERIFY(m_pty.write(touchFrame(1, 0x320, 0x140, 0, 0, true) + touchFrame(2, 410, 250, 0, 0, true)
                        + touchFrame(3, 410, 250, 0, 0, true) + touchFrame(1, 5, 6, 0, 0, true)
                        + touchFrame(9, 5, 6, 0, 0, true) + ff55(0x05, hexBytes("01"))));
    QStringList records;
    // Six frames give five records: the last frame has only its action byte and no point, so it is
    // dropped.
    QTRY_COMPARE((records += ZovTest::injectedTouches()).size(), 5);
    QCOMPARE(records, QStringList({ "press 800 320", "move 410 250", "release", "press 5 6", "release" }));
    // The touches go to the touch device alone, and the main program gets no frame for them.
    QCOMPARE(mainFrames(), QStringList());
}

// ---------------------------------------------------------------- McuType 28

void tst_MCUAdapter_FF55Box::orvan28StartUp()
{
    QVERIFY(start(28));
    QVERIFY(LogCapture::lines().contains(QStringLiteral("McuAdapter: MCUAdapter_Orvan28 28")));
    QCOMPARE(toBox(), QByteArray("ff 55 09 01 03 00 00 f0 01 00 00 fe"));
}

// One key held at a time; a release of any table code lets it go; knob
// steps up to five. Every row ends with nothing held.
void tst_MCUAdapter_FF55Box::orvan28Keys_data()
{
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QStringList>("keys");

    using Frames = QList<QByteArray>;
    const int up = 0x01000013;
    const int down = 0x01000015;
    const int right = 0x01000014;
    const int left = 0x01000012;
    QTest::newRow("Up, then Down") << Frames{ key2(7, 1), key2(8, 1), key2(3, 0) }
                                   << QStringList{ press(up), release(up), press(down), release(down) };
    // Code 0 is no key of its own, but its release lets go of whatever is held.
    QTest::newRow("release of code 0") << Frames{ key2(7, 1), key2(0, 0) } << click(up);
    QTest::newRow("release of an unknown code") << Frames{ key2(7, 1), key2(12, 0), key2(7, 0) } << click(up);
    QTest::newRow("press of code 0") << Frames{ key2(0, 1), key2(0, 0) } << QStringList();
    QTest::newRow("release, nothing held") << Frames{ key2(7, 0) } << QStringList();
    // State 2 is neither a press nor a release here, so nothing is injected.
    QTest::newRow("state 2") << Frames{ key2(7, 2) } << QStringList();
    // For the knob codes the state byte is a number of steps. Nine steps give five clicks.
    QTest::newRow("knob 9 is five") << Frames{ key2(49, 9) }
                                    << QStringList(click(right) + click(right) + click(right) + click(right) + click(right));
    QTest::newRow("knob left 2") << Frames{ key2(50, 2) } << QStringList(click(left) + click(left));
    QTest::newRow("knob 0") << Frames{ key2(49, 0) } << QStringList();
    // A knob click has its own press and release and leaves the held key alone, so Up is let go
    // only by its own release.
    QTest::newRow("knob keeps the held key") << Frames{ key2(7, 1), key2(50, 1), key2(7, 0) }
                                             << QStringList{ press(up), press(left), release(left), release(up) };
    QTest::newRow("other type") << Frames{ RaiseFrame::make(7, reinterpret_cast<const quint8 *>("\x07\x01"), 2) }
                                << QStringList();
    const struct { int code; int key; } table[] = {
        { 3, 0x01000061 }, { 4, 0x01000005 }, { 5, 0x010000A7 }, { 6, 0x010000A8 }, { 9, 0x01000010 },
        { 10, 0x01100008 }, { 11, 0x01100007 }, { 13, 0x01000071 }, { 14, 0x01000070 }, { 15, 0x01000072 },
        { 18, 0x01000082 }, { 19, 0x01000083 }, { 21, 0x01000086 },
    };
    // Codes 7 and 8 are not in the table because the rows above already cover them.
    for (const auto &row : table)
        QTest::addRow("code %d", row.code) << Frames{ key2(quint8(row.code), 1), key2(quint8(row.code), 0) } << click(row.key);
}

void tst_MCUAdapter_FF55Box::orvan28Keys()
{
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QStringList, keys);
    QVERIFY(start(28));
    clear();
    toBox();
    QByteArray bytes;
    for (const QByteArray &frame : frames)
        bytes += frame;
    // All frames of a row go out in one write, so the reader also has to separate them.
    QVERIFY(m_pty.write(bytes));
    // one 0xFF per frame, each before its frame is decoded
    QByteArray acks;
    // The bytes are drained directly, because a marker from toBox() could overtake
    // acknowledgements for frames the reader has not yet seen.
    QTRY_COMPARE((acks += m_pty.drain()).toHex(' '), QByteArray(frames.size(), '\xff').toHex(' '));
    QCOMPARE(m_keys->takeUntilSentinel(false), keys);
    // A key left held would be released by the next row's first press and add an event there.
    QCOMPARE(static_cast<MCUAdapter_Orvan28 *>(m_adapter)->heldKey(), unsigned(FF55BoxAdapter::NoKey));
}

// Touches scaled with x's high bits in the high nibble, keys and
// acknowledgements in line order, keys injected on the GUI thread only
// (checked at the end of the run).
void tst_MCUAdapter_FF55Box::orvan28Line()
{
    QVERIFY(start(28));
    clear();
    toBox();
    // x 0x120 is beyond the range 0xFF, so its scaled value passes 65535 and keeps its low 16 bits
    // only.
    QVERIFY(m_pty.write(key2(7, 1) + touchFrame(1, 0x120, 0x40, 0xff, 0xff, true) + key2(7, 0)));
    // The release belongs to the last frame, so once it is seen the touch before it has been
    // handled too.
    QTRY_VERIFY(m_keys->entries.contains(release(0x01000013)));
    QCOMPARE(mainFrames(), QStringList{ scaled(1, 0x120, 0x40, 0xff, 0xff) });
    QCOMPARE(m_keys->takeUntilSentinel(false), click(0x01000013));
    // One acknowledgement for each of the two key frames and none for the touch between them.
    QCOMPARE(toBox(), QByteArray("ff ff"));
}

int main(int argc, char **argv)
{
    // Where the framework's touch injection writes, there before it opens it.
    if (!ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray()))
        return 1;
    // The application is made first and so outlives the test object. qExec() gets the arguments,
    // through which a process can be limited to the functions of one box.
    TestHostApp app(argc, argv);
    tst_MCUAdapter_FF55Box tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_MCUAdapter_FF55Box.moc"
