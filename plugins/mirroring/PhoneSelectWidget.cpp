/*
 * Keeps two check boxes exclusive and reports the chosen phone by signal, 1 for the iPhone and 2
 * for Android.
 */
#include "PhoneSelectWidget.h"

#include "ZovUIScale.h"
#include "ui_PhoneSelectWidget.h"

#include <QResizeEvent>

PhoneSelectWidget::PhoneSelectWidget(unsigned type, QWidget *parent)
    : QWidget(parent)
    , m_ui(new Ui::PhoneSelectWidget)
{
    m_ui->setupUi(this);
    const float scale = getUIScaleWith800x480();
    // setChecked does not emit clicked, so the slot is called by hand to set the enabled states.
    // The signal it emits finds no outside receiver, as nobody can connect before the constructor
    // ends.
    if (type == 2) {
        m_ui->chkAndroid->setChecked(true);
        on_chkAndroid_clicked(true);
    } else {
        m_ui->chkIphone->setChecked(true);
        on_chkIphone_clicked(true);
    }
    const int icon = int(32 * scale);
    m_ui->chkIphone->setIconSize(QSize(icon, icon));
    m_ui->chkAndroid->setIconSize(QSize(icon, icon));
    setUILayoutMarginsAndSpaceScale(m_ui->layoutMain, scale);
}

PhoneSelectWidget::~PhoneSelectWidget()
{
    delete m_ui;
}

void PhoneSelectWidget::on_chkIphone_clicked(bool checked)
{
    if (!checked)
        return;
    m_ui->chkAndroid->setChecked(false);
    m_ui->chkAndroid->setEnabled(true);
    // The chosen box is disabled so that a second tap cannot uncheck it and leave no phone chosen.
    m_ui->chkIphone->setEnabled(false);
    emit phoneSelectChange(1);
}

void PhoneSelectWidget::on_chkAndroid_clicked(bool checked)
{
    if (!checked)
        return;
    m_ui->chkIphone->setChecked(false);
    m_ui->chkIphone->setEnabled(true);
    m_ui->chkAndroid->setEnabled(false);
    emit phoneSelectChange(2);
}

void PhoneSelectWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The form's layout container does not follow the widget by itself.
    m_ui->horizontalLayoutWidget_2->resize(event->size());
}
