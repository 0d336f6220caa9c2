/*
 * Shows a loading text with an animated picture and an optional close button. The constructor
 * scales the layout once, and showing or hiding the dialog starts or stops the timer whose ticks
 * change the picture.
 */
#include "LoadingDlg.h"
#include "ui_LoadingDlg.h"

#include "ZovUIScale.h"

#include <QResizeEvent>

namespace {

const int kFrameMs = 150;
const int kLastFrame = 7;

} // namespace

LoadingDlg::LoadingDlg(QWidget *parent)
    : ZovDialog(parent, true)
    , ui(new Ui::LoadingDlg)
{
    ui->setupUi(this);
    // Sizes are multiplied by this factor and cut to whole pixels: at 1.5 the 98x106 picture
    // becomes 147x159 and the 36 pixel button 54.
    const float scale = getUIScaleWith800x480();
    resize(int(width() * scale), int(height() * scale));
    QMargins margins = ui->horizontalLayout->contentsMargins();
    ui->horizontalLayout->setContentsMargins(int(margins.left() * scale), int(margins.top() * scale),
                                             int(margins.right() * scale), int(margins.bottom() * scale));
    ui->horizontalLayout->setSpacing(int(ui->horizontalLayout->spacing() * scale));
    ui->loadingImage->setFixedSize(int(98 * scale), int(106 * scale));
    const int button = int(36 * scale);
    ui->btnClose->resize(button, button);
    ui->btnClose->move(width() - button - 2, 2);
    ui->btnClose->raise();
    ui->btnClose->hide();
    // A named child, so that tests can see whether the animation runs.
    m_timer.setParent(this);
    m_timer.setObjectName(QStringLiteral("animationTimer"));
    m_timer.setInterval(kFrameMs);
    connect(&m_timer, &QTimer::timeout, this, &LoadingDlg::onTimer);
}

LoadingDlg::~LoadingDlg()
{
    m_timer.stop();
    delete ui;
}

void LoadingDlg::setLoadingText(const QString &text)
{
    ui->txtLoad->setText(text);
}

void LoadingDlg::setCloseButtonVisible(bool visible)
{
    ui->btnClose->setVisible(visible);
}

void LoadingDlg::setVisible(bool visible)
{
    ZovDialog::setVisible(visible);
    // show() and hide() both pass through setVisible, so the timer runs only while the dialog is
    // shown.
    if (visible)
        m_timer.start(kFrameMs);
    else
        m_timer.stop();
}

void LoadingDlg::onTimer()
{
    QLabel *image = ui->loadingImage;
    // A tick with the picture hidden does not advance the frame.
    if (!image || !image->isVisible())
        return;
    ++m_frame;
    image->setStyleSheet(QStringLiteral("border-image:url(:/images/%1.png)").arg(m_frame));
    // The check follows the drawing, so 8.png is still shown; the counter then returns to 0 and
    // the next tick shows 1.png.
    if (m_frame > kLastFrame)
        m_frame = 0;
}

void LoadingDlg::on_btnClose_clicked()
{
    // A dialog that is not run modally is not hidden by reject() alone.
    reject();
    setVisible(false);
}

void LoadingDlg::resizeEvent(QResizeEvent *event)
{
    ZovDialog::resizeEvent(event);
    // Makes the widget that holds the layout fill the dialog's new size.
    ui->horizontalLayoutWidget->resize(event->size());
}
