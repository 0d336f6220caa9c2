#include "ToolsDialog.h"

#include "ui_ToolsDialog.h"

#include <QKeyEvent>
#include <QPushButton>

ToolsDialog::ToolsDialog(QWidget *parent)
    : ZovDialog(parent, false)
    , m_ui(new Ui::ToolsDialog)
{
    m_ui->setupUi(this);
    // Focus given to the bar lands on its minimise button.
    setFocusProxy(m_ui->btnMini);
    // The buttons would move the focus on arrow keys themselves, without
    // the bar's timer: the bar takes those keys first.
    for (QPushButton *button : findChildren<QPushButton *>())
        button->installEventFilter(this);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(5000);
    connect(&m_hideTimer, &QTimer::timeout, this, &ToolsDialog::onHideTimeout);
}

ToolsDialog::~ToolsDialog()
{
    delete m_ui;
}

void ToolsDialog::setVisible(bool visible)
{
    if (visible) {
        m_hideTimer.start();
        m_ui->btnMini->setFocus(Qt::OtherFocusReason);
    } else {
        m_hideTimer.stop();
    }
    ZovDialog::setVisible(visible);
}

void ToolsDialog::buttonUsed(int keyCode)
{
    m_hideTimer.start();
    emit keyPressed(keyCode);
}

void ToolsDialog::on_btnMenu_clicked()
{
    buttonUsed(1);
}

void ToolsDialog::on_btnHome_clicked()
{
    buttonUsed(2);
}

void ToolsDialog::on_btnBack_clicked()
{
    buttonUsed(3);
}

void ToolsDialog::on_btnExit_clicked()
{
    buttonUsed(4);
}

void ToolsDialog::on_btnMini_clicked()
{
    emit minimized();
}

void ToolsDialog::onHideTimeout()
{
    emit minimized();
}

bool ToolsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Out of sight (its window sent away) the bar leaves the arrows to the
    // window in front; in sight it takes only those sent to its own buttons,
    // not a question's shown over it.
    auto *target = qobject_cast<QWidget *>(watched);
    if (event->type() == QEvent::KeyPress && isVisible() && target && (target == this || isAncestorOf(target))) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_Right:
        case Qt::Key_Down:
            keyPressEvent(key);
            return true;
        default:
            break;
        }
    }
    return ZovDialog::eventFilter(watched, event);
}

void ToolsDialog::keyPressEvent(QKeyEvent *event)
{
    if (!isVisible())
        return;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
        focusPreviousChild();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        focusNextChild();
        break;
    default:
        return;   // dropped
    }
    event->accept();
    m_hideTimer.start();
}
