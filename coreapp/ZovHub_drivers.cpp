#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

namespace {
int s_apStopMs = 2000;
int s_apRestartMs = 1000;
} // namespace

void ZovHub::setAccessPointRestartDelays(int stopMs, int restartMs)
{
    s_apStopMs = stopMs;
    s_apRestartMs = restartMs;
}

int ZovHub::accessPointRestartDelay()
{
    return s_apRestartMs;
}

void ZovHub::loadDriver()
{
    m_diskDeviceWatcher.startWatcher();
    qCInfo(lcZovHub) << "ZovHub::loadDriver";
}

void ZovHub::enableHostApd(int enable, int delayMs)
{
    qCInfo(lcZovHub) << "ZovHub::enableHostApd" << enable << delayMs;
    if (enable == 1) {
        if (m_apTimerId != 0)
            killTimer(m_apTimerId);
        m_apTimerId = startTimer(s_apStopMs);
    }
}

void ZovHub::onLoadDriverFinished()
{
    qCInfo(lcZovHub) << "ZovHub::onLoadDriverFinished";
}

void ZovHub::onWLANStateChange(uint state)
{
    qCInfo(lcZovHub) << "ZovHub::onWLANStateChange" << state;
}

void ZovHub::enableWLAN(bool enable)
{
    qCInfo(lcZovHub) << "ZovHub::enableWLAN" << enable;
}

void ZovHub::refresh_wpa_supplicatn_config_use_btconnect()
{
    qCInfo(lcZovHub) << "ZovHub::refresh_wpa_supplicatn_config_use_btconnect";
}
