// A player's car on a box in a real physics scene, its pad fed from an SDL
// virtual joystick through the pad layer: the character update runs the
// vehicle control routine the kind installs and the vehicle locomotion the
// movement step calls, so the stick opens the throttle over the speed-up
// time, steers at the type's turn rate and drives the car along its heading.

#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/actions/CharFacing.h"
#include "game/actions/PadPlayerOnBox_test.h"
#include "game/actions/SpecialControl.h"
#include "game/vehicles/VehicleLocomote.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterUpdate.h"
#include "game/chartypes/CharText.h"
#include "game/characters/ActionBlock.h"
#include "game/controls/GamePads.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryupdatesystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class VehicleLocomoteEndToEnd : public chartest::PadPlayerOnBox {
protected:
    void SetUp() override
    {
        PadPlayerOnBox::SetUp();
        if (HasFatalFailure())
            return;
        Keep(gSpecialControlServices);
        gSpecialControlServices = SpecialControlServices{};
        // A car: the type's own text through the game's reader.
        const std::string text = "vehicle\nrun_speed 4\nwalk_speed 2\ntiptoe_speed 1\nidle_speed 0\n"
                                 "acceleration 6\nturn_rate 0.5\nturn_rate_2 0.25\nspeed_up_time 1\n"
                                 "slow_down_time 1\nbanking 0.2\n";
        ASSERT_GE(CharText_Parse(0, "x", "car", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr,
                                 nullptr), 0);
        CharActions_InstallHooks();
        CharControl_InstallRoutines();
    }
};

TEST_F(VehicleLocomoteEndToEnd, TheStickOpensTheThrottleAndSteersTheCarAtItsTurnRate)
{
    CharacterInstance* c = PlacePlayer();
    ASSERT_EQ(entries[0].callbacks[0], &CharControl_Vehicle) << "the vehicle kind's routine";
    Stick(128, 128);
    for (int32_t f = 0; f < 30; ++f)
        Frame(c);
    ASSERT_EQ(c->onGround, 0x3) << "touching the ground and near it";
    EXPECT_EQ(c->throttle, 0.0f) << "no idle speed";

    // Full stick straight ahead (+Z): the throttle rises over the speed-up time.
    Stick(128, 0);
    std::vector<float> throttles;
    for (int32_t f = 0; f < 30; ++f) {
        Frame(c);
        throttles.push_back(c->throttle);
    }
    EXPECT_NEAR(throttles[0], 1.0f / 60.0f, 1e-4f);
    for (size_t i = 1; i < throttles.size(); ++i)
        EXPECT_GT(throttles[i], throttles[i - 1]);
    EXPECT_NEAR(c->throttle, 0.5f, 0.01f) << "half a second of a one-second speed-up";
    EXPECT_GT(c->velocity[2], 0.5f);
    EXPECT_GT(c->position[2], 0.0f) << "driven along +Z";

    // Full stick right: the car steers at its turn rate, never snapping.
    Stick(255, 128);
    std::vector<uint16_t> targets;
    for (int32_t f = 0; f < 20; ++f) {
        Frame(c);
        targets.push_back(c->targetYaw);
    }
    // At most turn_rate (0.5 turns a second) of a full turn a frame.
    EXPECT_LE(targets[0], uint16_t(0.5f * 65536.0f / 60.0f) + 2);
    EXPECT_GT(targets[0], 0);
    for (size_t i = 1; i < targets.size(); ++i)
        EXPECT_GE(targets[i], targets[i - 1]);
    EXPECT_GT(c->velocity[0], 0.0f) << "the heading carries the velocity round";
    EXPECT_NE(int16_t(c->bankRoll), 0) << "banking into the turn";
}

} // namespace
