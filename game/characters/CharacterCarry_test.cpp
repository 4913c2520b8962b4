#include "game/characters/CharacterCarry.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/front-end/Customiser.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/rycore/ryspline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using chartest::CharacterLevelTest;

// A quarter turn about Y, moved to (2, 0, 4).
const float kTarget[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 4, 1};

// The mover: a box of the current level's customiser, standing at kTarget.
class CharacterCarryTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gCurrentWorld);
        object_ = std::make_unique<SceneObject>(nullptr, RyHSpecial{}, 3);
        object_->SetMatrix(kTarget);
        box_ = std::make_unique<KuboSpecial>(object_.get());
        CustomiserMenu_AddEntry(&booth_, 0, kEntryCharacterBox, 0)->icon = box_.get();
        CMListBase::PushBack(&customiser_.booths, &booth_);
        world_.customiser = &customiser_;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        world_.customiser = nullptr;
        CustomiserMenu_FreeEntries(&booth_);
        CMListBase::Clear(&customiser_.booths);
        box_->object = nullptr; // the object is the test's own
        box_.reset();
        object_.reset();
        CharacterLevelTest::TearDown();
    }

    CharacterInstance* Carried()
    {
        CharacterInstance* c = Take();
        c->mover = box_.get();
        c->moverTime = 0.0f; // attached just now
        for (int32_t i = 0; i < 16; ++i)
            c->model[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        return c;
    }

private:
    std::unique_ptr<SceneObject> object_;
    std::unique_ptr<KuboSpecial> box_;
    CharacterMenu booth_;
    CustomiserSystem customiser_;
    WorldInfo world_;
};

TEST_F(CharacterCarryTest, BlendReachesTheMoverExactlyAtHalfASecond)
{
    CharacterInstance* reference = Take();
    Character_SetFromMatrix(reference, kTarget, 0);

    CharacterInstance* c = Carried();
    Game_FrameTime = 0.125f;
    Character_BlendToTarget(c); // t 0.125: a quarter of the way
    EXPECT_NEAR(c->position[0], 0.5f, 1e-5f);
    EXPECT_NEAR(c->position[2], 1.0f, 1e-5f);
    Character_BlendToTarget(c);
    Character_BlendToTarget(c);
    EXPECT_LT(c->position[0], 2.0f);
    Character_BlendToTarget(c); // t 0.5
    EXPECT_EQ(c->position[0], 2.0f);
    EXPECT_EQ(c->position[2], 4.0f);
    EXPECT_EQ(c->yaw, reference->yaw);
    EXPECT_FLOAT_EQ(c->moverTime, 0.5f);
}

} // namespace

namespace {

TEST_F(CharacterCarryTest, APathCharacterWalksAlongThePathAndFacesItsWay)
{
    // Ten units along +x, then ten along +z.
    float points[] = {0, 0, 0, 10, 0, 0, 10, 0, 10};
    RySpline path;
    path.points = points;
    path.pointCount = 3;
    Game_FrameTime = 0.5f;
    struct Case {
        float start, speed;
        float distance;
        float x, z;
        uint16_t yaw;
        uint8_t finished;
    } cases[] = {
        {3.0f, 0.0f, 3.0f, 3.0f, 0.0f, 0x4000, 0},
        {3.0f, 2.0f, 4.0f, 4.0f, 0.0f, 0x4000, 0},
        {3.0f, -2.0f, 2.0f, 2.0f, 0.0f, 0xC000, 0}, // backwards along the path
        {9.0f, 4.0f, 11.0f, 10.0f, 1.0f, 0x0000, 0}, // round the corner
        {19.0f, 4.0f, 21.0f, 10.0f, 10.0f, 0x0000, 1}, // off the end: stops there
    };
    for (const Case& k : cases) {
        CharacterInstance* c = Take();
        c->path = &path;
        c->pathDistance = k.start;
        c->pathFinished = 0;
        c->runSpeedOverride = k.speed;
        Character_FollowPath(c);
        EXPECT_FLOAT_EQ(c->pathDistance, k.distance) << k.start << " " << k.speed;
        EXPECT_NEAR(c->position[0], k.x, 1e-4f) << k.start << " " << k.speed;
        EXPECT_NEAR(c->position[2], k.z, 1e-4f) << k.start << " " << k.speed;
        EXPECT_EQ(c->yaw, k.yaw) << k.start << " " << k.speed;
        EXPECT_EQ(c->pitch, 0) << k.start << " " << k.speed;
        EXPECT_EQ(c->pathFinished, k.finished) << k.start << " " << k.speed;
    }
}

// At a real frame rate the follower eases onto the path: the body turns and
// moves part of the way each frame, the offset's x returns to the path and
// the offset is carried in the path's frame.
TEST_F(CharacterCarryTest, APathCharacterEasesOntoThePath)
{
    float points[] = {0, 0, 0, 10, 0, 0};
    RySpline path;
    path.points = points;
    path.pointCount = 2;
    Game_FrameTime = 1.0f / 60.0f;
    CharacterInstance* c = Take();
    c->path = &path;
    c->pathDistance = 3.0f;
    c->runSpeedOverride = 0.0f;
    c->yaw = c->bodyYaw = c->creationYaw = 0;
    const float start[3] = {0.0f, 0.0f, 0.0f};
    Character_Teleport(c, start);
    c->pathOffset[0] = 1.0f; // sideways, fades back to the path
    c->pathOffset[2] = 1.0f; // along the path, kept
    c->pathOffsetSpeed = 0.0f;

    Character_FollowPath(c);
    EXPECT_EQ(c->bodyYaw, 0x4000);
    EXPECT_GT(c->yaw, 0);
    EXPECT_LT(c->yaw, 0x4000);
    EXPECT_EQ(c->creationYaw, c->yaw);
    EXPECT_GT(c->position[0], 0.1f);
    EXPECT_LT(c->position[0], 1.5f);
    EXPECT_LT(c->pathOffsetSpeed, 0.0f);
    EXPECT_LT(c->pathOffset[0], 1.0f);

    for (int frame = 0; frame < 1200; ++frame)
        Character_FollowPath(c);
    EXPECT_NEAR(c->yaw, 0x4000, 8); // the angle ease truncates its last few units
    EXPECT_NEAR(c->pathOffset[0], 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(c->pathOffset[2], 1.0f);
    // The offset along the path, turned with the body onto +x.
    EXPECT_NEAR(c->position[0], 4.0f, 1e-2f);
    EXPECT_NEAR(c->position[2], 0.0f, 1e-2f);
    EXPECT_NEAR(c->velocity[0], 0.0f, 1e-2f);
}

} // namespace
