// The waiting, facing, following and moving script rows on records of the
// real character pool, reached through the game's action table; the moves
// and follows are read back from the AI system's goals, the splines are the
// level's own paths, the rays of the jump-away row run on a real physics scene.

#include "game/characters/ActionBlock.h"
#include "game/actions/ActionIds.h"
#include "game/characters/ControlSwap.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIMoveOrdersTestSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameTakeOvers.h"

#include "game/camera/GameCamera.h"
#include "game/characters/Flight.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelPaths.h"
#include "game/controls/GamePads.h"
#include "game/characters/SocialActions.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using chartest::CharacterLevelTest;

// Drives the script rows by name through the game's action table, with the fixture standing in for
// the framework that runs script lines. A call clears the line's working state when it is the
// first one, runs the handler, then collects the moves and follows the creature was given. Tests
// read the outcome from the return value, the look-at pointer, the pad words, the steering record
// and those collected orders. The order record is one static shared by all tests, so the fixture
// clears it before each of them.
aitest::MoveOrders& Orders()
{
    static aitest::MoveOrders orders;
    return orders;
}
// Returned by reference, so a test can clear the list halfway and count only the moves that
// follow.
std::vector<aitest::GivenMove>& Moves() { return Orders().moves; }
std::vector<aitest::GivenMove>& Follows() { return Orders().follows; }
// The fixture installs this as the fixed jump action, and the jump-away test recognises the
// started jump by it.
int32_t gJumpId = 40;

// The row of the game's action table a script line names.
AIScriptHandler Row(const char* name)
{
    // The table ends at a row with a null name. Names match without regard to case.
    for (const AIScriptCommand* row = AIGame_ActionTable; row->name; ++row)
        if (RyStrICmp(row->name, name) == 0)
            return row->handler;
    return nullptr;
}

// One character, self, with its AI record, steering record and pad linked up, plus an AI system
// with its own level data. Tests add further characters with Place and locators with Locator.
class AIGameMotionTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // These globals are kept before they are overwritten below, so that one test's values do
        // not reach the next.
        Keep(gAIGameMotion);
        Keep(gAIGameSelectedSpline);
        Keep(gFixedActions);
        Game_FrameTime = 0.125f; // exact in binary: timers end on a known call
        Orders().Clear();
        gAIGameMotion = AIGameMotionServices{};
        gFixedActions.jump = int16_t(gJumpId);
        instance = AIScriptInstance{};
        self = Place(0.0f, 0.0f);
        // Links the chain creature, AI record, steering record. Speed words, avoidance bits and
        // the 3D switch are read back from the steering record at its end.
        self->ai.creature.ai = &selfAI;
        selfAI.firstObject = &steering;
        self->typeBlock.control = &pad;
        // Marks the character as set up. GoToLocator finishes at once when this link is null,
        // which its test checks by clearing it.
        self->self = self;
        system_.levelData = &data_;
        Orders().Arm(Creature());
    }
    void TearDown() override
    {
        // Puts back the world that UseRealScene replaced, before the base class tears down. In a
        // test without a real scene the kept pointer is null, so this sets no world.
        Collision_SetWorld(previousWorld_);
        CharacterLevelTest::TearDown();
    }

    CharacterInstance* Place(float x, float z)
    {
        // Only the position is filled in. The centre, the creature's own position and the AI
        // position are separate fields, and a test whose row reads one of them sets it itself.
        CharacterInstance* c = Take();
        c->stateFlags = kCharInUse | kCharActive;
        c->position[0] = x;
        c->position[1] = 0.5f;
        c->position[2] = z;
        c->ai.spawnerSlot = 255;
        return c;
    }
    AICreature* Creature() { return &self->ai.creature; }

    // Calls a row as the framework does: the first call, then later ones.
    int32_t Call(const char* name, std::vector<std::string> words, bool firstCall)
    {
        // The words are stored in the fixture first and the pointers taken afterwards. A short
        // string can hold its text inside the object, so a pointer taken before the move could
        // refer to the old place.
        words_ = std::move(words);
        pointers_.clear();
        for (std::string& w : words_)
            pointers_.push_back(w.data());
        AIScriptHandler row = Row(name);
        EXPECT_NE(row, nullptr) << name;
        // Resets only the state of the line. The script's locator is left alone, so it carries
        // over from one row to the next and tests set or clear it by hand.
        if (firstCall) {
            // What the framework clears before a new instruction.
            instance.scratchPointer = nullptr;
            instance.scratchBytes[0] = instance.scratchBytes[1] = 0;
            instance.scratchWord = instance.lineWord = 0;
            instance.waitTime = instance.offset = 0.0f;
            instance.smoothed[0] = instance.smoothed[1] = instance.smoothed[2] = 0.0f;
            instance.scratch[0] = instance.scratch[1] = 0;
            instance.lookAt = nullptr;
            Creature()->gait = 0;
            Creature()->followDistance = 0.0f;
        }
        // A name missing from the table has already failed the expectation above; -1 then avoids
        // calling through a null handler.
        const int32_t done =
            row ? row(&system_, &instance, Creature(), pointers_.data(), int32_t(pointers_.size()), firstCall ? 1 : 0)
                : -1;
        // Collects after every call, so a row that repeats its request on each call adds one entry
        // per call.
        Orders().Take(Creature());
        return done;
    }
    // Calls until the row finishes; the number of calls it took, or -1.
    int32_t CallsUntilDone(const char* name, std::vector<std::string> words, int32_t limit = 200)
    {
        // The first call counts as 1, so the result times 0.125 s is the time the row took. Any
        // nonzero result ends the count.
        if (Call(name, words, true))
            return 1;
        for (int32_t i = 2; i <= limit; ++i)
            if (Call(name, words, false))
                return i;
        return -1;
    }
    void UseRealScene()
    {
        // The scene is made first, then the current world is noted before it is replaced, as
        // TearDown needs the old one.
        MakeScene();
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(scene);
    }
    void Wall(float x, float z, float halfX, float halfZ)
    {
        // The box is centred at height 1 and reaches 3 up and down, from -2 to 4, so it covers
        // characters standing at 0.5. The x and z sizes are half extents.
        RigidBody* wall = kinetest::MakeBoxBody(KineVec(halfX, 3, halfZ, 0), KineIdentityAt(x, 1, z), 0.0f);
        scene->AddEntity(wall);
        owned.push_back(wall);
    }

    AIConvexLocator* Locator(const char* name, float x, float y, float z)
    {
        // The locator joins the level data's list, where the rows look names up; the returned
        // pointer lets a test compare against it.
        auto* l = new AIConvexLocator(-1);
        l->SetName(name);
        const float at[3] = {x, y, z};
        l->SetPosition(at);
        data_.locators.Append(l);
        return l;
    }

    AIManager data_;
    AISystem system_{};
    AIScriptInstance instance{};
    AICreatureAI selfAI{};
    // Its mode and flags show what speed words and the avoidance rows changed.
    AIMoveObject steering{};
    // The second word holds the held buttons, which the jump and fire tests compare with the pad
    // masks.
    GamePadState pad{};
    CharacterInstance* self = nullptr;

private:
    std::vector<std::string> words_;
    std::vector<char*> pointers_;
    KineScene* previousWorld_ = nullptr;
};

// ---- waiting and facing -----------------------------------------------------------

TEST_F(AIGameMotionTest, WaitRunsOutItsTimeCountingTheFirstFrame)
{
    // The first call already uses up a frame, so 0.25 s ends on call 2 (0.25 - 0.125 - 0.125 = 0)
    // and the default 5 s on call 40.
    struct Case {
        std::vector<std::string> words;
        int32_t calls;
    } cases[] = {
        {{}, 40},          // 5 s at 0.125 s a frame
        {{"2", "2"}, 16},  // a random time between 2 and 2
        {{"0"}, 1},        // no time: done at once
        {{"-1"}, 2},       // negative: 0 once, then done
        {{"0.25"}, 2},
    };
    for (const Case& c : cases) {
        // The joined words serve only to name the failing case.
        std::string text;
        for (const std::string& w : c.words)
            text += w + " ";
        EXPECT_EQ(CallsUntilDone("Wait", c.words), c.calls) << text;
    }
    EXPECT_EQ(Call("Wait", {"-1"}, true), 0);
    EXPECT_EQ(Call("Wait", {"-1"}, false), 1);
}

TEST_F(AIGameMotionTest, FaceDirectionFinishesWithinADegreeOrWhenItsTimeIsUp)
{
    // A degree is 182.04 units, and the cases sit on both sides of that limit: 182 below the
    // wanted yaw still counts as facing, 183 does not; above it 181 counts and 182 does not.
    // "roty=45" with "plus=45" adds up to the same 16384 as "roty=90".
    struct Case {
        uint16_t yaw;
        std::vector<std::string> words;
        int32_t done; // the first call's result
    } cases[] = {
        {uint16_t(16384 - 182), {"roty=90"}, 1},
        {uint16_t(16384 + 181), {"roty=90"}, 1},
        {uint16_t(16384 - 183), {"roty=90"}, 0},
        {uint16_t(16384 + 182), {"roty=90"}, 0},
        {0, {"roty=45", "plus=45"}, 0},
        {16384, {"roty=45", "plus=45"}, 1},
        {uint16_t(65536 - 16384), {"roty=-90"}, 1}, // negative degrees wrap
        {0, {"roty=90", "time=0.5"}, 0},
    };
    for (const Case& c : cases) {
        self->yaw = c.yaw;
        EXPECT_EQ(Call("FaceDirection", c.words, true), c.done) << c.words[0] << " at " << c.yaw;
        ASSERT_NE(instance.lookAt, nullptr);
    }
    // The look-at point is one unit ahead along the wanted yaw.
    self->yaw = 0;
    // Yaw 16384 points along +x, so from the origin the point lies at (1, 0) on the ground.
    Call("FaceDirection", {"roty=90"}, true);
    EXPECT_NEAR(instance.lookAt[0], 1.0f, 1e-4f);
    EXPECT_NEAR(instance.lookAt[2], 0.0f, 1e-4f);
    // With a time it finishes after half a second whatever the facing.
    self->yaw = 16384;
    // The character already faces the wanted way and would finish on call 1 without a time; with
    // one it takes the full 0.5 / 0.125 = 4 calls.
    EXPECT_EQ(CallsUntilDone("FaceDirection", {"roty=90", "time=0.5"}), 4);
}

TEST_F(AIGameMotionTest, FacingRowsLookAtTheirTargetAndOnlyATimerEndsThem)
{
    AIScriptInstance* s = &instance;
    AIConvexLocator locator;
    // Scripts name locators through the AI system; this one is the script's own.
    locator.matrix[12] = 3.0f, locator.matrix[13] = 0.0f, locator.matrix[14] = 4.0f;
    // A quarter turn, so that the direction row has to look along +x and not towards the locator
    // at (3, 4).
    locator.heading = 16384;
    s->locator = &locator;
    float at[3];
    locator.GetPosition(at);

    // FaceLocator without "time" never finishes; the script's own locator is the default.
    EXPECT_EQ(CallsUntilDone("FaceLocator", {}), -1);
    ASSERT_NE(instance.lookAt, nullptr);
    EXPECT_EQ(instance.lookAt[0], at[0]);
    EXPECT_EQ(instance.lookAt[2], at[2]);
    // Two frames make only 0.25 s, so 0.3 s runs out on the third call.
    EXPECT_EQ(CallsUntilDone("FaceLocator", {"time=0.3"}), 3);
    // FaceLocatorDir looks one unit ahead of the character along the locator's yaw.
    Call("FaceLocatorDir", {}, true);
    EXPECT_NEAR(instance.lookAt[0], self->position[0] + 1.0f, 1e-4f);
    EXPECT_NEAR(instance.lookAt[2], self->position[2], 1e-4f);
    // A locator name that is not found leaves no look-at point.
    Call("FaceLocator", {"locator=nowhere"}, true);
    EXPECT_EQ(instance.lookAt, nullptr);

    // FaceCharacter: the named character's position; an unknown name none.
    CharacterInstance* other = Place(5.0f, 5.0f);
    other->typeName = "Bob";
    // Compares type names without regard to case over the whole pool. The lookup is a global hook,
    // so the test sets it back to null when it is done with it.
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (gCharacterInstances[i].typeName && RyStrICmp(gCharacterInstances[i].typeName, name) == 0)
                return &gCharacterInstances[i];
        return nullptr;
    });
    EXPECT_EQ(Call("FaceCharacter", {"character=Bob"}, true), 0);
    // The pointer itself is compared: the row looks at the character's live position, so the
    // look-at point moves along with the character.
    EXPECT_EQ(instance.lookAt, other->position);
    // The bare number is the time here, and it runs even though no character was found: 0.2 s
    // takes two calls.
    EXPECT_EQ(CallsUntilDone("FaceCharacter", {"character=Nobody", "0.2"}), 2);
    EXPECT_EQ(instance.lookAt, nullptr);
    AIGame_SetCharacterLookup(nullptr);

    // SpinOnSpot turns by rate x frame time a call from the current yaw.
    self->yaw = 0;
    self->centre[0] = self->centre[2] = 0.0f;
    Call("SpinOnSpot", {"rot_rate=90", "time=1"}, true);
    // 90 degrees a second for 0.125 s is 11.25 degrees, which is 2048 of the 65536 units in a
    // turn.
    EXPECT_EQ(instance.scratchWord, 2048) << "an eighth of a second at 90 degrees a second";
    EXPECT_EQ(CallsUntilDone("SpinOnSpot", {"rot_rate=90", "time=1"}), 8);

    // No character: done at once.
    self->ai.creature.ai = nullptr;
    AICreature loose{};
    // The handler is called directly because Call passes the fixture's own creature. These cases
    // need a creature that belongs to no character, and none at all.
    EXPECT_EQ(Row("FaceDirection")(nullptr, &instance, &loose, nullptr, 0, 1), 1);
    EXPECT_EQ(Row("FaceLocator")(nullptr, &instance, nullptr, nullptr, 0, 1), 1);
}

// ---- speed words, following and moving away ------------------------------------------

TEST_F(AIGameMotionTest, SpeedWordsSetTheSpeedModeAndSteeringModeSeven)
{
    // FollowPlayer needs a player to follow; it serves here only as a row that accepts speed
    // words.
    CharacterInstance* player = Place(2.0f, 0.0f);
    PlayerSlots[0] = player;
    struct Case {
        const char* word;
        int32_t speed;
    } cases[] = {{"RUN", 0}, {"walk", 1}, {"TIPTOE", 2}, {"SPRINT", -1}};
    for (const Case& c : cases) {
        // Leaves the speed mode at 2 first, so a 0 afterwards comes from the new line. For "RUN",
        // whose mode is also 0, the steering mode of 7 is what shows that the word was accepted.
        Call("FollowPlayer", {"TIPTOE"}, true);
        steering.mode = 0;
        Call("FollowPlayer", {c.word}, true); // the framework cleared the speed mode first
        if (c.speed < 0) {
            EXPECT_EQ(Creature()->gait, 0) << c.word;
            EXPECT_EQ(steering.mode, 0) << c.word;
            EXPECT_FLOAT_EQ(Creature()->followDistance, 0.0f) << "an unknown word is a follow distance";
        } else {
            EXPECT_EQ(Creature()->gait, c.speed) << c.word;
            EXPECT_EQ(steering.mode, 7) << c.word;
        }
    }
}

TEST_F(AIGameMotionTest, FollowRowsAskTheAISystemWithTheirFlagsAndDistance)
{
    // The first player is the farther one, at 10 against 3, so the plain row and the "nearest" row
    // have to pick different characters.
    CharacterInstance* one = Place(10.0f, 0.0f);
    CharacterInstance* two = Place(3.0f, 0.0f);
    PlayerSlots[0] = one;
    PlayerSlots[1] = two;

    one->ai.creature.moveRadius = two->ai.creature.moveRadius = 0.5f;
    one->ai.creature.position[0] = 10.0f;
    // Of the two numbers the first becomes the goal, and 7 is ignored. The flag words may stand
    // before the distance.
    Call("FollowPlayer", {"ignore_radius", "can_go_off_path", "2.5", "7"}, true);
    ASSERT_EQ(Follows().size(), 1u);
    EXPECT_EQ(Follows()[0].followed, &one->ai.creature);
    EXPECT_EQ(Follows()[0].point[0], 10.0f) << "towards the followed creature's place";
    EXPECT_EQ(Follows()[0].mode, 1);
    EXPECT_EQ(Follows()[0].radius, 0.0f) << "ignore_radius: the followed one's radius left out";
    EXPECT_FLOAT_EQ(Follows()[0].goal, 2.5f) << "only the first distance word counts";
    // A waiting follower keeps half a unit more.
    steering.flags = 0x10001;
    EXPECT_EQ(Call("FollowPlayer", {"nearest", "1"}, true), 0);
    EXPECT_EQ(Follows().back().followed, &two->ai.creature);
    EXPECT_EQ(Follows().back().radius, 0.5f) << "the followed one's radius kept";
    // The requested distance of 1 plus the extra 0.5 of a waiting follower.
    EXPECT_FLOAT_EQ(Follows().back().goal, 1.5f);
    steering.flags = 0;
    // A player's character adds its player's offset, or 0.01 under the override.
    self->stateFlags |= kCharPlayerControlled;
    // The index picks the entry of the offset table: 1 + 0.75 = 1.75. Under the override the goal
    // becomes 0.01 itself, not 0.01 on top of the distance.
    self->playerIndex = 1;
    gAIGameMotion.followOffsets[1] = 0.75f;
    Call("FollowPlayer", {"1"}, true);
    EXPECT_FLOAT_EQ(Follows().back().goal, 1.75f);
    gAIGameMotion.followOverride = 1.0f;
    Call("FollowPlayer", {"1"}, true);
    EXPECT_FLOAT_EQ(Follows().back().goal, 0.01f);

    // FollowCharacter: the opponent, with "ignore_radius"; it waits without one.
    Follows().clear();
    // Returns 0, so the script line stays on this row until an opponent turns up.
    EXPECT_EQ(Call("FollowCharacter", {"Opponent", "3"}, true), 0);
    EXPECT_TRUE(Follows().empty());
    Creature()->opponent = &two->ai.creature;
    // A character counts as having a model when its entry is set. Taking the entry away again
    // below stops new follow requests.
    two->entry = &entries[1];
    Call("FollowCharacter", {"Opponent", "ignore_radius", "3"}, false);
    ASSERT_EQ(Follows().size(), 1u);
    EXPECT_EQ(Follows()[0].followed, &two->ai.creature);
    EXPECT_EQ(Follows()[0].radius, 0.0f) << "ignore_radius";
    EXPECT_FLOAT_EQ(Follows()[0].goal, 3.0f);
    // Without a model the followed character is waited for.
    two->entry = nullptr;
    Call("FollowCharacter", {"Opponent"}, false);
    // Still the one request from before: the last call added none.
    EXPECT_EQ(Follows().size(), 1u);
}

TEST_F(AIGameMotionTest, MoveAwayRowsAndWalkBackwardsRequestModeTwoMoves)
{
    CharacterInstance* attacker = Place(1.0f, 1.0f);
    // The AI position differs from the plain position in z, 1.5 against 1.0, so the checks can
    // tell which one each part of the row uses: the move starts from the first, the look-at point
    // is the second.
    attacker->ai.aiPosition[0] = 1.0f, attacker->ai.aiPosition[2] = 1.5f;
    attacker->scaledRadius = 0.4f;
    // Nothing without a last attacker.
    EXPECT_EQ(Call("MoveAwayFromLastAttacker", {"4"}, true), 0);
    EXPECT_TRUE(Moves().empty());
    self->lastAttacker = attacker;
    Call("MoveAwayFromLastAttacker", {"WALK", "face", "4"}, true);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].mode, 2);
    EXPECT_FLOAT_EQ(Moves()[0].point[2], 1.5f) << "away from the attacker's tracking point";
    EXPECT_FLOAT_EQ(Moves()[0].radius, 0.4f);
    EXPECT_FLOAT_EQ(Moves()[0].goal, 4.0f);
    EXPECT_EQ(instance.lookAt, attacker->position);
    EXPECT_EQ(Creature()->gait, 1);

    // The nearest vehicle by horizontal distance, chosen on the first call.
    CharacterInstance* far = Place(9.0f, 0.0f);
    // Only 3 away on the ground although 50 up. The attacker is closer still, but lacks the flag
    // bit that the two vehicles get.
    CharacterInstance* near = Place(0.0f, 3.0f);
    near->position[1] = 50.0f; // height does not count
    far->flags4548 = near->flags4548 = 1u << 20;
    Moves().clear();
    Call("MoveAwayFromNearestVehicle", {"2"}, true);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_FLOAT_EQ(Moves()[0].point[2], 3.0f);
    EXPECT_FLOAT_EQ(Moves()[0].goal, 2.0f);

    // WalkBackwards: away from the opponent's AI point, walking backwards at walk speed.
    Moves().clear();
    EXPECT_EQ(Call("WalkBackwards", {}, true), 0);
    EXPECT_TRUE(Moves().empty()) << "waits without an opponent";
    Creature()->opponent = &attacker->ai.creature;
    // Differs from the scaled radius of 0.4, so the request shows which of the two radii this row
    // takes.
    attacker->ai.avoidanceRadius = 0.6f;
    Call("WalkBackwards", {"RUN"}, true);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_FLOAT_EQ(Moves()[0].goal, 1.0f) << "the default distance";
    EXPECT_FLOAT_EQ(Moves()[0].radius, 0.6f);
    EXPECT_TRUE(self->behaviourFlags[1] & kAIBehaviourWalkBackwards);
    // The row was given "RUN", yet the speed mode ends as walk: walking backwards overrides the
    // word.
    EXPECT_EQ(self->ai.creature.gait, 1);
}

TEST_F(AIGameMotionTest, MoveForwardWalksTenUnitsAheadAlongItsYawOnceThereIsAPlayer)
{
    self->yaw = 0;
    // Returns 0 and requests nothing, even with a valid yaw word, while the first player slot is
    // empty.
    EXPECT_EQ(Call("MoveForward", {"roty=90"}, true), 0);
    EXPECT_TRUE(Moves().empty()) << "waits for the first player's character";
    PlayerSlots[0] = Place(20.0f, 20.0f);
    // With the character at the origin and yaw 0, each expected point is ten units along the
    // resulting yaw: 90 gives +x, 90 plus 90 gives -z, a turn of -90 gives -x, and no word keeps
    // +z.
    struct Case {
        std::vector<std::string> words;
        float x, z;
    } cases[] = {
        {{"roty=90"}, 10.0f, 0.0f},
        {{"roty=90", "plus=90"}, 0.0f, -10.0f},
        {{"turn=-90"}, -10.0f, 0.0f},
        {{}, 0.0f, 10.0f},
    };
    for (const Case& c : cases) {
        Moves().clear();
        Call("MoveForward", c.words, true);
        ASSERT_EQ(Moves().size(), 1u);
        EXPECT_NEAR(Moves()[0].point[0], c.x, 1e-3f);
        EXPECT_NEAR(Moves()[0].point[2], c.z, 1e-3f);
        EXPECT_EQ(Moves()[0].mode, 7);
        EXPECT_FLOAT_EQ(Moves()[0].goal, 0.01f);
    }
    // A speed word is applied on every call, not only the first.
    steering.mode = 0;
    Call("MoveForward", {"TIPTOE"}, true);
    // A later call does not clear the speed mode, so the test zeroes it and the steering mode by
    // hand to see the row set both again.
    Creature()->gait = 0;
    steering.mode = 0;
    Call("MoveForward", {"TIPTOE"}, false);
    EXPECT_EQ(Creature()->gait, 2);
    EXPECT_EQ(steering.mode, 7);
}

// ---- splines, buttons and hovering --------------------------------------------------------

TEST_F(AIGameMotionTest, SplineRowsStartPathsAndSelectOnlyUnusedOnes)
{
    // The level's paths "a", "b" and "c".
    RyPoint3 points[2] = {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}};
    // The three paths share one pair of points; only their names and identities matter here. The
    // records and the world are locals, so the current world must not point at them after the
    // test.
    RySceneSpline paths[3];
    PathRecord records[3];
    static const char* const kNames[3] = {"a", "b", "c"};
    for (int32_t i = 0; i < 3; ++i) {
        paths[i].name = kNames[i], paths[i].points.data = points, paths[i].points.count = 2, paths[i].pointCount = 2;
        records[i] = {&paths[i], nullptr, nullptr, 0, 0};
    }
    WorldInfo world;
    world.paths = records;
    world.pathCount = 3;
    Keep(gCurrentWorld);
    gCurrentWorld = &world;
    auto spline = [](int32_t i) { return AIGame_FindSpline(kNames[i]); };
    ASSERT_NE(spline(0), nullptr);
    ASSERT_NE(spline(0), spline(1));

    // A distance left over from an earlier path, which starting the new path has to reset to 0.
    self->pathDistance = 3.0f;
    EXPECT_EQ(Call("SetSpline", {"spline=b", "looping"}, true), 1);
    EXPECT_EQ(self->path, spline(1));
    EXPECT_EQ(self->pathDistance, 0.0f);
    EXPECT_EQ(Call("SetSpline", {}, true), 1);
    EXPECT_EQ(self->path, nullptr) << "no words only clears";

    Call("SelectRandomSpline", {"spline=c"}, true);
    EXPECT_EQ(gAIGameSelectedSpline, spline(2));
    // Every listed spline in use: nothing is selected.
    CharacterInstance* a = Place(1, 1);
    CharacterInstance* b = Place(2, 2);
    CharacterInstance* c = Place(3, 3);
    // Every path now has an active follower, so "unused" leaves no candidate and the earlier
    // selection is replaced by null.
    a->path = spline(0), b->path = spline(1), c->path = spline(2);
    Call("SelectRandomSpline", {"spline=a", "spline=b", "spline=c", "unused"}, true);
    EXPECT_EQ(gAIGameSelectedSpline, nullptr);
    // One free: always that one; an inactive follower does not hold its spline.
    b->stateFlags = kCharInUse;
    // The choice is random, so one try proves little: picking b eight times by chance among three
    // would happen once in 6561.
    for (int32_t i = 0; i < 8; ++i) {
        Call("SelectRandomSpline", {"spline=a", "spline=b", "spline=c", "unused"}, true);
        EXPECT_EQ(gAIGameSelectedSpline, spline(1));
    }
}

TEST_F(AIGameMotionTest, JumpAndHoverRowsHoldTheJumpButton)
{
    EXPECT_EQ(Call("PressJumpButton", {}, true), 1);
    EXPECT_EQ(pad.words[1] & gPadMasks[2], gPadMasks[2]);
    // Clears the press of the previous row, so the next check sees only what SetHoverPhase holds.
    pad.words[1] = 0;
    // The plain form holds jump until the phase is 1. With "FALSE" phase 1 is not enough and the
    // row ends at phase 3.
    self->hoverPhase = 0;
    EXPECT_EQ(Call("SetHoverPhase", {}, true), 0);
    EXPECT_EQ(pad.words[1], gPadMasks[2]);
    self->hoverPhase = 1;
    EXPECT_EQ(Call("SetHoverPhase", {}, false), 1);
    EXPECT_EQ(Call("SetHoverPhase", {"FALSE"}, true), 0);
    self->hoverPhase = 3;
    EXPECT_EQ(Call("SetHoverPhase", {"FALSE"}, false), 1);
}

TEST_F(AIGameMotionTest, FollowDirectionHeadsAlongTheLocatorsAndFiresWhenItSees)
{
    // With no locator words the row heads 100 units straight on along the character's own yaw.
    Call("FollowDirection", {}, true);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].mode, 1);
    EXPECT_FLOAT_EQ(Moves()[0].point[2], self->position[2] + 100.0f);

    // Three units away: inside the range of 5 and outside the range of 2 used below.
    CharacterInstance* opponent = Place(0.0f, 3.0f);
    opponent->entry = &entries[1];
    Creature()->opponent = &opponent->ai.creature;
    // Hidden by the pool's line-of-sight table: no shot, even in range and on screen.
    Call("FollowDirection", {"firerange=5", "fireinterval=0"}, true);
    EXPECT_EQ(pad.words[1] & gPadMasks[3], 0u) << "not seen: no shot";
    // Sets the opponent's bit in this character's row of the sight table. A shot needs sight,
    // screen and range together, and the calls add or take away one of them at a time.
    pool->sight[self->index] |= Character_Bit(opponent->index);
    self->onScreen = 0;
    Call("FollowDirection", {"firerange=5", "fireinterval=0"}, true);
    EXPECT_EQ(pad.words[1] & gPadMasks[3], 0u) << "off screen: no shot";
    self->onScreen = 1;
    Call("FollowDirection", {"firerange=5", "fireinterval=0"}, true);
    EXPECT_EQ(pad.words[1] & gPadMasks[3], gPadMasks[3]);
    EXPECT_EQ(self->ai.target, opponent);
    // Out of range: no shot.
    pad.words[1] = 0;
    self->ai.target = nullptr;
    Call("FollowDirection", {"firerange=2", "fireinterval=0"}, true);
    EXPECT_EQ(pad.words[1], 0u);
    EXPECT_EQ(self->ai.target, nullptr);
}

// ---- jumping away on the physics library ------------------------------------------------------

TEST_F(AIGameMotionTest, JumpAwayFromOpponentAgainstARealScene)
{
    UseRealScene();
    // The opponent stands at z = -2, so straight away from it is +z.
    CharacterInstance* opponent = Place(0.0f, -2.0f);
    Creature()->opponent = &opponent->ai.creature;

    // In the open: one unit straight away, advancing each call while jumping.
    EXPECT_EQ(Call("JumpAwayFromOpponent", {"distance=3"}, true), 0);
    EXPECT_EQ(self->typeBlock.action.id, gJumpId) << "the character's own jump started";
    EXPECT_EQ(self->onGround, 0);
    ASSERT_NE(instance.lookAt, nullptr);
    EXPECT_NEAR(instance.lookAt[0], 0.0f, 1e-5f);
    EXPECT_NEAR(instance.lookAt[2], 1.0f, 1e-5f);
    // A distance of 3 is covered at 3 * 0.125 = 0.375 a call, so the second call ends at 0.75.
    EXPECT_NEAR(self->position[2], 0.375f, 1e-5f);
    EXPECT_EQ(Call("JumpAwayFromOpponent", {"distance=3"}, false), 0);
    EXPECT_NEAR(self->position[2], 0.75f, 1e-5f);
    // Stands in for the jump action ending, which is what the row waits for.
    self->typeBlock.action.id = 0;
    EXPECT_EQ(Call("JumpAwayFromOpponent", {"distance=3"}, false), 1) << "done once the jump is over";

    // A wall closer than 0.5 behind: the jump goes sideways.
    self->position[0] = 0.0f, self->position[2] = 0.0f;
    // The centre at 0.7 less the half depth of 0.3 puts the near face at 0.4, inside the 0.5 that
    // the way back needs.
    Wall(0.0f, 0.7f, 3.0f, 0.3f); // face at z = 0.4
    Call("JumpAwayFromOpponent", {}, true);
    const float* target = instance.lookAt;
    ASSERT_NE(target, nullptr);
    // Either side will do, so only the size of the sideways step is checked.
    EXPECT_NEAR(std::fabs(target[0]), 1.0f, 1e-5f);
    EXPECT_NEAR(target[2], 0.0f, 1e-5f);

    // Walls on both sides too: no sideways direction.
    Wall(0.7f, 0.0f, 0.3f, 0.3f);
    Wall(-0.7f, 0.0f, 0.3f, 0.3f);
    self->position[0] = 0.0f, self->position[2] = 0.0f;
    Call("JumpAwayFromOpponent", {}, true);
    ASSERT_NE(instance.lookAt, nullptr);
    // With every way blocked the look-at point is the character's own place, so there is nowhere
    // to move.
    EXPECT_EQ(instance.lookAt[0], self->position[0]);
    EXPECT_EQ(instance.lookAt[2], self->position[2]);

    // Without an opponent the row is done at once.
    Creature()->opponent = nullptr;
    EXPECT_EQ(Call("JumpAwayFromOpponent", {}, true), 1);
}

// ---- destinations ----------------------------------------------------------------------------

TEST_F(AIGameMotionTest, GoToLocatorBuildsItsNameArrivesAndWaitsOutItsTimer)
{
    // "Post_2" is the name "Post" with the player index 2 added. The two stand at different
    // places, so the requested point tells which was found.
    Locator("Post", 0, 0, 8);
    AIConvexLocator* mine = Locator("Post_2", 4, 0, 0);
    self->playerIndex = 2;
    Call("GoToLocator", {"personal", "name", "Post"}, true);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].point[0], 4.0f) << "personal before the name: the player index";
    EXPECT_EQ(instance.scratchPointer, mine);
    Moves().clear();
    Call("GoToLocator", {"name", "Post", "personal", "ignore_path", "2"}, true);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].point[2], 8.0f) << "personal after the name: the plain name";
    // "ignore_path" changes the request from following the path to going straight there, and the
    // bare 2 is the goal range.
    EXPECT_EQ(Moves()[0].mode, 7);
    EXPECT_EQ(Moves()[0].goal, 2.0f);

    // Arrival: within (frame time x speed + goal range + 0.1), then the wait timer (0.01 s by default).
    self->speed = 2.0f; // 0.25 a frame
    // Arrived: the call that runs the wait timer out returns 0, the next one is done.
    struct Case {
        // The limit is 2 + 0.25 + 0.1 = 2.35, and the first two cases lie 0.01 on either side of
        // it.
        float distance;
        bool arrives;
    } cases[] = {{2.0f + 0.25f + 0.1f + 0.01f, false}, {2.0f + 0.25f + 0.1f - 0.01f, true}, {0.0f, true}};
    for (const Case& c : cases) {
        Call("GoToLocator", {"name", "Post", "2"}, true);
        // Arrival is measured from the creature's own position, not the character's, so this is
        // the one moved. It is placed after the first call, which sets up the target.
        Creature()->position[0] = 0.0f, Creature()->position[1] = 0.0f;
        Creature()->position[2] = 8.0f - c.distance;
        EXPECT_EQ(Call("GoToLocator", {"name", "Post", "2"}, false), 0) << c.distance;
        // The call before returns 0 whether or not the creature arrived, so only this one tells
        // the cases apart.
        EXPECT_EQ(Call("GoToLocator", {"name", "Post", "2"}, false), c.arrives ? 1 : 0) << c.distance;
    }
    // A longer wait runs out on the target.
    Call("GoToLocator", {"name", "Post", "waittime=0.3"}, true);
    Creature()->position[2] = 8.0f;
    EXPECT_EQ(Call("GoToLocator", {}, false), 0);
    EXPECT_EQ(Call("GoToLocator", {}, false), 0);
    EXPECT_EQ(Call("GoToLocator", {}, false), 0);
    EXPECT_EQ(Call("GoToLocator", {}, false), 1);
    ASSERT_NE(instance.lookAt, nullptr);
    EXPECT_EQ(instance.lookAt[2], 8.0f);

    // "teleport" to an unknown name: done at once, not moved.
    self->position[0] = 1.5f;
    Moves().clear();
    EXPECT_EQ(Call("GoToLocator", {"teleport", "Nowhere"}, true), 1);
    EXPECT_EQ(self->position[0], 1.5f);
    EXPECT_TRUE(Moves().empty());
    EXPECT_EQ(Call("GoToLocator", {"teleport", "Post"}, true), 1);
    EXPECT_EQ(self->position[2], 8.0f);
    // Not set up: nothing.
    self->self = nullptr;
    EXPECT_EQ(Call("GoToLocator", {"name", "Post"}, true), 1);
}

TEST_F(AIGameMotionTest, StoredPositionsAndTurningTowardsCharacters)
{
    self->position[0] = 3.0f;
    Call("StorePos", {}, true);
    EXPECT_EQ(self->storedPosition[0], 3.0f);
    Moves().clear();
    // Both positions go back to the start, or the row would already be at the stored place.
    self->position[0] = 0.0f;
    Creature()->position[0] = 0.0f;
    EXPECT_EQ(Call("GoToStoredPos", {"roty=90"}, true), 0);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].point[0], 3.0f);
    EXPECT_FLOAT_EQ(Moves()[0].goal, 0.2f);
    Creature()->position[0] = 3.0f;
    // The height has to match too, since this arrival test is not limited to the horizontal
    // distance.
    Creature()->position[1] = self->storedPosition[1];
    EXPECT_EQ(Call("GoToStoredPos", {"roty=90"}, false), 0) << "the 0.01 s wait";
    EXPECT_EQ(Call("GoToStoredPos", {"roty=90"}, false), 1);
    // The stored x of 3 plus one unit along +x; the character's own x is still 0.
    EXPECT_NEAR(instance.lookAt[0], 4.0f, 1e-4f) << "one unit along the wanted yaw";

    // TurnToFaceOpponent waits without an opponent; done once facing it.
    EXPECT_EQ(CallsUntilDone("TurnToFaceOpponent", {}, 20), -1);
    CharacterInstance* opponent = Place(0.0f, 5.0f);
    Creature()->opponent = &opponent->ai.creature;
    self->yaw = 0;
    EXPECT_EQ(Call("TurnToFaceOpponent", {}, true), 1);
    // Turned a quarter away from the opponent at +z. Nothing in the test turns the character, so
    // only the 0.5 s limit can end the row, after four calls.
    self->yaw = 16384;
    EXPECT_EQ(CallsUntilDone("TurnToFaceOpponent", {"0.5"}), 4) << "the time limit runs out";

    // FaceClosestPlayer: the nearest live player; without a time it never finishes.
    CharacterInstance* far = Place(0.0f, 9.0f);
    CharacterInstance* near = Place(0.0f, -2.0f);
    far->stateFlags |= kCharPlayerControlled;
    near->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = far;
    PlayerSlots[1] = near;
    EXPECT_EQ(CallsUntilDone("FaceClosestPlayer", {}, 50), -1);
    EXPECT_EQ(instance.lookAt, near->position);
    EXPECT_EQ(CallsUntilDone("FaceClosestPlayer", {"0.25"}), 2);
}

TEST_F(AIGameMotionTest, ZipDownRisesAndStartsTheZipUnlessItFalls)
{
    // Without words the height is 3. A fall chance of 1 makes the random choice certain: the
    // character is raised as before, but no zip starts.
    struct Case {
        std::vector<std::string> words;
        float height;
        bool zips;
    } cases[] = {
        {{}, 3.0f, true},
        {{"height=5"}, 5.0f, true},
        {{"height=2", "fall_chance=1"}, 2.0f, false},
    };
    for (const Case& c : cases) {
        // Height and action are reset for each case, as the row adds its height to the current
        // position.
        self->position[1] = 0.5f;
        self->typeBlock.action.id = -1;
        EXPECT_EQ(Call("ZipDown", c.words, true), 1);
        EXPECT_FLOAT_EQ(self->position[1], 0.5f + c.height);
        // The last path position is raised together with the character, so both have to agree
        // afterwards.
        EXPECT_FLOAT_EQ(self->lastSafePathPosition[1], 0.5f + c.height);
        EXPECT_EQ(self->typeBlock.action.id == 52, c.zips);
    }
}

TEST_F(AIGameMotionTest, CircleLocatorAndTheScriptAnimationRows)
{
    // Without a locator there is nothing to circle, so the row is done and does not wait.
    EXPECT_EQ(Call("CircleLocator", {}, true), 1) << "no locator";
    Locator("Ring", 2, 0, 2);
    EXPECT_EQ(Call("CircleLocator", {"name=Ring", "clockwise", "1.5"}, true), 0);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].mode, 3);
    EXPECT_EQ(Moves()[0].radius, 1.5f);
    EXPECT_TRUE(selfAI.direction & kAICircleClockwise);
    // The previous call left the clockwise bit set, so this one shows that a line without the word
    // clears it.
    Call("CircleLocator", {"name=Ring", "reverse"}, true);
    EXPECT_FALSE(selfAI.direction & kAICircleClockwise);

    Call("AIScriptAnimContextReset", {}, true);
    EXPECT_EQ(self->typeBlock.action.id, 104);
    Call("ResetContextAIAnimation", {}, true);
    EXPECT_EQ(self->typeBlock.action.id, -1);
    // The bit 0x10 is first set by the plain row, then cleared by "FALSE".
    steering.flags = 0;
    Call("SetMove3D", {}, true);
    EXPECT_EQ(steering.flags, 0x10u);
    Call("SetMove3D", {"FALSE"}, true);
    EXPECT_EQ(steering.flags, 0u);
}

// ---- avoidance and greeting -------------------------------------------------------------------

TEST_F(AIGameMotionTest, AvoidanceBitsGoToTheNamedCharactersSteeringRecord)
{
    CharacterInstance* other = Place(3.0f, 3.0f);
    other->typeName = "Other";
    // The named character gets its own AI and steering records, so a bit that landed on the caller
    // would show.
    AICreatureAI otherAI{};
    AIMoveObject otherSteering{};
    otherAI.firstObject = &otherSteering;
    other->ai.creature.ai = &otherAI;
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (gCharacterInstances[i].typeName && RyStrICmp(gCharacterInstances[i].typeName, name) == 0)
                return &gCharacterInstances[i];
        return nullptr;
    });
    // A known name sends the change to that character and no name to the caller. An unknown name
    // changes neither: it does not fall back to the caller. For the jumping row "FALSE" is the
    // word that sets the bit.
    struct Case {
        const char* row;
        std::vector<std::string> words;
        uint32_t own, others;
    } cases[] = {
        {"StopCharacterJumpingToAvoid", {"name=Other", "FALSE"}, 0, 0x4},
        {"StopCharacterJumpingToAvoid", {"name=Other"}, 0, 0},
        {"StopCharacterJumpingToAvoid", {"FALSE"}, 0x4, 0},
        {"StopCharacterJumpingToAvoid", {"name=Nobody", "FALSE"}, 0, 0},
        {"SetCharacterObstacleAvoid", {"name=Other"}, 0, 0x2},
        {"SetCharacterObstacleAvoid", {}, 0x2, 0},
    };
    for (const Case& c : cases) {
        // Both flag words start at 0 for each case, as the bits would otherwise carry over.
        steering.flags = otherSteering.flags = 0;
        EXPECT_EQ(Call(c.row, c.words, true), 1);
        EXPECT_EQ(steering.flags, c.own) << c.row << " " << c.words.size();
        EXPECT_EQ(otherSteering.flags, c.others) << c.row << " " << c.words.size();
    }
    // The light-up request of a named character: kind 15 at level 50, kind 0 with "false".
    Call("CanUseLightUp", {"character=Other"}, true);
    EXPECT_EQ(other->controlMode, 15);
    EXPECT_EQ(other->controlValue, 50.0f);
    Call("CanUseLightUp", {"character=Other", "false"}, true);
    EXPECT_EQ(other->controlMode, 0);
    AIGame_SetCharacterLookup(nullptr);
}

TEST_F(AIGameMotionTest, WantChatKeepsTwoBitsAndGoToGreeterArrivesOnTheFlat)
{
    // Only the low two bits are stored: 6 is 110 in binary and leaves 2, while 3 fits whole. Any
    // other word stores 0.
    struct Case {
        const char* word;
        uint8_t stored;
    } cases[] = {{"value=6", 2}, {"value=3", 3}, {"other", 0}};
    for (const Case& c : cases) {
        Call("SetWantChat", {c.word}, true);
        EXPECT_EQ(self->chatByte, c.stored) << c.word;
    }

    EXPECT_EQ(Call("GoToGreeter", {"goalrange=1"}, true), 0) << "waits for a greeter";
    CharacterInstance* greeter = Place(0.0f, 5.0f);
    greeter->position[1] = 9.0f; // the height does not count
    self->greeter = greeter;
    Moves().clear();
    EXPECT_EQ(Call("GoToGreeter", {"goalrange=1"}, true), 0);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].goal, 1.0f);
    EXPECT_EQ(instance.lookAt, greeter->position);
    // One unit short of the greeter at z = 5, which is inside the goal range of 1 plus the margin
    // of 0.1. With the 9 units of height counted it would be far outside.
    Creature()->position[2] = 4.0f;
    EXPECT_EQ(Call("GoToGreeter", {}, false), 0) << "the wait runs out";
    EXPECT_EQ(Call("GoToGreeter", {}, false), 1);
    Call("ClearGreeter", {}, true);
    EXPECT_EQ(self->greeter, nullptr);
}

TEST_F(AIGameMotionTest, GreetTwiceOrWaitForTheGreetingAndCongratulateInTheFirstCallsForm)
{
    Keep(gSocialActions);
    // All ids are reset first, so the rows see just the two actions and two animations given here.
    gSocialActions = SocialActionIds{};
    gSocialActions.greet = 70;
    gSocialActions.congratulate = 71;
    gSocialActions.animCongratulate[1] = 5;
    gSocialActions.animCommiserate[2] = 6;
    // The character's type has the congratulation and commiseration animations.
    actiontest::TypeAnims anims;
    anims.Add(5, 0.5f);
    anims.Add(6, 0.5f);
    anims.Give(self);
    CharActionBlock& a = self->typeBlock.action;
    a.id = -1;
    EXPECT_EQ(Call("Greet", {}, true), 1) << "no greeter, no opponent: done at once";
    EXPECT_EQ(a.id, -1);

    CharacterInstance* greeter = Place(0.0f, 1.0f);
    // Greeting turns towards the centre, which Place leaves alone, so it is set apart from the
    // position.
    greeter->centre[2] = 1.0f;
    self->greeter = greeter;
    EXPECT_EQ(Call("Greet", {}, true), 0) << "the first greeting starts";
    EXPECT_EQ(a.id, 70);
    EXPECT_EQ(a.subState, 1);
    EXPECT_EQ(Call("Greet", {}, false), 0) << "already greeting: nothing starts";
    // Ends the first greeting by hand. With a greeter the row greets twice: it returns 0 for the
    // first greeting and 1 as soon as the second has started.
    a.id = -1;
    EXPECT_EQ(Call("Greet", {}, false), 1) << "the second greeting starts: done";

    // "Opponent" greets the AI opponent on the first call only.
    CharacterInstance* rival = Place(3.0f, 0.0f);
    rival->centre[0] = 3.0f;
    Creature()->opponent = &rival->ai.creature;
    self->greeter = nullptr;
    a.id = -1;
    EXPECT_EQ(Call("Greet", {"toOpponent"}, true), 0);
    EXPECT_EQ(a.id, 70);
    EXPECT_EQ(self->facingYaw, 16384) << "faces the opponent's centre";
    // Without a greeter the later calls only watch the action. The row waits while the greeting is
    // in its first phase, and any other phase or action ends it.
    struct Case {
        int16_t action;
        uint8_t phase;
        int32_t expected;
        const char* what;
    } waits[] = {
        {70, 1, 0, "later calls have no greeter: wait in the first phase"},
        {70, 2, 1, "the greeting moved on"},
        {-1, 1, 1, "not greeting"},
    };
    for (const Case& c : waits) {
        a.id = c.action;
        a.subState = c.phase;
        EXPECT_EQ(Call("Greet", {}, false), c.expected) << c.what;
    }
    Creature()->opponent = nullptr;

    // The order of the cases matters: the third is a later call and has to keep the negative form
    // chosen by the second. "NEGATIVELY" shows that the whole word has to match, in either case of
    // letters.
    struct Cheer {
        std::vector<std::string> words;
        bool firstCall;
        int16_t animation;
        uint8_t negative;
    } cheers[] = {
        {{}, true, 5, 0},
        {{"NEGATIVE"}, true, 6, 1},
        {{}, false, 6, 1}, // the first call's form holds
        {{"negative"}, true, 6, 1},
        {{"NEGATIVELY"}, true, 5, 0},
    };
    for (const Cheer& c : cheers) {
        // Cleared so that each case has to start the action anew.
        a.id = -1;
        EXPECT_EQ(Call("Congratulate", c.words, c.firstCall), 1);
        EXPECT_EQ(a.id, 71);
        EXPECT_EQ(a.animation, c.animation);
        EXPECT_EQ(a.byte1, c.negative);
    }
}

TEST_F(AIGameMotionTest, GoToGizmoWalksToItsGizmoAndLooksOneUnitInFront)
{
    GizmoBase gizmo;
    gizmo.managed = 1;
    gizmo.position[0] = 0.0f, gizmo.position[1] = 0.0f, gizmo.position[2] = 6.0f;
    gizmo.angleY = 16384; // a quarter turn: the front is along +x
    // The character refers to the gizmo through a handle. The gizmo is a local, so the test sets
    // the handle back to null at its end.
    self->myGizmo = Gizmo_Handle(&gizmo);
    EXPECT_EQ(Call("GoToGizmo", {"WALK", "goalrange=1", "face_camera"}, true), 0);
    ASSERT_EQ(Moves().size(), 1u);
    EXPECT_EQ(Moves()[0].point[2], 6.0f);
    EXPECT_EQ(Moves()[0].goal, 1.0f);
    EXPECT_EQ(Creature()->gait, 1);
    EXPECT_EQ(Call("GoToGizmo", {}, false), 0); // still 6 away
    // Half a unit away, inside the goal range of 1 that the first call took from its words.
    Creature()->position[2] = 5.5f;
    EXPECT_EQ(Call("GoToGizmo", {}, false), 0) << "arrived: the wait runs out";
    ASSERT_NE(instance.lookAt, nullptr);
    // One unit along +x from the gizmo at z = 6, because its quarter turn makes +x the front.
    EXPECT_NEAR(instance.lookAt[0], 1.0f, 1e-5f);
    EXPECT_NEAR(instance.lookAt[2], 6.0f, 1e-5f);
    // Sets the goal mode in the low four bits by hand, so the check after the row is done can see
    // that arrival did not end the move.
    Creature()->aiFlags = (Creature()->aiFlags & ~0xFu) | 1u; // the walk's goal mode
    EXPECT_EQ(Call("GoToGizmo", {}, false), 1);
    EXPECT_EQ(Creature()->aiFlags & 0xFu, 1u) << "arrival keeps the move request";
    // Without a gizmo, and with a name that finds none, nothing to go to.
    self->myGizmo = nullptr;
    EXPECT_EQ(Call("GoToGizmo", {}, true), 1);
    self->myGizmo = Gizmo_Handle(&gizmo);
    // The character's own gizmo is valid again here, so finishing at once shows that a name which
    // fails is not replaced by it.
    EXPECT_EQ(Call("GoToGizmo", {"name=nowhere"}, true), 1);
    self->myGizmo = nullptr;
}

TEST_F(AIGameMotionTest, FacingTheCameraKeepsTheArrivalTestOnTheLocator)
{
    Locator("Post", 0, 0, 8);
    // The game's main camera: its eye is the view the row faces.
    GameCamera camera{};
    // Far from the locator in every axis, so an arrival test that used the eye by mistake would
    // never succeed.
    camera.eye[0] = 50.0f, camera.eye[1] = 20.0f, camera.eye[2] = -40.0f;
    // Restores the camera in a destructor because a failed ASSERT returns from the test at once.
    // It is declared after the local camera, so the global is put back before that camera is gone.
    struct KeptCamera {
        GameCamera* camera = gGameCamMain;
        ~KeptCamera() { gGameCamMain = camera; }
    } kept;
    gGameCamMain = &camera;
    Call("GoToLocator", {"name", "Post", "face_camera"}, true);
    Creature()->position[2] = 8.0f;
    EXPECT_EQ(Call("GoToLocator", {}, false), 0) << "arrived: the wait runs out";
    EXPECT_EQ(Call("GoToLocator", {}, false), 1);
    // One request per call, the arriving ones included, each still aimed at the locator.
    ASSERT_EQ(Moves().size(), 3u);
    EXPECT_EQ(Moves()[2].point[2], 8.0f);
    ASSERT_NE(instance.lookAt, nullptr);
    EXPECT_EQ(instance.lookAt[2], 8.0f); // on arrival it looks at the locator
}

TEST_F(AIGameMotionTest, SpawnUnderSnapToDoorAndPushToPosition)
{
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (gCharacterInstances[i].typeName && RyStrICmp(gCharacterInstances[i].typeName, name) == 0)
                return &gCharacterInstances[i];
        return nullptr;
    });
    CharacterInstance* mole = Place(9.0f, 9.0f);
    mole->typeName = "mole";
    // The box is 0.75 high, so under a player at height 4 the creature ends at 3.25.
    mole->boxMin[1] = 1.0f, mole->boxMax[1] = 1.75f;
    CharacterInstance* lead = Place(2.0f, 3.0f);
    lead->position[1] = 4.0f;
    CharacterInstance* kept = PlayerSlots[0];
    PlayerSlots[0] = lead;
    EXPECT_EQ(Call("SpawnUnder", {"creature=mole"}, true), 1);
    EXPECT_EQ(mole->position[0], 9.0f) << "no player word: nothing";
    // Given as a later call on purpose: the row acts on any call that has both names.
    EXPECT_EQ(Call("SpawnUnder", {"creature=mole", "player=player1"}, false), 1);
    EXPECT_EQ(mole->position[0], 2.0f);
    EXPECT_FLOAT_EQ(mole->position[1], 3.25f); // lowered by its height offset
    EXPECT_EQ(mole->position[2], 3.0f);

    // A leftover speed, which the snap has to remove along with setting the position and its two
    // saved copies.
    self->velocity[0] = 1.0f;
    EXPECT_EQ(Call("OrloGSnapToDoor", {}, true), 1);
    EXPECT_EQ(self->position[0], 2.0f);
    EXPECT_EQ(self->savedPosition[2], 3.0f);
    EXPECT_EQ(self->lastSafePathPosition[0], 2.0f);
    EXPECT_EQ(self->velocity[0], 0.0f);
    PlayerSlots[0] = nullptr;
    EXPECT_EQ(Call("OrloGSnapToDoor", {}, true), 0) << "waits for a first player";
    PlayerSlots[0] = kept;

    Locator("Home", 0, 0.5f, 0);
    self->position[0] = 5.0f, self->position[1] = 0.5f, self->position[2] = 0.0f;
    // The box is set around the new position to match it, half a unit to each side.
    for (int k = 0; k < 3; ++k)
        self->boxMin[k] = self->position[k] - 0.5f, self->boxMax[k] = self->position[k] + 0.5f;
    self->velocity[0] = 0.0f;
    EXPECT_EQ(Call("PushToPosition", {"locator=Home"}, true), 0);
    // The locator is at x = 0 and the character at 5, so the push has to be negative.
    EXPECT_LT(self->velocity[0], 0.0f) << "driven towards the locator";
    self->position[0] = 0.5f;
    EXPECT_EQ(Call("PushToPosition", {}, false), 1) << "within 1.0 of the locator";
    // The locator found above is still set, since Call leaves it in place, so it is dropped before
    // the unknown name is tried.
    instance.locator = nullptr;
    EXPECT_EQ(Call("PushToPosition", {"locator=Nowhere"}, true), 1);
    AIGame_SetCharacterLookup(nullptr);
}

TEST_F(AIGameMotionTest, HelpingACoupledTakeOverFollowsThenJoinsBetweenTheHeights)
{
    // Joining is the take-over's jump onto the cart: the get-in action aimed at it.
    auto joining = [&](CharacterInstance* target) {
        // Both the action and its target are compared, so getting in anywhere else does not count.
        return self->typeBlock.action.id == kActionGetIn && self->typeBlock.action.target == target;
    };
    CharacterInstance* lead = Place(0.0f, 0.0f);
    CharacterInstance* cart = Place(0.0f, 4.0f);
    // The heights of the two, 0 and 1, bound the band in which the helper may join: 0.5 lies
    // inside it and 1.5 above.
    lead->position[1] = 0.0f, cart->position[1] = 1.0f;
    lead->scaledRadius = 0.5f, cart->scaledRadius = 1.0f, self->scaledRadius = 0.25f; // join range 2.35
    // Both conditions are needed: the cart is player controlled, and the first player's character
    // is coupled to it.
    cart->stateFlags |= kCharPlayerControlled;
    lead->coupledObject = cart;
    CharacterInstance* kept = PlayerSlots[0];
    PlayerSlots[0] = lead;
    self->position[0] = 0.0f, self->position[1] = 0.5f, self->position[2] = 7.0f;
    EXPECT_EQ(Call("HelpWithCoupledTakeOver", {}, true), 0);
    ASSERT_EQ(Follows().size(), 1u);
    EXPECT_EQ(Follows()[0].followed, &cart->ai.creature);
    EXPECT_FALSE(joining(cart)) << "3 away";
    // Now 2.2 from the cart at z = 4, inside the join range of 2.35, so only the height still
    // prevents the join.
    self->position[2] = 6.2f;
    self->position[1] = 1.5f; // above both
    Call("HelpWithCoupledTakeOver", {}, false);
    EXPECT_FALSE(joining(cart));
    self->position[1] = 0.5f;
    Call("HelpWithCoupledTakeOver", {}, false);
    EXPECT_TRUE(joining(cart));
    // Ends the join just checked, so the next part can tell whether a new one starts.
    Character_SetAction(&self->typeBlock.action, -1);
    // Taking over another character: it lets go first.
    CharacterInstance* other = Place(9.0f, 9.0f);
    // The partner link is set on both sides, and the row has to clear both. That call only lets
    // go; it does not join as well.
    TakeOver_Partner(self) = other;
    TakeOver_Partner(other) = self;
    Call("HelpWithCoupledTakeOver", {}, false);
    EXPECT_EQ(TakeOver_Partner(self), nullptr);
    EXPECT_EQ(TakeOver_Partner(other), nullptr);
    EXPECT_FALSE(joining(cart)) << "let go only";
    // Nothing while getting in, or when the coupled object is not the player's.
    Follows().clear();
    self->typeBlock.action.id = 59;
    Call("HelpWithCoupledTakeOver", {}, false);
    // Takes the getting-in action away, so the next call stays idle because of the cart's missing
    // player flag alone.
    self->typeBlock.action.id = -1;
    cart->stateFlags &= ~kCharPlayerControlled;
    Call("HelpWithCoupledTakeOver", {}, false);
    EXPECT_TRUE(Follows().empty());
    PlayerSlots[0] = kept;
}

TEST_F(AIGameMotionTest, FlyingOffScreenAimsUpAheadAndEndsOnceOutOfViewLongEnough)
{
    self->yaw = 0x4000; // facing +x
    // The horizontal part (3, 4) has length 5, so the flight climbs at 0.33 * 5 = 1.65. The
    // downward -9 has no effect on it.
    self->velocity[0] = 3.0f, self->velocity[1] = -9.0f, self->velocity[2] = 4.0f;
    self->onScreen = 0;
    EXPECT_EQ(Call("FlyOffScreen", {}, true), 0);
    EXPECT_EQ(self->typeBlock.action.id, 138) << "FlyToAIPos";
    // Ten units along (0, 0.33, 1) turned by the yaw, from its position.
    const float unit = 10.0f / std::sqrt(1.0f + 0.33f * 0.33f);
    EXPECT_NEAR(instance.scratchValues[0], 0.0f + unit, 1e-4f);
    EXPECT_NEAR(instance.scratchValues[1], 0.5f + 0.33f * unit, 1e-4f);
    EXPECT_NEAR(instance.scratchValues[2], 0.0f, 1e-4f);
    const float* flight = Character_FlightVelocity(self);
    EXPECT_EQ(flight[0], 3.0f);
    EXPECT_EQ(flight[2], 4.0f);
    EXPECT_FLOAT_EQ(flight[1], 0.33f * 5.0f) << "a third of the horizontal speed upwards";
    for (int32_t i = 0; i < 20; ++i)
        EXPECT_EQ(Call("FlyOffScreen", {}, false), 0) << "no time: it never ends";

    // With a time: the off-screen time counts while out of view and starts again in view.
    self->offScreenTime = 0.0f;
    EXPECT_EQ(Call("FlyOffScreen", {"OffScreenTime=0.375"}, true), 0);
    EXPECT_EQ(Call("FlyOffScreen", {"OffScreenTime=0.375"}, false), 0);
    // Two calls have counted 0.25 s of the 0.375 by now. One call in view sets the count back to
    // 0.
    self->onScreen = 1;
    EXPECT_EQ(Call("FlyOffScreen", {"OffScreenTime=0.375"}, false), 0);
    EXPECT_EQ(self->offScreenTime, 0.0f);
    self->onScreen = 0;
    // Counted from 0 again, 0.375 s takes three whole calls out of view.
    EXPECT_EQ(CallsUntilDone("FlyOffScreen", {"OffScreenTime=0.375"}), 3);
    EXPECT_EQ(self->typeBlock.action.id, -1) << "the flight is cleared";
}

TEST_F(AIGameMotionTest, EngagingALocatorAimsAtItAndFiresOnceItsTimerRunsOut)
{
    AIConvexLocator* target = Locator("Target", 3.0f, 1.0f, 2.0f);
    // Interval 0.25, frames of 0.125: the first shot comes within three calls.
    const int32_t calls = CallsUntilDone("EngageLocator", {"name=Target", "fireinterval=0.25", "predictive"}, 10);
    // Only a range is checked, as the exact call of the first shot is not fixed.
    EXPECT_GE(calls, 1);
    EXPECT_LE(calls, 3);
    ASSERT_NE(instance.lookAt, nullptr);
    EXPECT_EQ(instance.lookAt[0], 3.0f);
    EXPECT_EQ(self->aimPoint[2], 2.0f);
    const uint32_t word1 = self->behaviourFlags[0];
    // All four behaviour bits have to be set together; bit 24 is the one "predictive" controls.
    EXPECT_EQ(word1 & (1u << 12 | 1u << 22 | 1u << 23 | 1u << 24), 1u << 12 | 1u << 22 | 1u << 23 | 1u << 24);
    EXPECT_TRUE(pad.words[1] & gPadMasks[3]) << "the fire button";
    // Without "predictive" the predictive aim is cleared; without a name the current locator is used.
    instance.locator = target;
    EXPECT_GE(CallsUntilDone("EngageLocator", {"fireinterval=0.25"}, 10), 1);
    EXPECT_EQ(self->behaviourFlags[0] & (1u << 24), 0u);
    // No locator: it waits.
    instance.locator = nullptr;
    // An unknown name with no current locator makes the row wait, unlike PushToPosition, which
    // finishes at once in that case.
    EXPECT_EQ(CallsUntilDone("EngageLocator", {"name=Nowhere"}, 20), -1);
}

TEST_F(AIGameMotionTest, AlertCreaturesRaisesTheAlertAtTheTargetsCentre)
{
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (gCharacterInstances[i].typeName && RyStrICmp(gCharacterInstances[i].typeName, name) == 0)
                return &gCharacterInstances[i];
        return nullptr;
    });
    // Copies of the alert globals, written back at the end, as the test overwrites them and the
    // counter.
    const CharacterAlert keptAlert = gCurrentAlert, keptGeneral = gCurrentGeneralAlert;
    const uint32_t keptCounter = gAlertCounter;
    CharacterInstance* guard = Place(4.0f, 0.0f);
    guard->typeName = "guard";
    guard->sideFlags = kCharSideBaddie;
    // The centre gets a height of 1, which differs from the position's, so the alert point shows
    // which of the two was used.
    guard->centre[0] = 4.0f, guard->centre[1] = 1.0f;
    self->centre[2] = 7.0f;
    gAlertCounter = 9;
    gCurrentAlert = gCurrentGeneralAlert = CharacterAlert{};
    EXPECT_EQ(Call("AlertCreatures", {}, true), 1);
    EXPECT_EQ(gCurrentAlert.character, self) << "no word: the caller";
    EXPECT_EQ(gCurrentAlert.point[2], 7.0f);
    EXPECT_EQ(gCurrentAlert.counter, 9u);
    EXPECT_EQ(gCurrentGeneralAlert.character, self) << "a goody's alert is also the general one";
    // The last "character=" word wins; a baddy's alert is not a general one.
    EXPECT_EQ(Call("AlertCreatures", {"character=nobody", "character=guard"}, true), 1);
    EXPECT_EQ(gCurrentAlert.character, guard);
    EXPECT_EQ(gCurrentAlert.point[1], 1.0f);
    // Still the caller from the first alert, so the guard's alert left the general one alone.
    EXPECT_EQ(gCurrentGeneralAlert.character, self);
    // An unknown last name leaves no target; later calls and dead characters raise nothing.
    gCurrentAlert = CharacterAlert{};
    EXPECT_EQ(Call("AlertCreatures", {"character=guard", "character=nobody"}, true), 1);
    EXPECT_EQ(Call("AlertCreatures", {}, false), 1);
    // In use but no longer active, which the row treats as no target.
    guard->stateFlags = kCharInUse;
    EXPECT_EQ(Call("AlertCreatures", {"character=guard"}, true), 1);
    // One check covers the three calls above: none of them may have raised an alert since the
    // reset.
    EXPECT_EQ(gCurrentAlert.character, nullptr);
    gCurrentAlert = keptAlert, gCurrentGeneralAlert = keptGeneral, gAlertCounter = keptCounter;
    AIGame_SetCharacterLookup(nullptr);
}

// The spline rows on the level's own path table: a path found by name is
// handed out as one view of its points, and the character starts on it.
TEST_F(AIGameMotionTest, TheSplineRowsPutTheCharacterOnTheLevelsPathOfThatName)
{
    RyPoint3 walk[3] = {{0.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 0.0f}, {4.0f, 0.0f, 4.0f}};
    RyPoint3 ledge[2] = {{1.0f, 2.0f, 1.0f}, {2.0f, 2.0f, 2.0f}};
    // Two paths share the name "Ledge", so a search for every match has two to offer. "Walkway"
    // has three points, which lets the count tell it from either ledge.
    RySceneSpline paths[3];
    paths[0].name = "Walkway", paths[0].points.data = walk, paths[0].points.count = 3, paths[0].pointCount = 3;
    paths[1].name = "Ledge", paths[1].points.data = ledge, paths[1].points.count = 2, paths[1].pointCount = 2;
    paths[2].name = "Ledge", paths[2].points.data = walk, paths[2].points.count = 2, paths[2].pointCount = 2;
    PathRecord records[3] = {{&paths[0], nullptr, nullptr, 0, 0},
                             {&paths[1], nullptr, nullptr, 0, 0},
                             {&paths[2], nullptr, nullptr, 0, 0}};
    WorldInfo world;
    world.paths = records;
    world.pathCount = 3;
    Keep(gCurrentWorld);
    gCurrentWorld = &world;

    self->pathDistance = 3.0f;
    // The name is written in lower case here, so finding the path shows that case does not matter.
    Call("SetSpline", {"spline=walkway", "looping"}, true);
    const RySpline* path = self->path;
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->pointCount, 3);
    EXPECT_EQ(RySplineGetPoint(path, 1)[0], 4.0f);
    EXPECT_EQ(RySplineGetPoint(path, 2)[2], 4.0f);
    EXPECT_EQ(self->pathDistance, 0.0f) << "started at its beginning";
    EXPECT_EQ(self->pathLooping, 1);
    Call("SetSpline", {"spline=Walkway"}, true);
    // A second lookup has to give the same pointer, because whether a path is in use is decided by
    // comparing pointers.
    EXPECT_EQ(self->path, path) << "one view per path";
    EXPECT_EQ(self->pathLooping, 0);
    Call("SetSpline", {"spline=Nowhere"}, true);
    // An unknown name still ends the old path and leaves the character on none.
    EXPECT_EQ(self->path, nullptr);

    // Every path of the name is a choice; the one a character follows is used.
    self->path = path;
    // "splines=" offers every path of the name, "spline=" just one. The character holds the
    // walkway, so "unused" leaves the two ledges and either is a right answer.
    Call("SelectRandomSpline", {"splines=Ledge", "spline=Walkway", "unused"}, true);
    ASSERT_NE(gAIGameSelectedSpline, nullptr);
    EXPECT_NE(gAIGameSelectedSpline, path);
    EXPECT_EQ(gAIGameSelectedSpline->pointCount, 2) << "one of the two ledges";
}

} // namespace
