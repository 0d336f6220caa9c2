#include "ZovHub.h"

#include <QDebug>

void ZovHub::checkMediaDatabases()
{
    qDebug() << "ZovHub::checkMediaDatabases";
}

void ZovHub::onDiskDeviceStatusChange(int diskType, int diskStatus)
{
    qDebug() << "ZovHub::onDiskDeviceStatusChange" << diskType << diskStatus;
}

void ZovHub::onMediaFileChange(DiskDeviceType device, DiskDeviceStatus status)
{
    qDebug() << "ZovHub::onMediaFileChange" << device << status;
}

void ZovHub::onScannerDiskDeviceStatusChange(int device, int status)
{
    qDebug() << "ZovHub::onScannerDiskDeviceStatusChange" << device << status;
}

void ZovHub::onScannerThreadMeoth()
{
}

void ZovHub::onScannerFinished()
{
}

void ZovHub::onAutoCopyConfigsTimer()
{
}
