#include "ZovHub.h"

#include "ZovHubLogging.h"

#include <QDebug>

void ZovHub::checkMediaDatabases()
{
    qCInfo(lcZovHub) << "ZovHub::checkMediaDatabases";
}

void ZovHub::onDiskDeviceStatusChange(int diskType, int diskStatus)
{
    qCInfo(lcZovHub) << "ZovHub::onDiskDeviceStatusChange" << diskType << diskStatus;
}

void ZovHub::onMediaFileChange(DiskDeviceType device, DiskDeviceStatus status)
{
    qCInfo(lcZovHub) << "ZovHub::onMediaFileChange" << device << status;
}

void ZovHub::onScannerDiskDeviceStatusChange(int device, int status)
{
    qCInfo(lcZovHub) << "ZovHub::onScannerDiskDeviceStatusChange" << device << status;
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
