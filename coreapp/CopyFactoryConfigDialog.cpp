/*
 * Shows a text set by the caller and ends as accepted or rejected through its two button slots;
 * the Ui object it owns builds the widgets.
 */
#include "CopyFactoryConfigDialog.h"

#include "Ui_CopyFactoryConfigDialog.h"

CopyFactoryConfigDialog::CopyFactoryConfigDialog(QWidget *parent)
    : ZovDialog(parent)
    , m_ui(new Ui_CopyFactoryConfigDialog)
{
    m_ui->setupUi(this);
}

CopyFactoryConfigDialog::~CopyFactoryConfigDialog()
{
    delete m_ui;
}

void CopyFactoryConfigDialog::setText(const QString &text)
{
    m_ui->label->setText(text);
}

void CopyFactoryConfigDialog::on_btnOk_clicked()
{
    accept();
}

void CopyFactoryConfigDialog::on_btnCancel_clicked()
{
    reject();
}
