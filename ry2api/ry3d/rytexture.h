#pragma once

// Texture records and the texture calls the engine's start-up makes. The
// texture system builds the records; start-up only sizes its tables.

#include <cstdint>

struct RyTexResizeRequest;
struct RyTexHardware;

struct RyTexture {
    RyTexture* next;              // free-list link while the record is free
    uint32_t flags;
    uint32_t usage;
    int32_t id;                   // index in the handle table
    uint32_t format;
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
    uint16_t requestedLevels;
    uint32_t hardwareSerial;      // the hardware record's serial + 1
    RyTexHardware* hardwareRecord;
};

// A texture of the format type and size, taken from the free list; null on failure.
RyTexture* RyTexCreate(uint32_t formatType, uint32_t width, uint32_t height, uint32_t levels, uint32_t flags,
                       uint32_t usage);
// Clears the record's handle slot, zeroes it and returns it to the free list.
void RyTexDestroy(RyTexture* texture);
