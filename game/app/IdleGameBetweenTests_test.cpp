// Every test of the game starts from the idle game: the game's framework is
// the running one, no level is current and no load is under way, whatever
// order the tests run in and whichever test ran before; no frame is under way,
// so no obstacle presence is left from one. No part is live and no door is
// in use: tests carve part pools from their own memory, so the pool the last
// one left (and the door it went through) may be gone. Forgetting them never
// touches that memory.

#include "game/app/KuboGameFramework.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "gameapi/effects/objects/part/EffectParts.h"

#include <gtest/gtest.h>

namespace {

struct IdleGame : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        gGameFramework = &gKuboGameFramework;
        gCurrentWorld = nullptr;
        Game_SetLoading(0);
        GizmoObstacle_ClearPresences();
        effectParts = EffectPartPool{};
        theDoorSystem.usedDoor = nullptr;
    }
};

const bool kIdleGame = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new IdleGame);
    return true;
}();

} // namespace
