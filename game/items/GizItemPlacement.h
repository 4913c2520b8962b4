#pragma once

#include <cstdint>

class EdStream;

// Which item of which level: persistent bit, level index (511 none), ordinal.
// Moved through edit streams by its own Serialise; a plain value with no
// record base, as gizmo records hold and copy it.
class GizItemPlacement {
public:
    static constexpr uint32_t kNoLevel = 511;
    void Serialise(EdStream* stream);
    // The serialised word: bit 17 persistent, bits 8-16 level, bits 0-7 ordinal.
    uint32_t Pack() const;
    void Unpack(uint32_t v);
    bool SameItem(const GizItemPlacement& o) const
    {
        return persistent && o.persistent && level == o.level && ordinal == o.ordinal;
    }

    uint8_t persistent = 0;
    uint16_t level = 0;
    uint8_t ordinal = 0;
};
