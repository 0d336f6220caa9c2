/*
 * Plays the music files of the mounted disks. A row of the list dialog goes through
 * playMusicFromIndex and playMusicFromFile to the one MediaPlayer, whose signals come back to
 * update the form, the stored settings, the audio muting and the launcher. onLoadUiSkin has to run
 * before anything can play, since it builds both form and player. pauseFlags keeps a pause by the
 * user apart from one by lost audio focus, while recordPlayState, 1 for playing and 2 for paused,
 * is stored and decides whether playRecordMusicFile may resume after disk, focus and visibility
 * changes.
 */
#include "MelodeckWindow.h"

#include "FileSystemService.h"
#include "MusicMetaInfo.h"
#include "PlayListDlg.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"
#include "ui_MelodeckWindow.h"
#include "ui_MelodeckWindow_CarT909.h"

#include <QFileInfo>
#include <QLayout>
#include <QFontMetrics>
#include <QLoggingCategory>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcMelodeck, "zov.plugin.melodeck", QtInfoMsg)

namespace {

const char kConfigName[] = "Melodeck.config";
const char kCarT909[] = "Car-T909";

// The one player of the library: made by the window's skin load, ended by
// the window's destructor.
MediaPlayer *player = nullptr;

// Delivered before the call returns, so the event can live on the stack; without an application
// object nothing is sent.
void sendEvent(unsigned source, unsigned target, ZovEventType type, quint64 param1)
{
    ZovEvent event(source, target, type);
    event.setParams(param1, 0);
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendEvent(app, &event);
}

void sendAudioRequest(quint64 request)
{
    sendEvent(APP_ID_MUSIC, APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST, request);
}

// Notices for the launcher's mini player, queued.
void postLauncherNotify(quint64 code, quint64 param2, const QString &text = QString(),
                        const QVariant &variant = QVariant())
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    auto *event = new ZovEvent(APP_ID_MUSIC, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY);
    event->setParams(code, param2);
    // Tests for null, not for empty: an empty text that is not null still goes out.
    if (!text.isNull())
        event->setStringParams(text);
    // A QVariant holding an empty QString counts as valid, so a song without an artist still sends
    // an empty artist.
    if (variant.isValid())
        event->setVariantParam(variant);
    QCoreApplication::postEvent(app, event);
}

// Goes through text so that numbers stored as strings are read too: "12" gives 12, while "abc" or
// a missing number gives the fallback.
int intOr(const QVariant &value, int fallback)
{
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    return ok ? number : fallback;
}

bool mediaModeEnabled()
{
    ZovApplication *app = ZovApplication::instance();
    return app && app->getFactorySetting(QStringLiteral("EnableMediaMode"), 0).toInt() == 1;
}

// Leaves 5 pixels free: on a button 200 wide the text is cut to 195. The result is right only once
// the button has its final width.
QString elided(const QString &text, const QWidget *button)
{
    return QFontMetrics(button->font()).elidedText(text, Qt::ElideRight, button->width() - 5);
}

} // namespace

// Makes just the list and the focus timer; form and player wait for onLoadUiSkin. Disk changes are
// queued, so they are handled from the event loop and not inside the code that reports them.
MelodeckWindow::MelodeckWindow()
    : ZovMainWindow(APP_ID_MUSIC)
{
    playListDlg = new PlayListDlg(MEDIA_FILE_MUSIC, this);
    focusReleaseTimer.setInterval(500);
    focusReleaseTimer.setSingleShot(true);

    connect(playListDlg, &PlayListDlg::playListInited, this, &MelodeckWindow::onPlayListInited);
    if (ZovApplication *app = ZovApplication::instance())
        connect(app, &ZovApplication::diskDeviceStatusChange, this,
                &MelodeckWindow::onDiskDeviceStatusChange, Qt::QueuedConnection);
    connect(&focusReleaseTimer, &QTimer::timeout, this, &MelodeckWindow::onAudioFocusReleaseTimer);
}

MelodeckWindow::~MelodeckWindow()
{
    if (player) {
        player->stop();
        delete player;
        // The pointer lives at file scope and outlasts the window, so it must not keep the old
        // address.
        player = nullptr;
    }
    playListDlg->deleteLater();
    // The form objects only point at the widgets, which belong to the window. At most one of the
    // two forms exists, and deleting null does nothing.
    delete ui;
    delete uiCarT909;
    delete config;
}

// The two generated form classes share member names but no base class, hence the template. After
// this the other methods use the common widgets without asking which form is loaded.
template <class Form>
void MelodeckWindow::takeWidgets(Form *form)
{
    btnPlayOrPause = form->btnPlayOrPause;
    sliderPlayed = form->sliderPlayed;
    btnPlayMode = form->btnPlayMode;
    txtPlayedTime = form->txtPlayedTime;
    txtTotolTime = form->txtTotolTime;
    imageCoverBk = form->imageCoverBk;
    musicCountAndCover = form->musicCountAndCover;
    btnInfoName = form->btnInfoName;
    btnInfoArt = form->btnInfoArt;
    btnInfoAlbum = form->btnInfoAlbum;
}

template <class Form>
void MelodeckWindow::layoutForm(Form *form, float scale, bool defaultLayout)
{
    const QSize windowSize = ZovApplication::getAppWindowSize();
    if (defaultLayout) {
        // The count label lies inside the cover frame.
        setUIScaleSize(form->imageCoverBk, scale);
        setUIScaleSize(form->musicCountAndCover, scale);
        form->imageCoverBk->setLayout(form->layoutMusicCountCover);
    }
    resize(windowSize);

    QMargins margins = getUIScaleMargins(form->verticalLayout->contentsMargins(), scale);
    // The form reaches under the status bar, so its height is added to the scaled top margin.
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    form->verticalLayout->setContentsMargins(margins);
    setUILayoutSpaceScale(form->verticalLayout, scale);

    form->sliderPlayed->setFixedHeight(int(32 * scale));
    form->sliderPlayed->setStyleSheet(
            QStringLiteral("QSlider::groove:horizontal{background:transparent;height:%1px;}")
                    .arg(double(10 * scale)));

    setUILayoutMarginsAndSpaceScale(form->layoutBottom, scale);
    setUILayoutMarginsAndSpaceScale(form->layoutCenter, scale);

    const QSize iconSize = getUIScaleSize(form->btnInfoAlbum->iconSize(), scale);
    form->btnInfoAlbum->setIconSize(iconSize);
    form->btnInfoArt->setIconSize(iconSize);
    form->btnInfoName->setIconSize(iconSize);

    form->centralwidget->setLayout(form->verticalLayout);
    // The list's bottom edge is computed from the same 110, so the two numbers must change
    // together.
    form->controlPanel->setMinimumSize(windowSize.width(), int(110 * scale));
    form->controlPanel->setLayout(form->layoutBottom);

    // The list lies against the right edge, above the control panel.
    const QRect content = contentGeometry();
    QRect list;
    // QRect counts both edges: with scale 1 and a right edge at 799 the left edge is 399 and the
    // list is 401 wide.
    list.setLeft(content.right() - int(400 * scale));
    list.setRight(content.right());
    list.setTop(content.top());
    list.setBottom(content.bottom() - int(110 * scale));
    playListDlg->setGeometry(list);
    playListDlg->setItemSize(QSize(list.width(), int(60 * scale)));
}

// Runs its body once; a second call ends at the form check, so neither form, player nor
// connections are doubled. The widgets must be taken before the button, slider and info updates
// below use them.
void MelodeckWindow::onLoadUiSkin()
{
    if (hasForm())
        return;
    const float scale = getUIScaleWith800x480();
    ZovApplication *app = ZovApplication::instance();
    if (app)
        resourceName = app->getZovProductValue(QStringLiteral("ResourceName"), QString()).toString();

    if (resourceName == QLatin1String(kCarT909)) {
        uiCarT909 = new Ui_MelodeckWindow_CarT909;
        uiCarT909->setupUi(this);
        takeWidgets(uiCarT909);
        layoutForm(uiCarT909, scale, false);
    } else {
        ui = new Ui_MelodeckWindow;
        ui->setupUi(this);
        takeWidgets(ui);
        txtMusicName = ui->txtMusicName;
        txtMusicName->setTextFormat(Qt::PlainText);   // titles come from the files
        layoutForm(ui, scale, true);
    }

    const bool mediaMode = mediaModeEnabled();
    // The other form has no video button, so media mode changes only the title there.
    if (ui)
        ui->btnVideo->setVisible(mediaMode);
    if (mediaMode)
        setWindowTitle(AppTitleFromAppId(APP_ID_MEDIA));

    sliderPlayed->setRange(0, 0);
    QPushButton *eqSet = ui ? ui->btnEqSet : uiCarT909->btnEqSet;
    eqSet->setVisible(app && app->getTag(APP_TAG_SOUND_TYPE, 0).toUInt() != 0);

    playMode = OrderMode;
    updatePlayModeButton();

    connect(playListDlg, &PlayListDlg::onItemSelected, this, &MelodeckWindow::onPlayListItemSelected);
    player = new MediaPlayer;
    connect(player, &MediaPlayer::playStateChange, this, &MelodeckWindow::onPlayStateChange);
    connect(player, &MediaPlayer::playTimeChange, this, &MelodeckWindow::onPlayTimeChange);
    connect(player, &MediaPlayer::mediaMetaInfoChange, this, &MelodeckWindow::onMetaInfoChange);
    // Brings button and launcher in line with the fresh player. On the first load config is still
    // null, so storeValue writes nothing and the stored values survive until onReadConfig.
    onPlayStateChange(player->getPlayState());

    onReadConfig();

    // Placeholders first, then the tags of the remembered file, which replace those they have a
    // value for.
    resetMetaInfo(QString());
    refreshMetaInfo();
    updateMusicCount();
}

// Loads what the last session left: file, row, second, mode and play state. Text that is not a
// number falls back to row 0, second 0, order mode and state 1, so a damaged entry does not stop
// the start.
void MelodeckWindow::onReadConfig()
{
    if (!config)
        config = new ZovIniConfig(FileSystemService::GetUserDataAbsolutePath(QLatin1String(kConfigName)));
    playFilePath = config->value(QStringLiteral("PlayFilePath"), QString()).toString();
    curIndex = intOr(config->value(QStringLiteral("PlayIndex"), 0), 0);
    playedTime = intOr(config->value(QStringLiteral("PlayedTimes"), 0), 0);
    playMode = PlayMode(intOr(config->value(QStringLiteral("PlayMode"), int(OrderMode)), int(OrderMode)));
    updatePlayModeButton();
    recordPlayState = intOr(config->value(QStringLiteral("PlayState"), 1), 1);
}

void MelodeckWindow::onSaveConfig()
{
    // The store writes the file itself.
}

// Before onReadConfig has made the store, values are dropped.
void MelodeckWindow::storeValue(const QString &key, const QVariant &value)
{
    if (config)
        config->setValue(key, value);
}

bool MelodeckWindow::playerPlayingOrPaused() const
{
    if (!player)
        return false;
    const MediaPlayerState state = player->getPlayState();
    return state == MEDIA_STATE_PLAYING || state == MEDIA_STATE_PAUSED;
}

// Starts a file unless the app is not running or the player waits for the audio focus. In the
// second case the flag is cleared by onAudioFocusReleaseTimer, which then resumes playback.
void MelodeckWindow::playMusicFromFile(QString path, int startSecond)
{
    if (!player || getAppRunningState() == NotRunning || (pauseFlags & PauseByFocusLoss))
        return;
    qCInfo(lcMelodeck) << "play" << path << "from second" << startSecond;
    // A new file starts with no pause pending, so that its end leads on to the next one.
    pauseFlags = 0;
    playFilePath = path;
    resetMetaInfo(QFileInfo(path).completeBaseName());
    // Muted during the change of file; onPlayStateChange unmutes when the player reports that it
    // plays.
    sendAudioRequest(ZOV_AUDIO_MUTE);
    player->playMusicFile(path, startSecond);
    playedTime = startSecond;
    storeValue(QStringLiteral("PlayFilePath"), path);
    // Stored at once, so the old file's second is not paired with the new path before
    // onPlayTimeChange writes again.
    storeValue(QStringLiteral("PlayedTimes"), startSecond);
    storeValue(QStringLiteral("PlayTotolTime"), 0);
}

// Takes rows beyond either end, which lets next and previous pass curIndex plus or minus one
// unchecked. With 5 rows, 5 becomes 0 and -1 becomes 4. An empty list is reported to the launcher
// and leaves the current row alone.
void MelodeckWindow::playMusicFromIndex(int index, int startSecond)
{
    const int count = playListDlg->getPlayListCount();
    if (count == 0) {
        qCInfo(lcMelodeck) << "the play list is empty: nothing to play";
        postLauncherNotify(APP_NOTIFY_PLAY_STATE, MEDIA_STATE_NOT_FOUND);
        return;
    }
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    // Column 2 of a row holds the path; value() gives an empty string when the row is shorter.
    const QString path = playListDlg->getFileInfoFromIndex(index).value(2);
    if (path.isEmpty() || !player)
        return;
    curIndex = index;
    playedTime = startSecond;
    storeValue(QStringLiteral("PlayIndex"), index);
    playMusicFromFile(path, startSecond);
}

// The common way to resume, written so that it can be called on every disk or list event: a file
// that plays and still exists is left alone. Nothing starts while the user's pause is on record
// (state 2) or the focus is lost.
void MelodeckWindow::playRecordMusicFile()
{
    if (!player || getAppRunningState() == NotRunning || recordPlayState == 2
            || (pauseFlags & PauseByFocusLoss))
        return;
    const MediaPlayerState state = player->getPlayState();
    if (state == MEDIA_STATE_PAUSED) {
        // A paused player goes on where it stood, without loading the file again.
        player->play();
    } else if (!QFileInfo::exists(playFilePath)) {
        // The player may still run on a file whose disk is gone, so it is stopped before the first
        // row starts.
        if (state == MEDIA_STATE_PLAYING)
            player->stop();
        playMusicFromIndex(0, 0);
    } else if (state != MEDIA_STATE_PLAYING) {
        // Resumes at the remembered second.
        playMusicFromFile(playFilePath, playedTime);
    }
}

void MelodeckWindow::onPlayOrPause()
{
    if (!player)
        return;
    switch (player->getPlayState()) {
    case MEDIA_STATE_PLAYING:
        // Set before pause() so that a state change reported from within the call already finds
        // it.
        pauseFlags |= PauseByUser;
        player->pause();
        recordPlayState = 2;
        storeValue(QStringLiteral("PlayState"), 2);
        break;
    case MEDIA_STATE_PAUSED:
        pauseFlags &= ~unsigned(PauseByUser);
        // recordPlayState stays 2 here and goes back to 1 in onPlayStateChange, once the player
        // really plays.
        player->play();
        break;
    default:
        // playRecordMusicFile refuses on a lost-focus flag and on state 2, so both are reset
        // before it is called.
        pauseFlags = 0;
        recordPlayState = 1;
        storeValue(QStringLiteral("PlayState"), 1);
        playRecordMusicFile();
        break;
    }
}

// Gives a row from 0 to count - 1, possibly the current one again. The -1 for an empty list is
// harmless, because playMusicFromIndex returns on an empty list before it looks at the index.
int MelodeckWindow::getRandomIndex()
{
    const int count = playListDlg->getPlayListCount();
    if (count <= 0)
        return -1;
    QRandomGenerator generator(quint32(GetTickCountMs()) - quint32(count));
    return int(generator.generate() % quint32(count));
}

// Repeat mode is not considered here: it applies when a song ends, while the button still moves on
// by one row.
void MelodeckWindow::on_btnNext_clicked()
{
    if (playMode == ShuffleMode)
        playMusicFromIndex(getRandomIndex(), 0);
    else
        playMusicFromIndex(curIndex + 1, 0);
}

void MelodeckWindow::on_btnPre_clicked()
{
    if (playMode == ShuffleMode)
        playMusicFromIndex(getRandomIndex(), 0);
    else
        playMusicFromIndex(curIndex - 1, 0);
}

void MelodeckWindow::onSwitchPlayMode()
{
    // Steps through the modes in the order of their numbers and goes back to OrderMode after
    // RepeatMode.
    int next = int(playMode) + 1;
    if (next > int(RepeatMode))
        next = OrderMode;
    setPlayMode(PlayMode(next));
}

void MelodeckWindow::setPlayMode(PlayMode mode)
{
    playMode = mode;
    updatePlayModeButton();
    storeValue(QStringLiteral("PlayMode"), int(mode));
}

void MelodeckWindow::updatePlayModeButton()
{
    // There is no button before the skin is loaded.
    if (!btnPlayMode)
        return;
    if (playMode == ShuffleMode)
        btnPlayMode->setObjectName(QStringLiteral("btnShuffleMode"));
    else if (playMode == RepeatMode)
        btnPlayMode->setObjectName(QStringLiteral("btnRepeatMode"));
    else
        btnPlayMode->setObjectName(QStringLiteral("btnOrderMode"));
    // The window style sheet's rule for the new name takes effect.
    btnPlayMode->setStyleSheet(QString());
}

void MelodeckWindow::on_btnPlayMode_clicked()
{
    onSwitchPlayMode();
}

void MelodeckWindow::on_btnPlayOrPause_clicked()
{
    onPlayOrPause();
}

// Every change of the player arrives here, whether a button, a key, a disk or the end of a song
// caused it. That makes it the one place where the button, the launcher and the muting are kept in
// step with the player.
void MelodeckWindow::onPlayStateChange(MediaPlayerState state)
{
    if (btnPlayOrPause) {
        btnPlayOrPause->setObjectName(state == MEDIA_STATE_PLAYING ? QStringLiteral("btnPause")
                                                                   : QStringLiteral("btnPlay"));
        // The picture depends on the object name; setting the sheet again makes the style look the
        // name up anew.
        btnPlayOrPause->setStyleSheet(btnPlayOrPause->styleSheet());
    }
    postLauncherNotify(APP_NOTIFY_PLAY_STATE, quint64(state));

    if (state == MEDIA_STATE_PLAYING) {
        // Playing in any way cancels a recorded pause. The value is written only when it differs,
        // which spares the store a write at each song.
        if (recordPlayState != 1) {
            recordPlayState = 1;
            storeValue(QStringLiteral("PlayState"), 1);
        }
        // Playback can begin while the app is not running; it then becomes the mode app.
        if (getAppRunningState() == NotRunning)
            onSwitchToModeApp();
        refreshMetaInfo();
        sendAudioRequest(ZOV_AUDIO_UNMUTE);
        return;
    }

    // Any state other than playing mutes the unit, a pause included.
    sendAudioRequest(ZOV_AUDIO_MUTE);
    if (state == MEDIA_STATE_EOF || state == MEDIA_STATE_NOT_FOUND || state == MEDIA_STATE_NO_STREAM) {
        // Repeat mode starts the same row again. The other modes move on unless the user paused,
        // and playMusicFromIndex wraps: after row 4 of 5 comes row 0, so the list goes round.
        if (playMode == RepeatMode)
            playMusicFromIndex(curIndex, 0);
        else if (!(pauseFlags & PauseByUser))
            on_btnNext_clicked();
    }
}

void MelodeckWindow::onPlayTimeChange(int played, int totol)
{
    playedTime = played;
    if (sliderPlayed) {
        // The maximum comes before the value, because a slider limits its value to the range it
        // has at that moment.
        sliderPlayed->setMaximum(totol);
        txtTotolTime->setText(MediaPlayer::convertTimeToString(totol));
        // While a finger holds the slider, its position and the time text belong to the drag.
        if (!sliderPlayed->isSliderDown()) {
            txtPlayedTime->setText(MediaPlayer::convertTimeToString(played));
            sliderPlayed->setValue(played);
        }
    }
    // Writes every tenth second only, to limit the writes. If the unit stops at second 47, the
    // song resumes at 40. Second 0 is left out because playMusicFromFile has already stored the
    // start.
    if (played > 0 && played % 10 == 0)
        storeValue(QStringLiteral("PlayedTimes"), played);
}

void MelodeckWindow::on_sliderPlayed_sliderPressed()
{
    txtPlayedTime->setStyleSheet(QStringLiteral("color:rgb(255, 106, 0)"));
}

void MelodeckWindow::on_sliderPlayed_valueChanged(int value)
{
    // The signal also comes when onPlayTimeChange moves the slider; the test for a held slider
    // lets only drags through.
    if (sliderPlayed && sliderPlayed->isSliderDown() && playerPlayingOrPaused())
        txtPlayedTime->setText(MediaPlayer::convertTimeToString(value));
}

// Seeks once, on release, not during the drag. A cancelled press leaves the player where it is,
// and the next time report moves the slider back. With nothing playing or paused the slider
// returns to 0.
void MelodeckWindow::on_sliderPlayed_sliderReleased()
{
    if (playerPlayingOrPaused()) {
        if (!sliderPlayed->isSliderPressCanceled())
            player->setPlayedTime(sliderPlayed->value());
    } else {
        sliderPlayed->setValue(0);
    }
    // Takes away the colour set when the slider was pressed.
    txtPlayedTime->setStyleSheet(QString());
}

// Shows the file name and placeholders until the tags are read, so that the last song's texts do
// not stay. The default form has its own label for the file name; the other form puts it on the
// title button.
void MelodeckWindow::resetMetaInfo(const QString &name)
{
    if (!hasForm())
        return;
    const QString unknown = QStringLiteral(" ") + tr("Unkown");
    if (ui) {
        txtMusicName->setText(name);
        btnInfoName->setText(unknown);
    } else {
        btnInfoName->setText(QStringLiteral(" ") + name);
    }
    btnInfoArt->setText(unknown);
    btnInfoAlbum->setText(unknown);
    updateMusicCount();
}

void MelodeckWindow::updateMusicCount()
{
    if (!hasForm() || !musicCountAndCover)
        return;
    const int count = playListDlg->getPlayListCount();
    // Rows count from 0 and the display from 1: row 0 of 12 reads "1/12".
    if (count == 0)
        musicCountAndCover->setText(QStringLiteral("0/0"));
    else
        musicCountAndCover->setText(QStringLiteral("%1/%2").arg(curIndex + 1).arg(count));
}

// Reads the tags and the cover of playFilePath, fills the form and sends the launcher its text. It
// needs the final button widths, so the layout is worked out before any text is cut.
void MelodeckWindow::refreshMetaInfo()
{
    if (!hasForm())
        return;
    MusicMetaInfo info(playFilePath);
    const QString title = info.getMusicTitle().trimmed();
    const QString artist = info.getMusicArtist().trimmed();
    const QString album = info.getMusicAlbum().trimmed();
    QImage cover;
    const bool found = info.getMusicCover(cover, musicCountAndCover ? musicCountAndCover->size() : QSize());
    // The cover is stretched to the label's size without keeping its proportions. An empty pixmap
    // clears the picture of the song before.
    if (musicCountAndCover && imageCoverBk) {
        if (found && !cover.isNull())
            imageCoverBk->setPixmap(QPixmap::fromImage(
                    cover.scaled(musicCountAndCover->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
        else
            imageCoverBk->setPixmap(QPixmap());
    }

    const QString unknown = tr("Unkown");
    // The texts are cut to the buttons' widths: a form not shown since it was
    // built (or being shown now) has not been laid out yet, so lay it out here.
    if (centralWidget()) {
        centralWidget()->setGeometry(rect());
        const QList<QWidget *> inner = centralWidget()->findChildren<QWidget *>();
        for (QWidget *w : QList<QWidget *>{ centralWidget() } + inner) {   // outer before inner
            if (w->layout())
                w->layout()->setGeometry(w->rect());
        }
    }
    const QString shownTitle = elided(title, btnInfoName);
    const QString shownArtist = elided(artist, btnInfoArt);
    const QString shownAlbum = elided(album, btnInfoAlbum);
    // Without a title tag the default form shows the placeholder, while the other form keeps the
    // file name that resetMetaInfo put on this button.
    if (!title.isEmpty())
        btnInfoName->setText(QStringLiteral(" ") + shownTitle);
    else if (ui)
        btnInfoName->setText(QStringLiteral(" ") + unknown);
    btnInfoArt->setText(QStringLiteral(" ") + (artist.isEmpty() ? unknown : shownArtist));
    btnInfoAlbum->setText(QStringLiteral(" ") + (album.isEmpty() ? unknown : shownAlbum));

    // The launcher gets the title uncut, or the file name up to its last dot: "Song.one.mp3" gives
    // "Song.one". The artist goes out as cut for this window's button.
    const QString noticeTitle = title.isEmpty() ? QFileInfo(playFilePath).completeBaseName() : title;
    postLauncherNotify(APP_NOTIFY_MEDIA_TEXT, 0, noticeTitle, QVariant(artist.isEmpty() ? QString() : shownArtist));
}

// Tags reported by the player replace the button texts. Names are compared in lower case, so
// "TITLE" matches too, and unknown names are ignored.
void MelodeckWindow::onMetaInfoChange(QString metaName, QString metaValue)
{
    const QString name = metaName.toLower();
    QToolButton *button = nullptr;
    if (name == QLatin1String("title"))
        button = btnInfoName;
    else if (name == QLatin1String("artist"))
        button = btnInfoArt;
    else if (name == QLatin1String("album"))
        button = btnInfoAlbum;
    if (button)
        button->setText(QStringLiteral(" ") + metaValue);
}

void MelodeckWindow::on_btnPlayList_clicked()
{
    if (playListDlg->isVisible()) {
        playListDlg->setVisible(false);
        return;
    }
    playListDlg->setVisible(true);
    // Selected after the list is shown, so that each opening starts from the current row.
    playListDlg->setSelectIndex(curIndex);
}

void MelodeckWindow::mousePressEvent(QMouseEvent *event)
{
    // A press beside the open list only closes it and is not passed on.
    if (playListDlg->isVisible()) {
        playListDlg->setVisible(false);
        return;
    }
    ZovMainWindow::mousePressEvent(event);
}

void MelodeckWindow::onPlayListItemSelected(int selectIndex)
{
    playMusicFromIndex(selectIndex, 0);
}

// The list may be filled after the window is up, so playback is tried again and the count is
// renewed.
void MelodeckWindow::onPlayListInited()
{
    playRecordMusicFile();
    updateMusicCount();
}

// The test waits until the file system service is ready. Before that the window is allowed to
// show, and onVisibleChange puts up the loading dialog.
void MelodeckWindow::setVisible(bool visible)
{
    // Without a disk there is nothing to play: the list shows its tip instead.
    if (visible && FileSystemService::IsInited() && !playListDlg->hasDiskDeviceInserted(true))
        return;
    ZovMainWindow::setVisible(visible);
}

void MelodeckWindow::onVisibleChange(bool visible)
{
    if (!visible)
        return;
    if (!FileSystemService::IsInited()) {
        playListDlg->setLoadingDlgVisible(true);
        return;
    }
    // Brought to the front past setVisible's check (from under a top window)
    // with no disk left: leave as when the last disk goes.
    if (FileSystemService::GetMounteDiskCount() == 0) {
        back();
        postLauncherNotify(APP_NOTIFY_PLAY_STATE, MEDIA_STATE_NOT_FOUND);
        return;
    }
    playRecordMusicFile();
    updateMusicCount();
}

// The list is told first, because followPlayFile searches the rebuilt rows. Both steps happen even
// when the app is not running, so the current row is right when it starts later.
void MelodeckWindow::onDiskDeviceStatusChange(int device, int status)
{
    playListDlg->onDiskDeviceStatusChange(DiskDeviceType(device), DiskDeviceStatus(status));
    followPlayFile();
    if (!player || getAppRunningState() == NotRunning)
        return;
    switch (status) {
    case DISK_STATUS_UNMOUNTED:
        updateMusicCount();
        // With another disk left, playRecordMusicFile keeps the song if its file still exists and
        // otherwise starts the first row. Without one the window leaves and the launcher is told.
        if (FileSystemService::GetMounteDiskCount() > 0) {
            playRecordMusicFile();
        } else {
            back();
            postLauncherNotify(APP_NOTIFY_PLAY_STATE, MEDIA_STATE_NOT_FOUND);
        }
        break;
    case DISK_STATUS_MOUNTED:
        playRecordMusicFile();
        break;
    case DISK_STATUS_SCANNING:
    case DISK_STATUS_SCANNED:
        // Scanning can change the number of rows without changing the song, so the count is
        // renewed separately.
        updateMusicCount();
        playRecordMusicFile();
        break;
    default:
        break;
    }
}

// A rebuilt list may hold the current file at another row (a disk before it
// gone, a disk scanned again): the current row moves with the file. A file
// no longer listed leaves it as it is.
void MelodeckWindow::followPlayFile()
{
    if (playFilePath.isEmpty())
        return;
    const QList<QStringList> &rows = playListDlg->getPlayList();
    for (int row = 0; row < rows.size(); ++row) {
        if (rows.at(row).value(2) != playFilePath)
            continue;
        // If the five rows of an earlier disk disappear, a song at row 12 is found at row 7, and
        // next then leads to row 8.
        if (row != curIndex) {
            curIndex = row;
            storeValue(QStringLiteral("PlayIndex"), row);
        }
        return;
    }
}

// Only the list closes; the music plays on behind the home screen.
void MelodeckWindow::onHomeEvent()
{
    playListDlg->setVisible(false);
}

// Leaving ends playback, unlike going home. The flags are cleared so that a lost focus does not
// block the next start, while recordPlayState stays, so a song paused by the user remains paused.
void MelodeckWindow::onBackEvent()
{
    pauseFlags = 0;
    // A player that has already quit is not stopped a second time.
    if (player && player->getPlayState() != MEDIA_STATE_QUIT) {
        sendAudioRequest(ZOV_AUDIO_MUTE);
        player->stop();
        player->quit();
    }
    playListDlg->setVisible(false);
}

// Pauses when another app takes the sound and resumes after it comes back. Changes between two
// other apps match neither branch.
void MelodeckWindow::zovAudioFocusChange(AppIdDefine newApp, AppIdDefine oldApp)
{
    if (!player)
        return;
    if (oldApp == APP_ID_MUSIC && newApp != APP_ID_MUSIC) {
        // Focus lost again within the half second must not be followed by the resume still
        // pending.
        focusReleaseTimer.stop();
        // The flag is set only if music was playing, so the returning focus does not start a song
        // the user had paused.
        if (player->getPlayState() == MEDIA_STATE_PLAYING) {
            pauseFlags |= PauseByFocusLoss;
            player->pause();
        }
    } else if (oldApp != APP_ID_MUSIC && newApp == APP_ID_MUSIC) {
        // Resuming waits 500 ms; a further gain in that time starts the wait anew.
        focusReleaseTimer.start();
    }
}

void MelodeckWindow::onAudioFocusReleaseTimer()
{
    // Music that was not paused by the focus loss is left as it is.
    if (!(pauseFlags & PauseByFocusLoss))
        return;
    pauseFlags &= ~unsigned(PauseByFocusLoss);
    playRecordMusicFile();
}

// Media keys work even when the window has not been shown yet, so the method first makes sure of
// form, player and running state. Auto-repeat is ignored: holding the next key skips one song, not
// many.
void MelodeckWindow::keyPressEvent(QKeyEvent *event)
{
    ZovMainWindow::keyPressEvent(event);
    if (!event || event->isAutoRepeat())
        return;
    if (!hasForm() || !player)
        onLoadUiSkin();
    if (getAppRunningState() == NotRunning) {
        // Without a disk the app is not started for the key; the launcher is told that nothing
        // plays.
        if (!playListDlg->hasDiskDeviceInserted(true)) {
            postLauncherNotify(APP_NOTIFY_PLAY_STATE, MEDIA_STATE_STOPPED);
            return;
        }
        // Must come before the key is handled, because playMusicFromFile refuses while the app is
        // not running.
        onSwitchToModeApp();
    }
    if (!config)
        return;
    // Play and pause keys work one way each, so a play key during playback does not pause. Only
    // the toggle key reverses the state.
    const bool playing = player && player->getPlayState() == MEDIA_STATE_PLAYING;
    switch (event->key()) {
    case Qt::Key_MediaPrevious:
        on_btnPre_clicked();
        break;
    case Qt::Key_MediaNext:
        on_btnNext_clicked();
        break;
    case Qt::Key_MediaPlay:
        if (!playing)
            onPlayOrPause();
        break;
    case Qt::Key_MediaPause:
        if (playing)
            onPlayOrPause();
        break;
    case Qt::Key_MediaTogglePlayPause:
        onPlayOrPause();
        break;
    default:
        break;
    }
}

void MelodeckWindow::retranslateUi()
{
    if (!hasForm())
        return;
    if (ui) {
        // These buttons show no text, so whatever a language change put on them is removed.
        for (QPushButton *button : { ui->btnPlayMode, ui->btnPre, ui->btnPlayOrPause, ui->btnNext,
                                     ui->btnEqSet, ui->btnVideo, ui->btnPlayList })
            button->setText(QString());
    } else {
        TranslateAppTitle(APP_ID_MUSIC, QStringLiteral("多媒体音乐"));
        for (QPushButton *button : { uiCarT909->btnPlayMode, uiCarT909->btnPre, uiCarT909->btnPlayOrPause,
                                     uiCarT909->btnNext, uiCarT909->btnEqSet, uiCarT909->btnPlayList })
            button->setText(QString());
    }
    // Set again because the title has to be in the new language.
    if (mediaModeEnabled())
        setWindowTitle(AppTitleFromAppId(APP_ID_MEDIA));
}

void MelodeckWindow::on_btnEqSet_clicked()
{
    sendEvent(APP_ID_MUSIC, APP_ID_SETTING, ZOV_EVENT_SETTING, 0x1004);
}

void MelodeckWindow::on_btnVideo_clicked()
{
    // The request names the launcher as its source, not the music app.
    sendEvent(APP_ID_LAUNCHER, APP_ID_VIDEO, ZOV_EVENT_SHOW_APP, 1);
}

void MelodeckWindow::on_btnBtMusic_clicked()
{
    sendEvent(APP_ID_MUSIC, APP_ID_BT_MUSIC, ZOV_EVENT_SHOW_APP, 1);
}
