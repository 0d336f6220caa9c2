/*
 * Builds the page that explains how to connect and shows the connect code. The constructor sets up
 * the widgets first, because choosing the page, scaling and styling all work on m_ui. Afterwards
 * setPinCode fills the code boxes, and Cancel leads back through the parent window.
 */
#include "ConnectTipsForm.h"

#include "HICarWindow.h"
#include "LinkDefine.h"
#include "ui_ConnectTipsForm.h"
#include "ZovApplication.h"
#include "ZovUIScale.h"

ConnectTipsForm::ConnectTipsForm(QWidget *parent, unsigned tipsType)
    : QWidget(parent)
    , m_ui(new Ui_ConnectTipsForm)
{
    m_ui->setupUi(this);
    setConnTipsType(tipsType);

    const float scale = getUIScaleWith800x480();
    // setLayout makes the layout's widgets children of the form itself, so hiding
    // verticalLayoutWidget afterwards does not hide them.
    if (qobject_cast<ZovMainWindow *>(parent)) {
        setUILayoutMarginsAndSpaceScale(m_ui->layoutMain, scale);
        setUIScaleSize(m_ui->imgConnectTips, scale);
        setUIScaleSize(m_ui->btnCancel, scale);
        setUILayoutMarginsAndSpaceScale(m_ui->layoutButtons, scale);
        setGeometry(0, 0, parent->width(), parent->height());
        setLayout(m_ui->layoutMain);
        m_ui->verticalLayoutWidget->hide();
    }

    ZovApplication *app = ZovApplication::instance();
    const int normal = app->getNormalFontSize();
    // Each fragment has its own arg call, which fills the lowest-numbered marker it finds, so a
    // lone %3 works. A minimum button height of 60 gives a radius of 30.
    restyleForm(this, styleSheet()
                  + QStringLiteral("\nQPushButton{border-radius:%1px;}").arg(m_ui->btnCancel->minimumHeight() / 2)
                  + QStringLiteral("\n#labWirelessTips1{font-size:%2px;font-weight:500;color:rgb(232, 232, 232)}").arg(normal)
                  + QStringLiteral("\n#labUSBConnetTips{font-size:%3px;font-weight:500;color:rgb(232, 232, 232)}").arg(normal)
                  + QStringLiteral("\n#labWirelessTips2{font-size:%4px;color:rgb(162, 162, 162)}").arg(app->getSubFontSize()));
}

ConnectTipsForm::~ConnectTipsForm()
{
    delete m_ui;
}

void ConnectTipsForm::setConnTipsType(unsigned type)
{
    const bool wireless = type == LinkType::HiCar2;
    m_ui->widgetWireless->setVisible(wireless);
    m_ui->widgetWired->setVisible(!wireless);
}

void ConnectTipsForm::setPinCode(const QString &code)
{
    // A shorter or empty code leaves the boxes as they were; of 12345678 they show 1 to 6.
    if (code.size() < 6)
        return;
    QLabel *const boxes[] = { m_ui->txtCode0, m_ui->txtCode1, m_ui->txtCode2,
                              m_ui->txtCode3, m_ui->txtCode4, m_ui->txtCode5 };
    for (int i = 0; i < 6; ++i)
        boxes[i]->setText(code.at(i));
}

void ConnectTipsForm::retranslateUi()
{
    m_ui->retranslateUi(this);
}

void ConnectTipsForm::on_btnCancel_clicked()
{
    // Under a parent of another class the cast gives null and the click does nothing.
    if (auto *window = qobject_cast<HICarWindow *>(parentWidget()))
        window->back();
}
