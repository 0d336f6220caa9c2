/*
 * Runs the window for phone mirroring: it guides the user to a connection, then passes touches and
 * keys on to the phone. The constructor reads the connection mode and maps the TV-out clock
 * register; onLoadUiSkin creates the label, the floating button and, in mode 2, the phone chooser,
 * and connects to the shared ZovLink. Becoming visible in the foreground starts a connection
 * attempt. The input handlers depend on the link's state: keys are handled here while m_linked is
 * set, touches while m_linkStatus is 4.
 */
#include "MirrLinkWindow.h"

#include "FlowButton.h"
#include "LoadingDlg.h"
#include "PhoneSelectWidget.h"
#include "TipsDialog.h"
#include "ToolsDialog.h"
#include "AppIdDefine.h"
#include "AppTagId.h"
#include "FileSystemService.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovLink.h"
#include "ZovRoot.h"
#include "ZovUIScale.h"
#include "ZovWindowManager.h"
#include "vyrapi.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// TV-out clock register of the SoC: one page at this physical address, the
// clock field in the low four bits of the word at 0x54.
const off64_t kCvbsClockBase = 0xE4900000;
const size_t kCvbsPageSize = 4096;
// A byte offset. The page is accessed as 32-bit words, so the index used is 0x54 / 4 = 21.
const size_t kCvbsClockOffset = 0x54;

// Shared by all windows in the process and set from the environment, before the register is
// mapped. It tells that TV-out was asked for, not that the register can be reached.
bool IsEnableTVOUT = false;

const char *const kSettingsFile = "AndroidMirrorLink.ini";

} // namespace

MirrLinkWindow::MirrLinkWindow()
    : ZovMainWindow(APP_ID_MIRRORING)
{
    m_connectMode = ZovApplication::instance()->getFactorySetting(QStringLiteral("MirroringLinkType"), 1).toUInt();
    setFocusPolicy(Qt::StrongFocus);
    initVYRCVBSClockAddr();
}

MirrLinkWindow::~MirrLinkWindow()
{
    // The link is a shared instance that this window does not own. Disconnecting here stops its
    // signals before the window's own parts are torn down.
    if (m_link)
        disconnect(m_link, nullptr, this, nullptr);
}

bool MirrLinkWindow::isTvOutEnabled()
{
    return IsEnableTVOUT;
}

// TV-out clock

void MirrLinkWindow::initVYRCVBSClockAddr()
{
    if (qEnvironmentVariableIsEmpty("VYRTVOUT"))
        return;
    IsEnableTVOUT = true;
    const int fd = ::open(ZovPathNative(QStringLiteral("/dev/mem")).constData(), O_RDWR | O_SYNC);
    if (fd < 0) {
        qDebug() << "initVYRCVBSClockAddr" << "open /dev/mem failed !\n";
        return;
    }
    // 64-bit offset: the register lies above 2 GiB, past a 32-bit off_t.
    void *page = ::mmap64(nullptr, kCvbsPageSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, kCvbsClockBase);
    if (page == MAP_FAILED) {
        qDebug() << "mmap vyr cvbs out clock value failed !\n";
        ::close(fd);
        return;
    }
    // The mapping stays valid after the descriptor is closed. Volatile makes every access below a
    // real read or write of the register.
    m_registerPage = static_cast<volatile std::uint32_t *>(page);
    m_savedClock = m_registerPage[kCvbsClockOffset / 4];
    qDebug() << "read vyr cvbs out clock value:" << Qt::hex << m_savedClock;
    ::close(fd);
}

void MirrLinkWindow::updateCVBSClock(bool enable)
{
    if (!IsEnableTVOUT || !m_registerPage)
        return;
    if (enable) {
        // Computed from the saved word and not from the register's present content, so enabling
        // twice gives the same result. A saved 0x1237 becomes 0x1234: the low four bits turn into
        // 4 and the rest is kept.
        m_registerPage[kCvbsClockOffset / 4] = (m_savedClock & ~0xFu) | 4u;
        qDebug() << "modify cvbs out clock:" << Qt::hex << m_savedClock;
    } else {
        m_registerPage[kCvbsClockOffset / 4] = m_savedClock;
        qDebug() << "restory cvbs out clock:" << Qt::hex << m_savedClock;
    }
}

// Tips

QString MirrLinkWindow::getTipsText() const
{
    // The texts carry the pass phrases: never log them.
    ZovApplication *app = ZovApplication::instance();
    // The instructions depend on how the phone is to be linked; any other type has none and gets
    // an empty text.
    switch (m_linkType) {
    case IPhoneWireless:
        return tr("1.Use your phone to connect to this wireless network:") + QStringLiteral("\n\t")
                + tr("SSID:") + app->getTag(APP_TAG_AP_SSID).toString() + QStringLiteral("\n\t")
                + tr("PSK:") + app->getTag(APP_TAG_AP_PSK).toString();
    case AndroidWireless:
        return tr("1.Create a hotspot on your phone:") + QStringLiteral("\n\t")
                + tr("SSID:") + app->getTag(APP_TAG_HOTSPOT_SSID).toString() + QStringLiteral("\n\t")
                + tr("PSK:") + app->getTag(APP_TAG_HOTSPOT_PSK).toString() + QStringLiteral("\n")
                + tr("2.Open the Oppikin app on the phone");
    case AndroidUsb:
        return tr("1:Open the developer options\n2:Enable usb debug\n3:Allow usb debuging");
    default:
        return QString();
    }
}

void MirrLinkWindow::refresLinkTips()
{
    if (!m_tipsLabel)
        return;
    if (m_linked) {
        m_tipsLabel->hide();
        return;
    }
    m_tipsLabel->setText(getTipsText());
    // The hint has to be read after setText, as it follows the new text. With a window height of
    // 480 and a hint of 60 the label starts at y 410 and ends 10 pixels above the bottom.
    const QSize hint = m_tipsLabel->sizeHint();
    m_tipsLabel->setGeometry(10, ZovApplication::getAppWindowSize().height() - hint.height() - 10,
                             hint.width(), hint.height());
    m_tipsLabel->show();
}

void MirrLinkWindow::setLoadingTips(const QString &text, bool show)
{
    if (!m_loadingDialog)
        m_loadingDialog = new LoadingDlg(this);
    // The loading and the tips dialog exclude each other; showNoPhoneInsertTips hides the loading
    // dialog in the same way.
    if (m_tipsDialog && !m_tipsDialog->isHidden())
        m_tipsDialog->hide();
    refresLinkTips();
    // Has to follow refresLinkTips, which shows the label itself while there is no link; otherwise
    // a call with show false would leave it on screen.
    if (m_tipsLabel)
        m_tipsLabel->setVisible(show);
    m_loadingDialog->setVisible(show);
    m_loadingDialog->setLoadingText(text);
}

void MirrLinkWindow::showNoPhoneInsertTips()
{
    // Created on first use and then kept, so the picture needs to be set just once.
    if (!m_tipsDialog) {
        m_tipsDialog = new TipsDialog(this);
        m_tipsDialog->setTipsImage(QStringLiteral(":/images/phone800.png"));
    }
    if (m_loadingDialog && !m_loadingDialog->isHidden())
        m_loadingDialog->hide();
    refresLinkTips();
    if (m_connectMode == 2 && m_wirelessChoice == AndroidWireless)
        m_tipsDialog->setTips(tr("Please connect Android Bluetooth!"));
    else if (m_connectMode != 2)
        m_tipsDialog->setTips(tr("Phone is not inserted"));
    m_tipsDialog->show();
}

// Window hooks

void MirrLinkWindow::setVisible(bool visible)
{
    if (visible) {
        const unsigned linkedApp = ZovApplication::instance()->getTag(APP_TAG_LINKED_APP, 0).toUInt();
        // Another application holds the link: the window stays hidden and the user gets a notice
        // instead. Since show() also ends up here, it is held back as well. Tag value 0 means
        // nobody is linked.
        if (linkedApp != 0 && linkedApp != APP_ID_MIRRORING) {
            ZovWindowManager::showAlertTips(AppTitleFromAppId(linkedApp) + QLatin1Char(' ')
                                                    + tr("is connected, please disconnect and try again"),
                                            2000);
            return;
        }
    }
    ZovMainWindow::setVisible(visible);
}

void MirrLinkWindow::onLoadUiSkin()
{
    ZovApplication *app = ZovApplication::instance();
    const QString title = AppTitleFromAppId(APP_ID_MIRRORING);
    setObjectName(title);
    setWindowTitle(title);

    m_tipsLabel = new QLabel(this);
    m_tipsLabel->setStyleSheet(QStringLiteral("color:#888;font-size:%1px;").arg(app->getSubFontSize()));
    m_tipsLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // The check keeps the signal from being connected a second time if the skin is loaded again.
    if (!m_link) {
        m_link = ZovLink::instance();
        connect(m_link, SIGNAL(onLinkStatusChange(int,int)), this, SLOT(onLinkStatusChange(int,int)));
    }

    const float scale = getUIScaleWith800x480();
    const QSize buttonSize = getUIScaleSize(QSize(48, 48), scale);
    m_flowButton = new FlowButton(this);
    m_flowButton->setFocusPolicy(Qt::StrongFocus);
    m_flowButton->setStyleSheet(QStringLiteral(
            "QPushButton{border-image:url(:/images/tool_small_n.png)}"
            "QPushButton:pressed{border-image:url(:/images/tool_small_h.png)}"));

    m_settings.loadConfig(FileSystemService::GetUserDataAbsolutePath(QLatin1String(kSettingsFile)));
    const QSize window = ZovApplication::getAppWindowSize();
    // Default position when none has been saved: the bottom right corner. A 48x48 button in an
    // 800x480 window would sit at (752, 432).
    const QPoint corner(window.width() - buttonSize.width(), window.height() - buttonSize.height());
    const QPoint position = m_settings.value(QStringLiteral("FlowBtnPos"), corner).toPoint();
    m_flowButton->setGeometry(QRect(position, buttonSize));

    // Mode 2 lets the user choose the phone type. A stored PhoneConnectType of 2 selects Android,
    // and anything else, including the default 1, selects iPhone.
    if (m_connectMode == 2) {
        const bool android = m_settings.value(QStringLiteral("PhoneConnectType"), 1).toUInt() == 2;
        m_wirelessChoice = android ? AndroidWireless : IPhoneWireless;
        m_phoneChooser = new PhoneSelectWidget(android ? 2 : 1, this);
        connect(m_phoneChooser, SIGNAL(phoneSelectChange(int)), this, SLOT(onPhoneSelectChange(int)));
        m_phoneChooser->setGeometry(0, ZovWindowManager::getStatusBarHeight(), window.width(), int(64 * scale));
        m_phoneChooser->show();
        m_phoneChooser->raise();
    }

    // Starts hidden; a press on the window while m_linkStatus is 4 brings it up.
    m_flowButton->hide();
    connect(m_flowButton, SIGNAL(positionMoved()), this, SLOT(onFlowButtonPosMoved()));
    connect(m_flowButton, SIGNAL(clicked(bool)), this, SLOT(onFlowButtonClick()));
}

void MirrLinkWindow::onVisibleChange(bool visible)
{
    // Being shown is not enough: without the foreground the window takes no focus, leaves the
    // display mode alone and starts no connection.
    if (!visible || !isAppForeground())
        return;
    setFocus(Qt::OtherFocusReason);
    vyrapi_set_display_mode(1);
    retryConnect();
}

void MirrLinkWindow::onHomeEvent()
{
    if (m_loadingDialog)
        m_loadingDialog->hide();
    // Going home sends request 7 just when nothing is linked, so an established link is left
    // alone. onBackEvent sends it in either case.
    if (!m_linked)
        requestLink(7);
}

void MirrLinkWindow::onBackEvent()
{
    if (m_loadingDialog)
        m_loadingDialog->hide();
    requestLink(7);
}

void MirrLinkWindow::retranslateUi()
{
    // The label's text was put together in code, so it has to be built again in the new language.
    if (m_tipsLabel)
        m_tipsLabel->setText(getTipsText());
}

bool MirrLinkWindow::event(QEvent *event)
{
    return ZovMainWindow::event(event);
}

// Input

void MirrLinkWindow::keyPressEvent(QKeyEvent *event)
{
    if (!m_link || !m_linked) {
        ZovMainWindow::keyPressEvent(event);
        return;
    }
    event->accept();
    // Repeats of a held key are accepted but dropped, so the phone gets one request per press.
    if (event->isAutoRepeat())
        return;
    // Enter and Select act like a click on the floating button, Home and Back go to the phone, and
    // the media keys go to Bluetooth. The range test relies on Qt numbering the media keys
    // consecutively from MediaPlay to MediaTogglePlayPause.
    const int key = event->key();
    if (key == Qt::Key_Enter || key == Qt::Key_Select)
        onFlowButtonClick();
    else if (key == Qt::Key_Home)
        m_link->requestKeyValue(m_linkType, 1);
    else if (key == Qt::Key_Back)
        m_link->requestKeyValue(m_linkType, 2);
    else if (key >= Qt::Key_MediaPlay && key <= Qt::Key_MediaTogglePlayPause)
        sendKeyToBluetooth(key, true);
}

void MirrLinkWindow::keyReleaseEvent(QKeyEvent *event)
{
    if (!m_link || !m_linked) {
        ZovMainWindow::keyReleaseEvent(event);
        return;
    }
    event->accept();
    const int key = event->key();
    // Media keys are the ones that need a release as well; Home and Back were dealt with
    // completely on the press.
    if (key >= Qt::Key_MediaPlay && key <= Qt::Key_MediaTogglePlayPause)
        sendKeyToBluetooth(key, false);
}

void MirrLinkWindow::sendKeyToBluetooth(int key, bool pressed)
{
    ZovEvent event(APP_ID_MIRRORING, APP_ID_BLUETOOTH, ZOV_EVENT_KEY);
    event.setParams(quint64(key), pressed ? 1 : 0);
    // sendEvent delivers before it returns, which is why the event may live on the stack.
    // postEvent would need one allocated on the heap.
    QCoreApplication::sendEvent(ZovApplication::instance(), &event);
}

// The action is 1 for a press, 2 for a move and 3 for a release, as passed by the three handlers
// below. Positions are pixels of this window.
void MirrLinkWindow::forwardMouse(QMouseEvent *event, int action)
{
    if (!m_link || m_linkStatus != 4)
        return;
    m_link->requestTouchAction(m_linkType, action, uint(event->pos().x()), uint(event->pos().y()));
}

void MirrLinkWindow::mousePressEvent(QMouseEvent *event)
{
    if (m_linkStatus != 4)
        return;
    if (m_flowButton && m_flowButton->isHidden())
        m_flowButton->show();
    // A press beside the open tool bar closes it and is still forwarded, so the phone receives the
    // same touch.
    if (m_toolsDialog && m_toolsDialog->isVisible())
        m_toolsDialog->hide();
    forwardMouse(event, 1);
}

void MirrLinkWindow::mouseMoveEvent(QMouseEvent *event)
{
    forwardMouse(event, 2);
}

void MirrLinkWindow::mouseReleaseEvent(QMouseEvent *event)
{
    forwardMouse(event, 3);
}
