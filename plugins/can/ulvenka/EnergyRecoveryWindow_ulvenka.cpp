/*
 * Settings page that keeps no copy of the values: it reads them from the Ulvenka adapter once
 * while the form is built, and each click goes straight back through the adapter, which saves it
 * and sends a frame to the box. The recovery level and the score switch go out with
 * syncSettingData(), the speed choice and the four function bits with syncCarSettingData(). Those
 * last two share the one byte Item86, so their writers read the stored byte first and change only
 * their own bits.
 */
#include "EnergyRecoveryWindow_ulvenka.h"

#include "Kanvio_Ulvenka.h"
#include "Ui_EnergyRecoveryWindow_ulvenka.h"
#include "ZovApplication.h"
#include "ZovWindowManager.h"

#include <QButtonGroup>
#include <QStyle>

namespace {

// The adapter reads the same three keys when it builds its frames, so a spelling changed only here
// would store a value that no longer reaches the box.
const QString kErLevelKey = QStringLiteral("EnergyRecoveryLevel");
const QString kErItem86Key = QStringLiteral("Item86");
const QString kErScoreKey = QStringLiteral("EnableDrivingScore");

// Null when there is no adapter or it is of another class, hence the check in each caller.
Kanvio_Ulvenka *energyAdapter()
{
    return qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(KANVIO_ULVENKA));
}

} // namespace

EnergyRecoveryWindow_ulvenka *EnergyRecoveryWindow_ulvenka::s_instance = nullptr;

EnergyRecoveryWindow_ulvenka *EnergyRecoveryWindow_ulvenka::getInstance()
{
    if (!s_instance)
        s_instance = new EnergyRecoveryWindow_ulvenka;
    return s_instance;
}

void EnergyRecoveryWindow_ulvenka::showWindow()
{
    getInstance()->setVisible(true);
}

EnergyRecoveryWindow_ulvenka::EnergyRecoveryWindow_ulvenka()
    : ZovMainWindow(AppId)
    , m_levelGroup(new QButtonGroup)
    , m_speedGroup(new QButtonGroup)
{
}

EnergyRecoveryWindow_ulvenka::~EnergyRecoveryWindow_ulvenka()
{
    if (s_instance == this)
        s_instance = nullptr;
    // A button group does not own its buttons. They are children of this window and go with it, so
    // only the groups and the form object are deleted here.
    delete m_levelGroup;
    delete m_speedGroup;
    delete m_form;
}

void EnergyRecoveryWindow_ulvenka::onLoadUiSkin()
{
    m_form = new Ui_EnergyRecoveryWindow_ulvenka;
    m_form->setupUi(this);
    resize(ZovApplication::getAppWindowSize());
    ZovApplication *app = ZovApplication::instance();
    setStyleSheet(app->getDefaultButtonStyleSheet() + app->getDefaultCheckBoxStyleSheet()
                  + app->getDefaultRadioBoxStyleSheet() + app->getDefaultScrollBarStyleSheet()
                  + app->getDefaultSliderStyleSheet());
    m_form->layoutMain->setContentsMargins(50, ZovWindowManager::getStatusBarHeight() + 20, 100, 20);
    setWindowTitle(AppTitleFromAppId(AppId));

    const QList<QPushButton *> levels{ m_form->btnNo, m_form->btnLow, m_form->btnMiddle, m_form->btnHight };
    for (int id = 0; id < levels.size(); ++id)
        m_levelGroup->addButton(levels.at(id), id);
    // idClicked comes from a user's click, not from setChecked(), so restoring the stored state
    // below does not run these two slots.
    connect(m_levelGroup, &QButtonGroup::idClicked, this, &EnergyRecoveryWindow_ulvenka::onLevelChange);
    connect(m_speedGroup, &QButtonGroup::idClicked, this, &EnergyRecoveryWindow_ulvenka::onSpeedChange);

    Kanvio_Ulvenka *adapter = energyAdapter();
    if (!adapter)
        return;
    // The button ids are the stored levels 0 to 3. For a value outside that range button() returns
    // null and no level is checked.
    if (QAbstractButton *level = m_levelGroup->button(adapter->getSettingValue(kErLevelKey, 2).toInt()))
        level->setChecked(true);
    const QList<QRadioButton *> speeds{ m_form->radioSpeed40, m_form->radioSpeed50, m_form->radioSpeed60,
                                        m_form->radioSpeed70, m_form->radioSpeed80 };
    for (int id = 0; id < speeds.size(); ++id)
        m_speedGroup->addButton(speeds.at(id), id);
    const unsigned item = adapter->getSettingValue(kErItem86Key, 0).toUInt() & 0xFF;
    // The lower four bits hold the speed as index + 4, and anything outside 4 to 7 selects the
    // last button. Example: 40 is 0x28, its lower half 8 gives code 4, so index 4 (radioSpeed80)
    // is checked, and 0x20 checks radioBit5 below.
    const int code = int(item & 0x0F) - 4;
    const int speed = code >= 0 && code <= 3 ? code : 4;
    speeds.at(speed)->setChecked(true);
    // Called directly because setChecked() does not trigger it: it sets the label and the scale
    // picture. It also stores and sends the byte again, with the upper four bits unchanged.
    onSpeedChange(speed);
    m_form->radioBit4->setChecked(item & 0x10);
    m_form->radioBit5->setChecked(item & 0x20);
    m_form->radioBit6->setChecked(item & 0x40);
    m_form->radioBit7->setChecked(item & 0x80);
    m_form->chkDrivingScore->setChecked(adapter->getSettingValue(kErScoreKey, 1).toInt() == 1);
}

void EnergyRecoveryWindow_ulvenka::onHomeEvent()
{
}

void EnergyRecoveryWindow_ulvenka::onBackEvent()
{
}

void EnergyRecoveryWindow_ulvenka::onLevelChange(int level)
{
    Kanvio_Ulvenka *adapter = energyAdapter();
    if (!adapter)
        return;
    adapter->setSettingValue(kErLevelKey, level);
    adapter->syncSettingData();
}

void EnergyRecoveryWindow_ulvenka::onSpeedChange(int index)
{
    Kanvio_Ulvenka *adapter = energyAdapter();
    if (!adapter || index < 0 || index > 4)
        return;
    const unsigned item = adapter->getSettingValue(kErItem86Key, 0).toUInt() & 0xFF;
    // Keeps the function bits in the upper half and replaces the lower half, so 0x28 contributes
    // only 0x20 before the mask of the new speed is added.
    adapter->setSettingValue(kErItem86Key, (item & 0xF0) | unsigned(SpeedValueMask[index]));
    adapter->syncCarSettingData();
    if (!m_form)
        return;
    m_form->labSpeedSel->setText(SpeedValueStrList[index]);
    m_form->speedWidget->setObjectName(QStringLiteral("speedWidget%1").arg(SpeedValue[index]));
    // The picture follows the new name once the style is applied again
    // (an empty sheet of its own is not reapplied by setStyleSheet).
    QWidget *scale = m_form->speedWidget;
    scale->setStyleSheet(scale->styleSheet());
    scale->style()->unpolish(scale);
    scale->style()->polish(scale);
    scale->update();
}

// Bits 4 to 7 are the function switches; a lower bit would overwrite part of the speed code.
// Example: setting bit 4 in 0x28 stores 0x38, clearing it gives 0x28 again.
void EnergyRecoveryWindow_ulvenka::setItemBit(int bit, bool on)
{
    Kanvio_Ulvenka *adapter = energyAdapter();
    if (!adapter)
        return;
    unsigned item = adapter->getSettingValue(kErItem86Key, 0).toUInt() & 0xFF;
    if (on)
        item |= 1u << bit;
    else
        item &= ~(1u << bit);
    adapter->setSettingValue(kErItem86Key, item & 0xFF);
    adapter->syncCarSettingData();
}

// No connect() is written for this slot and the ones below: their names follow Qt's pattern for
// automatic connection by object name, so renaming a widget or a slot breaks the link.
void EnergyRecoveryWindow_ulvenka::on_radioBit4_clicked(bool checked)
{
    setItemBit(4, checked);
}

void EnergyRecoveryWindow_ulvenka::on_radioBit5_clicked(bool checked)
{
    setItemBit(5, checked);
}

void EnergyRecoveryWindow_ulvenka::on_radioBit6_clicked(bool checked)
{
    setItemBit(6, checked);
}

void EnergyRecoveryWindow_ulvenka::on_radioBit7_clicked(bool checked)
{
    setItemBit(7, checked);
}

void EnergyRecoveryWindow_ulvenka::on_chkDrivingScore_clicked(bool checked)
{
    Kanvio_Ulvenka *adapter = energyAdapter();
    if (!adapter)
        return;
    // Stored as exactly 1 or 0, since the adapter shows the score only when the value equals 1.
    adapter->setSettingValue(kErScoreKey, checked ? 1 : 0);
    adapter->syncSettingData();
}
