#include "game/support/SpellSteps.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/support/GamePads.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> gRumbles;
std::vector<float> gPushes;
int32_t gAnimation = 0;
int32_t gDropped = 0;

class SpellSteps : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedRumble_ = gPadRumble;
        savedCamera_ = gGameCamDefault;
        saved_ = gLevitationDrop;
        gPadRumble = [](RyPadRecord*, float seconds, int32_t, int32_t, float) { gRumbles.push_back(seconds); };
        camera_ = GameCamera{};
        gGameCamDefault = &camera_;
        gLevitationDrop = LevitationDropServices{};
        gLevitationDrop.dropAnimation = 12;
        gLevitationDrop.animation = [](const CharacterInstance*) { return gAnimation; };
        gLevitationDrop.dropped = [](const CharacterInstance*) { return gDropped; };
        gLevitationDrop.setDropped = [](CharacterInstance*) { gDropped = 1; };
        gLevitationDrop.waterPush = [](const float*, const float push[3]) { gPushes.assign(push, push + 3); };
        gRumbles.clear();
        gPushes.clear();
        gAnimation = 12;
        gDropped = 0;
        pad_.engineRecord = reinterpret_cast<RyPadRecord*>(&padRecord_);
        c_.typeBlock.control = &pad_;
    }
    void TearDown() override
    {
        gPadRumble = savedRumble_;
        gGameCamDefault = savedCamera_;
        gLevitationDrop = saved_;
    }
    PadRumbleEntry savedRumble_ = nullptr;
    GameCamera* savedCamera_ = nullptr;
    LevitationDropServices saved_;
    GameCamera camera_{};
    GamePadState pad_;
    int padRecord_ = 0;
    CharacterInstance c_;
};

TEST_F(SpellSteps, DropShakesOnceAfterAQuarterSecond)
{
    c_.typeBlock.action.timer = 0.25f; // not past it yet
    Spell_OnLevitationDrop(&c_);
    EXPECT_TRUE(gRumbles.empty());
    EXPECT_EQ(gDropped, 0);
    gAnimation = 11; // another animation
    c_.typeBlock.action.timer = 1.0f;
    Spell_OnLevitationDrop(&c_);
    EXPECT_TRUE(gRumbles.empty());
    gAnimation = 12;
    Spell_OnLevitationDrop(&c_);
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_FLOAT_EQ(gRumbles[0], 0.1f);
    EXPECT_FLOAT_EQ(camera_.joltAmplitude, 0.25f); // the medium jolt
    EXPECT_EQ(gPushes, (std::vector<float>{0.0f, 5.0f, 0.0f}));
    EXPECT_EQ(gDropped, 1);
    Spell_OnLevitationDrop(&c_); // the drop flag keeps it to once
    EXPECT_EQ(gRumbles.size(), 1u);
}

TEST_F(SpellSteps, FeedbackWithoutPadCameraOrWater)
{
    c_.typeBlock.control = nullptr;
    gGameCamDefault = nullptr;
    gLevitationDrop.waterPush = nullptr;
    Spell_LevitationFeedback(&c_);
    Spell_LevitationFeedback(nullptr);
    EXPECT_TRUE(gRumbles.empty());
    gLevitationDrop.dropAnimation = -1; // no bound drop animation: never
    c_.typeBlock.action.timer = 1.0f;
    Spell_OnLevitationDrop(&c_);
    EXPECT_EQ(gDropped, 0);
}

} // namespace
