/*
 * Checks the animation accessors, the controller, the action-name tables, the random picks and the
 * posing against small hand-built data. The fixture's tests read through a record whose definition
 * belongs to a test world, and they change its entries in place to reach each edge case.
 * Controller tests first make an action current or set the fields by hand, then compare the
 * controller with the queue of its engine instance. Name tables, character table, resource loader
 * and render services are shared by the whole process, so a test that installs one takes it down
 * again before it returns.
 */
#include "game/chartypes/CharDefAnims.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameRandom.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/levels/ResourceLoaderInit.h"

#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using charsys::test::CharWorld;

// A type's record over a definition of the test world; entries of actions
// 1 (loaded, with game data), 2 (not loaded yet) and 3 (loaded, no game data).
class TypeAnims : public ::testing::Test {
protected:
    // The numbers set here are the ones the tests count with: frames 1 to 31 at 30 per second make
    // one second, the stop frame is 12 and the key frames are 3, 0, 0, 9. The x speed stays 0, so
    // only the z speed makes the walk move.
    void SetUp() override
    {
        walk = world.Add({.action = 1, .entryFrame = 0, .exitFrame = 31, .fps = 30, .blendOut = 0.2f});
        world.Add({.action = 2});
        plain = world.Add({.action = 3, .cycle = 0});
        walk->loaded = plain->loaded = 1;
        walk->speedMultiply = 1;
        // An entry's game data counts only when its class record is the very one registered here,
        // so the walk's reference below must carry the same pointer.
        gCharSysGlobals->entryGameDataClass = &gameClass;
        data.flags = 0x10;
        data.stopFrame = 12;
        data.zSpeed = 1.5f;
        data.keyFrames[0] = 3;
        data.keyFrames[3] = 9;
        walk->gameData.classRecord = &gameClass;
        walk->gameData.object = &data;
        record.definition = &world.definition;
    }
    // The walk's game data points at a member of the fixture. Members are destroyed in reverse
    // order, so data goes before world, and the reference has to be dropped while both still
    // exist.
    void TearDown() override { walk->gameData = {}; }

    CharWorld world;
    CharAnimEntry* walk = nullptr;
    CharAnimEntry* plain = nullptr;
    EdClassRecord gameClass{};
    GameAnimData data;
    CharRecord record;
};

// The look-up compares names without case and returns the action id, not the position in the entry
// list: the third entry added answers 3. The names are literals lent to the entries, so they are
// taken back at the end, before the world is torn down.
TEST_F(TypeAnims, AnEntryIsFoundByItsNameInTheRecord)
{
    walk->action = const_cast<char*>("Walk_Fast");
    plain->action = const_cast<char*>("stroll");
    EXPECT_EQ(CharAnim_FindAnimByName(&record, "walk_fast"), 1);
    EXPECT_EQ(CharAnim_FindAnimByName(&record, "STROLL"), 3);
    EXPECT_EQ(CharAnim_FindAnimByName(&record, "run"), -1);
    EXPECT_EQ(CharAnim_FindAnimByName(nullptr, "stroll"), -1);
    EXPECT_EQ(CharAnim_FindAnimByName(&record, nullptr), -1);
    walk->action = plain->action = nullptr;
}

TEST_F(TypeAnims, AccessorsAnswerFromTheEntryAndNoneForAnythingMissing)
{
    EXPECT_EQ(CharDef_HasAnim(&record, 2), 0) << "not loaded yet";
    EXPECT_EQ(CharDef_HasAnimEntry(&record, 2), 1);
    EXPECT_EQ(CharDef_HasAnim(&record, 1), 1);
    EXPECT_EQ(CharDef_HasAnim(&world.definition, 1), 1);
    EXPECT_EQ(CharDef_GetAnimFlag17(&record, 1), 1);
    EXPECT_EQ(CharDef_GetAnimFlag17(&record, 3), 0);
    EXPECT_EQ(CharDef_GetAnimSpeedMultiply(&record, 1), 1);
    EXPECT_FLOAT_EQ(CharDef_GetAnimExitFrame(&record, 1), 31.0f);
    EXPECT_FLOAT_EQ(CharDef_GetAnimFrameRate(&record, 1), 30.0f);
    EXPECT_NEAR(CharDef_GetAnimBlendOutTime(&record, 1), 0.2f, 1e-3f);
    EXPECT_EQ(CharDef_GetAnimGameData(&record, 1), &data);
    EXPECT_EQ(CharDef_GetAnimGameData(&record, 3), nullptr);
    EXPECT_EQ(CharDef_GetAnimGameFlags(&record, 1), 0x10);
    EXPECT_FLOAT_EQ(CharDef_GetAnimStopFrame(&record, 1), 12.0f);
    EXPECT_FLOAT_EQ(CharDef_GetAnimZSpeed(&record, 1), 1.5f);
    EXPECT_FLOAT_EQ(CharDef_GetAnimKeyFrame(&record, 1, 3), 9.0f);
    // Valid key frame indices are 0 to 3; index 4 answers 0 instead of reading past the array.
    EXPECT_FLOAT_EQ(CharDef_GetAnimKeyFrame(&record, 1, 4), 0.0f);
    float keys[4];
    CharDef_GetAnimKeyFrames(&record, 1, keys);
    EXPECT_EQ(std::vector<float>(keys, keys + 4), (std::vector<float>{3, 0, 0, 9}));
    float x = -1, z = -1;
    // One speed other than 0 is enough for the answer 1: here x is 0 and z is 1.5. Either output
    // pointer may be null.
    EXPECT_EQ(CharDef_GetAnimSpeeds(&record, 1, &x, &z), 1);
    EXPECT_FLOAT_EQ(z, 1.5f);
    EXPECT_EQ(CharDef_GetAnimSpeeds(&record, 1, nullptr, nullptr), 1);

    // Game data of another class is not the game's.
    EdClassRecord other{};
    walk->gameData.classRecord = &other;
    EXPECT_EQ(CharDef_GetAnimGameData(&record, 1), nullptr);
    walk->gameData.classRecord = &gameClass;
    // Both speeds 0: none, with zeros written.
    data.zSpeed = 0.0f;
    x = z = -1;
    EXPECT_EQ(CharDef_GetAnimSpeeds(&record, 1, &x, &z), 0);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(z, 0.0f);
    // Game data of an entry not loaded counts for nothing.
    walk->loaded = 0;
    // The game data object is still attached here, so this shows that the loaded mark is tested
    // before the flags or key frames are read.
    EXPECT_EQ(CharDef_GetAnimGameFlags(&record, 1), 0);
    EXPECT_FLOAT_EQ(CharDef_GetAnimKeyFrame(&record, 1, 0), 0.0f);
    walk->loaded = 1;

    const CharRecord empty;
    // The ids cover both ends of the action table: -1 lies below it, 0, 4 and 877 lie inside but
    // have no entry, 878 is the first past the end, and 5000 is far outside.
    for (int32_t action : {-1, 0, 4, 877, 878, 5000}) {
        EXPECT_EQ(CharDef_HasAnimEntry(&record, action), 0) << action;
        EXPECT_EQ(CharDef_GetAnimExitFrame(&record, action), 0.0f) << action;
    }
    EXPECT_EQ(CharDef_HasAnimEntry(nullptr, 1), 0);
    EXPECT_EQ(CharDef_HasAnimEntry(&empty, 1), 0);
    EXPECT_EQ(CharDef_GetAnimFrameRate(&empty, 1), 0.0f);
    // An index past the entry table is no entry.
    world.definition.firstEntry[5] = 40;
    EXPECT_EQ(CharDef_HasAnimEntry(&record, 5), 0);
}

// A from of 0 means the first frame, which is 1, and a to of 0 means the exit frame. The whole
// walk is therefore (31 - 1) / 30 = 1 second, or 0.8 with the blend-out of 0.2 taken off, and from
// 0 to 10 it is (10 - 1) / 30.
TEST_F(TypeAnims, AnAnimationsTimeRunsBetweenItsFramesAtItsRate)
{
    EXPECT_NEAR(CharDef_EntryTime(walk, 0.0f, 0.0f, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(CharDef_EntryTime(walk, 0.0f, 0.0f, 1), 0.8f, 1e-3f);
    EXPECT_NEAR(CharDef_EntryTime(walk, 4.0f, 0.0f, 0), 27.0f / 30.0f, 1e-6f);  // from 4 to the exit
    EXPECT_NEAR(CharDef_EntryTime(walk, 4.0f, 10.0f, 0), 6.0f / 30.0f, 1e-6f);  // from 4 to 10
    EXPECT_NEAR(CharDef_EntryTime(walk, 0.0f, 10.0f, 0), 9.0f / 30.0f, 1e-6f);  // from the start to 10
    EXPECT_EQ(CharDef_EntryTime(world.entries[1].get(), 0.0f, 0.0f, 0), 0.0f) << "not loaded";

    // By character id: the record visible from the loader's current context.
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    ASSERT_NE(CharTable_Create(4, 878, nullptr, nullptr), nullptr);
    record.id = 2;
    // The look-up by id finds only records visible from the loader's current context, so the
    // record must be given that context before it is added.
    record.context = loader->current;
    CharTable_AddRecord(nullptr, &record);
    EXPECT_NEAR(CharDef_GetAnimTime(2, 1, 0.0f, 0.0f, 1), 0.8f, 1e-3f);
    EXPECT_EQ(CharDef_GetAnimTime(1, 1, 0.0f, 0.0f, 0), 0.0f) << "no record";
    // The table was made for 4 characters and 878 actions, so id 4 and action 878 are each the
    // first value out of range.
    EXPECT_EQ(CharDef_GetAnimTime(4, 1, 0.0f, 0.0f, 0), 0.0f);
    EXPECT_EQ(CharDef_GetAnimTime(2, 878, 0.0f, 0.0f, 0), 0.0f);
    EXPECT_EQ(CharDef_GetAnimTime(2, 2, 0.0f, 0.0f, 0), 0.0f) << "not loaded";
    CharTable_Destroy();
    ResLoader_Destroy();
}

// Making an action current drops any blend: only bit 0x10 of the state is cleared, so 0x13 becomes
// 0x03. Current, previous and next all take the action, both frames go back to 1, and the engine
// queue is left with that one entry at its head. Action -1 leaves the queue empty, and a null
// controller is accepted.
TEST_F(TypeAnims, MakingAnActionCurrentResetsTheControllerAndTheEngineQueue)
{
    CharAnimController c;
    c.instance = world.NewInstance();
    c.state = 0x13;
    CharAnim_SetNow(&c, 1);
    EXPECT_EQ(c.events, 4);
    EXPECT_EQ(c.frame, 1.0f);
    EXPECT_EQ(c.targetFrame, 1.0f);
    EXPECT_EQ(c.state, 0x03) << "no longer blending";
    EXPECT_EQ(c.current, 1);
    EXPECT_EQ(c.previous, 1);
    EXPECT_EQ(c.next, 1);
    ASSERT_NE(c.instance->stateHead, nullptr);
    EXPECT_EQ(c.instance->stateHead->entry, walk);
    CharAnim_SetNow(&c, -1);
    EXPECT_EQ(c.instance->stateHead, nullptr) << "the queue is empty";
    EXPECT_EQ(c.current, -1);
    CharAnim_SetNow(nullptr, 1);
}

// Outside a blend only the current action has a frame. During one (state bit 0x10) the source and
// target frames answer instead, each only if the caller accepts it, and the current action is the
// target.
TEST(CharAnimController, FramesAndTheCurrentActionFollowTheBlend)
{
    CharAnimController c;
    c.current = 5;
    EXPECT_EQ(CharAnim_GetFramePtr(&c, 5, 1, 1), &c.frame);
    EXPECT_EQ(CharAnim_GetFramePtr(&c, 6, 1, 1), nullptr);
    EXPECT_EQ(CharAnim_GetFramePtr(&c, -1, 1, 1), nullptr);
    EXPECT_EQ(CharAnim_GetCurrentAction(&c), 5);
    c.state = 0x10;
    c.source = 5;
    c.target = 6;
    EXPECT_EQ(CharAnim_GetCurrentAction(&c), 6);
    EXPECT_EQ(CharAnim_GetFramePtr(&c, 6, 1, 0), &c.targetFrame);
    EXPECT_EQ(CharAnim_GetFramePtr(&c, 6, 0, 1), nullptr);
    // Current is still 5 here, yet the source frame is returned and not the plain frame: while
    // blending, source and target take the place of current.
    EXPECT_EQ(CharAnim_GetFramePtr(&c, 5, 1, 1), &c.sourceFrame);
    EXPECT_EQ(CharAnim_GetFramePtr(&c, 5, 1, 0), nullptr);
    // The order of the two actions matters, so 6 to 5 is not this blend. A null record skips the
    // availability check, while a record without the actions makes the answer 0.
    EXPECT_EQ(CharAnim_IsBlending(nullptr, &c, 5, 6), 1);
    EXPECT_EQ(CharAnim_IsBlending(nullptr, &c, 6, 5), 0);
    EXPECT_EQ(CharAnim_IsBlending(nullptr, &c, -1, 6), 0);
    const CharRecord none;
    EXPECT_EQ(CharAnim_IsBlending(&none, &c, 5, 6), 0) << "neither is available";
}

TEST(CharActionNames, AnAliasAnswersOnlyWhenNoActionHasTheName)
{
    // The position in this array is the action id. The null at 3 lies within the count of 4, so
    // the search has to pass over it and the name of id 3 is "?". The alias for "walk" gives 7,
    // but the real action 1 wins.
    const char* const names[] = {"idle", "walk", "run", nullptr};
    const CharActionAlias aliases[] = {{"run1", 2}, {"walk", 7}, {"stroll", 1}, {nullptr, 0}};
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    EXPECT_EQ(CharAnim_FindActionByName("walk"), -1) << "no tables";
    EXPECT_STREQ(CharAnim_GetActionName(0), "?");
    CharAnim_SetActionNameTables(names, 4, aliases);
    EXPECT_EQ(CharAnim_FindActionByName("WALK"), 1);
    EXPECT_EQ(CharAnim_FindActionByName("run1"), 2);
    EXPECT_EQ(CharAnim_FindActionByName("Stroll"), 1);
    EXPECT_EQ(CharAnim_FindActionByName("jump"), -1);
    EXPECT_EQ(CharAnim_FindActionByName(nullptr), -1);
    EXPECT_STREQ(CharAnim_GetActionName(2), "run");
    for (int32_t id : {-1, 3, 4, 900})
        EXPECT_STREQ(CharAnim_GetActionName(id), "?") << id;
    // The tables are not copied and these arrays live on the stack, so they must be withdrawn
    // before the test returns.
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
}

// A pick leaves out the avoided item only while the list holds another one. Otherwise the avoided
// item itself is returned, so a list that is not empty always gives one of its items.
TEST_F(TypeAnims, RandomPicksAvoidAnItemAndListsFilterToAvailableActions)
{
    const uint32_t seed = Game_GetRandomSeed();
    const int16_t one[] = {7};
    EXPECT_EQ(AnimList_PickRandom(one, 1, 7), 7);
    EXPECT_EQ(Game_GetRandomSeed(), seed) << "one item draws no number";
    const int16_t same[] = {4, 4, 4};
    EXPECT_EQ(AnimList_PickRandom(same, 3, 4), 4) << "every item is the avoided one";
    const int16_t mixed[] = {4, 5, 4, 4};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(AnimList_PickRandom(mixed, 4, 4), 5);
    EXPECT_EQ(AnimList_PickRandom(nullptr, 3, -1), -1);
    EXPECT_EQ(AnimList_PickRandom(mixed, 0, -1), -1);
    // Puts the seed back, so the draws made above do not shift the random sequence for later code.
    Game_SetRandomSeed(seed);

    // Pair i stands for action i, and only actions 1 and 3 are loaded. Without a required flag
    // both pass. Flag 1 leaves action 1 alone, since action 3 has only flag 2; flag 2 is held by
    // both.
    const uint32_t pairs[5][2] = {{0, 1}, {0, 3}, {0, 3}, {0, 2}, {0, 3}};
    int16_t out[4] = {};
    EXPECT_EQ(AnimList_FilterAvailable(&record, pairs, 5, 0, out, 4), 2);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 3);
    EXPECT_EQ(AnimList_FilterAvailable(&record, pairs, 5, 1, out, 4), 1);
    EXPECT_EQ(AnimList_FilterAvailable(&record, pairs, 5, 2, out, 4), 2);
    EXPECT_EQ(AnimList_FilterAvailable(&record, pairs, 5, 0, out, 1), 1) << "bounded by the room";
    EXPECT_EQ(AnimList_FilterAvailable(&record, pairs, 0, 0, out, 4), 0);
}

} // namespace

namespace {

// One controller is carried through a series of updates, so each step starts from the frame and
// bits the previous one left, and the order of the blocks matters.
TEST_F(TypeAnims, TheUpdateFollowsTheEngineInstanceAndReportsEachKeyFrameOnce)
{
    CharAnimController c;
    c.instance = world.NewInstance();
    CharAnim_SetNow(&c, 1);
    CharAnim_Update(&record, &c, 1.0f, 1.0f);
    EXPECT_EQ(c.current, 1);
    EXPECT_NEAR(c.frame, 2.0f, 1e-4f) << "one 30th of a second at 30 frames per second";
    EXPECT_EQ(c.events & 4, 0) << "the next action already plays";
    EXPECT_EQ(c.state & 0x0F, 0);

    EXPECT_FLOAT_EQ(c.instance->terrainHeight, 0.005f) << "no owning character";
    CharacterInstance owner;
    c.instance->owner = &owner;
    owner.groundProbes[0] = 2000000.0f; // no ground
    // A step of 0 refreshes the terrain height without advancing the animation. With ground found,
    // the height is the probe plus 0.005, so -3 gives -2.995; without it the height is the bare
    // 0.005.
    CharAnim_Update(&record, &c, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.instance->terrainHeight, 0.005f);
    owner.groundProbes[0] = -3.0f;
    CharAnim_Update(&record, &c, 0.0f, 1.0f);
    EXPECT_FLOAT_EQ(c.instance->terrainHeight, -2.995f);
    // The instance belongs to the world and outlives the local owner, so the pointer is cleared
    // here.
    c.instance->owner = nullptr;

    c.frame = 3.0f; // game code moves the frame: the instance takes it
    CharAnim_Update(&record, &c, 1.0f, 1.0f);
    EXPECT_NEAR(c.frame, 4.0f, 1e-4f);
    // The low four bits of the state tell which key frames this update passed, bit 0 being the
    // first. Starting exactly on frame 3 and moving to 4 counts as passing it; the next update,
    // from 4 to 5, clears the bit.
    EXPECT_EQ(c.state & 0x0F, 0x1) << "the hit frame (3) was passed";
    CharAnim_Update(&record, &c, 1.0f, 1.0f);
    EXPECT_EQ(c.state & 0x0F, 0) << "and is not reported again";

    c.events = 0x10; // held for one update
    CharAnim_Update(&record, &c, 1.0f, 1.0f);
    // The frame was already 5 before this update, so the hold used up the whole step of 1.
    EXPECT_NEAR(c.frame, 5.0f, 1e-4f);

    c.next = 3;
    CharAnim_Update(&record, &c, 1.0f, 1.0f);
    EXPECT_NE(c.events & 4, 0) << "the next action was started";
    EXPECT_NE(c.state & 0x10, 0) << "blending into it";
    EXPECT_EQ(c.source, 1);
    EXPECT_EQ(c.target, 3);
    EXPECT_EQ(CharAnim_GetCurrentAction(&c), 3);
    EXPECT_EQ(c.current, 1) << "the oldest state still plays the walk";

    // A copy keeps its own engine instance, which takes the queue.
    CharAnimController copy;
    copy.instance = world.NewInstance();
    CharInst* own = copy.instance;
    CharAnim_CopyController(&copy, &c);
    EXPECT_EQ(copy.instance, own);
    EXPECT_EQ(copy.target, 3);
    ASSERT_NE(own->stateHead, nullptr);
    // The head of the queue is the newest state, the one being blended in, while the controller's
    // current follows the oldest. That is why the head is action 3 although current is 1.
    EXPECT_EQ(own->stateHead->entry, plain);
    EXPECT_EQ(CharInst_DrawIfAny(nullptr, nullptr, nullptr, nullptr), 0);
}

// Outside a blend the current action decides; during one, source and target must both be loaded in
// both records. An id without a record answers 0.
TEST_F(TypeAnims, BothTypesMustHaveThePlayedActionsAndTheNextActionStartsAtARandomFrame)
{
    ASSERT_NE(CharTable_Create(4, 878, nullptr, nullptr), nullptr);
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    CharDefinition bare;
    CharRecord other;
    other.id = 1;
    other.definition = &bare;
    other.context = record.context = loader->current;
    record.id = 2;
    CharTable_AddRecord(nullptr, &record);
    CharTable_AddRecord(nullptr, &other);
    CharAnimController c;
    c.current = 1;
    EXPECT_EQ(CharAnim_IsPlayableByBoth(&c, 2, 2), 1);
    EXPECT_EQ(CharAnim_IsPlayableByBoth(&c, 2, 1), 0) << "the other type has no walk";
    EXPECT_EQ(CharAnim_IsPlayableByBoth(&c, 2, 3), 0) << "no record";
    c.state = 0x10;
    c.source = 1;
    c.target = 2; // not loaded
    EXPECT_EQ(CharAnim_IsPlayableByBoth(&c, 2, 2), 0);
    CharTable_Destroy();
    ResLoader_Destroy();

    c.next = 1;
    // The frame is drawn from the range of the next action, from 1 up to but not including the
    // exit frame 31. Several draws are made because a single one could fall inside by luck.
    for (int i = 0; i < 8; ++i) {
        CharAnim_RandomiseFrame(&record, &c);
        EXPECT_GE(c.frame, 1.0f);
        EXPECT_LT(c.frame, 31.0f);
    }
    c.frame = 7.0f;
    c.next = 2;
    CharAnim_RandomiseFrame(&record, &c);
    EXPECT_EQ(c.frame, 7.0f) << "an entry not loaded keeps the frame";
}

// The expected count is rate times frame time: 120 / 60 gives 2 whole events. A rate per frame is
// taken per 60th of a second, so 3 gives 3 at that frame time.
TEST(RandomEvents, WholeEventsOfTheRateAndOneMoreByChance)
{
    EXPECT_EQ(Rand_RateCount(120.0f, 1.0f / 60.0f), 2);
    EXPECT_EQ(Rand_FrameRateCount(3.0f, 1.0f / 60.0f), 3);
    EXPECT_EQ(Rand_RateCount(0.0f, 1.0f / 60.0f), 0);
    int extra = 0;
    for (int i = 0; i < 200; ++i)
        extra += Rand_RateCount(30.0f, 1.0f / 60.0f); // half an event each frame
    // Half an event per frame averages 100 over 200 frames. The seed is not fixed here, so the
    // bounds are wide enough that chance will practically never cross them.
    EXPECT_GT(extra, 50);
    EXPECT_LT(extra, 150);
}

} // namespace

namespace {

// The stop state is 0 before the stop frame and 1 from that frame on. The breakout state is 0
// before its frame, 2 from it on, and 1 when the action has no breakout frame. Both can also
// report the frame they compare with, and a null output is accepted.
TEST_F(TypeAnims, StopAndBreakoutStatesFollowTheCurrentActionsFrame)
{
    CharacterInstance ch;
    ch.record = &record;
    ch.typeBlock.action.animation = 1;
    ch.animation.current = 1;
    ch.animation.frame = 5.0f;
    float at = -1.0f;
    EXPECT_EQ(Character_GetStopState(&ch, &at), 0);
    EXPECT_FLOAT_EQ(at, 12.0f);
    EXPECT_EQ(Character_GetBreakoutState(&ch, &at), 1) << "no breakout frame";
    EXPECT_FLOAT_EQ(at, 0.0f);
    ch.animation.frame = 12.0f;
    EXPECT_EQ(Character_GetStopState(&ch, nullptr), 1);
    data.keyFrames[2] = 20;
    EXPECT_EQ(Character_GetBreakoutState(&ch, &at), 0);
    EXPECT_FLOAT_EQ(at, 20.0f);
    ch.animation.frame = 20.0f;
    EXPECT_EQ(Character_GetBreakoutState(&ch, nullptr), 2);
    // The frame is still 20, past both marks, but it belongs to action 3 while the character's
    // action is 1, so neither state may be taken from it.
    ch.animation.current = 3; // another animation plays: its frame says nothing
    EXPECT_EQ(Character_GetStopState(&ch, nullptr), 0);
    EXPECT_EQ(Character_GetBreakoutState(&ch, nullptr), 0);
    ch.typeBlock.action.animation = 3; // no game data: no stop frame, no breakout frame
    EXPECT_EQ(Character_GetStopState(&ch, &at), 0);
    EXPECT_EQ(Character_GetBreakoutState(&ch, nullptr), 1);
    EXPECT_EQ(Character_GetStopState(nullptr, &at), 0);
    EXPECT_FLOAT_EQ(at, 0.0f);
}

} // namespace

namespace {

// The locator question goes to the render services' model query.
TEST(CharDefLocators, ALocatorIsAskedOfTheDefinitionsModel)
{
    // Static because the lambda must become a plain function pointer and so cannot capture a
    // local.
    static const ResourceRef* asked = nullptr;
    CharSysRenderServices services{};
    services.hasLocator = [](const ResourceRef* model, int32_t locator) {
        asked = model;
        return locator == 3;
    };
    // The services are global and the struct is a local, so the earlier pointer is kept and set
    // again at the end.
    const CharSysRenderServices* previous = CharSys_SetRenderServices(&services);
    CharDefinition definition;
    EXPECT_EQ(CharDef_HasLocator(&definition, 3), 1);
    EXPECT_EQ(asked, &definition.model);
    EXPECT_EQ(CharDef_HasLocator(&definition, 4), 0);
    EXPECT_EQ(CharDef_HasLocator(&definition, -1), 0);
    EXPECT_EQ(CharDef_HasLocator(nullptr, 3), 0);
    CharSys_SetRenderServices(nullptr);
    EXPECT_EQ(CharDef_HasLocator(&definition, 3), 0) << "without the query: no locator";
    CharSys_SetRenderServices(previous);
}

} // namespace

namespace {

// Without a loaded model every locator matrix is the identity; the world matrix and the flag are kept.
TEST(CharInstPose, PosingKeepsTheWorldAndGivesIdentityLocatorsWithoutAModel)
{
    CharInst instance;
    const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1};
    float locators[16][16];
    // Fills the matrices with values that are not an identity, so a locator left unwritten would
    // fail the check below.
    std::memset(locators, 0x7F, sizeof locators);
    EXPECT_EQ(CharInst_PoseAt(&instance, world, locators, 2), 1);
    EXPECT_EQ(instance.poseFlag, 2);
    EXPECT_FLOAT_EQ(instance.world[13], 4.0f);
    for (const auto& m : locators)
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(CharInst_PoseAt(&instance, nullptr, nullptr, 0), 1) << "the world stays without a matrix";
    EXPECT_FLOAT_EQ(instance.world[12], 3.0f);
    EXPECT_EQ(CharInst_PoseAt(nullptr, world, locators, 1), 0);
}

} // namespace
