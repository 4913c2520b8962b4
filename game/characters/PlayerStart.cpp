/*
 * Chooses where each player stands and faces when a level or area starts. Later sources overwrite
 * earlier ones: zero points, then a recorded arrival or a path, then the doors, then positions
 * from the caller or the builder start. The location lookup comes last because it needs the final
 * positions.
 */
#include "game/characters/PlayerStart.h"

#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/ryspline.h"
#include "ry2api/rycore/rystring.h"
#include "game/gizmos/GizmoDoorGame.h"

#include <cmath>
#include <cstring>

DoorArrival gDoorArrival;
PlayerStartSources gPlayerStartSources;

namespace {

void SetName(char* out, const char* name) { RyStrNCpy(out, name ? name : "", kDoorNameSize); }

void Set(int32_t i, const float* position, uint16_t yaw)
{
    gPlayerStartPoints[i].position = position;
    gPlayerStartPoints[i].yaw = yaw;
}

// Players share the entries in turn: with three starts, player 3 gets entry 0 again. An arrival
// without entries leaves the points as they were.
void FromArrival(const ArrivalRecord& r)
{
    // The smaller count wins, so a record that claims 4 starts but holds 2 is read as 2.
    const int32_t count = r.startCount < r.startsHeld ? r.startCount : r.startsHeld;
    if (count <= 0 || !r.starts)
        return;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const ArrivalStart& e = r.starts[i % count];
        Set(i, e.position, static_cast<uint16_t>(e.yaw & 0xFFFFu));
    }
}

// Path points work in pairs, the first a position and the second the point to face.
void FromPath(const RySpline* path, int32_t demo)
{
    const int32_t count = path->points ? path->pointCount : 0;
    if (count < 2)
        return; // pair 0 needs two points
    int32_t k = 0;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        const float* p = RySplineGetPoint(path, 2 * k);
        Set(i, p, Players_YawTowards(p, RySplineGetPoint(path, 2 * k + 1)));
        // Moves on while the next pair fits, else returns to pair 0. With 7 points the pairs are
        // 0, 1, 2, then 0 again, and the last point is unused.
        k = (2 * (k + 1) + 2 <= count) ? k + 1 : 0;
    }
    if (demo && count > 3) {
        const uint32_t groups = static_cast<uint32_t>(count / 4);
        // Picks a group of four points. With 8 points there are 2 groups and the divisor is 32768,
        // so a random value up to 65535 gives 0 or 1. Group 1 puts player 0 at point 4 and player
        // 1 at point 6.
        const uint32_t g = Game_Random() / (65535u / groups + 1u);
        for (int32_t i = 0; i < 2; ++i) {
            const float* p = RySplineGetPoint(path, static_cast<int32_t>(4 * g) + 2 * i);
            Set(i, p, Players_YawTowards(p, RySplineGetPoint(path, static_cast<int32_t>(4 * g) + 2 * i + 1)));
        }
    }
}

} // namespace

uint16_t Players_YawTowards(const float* from, const float* to)
{
    const float dx = to[0] - from[0], dz = to[2] - from[2];
    // Points straight ahead or coinciding give 0, and straight behind gives half a turn.
    if (dx == 0.0f)
        return dz >= 0.0f ? 0 : 32768;
    // The signed step lets a negative angle wrap: a quarter turn to the left, about -16384,
    // becomes about 49152.
    return static_cast<uint16_t>(static_cast<int32_t>(std::atan2(dx, dz) * kAngleUnitsPerRadian));
}

void Players_SetStartPoints(WorldInfo* world, const float* a, const float* b, const uint16_t* yawA,
                            const uint16_t* yawB, int32_t noBuilderStart)
{
    (void)world;
    (void)noBuilderStart;
    const PlayerStartSources& src = gPlayerStartSources;
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        Set(i, kPlayerStartZero, 0);

    // An arrival rules out the path even when it holds no starts; a demo level skips the arrival.
    if (src.arrival && !src.demoLevel) {
        if (src.copyArrivalName)
            SetName(gDoorArrival.secondName, src.arrival->name);
        FromArrival(*src.arrival);
    } else if (src.startPath >= 0 && src.startPath < src.pathCount && src.paths && src.paths[src.startPath]) {
        FromPath(src.paths[src.startPath], src.demoLevel);
    }

    if (!src.doorStartLevel || src.storyDoor) {
        // A story door names no arrival of its own: the pending door does.
        if (src.pendingDoorName && src.pendingDoorName[0]) {
            SetName(gDoorArrival.arrivalName, src.pendingDoorName);
            SetName(gDoorArrival.secondName, src.pendingDoorName);
        } else if (src.arrival) {
            SetName(gDoorArrival.arrivalName, src.arrival->name);
        }
    }
    // Runs once the names are settled, and before the caller's positions, which take precedence.
    Doors_PlaceArrivals();

    if (a) {
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            // Even players take a and odd ones b; without b everyone takes a. A null yaw keeps the
            // angle set earlier.
            const bool takesA = !b || (i & 1) == 0;
            gPlayerStartPoints[i].position = takesA ? a : b;
            const uint16_t* yaw = takesA ? yawA : yawB;
            if (yaw)
                gPlayerStartPoints[i].yaw = *yaw;
        }
    } else if (src.builderLevel && src.builderStart) {
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            Set(i, src.builderStart, 32768);
    }

    for (PlayerStartPoint& s : gPlayerStartPoints) {
        PlayerLocation location;
        if (gLocationQuery) {
            gLocationQuery(s.position, &location);
            static_assert(sizeof location.bytes == sizeof s.location);
            std::memcpy(s.location, location.bytes, sizeof s.location);
        }
    }
    // The pending door is used up here, so it does not apply to a later start.
    if (src.doorStartLevel)
        gPlayerStartSources.pendingLevelDoor = -1;
}

void Players_PlaceAtLevelStart(WorldInfo* world, const float* a, const float* b, const uint16_t* yawA,
                               const uint16_t* yawB, int32_t noBuilderStart)
{
    Players_SetStartPoints(world, a, b, yawA, yawB, noBuilderStart);
}
