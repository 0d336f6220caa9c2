#pragma once

#include "DialogTestScreen.h"
#include "TestHostApp.h"
#include "ZovEvent.h"
#include "ZovMainWindow.h"
#include "ZovPlugin.h"
#include "ZovTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLibrary>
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

// The launcher under app 10's name, its skin bundles, the stubs. With
// asProductSkin the bundles are installed as the product's launcher skin
// ("Launcher-<class>.rcc", the name the window looks for first) rather than
// under the launcher's own name.
inline bool install(const QString &launcher, bool asProductSkin = false)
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
        QString name = bundle;
        if (asProductSkin)
            name.replace(0, launcher.size(), QStringLiteral("Launcher"));
        if (!QFile::copy(built.filePath(bundle), resources + QLatin1Char('/') + name))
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

// The loaded launcher's clocks read the time from source (nullptr: the
// system clock again); false when the launcher has no such entry.
inline bool setTimeSource(QDateTime (*source)())
{
    QLibrary library(ZovTest::rootPath(QStringLiteral("/usr/lib/libLauncher.so")));
    auto set = reinterpret_cast<void (*)(QDateTime (*)())>(library.resolve("launcherSetCurrentTimeSource"));
    if (!set)
        return false;
    set(source);
    return true;
}

// The widget as drawn, beside the skin picture its style sheet names: a
// picture is shown from its top-left corner, inside the button's frame (a
// few pixels). Every point compared lies inside the smallest buttons too.
inline bool showsPicture(QWidget *widget, const QString &picture)
{
    const QImage want = QImage(picture).convertToFormat(QImage::Format_RGB32);
    if (want.isNull() || !widget)
        return false;
    const QImage shown = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QSize size = widget->size().boundedTo(want.size());
    const QPoint inner(qMin(30, size.width() - 12), qMin(30, size.height() - 12));
    for (int frame = 0; frame <= 4; ++frame) {
        bool all = true;
        for (const QPoint &at : { QPoint(8, 8), inner, QPoint(size.width() - 12, size.height() - 12) })
            all = all && shown.pixel(at) == want.pixel(at - QPoint(frame, frame));
        if (all)
            return true;
    }
    return false;
}

// Only the stubs' event lines (not their "create" lines).
inline QStringList events()
{
    return ZovTest::stubLog().filter(QStringLiteral(" event "));
}

} // namespace LauncherTest
