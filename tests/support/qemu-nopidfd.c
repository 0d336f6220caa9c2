// Preloaded into the programs a cross build's tests run under qemu-user.
// qemu 7.2 refuses clone(CLONE_PIDFD) with EINVAL, yet passes waitid(P_PIDFD)
// on to the kernel, which knows it; Qt 5.15 then takes pidfd support as there
// and a failed clone for a child with pid -1 (QProcess::kill() would signal
// every process). Answering waitid(P_PIDFD) with ENOSYS sends Qt down its
// plain fork path, as on a kernel without pidfds.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdarg.h>
#include <stdlib.h>
#include <sys/syscall.h>

#define ZOV_P_PIDFD 3

long syscall(long number, ...)
{
    static long (*next)(long, ...);
    long a[6];
    va_list ap;
    va_start(ap, number);
    for (int i = 0; i < 6; ++i)
        a[i] = va_arg(ap, long);
    va_end(ap);
    if (number == SYS_waitid && a[0] == ZOV_P_PIDFD) {
        errno = ENOSYS;
        return -1;
    }
    if (!next)
        next = (long (*)(long, ...))dlsym(RTLD_NEXT, "syscall");
    return next(number, a[0], a[1], a[2], a[3], a[4], a[5]);
}

// The host's programs the test starts must not inherit an armhf preload; the
// project's own get it again through the emulator prefix.
__attribute__((constructor)) static void dropPreload(void)
{
    unsetenv("LD_PRELOAD");
}
