#pragma once

#include "AppTagId.h"
#include "DialogTestScreen.h"
#include "ZovWindowManager.h"
#include "ZovProtocol.h"
#include "ZovApplication.h"
#include "ZovTestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTest>

// The product a settings test run plays (ZOV_TEST_VARIANT, "car" when
// unset): product type and sound processor as tags, the factory settings of
// the run from ZOV_TEST_FACTORY_CONFIG, its stored settings, the backlight and GPIO files, the
// skin and the MCU setup file under the test root.
namespace SettingTestRoot {

inline QString variant()
{
    const QString v = qEnvironmentVariable("ZOV_TEST_VARIANT");
    return v.isEmpty() ? QStringLiteral("car") : v;
}

inline bool isBox()
{
    return variant().startsWith(QLatin1String("box"));
}

inline bool hasSoundProcessor()
{
    return variant() == QLatin1String("carSound");
}

inline const char *backLightFile()
{
    return "/sys/devices/platform/pwm-backlight/backlight/pwm-backlight/brightness";
}

inline bool setUp()
{
    ZovApplication *app = ZovApplication::instance();
    app->setTag(APP_TAG_PRODUCT_TYPE, isBox() ? 2 : 1);
    app->setTag(APP_TAG_SOUND_TYPE, hasSoundProcessor() ? 1 : 0);
    app->setTag(APP_TAG_AIRLUTE_TYPE, hasSoundProcessor() ? 1 : 0);
    app->setTag(APP_TAG_APP_STATE, 3);
    // Settings a previous run stored (ZOV_TEST_SETTING_CONFIG), as the store writes them.
    const QByteArray stored = qgetenv("ZOV_TEST_SETTING_CONFIG");
    if (!stored.isEmpty() && !ZovTest::writeFile(QStringLiteral("/data/zovcfg/Setting.config"), stored + '\n'))
        return false;
    return ZovTest::writeFactoryConfigFromEnv()
            && ZovTest::writeFile(QLatin1String(backLightFile()), "")
            && ZovTest::writeFile(QStringLiteral("/tmp/platform-calls.log"), "")
            && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), "")
            && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio33/direction"), "")
            && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio33/value"), "")
            && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio38/direction"), "")
            && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio38/value"), "")
            && ZovTest::writeFile(QStringLiteral("/data/zovcfg/mcusetup.ini"),
                                  "[General]\nDataA=1\nDataB=2\nDataC=171\nDataD=300\n")
            && ZovTest::writeFile(QStringLiteral("/usr/lib/.keep"), "")
            && ZovTest::writeFile(QStringLiteral("/zovprofile/resources/.keep"), "")
            && QFile::copy(ZovTest::buildPath(ZOV_TEST_SETTING_RCC),
                           ZovTest::rootPath(QStringLiteral("/zovprofile/resources/Setting.rcc")));
}

// The screen and root of the run, the stubs of the sound processor (403),
// the MCU plugin (401) and the CAN plugin (400), and the window manager
// on screen.
inline bool setUpWithStubs()
{
    if (!DialogTestScreen::setUp() || !setUp())
        return false;
    for (const char *stub : { "ZovSound", "Pelmora", "Kanvio" }) {
        if (!ZovTest::installPlugin(QLatin1String(stub)))
            return false;
    }
    ZovWindowManager *manager = ZovWindowManager::instance();
    manager->show();
    return QTest::qWaitForWindowExposed(manager);
}

// Frames the sound-processor stub (app 403) and the MCU stub (401)
// received, as hex.
inline QStringList framesTo(const char *stub)
{
    QStringList frames;
    for (const QString &line : ZovTest::stubLog()) {
        if (!line.startsWith(QLatin1String(stub) + QLatin1String(" event 51005 8 ")))
            continue;
        const int at = line.indexOf(QLatin1String("bytes="));
        if (at >= 0)
            frames << line.mid(at + 6).section(QLatin1Char(' '), 0, 0);
    }
    return frames;
}

// An internal MCU frame as hex.
inline QString frame(quint8 group, quint8 command, const QByteArray &data)
{
    return QString::fromLatin1(
            makeProtocolPackage(0, group, command, reinterpret_cast<const quint8 *>(data.constData()),
                                quint8(data.size()))
                    .toHex());
}

inline QString frame(quint8 group, quint8 command, quint8 byte)
{
    return frame(group, command, QByteArray(1, char(byte)));
}

} // namespace SettingTestRoot
