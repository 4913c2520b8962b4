// The game's AI end to end: registration at start-up, a level start whose
// level scripts set up two spawners' characters, then 200 frames of the
// character frame on a real physics scene, with a small AI system standing in.

#include "game/aiscript/AIGameTables.h"
#include "game/characters/AICharacterPass.h"
#include "game/characters/AIGameHooks.h"
#include "game/characters/AISpawners.h"
#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/LevelScripts.h"
#include "game/support/KuboGameFramework.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/kine/CollisionQueries.h"

#include <vector>

namespace {

struct SmallAI {
    AISystem system{};
    std::vector<AISpawnerRecord> spawners;
    uint32_t flags = 0;
    int32_t updates = 0;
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
        Keep(gAIPassServices);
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
        gCharacterServices.defaultCameraPosition = [](float* out) {
            out[0] = out[1] = out[2] = 0.0f;
            return 1;
        };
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

    static AISpawnerRecord Spawner(float x, float z)
    {
        AISpawnerRecord s;
        s.type = 1;
        s.count = 2;
        s.perRow = 2;
        s.spacingX = 1.0f;
        s.position[0] = x, s.position[1] = 0.0f, s.position[2] = z;
        s.perception[0] = 30.0f; // view range
        s.perception[2] = s.perception[3] = 5.0f;
        return s;
    }

    KineScene* previousWorld = nullptr;
    SmallAI ai;
};

TEST_F(AIEndToEndTest, SpawnedBaddiesSeeThePlayerPastAWallAndTakeTurns)
{
    gAIGameServices.registerNavigation = [] { return 1; };
    ASSERT_EQ(AIGame_Register(), 1);
    gAIGameServices.registerNavigation = nullptr;
    gAIPassServices.system = [](WorldInfo*) { return &gAI->system; };
    gAIPassServices.updateCharacter = [](AISystem*, CharacterInstance*, int32_t, float, int32_t) { ++gAI->updates; };
    AISpawnerServices& sp = gAISpawnerServices;
    sp.count = [](AISystem*) { return int32_t(gAI->spawners.size()); };
    sp.get = [](AISystem*, int32_t k) { return &gAI->spawners[size_t(k)]; };
    sp.flagWord = [](AISystem*) { return &gAI->flags; };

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
    ai.spawners = {Spawner(0.0f, 6.0f), Spawner(0.0f, -10.0f)};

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
    EXPECT_GT(ai.updates, 0);
    for (CharacterInstance* c : open) {
        EXPECT_NE(c->hostilityMask & Character_Bit(player->index), 0u) << int(c->index);
        EXPECT_EQ(c->ai.target, player) << int(c->index);
    }
    for (CharacterInstance* c : hidden) {
        EXPECT_EQ(c->hostilityMask & Character_Bit(player->index), 0u) << int(c->index);
        EXPECT_EQ(c->ai.target, nullptr) << int(c->index);
    }
    EXPECT_GT(admittedFrames, 0);
    // Exactly one of the two has its turn at the player now.
    EXPECT_NE(AttackOrder_IsMyTurn(open[0], player), AttackOrder_IsMyTurn(open[1], player));
}

} // namespace
