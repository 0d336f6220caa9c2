/*
 * Takes the screen size from the framebuffer, or from Qt's screen when that fails, and derives the
 * size class and the drawing scale from it; a framebuffer size and the first class worked out from
 * a known size are remembered for the process. Sets the clock by running date and hwclock. Keeps
 * to one instance through a local socket: isRunning() either listens or messages the instance that
 * does, whose onNewConnect() and onNewMessage() then raise the main window. m_localServer must
 * exist before isRunning() is called.
 */
#include "ZovApplication.h"

#include "SystemHelpers.h"
#include "ZovFramebuffer.h"
#include "ZovLogging.h"
#include "ZovMainWindow.h"
#include "ZovRoot.h"

#include <QDebug>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QScreen>

#include <fcntl.h>
#include <linux/fb.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QSize s_screenSize(-1, -1);
int s_srcCode = 0;
int s_singleInstanceRetries = 0;
// The system time was last set without the hardware clock following it.
bool s_systemTimeOffHardwareClock = false;

bool ioctlFramebufferSize(int fd, int *width, int *height)
{
    struct fb_var_screeninfo info;
    if (ioctl(fd, FBIOGET_VSCREENINFO, &info) != 0)
        return false;
    *width = int(info.xres);
    *height = int(info.yres);
    return true;
}

FramebufferSizeQuery s_framebufferQuery = ioctlFramebufferSize;

// date -s "<time>" -u [&& hwclock -w], without a shell: the time text may
// come from another program's output.
void setSystemTime(const QString &timeText, bool writeHardwareClock)
{
    QString command = QStringLiteral("date -s \"%1\" -u").arg(timeText);
    int ret = RunProgram(QStringLiteral("date"),
                         { QStringLiteral("-s"), timeText, QStringLiteral("-u") });
    // Kept apart from ret, which the hwclock run below overwrites: the system time may be set
    // although the hardware clock refused it.
    const bool timeSet = ret == 0;
    if (writeHardwareClock) {
        command += QLatin1String(" && hwclock -w");
        if (ret == 0)
            ret = RunProgram(QStringLiteral("hwclock"), { QStringLiteral("-w") });
    }
    // If date failed, the system time did not change, so the flag keeps its earlier answer. If
    // date worked and hwclock returned 1, the flag becomes true.
    if (timeSet)
        s_systemTimeOffHardwareClock = !writeHardwareClock || ret != 0;
    qDebug() << "SetTime:" << command << "Ret:" << ret;
}

} // namespace

// A null query brings back the ioctl. The size already remembered by getScreenSize() is not
// cleared, so a new query counts only until the first successful framebuffer read.
void SetFramebufferSizeQuery(FramebufferSizeQuery query)
{
    s_framebufferQuery = query ? query : ioctlFramebufferSize;
}

QSize ZovApplication::getScreenSize()
{
    if (s_screenSize.width() >= 0 && s_screenSize.height() >= 0)
        return s_screenSize;

    const int fd = ::open(ZovPathNative(QStringLiteral("/dev/fb0")).constData(), O_RDWR);
    if (fd >= 0) {
        int width = -1;
        int height = -1;
        const bool ok = s_framebufferQuery(fd, &width, &height);
        ::close(fd);
        // A query that succeeds but reports a zero side counts as unreadable; caching it would fix
        // a useless size for the rest of the process.
        if (ok && width > 0 && height > 0) {
            s_screenSize = QSize(width, height);
            return s_screenSize;
        }
        qCWarning(lcZovApp) << "cannot read the screen information of /dev/fb0";
    }

    // No framebuffer to ask: the size of Qt's screen, not cached, so a later
    // call asks the framebuffer again.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->size();
    }
    // Reached only while nothing is cached, so this is the initial -1x-1, which callers take as an
    // unknown size.
    return s_screenSize;
}

QSize ZovApplication::getAppWindowSize()
{
    return getScreenSize();
}

SResolutionCode ZovApplication::getMostSimilarSRCCode(const QSize &screenSize)
{
    const int w = screenSize.width();
    const int h = screenSize.height();
    // Tests run from the largest class down, since 1280x720 also meets the 1280x480 limits. For
    // example, 1080x600 gives SRC_1280x480, 1024x600 gives SRC_1024x600, and 1024x500 misses the
    // height for that and ends as SRC_800x480.
    if (w >= 1280 && h >= 720)
        return SRC_1280x720;
    if (w >= 1080 && h >= 400)
        return SRC_1280x480;
    if (w >= 1024 && w < 1080 && h >= 600)
        return SRC_1024x600;
    if (w < 600)
        return SRC_400x240;
    return h >= 380 ? SRC_800x480 : SRC_400x240;
}

SResolutionCode ZovApplication::getMostSimilarSRCCode()
{
    // Zero means not worked out yet; the enum's codes start at 1, so none of them collides with
    // it.
    if (s_srcCode != 0)
        return SResolutionCode(s_srcCode);
    const QSize size = getScreenSize();
    const SResolutionCode code = getMostSimilarSRCCode(size);
    // Only a known size fixes the class for the process.
    if (size.width() > 0 && size.height() > 0)
        s_srcCode = code;
    return code;
}

QSize ZovApplication::getSResolutionSize(SResolutionCode code)
{
    switch (code) {
    case SRC_400x240: return QSize(400, 240);
    case SRC_800x480: return QSize(800, 480);
    case SRC_1280x480: return QSize(1280, 480);
    case SRC_1024x600: return QSize(1024, 600);
    case SRC_1280x720: return QSize(1280, 720);
    }
    return QSize(-1, -1);
}

QString ZovApplication::getSResolutionName(SResolutionCode code)
{
    const QSize size = getSResolutionSize(code);
    if (size.width() < 0)
        return QString();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

float ZovApplication::getUIScale(const QSize &screenSize)
{
    if (screenSize.width() <= 0 || screenSize.height() <= 0)
        return 1.0f;   // unknown screen: draw at the nominal size
    const QSize nominal = getSResolutionSize(getMostSimilarSRCCode(screenSize));
    // The smaller ratio wins, so the nominal layout fits in both directions. A 1080x600 screen
    // falls in the 1280x480 class: 1080/1280 is 0.84 and 600/480 is 1.25, so the scale is 0.84.
    return qMin(float(screenSize.width()) / float(nominal.width()),
                float(screenSize.height()) / float(nominal.height()));
}

float ZovApplication::getUIScale()
{
    const QSize size = getScreenSize();
    if (size.width() <= 0 || size.height() <= 0)
        return 1.0f;
    const QSize nominal = getSResolutionSize(getMostSimilarSRCCode());
    return qMin(float(size.width()) / float(nominal.width()),
                float(size.height()) / float(nominal.height()));
}

float ZovApplication::getUIScaleSize(QSize &size)
{
    const float scale = getUIScale();
    // Changes the caller's size in place, cutting fractions off: at a scale of 0.84375, 100x50
    // becomes 84x42.
    size = QSize(int(size.width() * scale), int(size.height() * scale));
    return scale;
}

void ZovApplication::setDateTime(int year, int month, int day, int hour, int minute, int second,
                                 bool writeHardwareClock)
{
    // Pads each field to the fixed form date reads, such as 2024-03-05 07:08:09. An impossible
    // value like month 13 is left for date to refuse.
    const QString text = QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d",
                                           year, month, day, hour, minute, second);
    setSystemTime(text, writeHardwareClock);
}

void ZovApplication::setDateTime(qint64 seconds, bool writeHardwareClock)
{
    QByteArray output;
    RunProgram(QStringLiteral("date"),
               { QStringLiteral("-d"), QStringLiteral("@%1").arg(seconds),
                 QStringLiteral("+%F %H:%M:%S") },
               30000, &output);
    // The exit code is not looked at; the first output line alone decides, and when it is blank
    // the clock stays as it was.
    const QString text = QString::fromUtf8(output).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (text.isEmpty())
        return;
    setSystemTime(text, writeHardwareClock);
}

bool ZovApplication::systemTimeOffHardwareClock()
{
    return s_systemTimeOffHardwareClock;
}

// Returning false means this process should carry on, normally as the listening instance; true
// means another instance was reached and asked to show its window.
bool ZovApplication::isRunning()
{
    const QString name = AppNameFromAppId(APP_ID_MAIN);
    for (;;) {
        if (m_localServer->listen(name)) {
            connect(m_localServer, &QLocalServer::newConnection,
                    this, &ZovApplication::onNewConnect, Qt::UniqueConnection);
            return false;
        }
        const QString listenError = m_localServer->errorString();

        // The name must be probed before it is removed below: removing it under a live instance
        // would cut that instance off from later starts.
        QLocalSocket socket;
        socket.connectToServer(name, QIODevice::ReadWrite);
        if (socket.waitForConnected(1000)) {
            qDebug() << name << " is exist, will bring app to top!";
            socket.write("showwindow");
            // Waits here for the bytes to leave, as the socket is closed straight afterwards and
            // cannot count on an event loop.
            socket.waitForBytesWritten(500);
            socket.close();
            return true;
        }

        // Nobody answers: a socket left behind by an instance that died.
        if (s_singleInstanceRetries <= 2) {
            // Up to three removals, hence four listen attempts. The counter is never reset, so the
            // limit holds across calls.
            ++s_singleInstanceRetries;
            QLocalServer::removeServer(name);
            continue;
        }
        ++s_singleInstanceRetries;
        // No other instance answered: starting without the guard beats not
        // starting at all.
        qCWarning(lcZovApp) << "single instance: cannot listen as" << name << ":" << listenError;
        return false;
    }
}

void ZovApplication::setMainWindow(ZovMainWindow *window)
{
    m_mainWindow = window;
}

void ZovApplication::showMainWindow()
{
    qDebug() << "ZovApplication::showMainWindow";
    if (!m_mainWindow)
        return;
    m_mainWindow->showNormal();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
}

void ZovApplication::onNewConnect()
{
    QLocalSocket *socket = m_localServer->nextPendingConnection();
    if (!socket)
        return;
    connect(socket, &QLocalSocket::readyRead, this, &ZovApplication::onNewMessage);
    // Each accepted socket frees itself once its peer hangs up, so they do not pile up under the
    // server.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

void ZovApplication::onNewMessage()
{
    auto *socket = qobject_cast<QLocalSocket *>(sender());
    if (socket)
        socket->readAll();   // any message brings the window to the front
    showMainWindow();
}

void ZovApplication::closeSingleInstanceServer()
{
    if (m_localServer && m_localServer->isListening()) {
        // The name has to be read before close(), after which the server no longer reports one.
        // The listening check also keeps a process that found another instance from removing that
        // instance's socket.
        const QString name = m_localServer->serverName();
        m_localServer->close();
        QLocalServer::removeServer(name);
    }
}
