/*
 * Checks the animation-name table, first alone and then as the character system uses it. The plain
 * tests read rows through the table's accessors, comparing them with known ids, looking for
 * repeated names and searching for names regardless of case. The fixture tests run the start-up,
 * CharacterSys_ConfigureForGame followed by CharacterSys_InitPerm, and check that character
 * entries and the id globals of the jump, hang, carry, flatten and wand-light code then agree with
 * the table. The start-up works on globals, so the fixture saves them before each test and puts
 * them back afterwards.
 */
#include "game/characters/AnimationNames.h"

#include "game/actions/CharAction.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/Climbing.h"
#include "game/characters/Flattening.h"
#include "game/actions/Hanging.h"
#include "game/actions/Jumping.h"
#include "game/actions/SuperCarry.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/WandLight.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/AbilityRules.h"
#include "game/characters/Water.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypeSteps.h"
#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <strings.h>

namespace {

// One expected row. The flags are compared for equality with the whole flag word, so a row that
// gained an additional bit would fail just as one that lost its bit.
struct NamedId {
    const char* name;
    int32_t id;
    uint32_t flags;
};

// Ids and movement, idle, stun, attack and landing classes the game code
// reads by number.
constexpr NamedId kNamed[] = {
    {"walk", 0, kAnimNameWalk},          {"idle", 1, kAnimNameIdle},       {"run", 3, kAnimNameRun},
    {"tiptoe", 4, kAnimNameTiptoe},      {"fall", 5, 0},                   {"jump", 6, 0},                   {"run2", 24, kAnimNameRun},
    {"weaponidle", 26, 0},               {"tiptoe2", 65, kAnimNameTiptoe}, {"walk2", 66, kAnimNameWalk},
    {"fallland", 91, kAnimNameFallLanding}, {"build", 99, 0},              {"stun", 173, 0},
    {"stun10", 182, 0},                  {"stunned3", 185, kAnimNameStunned}, {"fight15", 293, kAnimNameFight},
    {"swordcombo1", 294, kAnimNameSwordCombo}, {"ride33", 354, 0},         {"web_stunned", 876, 0},
};

TEST(AnimationNames, NamesSitAtTheIdsTheGameReadsWithTheirClasses)
{
    for (const NamedId& n : kNamed) {
        // Stops at the first row without a name; the streamed name tells which row it was.
        ASSERT_NE(AnimationNames_Name(n.id), nullptr) << n.name;
        EXPECT_STREQ(AnimationNames_Name(n.id), n.name);
        EXPECT_EQ(AnimationNames_Flags(n.id), n.flags) << n.name;
    }
    // Outside the table, and a row the game leaves unnamed.
    for (int32_t id : {-1, kAnimationNameCount, 7}) {
        // -1 and 878 lie just past either end of the table, while 7 lies inside it, so there the
        // null must come from the row itself.
        EXPECT_EQ(AnimationNames_Name(id), nullptr) << id;
        EXPECT_EQ(AnimationNames_Flags(id), 0u) << id;
    }
}

TEST(AnimationNames, EveryNameIsFoundAtItsOwnId)
{
    // A name given twice would resolve every entry to its first row only.
    std::set<std::string> seen;
    for (int32_t id = 0; id < kAnimationNameCount; ++id) {
        const char* name = AnimationNames_Name(id);
        if (!name)
            continue;
        // Lookups ignore case, as "IDLE" resolving to row 1 shows further down, so "Walk" and
        // "walk" would be the same name twice. Folding to lower case lets the set catch that.
        std::string lower(name);
        // tolower is undefined for negative values other than EOF, which a plain char can hold;
        // the cast keeps the argument in range.
        for (char& ch : lower) ch = char(tolower(static_cast<unsigned char>(ch)));
        EXPECT_TRUE(seen.insert(lower).second) << name;
    }
    // Without this a table of nothing but null names would pass, since the loop skips each unnamed
    // row.
    EXPECT_GT(seen.size(), 100u);
}

// The animations the actions, items, gizmos and AI rows ask for by name have rows, so a
// character file that gives one binds it.
TEST(AnimationNames, TheAnimationsTheGameAsksForByNameHaveRows)
{
    for (const char* name :
         {"jump", "land", "choose", "Swim_Choose", "buck", "ride", "hoverdown", "ballooning", "Alter_Ego_Out",
          "ledge_idle", "pulllever", "grapple_idle", "grapple_swing", "grapple_hang", "grapple_up", "grapple_down",
          "grapple_grab", "grapple_gunout", "item_pickup", "item_pickup_left", "item_grab", "item_grab_left",
          "throw_target", "staff_attach", "vorsa_cast", "Swim_Spellit", "supercarry_idle", "supercarry_walk",
          "supercarry_pickup", "supercarry_putdown", "supercarry_throw", "supercarry_bash", "supercarry_jump",
          "supercarry_fall", "supercarry_land", "supercarry_fallland", "Swim_Supercarry_Idle",
          "Swim_Supercarry_Pickup", "Swim_Supercarry_Swim"}) {
        bool found = false;
        // The null test has to come before strcasecmp, which needs two real strings. The
        // comparison ignores case because callers spell names such as "Swim_Choose" with capitals.
        for (int32_t id = 0; id < kAnimationNameCount && !found; ++id)
            found = AnimationNames_Name(id) && strcasecmp(AnimationNames_Name(id), name) == 0;
        EXPECT_TRUE(found) << name;
    }
}

// Gives each test an empty character system and undoes the start-up's changes afterwards. A global
// that the start-up newly writes needs a saved copy here too, or its value leaks into later tests.
class AnimationNamesInstalled : public ::testing::Test {
protected:
    void SetUp() override
    {
        // std::string cannot be built from a null pointer, so a missing folder is kept as an empty
        // string. The string is a copy and does not depend on the folder's own storage.
        savedFolder = Paths_GetCharacterFolder() ? Paths_GetCharacterFolder() : "";
        savedList = gCharList;
        savedCount = gCharListCount;
        // The step also looks up the ids the routines find by name.
        jump = gJumpAnims;
        hang = gHangAnims;
        climb = gClimbAnims;
        water = gWaterAnims;
        carry = gSuperCarryIds;
        flatten = gFlattenServices;
        hits = gHitActions;
        // Only this member of gContactActions is saved and restored; a test that changes another
        // one has to put it back itself.
        inBarrel = gContactActions.inBarrel;
        wandLight = gWandLight;
        // With no character list and no character-system globals, whatever a test finds afterwards
        // was built by its own start-up calls.
        gCharList = nullptr;
        gCharListCount = 0;
        CharSys_DestroyGlobals();
    }
    void TearDown() override
    {
        // What the test built is taken down first, while gCharList still holds the test's value;
        // the saved list and ids come back only after that.
        CharTable_Destroy();
        // Unhooks the name tables so that later tests do not resolve names through the ones
        // installed here.
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        CharSys_DestroyGlobals();
        Paths_SetCharacterFolder(savedFolder.c_str());
        gCharList = savedList;
        gCharListCount = savedCount;
        gJumpAnims = jump;
        gHangAnims = hang;
        gClimbAnims = climb;
        gWaterAnims = water;
        gSuperCarryIds = carry;
        gFlattenServices = flatten;
        gHitActions = hits;
        gContactActions.inBarrel = inBarrel;
        gWandLight = wandLight;
    }
    std::string savedFolder;
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
    JumpAnimIds jump;
    HangAnimIds hang;
    ClimbAnimIds climb;
    WaterAnimIds water;
    SuperCarryIds carry;
    FlattenServices flatten;
    HitActionIds hits;
    int16_t inBarrel = -1;
    WandLightServices wandLight;
};

TEST_F(AnimationNamesInstalled, TheCharacterSystemStepMakesEntriesResolveToAnimationIds)
{
    CharacterSys_ConfigureForGame();
    // The globals come from the configure call, before InitPerm has run; without them there is
    // nothing further to check.
    ASSERT_NE(gCharSysGlobals, nullptr);
    // Before the step nothing is installed: no name resolves.
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    // The tables were cleared just above, so this -1 proves that the names found later are the
    // work of CharacterSys_InitPerm.
    EXPECT_EQ(CharAnim_FindActionByName("walk"), -1);
    CharacterSys_InitPerm();

    struct Case {
        const char* action;
        uint16_t number;
    } cases[] = {{"walk", 0}, {"IDLE", 1}, {"fall", 5}, {"Jump", 6}, {"walk2", 66},
                 // An action type's name is not an animation's.
                 {"MagicPush", 0xFFFF}, {"", 0xFFFF}};
    for (const Case& c : cases) {
        CharAnimEntry entry;
        // The entry needs its own heap copy of the name, released with RyMemFree once resolved.
        // The pointer is then nulled so that the entry does not go out of scope holding freed
        // memory.
        entry.action = RyStrDup(0, c.action, "test");
        CharAnimEntry_Resolve(&entry);
        // The number is 16 bits wide, so "not found" reads as 0xFFFF, the low half of -1. "IDLE"
        // gives 1 from the row "idle"; "MagicPush" gives 0xFFFF.
        EXPECT_EQ(entry.actionNumber, c.number) << c.action;
        RyMemFree(0, entry.action);
        entry.action = nullptr;
    }
    EXPECT_STREQ(CharAnim_GetActionName(0), "walk");
    // 878 is one past the last id. This getter answers "?" there, where AnimationNames_Name gives
    // null.
    EXPECT_STREQ(CharAnim_GetActionName(kAnimationNameCount), "?");
    EXPECT_EQ(AnimationNames_Flags(0), kAnimNameWalk);
}

} // namespace

TEST_F(AnimationNamesInstalled, TheStepLooksUpTheRoutinesAnimationsOnceTheTableIsThere)
{
    // The ids the movement and carry routines look up by name were read before
    // the table existed (every one -1) until this step read them again.
    CharacterSys_ConfigureForGame();
    CharacterSys_InitPerm();
    // The expected ids are looked up by name instead of written as numbers, so the test still
    // holds if rows move.
    const int32_t flip = CharAnim_FindActionByName("flip"), fallLand = CharAnim_FindActionByName("fallland");
    const int32_t magnetWalk = CharAnim_FindActionByName("magnet_walk_metal");
    const int32_t wheelie = CharAnim_FindActionByName("wheelie");
    // Checked before the comparisons: if the lookup and the global were both -1 they would match
    // with nothing resolved.
    ASSERT_NE(flip, -1);
    ASSERT_NE(fallLand, -1);
    EXPECT_EQ(gJumpAnims.flip, flip);
    EXPECT_EQ(gJumpAnims.backflip, CharAnim_FindActionByName("backflip"));
    EXPECT_EQ(gHangAnims.magnetWalk, magnetWalk);
    EXPECT_NE(magnetWalk, -1);
    EXPECT_EQ(gFlattenServices.wheelieAnim, wheelie);
    EXPECT_EQ(gSuperCarryIds.plainFallLand, fallLand);
    // A name the table lacks stays none.
    EXPECT_EQ(gHangAnims.ledgeGrab, -1);
}

// The wand light reads its action, its animations, the pad's buttons and the game's two hooks
// from the start-up: the action table's "LightUp" row, the table's wand-light rows by name.
TEST_F(AnimationNamesInstalled, TheWandLightTakesItsActionAnimationsButtonsAndHooksFromTheStartUp)
{
    // The action table goes in before the start-up, which takes the "LightUp" action from it.
    ActionTypes_Install();
    // Blanked so that the values read below can come only from this test's start-up, not from an
    // earlier one.
    gWandLight = WandLightServices{};
    CharacterSys_ConfigureForGame();
    CharacterSys_InitPerm();
    const WandLightServices& sv = gWandLight;
    EXPECT_EQ(sv.lightUpAction, 153);
    EXPECT_STREQ(ActionType_Get(sv.lightUpAction)->name, "LightUp");
    // Pairs the id the start-up stored for each role with the row name it should lead back to, so
    // swapped roles show up even when both ids are valid.
    const struct {
        int16_t id;
        const char* name;
    } anims[] = {{sv.idle, "wandlight_idle"},         {sv.cast, "wandlight_cast"},
                 {sv.walk, "wandlight_walk"},         {sv.run, "wandlight_run"},
                 {sv.tiptoe, "wandlight_tiptoe"},     {sv.jump, "wandlight_jump"},
                 {sv.land, "wandlight_land"},         {sv.turn, "wandlight_turn"},
                 {sv.pulse, "wandlight_pulse"},       {sv.swimIdle, "Swim_wandlight_idle"},
                 {sv.swimCast, "Swim_wandlight_cast"}, {sv.swim, "Swim_wandlight_swim"},
                 {sv.fall, "fall"},                   {sv.fallLand, "fallland"},
                 {sv.plainLand, "land"},              {sv.plainIdle, "idle"},
                 {sv.backpackFallLand, "backpackfallland"}};
    // Collects the ids to catch two roles sharing a row: 17 roles must leave 17 ids in the set.
    std::set<int16_t> distinct;
    for (const auto& a : anims) {
        EXPECT_NE(a.id, -1) << a.name;
        EXPECT_STREQ(CharAnim_GetActionName(a.id), a.name);
        distinct.insert(a.id);
    }
    EXPECT_EQ(distinct.size(), std::size(anims)) << "each role its own row";
    // Compared with the live button settings rather than fixed bits, so the test follows a changed
    // pad layout.
    EXPECT_EQ(sv.actionMask, gCharButtons.action);
    EXPECT_EQ(sv.jumpMask, gCharButtons.jump);
    EXPECT_EQ(sv.lightHook, &Character_UpdateWandLightFlag);
    // The next check calls through this pointer, so a null has to end the test here.
    ASSERT_NE(sv.mayLight, nullptr);
    CharacterInstance c;
    EXPECT_TRUE(sv.mayLight(&c));
}
