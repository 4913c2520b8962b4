/*
 * Runs temporary changes on characters through the real type change: refusals, chains, countdowns,
 * and endings by hook, mode change and death, as well as the hand-over of a slot to another
 * instance of the same player. The fixture clears the shared slots around each test and fixes the
 * frame time at 0.5, so countdowns can be followed by hand. The changes start with flags 5, which
 * holds bit 0x4 but not 0x2: a source cannot restart its own change, but another source can
 * replace it.
 */
#include "game/characters/CharacterTempChange.h"

#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "gameapi/framework/FrameworkGlobals.h"

using namespace chartest;

namespace {

// Changes over the real type change; the type change's end of a change in
// force is the real one, and the change effect is counted.
class TempChangeTest : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        self = this;
        TempChange_ClearAll();
        savedFrame = Game_FrameTime;
        Game_FrameTime = 0.5f;
    }
    void TearDown() override
    {
        // The slots, time-limit flag, hook and player slots are globals, so a value left behind
        // would carry over into the next test.
        TempChange_ClearAll();
        TempChange_SetNoTimeLimit(0);
        gTempChangeEndHook = nullptr;
        for (CharacterInstance*& p : PlayerSlots)
            p = nullptr;
        Game_FrameTime = savedFrame;
        CharacterMakeTest::TearDown();
    }
    static inline TempChangeTest* self = nullptr;
    float savedFrame = 0.0f;
};

TEST_F(TempChangeTest, ASourceCannotRestartItsChangeButAnotherReplacesItAndReturnsToTheFirstType)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    // An index of -1 means no player, which exempts the character from having to stand on the
    // ground.
    c->playerIndex = -1;
    c->ai.spawnGroup = 3;
    c->safePosition[0] = 7.0f;
    TempChangeSlot* first = Character_StartTempChange(c, 10.0f, 1, 5, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(c->typeId, 1);
    EXPECT_EQ(c->tempChange, first);
    EXPECT_EQ(first->active, 1);
    EXPECT_EQ(first->formerType, 0);
    EXPECT_EQ(c->ai.spawnGroup, 3) << "the spawn group is kept";
    EXPECT_EQ(c->flags4532 & 0x2, 0x2u);
    EXPECT_EQ(Character_StartTempChange(c, 10.0f, 2, 5, 0), nullptr) << "the same source, flag bit 2";
    EXPECT_EQ(c->typeId, 1);

    // Source 16 differs from 0, so the first change is ended and its former type 0 is carried into
    // the new slot, although the character was of type 1 when the call was made.
    TempChangeSlot* second = Character_StartTempChange(c, 10.0f, 2, 5, 16);
    ASSERT_NE(second, nullptr);
    // Overwritten during the second change, so the 7 expected at the end can only come from the
    // slot. It got there because ending the first change restored 7 before the second start saved
    // it.
    c->safePosition[0] = 1.0f;
    EXPECT_EQ(c->typeId, 2);
    EXPECT_EQ(second->formerType, 0) << "a chain returns to the first type";
    Character_EndTempChange(c, 0);
    EXPECT_EQ(c->typeId, 0);
    EXPECT_EQ(c->tempChange, nullptr);
    EXPECT_FLOAT_EQ(c->safePosition[0], 7.0f) << "the saved safe position comes back";
    EXPECT_EQ(second->active, 0);
}

TEST_F(TempChangeTest, CountdownsStopWithoutATimeAndWhileTheFlagIsSet)
{
    CharacterInstance* a = Make(0);
    CharacterInstance* b = Make(0, 3.0f);
    ASSERT_TRUE(a && b);
    a->playerIndex = b->playerIndex = -1;
    ASSERT_NE(Character_StartTempChange(a, 0.0f, 1, 5, 0), nullptr);
    // With frames of 0.5 the first update takes 1.2 to 0.7, where the flag holds it. Once the flag
    // is cleared, two more updates give 0.2 and then -0.3, which ends the change.
    ASSERT_NE(Character_StartTempChange(b, 1.2f, 1, 5, 0), nullptr);
    for (int i = 0; i < 10; ++i)
        Character_UpdateTempChange(a);
    EXPECT_EQ(a->typeId, 1) << "a time of 0 never counts down";
    Character_UpdateTempChange(b);
    TempChange_SetNoTimeLimit(1);
    for (int i = 0; i < 10; ++i)
        Character_UpdateTempChange(b);
    EXPECT_FLOAT_EQ(b->tempChange->timeLeft, 0.7f);
    TempChange_SetNoTimeLimit(0);
    Character_UpdateTempChange(b);
    EXPECT_EQ(b->typeId, 1);
    Character_UpdateTempChange(b);
    EXPECT_EQ(b->typeId, 0) << "the countdown went on from where it stopped";
    EXPECT_EQ(b->tempChange, nullptr);
}

TEST_F(TempChangeTest, RefusalsTheDefaultEndingAndTheHook)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    c->playerIndex = 0;
    c->onGround = 0;
    EXPECT_EQ(Character_StartTempChange(c, 1.0f, 1, 5, 0), nullptr) << "a player in the air";
    c->onGround = 1;
    EXPECT_EQ(Character_StartTempChange(nullptr, 1.0f, 1, 5, 0), nullptr);
    // The type change fails after the slot has been filled in but before it is marked active, so
    // slot 0 can still be claimed.
    SetLoaded(1, false);
    EXPECT_EQ(Character_StartTempChange(c, 1.0f, 1, 5, 0), nullptr) << "a failed type change";
    EXPECT_EQ(c->tempChange, nullptr);
    EXPECT_EQ(gTempChangeSlots[0].active, 0) << "the slot stays free";
    SetLoaded(1, true);

    ASSERT_NE(Character_StartTempChange(c, 1.0f, 1, 5, 0), nullptr);
    // With the former type equal to the present one the revert returns early, which leaves the
    // effect as the visible result and the character at type 1 for the steps below.
    c->tempChange->formerType = 1; // already of its former type
    const int32_t before = ChangeEffects();
    Character_EndTempChange(c, 0);
    EXPECT_EQ(ChangeEffects(), before + 1) << "only the change effect";
    EXPECT_EQ(c->typeId, 1);
    EXPECT_EQ(c->tempChange, nullptr);

    // Static because a lambda with captures cannot convert to the plain function pointer of the
    // hook.
    static int hookArgument = -1;
    // Installed before the change starts, since the slot copies the hook when it is claimed.
    gTempChangeEndHook = [](CharacterInstance* ch, int32_t argument) {
        hookArgument = argument;
        // With a hook set, Character_EndTempChange does not revert the type itself, so the hook
        // has to.
        Character_RevertTempChange(ch);
    };
    c->onGround = 1; // the type change put it down afresh
    ASSERT_NE(Character_StartTempChange(c, 1.0f, 2, 5, 0), nullptr);
    // TempChange_EndPlayers walks PlayerSlots, so a playerIndex alone would not let it find the
    // character.
    PlayerSlots[0] = c;
    TempChange_EndPlayers();
    EXPECT_EQ(hookArgument, 1);
    EXPECT_EQ(c->typeId, 1) << "the hook turned it back";
    EXPECT_EQ(c->tempChange, nullptr);
}

// The game's mode change: moving between the two play modes keeps a player's change; leaving play
// ends it (the player's type comes back), and a character without a player slot keeps its own.
TEST_F(TempChangeTest, LeavingPlayEndsThePlayersChangesOnly)
{
    CharacterInstance* player = Make(0);
    CharacterInstance* other = Make(0, 3.0f);
    ASSERT_TRUE(player && other);
    player->playerIndex = 0;
    other->playerIndex = -1;
    player->onGround = other->onGround = 1;
    PlayerSlots[0] = player;
    KuboGameThing thing;
    Game_SetMode(&thing, kModePlayEntering);
    ASSERT_NE(Character_StartTempChange(player, 10.0f, 1, 5, 0), nullptr);
    // This character has index -1 and is not entered in PlayerSlots, so an ending that walks the
    // player slots does not reach it.
    ASSERT_NE(Character_StartTempChange(other, 10.0f, 2, 5, 0), nullptr);
    Game_SetMode(&thing, kModePlay);
    EXPECT_EQ(player->typeId, 1) << "still in play";
    Game_SetMode(&thing, kModeLevelChange);
    EXPECT_EQ(player->typeId, 0);
    EXPECT_EQ(player->tempChange, nullptr);
    EXPECT_EQ(other->typeId, 2);
    ASSERT_NE(other->tempChange, nullptr);
    EXPECT_EQ(other->tempChange->active, 1);
}

TEST_F(TempChangeTest, AllSlotsInUseRefuseAfterEndingAndPlayersRelink)
{
    // Marking the slots active without owners is enough to make the search for a free one fail.
    for (TempChangeSlot& s : gTempChangeSlots)
        s.active = 1;
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    c->playerIndex = -1;
    // This slot lies outside the shared array, so ending its change frees none of the sixteen and
    // the start still finds no room.
    TempChangeSlot own;
    own.active = 1;
    own.formerType = 0;
    c->tempChange = &own;
    EXPECT_EQ(Character_StartTempChange(c, 1.0f, 1, 5, 3), nullptr);
    EXPECT_EQ(own.active, 0) << "the old change was ended first";
    EXPECT_EQ(c->tempChange, nullptr);
    TempChange_ClearAll();

    CharacterInstance* now = Make(1, 4.0f);
    ASSERT_NE(now, nullptr);
    c->playerIndex = 2;
    c->onGround = 1;
    TempChangeSlot* slot = Character_StartTempChange(c, 1.0f, 2, 5, 0);
    ASSERT_NE(slot, nullptr);
    // A second instance takes player number 2 and the place in PlayerSlots. The relink compares
    // the number with the slot's playerIndex, so it is given the slot that was started on the
    // first instance.
    now->playerIndex = 2;
    PlayerSlots[2] = now;
    TempChange_RelinkPlayers();
    EXPECT_EQ(now->tempChange, slot) << "the change follows the player";
}

} // namespace

namespace {

// The death of a changed character ends its change.
TEST_F(TempChangeTest, DeathEndsTheChange)
{
    CharacterInstance* c = Make(0);
    ASSERT_NE(c, nullptr);
    c->playerIndex = -1;
    static int hookArgument = -1;
    gTempChangeEndHook = [](CharacterInstance* ch, int32_t argument) {
        hookArgument = argument;
        Character_RevertTempChange(ch);
    };
    ASSERT_NE(Character_StartTempChange(c, 10.0f, 1, 5, 0), nullptr);
    ASSERT_EQ(c->typeId, 1);
    // The test never ends the change itself, so the argument 2 seen by the hook comes from the
    // kill, and type 0 returns through the hook's revert.
    Character_Killed(c, 1, nullptr, 0, 1, 0.0f, 1);
    EXPECT_EQ(hookArgument, 2) << "ended as a death";
    EXPECT_EQ(c->tempChange, nullptr);
    EXPECT_EQ(c->typeId, 0);
}

} // namespace
