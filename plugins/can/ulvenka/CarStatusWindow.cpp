/*
 * Copies four values from the adapter's status record into the labels of a form. The slot takes no
 * data: the adapter's signal only prompts it to read the record again, and each show does the
 * same. The signal is connected after the form is built, so the labels exist by the time it
 * arrives.
 */
#include "CarStatusWindow.h"

#include "Kanvio_Ulvenka.h"
#include "Ui_CarStatusWindow.h"
#include "ZovApplication.h"

#include <cmath>

CarStatusWindow *CarStatusWindow::s_instance = nullptr;

void CarStatusWindow::showWindow()
{
    if (!s_instance)
        s_instance = new CarStatusWindow;
    s_instance->setVisible(true);
}

CarStatusWindow::CarStatusWindow()
    : ZovMainWindow(AppId)
{
    m_adapter = qobject_cast<Kanvio_Ulvenka *>(KanvioAdapter::getAdapterInstance(KANVIO_ULVENKA));
}

CarStatusWindow::~CarStatusWindow()
{
    if (s_instance == this)
        s_instance = nullptr;
    delete m_form;
}

void CarStatusWindow::onLoadUiSkin()
{
    m_form = new Ui_CarStatusWindow;
    m_form->setupUi(this);
    resize(ZovApplication::getAppWindowSize());
    const int subType = ZovApplication::instance()->getZovProductValue(QStringLiteral("CanSubType"), 0).toInt();
    // Subtypes 2 to 4 have a background image of their own: 3 turns bk_carstatus into
    // bk_carstatus3. Other values keep the form's sheet.
    if (subType >= 2 && subType <= 4) {
        QString sheet = styleSheet();
        sheet.replace(QStringLiteral("bk_carstatus"), QStringLiteral("bk_carstatus%1").arg(subType));
        setStyleSheet(sheet);
    }
    setWindowTitle(AppTitleFromAppId(AppId));
    if (m_adapter)
        connect(m_adapter, &Kanvio_Ulvenka::recvCarStatusDatas, this, &CarStatusWindow::onRecvCarStatusDatas);
}

void CarStatusWindow::onHomeEvent()
{
}

void CarStatusWindow::onBackEvent()
{
}

void CarStatusWindow::onVisibleChange(bool visible)
{
    ZovMainWindow::onVisibleChange(visible);
    // Updates that came while the window was hidden were skipped, so the labels may be out of date
    // here.
    if (visible)
        onRecvCarStatusDatas();
}

void CarStatusWindow::onRecvCarStatusDatas()
{
    if (!isVisible() || !m_form || !m_adapter)
        return;
    const CarStatusDatas *s = m_adapter->getCarStatusDatas();
    m_form->txtValueRangeCount->setText(QString::number(s->mileage));
    // The int casts cut a fraction off instead of rounding it; consumption below is rounded to one
    // decimal.
    m_form->txtValueDianLiang->setText(QString::number(int(s->soc)) + QLatin1Char('%'));
    m_form->txtValueRange->setText(QString::number(int(s->remainRange)));
    m_form->txtValueNengHao->setText(QString::number(double(s->avgConsumption), 'f', 1));
}
