// The radio window's tuning: playing a frequency, the display, the preset
// page, ending a running seek, search or scan, and the slots of the step,
// seek, search, band and preset controls.

#include "FMMainWindow.h"

#include "LoadingDlg.h"
#include "QZovSlider.h"
#include "StationLabel.h"
#include "SystemHelpers.h"
#include "TipsDialog.h"
#include "TunerixLogging.h"
#include "Ui_FMMainWindow.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovWindowManager.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QThread>

#include <algorithm>

namespace {

// Area 1 tunes 65.00..74.00 MHz in 10 kHz steps and 87.50..108.00 MHz in
// 50 kHz steps; nothing between them.
constexpr int kArea1LowMax = 7400;
// FM frequencies count in units of 10 kHz, so 8750 is 87.50 MHz and an FM step of 5 is 50 kHz.
constexpr int kArea1HighMin = 8750;

// Both edges lie outside the gap: 7400 and 8750 can be tuned, 7401 to 8749 cannot. Other areas
// have no gap, so the answer there is false.
bool inArea1Gap(int area, int frequency)
{
    return area == 1 && frequency > kArea1LowMax && frequency < kArea1HighMin;
}

// Brings a frequency onto the band's grid (from its minimum) and into its
// limits. A step of 0 leaves the frequency off any grid but never divides.
quint16 alignFrequency(quint16 frequency, quint16 min, quint16 max, quint16 step)
{
    // Worked in int, so that a frequency below the minimum gives a negative difference instead of
    // a huge unsigned one. With min 8750 and step 5, 8753 has the remainder 3 and becomes 8750.
    int value = int(frequency);
    if (step > 0)
        value -= (value - int(min)) % int(step);
    // The limits come after the grid: the remainder of a frequency below the minimum does not
    // bring it up to the minimum by itself.
    if (value < int(min))
        value = min;
    if (value > int(max))
        value = max;
    return quint16(value);
}

// Writes one entry of a list that may still be too short, padding it with empty strings.
// on_btnBnd_clicked reads such an empty entry as a page with no frequency remembered. A negative
// index is ignored.
void putAt(QStringList &list, int index, const QString &value)
{
    if (index < 0)
        return;
    while (list.size() <= index)
        list << QString();
    list[index] = value;
}

} // namespace

// Counts as automatic tuning: the RDS search flags, the sought PI and the return frequency stay as
// they are.
void FMMainWindow::onPlayRadioFrequency(quint16 frequency)
{
    onPlayRadioFrequency(frequency, false);
}

// The common way to tune, for both bands. It aligns the frequency to the band, hands it to the
// adapter, then stores it both as the band's frequency and as the current page's. Since it first
// ends whatever is running, a caller that wants activity to be non-zero must set it after this
// call.
void FMMainWindow::onPlayRadioFrequency(quint16 frequency, bool byUser)
{
    if (!adapter)
        return;
    stopSeekStationMode();
    // The band comes from fmMode, so a caller that changes bands sets fmMode before calling.
    if (fmMode) {
        // Each of area 1's ranges has its own step.
        if (radioArea == 1)
            fmStep = frequency <= kArea1LowMax ? 1 : 5;
        // Needs the step chosen just above. In area 1, 7003 stays as it is with step 1, while step
        // 5 would move it.
        fmFrequency = alignFrequency(frequency, fmMin, fmMax, fmStep);
        adapter->onSetFMFrequency(fmFrequency);
        updateDisplay();
        // Remembered for each page, so that the band button can return to the page's last
        // frequency.
        putAt(fmBandFreqs, fmBandIndex, QString::number(fmFrequency));
        stampRDSTimes();
        // Tuning by the user drops a pending RDS search and makes this frequency the one to return
        // to. Automatic tuning must leave both alone, because an RDS seek itself tunes through
        // here.
        if (byUser) {
            clearRDSSearchFlags();
            rdsSearchFlags = 0;
            soughtPI = 0;
            rdsReturnFrequency = fmFrequency;
        }
        resetRDSDataInfo(true);
        updateRDSStatus();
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

// Ends whatever is running and tells whether there was something to end. Many buttons use the
// answer to let a press during a seek or scan only stop it. The codes of activity are 1 and -1 for
// a seek up or down, 2 for a full search, -2 for a preset scan and 0 for none.
bool FMMainWindow::stopSeekStationMode()
{
    bool stopped = false;
    if (activity == 1 || activity == -1) {
        if (adapter) {
            adapter->onEndSearch();
            adapter->onSetMute(false);
        }
        // Must be 0 before the frequency is played: onPlayRadioFrequency calls this method again
        // and would otherwise recurse without end.
        activity = 0;
        // Blocks the calling thread for 30 ms between the end of the search and the new tuning.
        QThread::msleep(30);
        // The seek keeps the current frequency up to date as it moves, so this plays the place it
        // has reached.
        onPlayRadioFrequency(fmMode ? fmFrequency : amFrequency, false);
        stopped = true;
    } else if (activity == 2) {
        // Only closes the dialog. The unmuting and the return to the old frequency follow in
        // endFullSearch, once the modal loop in runFullSearch has returned.
        if (searchDialogOpen()) {
            loadingDlg->reject();
            stopped = true;
        }
    } else if (activity == -2) {
        apsTimer.stop();
        // The label is cleared only while it shows the scan's own text; another text there is left
        // alone.
        if (ui && ui->labTPFlag->text() == QLatin1String("APS"))
            ui->labTPFlag->clear();
        stopped = true;
    }
    activity = 0;
    // Cleared on each call, so onSeekedStation can set it only after calling this method.
    bandEdge = false;
    return stopped;
}

void FMMainWindow::updateDisplay()
{
    if (!ui)
        return;
    if (fmMode) {
        // Two decimals turn the 10 kHz units into MHz: 9870 is shown as 98.70.
        ui->txtFrequency->setText(QString::number(fmFrequency / 100.0, 'f', 2));
        ui->txtFMMode->setText(QStringLiteral("FM%1").arg(fmBandIndex + 1));
        ui->txtHz->setText(QStringLiteral("MHz"));
        ui->txtST->setText(stMode ? QStringLiteral("ST") : QString());
        ui->txtLOC->setText(locMode ? QStringLiteral("LOC") : QString());
        // Without an RDS decoder the AF and TA labels are left untouched in FM mode.
        if (hasRDSDecoder()) {
            ui->labAF->setText(afEnable ? QStringLiteral("AF") : QString());
            ui->labTA->setText(taEnable ? QStringLiteral("TA") : QString());
        }
    } else {
        ui->txtFrequency->setText(QString::number(amFrequency));
        ui->txtFMMode->setText(QStringLiteral("AM%1").arg(amBandIndex + 1));
        ui->txtHz->setText(QStringLiteral("KHz"));
        ui->txtST->clear();
        ui->txtLOC->clear();
        ui->labAF->clear();
        ui->labTA->clear();
    }
}

// The frequency label alone, as a search or the slider moves.
void FMMainWindow::showFrequency(quint16 frequency)
{
    if (!ui)
        return;
    ui->txtFrequency->setText(fmMode ? QString::number(frequency / 100.0, 'f', 2) : QString::number(frequency));
}

void FMMainWindow::stampRDSTimes()
{
    // One reading for all three, so the AF, TA and PTY times start out equal.
    afCheckTime = taCheckTime = ptyCheckTime = GetTickCountMs();
}

void FMMainWindow::updateSlider()
{
    if (!ui)
        return;
    QZovSlider *slider = ui->sliderFrequency;
    // Changing the range can already move the value, so signals are blocked before either is set.
    // Otherwise on_sliderFrequency_valueChanged would run for a change the user did not make. The
    // earlier blocking state is put back at the end.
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

// Rich text, so that the unit can have its own font size beside the number.
QString FMMainWindow::presetText(quint16 frequency) const
{
    if (fmMode)
        return QStringLiteral("<p>%1 <span style='font-size:%2px;'>MHz</span></p>")
                .arg(QString::number(frequency / 100.0, 'f', 2))
                .arg(unitFontSize);
    return QStringLiteral("<p>%1 <span style='font-size:%2px;'>KHz</span></p>").arg(frequency).arg(unitFontSize);
}

// Fills the six preset labels from the current page and checks the one that matches the playing
// frequency. Page 1 shows the entries 6 to 11 of the station list. It tunes nothing.
void FMMainWindow::switchBandStation()
{
    if (!ui)
        return;
    // Painting is held back so that the six labels change together.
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
        // Only the first match counts, so a frequency stored twice on a page checks one label.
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
    // -1 means that no preset is checked; the previous and next slots then start from an end of
    // the page.
    curStationIndex = -1;
}

// Unchecks the old label first, so that at most one is checked and curStationIndex names it. An
// index out of range leaves none checked.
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
    // Set before the frequency is played, because onPlayRadioFrequency picks the band by it.
    fmMode = true;
    // A remembered frequency outside the band's present limits falls back to the minimum.
    if (fmFrequency < fmMin || fmFrequency > fmMax)
        fmFrequency = fmMin;
    onPlayRadioFrequency(fmFrequency, true);
    updateDisplay();
}

void FMMainWindow::onSwitchToAMBand()
{
    // Set first, as in onSwitchToFMBand, so that the AM branch does the tuning.
    fmMode = false;
    if (amFrequency < amMin || amFrequency > amMax)
        amFrequency = amMin;
    onPlayRadioFrequency(amFrequency, true);
    updateDisplay();
}

void FMMainWindow::on_btnLiti_clicked()
{
    // A press during a seek, search or scan only ends it; the stereo mode changes with the next
    // press.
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
    // As with the stereo button, the press that ends a running action does not toggle the mode.
    if (!adapter || poweredBand == 0 || stopSeekStationMode())
        return;
    locMode = !locMode;
    updateDisplay();
    adapter->onSetLocMode(locMode);
    storeValue(QStringLiteral("LocMode"), locMode);
}

void FMMainWindow::onTimer()
{
}

// --- step buttons and the slider ---------------------------------------------

void FMMainWindow::stepFrequency(int direction)
{
    if (!adapter)
        return;
    // The press that ends a running action makes no step; it only resets the RDS state.
    if (stopSeekStationMode()) {
        clearRDSSearchFlags();
        resetRDSDataInfo(true);
        updateRDSStatus();
        return;
    }
    clearCurrentFreqLabelState();
    if (fmMode) {
        // Held in a signed int, so that a step past either end can be compared with the limits
        // before it is narrowed to quint16.
        int value = int(fmFrequency) + direction * int(fmStep);
        // Area 1 jumps between its two FM ranges.
        if (radioArea == 1 && value > kArea1LowMax && value < kArea1HighMin) {
            // Going up, 7400 + 1 = 7401 falls in the gap and becomes 8750 with step 5. Going down,
            // 8750 - 5 = 8745 becomes 7400 with step 1.
            value = direction < 0 ? kArea1LowMax : kArea1HighMin;
            fmStep = direction < 0 ? 1 : 5;
        }
        // Steps wrap around: below the minimum goes on at the maximum, and the other way round.
        if (value < int(fmMin))
            value = fmMax;
        else if (value > int(fmMax))
            value = fmMin;
        onPlayRadioFrequency(quint16(value), true);
    } else {
        int value = int(amFrequency) + direction * int(amStep);
        if (value < int(amMin))
            value = amMax;
        else if (value > int(amMax))
            value = amMin;
        onPlayRadioFrequency(quint16(value), true);
    }
}

void FMMainWindow::on_btnPreStep_clicked()
{
    stepFrequency(-1);
}

void FMMainWindow::on_btnNextStep_clicked()
{
    stepFrequency(1);
}

void FMMainWindow::on_sliderFrequency_sliderPressed()
{
    stopSeekStationMode();
}

void FMMainWindow::on_sliderFrequency_valueChanged(int value)
{
    if (fmMode && inArea1Gap(radioArea, value))
        return;
    // While the slider moves only the label follows; the tuner is set once, on release.
    showFrequency(quint16(value));
}

void FMMainWindow::on_sliderFrequency_sliderReleased()
{
    if (!ui)
        return;
    const int value = ui->sliderFrequency->value();
    // A release inside the gap tunes nothing.
    if (fmMode && inArea1Gap(radioArea, value))
        return;
    onPlayRadioFrequency(quint16(value), true);
}

// --- band pages and presets ---------------------------------------------------

void FMMainWindow::on_btnBnd_clicked()
{
    // The window can still receive a band key while the search dialog's loop runs, and the band
    // must not change under the search.
    if (!adapter || searchDialogOpen())
        return;
    // A power-up still waiting from an earlier press is dropped, so that quick presses leave only
    // the last one pending.
    if (powerupTimerId) {
        killTimer(powerupTimerId);
        powerupTimerId = 0;
    }
    clearCurrentFreqLabelState();
    // Must come before the page changes: ending a seek plays its frequency and stores it under the
    // current page.
    stopSeekStationMode();
    clearRDSSearchFlags();
    resetRDSDataInfo(true);
    updateRDSStatus();
    stampRDSTimes();

    // A reference to the member, so the increment takes effect at once and onPlayRadioFrequency
    // below stores under the new page.
    int &page = fmMode ? fmBandIndex : amBandIndex;
    const QStringList &bandFreqs = fmMode ? fmBandFreqs : amBandFreqs;
    ++page;
    // FM has the pages 0 to 2 and AM the pages 0 and 1, which matches the 18 and 12 presets kept
    // by a search.
    if (page <= (fmMode ? 2 : 1)) {
        // A page with no remembered frequency leaves the tuner where it is; only the display and
        // the presets change.
        if (page < bandFreqs.size() && !bandFreqs.at(page).isEmpty())
            onPlayRadioFrequency(bandFreqs.at(page).toUShort(), true);
        updateDisplay();
        switchBandStation();
        storeValue(fmMode ? QStringLiteral("FMBandIndex") : QStringLiteral("AMBandIndex"), page);
        return;
    }

    // Past the last page: the other band, when the tuner has AM.
    if (adapter->isSupportAM())
        fmMode = !fmMode;
    else
        fmMode = true;
    // Both bands start again from their first page, also when a tuner without AM goes from FM3
    // back to FM1.
    fmBandIndex = 0;
    amBandIndex = 0;
    storeValue(QStringLiteral("FMMode"), fmMode);
    storeValue(QStringLiteral("AMBandIndex"), 0);
    storeValue(QStringLiteral("FMBandIndex"), 0);
    // Without an entry for the first page the band keeps its present frequency.
    if (fmMode)
        fmFrequency = fmBandFreqs.value(0, QString::number(fmFrequency)).toUShort();
    else
        amFrequency = amBandFreqs.value(0, QString::number(amFrequency)).toUShort();
    updateDisplay();

    // Only the power-up is requested here; the new frequency is not sent to the adapter in this
    // method.
    if (poweredBand != 0) {
        sendAudioRequest(ZOV_AUDIO_MUTE);
        setBottomPanelEnable(true);
        rdsCheckTimer.stop();
        // Started before the power-up request, so that it already covers the whole wait.
        powerupWatchdog.start();
        adapter->powerUp(fmMode ? FMAdapter::POWERUP_FM : FMAdapter::POWERUP_AM);
    } else {
        // No power-up has completed yet: power up the new band a little later.
        poweredBand = 0;
        rdsCheckTimer.stop();
        // The timer's id is kept so that another press within the 500 ms can cancel it.
        powerupTimerId = startTimer(500);
    }
}

void FMMainWindow::onClickStationLabel(bool checked)
{
    // The clicked state is ignored because checkStationLabel sets it: a click on the label already
    // checked leaves it checked.
    Q_UNUSED(checked)
    auto *station = qobject_cast<StationLabel *>(sender());
    if (!station)
        return;
    onPlayRadioFrequency(station->stationFrequncy(), true);
    checkStationLabel(station->getStationIndex());
}

// Stores the playing frequency in the pressed preset without tuning. The label, the list and the
// saved value change together, so the preset survives a page change.
void FMMainWindow::onLongPressStationLabel()
{
    auto *station = qobject_cast<StationLabel *>(sender());
    if (!station)
        return;
    QStringList &list = fmMode ? fmStations : amStations;
    // On FM2, which is page 1, the label with index 2 is entry 1 * 6 + 2 = 8.
    const int entry = (fmMode ? fmBandIndex : amBandIndex) * 6 + station->getStationIndex();
    const quint16 current = fmMode ? fmFrequency : amFrequency;
    if (entry >= 0 && entry < list.size()) {
        list[entry] = QString::number(current);
        station->setStationFrequency(current);
        station->setText(presetText(current));
        storeValue(fmMode ? QStringLiteral("FMStations") : QStringLiteral("AMStations"), list);
    }
    checkStationLabel(station->getStationIndex());
}

// Previous (-1) or next (1) preset of the page, wrapping within 0..5.
void FMMainWindow::onPreResultStation()
{
    if (searchDialogOpen())
        return;
    if (stopSeekStationMode())
        return;
    // With none checked (-1) or the first one checked (0), previous goes to label 5.
    const int index = curStationIndex <= 0 ? 5 : curStationIndex - 1;
    const QStringList &list = fmMode ? fmStations : amStations;
    const int entry = (fmMode ? fmBandIndex : amBandIndex) * 6 + index;
    if (entry < list.size())
        onPlayRadioFrequency(list.at(entry).toUShort(), true);
    checkStationLabel(index);
}

void FMMainWindow::onNextResultStation()
{
    if (searchDialogOpen())
        return;
    if (stopSeekStationMode())
        return;
    // With none checked or the last one checked, next goes to label 0.
    const int index = (curStationIndex < 0 || curStationIndex >= 5) ? 0 : curStationIndex + 1;
    const QStringList &list = fmMode ? fmStations : amStations;
    const int entry = (fmMode ? fmBandIndex : amBandIndex) * 6 + index;
    if (entry < list.size())
        onPlayRadioFrequency(list.at(entry).toUShort(), true);
    checkStationLabel(index);
}

// --- seek ---------------------------------------------------------------------

// A seek or search moves by at least 100 kHz on FM.
quint16 FMMainWindow::seekStep() const
{
    // Area 1's steps of 1 and 5 both become 10, while a tuning step of 20 stays 20.
    if (fmMode)
        return qMax<quint16>(fmStep, 10);
    // At least 1, so that a step of 0 cannot keep a search on the same frequency for ever.
    return qMax<quint16>(amStep, 1);
}

void FMMainWindow::onSearchPreStation(bool byUser)
{
    startSeek(-1, byUser);
}

void FMMainWindow::onSearchNextStation(bool byUser)
{
    startSeek(1, byUser);
}

// Starts a seek and returns at once. The tuner's reports then move it on through onSeekedStation,
// one frequency at a time, until a station is found, the band's edge is reached or
// stopSeekStationMode is called.
void FMMainWindow::startSeek(int direction, bool byUser)
{
    if (!adapter)
        return;
    if (byUser) {
        soughtPI = 0;
        rdsSearchFlags = 0;
        clearRDSSearchFlags();
        seekDirection = direction;
        // With a PTY selected or TA on, a running seek is ended here already. The test for a
        // second press below then finds nothing running, so the press starts a new seek instead of
        // only stopping the old one. PTY goes before TA when both are set.
        if (ptySelect != 0) {
            rdsSearchFlags |= RDS_PTY_SEEK;
            stopSeekStationMode();
        } else if (taEnable) {
            rdsSearchFlags |= RDS_TA_SEEK;
            stopSeekStationMode();
        }
    }
    // A second press ends a running seek.
    if (stopSeekStationMode())
        return;
    clearCurrentFreqLabelState();
    if (activity != 0)
        return;

    // Silent for the whole seek; stopSeekStationMode unmutes.
    adapter->onSetMute(true);
    // The direction is also the activity code of a seek. It has to be set before the search
    // starts, since reports are dropped while activity is neither 1 nor -1.
    activity = direction;
    seekDirection = direction;

    const int min = fmMode ? fmMin : amMin;
    const int max = fmMode ? fmMax : amMax;
    int start;
    if (fmMode) {
        resetRDSDataInfo(true);
        updateRDSStatus();
        start = fmFrequency;
        // From the 100 kHz grid, whatever the step (area 1 tunes by 10 kHz).
        const int r = start % 10;
        // Rounds against the direction, so that the step below lands on the nearest grid point
        // ahead. With a seek step of 10, 8753 goes up by way of 8750 to 8760, and down by way of
        // 8760 to 8750.
        if (r != 0)
            start += direction < 0 ? 10 - r : -r;
    } else {
        start = amFrequency;
        // AM rounds down to a multiple of the step: 1000 with step 9 becomes 999, and the first
        // frequency tried upwards is 1008.
        if (amStep > 0)
            start -= start % amStep;
    }
    start += direction * int(seekStep());
    // Only the start wraps at the band's edges.
    if (start > max)
        start = min;
    else if (start < min)
        start = max;
    // The start becomes the current frequency, so stopping the seek early plays it.
    if (fmMode)
        fmFrequency = quint16(start);
    else
        amFrequency = quint16(start);
    updateDisplay();
    adapter->onStartSearch(quint16(start), direction);
    updateSlider();
}

void FMMainWindow::onSeekedFMStation(quint16 frequency, bool finded, int quality)
{
    // Reports that arrive late, after the seek has ended or the band has changed, are dropped
    // here.
    Q_UNUSED(quality)
    if (poweredBand != FMAdapter::POWERUP_FM || !fmMode || (activity != 1 && activity != -1))
        return;
    stampRDSTimes();
    onSeekedStation(true, frequency, finded);
}

void FMMainWindow::onSeekedAMStation(quint16 frequency, bool finded, int quality)
{
    Q_UNUSED(quality)
    if (poweredBand != FMAdapter::POWERUP_AM || fmMode || (activity != 1 && activity != -1))
        return;
    onSeekedStation(false, frequency, finded);
}

// Handles one report of a seek: it ends the seek on a station or at the edge, otherwise it asks
// for the next frequency.
void FMMainWindow::onSeekedStation(bool fm, quint16 frequency, bool finded)
{
    // Reaching the marked debug frequency ends the seek, whether a station was found there or not.
    if (seekDebugFrequency != 0 && frequency == seekDebugFrequency) {
        stopSeekStationMode();
        showSeekDebugDlg();
        return;
    }
    quint16 &current = fm ? fmFrequency : amFrequency;
    if (finded) {
        // Stored first, because ending the seek plays the current frequency.
        current = frequency;
        stopSeekStationMode();   // unmutes and plays it
        return;
    }
    const int direction = activity;
    const int min = fm ? fmMin : amMin;
    const int max = fm ? fmMax : amMax;
    // The seek itself never wraps: it stops at the edge.
    if ((direction < 0 && frequency <= min) || (direction > 0 && frequency >= max)) {
        stopSeekStationMode();
        // Set after the seek is ended, which clears it.
        bandEdge = true;
        return;
    }
    bandEdge = false;
    // The last step is shortened to the limit, so the edge itself is still tried. With max 10800,
    // 10795 + 10 = 10805 becomes 10800, and the report for 10800 ends the seek.
    int next = int(frequency) + direction * int(seekStep());
    if (direction > 0 && next > max)
        next = max;
    else if (direction < 0 && next < min)
        next = min;
    current = quint16(next);
    updateDisplay();
    updateSlider();
    if (fm) {
        adapter->onSearchFMStation(current);
        resetRDSDataInfo(true);
        updateRDSStatus();
    } else {
        adapter->onSearchAMStation(current);
    }
}

// --- full-band search -----------------------------------------------------------

void FMMainWindow::onStartAMS()
{
    if (fmMode)
        onStartSearchFMStation();
    else
        onStartSearchAMStation();
}

void FMMainWindow::onStartSearchFMStation()
{
    runFullSearch();
}

void FMMainWindow::onStartSearchAMStation()
{
    runFullSearch();
}

// The search runs inside the busy dialog's modal loop: the tuner's steps,
// the watchdog and the dialog's close button are all handled there.
void FMMainWindow::runFullSearch()
{
    // The open dialog also keeps a second search from starting inside the first one's loop.
    if (!adapter || !loadingDlg || searchDialogOpen())
        return;
    // Comes before activity is set to 2, which this call would reset to 0.
    stopSeekStationMode();
    clearRDSSearchFlags();
    resetRDSDataInfo(true);
    updateRDSStatus();
    searchCancelled = false;
    activity = 2;
    searchResults.clear();
    const bool fm = fmMode;
    // Taken after a running seek has ended. The search moves only the label and the slider, and a
    // cancelled search returns to this frequency.
    searchReturnFrequency = fm ? fmFrequency : amFrequency;
    const quint16 min = fm ? fmMin : amMin;

    showFrequency(min);
    if (ui) {
        const bool blocked = ui->sliderFrequency->blockSignals(true);
        ui->sliderFrequency->setValue(min);
        ui->sliderFrequency->blockSignals(blocked);
    }
    adapter->onSetMute(true);
    // Allows 5 s for each step: onSearchedStation starts it again with each report.
    searchWatchdogTimer.start(5000);
    adapter->onStartSearch(min, 1);
    loadingDlg->setLoadingText(fm ? tr("Searching For FM Stations...") : tr("Searching For AM Stations..."));
    const int result = loadingDlg->showModel();
    // Closing the radio ends the search before the loop returns.
    if (searchCancelled)
        return;
    endFullSearch(result);
}

void FMMainWindow::endFullSearch(int result)
{
    // Runs after the dialog's loop, for a completed and for a cancelled search alike.
    adapter->onEndSearch();
    adapter->onSetMute(false);
    // Back to 0 before a frequency is played, so that the stopSeekStationMode inside finds no
    // search to end.
    activity = 0;
    searchWatchdogTimer.stop();
    if (result == QDialog::Accepted) {
        searchStationEnded();
    } else {
        // The results are not used, so the stored presets stay as they were.
        searchCancelled = true;
        onPlayRadioFrequency(searchReturnFrequency, false);
    }
}

// The busy dialog is a child of the window: hiding the window hides it too,
// while it is still open and its loop still runs.
bool FMMainWindow::searchDialogOpen() const
{
    // isHidden() tells of an explicit hide, so it stays false when the dialog only disappears
    // together with its window.
    return loadingDlg && !loadingDlg->isHidden();
}

void FMMainWindow::onSearchedFMStation(quint16 frequency, bool finded, int quality)
{
    // Accepts reports only during a full search on the powered band; those of a seek have their
    // own slots.
    if (poweredBand != FMAdapter::POWERUP_FM || !fmMode || activity != 2)
        return;
    onSearchedStation(true, frequency, finded, quality);
}

void FMMainWindow::onSearchedAMStation(quint16 frequency, bool finded, int quality)
{
    if (poweredBand != FMAdapter::POWERUP_AM || fmMode || activity != 2)
        return;
    onSearchedStation(false, frequency, finded, quality);
}

// Handles one report of the full search: it notes a station found, then asks for the next
// frequency, or closes the dialog at the top of the band.
void FMMainWindow::onSearchedStation(bool fm, quint16 frequency, bool finded, int quality)
{
    // Unlike in a seek, the debug dialog does not end the search.
    if (seekDebugFrequency != 0 && frequency == seekDebugFrequency)
        showSeekDebugDlg();
    searchWatchdogTimer.start(5000);
    if (finded)
        searchResults.append(qMakePair(int(frequency), quality));
    const int max = fm ? fmMax : amMax;
    int next = int(frequency) + int(seekStep());
    if (next > max) {
        // The maximum itself has been tried, so the search is complete. Accepting the dialog lets
        // runFullSearch go on to store the results. A step that only overshoots is cut to the
        // maximum and tried first.
        if (frequency >= max) {
            if (loadingDlg)
                loadingDlg->accept();
            return;
        }
        next = max;
    }
    // A cancelled search asks the tuner for no further frequency.
    if (searchCancelled)
        return;
    showFrequency(quint16(next));
    if (ui) {
        const bool blocked = ui->sliderFrequency->blockSignals(true);
        ui->sliderFrequency->setValue(next);
        ui->sliderFrequency->blockSignals(blocked);
    }
    if (fm)
        adapter->onSearchFMStation(quint16(next));
    else
        adapter->onSearchAMStation(quint16(next));
}

namespace {

// Best quality first. Strictly greater, as the sort needs an ordering in which equal items come
// before neither.
bool compareStationQuality(const QPair<int, int> &a, const QPair<int, int> &b)
{
    return a.second > b.second;
}

bool compareStationFrequency(const QPair<int, int> &a, const QPair<int, int> &b)
{
    return a.first < b.first;
}

} // namespace

// Keeps the best stations of a completed search as the band's presets, in
// frequency order. Stable sorts: equal qualities keep the order found.
void FMMainWindow::searchStationEnded()
{
    const bool fm = fmMode;
    // Three FM pages or two AM pages of six presets.
    const int limit = fm ? 18 : 12;
    QList<QPair<int, int>> kept = searchResults;
    // The sort by quality serves only the cut: of 25 FM stations the 7 weakest go. With no more
    // than the limit, all are kept whatever their quality.
    if (kept.size() > limit) {
        std::stable_sort(kept.begin(), kept.end(), compareStationQuality);
        kept = kept.mid(0, limit);
    }
    std::stable_sort(kept.begin(), kept.end(), compareStationFrequency);

    QStringList &stations = fm ? fmStations : amStations;
    QStringList &bandFreqs = fm ? fmBandFreqs : amBandFreqs;
    if (fm) {
        // The station list may be longer than the number found; onAPSTimeout uses this count to
        // end the scan after the last found station.
        fmCount = kept.size();
        fmBandFreqs.clear();
        resetFMStations();
        // Collects the whole list into one log line, written when the object goes out of scope at
        // the end of this block.
        QDebug line = qDebug();
        line << "Searched FMStations:" << fmCount;
        for (const auto &result : qAsConst(kept))
            line << QString::number(result.first) << result.second;
    } else {
        amCount = kept.size();
        amBandFreqs.clear();
        resetAMStations();
    }
    for (int i = 0; i < kept.size(); ++i) {
        const QString value = QString::number(kept.at(i).first);
        // Overwrites the entries left by the reset and appends only where the list is too short.
        if (i < stations.size())
            stations[i] = value;
        else
            stations << value;
        // The first station of each page becomes the page's remembered frequency: with 8 stations,
        // number 0 goes to page 0 and number 6 to page 1.
        if (i % 6 == 0)
            putAt(bandFreqs, i / 6, value);
    }

    if (fm)
        fmBandIndex = 0;
    else
        amBandIndex = 0;
    if (ui) {
        ui->txtFMMode->setText(fm ? QStringLiteral("FM1") : QStringLiteral("AM1"));
        ui->txtHz->setText(fm ? QStringLiteral("MHz") : QStringLiteral("KHz"));
    }
    const QString band = fm ? QStringLiteral("FM") : QStringLiteral("AM");
    // The band's name is the start of each key, giving for example FMStations and AMBandIndex.
    storeValue(band + QStringLiteral("Stations"), stations);
    storeValue(band + QStringLiteral("Count"), fm ? fmCount : amCount);
    storeValue(band + QStringLiteral("BandIndex"), 0);
    storeValue(band + QStringLiteral("BandFreqs"), bandFreqs);
    // A failed write is only logged; the new presets stay in use in memory.
    if (config && !config->flush(false))
        qCWarning(lcTunerix) << "cannot write" << config->fileName();

    if (!stations.isEmpty())
        onPlayRadioFrequency(stations.first().toUShort(), false);
    // After the playing, so that the labels are compared with the new frequency.
    switchBandStation();
    checkStationLabel(0);
    updateDisplay();
}

// --- preset scan ------------------------------------------------------------------

void FMMainWindow::onStartAPS()
{
    apsIndex = 0;
    stopSeekStationMode();
    clearRDSSearchFlags();
    resetRDSDataInfo(true);
    updateRDSStatus();
    const QStringList &list = fmMode ? fmStations : amStations;
    if (list.isEmpty())
        return;
    if (fmMode)
        fmBandIndex = 0;
    else
        amBandIndex = 0;
    updateDisplay();
    const quint16 first = list.first().toUShort();
    // An empty or zero first preset means there is nothing to scan.
    if (first == 0)
        return;
    if (ui)
        ui->labTPFlag->setText(QStringLiteral("APS"));
    switchBandStation();
    checkStationLabel(0);
    onPlayRadioFrequency(first, false);
    updateDisplay();
    // Set after the first preset is played, because playing ends a running action and sets
    // activity to 0.
    activity = -2;
    apsTimer.start();
}

void FMMainWindow::onAPSTimeout()
{
    // A timeout left over from a scan that has already ended does nothing.
    if (activity != -2) {
        apsTimer.stop();
        return;
    }
    const QStringList &list = fmMode ? fmStations : amStations;
    const int count = fmMode ? fmCount : amCount;
    int &page = fmMode ? fmBandIndex : amBandIndex;
    ++apsIndex;
    if (apsIndex < count && apsIndex < list.size()) {
        // The page changes every six presets: index 6 is label 0 of page 1.
        if (page != apsIndex / 6) {
            page = apsIndex / 6;
            switchBandStation();
        }
        checkStationLabel(apsIndex % 6);
        updateDisplay();
        onPlayRadioFrequency(list.at(apsIndex).toUShort(), false);
        // Playing the preset has ended the scan through stopSeekStationMode, which stops the timer
        // and clears activity, so both are set again for the next step.
        activity = -2;
        apsTimer.start();
        return;
    }
    // After the last preset the scan returns to the first one. Playing it leaves activity at 0,
    // and the timer is not started again.
    page = 0;
    apsIndex = 0;
    onPlayRadioFrequency(list.value(0).toUShort(), false);
    switchBandStation();
    checkStationLabel(0);
    updateDisplay();
}

// --- long presses of the bottom bar and the media keys ---------------------------

void FMMainWindow::startLongPressAction(int action)
{
    // Action 1 is previous, 2 is next and 3 is search. A new press replaces an action still
    // pending.
    longPressAction = action;
    longPressStart = GetTickCountMs();
    longPressTimer.start();
}

// The timer's expiry or the release, whichever comes first.
void FMMainWindow::onLongPressActionTimeout()
{
    const int action = longPressAction;
    longPressTimer.stop();
    // Whichever comes second, expiry or release, finds 0 here and does nothing. It is cleared
    // before the switch because a full search runs a nested event loop in which the release can
    // arrive.
    longPressAction = 0;
    if (action == 0 || activity == 2)
        return;
    const bool byTimer = sender() == &longPressTimer;
    // The time is compared as well, for a release that is handled before a timeout already due.
    const bool isLong = byTimer || GetTickCountMs() - longPressStart >= quint64(longPressTimer.interval());
    // With TA on or a PTY selected, a short press seeks too instead of changing the preset.
    const bool rdsSeek = fmMode && (taEnable || ptySelect != 0);
    switch (action) {
    case 1:
        if (rdsSeek || isLong)
            onSearchPreStation(true);
        else
            onPreResultStation();
        break;
    case 2:
        if (rdsSeek || isLong)
            onSearchNextStation(true);
        else
            onNextResultStation();
        break;
    case 3:
        // A long press searches the whole band. A short one starts or ends the preset scan, or
        // searches as well when the scan is disabled.
        if (isLong || !apsEnabled) {
            onStartAMS();
        } else if (activity == -2) {
            stopSeekStationMode();
        } else {
            stopSeekStationMode();
            onStartAPS();
        }
        break;
    default:
        break;
    }
}

// The press only arms the action; its length, known at the release or the timeout, decides what
// happens.
void FMMainWindow::on_btnSearch_pressed()
{
    startLongPressAction(3);
}

void FMMainWindow::on_btnSearch_released()
{
    onLongPressActionTimeout();
}

void FMMainWindow::on_btnPreStation_pressed()
{
    startLongPressAction(1);
}

void FMMainWindow::on_btnPreStation_released()
{
    onLongPressActionTimeout();
}

void FMMainWindow::on_btnNextStation_pressed()
{
    startLongPressAction(2);
}

void FMMainWindow::on_btnNextStation_released()
{
    onLongPressActionTimeout();
}

// Press and release decide; a click adds nothing.
void FMMainWindow::on_btnPreStation_clicked()
{
}

void FMMainWindow::on_btnNextStation_clicked()
{
}

// --- seek debug -------------------------------------------------------------------

void FMMainWindow::onSeekDebugTimeout()
{
    // Marks the frequency of the powered band. With no band powered nothing is marked, and 0 keeps
    // meaning that seek debugging is off.
    if (poweredBand == FMAdapter::POWERUP_FM)
        seekDebugFrequency = fmFrequency;
    else if (poweredBand == FMAdapter::POWERUP_AM)
        seekDebugFrequency = amFrequency;
    else
        return;
    ZovWindowManager::showAlertTips(QStringLiteral("Start Seek Debug Freq:%1").arg(seekDebugFrequency), 2000);
}

void FMMainWindow::showSeekDebugDlg()
{
    // Created on first use and kept; as a child of the window it is deleted with it.
    if (!seekDebugDlg) {
        seekDebugDlg = new TipsDialog(this);
        seekDebugDlg->resize(400, 280);
        seekDebugDlg->setHideOnClickOutside(true);
    }
    seekDebugDlg->setTips(adapter ? adapter->getSeekDebugString() : QString());
    seekDebugDlg->setVisible(true);
    seekDebugDlg->raise();
}
// Not counted as a user's seek, so the RDS search flags and the sought PI are kept.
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
    const bool powered = poweredBand != 0;
    switch (event->key()) {
    case Qt::Key_Launch0:   // band
        // With the window hidden or no band powered, the key only shows the window.
        if (isVisible() && powered)
            on_btnBnd_clicked();
        else
            show();
        break;
    case Qt::Key_Launch1:   // search
        if (isVisible() && powered)
            onStartAMS();
        else
            show();
        break;
    case Qt::Key_MediaPrevious:
        // Repeats are ignored: each would start the long-press timer anew, and a held key would
        // never count as long.
        if (powered && !event->isAutoRepeat())
            startLongPressAction(1);
        break;
    case Qt::Key_MediaNext:
        if (powered && !event->isAutoRepeat())
            startLongPressAction(2);
        break;
    case Qt::Key_MediaTogglePlayPause:
        if (!powered)
            break;
        // The key works as a toggle: it leaves a running radio, or brings it up and unmutes it.
        if (getAppRunningState() != NotRunning) {
            back();
        } else {
            onSwitchToModeApp();
            sendAudioRequest(ZOV_AUDIO_UNMUTE);
            sendLauncherNotify(1);
        }
        break;
    default:
        break;
    }
}

void FMMainWindow::keyReleaseEvent(QKeyEvent *event)
{
    ZovMainWindow::keyReleaseEvent(event);
    const int key = event->key();
    // Rewind and forward have no action on the press; they seek on release, however long they were
    // held.
    if (key != Qt::Key_MediaPrevious && key != Qt::Key_MediaNext && key != Qt::Key_AudioRewind
        && key != Qt::Key_AudioForward)
        return;
    // The release of a repeated press is no release of the key.
    if (poweredBand == 0 || event->isAutoRepeat())
        return;
    // A key release while the radio is not running starts it first and then still carries out the
    // key's action.
    if (getAppRunningState() == NotRunning) {
        onSwitchToModeApp();
        sendAudioRequest(ZOV_AUDIO_UNMUTE);
        sendLauncherNotify(1);
    }
    if (!adapter)
        return;
    const bool rdsSeek = fmMode && (taEnable || ptySelect != 0);
    switch (key) {
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaNext:
        if (rdsSeek) {
            // The press's pending action is spent by the seek.
            longPressTimer.stop();
            longPressAction = 0;
            if (key == Qt::Key_MediaPrevious)
                onSearchPreStation(true);
            else
                onSearchNextStation(true);
        } else {
            // If the timer has already run the long action, nothing is pending and the release
            // does nothing.
            onLongPressActionTimeout();
        }
        break;
    case Qt::Key_AudioRewind:
        onSearchPreStation(true);
        break;
    case Qt::Key_AudioForward:
        onSearchNextStation(true);
        break;
    default:
        break;
    }
}

// Holding the frequency for 5 s marks it as the seek-debug frequency; a press
// while one is set clears it.
void FMMainWindow::mousePressEvent(QMouseEvent *event)
{
    ZovMainWindow::mousePressEvent(event);
    if (!seekDebugEnabled || !ui)
        return;
    QLabel *label = ui->txtFrequency;
    // The press comes in window coordinates, so it is mapped into the label before the test.
    if (!label->rect().contains(label->mapFrom(this, event->pos())))
        return;
    // Taken here: passed on, the press would close the tip it shows.
    event->accept();
    if (seekDebugFrequency != 0) {
        ZovWindowManager::showAlertTips(QStringLiteral("Stop Seek Debug Freq:%1").arg(seekDebugFrequency), 2000);
        seekDebugFrequency = 0;
        return;
    }
    // Only a hold that lasts until the timer expires marks the frequency; an earlier release stops
    // it.
    seekDebugTimer.start();
}

void FMMainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    ZovMainWindow::mouseReleaseEvent(event);
    seekDebugTimer.stop();
}
