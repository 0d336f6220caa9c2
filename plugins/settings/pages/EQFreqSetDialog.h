#pragma once

#include "ZovDialog.h"

#include <QMetaType>
#include <QString>

struct Ui_EQFreqSetDialog;

// One equaliser band's centre frequency (Hz) and Q code, as the user set
// them and as the band's defaults.
struct FreqSetValues {
    int bandIndex = 0;
    quint16 defaultFreq = 0;
    quint16 freq = 0;
    quint16 minFreq = 0;
    quint16 maxFreq = 0;
    quint16 freqStep = 1;
    quint16 qValue = 81;   // 1 to 295
};
Q_DECLARE_METATYPE(FreqSetValues)

// The modal editor of one band: a frequency slider over the centre
// frequencies' range and a Q slider over the codes 1 to 295. Every move is
// reported at once (freqAndQValueChange) for a live preview; the caller
// decides on the result what to keep.
class EQFreqSetDialog : public ZovDialog
{
    Q_OBJECT

public:
    EQFreqSetDialog(QWidget *parent, const FreqSetValues &values);
    ~EQFreqSetDialog() override;

    FreqSetValues getOldValues() const { return m_oldValues; }
    FreqSetValues getCurrentValues() const { return m_currentValues; }

    // The Q of a code, three decimals ("0.000" for code 0).
    static QString getQValueText(quint16 value);

signals:
    void freqAndQValueChange(FreqSetValues values);

private slots:
    void on_sliderQValue_valueChanged(int value);
    void on_sliderFreq_valueChanged(int value);
    void on_btnCancel_clicked();
    void on_btnOk_clicked();

private:
    Ui_EQFreqSetDialog *ui = nullptr;
    FreqSetValues m_oldValues;
    FreqSetValues m_currentValues;

    Q_DISABLE_COPY(EQFreqSetDialog)
};
