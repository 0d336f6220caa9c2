/*
 * Runs an application window: its visibility, running state, skin and keys. setVisible only pushes
 * or pops the window at the window manager; setRealVisible does the showing, moves m_runningState
 * and posts an event, on which customEvent loads the skin if needed and calls onVisibleChange.
 * Home leaves a running window in Background, back leaves it in NotRunning, and both report to the
 * main program. The row-stepping functions at the end also serve the dialogs.
 */
#include "ZovMainWindow.h"

#include "ZovApplication.h"
#include "ZovBackgroundMode_p.h"
#include "ZovEvent.h"
#include "ZovRoot.h"
#include "ZovWindowManager.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QDebug>
#include <QFile>
#include <QKeyEvent>
#include <QResource>

namespace {

const char kResourceDir[] = "/zovprofile/resources/";

// Factory settings read once per process, on first need.
bool listItemFocusLoopSetting()
{
    static const bool loop = [] {
        ZovApplication *app = ZovApplication::instance();
        // Wrapping is the default, with no application object as well as with no stored setting.
        return !app
                || app->getFactorySetting(QStringLiteral("ListItemFocusLoopMode"), 1).toUInt() == 1;
    }();
    return loop;
}

QString resolutionName(int code)
{
    return ZovApplication::getSResolutionName(SResolutionCode(code));
}

// The main program follows the home screen: each time the launcher really
// comes to the front or leaves it, it gets notify 0x5015 (1 shown, 0 hidden).
void sendLauncherVisible(unsigned appId, bool visible)
{
    if (appId != APP_ID_LAUNCHER)
        return;
    // sendEvent delivers before it returns, so the event can live on the stack.
    ZovEvent event(appId, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(APP_NOTIFY_LAUNCHER_VISIBLE, visible ? 1 : 0);
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendEvent(app, &event);
}

} // namespace

ZovMainWindow::ZovMainWindow(unsigned int appId)
    : QMainWindow(nullptr)
    , m_appId(appId)
{
    // QMainWindow starts as a top-level window; these flags lack Qt::Window, so it becomes a child
    // inside the manager's central widget.
    setParent(ZovWindowManager::instance()->centralWidget(), Qt::FramelessWindowHint);
    resize(ZovWindowManager::windowSize());

    m_skinTimer.setSingleShot(true);
    connect(&m_skinTimer, &QTimer::timeout, this, &ZovMainWindow::onInitUiSkin);
    // Loads the skin after 750 ms even if the window has not been shown by then; an earlier
    // showing loads it through customEvent.
    m_skinTimer.start(750);

    // The base's version, because the override would ask the window manager to pop a window that
    // was never pushed.
    QWidget::setVisible(false);
    m_listItemFocusLoop = listItemFocusLoopSetting();
}

ZovMainWindow::~ZovMainWindow()
{
    ZovWindowManager::windowDestroyed(this);
}

void ZovMainWindow::setStatusBarVisible(bool visible)
{
    // Stored first, since the manager is handed only the window and not the new value. The next
    // two setters keep the same order.
    m_statusBarVisible = visible;
    ZovWindowManager::updateStatusBarVisible(this);
}

void ZovMainWindow::setStatusBarSubTitle(const QString &subTitle)
{
    m_statusBarSubTitle = subTitle;
    ZovWindowManager::updateStatusBarSubTitle(this);
}

void ZovMainWindow::setStatusBaBtnFocusPolicy(Qt::FocusPolicy policy)
{
    m_statusBarBtnFocusPolicy = policy;
    ZovWindowManager::updateStatusBarBtnFocusPolicy(this);
}

QRect ZovMainWindow::contentGeometry() const
{
    QRect area = rect();
    // setTop moves only the upper edge, so the height shrinks: 480 with a bar of 60 leaves 420.
    area.setTop(ZovWindowManager::getStatusBarHeight());
    return area;
}

void ZovMainWindow::setVisible(bool visible)
{
    if (visible)
        ZovWindowManager::pushZovMainWindow(this);
    else
        ZovWindowManager::popZovMainWindow(this);
}

void ZovMainWindow::setRealVisible(bool visible)
{
    // Straight to QWidget: the override above would go back to the window manager instead of
    // showing anything.
    QWidget::setVisible(visible);
    qDebug() << "ZovMainWindow::setRealVisible" << this << (visible ? "true" : "false");

    if (!visible) {
        // Only leaving Foreground is reported, so hiding twice posts one event.
        if (m_runningState == Foreground) {
            m_runningState = Background;
            QCoreApplication::postEvent(this, new QEvent(QEvent::Type(EventVisibleOff)));
            sendLauncherVisible(m_appId, false);
        }
        return;
    }

    if (m_runningState != Foreground) {
        m_runningState = Foreground;
        QCoreApplication::postEvent(this, new QEvent(QEvent::Type(EventVisibleOn)));
        sendLauncherVisible(m_appId, true);
    }
    // Sent on each showing, even when the window was in Foreground already, unlike the event and
    // the notice above.
    sendWindowRequest(ZOV_REQUEST_SHOWN);
    onSwitchToModeApp();
    setFocus(Qt::TabFocusReason);
    // Goes below its siblings in the central widget, so dialogs created there without a parent
    // stay above it.
    lower();
}

void ZovMainWindow::sendWindowRequest(int request)
{
    ZovEvent event(m_appId, APP_ID_MAIN, ZOV_EVENT_WINDOW_REQUEST);
    event.setParams(quint64(request), 0);
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendEvent(app, &event);
}

bool ZovMainWindow::onSwitchToModeApp()
{
    if (!isModeApp())
        return false;
    sendWindowRequest(ZOV_REQUEST_MODE_APP);
    // Coming from setRealVisible the state is already Foreground, so this branch serves only a
    // call made before the window was first shown or after back ended it.
    if (m_runningState == NotRunning) {
        m_runningState = Background;
        sendWindowRequest(ZOV_REQUEST_HOME);
    }
    return true;
}

void ZovMainWindow::onHome()
{
    if (m_runningState != NotRunning) {
        setVisible(false);
        onHomeEvent();
        m_runningState = Background;
        sendWindowRequest(ZOV_REQUEST_HOME);
    }
    // Catches a window that was not running, and one that is still visible after the steps above.
    if (isVisible())
        setVisible(false);
}

void ZovMainWindow::onBack()
{
    if (m_runningState != NotRunning) {
        setVisible(false);
        onBackEvent();
        // Unlike home, back ends the run: a further home or back skips the callback and the
        // request until the window runs again.
        m_runningState = NotRunning;
        sendWindowRequest(ZOV_REQUEST_BACK);
    }
    if (isVisible())
        setVisible(false);
}

void ZovMainWindow::home()
{
    onHome();
}

void ZovMainWindow::back()
{
    onBack();
}

void ZovMainWindow::retranslateUi()
{
}

QString ZovMainWindow::skinBundlePath(const QString &appName, const QString &resourceName,
                                      const QSize &windowSize, int resolutionCode)
{
    if (appName.isEmpty())
        return QString();

    // Code 3 falls back to the bundle of 2 and code 5 to that of 4; codes other than 2 to 5 use 1.
    int fallbackCode = 1;
    if (resolutionCode == 2 || resolutionCode == 3)
        fallbackCode = 2;
    else if (resolutionCode == 4 || resolutionCode == 5)
        fallbackCode = 4;
    const QString fallbackName = resolutionName(fallbackCode);
    const QString folder = ZovPath(QLatin1String(kResourceDir));

    if (!resourceName.isEmpty()) {
        // From the most exact size to the least: for app "a", resource "b" and a 1024 x 600 window
        // the first try is a-b-1024x600.rcc. The first file found wins. Without a match, or
        // without a resource name, the plain bundle's path is returned, and nothing here checks
        // that it exists.
        const QStringList sizes = {
            QStringLiteral("%1x%2").arg(windowSize.width()).arg(windowSize.height()),
            resolutionName(resolutionCode),
            fallbackName,
        };
        for (const QString &size : sizes) {
            // This form of arg() fills all three places in one pass, so a % in a name is not taken
            // for a place marker.
            const QString path = folder + QStringLiteral("%1-%2-%3.rcc").arg(appName, resourceName, size);
            if (QFile::exists(path))
                return path;
        }
    }
    return folder + QStringLiteral("%1-%2.rcc").arg(appName, fallbackName);
}

QString ZovMainWindow::getResourceName()
{
    // Stays empty without an application object, which leads skinBundlePath straight to the plain
    // bundle.
    QString resourceName;
    if (ZovApplication *app = ZovApplication::instance())
        resourceName = app->getZovProductValue(QStringLiteral("ResourceName"), QString()).toString();
    return skinBundlePath(AppNameFromAppId(m_appId), resourceName, ZovWindowManager::windowSize(),
                          int(ZovApplication::getMostSimilarSRCCode()));
}

void ZovMainWindow::zovAppNotify(ZovEvent *event)
{
    Q_UNUSED(event)
}

void ZovMainWindow::zovAppStateChange(unsigned long long states, unsigned long long changed)
{
    Q_UNUSED(states)
    Q_UNUSED(changed)
}

void ZovMainWindow::zovAudioFocusChange(AppIdDefine newApp, AppIdDefine oldApp)
{
    Q_UNUSED(newApp)
    Q_UNUSED(oldApp)
}

void ZovMainWindow::onRecvProtocol(const QByteArray &bytes)
{
    Q_UNUSED(bytes)
}

void ZovMainWindow::onVisibleChange(bool visible)
{
    Q_UNUSED(visible)
}

void ZovMainWindow::onInitUiSkin()
{
    // The timer and the first showing both lead here. The flag is set before onLoadUiSkin, so a
    // nested call returns as well.
    if (m_skinLoaded)
        return;
    m_skinTimer.stop();
    m_skinLoaded = true;

    m_resourceFile = getResourceName();
    // Registered before the form is loaded or its style applied, so that both can find pictures in
    // the bundle.
    if (!m_resourceFile.isEmpty())
        m_resourceRegistered = QResource::registerResource(m_resourceFile);

    // An empty object name counts as a form not built yet; a window that already has a name only
    // gets its style applied again.
    if (objectName().isEmpty()) {
        // Painting is off while the form is built, so no half-built window is drawn.
        setUpdatesEnabled(false);
        onLoadUiSkin();
        const QString title = AppTitleFromAppId(m_appId);
        if (!title.isEmpty())
            setWindowTitle(title);
        // The window came to the screen before its form existed, so the form is shown and the
        // focus set now.
        if (isVisible() && centralWidget()) {
            centralWidget()->show();
            setFocus(Qt::TabFocusReason);
        }
        setUpdatesEnabled(true);
    } else {
        // The form exists: apply its style again so it picks up the bundle.
        setStyleSheet(styleSheet());
    }
    ensurePolished();
}

bool ZovMainWindow::event(QEvent *event)
{
    // Titles set in onInitUiSkin or by a later setWindowTitle reach the status bar this way.
    if (event && event->type() == QEvent::WindowTitleChange)
        ZovWindowManager::updateStatusBarTitle(this);
    return QMainWindow::event(event);
}

void ZovMainWindow::customEvent(QEvent *event)
{
    if (!event)
        return;
    if (int(event->type()) == EventVisibleOn) {
        // The event was posted, so the state may have changed since. A show followed at once by a
        // hide drops this event and gives only onVisibleChange(false).
        if (m_runningState != Foreground)
            return;
        // The skin comes first, so onVisibleChange(true) finds the form loaded.
        if (!m_skinLoaded)
            onInitUiSkin();
        onVisibleChange(true);
    } else if (int(event->type()) == EventVisibleOff) {
        if (m_runningState != Foreground)
            onVisibleChange(false);
    }
}

void ZovMainWindow::keyPressEvent(QKeyEvent *event)
{
    if (!event)
        return;
    // Accepted whatever the key, so that it does not travel on to the parent widget.
    event->accept();
    switch (event->key()) {
    case Qt::Key_Home:
        ZovWindowManager::home();
        break;
    case Qt::Key_Back:
    case Qt::Key_Escape:
        // In background mode the back key keeps the window in Background instead of ending its
        // run.
        if (ZovUi::backgroundModeSetting())
            home();
        else
            back();
        break;
    default:
        if (const int step = listStepOfKey(event->key()))
            stepListRow(step);
        break;
    }
}

void ZovMainWindow::keyReleaseEvent(QKeyEvent *event)
{
    Q_UNUSED(event)
}

// Arrow keys move the focus; where no focus moves and a list view has it,
// the list's current row is stepped instead.
void ZovMainWindow::stepListRow(int direction)
{
    QWidget *before = QApplication::focusWidget();
    const bool moved = focusNextPrevChild(direction > 0);
    if (moved && QApplication::focusWidget() != before)
        return;
    stepFocusedListRow(direction, m_listItemFocusLoop);
}

void stepFocusedListRow(int direction, bool loop)
{
    auto *view = qobject_cast<QAbstractItemView *>(QApplication::focusWidget());
    if (!view || !view->model())
        return;
    QAbstractItemModel *model = view->model();
    const QModelIndex root = view->rootIndex();
    const int rows = model->rowCount(root);
    const QModelIndex current = view->currentIndex();
    // With no valid current row, or an empty model, there is nothing to step from and the key has
    // no effect.
    if (!current.isValid() || current.row() < 0 || current.column() < 0
            || current.row() >= rows || rows <= 0)
        return;

    const int row = steppedListRow(current.row(), direction, rows, loop ? ListEnd::Wrap : ListEnd::Stop);
    view->setCurrentIndex(model->index(row, 0, root));
}

int listStepOfKey(int key)
{
    // Left steps like Up and Right like Down; 0 tells the callers that the key is no arrow.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        return -1;
    case Qt::Key_Right:
    case Qt::Key_Down:
        return 1;
    default:
        return 0;
    }
}

// With 5 rows, a step of 1 from row 4 gives 0 for Wrap, 4 for Stop and -1 for Leave; a step of -1
// from row 0 gives 4, 0 and -1. Wrap needs rows above zero, which stepFocusedListRow has checked.
int steppedListRow(int row, int step, int rows, ListEnd end)
{
    const int next = row + step;
    if (next >= 0 && next < rows)
        return next;
    switch (end) {
    case ListEnd::Wrap:
        // % keeps the sign in C++: -1 % 5 is -1, and adding 5 gives 4. The second % brings results
        // that were not negative back into range.
        return ((next % rows) + rows) % rows;
    case ListEnd::Stop:
        return qBound(0, next, rows - 1);
    case ListEnd::Leave:
        break;
    }
    return -1;
}
