/*
 * Declares one window object in which widget slots, player notifications, disk and audio focus
 * events and the framework's overrides meet. They share the play position, the pause flags and the
 * widget pointers as plain members with no lock, so they belong in the GUI thread. Two form types
 * are possible, and the widget pointers are kept apart from both, so code can use a widget without
 * knowing its form.
 */
#pragma once

#include "MediaPlayer.h"
#include "ZovMainWindow.h"

#include <QString>
#include <QTimer>

class PlayListDlg;
class QLabel;
class QPushButton;
class QToolButton;
class QZovSlider;
class Ui_MelodeckWindow;
class Ui_MelodeckWindow_CarT909;
class ZovIniConfig;

// The music player's window (app 2): plays the music files of the mounted
// disks in the framework's player, one row of the play list after another,
// and keeps what it played in "Melodeck.config" so that it resumes there.
class MelodeckWindow : public ZovMainWindow
{
    Q_OBJECT

public:
    enum PlayMode { OrderMode = 100, ShuffleMode = 101, RepeatMode = 102 };
    // Each reason has its own bit, so both can hold at once: 0x1 | 0x4 is 0x5, and clearing 0x4
    // leaves the user's pause in place.
    enum PauseFlag { PauseByUser = 0x1, PauseByFocusLoss = 0x4 };

    MelodeckWindow();
    ~MelodeckWindow() override;

    void setVisible(bool visible) override;
    void keyPressEvent(QKeyEvent *event) override;
    void retranslateUi() override;
    void zovAudioFocusChange(AppIdDefine newApp, AppIdDefine oldApp) override;
    bool isModeApp() override { return true; }
    void onVisibleChange(bool visible) override;

    void playMusicFromFile(QString path, int startSecond);
    void playMusicFromIndex(int index, int startSecond);
    void playRecordMusicFile();
    void setPlayMode(PlayMode mode);
    PlayMode getPlayMode() const { return playMode; }
    int getRandomIndex();

public slots:
    void onLoadUiSkin() override;
    void onPlayOrPause();
    void onPlayStateChange(MediaPlayerState state);
    void onPlayTimeChange(int playedTime, int totolTime);
    void onPlayListItemSelected(int selectIndex);
    void onSwitchPlayMode();
    void onMetaInfoChange(QString metaName, QString metaValue);
    void onHomeEvent() override;
    void onBackEvent() override;
    void onDiskDeviceStatusChange(int device, int status);
    void onSaveConfig();
    void onReadConfig();
    void onAudioFocusReleaseTimer();
    void onPlayListInited();
    // The on_<object>_<signal> names fit the pattern of QMetaObject::connectSlotsByName(). Where
    // that makes the connection, renaming only the slot or only the widget breaks it at run time,
    // not at compile time.
    void on_btnPlayOrPause_clicked();
    void on_btnPlayList_clicked();
    void on_sliderPlayed_sliderPressed();
    void on_sliderPlayed_sliderReleased();
    void on_sliderPlayed_valueChanged(int value);
    void on_btnNext_clicked();
    void on_btnPre_clicked();
    void on_btnPlayMode_clicked();
    void on_btnEqSet_clicked();
    void on_btnVideo_clicked();
    void on_btnBtMusic_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    template <class Form> void takeWidgets(Form *form);
    template <class Form> void layoutForm(Form *form, float scale, bool defaultLayout);
    bool hasForm() const { return ui || uiCarT909; }
    void updatePlayModeButton();
    void resetMetaInfo(const QString &name);
    void refreshMetaInfo();
    void updateMusicCount();
    void followPlayFile();
    void storeValue(const QString &key, const QVariant &value);
    bool playerPlayingOrPaused() const;

    // Starts at -1, outside a zero-based row range, so that row 0 is not taken for the current
    // one.
    int curIndex = -1;
    int playedTime = 0;
    unsigned pauseFlags = 0;
    PlayMode playMode = OrderMode;
    QString playFilePath;
    PlayListDlg *playListDlg = nullptr;
    int recordPlayState = 0;
    QPushButton *btnPlayOrPause = nullptr;
    QZovSlider *sliderPlayed = nullptr;
    QPushButton *btnPlayMode = nullptr;
    QLabel *txtPlayedTime = nullptr;
    QLabel *txtTotolTime = nullptr;
    QLabel *txtMusicName = nullptr;
    QLabel *imageCoverBk = nullptr;
    QLabel *musicCountAndCover = nullptr;
    QToolButton *btnInfoName = nullptr;
    QToolButton *btnInfoArt = nullptr;
    QToolButton *btnInfoAlbum = nullptr;
    // Held by value, so it is destroyed with the window and cannot fire afterwards.
    QTimer focusReleaseTimer;
    ZovIniConfig *config = nullptr;
    QString resourceName;
    // Both form types are incomplete here; a source file that dereferences or deletes them needs
    // their full definitions first.
    Ui_MelodeckWindow *ui = nullptr;
    Ui_MelodeckWindow_CarT909 *uiCarT909 = nullptr;

    Q_DISABLE_COPY(MelodeckWindow)
};
