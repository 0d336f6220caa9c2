/*
 * Teaches the program which physical key stands for which function: the user picks a button,
 * presses the steering-wheel or panel key, and the averaged voltage or the CAN code is paired with
 * the button's key code. A click arms m_curKey, and onRecvKeyDatas then routes frames by window id
 * and frame type to a collector, which appends a pair and disarms. Pairs stay in memory until
 * Apply writes them to the configuration files and asks the main program to reload. The same class
 * serves both learning ids, and s_fkLearnWindow points to the current window.
 */
#include "FKLearnWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"
#include "Ui_FKLearnWindow.h"

#include "AppTagId.h"
#include "FileSystemService.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovProtocol.h"
#include "ZovRoot.h"
#include "ZovSettingText.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The current window. leaveWindow and the destructor reset it only if it still points to
// themselves, because deleteLater can destroy an old window after its successor has registered.
FKLearnWindow *s_fkLearnWindow = nullptr;
int s_fkBlinkMs = 100;

// The sample collectors keep their progress across frames and windows.
quint64 s_twoLineStart = 0;
// Chosen by the first frame of a hold and kept until release or completion. It decides which of
// the two readings is collected and how the stored value is marked.
quint8 s_twoLineFlag = 0;        // 0 idle, 1 first line, 0xFF second line
quint64 s_threeReadingStart = 0;
// Holds the frame type that began the hold. It selects the list, and so the KeyMaps-26 or
// KeyMaps-27 entry, that receives the learned pair.
quint8 s_threeReadingChannel = 0; // 0 idle, else 26 or 27

// With no key down a line reads 0xFFFF, so this value marks a release and is not a voltage for the
// two-line keys.
const quint16 kLineReleased = 0xFFFF;
const quint64 kLearnHoldMs = 3000;
// Both limits must be met: the hold must last kLearnHoldMs and have delivered this many samples.
// Slow frames lengthen the hold, and fast ones cannot shorten it.
const int kLearnSamples = 20;
const unsigned long kFkTipMs = 2000;
const quint64 kSwcLearnBits = 0x1000;
const quint64 kPanelLearnBits = 0x400;

const char kSwcFile[] = "DoziDeve.config";
const char kKanvioFile[] = "KanvioKey.config";
const char kFactoryFile[] = "FactoryConfig.ini";

// One grid button. buildForm creates it from this row and stores it through the member pointer, so
// a new key needs a row here, a member in Ui_FKLearnWindow and a click slot.
struct KeyButtonDef {
    QPushButton *Ui_FKLearnWindow::*member;
    // Becomes the object name, which both connectSlotsByName and the #name selectors of the style
    // sheet match. It must therefore agree with the on_<name>_clicked slot.
    const char *name;
    int row;
    int column;
    // Null for buttons that show a picture. A text here is the source string that retranslateUi
    // passes to tr(), except for the Phone button, which shows it as it stands.
    const char *text;
    // Must equal the Qt::Key that the button's slot passes to setCurLearnKey. The slot's code is
    // what gets saved, and this one finds the button again when the file is read.
    unsigned key;
    const char *image;   // the pair ":/images/fklearn/<image>_n.png" and "_h.png"
};

// The 24 key buttons of the grid; the status tip carries the key code.
const KeyButtonDef kKeyButtons[] = {
    { &Ui_FKLearnWindow::btnFKHome, "btnFKHome", 0, 0, nullptr, 0x01000010, "home" },
    { &Ui_FKLearnWindow::btnFKBack, "btnFKBack", 0, 1, nullptr, 0x01000061, "back" },
    { &Ui_FKLearnWindow::btnFKMode, "btnFKMode", 0, 2, nullptr, 0x0100117E, "mode" },
    { &Ui_FKLearnWindow::btnFKVolUp, "btnFKVolUp", 0, 3, nullptr, 0x01000072, "volup" },
    { &Ui_FKLearnWindow::btnFKVolDown, "btnFKVolDown", 0, 4, nullptr, 0x01000070, "voldown" },
    { &Ui_FKLearnWindow::btnFKMute, "btnFKMute", 0, 5, nullptr, 0x01000071, "mute" },
    { &Ui_FKLearnWindow::btnFKMic, "btnFKMic", 1, 0, nullptr, 0x01100008, "mic" },
    { &Ui_FKLearnWindow::btnFKPre, "btnFKPre", 1, 1, nullptr, 0x01000082, "prev" },
    { &Ui_FKLearnWindow::btnFKPlayOrPause, "btnFKPlayOrPause", 1, 2, nullptr, 0x01000086, "playpause" },
    { &Ui_FKLearnWindow::btnFKNext, "btnFKNext", 1, 3, nullptr, 0x01000083, "next" },
    { &Ui_FKLearnWindow::btnFKCall, "btnFKCall", 1, 4, nullptr, 0x01100004, "call" },
    { &Ui_FKLearnWindow::btnFKHangUp, "btnFKHangUp", 1, 5, nullptr, 0x01100005, "hangup" },
    { &Ui_FKLearnWindow::btnFKUp, "btnFKUp", 2, 0, nullptr, 0x01000013, "up" },
    { &Ui_FKLearnWindow::btnFKDown, "btnFKDown", 2, 1, nullptr, 0x01000015, "down" },
    { &Ui_FKLearnWindow::btnFKLeft, "btnFKLeft", 2, 2, nullptr, 0x01000012, "left" },
    { &Ui_FKLearnWindow::btnFKRight, "btnFKRight", 2, 3, nullptr, 0x01000014, "right" },
    { &Ui_FKLearnWindow::btnFKEnter, "btnFKEnter", 2, 4, nullptr, 0x01000005, "enter" },
    { &Ui_FKLearnWindow::btnFKMutePower, "btnFKMutePower", 2, 5, nullptr, 0x0100010F, "mutepower" },
    { &Ui_FKLearnWindow::btnBluetooth, "btnBluetooth", 3, 0, QT_TRANSLATE_NOOP("FKLearnWindow", "Bluetooth"),
      0x010000FF, nullptr },
    { &Ui_FKLearnWindow::btnSetting, "btnSetting", 3, 1, QT_TRANSLATE_NOOP("FKLearnWindow", "Setting"),
      0x010000A4, nullptr },
    { &Ui_FKLearnWindow::btnRadio, "btnRadio", 3, 2, QT_TRANSLATE_NOOP("FKLearnWindow", "BAND"), 0x010000A2,
      nullptr },
    { &Ui_FKLearnWindow::btnFKBLCPower, "btnFKBLCPower", 3, 3, nullptr, 0x0100010E, "blcpower" },
    { &Ui_FKLearnWindow::btnMedia, "btnMedia", 3, 4, QT_TRANSLATE_NOOP("FKLearnWindow", "Media"), 0x010000FD,
      nullptr },
    { &Ui_FKLearnWindow::btnPhone, "btnPhone", 3, 5, "Phone", 0x010000E3, nullptr },
};

// The save methods write here even when the values were read from the profile, so the profile's
// copy stays as it was.
QString userDataPath(const char *name)
{
    return FileSystemService::GetUserDataAbsolutePath(QLatin1String(name));
}

// The user-data copy when there is one, else the profile's.
QString readPath(const char *name)
{
    const QString user = userDataPath(name);
    if (QFile::exists(user))
        return user;
    return ZovPath(QStringLiteral("/zovprofile/") + QLatin1String(name));
}

// Number of the CAN box type, taken from the application's tags. It is part of the
// KanvioKeyMaps-<type> entry name, and 0 means there is no type, so those keys are neither read
// nor saved.
unsigned canType()
{
    ZovApplication *app = ZovApplication::instance();
    return app ? app->getTag(APP_TAG_CAN_TYPE, 0).toUInt() : 0;
}

QStringList storedList(const ZovIniConfig &store, const QString &key)
{
    return ZovSettingList(store.value(key));
}

// Big-endian reading n (0, 1, 2) of a key frame's data.
quint16 readingAt(const char *data, int n)
{
    // The quint8 casts matter because char may be signed: without them a low byte of 0xFF would
    // sign-extend and spoil the high byte. Bytes 03 20 give 0x0320, which is 800.
    return quint16(quint8(data[2 * n]) << 8 | quint8(data[2 * n + 1]));
}

// The style of the form: every button on "btm_n" ("btm_h" pressed or
// checked), the keys without a text on their own pair; a learned key's
// button is flat and green.
QString learnStyleSheet()
{
    QString style = QStringLiteral(
            "QLabel{color:#ffffff;}"
            "QCheckBox{color:#ffffff;}"
            "QPushButton{border-image:url(:/images/btm_n.png);color:#ffffff;}"
            "QPushButton:pressed,QPushButton:checked{border-image:url(:/images/btm_h.png);}");
    for (const KeyButtonDef &def : kKeyButtons) {
        if (!def.image)
            continue;
        // The #name selector is more specific than the plain QPushButton rule above, so these
        // pictures replace btm_n and btm_h for the named buttons. The two-argument arg() fills
        // each occurrence of %1 and %2.
        style += QStringLiteral("QPushButton#%1{border-image:url(:/images/fklearn/%2_n.png);}"
                                "QPushButton#%1:pressed,QPushButton#%1:checked"
                                "{border-image:url(:/images/fklearn/%2_h.png);}")
                         .arg(QLatin1String(def.name), QLatin1String(def.image));
    }
    style += QStringLiteral("QPushButton::flat{background-color:#0A0;color:#000}");
    return style;
}

} // namespace

// Ascending order, which getAVGValue relies on when it drops the lowest samples from the front and
// the highest from the back.
bool compareADValue(const quint64 &first, const quint64 &second)
{
    return first < second;
}

FKLearnWindow::FKLearnWindow(AppIdDefine id)
    : ZovMainWindow(id)
{
    m_blinkTimer.setInterval(s_fkBlinkMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, &FKLearnWindow::onTimeout);
    s_fkLearnWindow = this;
}

// Frees just the struct of pointers. The widgets are children of this window and go with it
// through Qt's parent ownership.
FKLearnWindow::~FKLearnWindow()
{
    if (s_fkLearnWindow == this)
        s_fkLearnWindow = nullptr;
    delete m_ui;
}

FKLearnWindow *FKLearnWindow::getInstance()
{
    return s_fkLearnWindow;
}

void FKLearnWindow::showFKLearningWindow(AppIdDefine id)
{
    qCInfo(lcSetting) << "FKLearnWindow::showFKLearningWindow" << unsigned(id);
    if (FKLearnWindow *window = s_fkLearnWindow) {
        // The same kind of window is reused with its unsaved pairs. A different id needs a new
        // window, since the id decides which frames are accepted and which files are used.
        if (window->appId() == id) {
            window->setVisible(true);
            return;
        }
        // Hidden first, so that its app-state bit goes with it.
        window->setVisible(false);
        // An unsaved resistor position must be put back before the window goes, because the switch
        // was already moved through SettingWindow when the box was clicked.
        window->restoreSavedResistance();
        // Deletion waits for the event loop, so the old object still exists while the new window
        // is created below.
        window->deleteLater();
        s_fkLearnWindow = nullptr;
    }
    auto *window = new FKLearnWindow(id);
    s_fkLearnWindow = window;
    window->setVisible(true);
}

void FKLearnWindow::setBlinkInterval(int milliseconds)
{
    // Reaches a running blink no earlier than the next chosen key, because setCurLearnKey passes
    // this value when it starts the timer.
    s_fkBlinkMs = milliseconds;
}

// The settings application's skin.
QString FKLearnWindow::getResourceName()
{
    return SettingWindow::skinPath();
}

// Builds the widgets by hand and wires them up. The main layout gets no parent here; onLoadUiSkin
// installs it on the central widget, which already owns the widgets.
void FKLearnWindow::buildForm()
{
    m_ui = new Ui_FKLearnWindow;
    Ui_FKLearnWindow &ui = *m_ui;

    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.centralwidget->setStyleSheet(learnStyleSheet());
    ui.mainLayout = new QVBoxLayout;
    ui.mainLayout->setObjectName(QStringLiteral("mainLayout"));
    ui.mainLayout->setSpacing(10);
    ui.mainLayout->setContentsMargins(15, 15, 15, 15);

    ui.topSpacer = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    ui.mainLayout->addItem(ui.topSpacer);
    ui.labTips1 = new QLabel(ui.centralwidget);
    ui.labTips1->setObjectName(QStringLiteral("labTips1"));
    ui.labTips1->setAlignment(Qt::AlignCenter);
    ui.mainLayout->addWidget(ui.labTips1);
    ui.labTips2 = new QLabel(ui.centralwidget);
    ui.labTips2->setObjectName(QStringLiteral("labTips2"));
    ui.labTips2->setAlignment(Qt::AlignCenter);
    ui.labTips2->setWordWrap(true);
    ui.mainLayout->addWidget(ui.labTips2);

    ui.voltageLayout = new QHBoxLayout;
    ui.voltageLayout->setObjectName(QStringLiteral("voltageLayout"));
    ui.labKeyVoltage = new QLabel(ui.centralwidget);
    ui.labKeyVoltage->setObjectName(QStringLiteral("labKeyVoltage"));
    ui.labKeyVoltage->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui.txtKeyVoltage = new QLabel(ui.centralwidget);
    ui.txtKeyVoltage->setObjectName(QStringLiteral("txtKeyVoltage"));
    ui.voltageLayout->addWidget(ui.labKeyVoltage, 1);
    ui.voltageLayout->addWidget(ui.txtKeyVoltage, 1);
    ui.mainLayout->addLayout(ui.voltageLayout);

    ui.gridLayout = new QGridLayout;
    ui.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui.gridLayout->setSpacing(5);
    for (const KeyButtonDef &def : kKeyButtons) {
        auto *button = new QPushButton(ui.centralwidget);
        button->setObjectName(QLatin1String(def.name));
        // Checkable, so that the pressed picture stays on the chosen key while it is being
        // learned.
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFocusPolicy(Qt::NoFocus);
        // The tip doubles as storage for the key code: 0x01000010 becomes "1000010", is padded to
        // eight digits and gets its prefix, giving "0x01000010". onLoadUiSkin parses it back to
        // build the key-to-button map.
        button->setStatusTip(QStringLiteral("0x%1").arg(
                QString::number(def.key, 16).toUpper().rightJustified(8, QLatin1Char('0'))));
        ui.gridLayout->addWidget(button, def.row, def.column);
        ui.*def.member = button;
    }
    ui.mainLayout->addLayout(ui.gridLayout);

    ui.middleSpacer = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    ui.mainLayout->addItem(ui.middleSpacer);

    ui.bottomLayout = new QHBoxLayout;
    ui.bottomLayout->setObjectName(QStringLiteral("bottomLayout"));
    ui.labResistance = new QLabel(ui.centralwidget);
    ui.labResistance->setObjectName(QStringLiteral("labResistance"));
    ui.chkHight = new QCheckBox(ui.centralwidget);
    ui.chkHight->setObjectName(QStringLiteral("chkHight"));
    // High is the default. Where the switch hardware is absent the box stays hidden but checked,
    // so saving writes ResistanceValue 1.
    ui.chkHight->setChecked(true);
    ui.chkLow = new QCheckBox(ui.centralwidget);
    ui.chkLow->setObjectName(QStringLiteral("chkLow"));
    ui.bottomLayout->addWidget(ui.labResistance);
    ui.bottomLayout->addWidget(ui.chkHight);
    ui.bottomLayout->addWidget(ui.chkLow);
    ui.bottomSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.bottomLayout->addItem(ui.bottomSpacer);
    for (QPushButton **slot : { &ui.btnClear, &ui.btnApply }) {
        auto *button = new QPushButton(ui.centralwidget);
        button->setMinimumSize(150, 52);
        button->setMaximumSize(150, 52);
        button->setFocusPolicy(Qt::NoFocus);
        ui.bottomLayout->addWidget(button);
        *slot = button;
    }
    ui.btnClear->setObjectName(QStringLiteral("btnClear"));
    ui.btnApply->setObjectName(QStringLiteral("btnApply"));
    ui.mainLayout->addLayout(ui.bottomLayout);

    setCentralWidget(ui.centralwidget);
    retranslateUi();
    // Connects signals to on_<objectName>_<signal> slots by searching this window's children. It
    // has to come last, after the widgets exist, carry their names and belong to the window.
    QMetaObject::connectSlotsByName(this);
}

void FKLearnWindow::onLoadUiSkin()
{
    // A second call must not build another form: the pointers in m_ui would be lost and the
    // learning state reset.
    if (m_ui)
        return;

    // 1. The form, sized to the window, on the central widget.
    buildForm();
    Ui_FKLearnWindow &ui = *m_ui;
    resize(ZovApplication::getAppWindowSize());
    ui.centralwidget->setLayout(ui.mainLayout);

    // 2. The resistor switch shows only where the hardware is.
    ui.labResistance->hide();
    ui.chkHight->hide();
    ui.chkLow->hide();
    // Has to follow buildForm, whose retranslateUi call sets the steering-wheel title. The panel
    // window replaces it here.
    if (appId() == APP_ID_PANEL_LEARN) {
        setObjectName(AppTitleFromAppId(APP_ID_PANEL_LEARN));
        setWindowTitle(AppTitleFromAppId(APP_ID_PANEL_LEARN));
    }

    // 3. No key chosen yet.
    ui.labTips2->hide();
    ui.labKeyVoltage->hide();
    ui.txtKeyVoltage->hide();

    // 4. Scaled from 800 x 480, below the status bar.
    const float scale = getUIScaleWith800x480();
    QMargins margins = ui.mainLayout->contentsMargins();
    // The wider side margins are set before scaling, so 60 is a value of the 800 x 480 design: at
    // a scale of 1.25 it is meant as 75 pixels on the screen.
    if (width() > 999) {
        margins.setLeft(60);
        margins.setRight(60);
    }
    margins = getUIScaleMargins(margins, scale);
    // Added after scaling because the status bar height is already in screen pixels. Adding it
    // earlier would scale it a second time.
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    ui.mainLayout->setContentsMargins(margins);
    setUILayoutSpaceScale(ui.mainLayout, scale);
    setUILayoutMarginsScale(ui.gridLayout, scale);
    setUIScaleSize(ui.btnClear, scale);
    setUIScaleSize(ui.btnApply, scale);
    ui.gridLayout->setHorizontalSpacing(int(ui.gridLayout->horizontalSpacing() * scale));
    ui.gridLayout->setVerticalSpacing(int(ui.gridLayout->verticalSpacing() * scale));
    // Covers rows 0 to 3 of kKeyButtons. The cast drops the fraction, so 52 at a scale of 1.25
    // gives 65 and at 1.3 gives 67.
    for (int row = 0; row < 4; ++row)
        ui.gridLayout->setRowMinimumHeight(row, int(52 * scale));

    // 5. The learning state at rest.
    m_curButton = nullptr;
    m_curKey = 0;
    m_opacity = 1.0f;
    m_fading = true;
    // One effect serves the whole grid. It is made before any key can be chosen, so wherever
    // m_curButton is set the effect exists too.
    m_opacityEffect = new QGraphicsOpacityEffect(this);
    m_opacityEffect->setOpacity(1.0);

    // 6. The key-button map, from the grid's status tips.
    m_keyButtons.clear();
    for (int i = 0; i < ui.gridLayout->count(); ++i) {
        auto *button = qobject_cast<QPushButton *>(ui.gridLayout->itemAt(i)->widget());
        if (!button)
            continue;
        // In base 16 toUInt accepts the "0x" prefix. Text that is not a number gives 0, which is
        // treated as no key code.
        const unsigned key = button->statusTip().toUInt(nullptr, 16);
        if (key)
            m_keyButtons.insert(key, button);
        else
            qDebug().noquote() << "can not get button:%s accessible keycode!"
                               << QStringLiteral("\"%1\"").arg(button->objectName());
    }

    // 7. What is learned already.
    onReadConfig();
}

void FKLearnWindow::retranslateUi()
{
    setWindowTitle(tr("SWC Learning"));
    if (!m_ui)
        return;
    Ui_FKLearnWindow &ui = *m_ui;
    ui.labTips1->setText(tr("Choose the key to set"));
    ui.labTips2->setText(QString());
    ui.labKeyVoltage->setText(tr("Button voltage : "));
    for (const KeyButtonDef &def : kKeyButtons) {
        // The Phone button, known by its code, keeps its source text in any language. Picture
        // buttons have a null text and are skipped.
        if (def.text)
            (ui.*def.member)->setText(def.key == 0x010000E3 ? QLatin1String(def.text) : tr(def.text));
    }
    ui.labResistance->setText(tr("Resistance:"));
    ui.chkHight->setText(tr("High"));
    ui.chkLow->setText(tr("Low"));
    ui.btnClear->setText(tr("Clear"));
    ui.btnApply->setText(tr("Apply"));
}

// Showing adds the window's app-state bits, hiding removes them, so that
// the main program hands the key frames here only while it is up.
void FKLearnWindow::setVisible(bool visible)
{
    ZovMainWindow::setVisible(visible);
    if (appId() != APP_ID_SWC_LEARN && appId() != APP_ID_PANEL_LEARN)
        return;
    // Hiding drops the chosen key and its half-collected samples, so that a key held across the
    // hide cannot finish learning. Pairs already learned are kept.
    if (!visible)
        clearCurLearnKey();
    sendStateBits(visible);
}

void FKLearnWindow::sendStateBits(bool add)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    // Lives on the stack because sendEvent delivers it before returning and does not take
    // ownership; postEvent would need a heap object.
    ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(add ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES,
                    appId() == APP_ID_SWC_LEARN ? kSwcLearnBits : kPanelLearnBits);
    QCoreApplication::sendEvent(app, &event);
}

void FKLearnWindow::onHomeEvent()
{
    leaveWindow();
}

void FKLearnWindow::onBackEvent()
{
    leaveWindow();
}

void FKLearnWindow::leaveWindow()
{
    // Runs first, while the window still holds both the saved and the current resistor position.
    // Pairs that were not applied are lost with the window.
    if (FKLearnWindow *window = s_fkLearnWindow)
        window->restoreSavedResistance();
    deleteLater();
    if (s_fkLearnWindow == this)
        s_fkLearnWindow = nullptr;
}

// A resistor switch moved without Apply goes back to the stored position.
void FKLearnWindow::restoreSavedResistance()
{
    // The two values are equal after reading and after a successful save, so there is something to
    // undo just when a box was clicked since then. Panel windows have no such switch.
    if (appId() != APP_ID_SWC_LEARN || m_savedResistance == m_resistance)
        return;
    if (SettingWindow *setting = SettingWindow::getInstance()) {
        setting->setResistanceValue(m_savedResistance != 0);
        setting->resetSWCBaseVoltage();
    }
}

void FKLearnWindow::setCurLearnKey(Qt::Key key, QPushButton *button)
{
    if (!m_ui)
        return;
    // Ends the previous choice first: its button is unchecked and its samples are dropped, so that
    // readings of two keys cannot mix in one average.
    clearCurLearnKey();
    m_ui->labTips1->hide();
    // From here on onRecvKeyDatas accepts frames; a value of 0 keeps it closed. This happens even
    // without a button, in which case there is just no blinking.
    m_curKey = unsigned(key);
    m_ui->labTips2->setText(appId() == APP_ID_PANEL_LEARN
                                    ? tr("Long press the panel key to complete the setup")
                                    : tr("Long press the steering wheel key to complete the setup"));
    m_ui->labTips2->show();
    m_ui->labKeyVoltage->show();
    m_ui->txtKeyVoltage->show();
    if (!button)
        return;
    // The click has already toggled the button. Choosing the same key twice would leave it
    // unchecked, so the state is set explicitly.
    button->setChecked(true);
    m_curButton = button;
    m_opacityEffect->setOpacity(1.0);
    // An effect can sit on one widget at a time, so Qt takes it off the button that had it and
    // moves it here.
    button->setGraphicsEffect(m_opacityEffect);
    button->setChecked(true);
    m_blinkTimer.start(s_fkBlinkMs);
}

// Returns to the state with no key chosen, and is used on a new choice, on success, on hiding and
// on clearing. It leaves the learned pairs and the green marks alone.
void FKLearnWindow::clearCurLearnKey()
{
    m_blinkTimer.stop();
    m_fading = true;
    m_curKey = 0;
    m_opacity = 1.0f;
    if (m_curButton) {
        m_curButton->setChecked(false);
        // The effect stays on the button until another one is chosen, so it must return to full
        // opacity or the button would remain half faded.
        m_opacityEffect->setOpacity(1.0);
        m_curButton = nullptr;
    }
    if (m_ui) {
        m_ui->labTips2->hide();
        m_ui->labKeyVoltage->hide();
        m_ui->txtKeyVoltage->clear();
        m_ui->txtKeyVoltage->hide();
        m_ui->labTips1->show();
    }
    // An empty list is what tells the collectors that the next frame starts a new hold, with a new
    // start time and a new line or channel.
    m_samples.clear();
}

void FKLearnWindow::onTimeout()
{
    if (!m_curButton)
        return;
    // Moves the opacity between about 0.4 and 1.0 in steps of 0.1. At 100 ms a tick one fade takes
    // a little over half a second. The turn comes after the limit is passed, and the effect clamps
    // values above 1.0.
    m_opacity += m_fading ? -0.1f : 0.1f;
    m_opacityEffect->setOpacity(qreal(m_opacity));
    if (m_opacity < 0.4f)
        m_fading = false;
    else if (m_opacity > 1.0f)
        m_fading = true;
}

void FKLearnWindow::showReading(const QString &text)
{
    if (m_ui)
        m_ui->txtKeyVoltage->setText(text);
}

void FKLearnWindow::onRecvKeyDatas(unsigned char type, const char *data, unsigned char length)
{
    qCDebug(lcSetting).noquote() << "FKLearnWindow::onRecvKeyDatas" << type << length
                                 << (data ? QString::fromLatin1(QByteArray(data, length).toHex())
                                          : QStringLiteral("null"));
    // Frames are ignored unless a key is armed, so ordinary key presses change nothing while the
    // window is merely open.
    if (!data || m_curKey == 0 || !m_ui)
        return;
    // The length tests guard the reads below: two readings need 4 bytes and three need 6. Apart
    // from the CAN type 28, the type numbers return in the entry names, such as KeyMaps-21 for
    // type 21 and KeyMaps-16 for the panel.
    if (appId() == APP_ID_SWC_LEARN) {
        if (type == 21 && length == 4)
            recvTwoLine(type, data);
        else if ((type == 26 || type == 27) && length == 6)
            recvThreeReadings(type, data);
        else if (type == 28 && length == 4)
            recvKanvioKey(data);
    } else if (appId() == APP_ID_PANEL_LEARN) {
        if (type == 16 && length == 4)
            recvTwoLine(type, data);
    }
}

// Two key lines: data 0-1 first line, 2-3 second line (0xFFFF released).
void FKLearnWindow::recvTwoLine(unsigned char type, const char *data)
{
    Q_UNUSED(type)
    const quint16 first = readingAt(data, 0);
    const quint16 second = readingAt(data, 1);
    const quint64 now = GetTickCountMs();

    // First frame of a hold. If the first line is released the second is taken, otherwise the
    // first. With both released the second is chosen too, and the release test below ends the
    // attempt at once.
    if (m_samples.isEmpty()) {
        s_twoLineStart = now;
        s_twoLineFlag = first == kLineReleased ? 0xFF : 1;
    }
    // The frame that finds both limits met just closes the hold; its own reading is not part of
    // the average. Completion therefore needs at least 20 collected samples and one further frame.
    if (now - s_twoLineStart >= kLearnHoldMs && m_samples.size() >= kLearnSamples) {
        const quint64 average = getAVGValue(m_samples) & 0xFFFF;
        // The line is kept in the bits above the 16-bit voltage: an average of 0x0320 is stored as
        // 0x320 for the second line and as 0xFF0320 for the first.
        const quint64 value = s_twoLineFlag == 0xFF ? average : average + 0xFF0000;
        CtrlKeyPair pair;
        pair.key = m_curKey;
        pair.value = value;
        // Appended without looking for the same key, so teaching a key twice keeps both pairs, in
        // the order they were learned.
        m_keyPairs.append(pair);
        if (m_curButton)
            m_curButton->setFlat(true);
        qDebug() << QStringLiteral("MapKey %1=%2").arg(m_curKey).arg(average, 0, 16);
        clearCurLearnKey();
        m_samples.clear();
        s_twoLineFlag = 0;
        return;
    }
    if (s_twoLineFlag == 0)
        return;
    // Both lines active at once cannot be assigned to one of them, so the hold starts over. The
    // three dashes differ from the two shown for a release.
    if (first != kLineReleased && second != kLineReleased) {
        s_twoLineFlag = 0;
        m_samples.clear();
        showReading(QStringLiteral("---mV"));
        return;
    }
    const quint16 reading = s_twoLineFlag == 0xFF ? second : first;
    // Letting go early throws the samples away. The key stays armed and the next press begins a
    // fresh three seconds.
    if (reading == kLineReleased) {
        s_twoLineFlag = 0;
        m_samples.clear();
        showReading(QStringLiteral("--mV"));
        return;
    }
    m_samples.append(reading);
    // Both lines as one signed 32-bit number; a negative one shows as its
    // 64-bit two's complement, sixteen digits.
    const qint32 both = qint32(quint32(first) << 16 | second);
    // With the first line released and the second at 0x0320 the label reads "800mV
    // datas:ffffffffffff0320".
    showReading(QStringLiteral("%1mV datas:%2").arg(reading).arg(QString::number(quint64(qint64(both)), 16)));
}

// Three readings per sample: data 0-1, 2-3, 4-5 (all 0xFFFF released).
void FKLearnWindow::recvThreeReadings(unsigned char type, const char *data)
{
    const quint16 r1 = readingAt(data, 0);
    const quint16 r2 = readingAt(data, 1);
    const quint16 r3 = readingAt(data, 2);
    const quint64 now = GetTickCountMs();

    // The type of the first frame fixes the channel for this hold.
    if (m_samples.isEmpty()) {
        s_threeReadingStart = now;
        s_threeReadingChannel = type;
    }
    if (now - s_threeReadingStart >= kLearnHoldMs && m_samples.size() >= kLearnSamples) {
        QList<quint64> lists[3];
        // Undoes the packing done below when a sample is stored: bits 0-15 hold the first reading,
        // 16-31 the second and 32-47 the third.
        for (quint64 sample : qAsConst(m_samples)) {
            for (int i = 0; i < 3; ++i)
                lists[i] << ((sample >> (16 * i)) & 0xFFFF);
        }
        qDebug() << "Learning samples:" << m_samples << lists[0] << lists[1] << lists[2];
        quint64 averages[3];
        // Each reading is sorted and trimmed by itself, so the three averages need not come from
        // the same frames.
        for (int i = 0; i < 3; ++i)
            averages[i] = getAVGValue(lists[i]) & 0xFFFF;
        CtrlKeyPair pair;
        pair.key = m_curKey;
        // Packed like a sample: averages 0x0100, 0x0200 and 0x0300 give 0x030002000100.
        pair.value = averages[0] + (averages[1] << 16) + (averages[2] << 32);
        if (s_threeReadingChannel == 26)
            m_keyPairs26.append(pair);
        else if (s_threeReadingChannel == 27)
            m_keyPairs27.append(pair);
        if (m_curButton)
            m_curButton->setFlat(true);
        qDebug() << "Learning key:" << s_threeReadingChannel << m_curKey << averages[0] << averages[1]
                 << averages[2];
        clearCurLearnKey();
        m_samples.clear();
        s_threeReadingChannel = 0;
        return;
    }
    // While a hold is collecting on one channel, frames of the other are left out of the samples.
    if (s_threeReadingChannel == 0 || s_threeReadingChannel != type)
        return;
    // A release needs all three lines at 0xFFFF. A single line at that value is an ordinary part
    // of the sample, since one key may leave some lines untouched.
    if (r1 == kLineReleased && r2 == kLineReleased && r3 == kLineReleased) {
        m_samples.clear();
        s_threeReadingChannel = 0;
        return;
    }
    m_samples.append(quint64(r1) | quint64(r2) << 16 | quint64(r3) << 32);
    showReading(QStringLiteral("%1mV, %2mV, %3mV").arg(r1).arg(r2).arg(r3));
}

// The CAN box's key: code low, code high, group low, group high. One frame
// is enough.
void FKLearnWindow::recvKanvioKey(const char *data)
{
    // Little-endian, unlike the voltage readings. Bytes 12 00 03 00 give 0x30012, code 0x12 in
    // group 3. The casts keep bytes of 0x80 and above from sign-extending.
    const quint32 value = quint32(quint8(data[0])) | quint32(quint8(data[1])) << 8
            | quint32(quint8(data[2])) << 16 | quint32(quint8(data[3])) << 24;
    showReading(QStringLiteral("%1_KanvioKey").arg(value, 0, 16));
    CtrlKeyPair pair;
    pair.key = m_curKey;
    pair.value = value;
    m_kanvioKeyPairs.append(pair);
    if (m_curButton)
        m_curButton->setFlat(true);
    qDebug() << "Learning Kanvio key:" << m_curKey << value;
    clearCurLearnKey();
}

// Trimmed mean that sorts and shortens the caller's list, so callers must not need the samples
// afterwards. Of 20 samples the two lowest and three highest go, and 15 are averaged with the
// fraction dropped.
quint64 FKLearnWindow::getAVGValue(QList<quint64> &list)
{
    std::sort(list.begin(), list.end(), compareADValue);
    qDebug() << "ad list" << list;
    // The size tests keep short lists from running empty: five samples lose two at the front and
    // none at the back, and two samples are both kept.
    for (int i = 0; i < 2 && list.size() > 2; ++i)
        list.removeFirst();
    for (int i = 0; i < 3 && list.size() > 4; ++i)
        list.removeLast();
    quint64 sum = 0;
    for (quint64 value : qAsConst(list))
        sum += value;
    const quint64 average = list.isEmpty() ? 0 : sum / quint64(list.size());
    qDebug() << "avg list" << list << " avg value:" << average;
    return average;
}

void FKLearnWindow::setKeyLearnedState(unsigned key, bool learned)
{
    // A code without a button yields a null pointer and is passed over, so a file may hold keys
    // that this grid does not show.
    if (QPushButton *button = m_keyButtons.value(key))
        button->setFlat(learned);
}

// Empties the pairs in memory and removes the green marks. The files keep their old keys until
// Apply is pressed.
void FKLearnWindow::clearAllKeys()
{
    clearCurLearnKey();
    m_keyPairs.clear();
    m_keyPairs26.clear();
    m_keyPairs27.clear();
    m_kanvioKeyPairs.clear();
    if (!m_ui)
        return;
    for (int i = 0; i < m_ui->gridLayout->count(); ++i) {
        if (auto *button = qobject_cast<QPushButton *>(m_ui->gridLayout->itemAt(i)->widget()))
            button->setFlat(false);
    }
}

// Defines one click slot per button. The name must be the Ui_FKLearnWindow member and the object
// name alike, since it is used for the pointer and for the automatic connection.
#define FK_KEY_SLOT(name, key) \
    void FKLearnWindow::on_##name##_clicked() { setCurLearnKey(key, m_ui ? m_ui->name : nullptr); }
FK_KEY_SLOT(btnFKHome, Qt::Key_Home)
FK_KEY_SLOT(btnFKBack, Qt::Key_Back)
FK_KEY_SLOT(btnFKMode, Qt::Key_Mode_switch)
FK_KEY_SLOT(btnFKVolUp, Qt::Key_VolumeUp)
FK_KEY_SLOT(btnFKVolDown, Qt::Key_VolumeDown)
FK_KEY_SLOT(btnFKMute, Qt::Key_VolumeMute)
FK_KEY_SLOT(btnFKPre, Qt::Key_MediaPrevious)
FK_KEY_SLOT(btnFKPlayOrPause, Qt::Key_MediaTogglePlayPause)
FK_KEY_SLOT(btnFKNext, Qt::Key_MediaNext)
FK_KEY_SLOT(btnFKCall, Qt::Key_Call)
FK_KEY_SLOT(btnFKHangUp, Qt::Key_Hangup)
FK_KEY_SLOT(btnFKUp, Qt::Key_Up)
FK_KEY_SLOT(btnFKDown, Qt::Key_Down)
FK_KEY_SLOT(btnFKLeft, Qt::Key_Left)
FK_KEY_SLOT(btnFKRight, Qt::Key_Right)
FK_KEY_SLOT(btnFKEnter, Qt::Key_Enter)
FK_KEY_SLOT(btnFKMutePower, Qt::Key_LaunchH)
FK_KEY_SLOT(btnBluetooth, Qt::Key_Bluetooth)
FK_KEY_SLOT(btnSetting, Qt::Key_Launch2)
FK_KEY_SLOT(btnRadio, Qt::Key_Launch0)
FK_KEY_SLOT(btnFKBLCPower, Qt::Key_LaunchG)
FK_KEY_SLOT(btnMedia, Qt::Key_Music)
FK_KEY_SLOT(btnPhone, Qt::Key_Phone)
#undef FK_KEY_SLOT

void FKLearnWindow::on_btnFKMic_clicked(bool checked)
{
    // Written out because this slot takes the checked state, which the macro's signature does not
    // have.
    Q_UNUSED(checked)
    setCurLearnKey(Qt::Key_VoiceDial, m_ui ? m_ui->btnFKMic : nullptr);
}

void FKLearnWindow::on_btnClear_clicked()
{
    clearAllKeys();
    ZovWindowManager::showAlertTips(tr("Cleared successfully!"), kFkTipMs);
}

// The pairs held here go to the key-map files, then the main program reads
// them again. A write kept from the disk (ACC off, a file that cannot be
// written) says so and sends no reload: the pairs stay here for another try.
void FKLearnWindow::on_btnApply_clicked()
{
    if (!onSaveConfig()) {
        ZovWindowManager::showAlertTips(tr("Failed to save the key configuration!"), kFkTipMs);
        return;
    }
    // Just the two learning ids have a reload notice. For another id onSaveConfig has written
    // nothing, so the method ends without a message.
    quint64 code = 0;
    if (appId() == APP_ID_SWC_LEARN)
        code = APP_NOTIFY_RELOAD_KEYMAP;
    else if (appId() == APP_ID_PANEL_LEARN)
        code = APP_NOTIFY_RELOAD_PANEL_KEYMAP;
    else
        return;
    if (ZovApplication *app = ZovApplication::instance()) {
        ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
        event.setParams(code, 0);
        QCoreApplication::sendEvent(app, &event);
    }
    ZovWindowManager::showAlertTips(tr("Successful modification, configuration has taken effect!"), kFkTipMs);
}

void FKLearnWindow::on_chkHight_clicked(bool checked)
{
    // In the exclusive pair a click matters when it turns this box on.
    if (!checked || !m_ui)
        return;
    // The switch is moved at once but stays unsaved: m_savedResistance keeps the old position so
    // that leaving without Apply can restore it.
    m_resistance = 1;
    if (SettingWindow *setting = SettingWindow::getInstance())
        setting->setResistanceValue(true);
    // Changing the resistor discards the keys learned so far in memory, so they have to be taught
    // again before Apply.
    clearAllKeys();
    // The box of the current position is disabled, so a repeated click cannot wipe the keys again.
    m_ui->chkHight->setEnabled(false);
    m_ui->chkLow->setEnabled(true);
}

void FKLearnWindow::on_chkLow_clicked(bool checked)
{
    if (!checked || !m_ui)
        return;
    m_resistance = 0;
    if (SettingWindow *setting = SettingWindow::getInstance())
        setting->setResistanceValue(false);
    clearAllKeys();
    m_ui->chkLow->setEnabled(false);
    m_ui->chkHight->setEnabled(true);
}

QString FKLearnWindow::keyEntryText(const CtrlKeyPair &pair)
{
    // Both numbers are unpadded hexadecimal: key 0x01000010 with value 0xFF0320 becomes
    // "1000010=ff0320", the form parserKeyLearnedValueAndSet reads back.
    return QStringLiteral("%1=%2").arg(pair.key, 0, 16).arg(pair.value, 0, 16);
}

QStringList FKLearnWindow::keyEntryTexts(const QList<CtrlKeyPair> &pairs)
{
    QStringList entries;
    for (const CtrlKeyPair &pair : pairs)
        entries << keyEntryText(pair);
    return entries;
}

// Writes the store now. The ACC gate and a failed write keep the file as it
// was; the caller hears of it.
bool FKLearnWindow::writeStore(ZovIniConfig &store, const QString &path, bool saveAs)
{
    if (!ZovIniConfig::isAccOn()) {
        qCWarning(lcSetting).noquote() << "FKLearnWindow: ACC off, not written:" << path;
        return false;
    }
    // The panel store may have been loaded from the profile, so it is saved under the given
    // user-data path. The other stores were opened on the path they write and are just synced.
    const bool ok = saveAs ? store.saveFile(path, true, true) : store.forceSync();
    if (!ok)
        qCWarning(lcSetting).noquote() << "FKLearnWindow: cannot write" << path;
    return ok;
}

bool FKLearnWindow::onSaveConfig()
{
    if (appId() == APP_ID_SWC_LEARN) {
        // Both results are taken before they are combined, so a failed first write does not skip
        // the second file. Apply reports success when both went through.
        const bool swc = onSaveSWCKeyConfig();
        const bool kanvio = onSaveKanvioKeyConfig();
        return swc && kanvio;
    }
    if (appId() == APP_ID_PANEL_LEARN)
        return onSavePanelKeyConfig();
    return true;
}

bool FKLearnWindow::onSaveSWCKeyConfig()
{
    const QString path = userDataPath(kSwcFile);
    ZovIniConfig store(path, 0);
    store.setValue(QStringLiteral("KeyMaps-21"), keyEntryTexts(m_keyPairs));
    store.setValue(QStringLiteral("KeyMaps-26"), keyEntryTexts(m_keyPairs26));
    store.setValue(QStringLiteral("KeyMaps-27"), keyEntryTexts(m_keyPairs27));
    // The box decides what is stored. Without a form the last known position is written.
    if (m_ui)
        m_resistance = m_ui->chkHight->isChecked() ? 1 : 0;
    store.setValue(QStringLiteral("ResistanceValue"), m_resistance);
    // Only a written position is the saved one: leaving after a refused
    // write puts the switch back to the file's.
    if (!writeStore(store, path, false))
        return false;
    m_savedResistance = m_resistance;
    return true;
}

bool FKLearnWindow::onSaveKanvioKeyConfig()
{
    const unsigned type = canType();
    if (type == 0)
        return true;
    const QString path = userDataPath(kKanvioFile);
    ZovIniConfig store(path, 0);
    store.setValue(QStringLiteral("KanvioKeyMaps-%1").arg(type), keyEntryTexts(m_kanvioKeyPairs));
    return writeStore(store, path, false);
}

bool FKLearnWindow::onSavePanelKeyConfig()
{
    // Loads the existing file first, from the profile if there is no user copy, so that its other
    // settings are carried into the user-data file along with the new key list.
    ZovIniConfig store(readPath(kFactoryFile), 0);
    store.setValue(QStringLiteral("KeyMaps-16"), keyEntryTexts(m_keyPairs));
    return writeStore(store, userDataPath(kFactoryFile), true);
}

void FKLearnWindow::onReadConfig()
{
    if (appId() == APP_ID_SWC_LEARN) {
        onReadSWCKeyConfig();
        onReadKanvioKeyConfig();
    } else {
        onReadPanelKeyConfig();
    }
}

void FKLearnWindow::onReadSWCKeyConfig()
{
    ZovIniConfig store(readPath(kSwcFile), 0);
    // The two arrays run in parallel: channel 21 fills m_keyPairs, 26 and 27 their own lists.
    QList<CtrlKeyPair> *lists[] = { &m_keyPairs, &m_keyPairs26, &m_keyPairs27 };
    const int channels[] = { 21, 26, 27 };
    for (int i = 0; i < 3; ++i) {
        // Parsed into a new list that replaces the old one, so reading again does not double the
        // pairs.
        QList<CtrlKeyPair> fresh;
        for (const QString &entry : storedList(store, QStringLiteral("KeyMaps-%1").arg(channels[i])))
            parserKeyLearnedValueAndSet(entry, fresh);
        *lists[i] = fresh;
    }

    if (m_keyPairs.isEmpty() && m_keyPairs26.isEmpty() && m_keyPairs27.isEmpty()) {
        // No steering-wheel key learned: tell the MCU.
        const quint8 zeros[8] = {};
        // Built first because its bytes and length form the payload of the outer package.
        const QByteArray inner = makeProtocolPackage(0, 19, 86, zeros, sizeof zeros);
        const QByteArray outer = makeProtocolPackage(
                0, 80, 36, reinterpret_cast<const quint8 *>(inner.constData()), quint8(inner.size()));
        if (ZovApplication *app = ZovApplication::instance()) {
            ZovEvent event(APP_ID_SETTING, APP_ID_MCU, ZOV_EVENT_PROTOCOL);
            event.setByteArrayParams(outer);
            app->dispatchZovEvent(&event);
        }
    }

    if (SettingWindow::hasSWCSwitchHardware()) {
        m_resistance = store.value(QStringLiteral("ResistanceValue"), 1).toUInt();
        // Saved and current position start equal, so leaving without touching the boxes changes
        // nothing. A file without the entry gives 1, which is High.
        m_savedResistance = m_resistance;
        if (!m_ui)
            return;
        Ui_FKLearnWindow &ui = *m_ui;
        ui.labResistance->show();
        ui.chkHight->show();
        ui.chkLow->show();
        // Created once and reused on a later read. Exclusive means that checking one box unchecks
        // the other.
        if (!m_resistanceGroup) {
            m_resistanceGroup = new QButtonGroup(this);
            m_resistanceGroup->setExclusive(true);
            m_resistanceGroup->addButton(ui.chkHight, 0);
            m_resistanceGroup->addButton(ui.chkLow, 1);
        }
        const bool high = m_resistance == 1;
        // An exclusive group ignores unchecking its checked box, so for Low it is the
        // setChecked(true) on chkLow that moves the mark. setChecked does not emit clicked, so the
        // slots that clear the keys do not run here.
        ui.chkHight->setChecked(high);
        ui.chkHight->setEnabled(!high);
        ui.chkLow->setChecked(!high);
        ui.chkLow->setEnabled(high);
    }
}

void FKLearnWindow::onReadKanvioKeyConfig()
{
    const unsigned type = canType();
    if (type == 0)
        return;
    // Cleared before the entries are appended, so a second read does not repeat them. These keys
    // come from the user-data file alone, without the profile as a fallback.
    m_kanvioKeyPairs.clear();
    ZovIniConfig store(userDataPath(kKanvioFile), 0);
    for (const QString &entry : storedList(store, QStringLiteral("KanvioKeyMaps-%1").arg(type)))
        parserKeyLearnedValueAndSet(entry, m_kanvioKeyPairs);
}

void FKLearnWindow::onReadPanelKeyConfig()
{
    ZovIniConfig store(readPath(kFactoryFile), 0);
    QList<CtrlKeyPair> fresh;
    for (const QString &entry : storedList(store, QStringLiteral("KeyMaps-16")))
        parserKeyLearnedValueAndSet(entry, fresh);
    m_keyPairs = fresh;
}

// "K=V" in hexadecimal; empty parts are dropped, so "=K=V" still reads.
void FKLearnWindow::parserKeyLearnedValueAndSet(QString text, QList<CtrlKeyPair> &list)
{
    const QStringList parts = text.split(QLatin1Char('='), Qt::SkipEmptyParts);
    // An entry that does not give exactly two parts is skipped, and the rest of the list is still
    // read.
    if (parts.size() != 2)
        return;
    CtrlKeyPair pair;
    pair.key = parts.at(0).toUInt(nullptr, 16);
    pair.value = parts.at(1).toULongLong(nullptr, 16);
    list.append(pair);
    // Marks the button green. Keys unknown to the grid stay in the list all the same and are
    // written back by the next save.
    setKeyLearnedState(pair.key, true);
}
