#include "ExceptionHandler.h"
#include "FileSystemService.h"
#include "SignalStop.h"
#include "SystemHelpers.h"
#include "ZovHub.h"
#include "ZovHubCommandLine.h"
#include "ZovHubLogging.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"
#include "ZovWindowSystem.h"

#include <QDebug>
#include <QFile>
#include <QTextCodec>

namespace {

// The display driver is told that the first frame is on the screen. A plain
// write of the fixed text, so the root prefix applies.
void notifyDisplayFirstFrame()
{
    QFile display(ZovPath(QStringLiteral("/proc/display")));
    if (!display.open(QIODevice::WriteOnly) || display.write("23\n") != 3)
        qCWarning(lcZovHub) << "cannot write /proc/display:" << display.errorString();
}

} // namespace

int main(int argc, char **argv)
{
    if (show_info(argc, argv))
        return 0;

    ZovWindowSystem::setBackground(QBrush(QColor(0, 0, 0, 0)));

    // Qt 5 keeps only the locale codec; C strings and translations are
    // always UTF-8 there.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("utf-8"));

    ExceptionHandler exceptionHandler;
    exceptionHandler.init();

    FileSystemService::CheckPath(QStringLiteral("/data/zovcfg/"));

    ZovHub app(argc, argv);
    if (app.isRunning())
        return -1;
    SignalStop stop;

    qDebug().noquote() << "ZovHub version:" << GetAppVersionString();

    ZovWindowManager *windowManager = ZovWindowManager::instance();
    if (!windowManager)
        return -1;

    app.onFirstInit();
    app.onSecondInit();

    windowManager->show();
    windowManager->repaint();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents();
    notifyDisplayFirstFrame();

    app.onLoadStartupApp();
    app.onEndInit();

    windowManager->activateWindow();
    windowManager->raise();
    if (stop.stopRequested())
        return 0;   // asked to stop during start-up
    return app.exec();
}
