/*
 * Checks that Game_InitControlsAndOptions hands both keyboard layouts to the engine's built-in
 * pads and stores the engine settings in the save data's option bytes. Each test sets
 * RyEngineSettings where it needs to, runs the function once and reads the results back. The
 * fixture swaps in its own sound object and puts the shared globals back afterwards, so the tests
 * can run in any order.
 */
#include "game/controls/ControlDefaults.h"

#include "game/progress/SaveDataTestSupport_test.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// Null when no built-in description has the id, so callers assert on the result before reading its
// entries.
const RyPadControllerDescription* BuiltIn(uint32_t productId)
{
    for (const RyPadControllerDescription& d : RyPadBuiltInDescriptions)
        if (d.productId == productId)
            return &d;
    return nullptr;
}

struct ControlDefaultsTest : ::testing::Test {
    ScopedSaveData save_;
    RySettings savedSettings_ = RyEngineSettings;
    SoundInterface* savedSound_ = gSoundSystem;
    std::unique_ptr<SoundInterface> sound_ = std::make_unique<SoundInterface>();

    ControlDefaultsTest()
    {
        RyPadResetBuiltInDescriptions();
        gSoundSystem = sound_.get();
    }
    // Runs before the members are destroyed, so gSoundSystem no longer points at sound_ when that
    // object is freed.
    ~ControlDefaultsTest() override
    {
        RyEngineSettings = savedSettings_;
        gSoundSystem = savedSound_;
        RyPadResetBuiltInDescriptions();
    }
};

TEST_F(ControlDefaultsTest, TheKeyboardLayoutsHoldTheirScanCodes)
{
    EXPECT_EQ(kKeyboardLayouts[0][0], 30);
    EXPECT_EQ(kKeyboardLayouts[1][0], 203);
    // Buttons start at slot 8, so table slot 19 is button 8 + 11, the entry 11 read further down.
    EXPECT_EQ(kKeyboardLayouts[0][19], 28);
    EXPECT_EQ(kKeyboardLayouts[1][19], 14);
    for (int slot : {4, 5, 6, 7, 16, 17, 18, 20, 21, 22, 23, 24})
        EXPECT_EQ(kKeyboardLayouts[0][slot], kKeyUnbound) << slot;
    Game_InitControlsAndOptions();
    // Kind 3 takes the first table, kind 4 the second: Return and Backspace on button slot 11.
    const RyPadControllerDescription* first = BuiltIn(3);
    const RyPadControllerDescription* second = BuiltIn(4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->buttonEntries[11].kind, KEYDIGITAL);
    EXPECT_EQ(first->buttonEntries[11].index, 28);
    EXPECT_EQ(second->buttonEntries[11].index, 14);
    EXPECT_EQ(first->axisEntries[0].kind, KEYANALOGUEPAIR);
    EXPECT_EQ(second->axisEntries[1].kind, KEYANALOGUEPAIR);
}

TEST_F(ControlDefaultsTest, TheStoredSettingsLandInTheOptionsAndAreApplied)
{
    RyEngineSettings.sfxVolume = 4;
    RyEngineSettings.musicVolume = 7;
    RyEngineSettings.masterVolume = 9;
    RyEngineSettings.musicEnabled = 0;
    RyEngineSettings.brightness = 0.75f;
    Game_InitControlsAndOptions();
    const RyLoadedBlock& b = gSaveData.block;
    EXPECT_EQ(b.U8(8), 4);
    EXPECT_EQ(b.U8(9), 7);
    EXPECT_EQ(b.U8(10), 9);
    EXPECT_EQ(b.U8(11), 0);
    float brightness;
    const uint32_t bits = b.U32(20);
    std::memcpy(&brightness, &bits, sizeof brightness);
    EXPECT_FLOAT_EQ(brightness, 0.75f);
    // An effects volume of 4 out of 10 gives 0.4; the master volume of 9 does not enter into it.
    EXPECT_FLOAT_EQ(sound_->effectsVolume, 0.4f);
}

TEST_F(ControlDefaultsTest, VolumesOutsideTheirRangeAreKeptInIt)
{
    // A plain cast to a byte would turn 300 into 44 and -2 into 254, so the limits have to be
    // applied first.
    RyEngineSettings.sfxVolume = 300;
    RyEngineSettings.musicVolume = -2;
    RyEngineSettings.masterVolume = 10;
    Game_InitControlsAndOptions();
    const RyLoadedBlock& b = gSaveData.block;
    EXPECT_EQ(b.U8(8), 10);
    EXPECT_EQ(b.U8(9), 0);
    EXPECT_EQ(b.U8(10), 10);
}

} // namespace
