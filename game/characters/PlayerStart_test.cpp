/*
 * Checks how the eight start points are filled from an arrival record, a start path, the caller's
 * own positions, or nothing. Each test sets up gPlayerStartSources or the call's arguments, runs
 * Players_SetStartPoints, then reads gPlayerStartPoints or gDoorArrival. Start points hold
 * pointers to the source's floats, so checks against a source array or kPlayerStartZero compare
 * addresses, not coordinates.
 */
#include "game/characters/CharacterMakeTestSupport_test.h"

#include "ry2api/rycore/ryspline.h"

#include <cstring>
#include <string>

using namespace chartest;

namespace {

class PlayerStartTest : public CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        // The sources point at locals of the test that set them, so they must be cleared before
        // another test runs.
        gPlayerStartSources = PlayerStartSources{};
        gDoorArrival = DoorArrival{};
        gLocationQuery = nullptr;
    }
};

TEST_F(PlayerStartTest, ArrivalEntriesRepeatOverTheEightPoints)
{
    ArrivalStart starts[3];
    for (int32_t i = 0; i < 3; ++i) {
        starts[i].position[0] = static_cast<float>(i);
        starts[i].yaw = 0x10000u + 100u * static_cast<uint32_t>(i); // only the low 16 bits count
    }
    ArrivalRecord arrival;
    arrival.startCount = 3;
    arrival.starts = starts;
    arrival.startsHeld = 3;
    gPlayerStartSources.arrival = &arrival;
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    // Slot i takes entry i % 3, so slots 6 and 7 land on entries 0 and 1.
    const int32_t expect[8] = {0, 1, 2, 0, 1, 2, 0, 1};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(gPlayerStartPoints[i].position, starts[expect[i]].position) << i;
        EXPECT_EQ(gPlayerStartPoints[i].yaw, 100 * expect[i]);
    }
}

// The count is signed: zero and negative values both leave every slot on kPlayerStartZero.
TEST_F(PlayerStartTest, BadStartCountsFillNothing)
{
    ArrivalStart starts[2];
    ArrivalRecord arrival;
    arrival.starts = starts;
    arrival.startsHeld = 2;
    gPlayerStartSources.arrival = &arrival;
    for (int8_t count : {int8_t{0}, int8_t{-3}}) {
        arrival.startCount = count;
        Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
        for (const PlayerStartPoint& s : gPlayerStartPoints)
            EXPECT_EQ(s.position, kPlayerStartZero);
    }
    // A count above the entries held uses only those held.
    arrival.startCount = 100;
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    // With two entries held, slot 2 wraps to entry 0, which shows that the claimed 100 was cut to
    // 2.
    EXPECT_EQ(gPlayerStartPoints[2].position, starts[0].position);
}

// Consecutive points form pairs: the first is the position and the second gives the facing. Six
// points make three pairs, so pair p starts at float 6 * p and the slots repeat over the three.
TEST_F(PlayerStartTest, StartPathPairsAndShortPaths)
{
    float points[18];
    for (int32_t i = 0; i < 6; ++i) {
        points[3 * i] = static_cast<float>(i);
        points[3 * i + 1] = 0.0f;
        points[3 * i + 2] = (i & 1) ? 1.0f : 0.0f; // each pair faces +z
    }
    RySpline path{"start", points, 6};
    const RySpline* paths[] = {&path};
    gPlayerStartSources.paths = paths;
    gPlayerStartSources.pathCount = 1;
    gPlayerStartSources.startPath = 0;
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    const int32_t pairs[8] = {0, 1, 2, 0, 1, 2, 0, 1};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(gPlayerStartPoints[i].position, &points[6 * pairs[i]]) << i;
        // From (0,0,0) to (1,0,1) is 45 degrees; with 65536 units to the turn that is 8192, give
        // or take one for rounding.
        EXPECT_NEAR(gPlayerStartPoints[i].yaw, 8192, 1); // each pair turns an eighth towards +x
    }
    // Two equal points have no direction, and the yaw is then 0.
    EXPECT_EQ(Players_YawTowards(points, points), 0);
    const float back[3] = {0, 0, -1};
    EXPECT_EQ(Players_YawTowards(points, back), 32768);

    // One point is not a full pair, so the path gives no start at all. The change is seen because
    // paths holds a pointer to this object.
    path.pointCount = 1;
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    for (const PlayerStartPoint& s : gPlayerStartPoints)
        EXPECT_EQ(s.position, kPlayerStartZero);
    gPlayerStartSources.startPath = 5; // not a path of the world
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(gPlayerStartPoints[0].position, kPlayerStartZero);
}

TEST_F(PlayerStartTest, CallerPositionsAndYaws)
{
    const float a[3] = {1, 2, 3}, b[3] = {4, 5, 6};
    const uint16_t yawA = 100, yawB = 200;
    // Without a second position or yaw, the first of each serves all eight slots.
    Players_SetStartPoints(nullptr, a, nullptr, &yawA, nullptr, 0);
    for (const PlayerStartPoint& s : gPlayerStartPoints) {
        EXPECT_EQ(s.position, a);
        EXPECT_EQ(s.yaw, 100);
    }
    // Two positions alternate, even slots on a and odd on b. The missing first yaw gives 0, not
    // the 100 left by the call before.
    Players_PlaceAtLevelStart(nullptr, a, b, nullptr, &yawB, 0);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(gPlayerStartPoints[i].position, (i & 1) ? b : a);
        EXPECT_EQ(gPlayerStartPoints[i].yaw, (i & 1) ? 200 : 0);
    }
}

TEST_F(PlayerStartTest, NothingToStartFromIsTheOriginFacingZero)
{
    // A stale yaw shows that the fallback resets the facing too, not just the position.
    gPlayerStartPoints[3].yaw = 999;
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    for (const PlayerStartPoint& s : gPlayerStartPoints) {
        // ASSERT stops the test here, before the lines below would read through a null pointer.
        ASSERT_NE(s.position, nullptr);
        EXPECT_EQ(s.position[0], 0.0f);
        EXPECT_EQ(s.position[1], 0.0f);
        EXPECT_EQ(s.position[2], 0.0f);
        EXPECT_EQ(s.yaw, 0);
    }
}

TEST_F(PlayerStartTest, LongDoorNamesAreCutAndTerminated)
{
    const std::string longName(70, 'd');
    ArrivalRecord arrival;
    std::memset(arrival.name, 'a', sizeof arrival.name - 1);
    arrival.name[sizeof arrival.name - 1] = 0;
    gPlayerStartSources.arrival = &arrival;
    gPlayerStartSources.copyArrivalName = 1;
    gPlayerStartSources.pendingDoorName = longName.c_str();
    // Filling with a non-zero byte means the strlen checks pass only if the copy writes its own
    // terminator after 63 characters.
    std::memset(static_cast<void*>(&gDoorArrival), 'x', sizeof gDoorArrival); // no terminator anywhere
    Players_SetStartPoints(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(std::strlen(gDoorArrival.arrivalName), 63u);
    EXPECT_EQ(std::string(gDoorArrival.arrivalName), longName.substr(0, 63));
    EXPECT_EQ(std::strlen(gDoorArrival.secondName), 63u);
}

} // namespace
