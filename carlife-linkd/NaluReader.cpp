/*
 * Cuts an H.264 Annex B byte stream into units, one per GetAnnexbNALU call: the payload goes into
 * a NALU from AllocNALU, and the returned offset is where the next start code begins or the data
 * ends. A caller steps through a buffer by adding that offset and calling again.
 */
#include "NaluReader.h"

#include <QDebug>

#include <cstdio>
#include <cstdlib>
#include <cstring>

NALU *AllocNALU(int capacity)
{
    NALU *unit = static_cast<NALU *>(std::calloc(1, sizeof(NALU)));
    if (!unit) {
        std::printf("AllocNALU: n");
        std::exit(EXIT_FAILURE);
    }
    unit->capacity = capacity;
    unit->buf = static_cast<uint8_t *>(std::calloc(size_t(capacity), 1));
    if (!unit->buf) {
        std::free(unit);
        std::printf("AllocNALU: n->buf");
        std::exit(EXIT_FAILURE);
    }
    return unit;
}

void FreeNALU(NALU *unit)
{
    if (!unit)
        return;
    std::free(unit->buf);
    std::free(unit);
}

static int startCodeAt(const uint8_t *data, int length, int pos)
{
    if (pos + 3 <= length && data[pos] == 0 && data[pos + 1] == 0 && data[pos + 2] == 1)
        return 3;
    if (pos + 4 <= length && data[pos] == 0 && data[pos + 1] == 0 && data[pos + 2] == 0 && data[pos + 3] == 1)
        return 4;
    return 0;
}

int GetAnnexbNALU(const uint8_t *data, int length, NALU *unit)
{
    const int start = startCodeAt(data, length, 0);
    if (start == 0)
        return -1;
    int end = start;
    // For 00 00 00 01 65 88 00 00 01, start is 4 and end stops at 6, so the payload is 65 88 and
    // its type 0x65 & 0x1f = 5.
    while (end < length && startCodeAt(data, length, end) == 0)
        ++end;
    const int payload = end - start;
    unit->startCodeLength = start;
    // A payload beyond the capacity is cut, yet the returned offset still covers the whole unit.
    unit->length = payload < unit->capacity ? payload : unit->capacity;
    std::memcpy(unit->buf, data + start, size_t(unit->length));
    if (unit->length > 0) {
        unit->forbiddenBit = unit->buf[0] & 0x80;
        unit->referenceIdc = unit->buf[0] & 0x60;
        unit->unitType = unit->buf[0] & 0x1f;
    }
    return end;
}

bool IsKeyFrame(const uint8_t *data, int length)
{
    return length > 4 && (data[4] & 0x1f) == 5;
}
