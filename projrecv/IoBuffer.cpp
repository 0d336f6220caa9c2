/*
 * Swaps a buffer's block for a new one, non-null even for zero bytes.
 */
#include "IoBuffer.h"

void IoBuffer::resize(size_t n)
{
    m_data.reset(new uint8_t[n > 0 ? n : 1]);
    m_size = n;
}
