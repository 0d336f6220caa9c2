/*
 * Runs an RfcommConnection against a scripted phone on the other end of a socket pair and checks
 * the bytes it sends, the callbacks it makes, the lines it logs and the way its reader thread
 * ends. init() opens a fresh pair and fresh doubles; startConnection() then creates the
 * connection, whose first act on the stream is a version request. Each case reads that request
 * before it plays the phone's part. A reader blocked in a read goes on when bytes arrive or the
 * stream ends, so a case has to bring about one or the other before destroyConnection() can
 * succeed.
 */
#include "RfcommConnection.h"

#include "RfcommTestDoubles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QMutex>
#include <QRegularExpression>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every log line, in the order written, from any thread; QTest's own handler
// still sees them afterwards so that ignoreMessage() works. Its list of
// ignored messages is not safe against two threads logging at once (reader
// and destructor), so the lock is held across it.
QMutex s_logMutex;
// Guarded by s_logMutex and emptied by init(), so each case and each data row sees its own lines.
QStringList s_log;
// Filled by initTestCase() with the handler that was active before; captureMessage() calls it
// without a null check.
QtMessageHandler s_testHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // QMutex is not recursive by default: if the inner handler logged through Qt again on this
    // thread, it would deadlock here.
    QMutexLocker locker(&s_logMutex);
    s_log << message;
    s_testHandler(type, context, message);
}

// Returns a copy, so a test can search the lines while the reader goes on logging.
QStringList logLines()
{
    QMutexLocker locker(&s_logMutex);
    return s_log;
}

// fromHex() skips characters that are not hex digits, so the spaces in the literals are there for
// the eye alone.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// Builds a frame as it looks on the stream: payload length, then type, each as two bytes with the
// high one first, then the payload. The length leaves out the four header bytes, so frame(6,
// hex("08 00")) is 00 02 00 06 08 00. A payload above 65535 bytes would not fit the length field.
QByteArray frame(quint16 type, const QByteArray &payload)
{
    QByteArray out;
    out.append(char(payload.size() >> 8));
    out.append(char(payload.size() & 0xff));
    out.append(char(type >> 8));
    out.append(char(type & 0xff));
    return out + payload;
}

// Payload length 4, type 4, then two protobuf varint fields: 08 01 sets field 1 to 1, and 10 00
// sets field 2 to 0. The zero is written out and not omitted.
const QByteArray VersionRequestFrame = hex("00 04 00 04 08 01 10 00");
// Logged when the reader ends, which makes it the sign that cases wait for. The number is left
// open so that it may vary.
const QRegularExpression StopLine(QStringLiteral("^run:\\d+ stop$"));
// Each destruction logs two such lines; nullHostObjects() checks that they differ.
const QRegularExpression DestructorLine(QStringLiteral("^~RfcommConnection:\\d+$"));

// Linux lists one directory per live thread here, so comparing with m_threadsBefore tells whether
// a reader is still running.
int threadCount()
{
    // The test process's own threads.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

} // namespace

class tst_RfcommConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void versionRequestIsFirstWrite();
    void sendOperations_data();
    void sendOperations();
    void receivedFrames_data();
    void receivedFrames();
    void droppedFrameLogsOnlyItsHeader();
    void unparsablePayload_data();
    void unparsablePayload();
    void readFailuresEndReader_data();
    void readFailuresEndReader();
    void stopWhileBlockedInRead();
    void stopThenHostShutsDownSocket();
    void framesLongerThanBuffer_data();
    void framesLongerThanBuffer();
    void longFrameCutShort();
    void nullHostObjects_data();
    void nullHostObjects();
    void handshakeWithScriptedPhone();

private:
    void startConnection();
    void phoneWrite(const QByteArray &bytes);
    QByteArray phoneRead(int size);
    bool phoneReadFrame(quint16 *type, QByteArray *payload);
    bool destroyConnection(int timeoutMs = 10000);
    void closePhone();
    int pendingForHost() const;

    // -1 stands for not open. The host's end is closed in cleanup() alone, so the transport keeps
    // a valid descriptor while a connection exists.
    int m_hostFd = -1;
    int m_phoneFd = -1;
    int m_threadsBefore = 0;
    // The connection holds plain pointers to the two objects declared before it. Members are
    // destroyed in reverse order, so it goes first; keep it last in this list.
    std::unique_ptr<SocketTransport> m_transport;
    std::unique_ptr<RecordingCallbacks> m_callbacks;
    std::unique_ptr<RfcommConnection> m_connection;
};

void tst_RfcommConnection::initTestCase()
{
    s_testHandler = qInstallMessageHandler(captureMessage);
    // The process's own threads before any connection exists.
    m_threadsBefore = threadCount();
}

void tst_RfcommConnection::cleanupTestCase()
{
    qInstallMessageHandler(s_testHandler);
}

void tst_RfcommConnection::init()
{
    int fds[2];
    // A stream socket keeps no message boundaries: frames can arrive split or joined, so both
    // sides loop until they have the size they want.
    QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
    m_hostFd = fds[0];
    m_phoneFd = fds[1];
    m_transport.reset(new SocketTransport(m_hostFd));
    m_callbacks.reset(new RecordingCallbacks);
    {
        QMutexLocker locker(&s_logMutex);
        s_log.clear();
    }
}

// The order matters: the connection goes first, because its reader uses the descriptor and both
// doubles. After a case that passed it is already gone, since destroyConnection() released it.
void tst_RfcommConnection::cleanup()
{
    if (m_connection) {
        // A test that failed half-way: unblock the reader so it can be joined.
        ::shutdown(m_hostFd, SHUT_RDWR);
        m_connection->stop();
        m_connection.reset();
    }
    if (m_phoneFd >= 0)
        ::close(m_phoneFd);
    ::close(m_hostFd);
    m_phoneFd = m_hostFd = -1;
    m_callbacks.reset();
    m_transport.reset();
}

void tst_RfcommConnection::startConnection()
{
    m_connection.reset(new RfcommConnection(m_transport.get(), m_callbacks.get()));
}

// The QVERIFY2 inside returns from this helper alone: after a failed write the calling case is
// marked as failed but runs on.
void tst_RfcommConnection::phoneWrite(const QByteArray &bytes)
{
    int done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(m_phoneFd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        QVERIFY2(n > 0, "phone could not write");
        done += int(n);
    }
}

// Returns fewer bytes than asked when the stream ends or about 10 seconds have passed, so callers
// must check the size or the content. Polling in slices of 100 ms lets the time limit be tested
// again even when nothing arrives.
QByteArray tst_RfcommConnection::phoneRead(int size)
{
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while (out.size() < size && timer.elapsed() < 10000) {
        pollfd p = {m_phoneFd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0)
            continue;
        char buffer[4096];
        // Never asks for more than is still missing, so the bytes of a following frame stay on the
        // stream for the next call.
        const ssize_t n = ::recv(m_phoneFd, buffer, size_t(qMin<int>(size - out.size(), sizeof(buffer))), 0);
        if (n <= 0)
            break;
        out.append(buffer, int(n));
    }
    return out;
}

// With a short header both outputs stay untouched; with a short payload they are set, but the
// result is still false.
bool tst_RfcommConnection::phoneReadFrame(quint16 *type, QByteArray *payload)
{
    const QByteArray header = phoneRead(4);
    if (header.size() != 4)
        return false;
    // The casts to quint8 matter where char is signed: a byte of ff would otherwise widen to -1
    // and spoil the length.
    const int length = quint8(header[0]) << 8 | quint8(header[1]);
    *type = quint16(quint8(header[2]) << 8 | quint8(header[3]));
    *payload = phoneRead(length);
    return payload->size() == length;
}

// Destroys the connection on a helper thread; false when the destructor did
// not return in time (then the host socket is shut down to free the reader).
bool tst_RfcommConnection::destroyConnection(int timeoutMs)
{
    // Released from the member so that cleanup() does not destroy it a second time.
    RfcommConnection *connection = m_connection.release();
    auto done = std::async(std::launch::async, [connection] { delete connection; });
    if (done.wait_for(std::chrono::milliseconds(timeoutMs)) == std::future_status::ready)
        return true;
    ::shutdown(m_hostFd, SHUT_RDWR);
    // The future of std::async blocks in its own destructor until the task is done, so the
    // shutdown has to come first or a stuck reader would hang the whole run.
    done.wait();
    return false;
}

void tst_RfcommConnection::closePhone()
{
    ::close(m_phoneFd);
    m_phoneFd = -1;
}

// Counts the bytes waiting on the host's end without taking them. If the ioctl fails the result
// stays -1, which no case expects.
int tst_RfcommConnection::pendingForHost() const
{
    int pending = -1;
    ::ioctl(m_hostFd, FIONREAD, &pending);
    return pending;
}

void tst_RfcommConnection::versionRequestIsFirstWrite()
{
    startConnection();

    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    // The transport records a write before it sends it, so after the phone has read the frame this
    // comparison cannot come too early.
    QCOMPARE(m_transport->writes(), QList<QByteArray>{VersionRequestFrame});
    QVERIFY(m_callbacks->calls().isEmpty());

    // Closing the phone's end makes the blocked header read return, which lets the destructor
    // finish.
    closePhone();
    QVERIFY(destroyConnection());
}

void tst_RfcommConnection::sendOperations_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("number");
    QTest::addColumn<QByteArray>("frame");

    QTest::newRow("start request, empty address, port 0")
        << "start" << QStringList{""} << 0 << hex("00 04 00 01 0a 00 10 00");
    // The port is a varint with its low seven bits first: a8 29 is 0x28 + 0x29 * 128 = 40 + 5248 =
    // 5288. The payload is 2 + 12 + 3 = 17 bytes, hence the 00 11 in front.
    QTest::newRow("start request")
        << "start" << QStringList{"192.168.43.1"} << 5288
        << hex("00 11 00 01 0a 0c") + "192.168.43.1" + hex("10 a8 29");
    // Protobuf extends a negative int32 to 64 bits, so -1 takes ten varint bytes, and the payload
    // is 2 + 1 + 10 = 13 bytes.
    QTest::newRow("start request, negative port")
        << "start" << QStringList{""} << -1 << hex("00 0d 00 01 0a 00 10 ff ff ff ff ff ff ff ff ff 01");

    // The security mode sent is WPA2 personal (8) whatever the caller passes.
    QTest::newRow("wifi info")
        << "info" << QStringList{"CarNet", "pass1234", "02:11:22:33:44:55"} << 8
        << hex("00 27 00 03 0a 06") + "CarNet" + hex("12 08") + "pass1234" + hex("1a 11")
               + "02:11:22:33:44:55" + hex("20 08");
    QTest::newRow("wifi info, mode argument 0")
        << "info" << QStringList{"CarNet", "pass1234", "02:11:22:33:44:55"} << 0
        << hex("00 27 00 03 0a 06") + "CarNet" + hex("12 08") + "pass1234" + hex("1a 11")
               + "02:11:22:33:44:55" + hex("20 08");
    // Empty strings are still sent, each as a field of length 0.
    QTest::newRow("wifi info, empty strings")
        << "info" << QStringList{"", "", ""} << 4 << hex("00 08 00 03 0a 00 12 00 1a 00 20 08");
    // 309 payload bytes: the length's high byte is in use.
    QTest::newRow("wifi info, long ssid")
        << "info" << QStringList{QString(300, 'a'), "", ""} << 8
        << hex("01 35 00 03 0a ac 02") + QByteArray(300, 'a') + hex("12 00 1a 00 20 08");
    // The longest payload the length field holds, and one byte more: that
    // one is refused and nothing is written (an empty frame below).
    QTest::newRow("wifi info, 65535 payload bytes")
        << "info" << QStringList{QString(65525, 'a'), "", ""} << 8
        << hex("ff ff 00 03 0a f5 ff 03") + QByteArray(65525, 'a') + hex("12 00 1a 00 20 08");
    // The ssid field takes 65526 + 4 bytes and the three others 6 more, which gives 65536, one
    // above what two bytes can hold.
    QTest::newRow("wifi info, 65536 payload bytes")
        << "info" << QStringList{QString(65526, 'a'), "", ""} << 8 << QByteArray();

    QTest::newRow("version request") << "version" << QStringList() << 0 << VersionRequestFrame;
}

void tst_RfcommConnection::sendOperations()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, arguments);
    QFETCH(int, number);
    QFETCH(QByteArray, frame);

    startConnection();
    // Taken off the stream first, so that the next bytes the phone reads belong to the operation
    // under test.
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);

    // value() gives an empty string past the end of the list, so operations with fewer than three
    // arguments need no special case.
    std::string a = arguments.value(0).toStdString();
    std::string b = arguments.value(1).toStdString();
    std::string c = arguments.value(2).toStdString();
    bool sent = false;
    if (operation == "start")
        sent = m_connection->sendStartRequestMessage(a, number);
    else if (operation == "info")
        sent = m_connection->sendWifiInfoResponseMessage(a, b, c, number);
    else
        sent = m_connection->sendVersionRequestMessage();
    if (frame.isEmpty()) {
        QVERIFY(!sent);
        QCOMPARE(m_transport->writes(), QList<QByteArray>{VersionRequestFrame});
        QVERIFY(logLines().contains(QStringLiteral("Message of type 3 too long to send: 65536 bytes")));
    } else {
        QVERIFY(sent);
        // One write call carrying the whole frame.
        QCOMPARE(m_transport->writes(), (QList<QByteArray>{VersionRequestFrame, frame}));
        QCOMPARE(phoneRead(frame.size()), frame);
    }
    // The caller's strings are left as they were.
    QCOMPARE(QString::fromStdString(a), arguments.value(0));
    QCOMPARE(QString::fromStdString(b), arguments.value(1));
    QCOMPARE(QString::fromStdString(c), arguments.value(2));

    closePhone();
    QVERIFY(destroyConnection());
}

void tst_RfcommConnection::receivedFrames_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QStringList>("calls");

    // Appended to frames that must be dropped: its callback shows that the reader found the start
    // of the next frame again.
    const QByteArray connectSuccess = frame(6, hex("08 00"));

    // Version response: absent numbers read 0, absent or unknown enums -1.
    QTest::newRow("version response")
        << frame(5, hex("08 02 10 01 1a 03") + "SN1" + hex("20 00 28 02"))
        << QStringList{"version|2|1|SN1|0|2"};
    QTest::newRow("version response, empty payload")
        << frame(5, QByteArray()) << QStringList{"version|0|0||-1|-1"};
    // The ten bytes from fd to 01 are -3 as a 64-bit varint.
    QTest::newRow("version response, status -3")
        << frame(5, hex("08 01 20 fd ff ff ff ff ff ff ff ff 01"))
        << QStringList{"version|1|0||-3|-1"};
    QTest::newRow("version response, status 1 set")
        << frame(5, hex("20 01 28 00")) << QStringList{"version|0|0||1|0"};
    // The numbers 5 and 7 are not known to these enums, so both are reported like absent ones.
    QTest::newRow("version response, unknown enum numbers")
        << frame(5, hex("08 03 1a 02") + "XY" + hex("20 05 28 07"))
        << QStringList{"version|3|0|XY|-1|-1"};

    // Start response: absent port -1; status is not passed on.
    QTest::newRow("start response, address only")
        << frame(7, hex("0a 08") + "10.0.0.1") << QStringList{"start|10.0.0.1|-1"};
    // d8 36 is 0x58 + 0x36 * 128 = 88 + 6912 = 7000.
    QTest::newRow("start response")
        << frame(7, hex("0a 0b") + "192.168.1.5" + hex("10 d8 36 18 00"))
        << QStringList{"start|192.168.1.5|7000"};
    QTest::newRow("start response, port 0")
        << frame(7, hex("10 00")) << QStringList{"start||0"};
    QTest::newRow("start response, empty payload")
        << frame(7, QByteArray()) << QStringList{"start||-1"};

    QTest::newRow("connect status 0") << connectSuccess << QStringList{"connect|0"};
    QTest::newRow("connect status -8")
        << frame(6, hex("08 f8 ff ff ff ff ff ff ff ff 01")) << QStringList{"connect|-8"};
    QTest::newRow("connect status 1") << frame(6, hex("08 01")) << QStringList{"connect|1"};
    // An unknown status gives the same -1 as an absent one, while the known value 1 in the row
    // above is passed on unchanged.
    QTest::newRow("connect status 5") << frame(6, hex("08 05")) << QStringList{"connect|-1"};
    QTest::newRow("connect status absent") << frame(6, QByteArray()) << QStringList{"connect|-1"};

    // The info request's payload is never looked at.
    QTest::newRow("info request") << frame(2, QByteArray()) << QStringList{"info"};
    QTest::newRow("info request, payload that would not parse")
        << frame(2, hex("ff ff 0a 7f")) << QStringList{"info"};

    // Frames of other types are read whole and dropped; the next one counts.
    const QByteArray versionPayload = hex("08 01 10 00");
    // Three of these types end in the byte 05. A reader that looked at the low byte alone would
    // take 0x0105 for type 5 and report a version response, since the payload parses as one.
    for (int type : {1, 3, 4, 0, 8, 9, 0x0105, 0x0205, 0x0605, 0xffff}) {
        QTest::addRow("type %d dropped", type)
            << frame(quint16(type), versionPayload) + connectSuccess << QStringList{"connect|0"};
    }
    QTest::newRow("type 3 with empty payload dropped")
        << frame(3, QByteArray()) + connectSuccess << QStringList{"connect|0"};

    QTest::newRow("several frames in one piece")
        << frame(5, hex("08 01")) + frame(2, QByteArray()) + frame(7, hex("10 01")) + connectSuccess
        << QStringList{"version|1|0||-1|-1", "info", "start||1", "connect|0"};
    // The longest payload that is still handled; framesLongerThanBuffer_data() starts one byte
    // above it.
    QTest::newRow("payload of 4096 bytes")
        << frame(2, QByteArray(4096, '\x5a')) + connectSuccess << QStringList{"info", "connect|0"};
}

void tst_RfcommConnection::receivedFrames()
{
    QFETCH(QByteArray, stream);
    QFETCH(QStringList, calls);

    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    phoneWrite(stream);

    // The callbacks arrive on the reader's thread, so the list is polled until it matches.
    QTRY_COMPARE(m_callbacks->calls(), calls);
    closePhone();
    QVERIFY(destroyConnection());
    // Nothing more came once the reader had ended.
    QCOMPARE(m_callbacks->calls(), calls);
    // None of the received frames makes the connection answer by itself.
    QCOMPARE(m_transport->writes(), QList<QByteArray>{VersionRequestFrame});
}

void tst_RfcommConnection::droppedFrameLogsOnlyItsHeader()
{
    // Each announced message must really arrive, or Qt Test fails the case; the destructor's
    // pattern is given twice for its two lines.
    QTest::ignoreMessage(QtDebugMsg, "len=4 type=3");
    QTest::ignoreMessage(QtDebugMsg, "len=2 type=6");
    QTest::ignoreMessage(QtWarningMsg, "Read header failed");
    QTest::ignoreMessage(QtDebugMsg, StopLine);
    QTest::ignoreMessage(QtDebugMsg, DestructorLine);
    QTest::ignoreMessage(QtDebugMsg, DestructorLine);

    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    phoneWrite(frame(3, hex("08 01 10 00")) + frame(6, hex("08 00")));
    QTRY_COMPARE(m_callbacks->calls(), QStringList{"connect|0"});
    closePhone();
    // Waiting for the reader's last line before destroying fixes the order: the destructor's lines
    // could otherwise come in between.
    QTRY_VERIFY(!logLines().filter(StopLine).isEmpty());
    QVERIFY(destroyConnection());

    const QStringList lines = logLines();
    // Six lines in all leave no room for any further word about the dropped type 3 frame.
    QCOMPARE(lines.size(), 6);
    QCOMPARE(lines.mid(0, 3), (QStringList{"len=4 type=3", "len=2 type=6", "Read header failed"}));
    QVERIFY(StopLine.match(lines[3]).hasMatch());
    QVERIFY(DestructorLine.match(lines[4]).hasMatch());
    QVERIFY(DestructorLine.match(lines[5]).hasMatch());
}

void tst_RfcommConnection::unparsablePayload_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<QByteArray>("payload");

    // The field announces a string of 5 bytes, but a single one follows.
    QTest::newRow("version response, string cut short") << quint16(5) << hex("1a 05 41");
    // The tag 0f means field 1 with wire type 7, which protobuf does not define.
    QTest::newRow("version response, bad wire type") << quint16(5) << hex("0f 01");
    // The top bit of ff promises another byte that never comes.
    QTest::newRow("connect status, varint cut short") << quint16(6) << hex("08 ff");
    // A tag of 00 would be field number 0, which protobuf does not allow.
    QTest::newRow("start response, field number 0") << quint16(7) << hex("00 01");
}

void tst_RfcommConnection::unparsablePayload()
{
    QFETCH(quint16, type);
    QFETCH(QByteArray, payload);

    const QRegularExpression parseFailure(QStringLiteral("^Failed to parse proto at RfcommConnectionPrivate\\.cpp:\\d+$"));
    QTest::ignoreMessage(QtWarningMsg, parseFailure);

    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    // The second frame is a good one, with address "A" and port 2. Its callback shows that a
    // payload that cannot be parsed costs that frame alone and does not end the reader.
    phoneWrite(frame(type, payload) + frame(7, hex("0a 01 41 10 02")));

    QTRY_COMPARE(m_callbacks->calls(), QStringList{"start|A|2"});
    closePhone();
    QVERIFY(destroyConnection());
    QCOMPARE(m_callbacks->calls(), QStringList{"start|A|2"});
    QCOMPARE(logLines().filter(parseFailure).size(), 1);
}

void tst_RfcommConnection::readFailuresEndReader_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<QString>("failure");

    QTest::newRow("stream closed") << QByteArray() << "Read header failed";
    QTest::newRow("header of 3 bytes") << hex("00 02 00") << "Read header failed";
    // The type 1 frame is dropped without a callback, so the failure belongs to the second header,
    // of which one byte arrives.
    QTest::newRow("header of 1 byte after a frame") << frame(1, QByteArray()) + hex("00") << "Read header failed";
    // The header announces 10 payload bytes and 4 follow, so the failure is reported for the
    // payload and not for the header.
    QTest::newRow("payload cut short") << hex("00 0a 00 05 08 01 10 00") << "Read info failed";
    QTest::newRow("payload missing") << hex("00 02 00 06") << "Read info failed";
}

void tst_RfcommConnection::readFailuresEndReader()
{
    QFETCH(QByteArray, stream);
    QFETCH(QString, failure);

    QTest::ignoreMessage(QtWarningMsg, failure.toLatin1().constData());
    QTest::ignoreMessage(QtDebugMsg, StopLine);

    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    phoneWrite(stream);
    // The phone stops sending but keeps its end open for reading.
    ::shutdown(m_phoneFd, SHUT_WR);

    // The reader ends by itself: the destructor needs nothing more.
    QTRY_VERIFY(!logLines().filter(StopLine).isEmpty());
    QVERIFY(destroyConnection());

    const QStringList lines = logLines();
    const int failureAt = lines.indexOf(failure);
    QVERIFY(failureAt >= 0);
    // The stop line has to follow the failure directly, so the reader gives up after one failed
    // read and does not try again.
    QVERIFY(StopLine.match(lines.value(failureAt + 1)).hasMatch());
    QVERIFY(m_callbacks->calls().isEmpty());
    // Polled because a finished thread may stay listed for a moment.
    QTRY_COMPARE(threadCount(), m_threadsBefore);
}

void tst_RfcommConnection::stopWhileBlockedInRead()
{
    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    // Makes sure that the reader has entered its first read; otherwise stop() could come before it
    // and the case would test something else.
    QTRY_COMPARE(m_transport->reads(), 1);

    QElapsedTimer timer;
    timer.start();
    m_connection->stop();
    // stop() leaves a request and does not wait for the reader, which is still blocked: no stop
    // line has been logged yet.
    QVERIFY2(timer.elapsed() < 1000, "stop() waited");
    QVERIFY(logLines().filter(StopLine).isEmpty());

    // The header that was being waited for is still read whole and handled;
    // the frame behind it is left on the stream.
    const QByteArray second = frame(6, hex("08 01"));
    // Both frames go out in one piece, so the second is already waiting when the reader has
    // handled the first and has to decide whether to go on.
    phoneWrite(frame(6, hex("08 00")) + second);
    QTRY_VERIFY(!logLines().filter(StopLine).isEmpty());
    QVERIFY(destroyConnection());

    QCOMPARE(m_callbacks->calls(), QStringList{"connect|0"});
    // All 6 bytes of the second frame are still there, so not even its header was taken.
    QCOMPARE(pendingForHost(), second.size());
    QTRY_COMPARE(threadCount(), m_threadsBefore);
}

void tst_RfcommConnection::stopThenHostShutsDownSocket()
{
    QTest::ignoreMessage(QtWarningMsg, "Read header failed");
    QTest::ignoreMessage(QtDebugMsg, StopLine);
    QTest::ignoreMessage(QtDebugMsg, DestructorLine);
    QTest::ignoreMessage(QtDebugMsg, DestructorLine);

    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    // Exactly one thread more than before: the reader.
    QTRY_COMPARE(threadCount(), m_threadsBefore + 1);
    QTRY_COMPARE(m_transport->reads(), 1);

    // The host's way to finish: stop, unblock the read, destroy.
    QElapsedTimer timer;
    timer.start();
    m_connection->stop();
    QVERIFY2(timer.elapsed() < 1000, "stop() waited");
    ::shutdown(m_hostFd, SHUT_RDWR);
    QVERIFY(destroyConnection());

    QVERIFY(m_callbacks->calls().isEmpty());
    QTRY_COMPARE(threadCount(), m_threadsBefore);
}

void tst_RfcommConnection::framesLongerThanBuffer_data()
{
    QTest::addColumn<quint16>("type");
    QTest::addColumn<int>("length");

    // 4097 is the first length that does not fit, 8192 fills the 4096-byte buffer exactly twice,
    // 10000 is no multiple of it, and 65535 is the most the length field can say.
    QTest::newRow("4097 bytes, type 5") << quint16(5) << 4097;
    QTest::newRow("8192 bytes, type 6") << quint16(6) << 8192;
    QTest::newRow("10000 bytes, type 2") << quint16(2) << 10000;
    QTest::newRow("65535 bytes, type 7") << quint16(7) << 65535;
}

void tst_RfcommConnection::framesLongerThanBuffer()
{
    QFETCH(quint16, type);
    QFETCH(int, length);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("len=%1 type=%2").arg(length).arg(type)));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Frame too long for the 4096-byte buffer: len=%1 type=%2, dropped")
                                                      .arg(length).arg(type)));

    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    // A payload that would parse as a message is still not handled.
    QByteArray payload = hex("08 00");
    // Zeros fill the payload up to the announced length, so the next header starts exactly where
    // the reader expects it.
    payload += QByteArray(length - payload.size(), '\0');
    // The marker frame carries status -1 and not 0: had the long type 6 frame been handled, its
    // leading 08 00 would have shown up as "connect|0".
    phoneWrite(frame(type, payload) + frame(6, hex("08 ff ff ff ff ff ff ff ff ff 01")));

    QTRY_COMPARE(m_callbacks->calls(), QStringList{"connect|-1"});
    closePhone();
    QVERIFY(destroyConnection());
    QCOMPARE(m_callbacks->calls(), QStringList{"connect|-1"});
}

void tst_RfcommConnection::longFrameCutShort()
{
    QTest::ignoreMessage(QtWarningMsg, "Frame too long for the 4096-byte buffer: len=8192 type=5, dropped");
    QTest::ignoreMessage(QtWarningMsg, "Read info failed");
    QTest::ignoreMessage(QtDebugMsg, StopLine);

    startConnection();
    QCOMPARE(phoneRead(VersionRequestFrame.size()), VersionRequestFrame);
    // The header announces 0x2000 = 8192 bytes and 6000 follow, so the stream ends past the first
    // 4096 bytes, in the middle of a frame that is being dropped.
    phoneWrite(hex("20 00 00 05") + QByteArray(6000, '\x01'));
    ::shutdown(m_phoneFd, SHUT_WR);

    QTRY_VERIFY(!logLines().filter(StopLine).isEmpty());
    QVERIFY(destroyConnection());
    QVERIFY(m_callbacks->calls().isEmpty());
}

void tst_RfcommConnection::nullHostObjects_data()
{
    QTest::addColumn<bool>("withTransport");
    QTest::addColumn<bool>("withCallbacks");

    QTest::newRow("no transport") << false << true;
    QTest::newRow("no callbacks") << true << false;
    QTest::newRow("neither") << false << false;
}

void tst_RfcommConnection::nullHostObjects()
{
    QFETCH(bool, withTransport);
    QFETCH(bool, withCallbacks);

    m_connection.reset(new RfcommConnection(withTransport ? m_transport.get() : nullptr,
                                            withCallbacks ? m_callbacks.get() : nullptr));
    // The reader returns at once: nothing to unblock.
    QVERIFY(destroyConnection());

    QVERIFY(m_transport->writes().isEmpty());
    QCOMPARE(pendingForHost(), 0);
    const QStringList lines = logLines();
    // Just the destructor's two lines: with either object missing the reader logs neither a failed
    // read nor its stop line.
    QCOMPARE(lines.size(), 2);
    QVERIFY(DestructorLine.match(lines[0]).hasMatch());
    QVERIFY(DestructorLine.match(lines[1]).hasMatch());
    QVERIFY(lines[0] != lines[1]);
    QTRY_COMPARE(threadCount(), m_threadsBefore);

    // Every send has to report false without a transport, even though callbacks are present.
    if (!withTransport) {
        // Nothing to send through.
        RfcommConnection connection(nullptr, m_callbacks.get());
        std::string address = "10.0.0.1";
        std::string ssid = "s", password = "p", bssid = "b";
        QVERIFY(!connection.sendStartRequestMessage(address, 1));
        QVERIFY(!connection.sendWifiInfoResponseMessage(ssid, password, bssid, 8));
        QVERIFY(!connection.sendVersionRequestMessage());
    }
}

void tst_RfcommConnection::handshakeWithScriptedPhone()
{
    // The host answers the phone's info request from inside the callback,
    // on the reader thread.
    m_callbacks->onInfoRequest = [this] {
        std::string ssid = "ZovCar-5G";
        std::string password = "correct horse";
        std::string bssid = "02:00:00:aa:bb:cc";
        // m_connection is already set when this runs, because the phone sends its info request
        // long after startConnection() has returned.
        m_connection->sendWifiInfoResponseMessage(ssid, password, bssid, 8);
    };
    // The hook has to be in place before this call, since from here on the reader thread may use
    // it.
    startConnection();

    quint16 type = 0;
    QByteArray payload;
    QVERIFY(phoneReadFrame(&type, &payload));
    QCOMPARE(type, quint16(4));
    QCOMPARE(payload, hex("08 01 10 00"));

    phoneWrite(frame(5, hex("08 01 10 00 1a 08") + "PHONE-01" + hex("20 00 28 01")));
    QTRY_COMPARE(m_callbacks->calls(), QStringList{"version|1|0|PHONE-01|0|1"});

    std::string address = "192.168.49.1";
    QVERIFY(m_connection->sendStartRequestMessage(address, 30515));
    QVERIFY(phoneReadFrame(&type, &payload));
    QCOMPARE(type, quint16(1));
    // The port 30515 takes three varint bytes: b3 ee 01 is 0x33 + 0x6e * 128 + 1 * 16384 = 51 +
    // 14080 + 16384.
    QCOMPARE(payload, hex("0a 0c") + "192.168.49.1" + hex("10 b3 ee 01"));

    phoneWrite(frame(2, QByteArray()));
    QVERIFY(phoneReadFrame(&type, &payload));
    QCOMPARE(type, quint16(3));
    QCOMPARE(payload, hex("0a 09") + "ZovCar-5G" + hex("12 0d") + "correct horse" + hex("1a 11")
                          + "02:00:00:aa:bb:cc" + hex("20 08"));

    phoneWrite(frame(7, hex("0a 0c") + "192.168.49.7" + hex("10 b3 ee 01 18 00")));
    phoneWrite(frame(6, hex("08 00")));
    QTRY_COMPARE(m_callbacks->calls(),
                 (QStringList{"version|1|0|PHONE-01|0|1", "info", "start|192.168.49.7|30515", "connect|0"}));

    m_connection->stop();
    ::shutdown(m_hostFd, SHUT_RDWR);
    QVERIFY(destroyConnection());
    // The version request, the start request and the wifi info, each handed over in one write.
    QCOMPARE(m_transport->writes().size(), 3);
    QTRY_COMPARE(threadCount(), m_threadsBefore);
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_RfcommConnection)

#include "tst_RfcommConnection.moc"
