// The default control routine and the action update for 200 characters a
// frame (computer characters walking round a circle on their virtual pads,
// neighbours left empty), beside a plain loop applying the same velocity
// blend to 200 records: the cost of the frame's rules over the blend itself.
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kCount = 200;

struct Crowd {
    Crowd()
    {
        ActionTypes_Install();
        Game_FrameTime = 1.0f / 60.0f;
        params.runSpeed = 3.0f;
        params.walkSpeed = 1.5f;
        params.acceleration = 8.0f;
        params.turnRate = 0.5f;
        entry.params = &params;
        for (int32_t i = 0; i < kCount; ++i) {
            CharacterInstance& c = characters[i];
            c.entry = &entry;
            c.typeBlock.control = &pads[i];
            c.typeBlock.action.id = -1;
            c.playerIndex = -1;
            c.onGround = 1;
            pads[i].stickMagnitude = 1.5f;
            pads[i].stickAngle = static_cast<uint16_t>(i * 331);
        }
    }
    ~Crowd()
    {
    }
    void Steer(uint32_t frame)
    {
        for (int32_t i = 0; i < kCount; ++i)
            pads[i].stickAngle = static_cast<uint16_t>(pads[i].stickAngle + 91 + (frame & 7));
    }
    CharacterParams params;
    CharListEntry entry;
    std::vector<GamePadState> pads = std::vector<GamePadState>(kCount);
    std::unique_ptr<CharacterInstance[]> characters = std::make_unique<CharacterInstance[]>(kCount);
};

void BM_ControlAndActionUpdate(benchmark::State& state)
{
    Crowd crowd;
    uint32_t frame = 0;
    for (auto _ : state) {
        crowd.Steer(frame++);
        for (int32_t i = 0; i < kCount; ++i) {
            CharControl_Default(&crowd.characters[i]);
            CharAction_Update(&crowd.characters[i]);
        }
        benchmark::DoNotOptimize(crowd.characters[0].velocity[0]);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_ControlAndActionUpdate);

// The blend alone: the stick's velocity along its yaw, approached at the acceleration.
void BM_PlainVelocityBlend(benchmark::State& state)
{
    Crowd crowd;
    uint32_t frame = 0;
    for (auto _ : state) {
        crowd.Steer(frame++);
        for (int32_t i = 0; i < kCount; ++i) {
            CharacterInstance& c = crowd.characters[i];
            const float a = crowd.pads[i].stickAngle * (6.2831853f / 65536.0f);
            const float speed = crowd.pads[i].stickMagnitude;
            c.velocity[0] = Math_LerpFrameScaled(c.velocity[0], std::sin(a) * speed, 8.0f);
            c.velocity[2] = Math_LerpFrameScaled(c.velocity[2], std::cos(a) * speed, 8.0f);
        }
        benchmark::DoNotOptimize(crowd.characters[0].velocity[0]);
    }
    state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_PlainVelocityBlend);

} // namespace
