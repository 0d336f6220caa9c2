/*
 * Runs the radio window: it loads settings and presets, powers the tuner up through an FMAdapter
 * and shows the tuner's state. onLoadUiSkin builds the form, picks the adapter, connects its
 * signals, reads the settings and then starts a power-up. An attempt runs from onRestartPowerup
 * through a short timer to powerUpNow, and ends in onPowerupInited, in a failure signal or in the
 * watchdog. The methods share poweredBand, which is 0 while no band is up, and activity, which is
 * 0 when no search or seek runs. Changed settings go into config through storeValue, and
 * onBackEvent flushes them to disk.
 */
#include "FMMainWindow.h"

#include "FileSystemService.h"
#include "LoadingDlg.h"
#include "QZovSlider.h"
#include "RDSSettingDlg.h"
#include "StationLabel.h"
#include "TunerixLogging.h"
#include "Ui_FMMainWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovSettingText.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QThread>
#include <QTimerEvent>
#include <QVBoxLayout>

// Messages below info level are off in this category by default; the plain qDebug() calls below do
// not pass through it.
Q_LOGGING_CATEGORY(lcTunerix, "zov.plugin.tunerix", QtInfoMsg)

namespace {

const char kConfigName[] = "Tunerix.config";
const char kCarT909[] = "Car-T909";
// The group in which factorySetting looks up its keys.
const char kRadioGroup[] = "Radio";
// A power-up still unanswered after this counts as failed; the slowest
// chip (TDA7703 with all its boot retries) answers within about 6 s.
const int kPowerupAnswerMs = 10000;

// Default presets: three FM pages and two AM pages of six. A factory list
// ("FMFreqList%1", "AMFreqList%1") is written over a table once read and
// stays there for the rest of the process.
quint16 FM_FREQS_8750_1080_STEP_50_100[18] = {
    8750, 9010, 9810, 10610, 10800, 8750, 8750, 9010, 9810, 10610, 10800, 8750,
    8750, 9010, 9810, 10610, 10800, 8750 };
// FM values count in steps of 10 kHz: frequencyText divides by 100, so 6500 shows as 65.00 MHz.
// The first page lies in area 1's lower range, the other two in its upper range.
quint16 FM_FREQS_6500_7400_10800[18] = {
    6500, 6710, 7040, 7250, 7400, 6500, 8750, 9010, 9810, 10610, 10800, 8750,
    8750, 9010, 9810, 10610, 10800, 8750 };
// Starts with the same values as the table above but stays separate, so that a factory list for
// area 1 does not change the presets of area 12.
quint16 FM_FREQS_6500_10800_STEP_100[18] = {
    6500, 6710, 7040, 7250, 7400, 6500, 8750, 9010, 9810, 10610, 10800, 8750,
    8750, 9010, 9810, 10610, 10800, 8750 };
quint16 FM_FREQS_7600_9000_STEP_100[18] = {
    7600, 7640, 8560, 8700, 9000, 7600, 7600, 7640, 8560, 8700, 9000, 7600,
    7600, 7640, 8560, 8700, 9000, 7600 };
quint16 FM_FREQS_8750_10790_STEP_200[18] = {
    8750, 9010, 9910, 10610, 10790, 8750, 8750, 9010, 9910, 10610, 10790, 8750,
    8750, 9010, 9910, 10610, 10790, 8750 };
// Each AM table has room for 18 values; the last six are never read.
quint16 AM_FREQS_522_1620_STEP_9[18] = { 522, 603, 999, 1404, 1620, 522, 522, 603, 999, 1404, 1620, 522 };
// AM values are plain kHz and are shown without scaling.
quint16 AM_FREQS_522_1710_STEP_9[18] = { 522, 603, 999, 1404, 1710, 522, 522, 603, 999, 1404, 1710, 522 };
quint16 AM_FREQS_530_1710_STEP_10[18] = { 530, 600, 1000, 1600, 1710, 530, 530, 600, 1000, 1600, 1710, 530 };
quint16 AM_FREQS_520_1600_STEP_5[18] = { 520, 600, 1000, 1400, 1600, 520, 520, 600, 1000, 1400, 1600, 520 };
quint16 AM_FREQS_531_1602_STEP_9[18] = { 531, 603, 999, 1404, 1602, 531, 531, 603, 999, 1404, 1602, 531 };
quint16 AM_FREQS_520_1620_STEP_5_10[18] = { 520, 600, 1000, 1400, 1620, 520, 520, 600, 1000, 1400, 1620, 520 };
quint16 AM_FREQS_531_1629_STEP_9[18] = { 531, 603, 999, 1404, 1629, 531, 531, 603, 999, 1404, 1629, 531 };

// Hands out the shared table itself, not a copy, because applyFactoryList writes into it. An area
// without a table gives null, and resetFMStations then leaves the lists as they are.
quint16 *fmTableOfArea(int area)
{
    switch (area) {
    case 1: return FM_FREQS_6500_7400_10800;
    case 3: return FM_FREQS_7600_9000_STEP_100;
    case 5: return FM_FREQS_8750_10790_STEP_200;
    case 12: return FM_FREQS_6500_10800_STEP_100;
    // Ten areas share this table, so a factory list applied for one of them would show in the
    // others for the rest of the process.
    case 2: case 4: case 6: case 7: case 8: case 9: case 10: case 11: case 13: case 14:
        return FM_FREQS_8750_1080_STEP_50_100;
    default: return nullptr;
    }
}

// The AM counterpart, with the same rules: a writable shared table, or null for an area outside 1
// to 14.
quint16 *amTableOfArea(int area)
{
    switch (area) {
    case 1: case 2: case 12: return AM_FREQS_522_1620_STEP_9;
    case 3: case 10: return AM_FREQS_522_1710_STEP_9;
    case 4: case 5: return AM_FREQS_530_1710_STEP_10;
    case 6: return AM_FREQS_520_1600_STEP_5;
    case 7: case 9: return AM_FREQS_531_1602_STEP_9;
    case 8: case 11: return AM_FREQS_520_1620_STEP_5_10;
    case 13: case 14: return AM_FREQS_531_1629_STEP_9;
    default: return nullptr;
    }
}

// The table's values as presets, and each page's first as its band frequency.
void fillStations(const quint16 *table, int count, QStringList &stations, QStringList &bandFreqs)
{
    // Cleared first, so that a second reset replaces the presets instead of adding to them.
    stations.clear();
    bandFreqs.clear();
    for (int i = 0; i < count; ++i) {
        stations << QString::number(table[i]);
        // Pages hold six presets: a count of 18 takes entries 0, 6 and 12 and gives three band
        // frequencies, a count of 12 gives two.
        if (i % 6 == 0)
            bandFreqs << QString::number(table[i]);
    }
}

// Without an application object the caller's default is the answer, so callers need no test of
// their own.
QVariant factorySetting(const QString &key, const QVariant &defaultValue)
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getFactorySetting(key, defaultValue, QLatin1String(kRadioGroup)) : defaultValue;
}

// The factory list of an area over the first entries of its table.
void applyFactoryList(const QString &key, quint16 *table, int limit)
{
    const QStringList values = ZovSettingList(factorySetting(key, QString()));
    // One empty entry stands for no list. Without this return its text would convert to 0 and
    // overwrite the first preset.
    if (values.size() == 1 && values.first().isEmpty())
        return;
    // A short list changes only the entries it has: two values over area 3's table leave 8560 as
    // the third. Values past limit are ignored, which keeps the writes inside the table.
    for (int i = 0; i < values.size() && i < limit; ++i)
        table[i] = values.at(i).toUShort();
}

// The share of the 800x480 sizes that screens below it take; 1 elsewhere.
float smallScreenScale()
{
    return ZovApplication::getMostSimilarSRCCode() == SRC_400x240 ? getUIScaleWith800x480() : 1.0f;
}

// The style sheet with its font sizes and heights scaled.
QString scaledSheet(const QString &sheet, float scale)
{
    // Compiled once and kept. The match is not tied to the start of a property name, so
    // "min-height:20px" is scaled too, while a size with a space after the colon is left alone.
    static const QRegularExpression size(QStringLiteral("(font-size|height):(\\d+)(px|pt)"));
    QString scaled;
    int from = 0;
    QRegularExpressionMatchIterator it = size.globalMatch(sheet);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        scaled += sheet.midRef(from, match.capturedStart() - from);
        // The product is cut to a whole number: 18 at a scale of 0.5 gives 9, and 1 gives 0, which
        // qMax lifts back to 1 so that no size vanishes.
        scaled += QStringLiteral("%1:%2%3")
                      .arg(match.captured(1))
                      .arg(qMax(1, int(match.captured(2).toInt() * scale)))
                      .arg(match.captured(3));
        // The next piece of plain text starts after this match, so text between two matches is
        // copied once and unchanged.
        from = match.capturedEnd();
    }
    // The rest after the last match; a sheet without a match comes back whole.
    return scaled + sheet.midRef(from);
}

// EnableRDS is read once per process.
bool rdsEnabledByFactory()
{
    // The static is filled on the first call and not again, so the application object must exist
    // by then, or the default 0 stays. Values other than 1 count as off.
    static const int enabled = factorySetting(QStringLiteral("EnableRDS"), 0).toInt();
    return enabled == 1;
}

// EnableRadioSeekDebug is read once per process.
bool seekDebugByFactory()
{
    static const int enabled = factorySetting(QStringLiteral("EnableRadioSeekDebug"), 0).toInt();
    return enabled == 1;
}

// Delivers at once: sendEvent returns after the receiver has handled the event and does not take
// ownership, so the event can live on the stack.
void sendToApp(unsigned target, ZovEventType type, quint64 param1)
{
    ZovEvent event(APP_ID_RADIO, target, type);
    event.setParams(param1, 0);
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendEvent(app, &event);
}

// Delivers later from the event loop. The event must be on the heap, because postEvent takes
// ownership and deletes it after delivery.
void postToLauncher(quint64 code, quint64 param2, const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    // Tested before the event is allocated, as without an application nobody would take it over.
    if (!app)
        return;
    auto *event = new ZovEvent(APP_ID_RADIO, APP_ID_LAUNCHER, ZOV_EVENT_NOTIFY);
    event->setParams(code, param2);
    // A null text leaves the string parameters unset, as for the play state; an empty text that is
    // not null is still set.
    if (!text.isNull())
        event->setStringParams(text);
    QCoreApplication::postEvent(app, event);
}

// Converts by way of text, and the whole text must be a number: "12" gives 12, while "12x", "true"
// or an empty value gives the fallback.
int intOf(const QVariant &value, int fallback)
{
    bool ok = false;
    const int number = value.toString().toInt(&ok);
    return ok ? number : fallback;
}

// Accepts true, false, 1 and 0, whatever the case and surrounding spaces: " TRUE " is true. Other
// text, such as "yes" or "2", gives the fallback.
bool boolOf(const QVariant &value, bool fallback)
{
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback;
}

} // namespace

// Sets up the timers and those connections that need neither form nor adapter. statusTimer and
// searchWatchdogTimer are connected in onLoadUiSkin, the latter because its target is the dialog
// created there.
FMMainWindow::FMMainWindow()
    : ZovMainWindow(APP_ID_RADIO)
{
    searchWatchdogTimer.setSingleShot(true);
    searchWatchdogTimer.setInterval(5000);
    searchWatchdogTimer.setTimerType(Qt::PreciseTimer);
    seekDebugTimer.setSingleShot(true);
    seekDebugTimer.setInterval(5000);
    statusTimer.setInterval(1000);
    rdsCheckTimer.setInterval(500);
    // A named child, so that tests can hold it and tick it themselves.
    rdsCheckTimer.setParent(this);
    rdsCheckTimer.setObjectName(QStringLiteral("rdsCheckTimer"));
    longPressTimer.setSingleShot(true);
    longPressTimer.setInterval(1500);
    apsTimer.setInterval(5000);
    powerupWatchdog.setSingleShot(true);
    powerupWatchdog.setInterval(kPowerupAnswerMs);
    // A member may have the window as its parent: members are destroyed before QObject deletes its
    // children, and the timer leaves the child list as it goes, so it is not deleted twice. The
    // same holds for rdsCheckTimer.
    powerupWatchdog.setParent(this);
    powerupWatchdog.setObjectName(QStringLiteral("powerupWatchdog"));
    connect(&powerupWatchdog, &QTimer::timeout, this, &FMMainWindow::onPowerupNotAnswered);
    connect(&seekDebugTimer, &QTimer::timeout, this, &FMMainWindow::onSeekDebugTimeout);
    connect(&rdsCheckTimer, &QTimer::timeout, this, &FMMainWindow::onRDSCheckTimer);
    connect(&longPressTimer, &QTimer::timeout, this, &FMMainWindow::onLongPressActionTimeout);
    connect(&apsTimer, &QTimer::timeout, this, &FMMainWindow::onAPSTimeout);
}

FMMainWindow::~FMMainWindow()
{
    powerupWatchdog.stop();
    if (powerupTimerId)
        killTimer(powerupTimerId);
    delete rdsSettingDlg.data();
    delete ui;
    delete config;
}

// Builds the window once; later calls return at the first test. The order matters: the adapter
// must be chosen before the settings are read, since hasRDSDecoder asks it, and the fields that
// choose the band must be loaded before the power-up uses them.
void FMMainWindow::onLoadUiSkin()
{
    if (ui)
        return;
    const QSize windowSize = ZovApplication::getAppWindowSize();
    ui = new Ui_FMMainWindow;
    ui->setupUi(this);
    ZovApplication *app = ZovApplication::instance();
    // Set before applySizes, which scales the style sheet the window has at that time.
    if (app && app->getZovProductValue(QStringLiteral("ResourceName"), QString()).toString()
                       == QLatin1String(kCarT909))
        setStyleSheet(QLatin1String(Ui_FMMainWindow::carT909StyleSheet()));
    resize(windowSize);

    if (factorySetting(QStringLiteral("EnableRadioAPS"), 0).toInt() == 1) {
        apsEnabled = true;
        // The delay is held between 2 and 20 seconds: a setting of 500 becomes 2000, and 60000
        // becomes 20000. This sets the interval and does not start the timer.
        apsTimer.setInterval(qBound(2000, factorySetting(QStringLiteral("APSDelay"), 5000).toInt(), 20000));
    }

    QMargins margins = ui->layoutMain->contentsMargins();
    // The content starts below the status bar; the extra 15 pixels shrink with small screens, to 7
    // at a scale of 0.5.
    margins.setTop(ZovWindowManager::getStatusBarHeight() + int(15 * smallScreenScale()));
    ui->layoutMain->setContentsMargins(margins);

    // Fine tuning is on unless the setting says 0. With the two buttons hidden, side margins of 30
    // frame what is left of the top row.
    if (factorySetting(QStringLiteral("EnableRadioFineTuning"), 1).toInt() == 0) {
        ui->btnPreStep->hide();
        ui->btnNextStep->hide();
        QMargins top = ui->layoutTop->contentsMargins();
        top.setLeft(30);
        top.setRight(30);
        ui->layoutTop->setContentsMargins(top);
    }

    applySizes();
    seekDebugEnabled = seekDebugByFactory();

    ui->txtFrequency->setStyleSheet(QString());
    ui->txtRDSName->hide();
    ui->txtPTYName->hide();
    ui->labAF->clear();
    ui->labTA->clear();
    ui->labLitiFlag->clear();
    ui->labTPFlag->clear();

    adapter = FMAdapter::getInstance(
            FMAdapter::FMAdapterType(app ? app->getTag(APP_TAG_RADIO_TYPE, 0).toInt() : 0));
    // The form exists by now, so a later call will not get here again. The other methods test
    // adapter themselves, and onVisibleChange closes the window if it is shown again.
    if (!adapter) {
        qCWarning(lcTunerix) << "no tuner adapter for radio type"
                             << (app ? app->getTag(APP_TAG_RADIO_TYPE, 0).toInt() : 0) << ": the radio closes";
        back();
        return;
    }

    // Needs m_rdsSize, which applySizes has just set, and the adapter, which hasRDSDecoder asks.
    if (hasRDSDecoder())
        buildRDSPanel();

    loadingDlg = new LoadingDlg(this);
    loadingDlg->setCloseButtonVisible(true);
    loadingDlg->setVisible(false);
    connect(&statusTimer, &QTimer::timeout, this, &FMMainWindow::onGetFMStatusTimer);
    // Queued, so that an answer given inside powerUp() is handled after powerUpNow has returned.
    // The failure signal can run directly, because onRestartPowerup does no more than schedule the
    // next attempt.
    connect(adapter, &FMAdapter::powerupInited, this, &FMMainWindow::onPowerupInited, Qt::QueuedConnection);
    connect(adapter, &FMAdapter::powerupFailed, this, &FMMainWindow::onRestartPowerup);
    // A found station reaches two slots, called in the order they are connected here: first the
    // one for searches, then the one for seeks.
    connect(adapter, &FMAdapter::searchedAMStation, this, &FMMainWindow::onSearchedAMStation);
    connect(adapter, &FMAdapter::searchedAMStation, this, &FMMainWindow::onSeekedAMStation);
    connect(adapter, &FMAdapter::searchedFMStation, this, &FMMainWindow::onSearchedFMStation);
    connect(adapter, &FMAdapter::searchedFMStation, this, &FMMainWindow::onSeekedFMStation);
    connect(adapter, &FMAdapter::rdsDataRecvice, this, &FMMainWindow::onRDSDataRecvice);
    // When the watchdog runs out it closes the busy dialog, just as a cancel would.
    connect(&searchWatchdogTimer, &QTimer::timeout, loadingDlg, &QDialog::reject);

    // The preset buttons: the first six items of the grid.
    const bool big = windowSize.height() >= 600;
    // The size classes give 250x64 at 1024x600 and 190x65 at 800x600. Lower screens start from
    // 186x50, shrunk by the small screen scale.
    const bool wide = big && windowSize.width() >= 1024;
    const QSize cell = wide ? QSize(250, 64)
                            : (big ? QSize(190, 65) : getUIScaleSize(QSize(186, 50), smallScreenScale()));
    for (int row = 0; row < 2; ++row)
        ui->gridLayoutFreqs->setRowMinimumHeight(row, cell.height());
    for (int col = 0; col < 3; ++col)
        ui->gridLayoutFreqs->setColumnMinimumWidth(col, cell.width());
    // Stops at six labels or at the end of the grid. Items that are not a StationLabel, spacers
    // included, give null in the cast and are passed over.
    for (int i = 0; i < ui->gridLayoutFreqs->count() && stationLabels.size() < 6; ++i) {
        auto *station = qobject_cast<StationLabel *>(ui->gridLayoutFreqs->itemAt(i)->widget());
        if (!station)
            continue;
        // Taken before the label is appended, so the index, 0 to 5, equals its place in
        // stationLabels.
        station->setStaionIndex(stationLabels.size());
        station->setMinimumSize(cell);
        station->setCheckable(true);
        station->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        station->setFixedSize(cell);
        connect(station, &QAbstractButton::clicked, this, &FMMainWindow::onClickStationLabel);
        connect(station, &StationLabel::longPressed, this, &FMMainWindow::onLongPressStationLabel);
        stationLabels << station;
    }

    onReadConfig();
    // Only schedules the attempt, so the calls below still run before the tuner is touched; they
    // set the display to the stored state.
    onRestartPowerup();
    resetRDSDataInfo(true);
    updateDisplay();
    updateStereoIcon();
    switchBandStation();
    rdsCheckTimer.setInterval(500);
    longPressTimer.setSingleShot(true);
    longPressTimer.setInterval(1500);
}

// Picks sizes for three kinds of screen: at least 600 high, below 800x480, and the rest, which
// keep the starting values. The high ones split again at a width of 1024.
void FMMainWindow::applySizes()
{
    const QSize windowSize = ZovApplication::getAppWindowSize();
    int hSpacing = 36, vSpacing = 26, bottomHeight = 98;
    QSize rdsSize(55, 174);
    unitFontSize = 18;
    if (windowSize.height() >= 600) {
        ui->gridLayoutFreqs->setContentsMargins(5, 25, 5, 25);
        bottomHeight = 123;
        if (windowSize.width() < 1024) {
            hSpacing = 30;
            vSpacing = 40;
        } else {
            ui->layoutTop->setSpacing(30);
            hSpacing = 20;
            vSpacing = 34;
            unitFontSize = 20;
            ui->sliderFrequency->setFixedHeight(46);
            ui->btnPreStep->setMinimumSize(72, 72);
            ui->btnPreStep->setMaximumSize(72, 72);
            ui->btnNextStep->setMinimumSize(72, 72);
            ui->btnNextStep->setMaximumSize(72, 72);
            // Read first and changed only left and right, so the top and bottom margins of the
            // form stay.
            QMargins centre = ui->layoutCenter->contentsMargins();
            centre.setLeft(80);
            centre.setRight(80);
            ui->layoutCenter->setContentsMargins(centre);
            rdsSize = QSize(70, 222);
        }
    } else if (const float scale = smallScreenScale(); scale < 1.0f) {
        // Below 800x480 its sizes and texts shrink with the screen, so that
        // the presets stay apart and on the screen and the frequency shows.
        hSpacing = int(hSpacing * scale);
        vSpacing = int(vSpacing * scale);
        bottomHeight = int(bottomHeight * scale);
        rdsSize = getUIScaleSize(rdsSize, scale);
        unitFontSize = int(unitFontSize * scale);
        setUILayoutMarginsScale(ui->gridLayoutFreqs, scale);
        setUILayoutMarginsAndSpaceScale(ui->layoutCenter, scale);
        setUILayoutMarginsAndSpaceScale(ui->layoutTop, scale);
        setUILayoutMarginsAndSpaceScale(ui->layoutBottomBar, scale);
        setUILayoutSpaceScale(ui->layoutMain, scale);
        setUIScaleSize(ui->btnPreStep, scale);
        setUIScaleSize(ui->btnNextStep, scale);
        setUIScaleHeight(ui->sliderFrequency, scale);
        for (QWidget *w : { ui->txtST, ui->txtLOC, ui->labAF, ui->labTA, ui->txtFMMode, ui->txtHz })
            setUIScaleWidth(w, scale);
        restyleForm(this, scaledSheet(styleSheet(), scale));
    }
    ui->gridLayoutFreqs->setHorizontalSpacing(hSpacing);
    ui->gridLayoutFreqs->setVerticalSpacing(vSpacing);
    // Kept for buildRDSPanel, which runs later and only when there is an RDS decoder.
    m_rdsSize = rdsSize;

    ui->centralWidget->setLayout(ui->layoutMain);
    ui->bottomPanel->setFixedSize(windowSize.width(), bottomHeight);
    ui->bottomPanel->setLayout(ui->layoutBottomBar);
    ui->layoutMain->addWidget(ui->bottomPanel);
}

// The panel is in no layout: it is a child of the central widget, placed by hand at the left edge
// and centred over the content height. With a content 480 high and a panel of 174 it sits 153
// below the content's top.
void FMMainWindow::buildRDSPanel()
{
    widgetRDS = new QWidget(ui->centralWidget);
    widgetRDS->setObjectName(QStringLiteral("widgetRDS"));
    widgetRDS->setAttribute(Qt::WA_StyledBackground, true);
    widgetRDS->setFixedSize(m_rdsSize);
    const QRect content = contentGeometry();
    widgetRDS->move(0, content.top() + (content.height() - m_rdsSize.height()) / 2);
    auto *layout = new QVBoxLayout(widgetRDS);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    const char *texts[3] = { "AF", "TA", "PTY" };
    // Addresses of the member pointers, so that one loop can create the buttons and still fill
    // btnAF, btnTA and btnPTY for the connections below.
    QPushButton **buttons[3] = { &btnAF, &btnTA, &btnPTY };
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QLatin1String(texts[i]), widgetRDS);
        b->setObjectName(QStringLiteral("btn%1").arg(QLatin1String(texts[i])));
        // At a panel height of 174 each button asks for 174 / 3 - 3 = 55; three of them and the
        // two margins of 2 make 169, which fits.
        b->setMinimumSize(m_rdsSize.width() - 3, m_rdsSize.height() / 3 - 3);
        layout->addWidget(b);
        *buttons[i] = b;
    }
    connect(btnAF, &QPushButton::clicked, this, &FMMainWindow::onBtnAFEnableClicked);
    connect(btnTA, &QPushButton::clicked, this, &FMMainWindow::onBtnTAEnableClicked);
    connect(btnPTY, &QPushButton::clicked, this, &FMMainWindow::onBtnPTYClicked);
    // Lifted above its siblings, since no layout keeps space free for it. It stays hidden until
    // onPowerupInited finds the FM band up.
    widgetRDS->raise();
    widgetRDS->hide();
}

// The adapter is tested first, so the answer is false, not a crash, before one is chosen. Both the
// factory setting and the chip must allow RDS.
bool FMMainWindow::hasRDSDecoder()
{
    return adapter && rdsEnabledByFactory() && adapter->isSupportRDS();
}

void FMMainWindow::readBandLimits()
{
    // Zeroed first, so that an area whose parameters are not filled in shows up below as a step of
    // 0 rather than with values from an earlier read.
    amMin = amMax = amStep = 0;
    fmMin = fmMax = fmStep = 0;
    FMAdapter::getFMLocationParams(radioArea, fmMin, fmMax, fmStep);
    FMAdapter::getAMLocationParams(radioArea, amMin, amMax, amStep);
    // Without a step every alignment would divide by zero: such an area
    // tunes with the limits and steps of area 2.
    if (fmStep == 0) {
        qCWarning(lcTunerix) << "radio area" << radioArea << "has no FM band step: using area 2's FM band";
        fmMin = fmMax = fmStep = 0;
        // Only the FM limits are borrowed. radioArea keeps its value, so the presets still come
        // from the area's own table.
        FMAdapter::getFMLocationParams(2, fmMin, fmMax, fmStep);
    }
    if (amStep == 0) {
        qCWarning(lcTunerix) << "radio area" << radioArea << "has no AM band step: using area 2's AM band";
        amMin = amMax = amStep = 0;
        FMAdapter::getAMLocationParams(2, amMin, amMax, amStep);
    }
}

// Loads the settings in four stages: the area and modes, a reset when the area has changed, the
// stored values, and repairs of lists and indexes. After it the band frequency lists cover the
// page indexes.
void FMMainWindow::onReadConfig()
{
    radioArea = intOf(factorySetting(QStringLiteral("RadioArea"), 2), 2);
    const QString path = FileSystemService::GetUserDataAbsolutePath(QLatin1String(kConfigName));
    if (!config)
        config = new ZovIniConfig(path);
    else
        config->loadConfig(path);

    fmMode = boolOf(config->value(QStringLiteral("FMMode"), true), true);
    locMode = boolOf(config->value(QStringLiteral("LocMode"), false), false);
    stMode = boolOf(config->value(QStringLiteral("STMode"), true), true);
    // Must come before the area test, whose reset uses the lower band limits as start frequencies.
    readBandLimits();

    // A missing entry reads as 0, so a first start with a factory area of 1 or more takes the same
    // path as a changed area.
    if (intOf(config->value(QStringLiteral("RadioArea"), 0), 0) != radioArea) {
        amFrequency = amMin;
        fmFrequency = fmMin;
        fmBandIndex = 0;
        amBandIndex = 0;
        storeValue(QStringLiteral("RadioArea"), radioArea);
        storeValue(QStringLiteral("FMBandIndex"), 0);
        // Empty lists are written on purpose: they fail the size tests further down, which then
        // refill them from the new area's table.
        storeValue(QStringLiteral("FMBandFreqs"), QStringList());
        storeValue(QStringLiteral("AMBandIndex"), 0);
        storeValue(QStringLiteral("AMBandFreqs"), QStringList());
        storeValue(QStringLiteral("AMFrequency"), int(amFrequency));
        storeValue(QStringLiteral("FMFrequency"), int(fmFrequency));
        storeValue(QStringLiteral("AMCount"), 6);
        storeValue(QStringLiteral("AMStations"), QStringList());
        storeValue(QStringLiteral("FMCount"), 6);
        storeValue(QStringLiteral("FMStations"), QStringList());
    }

    // Read back even after a reset, so that both cases take their values from config along one
    // path.
    amFrequency = quint16(intOf(config->value(QStringLiteral("AMFrequency"), 0), 0));
    fmFrequency = quint16(intOf(config->value(QStringLiteral("FMFrequency"), 0), 0));
    // Capped at the size of the AM preset list, two pages of six; the FM count is capped at three
    // pages.
    amCount = qMin(intOf(config->value(QStringLiteral("AMCount"), 6), 6), 12);
    amStations = ZovSettingList(config->value(QStringLiteral("AMStations")));
    fmCount = qMin(intOf(config->value(QStringLiteral("FMCount"), 6), 6), 18);
    fmStations = ZovSettingList(config->value(QStringLiteral("FMStations")));
    fmBandIndex = intOf(config->value(QStringLiteral("FMBandIndex"), 0), 0);
    fmBandFreqs = ZovSettingList(config->value(QStringLiteral("FMBandFreqs")));
    amBandIndex = intOf(config->value(QStringLiteral("AMBandIndex"), 0), 0);
    amBandFreqs = ZovSettingList(config->value(QStringLiteral("AMBandFreqs")));
    if (hasRDSDecoder()) {
        afEnable = boolOf(config->value(QStringLiteral("AFEnable"), false), false);
        taEnable = boolOf(config->value(QStringLiteral("TAEnable"), false), false);
        ptySelect = intOf(config->value(QStringLiteral("PTYSelect"), 0), 0);
    }

    // Repairs, written back. A negative page index is as wrong as one past
    // the last page and would index before the lists.
    if (fmBandIndex > 2 || fmBandIndex < 0) {
        fmBandIndex = 0;
        storeValue(QStringLiteral("FMBandIndex"), 0);
    }
    if (amBandIndex > 1 || amBandIndex < 0) {
        amBandIndex = 0;
        storeValue(QStringLiteral("AMBandIndex"), 0);
    }
    // A list that is too short is replaced as a whole, together with its band frequencies, so
    // presets that were in it are lost.
    if (fmStations.size() < 18) {
        resetFMStations();
        storeValue(QStringLiteral("FMStations"), fmStations);
        storeValue(QStringLiteral("FMBandFreqs"), fmBandFreqs);
    }
    if (amStations.size() < 12) {
        resetAMStations();
        storeValue(QStringLiteral("AMStations"), amStations);
        storeValue(QStringLiteral("AMBandFreqs"), amBandFreqs);
    }
    if (fmBandFreqs.size() <= 2 || fmBandIndex >= fmBandFreqs.size()) {
        // Rebuilt from the first preset of each page. value() gives an empty string for a missing
        // index, so a list left short for an area without a table does no harm here.
        fmBandFreqs = QStringList { fmStations.value(0), fmStations.value(6), fmStations.value(12) };
        storeValue(QStringLiteral("FMBandFreqs"), fmBandFreqs);
    }
    if (amBandFreqs.size() < 2 || amBandIndex >= amBandFreqs.size()) {
        amBandFreqs = QStringList { amStations.value(0), amStations.value(6) };
        storeValue(QStringLiteral("AMBandFreqs"), amBandFreqs);
    }

    // Area 1 tunes two FM ranges with steps of their own.
    if (radioArea == 1) {
        // Replaces the step from readBandLimits: 1 is 10 kHz in the lower range, 5 is 50 kHz in
        // the upper. A frequency in neither, such as 8000, moves to 6500 on the first page.
        if (fmFrequency >= 6500 && fmFrequency <= 7400) {
            fmStep = 1;
        } else if (fmFrequency >= 8750 && fmFrequency <= 10800) {
            fmStep = 5;
        } else {
            fmFrequency = 6500;
            fmStep = 1;
            fmBandIndex = 0;
        }
    }
}

// The factory list goes into the table before the table is turned into presets; the other way
// round it would not show until the next reset.
void FMMainWindow::resetFMStations()
{
    quint16 *table = fmTableOfArea(radioArea);
    if (!table)
        return;
    applyFactoryList(QStringLiteral("FMFreqList%1").arg(radioArea), table, 18);
    fillStations(table, 18, fmStations, fmBandFreqs);
}

void FMMainWindow::resetAMStations()
{
    quint16 *table = amTableOfArea(radioArea);
    if (!table)
        return;
    // The limit is 12, the part of the AM table that is in use, though the array is larger.
    applyFactoryList(QStringLiteral("AMFreqList%1").arg(radioArea), table, 12);
    fillStations(table, 12, amStations, amBandFreqs);
}

// Copies the present state into config; the file itself is written by the flush in onBackEvent.
void FMMainWindow::onSaveConfig()
{
    storeValue(QStringLiteral("FMMode"), fmMode);
    storeValue(QStringLiteral("STMode"), stMode);
    storeValue(QStringLiteral("LocMode"), locMode);
    storeValue(QStringLiteral("Location"), radioArea);
    storeValue(QStringLiteral("AMFrequency"), int(amFrequency));
    storeValue(QStringLiteral("FMFrequency"), int(fmFrequency));
    storeValue(QStringLiteral("AMStations"), amStations);
    storeValue(QStringLiteral("FMStations"), fmStations);
    storeValue(QStringLiteral("FMBandIndex"), fmBandIndex);
    storeValue(QStringLiteral("FMBandFreqs"), fmBandFreqs);
    storeValue(QStringLiteral("AMBandIndex"), amBandIndex);
    storeValue(QStringLiteral("AMBandFreqs"), amBandFreqs);
    storeValue(QStringLiteral("AFEnable"), afEnable);
    storeValue(QStringLiteral("TAEnable"), taEnable);
    storeValue(QStringLiteral("PTYSelect"), ptySelect);
}

void FMMainWindow::storeValue(const QString &key, const QVariant &value)
{
    // Before onReadConfig has created config there is nowhere to store a value, and it is dropped.
    if (config)
        config->setValue(key, value);
}

// --- power-up ---------------------------------------------------------------

void FMMainWindow::onRestartPowerup()
{
    // A search or seek cannot outlive the power-up: with the busy dialog open it ends through the
    // dialog's reject, otherwise it is stopped directly.
    if (activity != 0) {
        if (searchDialogOpen())
            loadingDlg->reject();
        else
            stopSeekStationMode();
    }
    // Marks the tuner as down at once, so that status checks leave it alone until onPowerupInited
    // sets a band.
    poweredBand = 0;
    powerupWatchdog.stop();
    setBottomPanelEnable(false);
    qDebug() << "onRestartPowerup" << int(powerupRetryCount);
    // The test sees the count before the increment: 0, 1 and 2 each start an attempt, 3 does not.
    // After three tries the round is over; a success or the next show sets the count back to 0.
    if (powerupRetryCount++ <= 2) {
        if (powerupTimerId)
            killTimer(powerupTimerId);
        // The short delay returns to the event loop first, so a failure reported from inside the
        // adapter is finished before powerUp() is called again.
        powerupTimerId = startTimer(10);
    }
}

void FMMainWindow::timerEvent(QTimerEvent *event)
{
    if (powerupTimerId && event->timerId() == powerupTimerId) {
        // Timers from startTimer repeat, so it is killed to fire once. The id is cleared before
        // powerUpNow, because a failure in there may start a new timer, whose id must not be
        // overwritten.
        killTimer(powerupTimerId);
        powerupTimerId = 0;
        powerUpNow();
        return;
    }
    ZovMainWindow::timerEvent(event);
}

void FMMainWindow::powerUpNow()
{
    activity = 0;
    poweredBand = 0;
    // The sound stays muted from here until onPowerupInited has tuned a frequency.
    sendToApp(APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST, ZOV_AUDIO_MUTE);
    setBottomPanelEnable(false);
    rdsCheckTimer.stop();
    if (!adapter)
        return;
    if (!adapter->isSupportAM())
        fmMode = true;
    // Started before the call, since powerUp() may report failure while still running and
    // onRestartPowerup then stops this timer. Started afterwards, it would run on for an attempt
    // already over.
    powerupWatchdog.start();
    adapter->powerUp(fmMode ? FMAdapter::POWERUP_FM : FMAdapter::POWERUP_AM);
}

// Neither powerupInited nor powerupFailed came: the same as a failure.
void FMMainWindow::onPowerupNotAnswered()
{
    qCWarning(lcTunerix) << "power-up not answered in" << kPowerupAnswerMs / 1000 << "s";
    // Left with Back meanwhile: no attempt behind the user's back (its
    // answer would take the audio); the round is over, the next show starts
    // one. Behind Home or another app the radio plays on, so it retries.
    if (getAppRunningState() == NotRunning) {
        // Any value above 2 tells onVisibleChange that no attempt is pending and that it may begin
        // a new round.
        powerupRetryCount = 3;
        return;
    }
    onRestartPowerup();
}

void FMMainWindow::onPowerupInited(int type)
{
    qDebug() << "Tunerix Power Up inited!";
    powerupWatchdog.stop();
    powerupRetryCount = 0;
    // The band comes from the answer, not from the request, so the display and the tuner agree.
    fmMode = type == FMAdapter::POWERUP_FM;
    activity = 0;
    poweredBand = type;
    if (!adapter)
        return;
    adapter->onSetLocation(radioArea);
    if (fmMode) {
        adapter->onSetLocMode(locMode);
        adapter->onSetStereoMode(stMode);
        if (hasRDSDecoder()) {
            // Shown only in FM; the AM branch hides it again. The pointer is null when no panel
            // was built.
            if (widgetRDS)
                widgetRDS->show();
            adapter->onSetRDSEnable(true);
            if (afEnable)
                adapter->onSetAFEnable(true);
            resetRDSDataInfo(true);
            clearRDSSearchFlags();
            rdsCheckTimer.start();
        }
    } else {
        // Asks the chip alone, not hasRDSDecoder, so that RDS is switched off in AM even when the
        // factory setting disables it.
        if (adapter->isSupportRDS()) {
            if (widgetRDS)
                widgetRDS->hide();
            rdsCheckTimer.stop();
            adapter->onSetRDSEnable(false);
        }
        clearRDSSearchFlags();
        resetRDSDataInfo(true);
        updateStereoIcon();
    }
    setBottomPanelEnable(true);
    if (ui) {
        // Local mode and stereo are applied only in the FM branch above, so their buttons are off
        // in AM.
        ui->btnLoc->setEnabled(fmMode);
        ui->btnLiti->setEnabled(fmMode);
    }
    QThread::msleep(20);
    updateDisplay();
    switchBandStation();
    onPlayRadioFrequency(fmMode ? fmFrequency : amFrequency, true);
    // Comes last, after the frequency is set, so that the change of band is not heard.
    sendToApp(APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST, ZOV_AUDIO_UNMUTE);
}

// --- status -----------------------------------------------------------------

void FMMainWindow::onGetFMStatusTimer()
{
    ++statusTicks;
    // In activity -2 the label switches between "APS" and empty at each tick, which makes it blink
    // once in two seconds.
    if (activity == -2 && ui)
        ui->labTPFlag->setText(ui->labTPFlag->text() == QLatin1String("APS") ? QString() : QStringLiteral("APS"));
    // The timer ticks once a second, so the tuner is asked every two seconds.
    if (statusTicks % 2 == 0)
        checkStationStatus();
}

void FMMainWindow::checkStationStatus()
{
    if (!adapter)
        return;
    // Starts from the value on show, so a reading that yields nothing changes nothing. The icon is
    // redrawn only when the result differs.
    bool stereo = stereoIndicator;
    if (!isVisible() || poweredBand == 0) {
        stereo = false;
    } else if (adapter->checkRadioErrorState()) {
        qCWarning(lcTunerix) << "the tuner reports an error: powering it up again";
        onRestartPowerup();
        stereo = false;
    } else if (!stMode || (activity != 0 && activity != -2) || poweredBand != FMAdapter::POWERUP_FM) {
        // Stereo is looked up only in FM with stereo mode on, and while the radio is idle or in
        // activity -2; otherwise the indicator goes dark.
        stereo = false;
    } else {
        bool valid = false, isStereo = false;
        // Nothing to report now: the indicator stays as it was.
        if (adapter->onGetStationStates(valid, isStereo))
            stereo = isStereo;
    }
    if (stereo != stereoIndicator) {
        stereoIndicator = stereo;
        updateStereoIcon();
    }
}

void FMMainWindow::updateStereoIcon()
{
    if (!ui)
        return;
    // The lit look is the form's own sheet. It is saved on the first call, because the dark state
    // below clears it from the label.
    if (!litiStyleTaken) {
        litiStyle = ui->labLitiFlag->styleSheet();
        litiStyleTaken = true;
    }
    if (poweredBand == FMAdapter::POWERUP_FM && stereoIndicator && stMode) {
        ui->labLitiFlag->setStyleSheet(litiStyle);
    } else {
        ui->labLitiFlag->setStyleSheet(QString());
        // Cleared along with the icon, so that the next stereo reading counts as a change and
        // lights it again.
        stereoIndicator = false;
    }
}

void FMMainWindow::setBottomPanelEnable(bool enable)
{
    if (!ui)
        return;
    ui->bottomPanel->setEnabled(enable);
    ui->sliderFrequency->setEnabled(enable);
}

// --- visibility, home and back -----------------------------------------------

void FMMainWindow::onVisibleChange(bool visible)
{
    if (!visible) {
        statusTimer.stop();
        return;
    }
    if (!adapter) {
        back();
        return;
    }
    statusTimer.start();
    // With no band up, the count tells the cases apart: up to 2 an attempt is pending and this
    // show waits for it, above 2 a fresh round starts.
    if (poweredBand == 0) {
        // A round of attempts is still running.
        if (powerupRetryCount <= 2)
            return;
        powerupRetryCount = 0;
        onRestartPowerup();
        return;
    }
    // Skipped during a search or seek, so that returning to the window does not turn the sound on
    // in the middle of it.
    if (activity == 0)
        sendToApp(APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST, ZOV_AUDIO_UNMUTE);
    checkStationStatus();
    if (fmMode && hasRDSDecoder()) {
        // start() on a running timer would begin its interval anew, so it is called only when the
        // timer is stopped.
        if (!rdsCheckTimer.isActive())
            rdsCheckTimer.start();
        adapter->onSetRDSEnable(true);
    }
    sendLauncherNotify(1);
}

// Home ends an open search but leaves the tuner up and reports play state 1, as the radio plays on
// in the background.
void FMMainWindow::onHomeEvent()
{
    if (!adapter)
        return;
    if (searchDialogOpen())
        loadingDlg->reject();
    sendLauncherNotify(1);
}

// Back ends searches, seeks and RDS, writes the settings and reports play state 0. It leaves
// poweredBand alone, so the next show can go on without a power-up.
void FMMainWindow::onBackEvent()
{
    if (!adapter)
        return;
    seekDebugTimer.stop();
    // The window is hidden already and the busy dialog's loop returns only
    // after this: a full search ends here, before the radio says it stopped.
    if (activity == 2 && searchDialogOpen()) {
        loadingDlg->reject();
        endFullSearch(QDialog::Rejected);
    }
    stopSeekStationMode();
    rdsCheckTimer.stop();
    if (hasRDSDecoder())
        adapter->onSetRDSEnable(false);
    // A failed write is only logged, and leaving goes on.
    if (config && !config->flush(true))
        qCWarning(lcTunerix) << "cannot write" << config->fileName();
    sendLauncherNotify(0);
}

void FMMainWindow::sendAudioRequest(quint64 request)
{
    sendToApp(APP_ID_MAIN, ZOV_EVENT_AUDIO_REQUEST, request);
}

void FMMainWindow::sendLauncherNotify(int playState)
{
    // Two events are posted, the text before the state, and the event queue keeps that order for
    // events of equal priority.
    postToLauncher(APP_NOTIFY_MEDIA_TEXT, 0, frequencyText());
    postToLauncher(APP_NOTIFY_PLAY_STATE, quint64(playState), QString());
}

QString FMMainWindow::frequencyText() const
{
    // 8750 becomes "87.50 MHz", with two decimals kept; an AM value of 522 becomes "522 KHz".
    if (fmMode)
        return QString::number(fmFrequency / 100.0, 'f', 2) + QStringLiteral(" MHz");
    return QString::number(amFrequency) + QStringLiteral(" KHz");
}

// --- events -----------------------------------------------------------------

void FMMainWindow::onRecvProtocol(const QByteArray &recvBytes)
{
    if (adapter)
        adapter->onRecvProtocol(recvBytes);
}

void FMMainWindow::zovAppNotify(ZovEvent *event)
{
    // The reception area is taken only when the settings are read at start.
    Q_UNUSED(event)
}

void FMMainWindow::retranslateUi()
{
}

void FMMainWindow::paintEvent(QPaintEvent *event)
{
    ZovMainWindow::paintEvent(event);
}

void FMMainWindow::on_btnEq_clicked()
{
    // Built by hand rather than through sendToApp, because that function names the radio as sender
    // and this event names APP_ID_MUSIC. It is sent directly, so a stack object is enough.
    ZovEvent event(APP_ID_MUSIC, APP_ID_SETTING, ZOV_EVENT_SETTING);
    event.setParams(0x1004, 0);
    if (QCoreApplication *app = QCoreApplication::instance())
        QCoreApplication::sendEvent(app, &event);
}
