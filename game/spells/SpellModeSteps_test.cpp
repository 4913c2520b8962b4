#include "game/spells/SpellModeSteps.h"

#include "gameapi/charsys/CharInstTestSupport_test.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/Cloak.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/spells/SpellSelect.h"

#include <gtest/gtest.h>


namespace {

// The spell-mode step on a character of its own: its transformation, cloak, wand light, action
// and the spell-wheel state. A spell effect's end shows as the cloak coming off: a cloak that is
// seen but not worn is dropped at once.
class SpellModeStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gSpellModes;
        savedWheel = gLevelRules.spellWheel;
        savedSelect = gSpellSelect;
        gSpellModes = SpellModeServices{};
        gLevelRules.spellWheel = &wheelState;
        SpellSelect_Reset(&select);
        gSpellSelect = &select;
        ActionTypes_Install();
        // The spell abilities are the character record's own mask.
        c.entry = &entry;
        entry.params = &params;
        SetAbilities(0);
        c.playerIndex = 0;
        c.stateFlags = kCharActive;
        c.typeBlock.action.id = -1;
        c.alterEgo = &form;
    }
    void TearDown() override
    {
        gSpellModes = saved;
        gLevelRules.spellWheel = savedWheel;
        gSpellSelect = savedSelect;
    }
    // Puts a seen cloak on the character; true once the spell effect ended it.
    void Arm() { c.spellState |= kCloakVisible; }
    bool Ended() const { return (c.spellState & kCloakBits) == 0; }
    SpellModeServices saved;
    void* savedWheel = nullptr;
    SpellSelectState* savedSelect = nullptr;
    int wheelState = 0;
    SpellSelectState select;
    CharAlterEgo form{0, -1};
    CharacterInstance c;
    CharacterParams params;
    CharListEntry entry;
    void SetAbilities(uint64_t mask)
    {
        params.abilities[0] = static_cast<uint32_t>(mask);
        params.abilities[1] = static_cast<uint32_t>(mask >> 32);
    }
};

TEST_F(SpellModeStepsTest, AShortTapEndsTheSpellEffectUnlessTheLightIsOn)
{
    c.spellMode = 4;
    c.actionMarks = kSpellCastHeld;
    const struct {
        float hold;
        bool restarts;
    } taps[] = {{0.1f, true}, {0.25f, false}};
    for (const auto& t : taps) {
        Arm();
        c.tapTimers[0] = t.hold;
        Spell_StepSpellMode(&c, 0, 0, 0, 0);
        EXPECT_EQ(Ended(), t.restarts) << t.hold;
    }
    // An action whose type has flag 4 (and not flag 0x80000 of its second word) lets it restart;
    // action 84, one without the flag, and actions 123 and 10 do not. Non-players never.
    c.tapTimers[0] = 0.1f;
    const struct {
        int16_t action;
        uint32_t flags, flags2;
        bool restarts;
    } actions[] = {{8, 4, 0, true}, {8, 4, 0x80000, false}, {7, 0, 0, false}, {84, 4, 0, false},
                   {123, 4, 0, false}, {10, 4, 0, false}};
    for (const auto& a : actions) {
        ActionType& type = gActionTypes[a.action];
        const ActionType kept = type;
        type.flags = a.flags, type.flags2 = a.flags2;
        Arm();
        c.typeBlock.action.id = a.action;
        Spell_StepSpellMode(&c, 0, 0, 0, 0);
        type = kept;
        EXPECT_EQ(Ended(), a.restarts) << a.action;
    }
    c.typeBlock.action.id = -1;
    c.playerIndex = -1;
    Arm();
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_FALSE(Ended());
    // In spell mode 3 the light follows the wand light's state; lit, a tap restarts nothing.
    c.playerIndex = 0;
    c.spellMode = 3;
    c.spellState |= kSpellWandLightState;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellLight, 1);
    EXPECT_TRUE(c.spellState & kSpellWandLightState);
    EXPECT_FALSE(Ended());
    // Held in action 153 for a quarter second the lit effect ends: light, wand light and cloak.
    c.typeBlock.action.id = kSpellHoldAction;
    c.tapTimers[0] = 0.25f;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_TRUE(Ended());
    EXPECT_EQ(c.spellLight, 0);
    EXPECT_FALSE(c.spellState & kSpellWandLightState);
    // In any other mode the wand light's state is cleared.
    c.spellState |= kSpellWandLightState;
    c.spellMode = 4;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_FALSE(c.spellState & kSpellWandLightState);
}

TEST_F(SpellModeStepsTest, TheCaretakerTapsIntoTheCloakMode)
{
    gSpellModes.caretaker = 5;
    c.typeId = 5;
    c.spellMode = 0;
    c.actionMarks = kSpellCastHeld;
    c.tapTimers[0] = 0.1f;
    Arm();
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellMode, 1);
    EXPECT_TRUE(Ended());
}

TEST_F(SpellModeStepsTest, CloakModeKeepsTheLightUntilATakeOver)
{
    c.spellMode = 1;
    c.spellState |= kCloakVisible | kCloakWorn;
    SetAbilities(uint64_t{1} << 21);
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellLight, 1);
    EXPECT_EQ(c.spellState & kCloakBits, kCloakVisible | kCloakWorn) << "lit: no restart";
    // Taken over, the cloak comes off and with it the light.
    Spell_StepSpellMode(&c, 0, 0, 0, 1);
    EXPECT_EQ(c.spellState & kCloakBits, 0u);
    EXPECT_EQ(c.spellLight, 0);
}

TEST_F(SpellModeStepsTest, APotionFormLightsAndAnIdleCastSetsTheWheelToModeZero)
{
    form.kind = 16;
    c.spellMode = 2;
    select.group[0] = 2;
    c.actionMarks = kSpellCastHeld;
    c.tapTimers[0] = 1.0f;
    // Busy in an action: the light comes on, the mode stays.
    c.typeBlock.action.id = 3;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellLight, 1);
    EXPECT_EQ(c.spellMode, 2);
    // Idle with the cast held: mode 0, and the spell wheel follows.
    c.typeBlock.action.id = -1;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellMode, 0);
    EXPECT_EQ(select.group[0], 0) << "the spell wheel follows";
}

TEST_F(SpellModeStepsTest, LeavingATransformationWithoutAPendingFormRestoresNothing)
{
    form.kind = 16;
    c.spellLight = 1;
    c.spellMode = 4;
    for (int32_t mode = 0; mode < 3; ++mode)
        Character_LeaveTransformation(&c, mode);
    Character_LeaveTransformation(nullptr, 1);
    EXPECT_EQ(c.spellMode, 4);
    EXPECT_EQ(c.spellLight, 1);
}

} // namespace

namespace {

constexpr uint32_t kUnevaluated = 0xFFFFFFFFu;

// No data gives a character the cloak attribute: no layer state is made, and a state a character
// holds is neither blended nor evaluated, in the cloak or the hover action alike.
TEST(CloakLayer, WithoutTheCloakAttributeNoLayerIsMadeOrBlended)
{
    const CloakLayerServices saved = gCloakLayer;
    gCloakLayer.hoverAction = 8;
    CharacterParams params;
    params.abilities[0] = 1u << 21; // the cloak's ability bit
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance c;
    c.entry = &entry;
    c.spellLight = 1;
    c.spellMode = 1;
    c.typeBlock.action.id = -1;
    Character_CreateExtraAnimStates(&c);
    EXPECT_EQ(c.linkedAnimState, nullptr);
    EXPECT_EQ(c.cloakAnimState, nullptr);

    charsys::test::CharWorld charWorld;
    CharInst* state = charWorld.NewInstance();
    constexpr uint32_t kUnevaluated = 0xFFFFFFFFu;
    state->evalStamp = kUnevaluated;
    c.linkedAnimState = c.cloakAnimState = state;
    float matrices[16] = {};
    for (int16_t action : {int16_t(-1), int16_t(8)}) {
        c.typeBlock.action.id = action;
        Character_StepCloakAnimation(&c, matrices);
        EXPECT_EQ(state->evalStamp, kUnevaluated) << "action " << action;
    }
    c.entry = nullptr;
    gCloakLayer = saved;
}

TEST(CloakFade, FadingOnlyWhileSeenAndNotWorn)
{
    CharacterInstance c;
    c.cloakFade = 0.25f;
    float fade = 1.0f;
    const struct {
        uint32_t bits;
        bool fading;
    } cases[] = {{0, false}, {kCloakVisible, true}, {kCloakVisible | kCloakWornA, false}, {kCloakWornA, false},
                 {kCloakVisible | kCloakWorn, true}};
    for (const auto& k : cases) {
        c.spellState = k.bits;
        EXPECT_EQ(Character_CloakFading(&c, &fade), k.fading) << k.bits;
    }
    EXPECT_FLOAT_EQ(fade, 0.25f);
    EXPECT_FALSE(Character_CloakFading(nullptr, &fade));
}

} // namespace
