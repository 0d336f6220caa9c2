/*
 * Checks the byte-level code for MCU frames: building one, its XOR check, reading one back, and
 * helpers that turn bytes into integers and hex text into bytes. A frame is FA, sequence, group,
 * command, length, data, check and AF, so 7 bytes plus its data. A slot ending in _data fills the
 * rows for the slot of the same name, which runs once per row. The last test sends through the
 * application object and compares the recorded events with frames built directly from the same
 * arguments.
 */
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"
#include "ZovTestSupport.h"

#include <QRegularExpression>
#include <QTest>

// The internal MCU frame helpers and sendMsgToPelmora, which hands frames to
// the MCU plugin (the "Pelmora" stub here) as protocol events.
class tst_ZovProtocol : public QObject
{
    Q_OBJECT

private slots:
    void makeProtocolPackage_data();
    void makeProtocolPackage();
    void longestFrame();
    void checkSum_data();
    void checkSum();
    void makeUInt_data();
    void makeUInt();
    void hexString_data();
    void hexString();
    void frameView_data();
    void frameView();
    void sendMsgToPelmora();
};

// fromHex() skips characters that are not hex digits, so the rows can put blanks between the
// fields of a frame.
static QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

void tst_ZovProtocol::makeProtocolPackage_data()
{
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("nullData");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("frame");

    // The check is the XOR of the bytes before it: FA^05 = FF, ^11 = EE, ^57 = B9, ^01 (length) =
    // B8, ^01 (data) = B9.
    QTest::newRow("one data byte") << 5 << 0x11 << 0x57 << hex("01") << false << 1
                                   << hex("FA05115701 01 B9AF");
    QTest::newRow("no data") << 1 << 0x13 << 0x15 << QByteArray() << true << 0
                             << hex("FA01131500FDAF");
    // A null pointer overrides the length: the length byte is 0 and the frame equals the one
    // above.
    QTest::newRow("null data, length 5") << 1 << 0x13 << 0x15 << QByteArray() << true << 5
                                         << hex("FA01131500FDAF");
    QTest::newRow("data, length 0") << 1 << 0x13 << 0x15 << hex("0102") << false << 0
                                    << hex("FA01131500FDAF");
    // The last data byte equals the end mark AF, so the length and not the mark tells where the
    // data ends. The check comes to 29.
    QTest::newRow("high bytes") << 0xFF << 0xFE << 0x80 << hex("FFAF") << false << 2
                                << hex("FAFFFE8002FFAF") + char(0xFA ^ 0xFF ^ 0xFE ^ 0x80 ^ 0x02 ^ 0xFF ^ 0xAF) + char(0xAF);
    QTest::newRow("length shorter than data") << 0 << 1 << 2 << hex("AABBCC") << false << 2
                                              << hex("FA00010202AABB") + char(0xFA ^ 1 ^ 2 ^ 2 ^ 0xAA ^ 0xBB) + char(0xAF);
}

void tst_ZovProtocol::makeProtocolPackage()
{
    QFETCH(int, sequence);
    QFETCH(int, group);
    QFETCH(int, command);
    QFETCH(QByteArray, data);
    QFETCH(bool, nullData);
    QFETCH(int, length);
    QFETCH(QByteArray, frame);

    // A null QByteArray still gives a non-null constData(), so the flag is needed to pass a real
    // null pointer.
    const auto *bytes = nullData ? nullptr : reinterpret_cast<const quint8 *>(data.constData());
    QCOMPARE(::makeProtocolPackage(quint8(sequence), quint8(group), quint8(command), bytes,
                                   quint8(length)).toHex(' '),
             frame.toHex(' '));
}

void tst_ZovProtocol::longestFrame()
{
    // 255 is the largest value the length byte can hold: 5 header bytes, 255 of data, the check
    // and the end mark make 262.
    QByteArray data(255, '\0');
    quint8 expected = 0xFA ^ 0x07 ^ 0x12 ^ 0x34 ^ 0xFF;
    for (int i = 0; i < data.size(); ++i) {
        // Values step by 7 and wrap at 256 (index 36 gives 255, index 37 gives 6), so the 255
        // bytes all differ and a shifted or repeated one shows up.
        data[i] = char(i * 7 + 3);
        expected ^= quint8(data[i]);
    }
    const QByteArray frame = ::makeProtocolPackage(7, 0x12, 0x34,
                                                   reinterpret_cast<const quint8 *>(data.constData()), 255);
    QCOMPARE(frame.size(), 262);
    QCOMPARE(quint8(frame[4]), quint8(255));
    QCOMPARE(frame.mid(5, 255), data);
    QCOMPARE(quint8(frame[260]), expected);
    QCOMPARE(getProtocolCheckSum(frame, 0, 260), int(expected));
    QCOMPARE(quint8(frame[261]), quint8(0xAF));
}

void tst_ZovProtocol::checkSum_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("sum");

    const QByteArray frame = hex("FA05115701 01 B9AF");
    QTest::newRow("frame body") << frame << 0 << 6 << 0xB9;
    // The check cancels its own body, B9^B9 = 0.
    QTest::newRow("whole range with check") << frame << 0 << 7 << 0;
    QTest::newRow("middle") << frame << 1 << 2 << (0x05 ^ 0x11);
    QTest::newRow("to the last byte") << frame << 6 << 2 << (0xB9 ^ 0xAF);
    QTest::newRow("count 0") << frame << 0 << 0 << 0;
    // From here on a malformed range, or one that leaves the array, gives 0 and not a partial sum.
    // As a valid range can give 0 too, the result alone does not tell an error.
    QTest::newRow("negative count") << frame << 2 << -1 << 0;
    QTest::newRow("past the end") << frame << 6 << 3 << 0;
    QTest::newRow("start past the end") << frame << 9 << 1 << 0;
    QTest::newRow("negative start") << frame << -1 << 2 << 0;
    QTest::newRow("empty array") << QByteArray() << 0 << 1 << 0;
}

void tst_ZovProtocol::checkSum()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, start);
    QFETCH(int, count);
    QFETCH(int, sum);
    QCOMPARE(getProtocolCheckSum(bytes, start, count), sum);
}

void tst_ZovProtocol::makeUInt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("high");
    QTest::addColumn<quint32>("low");

    // High takes the first byte as the most significant, Low as the least: 01 00 00 00 reads as
    // 0x01000000 and as 1. The casts give the row values the exact type of their columns.
    QTest::newRow("01 00 00 00") << hex("01000000") << quint32(1u << 24) << quint32(1);
    QTest::newRow("00 00 00 01") << hex("00000001") << quint32(1) << quint32(1u << 24);
    QTest::newRow("all high bits") << hex("FFFEFDFC") << quint32(0xFFFEFDFCu) << quint32(0xFCFDFEFFu);
    QTest::newRow("mixed") << hex("12345678") << quint32(0x12345678u) << quint32(0x78563412u);
}

void tst_ZovProtocol::makeUInt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, high);
    QFETCH(quint32, low);
    const auto *p = reinterpret_cast<const quint8 *>(bytes.constData());
    QCOMPARE(makeUInt_High(p), high);
    QCOMPARE(makeUInt_Low(p), low);
}

void tst_ZovProtocol::hexString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QByteArray>("bytes");

    // An empty separator means two digits per byte from the left; a digit left over at the end
    // makes a byte of its own, so 3 becomes 03.
    QTest::newRow("pairs, odd length") << "1A2B3" << "" << hex("1A2B03");
    QTest::newRow("pairs, lower case") << "fa0a" << "" << hex("FA0A");
    QTest::newRow("blank separator") << "1A 2B" << " " << hex("1A2B");
    // The empty piece between the two blanks counts as a byte 00 and is not skipped.
    QTest::newRow("two blanks") << "1A  2B" << " " << hex("1A002B");
    QTest::newRow("low 8 bits") << "1FF" << "," << hex("FF");
    QTest::newRow("not hex, pairs") << "zzqq" << "" << hex("0000");
    QTest::newRow("not hex, separated") << "xy,12,g" << "," << hex("001200");
    // Split at the small x alone: 1A and 2BX3C. The second piece is no hex number, hence 00.
    QTest::newRow("separator is case-sensitive") << "1Ax2BX3C" << "x" << hex("1A00");
    QTest::newRow("empty text, pairs") << "" << "" << QByteArray();
}

void tst_ZovProtocol::hexString()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QByteArray, bytes);
    QCOMPARE(hexStringToByteArray(text, separator).toHex(' '), bytes.toHex(' '));
}

namespace {

// Records the protocol events sent to the application object.
class ProtocolEventRecorder : public QObject
{
public:
    QList<QByteArray> frames;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A filter on the application object also sees events meant for other objects, so the
        // receiver is compared too. The type test has to come before the cast to ZovEvent.
        if (watched == qApp && ZovEvent::isSameType(event->type(), ZOV_EVENT_PROTOCOL)) {
            auto *e = static_cast<ZovEvent *>(event);
            if (e->getSourceApp() == APP_ID_MAIN && e->getTargetApp() == APP_ID_MCU)
                frames.append(e->getByteArrayParam());
        }
        // false lets the event go on to the application, which the stub's log depends on.
        return false;
    }
};

} // namespace

void tst_ZovProtocol::frameView_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("group");
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");

    // whole frames
    QTest::newRow("no data") << hex("fa011315 00 fd af") << true << 0x01 << 0x13 << 0x15 << QByteArray();
    QTest::newRow("one byte") << hex("fa051157 01 01 b9 af") << true << 0x05 << 0x11 << 0x57 << hex("01");
    QTest::newRow("three bytes") << hex("fa7f1319 03 0a0b0c 81 af") << true << 0x7f << 0x13 << 0x19
                                 << hex("0a0b0c");
    const QByteArray longest = ::makeProtocolPackage(0xff, 0x50, 0x70, reinterpret_cast<const quint8 *>(
                                                         QByteArray(255, '\x5a').constData()), 255);
    QTest::newRow("255 bytes") << longest << true << 0xff << 0x50 << 0x70 << QByteArray(255, '\x5a');
    // not one whole frame
    QTest::newRow("empty") << QByteArray() << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("too short") << hex("fa011315 00 af") << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("bad check") << hex("fa011315 00 fe af") << false << 0 << 0 << 0 << QByteArray();
    // The check FC fits the start byte FB, so the start byte is the one thing wrong here.
    QTest::newRow("bad start") << hex("fb011315 00 fc af") << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("bad end") << hex("fa011315 00 fd ae") << false << 0 << 0 << 0 << QByteArray();
    // The check is right, but a length of 2 needs 9 bytes and there are 8.
    QTest::newRow("length past end") << hex("fa051157 02 01 ba af") << false << 0 << 0 << 0 << QByteArray();
    QTest::newRow("trailing byte") << hex("fa011315 00 fd af 00") << false << 0 << 0 << 0 << QByteArray();
}

void tst_ZovProtocol::frameView()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(int, sequence);
    QFETCH(int, group);
    QFETCH(int, command);
    QFETCH(QByteArray, data);

    const ZovFrameView view(bytes);
    QCOMPARE(view.isValid(), valid);
    // For an invalid frame the rows expect 0 and empty data from the accessors, while bytes()
    // still returns the input unchanged.
    QCOMPARE(int(view.sequence()), sequence);
    QCOMPARE(int(view.group()), group);
    QCOMPARE(int(view.command()), command);
    QCOMPARE(view.data(), data);
    QCOMPARE(view.dataLength(), data.size());
    QCOMPARE(view.bytes(), bytes);
    // The second argument comes back for an index outside the data: index 0 without data, one past
    // the last byte, and -1.
    QCOMPARE(int(view.dataAt(0, 0xee)), data.isEmpty() ? 0xee : int(quint8(data.at(0))));
    QCOMPARE(int(view.dataAt(data.size(), 0xee)), 0xee);
    QCOMPARE(int(view.dataAt(-1, 0xee)), 0xee);
}

void tst_ZovProtocol::sendMsgToPelmora()
{
    QVERIFY(ZovTest::installPlugin(QStringLiteral("Pelmora")));
    ZovTest::clearStubLog();
    ProtocolEventRecorder recorder;
    qApp->installEventFilter(&recorder);
    auto *app = static_cast<TestHostApp *>(ZovApplication::instance());
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Load App Plugin 401 ")));

    const quint8 data[] = { 0x01, 0x02 };
    const QString delivered = QStringLiteral("Pelmora event 51005 1 401 0 0 ");
    // 257 calls take the one-byte sequence once round: with i = 255 the call returns 0, and with i
    // = 256 it sends sequence 0 again.
    for (int i = 0; i < 257; ++i) {
        const quint8 next = app->sendMsgToPelmora(0x13, 0x15, data, 2);
        // The return value is the sequence of the next frame, not of the one just sent: the first
        // call sends 0 and returns 1.
        QCOMPARE(int(next), (i + 1) % 256);
        // Delivered before the call returned, once.
        const QStringList log = ZovTest::stubLog().filter(QRegularExpression(
                QStringLiteral("^") + QRegularExpression::escape(delivered)));
        QCOMPARE(log.size(), i + 1);
    }
    qApp->removeEventFilter(&recorder);

    QCOMPARE(ZovTest::stubLog().first(), QStringLiteral("Pelmora create"));
    QCOMPARE(recorder.frames.size(), 257);
    for (int i = 0; i < 257; ++i) {
        const quint8 seq = quint8(i % 256);
        QCOMPARE(recorder.frames.at(i), ::makeProtocolPackage(seq, 0x13, 0x15, data, 2));
    }
    QCOMPARE(recorder.frames.at(0), hex("FA0013150201 02FDAF"));
    QCOMPARE(ZovTest::stubLog().at(1), delivered + QStringLiteral(" bytes=fa0013150201" "02fdaf"));
}

ZOV_TEST_MAIN(tst_ZovProtocol)

#include "tst_ZovProtocol.moc"
