#pragma once

// The real neighbours an action's effects land in, for tests that look at
// what was played or shown: the framework's sound thing over the engine's
// sound emulation (its voices name the samples started) and a particle system
// with particle types loaded from a file of the test's own (its emitters show
// where effects started).

#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace actiontest {

class ActionNeighboursTest : public ry::test::SoundLevelTest {
protected:
    void SetUp() override
    {
        SoundLevelTest::SetUp();
        savedWorld_ = gCurrentWorld;
    }
    void TearDown() override
    {
        particles_.reset();
        gCurrentWorld = savedWorld_;
        GameSfx_InitTable();
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
        SoundLevelTest::TearDown();
    }
    // The sample table: resident samples of the given names (once a test).
    void UseSamples(std::initializer_list<const char*> names)
    {
        std::string tone(2 * 5512, '\0');
        for (size_t i = 0; i < tone.size(); i += 2)
            tone[i + 1] = (i / 2) % 40 < 20 ? char(0x23) : char(0xDC); // a square wave
        std::string config = "BasePath sfx\\\n";
        for (const char* name : names) {
            root_.Write(std::string("sfx/") + name + ".wav", ry::test::Wav(tone));
            config += std::string("Sample name ") + name + " fname " + name + ".wav\n";
        }
        Load(config);
        for (const char* name : names)
            ASSERT_TRUE(MakeResident(name)) << name;
    }
    // The names of the samples the voices in use were started with.
    std::vector<std::string> Started() const
    {
        std::vector<std::string> out;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object && slot.object->sampleAsked >= 0 && slot.object->sampleAsked < sound_->sampleCount)
                out.push_back(sound_->samples[slot.object->sampleAsked].name);
        return out;
    }
    // Loads particle types of the given names; their indices in that order.
    std::vector<int32_t> UseParticleTypes(std::initializer_list<const char*> names)
    {
        particles_ = std::make_unique<ParticleSystemScope>();
        if (!gCurrentWorld)
            gCurrentWorld = &world_; // effects start only in a loaded level
        std::vector<int32_t> out;
        EXPECT_GE(ptltest::LoadPlainTypes(root_.root(), "stuff\\actions.ptl", {names.begin(), names.end()}), 0);
        for (const char* name : names)
            out.push_back(Particles_FindType(name));
        return out;
    }
    // Where the emitters of a particle type in use stand.
    static std::vector<std::array<float, 3>> EmittersOf(int32_t type) { return PointsOf(type, &ParticleEmitter::position); }
    // Where the bursts of a particle type's emitters in use started.
    static std::vector<std::array<float, 3>> BurstsOf(int32_t type) { return PointsOf(type, &ParticleEmitter::spawnOrigin); }
    static std::vector<std::array<float, 3>> PointsOf(int32_t type, float (ParticleEmitter::*point)[3])
    {
        std::vector<std::array<float, 3>> out;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type)
                out.push_back({(e->*point)[0], (e->*point)[1], (e->*point)[2]});
        return out;
    }

private:
    WorldInfo world_;
    WorldInfo* savedWorld_ = nullptr;
    std::unique_ptr<ParticleSystemScope> particles_;
};

} // namespace actiontest
