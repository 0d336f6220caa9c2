// RDS in the radio window: the decoded data and their display, the check
// timer that follows alternative frequencies and runs the TA, PTY and PI
// seeks, and the side panel's switches.

#include "FMMainWindow.h"

#include "QZovSlider.h"
#include "RDSSettingDlg.h"
#include "SystemHelpers.h"
#include "TunerixLogging.h"
#include "Ui_FMMainWindow.h"
#include "ZovWindowManager.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace {

// Milliseconds without a group before the RDS data count as stale. The periods below are minimum
// gaps between checks, so the real gap is rounded up to the next timer tick.
constexpr quint64 kRdsValidTimeout = 5000;
constexpr quint64 kAfCheckPeriod = 1500;
constexpr quint64 kTaCheckPeriod = 3000;
constexpr quint64 kPtyCheckPeriod = 3000;
constexpr quint64 kPiSeekAfter = 60000;
constexpr int kAlarmPty = 31;
// In RDS, types 30 and 31 are the alarm test and the alarm, so they are not offered as a type to
// seek.
constexpr int kLastSelectablePty = 29;

// The object name picks the label's rule in the window's style sheet.
void renameLabel(QLabel *label, const char *name)
{
    // The display is refreshed often, and repolishing an unchanged label would be wasted work.
    if (label->objectName() == QLatin1String(name))
        return;
    label->setObjectName(QLatin1String(name));
    // Style sheet rules that match on the object name are not applied again by a rename alone;
    // without this pair the label would keep its old look.
    label->style()->unpolish(label);
    label->style()->polish(label);
}

} // namespace

void FMMainWindow::clearRDSSearchFlags()
{
    // Clears only the flags; a seek already running in the tuner has to be ended with
    // stopSeekStationMode().
    rdsSearchFlags = 0;
}

void FMMainWindow::resetRDSDataInfo(bool clearAF)
{
    if (!hasRDSDecoder())
        return;
    // The copy has to be taken before the reset, as the AF list may be put back from it below.
    const RDS::Data previous = rds;
    RDS::reset(rds, fmFrequency, GetTickCountMs());
    // The flags must be up to date before this call, since they choose the text: a caller ending a
    // seek clears its flag first, or the seek text would come back.
    if (rdsSearchFlags & RDS_PI_SEEK)
        RDS::setDisplay(rds, "PI SEEK");
    else if (rdsSearchFlags & RDS_PTY_SEEK)
        RDS::setDisplay(rds, "PTY SEEK");
    else if (rdsSearchFlags & RDS_TA_SEEK)
        RDS::setDisplay(rds, "TA SEEK");
    // A failed PI seek ends by returning to the AF base, so list, count and base are kept together
    // while it runs, even if the caller asked to clear them.
    if ((rdsSearchFlags & RDS_PI_SEEK) || !clearAF) {
        std::copy(std::begin(previous.afList), std::end(previous.afList), std::begin(rds.afList));
        rds.afCount = previous.afCount;
        rds.afBaseFrequency = previous.afBaseFrequency;
    }
}

void FMMainWindow::onRDSDataRecvice(uint blocka, uint blockb, uint blockc, uint blockd)
{
    if (!hasRDSDecoder() || activity == 2 || activity == -2)
        return;
    const quint64 now = GetTickCountMs();
    const RDS::GroupResult result = RDS::decodeGroup(rds, blocka, blockb, blockc, blockd, now);
    if (result.dropped)
        return;
    // Restarts the TA period when the flags change to anything but both set, so a seek cannot
    // begin until 3 s after a station drops them.
    if (result.taTpChanged && !(rds.ta && rds.tp))
        taCheckTime = now;
    if (!result.afAdded.isEmpty()) {
        QDebug line = qDebug().noquote();
        line << "Get AFList:";
        for (quint8 code : result.afAdded)
            line << QString::number(RDS::frequencyOfCode(code));
        line << int(rds.afCount);
    }
    if (result.clock.isValid()) {
        const QDateTime &t = result.clock;
        qDebug() << "RDS Timer:" << t.date().year() << t.date().month() << t.date().day() << t.time().hour()
                 << t.time().minute();
    }
    if (result.displayChanged)
        updateRDSStatus();
}

void FMMainWindow::updateRDSStatus()
{
    if (!ui || !hasRDSDecoder())
        return;
    // The preset scan blinks "APS" in the same label.
    if (activity != -2)
        ui->labTPFlag->setText(rds.valid && (rds.ta || rds.tp) ? QStringLiteral("TP") : QString());

    QString name;
    bool alarm = false;
    // The order is the priority: an alarm beats traffic, and traffic beats the station name. The
    // alarm shows even with TA off, while "Traffic" needs the switch and both flags.
    if (rds.valid && rds.pty == kAlarmPty) {
        name = QStringLiteral("Alarm");
        alarm = true;
    } else if (rds.valid && taEnable && rds.ta && rds.tp) {
        name = QStringLiteral("Traffic");
    } else {
        // This text is also where setDisplay() puts messages such as "PI SEEK" or "NO PTY", so
        // they show only when neither alarm nor traffic does.
        name = RDS::displayText(rds);
    }
    if (name.isEmpty()) {
        ui->txtRDSName->hide();
        ui->txtRDSName->setStyleSheet(QString());
        renameLabel(ui->txtFrequency, "txtFrequency");
    } else {
        ui->txtRDSName->setStyleSheet(alarm ? QStringLiteral("color:#F00") : QString());
        renameLabel(ui->txtFrequency, "txtFrequency2");
        ui->txtRDSName->setText(name);
        ui->txtRDSName->show();
    }

    QString pty;
    if (fmMode && rds.valid && rds.pty != kAlarmPty) {
        // The chosen type wins over the received one: with 10 chosen and 4 received, the name of
        // 10 is shown. With nothing to show, pty stays empty and the label is hidden.
        if (ptySelect != 0)
            pty = RDS::ptyDisplayName(ptySelect).trimmed();
        else if (rds.pty != 0)
            pty = RDS::ptyDisplayName(rds.pty).trimmed();
    }
    ui->txtPTYName->setText(pty);
    ui->txtPTYName->setVisible(!pty.isEmpty());
}

// A seek that is no user action, in the direction of the last one.
void FMMainWindow::seekOnForRDS()
{
    startSeek(seekDirection < 0 ? -1 : 1, false);
}

// Back to the frequency the AF list belongs to.
void FMMainWindow::tuneToAFBase()
{
    if (!adapter)
        return;
    const quint16 base = rds.afBaseFrequency;
    fmFrequency = base;
    // Codes lie on a 100 kHz grid. A base of 9840 can match its code, but 9835 (98.35 MHz) matches
    // none and must be tuned by frequency. Code 0 marks an empty list.
    if (base == RDS::frequencyOfCode(rds.afList[0]) && rds.afList[0] != 0)
        adapter->onSetRDSFreq(rds.afList[0]);
    else
        adapter->onSetFMFrequency(base);
    showFrequency(fmFrequency);
}

void FMMainWindow::onRDSCheckTimer()
{
    if (!hasRDSDecoder() || poweredBand != FMAdapter::POWERUP_FM || !fmMode || activity == 2 || activity == -2)
        return;
    const quint64 now = GetTickCountMs();

    // Only the valid mark is dropped. The PI and the time of the last group stay, because the AF
    // search still needs them to know what to look for and how long it has been silent.
    if (rds.valid && now - rds.lastGroupTime > kRdsValidTimeout) {
        rds.valid = false;
        updateRDSStatus();
    }

    if (afEnable && ui) {
        // Steady "AF" means valid data, at least one alternative and no AF search under way;
        // otherwise the text toggles on each tick.
        const bool blink = !rds.valid || rds.afCount < 2 || (rdsSearchFlags & (RDS_AF_CHECK | RDS_AF_SWITCHED));
        if (blink && ui->labAF->text() == QLatin1String("AF"))
            ui->labAF->clear();
        else
            ui->labAF->setText(QStringLiteral("AF"));
    }

    // PTY goes before TA and TA before AF. A step that returns true ends the tick, so two of them
    // do not steer the tuner in the same tick; one that is not due returns false and lets the next
    // run.
    if (ptySelect != 0 && ptySeekStep(now))
        return;
    if (taEnable && taSeekStep(now))
        return;
    if (afEnable)
        afCheckStep(now);
}

// True when the tick ends here.
bool FMMainWindow::ptySeekStep(quint64 now)
{
    if (now - ptyCheckTime < kPtyCheckPeriod)
        return false;
    if (ptySelect > kLastSelectablePty || ptySelect < 0) {
        ptySelect = 0;
        storeValue(QStringLiteral("PTYSelect"), ptySelect);
        updateRDSStatus();
        return true;
    }
    ptyCheckTime = now;
    // An alarm ends the seek just like a match, so the tuner stays on the alarm station. Returning
    // false lets the TA and AF checks run on it.
    if (rds.pty == ptySelect || rds.pty == kAlarmPty) {
        rdsSearchFlags &= ~RDS_PTY_SEEK;
        return false;
    }
    if (!(rdsSearchFlags & RDS_PTY_SEEK)) {
        if (!(rdsSearchFlags & RDS_PI_SEEK)) {
            stopSeekStationMode();
            // Starting at the bottom lets the hops cover the whole band before bandEdge ends the
            // search.
            fmFrequency = fmMin;
            rdsSearchFlags = RDS_PTY_SEEK;
            // Set back by a full period so the first hop starts at the next tick and not 3 s
            // later.
            ptyCheckTime = now - kPtyCheckPeriod;
            resetRDSDataInfo(true);
            updateRDSStatus();
        }
        return true;
    }
    if (bandEdge) {
        // Nothing of that type on the band: back to where the user was.
        rdsSearchFlags &= ~RDS_PTY_SEEK;
        ptySelect = 0;
        storeValue(QStringLiteral("PTYSelect"), ptySelect);
        stopSeekStationMode();
        onPlayRadioFrequency(rdsReturnFrequency ? rdsReturnFrequency : fmFrequency, false);
        RDS::setDisplay(rds, "NO PTY");
        updateRDSStatus();
        return true;
    }
    // A nonzero activity means the last hop is still under way, so this check just waits.
    if (activity == 0)
        seekOnForRDS();
    return true;
}

bool FMMainWindow::taSeekStep(quint64 now)
{
    if (now - taCheckTime < kTaCheckPeriod)
        return false;
    taCheckTime = now;
    // Either flag is enough to stay on a station here, though the "Traffic" text needs both.
    if (rds.ta || rds.tp || rds.pty == kAlarmPty) {
        rdsSearchFlags &= ~RDS_TA_SEEK;
        updateRDSStatus();
        return false;
    }
    // Unlike the PTY seek, this one does not give up at the band edge but seeks on until a station
    // qualifies or TA is switched off.
    if (rdsSearchFlags & RDS_TA_SEEK) {
        if (activity == 0 || bandEdge)
            seekOnForRDS();
        return true;
    }
    // A PI seek is not interrupted; false hands the tick to the AF step, which drives that seek.
    if (rdsSearchFlags & RDS_PI_SEEK)
        return false;
    stopSeekStationMode();
    rdsSearchFlags = RDS_TA_SEEK;
    resetRDSDataInfo(true);
    taCheckTime = now - kTaCheckPeriod;
    updateRDSStatus();
    return true;
}

// Works as a state machine with at most one state per check: trying the list, judging a switch,
// seeking the PI, and otherwise watching the current station. Each state judges what an earlier
// check tuned, which gives the tuner at least 1.5 s to receive a PI.
void FMMainWindow::afCheckStep(quint64 now)
{
    if (now - afCheckTime < kAfCheckPeriod)
        return;
    afCheckTime = now;
    if (rds.afCount == 0)
        rdsSearchFlags &= ~(RDS_AF_CHECK | RDS_AF_SWITCHED);

    if (rdsSearchFlags & RDS_AF_CHECK) {
        if (rds.valid && rds.pi == soughtPI) {
            // The AF just tried carries the programme: it becomes the station.
            const bool own = rds.afIndex <= 1;
            // afIndex was raised after tuning, so the entry on air is one below it: afList[1] is
            // tuned, afIndex becomes 2, and a match swaps entry 1 into the base.
            RDS::swapIntoBase(rds, rds.afIndex - 1);
            rdsSearchFlags &= ~RDS_AF_CHECK;
            rds.afIndex = 1;
            fmFrequency = rds.afBaseFrequency;
            // The sort may have left the tuner on the code next to an off-grid station.
            if (own && fmFrequency != RDS::frequencyOfCode(rds.afList[0]))
                adapter->onSetFMFrequency(fmFrequency);
            showFrequency(fmFrequency);
            updateRDSStatus();
        } else if (rds.afIndex < rds.afCount) {
            // With afCount 3, afIndex 1 tunes afList[1], 2 tunes afList[2], and 3 ends the round.
            const quint8 code = rds.afList[rds.afIndex];
            adapter->onSetRDSFreq(code);
            showFrequency(RDS::frequencyOfCode(code));
            ++rds.afIndex;
        } else {
            rdsSearchFlags &= ~RDS_AF_CHECK;
            rds.afIndex = 1;
            // A band-wide seek is costly, so it needs a known PI and over 60 s without a group.
            // After 20 s of silence, for example, the tuner just returns to the base and the
            // failures are counted afresh.
            if ((rds.pi != 0 || soughtPI != 0) && now - rds.lastGroupTime > kPiSeekAfter) {
                if (soughtPI == 0)
                    soughtPI = quint16(rds.pi);
                fmFrequency = fmMin;
                rdsSearchFlags |= RDS_PI_SEEK;
                resetRDSDataInfo(false);
                updateRDSStatus();
            } else {
                rds.noSignalCount = 0;
                tuneToAFBase();
            }
        }
        updateSlider();
        return;
    }

    if (rdsSearchFlags & RDS_AF_SWITCHED) {
        rdsSearchFlags &= ~RDS_AF_SWITCHED;
        // One check decides: the alternative must have sent valid data with the sought PI by now,
        // or the switch is undone.
        if (rds.valid && rds.pi == soughtPI) {
            RDS::swapIntoBase(rds, rds.afIndex - 1);
            fmFrequency = rds.afBaseFrequency;
            showFrequency(fmFrequency);
            updateRDSStatus();
        } else if (rds.afCount > 0) {
            // Another programme, or none: undo the switch.
            tuneToAFBase();
            updateSlider();
        }
        return;
    }

    if (rdsSearchFlags & RDS_PI_SEEK) {
        if (rds.valid && (rds.pty == kAlarmPty || rds.pi == soughtPI)) {
            rdsSearchFlags &= ~RDS_PI_SEEK;
            // The PI flag is already cleared, so the old AF list is really dropped and the station
            // found starts its own.
            resetRDSDataInfo(true);
            updateRDSStatus();
        } else if (bandEdge) {
            // The programme is nowhere on the band: back to where it was.
            rdsSearchFlags &= ~RDS_PI_SEEK;
            rds.afIndex = 1;
            stopSeekStationMode();
            // Called with false because the flag is gone by now and tuneToAFBase() still needs the
            // list and base.
            resetRDSDataInfo(false);
            tuneToAFBase();
            updateSlider();
            RDS::setDisplay(rds, rds.psName.toLatin1());
            updateRDSStatus();
        } else if (activity == 0) {
            seekOnForRDS();
        }
        return;
    }

    // The first entry is the station itself, so fewer than two leave no alternative. With TA on, a
    // station without TA and TP is left to the TA seek.
    if (rds.afCount < 2 || (taEnable && !rds.ta && !rds.tp))
        return;
    // AF codes name 87.60 to 107.90 MHz only: no following from elsewhere.
    if (rds.afBaseFrequency < RDS::kAFMinFrequency || rds.afBaseFrequency > RDS::kAFMaxFrequency)
        return;
    if (!rds.valid) {
        bool usable = false, stereo = false;
        // A failed call counts as no signal, just like an unusable station.
        if (adapter->onGetStationStates(usable, stereo) && usable)
            rds.noSignalCount = 0;
        else if (rds.noSignalCount < 255)
            ++rds.noSignalCount;
        // The third failure in a row starts the search, about 3 s after the first, so a short
        // dropout does not cause a retune.
        if (rds.noSignalCount > 2) {
            if (soughtPI == 0)
                soughtPI = quint16(rds.pi);
            rdsSearchFlags |= RDS_AF_CHECK;
            const quint8 before = rds.afList[0];
            if (adapter->onSortAFList(rds.afList, rds.afCount)) {
                // A changed first entry means the sort preferred another frequency, which becomes
                // the base; otherwise the old base stands, even between two codes.
                if (rds.afList[0] != before)
                    rds.afBaseFrequency = RDS::frequencyOfCode(rds.afList[0]);
                else if (rds.afBaseFrequency != RDS::frequencyOfCode(before))
                    adapter->onSetFMFrequency(rds.afBaseFrequency);   // the sort ends on the code
                fmFrequency = rds.afBaseFrequency;
                showFrequency(fmFrequency);
                updateSlider();
            }
            rds.afIndex = 1;
            return;
        }
    }
    // Here afIndex counts from 1 and skips the station's own entry: with afCount 4 it runs 2, 3, 4
    // and then 2 again, one candidate per check.
    rds.afIndex = rds.afIndex < rds.afCount ? rds.afIndex + 1 : 2;
    const quint8 code = rds.afList[rds.afIndex - 1];
    if (adapter->onIsBetterRDSStation(code)) {
        // Kept or undone at the next check, by the PI the AF sends.
        rds.valid = false;
        clearCurrentFreqLabelState();
        // afBaseFrequency is left alone until the PI is confirmed, so tuneToAFBase() can still
        // undo the switch.
        fmFrequency = RDS::frequencyOfCode(code);
        showFrequency(fmFrequency);
        updateSlider();
        rdsSearchFlags |= RDS_AF_SWITCHED;
        // rds.pi still holds the old programme's PI here, as only the valid mark was cleared.
        if (soughtPI == 0)
            soughtPI = quint16(rds.pi);
    }
}

void FMMainWindow::onBtnAFEnableClicked(bool checked)
{
    Q_UNUSED(checked)
    if (!adapter)
        return;
    afEnable = !afEnable;
    adapter->onSetAFEnable(afEnable);
    afCheckTime = GetTickCountMs();
    const int following = RDS_AF_CHECK | RDS_AF_SWITCHED | RDS_PI_SEEK;
    // Switching off in the middle of a search may leave the tuner on an unconfirmed frequency, so
    // it goes back to the base. Only a PI seek has a running seek to stop first.
    if (!afEnable && (rdsSearchFlags & following)) {
        if (rdsSearchFlags & RDS_PI_SEEK)
            stopSeekStationMode();
        rdsSearchFlags &= ~following;
        if (rds.afCount > 0) {
            tuneToAFBase();
            updateSlider();
            RDS::setDisplay(rds, rds.psName.toLatin1());
        }
    }
    updateDisplay();
    updateRDSStatus();
    storeValue(QStringLiteral("AFEnable"), afEnable);
}

void FMMainWindow::onBtnTAEnableClicked(bool checked)
{
    Q_UNUSED(checked)
    if (!adapter)
        return;
    taEnable = !taEnable;
    adapter->onSetTAEnable(taEnable);
    // Switched on, the first check comes after 1000 ms.
    taCheckTime = GetTickCountMs() - (taEnable ? kTaCheckPeriod - 1000 : 0);
    // The user did not choose the station a TA seek has reached, so the tuner returns to the
    // remembered frequency.
    if (!taEnable && (rdsSearchFlags & RDS_TA_SEEK)) {
        rdsSearchFlags &= ~RDS_TA_SEEK;
        stopSeekStationMode();
        resetRDSDataInfo(true);
        onPlayRadioFrequency(rdsReturnFrequency ? rdsReturnFrequency : fmFrequency, false);
    }
    updateDisplay();
    updateRDSStatus();
    storeValue(QStringLiteral("TAEnable"), taEnable);
}

void FMMainWindow::onBtnPTYClicked(bool checked)
{
    Q_UNUSED(checked)
    if (!rdsSettingDlg) {
        // Created on first use and again if the window manager has deleted it, since the QPointer
        // is then null. Connecting inside this block keeps one click from being delivered twice.
        rdsSettingDlg = new RDSSettingDlg(ZovWindowManager::instance());
        connect(rdsSettingDlg, &RDSSettingDlg::ptySelected, this, &FMMainWindow::onPTYSelected);
    }
    rdsSettingDlg->show();
    rdsSettingDlg->setSelectIndex(ptySelect);
}

void FMMainWindow::onPTYSelected(int index)
{
    ptySelect = index;
    if (index != 0) {
        // Checked at the next tick.
        ptyCheckTime = GetTickCountMs() - kPtyCheckPeriod;
        // Cleared before the reset so that no text of an abandoned seek is shown.
        clearRDSSearchFlags();
        stopSeekStationMode();
        resetRDSDataInfo(true);
        updateRDSStatus();
    } else if (rdsSearchFlags & RDS_PTY_SEEK) {
        // Choosing "none" during a seek gives it up and returns to the earlier station; without a
        // seek only the labels change.
        rdsSearchFlags &= ~RDS_PTY_SEEK;
        stopSeekStationMode();
        resetRDSDataInfo(true);
        updateRDSStatus();
        onPlayRadioFrequency(rdsReturnFrequency ? rdsReturnFrequency : fmFrequency, false);
    } else {
        updateRDSStatus();
    }
    storeValue(QStringLiteral("PTYSelect"), ptySelect);
}
