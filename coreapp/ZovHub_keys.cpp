#include "ZovHub.h"

#include <QDebug>

void ZovHub::onReadCtrlBtnMaps()
{
    qDebug() << "ZovHub::onReadCtrlBtnMaps";
}

void ZovHub::onReadNavKeyMaps()
{
    qDebug() << "ZovHub::onReadNavKeyMaps";
}

void ZovHub::onReloadPanelKeyMaps()
{
    qDebug() << "ZovHub::onReloadPanelKeyMaps";
}

void ZovHub::onReloadIRKeyMaps()
{
    qDebug() << "ZovHub::onReloadIRKeyMaps";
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
