#include "game/actions/ActionAsks.h"
#include "game/actions/ActionServicesInstall.h"
#include "game/actions/ActionServicesKept_test.h"
#include "game/actions/Balloon.h"
#include "game/actions/DisabledStates.h"
#include "game/actions/HomingPart.h"
#include "game/actions/PotionEffects.h"
#include "game/actions/Sonar.h"
#include "game/actions/SpecialMoves.h"
#include "game/actions/TractorBeam.h"
#include "game/actions/VehicleLocomote.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/hud/GameTimers.h"
#include "game/support/GamePads.h"
#include "ry2api/ry3d/ryframestate.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// After the start-up install the actions' tables answer from the real pool,
// player slots, clocks and words instead of their empty defaults.
TEST(ActionServicesInstall, TheTablesReachThePoolSlotsAndClocks)
{
    ry::test::KeptGlobals kept;
    KeepActionServiceTables(kept);
    ActionServices_Install();

    auto pool = std::make_unique<CharacterInstance[]>(4);
    pool[0].stateFlags = kCharInUse;
    pool[1].stateFlags = 0;
    pool[2].stateFlags = kCharInUse;
    pool[2].playerIndex = 1;
    pool[3].stateFlags = kCharInUse;
    pool[3].playerIndex = -1;
    kept(gCharacterInstances, pool.get());
    kept(gCharacterCount, 4);
    int32_t count = 0;
    CharacterInstance** list = gDisabledServices.characters(&count);
    ASSERT_EQ(count, 3) << "only the characters in use";
    EXPECT_EQ(list[0], &pool[0]);
    EXPECT_EQ(list[1], &pool[2]);
    EXPECT_EQ(list[2], &pool[3]);
    EXPECT_EQ(gDisabledServices.hasPlayerSlot(&pool[2]), 1);
    EXPECT_EQ(gDisabledServices.hasPlayerSlot(&pool[3]), 0);
    EXPECT_EQ(gDisabledServices.hasAnim(&pool[0], 3), 0) << "no record: no animation";
    EXPECT_EQ(gDisabledServices.animLength(&pool[0], 3), 0.0f);
    EXPECT_EQ(gSpecialMoveServices.slot(&pool[2]), 2);
    EXPECT_EQ(gSpecialMoveServices.playerIndex(&pool[2]), 1);
    EXPECT_EQ(gSpecialMoveServices.playerIndex(&pool[3]), -1);
    CharacterInstance outside;
    EXPECT_EQ(gSpecialMoveServices.slot(&outside), -1) << "not a pool character";
    EXPECT_EQ(gSpecialMoveServices.characters(&count), list);
    EXPECT_EQ(count, 3);

    kept(PlayerSlots);
    PlayerSlots[1] = &pool[2];
    EXPECT_EQ(gPotionServices.playerCharacter(1), &pool[2]);
    EXPECT_EQ(gPotionServices.playerCharacter(kMaxPlayers), nullptr);

    kept(gVehicleAreaFlag, 0);
    EXPECT_EQ(gVehicleLocomoteServices.inVehicleArea(), 0);
    gVehicleAreaFlag = 1;
    EXPECT_EQ(gVehicleLocomoteServices.inVehicleArea(), 1);
    EXPECT_EQ(gVehicleLocomoteServices.technoOperator(&pool[0]), nullptr) << "no gizmo works it";
    const float facing[3] = {1.0f, 2.0f, 3.0f};
    GamePadState pad;
    pad.lookAtPoint = facing;
    pool[0].typeBlock.control = &pad;
    EXPECT_EQ(gVehicleLocomoteServices.lookAtPoint(&pool[0]), facing);
    EXPECT_EQ(gVehicleLocomoteServices.lookAtPoint(&pool[2]), nullptr);
    pool[0].typeBlock.control = nullptr;

    kept(gGameTimers);
    gGameTimers.levelClock.time = 12.5f;
    EXPECT_EQ(gBalloonServices.levelClock(), 12.5f);

    // Two particles a second over half a second: one is due.
    EXPECT_EQ(gHomingPartServices.rateCount(2.0f, 0.5f), 1);
    EXPECT_EQ(gSonarServices.rateCount(2.0f, 0.5f), 1);

    kept(ryFrameState.currentCamera);
    ryFrameState.currentCamera.world[12] = 3.0f;
    ryFrameState.currentCamera.world[13] = 4.0f;
    ryFrameState.currentCamera.world[14] = 5.0f;
    float eye[3] = {};
    ASSERT_TRUE(gSonarServices.cameraPosition(eye));
    EXPECT_EQ(eye[0], 3.0f);
    EXPECT_EQ(eye[2], 5.0f);
    EXPECT_NE(gTractorBeamServices.playNamed, nullptr);
    EXPECT_NE(gTractorBeamServices.playGameSound, nullptr);
}

} // namespace
