#pragma once

#include "ZovMainWindow.h"

#include <QFile>
#include <QList>

#include <atomic>

class LoadingDlg;
class ZovChooseDialog;
class ZovThread;
struct Ui_EchoCancellationWindow;

// The echo-delay calibration (app 306): plays bursts of a 1 kHz tone on
// "plug:softvol" while a second thread records "default", finds the bursts
// in the recording by their level and, when the recording follows the
// bursts well enough and the user agrees, stores the delay (ms, a multiple
// of 50) as "AECDelay" in the user-data "FactoryConfig.ini". One window at a
// time; Home acts as Back, which ends a run and deletes the window.
class EchoCancellationWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    // What the analysis finds: the accuracy (0..1), the delay in ms (-1 when
    // none) and the burst onsets found in the recording (µs).
    struct Analysis {
        float accuracy = 0;
        int delayMs = -1;
        QList<int> onsets;
    };

    explicit EchoCancellationWindow(QWidget *parent = nullptr);
    ~EchoCancellationWindow() override;

    // The window, null when none is open.
    static EchoCancellationWindow *instance();
    // Creates the window when none exists and shows it.
    static void showWindow();

    // The analysis of one run: the level (dB) and capture time (µs) of each
    // captured period and the play onsets (µs) of the bursts.
    static Analysis analyseEchoDelay(const QList<int> &levels, const QList<int> &captureTimes,
                                     const QList<int> &playTimes);
    // The level (dB) of one period of 16-bit samples: 20 log10 of the mean
    // absolute sample, truncated; 0 when that is below 0 or there is none.
    static int periodLevel(const qint16 *samples, int count);

    void calcEchoDelay(float &accuracy, int &delayMs);
    int getPlayData(char *data, int size);

    bool isRunning() const { return m_recordThread || m_playThread; }
    QList<int> playTimes() const { return m_playTimes; }
    QList<int> recordLevels() const { return m_recordLevels; }

    // ZovMainWindow
    void home() override;
    bool hasWinodwEffect() override { return false; }
    bool isModeApp() override { return true; }
    bool isLongLiveApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override {}
    void onBackEvent() override;
    void onVisibleChange(bool visible) override;
    QString getResourceName() override;

signals:
    void micVolumeChange(int level);

public slots:
    void on_btnStart_clicked();
    void startPlay();
    void startRecord();
    void onPlayFinished();
    void onRecordFinished();

private:
    void buildForm();
    // Waits for the other side's ready flag; false when it stays clear or
    // the thread is interrupted.
    bool waitForPeer(const std::atomic<int> &flag, ZovThread *thread);
    void finishRunWhenDone();
    void showResult();
    void saveDelay(int delayMs);

    Ui_EchoCancellationWindow *m_form = nullptr;
    ZovThread *m_recordThread = nullptr;
    ZovThread *m_playThread = nullptr;
    LoadingDlg *m_loadingDlg;
    ZovChooseDialog *m_chooseDlg;
    QFile m_toneFile;
    quint64 m_playStartMs = 0;
    quint64 m_recordStartMs = 0;
    QList<int> m_playTimes;
    QList<int> m_recordTimes;
    QList<int> m_recordLevels;
    std::atomic<int> m_playReady { 0 };
    std::atomic<int> m_recordReady { 0 };
    bool m_recordInterrupted = false;
    bool m_inResult = false;
    bool m_closing = false;

    Q_DISABLE_COPY(EchoCancellationWindow)
};
