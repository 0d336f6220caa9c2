/*
 * Lets the user pick one of two cluster styles and a backlight step, and passes both to the
 * adapter. Loading the skin first restores the stored choices into the form. Two buttons switch
 * between the style page and the light page. Without a matching adapter the window still opens and
 * works, but nothing is restored or sent.
 */
#include "DashboardSetWindow.h"

#include "Kanvio_Ulvenka.h"
#include "Ui_DashboardSetWindow.h"
#include "ZovApplication.h"
#include "ZovWindowManager.h"

#include <QButtonGroup>

DashboardSetWindow *DashboardSetWindow::s_instance = nullptr;

void DashboardSetWindow::showWindow()
{
    if (!s_instance)
        s_instance = new DashboardSetWindow;
    s_instance->setVisible(true);
}

DashboardSetWindow::DashboardSetWindow()
    : ZovMainWindow(AppId)
{
    m_adapter = qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(KANVIO_ULVENKA));
}

DashboardSetWindow::~DashboardSetWindow()
{
    if (s_instance == this)
        s_instance = nullptr;
    delete m_form;
}

void DashboardSetWindow::onLoadUiSkin()
{
    m_form = new Ui_DashboardSetWindow;
    m_form->setupUi(this);
    resize(ZovApplication::getAppWindowSize());
    ZovApplication *app = ZovApplication::instance();
    // Subtype 2 uses another set of cluster pictures: the prefix yibiao1_ becomes yibiao1_2_, and
    // likewise for yibiao2_.
    if (app->getZovProductValue(QStringLiteral("CanSubType"), 0).toInt() == 2) {
        QString sheet = styleSheet();
        sheet.replace(QStringLiteral("yibiao1_"), QStringLiteral("yibiao1_2_"));
        sheet.replace(QStringLiteral("yibiao2_"), QStringLiteral("yibiao2_2_"));
        setStyleSheet(sheet);
    }
    // The top margin keeps the content below the status bar.
    m_form->layoutMain->setContentsMargins(0, ZovWindowManager::getStatusBarHeight(), 0, 0);
    setWindowTitle(AppTitleFromAppId(AppId));
    // A stored step other than the form's runs the slider's handler once.
    if (m_adapter)
        m_form->sliderBackLight->setValue(
                int(m_adapter->getSettingValue(QStringLiteral("DashBoardBackLight"), 6).toUInt() & 0xFF));
    // Appends to the current sheet, so the picture names replaced above survive.
    setStyleSheet(styleSheet() + app->getDefaultButtonStyleSheet() + app->getDefaultSliderStyleSheet());

    m_pageGroup = new QButtonGroup(this);
    m_pageGroup->setExclusive(true);
    m_pageGroup->addButton(m_form->btnStyle, 0);
    m_pageGroup->addButton(m_form->btnLight, 1);
    // The ids are the style values themselves: a click hands 0 or 1 to setDashBoardType, and the
    // stored value selects the button below.
    m_styleGroup = new QButtonGroup(this);
    m_styleGroup->setExclusive(true);
    m_styleGroup->addButton(m_form->chkYiBiao1, 0);
    m_styleGroup->addButton(m_form->chkYiBiao2, 1);
    const int type = m_adapter ? m_adapter->getSettingValue(QStringLiteral("DashBoardType"), 0).toInt() : 0;
    // An unknown stored type has no button and is not applied. setChecked does not emit idClicked,
    // so restoring the style sends nothing to the adapter.
    if (QAbstractButton *button = m_styleGroup->button(type))
        button->setChecked(true);
    connect(m_styleGroup, &QButtonGroup::idClicked, this, &DashboardSetWindow::onDashBoardStyle_checked);
    m_form->tabWidget->setCurrentIndex(0);
}

void DashboardSetWindow::onHomeEvent()
{
}

void DashboardSetWindow::onBackEvent()
{
}

void DashboardSetWindow::onDashBoardStyle_checked(int id)
{
    if (m_adapter)
        m_adapter->setDashBoardType(id);
}

void DashboardSetWindow::on_btnStyle_clicked(bool)
{
    m_form->tabWidget->setCurrentIndex(0);
}

void DashboardSetWindow::on_btnLight_clicked(bool)
{
    m_form->tabWidget->setCurrentIndex(1);
}

// Runs for the user's moves and also when loading the skin changes the slider. Step 6 shows as
// 60%, while the adapter gets the plain step.
void DashboardSetWindow::on_sliderBackLight_valueChanged(int step)
{
    m_form->txtLightValue->setText(QStringLiteral("%1%").arg(step * 10));
    if (m_adapter)
        m_adapter->setDashBoardBackLight(step);
}
