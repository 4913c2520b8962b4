#pragma once

// The real particle system for tests of what a vehicle emits: one plain
// particle type per vehicle effect name, the manager's effect table pointing
// at them, and what was started or emitted read back from the system.

#include "game/vehicles/VehicleManager.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vehicletest {

// A one-shot emitter a vehicle started: its effect number (the base type of
// a scaled copy), the scale its type was made at, its bursts and height.
struct StartedEmitter {
    int32_t effect = -1;
    float scale = 1.0f;
    int32_t lives = 0;
    float y = 0.0f;
};

class VehicleParticles {
public:
    // Loads the types and points every entry of the manager's effect table
    // at its own type.
    void Load(VehicleManager* manager)
    {
        std::vector<std::string> names;
        for (int32_t n = 0; n < VEHICLE_EFFECT_NAMES; ++n) {
            char name[16];
            std::snprintf(name, sizeof name, "VFX_%02d", n);
            names.push_back(name);
        }
        ASSERT_GE(ptltest::LoadPlainTypes(root_.root(), "stuff\\vehicle.ptl", names), 0);
        for (int32_t n = 0; n < VEHICLE_EFFECT_NAMES; ++n) {
            types_[n] = Particles_FindType(names[size_t(n)].c_str());
            ASSERT_GT(types_[n], 0) << names[size_t(n)];
            manager->effectIds[n] = uint32_t(types_[n]);
        }
    }
    // The effect a type stands for (a scaled copy's base), -1 none.
    int32_t EffectOf(int32_t type) const
    {
        const ParticleType* t = Particles_TypeAt(type);
        if (t && t->scale != 1.0f && t->baseType > 0)
            type = t->baseType;
        for (int32_t n = 0; n < VEHICLE_EFFECT_NAMES; ++n)
            if (types_[n] == type)
                return n;
        return -1;
    }
    // The emitters started since the last look (Clear) and still in use, in
    // pool order: the order they were started in, as nothing steps the
    // system and frees one.
    std::vector<StartedEmitter> Started() const
    {
        std::vector<StartedEmitter> out;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i) {
            const ParticleEmitter* e = Particles_EmitterAt(i);
            if (!e || !e->inUse || IsBurst(i) || (size_t(i) < seen_.size() && seen_[size_t(i)]))
                continue;
            const ParticleType* t = Particles_TypeAt(e->type);
            out.push_back({EffectOf(e->type), t ? t->scale : 0.0f, e->lives, e->position[1]});
        }
        return out;
    }
    int Started(int32_t effect) const
    {
        int n = 0;
        for (const StartedEmitter& s : Started())
            n += s.effect == effect;
        return n;
    }
    // The particles emitted in bursts of the effect (its scaled copies too)
    // since the last look.
    int32_t Emitted(int32_t effect) const { return Burst(effect, 0.0f) - emittedBefore_[effect]; }
    // Those of its type made at the scale, counted from the start.
    int32_t EmittedAtScale(int32_t effect, float scale) const { return Burst(effect, scale); }
    // Starts a new look: what was started or emitted so far is left out.
    void Clear()
    {
        seen_.assign(size_t(particleModule.emitterCount), false);
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i))
                seen_[size_t(i)] = e->inUse != 0;
        for (int32_t n = 0; n < VEHICLE_EFFECT_NAMES; ++n)
            emittedBefore_[n] = Burst(n, 0.0f);
    }

private:
    // Scale 0: every scale.
    int32_t Burst(int32_t effect, float scale) const
    {
        int32_t n = 0;
        for (int32_t type = 1; type < PARTICLE_TYPE_SLOTS; ++type) {
            const ParticleType* t = Particles_TypeAt(type);
            if (!t || EffectOf(type) != effect || (scale != 0.0f && t->scale != scale))
                continue;
            for (int16_t burst : t->burstEmitters)
                if (const ParticleEmitter* e = burst >= 0 ? Particles_EmitterAt(burst) : nullptr)
                    n += e->capacity;
        }
        return n;
    }
    bool IsBurst(int32_t emitter) const
    {
        for (int32_t type = 1; type < PARTICLE_TYPE_SLOTS; ++type)
            if (const ParticleType* t = Particles_TypeAt(type))
                for (int16_t burst : t->burstEmitters)
                    if (burst == emitter)
                        return true;
        return false;
    }

    ed::test::DataRoot root_;
    ParticleSystemScope particles_;
    int32_t types_[VEHICLE_EFFECT_NAMES] = {};
    std::vector<bool> seen_;
    int32_t emittedBefore_[VEHICLE_EFFECT_NAMES] = {};
};

} // namespace vehicletest
