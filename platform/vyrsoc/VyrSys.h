#pragma once

#include <stddef.h>
#include <sys/types.h>

// System calls on the SoC's device nodes. On the unit they are ioctl(2),
// mmap(2) and munmap(2); the stand-in serves the requests the daemon makes
// from plain files under the test root:
//   FBIOGET_VSCREENINFO   the file holds "<width>x<height>" (xres, yres)
//   0x4004B700 (/dev/eap) the file holds a number: the session flag
//   0xC0046B01 allocate   hands out a physical address, above 2 GiB as on the
//                         SoC (0 when scripted to fail)
//   0x40046B02 free       forgets it
// and maps "/dev/mem" to ordinary memory.
extern "C" {
int vyr_ioctl(int fd, unsigned long request, void *arg);
void *vyr_mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset);
int vyr_munmap(void *addr, size_t length);
}
