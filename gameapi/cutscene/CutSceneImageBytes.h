#pragma once

// A ".cu2" image as it is written: the header's bytes zeroed, then tables
// appended at 4-byte boundaries, values stored little-endian at their
// offsets through the engine's block stores.

#include "gameapi/cutscene/CutScenePlayer.h"
#include "ry2api/rycore/ryblockoffset.h"

#include <cstring>
#include <string>
#include <vector>

struct CutSceneImageBytes {
    void U8(uint32_t at, uint8_t v) { Block().SetU8(at, v); }
    void U16(uint32_t at, uint16_t v) { Block().SetU16(at, v); }
    void U32(uint32_t at, uint32_t v) { Block().SetU32(at, v); }
    void F32(uint32_t at, float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        U32(at, v);
    }
    // Room for n bytes at the next 4-byte boundary, zeroed.
    uint32_t Add(size_t n)
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        const uint32_t at = uint32_t(bytes.size());
        bytes.resize(bytes.size() + n, 0);
        return at;
    }
    // A string with its terminator, where Add puts it.
    uint32_t Name(const std::string& s)
    {
        const uint32_t at = Add(s.size() + 1);
        std::memcpy(&bytes[at], s.c_str(), s.size() + 1);
        return at;
    }
    std::string Text() const { return std::string(bytes.begin(), bytes.end()); }

    std::vector<uint8_t> bytes = std::vector<uint8_t>(CU2_HEADER_BYTES, 0);

private:
    RyLoadedBlock Block() { return {bytes.data(), uint32_t(bytes.size())}; }
};
