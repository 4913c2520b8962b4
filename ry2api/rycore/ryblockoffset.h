#pragma once

// The one way to follow a 32-bit offset inside a loaded block. A loaded block
// is its bytes and size; an offset counts from the block's first byte, 0 meaning
// none. Loaders check every offset against the block once, at load; following
// one checks again that the bytes wanted lie inside the block.

#include <cstdint>
#include <cstring>

struct RyLoadedBlock {
    uint8_t* data = nullptr;
    uint32_t size = 0;

    // [offset, offset + length) lies inside the block.
    bool Has(uint64_t offset, uint64_t length) const { return offset <= size && length <= size - offset; }

    // Little-endian loads and stores; outside the block a load gives 0 and a
    // store does nothing (loaders have refused such offsets already).
    uint8_t U8(uint64_t offset) const { return Has(offset, 1) ? data[offset] : 0; }
    uint16_t U16(uint64_t offset) const
    {
        return Has(offset, 2) ? static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8)) : 0;
    }
    uint32_t U32(uint64_t offset) const
    {
        if (!Has(offset, 4)) return 0;
        return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
               (static_cast<uint32_t>(data[offset + 2]) << 16) | (static_cast<uint32_t>(data[offset + 3]) << 24);
    }
    float F32(uint64_t offset) const
    {
        uint32_t bits = U32(offset);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    void SetU8(uint64_t offset, uint8_t v) const
    {
        if (Has(offset, 1)) data[offset] = v;
    }
    void SetU16(uint64_t offset, uint16_t v) const
    {
        if (!Has(offset, 2)) return;
        data[offset] = static_cast<uint8_t>(v);
        data[offset + 1] = static_cast<uint8_t>(v >> 8);
    }
    void SetU32(uint64_t offset, uint32_t v) const
    {
        if (!Has(offset, 4)) return;
        for (int i = 0; i < 4; ++i) data[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    // Byte-reverses a 16- or 32-bit field in place.
    void Swap16(uint64_t offset) const { SetU16(offset, __builtin_bswap16(U16(offset))); }
    void Swap32(uint64_t offset) const { SetU32(offset, __builtin_bswap32(U32(offset))); }
};

class RyBlockOffset {
public:
    constexpr RyBlockOffset() = default;
    constexpr explicit RyBlockOffset(uint32_t value) : m_value(value) {}

    // The offset stored in the 32-bit field at `field`.
    static RyBlockOffset At(const RyLoadedBlock& block, uint64_t field) { return RyBlockOffset(block.U32(field)); }

    constexpr uint32_t Value() const { return m_value; }
    constexpr bool IsNull() const { return m_value == 0; }

    // The offset is none, or `length` bytes from it lie inside the block.
    bool IsValid(const RyLoadedBlock& block, uint32_t length) const
    {
        return m_value == 0 || block.Has(m_value, length);
    }

    // The bytes at the offset when `length` of them lie inside the block; null
    // for none or outside.
    uint8_t* Follow(const RyLoadedBlock& block, uint32_t length) const
    {
        return m_value != 0 && block.Has(m_value, length) ? block.data + m_value : nullptr;
    }

private:
    uint32_t m_value = 0;
};
