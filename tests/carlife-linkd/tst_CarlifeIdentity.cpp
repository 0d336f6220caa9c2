/*
 * Checks how loadIdentity() turns environment variables into the record behind
 * get_global_vyr_info() and the switches behind carlifeSettings(), and how readScreenSize() weighs
 * the framebuffer against the configured size. A test sets its variables first, then calls
 * loadIdentity(), then compares fields, because the values are taken over at load time. The
 * environment and the loaded record are shared by the whole process, so init() clears the
 * variables and the framebuffer file before each row and cleanup() does so again afterwards.
 */
#include "CarlifeIdentity.h"
#include "VyrCommon.h"
#include "ZovTestSupport.h"

#include <QTest>

class tst_CarlifeIdentity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults();
    void numbers_data();
    void numbers();
    void texts();
    void usbIdentities_data();
    void usbIdentities();
    void switches();
    void screenSize_data();
    void screenSize();

private:
    void clearEnvironment();
};

// Holds the variables that the tests below set, in the exact spelling they pass to qputenv(). A
// test that sets a further variable needs it added here, or its value leaks into the rows that run
// later.
static const char *const kVariables[] = {
    "CARPLAY_NAME", "CARPLAY_MODEID", "CARPLAY_MANFACTURER", "CARPLAY_FPS", "CARPLAY_HIFI_TOUCH",
    "CARPLAY_VERNDOR_CODE", "CARPLAY_PRODUCT_CODE", "CARPLAY_USB_INDEX", "CARPLAY_TVOUT_MODE",
    "VYRTVOUT", "CARPLAY_LOFI_TOUCH", "CARLIFE_EAP", "CARLIFE_AOA", "CARLIFE_HAVE_KNOB",
    "CARLIFE_PHONE_MIC", "CARLIFE_X", "CARLIFE_Y", "CARLIFE_WIDTH", "CARLIFE_HEIGHT"};

void tst_CarlifeIdentity::clearEnvironment()
{
    // Unset rather than set to empty, so that defaults() covers a variable that is absent; the
    // empty value has its own row in numbers_data().
    for (const char *name : kVariables)
        qunsetenv(name);
}

// Qt Test calls this before every test function and again before every data row, so rows cannot
// see each other's variables.
void tst_CarlifeIdentity::init()
{
    clearEnvironment();
    // The result is ignored because most rows never create the file, and removing a file that is
    // absent is no error here.
    QFile::remove(ZovTest::rootPath("/dev/fb0"));
}

// Qt Test runs this after a failed row too, so a row that returns early from a failed check still
// leaves nothing behind.
void tst_CarlifeIdentity::cleanup()
{
    init();
}

void tst_CarlifeIdentity::defaults()
{
    // Both lines must be announced before loadIdentity() runs. Qt Test matches the text exactly,
    // line endings included, and fails the test if an announced message never comes.
    QTest::ignoreMessage(QtDebugMsg, "pcarplay_info->bridge_mode=0\n");
    QTest::ignoreMessage(QtDebugMsg, "pcarplay_info->usb_idx = 0\r\n");
    loadIdentity();
    const VyrAccessoryInfo *info = get_global_vyr_info();
    QCOMPARE(QByteArray(info->name), QByteArray("Vyrnetic CarPlay System"));
    QCOMPARE(QByteArray(info->modelId), QByteArray("Linux"));
    QCOMPARE(QByteArray(info->manufacturer), QByteArray("vyrnetic"));
    QCOMPARE(QByteArray(info->vehicleManufacturer), QByteArray("vyrnetic"));
    QCOMPARE(QByteArray(info->serialNumber), QByteArray("0123456789ABCDEF"));
    QCOMPARE(QByteArray(info->oemIconPath), QByteArray("/etc/carplay_icon.png"));
    QCOMPARE(QByteArray(info->iosVersionMin), QByteArray("11D257"));
    QCOMPARE(QByteArray(info->guuid), QByteArray("e5f7a68d-7b0f-4305-984b-974f677a150b"));
    QCOMPARE(QByteArray(info->deviceId), QByteArray("00:11:22:33:44:55"));
    QCOMPARE(int(info->oemIconVisible), 1);
    QCOMPARE(int(info->limitedUi), 1);
    // This flag is separate from carlifeSettings().haveKnob, which is false by default, as
    // switches() checks.
    QCOMPARE(int(info->haveKnob), 1);
    QCOMPARE(int(info->hifiTouch), 1);
    QCOMPARE(int(info->lofiTouch), 0);
    QCOMPARE(int(info->usbCountryCode), 33);
    QCOMPARE(info->screenWidth, 800);
    QCOMPARE(info->screenHeight, 480);
    QCOMPARE(info->fps, 30);
    QCOMPARE(info->screenWidthMm, 154);
    QCOMPARE(info->screenHeightMm, 87);
    QCOMPARE(info->i2cAddr, 34);
    QCOMPARE(info->swAec, 1);
    QCOMPARE(info->aecDelay, 300);
    QCOMPARE(info->always1, 1);
    QCOMPARE(info->tvoutMode, 0);
}

void tst_CarlifeIdentity::numbers_data()
{
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QByteArray>("value");   // "<unset>" leaves it unset
    QTest::addColumn<int>("expected");

    QTest::newRow("fps hex") << QByteArray("CARPLAY_FPS") << QByteArray("0x1e") << 30;
    // A variable that is set but empty counts as absent and gives the default of 30.
    QTest::newRow("fps empty") << QByteArray("CARPLAY_FPS") << QByteArray("") << 30;
    // Reading stops at the first character that is no digit, so "25fps" gives 25 and not the
    // default.
    QTest::newRow("fps trailing letters") << QByteArray("CARPLAY_FPS") << QByteArray("25fps") << 25;
    QTest::newRow("fps decimal") << QByteArray("CARPLAY_FPS") << QByteArray("60") << 60;
    // Flags are reduced to 0 or 1: the 5 is stored as 1.
    QTest::newRow("flag any non-zero") << QByteArray("CARPLAY_HIFI_TOUCH") << QByteArray("5") << 1;
    QTest::newRow("flag zero") << QByteArray("CARPLAY_HIFI_TOUCH") << QByteArray("0") << 0;
    QTest::newRow("usb index") << QByteArray("CARPLAY_USB_INDEX") << QByteArray("2") << 2;
    // The text need not be a number here: "yes" switches the mode to 1 while CARPLAY_TVOUT_MODE is
    // unset.
    QTest::newRow("tv-out by VYRTVOUT") << QByteArray("VYRTVOUT") << QByteArray("yes") << 1;
    QTest::newRow("tv-out mode") << QByteArray("CARPLAY_TVOUT_MODE") << QByteArray("3") << 3;
}

// Sets the one variable of the row and reads back the field that belongs to it.
void tst_CarlifeIdentity::numbers()
{
    QFETCH(QByteArray, variable);
    QFETCH(QByteArray, value);
    QFETCH(int, expected);
    qputenv(variable.constData(), value);
    loadIdentity();
    const VyrAccessoryInfo *info = get_global_vyr_info();
    // No row expects -1, so a field that was never picked cannot pass.
    int actual = -1;
    // The last branch serves both tv-out variables. A row for any other variable needs its own
    // branch, or it is compared with tvoutMode.
    if (variable == "CARPLAY_FPS")
        actual = info->fps;
    else if (variable == "CARPLAY_HIFI_TOUCH")
        actual = info->hifiTouch;
    else if (variable == "CARPLAY_USB_INDEX")
        actual = info->usb_idx;
    else
        actual = info->tvoutMode;
    QCOMPARE(actual, expected);
}

void tst_CarlifeIdentity::texts()
{
    qputenv("CARPLAY_NAME", "Dash 9");
    qputenv("CARPLAY_MANFACTURER", "Zovrena");
    // An empty text falls back to the default, hence "Linux" below.
    qputenv("CARPLAY_MODEID", "");
    loadIdentity();
    const VyrAccessoryInfo *info = get_global_vyr_info();
    QCOMPARE(QByteArray(info->name), QByteArray("Dash 9"));
    QCOMPARE(QByteArray(info->manufacturer), QByteArray("Zovrena"));
    // One variable fills both manufacturer fields.
    QCOMPARE(QByteArray(info->vehicleManufacturer), QByteArray("Zovrena"));
    QCOMPARE(QByteArray(info->modelId), QByteArray("Linux"));
    // The record keeps its texts when the environment changes afterwards.
    qputenv("CARPLAY_NAME", "Other");
    QCOMPARE(QByteArray(info->name), QByteArray("Dash 9"));
}

void tst_CarlifeIdentity::usbIdentities_data()
{
    QTest::addColumn<QByteArray>("vendor");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QList<int>>("expected");   // v1 p1 v2 p2 v3 p3

    QTest::newRow("defaults") << QByteArray() << QByteArray()
                              << QList<int>{0x0525, 0xA4A1, 0x0525, 0xA4A2, 0x0525, 0xA4A2};
    // The second identity is the base plus 2 and the third the base plus 1: 4096 gives 4098 and
    // 4097. The vendor stays at its default in all three, so either code can be overridden alone.
    QTest::newRow("product only") << QByteArray() << QByteArray("4096")
                                  << QList<int>{0x0525, 4096, 0x0525, 4098, 0x0525, 4097};
    // A vendor override is spread in the same way: 0x18d1 gives 0x18d3 for the second and 0x18d2
    // for the third.
    QTest::newRow("both") << QByteArray("0x18d1") << QByteArray("0x2d00")
                          << QList<int>{0x18d1, 0x2d00, 0x18d3, 0x2d02, 0x18d2, 0x2d01};
}

void tst_CarlifeIdentity::usbIdentities()
{
    QFETCH(QByteArray, vendor);
    QFETCH(QByteArray, product);
    QFETCH(QList<int>, expected);
    // An empty column leaves the variable unset, which is how the rows ask for the default.
    if (!vendor.isEmpty())
        qputenv("CARPLAY_VERNDOR_CODE", vendor);
    if (!product.isEmpty())
        qputenv("CARPLAY_PRODUCT_CODE", product);
    loadIdentity();
    const VyrAccessoryInfo *info = get_global_vyr_info();
    // The order must match the expected column: vendor and product of the first identity, then the
    // second, then the third.
    const QList<int> actual{info->vendorId1, info->productId1, info->vendorId2,
                            info->productId2, info->vendorId3, info->productId3};
    QCOMPARE(actual, expected);
}

void tst_CarlifeIdentity::switches()
{
    loadIdentity();
    QCOMPARE(carlifeSettings().eap, true);
    QCOMPARE(carlifeSettings().aoa, false);
    QCOMPARE(carlifeSettings().haveKnob, false);
    QCOMPARE(carlifeSettings().x, 0);

    qputenv("CARLIFE_EAP", "0");
    qputenv("CARLIFE_AOA", "1");
    qputenv("CARLIFE_HAVE_KNOB", "7");
    qputenv("CARLIFE_PHONE_MIC", "1");
    qputenv("CARLIFE_X", "0x10");
    qputenv("CARLIFE_Y", "32");
    // The second load in the same process must replace the values of the first. Any non-zero
    // number turns a switch on, as the 7 does, and 0x10 is read as hexadecimal, giving 16.
    loadIdentity();
    QCOMPARE(carlifeSettings().eap, false);
    QCOMPARE(carlifeSettings().aoa, true);
    QCOMPARE(carlifeSettings().haveKnob, true);
    QCOMPARE(carlifeSettings().phoneMic, true);
    QCOMPARE(carlifeSettings().x, 16);
    QCOMPARE(carlifeSettings().y, 32);
}

void tst_CarlifeIdentity::screenSize_data()
{
    QTest::addColumn<QByteArray>("framebuffer");   // empty: no device
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<QByteArray>("height");
    QTest::addColumn<int>("expectedWidth");
    QTest::addColumn<int>("expectedHeight");

    QTest::newRow("no device") << QByteArray() << QByteArray() << QByteArray() << 800 << 480;
    // Without a framebuffer the configured size does not count, even when both parts are given.
    QTest::newRow("no device, override ignored") << QByteArray() << QByteArray("1280") << QByteArray("720") << 800 << 480;
    QTest::newRow("device size") << QByteArray("1024x600") << QByteArray() << QByteArray() << 1024 << 600;
    // The override works only as a pair; with the height missing, the size of the device stands.
    QTest::newRow("width alone") << QByteArray("1024x600") << QByteArray("1280") << QByteArray() << 1024 << 600;
    QTest::newRow("override") << QByteArray("1024x600") << QByteArray("1280") << QByteArray("720") << 1280 << 720;
    // The file exists but yields no size, so the result is the same as with no device.
    QTest::newRow("device unreadable") << QByteArray("garbage") << QByteArray() << QByteArray() << 800 << 480;
}

void tst_CarlifeIdentity::screenSize()
{
    QFETCH(QByteArray, framebuffer);
    QFETCH(QByteArray, width);
    QFETCH(QByteArray, height);
    QFETCH(int, expectedWidth);
    QFETCH(int, expectedHeight);
    // An ordinary file under the test root plays the device, with its size as text.
    if (!framebuffer.isEmpty())
        QVERIFY(ZovTest::writeFile("/dev/fb0", framebuffer));
    if (!width.isEmpty())
        qputenv("CARLIFE_WIDTH", width);
    if (!height.isEmpty())
        qputenv("CARLIFE_HEIGHT", height);
    loadIdentity();
    // Zero is not a result any row expects, so outputs left untouched would fail.
    int w = 0, h = 0;
    readScreenSize(&w, &h, "/dev/fb0");
    QCOMPARE(w, expectedWidth);
    QCOMPARE(h, expectedHeight);
}

QTEST_GUILESS_MAIN(tst_CarlifeIdentity)
#include "tst_CarlifeIdentity.moc"
