// A level's frame end to end: 64 characters on a real physics scene, the two
// players on pads and the rest steered by the AI towards targets, all moved by
// the character frame for five seconds.

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterLocomote.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/levels/Terrain.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/kine/CollisionQueries.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chartest::CharacterLevelTest;

uint32_t& gFrame = gKuboGameFramework.frame.frameCount;
constexpr float kPoolStart = 9.0f;
constexpr uint8_t kMudkill = 6;
constexpr uint8_t kKillSurface = 1;

class CharacterFrameEndToEndTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gFixedActions);
        MakeScene();
        previousWorld = Collision_GetWorld();
        Collision_SetWorld(scene);
        Terrain_ResetBuiltIns();
        // On player 0's way a 10-degree ramp ending in a drop of 0.28 and a
        // low step; a raised platform under player 1.
        KineMatrix ramp = KineIdentityAt(1.6f, 0.04f, 0.0f);
        const float s = std::sin(0.1745329f), co = std::cos(0.1745329f);
        ramp.row[0] = KineVec(co, s, 0);
        ramp.row[1] = KineVec(-s, co, 0);
        RigidBody* r = kinetest::MakeBoxBody(KineVec(0.8f, 0.1f, 1.0f, 0), ramp, 0.0f);
        scene->AddEntity(r);
        owned.push_back(r);
        AddBox(KineVec(1.5f, 0.02f, 2.0f, 0), 4.5f, 0.02f, 0.0f);
        AddBox(KineVec(3.0f, 0.25f, 2.0f, 0), -7.0f, 0.25f, -20.0f);
        // The "mudkill" pool from x = 9 on, its surface 0.8 over the floor (over
        // a walker's middle), on a bed of "kill" ground.
        AddTerrainVolume(KineVec(3.0f, 0.4f, 1.0f, 0), kPoolStart + 3.0f, 0.4f, 0.0f, kMudkill);
        RigidBody* bed = kinetest::MakeBoxBody(KineVec(3.0f, 0.005f, 1.0f, 0), KineIdentityAt(kPoolStart + 3.0f, 0.0f, 0), 0.0f);
        bed->geom->material = kKillSurface;
        scene->AddEntity(bed);
        owned.push_back(bed);

        entries[0].bottom = -0.5f;
        entries[0].top = 0.5f;
        params[0].tiptoeSpeed = 0.5f;
        params[0].walkSpeed = 1.0f;
        params[0].runSpeed = 2.0f;
        params[0].acceleration = 8.0f;
        params[0].turnRate = 0.5f;
        params[0].airGravity = -9.8f;
        params[0].tbDistance[0] = 8; // far characters every third frame
        params[0].tbDivider[0] = 3;
        ActionTypes_Install();
        CharControl_InstallRoutines();
        Game_FrameTime = 1.0f / 60.0f;
        gFrame = 0;
        // The game's frame counter is the framework's.
        Keep(gGameFramework);
        Keep(gKuboGameFramework.frame.frameCount);
        gGameFramework = &gKuboGameFramework;
        DefaultCameraAt(0.0f, 0.0f, 0.0f);
    }

    void TearDown() override
    {
        Collision_SetWorld(previousWorld);
        CharacterLevelTest::TearDown();
    }

    void AddBox(const KineVec4& half, float x, float y, float z)
    {
        RigidBody* b = kinetest::MakeBoxBody(half, KineIdentityAt(x, y, z), 0.0f);
        scene->AddEntity(b);
        owned.push_back(b);
    }

    CharacterInstance* Place(float x, float y, float z, GamePadState* pad)
    {
        CharacterInstance* c = Take();
        c->lifeScale = 1.0f;
        c->visible = 1;
        c->typeBlock.control = pad;
        c->typeBlock.action.id = -1;
        c->baseIdle = 1;
        Character_SetCapsuleFromEntry(c);
        Character_UpdateScaledSizes(c);
        Character_CreatePhysicsBody(c);
        Character_ResetPhysicsBody(c, 1);
        const float p[3] = {x, y, z};
        Character_Teleport(c, p);
        return c;
    }

    KineScene* previousWorld = nullptr;
    GamePadState pads[kCharacterPoolSize];
};

TEST_F(CharacterFrameEndToEndTest, SixtyFourCharactersWalkThrottleAndDie)
{
    CharacterInstance* walker = Place(0.0f, 0.5f, 0.0f, &pads[0]);
    CharacterInstance* careful = Place(-8.0f, 1.0f, -20.0f, &pads[1]);
    for (int32_t p = 0; p < 2; ++p) {
        CharacterInstance* c = p ? careful : walker;
        c->stateFlags |= kCharPlayerControlled;
        c->playerIndex = static_cast<int8_t>(p);
        pads[p].words[1] = kPadRight;
        PlayerSlots[p] = c;
    }

    std::vector<CharacterInstance*> ai;
    std::vector<float> startDistance;
    for (int32_t i = 2; i < kCharacterPoolSize; ++i) {
        const float x = -15.0f + 2.0f * (i % 16), z = 5.0f + 2.0f * (i / 16);
        CharacterInstance* c = Place(x, 0.5f, z, &pads[i]);
        c->sideFlags |= kCharAIControlled;
        c->onGround = 1;
        c->ai.aiTarget[0] = x + ((i & 1) ? 3.0f : -3.0f);
        c->ai.aiTarget[2] = z + 1.0f;
        ai.push_back(c);
        startDistance.push_back(3.0f);
    }
    ASSERT_EQ(gCharacterCount, kCharacterPoolSize);

    float highestWalker = 0.0f, highestOnRamp = 0.0f, farthestWalker = 0.0f;
    int32_t doomedAt = -1, coastingFrames = 0, coastingMoves = 0;
    uint8_t doomedMode = 0;
    for (int32_t f = 0; f < 300; ++f) {
        std::vector<float> before;
        for (CharacterInstance* c : ai)
            before.push_back(c->position[0]);
        Character_Update();
        ++gFrame;
        const float x = walker->position[0];
        if ((walker->stateFlags >> 24) == 0)
            farthestWalker = std::fmax(farthestWalker, x);
        if (x > 3.2f && x < 5.8f)
            highestWalker = std::fmax(highestWalker, walker->position[1]);
        if (x < 2.4f)
            highestOnRamp = std::fmax(highestOnRamp, walker->position[1]);
        if (doomedAt < 0 && walker->typeBlock.action.id == gFixedActions.doomed) {
            doomedAt = f;
            doomedMode = walker->typeBlock.action.mode;
        }
        for (size_t k = 0; k < ai.size(); ++k)
            if (f > 30 && f < 60 && !(ai[k]->sched & kCharUpdatedThisFrame)) {
                ++coastingFrames;
                coastingMoves += ai[k]->position[0] != before[k];
            }
    }

    // The first player walked up the ramp and off its end, crossed the step
    // and died in the mud: killed, it is back at its respawn point.
    EXPECT_GT(highestOnRamp, 0.5f + 0.2f);
    EXPECT_GT(highestWalker, 0.5f + 0.03f);
    EXPECT_GE(doomedAt, 0);
    EXPECT_EQ(doomedMode, 2);
    EXPECT_GT(farthestWalker, kPoolStart);
    EXPECT_NE(walker->stateFlags >> 24, 0u);
    EXPECT_FLOAT_EQ(walker->position[0], walker->typeBlock.respawnPoint[0]);
    // The second walked off its raised platform (no action of the game's
    // table keeps to edges) and on along the floor.
    EXPECT_GT(careful->position[0], -4.0f);
    EXPECT_NEAR(careful->position[1], 0.5f, 0.05f);
    // The far AI characters were throttled yet moved on every skipped frame.
    EXPECT_GT(coastingFrames, 0);
    EXPECT_EQ(coastingMoves, coastingFrames);
    // Every AI character reached its target's neighbourhood.
    for (CharacterInstance* c : ai) {
        const float dx = c->ai.aiTarget[0] - c->position[0], dz = c->ai.aiTarget[2] - c->position[2];
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 0.5f) << int(c->index);
    }
}

} // namespace
