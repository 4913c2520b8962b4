#pragma once

// The game clock gizmos read, the framework's total frame time, in a test's
// hands: the game's own framework published and its clock started at zero,
// both put back as found.

#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/GameFramework.h"

namespace gizmo_test {

class GameClock {
public:
    GameClock()
    {
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.totalTime = 0.0f;
    }
    ~GameClock()
    {
        gGameFramework = keptFramework_;
        gKuboGameFramework.frame.totalTime = keptTime_;
    }
    GameClock(const GameClock&) = delete;
    GameClock& operator=(const GameClock&) = delete;

    void Advance(float seconds) { gKuboGameFramework.frame.totalTime += seconds; }
    void Set(float seconds) { gKuboGameFramework.frame.totalTime = seconds; }
    float Now() const { return gKuboGameFramework.frame.totalTime; }

private:
    GameFramework* const keptFramework_ = gGameFramework;
    const float keptTime_ = gKuboGameFramework.frame.totalTime;
};

} // namespace gizmo_test
