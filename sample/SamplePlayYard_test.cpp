// The yard played after the arena: the walker gets into the parked cart,
// drives it, and rams the second cart into the wall, as the play probe saw it.
#include "sample/SampleData.h"
#include "sample/SamplePlayRun_test.h"
#include "sample/SampleYard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// What the probe prints of the cart's vehicle after a step.
struct Driving {
    float speed = 0, limit = 0, top = 0, steer = 0, heading = 0, x = 0, y = 0, z = 0;
};
bool Read(const std::string& text, Driving* d, float* turned = nullptr)
{
    const char* format = "speed %f limit %f top %f steer %f heading %f at %f %f %f";
    if (turned)
        return std::sscanf(text.c_str(), "turned %f speed %f limit %f top %f steer %f heading %f at %f %f %f", turned,
                           &d->speed, &d->limit, &d->top, &d->steer, &d->heading, &d->x, &d->y, &d->z) == 9;
    return std::sscanf(text.c_str(), format, &d->speed, &d->limit, &d->top, &d->steer, &d->heading, &d->x, &d->y,
                       &d->z) == 8;
}

} // namespace

// The yard loads with the cart its spawner made: the level loader read the
// cart's setup, so the first time the cart's character asks for its vehicle
// the vehicle is made on the setup's four wheels and damage class, standing
// on its wheels where the spawner put it.
TEST(SamplePlay, TheYardsCartIsAVehicleMadeFromItsSetupStandingOnItsWheels)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int level = -1, wheels = -1, damageClass = -1, hits = -1;
    float x = 0, y = 0, z = 0, px = 0, py = 0, pz = 0;
    char ready[8] = {};
    ASSERT_EQ(std::sscanf(run.Saw("yard").c_str(),
                          "level %d cart %f %f %f vehicle ready %7s wheels %d class %d hits %d player %f %f %f", &level,
                          &x, &y, &z, ready, &wheels, &damageClass, &hits, &px, &py, &pz),
              11)
        << run.output;
    EXPECT_EQ(level, sample::SampleData_LevelIndex("yard"));
    EXPECT_STREQ(ready, "yes");
    EXPECT_EQ(wheels, 4);
    EXPECT_EQ(damageClass, 1) << "the setup's damage class";
    EXPECT_EQ(hits, 5) << "the cart type's hit points";
    EXPECT_NEAR(x, 0.0f, 0.1f) << "at its spawner's post";
    EXPECT_NEAR(z, -11.0f, 0.1f);
    EXPECT_GT(y, 0.05f) << "held above the floor on its suspension";
    EXPECT_LT(y, 0.6f);
    EXPECT_NEAR(pz, -14.0f, 0.25f) << "the walker at the yard's start";
}

// Walked up to the cart, the switch button takes it over: the pad now
// drives the cart. At half stick the speed the vehicle may reach is a
// quarter of its top speed (the stick's share squared), and the cart
// settles near it; to the right the cart turns towards +x, to the left back;
// at full stick it speeds up towards its top speed until the wall stops it.
TEST(SamplePlay, TheWalkerTakesOverTheCartWhoseSpeedAndSteeringAnswerTheStick)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("cart approach").c_str(), "%f %f %f", &x, &y, &z), 3) << run.output;
    EXPECT_LT(z, -11.0f) << "behind the cart";

    Driving entered;
    const std::string enter = run.Saw("cart enter");
    ASSERT_EQ(enter.rfind("rider ", 0), 0u) << run.output;
    ASSERT_TRUE(Read(enter.substr(enter.find(' ', 6) + 1), &entered)) << enter;
    EXPECT_FLOAT_EQ(entered.top, 8.0f) << "the setup's top speed";

    Driving half;
    ASSERT_TRUE(Read(run.Saw("cart half stick"), &half)) << run.output;
    EXPECT_NEAR(half.limit, 0.25f * half.top, 0.2f) << "half stick: a quarter of the top speed";
    EXPECT_GT(half.speed, 0.6f * half.limit);
    EXPECT_LT(half.speed, 1.1f * half.limit);
    EXPECT_GT(half.z, entered.z + 0.5f) << "driven forward";

    Driving right, left;
    float turnedRight = 0, turnedLeft = 0;
    ASSERT_TRUE(Read(run.Saw("cart steer right"), &right, &turnedRight)) << run.output;
    EXPECT_GT(turnedRight, 40.0f) << "the stick to the right turns it towards +x";
    EXPECT_GT(right.steer, 0.0f);
    ASSERT_TRUE(Read(run.Saw("cart steer left"), &left, &turnedLeft)) << run.output;
    EXPECT_LT(turnedLeft, -30.0f) << "and to the left back";
    EXPECT_LT(left.steer, 0.0f);
    EXPECT_LT(std::fabs(left.heading), 5.0f);
}

// Full stick into the wall: the cart nears its top speed and comes to rest
// against the wall's face, its body's contact with the wall recorded; the
// crash jolts the camera and costs the player's cart no hit point.
TEST(SamplePlay, TheCartDrivenIntoTheWallStopsAgainstIt)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    float top = 0, z = 0;
    int hitsBefore = -1, hitsAfter = -1, contact = -1;
    ASSERT_EQ(std::sscanf(run.Saw("cart crash").c_str(), "top %f z %f hits %d to %d contact %d", &top, &z, &hitsBefore,
                          &hitsAfter, &contact),
              5)
        << run.output;
    EXPECT_GT(top, 0.75f * 8.0f) << "near its top speed";
    EXPECT_LT(top, 8.5f) << "but not beyond it";
    EXPECT_NEAR(z, 12.0f - 0.5f - 1.0f, 0.3f) << "its front at the wall's face";
    EXPECT_GT(contact, 0) << "its contacts with the wall";
    EXPECT_EQ(hitsAfter, hitsBefore) << "terrain never damages a player-driven vehicle";
    float jolt = 0;
    ASSERT_EQ(std::sscanf(run.Saw("cart camera jolt").c_str(), "%f", &jolt), 1) << run.output;
    EXPECT_GT(jolt, 0.0f) << "the crash jolts the driver's camera";
}

// Backed off the wall and run into the second cart from behind, the driven
// cart knocks it: the two share a damage class, so the blow leaves the
// parked cart's impact pending, and the wall it is knocked into within that
// time costs it a hit point, its class taking terrain damage. The driven
// cart, the player's, takes none.
TEST(SamplePlay, TheDrivenCartRamsTheParkedOneIntoTheWallWhichCostsItAHitPoint)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    Driving back;
    ASSERT_TRUE(Read(run.Saw("cart back"), &back)) << run.output;
    // Backing, the speed the vehicle may reach is half its top speed, at most 2.
    EXPECT_FLOAT_EQ(back.limit, std::fmin(0.5f * sample::kYardCartTopSpeed, 2.0f));
    EXPECT_LT(back.speed, -0.5f) << "the secondary button backs the cart";
    EXPECT_GT(back.speed, -1.25f * back.limit) << "at about its backing speed";
    EXPECT_LT(back.z, sample::kYardParkedCart[2] - 4.0f);

    int before = -1, after = -1, knocks = -1, damageClass = -1, drivenBefore = -1, drivenAfter = -1;
    float pending = 0, speed = 0, at[3] = {};
    const std::string line = run.Saw("cart ram");
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "parked hits %d to %d knocks %d pending %f class %d speed %f parked at %f %f %f "
                          "driven hits %d to %d",
                          &before, &after, &knocks, &pending, &damageClass, &speed, &at[0], &at[1], &at[2],
                          &drivenBefore, &drivenAfter),
              11)
        << run.output;
    EXPECT_GT(speed, 1.0f) << "run at it: " << line;
    EXPECT_EQ(damageClass, sample::kYardCartDamageClass) << line;
    EXPECT_GT(pending, 2.5f) << "knocked by a player's vehicle of its own class: " << line;
    EXPECT_LE(pending, 3.0f) << line;
    EXPECT_EQ(after, before - 1) << "one hit point for the wall: " << line;
    EXPECT_EQ(knocks, 1) << line;
    EXPECT_GT(at[2], sample::kYardParkedCart[2] - 1.0f) << "at the wall: " << line;
    EXPECT_GT(at[1], 0.0f) << "still on the floor: " << line;
    EXPECT_EQ(drivenAfter, drivenBefore) << "the player's cart takes no damage: " << line;
}

// The switch button again: the walker gets out and hops off onto its own
// feet by the cart, the player's slot and pad its own again and the cart
// no longer driven by the player.
TEST(SamplePlay, TheWalkerGetsOutOfTheCartAndThePadIsItsAgain)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    float x = 0, y = 0, z = 0, from = -1;
    char slot[16] = {};
    ASSERT_EQ(std::sscanf(run.Saw("cart leave").c_str(), "walker %f %f %f from cart %f slot %15s", &x, &y, &z, &from, slot), 5)
        << run.output;
    EXPECT_STREQ(slot, "walker");
    EXPECT_GE(from, 0.0f);
    EXPECT_LT(from, 2.0f) << "by the cart it left";
}

// While the player drives, the game camera follows along the yard's camera
// track: its eye stays within reach of the cart all the way to the wall and
// ends far from where it started, its target by the cart.
TEST(SamplePlay, TheGameCameraFollowsTheDrivenCartAlongTheYardsTrack)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    float from[3] = {}, to[3] = {}, target[3] = {}, farthestEye = 0, farthestTarget = 0;
    int mode = -1;
    ASSERT_EQ(std::sscanf(run.Saw("cart camera").c_str(),
                          "eye from %f %f %f to %f %f %f target %f %f %f farthest eye %f target %f mode %d", &from[0],
                          &from[1], &from[2], &to[0], &to[1], &to[2], &target[0], &target[1], &target[2], &farthestEye,
                          &farthestTarget, &mode),
              12)
        << run.output;
    EXPECT_EQ(mode, 1) << "the track (sock) camera";
    EXPECT_GT(to[2] - from[2], 10.0f) << "the eye went along with the cart";
    EXPECT_LT(farthestEye, 16.0f) << "never left behind";
    EXPECT_LT(farthestTarget, 8.0f);
    EXPECT_GT(to[1], 1.0f) << "above the floor";
}

namespace {

// The cart as a frame read back shows it: the pixel its middle projects to,
// the red about it (count and mean place) and where the cart was.
struct CartPicture {
    unsigned x = 0, y = 0, width = 0, height = 0;
    int red = -1;
    float about[2] = {}, at[3] = {};
};
bool Read(const std::string& text, CartPicture* p)
{
    return std::sscanf(text.c_str(), "at %u %u red %d about %f %f of %u %u cart %f %f %f", &p->x, &p->y, &p->red,
                       &p->about[0], &p->about[1], &p->width, &p->height, &p->at[0], &p->at[1], &p->at[2]) == 10;
}

} // namespace

// In the frames read back while driving and at the wall, the red cart is
// drawn where its body is: its red lies about the pixel the body's middle
// projects to. Between the two the cart went some twenty metres down the
// yard, and the following camera kept it in the picture. (Drawn farther off
// than a few metres, the cart was once covered by the floor and the wall.)
TEST(SamplePlay, TheDrivenCartIsDrawnWhereItIsAsTheCameraFollowsIt)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string lines[2] = {run.Saw("cart driving picture"), run.Saw("cart wall picture")};
    CartPicture driving, wall;
    ASSERT_TRUE(Read(lines[0], &driving)) << run.output;
    ASSERT_TRUE(Read(lines[1], &wall)) << run.output;
    for (const CartPicture* p : {&driving, &wall}) {
        const std::string& line = lines[p == &wall];
        EXPECT_GT(p->red, 1000) << "the cart's red about its middle: " << line;
        const float reach = 0.05f * float(p->width);
        EXPECT_NEAR(p->about[0], float(p->x), reach) << line;
        EXPECT_NEAR(p->about[1], float(p->y), reach) << line;
    }
    EXPECT_GT(wall.at[2] - driving.at[2], 15.0f) << "driven down the yard between the frames";
}

// The yard's camera has two zones, the far one framing the cart from
// higher up. As the cart is driven from the near zone into the far one the
// camera's eye enters the far zone's sock, which starts a blend, and the
// eye climbs to the far zone's height over many frames, never by more than
// a fifth of the climb from one frame to the next.
TEST(SamplePlay, TheYardsCameraBlendsUpIntoItsFarZoneAsTheCartDrivesIntoIt)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int from = -2, to = -2;
    unsigned frames = 0;
    float blend = 0, eyeFrom = 0, eyeTo = 0, mostStep = 0;
    const std::string line = run.Saw("cart camera zones");
    ASSERT_EQ(std::sscanf(line.c_str(), "from %d to %d blend %f eye height %f to %f over %u frames most step %f", &from,
                          &to, &blend, &eyeFrom, &eyeTo, &frames, &mostStep),
              7)
        << run.output;
    EXPECT_EQ(from, 0) << line;
    EXPECT_EQ(to, 1) << line;
    EXPECT_GT(blend, 0.0f) << "entering the far zone starts a blend: " << line;
    const float climb = eyeTo - eyeFrom;
    const float between = sample::kYardSocks[1].height - sample::kYardSocks[0].height;
    EXPECT_GT(climb, 0.75f * between) << "most of the way between the zones' heights: " << line;
    EXPECT_LT(climb, 1.1f * between) << line;
    EXPECT_GT(frames, 10u) << line;
    EXPECT_LT(mostStep, 0.2f * climb) << line;
}
