#pragma once

// The world text pool the item markers go into, for the life of the object:
// the markers it holds are read back in pool order.

#include "game/hud/WorldText.h"

#include <cstdint>
#include <utility>
#include <vector>

class ItemMarkerPool {
public:
    ItemMarkerPool()
    {
        uint8_t* cursor = buffer_.data();
        uint8_t* end = buffer_.data() + buffer_.size();
        WorldText_AllocPool(&cursor, &end);
    }
    ~ItemMarkerPool()
    {
        gWorldTextPool = savedPool_;
        gWorldTextCursor = savedCursor_;
    }
    ItemMarkerPool(const ItemMarkerPool&) = delete;
    ItemMarkerPool& operator=(const ItemMarkerPool&) = delete;

    struct Marker {
        float x;
        int32_t alpha;
        int32_t kind, layer;
    };
    // The one-frame markers the pool holds, in pool order.
    std::vector<Marker> Markers() const
    {
        std::vector<Marker> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i) {
            const WorldTextEntry& e = gWorldTextPool[i];
            if (e.inUse && (e.flags & kWTOneFrame))
                out.push_back({e.position[0], e.alpha, e.category, e.style});
        }
        return out;
    }
    // Empties the pool, as the next frame does with one-frame text.
    void Clear() { WorldText_Clear(); }

private:
    std::vector<uint8_t> buffer_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* savedPool_ = gWorldTextPool;
    int32_t savedCursor_ = gWorldTextCursor;
};
