#include "LinkGlobals.h"
#include "LogCapture.h"
#include "NaluReader.h"
#include "VideoDecode.h"
#include "VyrStandIn.h"
#include "ZovTestSupport.h"

#include <QTest>

#include <memory>
#include <vector>

namespace {
// Types passed to the frame callback, in order. There is no lock: the tests rely on the callback
// having run by the time decodePacket() returns.
QList<int> g_frameCallbacks;

void onFrame(int type, void *)
{
    g_frameCallbacks.append(type);
}

typedef std::vector<uint8_t> Bytes;

// Turns hex text into bytes, two digits each, so the 16 digits of kSps give 8 bytes.
Bytes bytes(const QByteArray &hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    return Bytes(raw.begin(), raw.end());
}

// Decodes from a buffer of exactly the packet's size, so a read past its
// end is caught by the address sanitizer.
int decode(VideoDecode &decoder, const Bytes &packet)
{
    // An empty packet still gets a one-byte buffer, while the length passed on stays 0.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[packet.size() ? packet.size() : 1]);
    std::copy(packet.begin(), packet.end(), exact.get());
    return decoder.decodePacket(exact.get(), int(packet.size()));
}

// Each unit begins with a four-byte start code, then a header byte whose low five bits are the
// unit type: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS), 0x65 gives 5 (key frame) and 0x41 gives 1
// (ordinary slice). The lengths are 8, 8, 9 and 8 bytes, and the expected numbers in the tests are
// built from them.
const QByteArray kSps = "0000000167420029";
const QByteArray kPps = "0000000168ce3880";
const QByteArray kIdr = "0000000165888400ff";
const QByteArray kSlice = "00000001419a0204";

// The projection sent to the background and back: the decoder rebuilt,
// waiting for a key frame.
void backgroundThenForeground(VideoDecode &decoder)
{
    // Paused first and resumed last, so that packets are dropped while the decoder is torn down
    // and rebuilt. The key-frame wait is set before resuming, so no slice can reach the new
    // decoder ahead of a key frame.
    decoder.setPaused(true);
    decoder.uninit();
    decoder.setWaitForKeyFrame(true);
    decoder.initVideo(0, 0, 800, 480, 800, 480);
    decoder.setPaused(false);
}

} // namespace

class tst_VideoDecode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void naluReader_data();
    void naluReader();
    void layerAndBuffer();
    void streamHead_data();
    void streamHead();
    void firstPacketWithoutFrame();
    void framesReachTheLayer();
    void keyFrameWaitAfterForeground();
    void keyFrameWithoutFrame();
    void headKeptWhileAway();
    void layerOpenedAhead_data();
    void layerOpenedAhead();
    void longHeadIsNotPrefixed();
    void readyShownAfterTwentyPackets();
    void oversizedAndShortPackets_data();
    void oversizedAndShortPackets();
    void noInputBuffer();
    void pausedDropsPackets();

private:
    // Held by pointer so that init() can replace it and cleanup() can destroy it before counting
    // mappings.
    std::unique_ptr<VideoDecode> m_decoder;
    LogCapture m_log;
};

void tst_VideoDecode::initTestCase()
{
    m_log.install();
}

void tst_VideoDecode::init()
{
    // The device files the decoder opens, placed under the scratch root. They are written anew for
    // each row because noInputBuffer() removes one of them.
    QVERIFY(ZovTest::writeFile("/tmp/dev/memalloc", ""));
    QVERIFY(ZovTest::writeFile("/dev/mem", ""));
    QVERIFY(ZovTest::writeFile("/dev/fb0", "800x480"));
    // headKeptWhileAway() turns this on, so it is put back here in case that test ends early.
    g_exiting = false;
    VyrStandIn::clear();
    VyrStandIn::setFramesPerDecode(1);
    VyrStandIn::setFramesForFirstDecode(-1);
    VyrStandIn::setOpenLayerFails(false);
    g_frameCallbacks.clear();
    m_decoder.reset(new VideoDecode);
    m_decoder->setFrameCallback(&onFrame, this);
    // Cleared last, so the log holds nothing from building the decoder.
    m_log.clear();
}

void tst_VideoDecode::cleanup()
{
    // The decoder has to be destroyed first: the count then shows whether its destructor gave back
    // the mappings that a test left open.
    m_decoder.reset();
    QCOMPARE(VyrStandIn::liveMappings(), 0);
}

// The length returned includes the start code and ends where the next one begins. In the third row
// the next code, 00 00 01, starts at byte 6, so the result is 6. In the fourth, a start code
// begins at byte 1, yet the result is -1: the data must start with one, as the reader does not
// search ahead.
void tst_VideoDecode::naluReader_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("startCode");
    QTest::addColumn<int>("type");

    QTest::newRow("four-byte start, next unit") << QByteArray(kSps + kPps) << 8 << 4 << 7;
    QTest::newRow("three-byte start, to the end") << QByteArray("00000165888400") << 7 << 3 << 5;
    QTest::newRow("next unit with three-byte start") << QByteArray("00000001674200000168") << 6 << 4 << 7;
    QTest::newRow("no start code") << QByteArray("0100000167") << -1 << 0 << 0;
    QTest::newRow("too short") << QByteArray("0000") << -1 << 0 << 0;
}

void tst_VideoDecode::naluReader()
{
    QFETCH(QByteArray, data);
    QFETCH(int, length);
    QFETCH(int, startCode);
    QFETCH(int, type);
    const Bytes raw = bytes(data);
    NALU *unit = AllocNALU(1024);
    QCOMPARE(GetAnnexbNALU(raw.data(), int(raw.size()), unit), length);
    // The unit's fields are checked only after a successful read. Its length leaves out the start
    // code: 8 - 4 = 4 in the first row.
    if (length > 0) {
        QCOMPARE(unit->startCodeLength, startCode);
        QCOMPARE(unit->unitType, type);
        QCOMPARE(unit->length, length - startCode);
    }
    FreeNALU(unit);
}

void tst_VideoDecode::layerAndBuffer()
{
    m_decoder->initVideo(10, 20, 1280, 720, 800, 480);
    QVERIFY(m_decoder->layerOpen());
    // The picture size comes before the position and the size on screen, unlike the order of
    // initVideo()'s arguments. The leading 3 is the layer, which the show and close calls name
    // again.
    QCOMPARE(VyrStandIn::calls("vyrapi_"),
             (std::vector<std::string>{"vyrapi_open_carlink_fb_timeout 5",
                                       "vyrapi_init_fb_display 3 1280 720 10 20 800 480 0 0 0 0 17 0 1"}));
    QCOMPARE(VyrStandIn::liveMappings(), 1);
    QVERIFY(m_decoder->ShowPlayer(true));
    m_decoder->initVideo(10, 20, 1280, 720, 800, 480);   // the layer is open at that place: kept
    QCOMPARE(int(VyrStandIn::calls("vyrapi_open").size()), 1);
    QCOMPARE(VyrStandIn::liveMappings(), 1);

    VyrStandIn::clear();
    m_decoder->uninit();
    QVERIFY(!m_decoder->layerOpen());
    // The order matters: the layer is hidden and closed before the decoder is released and
    // unlocked, and the input buffer is freed last.
    QCOMPARE(VyrStandIn::calls(),
             (std::vector<std::string>{"vyrapi_show_fb 3 0", "vyrapi_close_carlink_fb 3", "MFCRelease 360",
                                       "MFCUnlock", "memalloc free"}));
    QCOMPARE(VyrStandIn::liveMappings(), 0);
}

// With three units the head is the first two, 8 + 8 = 16 bytes. A packet with a single unit counts
// as head in full, 9 bytes.
void tst_VideoDecode::streamHead_data()
{
    QTest::addColumn<QByteArray>("packet");
    QTest::addColumn<int>("headLength");
    QTest::newRow("sps, pps, idr") << QByteArray(kSps + kPps + kIdr) << 16;
    QTest::newRow("single unit") << QByteArray(kIdr) << 9;
}

void tst_VideoDecode::streamHead()
{
    QFETCH(QByteArray, packet);
    QFETCH(int, headLength);
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    const Bytes raw = bytes(packet);
    QCOMPARE(decode(*m_decoder, raw), 1);
    QCOMPARE(m_decoder->headLength(), headLength);
    QVERIFY(m_log.contains(QStringLiteral("=== carlife s_head_size = %1\r\n").arg(headLength)));
    // The packet goes to the decoder whole, head included, in one call marked as the first. The
    // lock is taken before it.
    QCOMPARE(VyrStandIn::calls("MFC"), (std::vector<std::string>{
                 "MFCLock", "MFCDecode len=" + std::to_string(raw.size()) + " first=1 360"}));
    QCOMPARE(VyrStandIn::lastDecodeInput(), std::string(raw.begin(), raw.end()));
}

// When the first decode gives no frame, part of the packet is decoded again and that frame counts
// as the result. The packet is 8 + 8 + 9 + 8 = 33 bytes; the 8 of the second call fits half of the
// 17 bytes after the head, rounded down.
void tst_VideoDecode::firstPacketWithoutFrame()
{
    VyrStandIn::setFramesForFirstDecode(0);
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    const Bytes raw = bytes(kSps + kPps + kIdr + kSlice);   // 33 bytes, head 16
    QCOMPARE(decode(*m_decoder, raw), 1);
    QCOMPARE(VyrStandIn::calls("MFCDecode"),
             (std::vector<std::string>{"MFCDecode len=33 first=1 360", "MFCDecode len=8 first=0 360"}));
    QVERIFY(m_log.contains(QStringLiteral("correct first 1\r\n")));
}

void tst_VideoDecode::framesReachTheLayer()
{
    VyrStandIn::setFramesPerDecode(2);
    m_decoder->initVideo(0, 0, 720, 405, 800, 480);
    decode(*m_decoder, bytes(kSps + kPps + kIdr));
    // Drops the calls made for the first packet, so that what follows counts the slice alone.
    VyrStandIn::clear();
    const Bytes slice = bytes(kSlice);
    QCOMPARE(decode(*m_decoder, slice), 2);
    // One decode call that yields two frames must set the layer's address twice, once per frame.
    const auto show = VyrStandIn::calls("vyrapi_set_fb_addr");
    QCOMPARE(int(show.size()), 2);
    // chroma = luma + 720 x 416 (height rounded up to 16)
    unsigned luma = 0, chroma = 0;
    QCOMPARE(std::sscanf(show[0].c_str(), "vyrapi_set_fb_addr 3 0x%x 0x%x 0 1", &luma, &chroma), 2);
    // 405 rounded up to a multiple of 16 is 416, so the luma plane takes 720 x 416 = 299520 bytes.
    // With the plain height, the chroma address would fall 11 lines short.
    QCOMPARE(chroma - luma, 720u * 416u);
    QCOMPARE(VyrStandIn::calls("MFCDecode"), (std::vector<std::string>{"MFCDecode len=8 first=0 360"}));
    QCOMPARE(VyrStandIn::lastDecodeInput(), std::string(slice.begin(), slice.end()));
}

void tst_VideoDecode::keyFrameWaitAfterForeground()
{
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    const Bytes first = bytes(kSps + kPps + kIdr);
    decode(*m_decoder, first);
    // Background, then foreground: the decoder is rebuilt and waits for a key frame.
    backgroundThenForeground(*m_decoder);
    VyrStandIn::clear();
    g_frameCallbacks.clear();

    // A slice cannot be decoded without the key frame it builds on, so it is dropped before it
    // reaches the decoder.
    QCOMPARE(decode(*m_decoder, bytes(kSlice)), 0);
    QVERIFY(m_log.contains(QStringLiteral("not find I frame\r")));
    QVERIFY(VyrStandIn::calls("MFCDecode").empty());

    const Bytes idr = bytes(kIdr);
    QCOMPARE(decode(*m_decoder, idr), 1);
    // 16 bytes of kept head plus the 9 of the key frame. The rebuilt decoder knows no SPS or PPS,
    // so the head from before the background has to go in front.
    QCOMPARE(VyrStandIn::calls("MFCDecode"), (std::vector<std::string>{"MFCDecode len=25 first=1 360"}));
    const Bytes expected = bytes(kSps + kPps + kIdr);
    QCOMPARE(VyrStandIn::lastDecodeInput(), std::string(expected.begin(), expected.end()));
    QVERIFY(m_log.contains(QStringLiteral("find idr i frame\r")));
    QCOMPARE(g_frameCallbacks, QList<int>{1});   // repaint: shown

    // Later packets are decoded normally.
    VyrStandIn::clear();
    decode(*m_decoder, bytes(kSlice));
    QCOMPARE(VyrStandIn::calls("MFCDecode"), (std::vector<std::string>{"MFCDecode len=8 first=0 360"}));
}

// The key frame after a foreground, decoded with the head in front, gives
// no frame: it is decoded once more from half of what follows the head.
void tst_VideoDecode::keyFrameWithoutFrame()
{
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    decode(*m_decoder, bytes(kSps + kPps + kIdr));   // head 16
    backgroundThenForeground(*m_decoder);
    VyrStandIn::clear();
    // Set after the opening packet has been decoded, so it is the rebuilt decoder whose first
    // attempt gives no frame.
    VyrStandIn::setFramesForFirstDecode(0);

    // 52 hex digits add 26 bytes to the 9 of the key frame. The first call then gets 16 + 35 = 51
    // bytes. The 9 of the second fits (35 - 16) / 2 rounded down, which counts from the packet as
    // received and not from the 51.
    const Bytes idr = bytes(kIdr + QByteArray(52, 'a'));   // 35 bytes
    QCOMPARE(decode(*m_decoder, idr), 1);
    QCOMPARE(VyrStandIn::calls("MFCDecode"),
             (std::vector<std::string>{"MFCDecode len=51 first=1 360", "MFCDecode len=9 first=0 360"}));
    QVERIFY(m_log.contains(QStringLiteral("first frame not decode\r")));
    QVERIFY(m_log.contains(QStringLiteral("right first 1\r\n")));
    QCOMPARE(int(VyrStandIn::calls("vyrapi_set_fb_addr").size()), 1);
}

// A link that starts while the projection is away: its first packet is not
// decoded, but its head is kept and put in front of the key frame once the
// projection is back.
void tst_VideoDecode::headKeptWhileAway()
{
    // No initVideo() has been called yet, so keeping the head must not depend on the decoder or
    // its buffer being set up.
    g_exiting = true;
    m_decoder->setPaused(true);
    QCOMPARE(decode(*m_decoder, bytes(kSps + kPps + kIdr)), 0);
    QVERIFY(VyrStandIn::calls("MFCDecode").empty());

    g_exiting = false;
    // Follows the order of backgroundThenForeground(): the wait is set before the pause ends.
    m_decoder->setWaitForKeyFrame(true);
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    m_decoder->setPaused(false);
    QCOMPARE(decode(*m_decoder, bytes(kIdr)), 1);
    QCOMPARE(VyrStandIn::calls("MFCDecode"), (std::vector<std::string>{"MFCDecode len=25 first=1 360"}));
    const Bytes expected = bytes(kSps + kPps + kIdr);
    QCOMPARE(VyrStandIn::lastDecodeInput(), std::string(expected.begin(), expected.end()));
}

// A show request can open the layer before the decoder is set up: before
// the phone's encoder reported its size, or while the link was away. The
// set-up that follows still gives the decoder its input buffer and the
// layer the phone's size, and the phone's picture is shown.
void tst_VideoDecode::layerOpenedAhead_data()
{
    // Opens counts from openLayer() on. A layer opened with size 0 x 0 has to be opened again once
    // the real size is known, which makes 2. One opened at 720 x 405 already fits and is kept,
    // which makes 1.
    QTest::addColumn<bool>("awayFirst");
    QTest::addColumn<int>("layerWidth");
    QTest::addColumn<int>("layerHeight");
    QTest::addColumn<int>("opens");
    QTest::newRow("before the encoder's size") << false << 0 << 0 << 2;
    QTest::newRow("while the link was away") << true << 720 << 405 << 1;
}

void tst_VideoDecode::layerOpenedAhead()
{
    QFETCH(bool, awayFirst);
    QFETCH(int, layerWidth);
    QFETCH(int, layerHeight);
    QFETCH(int, opens);

    // An earlier link, ended again: it leaves the decoder without buffer or layer but with its
    // head kept.
    if (awayFirst) {
        m_decoder->initVideo(0, 0, 720, 405, 800, 480);
        decode(*m_decoder, bytes(kSps + kPps + kIdr));
        m_decoder->setPaused(true);
        m_decoder->uninit();
    }
    VyrStandIn::clear();
    QCOMPARE(m_decoder->openLayer(0, 0, layerWidth, layerHeight, 800, 480), 0);
    QVERIFY(m_decoder->ShowPlayer(true));
    m_decoder->setWaitForKeyFrame(awayFirst);
    m_decoder->initVideo(0, 0, 720, 405, 800, 480);
    m_decoder->setPaused(false);

    QCOMPARE(int(VyrStandIn::calls("vyrapi_open").size()), opens);
    // The last set-up call counts, since the first row also has an earlier one with size 0 x 0.
    QCOMPARE(VyrStandIn::calls("vyrapi_init_fb_display").back(),
             std::string("vyrapi_init_fb_display 3 720 405 0 0 800 480 0 0 0 0 17 0 1"));
    // The layer must end up visible without another ShowPlayer(), even when it was opened again
    // after the show request.
    QCOMPARE(VyrStandIn::calls("vyrapi_show_fb").back(), std::string("vyrapi_show_fb 3 1"));
    QCOMPARE(VyrStandIn::liveMappings(), 1);

    VyrStandIn::setFramesPerDecode(1);
    // After an earlier link the key frame comes alone and relies on the kept head; a new link
    // sends its own SPS and PPS.
    QCOMPARE(decode(*m_decoder, bytes(awayFirst ? kIdr : kSps + kPps + kIdr)), 1);
    QCOMPARE(decode(*m_decoder, bytes(kSlice)), 1);
    QVERIFY(!m_log.anyContains(QStringLiteral("packet skipped")));
    const auto show = VyrStandIn::calls("vyrapi_set_fb_addr");
    QCOMPARE(int(show.size()), 2);
    unsigned luma = 0, chroma = 0;
    QCOMPARE(std::sscanf(show[1].c_str(), "vyrapi_set_fb_addr 3 0x%x 0x%x 0 1", &luma, &chroma), 2);
    QCOMPARE(chroma - luma, 720u * 416u);
}

void tst_VideoDecode::longHeadIsNotPrefixed()
{
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    // 5 bytes of start code and header plus 120 hex digits, 60 bytes, make 65. The two units give
    // a head of 130.
    const QByteArray longSps = "0000000167" + QByteArray(120, 'a');   // 65 bytes
    const QByteArray longPps = "0000000168" + QByteArray(120, 'b');
    const Bytes first = bytes(longSps + longPps + kIdr);
    decode(*m_decoder, first);
    QCOMPARE(m_decoder->headLength(), 130);
    m_decoder->setWaitForKeyFrame(true);
    VyrStandIn::clear();
    const Bytes idr = bytes(kIdr);
    decode(*m_decoder, idr);
    // The key frame goes in alone. A head of 16 bytes is put in front in the tests above and one
    // of 130 is not; the exact limit is not pinned down here.
    QCOMPARE(VyrStandIn::lastDecodeInput(), std::string(idr.begin(), idr.end()));
}

// Reaching the count is not enough: the ready callback, type 12, waits for the next key frame and
// comes once. The opening packet and 20 slices make the 21 decoded packets, and the short packet
// and the slice after them must not set it off.
void tst_VideoDecode::readyShownAfterTwentyPackets()
{
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    decode(*m_decoder, bytes(kSps + kPps + kIdr));
    for (int i = 0; i < 20; ++i)
        decode(*m_decoder, bytes(kSlice));
    QCOMPARE(m_decoder->decodedCount(), 21);
    QVERIFY(g_frameCallbacks.isEmpty());
    decode(*m_decoder, Bytes{0x00});   // too short to be a key frame
    QVERIFY(g_frameCallbacks.isEmpty());
    decode(*m_decoder, bytes(kSlice));
    QVERIFY(g_frameCallbacks.isEmpty());   // not a key frame
    decode(*m_decoder, bytes(kIdr));
    QCOMPARE(g_frameCallbacks, QList<int>{12});
    QVERIFY(m_log.contains(QStringLiteral("=== carlife ready show\r")));
    decode(*m_decoder, bytes(kIdr));
    QCOMPARE(g_frameCallbacks, QList<int>{12});   // once
}

// 1 MiB is 0x100000 bytes, so the first two rows are one byte over. In the third the packet fits
// by itself, but 1048572 + 16 bytes of head exceed 1048576. The last two end before the fifth
// byte, where the unit type stands after a four-byte start code.
void tst_VideoDecode::oversizedAndShortPackets_data()
{
    QTest::addColumn<bool>("waitForKeyFrame");
    QTest::addColumn<int>("size");
    QTest::newRow("over 1 MiB, first packet") << false << 0x100001;
    QTest::newRow("over 1 MiB, key-frame wait") << true << 0x100001;
    QTest::newRow("head plus key frame over 1 MiB") << true << 0x100000 - 4;
    QTest::newRow("four bytes, key-frame wait") << true << 4;
    QTest::newRow("one byte, key-frame wait") << true << 1;
}

void tst_VideoDecode::oversizedAndShortPackets()
{
    QFETCH(bool, waitForKeyFrame);
    QFETCH(int, size);
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    // Gives the decoder a head to put in front; without it the third row would not go over the
    // limit.
    if (waitForKeyFrame) {
        decode(*m_decoder, bytes(kSps + kPps + kIdr));
        m_decoder->setWaitForKeyFrame(true);
    }
    VyrStandIn::clear();
    Bytes packet(size_t(size), 0x00);
    // Large packets begin with a real key frame, so it is their size that gets them refused and
    // not their type. The short ones stay all zeros.
    if (size > 5) {
        const Bytes idr = bytes(kIdr);
        std::copy(idr.begin(), idr.end(), packet.begin());
    }
    QCOMPARE(decode(*m_decoder, packet), 0);
    if (size > 5)
        QVERIFY(VyrStandIn::calls("MFCDecode").empty());
    // The decoder goes on with the next packet.
    VyrStandIn::clear();
    // Ends the wait, so that an ordinary packet shows whether the decoder still works after the
    // refused one.
    m_decoder->setWaitForKeyFrame(false);
    QVERIFY(decode(*m_decoder, bytes(kSps + kPps + kIdr)) >= 0);
    QCOMPARE(int(VyrStandIn::calls("MFCDecode").size()) >= 1, true);
}

void tst_VideoDecode::noInputBuffer()
{
    // Without the memory device there is no input buffer. initVideo() just logs it, and decoding
    // must then return 0 without calling the hardware.
    QFile::remove(ZovTest::rootPath("/tmp/dev/memalloc"));
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    QVERIFY(m_log.contains(QStringLiteral("Failed to open: /tmp/dev/memalloc\n")));
    QCOMPARE(decode(*m_decoder, bytes(kSps + kPps + kIdr)), 0);
    QVERIFY(VyrStandIn::calls("MFCDecode").empty());

    // The second way to have no buffer: the device opens but the allocation fails. The file is
    // written again so that the open succeeds, and the switch is turned off right after
    // initVideo(), as init() does not reset it.
    VyrStandIn::setAllocFails(true);
    QVERIFY(ZovTest::writeFile("/tmp/dev/memalloc", ""));
    // A second decoder of its own, destroyed when the test returns and so before cleanup() counts
    // the mappings.
    VideoDecode other;
    other.initVideo(0, 0, 800, 480, 800, 480);
    VyrStandIn::setAllocFails(false);
    QVERIFY(m_log.contains(QStringLiteral("Memalloc: get buffer failure")));
    QCOMPARE(decode(other, bytes(kSps + kPps + kIdr)), 0);
}

// While paused, a packet is neither decoded nor counted, even with the decoder fully set up. The
// count matters because readyShownAfterTwentyPackets() depends on it.
void tst_VideoDecode::pausedDropsPackets()
{
    m_decoder->initVideo(0, 0, 800, 480, 800, 480);
    m_decoder->setPaused(true);
    QCOMPARE(decode(*m_decoder, bytes(kSps + kPps + kIdr)), 0);
    QVERIFY(VyrStandIn::calls("MFCDecode").empty());
    QCOMPARE(m_decoder->decodedCount(), 0);
}

QTEST_GUILESS_MAIN(tst_VideoDecode)
#include "tst_VideoDecode.moc"
