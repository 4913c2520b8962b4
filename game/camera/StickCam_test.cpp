/*
 * Drives the stick camera through a fixture that places one character in player slot 0 and feeds
 * it a fake pad. Tests write stick bytes into that pad, run updates and read the angles and view
 * rows back. They use a camera of their own, except the last one, which goes through StickCam_Step
 * and the global record. Set-up replaces engine and game globals, so tear-down has to put them
 * back.
 */
#include "game/camera/StickCam.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// One player character at the origin facing +z, its pad's right stick set by the test.
class StickCamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedSlot_ = PlayerSlots[0];
        savedCount_ = gPlayerCount;
        savedTime_ = Game_FrameTime;
        // The update makes its camera current and writes the first view's.
        savedCamera_ = ryFrameState.currentCamera;
        savedSplit_ = Framework_GetSplitScreen();
        // With no split screen, the update skips its copy into the slot view.
        Framework_SetSplitScreen(nullptr);
        character_ = std::make_unique<CharacterInstance>();
        RyMtxSetIdentity(character_->model);
        // The same height as the camera's default upward offset, so the settled view is level.
        character_->centre[1] = 1.0f;
        pad_ = RyPadRecord{};
        // 128 is the centred byte; a zeroed pad would read as full deflection on each axis.
        for (uint8_t& s : pad_.sticks)
            s = 128;
        slot_.engineRecord = &pad_;
        character_->typeBlock.control = &slot_;
        PlayerSlots[0] = character_.get();
        gPlayerCount = 1;
        Game_FrameTime = 1.0f / 60.0f;
        // Init stores the omega that the damping call reads, and the slot must already be filled
        // for the player lookup to succeed.
        StickCam_Init(&cam_);
        StickCam_SetCharacter(&cam_, character_.get());
        StickCam_SetPlayer(&cam_, character_.get());
        StickCam_SetCriticalDamping(&cam_);
    }
    void TearDown() override
    {
        PlayerSlots[0] = savedSlot_;
        gPlayerCount = savedCount_;
        Game_FrameTime = savedTime_;
        ryFrameState.currentCamera = savedCamera_;
        Framework_SetSplitScreen(savedSplit_);
        // The start latch must drop, or a later StickCam_Step would skip binding its character.
        gStickCamAllowed = gStickCamStarted = 0;
        // Clears the global record's pointer to this fixture's character, which is about to be
        // destroyed.
        StickCam_Init(&gStickCam);
    }

    StickCam cam_{};
    std::unique_ptr<CharacterInstance> character_;
    // The camera reaches the pad through character, control slot and engine record, so these
    // members must outlive each update.
    GamePadState slot_;
    RyPadRecord pad_{};
    CharacterInstance* savedSlot_ = nullptr;
    int32_t savedCount_ = 0;
    float savedTime_ = 0.0f;
    RYCAMERA savedCamera_{};
    VirtualSplitScreen* savedSplit_ = nullptr;
};

TEST_F(StickCamTest, TheSpringIsCriticallyDampedAndTakesThePlayersSlot)
{
    EXPECT_EQ(cam_.player, 0);
    EXPECT_FLOAT_EQ(cam_.omega, 5.0f);
    EXPECT_FLOAT_EQ(cam_.damping, 10.0f);
    EXPECT_FLOAT_EQ(cam_.dampingRatio, 1.0f);
    CharacterInstance other;
    // This character is in no slot, so the earlier 0 must be replaced by -1.
    StickCam_SetPlayer(&cam_, &other);
    EXPECT_EQ(cam_.player, -1);
}

TEST_F(StickCamTest, TheCameraSettlesBehindAndAboveTheCharacter)
{
    // Ten seconds at 60 updates per second, ample for a spring with omega 5 to cover the way from
    // the origin.
    for (int i = 0; i < 600; ++i)
        StickCam_Update(&cam_);
    EXPECT_NEAR(cam_.view[12], 0.0f, 1e-3f);
    EXPECT_NEAR(cam_.view[13], 1.0f, 1e-3f);
    EXPECT_NEAR(cam_.view[14], -5.0f, 1e-3f);
    // The view looks at the character's centre.
    EXPECT_NEAR(cam_.view[10], 1.0f, 1e-3f);
    // Right must be +x when looking along +z, which rules out a mirrored basis.
    EXPECT_NEAR(cam_.view[0], 1.0f, 1e-3f);
}

TEST_F(StickCamTest, TheStickStopsAtThirtyDegreesAndEasesBackWhenReleased)
{
    pad_.sticks[2] = 255; // fully right
    // Byte 255 adds 127 / 128 of a degree per update, so the limit is reached on the 31st; the
    // rest show that it holds.
    for (int i = 0; i < 100; ++i)
        StickCam_Update(&cam_);
    EXPECT_FLOAT_EQ(cam_.yaw, 30.0f);
    pad_.sticks[2] = 128;
    StickCam_Update(&cam_);
    EXPECT_FLOAT_EQ(cam_.yaw, 29.0f);
    // Below the dead zone the stick counts as released.
    pad_.sticks[2] = 128 + 12;
    // 12 / 128 is about 0.094, just under the dead zone of 0.1.
    StickCam_Update(&cam_);
    EXPECT_FLOAT_EQ(cam_.yaw, 28.0f);
    // Byte 0 maps to exactly -1, reaching -30 after 30 updates.
    pad_.sticks[3] = 0; // fully up
    for (int i = 0; i < 100; ++i)
        StickCam_Update(&cam_);
    EXPECT_FLOAT_EQ(cam_.pitch, -30.0f);
}

TEST_F(StickCamTest, WithoutAPlayerNoPadIsReadAndTheLookEasesBack)
{
    cam_.yaw = 5.0f;
    // Set directly, while the slot and its deflected pad stay in place, so only the player index
    // can stop the read.
    cam_.player = -1;
    pad_.sticks[2] = 255;
    StickCam_Update(&cam_);
    EXPECT_FLOAT_EQ(cam_.yaw, 4.0f);
}

TEST_F(StickCamTest, TheWorldStepStartsOnceForPlayerOnesCharacterWhenAsked)
{
    // The gates open one at a time: first neither, then the setting alone, then the control bit as
    // well.
    StickCam_Step();
    EXPECT_EQ(gStickCamStarted, 0);
    gStickCamAllowed = 1;
    StickCam_Step();
    EXPECT_EQ(gStickCamStarted, 0); // the character does not ask for it
    character_->controlFlags |= kStickCamControlBit;
    StickCam_Step();
    EXPECT_EQ(gStickCamStarted, 1);
    EXPECT_EQ(gStickCam.character, character_.get());
    EXPECT_EQ(gStickCam.player, 0);
    EXPECT_FLOAT_EQ(gStickCam.damping, 10.0f);
}

} // namespace
