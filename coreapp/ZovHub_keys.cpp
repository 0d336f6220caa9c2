#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

void ZovHub::onReadCtrlBtnMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReadCtrlBtnMaps";
}

void ZovHub::onReadNavKeyMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReadNavKeyMaps";
}

void ZovHub::onReloadPanelKeyMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReloadPanelKeyMaps";
}

void ZovHub::onReloadIRKeyMaps()
{
    qCInfo(lcZovHub) << "ZovHub::onReloadIRKeyMaps";
}

void ZovHub::beep_zov()
{
}

void ZovHub::onRecvMessage(const QByteArray &recvlBytes)
{
    Q_UNUSED(recvlBytes)
}

bool ZovHub::registerZovKeyFilterForSWC(ZovKeyFilter *filter)
{
    if (!filter || m_swcKeyFilters.contains(filter))
        return false;
    m_swcKeyFilters.append(filter);
    return true;
}

bool ZovHub::unRegisterZovKeyFilterForSWC(ZovKeyFilter *filter)
{
    return m_swcKeyFilters.removeAll(filter) > 0;
}

bool ZovHub::registerZovKeyFilterForPanel(ZovKeyFilter *filter)
{
    if (!filter || m_panelKeyFilters.contains(filter))
        return false;
    m_panelKeyFilters.append(filter);
    return true;
}

bool ZovHub::unRegisterZovKeyFilterForPanel(ZovKeyFilter *filter)
{
    return m_panelKeyFilters.removeAll(filter) > 0;
}
