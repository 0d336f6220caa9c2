/*
 * Declares the single window object whose fields the band, seek and RDS code share. Incoming RDS
 * groups are decoded into rds, and a periodic check reads that data together with rdsSearchFlags,
 * activity and bandEdge to choose the next seek or retune through adapter. A seek spans several
 * ticks: the check starts it, returns, and judges the outcome on a later tick. Code that resets
 * the RDS data must set fmFrequency beforehand, because the reset starts from it.
 */
#pragma once

#include "FMAdapter.h"
#include "RDSDecoder.h"
#include "ZovMainWindow.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QTimer>

class LoadingDlg;
class RDSSettingDlg;
class QPushButton;
class QWidget;
class StationLabel;
class TipsDialog;
class Ui_FMMainWindow;
class ZovIniConfig;

// The radio window (app 6): owns the tuner adapter's use, the user's radio
// settings "Tunerix.config", the station presets and the radio's screen.
// FM frequencies are in 10 kHz units, AM in kHz.
class FMMainWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    FMMainWindow();
    ~FMMainWindow() override;

    void retranslateUi() override;
    void zovAppNotify(ZovEvent *event) override;
    bool isModeApp() override { return true; }
    void onVisibleChange(bool visible) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

    // Resetting the presets to the area's defaults (and the factory lists).
    void resetFMStations();
    void resetAMStations();
    void setBottomPanelEnable(bool enable);

public slots:
    void onLoadUiSkin() override;
    void onRecvProtocol(const QByteArray &recvBytes) override;
    void onHomeEvent() override;
    void onBackEvent() override;
    void onStartSearchAMStation();
    void onStartSearchFMStation();
    void onSearchedAMStation(quint16 frequency, bool finded, int quality);
    void onSearchedFMStation(quint16 frequency, bool finded, int quality);
    void onSeekedAMStation(quint16 frequency, bool finded, int quality);
    void onSeekedFMStation(quint16 frequency, bool finded, int quality);
    void onPowerupInited(int type);
    void onTimer();
    void onSwitchToAMBand();
    void onSwitchToFMBand();
    void onPlayRadioFrequency(quint16 frequency, bool byUser);
    void onPlayRadioFrequency(quint16 frequency);
    void onSaveConfig();
    void onReadConfig();
    void onRDSDataRecvice(uint blocka, uint blockb, uint blockc, uint blockd);
    // Guard for the RDS methods: the group handler, the reset, the display update and the check
    // timer all return at once when it is false.
    bool hasRDSDecoder();
    void onSeekDebugTimeout();
    void onRestartPowerup();
    void on_btnLiti_clicked();
    void on_btnBnd_clicked();
    void onStartAMS();
    void on_btnSearch_pressed();
    void on_btnSearch_released();
    void on_btnPreStep_clicked();
    void on_btnNextStep_clicked();
    void onClickStationLabel(bool checked);
    void onLongPressStationLabel();
    void on_btnLoc_clicked();
    void on_btnEq_clicked();
    void on_btnPreStation_clicked();
    void on_btnNextStation_clicked();
    void on_btnPreStation_pressed();
    void on_btnPreStation_released();
    void on_btnNextStation_pressed();
    void on_btnNextStation_released();
    void onPreResultStation();
    void onNextResultStation();
    void onSearchPreStation(bool byUser);
    void onSearchPreStation();
    void onSearchNextStation(bool byUser);
    void onSearchNextStation();
    // The checked argument is ignored here and in the TA handler; each flips its own member, so
    // the member decides and not the button's state.
    void onBtnAFEnableClicked(bool checked);
    void onBtnTAEnableClicked(bool checked);
    void onBtnPTYClicked(bool checked);
    void onRDSCheckTimer();
    // Index 0 means no programme type is wanted; another value starts a search for that type at
    // the next RDS tick.
    void onPTYSelected(int index);
    void onGetFMStatusTimer();
    void onLongPressActionTimeout();
    void onStartAPS();
    void onAPSTimeout();
    void on_sliderFrequency_valueChanged(int value);
    void on_sliderFrequency_sliderReleased();
    void on_sliderFrequency_sliderPressed();

protected:
    void timerEvent(QTimerEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // RDS search flags.
    enum {
        // The alternative frequencies are being tried one code per check, after the signal failed
        // three checks in a row.
        RDS_AF_CHECK = 0x01,
        // The whole list failed and no group came for over 60 s, so the band is searched for
        // soughtPI.
        RDS_PI_SEEK = 0x02,
        RDS_TA_SEEK = 0x04,
        RDS_PTY_SEEK = 0x08,
        // A better alternative is tuned but not yet confirmed; the next AF check compares its PI
        // with soughtPI and keeps or undoes it.
        RDS_AF_SWITCHED = 0x10,
    };

    void powerUpNow();
    void onPowerupNotAnswered();
    bool stopSeekStationMode();
    void updateDisplay();
    void updateStereoIcon();
    void checkStationStatus();
    void updateSlider();
    void switchBandStation();
    void clearCurrentFreqLabelState();
    void checkStationLabel(int index);
    // With clearAF false the AF list and its base frequency survive; during a PI seek they survive
    // either way.
    void resetRDSDataInfo(bool clearAF);
    void clearRDSSearchFlags();
    void sendLauncherNotify(int playState);
    void sendAudioRequest(quint64 request);
    void updateRDSStatus();
    void seekOnForRDS();
    void tuneToAFBase();
    // The AF step returns nothing because it is the last in the tick; the PTY and TA steps return
    // true to keep the later ones from running.
    void afCheckStep(quint64 now);
    bool ptySeekStep(quint64 now);
    bool taSeekStep(quint64 now);
    void stampRDSTimes();
    void showFrequency(quint16 frequency);
    quint16 seekStep() const;
    void startSeek(int direction, bool byUser);
    void onSeekedStation(bool fm, quint16 frequency, bool finded);
    void runFullSearch();
    void endFullSearch(int result);
    bool searchDialogOpen() const;
    void onSearchedStation(bool fm, quint16 frequency, bool finded, int quality);
    void searchStationEnded();
    void startLongPressAction(int action);
    void stepFrequency(int direction);
    void showSeekDebugDlg();
    QString frequencyText() const;
    QString presetText(quint16 frequency) const;
    void storeValue(const QString &key, const QVariant &value);
    void readBandLimits();
    void buildRDSPanel();
    void applySizes();

    Ui_FMMainWindow *ui = nullptr;
    ZovIniConfig *config = nullptr;
    FMAdapter *adapter = nullptr;
    LoadingDlg *loadingDlg = nullptr;
    QWidget *widgetRDS = nullptr;
    QPushButton *btnAF = nullptr;
    QPushButton *btnTA = nullptr;
    QPushButton *btnPTY = nullptr;
    QList<StationLabel *> stationLabels;

    bool fmMode = true;
    bool locMode = false;
    bool stMode = true;
    bool stereoIndicator = false;
    int radioArea = 2;
    quint16 amFrequency = 0;
    quint16 amMin = 0;
    quint16 amMax = 0;
    quint16 amStep = 0;
    // In 10 kHz units 98.50 MHz is 9850, so the whole FM band fits in 16 bits.
    quint16 fmFrequency = 0;
    quint16 fmMin = 0;
    quint16 fmMax = 0;
    quint16 fmStep = 0;
    QStringList amStations;
    QStringList fmStations;
    int amBandIndex = 0;
    int fmBandIndex = 0;
    QStringList amBandFreqs;
    QStringList fmBandFreqs;
    int amCount = 6;
    int fmCount = 6;
    int curStationIndex = -1;
    // RDS seeks start a new hop when this is 0, while 2 and -2 (the preset scan) suspend both RDS
    // decoding and the RDS checks.
    int activity = 0;
    // Compared with FMAdapter::POWERUP_FM before an RDS tick does anything, so fmMode alone is not
    // enough to start following stations.
    int poweredBand = 0;
    quint8 powerupRetryCount = 0;
    int powerupTimerId = 0;
    QList<QPair<int, int>> searchResults;
    // Read as the end of a pass over the band: a PTY or PI seek gives up on it, a TA seek carries
    // on.
    bool bandEdge = false;
    bool searchCancelled = false;
    quint16 searchReturnFrequency = 0;
    int longPressAction = 0;
    quint64 longPressStart = 0;
    int apsIndex = 0;
    bool apsEnabled = false;
    quint16 seekDebugFrequency = 0;
    bool seekDebugEnabled = false;
    TipsDialog *seekDebugDlg = nullptr;
    // RDS: the decoded data, the search flags and the switches.
    RDS::Data rds;
    // Lives under the window manager, which may go first at exit.
    QPointer<RDSSettingDlg> rdsSettingDlg;
    int seekDirection = 1;
    // Bits of the RDS search enum. Starting a PTY or TA seek assigns the whole word and so drops
    // the other searches; the AF states set and clear single bits.
    int rdsSearchFlags = 0;
    // PI of the programme being followed, 0 for none. The AF code fills it only while it is 0, so
    // a PI picked up on a foreign frequency does not replace it.
    quint16 soughtPI = 0;
    // Where an abandoned PTY or TA seek returns to; 0 means none is known, and fmFrequency is used
    // instead.
    quint16 rdsReturnFrequency = 0;
    // The three check times are GetTickCountMs() values. Setting one back by its full period makes
    // that check due at the next tick.
    quint64 afCheckTime = 0;
    quint64 taCheckTime = 0;
    quint64 ptyCheckTime = 0;
    bool afEnable = false;
    bool taEnable = false;
    // 0 is off and 1 to 29 can be sought; a value outside that range is reset to 0 and stored by
    // the PTY step.
    int ptySelect = 0;
    int unitFontSize = 18;
    int statusTicks = 0;
    bool litiStyleTaken = false;
    QString litiStyle;
    QSize m_rdsSize;

    QTimer searchWatchdogTimer;
    QTimer seekDebugTimer;
    QTimer statusTimer;
    QTimer rdsCheckTimer;
    QTimer longPressTimer;
    QTimer apsTimer;
    // Runs from a power-up request until the tuner answers it.
    QTimer powerupWatchdog;

    Q_DISABLE_COPY(FMMainWindow)
};
