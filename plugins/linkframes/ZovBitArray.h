#pragma once

#include <QBitArray>

// The bits of one status byte as an 8-bit array: bit i is bit i of the
// value, bit 0 the least significant. Box adapters build one per status byte.
template <typename T>
class ZovBitArray;

template <>
class ZovBitArray<unsigned char> : public QBitArray
{
public:
    explicit ZovBitArray(unsigned char value)
    {
        resize(8);
        for (int i = 0; i < 8; ++i)
            setBit(i, (value >> i) & 1);
    }
};
