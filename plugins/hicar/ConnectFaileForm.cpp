/*
 * Shows why a HiCar connection or its initialization failed, with tips and buttons to reconnect or
 * cancel. The constructor scales and styles the form and sets a first text; setConnectTipsType
 * then switches the texts by failure type. The button handlers work through the parent widget and
 * do nothing unless it is a HICarWindow.
 */
#include "ConnectFaileForm.h"

#include "HICarWindow.h"
#include "ui_ConnectFaileForm.h"
#include "ZovApplication.h"
#include "ZovUIScale.h"

#include <QThread>

ConnectFaileForm::ConnectFaileForm(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_ConnectFaileForm)
{
    m_ui->setupUi(this);

    const float scale = getUIScaleWith800x480();
    // The cast gives null for a missing parent too, so parent can be used inside this block.
    if (qobject_cast<ZovMainWindow *>(parent)) {
        // Each layout once: "layoutConnectFailedTips" is listed twice.
        setUILayoutMarginsAndSpaceScale(m_ui->layoutMain, scale);
        setUILayoutMarginsAndSpaceScale(m_ui->layoutDot, scale);
        setUILayoutMarginsAndSpaceScale(m_ui->layoutHTips, scale);
        setUILayoutMarginsAndSpaceScale(m_ui->layoutConnectFailedTips, scale);
        setUIScaleSize(m_ui->widgetDot1, scale);
        setUIScaleSize(m_ui->widgetDot2, scale);
        setUIScaleSize(m_ui->widgetDot3, scale);
        setUIScaleSize(m_ui->btnCancel, scale);
        setUIScaleSize(m_ui->btnReconnect, scale);
        setUIScaleSize(m_ui->imgConnectFaild, scale);
        setUILayoutMarginsAndSpaceScale(m_ui->widgetConnectFailed->layout(), scale);
        setUILayoutMarginsAndSpaceScale(m_ui->layoutButtons, scale);
        // The parent's size is taken once, here; this class does not follow a later resize.
        setGeometry(0, 0, parent->width(), parent->height());
        // The form takes over layoutMain, so its content fills the geometry set above, and
        // verticalLayoutWidget is then hidden.
        setLayout(m_ui->layoutMain);
        m_ui->verticalLayoutWidget->hide();
    }

    m_ui->widgetConnectFailed->setStyleSheet(
        QStringLiteral("#txtConnectFaileTips1,#txtConnectFaileTips2,#txtConnectFaileTips3{font-size:%1px;color:#ccc}")
            .arg(ZovApplication::instance()->getSubFontSize()));
    // The new rules are appended so that the form's existing style stays in force. The radius is
    // half the button's minimum height, so 60 gives 30 and round ends.
    restyleForm(this, styleSheet()
                  + QStringLiteral("\nQPushButton{border-radius:%1px;}#btnReconnect,#btnCancel{background-color:rgba(22,29,37,255);}"
                                   "#btnReconnect::pressed,#btnCancel::pressed{background-color:rgba(44,51,59,255);}")
                        .arg(m_ui->btnCancel->minimumHeight() / 2));

    // Gives the labels a text before a caller reports an actual failure.
    setConnectTipsType(ConnectFailed, QStringLiteral("HiCar"));
}

ConnectFaileForm::~ConnectFaileForm()
{
    delete m_ui;
}

// For a type other than the two handled here, type and name are still stored, but the labels and
// their visibility stay as they were.
void ConnectFaileForm::setConnectTipsType(int type, const QString &name)
{
    m_tipsType = type;
    m_deviceName = name;
    if (type == ConnectFailed) {
        m_ui->txtConnectFaile->setText(
            tr("Unable to connect to %1, you can try the following methods to recover").arg(name));
        m_ui->txtConnectFaileTips1->setText(tr("Click the reconnect button to reconnect"));
        m_ui->txtConnectFaileTips2->setText(tr("If the wired connection fails, please check if the USB cable is loose"));
        m_ui->txtConnectFaileTips3->setText(tr("After the flame is turned off, try to restart the car system and reconnect"));
    } else if (type == InitFailed) {
        m_ui->txtConnectFaile->setText(tr("Initialization failed, you can try the following methods to recover"));
        m_ui->txtConnectFaileTips1->setText(tr("Click the reconnect button to reconnect"));
        m_ui->txtConnectFaileTips2->setText(tr("After the flame is turned off, try to restart the car system and reconnect"));
        // This case has two tips; clearing the third removes the text a connection failure would
        // have left there.
        m_ui->txtConnectFaileTips3->setText(QString());
    } else {
        return;
    }
    m_ui->btnReconnect->setVisible(true);
    m_ui->widgetConnectFailed->setVisible(true);
}

void ConnectFaileForm::retranslateUi()
{
    // The tips keep the texts setConnectTipsType gave them.
    m_ui->btnReconnect->setText(tr("Reconnect"));
    m_ui->btnCancel->setText(tr("Cancel"));
}

// Qt connects this slot by its name, on_<object>_<signal>, so renaming the button in the form
// means renaming the slot as well.
void ConnectFaileForm::on_btnReconnect_clicked()
{
    auto *window = qobject_cast<HICarWindow *>(parentWidget());
    if (!window)
        return;
    // The retry is requested first, then wireless HiCar is switched off and on again. The pause
    // between runs in this handler, so it returns after at least half a second.
    window->retryConnect();
    window->enabletWirelessHiCar(false);
    // The adapter needs advertising off for a moment before it starts again.
    QThread::msleep(500);
    window->enabletWirelessHiCar(true);
}

void ConnectFaileForm::on_btnCancel_clicked()
{
    // The form does not hide itself; leaving the screen is up to the window's back().
    if (auto *window = qobject_cast<HICarWindow *>(parentWidget()))
        window->back();
}
