#include "game/front-end/SpellWheel.h"

#include "game/actions/CharAction.h"
#include "game/app/RulesTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/front-end/SpellTable.h"
#include "game/spells/SpellSelect.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr uint64_t Bits(std::initializer_list<int> bits)
{
    uint64_t m = 0;
    for (int b : bits)
        m |= uint64_t{1} << b;
    return m;
}

TEST(SpellWheel, CyclingWalksTheSlotsAllowedSpellsAndComesBack)
{
    const uint64_t allowed = Bits({3, 7});
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, 7, 1, 1), 3);
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, 3, 1, 1), 7);
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, -1, 1, 1), 3); // first allowed after none
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({1, 7}), 0, -1, 1, 1), 1);
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({7}), 0, 7, 1, 1), 7); // a full turn: still allowed
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, -1, 7, 1, 1), -1);
    // Without cycling: the last allowed spell of the best list.
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({23, 25}), 2, -1, 0, 1), 25);
    EXPECT_EQ(SpellGroup_NextSpellInMask(Bits({23, 25}), 2, 23, 1, 1), 25);
    EXPECT_EQ(SpellGroup_NextSpellInMask(0, 2, 24, 0, 1), 24); // none allowed: the current one
    EXPECT_EQ(SpellGroup_NextSpellInMask(allowed, 0, 5, 0, 0), 5); // slot 0 without best
}

TEST(SpellWheel, TheIconOfEachKindOfType)
{
    struct Case {
        SpellIconKind kind;
        uint8_t in, out;
    } cases[] = {{kSpellIconSpecial, 0, 32},        {kSpellIconSpecial, 20, 20},  {kSpellIconHero, 20, 21},
                 {kSpellIconSecondForm, 20, 36},    {kSpellIconSecondFormFixed, 20, 34},
                 {kSpellIconThirdForm, 20, 35},     {kSpellIconFourthForm, 20, 37}, {kSpellIconHero, 5, 5},
                 {kSpellIconOrdinary, 20, 20}};
    for (const Case& c : cases)
        EXPECT_EQ(SpellIcon_ForKind(c.kind, c.in), c.out) << c.kind;
}

TEST(SpellWheel, TheAllSpellsSwitchAllowsEveryLowSpellButTwentyAndTwentyOne)
{
    SpellMaskInputs in;
    in.allSpells = 1;
    for (uint8_t hero : {0, 1}) {
        in.heroLike = hero;
        const uint64_t mask = Spells_AllowedMask(0, in);
        EXPECT_EQ(mask, (0xFFFFFFFFull & ~Bits({20, 21})) | Bits({55})) << int(hero);
    }

    SpellMaskInputs normal;
    normal.known = Bits({3, 22, 25});
    normal.lesson = 30;
    EXPECT_EQ(Spells_AllowedMask(Bits({21, 30, 9}), normal), Bits({0, 3, 22, 25, 30, 55}));
    normal.heroLike = 1;
    normal.storyLevel = 1;
    EXPECT_EQ(Spells_AllowedMask(Bits({20, 21}), normal), Bits({0, 3, 20, 22, 25, 30, 55}));
    normal.firstSpecialLevel = 1;
    EXPECT_EQ(Spells_AllowedMask(Bits({20, 21}), normal) & Bits({20}), 0u);

    SpellMaskInputs every;
    every.everySpellLevel = 1;
    every.known = Bits({5});
    const uint64_t mask = Spells_AllowedMask(0, every);
    EXPECT_TRUE(mask & Bits({5}));
    EXPECT_FALSE(mask & Bits({6}));  // a shop spell not yet known
    EXPECT_TRUE(mask & Bits({14}));  // a lesson spell
    EXPECT_FALSE(mask & Bits({24})); // never in such a level
    EXPECT_TRUE(mask & Bits({0}));
}

// One player's character on a real type record and character list, the game's
// own selector, and the Choose action with the test holding its button.

class SpellWheelPlayer : public RulesWorld {
protected:
    static constexpr int16_t kChooseId = 155;

    void SetUp() override
    {
        RulesWorld::SetUp();
        for (int p = 0; p < 2; ++p)
            savedSlots_[p] = PlayerSlots[p];
        savedWheel_ = gSpellWheel;
        savedChoose_ = gChooseServices;
        savedFrame_ = Game_FrameTime;
        savedSelect_ = gSpellSelect;
        gSpellWheel = SpellWheelWords{};
        Game_FrameTime = 1.0f / 60.0f;
        Spells_ResetTable();
        ChooseServices& sv = gChooseServices;
        sv = ChooseServices{};
        sv.chooseAction = kChooseId;
        sv.idleAnim = 0;
        sv.chooseAnim = 0;
        sv.nextMask = 0x10;
        pad_.enginePad = &sticks_;
    }
    void TearDown() override
    {
        SpellWheel_Destroy();
        for (int p = 0; p < 2; ++p)
            PlayerSlots[p] = savedSlots_[p];
        gSpellWheel = savedWheel_;
        gChooseServices = savedChoose_;
        Game_FrameTime = savedFrame_;
        gSpellSelect = savedSelect_;
        RulesWorld::TearDown();
    }
    // Player 0 plays a character of a type allowed the mask.
    CharacterInstance& Player(uint64_t allowed, uint32_t ruleFlags = 0)
    {
        const int16_t id = AddCharacter(allowed);
        P(id).ruleFlags = ruleFlags;
        c_.entry = &entries_[id];
        c_.typeId = id;
        c_.playerIndex = 0;
        c_.stateFlags = kCharPlayerControlled;
        c_.zone.zone = 255;
        c_.typeBlock.action.id = -1;
        c_.spellMode = kNoWheelSlot;
        c_.selectedShopEntry = -1;
        PlayerSlots[0] = &c_;
        PlayerSlots[1] = nullptr;
        return c_;
    }
    void SetMask(uint64_t m)
    {
        P(c_.typeId).abilities[0] = static_cast<uint32_t>(m);
        P(c_.typeId).abilities[1] = static_cast<uint32_t>(m >> 32);
    }
    const WheelEntry& Entry(int slot) const { return gSpellSelector->wheels[0][slot]; }
    // The stick pushed towards a wheel sector (0 up, 2 right), or let go.
    void Push(int sector)
    {
        const double a = sector * 3.14159265358979 / 4.0;
        sticks_.stickX = static_cast<uint8_t>(127.5 + 127.0 * std::sin(a));
        sticks_.stickY = static_cast<uint8_t>(127.5 - 127.0 * std::cos(a));
    }
    // Holds the choose button long, turns the stick to the sector, lets go and runs the
    // action until the wheel has closed.
    void ChooseOnTheWheel(int sector)
    {
        pad_.words[1] |= kTapControls[1];
        c_.tapTimers[1] = 0.3f;
        Character_UpdateChoose(&c_, &pad_);
        ASSERT_EQ(c_.typeBlock.action.id, kChooseId) << "the wheel opens";
        Push(sector);
        for (int i = 0; i < 60; ++i)
            Character_UpdateChoose(&c_, &pad_);
        pad_.words[1] = 0;
        c_.tapTimers[1] = 0.0f;
        sticks_ = EnginePadSticks{};
        for (int i = 0; i < 100 && c_.typeBlock.action.id == kChooseId; ++i)
            Character_UpdateChoose(&c_, &pad_);
        ASSERT_EQ(c_.typeBlock.action.id, -1) << "the wheel closes";
    }

    CharacterInstance c_;
    GamePadState pad_;
    EnginePadSticks sticks_;

private:
    CharacterInstance* savedSlots_[2] = {};
    SpellWheelWords savedWheel_;
    ChooseServices savedChoose_;
    float savedFrame_ = 0.0f;
    SpellSelectState* savedSelect_ = nullptr;
};

TEST_F(SpellWheelPlayer, TheWheelIsBuiltFromTheCharactersAllowedSpells)
{
    CharacterInstance& c = Player(Bits({0, 3, 7, 23, 25, 26}));
    SpellWheel_Create();
    ASSERT_NE(gSpellSelector, nullptr);
    EXPECT_EQ(gSpellSelect, &gSpellSelector->select) << "the HUD and the Choose action read the game's selector";
    EXPECT_EQ(gSpellSelector->select.itemCount, kSpellIconCount);
    SpellWheel_Rebuild(&c);

    struct Want {
        uint8_t icon, state;
    } const want[kWheelSlots] = {{7, kWheelNormal}, {20, kWheelEmpty}, {25, kWheelNormal}, {26, kWheelNormal},
                                 {28, kWheelEmpty}, {29, kWheelEmpty}, {30, kWheelEmpty}, {31, kWheelEmpty}};
    for (int i = 0; i < kWheelSlots; ++i) {
        EXPECT_EQ(Entry(i).icon, want[i].icon) << "slot " << i;
        EXPECT_EQ(Entry(i).state, want[i].state) << "slot " << i;
        EXPECT_EQ(SpellSelect_IsGroupUsable(&gSpellSelector->select, 0, i), want[i].state == kWheelNormal) << i;
    }
    // The first usable slot is selected, its spell left to the cast.
    EXPECT_EQ(Character_SelectedSlot(&c), 0);
    EXPECT_EQ(c.selectedShopEntry, -1);
    EXPECT_EQ(gSpellSelector->select.group[0], 0);
    EXPECT_EQ(SpellSelect_HasMultipleUsableGroups(gSpellSelect, 0), 1);

    // Highlights show only while the wheel is shown; a highlighted empty slot stays empty.
    SpellWheel_SetHighlighted(2, 1);
    EXPECT_EQ(Entry(2).state, kWheelNormal);
    gSpellWheel.shown = 1;
    SpellWheel_SetHighlighted(2, 1);
    SpellWheel_SetHighlighted(5, 1);
    EXPECT_EQ(Entry(2).state, kWheelHighlighted);
    EXPECT_EQ(Entry(5).state, kWheelEmpty);
    EXPECT_EQ(Entry(5).icon, 29);
    SpellWheel_SetHighlighted(2, 0);
    EXPECT_EQ(Entry(2).state, kWheelNormal);
}

TEST_F(SpellWheelPlayer, ClosingTheChooseActionMakesTheChosenSlotTheCharactersSpell)
{
    CharacterInstance& c = Player(Bits({0, 3, 7, 23, 25, 26}));
    SpellWheel_Create();
    SpellWheel_Rebuild(&c);
    ChooseOnTheWheel(2);
    EXPECT_EQ(Character_SelectedSlot(&c), 2);
    EXPECT_EQ(c.selectedShopEntry, 25) << "the wheel entry's spell";

    // A short press of the next button steps to the next usable slot and chooses it at once.
    pad_.requested = gChooseServices.nextMask;
    Character_UpdateChoose(&c, &pad_);
    pad_.requested = 0;
    EXPECT_EQ(Character_SelectedSlot(&c), 3);
    EXPECT_EQ(c.selectedShopEntry, 26);

    // Without the game's selector the choice changes nothing.
    SpellWheel_Destroy();
    SpellWheel_Choose(&c);
    EXPECT_EQ(Character_SelectedSlot(&c), 3);
}

TEST_F(SpellWheelPlayer, ASpellTheCharacterMayNotUseIsSkipped)
{
    CharacterInstance& c = Player(Bits({0, 3, 7, 23, 25}));
    SpellWheel_Create();
    SpellWheel_Rebuild(&c);
    // Spell 25 is taken away after the wheel was built: the slot's next allowed spell is chosen.
    SetMask(Bits({0, 3, 7, 23}));
    ChooseOnTheWheel(2);
    EXPECT_EQ(Character_SelectedSlot(&c), 2);
    EXPECT_EQ(c.selectedShopEntry, 23);

    // Nothing of slot 2 is left: the rebuild drops the selection and shows the slot empty.
    SetMask(Bits({0, 7}));
    SpellWheel_Rebuild(&c);
    EXPECT_EQ(Entry(2).state, kWheelEmpty);
    EXPECT_EQ(Character_SelectedSlot(&c), 0);
    // A slot the selector does not accept clears both selections.
    gSpellSelector->select.group[0] = 2;
    SpellWheel_Choose(&c);
    EXPECT_EQ(Character_SelectedSlot(&c), -1);
    EXPECT_EQ(c.selectedShopEntry, -1);
    // Cycling a slot walks only the allowed spells, wrapping.
    SetMask(Bits({3, 7}));
    EXPECT_EQ(SpellGroup_NextSpell(&c, 0, 7, 1, 1), 3);
    EXPECT_EQ(SpellGroup_NextSpell(&c, 0, 3, 1, 1), 7);
}

TEST_F(SpellWheelPlayer, TheShopsSpellUsersGetTheKnownSpellsAndKeepTheirOtherAbilities)
{
    // Bit 50 is a door ability, bit 20 the wand; spell 9 was never bought.
    CharacterInstance& c = Player(Bits({9, 20, 50}), kRuleShopSpells);
    const int16_t other = AddCharacter(Bits({9, 50}));
    c.entry = &entries_[c.typeId];
    SpellWheel_Create();
    Spells_RefreshAllowed();
    EXPECT_EQ(Mask(c.typeId), Bits({0, 20, 50, 55}));
    EXPECT_EQ(Mask(other), Bits({9, 50})) << "the year rules keep the other types' spells";
    SpellWheel_Rebuild(nullptr);
    EXPECT_EQ(Entry(0).state, kWheelEmpty);

    SetBought(Bits({5, 24}));
    Spells_RefreshAllowed();
    SpellWheel_Rebuild(nullptr);
    EXPECT_EQ(Mask(c.typeId), Bits({0, 5, 20, 24, 50, 55}));
    EXPECT_EQ(Entry(0).icon, 5);
    EXPECT_EQ(Entry(0).state, kWheelNormal);
    EXPECT_EQ(Entry(2).icon, 24);
    ChooseOnTheWheel(2);
    EXPECT_EQ(c.selectedShopEntry, 24);

    // The no-spells flag keeps a type out of it.
    P(c.typeId).noSpellRules = 1;
    SetBought(0);
    Spells_RefreshAllowed();
    EXPECT_EQ(Mask(c.typeId), Bits({0, 5, 20, 24, 50, 55}));
}

TEST_F(SpellWheelPlayer, AChangedTypeGetsItsOwnChoiceBackWhenItReturns)
{
    CharacterInstance& c = Player(Bits({0, 3, 23, 26}));
    const int16_t first = c.typeId;
    const int16_t second = AddCharacter(Bits({0, 7, 26, 28}));
    c.entry = &entries_[first];
    SpellWheel_Create();
    SpellWheel_Rebuild(&c);
    ChooseOnTheWheel(2);
    ASSERT_EQ(Character_SelectedSlot(&c), 2);

    // The second type has no slot 2: its wheel starts on its first usable slot.
    c.typeId = second;
    c.entry = &entries_[second];
    SpellWheel_Rebuild(&c);
    EXPECT_EQ(Character_SelectedSlot(&c), 0);
    ChooseOnTheWheel(4);
    ASSERT_EQ(Character_SelectedSlot(&c), 4);

    // Back to the first type: its slot 2 again, and the second's slot 4 after that.
    c.typeId = first;
    c.entry = &entries_[first];
    SpellWheel_Rebuild(&c);
    EXPECT_EQ(Character_SelectedSlot(&c), 2);
    EXPECT_EQ(c.selectedShopEntry, 23);
    EXPECT_EQ(gSpellSelector->select.group[0], 2);
    c.typeId = second;
    c.entry = &entries_[second];
    SpellWheel_Rebuild(&c);
    EXPECT_EQ(Character_SelectedSlot(&c), 4);
}

TEST_F(SpellWheelPlayer, ALevelStartMakesTheSelectorOnceAndBuildsThePlayersWheels)
{
    CharacterInstance& c = Player(0, kRuleShopSpells);
    SetBought(Bits({7}));
    MakeLevels({{"Yard", ""}});
    world_.level = &levels_[0];
    gCurrentWorld = &world_;
    Level_OnStarted(&world_);
    ASSERT_NE(gSpellSelector, nullptr);
    SpellSelectorObject* const made = gSpellSelector;
    EXPECT_EQ(gSpellSelector->world, &world_);
    EXPECT_TRUE(Has(Mask(c.typeId), 7));
    EXPECT_EQ(Entry(0).icon, 7);
    EXPECT_EQ(Entry(0).state, kWheelNormal);
    EXPECT_EQ(Character_SelectedSlot(&c), 0);

    // The next level keeps the selector and gives the game its selection back.
    gSpellSelect = nullptr;
    Level_OnEnding(nullptr, &world_);
    Level_OnStarted(&world_);
    EXPECT_EQ(gSpellSelector, made);
    EXPECT_EQ(gSpellSelect, &made->select);
    Level_OnEnding(nullptr, &world_);
}

TEST_F(SpellWheelPlayer, TheLevitationLessonTurnsBothWheelsToItsSlot)
{
    CharacterInstance& c = Player(Bits({0, 3}), kRuleShopSpells);
    gCurrentAreaIndex = 0; // inside an area: no hub message follows
    SpellWheel_Create();
    SpellWheel_Rebuild(&c);
    gShopRules.lesson = 23;
    Lesson_Complete(nullptr, 23, 0);
    EXPECT_EQ(gPendingLessonSpell, 23);
    EXPECT_EQ(Character_SelectedSlot(&c), 2);
    EXPECT_EQ(gSpellSelector->select.group[0], 2);
    EXPECT_EQ(gSpellSelector->turnAngle[0], kQuarterTurn);
    EXPECT_EQ(gSpellSelector->turnAngle[1], kQuarterTurn);
}

TEST_F(SpellWheelPlayer, TheFrameStepResetsTheSpellBitsAndRunsThePendingAction)
{
    CharacterInstance& c = Player(Bits({0, 26}));
    SpellWheel_CharacterUpdate(&c); // no selector: nothing
    EXPECT_EQ(c.spellStepBits, 0);
    SpellWheel_Create();
    const uint32_t light = c.spellState & 0x40;
    gSpellSelector->pendingAction[0] = kSpellActionLight;
    SpellWheel_CharacterUpdate(&c);
    EXPECT_EQ(c.spellStepBits, kSpellStepCasting | kSpellStepLight);
    EXPECT_NE(c.spellState & 0x40, light) << "the light toggled";
    EXPECT_EQ(gSpellSelector->pendingAction[0], kSpellActionNone) << "asked for once";
    SpellWheel_CharacterUpdate(&c);
    EXPECT_EQ(c.spellStepBits, kSpellStepCasting);
    // A level that switches spells off leaves only the reset.
    gSpellWheel.spellsOff = 1;
    SpellWheel_CharacterUpdate(&c);
    EXPECT_EQ(c.spellStepBits, 0);
    // Characters other than the two players are left alone.
    CharacterInstance stranger;
    stranger.playerIndex = -1;
    stranger.spellStepBits = kSpellStepCasting;
    gSpellWheel.spellsOff = 0;
    SpellWheel_CharacterUpdate(&stranger);
    EXPECT_EQ(stranger.spellStepBits, kSpellStepCasting);
}

} // namespace
