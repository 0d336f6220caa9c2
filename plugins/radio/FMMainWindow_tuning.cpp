// The radio window's tuning: playing a frequency, the display, the preset
// page, ending a running seek, search or scan, and the slots of the step,
// seek, search, band and preset controls.

#include "FMMainWindow.h"

#include "LoadingDlg.h"
#include "QZovSlider.h"
#include "StationLabel.h"
#include "Ui_FMMainWindow.h"
#include "ZovIniConfig.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>

namespace {

// Brings a frequency onto the band's grid (from its minimum) and into its
// limits. The step is never 0 here (see readBandLimits).
quint16 alignFrequency(quint16 frequency, quint16 min, quint16 max, quint16 step)
{
    int value = int(frequency);
    if (step > 0)
        value -= (value - int(min)) % int(step);
    if (value < int(min))
        value = min;
    if (value > int(max))
        value = max;
    return quint16(value);
}

void putAt(QStringList &list, int index, const QString &value)
{
    if (index < 0)
        return;
    while (list.size() <= index)
        list << QString();
    list[index] = value;
}

} // namespace

void FMMainWindow::onPlayRadioFrequency(quint16 frequency)
{
    onPlayRadioFrequency(frequency, false);
}

void FMMainWindow::onPlayRadioFrequency(quint16 frequency, bool byUser)
{
    if (!adapter)
        return;
    stopSeekStationMode();
    if (fmMode) {
        fmFrequency = alignFrequency(frequency, fmMin, fmMax, fmStep);
        adapter->onSetFMFrequency(fmFrequency);
        updateDisplay();
        putAt(fmBandFreqs, fmBandIndex, QString::number(fmFrequency));
        if (byUser)
            clearRDSSearchFlags();
        clearRDSData();
        storeValue(QStringLiteral("FMFrequency"), int(fmFrequency));
        storeValue(QStringLiteral("FMBandFreqs"), fmBandFreqs);
    } else {
        amFrequency = alignFrequency(frequency, amMin, amMax, amStep);
        adapter->onSetAMFrequency(amFrequency);
        updateDisplay();
        putAt(amBandFreqs, amBandIndex, QString::number(amFrequency));
        storeValue(QStringLiteral("AMFrequency"), int(amFrequency));
        storeValue(QStringLiteral("AMBandFreqs"), amBandFreqs);
    }
    updateSlider();
    if (!isVisible())
        sendLauncherNotify(1);
}

bool FMMainWindow::stopSeekStationMode()
{
    bool stopped = false;
    if (activity == 1 || activity == -1) {
        if (adapter) {
            adapter->onEndSearch();
            adapter->onSetMute(false);
        }
        activity = 0;
        QThread::msleep(30);
        onPlayRadioFrequency(fmMode ? fmFrequency : amFrequency, false);
        stopped = true;
    } else if (activity == 2) {
        if (loadingDlg && loadingDlg->isVisible()) {
            loadingDlg->reject();
            stopped = true;
        }
    } else if (activity == -2) {
        apsTimer.stop();
        if (ui && ui->labTPFlag->text() == QLatin1String("APS"))
            ui->labTPFlag->clear();
        stopped = true;
    }
    activity = 0;
    bandEdge = false;
    return stopped;
}

void FMMainWindow::updateDisplay()
{
    if (!ui)
        return;
    if (fmMode) {
        ui->txtFrequency->setText(QString::number(fmFrequency / 100.0, 'f', 2));
        ui->txtFMMode->setText(QStringLiteral("FM%1").arg(fmBandIndex + 1));
        ui->txtHz->setText(QStringLiteral("MHz"));
        ui->txtST->setText(stMode ? QStringLiteral("ST") : QString());
        ui->txtLOC->setText(locMode ? QStringLiteral("LOC") : QString());
    } else {
        ui->txtFrequency->setText(QString::number(amFrequency));
        ui->txtFMMode->setText(QStringLiteral("AM%1").arg(amBandIndex + 1));
        ui->txtHz->setText(QStringLiteral("KHz"));
        ui->txtST->clear();
        ui->txtLOC->clear();
    }
}

void FMMainWindow::updateSlider()
{
    if (!ui)
        return;
    QZovSlider *slider = ui->sliderFrequency;
    const bool blocked = slider->blockSignals(true);
    if (fmMode) {
        slider->setRange(fmMin, fmMax);
        slider->setSingleStep(fmStep);
        slider->setValue(fmFrequency);
    } else {
        slider->setRange(amMin, amMax);
        slider->setSingleStep(amStep);
        slider->setValue(amFrequency);
    }
    slider->blockSignals(blocked);
}

QString FMMainWindow::presetText(quint16 frequency) const
{
    if (fmMode)
        return QStringLiteral("<p>%1 <span style='font-size:%2px;'>MHz</span></p>")
                .arg(QString::number(frequency / 100.0, 'f', 2))
                .arg(unitFontSize);
    return QStringLiteral("<p>%1 <span style='font-size:%2px;'>KHz</span></p>").arg(frequency).arg(unitFontSize);
}

void FMMainWindow::switchBandStation()
{
    if (!ui)
        return;
    setUpdatesEnabled(false);
    const QStringList &list = fmMode ? fmStations : amStations;
    const int page = fmMode ? fmBandIndex : amBandIndex;
    const quint16 current = fmMode ? fmFrequency : amFrequency;
    clearCurrentFreqLabelState();
    int checked = -1;
    for (int i = 0; i < 6 && i < stationLabels.size(); ++i) {
        const int entry = page * 6 + i;
        if (entry < 0 || entry >= list.size())
            continue;
        const quint16 frequency = list.at(entry).toUShort();
        stationLabels.at(i)->setStationFrequency(frequency);
        stationLabels.at(i)->setText(presetText(frequency));
        if (checked < 0 && frequency == current)
            checked = i;
    }
    if (checked >= 0)
        checkStationLabel(checked);
    setUpdatesEnabled(true);
}

void FMMainWindow::clearCurrentFreqLabelState()
{
    if (curStationIndex >= 0 && curStationIndex < stationLabels.size())
        stationLabels.at(curStationIndex)->setChecked(false);
    curStationIndex = -1;
}

void FMMainWindow::checkStationLabel(int index)
{
    clearCurrentFreqLabelState();
    if (index < 0 || index >= stationLabels.size())
        return;
    stationLabels.at(index)->setChecked(true);
    curStationIndex = index;
}

void FMMainWindow::onSwitchToFMBand()
{
    fmMode = true;
    if (fmFrequency < fmMin || fmFrequency > fmMax)
        fmFrequency = fmMin;
    onPlayRadioFrequency(fmFrequency, true);
    updateDisplay();
}

void FMMainWindow::onSwitchToAMBand()
{
    fmMode = false;
    if (amFrequency < amMin || amFrequency > amMax)
        amFrequency = amMin;
    onPlayRadioFrequency(amFrequency, true);
    updateDisplay();
}

void FMMainWindow::on_btnLiti_clicked()
{
    if (!adapter || poweredBand == 0 || stopSeekStationMode())
        return;
    stMode = !stMode;
    updateDisplay();
    adapter->onSetStereoMode(stMode);
    storeValue(QStringLiteral("STMode"), stMode);
    stereoIndicator = false;
    updateStereoIcon();
}

void FMMainWindow::on_btnLoc_clicked()
{
    if (!adapter || poweredBand == 0 || stopSeekStationMode())
        return;
    locMode = !locMode;
    updateDisplay();
    adapter->onSetLocMode(locMode);
    storeValue(QStringLiteral("LocMode"), locMode);
}

// Seek, full-band search, preset scan, band pages, presets, the slider and
// the keys: their bodies come with the tuning controls.

void FMMainWindow::onStartSearchAMStation() {}
void FMMainWindow::onStartSearchFMStation() {}
void FMMainWindow::onSearchedAMStation(quint16, bool, int) {}
void FMMainWindow::onSearchedFMStation(quint16, bool, int) {}
void FMMainWindow::onSeekedAMStation(quint16, bool, int) {}
void FMMainWindow::onSeekedFMStation(quint16, bool, int) {}
void FMMainWindow::onTimer() {}
void FMMainWindow::onSeekDebugTimeout() {}
void FMMainWindow::on_btnBnd_clicked() {}
void FMMainWindow::onStartAMS() {}
void FMMainWindow::on_btnSearch_pressed() {}
void FMMainWindow::on_btnSearch_released() {}
void FMMainWindow::on_btnPreStep_clicked() {}
void FMMainWindow::on_btnNextStep_clicked() {}
void FMMainWindow::onClickStationLabel(bool) {}
void FMMainWindow::onLongPressStationLabel() {}
void FMMainWindow::on_btnPreStation_clicked() {}
void FMMainWindow::on_btnNextStation_clicked() {}
void FMMainWindow::on_btnPreStation_pressed() {}
void FMMainWindow::on_btnPreStation_released() {}
void FMMainWindow::on_btnNextStation_pressed() {}
void FMMainWindow::on_btnNextStation_released() {}
void FMMainWindow::onPreResultStation() {}
void FMMainWindow::onNextResultStation() {}
void FMMainWindow::onSearchPreStation(bool) {}
void FMMainWindow::onSearchNextStation(bool) {}
void FMMainWindow::onLongPressActionTimeout() {}
void FMMainWindow::onStartAPS() {}
void FMMainWindow::onAPSTimeout() {}
void FMMainWindow::on_sliderFrequency_valueChanged(int) {}
void FMMainWindow::on_sliderFrequency_sliderReleased() {}
void FMMainWindow::on_sliderFrequency_sliderPressed() {}

void FMMainWindow::onSearchPreStation()
{
    onSearchPreStation(false);
}

void FMMainWindow::onSearchNextStation()
{
    onSearchNextStation(false);
}

void FMMainWindow::keyPressEvent(QKeyEvent *event)
{
    ZovMainWindow::keyPressEvent(event);
}

void FMMainWindow::keyReleaseEvent(QKeyEvent *event)
{
    ZovMainWindow::keyReleaseEvent(event);
}

void FMMainWindow::mousePressEvent(QMouseEvent *event)
{
    ZovMainWindow::mousePressEvent(event);
}

void FMMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    ZovMainWindow::mouseReleaseEvent(event);
}
