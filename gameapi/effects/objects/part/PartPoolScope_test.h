#pragma once

// A pool of real effect parts for tests of what makes parts: the parts made
// are the live ones of the pool, in the order they were made. The pool, the
// part module and the timed effects come back as they were when it goes.

#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace partest {

class PartPoolScope {
public:
    explicit PartPoolScope(int32_t count = 256)
        : savedPool_(effectParts), savedModule_(partModule), savedFx_(std::make_unique<TimedFxState>(timedFx))
    {
        memory_.assign(sizeof(EffectPart) * size_t(count) + 16, 0);
        uint8_t* bump = memory_.data();
        effectParts = EffectPartPool{};
        Parts_Init(count, &bump, memory_.data() + memory_.size(), 0);
    }
    ~PartPoolScope()
    {
        Parts_Reset();
        effectParts = savedPool_;
        partModule = savedModule_;
        timedFx = *savedFx_;
    }
    PartPoolScope(const PartPoolScope&) = delete;
    PartPoolScope& operator=(const PartPoolScope&) = delete;

    // The live parts, oldest first (the pool fills from its start after a clear).
    std::vector<const EffectPart*> Made() const
    {
        std::vector<const EffectPart*> out;
        for (int32_t i = 0; i < effectParts.count; ++i)
            if (effectParts.parts[i].flags & PART_STATE_LIVE)
                out.push_back(&effectParts.parts[i]);
        return out;
    }
    size_t Count() const { return Made().size(); }
    // Every part taken away, the pool's ring back at its start.
    void Clear() { Parts_Reset(); }

private:
    std::vector<uint8_t> memory_;
    EffectPartPool savedPool_;
    PartModuleState savedModule_;
    std::unique_ptr<TimedFxState> savedFx_;
};

} // namespace partest
