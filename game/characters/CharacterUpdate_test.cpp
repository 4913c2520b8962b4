#include "game/characters/CharacterUpdate.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterTestSupport_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

uint32_t gFrame = 0;
int32_t gInView = 1;
float gCamera[3] = {0.0f, 0.0f, 0.0f};

class CharacterUpdateTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gVehicleAreaFlag);
        Keep(gBuilderAreaFlag);
        Keep(gRegenerateHeartsExtra);
        Keep(gZoneValueOverride);
        Keep(gPlayerZoneValue);
        Keep(gCharacterWobble);
        Keep(gCharacterWobbleTarget);
        gFrame = 0;
        gInView = 1;
        gCamera[0] = 100.0f;
        gCharacterServices.frameCounter = [] { return gFrame; };
        gCharacterServices.zoneInView = [](int16_t) { return gInView; };
        gCharacterServices.defaultCameraPosition = [](float* out) {
            out[0] = gCamera[0];
            out[1] = gCamera[1];
            out[2] = gCamera[2];
            return 1;
        };
        gCharacterServices.killCharacter = [](CharacterInstance* c, int32_t cause) {
            Calls().push_back("kill " + std::to_string(c->index) + " " + std::to_string(cause));
        };
        Game_FrameTime = 1.0f / 60.0f;
    }

    // An AI character on the ground, drawn, past its first frames.
    CharacterInstance* Walker()
    {
        CharacterInstance* c = Take();
        c->sideFlags |= kCharAIControlled;
        c->onGround = 1;
        c->visible = 1;
        c->framesSinceCreation[0] = kFullRateFrames;
        c->lifeScale = 1.0f;
        return c;
    }

    void Frame()
    {
        Character_Update();
        ++gFrame;
    }
};

TEST_F(CharacterUpdateTest, FreshAndAirborneCharactersAreNeverThrottled)
{
    gInView = 0; // would give divider 8
    CharacterInstance* fresh = Walker();
    fresh->framesSinceCreation[0] = 0;
    CharacterInstance* flying = Walker();
    flying->onGround = 0;
    for (int32_t f = 0; f < kFullRateFrames; ++f) {
        Frame();
        EXPECT_NE(fresh->sched & kCharUpdatedThisFrame, 0u) << f;
        EXPECT_NE(fresh->sched & kCharFullRate, 0u) << f;
        EXPECT_NE(flying->sched & kCharUpdatedThisFrame, 0u) << f;
    }
    // From its 21st frame on it is a candidate like any other.
    Characters_ThrottlePass();
    EXPECT_EQ(fresh->updateDivider, 8);
    EXPECT_EQ(flying->updateDivider, 1);
}

TEST_F(CharacterUpdateTest, DividerComesFromViewDrawingAndTheDistanceTable)
{
    CharacterInstance* c = Walker();
    params[0].tbDistance[0] = 50;
    params[0].tbDivider[0] = 4;
    params[0].tbDistance[1] = 20;
    params[0].tbDivider[1] = 2;
    struct Case {
        float cameraX;
        int32_t inView;
        uint8_t drawn;
        uint8_t divider;
    } cases[] = {
        {100.0f, 1, 1, 4}, // beyond the first band
        {30.0f, 1, 1, 2},  // inside the first, beyond the second
        {10.0f, 1, 1, 1},  // near: no band
        {10.0f, 0, 1, 8},  // its zone out of view
        {10.0f, 1, 0, 8},  // not drawn last frame
    };
    for (const Case& k : cases) {
        gCamera[0] = k.cameraX;
        gInView = k.inView;
        c->visible = k.drawn;
        EXPECT_EQ(Character_ThrottleDivider(c), k.divider) << k.cameraX << " " << k.inView << " " << int(k.drawn);
    }
    // A divider byte of 0 ends the table at full rate.
    params[0].tbDivider[0] = 0;
    gCamera[0] = 100.0f;
    gInView = 1;
    c->visible = 1;
    EXPECT_EQ(Character_ThrottleDivider(c), 1);
}

TEST_F(CharacterUpdateTest, ThrottledCharacterCoastsAndSnapsBackBeforeEachUpdate)
{
    for (int32_t i = 0; i < 5; ++i)
        Take();
    CharacterInstance* c = Walker();
    ASSERT_EQ(c->index, 5);
    params[0].tbDistance[0] = 1;
    params[0].tbDivider[0] = 3;
    c->velocity[0] = 6.0f;
    static std::vector<std::array<float, 2>> seen; // position and saved position at the update
    seen.clear();
    c->customUpdate = [](CharacterInstance* self) { seen.push_back({self->position[0], self->savedPosition[0]}); };

    const float dt = Game_FrameTime;
    float lastUpdatedAt = 0.0f;
    for (int32_t f = 0; f < 12; ++f) {
        const size_t before = seen.size();
        const float x0 = c->position[0];
        Frame();
        const bool expectUpdate = (static_cast<uint32_t>(f) + 5) % 3 == 0;
        EXPECT_EQ((c->sched & kCharUpdatedThisFrame) != 0, expectUpdate) << f;
        EXPECT_EQ(seen.size() - before, expectUpdate ? 1u : 0u) << f;
        if (expectUpdate) {
            // The update starts from where the last one ended, then moves by the whole time.
            EXPECT_FLOAT_EQ(seen.back()[0], lastUpdatedAt) << f;
            EXPECT_NEAR(c->position[0], lastUpdatedAt + 6.0f * c->updateTime, 1e-4f) << f;
            lastUpdatedAt = c->position[0];
            EXPECT_FLOAT_EQ(c->savedPosition[0], c->position[0]);
        } else {
            EXPECT_NEAR(c->position[0], x0 + 6.0f * dt, 1e-5f) << f;
        }
    }
    EXPECT_EQ(c->updateDivider, 3);
}

TEST_F(CharacterUpdateTest, FloatingGroundVehiclesDieOutsideVehicleAreas)
{
    gFixedActions.floatAction = 72;
    struct Case {
        uint32_t traits;
        int32_t vehicleArea;
        int32_t belowKillHeight;
        bool player;
        bool dies;
    } cases[] = {
        {kTypeVehicle, 0, 0, false, true},
        {kTypeVehicle | kTypeWaterVehicle, 0, 0, false, false},
        {kTypeVehicle | kTypeFlyingVehicle, 0, 0, false, false},
        {kTypeVehicle, 1, 0, false, false},
        {0, 0, 0, false, false},
        {kTypeVehicle, 1, 0, true, false},
        {kTypeVehicle, 1, 1, true, true}, // the fall-out test holds in vehicle areas too
    };
    static int32_t below = 0;
    gCharacterServices.belowKillHeight = [](const CharacterInstance*) { return below; };
    for (const Case& k : cases) {
        Calls().clear();
        params[0].traits = k.traits;
        gVehicleAreaFlag = k.vehicleArea;
        below = k.belowKillHeight;
        CharacterInstance* c = Walker();
        c->typeBlock.action.id = 72;
        if (k.player) {
            c->sideFlags &= ~kCharAIControlled;
            c->stateFlags |= kCharPlayerControlled;
            PlayerSlots[0] = c;
        }
        Frame();
        EXPECT_EQ(Calls().size(), k.dies ? 1u : 0u) << k.traits << " " << k.vehicleArea << " " << k.player;
        PlayerSlots[0] = nullptr;
        c->stateFlags = 0;
    }
}

TEST_F(CharacterUpdateTest, VehicleAreaGivesEveryPlayerItsVehicleVelocity)
{
    CharacterInstance* c = Take();
    c->stateFlags |= kCharPlayerControlled;
    c->velocity[0] = 3.0f;
    c->velocity[1] = 4.0f;
    PlayerSlots[0] = c;
    Frame();
    EXPECT_EQ(c->typeBlock.vehicleSpeed, 0.0f); // not a vehicle, no vehicle area
    gVehicleAreaFlag = 1;
    c->velocity[1] = 4.0f;
    Frame();
    EXPECT_FLOAT_EQ(c->typeBlock.vehicleVelocity[0], 3.0f);
    EXPECT_FLOAT_EQ(c->typeBlock.vehicleVelocity[1], 4.0f);
    EXPECT_FLOAT_EQ(c->typeBlock.vehicleSpeed, 5.0f);
}

TEST_F(CharacterUpdateTest, HeartsRegenerateOnlyWhenUnhurtAndBelowTheMaximum)
{
    gRegenerateHeartsExtra = 1;
    gCharacterServices.rateCount = [](float) { return 1; };
    CharacterInstance* c = Take();
    c->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = c;
    struct Case {
        int8_t hearts;
        float cooldown;
        float hurt;
        int8_t after;
    } cases[] = {
        {2, 0.0f, 0.0f, 3},
        {2, 0.5f, 0.0f, 2},
        {2, 0.0f, 0.5f, 2},
        {4, 0.0f, 0.0f, 4}, // at the maximum
        {0, 0.0f, 0.0f, 0}, // none left
    };
    c->maxHitPoints = 4;
    for (const Case& k : cases) {
        c->hitPoints = k.hearts;
        c->hurtCooldown = k.cooldown;
        c->hurtTime = k.hurt;
        Frame();
        EXPECT_EQ(c->hitPoints, k.after) << int(k.hearts) << " " << k.cooldown << " " << k.hurt;
    }
}

TEST_F(CharacterUpdateTest, ZoneValueOverrideSetDuringTheFrameReplacesThePlayerZoneValue)
{
    static float overrideValue = kNoZoneValue;
    gCharacterServices.zoneCameraValue = [](uint8_t) { return 7.0f; };
    // The animation step runs after the override is cleared: what it sets counts.
    gCharacterServices.setDefaultActions = [](CharacterInstance*, int32_t) { gZoneValueOverride = overrideValue; };
    CharacterInstance* c = Take();
    c->stateFlags |= kCharPlayerControlled;
    PlayerSlots[0] = c;
    gPlayerZoneValue = 3.0f;
    gZoneValueOverride = 9.0f; // left from before the frame: cleared
    Frame();
    EXPECT_FLOAT_EQ(gPlayerZoneValue, 3.0f);
    overrideValue = 5.0f;
    Frame();
    EXPECT_FLOAT_EQ(gPlayerZoneValue, 5.0f);
}

} // namespace
