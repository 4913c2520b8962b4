#pragma once

// The game's sounds on the framework's real sound thing, for tests built on
// another fixture: each game sound id given plays a resident sample of its
// own ("sfx<id>") over the engine's sound emulation, and the voices started
// tell which ids were played. Its files go below the test's data root (one of
// its own when the test has none). Everything it changes comes back when it
// goes.

#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::test {

class GameSounds {
public:
    explicit GameSounds(std::initializer_list<int32_t> ids)
    {
        host::sound::SetManualOutput(true);
        RySoundRegistryInit(false);
        RySoundInit(3, 1, 1, 2, 48, 0);
        sound_ = std::make_unique<SoundInterface>();
        SoundInterface_Setup(sound_.get());
        // A fresh system counts its voices from one again.
        savedHandle_ = gSfxSharedHandle;
        gSfxSharedHandle = 0;
        if (!ry::test::TestFileRoot())
            ownRoot_ = std::make_unique<ry::test::FileLayerRoot>();
        const ry::test::FileLayerRoot& root = *ry::test::TestFileRoot();
        // Sample 0 is no id's: a sound slot left at 0 is not taken for one.
        std::string config = "BasePath sfx\\\nSample name sfxnone fname sfxnone.wav\n";
        for (int32_t id : ids) {
            const std::string name = Name(id);
            root.Write("sfx/" + name + ".wav", ry::test::Wav(Tone()));
            config += "Sample name " + name + " fname " + name + ".wav\n";
        }
        root.Write("audio/audio.cfg", config);
        SoundInterface_LoadSampleTable(sound_.get());
        for (int32_t id : ids) {
            const int32_t sample = Sfx_FindSampleIndex(sound_.get(), Name(id).c_str());
            const uint32_t h = sound_->samples[sample].Handle();
            resident_ = resident_ && RySoundLoadSample(&rySoundSystem, &RySoundNames.records[h], h) == 1;
            kept_.emplace(id, gGameSfx.samples[id]);
            gGameSfx.samples[id] = int16_t(sample);
            ids_[sample] = id;
        }
        container_ = LevelContainer_Create("Level", nullptr);
        manager_ = new SoundObjectManager(container_);
        LevelContainer_SetManager(container_, kManagerSoundObject, manager_);
        savedContainer_ = gCurrentLevelContainer;
        gCurrentLevelContainer = container_;
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
    }
    ~GameSounds()
    {
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
        gSoundSystem = savedSystem_;
        gCurrentLevelContainer = savedContainer_;
        LevelContainer_SetManager(container_, kManagerSoundObject, nullptr);
        delete manager_;
        delete container_;
        for (const auto& [id, sample] : kept_)
            gGameSfx.samples[id] = sample;
        sound_.reset();
        gSfxSharedHandle = savedHandle_;
        RySoundVoicesStopAll();
        rySoundVoices.directSound = rySoundSystem.directSound;
        RySoundDestroy(&rySoundSystem);
        RySoundRegistryFree();
    }
    GameSounds(const GameSounds&) = delete;
    GameSounds& operator=(const GameSounds&) = delete;

    // Whether every sample was made resident.
    bool ok() const { return resident_; }
    // The game sound ids of the voices in use, in the order they started.
    std::vector<int32_t> Playing() const
    {
        std::vector<int32_t> out;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                if (auto it = ids_.find(slot.object->sampleAsked); it != ids_.end())
                    out.push_back(it->second);
        return out;
    }

private:
    static std::string Name(int32_t id) { return "sfx" + std::to_string(id); }
    // A quarter second of a square wave.
    static std::string Tone()
    {
        std::string s(2 * 5512, '\0');
        for (size_t i = 0; i < s.size(); i += 2)
            s[i + 1] = (i / 2) % 40 < 20 ? char(0x23) : char(0xDC);
        return s;
    }

    std::unique_ptr<ry::test::FileLayerRoot> ownRoot_;
    std::unique_ptr<SoundInterface> sound_;
    std::map<int32_t, int16_t> kept_;
    std::map<int32_t, int32_t> ids_; // sample index -> game sound id
    LevelContainer* container_ = nullptr;
    SoundObjectManager* manager_ = nullptr;
    LevelContainer* savedContainer_ = nullptr;
    SoundInterface* savedSystem_ = nullptr;
    uint32_t savedHandle_ = 0;
    bool resident_ = true;
};

} // namespace game::test
