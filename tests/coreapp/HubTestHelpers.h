#pragma once

// Shared by the tests that drive ZovHub in their own process: the root's
// files, events sent the way apps send them and the stub plugins' log.

#include "ZovEvent.h"
#include "ZovHub.h"
#include "ZovTestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QVariant>

namespace HubTest {

inline ZovHub *hub()
{
    return static_cast<ZovHub *>(ZovApplication::instance());
}

// The exported GPIO 35 as plain files in the root's sysfs.
inline bool prepareGpio35()
{
    return ZovTest::writeFile(QStringLiteral("/sys/class/gpio/export"), "")
            && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio35/direction"), "")
            && ZovTest::writeFile(QStringLiteral("/sys/class/gpio/gpio35/value"), "");
}

// The pin's value file up to the NUL the driver writes after the digit.
inline QByteArray gpio35()
{
    const QByteArray text = ZovTest::readFile(QStringLiteral("/sys/class/gpio/gpio35/value"));
    const int end = text.indexOf('\0');
    return end < 0 ? text : text.left(end);
}

// The unit's soft-volume PCMs without a sound card under them; the mixer
// elements come from a FakeMixer.
inline bool writeAsoundrc()
{
    QFile rc(QDir::homePath() + QStringLiteral("/.asoundrc"));
    if (!rc.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "ctl.!default { type hw card 31 }\npcm.!default { type null }\n";
    for (const char *pcm : { "softvol", "softvol1", "softvol2", "softvol3", "softvol4", "softvol5" })
        text += QByteArray("pcm.") + pcm + " { type null }\n";
    return rc.write(text) == text.size();
}

inline void send(ZovEvent &event)
{
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

inline void windowRequest(unsigned app, int request)
{
    ZovEvent event(app, APP_ID_MAIN, ZOV_EVENT_WINDOW_REQUEST);
    event.setParams(quint64(request), 0);
    send(event);
}

inline void showApp(unsigned app, unsigned source = APP_ID_MAIN)
{
    ZovEvent event(source, app, ZOV_EVENT_SHOW_APP);
    send(event);
}

inline void audioRequest(unsigned app, quint64 request)
{
    ZovEvent event(app, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST);
    event.setParams(request, 0);
    send(event);
}

inline void notify(unsigned source, quint64 code, quint64 second,
                   const QVariant &variant = QVariant(0), const QString &text = QString())
{
    ZovEvent event(source, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(code, second);
    event.setVariantParam(variant);
    event.setStringParams(text);
    send(event);
}

// Lines of the stub log that start with prefix (e.g. "Pelmora event 51007").
inline QStringList stubLines(const QString &prefix)
{
    QStringList lines;
    for (const QString &line : ZovTest::stubLog()) {
        if (line.startsWith(prefix))
            lines << line;
    }
    return lines;
}

// The main() of a test that drives ZovHub in its own process: the root is
// laid out first, since the constructor reads the product values.
template <typename Test>
int runHubTests(int argc, char **argv, bool (*prepareRoot)())
{
    if (!prepareRoot()) {
        qCritical("cannot prepare the test root");
        return 1;
    }
    ZovHub app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    Test tc;
    return QTest::qExec(&tc, argc, argv);
}

} // namespace HubTest
