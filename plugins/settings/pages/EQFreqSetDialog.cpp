/*
 * Lets the user set the frequency and Q of one filter with two sliders. Each move updates
 * m_currentValues and emits the whole set at once, so the receiver follows while the dialog is
 * still open. Ok and Cancel only end the dialog with their result; neither emits values.
 */
#include "EQFreqSetDialog.h"

#include "Ui_EQFreqSetDialog.h"

#include "ZovApplication.h"
#include "ZovUIScale.h"

namespace {

// Codes, not Q values: a higher code means a lower Q, from 24.041 at code 1 to 0.403 at code 295.
const int kLowestQ = 1;
const int kHighestQ = 295;

} // namespace

EQFreqSetDialog::EQFreqSetDialog(QWidget *parent, const FreqSetValues &values)
    : ZovDialog(parent, true)
    , ui(new Ui_EQFreqSetDialog)
    , m_oldValues(values)
    , m_currentValues(values)
{
    ui->setupUi(this);

    // The sliders show the values without reporting them.
    ui->sliderFreq->blockSignals(true);
    // The range has to come before the value, because a slider clips its value to the range it has
    // at that moment.
    ui->sliderFreq->setRange(values.minFreq, values.maxFreq);
    ui->sliderFreq->setSingleStep(values.freqStep);
    ui->sliderFreq->setPageStep(values.freqStep);
    ui->sliderFreq->setValue(values.freq);
    ui->sliderFreq->blockSignals(false);
    ui->txtFreq->setText(QStringLiteral("%1Hz").arg(values.freq));

    ui->sliderQValue->blockSignals(true);
    ui->sliderQValue->setRange(kLowestQ, kHighestQ);
    ui->sliderQValue->setValue(values.qValue);
    ui->sliderQValue->blockSignals(false);
    ui->txtQValue->setText(getQValueText(values.qValue));

    if (ZovApplication *app = ZovApplication::instance())
        setStyleSheet(app->getDefaultButtonStyleSheet());

    const float scale = getUIScaleWith800x480();
    resize(getUIScaleSize(size(), scale));
    setUIScaleSize(ui->sliderFreq, scale);
    setUIScaleSize(ui->sliderQValue, scale);
    setUIScaleSize(ui->btnCancel, scale);
    setUIScaleSize(ui->btnOk, scale);
    setUILayoutMarginsAndSpaceScale(ui->horizontalLayout, scale);
    setUILayoutMarginsAndSpaceScale(ui->verticalLayout, scale);
    setLayout(ui->verticalLayout);
}

EQFreqSetDialog::~EQFreqSetDialog()
{
    delete ui;
}

// Q of the sound processor's code: four ranges of one curve each, in
// single precision.
QString EQFreqSetDialog::getQValueText(quint16 value)
{
    // Code 80 gives 142.947 / 84.946 = 1.683, and code 81, on the next curve, 131.247 / 78.967 =
    // 1.662. Code 0 is handled apart and shows 0.000. Each curve starts above the number it
    // subtracts, so no divisor reaches zero.
    float q = 0.0f;
    if (value == 0)
        q = 0.0f;
    else if (value <= 80)
        q = 142.947f / (float(value) + 4.946f);
    else if (value <= 160)
        q = 131.247f / (float(value) - 2.033f);
    else if (value <= 240)
        q = 114.02f / (float(value) - 23.067f);
    else
        q = 97.048f / (float(value) - 54.356f);
    return QString::number(double(q), 'f', 3);
}

void EQFreqSetDialog::on_sliderQValue_valueChanged(int value)
{
    // The slider's range of 1 to 295 fits the 16-bit field, so the cast loses nothing.
    m_currentValues.qValue = quint16(value);
    ui->txtQValue->setText(getQValueText(m_currentValues.qValue));
    emit freqAndQValueChange(m_currentValues);
}

void EQFreqSetDialog::on_sliderFreq_valueChanged(int value)
{
    // Stored before the signal goes out, so the receiver gets the new frequency together with the
    // current Q.
    m_currentValues.freq = quint16(value);
    ui->txtFreq->setText(QStringLiteral("%1Hz").arg(value));
    emit freqAndQValueChange(m_currentValues);
}

void EQFreqSetDialog::on_btnCancel_clicked()
{
    reject();
}

void EQFreqSetDialog::on_btnOk_clicked()
{
    accept();
}
