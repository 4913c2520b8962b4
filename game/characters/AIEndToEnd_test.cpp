// The game's AI end to end: registration at start-up, a level start whose
// level scripts set up two spawners' characters, then 200 frames of the
// character frame on a real physics scene, with a small AI system standing in.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AISpawners.h"
#include "game/aiscript/GameAIObjectTestSupport_test.h"
#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/LevelScripts.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/AIScriptMoves.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/kine/CollisionQueries.h"

#include "game/chartypes/CharRecords.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct SmallAI {
    AISystem system{};
    AILevelData data;                                         // the level's creature spawners
    std::vector<std::unique_ptr<AIConvexCreature>> spawners; // listed in data
};
SmallAI* gAI = nullptr;
uint32_t& gFrameNumber = gKuboGameFramework.frame.frameCount;

class AIEndToEndTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        Keep(gAIHooks);
        Keep(gAIMode);
        Keep(gAILinkFlags);
        Keep(gAIActionTables);
        Keep(gAIConditionTables);
        Keep(AIHook_FindCharacter);
        Keep(gAIPass);
        Keep(gLevelAISystem);
        Keep(gLevelScriptServices);
        Keep(gAISpawnerServices);
        Keep(gCharacterSight);
        Keep(gAttackOrder);
        Keep(gLevelScripts);
        Keep(PlayerFocus1);
        Keep(PlayerFocus2);
        MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        gAI = &ai;
        gFrameNumber = 0;
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        DefaultCameraAt(0.0f, 0.0f, 0.0f);
        Game_FrameTime = 1.0f / 60.0f;
        world.entries[1].kindFlags |= 1u << 2; // baddies
    }
    void TearDown() override
    {
        AIGame_SetCharacterLookup(nullptr);
        gAI = nullptr;
        Collision_SetWorld(previousWorld);
        CharacterMakeTest::TearDown();
    }

    // A wall across x from z = -6 to -4.
    void Wall()
    {
        RigidBody* wall = kinetest::MakeBoxBody(KineVec(20.0f, 5.0f, 1.0f, 0), KineIdentityAt(0, 5, -5), 0.0f);
        scene->AddEntity(wall);
        owned.push_back(wall);
    }

    // A creature spawner of the level's AI data: two baddies side by side.
    void AddSpawner(float x, float z)
    {
        ai.spawners.push_back(std::make_unique<AIConvexCreature>());
        AIConvexCreature& s = *ai.spawners.back();
        s.characterId = 1;
        s.creatureCount = 2;
        s.creaturesPerRow = 2;
        s.rowSpacing = 1.0f;
        s.position[0] = x, s.position[1] = 0.0f, s.position[2] = z;
        s.viewDistance = 30.0f;
        s.maxViewHeight = s.minViewHeight = 5.0f;
        ai.data.spawners.Append(&s);
        ai.system.levelData = &ai.data;
    }

    KineScene* previousWorld = nullptr;
    SmallAI ai;
};

TEST_F(AIEndToEndTest, SpawnedBaddiesSeeThePlayerPastAWallAndTakeTurns)
{
    DefaultGameAIScope game;
    ASSERT_EQ(AIGame_Register(), 1);
    gLevelAISystem = &gAI->system;
    *AISpawners_FlagWord(&gAI->system) = 0; // the spawners not yet activated

    Wall();
    // The player stands at the origin; one spawner in the open before it, one behind the wall.
    CharacterInstance* player = Make(0, 0.0f, 0.0f);
    ASSERT_NE(player, nullptr);
    player->stateFlags |= kCharPlayerControlled;
    player->sideFlags &= ~kCharAIControlled;
    player->playerIndex = 0;
    player->controlling = player;
    PlayerSlots[0] = player;
    PlayerFocus1 = player;
    AddSpawner(0.0f, 6.0f);
    AddSpawner(0.0f, -10.0f);

    LevelScripts_Setup(&ai.system);
    std::vector<CharacterInstance*> open, hidden;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance* c = &gCharacterInstances[i];
        if (!(c->sideFlags & kCharAIControlled))
            continue;
        EXPECT_EQ(c->ai.aiState, kAIStateActive);
        (c->ai.spawnerSlot == 0 ? open : hidden).push_back(c);
        c->sched |= kSchedAttackOrder;
    }
    ASSERT_EQ(open.size(), 2u);
    ASSERT_EQ(hidden.size(), 2u);
    EXPECT_NEAR(open[0]->position[2], 6.0f, 0.01f);
    EXPECT_NEAR(open[1]->position[0], -1.0f, 0.01f) << "the second column stands one spacing aside";

    int32_t admittedFrames = 0;
    for (int32_t f = 0; f < 200; ++f) {
        Character_Update();
        ++gFrameNumber;
        int32_t admitted = 0;
        for (CharacterInstance* c : open)
            admitted += c->admittedPlayer == 0;
        EXPECT_LE(admitted, 1) << "frame " << f;
        admittedFrames += admitted;
    }
    for (CharacterInstance* c : open) {
        EXPECT_NE(c->hostilityMask & Character_Bit(player->index), 0u) << int(c->index);
        EXPECT_EQ(c->ai.target, player) << int(c->index);
        EXPECT_EQ(c->ai.creature.opponent, &player->ai.creature) << "the AI update hands its script the target";
    }
    for (CharacterInstance* c : hidden) {
        EXPECT_EQ(c->hostilityMask & Character_Bit(player->index), 0u) << int(c->index);
        EXPECT_EQ(c->ai.target, nullptr) << int(c->index);
    }
    EXPECT_GT(admittedFrames, 0);
    // Exactly one of the two has its turn at the player now.
    EXPECT_NE(AttackOrder_IsMyTurn(open[0], player), AttackOrder_IsMyTurn(open[1], player));
}

// After the registration the AI system reads and moves the game's characters:
// the creature's character, its yaw, radius, perception settings and place;
// the body a steering brain meets belongs to its character, who is steered
// round unless nobody avoids it or it is the one character ignored; the
// "indexed" and "personal" locator names take the player index and the
// character's type name; character names and types come from the type list.
TEST_F(AIEndToEndTest, TheAIReadsAndMovesTheGameCharacters)
{
    DefaultGameAIScope game;
    ASSERT_EQ(AIGame_Register(), 1);

    CharacterInstance* player = Make(0, 1.0f, 2.0f);
    CharacterInstance* baddie = Make(1, 4.0f, 0.0f);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(baddie, nullptr);
    player->playerIndex = 0;
    player->sideFlags &= ~kCharAIControlled;
    baddie->playerIndex = -1;
    baddie->sideFlags |= kCharAIControlled;
    baddie->yaw = 0x4000;
    AICreature* p = &player->ai.creature;
    AICreature* b = &baddie->ai.creature;

    const AICharacterAccess& a = gAICharacterAccess;
    AICreature loose{};
    EXPECT_EQ(a.hasCharacter(&loose), 0) << "a creature outside the pool has no character";
    EXPECT_EQ(a.hasCharacter(b), 1);
    EXPECT_EQ(a.yaw(b), 0x4000);
    EXPECT_EQ(a.aiControlled(b), 1);
    EXPECT_EQ(a.aiControlled(p), 0);
    EXPECT_FLOAT_EQ(a.radius(b), baddie->scaledRadius);
    EXPECT_EQ(a.index(b), baddie->index);
    ASSERT_NE(a.perception(b, 1), nullptr);
    *a.perception(b, 1) = 7.5f;
    EXPECT_FLOAT_EQ(baddie->hearDistance, 7.5f);
    EXPECT_EQ(a.perception(b, 4), nullptr);
    const float to[3] = {3.0f, 0.0f, -2.0f};
    a.setPosition(b, to);
    EXPECT_FLOAT_EQ(baddie->position[0], 3.0f);
    EXPECT_FLOAT_EQ(baddie->position[2], -2.0f);

    char name[128];
    AIScript_LocatorName(name, "spot", p, 1, 0, 0);
    EXPECT_STREQ(name, "spot_0") << "the player index";
    AIScript_LocatorName(name, "spot", b, 1, 0, 0);
    EXPECT_STREQ(name, "spot") << "no player index";
    if (baddie->record) {
        AIScript_LocatorName(name, "spot", b, 0, 1, 0);
        EXPECT_EQ(std::string(name), std::string("spot_") + gCharList[baddie->record->id].name);
    }

    const AICreatureNameHooks& n = gAICreatureNameHooks;
    ASSERT_NE(gCharList[1].name, nullptr);
    EXPECT_STREQ(n.characterName(1), gCharList[1].name);
    EXPECT_EQ(n.nameToCharacter(gCharList[1].name), 1);
    EXPECT_EQ(n.nameToAIType("Everyone"), 64);

    const AIBrainHooks& h = gAIBrainHooks;
    ASSERT_NE(baddie->body, nullptr);
    EXPECT_EQ(h.bodyOwner(baddie->body), b);
    EXPECT_EQ(h.bodyOwner(nullptr), nullptr);
    EXPECT_EQ(h.avoidCharacter(p, b), 1);
    player->dontAvoid = baddie;
    EXPECT_EQ(h.avoidCharacter(p, b), 0) << "the one character it does not steer round";
    player->dontAvoid = nullptr;
    baddie->avoidanceFlags |= 1u << 29;
    EXPECT_EQ(h.avoidCharacter(p, b), 0) << "nobody avoids it";
    float height = 0.0f;
    EXPECT_EQ(h.height(b, &height), 1);
    EXPECT_FLOAT_EQ(height, AIGame_GetCharacterHeight(baddie));
    EXPECT_EQ(h.hold(nullptr, b), 0) << "not in a link move";
}

// The AI pass gives the AI system the camera targets as its players; what
// the scripts follow as a player reads back as the player's own record.
TEST_F(AIEndToEndTest, TheAISystemsPlayersReadBackAsThePlayersRecords)
{
    DefaultGameAIScope game;
    ASSERT_EQ(AIGame_Register(), 1);
    gLevelAISystem = &gAI->system;
    CharacterInstance* player = Make(0, 3.0f, -1.0f);
    ASSERT_NE(player, nullptr);
    player->stateFlags |= kCharPlayerControlled;
    player->sideFlags &= ~kCharAIControlled;
    player->playerIndex = 0;
    PlayerSlots[0] = player;
    PlayerFocus1 = player;
    PlayerFocus2 = nullptr;
    AIGame_CharacterPass(nullptr);
    ASSERT_NE(ai.system.firstPlayer, nullptr);
    EXPECT_EQ(ai.system.secondPlayer, nullptr);
    AICharacterState state{};
    ASSERT_EQ(gAICharacterHooks.read(ai.system.firstPlayer->character, &state), 1);
    EXPECT_FLOAT_EQ(state.position[0], 3.0f);
    EXPECT_FLOAT_EQ(state.position[2], -1.0f);
    EXPECT_EQ(state.brain, player->brain);
}

// The level's own creature spawners make its characters at the level start,
// and a spawned creature killed in play comes back at its spawner after the
// respawn delay of the difficulty level.
TEST_F(AIEndToEndTest, ALevelsSpawnersMakeTheirCreaturesAndTakeTheDeadBack)
{
    DefaultGameAIScope game;
    ASSERT_EQ(AIGame_Register(), 1);
    Keep(gLevelAISystem);
    Keep(gCharacterDeadServices);
    Keep(gDifficultyLevel);
    gCharacterDeadServices = CharacterDeadServices_Defaults();
    gDifficultyLevel = 10;

    AIManager manager;
    AILevelData data;
    data.world = &manager;
    AIConvexCreature* idle = new AIConvexCreature();
    idle->creatureCount = 0; // places nobody
    manager.spawners.Append(idle);
    AIConvexCreature* pair = new AIConvexCreature();
    pair->characterId = 1;
    pair->creatureCount = 2;
    pair->creaturesPerRow = 2;
    pair->rowSpacing = 1.5f;
    pair->position[0] = 2.0f, pair->position[2] = 6.0f;
    pair->viewDistance = 12.0f;
    pair->hearingDistance = 3.0f;
    pair->maxRespawns = -1;
    pair->minRespawnTime = 0.5f; // at difficulty 10
    pair->maxRespawnTime = 4.0f;
    manager.spawners.Append(pair);
    ai.system.levelData = &data;
    gLevelAISystem = &ai.system;

    LevelScripts_Setup(&ai.system);
    std::vector<CharacterInstance*> spawned;
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if ((gCharacterInstances[i].stateFlags & kCharInUse) && (gCharacterInstances[i].sideFlags & kCharAIControlled))
            spawned.push_back(&gCharacterInstances[i]);
    ASSERT_EQ(spawned.size(), 2u);
    for (CharacterInstance* c : spawned) {
        EXPECT_EQ(c->typeId, 1);
        EXPECT_EQ(c->ai.spawnerSlot, 1) << "the spawner's place in the level's list";
        EXPECT_EQ(c->ai.aiState, kAIStateActive);
        EXPECT_NE(c->stateFlags & kCharActive, 0u);
        EXPECT_FLOAT_EQ(c->viewRange, 12.0f);
        EXPECT_FLOAT_EQ(c->hearDistance, 3.0f);
        EXPECT_NEAR(c->position[2], 6.0f, 0.01f);
    }
    EXPECT_NEAR(spawned[0]->position[0], 2.0f, 0.01f);
    EXPECT_NEAR(spawned[1]->position[0], 0.5f, 0.01f) << "the second column stands one spacing aside";

    CharacterInstance* victim = spawned[1];
    const uint32_t activations = victim->ai.activations;
    victim->position[0] = -8.0f;
    Character_Killed(victim, 0, nullptr, 0, 0, 0.0f, 0);
    Game_FrameTime = 1.0f / 30.0f;
    int32_t frame = 0;
    for (; frame < 600 && victim->ai.aiState != 1; ++frame)
        Characters_UpdateDead();
    ASSERT_EQ(victim->ai.aiState, 1) << "waits for its spawner after the fade";
    EXPECT_EQ(victim->stateFlags & kCharActive, 0u);
    EXPECT_FLOAT_EQ(victim->ai.delayTimer, 0.5f) << "the delay of the highest difficulty";
    for (frame = 0; frame < 600 && victim->ai.aiState != kAIStateActive; ++frame)
        Characters_UpdateDead();
    ASSERT_EQ(victim->ai.aiState, kAIStateActive);
    EXPECT_NEAR(frame, 15, 1) << "half a second of frames";
    EXPECT_NE(victim->stateFlags & kCharInUse, 0u);
    EXPECT_NE(victim->stateFlags & kCharActive, 0u);
    EXPECT_EQ(victim->stateFlags >> 24, 0u) << "alive again";
    EXPECT_EQ(victim->ai.activations, activations + 1);
    EXPECT_NEAR(victim->position[0], 0.5f, 0.01f) << "back at its place by the spawner";
    EXPECT_NEAR(victim->position[2], 6.0f, 0.01f);
    // Alive, it stays in play.
    for (frame = 0; frame < 120; ++frame)
        Characters_UpdateDead();
    EXPECT_EQ(victim->ai.aiState, kAIStateActive);
    EXPECT_NE(victim->stateFlags & kCharInUse, 0u);
    EXPECT_NE(victim->stateFlags & kCharActive, 0u);

    gLevelAISystem = nullptr;
    EXPECT_EQ(AISpawners_RespawnInfo(1), nullptr) << "no level, no spawner";
}

// The placement rows and the name look-up read the level's own spawners: a
// spawned creature answers to its spawner's name and snaps back to it.
TEST_F(AIEndToEndTest, ASpawnedCreatureAnswersToItsSpawnersNameAndSnapsBackToIt)
{
    DefaultGameAIScope game;
    ASSERT_EQ(AIGame_Register(), 1);
    Keep(gLevelAISystem);
    Keep(gAIGamePlacement);
    gAIGamePlacement = AIGamePlacement_Defaults();

    AIManager manager;
    AILevelData data;
    data.world = &manager;
    AIConvexCreature* guard = new AIConvexCreature();
    guard->characterId = 1;
    guard->creatureCount = 1;
    guard->position[0] = 3.0f, guard->position[2] = -2.0f;
    guard->yaw = 0x4000;
    std::snprintf(guard->editorName, sizeof guard->editorName, "%s", "Gate Guard");
    manager.spawners.Append(guard);
    ai.system.levelData = &data;
    gLevelAISystem = &ai.system;
    LevelScripts_Setup(&ai.system);

    CharacterInstance* c = AIGame_FindCharacterByName(&ai.system, "gate guard");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ai.spawnerSlot, 0);
    c->position[0] = c->position[2] = 9.0f;
    c->yaw = 0;
    char word[] = "dont_check_terrain";
    char* words[] = {word};
    AIAct_SnapToOrigin(&ai.system, c->ai.creature.scriptInstance, &c->ai.creature, words, 1, 1);
    EXPECT_FLOAT_EQ(c->position[0], 3.0f);
    EXPECT_FLOAT_EQ(c->position[2], -2.0f);
    EXPECT_EQ(c->yaw, 0x4000);
    gLevelAISystem = nullptr;
}

} // namespace
