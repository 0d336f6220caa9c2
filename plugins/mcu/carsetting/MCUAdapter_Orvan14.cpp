/*
 * Turns the box's four-byte frames into simulated keys and mouse events, and sets its amplifier
 * and speaker path from the AMP item, phone voice, calls and the mode app. Box input ends in
 * onRecvMcuProtocol, which remembers the pressed key and the last touch point in statics, because
 * the release branches read neither from their frame. Towards the box, a handler first updates its
 * own flag and then calls switchSpeeker and, except for the AMP item, switchSpeeker2. Both decide
 * from the stored flags, so a flag set after the call would send the old state.
 */
#include "MCUAdapter_Orvan14.h"

#include "AppIdDefine.h"
#include "AppTagId.h"
#include "Box4Frame.h"
#include "RaiseFrame.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovListView.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDebug>

namespace {

const char kO14Context[] = "MCUAdapter_Orvan14";
const int kO14AmpItem = 16;
const quint8 kO14TypeAmplifier = 0x2F;
const quint8 kO14TypeSpeaker = 0x3F;

struct O14Key {
    quint8 number;
    unsigned key;
};

// Several box numbers may share one Qt key, so 23 and 34 both give Left. keyForNumber returns the
// first row that matches, so a number listed twice would use only its upper row.
const O14Key kO14Keys[] = {
    { 1, Qt::Key_VolumeMute }, { 2, Qt::Key_Call }, { 3, Qt::Key_Hangup },
    { 4, Qt::Key_VoiceDial }, { 13, Qt::Key_VoiceDial },
    { 5, Qt::Key_Home }, { 11, Qt::Key_Home }, { 6, Qt::Key_Go },
    { 14, Qt::Key_MediaPrevious }, { 15, Qt::Key_MediaNext },
    { 18, Qt::Key_VolumeUp }, { 19, Qt::Key_Back }, { 20, Qt::Key_VolumeDown }, { 22, Qt::Key_Enter },
    { 23, Qt::Key_Left }, { 34, Qt::Key_Left }, { 25, Qt::Key_Up }, { 32, Qt::Key_Up },
    { 26, Qt::Key_Right }, { 35, Qt::Key_Right }, { 28, Qt::Key_Down }, { 33, Qt::Key_Down },
};

} // namespace

// These outlive an adapter object, so a release that reaches a newly made adapter still finds the
// key or point of its press. Qt::Key_unknown means that no key is waiting for a release.
unsigned MCUAdapter_Orvan14::s_lastKey = Qt::Key_unknown;
quint8 MCUAdapter_Orvan14::s_touchX = 0;
quint8 MCUAdapter_Orvan14::s_touchY = 0;
bool MCUAdapter_Orvan14::s_touchDown = false;
QSize MCUAdapter_Orvan14::s_windowSize;

// For example, the bytes 2F 01 40 add up to 70 hex, whose complement is 8F.
quint8 getPackageCheckSum_speeker(const QByteArray &bytes, int first, int count)
{
    return RaiseFrame::checkSum(bytes, first, count);
}

MCUAdapter_Orvan14::MCUAdapter_Orvan14()
    : MCUAdapter(nullptr)
    , m_list(*CarSettingFamily::of(14), this)
{
    // The pause between writes comes from the family entry, which must exist for type 14, since
    // the constructor dereferences it without a null check.
    setWritePackageIntval(m_list.family()->writeInterval);
}

MCUAdapter_Orvan14::~MCUAdapter_Orvan14() = default;

int MCUAdapter_Orvan14::getPackageMinSize()
{
    return Box4Frame::Size;
}

int MCUAdapter_Orvan14::findPackageStartSig(int from)
{
    return Box4Frame::findStart(m_recvBuffer, from);
}

int MCUAdapter_Orvan14::getPackageSize(int)
{
    return Box4Frame::Size;
}

bool MCUAdapter_Orvan14::isAvaliablePackage(int start, int end, int size)
{
    return Box4Frame::isAvailable(m_recvBuffer, start, end, size);
}

void MCUAdapter_Orvan14::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 9600;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

quint8 MCUAdapter_Orvan14::getPackageCheckSum(const QByteArray &, int, int)
{
    return 0;
}

unsigned MCUAdapter_Orvan14::keyForNumber(quint8 number)
{
    for (const O14Key &row : kO14Keys) {
        if (row.number == number)
            return row.key;
    }
    return Qt::Key_unknown;
}

void MCUAdapter_Orvan14::translateApp()
{
    m_list.translateApp();
}

// ---------------------------------------------------------------- settings

QString MCUAdapter_Orvan14::setItemName(int id) const
{
    return id == kO14AmpItem ? QCoreApplication::translate(kO14Context, "AMP") : QString();
}

QStringList MCUAdapter_Orvan14::setItemValueTexts(int id) const
{
    if (id != kO14AmpItem)
        return QStringList();
    return { QCoreApplication::translate(kO14Context, "Off"), QCoreApplication::translate(kO14Context, "On") };
}

// No frame carries the item itself: it only keeps the amplifier on.
void MCUAdapter_Orvan14::sendSettingToMcu(int id, int valueIndex)
{
    if (id != kO14AmpItem)
        return;
    // The flag must be stored before the call: switchSpeeker picks 0x40 or 0x80 by it, and its off
    // branch sends nothing while it is still set. Any index other than 1 counts as off.
    m_ampOn = valueIndex == 1;
    switchSpeeker(m_ampOn);
}

void MCUAdapter_Orvan14::syncSettingDataToMcu(int id)
{
    m_list.syncSettingDataToMcu(id);
}

int MCUAdapter_Orvan14::getSetItemDefValueIndex(int id) const
{
    return m_list.getSetItemDefValueIndex(id);
}

int MCUAdapter_Orvan14::getSetItemValueIndex(int id) const
{
    return m_list.getSetItemValueIndex(id);
}

QStringList MCUAdapter_Orvan14::getSetItemValueTexts(int id) const
{
    return m_list.getSetItemValueTexts(id);
}

QStringList MCUAdapter_Orvan14::getSetItemText(int id) const
{
    return m_list.getSetItemText(id);
}

void MCUAdapter_Orvan14::resetListTexts()
{
    m_list.resetListTexts();
}

int MCUAdapter_Orvan14::showSelectDialog(const QString &title, const QStringList &options, int selected)
{
    return m_list.showSelectDialog(title, options, selected);
}

void MCUAdapter_Orvan14::onItemListViewClicked(const QModelIndex &index)
{
    m_list.onItemListViewClicked(index);
}

// ---------------------------------------------------------------- start

void MCUAdapter_Orvan14::onInited()
{
    m_list.initPage();
    if (ZovListView *view = m_list.listView()) {
        // The list's own click handler is taken off first. This class's slot passes the click on
        // to the same handler, so with both connected one click would be handled twice.
        disconnect(view, &QAbstractItemView::clicked, &m_list, &CarSettingList::onItemListViewClicked);
        connect(view, SIGNAL(clicked(QModelIndex)), this, SLOT(onItemListViewClicked(QModelIndex)));
    }
    connect(ZovApplication::instance(), &ZovApplication::modeAppChanged, this, &MCUAdapter_Orvan14::onModeAppChange);
}

// ---------------------------------------------------------------- to the box

void MCUAdapter_Orvan14::sendThrice(quint8 type, quint8 value)
{
    const QByteArray frame = RaiseFrame::make(type, &value, 1);
    for (int i = 0; i < 3; ++i)
        writeDatas(frame);
}

//   2E 2F 01 40|80 check: amplifier on (40 while AMP is on); 2E 2F 01 00: off
void MCUAdapter_Orvan14::switchSpeeker(bool on)
{
    if (on) {
        // The value depends on AMP, not on the caller: a Bluetooth call sends 0x40 while AMP is on
        // and 0x80 while it is off.
        sendThrice(kO14TypeAmplifier, m_ampOn ? 0x40 : 0x80);
        return;
    }
    // Off only once no reason to keep it on is left.
    if (!m_phoneVoice && !m_btCall && !m_mutingCall && !m_ampOn)
        sendThrice(kO14TypeAmplifier, 0x00);
}

//   2E 3F 01 01|00 check: the speaker path in use or idle
void MCUAdapter_Orvan14::switchSpeeker2()
{
    // The path is idle only on the main app with no voice and no call. AMP plays no part here, so
    // the amplifier can be on while the path is reported idle.
    const bool idle = m_modeApp == APP_ID_MAIN && !m_phoneVoice && !m_btCall && !m_mutingCall;
    sendThrice(kO14TypeSpeaker, idle ? 0 : 1);
}

void MCUAdapter_Orvan14::onModeAppChange(uint modeApp, uint)
{
    // The amplifier does not depend on the mode app, so only the speaker path is sent again.
    m_modeApp = modeApp;
    switchSpeeker2();
}

void MCUAdapter_Orvan14::zovAppNotify(ZovEvent *event)
{
    const quint64 code = event->getParam();
    if (code == APP_NOTIFY_LINK_VOICE) {
        m_phoneVoice = event->getParam2() == 1;
        switchSpeeker(m_phoneVoice);
        switchSpeeker2();
    } else if ((code == APP_NOTIFY_CARLIFE_LINKCHANGE || code == APP_NOTIFY_ANDROID_AUTO_LINKCHANGE)
               && event->getParam2() == 0 && (m_phoneVoice || m_mutingCall)) {
        // A lost link can no longer report the end of its voice or call, so both flags are cleared
        // here. m_btCall stays, and while it or AMP is set switchSpeeker(false) sends nothing.
        m_phoneVoice = false;
        m_mutingCall = false;
        switchSpeeker(false);
        switchSpeeker2();
    }
}

// Only a change of exactly one call bit counts.
void MCUAdapter_Orvan14::zovAppStateChange(quint64 states, quint64 changed)
{
    bool flag;
    // The tests are for equality, so a change that also carries another bit falls through to the
    // return. The bit's new value becomes the flag and also chooses between switching on and off.
    if (changed == APP_STATE_BT_CALL || changed == APP_STATE_BT_CALL_TALKING) {
        m_btCall = states & changed;
        flag = m_btCall;
    } else if (changed == APP_STATE_OTHER_CALL || changed == APP_STATE_OTHER_CALL_TALKING) {
        m_mutingCall = states & changed;
        flag = m_mutingCall;
    } else {
        return;
    }
    switchSpeeker(flag);
    switchSpeeker2();
}

// ---------------------------------------------------------------- from the box

void MCUAdapter_Orvan14::injectTouch(int type, quint8 x, quint8 y)
{
    // The size is fetched once and then kept, since a default QSize is invalid. Box coordinates
    // run from 0 to 255 over the whole window: x 128 on a 1024 wide window gives 514, with the
    // fraction cut off.
    if (!s_windowSize.isValid())
        s_windowSize = ZovApplication::getAppWindowSize();
    ZovApplication::instance()->simulateMouse(type, int(x / 255.0 * s_windowSize.width()),
                                              int(y / 255.0 * s_windowSize.height()));
}

void MCUAdapter_Orvan14::onRecvMcuProtocol(const QByteArray &frame)
{
    if (frame.size() < Box4Frame::Size)
        return;
    const quint8 b0 = quint8(frame.at(0));
    const quint8 b1 = quint8(frame.at(1));
    const quint8 b2 = quint8(frame.at(2));
    const quint8 b3 = quint8(frame.at(3));
    ZovApplication *app = ZovApplication::instance();

    if (b0 == 0x55 && b1 == 0xFF) {
        s_touchX = b2;
        s_touchY = b3;
        // The first touch frame is sent as type 2 and those that follow as type 5, until the
        // release frame clears s_touchDown. The release uses the stored point, so it lands where
        // the finger last was.
        const int type = s_touchDown ? 5 : 2;
        s_touchDown = true;
        injectTouch(type, b2, b3);
    } else if (b0 == 0xFF && b1 == 0x55) {
        s_touchDown = false;
        injectTouch(3, s_touchX, s_touchY);
    } else if (b0 == 0x00 && b1 == 0xFF) {
        const unsigned key = keyForNumber(b2);
        // An unknown number is stored too, so that its release is ignored instead of releasing the
        // key before it.
        s_lastKey = key;
        if (key != unsigned(Qt::Key_unknown))
            app->simulateKey(key, true, false);
    } else if (b0 == 0xFF && b1 == 0x00) {
        if (s_lastKey != unsigned(Qt::Key_unknown)) {
            const unsigned key = s_lastKey;
            // Cleared before the key goes out, so a repeated release frame does nothing.
            s_lastKey = Qt::Key_unknown;
            app->simulateKey(key, false, false);
        }
    }
}

void MCUAdapter_Orvan14::onRecvAppProtocol(const QByteArray &)
{
}

void MCUAdapter_Orvan14::onKeyEvent(uint, bool, bool)
{
}
