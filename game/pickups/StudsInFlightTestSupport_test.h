#pragma once

// The stud kinds with every model loaded into the things table of a world
// (the one given, else the one current when it is made: a world of its own,
// made current, when there is none) and a part pool of the test's own, so
// that studs a routine spawns fly out as real stud parts to be read back.
// The current world and the table come back when it goes.

#include "game/pickups/GizmoPickup.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupModelsTestSupport_test.h"
#include "game/pickups/PickupParts.h"
#include "gameapi/effects/objects/part/Parts.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace pickup_test {

class StudsInFlight {
public:
    StudsInFlight()
    {
        if (!gCurrentWorld)
            gCurrentWorld = &world_;
        Start(*gCurrentWorld);
    }
    // For a fixture whose level world is made before it and made current later.
    explicit StudsInFlight(WorldInfo& world) { Start(world); }
    ~StudsInFlight()
    {
        models_.reset();
        gCurrentWorld = savedWorld_;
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
    void Start(WorldInfo& world)
    {
        Pickups_InstallKinds(1);
        models_ = std::make_unique<LoadedModels>(world, false);
        memory_.assign(sizeof(EffectPart) * 192 + 16, 0);
        Clear();
    }

    WorldInfo* savedWorld_ = gCurrentWorld;
    WorldInfo world_;
    std::unique_ptr<LoadedModels> models_;
    EffectPartPool savedPool_ = effectParts;
    PartModuleState savedModule_ = partModule;
    PickupKind* savedKinds_ = gPickupKinds;
    std::vector<uint8_t> memory_;
};

} // namespace pickup_test
