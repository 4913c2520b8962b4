/*
 * Plays sounds by game id and by sample name, and checks which samples the voices were started
 * for. The fixture puts its own sound object in the global that the play functions use, and the
 * test writes a small sound table to disk to tie game ids to samples.
 */
#include "game/sound/GameSfx.h"
#include "game/actions/Minecarts.h"
#include "game/actions/Phobias.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The sound hooks the start-up installs play on the real sound thing: game
// ids through the game's table, names and samples straight to the player.
class SoundHooksInstall : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        // The look-ups and plays go through the global sound system, so it must point at the
        // fixture's object before a test body runs.
        kept_(gSoundSystem, sound_.get());
        kept_(gMenuInput);
    }
    void TearDown() override
    {
        // The test loads its own game sound table, so the table is set up afresh before the
        // globals and the base fixture go.
        GameSfx_InitTable();
        kept_.Restore();
        SoundPlayerTest::TearDown();
    }
    // Lists the asked sample of each voice in use, in slot order.
    std::vector<int32_t> Started() const
    {
        std::vector<int32_t> out;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                out.push_back(slot.object->sampleAsked);
        return out;
    }
    ry::test::KeptGlobals kept_;
};

TEST_F(SoundHooksInstall, GameIdsNamesAndSamplesReachTheSoundThing)
{
    root_.Write("audio\\sfx.txt", "char_sfx jump_normal hit\nchar_sfx splash far\n");
    GameSfx_LoadTable("audio\\sfx.txt");
    const int32_t hit = Sfx_FindSampleIndex(sound_.get(), "hit");
    const int32_t far = Sfx_FindSampleIndex(sound_.get(), "far");
    const int32_t flat = Sfx_FindSampleIndex(sound_.get(), "flat");
    // A sample that was not found would be -1 and make the comparisons below meaningless, so the
    // test stops here.
    ASSERT_GE(hit, 0);
    ASSERT_GE(far, 0);
    ASSERT_GE(flat, 0);
    const float at[3] = {1.0f, 0.0f, 2.0f};
    // Game id 3 must lead to the sample the file gives for jump_normal.
    GameSfx_Play(3, nullptr, 0);
    EXPECT_EQ(Started(), (std::vector<int32_t>{hit}));

    Sfx_PlayNamed("flat", nullptr);
    Sfx_PlayNamed("hit", at); // placed, as the carts play theirs
    // The first voice is still in use, so the list grows from one entry to three.
    EXPECT_EQ(Started(), (std::vector<int32_t>{hit, flat, hit}));
}

} // namespace
