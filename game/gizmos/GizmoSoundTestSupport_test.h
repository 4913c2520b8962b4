#pragma once

// The framework's sound thing for gizmo fixtures, which derive from the gizmo
// fixture and so cannot derive from the sound tests: the engine's sound
// system, a sound thing whose sample table holds resident samples of the
// given names (files in a temporary data root), the game's sound system
// pointing at it and a level container the voices are made in. The voices in
// use show what was played.

#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace gizmo_test {

class SoundRig {
public:
    // Call from the fixture's SetUp (it asserts).
    void Start(std::initializer_list<const char*> names)
    {
        host::sound::SetManualOutput(true);
        RySoundRegistryInit(false);
        RySoundInit(3, 1, 1, 2, 48, 0);
        ASSERT_EQ(rySoundInitialised, 1);
        sound_ = std::make_unique<SoundInterface>();
        SoundInterface_Setup(sound_.get());
        savedSharedHandle_ = gSfxSharedHandle;
        gSfxSharedHandle = 0; // a fresh system counts its voices from one again
        container_ = LevelContainer_Create("Level", nullptr);
        ASSERT_NE(container_, nullptr);
        manager_ = new SoundObjectManager(container_);
        ASSERT_TRUE(LevelContainer_SetManager(container_, kManagerSoundObject, manager_));
        savedContainer_ = gCurrentLevelContainer;
        gCurrentLevelContainer = container_;
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
        std::string tone(2 * 5512, '\0');
        for (size_t i = 0; i < tone.size(); i += 2)
            tone[i + 1] = (i / 2) % 40 < 20 ? char(0x23) : char(0xDC); // a square wave
        std::string config = "BasePath sfx\\\n";
        for (const char* name : names) {
            root_.Write(std::string("sfx/") + name + ".wav", ry::test::Wav(tone));
            config += std::string("Sample name ") + name + " fname " + name + ".wav\n";
        }
        root_.Write("audio/audio.cfg", config);
        SoundInterface_LoadSampleTable(sound_.get());
        for (const char* name : names) {
            const int32_t i = Index(name);
            ASSERT_GE(i, 0) << name;
            const uint32_t h = sound_->samples[i].Handle();
            ASSERT_EQ(RySoundLoadSample(&rySoundSystem, &RySoundNames.records[h], h), 1) << name;
        }
        started_ = true;
    }
    // Call from the fixture's TearDown.
    void Stop()
    {
        if (!started_)
            return;
        started_ = false;
        gSoundSystem = savedSystem_;
        gCurrentLevelContainer = savedContainer_;
        LevelContainer_SetManager(container_, kManagerSoundObject, nullptr);
        delete manager_;
        delete container_;
        sound_.reset();
        gSfxSharedHandle = savedSharedHandle_;
        RySoundVoicesStopAll();
        rySoundVoices.directSound = rySoundSystem.directSound;
        RySoundDestroy(&rySoundSystem);
        RySoundRegistryFree();
    }
    int32_t Index(const char* name) const { return Sfx_FindSampleIndex(sound_.get(), name); }
    // The voices in use playing the named sample.
    int32_t Voices(const char* name) const
    {
        const int32_t sample = Index(name);
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound_->voices)
            n += slot.object && slot.object->sampleAsked == sample;
        return n;
    }

private:
    ry::test::FileLayerRoot root_;
    std::unique_ptr<SoundInterface> sound_;
    LevelContainer* container_ = nullptr;
    LevelContainer* savedContainer_ = nullptr;
    SoundObjectManager* manager_ = nullptr;
    SoundInterface* savedSystem_ = nullptr;
    uint32_t savedSharedHandle_ = 0;
    bool started_ = false;
};

} // namespace gizmo_test
