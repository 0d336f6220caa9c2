#pragma once

#include <QObject>
#include <QString>

namespace WIFIManagerScript {
void setState(unsigned state);
}

// The Wi-Fi manager: joins the WLAN given by SSID and pass phrase as a client
// and reports its state. States: 0 stopped, 1 starting, 2 connecting,
// 3 failed, 4 connected (an address is known).
class WIFIManager : public QObject
{
    Q_OBJECT

public:
    explicit WIFIManager(QObject *parent = nullptr);
    ~WIFIManager() override;

    bool isStarted() const;
    unsigned state() const;
    // 0 when the request was taken; the state follows by networkStateChange.
    int startNetWork(const QString &ssid, const QString &passPhrase, const QString &extra);
    int resetNetWorkConfig(const QString &ssid, const QString &passPhrase, const QString &extra);
    int stopNetWork();
    // The address and net mask while connected; -1 and empty texts otherwise.
    int getNetIPAddress(QString &address, QString &netMask) const;

signals:
    void networkStateChange(unsigned state);

private:
    friend void WIFIManagerScript::setState(unsigned state);

    void setState(unsigned state);
    void connectLater();

    bool m_started = false;
    unsigned m_state = 0;
    unsigned m_generation = 0;
    QString m_ssid;
    QString m_passPhrase;

    Q_DISABLE_COPY(WIFIManager)
};
