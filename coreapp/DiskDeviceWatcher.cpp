#include "DiskDeviceWatcher.h"

#include "ZovHubLogging.h"

#include <QDebug>

DiskDeviceWatcher::DiskDeviceWatcher(QObject *parent)
    : QObject(parent)
{
}

DiskDeviceWatcher::~DiskDeviceWatcher() = default;

void DiskDeviceWatcher::startWatcher()
{
    qCInfo(lcZovHub) << "DiskDeviceWatcher::startWatcher";
    m_watching = true;
}
