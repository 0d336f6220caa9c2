#include "MCUAdapter_Orvan26.h"

#include "RaiseFrame.h"
#include "SystemHelpers.h"
#include "ZovApplication.h"
#include "ZovEvent.h"

#include <QCoreApplication>

namespace {

enum FrameType : quint8 {
    TypeStart = 0x81,
    TypeSetting = 0xA0,
    TypeVersion = 0x7F,
};

const char kContext[] = "MCUAdapter_Orvan26";

struct SetItem {
    int id;
    const char *name;
    QStringList (*values)();   // translated in kContext, except the plain ones
};

QStringList translated(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QCoreApplication::translate(kContext, text);
    return list;
}

QStringList plain(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromLatin1(text);
    return list;
}

QStringList onOff() { return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "ON"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OFF") }); }
QStringList offOn() { return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "On") }); }
QStringList sideCamera()
{
    return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Off"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "On"),
                QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "12V Active") });
}

const SetItem kItems[] = {
    { 0, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Backup Camera"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Camera"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "AfterMarket Camera"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Panoramic Camera") });
      } },
    { 7, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Parking Sensor"), onOff },
    { 8, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Guideline"), onOff },
    { 9, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Backup Detection"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "KANVIO"), QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "12V"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "P Button") });
      } },
    { 10, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Panoramic Camera"), [] {
          QStringList list;
          for (int i = 1; i <= 15; ++i)
              list << QString::number(i);
          return list;
      } },
    { 11, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Front Camera"), [] {
          return QStringList{ QCoreApplication::translate(kContext, "0FF") } + plain({ "5 Seconds", "10 Seconds" });
      } },
    { 12, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Front camera time"), [] { return plain({ "5 s", "10 s", "15 s" }); } },
    { 13, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Speech button"), offOn },
    { 14, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "DVR"), offOn },
    { 15, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Right Camera"), sideCamera },
    { 16, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Left Camera"), sideCamera },
    { 17, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Microphone"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "AfterMarket Microphone"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Microphone") });
      } },
    { 18, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Parking Sensor View"), [] {
          return translated({ QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OFF"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "OEM Parking Sensor View"),
                      QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Aftermarket Parking Sensor View") });
      } },
    { 19, QT_TRANSLATE_NOOP("MCUAdapter_Orvan26", "Volume Control"), offOn },
};

const SetItem *findItem(int id)
{
    for (const SetItem &item : kItems) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

} // namespace

MCUAdapter_Orvan26::MCUAdapter_Orvan26(QObject *parent)
    : MCUAdapter(parent)
    , m_list(*CarSettingFamily::of(26), this)
{
    setWritePackageIntval(m_list.family()->writeInterval);
}

MCUAdapter_Orvan26::~MCUAdapter_Orvan26() = default;

int MCUAdapter_Orvan26::getPackageMinSize()
{
    return RaiseFrame::MinSize;
}

int MCUAdapter_Orvan26::findPackageStartSig(int from)
{
    return RaiseFrame::findStart(m_recvBuffer, from);
}

int MCUAdapter_Orvan26::getPackageSize(int start)
{
    return RaiseFrame::packageSize(m_recvBuffer, start);
}

bool MCUAdapter_Orvan26::isAvaliablePackage(int start, int end, int size)
{
    return RaiseFrame::isAvailable(m_recvBuffer, start, end, size);
}

void MCUAdapter_Orvan26::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
}

quint8 MCUAdapter_Orvan26::getPackageCheckSum(const QByteArray &bytes, int start, int count)
{
    return RaiseFrame::checkSum(bytes, start, count);
}

QByteArray MCUAdapter_Orvan26::makeMCUProtocol(unsigned char type, const char *data, unsigned char length)
{
    return RaiseFrame::make(type, reinterpret_cast<const quint8 *>(data), data ? length : 0);
}

void MCUAdapter_Orvan26::translateApp()
{
    m_list.translateApp();
}

QString MCUAdapter_Orvan26::setItemName(int id) const
{
    const SetItem *item = findItem(id);
    return item ? QCoreApplication::translate(kContext, item->name) : QString();
}

QStringList MCUAdapter_Orvan26::setItemValueTexts(int id) const
{
    const SetItem *item = findItem(id);
    return item ? item->values() : QStringList();
}

void MCUAdapter_Orvan26::sendSettingToMcu(int id, int valueIndex)
{
    const char data[2] = { char(id), char(valueIndex) };
    writeDatas(makeMCUProtocol(TypeSetting, data, 2));
    switch (id) {
    case 7:
        sendNotice(APP_NOTIFY_DRIVER_RADAR, valueIndex == 0 ? 1 : 0);
        break;
    case 8:
        sendNotice(APP_NOTIFY_DRIVER_TRACK, valueIndex == 0 ? 1 : 0);
        break;
    case 18:
        sendNotice(APP_NOTIFY_RADAR_DOOR_SWITCH, valueIndex > 1 ? 1 : 0);
        break;
    default:
        break;
    }
}

void MCUAdapter_Orvan26::sendNotice(quint64 code, quint64 value)
{
    ZovEvent event(APP_ID_MCU, APP_ID_BACKSIGHT, ZOV_EVENT_NOTIFY);
    event.setParams(code, value);
    ZovApplication::instance()->dispatchZovEvent(&event);
}

void MCUAdapter_Orvan26::onInited()
{
    const char start[1] = { 0x01 };
    writeDatas(makeMCUProtocol(TypeStart, start, 1));
    m_list.initPage();
}

void MCUAdapter_Orvan26::onRecvMcuProtocol(const QByteArray &frame)
{
    const int length = RaiseFrame::dataLength(frame);
    if (length < 0)
        return;
    switch (quint8(frame.at(1))) {
    case TypeVersion:
        WriteStatusFile(QStringLiteral("/tmp/mcu_version"), QString::fromLatin1(frame.mid(3, length)));
        break;
    default:
        break;
    }
}

void MCUAdapter_Orvan26::onRecvAppProtocol(const QByteArray &frame)
{
    Q_UNUSED(frame);
}
