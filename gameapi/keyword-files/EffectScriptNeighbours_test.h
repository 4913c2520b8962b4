#pragma once

// What an effect script names, set up in the systems the reader asks:
// particle type 3 "spark" (drawing kind 2, phase times 0.75 s), timed-effect
// part 5 "debris" (phase times 1.25 s) and sample 7 "boom" of the sound
// system. The type table, the timed effects and the sound system come back
// when it goes.

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <cstring>
#include <memory>
#include <vector>

namespace effect_test {

class EffectScriptNeighbours {
public:
    EffectScriptNeighbours()
        : savedTypes_(particleModule.types), savedFx_(std::make_unique<TimedFxState>(timedFx)),
          savedSound_(gSoundSystem), sound_(ry::test::SampleTableOf({"s0", "s1", "s2", "s3", "s4", "s5", "s6", "boom"}))
    {
        const char* names[3] = {"fog", "glow", "spark"};
        for (int i = 0; i < 3; ++i) {
            types_[i] = ParticleType{};
            std::strcpy(types_[i].name, names[i]);
        }
        Spark().kind = 2;
        Spark().burstBase = 0.5f;
        Spark().burstRange = 0.25f;
        particleModule.types = {nullptr, &types_[0], &types_[1], &types_[2]};
        TimedFx_Reset();
        TimedFxDef& debris = timedFx.defs[5];
        std::strcpy(debris.name, "debris");
        debris.objectHandles[0] = TIMED_FX_NULL_OBJECT;
        debris.objectCount = 1;
        debris.onTime = 1.0f;
        debris.offTime = 0.25f;
        ++timedFx.defCount;
        gSoundSystem = sound_.get();
        if (gGameFramework) {
            savedFrameworkSound_ = gGameFramework->soundInterface;
            gGameFramework->soundInterface = nullptr;
        }
    }
    ~EffectScriptNeighbours()
    {
        if (gGameFramework)
            gGameFramework->soundInterface = savedFrameworkSound_;
        gSoundSystem = savedSound_;
        timedFx = *savedFx_;
        particleModule.types = savedTypes_;
    }
    EffectScriptNeighbours(const EffectScriptNeighbours&) = delete;
    EffectScriptNeighbours& operator=(const EffectScriptNeighbours&) = delete;

    ParticleType& Spark() { return types_[2]; }

private:
    ParticleType types_[3] = {};
    std::vector<const ParticleType*> savedTypes_;
    std::unique_ptr<TimedFxState> savedFx_;
    SoundInterface* savedSound_ = nullptr;
    SoundInterface* savedFrameworkSound_ = nullptr;
    std::unique_ptr<SoundInterface> sound_;
};

} // namespace effect_test
