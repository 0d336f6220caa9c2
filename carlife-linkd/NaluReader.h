#pragma once

#include <cstdint>

// One NAL unit of an H.264 Annex B stream.
struct NALU {
    int startCodeLength = 0;   // 3 or 4
    int length = 0;            // payload bytes
    int capacity = 0;
    int forbiddenBit = 0;      // 0x80 of the first payload byte
    int referenceIdc = 0;      // 0x60
    int unitType = 0;          // 0x1F
    uint8_t *buf = nullptr;
    int offset = 0;
};

// A unit record with room for capacity payload bytes; the process ends with a
// failure status when it cannot be had.
NALU *AllocNALU(int capacity);
void FreeNALU(NALU *unit);

// Reads the unit at the start of data: -1 when data does not begin with a
// start code, else the unit's length including its start code.
int GetAnnexbNALU(const uint8_t *data, int length, NALU *unit);

// True when the first unit after a four-byte start code is an IDR slice.
bool IsKeyFrame(const uint8_t *data, int length);
