/*
 * Pins down the wire format of the generated wifi_discovery messages by comparing them with byte
 * strings written out by hand. Tables of rows feed the serialising, enum, channel and
 * malformed-input tests, while the type-name, default and parsing-rule tests build their own
 * input. The serialising rows carry messages through a shared pointer to the protobuf base class,
 * so one test body serves different message types. The tests share no state, only small stateless
 * helpers, so they can run in any order.
 */
#include "wifi_discovery.pb.h"

#include <QByteArray>
#include <QTest>

#include <memory>

using namespace wifi_discovery;
using MessagePtr = std::shared_ptr<google::protobuf::MessageLite>;
// Lets QTest keep the pointer in a data column and hand it back through QFETCH. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(MessagePtr)

namespace {

// fromHex() skips characters that are not hex digits, so the spaces between bytes are only for
// reading.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The copy passes an explicit length because messages contain zero bytes, which would end a plain
// C string.
QByteArray serialised(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), int(bytes.size()));
}

// ParseFromArray() clears the message before it reads, so one object can be parsed into repeatedly
// without keeping old fields.
template <typename T>
bool parse(T &message, const QByteArray &bytes)
{
    return message.ParseFromArray(bytes.constData(), bytes.size());
}

// Encodes a number as protobuf does: seven bits per byte, lowest group first. A negative int is
// sign-extended by the qint64 parameter, so -1 becomes nine ff bytes and a final 01.
QByteArray varint(qint64 value)
{
    quint64 v = quint64(value);
    QByteArray out;
    // The body runs once before the test, so 0 still yields one 00 byte.
    do {
        quint8 b = v & 0x7f;
        v >>= 7;
        // v is already shifted here, so a nonzero v means more bytes follow and the top bit is
        // set. 149 gives 15 with 1 left over, written as 95, then 01.
        out.append(char(v ? b | 0x80 : b));
    } while (v);
    return out;
}

// T has to be named by the caller, since only the lambda's type can be deduced. The result is
// returned as the base class, which is what the table column holds.
template <typename T, typename F>
MessagePtr make(F fill)
{
    auto message = std::make_shared<T>();
    fill(*message);
    return message;
}

} // namespace

class tst_WifiDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void serialise_data();
    void serialise();
    void typeNames();
    void absentFieldsReadDefaults();
    void enumNumbers_data();
    void enumNumbers();
    void enumValueSets();
    void packedChannelsParse_data();
    void packedChannelsParse();
    void parsingRules();
    void malformedInputFails_data();
    void malformedInputFails();
};

// A key byte is the field number times eight plus the wire type, 0 for varints and 2 for
// length-prefixed data. So 08 is field 1 as a varint and 1a is field 3 with a length. Setters are
// called in field order here, and the expected bytes list the fields in that order too.
void tst_WifiDiscovery::serialise_data()
{
    QTest::addColumn<MessagePtr>("message");
    QTest::addColumn<QByteArray>("bytes");

    // The opening request of the handshake.
    QTest::newRow("version request 1.0")
        << make<WifiVersionRequest>([](WifiVersionRequest &m) {
               m.set_major_version(1);
               m.set_minor_version(0);
           })
        << hex("08 01 10 00");
    // The repeated field writes key 20 before every element: 20 24 is channel 36 and 20 95 01 is
    // channel 149.
    QTest::newRow("version request, channels unpacked")
        << make<WifiVersionRequest>([](WifiVersionRequest &m) {
               m.set_major_version(1);
               m.set_minor_version(0);
               m.set_supported_wifi_channel_type(WIFI_CHANNEL_TYPE_2);
               m.add_supported_wifi_channels(36);
               m.add_supported_wifi_channels(149);
           })
        << hex("08 01 10 00 18 02 20 24 20 95 01");
    QTest::newRow("version request, nothing set")
        << make<WifiVersionRequest>([](WifiVersionRequest &) {}) << QByteArray();

    QTest::newRow("version response")
        << make<WifiVersionResponse>([](WifiVersionResponse &m) {
               m.set_major_version(2);
               m.set_minor_version(1);
               m.set_device_serial("AB");
               m.set_version_status(STATUS_SUCCESS);
               m.set_selected_wifi_channel_type(WIFI_CHANNEL_TYPE_3);
           })
        << hex("08 02 10 01 1a 02 41 42 20 00 28 03");
    // Negative enum numbers take ten bytes, as every negative int32 does.
    QTest::newRow("version response, status -1")
        << make<WifiVersionResponse>([](WifiVersionResponse &m) {
               m.set_version_status(STATUS_NO_COMPATIBLE_VERSION);
           })
        << hex("20 ff ff ff ff ff ff ff ff ff 01");

    // Fields set to their defaults are still written.
    QTest::newRow("start request, empty address, port 0")
        << make<WifiStartRequest>([](WifiStartRequest &m) {
               m.set_ip_address("");
               m.set_port(0);
           })
        << hex("0a 00 10 00");
    // 0c is the length of the twelve-character address. Port 5288 is 41 * 128 + 40, so its low
    // group 28 gets the top bit and becomes a8, followed by 29.
    QTest::newRow("start request")
        << make<WifiStartRequest>([](WifiStartRequest &m) {
               m.set_ip_address("192.168.43.1");
               m.set_port(5288);
           })
        << hex("0a 0c") + "192.168.43.1" + hex("10 a8 29");
    QTest::newRow("start request, port only")
        << make<WifiStartRequest>([](WifiStartRequest &m) { m.set_port(1); })
        << hex("10 01");

    // Port 30515 needs three bytes, b3 ee 01. The status is -8, whose low seven bits are 78, hence
    // f8 at the start of its ten bytes.
    QTest::newRow("start response")
        << make<WifiStartResponse>([](WifiStartResponse &m) {
               m.set_ip_address("10.0.0.2");
               m.set_port(30515);
               m.set_status(STATUS_FRAMING_ERROR);
           })
        << hex("0a 08") + "10.0.0.2" + hex("10 b3 ee 01 18 f8 ff ff ff ff ff ff ff ff 01");
    // Setting the default explicitly marks the field present, so it is written, unlike a status
    // that was never set.
    QTest::newRow("start response, status set to its default")
        << make<WifiStartResponse>([](WifiStartResponse &m) { m.set_status(STATUS_UNSOLICITED_MESSAGE); })
        << hex("18 01");

    QTest::newRow("info request")
        << make<WifiInfoRequest>([](WifiInfoRequest &) {}) << QByteArray();

    QTest::newRow("info response")
        << make<WifiInfoResponse>([](WifiInfoResponse &m) {
               m.set_wifi_ssid("car");
               m.set_wifi_password("secret1");
               m.set_wifi_bssid("aa:bb");
               m.set_wifi_security_mode(WPA2_PERSONAL);
           })
        << hex("0a 03") + "car" + hex("12 07") + "secret1" + hex("1a 05") + "aa:bb" + hex("20 08");
    QTest::newRow("info response, empty strings, mode 0")
        << make<WifiInfoResponse>([](WifiInfoResponse &m) {
               m.set_wifi_ssid("");
               m.set_wifi_password("");
               m.set_wifi_bssid("");
               m.set_wifi_security_mode(UNKNOWN_SECURITY_MODE);
           })
        << hex("0a 00 12 00 1a 00 20 00");

    QTest::newRow("connect status 0")
        << make<WifiConnectStatus>([](WifiConnectStatus &m) { m.set_connect_status(STATUS_SUCCESS); })
        << hex("08 00");
    QTest::newRow("connect status -1")
        << make<WifiConnectStatus>([](WifiConnectStatus &m) {
               m.set_connect_status(STATUS_NO_COMPATIBLE_VERSION);
           })
        << hex("08 ff ff ff ff ff ff ff ff ff 01");
    QTest::newRow("connect status, nothing set")
        << make<WifiConnectStatus>([](WifiConnectStatus &) {}) << QByteArray();
}

// Checks one row in both directions, through the base class interface only.
void tst_WifiDiscovery::serialise()
{
    QFETCH(MessagePtr, message);
    QFETCH(QByteArray, bytes);

    QCOMPARE(serialised(*message), bytes);
    QCOMPARE(int(message->ByteSizeLong()), bytes.size());

    // Serialising into a caller's array gives the same bytes.
    QByteArray array(bytes.size(), '\xee');
    // The array has exactly the expected size and is prefilled with ee, so a byte left unwritten
    // shows up in the comparison below.
    QVERIFY(message->SerializeToArray(array.data(), array.size()));
    QCOMPARE(array, bytes);

    // And the bytes parse back to the same message.
    std::unique_ptr<google::protobuf::MessageLite> parsed(message->New());
    // New() made an empty message of the same concrete type as the row's, so the base class
    // pointer parses with the right fields.
    QVERIFY(parsed->ParseFromArray(bytes.constData(), bytes.size()));
    // The base class offers no field-by-field comparison, so equality is judged by serialising
    // again.
    QCOMPARE(serialised(*parsed), bytes);
}

// The names include the protobuf package, joined with a dot and not with the C++ scope operator.
void tst_WifiDiscovery::typeNames()
{
    QCOMPARE(WifiVersionRequest().GetTypeName(), std::string("wifi_discovery.WifiVersionRequest"));
    QCOMPARE(WifiVersionResponse().GetTypeName(), std::string("wifi_discovery.WifiVersionResponse"));
    QCOMPARE(WifiStartRequest().GetTypeName(), std::string("wifi_discovery.WifiStartRequest"));
    QCOMPARE(WifiStartResponse().GetTypeName(), std::string("wifi_discovery.WifiStartResponse"));
    QCOMPARE(WifiInfoRequest().GetTypeName(), std::string("wifi_discovery.WifiInfoRequest"));
    QCOMPARE(WifiInfoResponse().GetTypeName(), std::string("wifi_discovery.WifiInfoResponse"));
    QCOMPARE(WifiConnectStatus().GetTypeName(), std::string("wifi_discovery.WifiConnectStatus"));
}

// Empty input is a valid message because no field is required. Presence and value are checked
// separately: the has_ call is false while the getter still returns the field's default.
void tst_WifiDiscovery::absentFieldsReadDefaults()
{
    WifiVersionRequest versionRequest;
    QVERIFY(parse(versionRequest, QByteArray()));
    QVERIFY(!versionRequest.has_major_version());
    QVERIFY(!versionRequest.has_minor_version());
    QVERIFY(!versionRequest.has_supported_wifi_channel_type());
    QCOMPARE(versionRequest.major_version(), 0);
    QCOMPARE(versionRequest.minor_version(), 0);
    QCOMPARE(int(versionRequest.supported_wifi_channel_type()), 0);
    QCOMPARE(versionRequest.supported_wifi_channels_size(), 0);

    WifiVersionResponse versionResponse;
    QVERIFY(parse(versionResponse, QByteArray()));
    QVERIFY(!versionResponse.has_major_version());
    QVERIFY(!versionResponse.has_minor_version());
    QVERIFY(!versionResponse.has_device_serial());
    QVERIFY(!versionResponse.has_version_status());
    QVERIFY(!versionResponse.has_selected_wifi_channel_type());
    QCOMPARE(versionResponse.major_version(), 0);
    QCOMPARE(versionResponse.minor_version(), 0);
    QCOMPARE(versionResponse.device_serial(), std::string());
    // An absent status reads as 1, not 0, so it cannot be mistaken for STATUS_SUCCESS. The same
    // holds for the start response and the connect status below.
    QCOMPARE(int(versionResponse.version_status()), 1);
    QCOMPARE(int(versionResponse.selected_wifi_channel_type()), 0);

    WifiStartRequest startRequest;
    QVERIFY(parse(startRequest, QByteArray()));
    QVERIFY(!startRequest.has_ip_address());
    QVERIFY(!startRequest.has_port());
    QCOMPARE(startRequest.ip_address(), std::string());
    QCOMPARE(startRequest.port(), 0);

    WifiStartResponse startResponse;
    QVERIFY(parse(startResponse, QByteArray()));
    QVERIFY(!startResponse.has_ip_address());
    QVERIFY(!startResponse.has_port());
    QVERIFY(!startResponse.has_status());
    QCOMPARE(startResponse.ip_address(), std::string());
    QCOMPARE(startResponse.port(), 0);
    QCOMPARE(int(startResponse.status()), 1);

    WifiInfoRequest infoRequest;
    QVERIFY(parse(infoRequest, QByteArray()));

    WifiInfoResponse infoResponse;
    QVERIFY(parse(infoResponse, QByteArray()));
    QVERIFY(!infoResponse.has_wifi_ssid());
    QVERIFY(!infoResponse.has_wifi_password());
    QVERIFY(!infoResponse.has_wifi_bssid());
    QVERIFY(!infoResponse.has_wifi_security_mode());
    QCOMPARE(infoResponse.wifi_ssid(), std::string());
    QCOMPARE(int(infoResponse.wifi_security_mode()), 0);

    WifiConnectStatus connectStatus;
    QVERIFY(parse(connectStatus, QByteArray()));
    QVERIFY(!connectStatus.has_connect_status());
    QCOMPARE(int(connectStatus.connect_status()), 1);
}

// Every enum field keeps the numbers of its enum and drops any other number
// while parsing, leaving the field absent.
void tst_WifiDiscovery::enumNumbers_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("kept");

    // The valid modes have gaps, so the loop runs through them as well: 4 is kept, 5 to 7 are
    // dropped, 8 is kept again.
    const QList<int> securityModes = {0, 1, 2, 3, 4, 8, 12, 20, 24, 28};
    for (int n = -1; n <= 30; ++n)
        QTest::addRow("security mode %d", n) << "wifi_security_mode" << n << securityModes.contains(n);

    for (const char *field : {"supported_wifi_channel_type", "selected_wifi_channel_type"}) {
        // Both channel type fields accept 0 to 3; the loop also tries one number below and two
        // above.
        for (int n = -1; n <= 5; ++n)
            QTest::addRow("%s %d", field, n) << field << n << (n >= 0 && n <= 3);
    }

    for (const char *field : {"version_status", "status", "connect_status"}) {
        // The three status fields accept -8 to 1, and the loop goes two numbers past either end.
        for (int n = -10; n <= 3; ++n)
            QTest::addRow("%s %d", field, n) << field << n << (n >= -8 && n <= 1);
    }
}

// Hand-builds a message whose enum field holds the row's number, as raw bytes because a setter is
// meant only for valid values. Apart from the connect status, a known field comes first, and
// reading it back shows that a dropped number does not spoil the rest of the message.
void tst_WifiDiscovery::enumNumbers()
{
    QFETCH(QString, field);
    QFETCH(int, number);
    QFETCH(bool, kept);

    bool present = false;
    int value = 0;
    if (field == "wifi_security_mode") {
        WifiInfoResponse m;
        // 0a 01 41 is the SSID "A", and 20 is the key of field 4, the security mode, whose number
        // follows as a varint.
        QVERIFY(parse(m, hex("0a 01 41 20") + varint(number)));
        QCOMPARE(m.wifi_ssid(), std::string("A"));
        present = m.has_wifi_security_mode();
        value = m.wifi_security_mode();
    } else if (field == "supported_wifi_channel_type") {
        WifiVersionRequest m;
        QVERIFY(parse(m, hex("08 01 18") + varint(number)));
        QCOMPARE(m.major_version(), 1);
        present = m.has_supported_wifi_channel_type();
        value = m.supported_wifi_channel_type();
    } else if (field == "selected_wifi_channel_type") {
        WifiVersionResponse m;
        QVERIFY(parse(m, hex("08 01 28") + varint(number)));
        QCOMPARE(m.major_version(), 1);
        present = m.has_selected_wifi_channel_type();
        value = m.selected_wifi_channel_type();
    } else if (field == "version_status") {
        WifiVersionResponse m;
        QVERIFY(parse(m, hex("08 01 20") + varint(number)));
        QCOMPARE(m.major_version(), 1);
        present = m.has_version_status();
        value = m.version_status();
    } else if (field == "status") {
        WifiStartResponse m;
        // 10 07 is port 7, and 18 is the key of field 3, the status.
        QVERIFY(parse(m, hex("10 07 18") + varint(number)));
        QCOMPARE(m.port(), 7);
        present = m.has_status();
        value = m.status();
    } else {
        WifiConnectStatus m;
        QVERIFY(parse(m, hex("08") + varint(number)));
        present = m.has_connect_status();
        value = m.connect_status();
    }

    // An unlisted number must not make the parse fail; it only leaves the field absent.
    QCOMPARE(present, kept);
    if (kept) {
        QCOMPARE(value, number);
    } else {
        // A dropped number reads as the field's default. The three field names ending in "status"
        // default to 1, the channel types and the security mode to 0.
        const bool statusField = field.endsWith("status");
        QCOMPARE(value, statusField ? 1 : 0);
    }
}

// Fixes the numbers of the message types, and checks just outside the valid ranges that neighbours
// are refused.
void tst_WifiDiscovery::enumValueSets()
{
    for (int n = -2; n <= 9; ++n)
        QCOMPARE(WifiMessageType_IsValid(n), n >= 1 && n <= 7);
    for (int n = -2; n <= 3; ++n)
        QCOMPARE(WifiConstants_IsValid(n), n == 0 || n == 1);
    QCOMPARE(int(WIFI_START_REQUEST), 1);
    QCOMPARE(int(WIFI_INFO_REQUEST), 2);
    QCOMPARE(int(WIFI_INFO_RESPONSE), 3);
    QCOMPARE(int(WIFI_VERSION_REQUEST), 4);
    QCOMPARE(int(WIFI_VERSION_RESPONSE), 5);
    QCOMPARE(int(WIFI_CONNECT_STATUS), 6);
    QCOMPARE(int(WIFI_START_RESPONSE), 7);
}

// The three rows encode the same channels, 36, 149 and 0. Key 20 introduces a single element,
// while key 22 is the same field 4 with a length, holding several elements back to back.
void tst_WifiDiscovery::packedChannelsParse_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("unpacked") << hex("08 01 20 24 20 95 01 20 00");
    QTest::newRow("packed") << hex("08 01 22 04 24 95 01 00");
    // The packed block of three bytes holds 36 and 149, and the single element after it adds the
    // 0.
    QTest::newRow("packed and unpacked mixed") << hex("08 01 22 03 24 95 01 20 00");
}

void tst_WifiDiscovery::packedChannelsParse()
{
    QFETCH(QByteArray, bytes);

    WifiVersionRequest m;
    QVERIFY(parse(m, bytes));
    QCOMPARE(m.major_version(), 1);
    // Elements from packed and single entries collect in one list in the order they arrive, and a
    // zero element counts like any other.
    QCOMPARE(m.supported_wifi_channels_size(), 3);
    QCOMPARE(m.supported_wifi_channels(0), 36);
    QCOMPARE(m.supported_wifi_channels(1), 149);
    QCOMPARE(m.supported_wifi_channels(2), 0);
    // Written back, each element has its own key.
    QCOMPARE(serialised(m), hex("08 01 20 24 20 95 01 20 00"));
}

void tst_WifiDiscovery::parsingRules()
{
    // Any field order.
    WifiStartRequest startRequest;
    // The port, field 2, comes before the address, field 1.
    QVERIFY(parse(startRequest, hex("10 05 0a 01 41")));
    QCOMPARE(startRequest.ip_address(), std::string("A"));
    QCOMPARE(startRequest.port(), 5);

    // The last value of a repeated singular field wins.
    QVERIFY(parse(startRequest, hex("10 01 0a 01 41 10 02 0a 01 42")));
    // The object still held "A" and 5 from the parse above; both were replaced.
    QCOMPARE(startRequest.ip_address(), std::string("B"));
    QCOMPARE(startRequest.port(), 2);

    // Unknown field numbers are skipped, of every wire type.
    WifiConnectStatus connectStatus;
    // Field 5 is a varint, field 6 has two bytes of data and field 7 (key 3d) is a 32-bit value.
    // They surround the one known field, so skipping must end at exactly the right byte on both
    // sides of it.
    QVERIFY(parse(connectStatus, hex("28 07 32 02 00 00 08 fb ff ff ff ff ff ff ff ff 01 3d 01 02 03 04")));
    QVERIFY(connectStatus.has_connect_status());
    QCOMPARE(int(connectStatus.connect_status()), -5);

    // An info request accepts whatever well-formed fields come along.
    WifiInfoRequest infoRequest;
    QVERIFY(parse(infoRequest, hex("08 01 12 00")));

    // Strings are not checked for their text encoding.
    WifiVersionResponse versionResponse;
    // ff fe is not valid UTF-8, yet it must come back byte for byte.
    QVERIFY(parse(versionResponse, hex("1a 02 ff fe")));
    QCOMPARE(versionResponse.device_serial(), std::string("\xff\xfe"));
}

// Every row is broken at the level of keys, lengths or varints, so it must fail whatever fields a
// message defines.
void tst_WifiDiscovery::malformedInputFails_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("string cut short") << hex("0a 05 41");
    // The top bit of 80 promises another byte that never comes.
    QTest::newRow("varint cut short") << hex("08 80");
    QTest::newRow("key without value") << hex("08");
    QTest::newRow("field number 0") << hex("00 01");
    // 0f is field 1 with wire type 7, which protobuf does not define.
    QTest::newRow("wire type 7") << hex("0f 01");
    // The first field is complete; the second announces 127 bytes and has none.
    QTest::newRow("length past the end") << hex("0a 01 41 12 7f");
}

// Field 1 is an integer, a string and an enum in these three messages. The same bytes therefore
// reach both the code for a known field and the code that skips a field of unexpected wire type.
void tst_WifiDiscovery::malformedInputFails()
{
    QFETCH(QByteArray, bytes);

    WifiVersionResponse versionResponse;
    QVERIFY(!parse(versionResponse, bytes));
    WifiStartResponse startResponse;
    QVERIFY(!parse(startResponse, bytes));
    WifiConnectStatus connectStatus;
    QVERIFY(!parse(connectStatus, bytes));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(tst_WifiDiscovery)

#include "tst_WifiDiscovery.moc"
