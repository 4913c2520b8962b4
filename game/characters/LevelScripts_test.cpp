/*
 * Runs the level scripts, the AI areas and the creature spawners against a small level built by
 * hand. The fixture points the global world at its own level, with one path controller and empty
 * lists of scripts, areas and spawners, and each test fills in what it needs before calling the
 * game's functions. Results are read back from the globals, the character pool and the spawner
 * records. Much of this state is global, so the fixture hands the globals it changes to Keep
 * before writing them. The last fixture adds placed items, to check what a spawned character
 * carries.
 */
#include "game/characters/LevelScripts.h"
#include "game/levels/LevelScriptProcessors.h"

#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/characters/CharLights.h"
#include "game/aiscript/AISpawners.h"
#include "game/app/KuboGame.h"
#include "game/characters/PlayersLevel.h"
#include "game/chartypes/CharList.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/items/LevelItemGizmosTestSupport_test.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemsInstall.h"
#include "game/levels/GameWorld.h"
#include "game/progress/LevelProgress.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AIScriptStatesTestSupport_test.h"
#include "gameapi/lights/DeferredLights.h"
#include "ry2api/rycore/rylist.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A small AI system: named scripts, areas, spawners, and the calls made.
struct FakeAI {
    // Owns the text that the script records' name pointers refer to.
    std::vector<std::string> scripts;
    // Sized once in SetUp, since the level data links these records by address and growing the
    // vector would move them.
    std::vector<AIScript> records;
    // Held by pointer so that an area stays where it is when the vector grows; the level data's
    // list points straight at it.
    std::vector<std::unique_ptr<AIConvexArea>> areas; // listed in the system's level data
    std::vector<std::unique_ptr<AIConvexCreature>> spawners; // listed in the system's level data
    std::vector<std::string> calls;
};
// The service hook is a plain function pointer and its lambda can capture nothing, so it reaches
// the running test's fake through here.
FakeAI* gFake = nullptr;

class LevelScriptsTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gLevelScriptServices);
        Keep(gAISpawnerServices);
        Keep(gLevelScripts);
        Keep(gAIAreaCursor);
        Keep(gGenericCreatureTypes[0]);
        Keep(gGenericCreatureTypes[1]);
        Keep(gNoSpawn);
        Keep(gCurrentWorld);
        level.levelProgress[0] = &progress;
        gCurrentWorld = &level;
        MakeTypes(4);
        gFake = &fake;
        fake.records.resize(32);
        system.levelData = &levelData; // the areas are the level data's own
        LevelScriptServices& s = gLevelScriptServices;
        s.bindGizmos = [](const LevelScriptTable*) { gFake->calls.push_back("bind"); };
        // One path controller for the set-up to clear.
        level.pathControl = &pathControl;
        // One hand-linked node and a count of 1 give PathControllersCleared something to see
        // disappear.
        pathControl.head = pathControl.tail = new AIPathControlSys::Node{nullptr, nullptr, nullptr};
        pathControl.count = 1;
        AISpawners_Load(&system); // none yet: no records of an earlier level data stay
        *AISpawners_FlagWord(&system) = 0; // the spawners not yet activated
    }
    void TearDown() override
    {
        // Tests that never run LevelScripts_Setup still have the node from SetUp, so it is cleared
        // here as well.
        AIPathControlSys_Clear(&pathControl);
        gFake = nullptr;
        CharacterMakeTest::TearDown();
        level.levelProgress[0] = nullptr;
    }

    // The inactive record the level's progress keeps.
    uint64_t Inactive() const
    {
        // Copied out byte by byte, because the raw block promises no alignment for a 64-bit read.
        uint64_t mask;
        std::memcpy(&mask, progress.raw + kLevelProgressRawInactiveMask, sizeof mask);
        return mask;
    }

    // Areas are indexed in the order they are added, so the first call makes area 0. The pointer
    // returned stays good as more are added.
    AIConvexArea* AddArea(float x, float y, float z, float w, float h, float d, uint16_t yaw = 0)
    {
        auto a = std::make_unique<AIConvexArea>();
        a->position[0] = x, a->position[1] = y, a->position[2] = z;
        a->size[0] = w, a->size[1] = h, a->size[2] = d;
        a->heading = yaw;
        // The upper four bits start set so that a test can see the occupant update leave them
        // alone.
        a->occupants = 0xF0;
        levelData.areas.Append(a.get());
        fake.areas.push_back(std::move(a));
        return fake.areas.back().get();
    }

    // Takes a pool character and sets the whole state mask, without which AIArea_UpdateOccupants
    // would pass it over.
    CharacterInstance* At(float x, float y, float z)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->position[0] = x, c->position[1] = y, c->position[2] = z;
        return c;
    }

    // The level's own scripts, of these names, in the level data's list.
    void Scripts(std::initializer_list<const char*> names)
    {
        // All names are stored before any pointer into them is taken below. Record i belongs to
        // name i, so a test can tell which script was assigned by the record's address.
        fake.scripts.assign(names.begin(), names.end());
        levelData.scripts = {};
        AIScript* last = nullptr;
        for (size_t i = 0; i < fake.scripts.size(); ++i) {
            AIScript& r = fake.records[i];
            r.name = fake.scripts[i].data();
            r.prev = last;
            r.next = nullptr;
            (last ? last->next : levelData.scripts.first) = &r;
            levelData.scripts.last = last = &r;
        }
    }
    // Gives the character a script waiting in "Wait" that has an "InActive" state.
    AIScriptInstance& GiveScript(CharacterInstance* c)
    {
        // Each instance has its own allocation, so references handed out earlier survive a later
        // call.
        instances_.push_back(std::make_unique<AIScriptInstance>());
        AIScriptInstance& instance = *instances_.back();
        AIScript_Assign(nullptr, nullptr, &instance, nullptr, nullptr, nullptr, 0, &script_.script,
                        script_.State("Wait"));
        // Linked both ways: the script finds its creature and the creature finds its script.
        instance.character = &c->ai.creature;
        c->ai.creature.scriptInstance = &instance;
        return instance;
    }
    bool InState(const AIScriptInstance& instance, const char* name) const
    {
        // An instance without a state counts as being in none, rather than comparing a null name.
        return instance.state && std::strcmp(instance.state->name, name) == 0;
    }
    // The last character of the pool in use: the one a spawner has just made.
    static CharacterInstance* LastInUse()
    {
        // The loop runs to the end on purpose, so the highest index in use wins; null means the
        // pool has none in use.
        CharacterInstance* c = nullptr;
        for (int32_t i = 0; i < gCharacterCount; ++i)
            if (gCharacterInstances[i].stateFlags & kCharInUse)
                c = &gCharacterInstances[i];
        return c;
    }
    // A creature spawner of the level data, whose record the spawners read.
    AIConvexCreature& AddSpawner()
    {
        fake.spawners.push_back(std::make_unique<AIConvexCreature>());
        levelData.spawners.Append(fake.spawners.back().get());
        return *fake.spawners.back();
    }
    // One character of type 1 made by a lone spawner, the spawners' flags clear.
    CharacterInstance* SpawnOne()
    {
        // Earlier spawners go first so that only the new one makes a character. Characters already
        // in the pool stay, so callers in a loop remove each one before the next.
        ClearSpawners();
        AIConvexCreature& s = AddSpawner();
        s.characterId = 1;
        s.creatureCount = 1;
        *AISpawners_FlagWord(&system) = 0;
        AISpawners_CreateCharacters(&system);
        return LastInUse();
    }
    void ClearSpawners()
    {
        // Unlinked before the owners are cleared, or the level data's list would point at freed
        // spawners.
        for (const auto& a : fake.spawners)
            levelData.spawners.Unlink(a.get());
        fake.spawners.clear();
    }
    // The record the AI system keeps of the level data's spawner k.
    AISpawnerRecord& Record(int32_t k)
    {
        // EXPECT does not stop the test, so a missing record is reported and a blank one returned
        // to keep the caller's reference valid.
        AISpawnerRecord* r = AISpawners_Get(&system, k);
        EXPECT_NE(r, nullptr) << k;
        static AISpawnerRecord none;
        return r ? *r : none;
    }
    // Whether the set-up cleared the level's path controllers.
    bool PathControllersCleared() const { return pathControl.count == 0 && !pathControl.head; }

    // The "InActive" state matters: deactivation sends a script there when it has one, and the
    // tests compare that with a character that has no script.
    ai_test::StatesScript script_{"guard", {"Wait", "InActive"}};
    std::vector<std::unique_ptr<AIScriptInstance>> instances_;
    FakeAI fake;
    AIPathControlSys pathControl;
    AILevelData levelData;
    AISystem system{};
    WorldInfo level;
    LevelProgress progress;
};

// "Level3" is listed first, yet "Level" takes record 0 because the set-up searches by name in
// number order.
TEST_F(LevelScriptsTest, ScriptsArePackedInTheOrderFound)
{
    Scripts({"Level3", "Level"});
    // Any value but -1 will do; it shows that the set-up really resets both types.
    gGenericCreatureTypes[0] = gGenericCreatureTypes[1] = 7;
    LevelScripts_Setup(&system);
    ASSERT_EQ(gLevelScripts.count, 2);
    EXPECT_STREQ(gLevelScripts.records[0].name, "Level");
    // "Level" was the second name given, so its script is fake record 1.
    EXPECT_EQ(gLevelScripts.records[0].instance.script, &fake.records[1]);
    EXPECT_STREQ(gLevelScripts.records[1].name, "Level3");
    EXPECT_EQ(gLevelScripts.records[1].instance.script, &fake.records[0]);
    EXPECT_TRUE(PathControllersCleared());
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"bind"}));
    EXPECT_EQ(gGenericCreatureTypes[0], -1);
    EXPECT_EQ(gGenericCreatureTypes[1], -1);
}

// A level's set-up clears the messages aimed at the last level's scripts, and
// only those.
TEST_F(LevelScriptsTest, TheSetUpClearsTheMessagesOfTheLastLevelsScripts)
{
    Scripts({"Level"});
    LevelScripts_Setup(&system);
    // The address taken next is a live script's only if the first set-up found one.
    ASSERT_EQ(gLevelScripts.count, 1);
    // A message is aimed at a script by the address of its instance. The table is global, so the
    // address still means the same record at the second set-up.
    const uintptr_t script = reinterpret_cast<uintptr_t>(&gLevelScripts.records[0].instance);
    const uintptr_t elsewhere = reinterpret_cast<uintptr_t>(&fake);
    // Two messages of the global list: one aimed at the level script, one elsewhere.
    KUBOMessageSys* sys = KUBOMessageSys::Get();
    KUBOMessage aimed, other;
    aimed.scope = script;
    aimed.value = 5.0f;
    other.scope = elsewhere;
    other.value = 3.0f;
    // The messages live on this test's stack but hang in a global list. These guards are declared
    // after them and so are destroyed first, unlinking each message while it still exists.
    struct Listed {
        CSListHeader<KUBOMessage>& list;
        KUBOMessage& m;
        ~Listed() { list.Unlink(&m); }
    } listedAimed{sys->globals.messages, aimed}, listedOther{sys->globals.messages, other};
    sys->globals.messages.Append(&aimed);
    sys->globals.messages.Append(&other);
    // The second set-up stands for the next level's start and is the one that must clear the aimed
    // message.
    LevelScripts_Setup(&system);
    EXPECT_EQ(aimed.value, 0.0f);
    EXPECT_EQ(other.value, 3.0f);
}

// A level script named in the level's parameter presets takes their four values.
TEST_F(LevelScriptsTest, ALevelScriptTakesTheLevelsParameterPresetOfItsName)
{
    Keep(gLevelScriptProcessors);
    LevelParamPreset& preset = gLevelScriptProcessors.presets[0];
    // Written in lower case while the script is "Level3", so the match must ignore case.
    std::snprintf(preset.name, sizeof preset.name, "level3");
    for (int i = 0; i < kAIScriptParams; ++i)
        preset.values[i] = 1.5f + float(i);
    // Only the first preset slot is counted.
    gLevelScriptProcessors.presetCount = 1;
    Scripts({"Level3", "Level"});
    LevelScripts_Setup(&system);
    ASSERT_EQ(gLevelScripts.count, 2);
    EXPECT_STREQ(gLevelScripts.records[1].name, "Level3");
    // The values are 1.5, 2.5 and so on, all different, so a swapped or repeated parameter would
    // show. "Level" has no preset and must match a fresh instance.
    for (int i = 0; i < kAIScriptParams; ++i) {
        EXPECT_FLOAT_EQ(gLevelScripts.records[1].instance.params[i], 1.5f + float(i)) << i;
        EXPECT_FLOAT_EQ(gLevelScripts.records[0].instance.params[i], AIScriptInstance{}.params[i]) << i;
    }
}

TEST_F(LevelScriptsTest, ALevelWithoutScriptsBindsNothingButStillResets)
{
    // "Level32" is one past the last name searched for, and "Other" does not follow the pattern,
    // so neither is found.
    Scripts({"Level32", "Other"});
    gGenericCreatureTypes[0] = gGenericCreatureTypes[1] = 7;
    // Group 3 is counted at index 2. The stale 9 below must become 1, for this one character.
    At(0, 0, 0)->ai.spawnGroup = 3;
    gSpawnGroupCounts[2] = 9;
    LevelScripts_Setup(&system);
    EXPECT_EQ(gLevelScripts.count, 0);
    EXPECT_TRUE(PathControllersCleared());
    EXPECT_TRUE(fake.calls.empty()) << "nothing to bind";
    EXPECT_EQ(gGenericCreatureTypes[0], -1);
    EXPECT_EQ(gSpawnGroupCounts[2], 1) << "the spawn groups were recounted";
    // Without an AI system only the recount runs.
    gGenericCreatureTypes[0] = 7;
    // The 7 written just above survives, since the reset sits inside the part that needs a system.
    LevelScripts_Setup(nullptr);
    EXPECT_EQ(gGenericCreatureTypes[0], 7);
}

TEST_F(LevelScriptsTest, HeldScriptsAreNotStepped)
{
    Scripts({"Level", "Level1"});
    LevelScripts_Setup(&system);
    // 2 is the held bit of the run flags, whose constant is private to LevelScripts.cpp.
    gLevelScripts.records[0].instance.runFlags |= 2;
    Game_FrameTime = 1.0f / 30.0f;
    LevelScripts_Update(&system);
    // A stepped script's state timer runs on by the frame.
    EXPECT_EQ(gLevelScripts.records[0].instance.stateTimer, 0.0f);
    // The second script runs although the first is held: a held record is skipped and does not end
    // the loop.
    EXPECT_FLOAT_EQ(gLevelScripts.records[1].instance.stateTimer, Game_FrameTime);
}

// The centres lie at x 0, 10 and 20 with a half width of 1, so the character can be in only one
// area at a time.
TEST_F(LevelScriptsTest, OneAreaAFrameInTurn)
{
    LevelScripts_Update(&system);
    EXPECT_EQ(gAIAreaCursor, 0) << "no areas: the cursor stays";
    for (int32_t i = 0; i < 3; ++i)
        AddArea(float(i) * 10.0f, 0, 0, 1, 2, 1);
    CharacterInstance* c = At(0, 0, 0);
    std::vector<int32_t> tested;
    for (int32_t f = 0; f < 5; ++f) {
        // Noted before the update, which moves the cursor on.
        tested.push_back(gAIAreaCursor);
        // Move the character into the area about to be tested.
        c->position[0] = float(gAIAreaCursor) * 10.0f;
        LevelScripts_Update(&system);
    }
    // Five frames over three areas wrap once, after area 2.
    EXPECT_EQ(tested, (std::vector<int32_t>{0, 1, 2, 0, 1}));
    // All three bits stay set though the character stands in area 1 at the end: a frame rewrites
    // only the tested area's bit, and it was inside each area when that one was tested.
    EXPECT_EQ(c->areaMask, 0x7u);
}

TEST_F(LevelScriptsTest, TheBoxReachesALittleBelowItsCentre)
{
    // With its centre at y 5 and a height of 2, the box runs from 4.9 to 7; the cases sit on and
    // just past both ends.
    AIAreaBox box{{0, 5, 0}, 1, 2, 1, 0};
    const struct {
        float y;
        bool inside;
    } cases[] = {{4.9f, true}, {4.89f, false}, {7.0f, true}, {7.01f, false}};
    for (const auto& k : cases) {
        // z is exactly at the half depth, so the inclusive bound is checked as well.
        const float p[3] = {0.5f, k.y, -1.0f};
        EXPECT_EQ(AIArea_Contains(box, p), k.inside) << k.y;
    }
    // A turned box: long along its own z, which now runs along x.
    AIAreaBox turned{{0, 0, 0}, 1, 2, 5, 16384};
    // A quarter turn takes the point at x 4 to z 4 in the box's own frame, within the half depth
    // of 5. The point at z 4 lands at x -4, outside the half width of 1.
    const float along[3] = {4.0f, 0.0f, 0.0f}, across[3] = {0.0f, 0.0f, 4.0f};
    EXPECT_TRUE(AIArea_Contains(turned, along));
    EXPECT_FALSE(AIArea_Contains(turned, across));
}

// One area and four kinds of character: a player, a baddie, a neutral, and a dead creature
// standing outside.
TEST_F(LevelScriptsTest, OccupantsAndDeadCharacters)
{
    AddArea(0, 0, 0, 3, 2, 3);
    CharacterInstance* player = At(0, 0, 0);
    player->stateFlags |= kCharPlayerControlled;
    CharacterInstance* baddie = At(1, 0, 0);
    baddie->sideFlags |= kCharSideBaddie;
    CharacterInstance* neutral = At(-1, 0, 0);
    neutral->sideFlags |= kCharSideNeutral;
    CharacterInstance* dead = At(9, 0, 0);
    // Sets the lowest bit of the top state byte, which is what counts as dead.
    dead->stateFlags |= 1u << 24;
    // At x 9 it is outside the area, so a test of it would clear this bit; the bit surviving
    // proves that it was skipped.
    dead->areaMask = 1;
    AIArea_UpdateOccupants(&system, 0);
    // Nobody here is a plain goodie: that flag comes from the player, who has no side bits. The
    // preset upper bits must survive too.
    EXPECT_EQ(fake.areas[0]->occupants, 0xF0 | kAreaHasPlayer | kAreaHasGoodie | kAreaHasBaddie);
    EXPECT_EQ(dead->areaMask, 1u) << "a dead creature keeps its bits";
    EXPECT_EQ(neutral->areaMask, 1u);
    // A dead player is still tested.
    player->stateFlags |= 1u << 24;
    // Outside the half width of 3, so testing the dead player must clear both the mask bit and the
    // area's player flag.
    player->position[0] = 20.0f;
    AIArea_UpdateOccupants(&system, 0);
    EXPECT_EQ(player->areaMask, 0u);
    EXPECT_EQ(fake.areas[0]->occupants & kAreaHasPlayer, 0);
}

TEST_F(LevelScriptsTest, AreasPastSixtyFourKeepOccupantsWithoutBits)
{
    // All 66 boxes are the same, so the character is inside every one and only the index makes a
    // difference.
    for (int32_t i = 0; i < 66; ++i)
        AddArea(0, 0, 0, 3, 2, 3);
    CharacterInstance* c = At(0, 0, 0);
    AIArea_UpdateOccupants(&system, 65);
    EXPECT_EQ(c->areaMask, 0u);
    EXPECT_NE(fake.areas[65]->occupants & kAreaHasGoodie, 0);
    WorldInfo world;
    AIAreas_UpdateAll(&world, &system);
    // Areas 0 to 63 fill the mask; 64 and 65 add nothing and must not wrap round onto the low
    // bits.
    EXPECT_EQ(c->areaMask, ~0ull);
}

// Three creatures with a stagger of 2: the first is active at once, the second after 2 and the
// third after 4.
TEST_F(LevelScriptsTest, AStaggeredSpawnerActivatesInTurn)
{
    AIConvexCreature& s = AddSpawner();
    s.characterId = 1;
    s.creatureCount = 3;
    s.creaturesPerRow = 4;
    s.staggerStart = 2.0f;
    // The gap between neighbours in one row, along x, in spite of the name.
    s.rowSpacing = 1.5f;
    s.position[2] = 10.0f;
    LevelScripts_Setup(&system);
    std::vector<CharacterInstance*> made;
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if (gCharacterInstances[i].ai.spawnerSlot == 0 && (gCharacterInstances[i].sideFlags & kCharAIControlled))
            made.push_back(&gCharacterInstances[i]);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0]->ai.aiState, kAIStateActive);
    EXPECT_EQ(made[1]->ai.aiState, kAIStateStaggered);
    EXPECT_EQ(made[2]->ai.aiState, kAIStateStaggered);
    float t = 0.0f;
    // -1 means not yet seen active; the first creature was active from the start.
    float when[3] = {0.0f, -1.0f, -1.0f};
    while (t < 5.0f) {
        // Quarter steps add up exactly in binary floating point, so the times below come out as
        // exact values.
        AISpawners_UpdateStagger(&system, 0.25f);
        t += 0.25f;
        for (int32_t i = 1; i < 3; ++i)
            if (when[i] < 0.0f && made[size_t(i)]->ai.aiState == kAIStateActive)
                when[i] = t;
    }
    EXPECT_FLOAT_EQ(when[1], 2.0f);
    EXPECT_FLOAT_EQ(when[2], 4.0f);
    // They stand at their columns' offsets from the spawner.
    EXPECT_FLOAT_EQ(made[1]->position[0], -1.5f);
    // Columns 1 and 2 stand on opposite sides of the spawner, one spacing of 1.5 away each.
    EXPECT_FLOAT_EQ(made[2]->position[0], 1.5f);
    // Activation runs once per level.
    made[0]->ai.aiState = kAIStateInactive;
    // The flag word still records the first activation, so a second call must leave the state just
    // set by hand.
    AISpawners_Activate(&system);
    EXPECT_EQ(made[0]->ai.aiState, kAIStateInactive);
}

// The columns go 0, -1, 1, -2 times the spacing of 2, so a row fills outwards from its middle. Row
// 2 at a spacing of 3 lies 6 behind.
TEST_F(LevelScriptsTest, FormationColumnsAlternateSides)
{
    const float expected[4] = {0.0f, -1.0f, 1.0f, -2.0f};
    for (int32_t column = 0; column < 4; ++column) {
        float o[3];
        AISpawner_FormationOffset(column, 2, 2.0f, 3.0f, o);
        EXPECT_FLOAT_EQ(o[0], expected[column] * 2.0f) << column;
        EXPECT_FLOAT_EQ(o[2], -6.0f);
    }
}

// Two ways of being deactivated: without a script the character turns inactive itself, while one
// whose script has an "InActive" state is moved there and counts as scripted.
TEST_F(LevelScriptsTest, DeactivationAndTheInactiveRecord)
{
    CharacterInstance* plain = At(0, 0, 0);
    plain->ai.spawnerSlot = 255;
    plain->sideFlags |= kCharAIControlled;
    Character_Deactivate(plain);
    EXPECT_EQ(plain->ai.aiState, kAIStateInactive);
    CharacterInstance* spawned = At(1, 0, 0);
    spawned->ai.spawnerSlot = 0;
    spawned->sideFlags |= kCharAIControlled;
    const AIScriptInstance& script = GiveScript(spawned);
    Character_Deactivate(spawned);
    EXPECT_TRUE(InState(script, "InActive"));
    EXPECT_EQ(spawned->ai.aiState, kAIStateScripted) << "its script went to InActive";

    AICharacters_RecordInactive();
    // Only the character that is itself inactive is recorded; the scripted one adds no bit.
    EXPECT_EQ(Inactive(), Character_Bit(plain->index));
    // The next activation of the level keeps the recorded character switched off.
    plain->ai.aiState = kAIStateActive;
    *AISpawners_FlagWord(&system) = 0;
    // Runs only because the flag word was cleared just above; otherwise activation would already
    // count as done.
    AISpawners_Activate(&system);
    EXPECT_EQ(plain->ai.aiState, kAIStateInactive);
    EXPECT_EQ(plain->disabledByte, 1);
    EXPECT_NE(spawned->ai.aiState, kAIStateInactive) << "not recorded";
    // A pool index of 64 or more has no bit.
    plain->index = 64;
    AICharacters_RecordInactive();
    EXPECT_EQ(Inactive(), 0u);
}

// Each spawned character's side comes from its class bits (swapped in areas
// that swap the sides), with the marks of +4760.
TEST_F(LevelScriptsTest, SpawnedCharactersTakeTheirSideMarks)
{
    Keep(gCharacterLevel.swappedSides);
    // Bit 2 of the kind makes a baddie, bit 9 turns it neutral even with bit 2 set, and bit 20
    // adds the second mark. Only the 0x80 of the area is used, to choose swapped sides.
    struct Case {
        uint32_t kind;
        uint8_t area;
        uint32_t side; // baddie and neutral bits
        uint32_t marks;
    } cases[] = {
        {0, 0, 0, 0x1},
        {1u << 2, 0, kCharSideBaddie, 0x1},
        {0, 0x80, kCharSideBaddie, 0x1},
        {1u << 2, 0x80, 0, 0x1},
        {(1u << 9) | (1u << 2), 0, kCharSideNeutral, 0x1},
        {1u << 20, 0, 0, 0x3},
    };
    for (const Case& k : cases) {
        // SpawnOne makes characters of type 1, so its entry is the one to change.
        world.entries[1].kindFlags = k.kind;
        gCharacterLevel.swappedSides = k.area & 0x80 ? 1 : 0;
        CharacterInstance* c = SpawnOne();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->sideFlags & (kCharSideBaddie | kCharSideNeutral), k.side) << k.kind << " " << int(k.area);
        EXPECT_EQ(c->flags4760 & 0x3, k.marks) << k.kind;
        // Takes this case's character out of the pool before the next one is spawned.
        Character_Remove(nullptr, c);
    }
}

// A spawned character gets the game's AI capability word as a created one
// does (the bit every walker has and its side's bit) and the same edge
// permissions, so that the links of the level's graph its moves allow are
// open to its routes.
TEST_F(LevelScriptsTest, SpawnedCharactersGetTheGamesCapabilityWordForTheirSide)
{
    Keep(gKuboGame);
    // A local game stands in for the global one, so its AI interface has to exist before anything
    // is spawned.
    DovanGame game;
    game.CreateAIInterface();
    gKuboGame = &game;
    constexpr uint32_t kAlways = 0x20000000, kBaddie = 0x400, kGoodie = 0x200;
    // Without kind bits the character is a goodie; bit 2 makes it a baddie.
    for (const auto& [kind, side] : {std::pair{0u, kGoodie}, std::pair{1u << 2, kBaddie}}) {
        world.entries[1].kindFlags = kind;
        CharacterInstance* c = SpawnOne();
        ASSERT_NE(c, nullptr);
        // The mask covers both side bits, so carrying the wrong side's bit as well would fail.
        EXPECT_EQ(c->ai.creature.capability & (kAlways | kBaddie | kGoodie), kAlways | side) << kind;
        EXPECT_EQ(c->ai.creature.edgePermissions, c->ai.creature.capability) << "what its routes may take";
        Character_Remove(nullptr, c);
    }
}

TEST_F(LevelScriptsTest, APlacingObjectStandsInForTheSpawnerOnce)
{
    // Placed at x 50, well away from the spawner at z 10, so the position shows which of the two
    // was used.
    AISpawnerPlacement object{{50.0f, 0.0f, 0.0f}, 0};
    AIConvexCreature& s = AddSpawner();
    s.characterId = 1;
    s.creatureCount = 1;
    s.position[2] = 10.0f;
    LevelScripts_Setup(&system);
    CharacterInstance* c = nullptr;
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if (gCharacterInstances[i].ai.spawnerSlot == 0)
            c = &gCharacterInstances[i];
    ASSERT_NE(c, nullptr);
    EXPECT_FLOAT_EQ(c->position[2], 10.0f) << "the level start places it at its spawner";
    // The level's creature spawners name no placement object; the character is given one.
    EXPECT_EQ(c->placementObject, nullptr);
    c->placementObject = &object;
    // The next activation goes to the object, then the object is forgotten.
    const float expected[][3] = {{50, 0, 0}, {0, 0, 10}, {0, 0, 10}};
    // The first pass uses the object and the second falls back to the spawner. The third shows
    // that the fallback lasts.
    for (const auto& at : expected) {
        Character_ReactivateAtSpawner(c, &system);
        EXPECT_FLOAT_EQ(c->position[0], at[0]);
        EXPECT_FLOAT_EQ(c->position[2], at[2]);
    }
    // A "dontfixtofloor" type never goes to the object.
    world.params[1].riderFlags = kRiderDontFixToFloor;
    // Given again because the first reactivation dropped it; without it the type's flag would have
    // nothing to override.
    c->placementObject = &object;
    Character_ReactivateAtSpawner(c, &system);
    EXPECT_FLOAT_EQ(c->position[2], 10.0f);
}

// The deactivated action needs an animation to play: the first pass has none declared and must not
// start it, the second has one and must.
TEST_F(LevelScriptsTest, OnlyWhenTakenOverTypesStartDeactivated)
{
    gFixedActions.deactivated = 22;
    world.entries[1].entryFlags = kEntryOnlyActiveWhenTakenOver;
    for (bool hasAnim : {false, true}) {
        // Ties animation 67 to type 1 from the second pass on.
        if (hasAnim)
            chartest::DeclareAnim(1, 67, CharAnimInfo{});
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->typeId = 1;
        c->entry = &world.entries[1];
        c->record = &world.records[1];
        c->ai.spawnerSlot = 0;
        // Leaves one spawner in the list, the one that slot 0 names.
        ClearSpawners();
        AddSpawner();
        Character_ReactivateAtSpawner(c, &system);
        EXPECT_EQ(c->typeBlock.action.id == 22, hasAnim);
        if (hasAnim) {
            EXPECT_EQ(c->typeBlock.action.animation, 67);
            // A remaining time this large keeps the action from running out in play.
            EXPECT_FLOAT_EQ(c->typeBlock.action.remaining, 1.0e9f);
        }
    }
}

TEST_F(LevelScriptsTest, AFormationMarksItsMembersRowByRow)
{
    // Static because the service's lambda captures nothing and returns its address; it is blanked
    // below so that an earlier run leaves no members.
    static CharacterFormation formation;
    formation = CharacterFormation{};
    gAISpawnerServices.createFormation = [](const AISpawnerRecord* s, float) {
        formation.perRow = s->perRow;
        return &formation;
    };
    AIConvexCreature& s = AddSpawner();
    s.characterId = 1;
    s.creatureCount = 3;
    s.creaturesPerRow = 2;
    s.rowSpacing = 2.0f;
    s.columnSpacing = 3.0f;
    LevelScripts_Setup(&system);
    // Three members at two to a row: row 0 holds two, mask 0x3, and row 1 holds one, mask 0x1.
    ASSERT_EQ(formation.memberCount, 3u);
    EXPECT_EQ(formation.memberMask, 0x7u);
    EXPECT_EQ(formation.rows[0].memberMask, 0x3);
    EXPECT_EQ(formation.rows[1].memberMask, 0x1);
    // The second row lies one columnSpacing of 3 behind the first, so its z is -3.
    EXPECT_FLOAT_EQ(formation.rows[1].leader[2], -3.0f) << "the row's first column stores its place";
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(formation.members[i]->formation, &formation);
}

TEST_F(LevelScriptsTest, DeactivationSwitchesLightsOffAndMarksTheSpawner)
{
    Keep(gCoopModeSwitch);
    gCoopModeSwitch = 0;
    // Deactivation by name goes through this lookup, which is set back to null at the end of the
    // test.
    AIGame_SetCharacterLookup(AIGame_FindCharacterByName);
    AddSpawner();
    CharacterInstance* c = At(0, 0, 0);
    // The lookup finds the character by its type entry's name.
    snprintf(world.entries[0].name, sizeof world.entries[0].name, "guard");
    c->entry = &world.entries[0];
    c->typeId = 0;
    c->ai.spawnerSlot = 0;
    GiveScript(c);
    // Lives on this test's stack, so the light set's pointer to it has to be nulled before the
    // test returns.
    CharLightObject head(-1, nullptr);
    CharLightSet* lights = CharLights_SetOf(c);
    ASSERT_NE(lights, nullptr);
    lights->head = &head;
    head.light.enabled = 1;
    Character_DeactivateByName(&system, "guard");
    EXPECT_EQ(head.light.enabled, 0);
    EXPECT_EQ(Record(0).state, 2) << "its script went to InActive";
    // In co-op, scripts leave characters that no spawner made alone.
    gCoopModeSwitch = 1;
    // Switched on again so that the next call has something to turn off, or to leave alone.
    head.light.enabled = 1;
    Character_DeactivateByName(&system, "guard");
    EXPECT_EQ(head.light.enabled, 1);
    // With this bit the character counts as made by a spawner, so co-op no longer shields it and
    // the same call switches the light off.
    c->sideFlags |= kCharAIControlled;
    Character_DeactivateByName(&system, "guard");
    EXPECT_EQ(head.light.enabled, 0);
    // Drops the pointer to the local light before it goes out of scope.
    lights->head = nullptr;
    AIGame_SetCharacterLookup(nullptr);
}

// A placed key and gem for a spawned character's item to be made from.
class LevelScriptsItemsTest : public LevelItemGizmosOn<LevelScriptsTest> {
protected:
    void SetUp() override
    {
        LevelItemGizmosOn::SetUp();
        // The item world is separate from the level set up by the base fixture and needs the
        // progress block too.
        world.levelProgress[0] = &progress;
        PlaceItems("item_type Key\n obj key_obj\n}\nitem_type Gem\n obj gem_obj\n}\n",
                   {{"key", 0, "key_obj"}, {"gem", 1, "gem_obj"}});
    }
    void TearDown() override
    {
        LevelItemGizmosOn::TearDown();
        world.levelProgress[0] = nullptr;
    }
    int32_t CountOf(const ItemType* type) { return int32_t(OfType(type).size()); }
    // Plain world means the item fixture's world in this class, so the character types' world is
    // named through its own base.
    CharacterParams& Params(int32_t type) { return CharacterMakeTest::world.params[size_t(type)]; }
};

// A spawned character is handed its type's default item of the spawner's slot,
// made from the level's item of that type; a slot outside 0-2, or an
// empty one, gives nothing.
TEST_F(LevelScriptsItemsTest, ASpawnedCharacterCarriesTheItemOfItsSpawnersSlot)
{
    // The gem is the second type in the item list, hence record 1.
    const ItemType* gem = &types_->records[1];
    // Slot 0 gives item type 0, the key, and slot 1 gives type 1, the gem.
    Params(1).defaultItems[0] = 0;
    Params(1).defaultItems[1] = 1;
    AIConvexCreature& s = AddSpawner();
    s.characterId = 1;
    s.creatureCount = 1;
    // Despite its name, the value picks one of the type's default item slots: 1 leads to the gem
    // through defaultItems.
    s.itemType = 1;
    AISpawners_CreateCharacters(&system);
    CharacterInstance* c = LastInUse();
    ASSERT_NE(c, nullptr);
    // The placed gem remains and the character's own is made as a second one.
    ASSERT_EQ(CountOf(gem), 2) << "a gem made beside the placed one";
    const ItemSlot* first = Character_ItemArea(c)->itemList.first;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->item, nullptr);
    EXPECT_EQ(first->item->type, gem) << "the item of slot 1";
    EXPECT_EQ(first->item->owner, c);
    EXPECT_EQ(first->next, nullptr) << "one item";
    // Slot 3 is out of range, while slot 2 is in range but was given no item. The list must be
    // empty after each, so reactivation also takes away the gem carried before.
    for (uint16_t slot : {uint16_t(3), uint16_t(2)}) {
        Record(0).itemSlot = slot;
        Character_ReactivateAtSpawner(c, &system);
        EXPECT_EQ(Character_ItemArea(c)->itemList.first, nullptr) << slot;
    }
    Character_Remove(nullptr, c);
}

} // namespace
