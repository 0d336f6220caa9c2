/*
 * Animates a charging picture by giving one label a new background image on each timer tick.
 * Becoming visible starts the timer and hiding stops it, while the step is kept, so the picture
 * resumes where it stopped. The widgets are built in onLoadUiSkin, and the methods that touch them
 * check for null because they may be called earlier.
 */
#include "HuidaZdChargingWindow.h"

#include <QLabel>

HuidaZdChargingWindow::HuidaZdChargingWindow()
    : ZovMainWindow(AppId)
{
    m_stepTimer.setInterval(StepInterval);
    connect(&m_stepTimer, &QTimer::timeout, this, &HuidaZdChargingWindow::onChargingTimer);
}

HuidaZdChargingWindow::~HuidaZdChargingWindow() = default;

void HuidaZdChargingWindow::retranslateUi()
{
    if (m_chargingbk)
        setWindowTitle(tr("Charging Status"));
}

void HuidaZdChargingWindow::onLoadUiSkin()
{
    // m_chargingbk doubles as the "already built" mark, so a repeated call does not create a
    // second set of widgets.
    if (m_chargingbk)
        return;
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("HuidaZdChargingWindow"));
    resize(800, 480);
    setStyleSheet(QStringLiteral("ZovMainWindow{background:#000;}"));
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralwidget"));
    m_chargingbk = new QWidget(central);
    m_chargingbk->setObjectName(QStringLiteral("chargingbk"));
    m_chargingbk->setGeometry(140, 90, 510, 365);
    m_chargingbk->setStyleSheet(
            QStringLiteral("#chargingbk{background-image: url(:/huidazd/canimages/huida_zd/chargingbk.png)}"));
    m_chargingstep = new QLabel(m_chargingbk);
    m_chargingstep->setObjectName(QStringLiteral("chargingstep"));
    m_chargingstep->setGeometry(58, 180, 140, 85);
    setCentralWidget(central);
    retranslateUi();
    // Shows the current step at once; the label would otherwise stay blank until the next tick.
    showStep();
}

void HuidaZdChargingWindow::onHomeEvent()
{
}

void HuidaZdChargingWindow::onBackEvent()
{
}

// The picture runs only while the window is in front.
void HuidaZdChargingWindow::onVisibleChange(bool visible)
{
    ZovMainWindow::onVisibleChange(visible);
    if (visible)
        m_stepTimer.start();
    else
        m_stepTimer.stop();
}

void HuidaZdChargingWindow::onChargingTimer()
{
    // Steps start at 1 to match the picture names: 12 becomes 13, and 13 goes back to 1.
    m_step = m_step >= StepCount ? 1 : m_step + 1;
    showStep();
}

void HuidaZdChargingWindow::showStep()
{
    if (m_chargingstep)
        m_chargingstep->setStyleSheet(
                QStringLiteral("#chargingstep{background-image: url(:/huidazd/canimages/huida_zd/charging%1.png)}")
                        .arg(m_step));
}
