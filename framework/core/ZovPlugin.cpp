/*
 * Turns application events into direct calls on one main window, which is created when the first
 * event in range arrives. An event passes the range check, then the window lookup, then a switch
 * that unpacks its parameters for the matching window method. The window pointer is the shared
 * state: it stays null until that first event, and the destructor gives the window up.
 */
#include "ZovPlugin.h"

#include "ZovEvent.h"
#include "ZovMainWindow.h"

#include <QKeyEvent>

ZovPlugin::ZovPlugin() = default;

ZovPlugin::~ZovPlugin()
{
    if (m_mainWindow) {
        m_mainWindow->deleteLater();
        m_mainWindow = nullptr;
    }
}

void ZovPlugin::showMainWindow()
{
    if (m_mainWindow)
        m_mainWindow->setVisible(true);
}

void ZovPlugin::customEvent(QEvent *event)
{
    // The range handled here ends before 51017.
    if (!event || int(event->type()) < ZOV_EVENT_FIRST || int(event->type()) >= ZOV_EVENT_LAST)
        return;
    auto *zovEvent = static_cast<ZovEvent *>(event);

    // A null result is not final: the next event in range calls createMainWindow() again.
    if (!m_mainWindow)
        m_mainWindow = createMainWindow();
    ZovMainWindow *window = m_mainWindow;
    if (!window)
        return;

    switch (int(event->type())) {
    case ZOV_EVENT_SHOW_APP:
        if (!zovEvent->getStringParams().contains(QLatin1String("-Hide"))) {
            // The effect choice holds for this one show: parameter 0 turns it on, other values
            // turn it off, and the saved setting is put back afterwards.
            const bool effect = window->hasWinodwEffect();
            window->enableWindowEffect(zovEvent->getParam() == 0);
            window->setVisible(true);
            window->enableWindowEffect(effect);
        }
        break;
    case ZOV_EVENT_HOME:
        window->home();
        break;
    case ZOV_EVENT_BACK:
        window->back();
        break;
    case ZOV_EVENT_PROTOCOL:
        window->onRecvProtocol(zovEvent->getByteArrayParam());
        break;
    case ZOV_EVENT_KEY: {
        // 0 is a release, 2 a press with auto-repeat, any other value a plain press.
        const quint64 state = zovEvent->getParam2();
        const bool press = state != 0;
        QKeyEvent key(press ? QEvent::KeyPress : QEvent::KeyRelease, int(zovEvent->getParam()),
                      Qt::NoModifier, QString(), state == 2, 1);
        if (press)
            window->keyPressEvent(&key);
        else
            window->keyReleaseEvent(&key);
        break;
    }
    case ZOV_EVENT_NOTIFY:
        if (zovEvent->getParam() == APP_NOTIFY_RETRANSLATE) {
            // The table title is used only when retranslateUi() left the title unchanged, so a new
            // title set by the window itself wins.
            const QString title = window->windowTitle();
            window->retranslateUi();
            const QString tableTitle = AppTitleFromAppId(window->getAppId());
            if (window->windowTitle() == title && !tableTitle.isEmpty())
                window->setWindowTitle(tableTitle);
        }
        window->zovAppNotify(zovEvent);
        break;
    case ZOV_EVENT_APP_STATE:
        window->zovAppStateChange(zovEvent->getParam(), zovEvent->getParam2());
        break;
    case ZOV_EVENT_AUDIO_FOCUS:
        window->zovAudioFocusChange(AppIdDefine(zovEvent->getParam()),
                                    AppIdDefine(zovEvent->getParam2()));
        break;
    default:
        break;
    }
}
