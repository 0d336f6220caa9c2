/*
 * Exercises the library's link, receive and send calls against two kinds of phone: the in-process
 * CarLifeFakePhone, which queues messages and records sends, and a phone program played by the
 * test itself on a local socket. A receive call takes one message and runs the registered handler
 * before it returns, so the tests check the handlers' globals right after it. init() goes back to
 * the in-process phone before each test; linkToPhoneSocket() switches to the socket through
 * CARLIFE_PHONE_SOCKET, and the test must then close the descriptors it gets.
 */
#include "CCarLifeLib.h"
#include "CarLifeFakePhone.h"

#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using CCarLifeLibH::CCarLifeLib;

namespace {
std::atomic<int> g_initRate{0};
std::atomic<int> g_dataLength{0};
std::atomic<int> g_foreground{0};
std::thread::id g_handlerThread;

void onInit(CommonUtilH::AudioInitParameter *param) { g_initRate = param->sampleRate; }
// Notes its thread as well, so the test can tell that the handler ran inside the receiving call
// and not on some other thread.
void onData(uint8_t *, uint32_t length)
{
    g_handlerThread = std::this_thread::get_id();
    g_dataLength = int(length);
}
void onForeground() { ++g_foreground; }

// A stream socket may deliver a frame in pieces, so the loop reads on until length bytes are in.
// End of stream or an error gives false, with the buffer possibly part filled.
bool readFull(int fd, void *buffer, size_t length)
{
    char *p = static_cast<char *>(buffer);
    while (length > 0) {
        const ssize_t n = ::read(fd, p, length);
        if (n <= 0)
            return false;
        p += n;
        length -= size_t(n);
    }
    return true;
}

// One frame from the head unit, as "name|payload".
QByteArray readFrame(int fd)
{
    unsigned char head[4];
    if (!readFull(fd, head, 4))
        return QByteArray();
    // The length is big-endian and counts the name, the NUL and the payload. For the encoder frame
    // in phoneOnLocalSocket() it is 19 + 1 + 34 = 54, sent as 00 00 00 36.
    const int length = (head[0] << 24) | (head[1] << 16) | (head[2] << 8) | head[3];
    QByteArray body(length, '\0');
    if (!readFull(fd, body.data(), size_t(length)))
        return QByteArray();
    // A plain string literal ends at its first NUL when compared, so the separator becomes a
    // visible character.
    body.replace('\0', '|');
    return body;
}

// A phone program on a local socket: the head unit connects its six
// channels to it (first byte: the channel's number); their ends go to channel.
bool linkToPhoneSocket(const QByteArray &path, int channel[CarLifeFakePhone::ChannelCount])
{
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.constData());
    ::unlink(path.constData());
    // connectionSetup() runs on this same thread before the first accept(), so its six connections
    // have to wait in the backlog; 8 leaves room for them.
    bool ok = ::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0
              && ::listen(server, 8) == 0;
    // Has to be set before connectionSetup(), which then connects to this path and not to the
    // in-process phone.
    qputenv("CARLIFE_PHONE_SOCKET", path);
    // No in-process phone needed.
    ok = ok && CCarLifeLib::getInstance()->connectionSetup(std::string("172.20.10.1")) == 0;
    for (int i = 0; ok && i < CarLifeFakePhone::ChannelCount; ++i) {
        channel[i] = ::accept(server, nullptr, nullptr);
        unsigned char hello = 0xff;
        // Descriptors are stored in the order they are accepted, so the first byte must equal the
        // index; a channel that connects out of turn makes the function return false.
        ok = channel[i] >= 0 && readFull(channel[i], &hello, 1) && hello == i;
    }
    ::close(server);
    ::unlink(path.constData());
    return ok;
}

void writeFrame(int fd, const QByteArray &name, const QByteArray &payload)
{
    // "Foreground" without a payload gives 10 + 1 + 0 = 11, so the frame starts 00 00 00 0B.
    const int length = name.size() + 1 + payload.size();
    QByteArray out;
    out.append(char(length >> 24)).append(char(length >> 16)).append(char(length >> 8)).append(char(length));
    out.append(name).append('\0').append(payload);
    QCOMPARE(::write(fd, out.constData(), size_t(out.size())), ssize_t(out.size()));
}
} // namespace

class tst_CCarLifeLib : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void noPhoneNoLink();
    void receiveRunsHandlersOnCallerThread();
    void closeWakesBlockedReceive_data();
    void closeWakesBlockedReceive();
    void sendsAreRecorded();
    void phoneOnLocalSocket();
    void phoneStopsReading();
};

void tst_CCarLifeLib::init()
{
    // Left set by a socket test, this would point the next connectionSetup() at a path already
    // removed.
    qunsetenv("CARLIFE_PHONE_SOCKET");
    CarLifeFakePhone::reset();
}

void tst_CCarLifeLib::noPhoneNoLink()
{
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    QCOMPARE(lib->connectionSetup(), -1);
    QCOMPARE(lib->videoReceiveOperation(), -1);
    QCOMPARE(lib->cmdVideoEncoderStart(), -1);
    QVERIFY(!CarLifeFakePhone::linked());
}

void tst_CCarLifeLib::receiveRunsHandlersOnCallerThread()
{
    CarLifeFakePhone::setPresent(true);
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    QCOMPARE(lib->connectionSetupEap(), 0);
    lib->mediaRegisterInit(&onInit);
    lib->videoRegisterDataReceive(&onData);
    lib->cmdRegisterForeground(&onForeground);
    // The four messages are queued first; each receive call below then finds one waiting on its
    // own channel and does not block.
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Media, "init", "sampleRate=44100\nchannelConfig=2\nsampleFormat=16\n"));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Video, "data", std::string(5000, 'v')));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "NoSuchMessage"));
    QVERIFY(CarLifeFakePhone::send(CarLifeFakePhone::Command, "Foreground"));
    QCOMPARE(lib->mediaReceiveOperation(), 0);
    QCOMPARE(g_initRate.load(), 44100);
    QCOMPARE(lib->videoReceiveOperation(), 0);
    QCOMPARE(g_dataLength.load(), 5000);
    QCOMPARE(g_handlerThread, std::this_thread::get_id());
    // A message with an unknown name still counts as received: the call returns 0 and the
    // handler's count does not move.
    QCOMPARE(lib->cmdReceiveOperation(), 0);   // skipped
    QCOMPARE(g_foreground.load(), 0);
    QCOMPARE(lib->cmdReceiveOperation(), 0);
    QCOMPARE(g_foreground.load(), 1);
}

void tst_CCarLifeLib::closeWakesBlockedReceive_data()
{
    QTest::addColumn<QString>("closer");
    QTest::newRow("head unit closes") << "CloseSocket";
    QTest::newRow("head unit frees EAP") << "FreeEap";
    QTest::newRow("phone hangs up") << "hangUp";
}

void tst_CCarLifeLib::closeWakesBlockedReceive()
{
    QFETCH(QString, closer);
    CarLifeFakePhone::setPresent(true);
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    QCOMPARE(lib->connectionSetup(), 0);
    // 1 is neither the 0 of a received message nor the -1 of a closed link, so it shows that the
    // call has not returned yet.
    std::atomic<int> result{1};
    std::thread receiver([&] { result = lib->videoReceiveOperation(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    QCOMPARE(result.load(), 1);   // blocked
    if (closer == "CloseSocket")
        lib->CloseSocket();
    else if (closer == "FreeEap")
        lib->FreeEap();
    else
        CarLifeFakePhone::hangUp();
    // If closing did not wake the receiver, the test would hang here. The result is read after the
    // join, when it is final.
    receiver.join();
    QCOMPARE(result.load(), -1);
}

void tst_CCarLifeLib::sendsAreRecorded()
{
    CarLifeFakePhone::setPresent(true);
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    // 0x18d1 is 6353, the decimal form the recorded fields show below.
    QCOMPARE(lib->connectionSetupAOA(0x18d1), 0);
    QVERIFY(lib->InitializeAOA());
    CommonUtilH::TouchAction touch;
    touch.x = 10;
    touch.y = 20;
    QCOMPARE(lib->ctrlTouchActionDown(&touch), 0);
    // The scripted result is what the send returns; the call is recorded all the same and counts
    // among the five.
    CarLifeFakePhone::setResult("ctrlTouchActionUp", -5);
    QCOMPARE(lib->ctrlTouchActionUp(&touch), -5);
    uint8_t mic[1024] = {};
    QCOMPARE(lib->sendVRRecordData(mic, 1024, 0), 0);
    const auto calls = CarLifeFakePhone::calls();
    // Link setup, InitializeAOA, touch down, touch up and microphone data, at indexes 0 to 4.
    QCOMPARE(int(calls.size()), 5);
    QCOMPARE(calls[0].op, std::string("connectionSetupAOA"));
    QCOMPARE(calls[0].fields, std::string("vendorId=6353\n"));
    QCOMPARE(calls[2].op, std::string("ctrlTouchActionDown"));
    QCOMPARE(calls[2].fields, std::string("x=10\ny=20\n"));
    QCOMPARE(calls[4].fields, std::string("length=1024\ntimeStamp=0\n"));
    lib->FreeAOA();
    QCOMPARE(lib->sendVRRecordData(mic, 1024, 0), -1);   // link gone
}

void tst_CCarLifeLib::phoneOnLocalSocket()
{
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    int channel[CarLifeFakePhone::ChannelCount];
    QVERIFY(linkToPhoneSocket(QFile::encodeName(QDir::tempPath()) + "/phone.sock", channel));
    lib->cmdRegisterForeground(&onForeground);
    // The counter keeps its value between tests, so only the increase is checked.
    const int before = g_foreground;
    writeFrame(channel[CarLifeFakePhone::Command], "Foreground", QByteArray());
    QCOMPARE(lib->cmdReceiveOperation(), 0);
    QCOMPARE(g_foreground.load(), before + 1);

    CommonUtilH::VideoEncoderInit encoder;
    encoder.width = 800;
    encoder.height = 480;
    encoder.frameRate = 30;
    QCOMPARE(lib->cmdVideoEncoderInit(&encoder), 0);
    QCOMPARE(readFrame(channel[CarLifeFakePhone::Command]),
             QByteArray("cmdVideoEncoderInit|width=800\nheight=480\nframeRate=30\n"));
    // The microphone streams for as long as the link lasts: the phone program
    // sees each frame, and the library keeps none of them.
    uint8_t mic[1024] = {};
    // Each frame is read before the next is sent, so unread frames do not pile up in the socket.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(lib->sendVRRecordData(mic, 1024, i), 0);
        QCOMPARE(readFrame(channel[CarLifeFakePhone::Command]),
                 QByteArray("sendVRRecordData|length=1024\ntimeStamp=") + QByteArray::number(i) + '\n');
    }
    // Over the socket the sends are not recorded, unlike those to the in-process phone in
    // sendsAreRecorded().
    QVERIFY(CarLifeFakePhone::calls("sendVRRecordData").empty());
    QVERIFY(CarLifeFakePhone::calls("cmdVideoEncoderInit").empty());

    ::close(channel[CarLifeFakePhone::Video]);   // the phone goes away
    QCOMPARE(lib->videoReceiveOperation(), -1);
    lib->carLifeLibDestory();
    // The video end is closed already; closing it again could hit another file that has since been
    // given the same number.
    for (int i = 0; i < CarLifeFakePhone::ChannelCount; ++i) {
        if (i != CarLifeFakePhone::Video)
            ::close(channel[i]);
    }
}

// A phone program that stops reading its command channel: the send that
// finds no more room fails within its time limit, and the link ends as if
// the phone had hung up.
void tst_CCarLifeLib::phoneStopsReading()
{
    CCarLifeLib *lib = CCarLifeLib::getInstance();
    int channel[CarLifeFakePhone::ChannelCount];
    QVERIFY(linkToPhoneSocket(QFile::encodeName(QDir::tempPath()) + "/phone.sock", channel));
    CommonUtilH::CarHardKeyCode key;
    key.keycode = 2;
    int sends = 0;
    int result = 0;
    // Nothing reads the other end, so frames pile up until one no longer fits. The limit of 100000
    // ends the loop if no send fails; result is then still 0 and the check below reports it.
    while (sends < 100000 && (result = lib->ctrlTouchCarHardKeyCode(&key)) == 0)
        ++sends;
    QCOMPARE(result, -1);
    QVERIFY(sends > 0);
    QVERIFY(!CarLifeFakePhone::linked());
    // One stalled command channel ends the whole link: receiving on the video channel fails too,
    // and so does a further send.
    QCOMPARE(lib->videoReceiveOperation(), -1);
    QCOMPARE(lib->cmdReceiveOperation(), -1);
    QCOMPARE(lib->ctrlTouchCarHardKeyCode(&key), -1);
    lib->carLifeLibDestory();
    for (int fd : channel)
        ::close(fd);
}

QTEST_GUILESS_MAIN(tst_CCarLifeLib)
#include "tst_CCarLifeLib.moc"
