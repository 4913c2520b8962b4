#pragma once

// The framework's sound thing over the engine's real sample registry, bank
// and DirectSound emulation (rendered by hand), with "audio\\audio.cfg" and
// sample files written into a temporary data root.

#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"
#include "host/sound/SoundManager.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rysound3/rysamplebank.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ry::test {

// A sound system whose sample table holds the named samples, at indices in
// the order given; nothing is loaded.
inline std::unique_ptr<SoundInterface> SampleTableOf(std::initializer_list<const char*> names)
{
    auto sound = std::make_unique<SoundInterface>();
    SoundInterface_InitSampleTable(sound.get());
    for (const char* name : names) {
        SfxSample record = SfxSample_Defaults();
        const size_t n = std::strlen(name) + 1;
        record.name = static_cast<char*>(RyMemAlloc(0, uint32_t(n), 1, "test"));
        std::memcpy(record.name, name, n);
        Sfx_AddSample(sound.get(), record);
    }
    return sound;
}

// Texts handed to the engine's warning hook.
inline std::vector<std::string>& warnings()
{
    static std::vector<std::string> seen;
    return seen;
}
inline void RecordWarning(int, const char* text)
{
    warnings().push_back(text);
}
// A mono 16-bit PCM RIFF WAVE file of the given samples.
inline std::string Wav(const std::string& data, uint32_t rate = 22050)
{
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string fmt = u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
    const std::string body = "WAVE" + std::string("fmt ") + u32(uint32_t(fmt.size())) + fmt + "data" +
                             u32(uint32_t(data.size())) + data;
    return "RIFF" + u32(uint32_t(body.size())) + body;
}

class SoundThingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host::sound::SetManualOutput(true);
        RySoundRegistryInit(false);
        RySoundInit(3, 1, 1, 2, 48, 0);
        ASSERT_EQ(rySoundInitialised, 1);
        warnings().clear();
        previous_ = RySetAssertMsgHandler(&RecordWarning);
        sound_ = std::make_unique<SoundInterface>();
        SoundInterface_Setup(sound_.get());
        // A fresh system counts its voices from one again: the shared handle of
        // an earlier one would match them.
        savedSharedHandle_ = gSfxSharedHandle;
        gSfxSharedHandle = 0;
        ASSERT_NE(sound_->samples, nullptr);
        ASSERT_NE(sound_->buckets, nullptr);
    }
    void TearDown() override
    {
        RySetAssertMsgHandler(previous_);
        sound_.reset();
        gSfxSharedHandle = savedSharedHandle_;
        RySoundVoicesStopAll();
        rySoundVoices.directSound = rySoundSystem.directSound;
        RySoundDestroy(&rySoundSystem);
        RySoundRegistryFree();
    }
    void Load(const std::string& text)
    {
        root_.Write("audio/audio.cfg", text);
        SoundInterface_LoadSampleTable(sound_.get());
    }
    const SfxSample& Sample(const char* name)
    {
        const int32_t i = Sfx_FindSampleIndex(sound_.get(), name);
        EXPECT_GE(i, 0) << name;
        return sound_->samples[i < 0 ? 0 : i];
    }

    // Loads the named sample's file into the bank now.
    bool MakeResident(const char* name)
    {
        const uint32_t h = Sample(name).Handle();
        return RySoundLoadSample(&rySoundSystem, &RySoundNames.records[h], h) == 1;
    }
    // Mixes the emulation's output for the given seconds.
    static void Render(double seconds)
    {
        std::vector<float> out(2 * 1024);
        for (double done = 0; done < seconds; done += 1024.0 / 44100.0)
            host::sound::Render(out.data(), 1024, 44100);
    }

    ry::test::FileLayerRoot root_;
    std::unique_ptr<SoundInterface> sound_;
    RyAssertMsgHandler previous_ = nullptr;
    uint32_t savedSharedHandle_ = 0;
};

// The sound thing as the game's own, with a level container whose sound
// object manager the players' voices are made in.
class SoundLevelTest : public SoundThingTest {
protected:
    void SetUp() override
    {
        SoundThingTest::SetUp();
        container_ = LevelContainer_Create("Level", nullptr);
        ASSERT_NE(container_, nullptr);
        manager_ = new SoundObjectManager(container_);
        ASSERT_TRUE(LevelContainer_SetManager(container_, kManagerSoundObject, manager_));
        savedContainer_ = gCurrentLevelContainer;
        gCurrentLevelContainer = container_;
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
    }
    void TearDown() override
    {
        gSoundSystem = savedSystem_;
        gCurrentLevelContainer = savedContainer_;
        LevelContainer_SetManager(container_, kManagerSoundObject, nullptr);
        delete manager_;
        delete container_;
        SoundThingTest::TearDown();
    }
    // The voices in use.
    int32_t Busy() const
    {
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound_->voices)
            n += slot.object != nullptr;
        return n;
    }
    // The voices in use playing the named sample.
    int32_t Voices(const char* name) const
    {
        const int32_t sample = Sfx_FindSampleIndex(sound_.get(), name);
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound_->voices)
            n += slot.object && slot.object->sampleAsked == sample;
        return n;
    }

    LevelContainer* container_ = nullptr;
    LevelContainer* savedContainer_ = nullptr;
    SoundObjectManager* manager_ = nullptr;
    SoundInterface* savedSystem_ = nullptr;
};

// Samples: "hit" (resident, a quarter second), "loop" (resident, looping,
// far 10), "far" (resident, far 10), "flat" (resident, force2d), "ghost"
// (never resident), "wobble" (pitch_rnd 0.2), "twelve" (many voices).
class SoundPlayerTest : public SoundLevelTest {
protected:
    void SetUp() override
    {
        SoundLevelTest::SetUp();
        for (const char* name : {"hit", "loop", "far", "flat", "wobble", "twelve"})
            root_.Write(std::string("sfx/") + name + ".wav", Wav(Tone(5512)));
        Load("BasePath sfx\\\n"
             "Sample name hit fname hit.wav\n"
             "Sample name loop fname loop.wav loop far 10\n"
             "Sample name far fname far.wav far 10\n"
             "Sample name flat fname flat.wav force2d\n"
             "Sample name ghost fname ghost.wav\n"
             "Sample name wobble fname wobble.wav pitch_rnd 0.2\n"
             "Sample name twelve fname twelve.wav\n");
        ASSERT_EQ(sound_->sampleCount, 7);
        for (const char* name : {"hit", "loop", "far", "flat", "wobble", "twelve"})
            ASSERT_TRUE(MakeResident(name)) << name;
    }
    void TearDown() override
    {
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
        SoundLevelTest::TearDown();
    }
    static std::string Tone(size_t frames)
    {
        std::string s(frames * 2, '\0');
        for (size_t i = 0; i < frames; ++i) {
            const int16_t v = int16_t((i % 40) < 20 ? 9000 : -9000);
            s[2 * i] = char(v & 0xFF);
            s[2 * i + 1] = char((v >> 8) & 0xFF);
        }
        return s;
    }
    int32_t Index(const char* name) { return Sfx_FindSampleIndex(sound_.get(), name); }
    void Play(const char* name, const float* position = nullptr, uint32_t* handle = &gSfxSharedHandle,
              float volume = 1.0f)
    {
        Sfx_Play(sound_.get(), Index(name), position, handle, volume, 1.0f, -1, 0, 8);
    }
    // A listener at the origin.
    void Listen()
    {
        static const float at[6] = {0, 0, 1, 0, 0, 0};
        rySoundListeners[0] = {at, 0, 0, 1};
    }
};

// The game's sound system for a test built on another fixture: the engine's
// sound emulation, a sound thing whose sample table holds resident samples of
// the given names (a quarter second of a square wave each, written below the
// test's data root, or a root of its own when the test has none), pointed at
// by the game, and a level container the voices are made in. The voices in use
// show what was played. Everything it changes comes back when it goes.
class SoundScope {
public:
    // Stream tracks, {game path with extension, file bytes}, are written and
    // registered first (the sample table ends their group): the music player
    // finds its tracks among them.
    explicit SoundScope(const std::vector<std::string>& names,
                        const std::vector<std::pair<std::string, std::string>>& streams = {})
    {
        host::sound::SetManualOutput(true);
        RySoundRegistryInit(false);
        if (!TestFileRoot())
            ownRoot_ = std::make_unique<FileLayerRoot>();
        const FileLayerRoot& root = *TestFileRoot();
        bool registered = true;
        for (const auto& [path, bytes] : streams) {
            root.Write(path, bytes);
            registered = registered && RySoundRegisterFile(path.substr(0, path.rfind('.')).c_str(), 1, 0) >= 0;
        }
        RySoundInit(3, 1, 1, 2, 48, 0);
        resident_ = registered && rySoundInitialised == 1;
        sound_ = std::make_unique<SoundInterface>();
        SoundInterface_Setup(sound_.get());
        savedHandle_ = gSfxSharedHandle;
        gSfxSharedHandle = 0; // a fresh system counts its voices from one again
        std::string tone(2 * 5512, '\0');
        for (size_t i = 0; i < tone.size(); i += 2)
            tone[i + 1] = (i / 2) % 40 < 20 ? char(0x23) : char(0xDC);
        std::string config = "BasePath sfx\\\n";
        for (const std::string& name : names) {
            root.Write("sfx/" + name + ".wav", Wav(tone));
            config += "Sample name " + name + " fname " + name + ".wav\n";
        }
        root.Write("audio/audio.cfg", config);
        SoundInterface_LoadSampleTable(sound_.get());
        for (const std::string& name : names) {
            const int32_t i = Index(name.c_str());
            const uint32_t h = i < 0 ? 0 : sound_->samples[i].Handle();
            resident_ = resident_ && i >= 0 && RySoundLoadSample(&rySoundSystem, &RySoundNames.records[h], h) == 1;
        }
        container_ = LevelContainer_Create("Level", nullptr);
        manager_ = new SoundObjectManager(container_);
        LevelContainer_SetManager(container_, kManagerSoundObject, manager_);
        savedContainer_ = gCurrentLevelContainer;
        gCurrentLevelContainer = container_;
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
    }
    ~SoundScope()
    {
        gSoundSystem = savedSystem_;
        gCurrentLevelContainer = savedContainer_;
        LevelContainer_SetManager(container_, kManagerSoundObject, nullptr);
        delete manager_;
        delete container_;
        sound_.reset();
        gSfxSharedHandle = savedHandle_;
        RySoundVoicesStopAll();
        rySoundVoices.directSound = rySoundSystem.directSound;
        RySoundDestroy(&rySoundSystem);
        RySoundRegistryFree();
    }
    SoundScope(const SoundScope&) = delete;
    SoundScope& operator=(const SoundScope&) = delete;

    // Whether every sample was made resident (and every stream registered).
    bool ok() const { return resident_; }
    // The names of the samples started since the last call, in the order they
    // started; their voices are let go, so a long run never fills the slots.
    std::vector<std::string> TakeStarted()
    {
        std::vector<std::pair<uint32_t, int32_t>> started;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                started.emplace_back(slot.generation, slot.object->sampleAsked);
        std::sort(started.begin(), started.end());
        std::vector<std::string> names;
        for (const auto& [generation, sample] : started)
            names.emplace_back(sample >= 0 && sample < sound_->sampleCount && sound_->samples[sample].name
                                   ? sound_->samples[sample].name
                                   : "?");
        manager_->DestroyAll();
        return names;
    }
    SoundInterface* sound() const { return sound_.get(); }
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
    std::unique_ptr<FileLayerRoot> ownRoot_;
    std::unique_ptr<SoundInterface> sound_;
    LevelContainer* container_ = nullptr;
    LevelContainer* savedContainer_ = nullptr;
    SoundObjectManager* manager_ = nullptr;
    SoundInterface* savedSystem_ = nullptr;
    uint32_t savedHandle_ = 0;
    bool resident_ = true;
};

} // namespace ry::test
