#pragma once

#include "AppIdDefine.h"
#include "CtrlKeyPair.h"
#include "ZovMainWindow.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>

class QButtonGroup;
class QGraphicsOpacityEffect;
class QPushButton;
class ZovIniConfig;
struct Ui_FKLearnWindow;

// Steering-wheel (app 304) and panel (app 305) key learning. The user picks
// the button of a function and holds the physical key; the window averages
// the MCU's key-line readings (or takes the CAN box's key code) into a
// learned pair. Apply writes the key-map files ("DoziDeve.config",
// "KanvioKey.config", "KeyMaps-16" of "FactoryConfig.ini") and makes the main
// program read them again. While visible the window holds app-state bit
// 0x1000 (304) or 0x400 (305), so the key frames come here.
class FKLearnWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    // The window made last is the instance until it goes.
    explicit FKLearnWindow(AppIdDefine id);
    ~FKLearnWindow() override;

    // The learning window, null when there is none.
    static FKLearnWindow *getInstance();
    // Shows the window of the id again, or replaces a window of another id
    // by a new one.
    static void showFKLearningWindow(AppIdDefine id);
    // One key frame of group 19 (command, data or null, data length).
    void onRecvKeyDatas(unsigned char type, const char *data, unsigned char length);

    // The blink step period, 100 ms unless a test sets another.
    static void setBlinkInterval(int milliseconds);
    // Sorts the samples, drops the 2 smallest and the 3 largest (fewer on a
    // short list) and answers the truncated mean of the rest.
    static quint64 getAVGValue(QList<quint64> &list);

    AppIdDefine appId() const { return AppIdDefine(getAppId()); }
    // The two-line list: channel 21 in the steering-wheel window, 16 in the
    // panel window.
    QList<CtrlKeyPair> keyPairs() const { return m_keyPairs; }
    QList<CtrlKeyPair> keyPairs26() const { return m_keyPairs26; }
    QList<CtrlKeyPair> keyPairs27() const { return m_keyPairs27; }
    QList<CtrlKeyPair> kanvioKeyPairs() const { return m_kanvioKeyPairs; }
    void setKeyPairs(const QList<CtrlKeyPair> &pairs) { m_keyPairs = pairs; }
    void setKeyPairs26(const QList<CtrlKeyPair> &pairs) { m_keyPairs26 = pairs; }
    void setKeyPairs27(const QList<CtrlKeyPair> &pairs) { m_keyPairs27 = pairs; }
    void setKanvioKeyPairs(const QList<CtrlKeyPair> &pairs) { m_kanvioKeyPairs = pairs; }
    unsigned resistanceValue() const { return m_resistance; }
    unsigned savedResistanceValue() const { return m_savedResistance; }

    // The learning state.
    unsigned currentKey() const { return m_curKey; }
    QPushButton *currentButton() const { return m_curButton; }
    float opacity() const { return m_opacity; }
    int sampleCount() const { return m_samples.size(); }
    bool isBlinking() const { return m_blinkTimer.isActive(); }

    // "%1=%2": key code and match value in lower-case hexadecimal.
    static QString keyEntryText(const CtrlKeyPair &pair);
    static QStringList keyEntryTexts(const QList<CtrlKeyPair> &pairs);

    void setCurLearnKey(Qt::Key key, QPushButton *button);
    void clearCurLearnKey();
    void setKeyLearnedState(unsigned key, bool learned);
    void clearAllKeys();
    QPushButton *keyButton(unsigned key) const { return m_keyButtons.value(key); }

    // ZovMainWindow
    void setVisible(bool visible) override;
    void retranslateUi() override;
    bool isLongLiveApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    QString getResourceName() override;

public slots:
    // Each save answers whether the file was written; a save kept from the
    // disk (ACC off, a file that cannot be written) answers false and logs.
    bool onSaveConfig();
    bool onSaveSWCKeyConfig();
    bool onSaveKanvioKeyConfig();
    bool onSavePanelKeyConfig();
    void onReadConfig();
    void onReadSWCKeyConfig();
    void onReadKanvioKeyConfig();
    void onReadPanelKeyConfig();
    void parserKeyLearnedValueAndSet(QString text, QList<CtrlKeyPair> &list);

    void on_btnFKHome_clicked();
    void on_btnFKBack_clicked();
    void on_btnFKMode_clicked();
    void on_btnFKVolUp_clicked();
    void on_btnFKVolDown_clicked();
    void on_btnFKMute_clicked();
    void on_btnFKMic_clicked(bool checked);
    void on_btnFKPre_clicked();
    void on_btnFKPlayOrPause_clicked();
    void on_btnFKNext_clicked();
    void on_btnFKCall_clicked();
    void on_btnFKHangUp_clicked();
    void on_btnFKUp_clicked();
    void on_btnFKDown_clicked();
    void on_btnFKLeft_clicked();
    void on_btnFKRight_clicked();
    void on_btnFKEnter_clicked();
    void on_btnFKMutePower_clicked();
    void on_btnBluetooth_clicked();
    void on_btnSetting_clicked();
    void on_btnRadio_clicked();
    void on_btnFKBLCPower_clicked();
    void on_btnMedia_clicked();
    void on_btnPhone_clicked();
    void on_btnClear_clicked();
    void on_btnApply_clicked();
    void on_chkHight_clicked(bool checked);
    void on_chkLow_clicked(bool checked);
    // One blink step of the current button.
    void onTimeout();

private:
    void buildForm();
    void leaveWindow();
    void restoreSavedResistance();
    void recvTwoLine(unsigned char type, const char *data);
    void recvThreeReadings(unsigned char type, const char *data);
    void recvKanvioKey(const char *data);
    void showReading(const QString &text);
    void sendStateBits(bool add);
    bool writeStore(ZovIniConfig &store, const QString &path, bool saveAs);

    unsigned m_curKey = 0;
    QPushButton *m_curButton = nullptr;
    float m_opacity = 1.0f;
    bool m_fading = true;
    QTimer m_blinkTimer;
    QMap<unsigned, QPushButton *> m_keyButtons;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    QList<quint64> m_samples;
    QButtonGroup *m_resistanceGroup = nullptr;
    QList<CtrlKeyPair> m_keyPairs;
    QList<CtrlKeyPair> m_keyPairs26;
    QList<CtrlKeyPair> m_keyPairs27;
    QList<CtrlKeyPair> m_kanvioKeyPairs;
    unsigned m_resistance = 1;
    unsigned m_savedResistance = 1;
    Ui_FKLearnWindow *m_ui = nullptr;

    Q_DISABLE_COPY(FKLearnWindow)
};

// True when the first sample is the smaller, as unsigned numbers.
bool compareADValue(const quint64 &first, const quint64 &second);
