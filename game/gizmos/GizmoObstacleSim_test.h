#pragma once

// The animation system's side of obstacles for level tests: each obstacle's
// set runs frames 0 to 10, moved by its play speed, through the obstacle hooks.

#include "game/gizmos/GizmoObstacle.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace gizmo_test {

struct SimSet {
    float frame = 0.0f;
    float speed = 0.0f;
    static constexpr float kLast = 10.0f;
    int32_t State() const
    {
        if (frame <= 0.0f && speed <= 0.0f)
            return 0;
        if (frame >= kLast && speed >= 0.0f)
            return 2;
        return speed > 0.0f ? 1 : speed < 0.0f ? 3 : 4;
    }
    void Advance(float dt) { frame = std::clamp(frame + speed * 10.0f * dt, 0.0f, kLast); }
};
inline SimSet* Sim(GameAnimSet* set) { return reinterpret_cast<SimSet*>(set); }

using SimSets = std::vector<std::unique_ptr<SimSet>>;
inline SimSets*& CurrentSimSets()
{
    static SimSets* sets = nullptr;
    return sets;
}

// The obstacle hooks over sets kept in the list (made as the obstacles ask for them).
inline void InstallSimObstacleHooks(SimSets* sets)
{
    CurrentSimSets() = sets;
    gGizmoObstacle.createSet = [](WorldInfo*, GizmoObstacle*) -> GameAnimSet* {
        CurrentSimSets()->emplace_back(new SimSet());
        return reinterpret_cast<GameAnimSet*>(CurrentSimSets()->back().get());
    };
    gGizmoObstacle.playState = [](GameAnimSet* s) { return Sim(s)->State(); };
    gGizmoObstacle.play = [](GameAnimSet* s, float speed) { Sim(s)->speed = speed; };
    gGizmoObstacle.stopAndSettle = [](GameAnimSet* s) { Sim(s)->speed = 0.0f; };
    gGizmoObstacle.setState = [](GameAnimSet* s) {
        return Sim(s)->State() == 1 || Sim(s)->State() == 3 ? kObstacleSetPlaying : kObstacleSetStopped;
    };
}

} // namespace gizmo_test
