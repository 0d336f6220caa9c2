#pragma once

#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovRoot.h"
#include "ZovTestSupport.h"

#include <QRegularExpression>
#include <QTest>

// What the radio window's tests read back: the settings file, the factory
// settings, the audio requests and the launcher's notices.
namespace RadioTest {

inline const char kConfig[] = "/data/zovcfg/Tunerix.config";

inline TestHostApp *host()
{
    return static_cast<TestHostApp *>(QCoreApplication::instance());
}

// The factory settings of group "Radio"; EnableRDS is read once per process,
// so every run has it on and the fake tuner decides about RDS.
inline void setFactory(const QByteArray &lines)
{
    QVERIFY(ZovTest::writeFile(QStringLiteral("/zovprofile/FactoryConfig.ini"),
                               "[Radio]\nEnableRDS=1\n" + lines + "\n"));
    ZovApplication::instance()->getFactorySetting(QStringLiteral("RadioArea"), 2, QStringLiteral("Radio"), true);
}

// "key=value" lines of the settings file, in the file's order.
inline QStringList configLines()
{
    QStringList lines;
    for (const QByteArray &line : ZovTest::readFile(QLatin1String(kConfig)).split('\n')) {
        if (!line.trimmed().isEmpty() && !line.startsWith('['))
            lines << QString::fromUtf8(line.trimmed());
    }
    return lines;
}

inline QStringList configKeys()
{
    QStringList keys;
    for (const QString &line : configLines())
        keys << line.section(QLatin1Char('='), 0, 0).trimmed();
    return keys;
}

inline QVariant stored(const QString &key)
{
    ZovIniConfig config(ZovPath(QLatin1String(kConfig)), 0);
    return config.value(key);
}

inline QStringList storedList(const QString &key)
{
    return stored(key).toStringList();
}

// Audio requests (51010) from the radio, as "0x1006" or "0x1007".
inline QStringList audioRequests()
{
    QStringList list;
    for (const TestHostApp::Received &r : host()->received) {
        if (r.type == ZOV_EVENT_AUDIO_REQUEST && r.source == APP_ID_RADIO)
            list << QStringLiteral("0x%1").arg(r.p1, 0, 16);
    }
    return list;
}

// Notices the launcher stub received: "5003 <text>" and "5002 <state>".
inline QStringList launcherNotices()
{
    QStringList list;
    const QRegularExpression line(QStringLiteral("^Launcher event 51007 6 10 (\\d+) (\\d+) ?(.*)$"));
    for (const QString &entry : ZovTest::stubLog()) {
        const QRegularExpressionMatch m = line.match(entry);
        if (!m.hasMatch())
            continue;
        if (m.captured(1).toInt() == 0x5003)
            list << QStringLiteral("5003 ") + m.captured(3);
        else if (m.captured(1).toInt() == 0x5002)
            list << QStringLiteral("5002 ") + m.captured(2);
    }
    return list;
}

} // namespace RadioTest
