#include "ZovHub.h"

#include "MediaDatabase.h"
#include "ZovHubLogging.h"

#include <QDebug>

// Opens (creating or replacing a damaged file where needed) the database of
// each media kind once at start-up.
void ZovHub::checkMediaDatabases()
{
    for (MediaFileType type : { MEDIA_FILE_MUSIC, MEDIA_FILE_VIDEO, MEDIA_FILE_IMAGE }) {
        MediaDatabase database(type, MediaDatabase::DB_WRITE);
        database.getMediaFileType();
    }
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
