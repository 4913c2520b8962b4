// Game animation sets over real specials and their keyframe states: frame
// ranges, playing and the per-frame update, the schedule lists, copies for an
// owner and the progress bytes (a rig's grouped parts: MultiPartLevel_test).
#include "game/gizmos/GameAnimSet.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Gives each test a fresh special system, an animation system over it and a level that points at
// both. GameAnimSys_Update does not move animation time here: a test sets a special's time by
// hand, as if frames had passed, and the update then reads it, wraps or clamps it and reschedules
// the set. Sets point at specials, so they have to be gone before the specials are deleted.
class GameAnimSets : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks are a global shared with other tests, so they are kept here and put back in
        // TearDown, which leaves a test free to replace one.
        saved = gSpecialHooks;
        // Same number as the class given to the objects and specials built below; TearDown puts -1
        // back.
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials);
        sys = std::make_unique<GameAnimSys>(&specials);
        level.specialSystem = &specials;
        level.animSys = sys.get();
    }
    void TearDown() override
    {
        // Sets point at specials, and owner copies hold counted instances among them, so the sets
        // go while the special system is still filled.
        sys.reset();
        // A rigid original goes with its physics file, not with its special; the test's other rigid marks own no body.
        std::vector<SceneObject*> rigidOriginals;
        // Walks the list before DeleteAll empties it, and only collects the rigid objects, because
        // the specials still point at them during the walk.
        for (KuboSpecial* s = specials.specials.First(); s; s = CSListHeader<KuboSpecial>::Next(s)) {
            // An instance takes the other branch even when its object is rigid, so only originals
            // are deleted by hand afterwards.
            if (dynamic_cast<RigidObject*>(s->object) && !s->IsInstanceObject())
                rigidOriginals.push_back(s->object);
            else
                s->flags &= ~kSpecialRigid;
        }
        SpecialSystem_DeleteAll(&specials);
        for (SceneObject* object : rigidOriginals)
            delete object;
        gSpecialHooks = saved;
        gSpecialSceneClass = -1;
    }
    // A special named name; frames 0 gives it no animation.
    KuboSpecial* Special(const char* name, int32_t frames)
    {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        if (frames > 0) {
            object->anim = new SceneObjectAnim;
            object->anim->owner = object;
            object->anim->frameCount = frames;
        }
        return SpecialSystem_CreateSpecial(&specials, object, 3);
    }
    GameAnimSet* Set() { return GameAnimSet_Create(&level, 0); }
    // A set of one object playing frames start..end of a 100-frame animation.
    GameAnimSet* OneObject(float start, float end, KuboSpecial** special = nullptr)
    {
        GameAnimSet* set = Set();
        KuboSpecial* s = Special("door", 100);
        GameAnimObj_Create(set, s, start, end, 1, 1);
        // Puts the special on the first frame of its range, so the set begins at its start; a
        // range of 10..50 then counts one frame as played.
        s->SetAnimTime(start);
        if (special)
            *special = s;
        return set;
    }
    // A set keeps its own node for each schedule list, and the node is non-null just while the set
    // is on that list.
    static bool Updating(const GameAnimSet* set) { return set->updatingNode != nullptr; }
    static bool Finished(const GameAnimSet* set) { return set->finishedNode != nullptr; }

    SpecialSystem specials;
    std::unique_ptr<GameAnimSys> sys;
    WorldInfo level;
    SpecialHooks saved;
};

// Asking for 0..500 of a 120-frame animation gives 1..120, since frames count from 1, and the
// set's longest length becomes 120 - 1 + 1 = 120.
TEST_F(GameAnimSets, ObjectFramesAreClampedToTheAnimationAndTheLengthsFollow)
{
    GameAnimSet* set = Set();
    GameAnimObj* o = GameAnimObj_Create(set, Special("gate", 120), 0.0f, 500.0f, 1, 1);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->startFrame, 1.0f);
    EXPECT_EQ(o->endFrame, 120.0f);
    EXPECT_TRUE(o->flags & kGameAnimObjAnimated);
    EXPECT_EQ(set->animatedCount, 1);
    EXPECT_EQ(set->minFrames, 1.0f);
    EXPECT_EQ(set->maxFrames, 120.0f);

    // A static object counts in the set but not in its lengths.
    GameAnimObj* still = GameAnimObj_Create(set, Special("wall", 0), 3.0f, 9.0f, 1, 1);
    EXPECT_EQ(still->startFrame, 0.0f);
    EXPECT_EQ(set->objectCount, 2);
    EXPECT_EQ(set->animatedCount, 1);
    // An unknown name adds no object and gives null. The next lookup finds "gate" by "GATE", so
    // names match without regard to case.
    EXPECT_EQ(GameAnimObj_CreateByName(set, "nothing", 1, 2, 1, 1), nullptr);
    EXPECT_EQ(GameAnimObj_CreateByName(set, "GATE", 5, 7, 1, 1)->endFrame, 7.0f);
    // Takes no range, so the new object gets the whole animation, up to frame 120, whatever ranges
    // earlier objects of the same special have.
    GameAnimObj* whole = GameAnimSet_AddObjectByName(set, "gate");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->endFrame, 120.0f);
    EXPECT_EQ(set->objects->next->next->next, whole) << "appended";
}

TEST_F(GameAnimSets, PlayingTowardsTheEndAlreadyReachedDoesNothing)
{
    struct Case {
        const char* what;
        float speed;
        int32_t state;
    } cases[] = {{"forwards at the end", 1.0f, kGameAnimAtEnd}, {"backwards at the start", -1.0f, kGameAnimAtStart}};
    for (const Case& c : cases) {
        KuboSpecial* s = nullptr;
        GameAnimSet* set = OneObject(10.0f, 50.0f, &s);
        set->state = c.state;
        // A speed that no call here asks for: finding 0.5 again afterwards shows that Play left
        // the special alone.
        s->SetAnimSpeed(0.5f);
        EXPECT_EQ(GameAnimSet_Play(set, c.speed, 0, 0), 1) << c.what;
        EXPECT_FALSE(Updating(set)) << c.what;
        EXPECT_FALSE(s->IsAnimFlag24()) << c.what;
        EXPECT_EQ(s->GetAnimSpeed(), 0.5f) << c.what;
    }
}

// Two different cases: with nothing animated, Play moves the state to the end in its direction and
// schedules nothing; with one-frame ranges the set is scheduled and reaches its end in the next
// update.
TEST_F(GameAnimSets, ASetWithoutAnimationIsAtItsEndAtOnceAndZeroLengthObjectsStopAtTheFirstUpdate)
{
    GameAnimSet* still = Set();
    GameAnimObj_Create(still, Special("wall", 0), 1, 1, 1, 1);
    GameAnimSet_Play(still, 2.0f, 0, 0);
    EXPECT_EQ(still->state, kGameAnimAtEnd);
    EXPECT_FALSE(Updating(still));
    GameAnimSet_Play(still, -2.0f, 0, 0);
    EXPECT_EQ(still->state, kGameAnimAtStart);

    GameAnimSet* flat = Set();
    KuboSpecial* a = Special("a", 40);
    KuboSpecial* b = Special("b", 40);
    GameAnimObj_Create(flat, a, 5, 5, 1, 1);
    GameAnimObj_Create(flat, b, 9, 9, 1, 1);
    a->SetAnimTime(5);
    b->SetAnimTime(9);
    // Both ranges, 5..5 and 9..9, hold a single frame, which is what raises this flag.
    EXPECT_TRUE(flat->flags & kGameAnimSetAllZeroLength);
    a->SetAnimFlag27(1); // looping: a one-frame range has nothing to loop through
    GameAnimSet_Play(flat, 1.0f, 0, 0);
    EXPECT_TRUE(Updating(flat));
    // Play only schedules the set; the state still shows the start until an update has run.
    EXPECT_EQ(flat->state, kGameAnimAtStart);
    GameAnimSys_Update(sys.get());
    EXPECT_FALSE(Updating(flat));
    EXPECT_EQ(flat->state, kGameAnimAtEnd);
    EXPECT_FALSE(a->IsAnimFlag24());
    EXPECT_FALSE(b->IsAnimFlag24());
}

// Targets are counted in played frames from the range's start, with the start itself as 1: on
// 10..50, frame 20 is 20 - 10 + 1 = 11 played, and 31 played is frame 40.
TEST_F(GameAnimSets, PlayingToTheFramesAlreadyPlayedStartsNothingAndAReachedTargetStops)
{
    KuboSpecial* s = nullptr;
    GameAnimSet* set = OneObject(10.0f, 50.0f, &s);
    s->SetAnimTime(20.0f); // 11 frames played
    GameAnimSet_PlayToFrames(set, 11.0f, 1.0f, 1.0f);
    EXPECT_FALSE(Updating(set));
    EXPECT_EQ(s->GetAnimSpeed(), 0.0f);

    // 31 lies above the 11 played, so the forward speed of 2 is used and the backward speed of 3
    // is ignored.
    GameAnimSet_PlayToFrames(set, 31.0f, 2.0f, 3.0f);
    EXPECT_TRUE(Updating(set));
    EXPECT_EQ(s->GetAnimSpeed(), 2.0f);
    s->SetAnimTime(42.0f); // past the target: stops at frame 10 + 30
    GameAnimSys_Update(sys.get());
    EXPECT_EQ(s->GetAnimTime(), 40.0f);
    EXPECT_FALSE(s->IsAnimFlag24());
    // Frame 40 is inside 10..50, so the set rests between its ends although it has reached its
    // target.
    EXPECT_EQ(set->state, kGameAnimBetween);
    EXPECT_EQ(GameAnimSet_GetPlayedFrames(set), 31.0f);

    // Back down from above: the backward speed, negative, per direction.
    GameAnimSys_Update(sys.get());
    // 6 played frames lie below the present 31, so the last argument is taken and negated: 3
    // becomes -3.
    GameAnimSet_PlayToFrames(set, 6.0f, 2.0f, 3.0f);
    EXPECT_EQ(s->GetAnimSpeed(), -3.0f);
}

// The two halves differ only in Play's last argument: 1 makes the object loop, 2 lets it run once.
TEST_F(GameAnimSets, ALoopingObjectWrapsAndAPlainOneStopsAtItsEnd)
{
    KuboSpecial* looping = nullptr;
    GameAnimSet* loop = OneObject(10.0f, 50.0f, &looping);
    GameAnimSet_Play(loop, 1.0f, 0, 1);
    looping->SetAnimTime(53.0f);
    GameAnimSys_Update(sys.get());
    // Three frames past the end of 50 carry over past the start: 10 + 3 = 13. The overshoot is
    // kept, so looping does not drift.
    EXPECT_EQ(looping->GetAnimTime(), 13.0f);
    EXPECT_TRUE(looping->IsAnimFlag24());
    EXPECT_EQ(loop->state, kGameAnimForwards);
    EXPECT_TRUE(Updating(loop));

    KuboSpecial* plain = nullptr;
    GameAnimSet* once = OneObject(10.0f, 50.0f, &plain);
    GameAnimSet_Play(once, 1.0f, 0, 2);
    plain->SetAnimTime(53.0f);
    GameAnimSys_Update(sys.get());
    // The same overshoot without looping is cut back to the end frame, and the set leaves the
    // updating list.
    EXPECT_EQ(plain->GetAnimTime(), 50.0f);
    EXPECT_FALSE(plain->IsAnimFlag24());
    EXPECT_EQ(once->state, kGameAnimAtEnd);
    EXPECT_FALSE(Updating(once));
}

TEST_F(GameAnimSets, AnObjectPlayingBackwardsRunsFromItsStartDownToItsEnd)
{
    KuboSpecial* s = nullptr;
    GameAnimSet* set = OneObject(60.0f, 20.0f, &s); // start above end
    GameAnimSet_Play(set, 1.0f, 1, 2);
    // The set's speed is positive towards its end. With the end at 20 below the start at 60, that
    // means a negative speed on the special.
    EXPECT_EQ(s->GetAnimSpeed(), -1.0f);
    s->SetAnimTime(30.0f);
    GameAnimSys_Update(sys.get());
    EXPECT_EQ(set->state, kGameAnimForwards);
    // Counted from the start downwards: 60 - 30 + 1 = 31.
    EXPECT_EQ(set->playedFrames, 31.0f);
    s->SetAnimTime(12.0f);
    GameAnimSys_Update(sys.get());
    // The end is the lower bound for a reversed range, so 12 has run past it and is put back to
    // 20.
    EXPECT_EQ(s->GetAnimTime(), 20.0f);
    EXPECT_EQ(set->state, kGameAnimAtEnd);
}

// The finished list lets other code see a stop for one update: the update that stops the set puts
// it there with its flags, and the next one clears both.
TEST_F(GameAnimSets, ASetThatStoppedInAnUpdateStaysOnTheFinishedListForOneFrame)
{
    KuboSpecial* s = nullptr;
    GameAnimSet* set = OneObject(1.0f, 30.0f, &s);
    GameAnimSet_Play(set, 1.0f, 0, 2);
    GameAnimSys_Update(sys.get()); // still playing
    EXPECT_TRUE(set->flags & kGameAnimSetPlaying);
    s->SetAnimTime(31.0f);
    GameAnimSys_Update(sys.get());
    EXPECT_FALSE(Updating(set));
    EXPECT_TRUE(Finished(set));
    EXPECT_EQ(set->flags & (kGameAnimSetStopped | kGameAnimSetFinished | kGameAnimSetPlaying),
              kGameAnimSetStopped | kGameAnimSetFinished);
    GameAnimSys_Update(sys.get());
    EXPECT_FALSE(Finished(set));
    EXPECT_EQ(set->flags & (kGameAnimSetStopped | kGameAnimSetFinished), 0);
    EXPECT_EQ(sys->finished.count, 0);

    // Played again straight from the finished list.
    GameAnimSet_Play(set, -1.0f, 1, 0);
    // Stopping by hand lists the set as finished at once, without waiting for an update.
    GameAnimSet_StopAll(set);
    EXPECT_TRUE(Finished(set));
    // Playing has to take the set off the finished list as well as schedule it, or it would sit on
    // both lists.
    GameAnimSet_Play(set, -1.0f, 1, 0);
    EXPECT_FALSE(Finished(set));
    EXPECT_TRUE(Updating(set));
}

// A copy for an owner does not play the source's special but an instance of it, found by template
// and owner id and counted by its users, so that owners move independently.
TEST_F(GameAnimSets, AnOwnersCopyTakesItsOwnInstancesWhichTheRemovalReleases)
{
    GameAnimSet* source = GameAnimSet_Create(&level, 4);
    KuboSpecial* door = Special("door", 30);
    GameAnimObj* o = GameAnimObj_Create(source, door, 2, 25, 1, 1);
    // Values the animation code does not set itself, so finding them in the copy shows that user
    // data and low flag bits are carried over.
    o->userData[0] = 7;
    o->flags |= 0x5;
    GameAnimSet* copy = GameAnimSet_CloneForOwner(source, nullptr, &level, 0x1234);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->objectCount, 1);
    KuboSpecial* instance = copy->objects->special;
    EXPECT_NE(instance, door);
    EXPECT_EQ(instance->templateSpecial, door);
    EXPECT_EQ(instance->ownerId, 0x1234u);
    EXPECT_EQ(copy->objects->startFrame, 2.0f);
    EXPECT_EQ(copy->objects->endFrame, 25.0f);
    EXPECT_EQ(copy->objects->userData[0], 7);
    EXPECT_EQ(copy->objects->flags & 0xFFFF, 0x5u);
    // A second copy for the same owner shares the instance.
    GameAnimSet* again = GameAnimSet_CloneForOwner(source, nullptr, &level, 0x1234);
    EXPECT_EQ(again->objects->special, instance);
    EXPECT_EQ(instance->useCount, 2);
    // Only drops the count from 2 to 1; the instance has to stay findable for the first copy.
    // Destroying that one as well releases it.
    GameAnimSet_Destroy(again);
    EXPECT_EQ(instance->useCount, 1);
    EXPECT_EQ(SpecialSystem_FindInstance(&specials, door, 0x1234), instance);
    GameAnimSet_Destroy(copy);
    EXPECT_EQ(SpecialSystem_FindInstance(&specials, door, 0x1234), nullptr);
    // Both copies have left the system's list, so the source alone remains.
    EXPECT_EQ(sys->allSets.count, 1);
}

// Brings four sets into four different states, saves them, disturbs the level and restores. Byte i
// belongs to set i in creation order, so the order must be the same at save and restore.
TEST_F(GameAnimSets, ProgressKeepsOneStateBytePerSetAndRestoresThePlayingOnes)
{
    GameAnimSet* sets[4];
    KuboSpecial* specialsOf[4];
    for (int i = 0; i < 4; ++i)
        sets[i] = OneObject(1.0f, 40.0f, &specialsOf[i]);
    GameAnimSet_JumpToEnd(sets[1]);
    GameAnimSet_Play(sets[2], 1.0f, 0, 0);
    // Needed before saving: the state becomes forwards in an update, not in Play.
    GameAnimSys_Update(sys.get());
    specialsOf[3]->SetAnimTime(20.0f);
    // The time was moved by hand on a set that is not playing, so its state has to be worked out
    // again from frame 20.
    GameAnimSet_UpdateState(sets[3]);
    std::unique_ptr<GizmoProgress> record(GameAnimSys_CreateProgress(&level));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->count, 1);
    EXPECT_EQ(record->items[0]->count, 4);
    GameAnimSys_SaveProgress(&level, record.get());
    const uint8_t expected[4] = {kGameAnimAtStart, kGameAnimAtEnd, kGameAnimForwards, kGameAnimBetween};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(record->items[0]->GetByte(i), expected[i]) << i;

    // Restored over a level where the second set plays and the third rests.
    GameAnimSet_StopAll(sets[2]);
    // Takes the stopped set off the finished list, so restoring begins with it at rest.
    GameAnimSys_Update(sys.get());
    GameAnimSet_Play(sets[1], -1.0f, 0, 0);
    // Changes the saved byte, not the set, so set 0 can only start playing through the restore.
    record->items[0]->SetByte(0, kGameAnimBackwards);
    // The bytes now read backwards, at end, forwards, between. The two moving states start their
    // sets, while set 1, playing at this moment, must be stopped.
    GameAnimSys_RestoreProgress(&level, record.get());
    EXPECT_TRUE(Updating(sets[0]));
    EXPECT_FALSE(Updating(sets[1]));
    EXPECT_TRUE(Updating(sets[2]));
    EXPECT_FALSE(Updating(sets[3]));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sets[i]->playedFrames, 0.0f) << i;
    EXPECT_EQ(sets[1]->state, kGameAnimAtEnd);
    EXPECT_EQ(sets[3]->state, kGameAnimBetween);

    GameAnimSys_ClearProgress(&level, record.get());
    EXPECT_EQ(record->items[0]->GetByte(1), 0);
    EXPECT_EQ(GameAnimSys_CreateProgress(nullptr), nullptr);
}

// Sets from Create belong to the system and die with it; a registered set belongs to its caller,
// here the unique_ptr, and is only unlinked.
TEST_F(GameAnimSets, TheSystemDeletesTheSetsItMadeAndLetsGoOfRegisteredOnes)
{
    auto embedded = std::make_unique<GameAnimSet>();
    ASSERT_EQ(GameAnimSet_Register(&level, embedded.get(), 8), embedded.get());
    EXPECT_EQ(embedded->userDataSize, 8u);
    EXPECT_EQ(GameAnimSet_Register(nullptr, embedded.get(), 8), nullptr);
    GameAnimSet* made = OneObject(1, 9);
    GameAnimSet_Play(made, 1.0f, 0, 0);
    GameAnimSet_Play(embedded.get(), 1.0f, 0, 0); // no objects: nothing scheduled
    EXPECT_EQ(sys->allSets.count, 2);
    EXPECT_EQ(sys->updating.count, 1);
    // The system goes first on purpose: it must clear the registered set's system and node, or the
    // set's own destruction would reach into a deleted system.
    sys.reset();
    EXPECT_EQ(embedded->system, nullptr);
    EXPECT_EQ(embedded->allNode, nullptr);
    embedded.reset(); // no system to leave
    WorldInfo bare;
    EXPECT_EQ(GameAnimSet_Create(&bare, 0), nullptr);
}

TEST_F(GameAnimSets, LayersPartSetsAndKeepBodyWordsReachEveryObjectOfTheSet)
{
    GameAnimSet* set = Set();
    KuboSpecial* door = Special("door", 10);
    KuboSpecial* wall = Special("wall", 0);
    KuboSpecial* part = Special("group part", 10);
    auto* rigidObject = new RigidObject(nullptr, RyHSpecial{}, 3);
    rigidObject->SetName("crate");
    KuboSpecial* crate = SpecialSystem_CreateSpecial(&specials, rigidObject, 3);
    ASSERT_NE(crate, nullptr);
    for (KuboSpecial* s : {door, wall, part, crate})
        GameAnimObj_Create(set, s, 1, 10, 1, 1);
    GameAnimSet* other = Set();
    KuboSpecial* outside = Special("outside", 0);
    GameAnimObj_Create(other, outside, 1, 1, 1, 1);

    GameAnimSet_CallInstanceSlot16(set, 5);
    for (KuboSpecial* s : {door, wall, part, crate})
        EXPECT_EQ(s->object->GetDisplayFlags(), 5) << s->Name();
    EXPECT_EQ(outside->object->GetDisplayFlags(), 0);

    // Objects of no rig have no part set to switch (a rig's parts: MultiPartLevel_test).
    static int shown;
    shown = 0;
    gSpecialHooks.showPartSet = [](ControllerObject*, uint32_t, int32_t) { ++shown; };
    specials.partSetId = 7;
    door->flags |= kSpecialRigid; // rigid, but of no rig: not a group
    GameAnimSet_SetGroupSwitch(set, 0);
    GameAnimSet_SetGroupSwitch(set, 1);
    EXPECT_EQ(shown, 0);
    // Takes the borrowed flag off again, since the door's object is a plain SceneObject and the
    // keep-body checks below expect it to have no such word.
    door->flags &= ~kSpecialRigid;

    // The keep-body word lands in the rigid object; others have none.
    crate->flags |= kSpecialRigid;
    GameAnimSet_SetEngineField176(set, 1);
    EXPECT_EQ(rigidObject->keepInScene, 1u);
    EXPECT_EQ(crate->GetKeepBody(), 1u);
    EXPECT_EQ(door->GetKeepBody(), 0u);
    // Writes the same word as the call above, so the 1 stored there turns to 0.
    GameAnimSet_SetObjectsEngineField(set, 0);
    EXPECT_EQ(rigidObject->keepInScene, 0u);
    GameAnimSet_CallInstanceSlot16(nullptr, 1);
    GameAnimSet_SetGroupSwitch(nullptr, 1);
    GameAnimSet_SetEngineField176(nullptr, 1);
}

// For a null set the playing calls give 1, as Play also does when there is nothing left to play,
// while queries give zero or null.
TEST_F(GameAnimSets, NullSetsGiveTheNeutralAnswers)
{
    EXPECT_EQ(GameAnimSet_Play(nullptr, 1.0f, 1, 0), 1);
    EXPECT_EQ(GameAnimSet_PlayToFrames(nullptr, 3.0f, 1.0f, 1.0f), 1);
    EXPECT_EQ(GameAnimSet_JumpToEnd(nullptr), 1);
    EXPECT_EQ(GameAnimSet_Reset(nullptr), 1);
    EXPECT_EQ(GameAnimSet_GetMaxFrames(nullptr), 0.0f);
    EXPECT_EQ(GameAnimSet_GetPlayedFrames(nullptr), 0.0f);
    EXPECT_EQ(GameAnimSet_FindObjectByName(nullptr, "x"), nullptr);
    float out[3];
    EXPECT_EQ(GameAnimSet_GetAveragePosition(nullptr, out, 0, 1, 1, 0), 0);
    GameAnimSet_StopAll(nullptr);
    GameAnimSet_Destroy(nullptr);
    GameAnimSys_Update(nullptr);
}

TEST_F(GameAnimSets, JumpsResetAndQueriesFollowTheObjects)
{
    KuboSpecial* s = nullptr;
    GameAnimSet* set = OneObject(11.0f, 31.0f, &s);
    KuboSpecial* wall = Special("Wall", 0);
    GameAnimObj_Create(set, wall, 1, 1, 1, 1);
    GameAnimSet_JumpToEnd(set);
    EXPECT_EQ(s->GetAnimTime(), 31.0f);
    EXPECT_EQ(set->state, kGameAnimAtEnd);
    EXPECT_EQ(GameAnimSet_GetPhase(set), 1.0f);
    s->SetAnimTime(21.0f);
    // Phase runs over the distance between the ends: (21 - 11) / (31 - 11) = 0.5.
    EXPECT_FLOAT_EQ(GameAnimSet_GetPhase(set), 0.5f);
    GameAnimSet_Play(set, 2.0f, 1, 0);
    EXPECT_EQ(GameAnimSet_GetSpeed(set), 2.0f);
    GameAnimSet_Reset(set);
    EXPECT_FALSE(Updating(set));
    EXPECT_EQ(s->GetAnimTime(), 11.0f);
    // Reset does not keep the speed of 2 from the last Play; the special goes back to 1.
    EXPECT_EQ(s->GetAnimSpeed(), 1.0f);
    EXPECT_EQ(set->state, kGameAnimAtStart);
    EXPECT_EQ(GameAnimSet_FindObjectByName(set, "wall"), wall);

    // The average of the static object's matrix (counted) and the animated
    // object's (excluded by its mask bit).
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    wall->SetMatrix(m);
    // The door was added first, so it heads the object list. Its bit matches the mask passed
    // below, which leaves the wall alone in the average: (4, 5, 6).
    set->objects->flags |= 0x100;
    float out[3] = {};
    ASSERT_EQ(GameAnimSet_GetAveragePosition(set, out, 0, 1, 1, 0x100), 1);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[2], 6.0f);
    // With the fifth argument 0 the static wall is left out too. Nothing remains to average, and
    // the call reports that with 0.
    EXPECT_EQ(GameAnimSet_GetAveragePosition(set, out, 0, 1, 0, 0x100), 0);
    const float offset[3] = {1, 1, 1};
    GameAnimSet_Translate(set, offset);
    // The offset is added to the present position: 5 + 1 = 6.
    EXPECT_EQ(wall->GetPosition()[1], 6.0f);
}

} // namespace
