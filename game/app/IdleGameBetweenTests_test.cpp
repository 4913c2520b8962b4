// Every test of the game starts from the idle game: the game's framework is
// the running one, no level is current and no load is under way, whatever
// order the tests run in and whichever test ran before; no frame is under way,
// so no obstacle presence is left from one.

#include "game/app/KuboGameFramework.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"

#include <gtest/gtest.h>

namespace {

struct IdleGame : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override
    {
        gGameFramework = &gKuboGameFramework;
        gCurrentWorld = nullptr;
        Game_SetLoading(0);
        GizmoObstacle_ClearPresences();
    }
};

const bool kIdleGame = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new IdleGame);
    return true;
}();

} // namespace
