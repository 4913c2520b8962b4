#pragma once

// The stud kinds with every model loaded and a part pool of the test's own,
// so that studs a routine spawns fly out as real stud parts to be read back.

#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupParts.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <cstdint>
#include <vector>

namespace pickup_test {

class StudsInFlight {
public:
    StudsInFlight()
    {
        Pickups_InstallKinds(1);
        gPickupHooks = PickupHooks{};
        gPickupHooks.modelHandle = [](int32_t) -> const RyHSpecial* {
            static uint8_t model;
            static RyHSpecial handle{nullptr, reinterpret_cast<RySpecial*>(&model)};
            return &handle;
        };
        memory_.assign(sizeof(EffectPart) * 192 + 16, 0);
        Clear();
    }
    ~StudsInFlight()
    {
        gPickupHooks = savedHooks_;
        effectParts = savedPool_;
        partModule = savedModule_;
        gPickupKinds = savedKinds_;
    }
    void Clear()
    {
        effectParts = EffectPartPool{};
        uint8_t* bump = memory_.data();
        Parts_Init(192, &bump, memory_.data() + memory_.size(), 0);
    }
    // The live stud parts (a heart part is none: its model is no stud kind's).
    std::vector<const EffectPart*> Parts() const
    {
        std::vector<const EffectPart*> out;
        for (int32_t i = 0; i < effectParts.count; ++i) {
            const EffectPart& p = effectParts.parts[i];
            if (!(p.flags & PART_STATE_LIVE))
                continue;
            const int32_t model = Pickups_PartModel(&p);
            for (int32_t kind : kPickupStudKinds)
                if (const PickupKind* k = Pickups_Kind(kind); k && model >= k->modelId && model <= k->modelId + 3)
                    out.push_back(&p);
        }
        return out;
    }
    // The live heart parts.
    int32_t Hearts() const
    {
        const PickupKind* heart = Pickups_Kind(kPickupHeart);
        int32_t n = 0;
        for (int32_t i = 0; heart && i < effectParts.count; ++i) {
            const EffectPart& p = effectParts.parts[i];
            n += (p.flags & PART_STATE_LIVE) && Pickups_PartModel(&p) == heart->modelId;
        }
        return n;
    }
    // Their value together.
    uint64_t Value() const
    {
        uint64_t value = 0;
        for (const EffectPart* p : Parts()) {
            GizmoPickup probe;
            Pickups_KindFromModel(Pickups_PartModel(p), &probe);
            value += uint64_t(Pickups_Kind(probe.kind)->value);
        }
        return value;
    }

private:
    PickupHooks savedHooks_ = gPickupHooks;
    EffectPartPool savedPool_ = effectParts;
    PartModuleState savedModule_ = partModule;
    PickupKind* savedKinds_ = gPickupKinds;
    std::vector<uint8_t> memory_;
};

} // namespace pickup_test
