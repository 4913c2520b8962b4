#pragma once

// A slot of the game's effect table naming a real particle type, for tests
// built on another fixture: the particle system started, one type loaded from
// a file of the test's own (below the test's data root, or one of its own),
// and the slot pointing at it; the emitters of the type show where the
// slot's effects started. A level counts as loaded while it lives, when none
// is. Everything it changes comes back when it goes.

#include "game/levels/EffectSlots.h"
#include "game/levels/GameWorld.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace game::test {

class EffectSlotScope {
public:
    explicit EffectSlotScope(int32_t slot) : slot_(slot), kept_(gEffectSlots[slot]), keptWorld_(gCurrentWorld)
    {
        if (!ry::test::TestFileRoot())
            ownRoot_ = std::make_unique<ry::test::FileLayerRoot>();
        particles_ = std::make_unique<ParticleSystemScope>();
        if (!gCurrentWorld)
            gCurrentWorld = &StandInWorld(); // effects start only in a loaded level
        ptltest::TypeFields t;
        t.name = "SlotEffect";
        t.off = 0.0f;
        t.rateDivisor = 1.0f;
        const ptltest::PtlBytes file = ptltest::File(51, {t});
        ry::test::TestFileRoot()->Write("stuff/sloteffect.ptl", std::string(file.b.begin(), file.b.end()));
        if (Particles_LoadTypeFile("stuff\\sloteffect.ptl", 2, nullptr) >= 0)
            type_ = Particles_FindType("SlotEffect");
        gEffectSlots[slot] = EffectRef{uint16_t(type_ < 0 ? kEffectNone : type_), 0};
    }
    ~EffectSlotScope()
    {
        gEffectSlots[slot_] = kept_;
        gCurrentWorld = keptWorld_;
        particles_.reset();
    }
    EffectSlotScope(const EffectSlotScope&) = delete;
    EffectSlotScope& operator=(const EffectSlotScope&) = delete;

    bool ok() const { return type_ > 0; }
    // Where the slot's effects in use stand.
    std::vector<std::array<float, 3>> Started() const
    {
        std::vector<std::array<float, 3>> out;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type_)
                out.push_back({e->position[0], e->position[1], e->position[2]});
        return out;
    }

private:
    // Lives on: a fixture that kept the world pointer while the scope was alive may put it back.
    static WorldInfo& StandInWorld()
    {
        static WorldInfo world;
        return world;
    }

    int32_t slot_;
    EffectRef kept_;
    WorldInfo* keptWorld_;
    std::unique_ptr<ry::test::FileLayerRoot> ownRoot_;
    std::unique_ptr<ParticleSystemScope> particles_;
    int32_t type_ = -1;
};

} // namespace game::test
