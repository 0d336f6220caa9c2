#pragma once

#include "KanvioAdapter.h"
#include "RaiseFrame.h"

#include <QByteArray>
#include <QTime>

class AirConditionDlg;

// What every adapter of a Raise-frame box shares: the 2E frame hooks and
// writer, 38400 baud, commands paced 30 ms apart, the ready command, the
// climate overlay and the reversing flag (app-state bit 4).
class KanvioRaiseAdapter : public RaiseFramed<KanvioAdapter>
{
    Q_OBJECT

public:
    KanvioRaiseAdapter(float minTemperature, float maxTemperature);
    ~KanvioRaiseAdapter() override;

    bool getPortSettings(PortSettings &settings) override;

    static QByteArray makeKanvioProtocol(quint8 command, const quint8 *data, int length);
    void writeKanvioData(quint8 command, const quint8 *data, int length);

    void zovAppStateChange(quint64 states, quint64 changed) override;
    bool isReversing() const { return m_reversing; }
    AirConditionDlg *airConditionDlg() const { return m_airDialog; }

    // Tests: the wall clock the box's clock is set from (null: the system's).
    static void setTimeSource(QTime (*now)());

signals:
    void recvCanDatas(quint8 cmd, const quint8 *datas, quint8 dataLen);

protected:
    // The acknowledgement, then the ready command (0x81 {0x01}) count times.
    void startHandshake(int readyCount);
    // The local time the box's clock commands carry.
    static QTime currentTime();

    // Hands a frame of `length` data bytes to the table row of its type
    // ({type, minLength, member}); a frame shorter than its row reads is
    // dropped.
    template <typename Adapter, typename Handler, size_t N>
    static void dispatchByType(Adapter *adapter, const QByteArray &frame, int length,
                               const Handler (&handlers)[N])
    {
        if (const Handler *handler = RaiseFrame::ruleFor(frame, length, handlers))
            (adapter->*handler->handler)(frame);
    }

private:
    AirConditionDlg *m_airDialog = nullptr;
    bool m_reversing = false;

    Q_DISABLE_COPY(KanvioRaiseAdapter)
};
