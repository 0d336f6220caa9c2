#pragma once

#include "EQFreqSetDialog.h"
#include "ZovPanel.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QLayout;
class QPushButton;
class QSlider;
class SettingWindow;
struct Ui_SetSoundPanel;

// The settings page "Sound": the equaliser tab (eight modes, the bands of
// the sound processor's limits on one page or on three frequency pages, with
// each band's centre frequency and Q where the product lets the user set
// them, and the subwoofer of a small equaliser) and the sound-field tab
// (balance and fader on a picture of the car). Changes live in the page
// until one sync tick, 500 ms after the last of them, sends the frames and
// stores the keys.
class SetSoundPanel : public ZovPanel
{
    Q_OBJECT

public:
    enum EQMode {
        EQ_MODE_ORIGINAL = 0,
        EQ_MODE_CLASSICAL,
        EQ_MODE_JAZZ,
        EQ_MODE_POP,
        EQ_MODE_VOCAL,
        EQ_MODE_ROCK,
        EQ_MODE_SCENE,
        EQ_MODE_USER,
    };

    // Bits of the sync flags.
    enum SyncFlag {
        SYNC_EQ = 0x1,
        SYNC_SUBWOOFER = 0x2,
        SYNC_SOUND_FIELD = 0x4,
    };

    explicit SetSoundPanel(QWidget *parent = nullptr);
    ~SetSoundPanel() override;

    void setVisible(bool visible) override;
    void retranslateUi() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    void setEQMode(EQMode mode);
    void selectEqModeButton(EQMode mode);
    void loadPresetEQValues();
    unsigned getEQFreqValue(int band, int count);
    void updateEQLayoutPage();
    int getEQPageId() const;
    void updateEQValueTexts(int band);
    void updateEQFreqAndQValueTexts(int band, QPushButton *button);
    QString getEqText(int kind, int index) const;
    QString getEQTextFromFreq(unsigned freq) const;
    QString getEQValueTextFromValue(int value) const;
    static QStringList getEQValueStringList(const QList<unsigned> &values);
    static QList<unsigned> getEQValues(const QStringList &texts);
    static int getEQViewItemIndex(const QString &objectName);

    EQMode currentMode() const { return m_currentMode; }
    QList<unsigned> currentGains() const { return m_currentGains; }
    QList<unsigned> userGains() const { return m_userGains; }
    QList<QStringList> presetGains() const { return m_presetGains; }
    QList<unsigned> pageList(int page) const;
    quint8 syncFlags() const { return m_syncFlags; }
    QPoint fieldPosition() const { return QPoint(m_fieldX, m_fieldY); }
    int subwooferLevel() const { return m_subwooferLevel; }
    QList<FreqSetValues> bandSettings() const { return m_bandSettings; }
    int freqSyncFlags() const { return m_freqSyncFlags; }
    int qSyncFlags() const { return m_qSyncFlags; }

public slots:
    void onLoadItems();
    void onSyncSoundField();
    void onUpdateSoundFieldImgPos();
    void onEQSliderValueChange(int value);
    void onSubWooferSliderValueChange(int value);
    void onSyncTimeEvent();
    void onEQPageChange(bool checked);
    void onFreqBtnClicked(bool checked);
    void onFreqAndQValueChange(FreqSetValues values);
    void resetEQValues();
    void on_chkTabSel_clicked();
    void on_btnDriver_clicked();
    void on_btnFront_clicked();
    void on_btnBack_clicked();
    void on_btnReset_clicked();
    void on_btnOriginal_clicked();
    void on_btnClassical_clicked();
    void on_btnJazz_clicked();
    void on_btnPop_clicked();
    void on_btnVocal_clicked();
    void on_btnRock_clicked();
    void on_btnScene_clicked();
    void on_btnUser_clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void startSync(quint8 flag);
    int pageBandOffset(int page) const;
    void buildSimpleBands();
    void buildPageButtons();
    static void showColumn(QLayout *column);
    void addSubwooferColumn();
    void buildBandSettings();
    void setFieldPosition(int x, int y);
    void syncSubwoofer();
    void syncSoundField();
    void syncFreqAndQ();
    void placeTabContents();

    int m_eqMax = 14;
    int m_fieldMax = 14;
    int m_subwooferLevel = 0;
    int m_bandCount = 0;
    QTimer m_syncTimer;
    int m_fieldX = 0;
    int m_fieldY = 0;
    bool m_rearSpeakers = true;
    quint8 m_syncFlags = 0;
    int m_freqSyncFlags = 0;
    int m_qSyncFlags = 0;
    EQMode m_currentMode = EQ_MODE_ORIGINAL;
    bool m_freqSetEnabled = false;
    QList<FreqSetValues> m_bandSettings;
    QList<unsigned> m_centreFreqs;
    QList<unsigned> m_pageLists[3];
    QPointer<QPushButton> m_curPageButton;
    QList<QPushButton *> m_pageButtons;
    QList<unsigned> m_currentGains;
    QList<unsigned> m_userGains;
    QList<QSlider *> m_bandSliders;
    SettingWindow *m_settingWindow = nullptr;
    QList<QStringList> m_presetGains;
    Ui_SetSoundPanel *ui = nullptr;
    bool m_loaded = false;

    Q_DISABLE_COPY(SetSoundPanel)
};
