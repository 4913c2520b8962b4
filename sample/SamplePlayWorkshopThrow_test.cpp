// The workshop's pot in play, as the probe saw it on the workshop's second
// visit: picked up with the action button and carried in the walker's hand.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

float Distance(const float* a, const float* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// How far from the hand's point a thrown item may start: about its own size.
constexpr float kHandReach = 0.3f;

} // namespace

// Picked up, the pot fills one of the walker's item slots as the item in its
// hand, and the level's own model of it where it lay is hidden.
TEST(SamplePlay, TheWorkshopPotPickedUpIsTheWalkersItemInHand)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("store pot picked up");
    int state = -1, carried = -1, hidden = -1;
    char current[8] = {};
    float hand[3] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "slot state %d current %7s carried %d hidden in the level %d hand %f %f %f",
                          &state, current, &carried, &hidden, &hand[0], &hand[1], &hand[2]),
              7)
        << line;
    EXPECT_EQ(state, 3) << "held";
    EXPECT_STREQ(current, "yes");
    EXPECT_EQ(carried, 1);
    EXPECT_EQ(hidden, 1);
}

// Carried, the pot is drawn by the walker's hand with its type's own model:
// the frame read back shows its colour within a short way of the hand's point.
TEST(SamplePlay, TheWorkshopPotIsDrawnAtTheWalkersHand)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("store pot carried");
    unsigned x = 0, y = 0;
    int teal = -1, nearest = -1;
    float hand[3] = {}, body[3] = {};
    ASSERT_EQ(std::sscanf(line.c_str(), "hand at %u %u teal %d nearest %d", &x, &y, &teal, &nearest), 4) << line;
    EXPECT_GT(teal, 20) << line;
    EXPECT_GE(nearest, 0) << line;
    EXPECT_LE(nearest, 48) << "by the hand's point: " << line;
    const size_t at = line.find(" hand at ", 1);
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " hand at %f %f %f body %f %f %f", &hand[0], &hand[1], &hand[2], &body[0],
                          &body[1], &body[2]),
              6)
        << line;
    // The hand is the model's locator beside the body, not the body's centre.
    EXPECT_GT(Distance(hand, body), 0.3f) << line;
}

// Thrown with the action button, the pot's flight starts from the walker's
// hand: within a short reach of the hand's point, nearer to it than to the
// body's centre, and the pot no longer carried.
TEST(SamplePlay, TheWorkshopPotIsThrownFromTheWalkersHand)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("store pot thrown");
    float from[3] = {}, hand[3] = {}, body[3] = {}, offHand = -1.0f, offBody = -1.0f;
    int thrown = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "from %f %f %f hand %f %f %f off %f body %f %f %f off %f thrown %d", &from[0],
                          &from[1], &from[2], &hand[0], &hand[1], &hand[2], &offHand, &body[0], &body[1], &body[2],
                          &offBody, &thrown),
              12)
        << line;
    EXPECT_EQ(thrown, 1) << line;
    EXPECT_LT(Distance(from, hand), kHandReach) << line;
    EXPECT_LT(Distance(from, hand), Distance(from, body)) << line;
}
