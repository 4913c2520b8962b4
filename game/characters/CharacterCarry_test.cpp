#include "game/characters/CharacterCarry.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using chartest::CharacterLevelTest;

// A quarter turn about Y, moved to (2, 0, 4).
const float kTarget[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 2, 0, 4, 1};

class CharacterCarryTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        gCharacterServices.moverMatrix = [](void*, float* m) {
            for (int32_t i = 0; i < 16; ++i)
                m[i] = kTarget[i];
            return 1;
        };
    }

    CharacterInstance* Carried()
    {
        CharacterInstance* c = Take();
        static int32_t mover;
        c->mover = &mover;
        c->moverTime = 0.0f; // attached just now
        for (int32_t i = 0; i < 16; ++i)
            c->model[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        return c;
    }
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

TEST_F(CharacterCarryTest, SlerpBlendTurnsHalfWayAtOneHalf)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m[16];
    Matrix_SlerpBlend(identity, kTarget, 0.5f, m);
    // An eighth of a turn about Y: the x row at 45 degrees, y untouched.
    EXPECT_NEAR(m[0], std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(m[2]), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(m[5], 1.0f, 1e-5f);
    EXPECT_NEAR(m[12], 1.0f, 1e-6f);
    EXPECT_NEAR(m[14], 2.0f, 1e-6f);
}

} // namespace

namespace {

// A straight path along +x whose yaw is a quarter turn, pitch 0x100.
void StraightPath(const RySpline*, float distance, float* point, uint16_t* yaw, uint16_t* pitch)
{
    point[0] = distance;
    point[1] = 0.0f;
    point[2] = 0.0f;
    *yaw = 0x4000;
    *pitch = 0x100;
}

TEST_F(CharacterCarryTest, PathSpeedSetsTheDistanceAndTheFacing)
{
    gCharacterServices.pathPoint = StraightPath;
    Game_FrameTime = 0.5f;
    struct Case {
        float speed;
        float distance;
        uint16_t yaw;
        uint16_t pitch;
    } cases[] = {
        {0.0f, 3.0f, 0x4000, 0x100},
        {2.0f, 4.0f, 0x4000, 0x100},
        {-2.0f, 2.0f, 0xC000, 0xFF00}, // backwards along the path
    };
    for (const Case& k : cases) {
        CharacterInstance* c = Take();
        static int32_t path;
        c->path = reinterpret_cast<const RySpline*>(&path);
        c->pathDistance = 3.0f;
        c->runSpeedOverride = k.speed;
        Character_FollowPath(c);
        EXPECT_FLOAT_EQ(c->pathDistance, k.distance) << k.speed;
        EXPECT_FLOAT_EQ(c->position[0], k.distance) << k.speed;
        EXPECT_EQ(c->yaw, k.yaw) << k.speed;
        EXPECT_EQ(c->pitch, k.pitch) << k.speed;
    }
}

} // namespace
