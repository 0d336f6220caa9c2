#pragma once

// Hardware H.264 decoder library of the SoC.
struct MFCInputDesc {
    void *virtualAddress;        // process address of the contiguous input buffer
    unsigned long physAddress;   // its physical address
    unsigned int length;         // bytes to decode
};

struct MFCFrameEntry {           // 20 bytes on the unit
    int index;
    unsigned int physAddress;    // luma plane; chroma follows the aligned picture
    int reserved[3];
};

struct MFCOutput {
    int frameCount;
    int reserved;
    MFCFrameEntry frames[4];
};

extern "C" {
int MFCLock(void);
int MFCUnlock(void);
// first: 1 for a stream start (head in front), 0 otherwise; mode passed unchanged.
int MFCDecode(MFCInputDesc *input, MFCOutput *output, int first, int mode);
int MFCRelease(int mode);
}
