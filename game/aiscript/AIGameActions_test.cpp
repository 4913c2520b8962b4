// The switch, value, side, damage and defence rows on records of the real
// character pool, reached through the game's action table by name.

#include "game/characters/ActionBlock.h"
#include "game/actions/ActionIds.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/aiscript/AIGameSoundPreload.h"
#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTakeOvers.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/combat/Blasts.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include "platform/foundation/system/DebugLogLines_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Each test gets a fresh character pool and a two-entry type list of its own in place of the
// game's globals, which SetUp keeps and TearDown puts back. A test makes characters with Make,
// drives a row by name with Run, then reads the character's fields or the game-wide variables the
// row writes. Globals other than the ones kept here, such as the blasts, spawn group counts, hit
// action ids and hooks, have to be put back by the test that changes them.
class AIGameActions : public testing::Test {
protected:
    // The globals are copied before anything else happens. If the pool assertion ends SetUp early,
    // gtest still calls TearDown, which then has the right values to restore.
    void SetUp() override
    {
        keptList_ = gCharList;
        keptListCount_ = gCharListCount;
        keptFrameTime_ = Game_FrameTime;
        // Emptied so that a row that goes over the players finds only the characters a test puts
        // in a slot itself.
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            keptSlots_[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        // Tags move the players' focus onto this pool's characters.
        keptFocus_[0] = PlayerFocus1;
        keptFocus_[1] = PlayerFocus2;
        characters_.emplace(true);
        pool_ = characters_->pool;
        ASSERT_NE(pool_, nullptr);
        // A type id is an index into entries_, so type 0 reads params_[0] and type 1 reads
        // params_[1]. The run speed 3 and the 6 hit points of type 0 are the numbers the "default"
        // run speed case and the wordless SetHitPoints case expect.
        for (int32_t i = 0; i < 2; ++i)
            entries_[i].params = &params_[i];
        params_[0].runSpeed = 3.0f;
        params_[0].hitPoints = 6;
        gCharList = entries_;
        gCharListCount = 2;
    }
    void TearDown() override
    {
        // The pool goes first, while gCharList still names the fixture's entries. The slots and
        // the focus come back after it, so the kept values are the last ones written.
        characters_.reset();
        gCharList = keptList_;
        gCharListCount = keptListCount_;
        Game_FrameTime = keptFrameTime_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = keptSlots_[i];
        PlayerFocus1 = keptFocus_[0];
        PlayerFocus2 = keptFocus_[1];
        // These two are set to zero rather than to a kept value. The PartyCanBeUnderCover and
        // ColdLevel rows write them, and they would otherwise carry over into the next test.
        gAIGamePartyNotUnderCover = 0;
        gAIGameColdLevel = 0;
    }
    // The name is what a "character=" word finds later. It does not choose the type: each
    // character starts as type 0 and so shares params_[0] until the test changes typeId. The pool
    // owns the character, so the pointer is good until TearDown.
    CharacterInstance* Make(const char* typeName, uint32_t flags = kCharInUse | kCharActive)
    {
        CharacterInstance* c = characters_->Add(typeName, flags);
        c->typeId = 0;
        c->ai.spawnerSlot = 255;
        return c;
    }
    // Runs the row of that name for the character's creature (null: a level script).
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self, int32_t first = 1)
    {
        // A first of 1 stands for the first call of a script line and 0 for a later call. Rows
        // that act once, or that count time from their start, depend on it, so a test that keeps
        // calling one line passes 1 once and 0 from then on. instance_ is the same for all calls
        // of a test, so script parameters set on it stay set.
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, self, first);
    }

    // Optional, so that the pool is made and destroyed at fixed points of SetUp and TearDown and
    // not with the fixture object.
    std::optional<AIGameTestCharacterPool> characters_;
    CharListEntry* keptList_ = nullptr;
    int32_t keptListCount_ = 0;
    float keptFrameTime_ = 0.0f;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    CharacterInstance* keptFocus_[2] = {};
    CharacterPool* pool_ = nullptr;
    CharacterParams params_[2];
    // gCharList points straight at this array, and its entries point at params_. Both are members
    // so that they outlive every call a test makes.
    CharListEntry entries_[2];
    AIScriptInstance instance_{};
};

// ---- switches ---------------------------------------------------------------

struct SwitchCase {
    const char* row;
    std::vector<std::string> words;
    // Code of the flag word, turned into a pointer by AIGame_SwitchWord. kFieldBehaviour1 + n
    // stands for behaviourFlags[n]: NoShadows is listed with + 2 and 0x4, and the script line test
    // reads that bit from behaviourFlags[2].
    uint8_t field;
    uint32_t bit;
    bool startSet; // the bit before the call
    bool endSet;
    // 1 when the script line is done, 0 when it has to be called again.
    int32_t result;
};

TEST_F(AIGameActions, SwitchRowsReadTheirTruthWordsAsTheirRowSays)
{
    const uint8_t W = kFieldBehaviour1;
    // The rows read their words by different rules, so a row can't be moved to another rule
    // without changing scripts. CannotBeSeen wants the whole word: "NOTFALSE" still sets its bit.
    // SetZeroAcceleration takes FALSE anywhere inside a word, so "notFALSEatall" clears. For
    // UseTimeBasedUpdates the last word decides and the sense is turned round: TRUE then FALSE
    // sets the bit, TRUE alone clears it. ExplodeOnImpact clears for "Off" as its first word but
    // not behind "Other", and with no words it changes nothing and returns 0.
    const SwitchCase cases[] = {
        {"CanOpenDoors", {"FALSE", "TRUE"}, uint8_t(W + 7), 0x1, false, true, 1},
        {"OnlyActiveWhenTakenOver", {"FALSE", "TRUE"}, uint8_t(W + 7), 0x8, true, false, 1},
        {"PrefersPlayers", {}, uint8_t(W + 1), 0x20, false, true, 1},
        {"CannotBeSeen", {"FALSE"}, uint8_t(W + 1), 0x100, true, false, 1},
        {"CannotBeSeen", {"NOTFALSE"}, uint8_t(W + 1), 0x100, false, true, 1},
        {"SetZeroAcceleration", {"notFALSEatall"}, kFieldCreatureFlags, 0x10000, true, false, 1},
        {"UseTimeBasedUpdates", {"TRUE", "FALSE"}, uint8_t(W + 2), 0x2000, false, true, 1},
        {"UseTimeBasedUpdates", {"TRUE"}, uint8_t(W + 2), 0x2000, true, false, 1},
        {"CanCollideWithObjects", {}, uint8_t(W + 2), 1u << 26, true, false, 1},
        {"CanCollideWithObjects", {"TRUE"}, uint8_t(W + 2), 1u << 26, false, true, 1},
        {"CheckBasicAbilities", {"isFALSE"}, uint8_t(W + 5), 1u << 12, true, false, 1},
        {"SetVehicleArmour", {}, kFieldVehicle, 0x4, true, false, 1},
        {"ExplodeOnImpact", {"Other", "Off"}, uint8_t(W + 5), 0x2, true, true, 1},
        {"ExplodeOnImpact", {"Off"}, uint8_t(W + 5), 0x2, true, false, 1},
        {"ExplodeOnImpact", {}, uint8_t(W + 5), 0x2, true, true, 0},
        {"CanBeDisarmed", {}, uint8_t(W + 5), 0x4, true, false, 1},
        {"CanBeDisarmed", {"On"}, uint8_t(W + 5), 0x4, false, true, 1},
        {"SetNoWhipDeactivation", {"xfalsex"}, uint8_t(W + 4), 1u << 23, true, false, 1},
        {"IgnoreAsTarget", {}, uint8_t(W + 5), 1u << 23, false, true, 1},
        {"AlwaysTarget", {"FALSE"}, uint8_t(W + 5), 1u << 23, true, false, 1},
        {"SetTakeNoDamage", {}, kFieldState, 1u << 21, false, true, 1},
        {"NoShadows", {"false"}, uint8_t(W + 2), 0x4, true, false, 1},
        {"MakeTargetableByTorps", {}, kFieldDamageOptions, 0x10, false, true, 0},
        {"MakeTargetableByTorps", {"FALSE"}, kFieldDamageOptions, 0x10, true, true, 0},
    };
    for (const SwitchCase& k : cases) {
        // A new character for each case, so no bit set by an earlier row can decide a later one.
        CharacterInstance* self = Make("Guard");
        uint32_t* word = AIGame_SwitchWord(self, k.field);
        ASSERT_NE(word, nullptr);
        *word = k.startSet ? k.bit : 0;
        // The word was just set to the tested bit or to zero, so this is 0 and the last check of
        // the loop catches a row that sets a neighbouring bit.
        const int32_t before = int32_t(*word & ~k.bit);
        EXPECT_EQ(Run(k.row, k.words, self), k.result) << k.row;
        EXPECT_EQ((*word & k.bit) != 0, k.endSet) << k.row << " with " << k.words.size() << " words";
        EXPECT_EQ(int32_t(*word & ~k.bit), before) << k.row << ": only its bit";
    }
}

TEST_F(AIGameActions, SwitchTargetsOwnNamedSetAndWhen)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* bob = Make("Bob");
    CharacterInstance* m1 = Make("Member");
    CharacterInstance* m2 = Make("Member");
    // The caller and m1 share set 3, and m2 is in set 4 to show that a set word stops at its own
    // members.
    self->ai.spawnGroup = 3;
    m1->ai.spawnGroup = 3;
    m2->ai.spawnGroup = 4;
    const uint32_t kDontMove = 1u << 12;
    Run("SetDontMove", {"set=40"}, self);
    EXPECT_TRUE(self->behaviourFlags[1] & kDontMove) << "a set above 32 is no set: the own character";
    EXPECT_FALSE(m1->behaviourFlags[1] & kDontMove);
    // Cleared because the call before set it, and the next check has to see the bit come from
    // "set=3".
    self->behaviourFlags[1] = 0;
    Run("SetDontMove", {"set=3"}, self);
    EXPECT_TRUE(self->behaviourFlags[1] & kDontMove);
    EXPECT_TRUE(m1->behaviourFlags[1] & kDontMove);
    EXPECT_FALSE(m2->behaviourFlags[1] & kDontMove);

    Run("DontSetStoppedFlag", {"character=Bob"}, self);
    EXPECT_TRUE(bob->behaviourFlags[1] & (1u << 13));
    Run("DontSetStoppedFlag", {"character=Bob", "FALSE"}, self);
    EXPECT_FALSE(bob->behaviourFlags[1] & (1u << 13));
    // A name that is not found does not fall back to the caller, unlike the set number out of
    // range above. A mistyped name therefore leaves everyone as they were.
    Run("DontSetStoppedFlag", {"character=Nobody"}, self);
    EXPECT_FALSE(self->behaviourFlags[1] & (1u << 13)) << "an unknown name writes nothing";

    // First-call rows do nothing later; every-call rows act each time.
    Run("CanOpenDoors", {}, self, 0);
    EXPECT_FALSE(self->behaviourFlags[7] & 0x1);
    Run("PrefersPlayers", {}, self, 0);
    EXPECT_TRUE(self->behaviourFlags[1] & 0x20);
    // Later calls of ForcePlayerRecoil ignore the words.
    Run("ForcePlayerRecoil", {"FALSE"}, self, 1);
    EXPECT_FALSE(self->behaviourFlags[4] & (1u << 9));
    Run("ForcePlayerRecoil", {"FALSE"}, self, 0);
    EXPECT_TRUE(self->behaviourFlags[4] & (1u << 9));

    // Level scripts: game-wide switches, and nothing for own-character rows.
    Run("PartyCanBeUnderCover", {"FALSE"}, nullptr);
    // The variable holds the opposite of the row's name, so FALSE stores 1 and the wordless call
    // stores 0.
    EXPECT_EQ(gAIGamePartyNotUnderCover, 1);
    Run("PartyCanBeUnderCover", {}, nullptr);
    EXPECT_EQ(gAIGamePartyNotUnderCover, 0);
    Run("ColdLevel", {}, nullptr);
    EXPECT_EQ(gAIGameColdLevel, 1);
    // Without a character there is nothing to switch, but the row still reports done. A 0 would
    // leave a level script calling the line again and again.
    EXPECT_EQ(Run("PrefersPlayers", {}, nullptr), 1);
}

TEST_F(AIGameActions, SharedBitsAndTypeWideSwitches)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* twin = Make("Twin");
    // FALSE clears bit 18 here and the black sleep row sets the same bit again below. Whichever of
    // the two rows runs last decides for both.
    Run("SetCanBeMindControlled", {"FALSE"}, self);
    EXPECT_FALSE(self->mindControlFlags & (1u << 18));
    Run("SetCanBeBlackSleeped", {"TRUE", "maxtime=4"}, self);
    EXPECT_TRUE(self->mindControlFlags & (1u << 18)) << "one bit for both rows";
    EXPECT_FLOAT_EQ(self->blackSleepMaxTime, 4.0f);

    Run("CannotBePushed", {}, self);
    EXPECT_TRUE(CharList_Params(twin->typeId)->flags & 0x200000u) << "held by the type, so by every one of it";
    // Moving the twin to type 1 makes it read params_[1], which the row did not touch. That shows
    // the flag sits in the parameters of type 0 and not on the characters.
    twin->typeId = 1;
    EXPECT_FALSE(CharList_Params(twin->typeId)->flags & 0x200000u);

    // The alter-ego hold and the torpedo row never finish.
    for (int32_t call = 0; call < 3; ++call) {
        // call == 0 gives first the value 1 once and 0 afterwards, as when a script keeps calling
        // a line that has not finished.
        EXPECT_EQ(Run("StopAlterEgoReturn", {}, self, call == 0), 0);
        EXPECT_EQ(Run("MakeTargetableByTorps", {}, self, call == 0), 0);
    }
    EXPECT_FLOAT_EQ(self->alterEgoReturnDelay, 2.0f);
    EXPECT_TRUE(self->behaviourFlags[1] & (1u << 12)) << "not a player: it may not move";
    // A player is both in a slot and flagged as player controlled. The later call then takes the
    // no-move bit away again, so the hold does not freeze someone a player steers.
    PlayerSlots[0] = self;
    self->stateFlags |= kCharPlayerControlled;
    Run("StopAlterEgoReturn", {}, self, 0);
    EXPECT_FALSE(self->behaviourFlags[1] & (1u << 12));
    EXPECT_EQ(Run("StopAlterEgoReturn", {"character=Nobody"}, self), 1) << "no target: done";
}

// ---- values -----------------------------------------------------------------

TEST_F(AIGameActions, ValueRows)
{
    CharacterInstance* self = Make("Guard");
    // The product is formed first and bounded afterwards: 1 x 4 = 4 is cut to the max 3, and in
    // the next call 1 x 0.1 = 0.1 is raised to the min 0.5.
    Run("SetAnimSpeedMul", {"value=1", "multiply_by=4", "max=3"}, self);
    EXPECT_FLOAT_EQ(self->animSpeedMul, 3.0f);
    Run("SetAnimSpeedMul", {"value=1", "multiply_by=0.1", "min=0.5"}, self);
    EXPECT_FLOAT_EQ(self->animSpeedMul, 0.5f);

    // A height of zero is stored as a tiny positive number, so the field is not zero even then.
    // The row also sets the 0x10 flag.
    Run("SetHoverHeight", {"Height=0"}, self);
    EXPECT_FLOAT_EQ(self->hoverHeight, 0.00001f);
    EXPECT_TRUE(self->flags4536 & 0x10);
    // A word that merely holds "false" clears the flag, but the height in the same call is still
    // stored.
    Run("SetHoverHeight", {"Height=2", "isFalse"}, self);
    EXPECT_FLOAT_EQ(self->hoverHeight, 2.0f);
    EXPECT_FALSE(self->flags4536 & 0x10);

    struct RunCase {
        std::vector<std::string> words;
        float start, expect;
    };
    // 1.0e9 marks "no override" and is not a speed to multiply. Taken as one, 0.1 x 1.0e9 would be
    // cut to the max 5, while the fourth case expects the min 1. The max bounds the size of the
    // speed and keeps its sign: a factor of -2 ends at -5. From a real override of 2, doubling
    // gives 4 and stays under the limit. "clear" puts the marker back, and "default" takes the 3
    // from the type's parameters.
    const RunCase runs[] = {
        {{"multiply=2", "max=5"}, 1.0e9f, 5.0f},
        {{"multiply=-2", "max=5"}, 1.0e9f, -5.0f},
        {{"multiply=2", "max=5"}, 2.0f, 4.0f},
        {{"multiply=0.1", "min=1", "max=5"}, 1.0e9f, 1.0f},
        {{"clear"}, 4.0f, 1.0e9f},
        {{"7"}, 1.0e9f, 7.0f},
        {{"default"}, 1.0e9f, 3.0f},
    };
    for (const RunCase& r : runs) {
        self->runSpeedOverride = r.start;
        EXPECT_EQ(Run("SetRunSpeed", r.words, self), 1);
        EXPECT_FLOAT_EQ(self->runSpeedOverride, r.expect) << r.words[0];
    }
    self->runSpeedOverride = 1.0e9f;
    EXPECT_EQ(Run("SetRunSpeed", {"4", "seek=2"}, self), 1) << "a seek from no override ends at once";
    EXPECT_EQ(self->runSpeedOverride, 1.0e9f);

    // A negative limit is raised to 0, the tightest one, while "clear" stores the 1.0e9 that also
    // marks an absent run speed override.
    Run("SetMaxYRotSeek", {"-3"}, self);
    EXPECT_EQ(self->turnSeekLimit, 0.0f);
    Run("SetMaxYRotSeek", {"clear"}, self);
    EXPECT_EQ(self->turnSeekLimit, 1.0e9f);

    struct Stored {
        const char* row;
        std::vector<std::string> words;
        int32_t expect;
        // A pointer to member lets one loop check byte fields that different rows write.
        uint8_t CharacterInstance::*field;
    };
    // Accuracy in percent is stored turned round, as an inaccuracy from 0 to 255. For 50 that is
    // 50 / 100 x 255 = 127.5, cut to 127. Words outside 0 to 100 are bounded, so 250 gives 0 and
    // -1 gives 255 instead of wrapping in the byte. For SetOnlyAttackSet 255 means no single set,
    // and "all" wins over the number in front of it.
    const Stored stored[] = {
        {"SetShootAccuracy", {"50"}, 127, &CharacterInstance::shootInaccuracy},
        {"SetShootAccuracy", {"100"}, 0, &CharacterInstance::shootInaccuracy},
        {"SetShootAccuracy", {"250"}, 0, &CharacterInstance::shootInaccuracy},
        {"SetShootAccuracy", {"-1"}, 255, &CharacterInstance::shootInaccuracy},
        {"SetOnlyAttackSet", {}, 255, &CharacterInstance::onlyAttackSet},
        {"SetOnlyAttackSet", {"4"}, 4, &CharacterInstance::onlyAttackSet},
        {"SetOnlyAttackSet", {"4", "all"}, 255, &CharacterInstance::onlyAttackSet},
        {"ModifyPushPriority", {"9"}, 9, &CharacterInstance::pushPriority},
    };
    for (const Stored& s : stored) {
        // No case expects 77, so a row that writes nothing fails the check.
        self->*s.field = 77;
        Run(s.row, s.words, self);
        EXPECT_EQ(int32_t(self->*s.field), s.expect) << s.row;
    }
    // "scriptparam=2" takes the number from this slot of the script instance instead of from the
    // word itself, and the float 6 becomes the byte 6.
    instance_.params[2] = 6.0f;
    Run("SetOnlyAttackSet", {"scriptparam=2"}, self);
    EXPECT_EQ(self->onlyAttackSet, 6);

    // Sets count from 1 and set n uses bit n - 1, so set 3 gives 0x4. Both 0 and 32 are refused
    // and leave the mask empty.
    Run("IgnoreTriggerSet", {"set=0"}, self);
    Run("IgnoreTriggerSet", {"set=32"}, self);
    EXPECT_EQ(self->ignoredTriggerSets, 0u);
    Run("IgnoreTriggerSet", {"set=3"}, self);
    EXPECT_EQ(self->ignoredTriggerSets, 0x4u);
}

TEST_F(AIGameActions, HitPointsClampAndDamage)
{
    CharacterInstance* self = Make("Guard");
    struct HpCase {
        std::vector<std::string> words;
        int32_t start, hp, max;
    };
    // A max of -1 in the table means the old 50 is kept. In the other cases the maximum follows
    // the new hit points, even down to 0. 4 - 10 stops at 0, 4 + 3 = 7 is cut to the given 5, and
    // 4 + 200 = 204 stops at 127, the most a signed byte holds. With no words the type's own 6 is
    // used.
    const HpCase cases[] = {
        {{"decrement=10"}, 4, 0, 0},
        {{"increment=3", "max_hit_points=5"}, 4, 5, 5},
        {{"increment=3"}, 4, 7, 7},
        {{"increment=200"}, 4, 127, 127},
        {{"9"}, 1, 9, 9},
        {{"9", "dont_set_max"}, 1, 9, -1},
        {{}, 1, 6, 6},
    };
    for (const HpCase& k : cases) {
        self->hitPoints = int8_t(k.start);
        self->maxHitPoints = 50;
        Run("SetHitPoints", k.words, self);
        EXPECT_EQ(self->hitPoints, k.hp) << (k.words.empty() ? "" : k.words[0]);
        EXPECT_EQ(int32_t(self->maxHitPoints), k.max < 0 ? 50 : k.max);
    }
    bool seen[5] = {};
    // The value is drawn at random with both ends included. If the draws are even, 200 of them
    // miss one of three values with a chance far below one in a billion.
    for (int32_t i = 0; i < 200; ++i) {
        Run("SetHitPoints", {"min=2", "max=4"}, self);
        // These two are assertions and not expectations because hitPoints is used as an index into
        // the five places of seen right below.
        ASSERT_GE(self->hitPoints, 2);
        ASSERT_LE(self->hitPoints, 4);
        seen[self->hitPoints] = true;
    }
    EXPECT_TRUE(seen[2] && seen[3] && seen[4]);

    // 300 does not fit the byte and is held at 255. Wrapped, it would come out as 44.
    self->typeBlock.shieldHitPoints = 0;
    Run("SetShieldHitPoints", {"300"}, self);
    EXPECT_EQ(self->typeBlock.shieldHitPoints, 255);
}

TEST_F(AIGameActions, ScaleOverTimeEndsExactlyOnTheLastCall)
{
    CharacterInstance* self = Make("Guard");
    // The change starts from the character's present scale. Going from 1.5 to 3 in a straight line
    // for 2.1 s of a 2 s change would overshoot to 3.075, so the last call has to land on the
    // target itself.
    self->scale = 1.5f;
    Game_FrameTime = 0.3f;
    EXPECT_EQ(Run("SetScaleOverride", {"time=2", "3"}, self, 1), 0);
    int32_t calls = 1;
    // calls counts the calls that returned 0, starting with the one above. After six calls 1.8 s
    // have passed, and the seventh reaches 2.1 s and returns 1. The limit of 20 ends the loop if
    // the row never finishes.
    while (Run("SetScaleOverride", {"time=2", "3"}, self, 0) == 0 && calls < 20)
        ++calls;
    EXPECT_EQ(calls, 6) << "0.3 s steps over 2 s: the seventh call ends it";
    EXPECT_NEAR(self->scaleOverride, 3.0f, 1e-5f);
    Run("SetScaleOverride", {"reset"}, self, 1);
    EXPECT_EQ(self->scaleOverride, 1.0e9f);
    Run("SetScaleOverride", {"2.5"}, self, 1);
    EXPECT_FLOAT_EQ(self->scaleOverride, 2.5f);
}

// ---- sides, damage, defence ---------------------------------------------------------

TEST_F(AIGameActions, SidesAndDefence)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* bob = Make("Bob");
    // The three side bits the row owns: 0x4 for a call without words, 0x1 for "baddy" and 0x10000
    // for "goodybaddy". "goodie" leaves all three clear.
    const uint32_t kSides = 0x10005u;
    struct SideCase {
        std::vector<std::string> words;
        uint32_t expect;
    };
    const SideCase sides[] = {{{"goodie"}, 0}, {{}, 0x4}, {{"baddy"}, 0x1}, {{"goodybaddy"}, 0x10000}, {{"default"}, 0}};
    for (const SideCase& s : sides) {
        // Starting with all three side bits set shows that the row replaces the side and does not
        // add to it. 0x400 stands for the other bits of the word, which must come through
        // untouched.
        self->sideFlags = kSides | 0x400u;
        Run("SetSide", s.words, self);
        EXPECT_EQ(self->sideFlags & kSides, s.expect) << (s.words.empty() ? "none" : s.words[0]);
        EXPECT_TRUE(self->sideFlags & 0x400u) << "other side bits kept";
    }
    self->sideFlags = kCharSideBaddie;
    self->currentTarget = bob;
    Run("SetSide", {"neutral"}, self);
    EXPECT_EQ(self->currentTarget, nullptr) << "no side in common: the target goes";

    // Bit 30 is the switch for the whole protection. Excepting ALL leaves nothing to be protected
    // from, so the row turns the switch off.
    Run("SetInvulnerable", {"include=BOLT"}, self);
    EXPECT_TRUE(self->behaviourFlags[1] & (1u << 30));
    Run("SetInvulnerable", {"except=ALL"}, self);
    EXPECT_FALSE(self->behaviourFlags[1] & (1u << 30));
    // The unknown name is skipped and the rest of the line still counts, which leaves the one
    // exception for PUNCH in bit 6. The third word sets bit 20.
    Run("SetInvulnerable", {"except=PUNCH", "except=NOSUCH", "still_do_take_hit_anim"}, self);
    EXPECT_TRUE(self->behaviourFlags[1] & (1u << 30));
    EXPECT_EQ(self->invulnerableExceptions, 1u << 6);
    EXPECT_TRUE(self->behaviourFlags[1] & (1u << 20));

    // PUNCH is bit 8 here, since 0xFFFF without 0x100 is 0xFEFF, while in the invulnerability
    // exceptions above it was bit 6. The two masks number their attacks differently, so a bit must
    // not be carried from one to the other.
    Run("SetBlockType", {"include=ALL", "except=PUNCH"}, self);
    EXPECT_EQ(self->blockMask, 0xFEFF);
    self->blockMask = 0x5;
    Run("CanBlock", {"FALSE"}, self);
    EXPECT_EQ(self->blockMask, 0x5) << "no type= word changes nothing";
    // CanBlock adds to the mask it finds: 0x5 with 0xE0 for PARTS and 0x400 for WHIP is 0x4E5.
    // With FALSE it takes away just the named types, so 0x4E5 without 0x400 is 0xE5.
    Run("CanBlock", {"type=PARTS", "type=WHIP"}, self);
    EXPECT_EQ(self->blockMask, 0x4E5);
    Run("CanBlock", {"type=WHIP", "FALSE"}, self);
    EXPECT_EQ(self->blockMask, 0xE5);

    // The bit goes to the caller and not to the character the word names.
    Run("SetBoss", {"character=Bob"}, self);
    EXPECT_TRUE(self->behaviourFlags[6] & (1u << 13));
    EXPECT_FALSE(bob->behaviourFlags[6] & (1u << 13));
    Run("SetBoss", {"character=Bob", "false"}, self);
    EXPECT_TRUE(self->behaviourFlags[6] & (1u << 13)) << "false clears the current one, Bob";

    Run("IgnoreBrawlerClass", {"class=super"}, self);
    EXPECT_EQ(self->ignoredBrawlerClasses, 0x8);
    // An unknown class writes an empty mask, so the class ignored until now is dropped as well.
    Run("IgnoreBrawlerClass", {"class=nosuch"}, self);
    EXPECT_EQ(self->ignoredBrawlerClasses, 0);
}

TEST_F(AIGameActions, KillChoosesItsVictims)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* dying = Make("Dying");
    CharacterInstance* shielded = Make("Shielded");
    // A top byte of stateFlags that is not zero means the character is dying. With "check_if_dead"
    // the row passes over such a character, whose top byte stays at 1, and over one whose
    // protection timer is running. Without that word the same protected character is killed.
    dying->stateFlags |= 0x01000000u;
    shielded->protectionTimer = 1.0f;
    const uint32_t selfBefore = self->stateFlags;
    Run("Kill", {"lastTakeOverObject"}, self);
    EXPECT_EQ(self->stateFlags, selfBefore) << "never took anything over: nothing";

    Run("Kill", {"character=Dying", "check_if_dead"}, self);
    EXPECT_EQ(dying->stateFlags >> 24, 1u);
    Run("Kill", {"character=Shielded", "check_if_dead"}, self);
    EXPECT_EQ(shielded->stateFlags >> 24, 0u);
    Run("Kill", {"character=Shielded", "respawn_at_origin"}, self);
    EXPECT_NE(shielded->stateFlags >> 24, 0u);
    // "respawn_at_origin" is carried by these two bits on the victim, next to the dying state.
    EXPECT_EQ(shielded->behaviourFlags[0] & 0x18000000u, 0x18000000u);
}

// ---- script text end to end -------------------------------------------------------------

TEST_F(AIGameActions, ScriptLinesReachTheRowsAndEndAsTheRowsSay)
{
    AIGameScript text;
    CharacterInstance* self = Make("Guard");
    self->sideFlags = 0;
    text.ReadActions("{\nSetSide baddie\nSetHitPoints 3\nTakeDamage damage=1\nNoShadows\nKill\n}\n");
    // The lines belong to text, so text has to outlive these pointers.
    std::vector<const AIScriptLine*> lines;
    for (const AIScriptLine* a = text.actions.first; a; a = a->next)
        lines.push_back(a);
    ASSERT_EQ(lines.size(), 5u);
    const char* names[] = {"SetSide", "SetHitPoints", "TakeDamage", "NoShadows", "Kill"};
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_NE(lines[i]->entry, nullptr);
        EXPECT_STREQ(lines[i]->entry->name, names[i]);
        EXPECT_EQ(lines[i]->entry->tableIndex, 1) << "the game's table";
    }
    // Calls the handler through the parsed line's own entry and words, so the test covers the way
    // from script text to character without looking up a row by name. Kill stands last in the
    // script because the checks before it need a character that is not dying.
    auto run = [&](size_t i) {
        return lines[i]->entry->handler(nullptr, &instance_, &self->ai.creature, lines[i]->params,
                                        lines[i]->paramCount, 1);
    };
    EXPECT_EQ(run(0), 1);
    EXPECT_EQ(self->sideFlags & 0x10005u, kCharSideBaddie);
    EXPECT_EQ(run(1), 1);
    EXPECT_EQ(self->hitPoints, 3);
    EXPECT_EQ(run(2), 1);
    EXPECT_EQ(self->hitPoints, 2) << "through the character's own hit handling";
    EXPECT_EQ(run(3), 1);
    EXPECT_TRUE(self->behaviourFlags[2] & 0x4);
    EXPECT_EQ(run(4), 1);
    EXPECT_NE(self->stateFlags >> 24, 0u) << "dying";
}

} // namespace

// ---- take-overs, on the take-over code itself -------------------------

TEST_F(AIGameActions, TakeOverRowsDecideWhoTakesOverWhat)
{
    const AIGameTakeOverServices kept = gAIGameTakeOvers;
    int32_t block = 0;
    // The game-wide services point at a local variable from here on, so the kept copy has to be
    // put back before the test returns. The test uses expectations and no assertions, so that last
    // line is reached even when a check fails.
    gAIGameTakeOvers.cutSceneBlock = &block;

    CharacterInstance* self = Make("Guard");
    // A take-over begins with the taker's jump onto its target: the get-in action aimed at it.
    auto begun = [&](CharacterInstance* target) {
        return self->typeBlock.action.id == kActionGetIn && self->typeBlock.action.target == target;
    };
    auto standDown = [&] { Character_SetAction(&self->typeBlock.action, -1); };
    CharacterInstance* car = Make("Car");
    CharacterParams objectParams;
    CharListEntry objectEntry;
    // The kind makes the car an object that can be ridden, but the permission is a separate trait.
    // It is left out at first to show that the row refuses without it.
    objectEntry.kindFlags = kTypeTakeOverObjectA;
    objectEntry.params = &objectParams;
    car->entry = &objectEntry;

    // Riding the car, the guard lets go of it.
    self->typeBlock.controller = car;
    car->typeBlock.controller = self;
    EXPECT_EQ(Run("TakeOver", {"release"}, self), 1);
    EXPECT_EQ(self->typeBlock.controller, nullptr);
    EXPECT_EQ(car->typeBlock.controller, nullptr);
    EXPECT_FALSE(begun(car));
    // Letting go hops the one that rode off: both back to the origin for the rows below.
    for (CharacterInstance* c : {self, car})
        for (float* v : {c->position, c->centre, c->velocity})
            v[0] = v[1] = v[2] = 0.0f;

    EXPECT_EQ(Run("TakeOver", {"target=Car"}, self), 1);
    EXPECT_FALSE(begun(car)) << "its definition does not let it be taken over";
    objectParams.traits |= kTypeCanTakeOver;

    car->stateFlags = kCharInUse; // dead
    // A dead target is given one more chance: the first call returns 0 and a later one gives up
    // with 1. In neither case does the guard start the jump.
    EXPECT_EQ(Run("TakeOver", {"target=Car"}, self, 1), 0);
    EXPECT_EQ(Run("TakeOver", {"target=Car"}, self, 0), 1);
    EXPECT_FALSE(begun(car));

    car->stateFlags = kCharInUse | kCharActive;
    // The row must bring back the number it found and not simply a zero, which the check for 5
    // below proves.
    block = 5;
    EXPECT_EQ(Run("TakeOver", {"target=Car"}, self), 1);
    EXPECT_TRUE(begun(car)) << "the block holds back only other take-overs";
    EXPECT_EQ(block, 5) << "and is in force again afterwards";
    standDown();

    // Nearest: beyond 50 ignored, within 0.2 taken over, between them approached (the
    // creature's goal becomes the object's position).
    struct NearCase {
        float distance;
        int32_t moves, begun, result;
    };
    car->position[2] = 3.0f;
    // The limits 50 and 0.2 apply to squared distances: 7.1 gives 50.41 and is too far, 0.5 gives
    // 0.25 and is approached, 0.3 gives 0.09 and is taken over. The result is 1 when there is
    // nothing to do and 0 both while approaching and on the call that begins the jump.
    for (const NearCase& n : {NearCase{7.1f, 0, 0, 1}, NearCase{0.5f, 1, 0, 0}, NearCase{0.3f, 0, 1, 0}}) {
        standDown();
        // -9 marks a goal that was not written. The car's position has 3 on this axis, while the
        // distance is set through its centre, so a goal of 3 shows that the row aims at the
        // position.
        self->ai.creature.goalPoint[2] = -9.0f;
        car->centre[0] = n.distance; // squared: 50.41, 0.25, 0.09
        EXPECT_EQ(Run("TakeOverNearest", {}, self), n.result) << n.distance;
        EXPECT_FLOAT_EQ(self->ai.creature.goalPoint[2], n.moves ? 3.0f : -9.0f) << n.distance;
        EXPECT_EQ(begun(car), n.begun != 0) << n.distance;
    }
    standDown();

    // Pairing both ways, and the old partner let go.
    CharacterInstance* bike = Make("Bike");
    CharListEntry list[2];
    std::strcpy(list[0].name, "Car");
    std::strcpy(list[1].name, "Bike");
    list[0].params = &params_[0];
    list[1].params = &params_[1];
    // The type words need named entries, so this local list stands in for the fixture's. The count
    // stays 2 and fits both, and the fixture's list is put back before this one goes out of scope.
    gCharList = list;
    car->typeId = 0;
    bike->typeId = 1;
    Run("SetTakeOverTarget", {"type=Car"}, self);
    EXPECT_EQ(self->takeOverTarget, car) << "the caller is of that type too, and never its own partner";
    EXPECT_EQ(car->takeOverTarget, self);
    Run("SetTakeOverTarget", {"type=Bike"}, self);
    EXPECT_EQ(self->takeOverTarget, bike);
    EXPECT_EQ(bike->takeOverTarget, self);
    EXPECT_EQ(car->takeOverTarget, nullptr);
    gCharList = entries_;

    // Tagging away from a player-controlled character: untaggable only when control moved.
    self->stateFlags |= kCharPlayerControlled;
    self->playerIndex = 0;
    car->stateFlags |= kCharPlayerControlled; // another player steers it: the tag is refused
    car->playerIndex = 1;
    // The tag and the FALSE are tied together: the caller becomes untaggable only if control
    // really passes to the car. Otherwise a refused tag would leave the player on a character
    // marked untaggable.
    Run("SetTaggable", {"tag_to=Car", "FALSE"}, self);
    EXPECT_FALSE(self->typeBlock.flags3804 & kCharUntaggable) << "the tag-over failed";
    EXPECT_EQ(self->playerIndex, 0);
    EXPECT_EQ(car->playerIndex, 1);
    car->stateFlags &= ~kCharPlayerControlled;
    car->playerIndex = -1;
    Run("SetTaggable", {"tag_to=Car", "FALSE"}, self);
    EXPECT_TRUE(self->typeBlock.flags3804 & kCharUntaggable);
    EXPECT_EQ(car->playerIndex, 0) << "player 0 steers the car now";
    EXPECT_TRUE(car->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(self->stateFlags & kCharPlayerControlled);
    // And back, by the tag row.
    Run("TagCharacter", {"character=Car", "tag_to=Guard"}, self);
    EXPECT_EQ(self->playerIndex, 0);
    EXPECT_TRUE(self->stateFlags & kCharPlayerControlled);
    EXPECT_FALSE(car->stateFlags & kCharPlayerControlled);
    Run("SetTaggable", {}, self);
    EXPECT_FALSE(self->typeBlock.flags3804 & kCharUntaggable);
    self->stateFlags &= ~kCharPlayerControlled;

    // This row writes the same untaggable bit as SetTaggable, also in the opposite sense: FALSE
    // sets it and no words clear it. The later of the two rows wins.
    Run("CanTakeOver", {"FALSE"}, self);
    EXPECT_TRUE(self->typeBlock.flags3804 & kCharUntaggable);
    Run("CanTakeOver", {}, self);
    EXPECT_FALSE(self->typeBlock.flags3804 & kCharUntaggable);

    gAIGameTakeOvers = kept;
}

// ---- buttons, animations, opponents ---------------------------------------------------

TEST_F(AIGameActions, ScriptedButtons)
{
    CharacterInstance* self = Make("Guard");
    GamePadState pad;
    // The character keeps a plain pointer to this local pad, so the pointer is cleared at the end
    // of the test; the character lives on until TearDown.
    self->typeBlock.control = &pad;
    const uint32_t special = gPadMasks[4];

    // Held: never finishes, pressed on every call.
    for (int32_t call = 0; call < 3; ++call) {
        // An empty pad stands for a new frame. Without it a press from the call before would still
        // be seen. requested tells of a new press and words[1] of a button that is held down.
        pad = GamePadState{};
        EXPECT_EQ(Run("PressSpecialButton", {"hold_button"}, self, call == 0), 0);
        EXPECT_TRUE(pad.requested & special);
        EXPECT_TRUE(pad.words[1] & special);
    }
    // Debounced: pressed once, then only held.
    pad = GamePadState{};
    EXPECT_EQ(Run("PressSpecialButton", {"hold_button", "debounce"}, self, 1), 0);
    EXPECT_TRUE(pad.requested & special);
    for (int32_t call = 0; call < 2; ++call) {
        pad = GamePadState{};
        EXPECT_EQ(Run("PressSpecialButton", {"hold_button", "debounce"}, self, 0), 0);
        EXPECT_FALSE(pad.requested & special);
        EXPECT_TRUE(pad.words[1] & special);
    }
    pad = GamePadState{};
    EXPECT_EQ(Run("PressSpecialButton", {}, self, 1), 1);
    EXPECT_TRUE(pad.requested & special);
    EXPECT_FALSE(pad.words[1] & special);

    pad = GamePadState{};
    EXPECT_EQ(Run("PressActionButton", {"attack_override=SHOOT"}, self), 1);
    EXPECT_EQ(self->attackOverride, 7);
    EXPECT_TRUE(pad.requested & gPadMasks[3]);
    // Both bits have to be set, so the mask is compared with itself and not just with zero.
    EXPECT_EQ(self->behaviourFlags[0] & 0x21000u, 0x21000u);
    Run("PressActionButton", {"attack_override=NOSUCH"}, self);
    EXPECT_EQ(self->attackOverride, 7) << "no override: the byte is kept";
    self->typeBlock.control = nullptr;
}

TEST_F(AIGameActions, ContextAnimationWaitsForItsAction)
{
    CharacterInstance* self = Make("Guard");
    {
        ry::test::LogLines log;
        // It returns done although it was told to wait, because waiting for an animation that
        // never started would stop the script for good.
        EXPECT_EQ(Run("ContextSetAnimation", {"action=Wave", "wait_until_finished"}, self, 1), 1)
            << "an unknown animation starts nothing";
        EXPECT_EQ(log.With("No animation of this name. Wave").size(), 1u) << "refused with one line of the log";
    }
    EXPECT_NE(self->typeBlock.action.id, 104);

    static const char* const kNames[] = {"Idle", "Wave"};
    // The name table is game-wide and an animation's number is its place in it, so Wave is 1. It
    // is taken away again at the end of the test.
    CharAnim_SetActionNameTables(kNames, 2, nullptr);
    EXPECT_EQ(Run("ContextSetAnimation", {"action=Wave", "wait_until_finished", "infinite"}, self, 1), 0);
    EXPECT_EQ(self->typeBlock.action.id, 104);
    EXPECT_EQ(self->typeBlock.action.animation, 1);
    EXPECT_EQ(self->animation.current, 1);
    EXPECT_EQ(Run("ContextSetAnimation", {"action=Wave", "wait_until_finished", "infinite"}, self, 0), 0);
    self->typeBlock.action.id = 3; // another action took over
    // The wait ends as soon as the character's action is no longer the row's own 104, even with
    // "infinite". A script is thus not held up when something else interrupts the animation.
    EXPECT_EQ(Run("ContextSetAnimation", {"action=Wave", "wait_until_finished", "infinite"}, self, 0), 1);
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);

    Run("OverrideAnimation", {"from=All"}, self);
    EXPECT_EQ(self->ai.animRequests[0], -1);
    EXPECT_EQ(self->ai.animRequests[1], -1);
    // Names of animations the character's record does not hold give none, and so no pair.
    self->ai.animRequests[0] = self->ai.animRequests[1] = 7;
    Run("OverrideAnimation", {"from=All", "to=Wave"}, self);
    EXPECT_EQ(self->ai.animRequests[0], -1);
    EXPECT_EQ(self->ai.animRequests[1], -1);
}

TEST_F(AIGameActions, OpponentChoiceKeepsTheLastWord)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* bob = Make("Bob");
    CharacterInstance* ann = Make("Ann");
    CharacterInstance* p0 = Make("Hero");
    PlayerSlots[0] = p0;
    Run("SetOpponent", {"opponent=Bob", "opponent=Ann"}, self);
    EXPECT_EQ(self->fightOpponent, ann);
    // The word finds slot 0 here even though the hero does not yet carry the player-controlled
    // flag.
    Run("SetOpponent", {"opponent=Ann", "opponent=Player1"}, self);
    EXPECT_EQ(self->fightOpponent, p0);
    // The last word wins even when it finds nobody: the earlier Player1 is dropped and the
    // opponent becomes null.
    Run("SetOpponent", {"opponent=Player1", "opponent=nearest_enemy"}, self);
    EXPECT_EQ(self->fightOpponent, nullptr);
    self->lastAttacker = bob;
    Run("SetOpponent", {"last_attacker"}, self);
    EXPECT_EQ(self->fightOpponent, bob);
    p0->stateFlags |= kCharPlayerControlled;
    Run("SetOpponent", {"opponent=nearest_player"}, self);
    EXPECT_EQ(self->fightOpponent, p0);
    p0->behaviourFlags[2] |= 0x1; // not with the party
    Run("SetOpponent", {"opponent=nearest_player"}, self);
    EXPECT_EQ(self->fightOpponent, nullptr);
}

TEST_F(AIGameActions, SoundRowsOfLoadedScriptsArePreloaded)
{
    // The hook is a plain function pointer, so the lambda can't capture anything and the list has
    // to be static. It is emptied first because it would keep its names if the test ran twice in
    // one process.
    static std::vector<std::string> preloaded;
    preloaded.clear();
    gAIGameSfxPreload = [](const char* name) { preloaded.push_back(name); };
    AIGameScript text;
    text.ReadActions("{\nPlaySfx name=Bang volume=2 name=Boom\nSetSide baddie name=NotASound\n"
                     "PlayLoopingSfx Name=Hum\nSetLoopingSfx name=Other\n}\n");
    AIGame_PreloadScriptSounds(text.actions.first);
    // Every name= word of a line counts, in script order and whatever its case. The same word
    // behind SetSide or SetLoopingSfx is left out, as those rows do not play a sound by it.
    EXPECT_EQ(preloaded, (std::vector<std::string>{"Bang", "Boom", "Hum"}));
    gAIGameSfxPreload = nullptr;
}

TEST_F(AIGameActions, DamageAndDeathByAreaReachAreasAbove31)
{
    AILevelData level{};
    std::vector<std::unique_ptr<AIConvexArea>> areas;
    for (int32_t i = 0; i < 41; ++i) {
        areas.push_back(std::make_unique<AIConvexArea>());
        areas.back()->name = ShortString_Create(("Area" + std::to_string(i)).c_str());
        // The level takes plain pointers and areas keeps the ownership, so areas must stay alive
        // while the level is used.
        level.areas.Append(areas.back().get());
    }
    AISystem system{};
    system.levelData = &level;
    // The lookup ignores case and gives the place in the list, and -1 for a name that is not
    // there.
    EXPECT_EQ(AIGame_AreaIndexByName(&system, "area40"), 40);
    EXPECT_EQ(AIGame_AreaIndexByName(&system, "Nowhere"), -1);

    CharacterInstance* self = Make("Guard");
    CharacterInstance* inside = Make("Hero");
    CharacterInstance* outside = Make("Sidekick");
    CharacterInstance* aiInside = Make("Goon");
    const int32_t keptPlayers = gPlayerCount;
    gPlayerCount = 2;
    PlayerSlots[0] = inside;
    PlayerSlots[1] = outside;
    for (CharacterInstance* c : {inside, outside, aiInside}) {
        c->hitPoints = 5;
        c->maxHitPoints = 5;
    }
    inside->stateFlags |= kCharPlayerControlled;
    outside->stateFlags |= kCharPlayerControlled;
    inside->areaMask = Character_Bit(40);
    aiInside->areaMask = Character_Bit(40);
    // Area 8 is chosen with care: 40 - 32 = 8, so a mask or shift cut to 32 bits would confuse
    // area 40 with this one and hurt the sidekick too.
    outside->areaMask = Character_Bit(8);

    std::vector<std::string> words = {"PlayersInTriggerArea=Area40", "damage=2"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    const AIScriptCommand* takeDamage = nullptr;
    // The table ends with an entry whose name is null. The handler is called directly because it
    // needs this test's own system to find the area by name, and Run has no parameter for one.
    for (const AIScriptCommand* r = AIGame_ActionTable; r->name; ++r)
        if (std::strcmp(r->name, "TakeDamage") == 0)
            takeDamage = r;
    ASSERT_NE(takeDamage, nullptr);
    EXPECT_EQ(takeDamage->handler(&system, &instance_, &self->ai.creature, argv.data(), 2, 1), 1);
    EXPECT_LT(inside->hitPoints, 5) << "the player standing in area 40";
    EXPECT_EQ(outside->hitPoints, 5);
    EXPECT_EQ(aiInside->hitPoints, 5) << "only player characters";
    gPlayerCount = keptPlayers;
}

TEST_F(AIGameActions, ResetContextEndsTheActionOfItsTargets)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* member = Make("Member");
    CharacterInstance* other = Make("Other");
    member->ai.spawnGroup = 5;
    // Any id other than -1 will do, since -1 is what a reset leaves behind.
    for (CharacterInstance* c : {self, member, other})
        c->typeBlock.action.id = 7;
    Run("ResetContext", {"set=5"}, self);
    EXPECT_EQ(member->typeBlock.action.id, -1);
    EXPECT_EQ(self->typeBlock.action.id, 7);
    Run("ResetContext", {"character=Other"}, self);
    EXPECT_EQ(other->typeBlock.action.id, -1);
    EXPECT_EQ(self->typeBlock.action.id, 7);
    PlayerSlots[0] = self;
    self->stateFlags |= 0x01000000u; // dying and unprotected: left alone
    Run("ResetContext", {"allPlayers"}, nullptr);
    EXPECT_EQ(self->typeBlock.action.id, 7);
    // With its protection running, the same dying character is reset after all. The timer counts
    // for more than the dying state here.
    self->protectionTimer = 1.0f;
    Run("ResetContext", {"allPlayers"}, nullptr);
    EXPECT_EQ(self->typeBlock.action.id, -1);
}

TEST_F(AIGameActions, VisibilityDrawingAndGenericTypes)
{
    CharacterInstance* self = Make("Guard");
    const uint32_t kModeAndBit = 0xB0000;
    struct InvisibleCase {
        std::vector<std::string> words;
        uint32_t expect;
    };
    // Bits 0x30000 hold a mode and 0x80000 is a bit of its own. All of them are set before each
    // call, so the row has to replace the mode: no words give mode 1 with the bit (0x90000),
    // DONT_RENDER gives mode 2 without it (0x20000), and FALSE clears both.
    const InvisibleCase cases[] = {{{}, 0x90000}, {{"FALSE"}, 0}, {{"DONT_RENDER"}, 0x20000}};
    for (const InvisibleCase& k : cases) {
        self->behaviourFlags[4] = kModeAndBit;
        self->invisibilityTimer = 3.0f;
        Run("TurnInvisible", k.words, self);
        EXPECT_EQ(self->behaviourFlags[4] & kModeAndBit, k.expect);
        EXPECT_EQ(self->invisibilityTimer, 0.0f);
    }
    PlayerSlots[2] = self;
    self->behaviourFlags[4] = kModeAndBit | 0x1;
    Run("MakeAllVisible", {}, nullptr);
    // A player in any slot is reached, here slot 2, and the 0x1 beside the visibility bits is
    // kept.
    EXPECT_EQ(self->behaviourFlags[4], 0x1u);

    Run("SetDontDrawNumFrames", {}, self);
    EXPECT_EQ(self->dontDrawFrames, 1);
    Run("SetDontDrawNumFrames", {"num_frames=4"}, self);
    EXPECT_EQ(self->dontDrawFrames, 4);

    Run("SetGenericGoon", {"no_gun"}, nullptr);
    EXPECT_EQ(gAIGameGenericGoonNoGunType, -1) << "no type= word";
    Run("SetGenericGoon", {"type=Nobody"}, nullptr);
    // An unknown name is not the same as no name: it stores 255, where a missing type= word left
    // -1 above.
    EXPECT_EQ(gAIGameGenericGoonType, 255) << "a name that gives no type";
    // Put back by hand, as the fixture does not keep this variable.
    gAIGameGenericGoonType = -1;
}

TEST_F(AIGameActions, FreezeGunAimedNeedsAnOpponentAndSprayEndsWithItsTime)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* foe = Make("Foe");
    GamePadState pad;
    self->typeBlock.control = &pad;
    Game_FrameTime = 0.5f;
    // Twelve steps of 0.5 s make 6 s, three times the given 2 s, so the time does not end the line
    // while there is nobody to aim at.
    for (int32_t call = 0; call < 12; ++call)
        EXPECT_EQ(Run("UseFreezeGun", {"time=2"}, self, call == 0), 0) << "aimed without an opponent never finishes";
    EXPECT_FALSE(pad.requested & gPadMasks[3]);

    self->ai.creature.opponent = &foe->ai.creature;
    foe->centre[0] = 3.0f; // straight along +x
    EXPECT_EQ(Run("UseFreezeGun", {"time=2"}, self, 1), 0);
    // A full turn is 0x10000, so 0x4000 is a quarter turn, which faces +x.
    EXPECT_EQ(self->targetYaw, 0x4000);
    EXPECT_TRUE(pad.requested & gPadMasks[3]);
    EXPECT_TRUE(pad.words[1] & gPadMasks[3]);

    int32_t calls = 1;
    // Here calls is the number of the call being made, so it ends as that of the finishing call: 4
    // x 0.5 = 2, and reaching the time exactly is enough.
    while (Run("UseFreezeGun", {"spray", "time=2"}, self, calls == 1) == 0 && calls < 20)
        ++calls;
    EXPECT_EQ(calls, 4) << "0.5 s steps: done on the call that reaches 2 s";
    self->typeBlock.control = nullptr;
}

namespace {

TEST_F(AIGameActions, CurrentSpeedFromTheDefinitionOrANumberAlongTheBody)
{
    CharacterInstance* self = Make("guard");
    CharacterInstance* other = Make("thief");
    params_[0].walkSpeed = 1.5f;
    params_[0].tiptoeSpeed = 0.5f;
    self->typeBlock.speedFactor = 0.25f;
    struct Case {
        std::vector<std::string> words;
        float speed;
        float factor;
    } cases[] = {
        {{"speed=WALK"}, 1.5f, 0.25f},
        {{"speed=TIPTOE"}, 0.5f, 0.25f},
        {{"speed=RUN"}, 3.0f, 1.0f},
        {{"2.5"}, 2.5f, 1.0f},
        {{}, 0.0f, 1.0f},
    };
    // speedFactor is set once before the loop, so WALK and TIPTOE, which must keep the 0.25, have
    // to come before RUN, which makes it 1. With a body yaw of 0 the speed lies wholly in
    // velocity[2].
    for (const Case& c : cases) {
        Run("SetCurrentSpeed", c.words, self);
        EXPECT_FLOAT_EQ(self->velocity[2], c.speed) << (c.words.empty() ? "" : c.words[0]);
        EXPECT_NEAR(self->velocity[0], 0.0f, 1e-6f);
        EXPECT_FLOAT_EQ(self->typeBlock.speedFactor, c.factor);
    }
    self->bodyYaw = 16384; // a quarter turn: along +x
    Run("SetCurrentSpeed", {"2"}, self);
    // The size is compared without its sign, so the check fixes the axis of a quarter turn and not
    // the direction along it.
    EXPECT_NEAR(std::fabs(self->velocity[0]), 2.0f, 1e-5f);
    EXPECT_NEAR(self->velocity[2], 0.0f, 1e-5f);
    Run("SetCurrentSpeed", {"character=thief", "4"}, self);
    EXPECT_FLOAT_EQ(other->velocity[2], 4.0f);
    // Neither the 9 nor a stop reaches the caller, which keeps the 2 from before.
    Run("SetCurrentSpeed", {"character=nobody", "9"}, self);
    EXPECT_NEAR(std::fabs(self->velocity[0]), 2.0f, 1e-5f);
}

TEST_F(AIGameActions, FlickerTimeOfTheOwnOrANamedCharacter)
{
    CharacterInstance* self = Make("guard");
    CharacterInstance* other = Make("thief");
    Run("SetFlickerTime", {"time=1.5"}, self);
    EXPECT_FLOAT_EQ(self->flickerTime, 1.5f);
    Run("SetFlickerTime", {"character=thief", "time=2"}, self);
    EXPECT_FLOAT_EQ(other->flickerTime, 2.0f);
    // A call without a time stores 0 and so ends a flicker that is running.
    Run("SetFlickerTime", {}, self);
    EXPECT_FLOAT_EQ(self->flickerTime, 0.0f);
    Run("SetFlickerTime", {"character=nobody", "time=3"}, self);
    EXPECT_FLOAT_EQ(other->flickerTime, 2.0f);
    EXPECT_FLOAT_EQ(self->flickerTime, 0.0f);
}

TEST_F(AIGameActions, StunOpponentStunsTheOpponentOrTheCallerWithNoAttacker)
{
    const HitActionIds keptIds = gHitActions;
    gHitActions.stunned = 86;
    CharacterInstance* self = Make("Guard");
    CharacterInstance* foe = Make("Thief");
    // Both models have the stunned animation.
    actiontest::TypeAnims model;
    // The stun is started on characters whose model holds the animation it plays, so both get one
    // here.
    model.Have({173});
    model.Give(self);
    model.Give(foe);
    // The partner number of the stunned character's action is the player index of the one who
    // stunned it, 0 here. When the caller stuns itself there is none and it becomes -1.
    self->playerIndex = 0;
    foe->playerIndex = -1;
    self->ai.creature.opponent = &foe->ai.creature;
    Run("StunOpponent", {"stun_time=2"}, self);
    EXPECT_EQ(foe->typeBlock.action.id, 86);
    EXPECT_FLOAT_EQ(foe->typeBlock.action.value, 2.0f);
    EXPECT_EQ(foe->typeBlock.action.partner, 0) << "the first player stunned it";
    EXPECT_NE(self->typeBlock.action.id, 86);
    // "me": the caller itself, with no attacker; a player needs "stun_player".
    Run("StunOpponent", {"me"}, self);
    EXPECT_NE(self->typeBlock.action.id, 86);
    Run("StunOpponent", {"me", "stun_player"}, self);
    EXPECT_EQ(self->typeBlock.action.id, 86);
    EXPECT_EQ(self->typeBlock.action.partner, -1) << "no attacker";
    gHitActions = keptIds;
}

TEST_F(AIGameActions, RecoilOverrideNamedOnTheFirstCallOnly)
{
    static const char* const kNames[] = {"Idle", "Walk", "Recoil", "Fall"};
    CharAnim_SetActionNameTables(kNames, 4, nullptr);
    CharacterInstance* self = Make("guard");
    Run("OverrideRecoilAnim", {"action=Fall"}, self);
    // Fall is the fourth name of the table above, so its number is 3.
    EXPECT_EQ(self->recoilOverride, 3);
    Run("OverrideRecoilAnim", {"action=Fall"}, self, 0);
    EXPECT_EQ(self->recoilOverride, -1) << "later calls give it back";
    Run("OverrideRecoilAnim", {"action=Nothing"}, self);
    EXPECT_EQ(self->recoilOverride, -1);
    // An animation the character's set lacks (it has no record here) gives none.
    Run("OverrideRecoilAnim", {"anim=Recoil"}, self);
    EXPECT_EQ(self->recoilOverride, -1);
    Run("OverrideRecoilAnim", {}, self);
    EXPECT_EQ(self->recoilOverride, -1);
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
}

TEST_F(AIGameActions, ExplodeBlastsAtTheCharacterLethalOrNot)
{
    Blasts_Clear();
    CharacterInstance* self = Make("guard");
    self->position[0] = 3.0f;
    struct Case {
        std::vector<std::string> words;
        uint32_t lethalBits;
    } cases[] = {{{}, 39}, {{"nonlethal"}, 7}, {{"plug=nowhere"}, 39}};
    for (const Case& c : cases) {
        // Read before the call, because the new blast is stored at this index.
        const int32_t next = Blasts_NextIndex();
        EXPECT_EQ(Run("Explode", c.words, self, 0), 1);
        const Blast* b = Blasts_Get(next);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->centre[0], 3.0f);
        EXPECT_EQ(b->options & 0x3Fu, c.lethalBits);
        EXPECT_FLOAT_EQ(b->radius, 1.0f);
    }
    const int32_t next = Blasts_NextIndex();
    Run("Explode", {}, nullptr); // a level script without a plug: nowhere to blow up
    EXPECT_EQ(Blasts_NextIndex(), next);
    Blasts_Clear();
}

TEST_F(AIGameActions, AddToSetJoinsAndCountsAndResetLeavesTheCount)
{
    uint8_t kept[kSpawnGroupCount];
    std::memcpy(kept, gSpawnGroupCounts, sizeof kept);
    CharacterInstance* self = Make("guard");
    AIScriptInstance script{};
    self->ai.creature.scriptInstance = &script;
    gSpawnGroupCounts[2] = 4;
    Run("AddToSet", {"3", "Reset"}, self);
    EXPECT_EQ(self->ai.spawnGroup, 0);
    EXPECT_EQ(script.spawnSet, 0);
    // Set n is counted at index n - 1. "Reset" takes the character and its script out of the set,
    // but the join has already been counted and 4 + 1 = 5 stays.
    EXPECT_EQ(gSpawnGroupCounts[2], 5);
    // The numbers out of range are passed over and do not undo the 7 in front of them.
    Run("AddToSet", {"7", "33", "0", "-2"}, self); // only 1-32 count
    EXPECT_EQ(self->ai.spawnGroup, 7);
    EXPECT_EQ(script.spawnSet, 7);
    EXPECT_EQ(gSpawnGroupCounts[6], kept[6] + 1);
    gSpawnGroupCounts[9] = 255;
    Run("AddToSet", {"10"}, self);
    EXPECT_EQ(gSpawnGroupCounts[9], 255) << "the byte does not wrap";
    // script is a local variable and the character outlives it, so the pointer is cleared before
    // the test returns.
    self->ai.creature.scriptInstance = nullptr;
    std::memcpy(gSpawnGroupCounts, kept, sizeof kept);
}

TEST_F(AIGameActions, IgnorePhobiaOnTheCharacterOrEveryOneOfAType)
{
    std::strcpy(entries_[0].name, "Goon");
    std::strcpy(entries_[1].name, "Boss");
    // The type= word needs these lookups to turn a name into an id. They are game-wide and are
    // taken out again at the end.
    AIGame_SetCharTypeLookups(AIGameTest_TypePlaceByName, AIGameTest_TypeIdOfPlace);
    CharacterInstance* self = Make("guard");
    CharacterInstance* boss = Make("thief");
    CharacterInstance* resting = Make("thief", kCharInUse); // not active
    boss->typeId = resting->typeId = 1;
    constexpr uint32_t kBit = 1u << 11;
    Run("IgnorePhobia", {}, self);
    EXPECT_EQ(self->behaviourFlags[3] & kBit, kBit);
    Run("IgnorePhobia", {"FALSE"}, self);
    EXPECT_EQ(self->behaviourFlags[3] & kBit, 0u);
    // The type takes the place of the caller: active characters of type 1 are switched, while the
    // resting one and the calling guard, which is of type 0, stay as they were.
    Run("IgnorePhobia", {"type=Boss"}, self);
    EXPECT_EQ(boss->behaviourFlags[3] & kBit, kBit);
    EXPECT_EQ(resting->behaviourFlags[3] & kBit, 0u);
    EXPECT_EQ(self->behaviourFlags[3] & kBit, 0u);
    Run("IgnorePhobia", {"character=thief", "FALSE"}, self);
    EXPECT_EQ(boss->behaviourFlags[3] & kBit, 0u);
    Run("IgnorePhobia", {"character=nobody"}, self);
    EXPECT_EQ(self->behaviourFlags[3] & kBit, 0u);
    AIGame_SetCharTypeLookups(nullptr, nullptr);
}

} // namespace
