/*
 * Drives the character pool of a level through a record's life: taken, given defaults and a brain,
 * found, updated, removed or cleared. The tests work on the fixture's pool and on the globals
 * beside it, so gCharacterCount, the script references and the sight masks are checked next to the
 * records themselves. Records are handed out lowest index first, which is why a test can name its
 * second one pool->instances[1]. The AI tests install the services before the first update, and
 * that update joins a record's brain to the manager in the AISystem. The last tests cover the
 * stick, state bit and display name queries.
 */
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/LevelScripts.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/AIScriptSplines.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/RTLLights.h"
#include "gameapi/framework/GameFramework.h"
#include "game/app/KuboGameFramework.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

using chartest::CharacterLevelTest;
using CharacterPoolTest = CharacterLevelTest;

// Fills the pool, then checks that the refused call has no side effects. A taken record is cleared
// and given an index, so an allocation that wrote before it knew a slot was free would damage a
// live character.
TEST_F(CharacterPoolTest, TakesSixtyFourRecordsAndThenNoneWithoutTouchingThem)
{
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        ASSERT_NE(Character_AllocInstance(), nullptr) << i;
    EXPECT_EQ(gCharacterCount, 64);
    const size_t bytes = sizeof(CharacterInstance) * kCharacterPoolSize;
    std::unique_ptr<unsigned char[]> before(new unsigned char[bytes]);
    // The casts to void* let the records be copied as raw bytes without a compiler warning for a
    // class type. The image is only compared afterwards and never used as records, so the pointers
    // inside it do no harm.
    std::memcpy(before.get(), static_cast<void*>(pool->instances), bytes);
    EXPECT_EQ(Character_AllocInstance(), nullptr);
    EXPECT_EQ(std::memcmp(before.get(), static_cast<void*>(pool->instances), bytes), 0);
    EXPECT_EQ(gCharacterCount, 64);
}

// The count goes by the in-use bit and not by the active one: a character that is switched off
// keeps its slot, and loops up to gCharacterCount still reach it.
TEST_F(CharacterPoolTest, InactiveRecordsStillCount)
{
    Take();
    Take();
    CharacterInstance* third = Take();
    Character_ResetPhysicsBody(third, 0);
    // Of the bits under the mask just the in-use one is left, and index 2 is still the highest in
    // use, so the count stays 2 + 1 = 3.
    EXPECT_EQ(third->stateFlags & kCharStateMask, kCharInUse);
    EXPECT_EQ(gCharacterCount, 3);
}

// The count is a bound for loops and not a number of characters, so it drops only when the top
// record goes.
TEST_F(CharacterPoolTest, CountFollowsTheHighestRecordInUse)
{
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        Take();
    Character_Remove(nullptr, &pool->instances[10]);
    // 63 records are in use now, but index 63 is still taken and the count stays 64. Loops over 0
    // to count-1 therefore have to skip free records in between.
    EXPECT_EQ(gCharacterCount, 64);
    Character_Remove(nullptr, &pool->instances[63]);
    EXPECT_EQ(gCharacterCount, 63); // 1 + 62
    Character_Remove(nullptr, &pool->instances[62]);
    Character_Remove(nullptr, &pool->instances[61]);
    // With 63, 62 and 61 gone the highest index in use is 60, which gives 61, although the gap at
    // 10 leaves just 60 records in use.
    EXPECT_EQ(gCharacterCount, 61);
    // The freed record 10 is the first free one and is taken again.
    EXPECT_EQ(Take(), &pool->instances[10]);
}

TEST_F(CharacterPoolTest, ATakenRecordHasItsDefaults)
{
    // 40 records are enough to reach both 32-bit halves of the identity mask.
    for (int32_t i = 0; i < 40; ++i)
        Take();
    // 31 and 32 are the two sides of the word boundary; 39 lies well inside the high word.
    struct Case {
        int32_t index;
    } cases[] = {{0}, {5}, {31}, {32}, {39}};
    for (const Case& k : cases) {
        const CharacterInstance& c = pool->instances[k.index];
        SCOPED_TRACE(k.index);
        EXPECT_EQ(c.index, k.index);
        // The one has to be 64 bits wide before the shift, as shifting a 32-bit value by 32 or
        // more is undefined.
        EXPECT_EQ(c.identity, uint64_t{1} << k.index);
        // Indices of 32 or more lie at bit j - 32 of the high word.
        const uint32_t low = static_cast<uint32_t>(c.identity), high = static_cast<uint32_t>(c.identity >> 32);
        // For index 39 the bit within its word is 39 & 31 = 7, so the high word is 0x80 and the
        // low word is 0.
        EXPECT_EQ(k.index < 32 ? low : high, 1u << (k.index & 31));
        EXPECT_EQ(k.index < 32 ? high : low, 0u);
        EXPECT_EQ(c.stateFlags & kCharStateMask, kCharStateMask);
        // Elements 0, 5, 10 and 15 are the diagonal of the 4x4 matrix, so a new record starts with
        // the identity matrix.
        for (int32_t m = 0; m < 16; ++m)
            EXPECT_EQ(c.model[m], m % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(c.scale, 1.0f);
        EXPECT_EQ(c.lifeScale, 1.0f);
        EXPECT_EQ(c.layerMask, 1u);
        EXPECT_EQ(c.moverTime, 1000.0f);
        EXPECT_EQ(c.groundHeight, 2000000.0f);
        EXPECT_EQ(c.groundProbes[0], 2000000.0f);
        EXPECT_EQ(c.groundProbes[1], 2000000.0f);
        EXPECT_EQ(c.zone.zone, 255);
        // These pointers lead back into the record itself. A record copied bytewise to another
        // slot would still point at the old one, so they have to be set for the slot the record
        // lies in.
        EXPECT_EQ(c.self, &c);
        EXPECT_EQ(c.controlling, &c);
        EXPECT_EQ(c.aiBlock, &c.ai);
        EXPECT_EQ(c.ai.creature.ai, &c.ai.ai);
        EXPECT_EQ(c.typeBlock.tuning.value4148, 300.0f);
    }
}

// Clearing covers the records and the count, while the pool's own words outlive it. Those words
// get nonzero values first, so that a clear of the whole pool would show.
TEST_F(CharacterPoolTest, ClearZeroesRecordsButKeepsSightState)
{
    for (int32_t i = 0; i < 5; ++i)
        Take()->hitPoints = 3;
    // 0x15 has bits 0, 2 and 4 set: record 2 sees records 0, 2 and 4.
    pool->sight[2] = 0x15;
    pool->goodieCursor = 7;
    pool->baddieCursor = 9;
    pool->sightFlags = 1;
    CharacterPool_Clear(pool);
    EXPECT_EQ(gCharacterCount, 0);
    // The loop runs over all 64 records and not just the five taken, as the clear is not limited
    // to the count.
    for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
        const CharacterInstance& c = pool->instances[i];
        EXPECT_EQ(c.stateFlags, 0u);
        // A cleared record has index 0 wherever it lies in the array, so index and identity mean
        // something only after the record has been taken.
        EXPECT_EQ(c.index, 0);
        EXPECT_EQ(c.hitPoints, 0);
        EXPECT_EQ(c.identity, 0u);
        EXPECT_EQ(c.self, nullptr);
        // The clear leaves zeros, not defaults; the scale of 1 comes back when the record is taken
        // again.
        EXPECT_EQ(c.scale, 0.0f);
    }
    EXPECT_EQ(pool->sight[2], 0x15u);
    EXPECT_EQ(pool->goodieCursor, 7);
    EXPECT_EQ(pool->baddieCursor, 9);
    EXPECT_EQ(pool->sightFlags, 1u);
}

// Other records refer to a character by its identity bit in their masks and by plain pointers.
// Both kinds must go on removal, because the slot is handed out again and a leftover reference
// would then mean the new character.
TEST_F(CharacterPoolTest, RemovalClearsEveryReferenceToTheCharacter)
{
    MakeScene();
    CharacterInstance* a = Take();
    CharacterInstance* b = Take();
    CharacterInstance* c = Take();
    Character_CreatePhysicsBody(a);
    Character_ResetPhysicsBody(a, 1);
    // Read after the body of a exists, so the drop by one after the removal is that body leaving
    // the scene.
    const int32_t entities = scene->entityCount;
    // Every mask but the engaged one also holds a bit that must survive. For b, with identity 2,
    // the contact mask goes from 1 | 2 = 3 to 2, the hostility mask from 0x101 to 0x100 and the
    // ignored mask from 5 to 4.
    for (CharacterInstance* o : {b, c}) {
        o->contactMask = a->identity | o->identity;
        o->hostilityMask = a->identity | 0x100;
        o->engagedMask = a->identity;
        o->ignoredMask = a->identity | 0x4;
        o->typeBlock.standOn = a;
    }
    pool->sight[1] = a->identity | 0x4;
    gLevelScriptCharacters[3] = a;
    // The neighbouring reference to b must survive: removal compares the pointers and does not
    // empty the table.
    gLevelScriptCharacters[4] = b;
    a->typeBlock.effect = -1;
    // The framework tells its listeners of each light object the character destroys.
    struct DestroyWatch : IFrameworkEventListener {
        DestroyWatch() : IFrameworkEventListener(0xFFFFFFFFu) {}
        int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
        {
            // The event data may be read as destroy data for this event type alone, so the test of
            // the type has to come before the cast.
            if (type == kEventObjectDestroying)
                objects.push_back(static_cast<FrameworkEventDestroyData*>(event)->object);
            return 1;
        }
        std::vector<void*> objects;
    } watch;
    // The framework pointer goes to Keep before it is replaced.
    Keep(gGameFramework);
    gGameFramework = &gKuboGameFramework;
    CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(&watch));
    // Two real-time lights of a level's scene slot.
    constexpr int32_t kSlot = 9;
    LevelContainer container{"Level", nullptr};
    RTLManager manager{&container};
    ASSERT_TRUE(LevelContainer_SetManager(&container, kManagerRTL, &manager));
    Keep(gLevelEditor.slots[kSlot].state);
    Keep(gLevelEditor.slots[kSlot].container);
    gLevelEditor.slots[kSlot].state = kSceneSlotScene;
    gLevelEditor.slots[kSlot].container = &container;
    // The context carries the same slot number the container was put under, and the slot is
    // removed from the manager by that number at the end.
    EdCreationContext context{1, kSlot, 0};
    void* lights[2] = {manager.CreateObject(nullptr, 0, 0, 0, &context), manager.CreateObject(nullptr, 0, 0, 0, &context)};
    ASSERT_TRUE(lights[0] && lights[1]);
    // Slots 0 and 4 are filled with a gap between them, so the removal has to walk the light slots
    // and cannot stop at the first empty one.
    a->typeBlock.lights[0].object = lights[0];
    a->typeBlock.lights[4].object = lights[1];

    Character_Remove(nullptr, a);

    EXPECT_EQ(scene->entityCount, entities - 1);
    EXPECT_EQ(a->body, nullptr);
    // The record stays readable after the removal because it is a slot of the pool's array; its
    // flags of zero mark it free.
    EXPECT_EQ(a->stateFlags, 0u);
    // The order matters too: the vector matches only if slot 0 is destroyed before slot 4.
    EXPECT_EQ(watch.objects, (std::vector<void*>{lights[0], lights[1]}));
    EXPECT_EQ(manager.objects.count, 0u) << "both destroyed";
    EXPECT_EQ(a->typeBlock.lights[0].object, nullptr);
    EXPECT_EQ(a->typeBlock.lights[4].object, nullptr);
    // The watch is a local object, so it has to leave the framework's list before the test
    // returns, or the list would keep a pointer to a dead listener.
    FrameworkListenerList_Remove(&gGameFramework->listeners, &watch);
    RTLManager_RemoveSlot(&manager, kSlot);
    for (CharacterInstance* o : {b, c}) {
        EXPECT_EQ(o->contactMask, o->identity);
        EXPECT_EQ(o->hostilityMask, 0x100u);
        EXPECT_EQ(o->engagedMask, 0u);
        EXPECT_EQ(o->ignoredMask, 0x4u);
        EXPECT_EQ(o->typeBlock.standOn, nullptr);
    }
    EXPECT_EQ(pool->sight[1], 0x4u);
    EXPECT_EQ(gLevelScriptCharacters[3], nullptr);
    EXPECT_EQ(gLevelScriptCharacters[4], b);
    // The table is global and b is not removed here, so its reference is taken out by hand.
    gLevelScriptCharacters[4] = nullptr;
    Character_Remove(nullptr, nullptr); // a null character is ignored
}

// Each taken record runs its AI scripts in its own script instance: the
// spawners' assignment and the script steps find it through the creature.
TEST_F(CharacterPoolTest, EveryRecordHasItsOwnScriptInstance)
{
    CharacterInstance* a = Take();
    CharacterInstance* b = Take();
    for (CharacterInstance* c : {a, b}) {
        // The pointer leads into the same record; one instance shared by the pool would fail for
        // at least one of the two.
        EXPECT_EQ(c->ai.creature.scriptInstance, &c->ai.script);
        EXPECT_EQ(AIGame_CharacterScript(c), &c->ai.script);
        EXPECT_EQ(c->ai.script.script, nullptr) << "no script until one is assigned";
    }
}

// A script's move orders name only its instance: the order reaches the
// creature the record's instance runs for, as the goal its brain steers by.
TEST_F(CharacterPoolTest, AnOrderGivenThroughARecordsScriptInstanceBecomesItsCreaturesGoal)
{
    CharacterInstance* a = Take();
    CharacterInstance* b = Take();
    // The order below travels from the instance to its creature through this back pointer, so the
    // test stops here if the link is missing.
    ASSERT_EQ(a->ai.script.character, &a->ai.creature);
    ASSERT_EQ(b->ai.script.character, &b->ai.creature);
    const float at[3] = {1.0f, 0.0f, 2.0f};
    // Distinct values show where each argument ends up: 0.3 becomes the target radius, 1 the goal
    // mode in the flags and 0.5 the goal radius.
    AIScriptInstance_SetOrder(&a->ai.script, at, 0.3f, 1, 0.5f, nullptr, 0);
    EXPECT_FLOAT_EQ(a->ai.creature.goalPoint[0], 1.0f);
    EXPECT_FLOAT_EQ(a->ai.creature.goalPoint[2], 2.0f);
    EXPECT_FLOAT_EQ(a->ai.creature.targetRadius, 0.3f);
    EXPECT_FLOAT_EQ(a->ai.creature.goalRadius, 0.5f);
    EXPECT_EQ(a->ai.creature.aiFlags & kAIGoalModeMask, 1u);
    EXPECT_EQ(b->ai.creature.aiFlags & kAIGoalModeMask, 0u) << "the other record keeps no goal";
}

// Each taken record gets a brain; the AI pass hands it to the level's
// manager, places it where the character stands, and it goes with its record
// whether the record or the manager goes first.
TEST_F(CharacterPoolTest, EveryRecordHasABrainThatTheLevelsAIManagerDrives)
{
    // The globals are kept before the install call, since afterwards they would already hold the
    // installed services.
    Keep(gAICharacterHooks);
    Keep(gAISpawnerServices);
    Keep(gAIGamePlacement);
    Keep(gAIGameMotion);
    Keep(gLevelScriptServices);
    Keep(AIHook_SplinePointFlags);
    AIGame_InstallAIServices();

    CharacterInstance* a = Take();
    CharacterInstance* b = Take();
    for (CharacterInstance* c : {a, b}) {
        ASSERT_NE(c->brain, nullptr);
        EXPECT_EQ(c->ai.creature.brain, c->brain);
        EXPECT_EQ(c->brain->owner, &c->ai.creature);
        // A new brain knows its creature but belongs to no manager; the first AI update makes that
        // link.
        EXPECT_EQ(c->brain->manager, nullptr);
    }
    EXPECT_NE(a->brain, b->brain);

    // Created with new because the test deletes the manager halfway, while the brain of a is still
    // on its list.
    auto* manager = new AIManager;
    AISystem system{};
    system.levelData = manager;
    a->position[0] = 3.0f, a->position[1] = 0.5f, a->position[2] = -2.0f;
    b->position[0] = -1.0f;
    // The computer drives the second: its locomotion steers to the update's move point.
    b->sideFlags |= kCharAIControlled;
    // 99 and 77 are markers: the update must overwrite the one of the computer-driven character
    // and leave the other alone.
    b->ai.aiTarget[0] = 99.0f;
    a->ai.aiTarget[0] = 77.0f;
    // The update order also sets the list order checked below: a joins the manager first and b
    // follows it.
    for (CharacterInstance* c : {a, b})
        AIGame_UpdateCharacter(&system, c, 1, 1.0f / 60.0f, 1);
    // The creature records stand where their characters stand, as their conditions measure.
    EXPECT_EQ(std::vector<float>(a->ai.creature.position, a->ai.creature.position + 3),
              (std::vector<float>{3.0f, 0.5f, -2.0f}));
    EXPECT_EQ(b->ai.creature.position[0], -1.0f);
    EXPECT_EQ(std::vector<float>(b->ai.aiTarget, b->ai.aiTarget + 3),
              std::vector<float>(b->ai.creature.movePoint, b->ai.creature.movePoint + 3));
    EXPECT_NE(b->ai.aiTarget[0], 99.0f);
    EXPECT_EQ(a->ai.aiTarget[0], 77.0f) << "a player's character keeps its own";
    ASSERT_EQ(manager->brains.First(), a->brain);
    EXPECT_EQ(CSListHeader<Brain>::Next(a->brain), b->brain);
    EXPECT_EQ(a->brain->manager, manager);
    EXPECT_NE(a->brain->flags & kBrainActive, 0u);
    EXPECT_FLOAT_EQ(a->brain->Position()[0], 3.0f);
    EXPECT_FLOAT_EQ(a->brain->Position()[1], 0.5f);
    EXPECT_FLOAT_EQ(a->brain->Position()[2], -2.0f);
    EXPECT_FLOAT_EQ(b->brain->Position()[0], -1.0f);

    // A removed character's brain leaves the manager's list with it.
    Character_Remove(nullptr, b);
    EXPECT_EQ(b->brain, nullptr);
    EXPECT_EQ(manager->brains.First(), a->brain);
    EXPECT_EQ(CSListHeader<Brain>::Next(a->brain), nullptr);

    // The level's manager goes first: it lets the brain go, and the level
    // reset frees it afterwards.
    Brain* kept = a->brain;
    delete manager;
    EXPECT_EQ(kept->manager, nullptr);
    EXPECT_EQ(kept->brainList, nullptr);
    CharacterPool_Clear(pool);
    EXPECT_EQ(pool->instances[0].brain, nullptr);
    CharacterInstance* again = Take();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->brain, nullptr);
}

// A spawned creature's script sets no move radius: its first update gives it
// twice its radius, so the move point steps towards the brain's wish and the
// character walks; one its script gave a radius keeps it. The opponent its
// script fights is the target the game's hostility pass picked.
TEST_F(CharacterPoolTest, AComputerDrivenCharacterStepsTowardsItsGoalAndFightsItsTarget)
{
    Keep(gAICharacterHooks);
    Keep(gAISpawnerServices);
    Keep(gAIGamePlacement);
    Keep(gAIGameMotion);
    Keep(gLevelScriptServices);
    Keep(AIHook_SplinePointFlags);
    AIGame_InstallAIServices();

    CharacterInstance* walker = Take();
    CharacterInstance* prowler = Take();
    CharacterInstance* given = Take();
    auto manager = std::make_unique<AIManager>();
    AISystem system{};
    system.levelData = manager.get();
    for (CharacterInstance* c : {prowler, given}) {
        c->sideFlags |= kCharAIControlled;
        c->scaledRadius = 0.4f;
    }
    // A radius that is already set must survive the first update; prowler's is left at zero and
    // gets 2 * 0.4 = 0.8.
    given->ai.creature.moveRadius = 0.25f;
    prowler->ai.target = walker;
    prowler->ai.targetDistance = 5.0f;
    for (CharacterInstance* c : {prowler, given})
        AIGame_UpdateCharacter(&system, c, 1, 1.0f / 60.0f, 1);
    EXPECT_FLOAT_EQ(prowler->ai.creature.moveRadius, 0.8f);
    EXPECT_FLOAT_EQ(given->ai.creature.moveRadius, 0.25f);
    // The opponent is the target's creature record, not its character. It is linked although
    // walker itself is never updated here.
    EXPECT_EQ(prowler->ai.creature.opponent, &walker->ai.creature);
    EXPECT_FLOAT_EQ(prowler->ai.creature.opponentDistance, 5.0f);
    EXPECT_EQ(given->ai.creature.opponent, nullptr);

    // Sent straight at a point 3 away along x, it steps one move radius towards it.
    const float goal[3] = {3.0f, 0.0f, 0.0f};
    AICharacter_SetGoal(&prowler->ai.creature, goal, 0.0f, 7, 0.0f, nullptr, nullptr);
    AIGame_UpdateCharacter(&system, prowler, 1, 1.0f / 60.0f, 1);
    // The prowler stands at the origin and the goal is 3 away, further than its move radius, so
    // the move point lies at x = 0.8 and not at the goal.
    EXPECT_NEAR(prowler->ai.aiTarget[0], 0.8f, 1e-4f);
    EXPECT_NEAR(prowler->ai.aiTarget[2], 0.0f, 1e-4f);

    // The target given up, the creature has no opponent.
    prowler->ai.target = nullptr;
    // The opponent is taken from the target anew on an update, so a dropped target shows after the
    // next one.
    AIGame_UpdateCharacter(&system, prowler, 1, 1.0f / 60.0f, 1);
    EXPECT_EQ(prowler->ai.creature.opponent, nullptr);
    // The characters go while the manager still exists, so their brains leave its list first.
    for (CharacterInstance* c : {walker, prowler, given})
        Character_Remove(nullptr, c);
}

TEST_F(CharacterPoolTest, FindTakesTheFirstRecordInUseActiveOrNot)
{
    CharacterInstance* first = Take();
    Take();
    Character_ResetPhysicsBody(first, 0);
    // With -1 for the type and zeros for the rest no filter applies, and the inactive record 0 is
    // found; the active-only argument on the next line passes over it to record 1.
    EXPECT_EQ(Characters_Find(-1, 0, 0, 0, 0), first);
    EXPECT_EQ(Characters_Find(-1, 0, 0, 1, 0), &pool->instances[1]);
    Character_Remove(nullptr, first);
    // Being in use is required even without filters, so the freed record 0 is skipped.
    EXPECT_EQ(Characters_Find(-1, 0, 0, 0, 0), &pool->instances[1]);
}

TEST_F(CharacterPoolTest, FindNearestHonoursThePlayerFilterAndAnOpenRadius)
{
    CharacterInstance* near = Take();
    CharacterInstance* far = Take();
    near->centre[0] = 1.0f;
    far->centre[0] = 900.0f;
    // A player index of 0 makes this record a player, while near keeps its default and counts as a
    // non-player.
    far->playerIndex = 0;
    const float origin[3] = {0, 0, 0};
    float d = -1.0f;
    EXPECT_EQ(Characters_FindNearest(origin, nullptr, 0, 0.0f, 0.0f, 0, -1, 99, &d, 0, nullptr), far);
    // The distance is handed out squared, 900 * 900 = 810000, and a radius of 0 means no limit,
    // not an empty search.
    EXPECT_FLOAT_EQ(d, 810000.0f);
    EXPECT_EQ(Characters_FindNearest(origin, nullptr, 0, 0.0f, 0.0f, 0, -1, 100, nullptr, 0, nullptr), near);
    EXPECT_EQ(Characters_FindNearest(origin, nullptr, 0, 0.0f, 0.0f, 0, -1, -1, nullptr, 0, nullptr), near);
    // A radius limits the search; with it the far player is out of reach.
    EXPECT_EQ(Characters_FindNearest(origin, nullptr, 0, 10.0f, 0.0f, 0, -1, 99, nullptr, 0, nullptr), nullptr);
    d = -1.0f;
    near->playerIndex = 1;
    EXPECT_EQ(Characters_FindNearest(origin, near, 0, 0.0f, 0.0f, 0, -1, 99, &d, 0, nullptr), nullptr);
    EXPECT_EQ(d, -1.0f); // written only on success
}

// Angles are 16-bit with 65536 to the full turn, so a quarter turn is 16384. Exactly a quarter
// turn to either side is not yet away; one unit more is.
TEST_F(CharacterPoolTest, StickPointsAwayBeyondAQuarterTurn)
{
    CharacterInstance* c = Take();
    GamePadState pad;
    pad.stickHeld = 1;
    pad.stickMagnitude = 1.0f;
    c->typeBlock.control = &pad;
    // A yaw other than 0 makes sure the stick is measured against the character's facing and not
    // as a bare angle.
    c->yaw = 1000;
    struct Case {
        uint16_t stick;
        int32_t away;
    } cases[] = {{16384, 0}, {16385, 1}, {static_cast<uint16_t>(65536 - 16384), 0}, {static_cast<uint16_t>(65536 - 16385), 1},
                 {0, 0},     {32768, 1}};
    for (const Case& k : cases) {
        pad.stickAngle = static_cast<uint16_t>(k.stick + c->yaw);
        EXPECT_EQ(Character_StickPointsAway(c), k.away) << k.stick;
        EXPECT_EQ(Character_StickPointsBack(c), k.away) << k.stick;
    }
    // The angle alone would count as away, 32768 - 1000 = 31768 being beyond 16384, but a stick
    // without deflection points nowhere.
    pad.stickMagnitude = 0.0f;
    pad.stickAngle = 32768;
    EXPECT_EQ(Character_StickPointsAway(c), 0);
}

TEST_F(CharacterPoolTest, StateBit20IsHiddenDuringASpecialMove)
{
    CharacterInstance* c = Take();
    // 0x100000 is 1 << 20, the bit the query reads.
    c->flags4548 = 0x100000;
    EXPECT_EQ(Character_TestStateBit20(c), 1);
    gFixedActions.specialMoveVictim = 12;
    gFixedActions.specialMoveAttacker = 13;
    for (int16_t id : {12, 13}) {
        c->typeBlock.action.id = id;
        EXPECT_EQ(Character_TestStateBit20(c), 0);
    }
    // Action 14 is neither side of the move, and the bit shows again without being set anew: the
    // query hides it and does not clear it.
    c->typeBlock.action.id = 14;
    EXPECT_EQ(Character_TestStateBit20(c), 1);
    EXPECT_EQ(Character_TestStateBit20(nullptr), 0);
}

TEST_F(CharacterPoolTest, DisplayNameCarriesTheVariationName)
{
    CharacterInstance* c = Take();
    // The calls with type -1 take the name from the character's own type, which is entry 0 for
    // this record.
    entries[0].displayName = "Hero";
    CharVariation variation;
    variation.name = "Winter";
    variation.named = 1;
    c->typeBlock.variation = &variation;
    char buffer[64] = {};
    EXPECT_STREQ(Character_GetDisplayName(-1, c, buffer, sizeof buffer, 0), "Hero (Winter)");
    EXPECT_STREQ(buffer, "Hero (Winter)");
    // A variation without the named word gives the display name itself.
    variation.named = 0;
    EXPECT_STREQ(Character_GetDisplayName(-1, c, buffer, sizeof buffer, 0), "Hero");
    // Without a display name, with suffix: the internal name in the buffer.
    entries[1].displayName = nullptr;
    EXPECT_STREQ(Character_GetDisplayName(1, nullptr, buffer, sizeof buffer, 1), "type1");
    // A small buffer is never overrun.
    variation.named = 1;
    char small[6];
    // Six bytes hold five characters and the terminator, so "Hero (Winter)" is cut after the
    // space.
    EXPECT_STREQ(Character_GetDisplayName(-1, c, small, sizeof small, 0), "Hero ");
}

} // namespace
