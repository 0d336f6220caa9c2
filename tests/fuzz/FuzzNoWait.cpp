// The chips' and the decoder's settling pauses, free in the targets that
// link this: the stand-ins answer at once, so a pause only slows the
// fuzzer. The program's own usleep comes before the C library's for the
// product code linked into it.
#include <unistd.h>

extern "C" int usleep(useconds_t)
{
    return 0;
}
