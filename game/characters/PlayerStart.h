#pragma once

// Where the players start a level or area, and which door they came through.

#include <cstdint>

struct WorldInfo;
struct RySpline;

constexpr int32_t kDoorNameSize = 64;

// The game's door destination record: the arrival door and a second name.
struct DoorArrival {
    char arrivalName[kDoorNameSize] = {};
    char secondName[kDoorNameSize] = {};
};
extern DoorArrival gDoorArrival;

// A recorded arrival: its start entries (count bounded by the entries held).
struct ArrivalStart {
    float position[3] = {};
    uint32_t yaw = 0; // low 16 bits used
};
struct ArrivalRecord {
    char name[kDoorNameSize] = {};
    int8_t startCount = 0;
    const ArrivalStart* starts = nullptr;
    int32_t startsHeld = 0;
};

// What the level, the area and the door code tell the start-point choice.
struct PlayerStartSources {
    const ArrivalRecord* arrival = nullptr; // null: not entered through a recorded door
    int32_t demoLevel = 0;
    int32_t copyArrivalName = 0;            // the level copies the arrival's name
    const RySpline* const* paths = nullptr; // the world's paths
    int32_t pathCount = 0;
    int32_t startPath = -1;                 // -1 none
    int32_t doorStartLevel = 0;
    int32_t storyDoor = 0;
    const char* pendingDoorName = nullptr;
    int32_t pendingLevelDoor = -1;
    int32_t builderLevel = 0;
    const float* builderStart = nullptr;    // the world's builder block start, null none
};
extern PlayerStartSources gPlayerStartSources;

// Also known as Players_PlaceAtLevelStart.
void Players_SetStartPoints(WorldInfo* world, const float* a, const float* b, const uint16_t* yawA,
                            const uint16_t* yawB, int32_t noBuilderStart);
void Players_PlaceAtLevelStart(WorldInfo* world, const float* a, const float* b, const uint16_t* yawA,
                               const uint16_t* yawB, int32_t noBuilderStart);
// The 16-bit angle from one point towards another in the ground plane.
uint16_t Players_YawTowards(const float* from, const float* to);
