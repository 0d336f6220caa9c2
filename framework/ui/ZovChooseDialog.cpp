/*
 * Puts a question with an OK and a Cancel button, sized in proportion to the application window
 * from an 800 x 480 design. A button records its answer first, which ends a loop started by
 * showModel, and then hides the dialog.
 */
#include "ZovChooseDialog.h"

#include "Ui_ZovChooseDialog.h"
#include "ZovApplication.h"

ZovChooseDialog::ZovChooseDialog(QWidget *parent)
    : ZovDialog(parent, true)
    , m_ui(new Ui_ZovChooseDialog)
{
    m_ui->setupUi(this);
    if (ZovApplication *app = ZovApplication::instance())
        setStyleSheet(styleSheet() + app->getDefaultButtonStyleSheet());

    const QSize form = size();
    const QSize screen = ZovApplication::getAppWindowSize();
    // On a 1024 x 600 window a 400 x 240 form becomes 512 x 300 and the buttons below 192 x 65;
    // the casts drop fractions.
    resize(int(float(form.width() * screen.width()) / 800.0f),
           int(float(form.height() * screen.height()) / 480.0f));
    const QSize button(int(float(150 * screen.width()) / 800.0f),
                       int(float(52 * screen.height()) / 480.0f));
    for (QWidget *b : { static_cast<QWidget *>(m_ui->btnOk), static_cast<QWidget *>(m_ui->btnCancel) }) {
        b->setMinimumSize(button);
        b->setMaximumSize(button);
    }
    setLayout(m_ui->verticalLayout);
}

ZovChooseDialog::~ZovChooseDialog()
{
    delete m_ui;
}

void ZovChooseDialog::setTipsText(const QString &text)
{
    m_ui->labTips->setText(text);
}

void ZovChooseDialog::setButtonVisible(int mask, bool visible)
{
    // The bits are tested separately: mask 3 changes both buttons, 0 neither.
    if (mask & 1)
        m_ui->btnOk->setVisible(visible);
    if (mask & 2)
        m_ui->btnCancel->setVisible(visible);
}

void ZovChooseDialog::on_btnOk_clicked()
{
    // Must come before hiding: setVisible(false) ends a loop still running with 0, which is
    // Rejected.
    accept();
    setVisible(false);
}

void ZovChooseDialog::on_btnCancel_clicked()
{
    reject();
    setVisible(false);
}
