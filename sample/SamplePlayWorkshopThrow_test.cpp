// The workshop's pot in play, as the probe saw it on the workshop's second
// visit: picked up with the action button, carried in the walker's hand,
// thrown, lying where it fell, gone home and back there to be picked up again.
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

// Carried, the pot is drawn at the walker's hand with its type's own model,
// which stands on the hand's point: in the frame read back its colour covers
// that point, and nearly all of its colour in the picture lies about it.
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
    EXPECT_LE(nearest, 2) << "at the hand's point: " << line;
    const size_t at = line.find(" hand at ", 1);
    ASSERT_NE(at, std::string::npos) << line;
    ASSERT_EQ(std::sscanf(line.c_str() + at, " hand at %f %f %f body %f %f %f", &hand[0], &hand[1], &hand[2], &body[0],
                          &body[1], &body[2]),
              6)
        << line;
    // The hand is the model's locator beside the body, not the body's centre.
    EXPECT_GT(Distance(hand, body), 0.3f) << line;
    const size_t all = line.find(" teal in all ");
    ASSERT_NE(all, std::string::npos) << line;
    int total = -1;
    unsigned box[4] = {};
    ASSERT_EQ(std::sscanf(line.c_str() + all, " teal in all %d pixels from %u %u to %u %u", &total, &box[0], &box[1],
                          &box[2], &box[3]),
              5)
        << line;
    EXPECT_GE(teal * 10, total * 9) << "the pot's colour is about the hand, not elsewhere: " << line;
    EXPECT_GE(x, box[0]) << line;
    EXPECT_LE(x, box[2]) << line;
    EXPECT_LT(box[1], y) << "the pot stands up from the hand: " << line;
    EXPECT_LE(y, box[3]) << line;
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

// Thrown, the pot comes to rest on the floor well away from the hand, neither
// carried nor free. Lying out its last second it blinks: of the frames read
// back meanwhile some show it at its point and some do not; once it has gone,
// the same place shows none of it.
TEST(SamplePlay, TheThrownWorkshopPotLiesWhereItFell)
{
    const PlayRun& run = SamplePlayRun();
    const std::string landed = run.Saw("store pot landed");
    float at[3] = {}, fromHand = -1.0f, highest = 0.0f;
    unsigned frames = 0;
    int flying = -1, isFree = -1, carried = -1;
    ASSERT_EQ(std::sscanf(landed.c_str(),
                          "at %f %f %f from the hand %f highest %f frames %u flying %d free %d carried %d", &at[0],
                          &at[1], &at[2], &fromHand, &highest, &frames, &flying, &isFree, &carried),
              9)
        << landed;
    EXPECT_GT(fromHand, 1.0f) << "it flew: " << landed;
    EXPECT_GT(highest, at[1]) << landed;
    EXPECT_LT(at[1], 0.5f) << "on the floor: " << landed;
    EXPECT_EQ(flying, 1) << "its flight lies at rest until its life runs out";
    EXPECT_EQ(isFree, 0) << "a plain thrown type is not picked up where it lies";
    EXPECT_EQ(carried, 0);

    const std::string lying = run.Saw("store pot lying");
    unsigned x = 0, y = 0;
    int pot = -1, nearest = -2, shots = -1, shown = -1;
    ASSERT_EQ(std::sscanf(lying.c_str(), "at %u %u pot %d nearest %d", &x, &y, &pot, &nearest), 4) << lying;
    EXPECT_GT(pot, 100) << lying;
    EXPECT_EQ(nearest, 0) << "drawn at its own point: " << lying;
    const size_t counts = lying.find(" shots ");
    ASSERT_NE(counts, std::string::npos) << lying;
    ASSERT_EQ(std::sscanf(lying.c_str() + counts, " shots %d shown %d", &shots, &shown), 2) << lying;
    EXPECT_GE(shown, 1) << lying;
    EXPECT_LT(shown, shots) << "it blinks: " << lying;

    const std::string gone = run.Saw("store pot gone");
    ASSERT_EQ(std::sscanf(gone.c_str(), "at %u %u pot %d nearest %d", &x, &y, &pot, &nearest), 4) << gone;
    EXPECT_EQ(pot, 0) << gone;
}

// When the resting flight ends the pot goes home: hidden there, waiting to
// respawn; once it is back it is shown and free at home, and the walker is
// offered it to pick up again.
TEST(SamplePlay, TheThrownWorkshopPotGoesHomeAndIsOfferedAgain)
{
    const PlayRun& run = SamplePlayRun();
    struct Stage {
        const char* what;
        int shown, isFree;
    } stages[] = {{"store pot went home", 0, 0}, {"store pot back", 1, 1}};
    for (const Stage& k : stages) {
        SCOPED_TRACE(k.what);
        const std::string line = run.Saw(k.what);
        float at[3] = {}, home[3] = {}, off = -1.0f;
        int shown = -1, isFree = -1, respawn = -1, carried = -1, thrown = -1;
        ASSERT_EQ(std::sscanf(line.c_str(),
                              "at %f %f %f home %f %f %f off %f shown %d free %d respawn %d carried %d thrown %d",
                              &at[0], &at[1], &at[2], &home[0], &home[1], &home[2], &off, &shown, &isFree, &respawn,
                              &carried, &thrown),
                  12)
            << line;
        EXPECT_LT(off, 0.01f) << "at home: " << line;
        EXPECT_EQ(shown, k.shown) << line;
        EXPECT_EQ(isFree, k.isFree) << line;
        EXPECT_EQ(carried, 0) << line;
        EXPECT_EQ(thrown, 0) << line;
    }
    const std::string offered = run.Saw("store pot offered again");
    float at[3] = {}, walker[3] = {};
    ASSERT_EQ(std::sscanf(offered.c_str(), "at %f %f %f walker %f %f %f", &at[0], &at[1], &at[2], &walker[0],
                          &walker[1], &walker[2]),
              6)
        << offered;
}
