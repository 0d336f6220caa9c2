#pragma once

#include "DialogTestScreen.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"

#include <QDir>
#include <QFile>
#include <QWidget>

// A real launcher as app 10 in the test's root, with its skin bundles and
// the recording stubs of the apps it starts; the screen from
// ZOV_TEST_SCREEN (DialogTestScreen).
namespace LauncherTest {

inline TestHostApp *app() { return static_cast<TestHostApp *>(ZovApplication::instance()); }

inline ZovMainWindow *window()
{
    ZovPlugin *plugin = app()->getPlugin(APP_ID_LAUNCHER);
    return plugin ? plugin->getMainWindow() : nullptr;
}

// The launcher under app 10's name, its skin bundles, the stubs.
inline bool install(const QString &launcher)
{
    if (!ZovTest::installBuiltPlugin(launcher, QStringLiteral("Launcher")))
        return false;
    const QString resources = ZovTest::rootPath(QStringLiteral("/zovprofile/resources"));
    QDir().mkpath(resources);
    const QDir built(ZovTest::buildPath(ZOV_PROFILE_BUILD_DIR "/resources"));
    const QStringList bundles = built.entryList({ launcher + QStringLiteral("-*.rcc") });
    if (bundles.isEmpty())
        return false;
    for (const QString &bundle : bundles) {
        if (!QFile::copy(built.filePath(bundle), resources + QLatin1Char('/') + bundle))
            return false;
    }
    const char *stubs[] = { "Melodeck", "BlueTooth", "ZovCarPlay", "ZovCarLife", "Tunerix",
                            "Cinevra", "Setting", "Avin", "Panelcast", "ZovCarAuto", "Photo",
                            "DVR", "Axlenote", "Duovane", "Pelmora", "Kanvio", "StubA" };
    for (const char *name : stubs) {
        if (!ZovTest::installPlugin(QString::fromLatin1(name)))
            return false;
    }
    return true;
}

inline void send(unsigned source, unsigned target, ZovEventType type, quint64 p1 = 0,
                 quint64 p2 = 0, const QString &text = QString(), const QVariant &variant = QVariant(0))
{
    ZovEvent event(source, target, type);
    event.setParams(p1, p2);
    event.setStringParams(text);
    event.setVariantParam(variant);
    QCoreApplication::sendEvent(app(), &event);
}

// Only the stubs' event lines (not their "create" lines).
inline QStringList events()
{
    return ZovTest::stubLog().filter(QStringLiteral(" event "));
}

} // namespace LauncherTest
