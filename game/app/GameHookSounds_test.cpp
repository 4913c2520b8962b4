// The game hooks that sound or answer for a definition: the pressure pad's
// switch sound on the real sound player, and the spell kind of a definition.
#include "game/app/GameHooks.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class PadSwitchSoundTest : public ry::test::SoundLevelTest {
protected:
    void SetUp() override
    {
        SoundLevelTest::SetUp();
        root_.Write("sfx/swppad.wav", ry::test::Wav(std::string(4000, '\x10')));
        Load("BasePath sfx\\\nSample name SwPPad fname swppad.wav\n");
        ASSERT_EQ(sound_->sampleCount, 1);
        ASSERT_TRUE(MakeResident("SwPPad"));
    }
};

TEST_F(PadSwitchSoundTest, OnlyAPadJustPressedStartsTheSoundAndKeepsItsVoice)
{
    struct Case {
        int32_t state;
        float timer;
        bool sounds;
    };
    const Case cases[] = {{1, 0.1f, false}, {3, 0.1f, false}, {2, 0.25f, false}, {2, 1.0f, false}};
    for (const Case& c : cases) {
        PadSwitchRecord pad{c.state, c.timer, 0};
        GameHook_PadSwitchSound(nullptr, &pad);
        EXPECT_EQ(pad.sound, 0u) << c.state << " " << c.timer;
    }
    EXPECT_EQ(Busy(), 0);
    GameHook_PadSwitchSound(nullptr, nullptr);

    PadSwitchRecord pad{2, 0.1f, 0};
    GameHook_PadSwitchSound(nullptr, &pad);
    EXPECT_NE(pad.sound, 0u);
    EXPECT_EQ(Busy(), 1);
    // The kept voice is the pad's own: a second frame refreshes it rather than starting another.
    pad.timer = 0.2f;
    GameHook_PadSwitchSound(nullptr, &pad);
    EXPECT_EQ(Busy(), 1);
}

TEST(GameHookSpellKind, TheDefinitionsSecondFlagWordBit22GivesKind3)
{
    EXPECT_EQ(GameHook_SpellKind(nullptr), 1);
    CharacterInstance c;
    EXPECT_EQ(GameHook_SpellKind(&c), 1); // no definition
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    c.entry = &entry;
    params.flagWords[kFlagWordA] = kDefinitionSpellKind3; // the first word does not count
    EXPECT_EQ(GameHook_SpellKind(&c), 1);
    params.flagWords[kFlagWordB] = kDefinitionSpellKind3;
    EXPECT_EQ(GameHook_SpellKind(&c), 3);
    c.entry = nullptr;
}

} // namespace
