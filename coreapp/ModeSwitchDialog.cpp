/*
 * Gives the dialog a default object name, a size of 400 by 200 and a title, then connects slots by
 * name, all from the constructor.
 */
#include "ModeSwitchDialog.h"

#include <QMetaObject>

namespace {

// The dialog's form: no widgets of its own.
void setupModeSwitchForm(QDialog *dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ModeSwitchDialog"));
    dialog->resize(400, 200);
    dialog->setWindowTitle(QStringLiteral("ModeSwitchDialog"));
    QMetaObject::connectSlotsByName(dialog);
}

} // namespace

ModeSwitchDialog::ModeSwitchDialog(QWidget *parent)
    : QDialog(parent)
{
    setupModeSwitchForm(this);
}
