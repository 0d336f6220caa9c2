/*
 * Collects a short PIN from on-screen keys. The digit slots all pass through onInputCode, which
 * enforces the length limit, while backspace edits the same text field; that field is the only
 * place the PIN is held. OK and Cancel just end the dialog, so the caller reads the code from
 * getPinCode while the dialog still exists.
 */
#include "PinCodeDialog.h"

#include "Ui_PinCodeDialog.h"
#include "ZovApplication.h"
#include "ZovUIScale.h"

#include <QPushButton>
#include <QVBoxLayout>

PinCodeDialog::PinCodeDialog(QWidget *parent)
    : ZovDialog(parent, false)
    , ui(new Ui_PinCodeDialog)
{
    ui->setupUi(this);

    const float scale = getUIScaleWith800x480();
    resize(getUIScaleSize(size(), scale));
    setUILayoutMarginsAndSpaceScale(ui->verticalLayout, scale);
    // Below the 800x480 design the keys shrink with the dialog; at their
    // designed sizes they would lie over one another on a small screen.
    if (scale < 1.0f) {
        // findChildren searches the whole tree, so OK, Cancel and backspace shrink along with the
        // digits. This has to follow setupUi, which creates them.
        for (QPushButton *key : findChildren<QPushButton *>()) {
            key->setMinimumSize(getUIScaleSize(key->minimumSize(), scale));
            key->setMaximumSize(getUIScaleSize(key->maximumSize(), scale));
        }
    }
    // The form's layout sits on its own widget; a bare layout of the dialog
    // holds that widget, so the keypad fills the dialog at any scale.
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    frame->addWidget(ui->verticalLayoutWidget);

    if (ZovApplication *app = ZovApplication::instance()) {
        const QString buttons = app->getDefaultButtonStyleSheet();
        setStyleSheet(styleSheet() + buttons);
        // In Qt a widget's own sheet wins over its parent's where they conflict, so the shared
        // button rules are appended here too, keeping the key's existing rules.
        ui->btnBackSpace->setStyleSheet(ui->btnBackSpace->styleSheet() + buttons);
    }
}

PinCodeDialog::~PinCodeDialog()
{
    delete ui;
}

QString PinCodeDialog::getPinCode() const
{
    return ui->txtPinCode->text();
}

void PinCodeDialog::on_btnBackSpace_clicked()
{
    QString pin = ui->txtPinCode->text();
    if (pin.isEmpty())
        return;
    pin.chop(1);
    ui->txtPinCode->setText(pin);
}

// Digits are handled as text, so leading zeros survive: 0, 0, 7 reads back as "007".
void PinCodeDialog::on_btnNum0_clicked() { onInputCode(QStringLiteral("0")); }
void PinCodeDialog::on_btnNum1_clicked() { onInputCode(QStringLiteral("1")); }
void PinCodeDialog::on_btnNum2_clicked() { onInputCode(QStringLiteral("2")); }
void PinCodeDialog::on_btnNum3_clicked() { onInputCode(QStringLiteral("3")); }
void PinCodeDialog::on_btnNum4_clicked() { onInputCode(QStringLiteral("4")); }
void PinCodeDialog::on_btnNum5_clicked() { onInputCode(QStringLiteral("5")); }
void PinCodeDialog::on_btnNum6_clicked() { onInputCode(QStringLiteral("6")); }
void PinCodeDialog::on_btnNum7_clicked() { onInputCode(QStringLiteral("7")); }
void PinCodeDialog::on_btnNum8_clicked() { onInputCode(QStringLiteral("8")); }
void PinCodeDialog::on_btnNum9_clicked() { onInputCode(QStringLiteral("9")); }

void PinCodeDialog::on_btnOk_clicked()
{
    accept();
}

void PinCodeDialog::on_btnCancel_clicked()
{
    reject();
}

void PinCodeDialog::onInputCode(const QString &digit)
{
    const QString pin = ui->txtPinCode->text();
    // Once four digits are in, further ones are ignored and the text stays as it is; backspace
    // makes room again.
    if (pin.size() >= MaxDigits)
        return;
    ui->txtPinCode->setText(pin + digit);
}
