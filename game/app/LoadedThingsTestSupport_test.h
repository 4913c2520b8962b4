#pragma once

// Things of the current world's things table loaded for a test: each named
// thing is a special of the engine's drawn test scene, so what the game draws
// of it on the screen is read back from the engine's lists, placed in the
// current camera's screen frame (its view's tangents undone). The camera starts
// unturned at the origin with tangents of 1. The world, its table and the
// special names come back when it goes.

#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace game::test {

// One draw of a thing: which, its place on the screen (x and y in screen units,
// z the depth), the length of its x axis, its opacity.
struct ThingDraw {
    int32_t thing;
    float x, y, z, scale, alpha;
};

template <int32_t Count = 8>
class LoadedThings {
public:
    // The things loaded into the world given, else into a world of the fixture's own; either becomes current.
    explicit LoadedThings(std::initializer_list<int32_t> things, WorldInfo* world = nullptr)
        : world_(world ? world : &own_), keptCurrent_(gCurrentWorld), keptHandles_(world_->specialHandles)
    {
        if (SpecialNames_Count() == 0) {
            names_.resize(kSpecialNamePoolBytes + 64);
            uint8_t* cursor = names_.data();
            SpecialNames_Init(kBuiltInSpecialNames, &cursor, names_.data() + names_.size(), kSpecialNameCapacity,
                              kSpecialNamePoolBytes);
        }
        handles_.resize(static_cast<size_t>(SpecialNames_Count()));
        for (int32_t thing : things)
            Load(thing);
        world_->specialHandles = handles_.data();
        gCurrentWorld = world_;
        RYCAMERA& camera = ryFrameState.currentCamera;
        RyMtxSetIdentity(camera.world);
        camera.tangents[0] = camera.tangents[1] = 1.0f;
    }
    ~LoadedThings()
    {
        world_->specialHandles = keptHandles_;
        gCurrentWorld = keptCurrent_;
        if (!names_.empty())
            SpecialNames_Reset();
    }
    LoadedThings(const LoadedThings&) = delete;
    LoadedThings& operator=(const LoadedThings&) = delete;

    // Loads one more thing (once).
    void Load(int32_t thing)
    {
        if (thing < 0 || static_cast<size_t>(thing) >= handles_.size() || handles_[size_t(thing)].resolved)
            return;
        if (static_cast<int32_t>(things_.size()) >= Count) {
            std::fprintf(stderr, "the loaded things hold %d\n", int(Count));
            std::abort();
        }
        handles_[size_t(thing)] = {drawn_.Handle(static_cast<int32_t>(things_.size())), 1, -1};
        things_.push_back(thing);
    }
    // Unloads a thing: the table keeps its row, unresolved.
    void Unload(int32_t thing) { handles_[size_t(thing)].resolved = 0; }

    // The draws since the fixture was made or last cleared, in order.
    std::vector<ThingDraw> Draws() const
    {
        std::vector<ThingDraw> out;
        const RYCAMERA& camera = ryFrameState.currentCamera;
        const float* c = camera.world;
        for (const SpecialDraw& d : drawn_.Draws()) {
            const float* m = d.matrix;
            const float at[3] = {m[12] - c[12], m[13] - c[13], m[14] - c[14]};
            float local[3];
            for (int k = 0; k < 3; ++k)
                local[k] = at[0] * c[4 * k] + at[1] * c[4 * k + 1] + at[2] * c[4 * k + 2];
            const float tx = camera.tangents[0] != 0.0f ? camera.tangents[0] : 1.0f;
            const float ty = camera.tangents[1] != 0.0f ? camera.tangents[1] : 1.0f;
            out.push_back({d.special < 0 ? -1 : things_[size_t(d.special)], local[0] / tx, local[1] / ty, local[2],
                           std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]), d.opacity});
        }
        return out;
    }
    // The things drawn, in order.
    std::vector<int32_t> Drawn() const
    {
        std::vector<int32_t> out;
        for (const ThingDraw& d : Draws())
            out.push_back(d.thing);
        return out;
    }
    void Clear() { drawn_.Clear(); }
    WorldInfo* World() { return world_; }

private:
    WorldInfo own_;
    WorldInfo* world_;
    WorldInfo* keptCurrent_;
    SpecialHandle* keptHandles_;
    std::vector<uint8_t> names_;
    std::vector<SpecialHandle> handles_;
    std::vector<int32_t> things_;
    SpecialDraws<Count> drawn_;
};

} // namespace game::test
