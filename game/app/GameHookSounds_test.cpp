// The game hooks that sound or answer for a definition: the pressure pad's
// switch sound on the real sound player, and the spell kind of a definition.
#include "game/app/GameHooks.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class PadSwitchSoundTest : public ry::test::SoundThingTest {
protected:
    void SetUp() override
    {
        SoundThingTest::SetUp();
        root_.Write("sfx/swppad.wav", ry::test::Wav(std::string(4000, '\x10')));
        Load("BasePath sfx\\\nSample name SwPPad fname swppad.wav\n");
        ASSERT_EQ(sound_->sampleCount, 1);
        ASSERT_TRUE(MakeResident("SwPPad"));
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
    int32_t Busy() const
    {
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound_->voices)
            n += slot.object != nullptr;
        return n;
    }
    LevelContainer* container_ = nullptr;
    LevelContainer* savedContainer_ = nullptr;
    SoundObjectManager* manager_ = nullptr;
    SoundInterface* savedSystem_ = nullptr;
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
