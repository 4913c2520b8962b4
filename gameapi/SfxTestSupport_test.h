#pragma once

// The framework's sound thing over the engine's real sample registry, bank
// and DirectSound emulation (rendered by hand), with "audio\\audio.cfg" and
// sample files written into a temporary data root.

#include "gameapi/SfxSampleTable.h"
#include "gameapi/SoundInterface.h"
#include "host/sound/SoundManager.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace ry::test {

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
        ASSERT_NE(sound_->samples, nullptr);
        ASSERT_NE(sound_->buckets, nullptr);
    }
    void TearDown() override
    {
        RySetAssertMsgHandler(previous_);
        sound_.reset();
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
};

} // namespace ry::test
