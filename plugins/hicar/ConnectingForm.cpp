/*
 * Plays the waiting animation by changing a style sheet image on a timer. The timer runs from
 * setVisible(true) to setVisible(false), and Qt's show() and hide() go through the same override.
 */
#include "ConnectingForm.h"

#include "ui_ConnectingForm.h"
#include "ZovMainWindow.h"
#include "ZovUIScale.h"

ConnectingForm::ConnectingForm(QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui_ConnectingForm)
{
    m_ui->setupUi(this);

    const float scale = getUIScaleWith800x480();
    if (qobject_cast<ZovMainWindow *>(parent)) {
        setUIScaleSize(m_ui->imgLoadding, scale);
        setUILayoutMarginsAndSpaceScale(m_ui->verticalLayout, scale);
        setGeometry(0, 0, parent->width(), parent->height());
        setLayout(m_ui->verticalLayout);
        m_ui->verticalLayoutWidget->hide();
    }

    connect(&m_timer, &QTimer::timeout, this, &ConnectingForm::onLoaddingTimer);
    m_timer.setInterval(83);
}

ConnectingForm::~ConnectingForm()
{
    delete m_ui;
}

void ConnectingForm::setLoadingText(const QString &text)
{
    m_ui->labTips->setText(text);
}

void ConnectingForm::setVisible(bool visible)
{
    // Showing again starts over at frame 1. Hiding just the parent window does not come through
    // here, so the timer then runs on.
    if (visible) {
        m_frame = 1;
        m_timer.start();
    } else {
        m_timer.stop();
    }
    QWidget::setVisible(visible);
}

void ConnectingForm::onLoaddingTimer()
{
    m_ui->imgLoadding->setStyleSheet(
        QString::asprintf("#imgLoadding{border-image:url(:/hicar/resource/%02d.png)}", int(m_frame)));
    // After frame 36 the counter reaches 37 and wraps to 1; a full turn takes 36 times 83 ms,
    // about 3 seconds.
    if (++m_frame > 36)
        m_frame = 1;
}
