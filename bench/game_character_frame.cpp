// One frame of the character update for 64 characters on a physics scene
// (two players on pads, 62 AI characters walking between two targets), with
// and without throttling, beside the same 64 body moves made directly on the
// physics library: the game side's cost per frame.
#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterUpdate.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/camera/GameCamera.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/Character.h"
#include "physics/KineCharacterApi.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The game's frame counter is the framework's.
uint32_t& gFrame = gKuboGameFramework.frame.frameCount;
// A whole level is built once per benchmark, then either the full character update or bare body
// moves are timed on it. In the update run a frame is Steer, which sets pads and AI targets, then
// Character_Update, then a step of the frame counter; Steer relies on that counter for its timing.
// The direct run uses the same bodies but sets their velocities itself. The entry and parameters
// are shared by all 64 characters, while pads and home points are kept per character.
CharListEntry gEntry;
CharacterParams gParams;
GamePadState gPads[kCharacterPoolSize];
// The x and z at which each character was placed; Steer reflects AI targets about the x.
float gHome[kCharacterPoolSize][2];

KineMatrix At(float x, float y, float z)
{
    KineMatrix m = KineIdentity();
    m.row[3] = KineVec(x, y, z);
    return m;
}

// Set-up and teardown both work on globals, so one level must be gone before the next is built.
struct FrameLevel {
    explicit FrameLevel(bool throttled)
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene = new KineScene(1280);
        floor = kinetest::MakeBoxBody(KineVec(200, 1, 200, 0), At(0, -1, 0), 0.0f);
        scene->AddEntity(floor);
        // The scene is published twice: in the level record for the character code, and through
        // Collision_SetWorld for the collision queries.
        gCharacterLevel.physics = scene;
        Collision_SetWorld(scene);
        pool = CharacterPool_Create(nullptr);
        gCharacterLevel.pool = pool;
        gEntry.params = &gParams;
        // The capsule reaches 0.5 below the character's origin, and the characters are teleported
        // to y 0.5, which puts its bottom at y 0.
        gEntry.bottom = -0.5f;
        gEntry.top = 0.5f;
        gParams.tiptoeSpeed = 0.5f;
        gParams.walkSpeed = 1.0f;
        gParams.runSpeed = 2.0f;
        gParams.acceleration = 8.0f;
        gParams.turnRate = 0.5f;
        gParams.airGravity = -9.8f;
        gParams.tbDistance[0] = 8;
        // The benchmark's argument has its effect here alone: a divider of 3 for the throttled run
        // and 0 for the other.
        gParams.tbDivider[0] = throttled ? 3 : 0;
        ActionTypes_Install();
        CharControl_InstallRoutines();
        // A fixed step, so the simulated motion does not depend on how fast the benchmark runs.
        Game_FrameTime = 1.0f / 60.0f;
        // Steer picks the players' direction from this counter, so each level starts it at 0.
        gFrame = 0;
        gCharacterServices = CharacterServices{};
        gGameFramework = &gKuboGameFramework;
        camera = GameCamera{}; // the default game camera, its eye at the origin
        gGameCamDefault = &camera;
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            CharacterInstance* c = Character_AllocInstance();
            c->entry = &gEntry;
            c->typeId = 0;
            c->baseRadius = 0.3f;
            c->lifeScale = 1.0f;
            c->visible = 1;
            c->typeBlock.control = &gPads[i];
            c->typeBlock.action.id = -1;
            c->baseIdle = 1;
            // The entry and base radius are set above because the capsule and sizes are worked out
            // first, and the body is created after them.
            Character_SetCapsuleFromEntry(c);
            Character_UpdateScaledSizes(c);
            Character_CreatePhysicsBody(c);
            Character_ResetPhysicsBody(c, 1);
            // Rows of 16, 2 units apart: x runs from -15 to 15 and z from 5 to 11. Character 17
            // starts at x -13, z 7.
            const float x = -15.0f + 2.0f * (i % 16), z = 5.0f + 2.0f * (i / 16);
            gHome[i][0] = x;
            gHome[i][1] = z;
            const float p[3] = {x, 0.5f, z};
            Character_Teleport(c, p);
            // Characters 0 and 1 are driven by their pads and fill the player slots; the other 62
            // follow AI targets.
            if (i < 2) {
                c->stateFlags |= kCharPlayerControlled;
                c->playerIndex = static_cast<int8_t>(i);
                gPads[i].words[1] = kPadRight;
                PlayerSlots[i] = c;
            } else {
                c->playerIndex = -1;
                c->sideFlags |= kCharAIControlled;
                c->onGround = 1;
                // Odd characters set off 3 units towards +x and even ones towards -x, each staying
                // in its own row.
                c->ai.aiTarget[0] = x + ((i & 1) ? 3.0f : -3.0f);
                c->ai.aiTarget[2] = z;
            }
        }
    }
    ~FrameLevel()
    {
        // The global points at a member of this object, so it is cleared before the camera goes
        // away.
        gGameCamDefault = nullptr;
        // Bodies are taken out and deleted while both the pool and the scene still exist. The
        // pointer is nulled so that the pool's own teardown does not meet a deleted body.
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (Entity* b = pool->instances[i].body) {
                if (b->scene)
                    b->scene->RemoveEntity(b);
                delete b;
                pool->instances[i].body = nullptr;
            }
        // The slots point into the pool destroyed on the next step.
        for (CharacterInstance*& s : PlayerSlots)
            s = nullptr;
        CharacterPool_Destroy(pool);
        scene->RemoveEntity(floor);
        delete floor;
        delete scene;
        Collision_SetWorld(nullptr);
        gCharacterLevel = CharacterLevel{};
        gCharacterInstances = nullptr;
        gCharacterCount = 0;
        gCharacterServices = CharacterServices{};
    }
    // The players turn round every five seconds so they stay on the floor; an
    // AI character at its target turns to the other one.
    void Steer()
    {
        // Frames 0 to 299 press right, 300 to 599 left, and so on. The pad word keeps its value
        // between changes.
        if (gFrame % 300 == 0)
            for (int32_t p = 0; p < 2; ++p)
                gPads[p].words[1] = (gFrame / 300) % 2 ? kPadLeft : kPadRight;
        for (int32_t i = 2; i < kCharacterPoolSize; ++i) {
            CharacterInstance* c = &pool->instances[i];
            // Height is left out, so a character standing above or below its target still counts
            // as arrived. The limit 0.25 is a distance of 0.5 squared.
            const float dx = c->ai.aiTarget[0] - c->position[0], dz = c->ai.aiTarget[2] - c->position[2];
            // Reflects the target about the home x. Character 2 has home -11 and target -14, so
            // the next target is -22 + 14 = -8, and the one after is -14 again.
            if (dx * dx + dz * dz < 0.25f)
                c->ai.aiTarget[0] = 2.0f * gHome[c->index][0] - c->ai.aiTarget[0];
        }
    }
    KineScene* scene = nullptr;
    RigidBody* floor = nullptr;
    CharacterPool* pool = nullptr;
    GameCamera camera;
};

void BM_CharacterUpdate(benchmark::State& state)
{
    FrameLevel level(state.range(0) != 0);
    for (auto _ : state) {
        level.Steer();
        Character_Update();
        // This is the framework's own counter; nothing else in the loop advances it.
        ++gFrame;
    }
    // Read after the loop, so it counts the flags as the last update left them and shows how many
    // characters throttling let through.
    int32_t updated = 0;
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        updated += (level.pool->instances[i].sched & kCharUpdatedThisFrame) ? 1 : 0;
    state.counters["updated_last_frame"] = updated;
}
BENCHMARK(BM_CharacterUpdate)->Arg(0)->Arg(1)->ArgName("throttled");

// The physics library alone: each body given its velocity and moved, with
// the same eight-contact buffer.
void BM_PhysicsMoveDirect(benchmark::State& state)
{
    FrameLevel level(false);
    Character* bodies[kCharacterPoolSize];
    for (int32_t i = 0; i < kCharacterPoolSize; ++i)
        bodies[i] = static_cast<Character*>(level.pool->instances[i].body);
    uint32_t frame = 0;
    for (auto _ : state) {
        // Turns round every 300 frames, as the players do. At 2 units a second for 300 steps of
        // 1/60 second, a body is driven 10 units each way.
        const float sign = (frame / 300) % 2 ? -1.0f : 1.0f;
        for (Character* b : bodies) {
            const float v[3] = {2.0f * sign, -1.0f, 0.0f};
            KineCharacter_SetVelocity(b, v);
            KineContact contacts[8];
            // Starts at no contacts with room for eight, and is made afresh for each body so that
            // contacts do not pile up.
            KineContactList list{0, 8, contacts};
            benchmark::DoNotOptimize(b->Move(Game_FrameTime, &list));
        }
        ++frame;
    }
}
BENCHMARK(BM_PhysicsMoveDirect);

} // namespace
