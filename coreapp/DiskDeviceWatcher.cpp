#include "DiskDeviceWatcher.h"

#include <QDebug>

DiskDeviceWatcher::DiskDeviceWatcher(QObject *parent)
    : QObject(parent)
{
}

DiskDeviceWatcher::~DiskDeviceWatcher() = default;

void DiskDeviceWatcher::startWatcher()
{
    qDebug() << "DiskDeviceWatcher::startWatcher";
    m_watching = true;
}
