#pragma once

// Texture records, the texture table and the shared hardware textures behind
// the records. A texture's handle is its slot in the handle table plus 1; 0
// means no texture.

#include <cstdint>
#include <cstring>

struct RyTexResizeRequest;
struct RyTexHardware;

struct RyTexture {
    RyTexture* next;              // free-list link while the record is free
    uint32_t flags;
    uint32_t usage;
    int32_t id;                   // the handle: slot in the handle table + 1, 0 for none
    uint32_t format;              // texture type 1..115
    uint16_t width;
    uint16_t height;
    uint8_t levels;
    uint8_t level;                // level byte of a resized texture
    uint8_t kept;                 // kept across a device reset
    uint8_t spare;
    uint32_t hardware[2];         // two words of the hardware record
    RyTexResizeRequest* pendingRequest;
    void* surface;                // the device texture
    // The hardware side (flags bit 3: cube map, bit 7: volume; usage bit 0:
    // render target, bit 11: system-memory read-back surface).
    int32_t depth;
    uint16_t requestedLevels;     // levels as created
    uint32_t hardwareSerial;      // the hardware record's serial + 1
    RyTexHardware* hardwareRecord;
    uint8_t identity[16];         // content identity; all zero: none, never shared
    uint32_t created;             // 1 once made by RyTexCreate
    uint32_t descVersion;         // 6 for records made by RyTexCreate
};

// Record flag bits (bit 3 cube and bit 7 volume are in PC/rytex_pc.h).
constexpr uint32_t RY_TEX_FLAG_LEVELS_LOCKED = 1u << 6;
constexpr uint32_t RY_TEX_FLAG_SHARED_SCENE = 1u << 8;
constexpr uint32_t RY_TEX_FLAG_LEVEL_MARK = 1u << 9;
// State bits of a hardware texture's kind byte.
constexpr uint8_t RY_TEXHW_SHARED_BY_SMALLER = 1u << 2;
constexpr uint8_t RY_TEXHW_PENDING = 1u << 3;

// A texture record of the type, size and level count. Records with the same
// non-zero identity, type and cube flag share one hardware texture when they
// have the same size and levels, or when the earlier one is a power-of-two
// larger copy of the same aspect. reuse: a live record to fill again (not
// cleared). Null when the arguments are rejected (type outside 1..115, a
// width or height of 0, negative depth or levels) or a pool is empty. A
// record whose device texture could not be made is still returned; with every
// handle slot taken it is returned with handle 0.
RyTexture* RyTexCreate(int32_t type, int32_t width, int32_t height, int32_t depth, int32_t levels, bool cube,
                       bool volume, uint32_t usage, const uint8_t* identity, RyTexture* reuse);
// The short form of the render core and the texture files: flags bit 3 cube,
// bit 7 volume; no identity.
inline RyTexture* RyTexCreate(uint32_t formatType, uint32_t width, uint32_t height, uint32_t levels, uint32_t flags,
                              uint32_t usage)
{
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || levels > 0x7FFFFFFFu || formatType > 0x7FFFFFFFu)
        return nullptr;
    return RyTexCreate(int32_t(formatType), int32_t(width), int32_t(height), 0, int32_t(levels),
                       (flags & (1u << 3)) != 0, (flags & (1u << 7)) != 0, usage, nullptr, nullptr);
}
// Clears the record's handle slot, zeroes it, returns it to the free list and
// drops its reference to its hardware texture. Null and free records are ignored.
void RyTexDestroy(RyTexture* texture);
// Drops one reference; the last one releases the device objects and returns
// the hardware texture to its pool.
void RyTexHardwareRelease(RyTexHardware* hardware);

// The live record of a handle; null for 0, a handle past the table or a free slot.
RyTexture* RyTexFromHandle(int32_t handle);

// The level-mark switch copied into bit 9 of every new record; returns the previous value.
uint8_t RyTexSetLevelMark(uint8_t value);

// Hardware textures that a smaller record still uses after a larger one went.
struct RyTexPendingList {
    RyTexHardware* head;
    RyTexHardware* tail;
    uint32_t count;
};
extern RyTexPendingList ryTexPendingReductions;
// Takes every entry off the pending list. Rebuilding a hardware texture at the
// size of its largest remaining user does nothing on this platform.
void RyTexReducePass();
