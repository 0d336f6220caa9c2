#include "VKLearnWindow.h"

#include "../SettingLogging.h"
#include "../SettingWindow.h"
#include "Ui_VKLearnWindow.h"

#include "FileSystemService.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovIniConfig.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QGraphicsOpacityEffect>

namespace {

VKLearnWindow *s_vkLearnWindow = nullptr;
int s_vkBlinkMs = 100;

const unsigned long kVkTipMs = 2000;
const quint64 kVirKeyLearnBits = 0x800;
const quint64 kIRKeyLearnBits = 0x200;
const quint8 kVkTouchCommand = 35;
const quint8 kVkIRCommand = 24;
// Read back as "no value", so never learned.
const quint64 kVkUnusable = 0xFFFFFFFFu;

struct VKButtonDef {
    QPushButton *Ui_VKLearnWindow::*member;
    const char *name;
    int row;
    int column;
    const char *image;   // the pair ":/images/fklearn/<image>_n.png" and "_h.png"
};

// The 22 key buttons of the grid.
const VKButtonDef kVkButtons[] = {
    { &Ui_VKLearnWindow::btnVKMutePower, "btnVKMutePower", 0, 0, "mutepower" },
    { &Ui_VKLearnWindow::btnFKHome, "btnFKHome", 0, 1, "home" },
    { &Ui_VKLearnWindow::btnFKBack, "btnFKBack", 0, 2, "back" },
    { &Ui_VKLearnWindow::btnFKEnter, "btnFKEnter", 0, 3, "enter" },
    { &Ui_VKLearnWindow::btnFKMode, "btnFKMode", 0, 4, "mode" },
    { &Ui_VKLearnWindow::btnFKUp, "btnFKUp", 0, 5, "up" },
    { &Ui_VKLearnWindow::btnFKMute, "btnFKMute", 1, 0, "mute" },
    { &Ui_VKLearnWindow::btnFKVolUp, "btnFKVolUp", 1, 1, "volup" },
    { &Ui_VKLearnWindow::btnFKVolDown, "btnFKVolDown", 1, 2, "voldown" },
    { &Ui_VKLearnWindow::btnFKCall, "btnFKCall", 1, 3, "call" },
    { &Ui_VKLearnWindow::btnFKHangUp, "btnFKHangUp", 1, 4, "hangup" },
    { &Ui_VKLearnWindow::btnFKDown, "btnFKDown", 1, 5, "down" },
    { &Ui_VKLearnWindow::btnFKPre, "btnFKPre", 2, 0, "prev" },
    { &Ui_VKLearnWindow::btnFKPlayOrPause, "btnFKPlayOrPause", 2, 1, "playpause" },
    { &Ui_VKLearnWindow::btnFKNext, "btnFKNext", 2, 2, "next" },
    { &Ui_VKLearnWindow::btnFKLeft, "btnFKLeft", 2, 3, "left" },
    { &Ui_VKLearnWindow::btnFKRight, "btnFKRight", 2, 4, "right" },
    { &Ui_VKLearnWindow::btnVKBLCPower, "btnVKBLCPower", 2, 5, "blcpower" },
    { &Ui_VKLearnWindow::btnFKMic, "btnFKMic", 3, 0, "mic" },
    { &Ui_VKLearnWindow::btnBAND, "btnBAND", 3, 1, nullptr },
    { &Ui_VKLearnWindow::btnMAP, "btnMAP", 3, 2, nullptr },
    { &Ui_VKLearnWindow::btnDayNight, "btnDayNight", 3, 3, "daynight" },
};

QString vkLearnStyleSheet()
{
    QString style = QStringLiteral(
            "QLabel{color:#ffffff;}"
            "QPushButton{border-image:url(:/images/btm_n.png);color:#ffffff;font-weight:440;}"
            "QPushButton:pressed,QPushButton:checked{border-image:url(:/images/btm_h.png);color:#000000;}");
    for (const VKButtonDef &def : kVkButtons) {
        if (!def.image)
            continue;
        style += QStringLiteral("QPushButton#%1{border-image:url(:/images/fklearn/%2_n.png);}"
                                "QPushButton#%1:pressed,QPushButton#%1:checked"
                                "{border-image:url(:/images/fklearn/%2_h.png);}")
                         .arg(QLatin1String(def.name), QLatin1String(def.image));
    }
    return style;
}

} // namespace

VKLearnWindow::VKLearnWindow(AppIdDefine id)
    : ZovMainWindow(id)
{
    m_blinkTimer.setInterval(s_vkBlinkMs);
    connect(&m_blinkTimer, &QTimer::timeout, this, &VKLearnWindow::onTimeout);
    m_opacityEffect = new QGraphicsOpacityEffect(this);
    m_opacityEffect->setOpacity(1.0);
    s_vkLearnWindow = this;
}

VKLearnWindow::~VKLearnWindow()
{
    if (s_vkLearnWindow == this)
        s_vkLearnWindow = nullptr;
    // A window going while up gives its app-state bit back.
    if (isVisible())
        sendNotify(APP_NOTIFY_REMOVE_APP_STATES,
                   appId() == APP_ID_IRKEY_LEARN ? kIRKeyLearnBits : kVirKeyLearnBits);
    delete m_ui;
}

VKLearnWindow *VKLearnWindow::getInstance()
{
    return s_vkLearnWindow;
}

void VKLearnWindow::showVKLearningWindow(unsigned id)
{
    qCInfo(lcSetting) << "VKLearnWindow::showVKLearningWindow" << id;
    if (id != APP_ID_VIRKEY_LEARN && id != APP_ID_IRKEY_LEARN)
        return;
    if (VKLearnWindow *window = s_vkLearnWindow) {
        if (window->getAppId() == id) {
            window->setVisible(true);
            return;
        }
        // Hidden first, so that its app-state bit goes with it.
        window->setVisible(false);
        window->deleteLater();
        s_vkLearnWindow = nullptr;
    }
    auto *window = new VKLearnWindow(AppIdDefine(id));
    s_vkLearnWindow = window;
    window->setVisible(true);
}

void VKLearnWindow::setBlinkInterval(int milliseconds)
{
    s_vkBlinkMs = milliseconds;
}

QString VKLearnWindow::configPath() const
{
    return FileSystemService::GetUserDataAbsolutePath(
            appId() == APP_ID_IRKEY_LEARN ? QStringLiteral("IRKey.config") : QStringLiteral("VirKey.config"));
}

// The settings application's skin.
QString VKLearnWindow::getResourceName()
{
    return SettingWindow::skinPath();
}

void VKLearnWindow::buildForm()
{
    m_ui = new Ui_VKLearnWindow;
    Ui_VKLearnWindow &ui = *m_ui;

    ui.centralwidget = new QWidget(this);
    ui.centralwidget->setObjectName(QStringLiteral("centralwidget"));
    ui.centralwidget->setStyleSheet(vkLearnStyleSheet());
    ui.verticalLayoutMain = new QVBoxLayout;
    ui.verticalLayoutMain->setObjectName(QStringLiteral("verticalLayoutMain"));
    ui.verticalLayoutMain->setSpacing(10);
    ui.verticalLayoutMain->setContentsMargins(15, 15, 15, 15);

    ui.topSpacer = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    ui.verticalLayoutMain->addItem(ui.topSpacer);
    ui.txtPosition = new QLabel(ui.centralwidget);
    ui.txtPosition->setObjectName(QStringLiteral("txtPosition"));
    ui.txtPosition->setAlignment(Qt::AlignCenter);
    ui.verticalLayoutMain->addWidget(ui.txtPosition);

    ui.horizontalLayout = new QHBoxLayout;
    ui.horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ui.horizontalLayout->setSpacing(5);
    ui.gridLayout = new QGridLayout;
    ui.gridLayout->setObjectName(QStringLiteral("gridLayout"));
    ui.gridLayout->setSpacing(5);
    for (const VKButtonDef &def : kVkButtons) {
        auto *button = new QPushButton(ui.centralwidget);
        button->setObjectName(QLatin1String(def.name));
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setFocusPolicy(Qt::NoFocus);
        ui.gridLayout->addWidget(button, def.row, def.column);
        ui.*def.member = button;
    }
    ui.btnBAND->setText(QStringLiteral("BAND"));
    ui.btnMAP->setText(QStringLiteral("MAP"));
    ui.horizontalLayout->addLayout(ui.gridLayout);
    ui.verticalLayoutMain->addLayout(ui.horizontalLayout);

    ui.middleSpacer = new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding);
    ui.verticalLayoutMain->addItem(ui.middleSpacer);

    ui.horizontalLayout_2 = new QHBoxLayout;
    ui.horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    ui.horizontalLayout_2->setSpacing(20);
    ui.bottomSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    ui.horizontalLayout_2->addItem(ui.bottomSpacer);
    for (QPushButton **slot : { &ui.btnClear, &ui.btnApply }) {
        auto *button = new QPushButton(ui.centralwidget);
        button->setMinimumSize(150, 52);
        button->setMaximumSize(150, 52);
        button->setFocusPolicy(Qt::NoFocus);
        ui.horizontalLayout_2->addWidget(button);
        *slot = button;
    }
    ui.btnClear->setObjectName(QStringLiteral("btnClear"));
    ui.btnApply->setObjectName(QStringLiteral("btnApply"));
    ui.verticalLayoutMain->addLayout(ui.horizontalLayout_2);

    setCentralWidget(ui.centralwidget);
    ui.btnClear->setText(tr("Clear"));
    ui.btnApply->setText(tr("Apply"));
    QMetaObject::connectSlotsByName(this);
}

void VKLearnWindow::onLoadUiSkin()
{
    if (m_ui)
        return;

    // 1. The form, sized to the window.
    buildForm();
    Ui_VKLearnWindow &ui = *m_ui;
    resize(ZovApplication::getAppWindowSize());

    // 2. Scaled from 800 x 480, below the status bar.
    ui.centralwidget->setLayout(ui.verticalLayoutMain);
    const float scale = getUIScaleWith800x480();
    QMargins margins = ui.verticalLayoutMain->contentsMargins();
    if (width() > 999) {
        margins.setLeft(60);
        margins.setRight(60);
    }
    margins = getUIScaleMargins(margins, scale);
    margins.setTop(margins.top() + ZovWindowManager::getStatusBarHeight());
    ui.verticalLayoutMain->setContentsMargins(margins);

    // 3. Spacings, Clear and Apply, the rows of the grid.
    setUILayoutSpaceScale(ui.verticalLayoutMain, scale);
    setUILayoutMarginsScale(ui.gridLayout, scale);
    setUIScaleSize(ui.btnClear, scale);
    setUIScaleSize(ui.btnApply, scale);
    ui.gridLayout->setHorizontalSpacing(int(ui.gridLayout->horizontalSpacing() * scale));
    ui.gridLayout->setVerticalSpacing(int(ui.gridLayout->verticalSpacing() * scale));
    for (int row = 0; row < 4; ++row)
        ui.gridLayout->setRowMinimumHeight(row, int(52 * scale));

    // 4. The learning state at rest, and what is learned already.
    m_opacity = 1.0f;
    m_curKey = 0;
    m_curButton = nullptr;
    m_fading = true;
    onReadConfig();
}

void VKLearnWindow::retranslateUi()
{
    setWindowTitle(tr("Virtual Key Learning"));
    if (!m_ui)
        return;
    m_ui->btnClear->setText(tr("Clear"));
    m_ui->btnApply->setText(tr("Apply"));
}

// Showing adds the window's app-state bit, hiding removes it, so that the
// main program hands the touches or IR codes here only while it is up.
void VKLearnWindow::setVisible(bool visible)
{
    ZovMainWindow::setVisible(visible);
    if (!visible)
        clearCurLearnKey();
    sendNotify(visible ? APP_NOTIFY_ADD_APP_STATES : APP_NOTIFY_REMOVE_APP_STATES,
               appId() == APP_ID_IRKEY_LEARN ? kIRKeyLearnBits : kVirKeyLearnBits);
}

void VKLearnWindow::sendNotify(quint64 code, quint64 value)
{
    ZovApplication *app = ZovApplication::instance();
    if (!app)
        return;
    ZovEvent event(APP_ID_SETTING, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    QCoreApplication::sendEvent(app, &event);
}

void VKLearnWindow::onHomeEvent()
{
    leaveWindow();
}

void VKLearnWindow::onBackEvent()
{
    leaveWindow();
}

// Pairs neither applied nor cleared go with the window.
void VKLearnWindow::leaveWindow()
{
    deleteLater();
    if (s_vkLearnWindow == this)
        s_vkLearnWindow = nullptr;
}

void VKLearnWindow::setCurLearnKey(Qt::Key key, QPushButton *button)
{
    clearCurLearnKey();
    m_curKey = unsigned(key);
    if (!button)
        return;
    m_curButton = button;
    m_opacityEffect->setOpacity(1.0);
    button->setGraphicsEffect(m_opacityEffect);
    button->setChecked(true);
    m_blinkTimer.start(s_vkBlinkMs);
}

void VKLearnWindow::clearCurLearnKey()
{
    m_blinkTimer.stop();
    m_fading = true;
    m_curKey = 0;
    m_opacity = 1.0f;
    if (m_curButton) {
        m_opacityEffect->setOpacity(1.0);
        m_curButton->setChecked(false);
        m_curButton = nullptr;
    }
}

void VKLearnWindow::onTimeout()
{
    if (!m_curButton)
        return;
    m_opacity += m_fading ? -0.1f : 0.1f;
    m_opacityEffect->setOpacity(qreal(m_opacity));
    if (m_opacity < 0.4f)
        m_fading = false;
    else if (m_opacity > 1.0f)
        m_fading = true;
}

// The value 0xFFFFFFFF reads back as "none": such a code is refused and the
// key stays chosen for another try.
void VKLearnWindow::learn(quint64 value)
{
    if (value == kVkUnusable) {
        qCWarning(lcSetting) << "VKLearnWindow: value ffffffff cannot be learned";
        if (m_ui)
            m_ui->txtPosition->setText(tr("This code cannot be used, try another one"));
        return;
    }
    CtrlKeyPair pair;
    pair.key = m_curKey;
    pair.value = value;
    m_keyPairs.append(pair);
    clearCurLearnKey();
}

void VKLearnWindow::onRecvProtocol(const QByteArray &frame)
{
    qCInfo(lcSetting).noquote() << "VKLearnWindow::onRecvProtocol" << frame.toHex();
    if (frame.size() < 7)
        return;
    const quint8 command = quint8(frame.at(3));
    const int length = quint8(frame.at(4));
    // Only the data the frame holds is read.
    const int held = qMin(length, frame.size() - 7);
    const auto d = [&frame](int i) { return quint8(frame.at(5 + i)); };

    if (command == kVkTouchCommand) {
        if (held < 5) {
            qCDebug(lcSetting) << "VKLearnWindow: touch frame without a whole position, length" << length;
            return;
        }
        const quint16 x = quint16(d(1) << 8 | d(2));
        const quint16 y = quint16(d(3) << 8 | d(4));
        qDebug() << "Recv Vir Key Value" << x << y;
        if (m_ui)
            m_ui->txtPosition->setText(QStringLiteral("X:%1 Y:%2").arg(x).arg(y));
        if (m_curKey == 0 || length != 5)
            return;
        qDebug() << "MapVirKey code:" << m_curKey << "Point:" << x << y;
        learn(quint64(x) << 16 | y);
    } else if (command == kVkIRCommand) {
        if (length == 0 || m_curKey == 0 || length != 4 || held < 4)
            return;
        const quint32 value = quint32(d(0)) << 24 | quint32(d(1)) << 16 | quint32(d(2)) << 8 | d(3);
        qDebug() << "MapIRKey code:" << m_curKey << "value:" << value;
        learn(value);
    }
}

#define VK_KEY_SLOT(name, key) \
    void VKLearnWindow::on_##name##_clicked() { setCurLearnKey(key, m_ui ? m_ui->name : nullptr); }
VK_KEY_SLOT(btnVKMutePower, Qt::Key_LaunchH)
VK_KEY_SLOT(btnFKHome, Qt::Key_Home)
VK_KEY_SLOT(btnFKBack, Qt::Key_Back)
VK_KEY_SLOT(btnFKEnter, Qt::Key_Enter)
VK_KEY_SLOT(btnFKMode, Qt::Key_Mode_switch)
VK_KEY_SLOT(btnFKUp, Qt::Key_Up)
VK_KEY_SLOT(btnFKMute, Qt::Key_VolumeMute)
VK_KEY_SLOT(btnFKVolUp, Qt::Key_VolumeUp)
VK_KEY_SLOT(btnFKVolDown, Qt::Key_VolumeDown)
VK_KEY_SLOT(btnFKCall, Qt::Key_Call)
VK_KEY_SLOT(btnFKHangUp, Qt::Key_Hangup)
VK_KEY_SLOT(btnFKDown, Qt::Key_Down)
VK_KEY_SLOT(btnFKPre, Qt::Key_MediaPrevious)
VK_KEY_SLOT(btnFKPlayOrPause, Qt::Key_MediaTogglePlayPause)
VK_KEY_SLOT(btnFKNext, Qt::Key_MediaNext)
VK_KEY_SLOT(btnFKLeft, Qt::Key_Left)
VK_KEY_SLOT(btnFKRight, Qt::Key_Right)
VK_KEY_SLOT(btnVKBLCPower, Qt::Key_LaunchG)
VK_KEY_SLOT(btnFKMic, Qt::Key_Launch7)
VK_KEY_SLOT(btnBAND, Qt::Key_Launch0)
VK_KEY_SLOT(btnMAP, Qt::Key_Go)
VK_KEY_SLOT(btnDayNight, Qt::Key_LightBulb)
#undef VK_KEY_SLOT

// The file is emptied; the main program keeps its map until the next Apply
// or start.
void VKLearnWindow::on_btnClear_clicked()
{
    m_keyPairs.clear();
    if (!onSaveConfig()) {
        ZovWindowManager::showAlertTips(tr("Failed to save the key configuration!"), kVkTipMs);
        return;
    }
    ZovWindowManager::showAlertTips(tr("Cleared successfully!"), kVkTipMs);
}

// A write kept from the disk says so and sends no reload: the pairs stay
// here for another try.
void VKLearnWindow::on_btnApply_clicked()
{
    if (!onSaveConfig()) {
        ZovWindowManager::showAlertTips(tr("Failed to save the key configuration!"), kVkTipMs);
        return;
    }
    sendNotify(appId() == APP_ID_IRKEY_LEARN ? APP_NOTIFY_RELOAD_IR_KEYMAP : APP_NOTIFY_VIRKEY_RELOAD, 0);
    ZovWindowManager::showAlertTips(tr("Successful modification, configuration has taken effect!"), kVkTipMs);
}

// One line per key in lower-case hexadecimal, the match value in decimal; a
// key learned twice keeps its first place and the value learned last.
bool VKLearnWindow::onSaveConfig()
{
    const QString path = configPath();
    if (!ZovIniConfig::isAccOn()) {
        qCWarning(lcSetting).noquote() << "VKLearnWindow: ACC off, not written:" << path;
        return false;
    }
    ZovIniConfig store;
    for (const CtrlKeyPair &pair : qAsConst(m_keyPairs))
        store.setValue(QString::number(pair.key, 16), QVariant(qulonglong(pair.value)));
    const bool ok = store.saveFile(path, true, true);
    if (!ok)
        qCWarning(lcSetting).noquote() << "VKLearnWindow: cannot write" << path;
    return ok;
}

void VKLearnWindow::onReadConfig()
{
    ZovIniConfig store(configPath(), 0);
    QList<CtrlKeyPair> pairs;
    for (const QString &key : store.allKeys()) {
        bool ok = false;
        const quint32 code = key.toUInt(&ok, 16);
        const quint32 value = store.value(key, QVariant(quint32(kVkUnusable))).toUInt();
        if (!ok || value == kVkUnusable)
            continue;
        CtrlKeyPair pair;
        pair.key = code;
        pair.value = value;
        pairs.append(pair);
    }
    m_keyPairs = pairs;
}
