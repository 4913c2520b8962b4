// The wheel selection: stepping over usable sectors, the layout of a sector's
// items, remembered selections, the stick's sectors and cycling, and the
// Choose action's refusal, opening and closing.
#include "game/spells/SpellSelect.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/CharAction.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSoundTestSupport_test.h"
#include "game/spells/SpellAnimsTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(SpellWheelLayout, CountsAndFixedSizesGiveTheirGrids)
{
    struct Case {
        int32_t count, c, r, cols, rows;
    } cases[] = {{10, 0, 0, 3, 4}, {30, 0, 0, 6, 5}, {0, 0, 0, 1, 1}, {5, 1, 0, 1, 5}, {5, 0, 1, 5, 1},
                 {7, 0, 3, 3, 3}, {9, 4, 0, 4, 3}, {3, 4, 0, 1, 3}, {1, 0, 0, 1, 1}, {26, 0, 0, 6, 5}};
    for (const Case& c : cases) {
        int32_t cols = -1, rows = -1;
        SpellWheel_Layout(nullptr, c.count, &cols, &rows, c.c, c.r);
        EXPECT_EQ(cols, c.cols) << c.count << " " << c.c << " " << c.r;
        EXPECT_EQ(rows, c.rows) << c.count << " " << c.c << " " << c.r;
    }
}


// On the real sound system, with the step and refusal sounds mapped to
// resident samples.
class SpellSelectTest : public GameSoundTest {
protected:
    void SetUp() override
    {
        GameSoundTest::SetUp();
        MapSound(kChooseStepSound, "twelve");
        MapSound(kChooseRefuseSound, "flat");
        savedServices = gChooseServices;
        savedFrame = Game_FrameTime;
        Game_FrameTime = 1.0f / 60.0f;
        pad.enginePad = &sticks;
    }
    void TearDown() override
    {
        gChooseServices = savedServices;
        Game_FrameTime = savedFrame;
        gSpellSelect = nullptr;
        GameSoundTest::TearDown();
    }
    // The stick pushed along a 16-bit angle (0 up, 0x4000 right).
    void Push(double sector)
    {
        const double a = sector * 3.14159265358979 / 4.0;
        sticks.stickX = static_cast<uint8_t>(127.5 + 127.0 * std::sin(a));
        sticks.stickY = static_cast<uint8_t>(127.5 - 127.0 * std::cos(a));
    }
    void Release() { sticks.stickX = sticks.stickY = 128; }
    // Player 0's character out of any action, with a two-item wheel and the choose button held long.
    void HoldChooseWithTwoItems(CharacterInstance& c)
    {
        gSpellSelect = &s;
        c.stateFlags = kCharPlayerControlled;
        c.playerIndex = 0;
        c.zone.zone = 255;
        c.typeBlock.action.id = -1;
        static const SelectEntry two[] = {{1, 0, 1}, {2, 4, 1}};
        SpellSelect_SetList(&s, 0, two, 2);
        HoldChoose(c, 0.3f);
    }
    // The choose button held on the pad, for the time the frame's start has counted.
    void HoldChoose(CharacterInstance& c, float seconds)
    {
        pad.words[1] |= kTapControls[1];
        c.tapTimers[1] = seconds;
    }

    SpellSelectState s;
    GamePadState pad;
    EnginePadSticks sticks;
    ChooseServices savedServices;
    float savedFrame = 0.0f;
};

TEST_F(SpellSelectTest, AnEmptySlotKeepsNoEntryAndStepsSkipUnusableSectors)
{
    SpellSelect_SetList(&s, 0, nullptr, 0);
    SpellSelect_Next(&s, 0);
    EXPECT_EQ(s.current[0], -1);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), -1);

    const SelectEntry list[] = {{10, 1, 1}, {11, 3, 3}, {12, 5, 2}, {13, 5, 1}};
    SpellSelect_SetList(&s, 0, list, 4);
    SpellSelect_Next(&s, 0);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 10);
    EXPECT_FLOAT_EQ(s.shown[0], 0.5f);
    SpellSelect_Next(&s, 0); // sector 3 is shown but not usable
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 12);
    SpellSelect_Next(&s, 0);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 10);
    SpellSelect_Prev(&s, 0);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 12);
    EXPECT_EQ(SpellSelect_HasMultipleUsableGroups(&s, 0), 1);
    EXPECT_EQ(SpellSelect_IsGroupUsable(&s, 0, 3), 0);
    SpellSelect_Set(&s, 0, 3);
    EXPECT_EQ(SpellSelect_IsCurrentUsable(&s, 0), 0);

    const SelectEntry one[] = {{20, 2, 1}, {21, 6, 0}};
    SpellSelect_SetList(&s, 1, one, 2);
    SpellSelect_Next(&s, 1);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 1), 20);
    SpellSelect_Next(&s, 1); // the walk comes back round to its start: no entry
    EXPECT_EQ(SpellSelect_CurrentId(&s, 1), -1);
    EXPECT_EQ(s.group[1], 2);
    EXPECT_EQ(SpellSelect_HasMultipleUsableGroups(&s, 1), 0);
}

TEST_F(SpellSelectTest, SixteenKeysAreRememberedAndASeventeenthIsNot)
{
    const SelectEntry list[] = {{10, 0, 1}, {11, 0, 1}, {12, 4, 1}};
    SpellSelect_SetList(&s, 0, list, 3);
    s.counters[0][0] = 2;
    SpellSelect_Set(&s, 0, 4);
    for (uint16_t k = 0; k < 16; ++k)
        EXPECT_EQ(SpellSelect_Remember(&s, 0, k), 1);
    EXPECT_EQ(SpellSelect_Remember(&s, 0, 16), 0);
    EXPECT_EQ(SpellSelect_Remember(&s, 0, 3), 1); // an old key is updated in place
    SelectMemory m;
    EXPECT_EQ(SpellSelect_FindMemory(&s, 0, 16, &m), 0);
    ASSERT_EQ(SpellSelect_FindMemory(&s, 0, 3, &m), 1);
    EXPECT_EQ(m.current, 2);
    EXPECT_EQ(m.ids[0], 11);
    EXPECT_EQ(m.ids[4], 12);
    EXPECT_EQ(m.ids[1], 0xFFFF);
}

TEST_F(SpellSelectTest, TheStickJumpsFarSectorsStepsNearOnesAndCyclesAHeldSector)
{
    const SelectEntry list[] = {{1, 0, 1}, {2, 1, 1}, {3, 2, 1}, {4, 4, 1}, {5, 4, 1}, {6, 4, 1}};
    SpellSelect_SetList(&s, 0, list, 6);
    Push(0);
    EXPECT_EQ(SpellWheel_UpdateInput(&s, &pad, 0), 1);
    EXPECT_EQ(s.group[0], 0);
    Push(4); // four sectors away: straight there
    EXPECT_EQ(SpellWheel_UpdateInput(&s, &pad, 0), 1);
    EXPECT_EQ(s.group[0], 4);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 4);
    Release();
    SpellWheel_UpdateInput(&s, &pad, 0);
    Push(2); // two away: one sector per step
    SpellWheel_UpdateInput(&s, &pad, 0);
    EXPECT_EQ(s.group[0], 3);
    SpellWheel_UpdateInput(&s, &pad, 0);
    EXPECT_EQ(s.group[0], 3); // held while the step waits
    for (int i = 0; i < 4; ++i)
        SpellWheel_UpdateInput(&s, &pad, 0);
    EXPECT_EQ(s.group[0], 2);

    // Held in a crowded sector for over a second: it becomes pending, and pushes cycle it.
    Release();
    SpellWheel_UpdateInput(&s, &pad, 0);
    SpellSelect_SetList(&s, 0, list, 6);
    Push(4);
    SpellWheel_UpdateInput(&s, &pad, 0);
    for (int i = 0; i < 62 && s.pending[0] == -1; ++i)
        SpellWheel_UpdateInput(&s, &pad, 0);
    ASSERT_EQ(s.pending[0], 4);
    Release();
    SpellWheel_UpdateInput(&s, &pad, 0);
    Push(4);
    EXPECT_EQ(SpellWheel_UpdateInput(&s, &pad, 0), 1);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 5);
    Release();
    SpellWheel_UpdateInput(&s, &pad, 0);
    Push(0); // the opposite way goes back, wrapping past the first
    SpellWheel_UpdateInput(&s, &pad, 0);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 4);
    Release();
    SpellWheel_UpdateInput(&s, &pad, 0);
    Push(0);
    SpellWheel_UpdateInput(&s, &pad, 0);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 6);
    Release();
    SpellWheel_UpdateInput(&s, &pad, 0);
    Push(2); // any other way changes nothing
    EXPECT_EQ(SpellWheel_UpdateInput(&s, &pad, 0), 0);
}

// The Choose action with its ids and buttons.
void UseChooseSettings(int16_t chooseId)
{
    ChooseServices& sv = gChooseServices;
    sv = ChooseServices{};
    sv.chooseAction = chooseId;
    sv.idleAnim = 0;
    sv.chooseAnim = 7;
    sv.nextMask = 0x10;
    sv.prevMask = 0x20;
}

TEST_F(SpellSelectTest, OneUsableGroupRefusesAShortPressAndSeveralStep)
{
    UseChooseSettings(155);
    gSpellSelect = &s;
    CharacterInstance c;
    c.stateFlags = kCharPlayerControlled;
    c.playerIndex = 0;
    c.typeBlock.action.id = -1;
    const SelectEntry one[] = {{1, 2, 1}, {2, 3, 0}};
    SpellSelect_SetList(&s, 0, one, 2);
    SpellSelect_Next(&s, 0);
    pad.requested = 0x10;
    Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(Voices("flat"), 1);
    EXPECT_EQ(Voices("twelve"), 0);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 1);

    const SelectEntry two[] = {{1, 2, 1}, {2, 3, 1}};
    SpellSelect_SetList(&s, 0, two, 2);
    SpellSelect_Next(&s, 0);
    Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(Voices("twelve"), 1);
    EXPECT_EQ(Voices("flat"), 1);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 2);

    // Nothing at all without the Choose action.
    gChooseServices.chooseAction = -1;
    Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(Voices("twelve") + Voices("flat"), 2);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 2);
}

TEST_F(SpellSelectTest, ALongHoldOpensTheWheelWhichClosesAfterRelease)
{
    UseChooseSettings(155);
    CharacterInstance c;
    spelltest::RecordAnims anims;
    anims.Attach(c);
    anims.Add(7);
    HoldChooseWithTwoItems(c);
    Character_UpdateChoose(&c, &pad);
    ASSERT_EQ(c.typeBlock.action.id, 155);
    EXPECT_EQ(c.typeBlock.action.animation, 7);
    EXPECT_FLOAT_EQ(c.typeBlock.action.remaining, 0.25f);
    // The wheel waits until the choose animation plays.
    Push(4);
    for (int i = 0; i < 3; ++i)
        Character_UpdateChoose(&c, &pad);
    EXPECT_FLOAT_EQ(c.typeBlock.action.remaining, 0.25f);
    EXPECT_FLOAT_EQ(s.openAmount[0], 0.0f);
    CharAnim_SetNow(&c.animation, 7);
    for (int i = 0; i < 40; ++i)
        Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 2);
    EXPECT_FLOAT_EQ(s.openAmount[0], 0.5f);
    pad.words[1] = 0;
    Release();
    int frames = 0;
    while (c.typeBlock.action.id == 155 && frames < 100) {
        Character_UpdateChoose(&c, &pad);
        ++frames;
    }
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_NEAR(frames, 15, 1); // 0.5 closes at twice the frame time
    EXPECT_EQ(Voices("flat"), 0);

    // Refused on a hold: once per hold.
    const SelectEntry one[] = {{1, 0, 1}};
    SpellSelect_SetList(&s, 0, one, 1);
    HoldChoose(c, 0.3f);
    Character_UpdateChoose(&c, &pad);
    Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(Voices("flat"), 1);
    EXPECT_FLOAT_EQ(c.tapTimers[1], 0.5f);
    EXPECT_EQ(c.typeBlock.action.id, -1);
}

// A player's character may choose; while a builder level is played nothing is
// chosen at all. Without a choose animation the character stays idle.
TEST_F(SpellSelectTest, APlayerChoosesButNotInABuilderLevelInPlay)
{
    UseChooseSettings(155);
    CharacterInstance c;
    HoldChooseWithTwoItems(c);
    const int32_t keptMode = gBuilderMode;
    gBuilderMode = 1;
    Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(c.typeBlock.action.id, -1) << "a builder level in play";
    gBuilderMode = 0;
    Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(c.typeBlock.action.id, 155);
    EXPECT_EQ(c.typeBlock.action.animation, 0) << "idle";
    gBuilderMode = keptMode;
}

// The choose button on the pad, counted by each frame's start: a tap steps to
// the next sector and opens nothing, a hold opens the wheel once it has lasted a quarter second, and a
// press that closed a menu counts as held already, so its release is no tap.
TEST_F(SpellSelectTest, TheFramesStartCountsTheChooseButtonsHoldUntilTheWheelOpens)
{
    UseChooseSettings(155);
    CharacterInstance c;
    HoldChooseWithTwoItems(c);
    c.tapTimers[1] = 0.0f;
    c.typeBlock.control = &pad;
    const auto frame = [&] {
        CharAction_BeginFrame(&c);
        Character_UpdateChoose(&c, &pad);
    };
    SpellSelect_Set(&s, 0, 0);
    for (int i = 0; i < 5; ++i)
        frame();
    pad.words[1] = 0;
    frame();
    EXPECT_TRUE(c.actionMarks & kTapMarks[1]) << "a tap";
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_EQ(SpellSelect_CurrentId(&s, 0), 2) << "which steps to the next sector";
    EXPECT_EQ(Voices("twelve"), 1);

    pad.words[1] = kTapControls[1];
    int frames = 0;
    while (c.typeBlock.action.id != 155 && frames < 60) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 15) << "a quarter second at 60 frames a second";
    EXPECT_FALSE(c.actionMarks & kTapMarks[1]);

    Character_SetAction(&c.typeBlock.action, -1);
    pad.words[1] = 0;
    frame();
    pad.words[1] = kTapControls[1];
    frame();
    Players_SuppressChooseTap(&c);
    EXPECT_FLOAT_EQ(c.tapTimers[1], 0.25f);
    pad.words[1] = 0;
    frame();
    EXPECT_FALSE(c.actionMarks & kTapMarks[1]) << "the menu's press is no tap";
    EXPECT_EQ(Voices("twelve"), 1) << "and steps nothing";
}

// The second player's character driven by the computer never opens its wheel,
// however long its pad's button reads held; once a player drives it, the same
// hold opens the second player's wheel, not the first's.
TEST_F(SpellSelectTest, AComputerDrivenSecondPlayerNeverOpensItsWheel)
{
    UseChooseSettings(155);
    CharacterInstance c;
    HoldChooseWithTwoItems(c);
    c.playerIndex = 1;
    c.stateFlags = 0;
    static const SelectEntry two[] = {{1, 0, 1}, {2, 4, 1}};
    SpellSelect_SetList(&s, 1, two, 2);
    for (int i = 0; i < 60; ++i)
        Character_UpdateChoose(&c, &pad);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_FLOAT_EQ(s.openAmount[1], 0.0f);
    EXPECT_EQ(Voices("flat") + Voices("twelve"), 0) << "neither refused nor stepped";

    c.stateFlags = kCharPlayerControlled;
    Character_UpdateChoose(&c, &pad);
    ASSERT_EQ(c.typeBlock.action.id, 155);
    for (int i = 0; i < 30; ++i)
        Character_UpdateChoose(&c, &pad);
    EXPECT_GT(s.openAmount[1], 0.0f);
    EXPECT_FLOAT_EQ(s.openAmount[0], 0.0f);
}

TEST_F(SpellSelectTest, ThrobAndTextsResolveOnce)
{
    SpellSelect_SetThrob(&s, 3, 1);
    SpellSelect_SetThrob(&s, 8, 1);
    SpellSelect_SetThrob(&s, -1, 1);
    EXPECT_EQ(s.throb[3], 1);
    // The string bank knows two of the keys; a key it lacks stands for itself.
    root_.Write("text.txt", "LABEL PLATFORM TYPE ENGLISH\nMENUITEM_HINT All \"\" hint\nSPELL_A All \"\" \"Spell A\"\n");
    RyStringBankSetCurrent(0);
    ASSERT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    SelectItemDef items[3];
    items[0].nameKey = "SPELL_A";
    items[1].nameKey = "SPELL_B";
    items[1].helpKey = "NOPE";
    items[2].nameKey = "SPELL_A";
    items[2].noHelp = 1;
    items[1].iconName = "icon_b";
    static int objectB = 0, wheel = 0;
    gChooseServices.findObject = [](void*, const char* name) -> void* {
        return std::string(name) == "icon_b" ? &objectB : std::string(name) == "wheel" ? &wheel : nullptr;
    };
    SpellSelect_LoadWheelObjects(&s, nullptr, "wheel", "missing");
    EXPECT_EQ(s.wheelObjects[0], &wheel);
    EXPECT_EQ(s.wheelObjects[1], nullptr);
    s.items = items;
    s.itemCount = 3;
    SpellSelect_LoadItems(&s);
    EXPECT_STREQ(items[0].nameText, "Spell A");
    EXPECT_STREQ(items[0].helpText, "hint");
    EXPECT_STREQ(items[1].nameText, "SPELL_B");
    EXPECT_STREQ(items[1].helpText, "hint");
    EXPECT_EQ(items[2].helpText, nullptr);
    EXPECT_EQ(items[0].textsResolved, 1);
    EXPECT_EQ(SpellSelect_ItemHandles(&s, 1), &objectB);
    EXPECT_EQ(SpellSelect_ItemHandles(&s, 0), nullptr);

    // Drawn: the background, then each item that has an icon, and the current name.
    static std::vector<float> drawn;
    static std::string named;
    drawn.clear();
    gChooseServices.drawObject = [](void*, float x, float, float, float a) { drawn.push_back(a > 0 ? x : -99.0f); };
    gChooseServices.drawText = [](const char* t, float, float, float, float) { named = t; };
    const SelectEntry list[] = {{0, 0, 1}, {1, 2, 1}};
    SpellSelect_SetList(&s, 0, list, 2);
    SpellSelect_Set(&s, 0, 2);
    s.fade[0] = 1.0f;
    s.sectorFade[0][2] = 1.0f;
    SpellWheel_Draw(&s, 0, 0.5f, 0.5f, 1.0f, 1.0f);
    ASSERT_EQ(drawn.size(), 2u); // the wheel and the one item with an icon
    EXPECT_NEAR(drawn[1], 0.8f, 1e-5f); // sector 2 stands to the right
    EXPECT_EQ(named, "SPELL_B");
    s.fade[0] = 0.0f;
    drawn.clear();
    SpellWheel_Draw(&s, 0, 0.5f, 0.5f, 1.0f, 1.0f);
    EXPECT_TRUE(drawn.empty());
    RyStringBankLoad("none", "LABEL", "ENGLISH");
}

} // namespace
