/*
 * Supplies the common ground of the Raise adapters: port settings, command framing, handshake,
 * climate dialog and clock source. A subclass passes its temperature range to the constructor,
 * calls startHandshake once the port is up and sends commands through writeKanvioData, which
 * frames them before handing them to the paced writer. The clock source is one static pointer,
 * shared by all these adapters.
 */
#include "KanvioRaiseAdapter.h"

#include "AirConditionDlg.h"
#include "RaiseFrame.h"

namespace {

QTime raiseSystemTime()
{
    return QTime::currentTime();
}
QTime (*s_raiseNow)() = raiseSystemTime;

} // namespace

KanvioRaiseAdapter::KanvioRaiseAdapter(float minTemperature, float maxTemperature)
    : RaiseFramed<KanvioAdapter>(nullptr)
    , m_airDialog(new AirConditionDlg(nullptr))
{
    m_airDialog->setPTCModeVisible(false);
    m_airDialog->setTemperatureRange(minTemperature, maxTemperature);
    setWritePackageIntval(30);
}

KanvioRaiseAdapter::~KanvioRaiseAdapter()
{
    // The dialog is created without a parent, so nothing else deletes it.
    delete m_airDialog;
}

bool KanvioRaiseAdapter::getPortSettings(PortSettings &settings)
{
    settings.BaudRate = 38400;
    settings.DataBits = 8;
    settings.Parity = PAR_NONE;
    settings.StopBits = STOP_1;
    return true;
}

QByteArray KanvioRaiseAdapter::makeKanvioProtocol(quint8 command, const quint8 *data, int length)
{
    return RaiseFrame::make(command, data, length);
}

void KanvioRaiseAdapter::writeKanvioData(quint8 command, const quint8 *data, int length)
{
    writeDatas(makeKanvioProtocol(command, data, length));
}

void KanvioRaiseAdapter::zovAppStateChange(quint64 states, quint64 changed)
{
    if (changed == 4)
        m_reversing = (states & 4) != 0;
}

void KanvioRaiseAdapter::startHandshake(int readyCount)
{
    // Set before the first ready command, so that it is in place when the box starts to answer.
    setProtocolPackageACKDatas(QByteArray(1, char(RaiseFrame::Ack)));
    const quint8 ready = 0x01;
    for (int i = 0; i < readyCount; ++i)
        writeKanvioData(0x81, &ready, 1);
}

void KanvioRaiseAdapter::setTimeSource(QTime (*now)())
{
    s_raiseNow = now ? now : raiseSystemTime;
}

QTime KanvioRaiseAdapter::currentTime()
{
    return s_raiseNow();
}
