#include "DiskDeviceWatcher.h"

#include <unistd.h>

// USB touch screen: placeholders until its support lands. They drain what the
// descriptors hold so their notifiers do not fire again at once.

void DiskDeviceWatcher::readDeviceEventNotify()
{
    char buffer[4096];
    while (::read(mInotifyFd, buffer, sizeof buffer) > 0) {
    }
}

void DiskDeviceWatcher::readInputEvent(int fd)
{
    char buffer[4096];
    while (::read(fd, buffer, sizeof buffer) > 0) {
    }
}
