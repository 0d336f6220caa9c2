#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// An owned, writable block of bytes, released with the buffer.
class IoBuffer
{
public:
    IoBuffer() = default;

    // Replaces the block with one of exactly n bytes (contents undefined).
    void resize(size_t n);
    uint8_t *raw() { return m_data.get(); }
    size_t size() const { return m_size; }

private:
    IoBuffer(const IoBuffer &) = delete;
    IoBuffer &operator=(const IoBuffer &) = delete;

    std::unique_ptr<uint8_t[]> m_data;
    size_t m_size = 0;
};
