/*
 * Writes incoming car data into the form's labels and passes battery data on to a second window.
 * That window is made on the first click on the gauge and reused for later clicks. It is fed only
 * while visible, so it fills with the first message that comes after it is shown.
 */
#include "HuidaZdMainWindow.h"

#include "HuidaZdBetteryWindow.h"
#include "Kanvio_Huida_ZD.h"
#include "Ui_HuidaZdMainWindow.h"


namespace {

// Shared by all instances; -1 equals no real level, so the first status shown sets the picture.
int s_huidaBatteryLevel = -1;

} // namespace

HuidaZdMainWindow::HuidaZdMainWindow()
    : ZovMainWindow(AppId)
{
}

HuidaZdMainWindow::~HuidaZdMainWindow()
{
    // The form is a plain object without a Qt parent, so it needs this delete; its widgets belong
    // to the window.
    delete m_form;
}

int HuidaZdMainWindow::batteryLevel()
{
    return s_huidaBatteryLevel;
}

int HuidaZdMainWindow::batteryLevelOf(int soc)
{
    // The 0.35 moves each step up to 7 %: 76 gives 7.95 and level 7, 77 gives 8.05 and level 8.
    return int(soc / 10.0 + 0.35);
}

void HuidaZdMainWindow::retranslateUi()
{
    if (m_form)
        m_form->retranslateUi(this);
    if (m_betteryWindow)
        m_betteryWindow->retranslateUi();
}

void HuidaZdMainWindow::onLoadUiSkin()
{
    if (m_form)
        return;
    m_form = new Ui_HuidaZdMainWindow;
    m_form->setupUi(this);
}

void HuidaZdMainWindow::onHomeEvent()
{
}

void HuidaZdMainWindow::onBackEvent()
{
}

void HuidaZdMainWindow::updateSpeed(quint8 speed)
{
    if (m_form)
        m_form->txtSpeed->setText(QStringLiteral("%1 km/h").arg(speed));
}

// The plates and the gauge only while shown; a shown battery window gets
// the status either way.
void HuidaZdMainWindow::updateBatteryStatus(BatteryStatus &status)
{
    if (!m_form)
        return;
    if (isVisible()) {
        m_form->btnLabel1->setText(QStringLiteral("SOC        %1%").arg(status.soc));
        m_form->btnLabel2->setText(QStringLiteral("U =        %1V").arg(status.voltage));
        // The raw value counts tenths of an ampere: -125 is shown as -12.5A.
        m_form->btnLabel3->setText(QStringLiteral("I =        %1A").arg(status.current * 0.1, 0, 'f', 1));
        const int level = batteryLevelOf(status.soc);
        if (level != s_huidaBatteryLevel) {
            s_huidaBatteryLevel = level;
            m_form->btnBetteryStatus->setStyleSheet(
                    QStringLiteral("background:url(:/huidazd/canimages/huida_zd/bettery_%1.png)").arg(level));
        }
    }
    if (m_betteryWindow && m_betteryWindow->isVisible())
        m_betteryWindow->updateBatteryStatus(status);
}

void HuidaZdMainWindow::updateBatteryInfo(BatteryInfo &info)
{
    if (m_form && m_betteryWindow && m_betteryWindow->isVisible())
        m_betteryWindow->updateBatteryInfo(info);
}

// Connected by name in setupUi: renaming this slot or the button alone breaks the click without a
// build error.
void HuidaZdMainWindow::on_btnBetteryStatus_clicked()
{
    if (!m_betteryWindow)
        m_betteryWindow = new HuidaZdBetteryWindow;
    m_betteryWindow->setVisible(true);
}
