/*
 * Shows battery alarms and extreme cell values in a window whose form is built on demand.
 * onLoadUiSkin creates the form once, and the two update methods write straight into its widgets.
 * No copy of the values is kept, so an update that arrives before the form exists has to be sent
 * again to be seen. Home and back events are ignored.
 */
#include "HuidaZdBetteryWindow.h"

#include "Kanvio_Huida_ZD.h"
#include "Ui_HuidaZdBetteryWindow.h"


HuidaZdBetteryWindow::HuidaZdBetteryWindow()
    : ZovMainWindow(AppId)
{
}

HuidaZdBetteryWindow::~HuidaZdBetteryWindow()
{
    // Needs the complete type from the Ui_ header, as the class header only declares it. Deleting
    // null is allowed if the form was never loaded.
    delete m_form;
}

void HuidaZdBetteryWindow::retranslateUi()
{
    if (m_form)
        m_form->retranslateUi(this);
}

void HuidaZdBetteryWindow::onLoadUiSkin()
{
    // A second setup would leak the first form object and add its widgets to the window again.
    if (m_form)
        return;
    m_form = new Ui_HuidaZdBetteryWindow;
    m_form->setupUi(this);
}

void HuidaZdBetteryWindow::onHomeEvent()
{
}

void HuidaZdBetteryWindow::onBackEvent()
{
}

// An indicator is disabled (grey) while its alarm bit is set. Bits 0 and 1
// of the pack alarms and bit 3 of the cell alarms are not shown.
void HuidaZdBetteryWindow::updateBatteryStatus(BatteryStatus &status)
{
    if (!m_form)
        return;
    Ui_HuidaZdBetteryWindow *f = m_form;
    // The bits do not follow the order of the buttons, so each row pairs them explicitly.
    const struct {
        QPushButton *indicator;
        quint8 bits;
        int bit;
    } rows[] = {
        { f->btnBGroupStatus, status.packAlarms, 3 },   { f->btnBGroupStatus_2, status.packAlarms, 4 },
        { f->btnBGroupStatus_3, status.packAlarms, 5 }, { f->btnBGroupStatus_4, status.packAlarms, 7 },
        { f->btnBGroupStatus_5, status.packAlarms, 6 }, { f->btnBGroupStatus_6, status.packAlarms, 2 },
        { f->btnBStatus, status.cellAlarms, 0 },        { f->btnBStatus_2, status.cellAlarms, 1 },
        { f->btnBStatus_3, status.cellAlarms, 2 },      { f->btnBStatus_4, status.cellAlarms, 6 },
        { f->btnBStatus_5, status.cellAlarms, 4 },      { f->btnBStatus_6, status.cellAlarms, 5 },
        { f->btnBStatus_7, status.cellAlarms, 7 },
    };
    // With packAlarms 0x0C, bits 2 and 3 are set: btnBGroupStatus_6 and btnBGroupStatus turn grey,
    // and the other pack indicators are enabled again.
    for (const auto &row : rows)
        row.indicator->setEnabled(!(row.bits & (1u << row.bit)));
}

// Volts with one decimal (3285 mV reads 3.3V), cell numbers with "#".
void HuidaZdBetteryWindow::updateBatteryInfo(BatteryInfo &info)
{
    if (!m_form)
        return;
    m_form->txtMaxVoltage->setText(QStringLiteral("%1V").arg(info.maxCellVoltage * 0.001, 0, 'f', 1));
    m_form->txtMaxVoltageId->setText(QStringLiteral("%1#").arg(info.maxCellVoltageNo));
    m_form->txtMinVoltage->setText(QStringLiteral("%1V").arg(info.minCellVoltage * 0.001, 0, 'f', 1));
    m_form->txtMinVoltageId->setText(QStringLiteral("%1#").arg(info.minCellVoltageNo));
    // The temperature is shown as it comes, with no scaling here, unlike the millivolt values
    // above.
    m_form->txtMapTemp->setText(QString::number(info.maxCellTemp) + QStringLiteral("°C"));
    m_form->txtMaxTempId->setText(QStringLiteral("%1#").arg(info.maxCellTempNo));
}
