#pragma once

// The game clock gizmos read, the framework's total frame time, in a test's
// hands: the game's own framework published and its clock started at zero,
// both put back as found. GameFrameTime: the game's frame time (seconds of the
// current frame, by which level objects play their animations), put back as found.

#include "game/app/KuboGameFramework.h"
#include "game/basics/GameMaths.h"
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

class GameFrameTime {
public:
    explicit GameFrameTime(float seconds) { Game_FrameTime = seconds; }
    ~GameFrameTime() { Game_FrameTime = kept_; }
    GameFrameTime(const GameFrameTime&) = delete;
    GameFrameTime& operator=(const GameFrameTime&) = delete;

    void Set(float seconds) { Game_FrameTime = seconds; }

private:
    const float kept_ = Game_FrameTime;
};

} // namespace gizmo_test
