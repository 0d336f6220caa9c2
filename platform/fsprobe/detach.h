#pragma once

// Stand-in for the filesystem-type probe library: initDetach() once, then
// detach() describes what a device node holds ("FAT (32 bit)", "NTFS",
// "Linux rev 1.0 ext4 filesystem data", "data" ...). This one asks blkid,
// found through PATH. The text stays valid until the next call.

#ifdef __cplusplus
extern "C" {
#endif

void initDetach(void);
const char *detach(const char *node);

#ifdef __cplusplus
}
#endif
