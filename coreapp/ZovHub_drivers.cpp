#include "ZovHub.h"

#include <QDebug>

void ZovHub::loadDriver()
{
    m_diskDeviceWatcher.startWatcher();
    qDebug() << "ZovHub::loadDriver";
}

void ZovHub::onLoadDriverFinished()
{
    qDebug() << "ZovHub::onLoadDriverFinished";
}

void ZovHub::onWLANStateChange(uint state)
{
    qDebug() << "ZovHub::onWLANStateChange" << state;
}
