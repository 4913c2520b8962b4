#include "game/spells/SpellModeSteps.h"

#include "gameapi/charsys/CharInstTestSupport_test.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/actions/Cloak.h"
#include "game/levels/LevelRuleHooks.h"
#include "game/spells/SpellSelect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The spell-mode step over recording services: what it did, in order. The character's
// transformation, cloak, wand light, action and the spell-wheel state are its own.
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
        log.clear();
        pending = 0, swap = 0;
        formTimer = 0.0f, liftHeight = 0.0f, reach = 1;
        // The spell abilities are the character record's own mask.
        c.entry = &entry;
        entry.params = &params;
        SetAbilities(0);
        SpellModeServices& s = gSpellModes;
        s.pendingForm = [](const CharacterInstance*) { return pending; };
        s.formTimer = [](const CharacterInstance*) { return formTimer; };
        s.formLimit = 10.0f;
        s.swapButtons = [](const CharacterInstance*) { return swap; };
        s.swapForm = [](CharacterInstance*) { log.push_back("swap"); };
        s.swapBack = [](CharacterInstance*) { log.push_back("back"); };
        s.refreshWheel = [](CharacterInstance*) { log.push_back("refresh"); };
        s.mayCastLift = [](const CharacterInstance*) { return 1; };
        s.findLiftable = [](CharacterInstance*, float range, float* height, int32_t* inReach) -> void* {
            *height = liftHeight;
            *inReach = reach;
            return range == kLiftRange ? &reach : nullptr;
        };
        s.lift = [](CharacterInstance*, void*) { log.push_back("lift"); };
        s.endEffect = [](CharacterInstance*) { log.push_back("end"); };
        s.startEffect = [](CharacterInstance*, int32_t m) { log.push_back("start" + std::to_string(m)); };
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
    SpellModeServices saved;
    void* savedWheel = nullptr;
    SpellSelectState* savedSelect = nullptr;
    int wheelState = 0;
    SpellSelectState select;
    CharAlterEgo form{0, -1};
    CharacterInstance c;
    static inline std::vector<std::string> log;
    static inline float formTimer = 0.0f, liftHeight = 0.0f;
    static inline int32_t pending = 0, swap = 0, reach = 1;
    CharacterParams params;
    CharListEntry entry;
    void SetAbilities(uint64_t mask)
    {
        params.abilities[0] = static_cast<uint32_t>(mask);
        params.abilities[1] = static_cast<uint32_t>(mask >> 32);
    }
};

using Log = std::vector<std::string>;

TEST_F(SpellModeStepsTest, AShortTapRestartsTheSpellEffectUnlessTheLightIsOn)
{
    c.spellMode = 4;
    c.actionMarks = kSpellCastHeld;
    const struct {
        float hold;
        bool restarts;
    } taps[] = {{0.1f, true}, {0.25f, false}};
    for (const auto& t : taps) {
        log.clear();
        c.tapTimers[0] = t.hold;
        Spell_StepSpellMode(&c, 0, 0, 0, 0);
        EXPECT_EQ(log, t.restarts ? (Log{"end", "start4"}) : Log{}) << t.hold;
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
        log.clear();
        c.typeBlock.action.id = a.action;
        Spell_StepSpellMode(&c, 0, 0, 0, 0);
        type = kept;
        EXPECT_EQ(log, a.restarts ? (Log{"end", "start4"}) : Log{}) << a.action;
    }
    c.typeBlock.action.id = -1;
    c.playerIndex = -1;
    log.clear();
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_TRUE(log.empty());
    // In spell mode 3 the light follows the wand light's state; lit, a tap restarts nothing.
    c.playerIndex = 0;
    c.spellMode = 3;
    c.spellState |= kSpellWandLightState;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellLight, 1);
    EXPECT_TRUE(c.spellState & kSpellWandLightState);
    EXPECT_TRUE(log.empty());
    // Held in action 153 for a quarter second the lit effect ends.
    c.typeBlock.action.id = kSpellHoldAction;
    c.tapTimers[0] = 0.25f;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(log, (Log{"end"}));
    // In any other mode the wand light's state is cleared.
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
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellMode, 1);
    EXPECT_EQ(log, (Log{"end", "start1"}));
}

TEST_F(SpellModeStepsTest, CloakModeKeepsTheLightUntilATakeOver)
{
    c.spellMode = 1;
    c.spellState |= kCloakVisible | kCloakWorn;
    SetAbilities(uint64_t{1} << 21);
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellLight, 1);
    EXPECT_TRUE(log.empty()); // lit: no restart
    EXPECT_EQ(c.spellState & kCloakBits, kCloakVisible | kCloakWorn);
    // Taken over, the cloak comes off and with it the light.
    Spell_StepSpellMode(&c, 0, 0, 0, 1);
    EXPECT_EQ(c.spellState & kCloakBits, 0u);
    EXPECT_EQ(c.spellLight, 0);
}

TEST_F(SpellModeStepsTest, LevitationLiftsALevelObjectAfterAQuarterSecond)
{
    c.spellMode = 2;
    SetAbilities(uint64_t{1} << 24);
    c.position[1] = 1.0f;
    const struct {
        float height, hold;
        int32_t reach;
        bool lifts;
    } cases[] = {{1.5f, 0.25f, 1, true}, {2.0f, 0.25f, 1, true}, {2.01f, 0.25f, 1, false},
                 {1.0f, 0.2f, 1, false}, {1.0f, 1.0f, 0, false}};
    for (const auto& k : cases) {
        log.clear();
        liftHeight = k.height, c.tapTimers[0] = k.hold, reach = k.reach;
        Spell_StepSpellMode(&c, 0, 0, 0, 0);
        EXPECT_EQ(!log.empty() && log[0] == "lift", k.lifts) << k.height << " " << k.hold;
    }
    SetAbilities(0);
    log.clear();
    liftHeight = 1.0f, c.tapTimers[0] = 1.0f, reach = 1;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(SpellModeStepsTest, PotionFormSwapsAndSwapsBack)
{
    form.kind = 16;
    c.actionMarks = kSpellCastHeld;
    c.tapTimers[0] = 1.0f;
    swap = 2;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(c.spellLight, 1);
    EXPECT_EQ(c.spellMode, 2);
    EXPECT_EQ(log, (Log{"swap"}));
    EXPECT_EQ(select.group[0], 2) << "the spell wheel follows";
    // With a form pending: back when pressed or when the form timer runs past its limit.
    pending = 1;
    c.actionMarks = 0;
    log.clear();
    formTimer = 10.0f;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_TRUE(log.empty() || log[0] != "back");
    formTimer = 10.5f;
    log.clear();
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_EQ(log.front(), "back");
    // Busy in another action: it waits.
    log.clear();
    c.typeBlock.action.id = 3;
    Spell_StepSpellMode(&c, 0, 0, 0, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(SpellModeStepsTest, LeavingATransformation)
{
    static std::vector<int32_t> teleports;
    teleports.clear();
    SpellModeServices& s = gSpellModes;
    s.returnToStored = [](CharacterInstance*, int32_t teleport) { teleports.push_back(teleport); };
    s.endFormAtOnce = [](CharacterInstance*) { log.push_back("atonce"); };
    s.setAborted = [](CharacterInstance*) { log.push_back("aborted"); };
    s.restoreRide = [](CharacterInstance*, float fade) { log.push_back(fade == 1.0f ? "ride" : "ride?"); };
    // Not a kind-16 form, or no pending form: nothing to restore.
    form.kind = 3, pending = 1;
    Character_LeaveTransformation(&c, 0);
    form.kind = 16, pending = 0;
    Character_LeaveTransformation(&c, 0);
    EXPECT_TRUE(log.empty());

    pending = 1;
    c.spellLight = 1;
    c.spellMode = 4;
    Character_LeaveTransformation(&c, 1);
    EXPECT_EQ(log, (Log{"atonce", "ride", "refresh"}));
    EXPECT_TRUE(teleports.empty());
    EXPECT_EQ(c.spellMode, 1);
    EXPECT_EQ(c.spellLight, 0);

    log.clear();
    gLevelRules.spellWheel = nullptr; // no spell-wheel state: no refresh
    Character_LeaveTransformation(&c, 2);
    EXPECT_EQ(log, (Log{"aborted", "ride"}));
    Character_LeaveTransformation(&c, 0);
    EXPECT_EQ(teleports, (std::vector<int32_t>{0, 1})); // mode 2 without the teleport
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
