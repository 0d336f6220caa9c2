#include "Kanvio_Huida_ZD.h"

#include "AppIdDefine.h"
#include "HuidaZdMainWindow.h"
#include "ZovApplication.h"
#include "ZovEvent.h"
#include "ZovProtocol.h"

#include <QCoreApplication>
#include <QVariant>

namespace {

// Handed to the main program by pointer: they live as long as the process.
QList<CtrlKeyPair> s_huidaSteeringKeys;
QList<unsigned> s_huidaKnobKeys;

// Short press mute, long press power; the first ADC line reading 0.
const unsigned kHuidaMuteKey = 0x100010F;
const quint64 kHuidaMuteValue = 0xFF0000;
const unsigned kHuidaVolumeDown = Qt::Key_VolumeDown;
const unsigned kHuidaVolumeUp = Qt::Key_VolumeUp;
const int kHuidaCanBytes = 8;

void postHuidaKeyList(quint64 code, quint64 channel, void *list)
{
    auto *event = new ZovEvent(APP_ID_CAN, APP_ID_MAIN, ZOV_EVENT_NOTIFY);
    event->setParams(code, channel);
    event->setVariantParam(QVariant::fromValue(list));
    QCoreApplication::postEvent(ZovApplication::instance(), event);
}

quint16 huidaWord(const quint8 *bytes)
{
    return quint16(bytes[0] | bytes[1] << 8);
}

} // namespace

Kanvio_Huida_ZD::Kanvio_Huida_ZD()
    : KanvioAdapter(nullptr)
{
}

Kanvio_Huida_ZD::~Kanvio_Huida_ZD() = default;

bool Kanvio_Huida_ZD::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 19200;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
    return true;
}

void Kanvio_Huida_ZD::showApp(unsigned appId)
{
    if (appId != CarInfoApp)
        return;
    if (!m_mainWindow)
        m_mainWindow = new HuidaZdMainWindow;
    m_mainWindow->setVisible(true);
}

void Kanvio_Huida_ZD::translateApp()
{
    TranslateAppTitle(CarInfoApp, tr("Car Info"));
    if (m_mainWindow)
        m_mainWindow->retranslateUi();
}

//  b0 b1 voltage (LE), b2 b3 current + 3500 (LE, 0.1 A), b4 unused,
//  b5 state of charge + 10, b6 pack alarms, b7 cell alarms
void Kanvio_Huida_ZD::decodeBatteryStatus(const quint8 *can, BatteryStatus &status)
{
    status.voltage = huidaWord(can);
    status.current = qint16(huidaWord(can + 2) - 3500);
    // Bytes below 10 would wrap to 246 % and more: held to 0..100.
    status.soc = quint8(qBound(0, int(can[5]) - 10, 100));
    status.packAlarms = can[6];
    status.cellAlarms = can[7];
}

//  b0 b1 highest cell mV (LE), b2 its number, b3 b4 lowest cell mV (LE),
//  b5 its number, b6 highest temperature + 40, b7 its cell number
void Kanvio_Huida_ZD::decodeBatteryInfo(const quint8 *can, BatteryInfo &info)
{
    info.maxCellVoltage = huidaWord(can);
    info.maxCellVoltageNo = can[2];
    info.minCellVoltage = huidaWord(can + 3);
    info.minCellVoltageNo = can[5];
    info.maxCellTemp = qint16(int(can[6]) - 40);
    info.maxCellTempNo = can[7];
}

const QList<CtrlKeyPair> &Kanvio_Huida_ZD::steeringKeyMap()
{
    return s_huidaSteeringKeys;
}

const QList<unsigned> &Kanvio_Huida_ZD::knobKeyList()
{
    return s_huidaKnobKeys;
}

// One CAN message of the box; other frames, other ids and short messages
// are ignored. Nothing is kept for a window that does not exist yet.
void Kanvio_Huida_ZD::onRecvMcuProtocol(const QByteArray &frame)
{
    const ZovFrameView view(frame);
    if (!view.isValid() || view.group() != CanGroup || view.command() != CanCommand || view.dataLength() <= 4)
        return;
    const auto *data = reinterpret_cast<const quint8 *>(frame.constData()) + 5;
    const quint32 canId = makeUInt_High(data);
    const quint8 *can = data + 4;
    if (view.dataLength() - 4 < kHuidaCanBytes)
        return;
    switch (canId) {
    case CanBatteryStatus:
        decodeBatteryStatus(can, m_batteryStatus);
        if (m_mainWindow)
            m_mainWindow->updateBatteryStatus(m_batteryStatus);
        break;
    case CanBatteryInfo:
        decodeBatteryInfo(can, m_batteryInfo);
        if (m_mainWindow)
            m_mainWindow->updateBatteryInfo(m_batteryInfo);
        break;
    case CanSpeed:
        if (m_mainWindow && m_mainWindow->isVisible())
            m_mainWindow->updateSpeed(can[4]);
        break;
    default:
        break;
    }
}

// The knob as a protocol event: group 19, command 22, Len 2, then the
// direction (1 up, 0 and 2 down) and the number of steps. Presses only.
void Kanvio_Huida_ZD::onRecvAppProtocol(const QByteArray &bytes)
{
    if (bytes.size() <= 6 || quint8(bytes.at(2)) != KnobGroup || quint8(bytes.at(3)) != KnobCommand
        || quint8(bytes.at(4)) != 2)
        return;
    const quint8 direction = quint8(bytes.at(5));
    const quint8 steps = quint8(bytes.at(6));
    if (direction > 2)
        return;
    const unsigned key = direction == 1 ? kHuidaVolumeUp : kHuidaVolumeDown;
    for (int i = 0; i < steps; ++i)
        ZovApplication::instance()->simulateKey(key, true, false);
}

void Kanvio_Huida_ZD::onKeyEvent(uint keyCode, bool isPress, bool isAutoRepeat)
{
    Q_UNUSED(keyCode);
    Q_UNUSED(isPress);
    Q_UNUSED(isAutoRepeat);
}

void Kanvio_Huida_ZD::onInited()
{
    CtrlKeyPair pair;
    pair.key = kHuidaMuteKey;
    pair.value = kHuidaMuteValue;
    s_huidaSteeringKeys.append(pair);
    postHuidaKeyList(APP_NOTIFY_REPLACE_CTRLKEY_MAP, 21, &s_huidaSteeringKeys);

    s_huidaKnobKeys << kHuidaVolumeDown << kHuidaVolumeUp;
    postHuidaKeyList(APP_NOTIFY_REPLACE_CTRLKEY_MAP2, 22, &s_huidaKnobKeys);

    AppendAppTitle(CarInfoApp, tr("Car Info"));
    auto *icon = new ZovEvent(APP_ID_CAN, APP_ID_LAUNCHER, ZOV_EVENT_ADD_ICON);
    icon->setParams(CarInfoApp, 0);
    icon->setStringParams(QStringLiteral("%1,%2").arg(QStringLiteral(":/huidazd/canimages/huida_zd/icn_imformation_n.png"),
                                                       QStringLiteral(":/huidazd/canimages/huida_zd/icn_imformation_h.png")));
    QCoreApplication::postEvent(ZovApplication::instance(), icon);
}
