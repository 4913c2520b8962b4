// The jump controller and the push step for 64 characters a frame (half of
// them jumping on a floor, half pressing into a wall), beside a plain loop of
// the same vector updates.
#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"
#include "game/characters/JumpControl.h"
#include "game/actions/WallContact.h"
#include "game/characters/PushAndWall.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {
constexpr int kCharacters = 64;

struct JumpScene {
    std::vector<std::unique_ptr<CharacterInstance>> characters;
    std::vector<GamePadState> pads;
    CharacterParams params;
    CharListEntry entry;
    JumpScene() : pads(kCharacters)
    {
        // Every character's type jumps, jumps again and runs at 5.
        params.jumpSpeed = params.jump2Speed = params.runSpeed = params.walkSpeed = 5.0f;
        params.airGravity = -10.0f;
        entry.params = &params;
        ActionTypes_Install();
        Game_FrameTime = 1.0f / 60.0f;
        // No collision world: the push step's ground probe finds nothing, as the
        // integration below keeps every character at or above the floor at y = 0
        // and marks it on the ground there.
        gWallServices = WallServices{};
        for (int i = 0; i < kCharacters; ++i) {
            auto c = std::make_unique<CharacterInstance>();
            c->stateFlags = kCharPlayerControlled;
            c->playerIndex = static_cast<int8_t>(i);
            c->scale = 1.0f;
            c->entry = &entry;
            c->typeBlock.control = &pads[i];
            pads[i].stickMagnitude = (i & 1) ? 1.0f : 0.0f;
            c->wallContact = (i & 1) ? 1 : 0;
            c->storedContact.normal[2] = -1.0f;
            c->onGround = 1;
            Character_SetAction(&c->typeBlock.action, -1);
            characters.push_back(std::move(c));
        }
    }
};

// The vector part of a frame: gravity, integration and the floor.
void Integrate(CharacterInstance* c)
{
    const float dt = Game_FrameTime;
    c->previousPosition[1] = c->position[1];
    c->velocity[1] -= 10.0f * dt;
    c->position[1] += c->velocity[1] * dt;
    if (c->position[1] <= 0.0f) {
        c->position[1] = 0.0f;
        c->velocity[1] = 0.0f;
        c->onGround = 1;
    } else {
        c->onGround = 0;
    }
    c->boxMin[1] = c->position[1];
}

void BM_JumpAndPush(benchmark::State& state)
{
    JumpScene scene;
    uint32_t frame = 0;
    for (auto _ : state) {
        const uint32_t press = (frame++ % 40) == 0 ? 0x40u : 0u;
        for (auto& c : scene.characters) {
            Character_UpdateJumpControl(c.get(), press, press, kJumpOptAirJump, 0, 0, -1);
            Character_UpdatePushAndWall(c.get(), 0);
            Integrate(c.get());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_JumpAndPush);

void BM_PlainVectorLoop(benchmark::State& state)
{
    JumpScene scene;
    uint32_t frame = 0;
    for (auto _ : state) {
        const bool press = (frame++ % 40) == 0;
        for (auto& c : scene.characters) {
            if (press && c->onGround)
                c->velocity[1] = 5.0f;
            Integrate(c.get());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kCharacters);
}
BENCHMARK(BM_PlainVectorLoop);

} // namespace
