// The mirroring window's floating button, tool bar and phone chooser.

#include "MirrLinkWindow.h"

#include "FlowButton.h"
#include "ToolsDialog.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovLink.h"

#include <QCoreApplication>

void MirrLinkWindow::onFlowButtonPosMoved()
{
    if (m_flowButton)
        m_settings.setValue(QStringLiteral("FlowBtnPos"), m_flowButton->pos());
}

// Also runs on the bar's minimized() signal, which its hide timer emits too. The bar is toggled
// first, then the button shows exactly when the bar is hidden.
void MirrLinkWindow::onFlowButtonClick()
{
    onToggleToolDlgVisible();
    if (m_flowButton && m_toolsDialog)
        m_flowButton->setVisible(m_toolsDialog->isHidden());
}

void MirrLinkWindow::onToggleToolDlgVisible()
{
    if (!m_toolsDialog) {
        m_toolsDialog = new ToolsDialog(this);
        connect(m_toolsDialog, SIGNAL(minimized()), this, SLOT(onFlowButtonClick()));
        connect(m_toolsDialog, SIGNAL(keyPressed(int)), this, SLOT(onToolKeyPressed(int)));
    }
    // Open even when not visible: a bar left up when the window went to the
    // background is closed by its timer there, never shown again.
    if (!m_toolsDialog->isHidden()) {
        m_toolsDialog->hide();
        return;
    }
    const QSize window = ZovApplication::getAppWindowSize();
    const int w = m_toolsDialog->width();
    const int h = m_toolsDialog->height();
    // Without a button the rectangle is empty, its centre works out as 0, and the limits below put
    // the bar in the top left corner.
    const QRect button = m_flowButton ? m_flowButton->geometry() : QRect();
    int x = (button.left() + button.right()) / 2 - w / 2;
    int y = (button.top() + button.bottom()) / 2 - h / 2;
    // Keeps the bar inside the window. With a window 800 wide, a bar 400 wide and a button centred
    // at 780, x is 580, which would end at 980, so it becomes 400.
    if (x < 0)
        x = 0;
    else if (x + w > window.width())
        x = window.width() - w;
    if (y < 0)
        y = 0;
    else if (y + h > window.height())
        y = window.height() - h;
    m_toolsDialog->setGeometry(x, y, w, h);
    m_toolsDialog->show();
    m_toolsDialog->raise();
    m_toolsDialog->setFocus(Qt::OtherFocusReason);
}

void MirrLinkWindow::onToolKeyPressed(int keyCode)
{
    if (!m_link || !m_linked)
        return;
    // The bar's numbers differ from the link's key values: 1, 2 and 3 become 3, 1 and 2.
    switch (keyCode) {
    case 1:
        m_link->requestKeyValue(m_linkType, 3);
        break;
    case 2:
        m_link->requestKeyValue(m_linkType, 1);
        break;
    case 3:
        m_link->requestKeyValue(m_linkType, 2);
        break;
    case 4:
        // Exit only asks with command 6; m_linked stays true until a link status reports the end.
        if (m_toolsDialog)
            m_toolsDialog->hide();
        repaint();
        requestLink(6);
        break;
    default:
        break;
    }
}

void MirrLinkWindow::onPhoneSelectChange(int phoneType)
{
    m_settings.setValue(QStringLiteral("PhoneConnectType"), unsigned(phoneType));
    // Sent before m_linkType is replaced, so that it reaches the link being left. The new type is
    // then set at once, and the attempt a second later finds no change of type in mode 2.
    requestLink(24);
    if (phoneType == 1) {
        m_linkType = m_wirelessChoice = IPhoneWireless;
        notifyMain(APP_NOTIFY_AP_SWITCH);
    } else if (phoneType == 2) {
        m_linkType = m_wirelessChoice = AndroidWireless;
        notifyMain(APP_NOTIFY_WLAN_SWITCH);
    }
    startRetryTimer();
}
