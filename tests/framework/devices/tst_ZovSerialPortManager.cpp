/*
 * Runs the serial port manager's single reader thread against pseudo-terminals. Bytes written on a
 * master are read by that thread, cut into frames and handed to the adapter registered for the
 * descriptor, whose signal reaches a slot in the GUI thread. Line bundles one such path: open()
 * opens the port and registers the adapter, and the destructor takes the descriptor out before
 * deleting either. The tests share the manager and its reader, so slot order matters and the log
 * is cleared between them. Log lines show what the reader did where no return value can.
 */
#include "ProtocolUtils.h"
#include "LogCapture.h"
#include "PtyPair.h"
#include "ZovProtocol.h"
#include "ZovSerialPort.h"
#include "ZovSerialPortManager.h"
#include "ZovTestSupport.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// The one reader thread: frames written on a pseudo-terminal's master reach
// the adapter's slots in the GUI thread, once each and in order.
class tst_ZovSerialPortManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    // Qt Test runs the slots in this order. oneManager() comes first because the reader's start is
    // logged at that point, and cleanup() then clears the log.
    void oneManager();
    void frames_data();
    void frames();
    void ackReachesLineBeforeFrameIsHandedOn();
    void registrationErrors_data();
    void registrationErrors();
    void addAnswersWhenEpollRefuses();
    void closedMasterRemovesOnlyThatPort();
    void wouldBlockReadKeepsPort();
    void removeFromGuiThread();
    void stoppedReader();
    void talkToSimulatedMcu();
    void readerEndsOnEpollError();   // last: the reader does not come back

private:
    LogCapture m_log;
};

namespace {

using Chunks = QList<QByteArray>;

// The length is cut to quint8, so data may have at most 255 bytes; 256 would be sent as length 0.
QByteArray frame(quint8 seq, quint8 group, quint8 command, const QByteArray &data = QByteArray())
{
    return makeProtocolPackage(seq, group, command,
                               reinterpret_cast<const quint8 *>(data.constData()), quint8(data.size()));
}

// Log lines, including those of the reader thread.
bool logged(const QString &text)
{
    return LogCapture::contains(text);
}

// An adapter as the plugins have one: it lives in the GUI thread and takes
// the frames in a slot of its own.
struct Line {
    PtyPair pty;
    ZovSerialPort *port = nullptr;
    ProtocolUtils *adapter = nullptr;
    QList<QByteArray> frames;
    QList<QThread *> threads;

    explicit Line(const QString &device, QObject *owner)
    {
        pty.link(device);
        port = new ZovSerialPort(device, 115200, 8, PAR_NONE, STOP_1, owner);
        adapter = new ProtocolUtils(owner, ProtocolUtils::PROTOCOL_TYPE_PACKAGE);
        // The adapter is the context object, so Qt runs the lambda in the adapter's thread even
        // when the signal comes from the reader. It captures this, so a Line must stay where it
        // was built.
        QObject::connect(adapter, &ProtocolUtils::recvProtocolData, adapter, [this](const QByteArray &bytes) {
            frames.append(bytes);
            threads.append(QThread::currentThread());
        });
    }
    ~Line()
    {
        // Out of the reader's table before the adapter goes.
        if (port->isOpen())
            ZovSerialPortManager::instance()->removeSerialPort(port->getSerialPortFD());
        // Both have the owner as parent; deleting them here takes them off its child list, so they
        // are not deleted twice.
        delete adapter;
        delete port;
    }
    bool open()
    {
        if (!port->open())
            return false;
        // Success is judged by reading the manager's table back after the add.
        ZovSerialPortManager::instance()->addSerialPort(port->getSerialPortFD(), adapter);
        return ZovSerialPortManager::instance()->serialPortAdapter(port->getSerialPortFD()) == adapter;
    }
};

// The manager's epoll set: the one epoll descriptor of the process.
int epollDescriptor()
{
    // With a second epoll descriptor it can't be told which is the manager's, so the answer is
    // then -1, as for none. A duplicate counts as a second one, so this has to be called before
    // dup().
    int found = -1;
    // These entries are links whose targets are often not real paths, and QDir leaves such links
    // out unless QDir::System is given.
    const QFileInfoList fds = QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files);
    for (const QFileInfo &fd : fds) {
        char target[64] = {};
        if (::readlink(QFile::encodeName(fd.filePath()).constData(), target, sizeof(target) - 1) > 0
            && QByteArray(target) == "anon_inode:[eventpoll]") {
            if (found != -1)
                return -1;
            found = fd.fileName().toInt();
        }
    }
    return found;
}

// Runs call on a thread of its own and waits up to timeoutMs for it to
// return; a call that hangs is left behind.
bool returnsWithin(const std::function<void()> &call, int timeoutMs)
{
    // Shared with the thread, which may outlive this function if the call hangs. For the same
    // reason callers capture by value.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread([call, done] {
        call();
        *done = true;
    }).detach();
    // qWaitFor() keeps the event loop running meanwhile, so a call that needs the GUI thread is
    // not held up by the wait.
    return QTest::qWaitFor([&] { return done->load(); }, timeoutMs);
}

} // namespace

void tst_ZovSerialPortManager::initTestCase()
{
    m_log.install(LogCapture::ForwardAll);
}

void tst_ZovSerialPortManager::cleanup()
{
    // Runs after each row too, so a line logged for one row can't satisfy logged() in the next.
    LogCapture::clear();
}

void tst_ZovSerialPortManager::oneManager()
{
    ZovSerialPortManager *manager = ZovSerialPortManager::instance();
    QVERIFY(manager);
    QCOMPARE(ZovSerialPortManager::instance(), manager);
    QCOMPARE(gSerialPortManager, manager);
    // instance() alone starts the thread, with no line added yet. The thread runs on its own, so
    // its first log line may come a little later.
    QTRY_VERIFY(logged(QStringLiteral("\nstart serialPortProcessProc\n")));
}

void tst_ZovSerialPortManager::frames_data()
{
    QTest::addColumn<Chunks>("chunks");
    QTest::addColumn<Chunks>("expected");

    const QByteArray a = frame(1, 0x13, 0x15);
    const QByteArray b = frame(2, 0x11, 0x57, QByteArray::fromHex("01"));
    const QByteArray c = frame(3, 0x12, 0x20, QByteArray(200, 'c'));
    QByteArray bad = b;
    // Flips the lowest bit of the check byte, the last but one, from BE to BF; start, length and
    // end mark stay right.
    bad[bad.size() - 2] = char(bad.at(bad.size() - 2) ^ 0x01);

    QTest::newRow("one chunk") << Chunks{ a + b + c } << Chunks{ a, b, c };
    // The cuts fall before c's length byte, inside its data, and after the first byte of a, so
    // partial frames have to be kept between reads.
    QTest::newRow("split over several") << Chunks{ c.left(2), c.mid(2, 5), c.mid(7, 100), c.mid(107) + a.left(1), a.mid(1) }
                                        << Chunks{ c, a };
    // In the last chunk the second FA opens a false frame: 00 FA 02 follow, then 11 hex as the
    // length, 17 data bytes. That reaches past the start of c, so dropping the false frame whole
    // would lose c.
    QTest::newRow("garbage and bad checks")
            << Chunks{ QByteArray::fromHex("00112233445566778899") + a, bad + QByteArray("noise") + b,
                       QByteArray::fromHex("FAFA00") + bad + c }
            << Chunks{ a, b, c };
}

void tst_ZovSerialPortManager::frames()
{
    QFETCH(Chunks, chunks);
    QFETCH(Chunks, expected);

    Line line(QStringLiteral("/dev/ttyS3"), this);
    QVERIFY(line.open());
    for (const QByteArray &chunk : chunks) {
        QVERIFY(line.pty.write(chunk));
        QThread::msleep(20);   // lets the reader take each chunk on its own
    }
    // The sleeps above do not run the event loop, so frames queued for the GUI thread are
    // delivered during this wait.
    QTRY_COMPARE_WITH_TIMEOUT(line.frames.size(), expected.size(), 10000);
    QTest::qWait(50);   // nothing more comes
    QCOMPARE(line.frames, expected);
    for (QThread *thread : line.threads)
        QCOMPARE(thread, QCoreApplication::instance()->thread());
}

void tst_ZovSerialPortManager::ackReachesLineBeforeFrameIsHandedOn()
{
    Line line(QStringLiteral("/dev/ttyS3"), this);
    line.adapter->setProtocolPackageACKDatas(QByteArray::fromHex("FF"));
    QList<QByteArray> onLineAtHandOver;
    // Empties the master at the moment a frame arrives, so an acknowledgement sent too late would
    // be missing from that entry.
    connect(line.adapter, &ProtocolUtils::recvProtocolData, line.adapter, [&] {
        onLineAtHandOver.append(line.pty.drain());
    });
    QVERIFY(line.open());

    QByteArray bad = frame(9, 1, 2);
    // Index 5 is the check of a frame without data. F0 would be right (FA^09^01^02), so 0 makes
    // the frame bad. If it were acknowledged, the second entry would hold FF twice.
    bad[5] = 0;
    QVERIFY(line.pty.write(frame(1, 0x13, 0x15)));
    QTRY_COMPARE_WITH_TIMEOUT(line.frames.size(), 1, 10000);
    QVERIFY(line.pty.write(bad + frame(2, 0x13, 0x16)));
    QTRY_COMPARE_WITH_TIMEOUT(line.frames.size(), 2, 10000);
    QCOMPARE(onLineAtHandOver, (QList<QByteArray>{ QByteArray::fromHex("FF"), QByteArray::fromHex("FF") }));
    QCOMPARE(line.pty.read(1, 100), QByteArray());
}

void tst_ZovSerialPortManager::registrationErrors_data()
{
    QTest::addColumn<int>("fd");
    QTest::addColumn<bool>("withAdapter");
    QTest::addColumn<QString>("message");

    QTest::newRow("negative") << -1 << true << QStringLiteral("addSerialPort invalid param\n");
    QTest::newRow("no adapter") << 5 << false << QStringLiteral("addSerialPort invalid param\n");
    // The table has 1024 places, 0 to 1023, so 1024 is the first number refused for its size.
    QTest::newRow("1024") << 1024 << true << QStringLiteral("addSerialPort fd index outof index, fd:1024 max:1024!\n");
    QTest::newRow("4000") << 4000 << true << QStringLiteral("addSerialPort fd index outof index, fd:4000 max:1024!\n");
}

void tst_ZovSerialPortManager::registrationErrors()
{
    QFETCH(int, fd);
    QFETCH(bool, withAdapter);
    QFETCH(QString, message);

    ProtocolUtils adapter;
    QTest::ignoreMessage(QtWarningMsg, qPrintable(message));
    ZovSerialPortManager::instance()->addSerialPort(fd, withAdapter ? &adapter : nullptr);
    QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(fd), nullptr);
}

void tst_ZovSerialPortManager::addAnswersWhenEpollRefuses()
{
    // epoll refuses regular files; the reader still answers, so the caller
    // does not hang, and the entry stays for the caller's adapter.
    QTemporaryFile file;
    QVERIFY(file.open());
    const int fd = file.handle();
    ProtocolUtils adapter;
    ZovSerialPortManager::instance()->addSerialPort(fd, &adapter);
    QTRY_VERIFY(logged(QStringLiteral("processIOEvents addIOMonitor failed, errno:1 errstr:Operation not permitted\n")));
    QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(fd), &adapter);

    ProtocolUtils other;
    // A descriptor in the table can't be taken over: the second add warns and the first adapter
    // stays.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("addSerialPort epoll_ctl add failed, fd:%1 is already added!\n").arg(fd)));
    ZovSerialPortManager::instance()->addSerialPort(fd, &other);
    QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(fd), &adapter);

    // epoll refuses the removal too, but the entry still goes. It has to, as the adapter is about
    // to leave its scope.
    ZovSerialPortManager::instance()->removeSerialPort(fd);
    QTRY_VERIFY(logged(QStringLiteral("processIOEvents removeIOMonitor failed, errno:1 errstr:Operation not permitted\n")));
    QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(fd), nullptr);
}

void tst_ZovSerialPortManager::closedMasterRemovesOnlyThatPort()
{
    Line first(QStringLiteral("/dev/ttyS1"), this);
    Line second(QStringLiteral("/dev/ttyS2"), this);
    QVERIFY(first.open());
    QVERIFY(second.open());
    const int firstFd = first.port->getSerialPortFD();
    const int secondFd = second.port->getSerialPortFD();

    first.pty.closeMaster();
    QTRY_COMPARE_WITH_TIMEOUT(ZovSerialPortManager::instance()->serialPortAdapter(firstFd), nullptr, 10000);
    // The reader learns of the closed master as an end of file or as EIO, 5; either ends in the
    // same removal.
    QVERIFY(logged(QStringLiteral("processIOEvents read fd:%1 closed!\n").arg(firstFd))
            || logged(QStringLiteral("processIOEvents read fd:%1 error, errno:5 str:Input/output error!\n").arg(firstFd)));
    QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(secondFd), second.adapter);
    // The descriptor stays open for its adapter.
    QVERIFY(fcntl(firstFd, F_GETFD) != -1);

    const QByteArray a = frame(4, 0x13, 0x30);
    QVERIFY(second.pty.write(a));
    QTRY_COMPARE_WITH_TIMEOUT(second.frames, QList<QByteArray>{ a }, 10000);
    QCOMPARE(first.frames, QList<QByteArray>());

    // The reader goes on serving the control socket too.
    Line third(QStringLiteral("/dev/ttyS4"), this);
    QVERIFY(third.open());
    QVERIFY(third.pty.write(a));
    QTRY_COMPARE_WITH_TIMEOUT(third.frames, QList<QByteArray>{ a }, 10000);
}

// A read that would block (for a moment the line's descriptor names an empty
// pipe while the line holds bytes) leaves the port in the table; the bytes
// arrive once the descriptor names the line again.
void tst_ZovSerialPortManager::wouldBlockReadKeepsPort()
{
    Line line(QStringLiteral("/dev/ttyS3"), this);
    QVERIFY(line.open());
    const int fd = line.port->getSerialPortFD();

    // Keeps the terminal's open file alive. epoll watches that file and not the number, so it goes
    // on reporting input for fd while fd itself names the pipe.
    const int saved = ::dup(fd);
    int empty[2];
    QVERIFY(saved >= 0);
    // The write end has to stay open: with it closed, reading the empty pipe would give end of
    // file and not EAGAIN.
    QCOMPARE(::pipe2(empty, O_NONBLOCK | O_CLOEXEC), 0);
    const QByteArray a = frame(2, 0x13, 0x15);
    {
        const auto restore = qScopeGuard([&] {
            ::dup2(saved, fd);
            ::close(saved);
            ::close(empty[0]);
            ::close(empty[1]);
        });
        QCOMPARE(::dup2(empty[0], fd), fd);
        QVERIFY(line.pty.write(a));
        QTRY_VERIFY_WITH_TIMEOUT(
                logged(QStringLiteral("processIOEvents read fd:%1 error, errno:11 str:Resource temporarily unavailable!\n")
                               .arg(fd)),
                10000);
        QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(fd), line.adapter);
    }
    // The guard has put the terminal back by now. The line still holds the bytes, so the reader is
    // woken for them again.
    QTRY_COMPARE_WITH_TIMEOUT(line.frames, QList<QByteArray>{ a }, 10000);
}

void tst_ZovSerialPortManager::removeFromGuiThread()
{
    Line line(QStringLiteral("/dev/ttyS3"), this);
    QVERIFY(line.open());
    const int fd = line.port->getSerialPortFD();
    ZovSerialPortManager::instance()->removeSerialPort(fd);
    QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(fd), nullptr);
    QVERIFY(line.pty.write(frame(1, 0x13, 0x15)));
    QTest::qWait(200);
    QCOMPARE(line.frames, QList<QByteArray>());
    // The bytes wait on the line for whoever reads it.
    char buffer[16];
    // 7 is the whole length of a frame without data, so the reader took none of it.
    QCOMPARE(int(::read(fd, buffer, sizeof(buffer))), 7);
}

// The reader stopped, as when the application goes away: a line comes out
// of the set without it, and the next line added starts it again.
void tst_ZovSerialPortManager::stoppedReader()
{
    Line line(QStringLiteral("/dev/ttyS7"), this);
    QVERIFY(line.open());
    const int fd = line.port->getSerialPortFD();
    ZovSerialPortManager::instance()->stop();
    // Checked without waiting: stop() returns after the thread has logged its end.
    QVERIFY(logged(QStringLiteral("\nend serialPortProcessProc\n")));
    ZovSerialPortManager::instance()->removeSerialPort(fd);
    QCOMPARE(ZovSerialPortManager::instance()->serialPortAdapter(fd), nullptr);
    line.port->close();

    // Forgets the earlier lines, so the start line awaited below comes from the new thread.
    LogCapture::clear();
    Line next(QStringLiteral("/dev/ttyS8"), this);
    QVERIFY(next.open());
    QTRY_VERIFY(logged(QStringLiteral("\nstart serialPortProcessProc\n")));
    const QByteArray a = frame(5, 0x13, 0x31);
    QVERIFY(next.pty.write(a));
    QTRY_COMPARE_WITH_TIMEOUT(next.frames, QList<QByteArray>{ a }, 10000);
}

// End to end with the MCU simulator of tools/: its frames reach the adapter,
// the adapter's paced frames reach it.
void tst_ZovSerialPortManager::talkToSimulatedMcu()
{
    QProcess sim;
    ZovTest::setProgram(sim, ZovTest::binPath("/mcu-sim"),
                        { QStringLiteral("--delay"), QStringLiteral("300"), QStringLiteral("FA 05 11 57 01 01 B9 AF") });
    sim.start();
    QVERIFY(sim.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(sim.canReadLine(), 10000);
    const QString ptyLine = QString::fromLocal8Bit(sim.readLine()).trimmed();
    QVERIFY2(ptyLine.startsWith(QLatin1String("pty: /dev/pts/")), qPrintable(ptyLine));
    const QString slave = ptyLine.mid(5);

    const QString device = QStringLiteral("/dev/ttyS5");
    QDir().mkpath(ZovTest::rootPath(QStringLiteral("/dev")));
    QVERIFY(QFile::link(slave, ZovTest::rootPath(device)));
    ZovSerialPort port(device, 115200, 8, PAR_NONE, STOP_1);
    ProtocolUtils adapter;
    QList<QByteArray> frames;
    connect(&adapter, &ProtocolUtils::recvProtocolData, &adapter,
            [&](const QByteArray &bytes) { frames.append(bytes); });
    QVERIFY(port.open());
    ZovSerialPortManager::instance()->addSerialPort(port.getSerialPortFD(), &adapter);

    QTRY_COMPARE_WITH_TIMEOUT(frames, QList<QByteArray>{ QByteArray::fromHex("FA05115701 01B9AF") }, 10000);
    adapter.writeDatas(frame(1, 0x13, 0x15));
    adapter.writeDatas(frame(2, 0x12, 0x01, QByteArray::fromHex("0A0B")));
    QByteArray output;
    // readAll() takes what it returns out of the process's buffer, so the pieces are gathered
    // across the retries.
    QTRY_VERIFY_WITH_TIMEOUT((output += sim.readAll()).contains("seq=02"), 10000);
    QVERIFY2(output.contains("recv seq=01 group=13 cmd=15 len=0 data= check=FD ok\n"), output.constData());
    QVERIFY2(output.indexOf("recv seq=02 group=12 cmd=01 len=2 data=0A0B check=")
                     > output.indexOf("recv seq=01"), output.constData());

    // Out of the table before the adapter and the port leave their scope at the end of the
    // function.
    ZovSerialPortManager::instance()->removeSerialPort(port.getSerialPortFD());
    sim.write("quit\n");
    QVERIFY(sim.waitForFinished(10000));
}

// The reader's wait fails: the thread ends, and lines are still removed and
// added from the GUI thread without waiting for it.
void tst_ZovSerialPortManager::readerEndsOnEpollError()
{
    Line line(QStringLiteral("/dev/ttyS3"), this);
    QVERIFY(line.open());
    const int fd = line.port->getSerialPortFD();

    // For a moment the epoll descriptor names /dev/null (EINVAL); a byte on
    // the line wakes the reader into its next wait.
    const int epollFd = epollDescriptor();
    QVERIFY(epollFd >= 0);
    // Keeps the real epoll set open while its number names /dev/null, so it can be put back
    // afterwards.
    const int saved = ::dup(epollFd);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(saved >= 0 && null >= 0);
    // A wait already under way goes on with the real set, so this swap alone changes nothing for
    // the reader.
    QCOMPARE(::dup2(null, epollFd), epollFd);
    ::close(null);
    QVERIFY(line.pty.write(frame(1, 0x13, 0x15)));
    QTRY_VERIFY_WITH_TIMEOUT(logged(QStringLiteral("\nend serialPortProcessProc\n")), 10000);
    QVERIFY(LogCapture::anyContains(QStringLiteral("epoll wait error: 22")));
    QCOMPARE(::dup2(saved, epollFd), epollFd);
    ::close(saved);

    ZovSerialPortManager *manager = ZovSerialPortManager::instance();
    // Runs on a thread of its own because a removal that waited for the ended reader's answer
    // would hang the test.
    QVERIFY(returnsWithin([manager, fd] { manager->removeSerialPort(fd); }, 5000));
    QCOMPARE(manager->serialPortAdapter(fd), nullptr);

    LogCapture::clear();
    Line next(QStringLiteral("/dev/ttyS4"), this);
    // The port is opened directly, as Line's open() would also register it, on this thread and
    // without a time limit.
    QVERIFY(next.port->open());
    const int nextFd = next.port->getSerialPortFD();
    ProtocolUtils *adapter = next.adapter;
    QVERIFY(returnsWithin([manager, nextFd, adapter] { manager->addSerialPort(nextFd, adapter); }, 5000));
    // The entry is made although no input will come. After stop() an add starts a new reader;
    // after a failed wait it does not.
    QCOMPARE(manager->serialPortAdapter(nextFd), adapter);
    QVERIFY(logged(QStringLiteral("addSerialPort fd:%1 gets no input, the reader thread has ended\n").arg(nextFd)));
    // Not started again.
    QVERIFY(!logged(QStringLiteral("\nstart serialPortProcessProc\n")));
}

QTEST_GUILESS_MAIN(tst_ZovSerialPortManager)

#include "tst_ZovSerialPortManager.moc"
