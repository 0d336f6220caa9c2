#include "ZovDialog.h"

#include "ZovApplication.h"
#include "ZovMainWindow.h"
#include "ZovWindowManager.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QStyleOption>

namespace {

// Shared by all dialogs: a press started inside a shown dialog.
bool s_pressedInside = false;

bool listLoopSetting()
{
    static const bool loop = [] {
        ZovApplication *app = ZovApplication::instance();
        return !app || app->getFactorySetting(QStringLiteral("ListItemFocusLoopMode"), 1).toInt() == 1;
    }();
    return loop;
}

// While a dialog runs its loop, the widgets it lies in are not deleted
// later: a window closed under it ends the dialog, unanswered, and goes
// (the dialog, its child, with it) once the loop has returned to the code
// that opened the dialog, or to the loop of a dialog open before it in the
// same window.
class DeleteHold : public QObject
{
public:
    explicit DeleteHold(ZovDialog *dialog)
        : m_dialog(dialog)
    {
        for (QWidget *w = dialog->parentWidget(); w; w = w->parentWidget()) {
            m_widgets.append(w);
            w->installEventFilter(this);
        }
        s_holds.append(this);
    }
    ~DeleteHold() override
    {
        s_holds.removeOne(this);
        for (const QPointer<QWidget> &w : qAsConst(m_widgets)) {
            if (!w)
                continue;
            w->removeEventFilter(this);
            if (!m_held.contains(w.data()))
                continue;
            if (DeleteHold *outer = holding(w))
                outer->hold(w);
            else
                deleteSoon(w);
        }
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::DeferredDelete)
            return false;
        hold(watched);
        return true;
    }

private:
    void hold(QObject *widget)
    {
        m_held.insert(widget);
        if (m_dialog)
            m_dialog->reject();
    }

    // The innermost loop still running over the widget.
    static DeleteHold *holding(QWidget *widget)
    {
        for (int i = s_holds.size() - 1; i >= 0; --i) {
            for (const QPointer<QWidget> &w : qAsConst(s_holds.at(i)->m_widgets)) {
                if (w == widget)
                    return s_holds.at(i);
            }
        }
        return nullptr;
    }

    // Qt drops a second deleteLater of an object whose first was taken
    // here: a fresh object's own deferred deletion carries it.
    static void deleteSoon(QWidget *widget)
    {
        auto *carrier = new QObject;
        QPointer<QWidget> guarded = widget;
        QObject::connect(carrier, &QObject::destroyed, [guarded] { delete guarded.data(); });
        carrier->deleteLater();
    }

    static QList<DeleteHold *> s_holds;   // the loops running, oldest first
    QPointer<ZovDialog> m_dialog;
    QList<QPointer<QWidget>> m_widgets;
    QSet<QObject *> m_held;
};

QList<DeleteHold *> DeleteHold::s_holds;

} // namespace

ZovDialog::ZovDialog(QWidget *parent, bool centred)
    : QDialog(parent)
    , m_centred(centred)
    , m_listLoop(listLoopSetting())
{
    ZovWindowManager *manager = ZovWindowManager::instance();
    if (!parent || parent == manager)
        setParent(manager->centralWidget());
    setWindowFlags(Qt::FramelessWindowHint);
    setVisible(false);

    // A named child, so that tests can read and fire it.
    m_autoHideTimer.setParent(this);
    m_autoHideTimer.setObjectName(QStringLiteral("autoHideTimer"));
    m_autoHideTimer.setInterval(0);
    m_autoHideTimer.setSingleShot(true);
    connect(&m_autoHideTimer, &QTimer::timeout, this, &ZovDialog::onAutoHide);
}

ZovDialog::~ZovDialog()
{
    m_autoHideTimer.stop();
    qApp->removeEventFilter(this);
    // Never left on the stack: a later back or home must not reach it.
    ZovWindowManager::popZovDialog(this);
}

void ZovDialog::setVisible(bool visible)
{
    if (visible) {
        QDialog::setVisible(true);
        ZovWindowManager::pushZovDialog(this);
        if (m_autoHideTimer.interval() > 0)
            m_autoHideTimer.start();
        qApp->installEventFilter(this);
        return;
    }
    QDialog::setVisible(false);
    if (m_eventLoop.isRunning())
        done(0);
    m_autoHideTimer.stop();
    qApp->removeEventFilter(this);
    ZovWindowManager::popZovDialog(this);
}

int ZovDialog::showModel()
{
    if (windowFlags().testFlag(Qt::Window)) {
        ZovWindowManager::endWindowEffect();
        return exec();
    }
    if (m_eventLoop.isRunning())
        return -1;

    // Opened while a window switch hands the screen to the effect process:
    // the screen and the input come back for the answer, and the switch's
    // suspended painting is lifted while the dialog is up.
    ZovWindowManager::endWindowEffect();
    const int paintDepth = ZovWindowManager::releasePainting();

    ZovMainWindow *window = qobject_cast<ZovMainWindow *>(parentWidget());
    QWidget *central = window ? window->centralWidget() : nullptr;
    if (window) {
        ZovWindowManager::saveFocusWidget(window);
        if (central)
            central->setEnabled(false);
    }

    setModal(true);
    setVisible(true);
    setFocus(Qt::TabFocusReason);
    focusNextPrevChild(true);

    int result;
    {
        DeleteHold hold(this);
        result = m_eventLoop.exec(QEventLoop::DialogExec);
    }
    setVisible(false);
    ZovWindowManager::restorePainting(paintDepth);

    if (window) {
        if (QWidget *now = window->centralWidget())
            now->setEnabled(true);
        ZovWindowManager::refocusAfterDialog(window);
    } else if (parentWidget() == ZovWindowManager::instance()->centralWidget()) {
        ZovWindowManager::refocusAfterDialog(nullptr);
    }
    return result;
}

void ZovDialog::back()
{
    if (!m_backEvent)
        return;
    reject();
    setVisible(false);
}

void ZovDialog::done(int result)
{
    if (windowFlags().testFlag(Qt::Window)) {
        QDialog::done(result);
        return;
    }
    setResult(result);
    if (m_eventLoop.isRunning())
        m_eventLoop.exit(result);
}

void ZovDialog::setAutoHideTime(unsigned long msec, bool keysKeepTimer)
{
    m_autoHideTimer.setInterval(int(msec));
    m_keysKeepTimer = keysKeepTimer;
    restartTimerIfRunning();
}

void ZovDialog::restartTimerIfRunning()
{
    if (m_autoHideTimer.isActive())
        m_autoHideTimer.start();
}

void ZovDialog::onAutoHide()
{
    setVisible(false);
}

bool ZovDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // Hidden with the central widget (a top window in front): the touch
        // is the top window's.
        if (!isVisible())
            break;
        const QPoint pos = mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPos());
        const bool outside = pos.x() < 0 || pos.y() < 0 || pos.x() > width() || pos.y() > height();
        if (!outside) {
            s_pressedInside = true;
            restartTimerIfRunning();
        } else if (!s_pressedInside) {
            if (m_hideOnClickOutside) {
                m_autoHideTimer.stop();
                setVisible(false);
                return true;
            }
        } else {
            restartTimerIfRunning();
        }
        break;
    }
    case QEvent::MouseMove:
        if (s_pressedInside)
            restartTimerIfRunning();
        break;
    case QEvent::MouseButtonRelease:
        if (s_pressedInside)
            restartTimerIfRunning();
        s_pressedInside = false;
        break;
    case QEvent::KeyPress:
        if (!m_keysKeepTimer)
            restartTimerIfRunning();
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void ZovDialog::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    switch (event->key()) {
    case Qt::Key_Home:
    case Qt::Key_Back:
    case Qt::Key_Escape:
        back();
        break;
    default:
        if (const int step = listStepOfKey(event->key()))
            stepListRow(step);
        break;
    }
}

void ZovDialog::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

// The focus moves among the dialog's own controls, round from the last to
// the first: a knob never walks out of a question into the window behind it.
bool ZovDialog::focusNextPrevChild(bool next)
{
    // Being hidden with the focus: it goes back to the window in front, not
    // to another of the hidden dialog's controls.
    if (!isVisible()) {
        ZovWindowManager::refocusAfterDialog(nullptr);
        return true;
    }
    QList<QWidget *> chain;
    QWidget *w = nextInFocusChain();
    for (int guard = 0; w && w != this && guard < 10000; ++guard, w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            chain.append(w);
    }
    if (chain.isEmpty()) {
        // No control left to take it (the last one was just hidden): the
        // dialog keeps the focus itself.
        QWidget *focus = QApplication::focusWidget();
        if (isVisible() && (!focus || !focus->isVisible()))
            setFocus(Qt::OtherFocusReason);
        return false;
    }
    const int at = chain.indexOf(QApplication::focusWidget());
    const int count = chain.size();
    QWidget *target = at < 0 ? (next ? chain.first() : chain.last()) : chain.at((at + (next ? 1 : count - 1)) % count);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// Arrow keys move the focus; where no focus moves and a list view has it,
// the list's current row is stepped instead.
void ZovDialog::stepListRow(int direction)
{
    QWidget *before = QApplication::focusWidget();
    const bool moved = focusNextPrevChild(direction > 0);
    if (moved && QApplication::focusWidget() != before)
        return;
    stepFocusedListRow(direction, m_listLoop);
}

void ZovDialog::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.end();
    QWidget::paintEvent(event);
}

void ZovDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    if (m_centred)
        ZovWindowManager::setWidgetCenterScreen(this);
}

QList<QWidget *> getFocusChildList(QWidget *widget)
{
    QList<QWidget *> list;
    if (!widget)
        return list;
    const QList<QWidget *> children = widget->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->isEnabled() && child->focusPolicy() != Qt::NoFocus)
            list.append(child);
    }
    return list;
}
