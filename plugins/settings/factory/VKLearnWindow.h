#pragma once

#include "AppIdDefine.h"
#include "CtrlKeyPair.h"
#include "ZovMainWindow.h"

#include <QByteArray>
#include <QList>
#include <QTimer>

class QGraphicsOpacityEffect;
class QPushButton;
struct Ui_VKLearnWindow;

// Virtual-key (app 301: spots of the touch panel outside the picture) and
// IR-key (app 307: remote-control codes) learning. The user picks the button
// of a function, then touches the spot or presses the remote's button; Apply
// writes "VirKey.config" or "IRKey.config" in the user data and makes the
// main program read it again. While visible the window holds app-state bit
// 0x800 (301) or 0x200 (307), so that touches or IR codes come here.
class VKLearnWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    // The window made last is the instance until it goes.
    explicit VKLearnWindow(AppIdDefine id = APP_ID_VIRKEY_LEARN);
    ~VKLearnWindow() override;

    // The learning window, null when there is none.
    static VKLearnWindow *getInstance();
    // Shows the window of the id (301 or 307) again, or replaces a window of
    // the other id by a new one; other ids are ignored.
    static void showVKLearningWindow(unsigned id);
    // The blink step period, 100 ms unless a test sets another.
    static void setBlinkInterval(int milliseconds);

    AppIdDefine appId() const { return AppIdDefine(getAppId()); }
    // The key-map file of the window in the user data.
    QString configPath() const;

    QList<CtrlKeyPair> keyPairs() const { return m_keyPairs; }
    void setKeyPairs(const QList<CtrlKeyPair> &pairs) { m_keyPairs = pairs; }
    unsigned currentKey() const { return m_curKey; }
    QPushButton *currentButton() const { return m_curButton; }
    bool isBlinking() const { return m_blinkTimer.isActive(); }

    void setCurLearnKey(Qt::Key key, QPushButton *button);
    void clearCurLearnKey();

    // ZovMainWindow
    void setVisible(bool visible) override;
    void retranslateUi() override;
    // Frames of group 19: command 35 (a touch: 1, X, Y, 16 bits each,
    // big-endian) and 24 (an IR code, 32 bits big-endian).
    void onRecvProtocol(const QByteArray &frame) override;
    bool hasWinodwEffect() override { return false; }
    bool isLongLiveApp() override { return true; }
    void onLoadUiSkin() override;
    void onHomeEvent() override;
    void onBackEvent() override;
    QString getResourceName() override;

public slots:
    void on_btnVKMutePower_clicked();
    void on_btnFKHome_clicked();
    void on_btnFKBack_clicked();
    void on_btnFKEnter_clicked();
    void on_btnFKMode_clicked();
    void on_btnFKUp_clicked();
    void on_btnFKMute_clicked();
    void on_btnFKVolUp_clicked();
    void on_btnFKVolDown_clicked();
    void on_btnFKCall_clicked();
    void on_btnFKHangUp_clicked();
    void on_btnFKDown_clicked();
    void on_btnFKPre_clicked();
    void on_btnFKPlayOrPause_clicked();
    void on_btnFKNext_clicked();
    void on_btnFKLeft_clicked();
    void on_btnFKRight_clicked();
    void on_btnVKBLCPower_clicked();
    void on_btnFKMic_clicked();
    void on_btnBAND_clicked();
    void on_btnMAP_clicked();
    void on_btnDayNight_clicked();
    void on_btnClear_clicked();
    void on_btnApply_clicked();
    // One blink step of the current button.
    void onTimeout();
    // Writes the learned pairs; false when nothing reached the disk (ACC
    // off, a file that cannot be written).
    bool onSaveConfig();
    void onReadConfig();

private:
    void buildForm();
    void leaveWindow();
    void sendNotify(quint64 code, quint64 value);
    void learn(quint64 value);

    unsigned m_curKey = 0;
    float m_opacity = 1.0f;
    bool m_fading = true;
    QTimer m_blinkTimer;
    QPushButton *m_curButton = nullptr;
    QGraphicsOpacityEffect *m_opacityEffect = nullptr;
    QList<CtrlKeyPair> m_keyPairs;
    Ui_VKLearnWindow *m_ui = nullptr;

    Q_DISABLE_COPY(VKLearnWindow)
};
