#pragma once

// The reversing-camera driver "/dev/carback". On the unit carback_open is
// open(path, O_RDONLY) and carback_ioctl a plain ioctl on the descriptor; a
// byte read from the descriptor is the new reverse state (1 = in reverse).

#ifdef __cplusplus
extern "C" {
#endif

// The descriptor, or -1 with errno set.
int carback_open(const char *path);
// The driver's answer: 0 on success.
int carback_ioctl(int fd, unsigned long request, void *arg);

#ifdef __cplusplus
}
#endif
