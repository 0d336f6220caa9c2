#include "HubTestHelpers.h"
#include "KeyTestHelpers.h"

#include "CalibrateDialog.h"
#include "DialogTestScreen.h"
#include "FileSystemService.h"
#include "PtyPair.h"

#include <QTest>

#include <linux/input.h>

#include <cstring>

// The product library as McuType 9 (the key box of six-byte frames) in the
// main program's own process: ten taps on the box within 3 s open the touch
// calibration screen, with nine of them reaching the touch device.
using namespace HubTest;
using namespace KeyTest;

namespace {

bool prepareRoot()
{
    return prepareMcuRoot("LauncherName=Launcher\nProductType=2\nMcuType=9\n", { "Pelmora" },
                          { "Launcher", "Setting", "Kanvio" })
            && ZovTest::writeFile(QStringLiteral("/dev/input/event0"), QByteArray())
            // The calibration tool stays silent: the screen stays up.
            && ZovTest::writeFile(QStringLiteral("/fake/ts_calibrate.script"), "hang\n")
            && DialogTestScreen::setUp();
}

// A touch frame of the box: action, x and y low byte first, check.
QByteArray touchFrame(int action, int x, int y)
{
    QByteArray frame;
    frame.append(char(0x21 | action << 6)).append(char(x & 0xFF)).append(char(x >> 8));
    frame.append(char(y & 0xFF)).append(char(y >> 8));
    quint8 sum = 0;
    for (char c : frame)
        sum = quint8(sum + quint8(c));
    return frame.append(char(~sum));
}

// Presses written to the touch device so far.
int touchPresses()
{
    const QByteArray bytes = ZovTest::readFile(QStringLiteral("/dev/input/event0"));
    int presses = 0;
    for (int at = 0; at + int(sizeof(input_event)) <= bytes.size(); at += int(sizeof(input_event))) {
        input_event record;
        std::memcpy(&record, bytes.constData() + at, sizeof record);
        if (record.type == EV_ABS && record.code == ABS_PRESSURE && record.value == 255)
            ++presses;
    }
    return presses;
}

} // namespace

class tst_MCUAdapter_KeyBoxInHub : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tenTapsOpenCalibration();
};

void tst_MCUAdapter_KeyBoxInHub::initTestCase()
{
    ZovTest::useTickClock(true);
    QVERIFY(startHub());
    // The box's start frame.
    QCOMPARE(mcuLine().readPumping(6, 10000).left(6).toHex(' '), QByteArray("51 00 88 01 00 25"));
}

void tst_MCUAdapter_KeyBoxInHub::cleanupTestCase()
{
    ZovTest::useTickClock(false);
}

void tst_MCUAdapter_KeyBoxInHub::tenTapsOpenCalibration()
{
    QVERIFY(!gCalibrationDialog);
    QCOMPARE(FileSystemService::GetMounteDiskCount(), 0);
    for (int i = 0; i < 10; ++i) {
        QVERIFY(mcuLine().write(touchFrame(1, 400, 240) + touchFrame(3, 400, 240)));
        if (i < 9)
            QTRY_COMPARE(touchPresses(), i + 1);
        ZovTest::tickClockMs() += 250;
    }
    // The screen came up and started its tool.
    QTRY_COMPARE(ZovTest::fakeCalls(QStringLiteral("ts_calibrate")).size(), 1);
    QVERIFY(gCalibrationDialog);
    QCOMPARE(touchPresses(), 9);
}

int main(int argc, char **argv)
{
    return HubTest::runHubTests<tst_MCUAdapter_KeyBoxInHub>(argc, argv, prepareRoot);
}

#include "tst_MCUAdapter_KeyBoxInHub.moc"
