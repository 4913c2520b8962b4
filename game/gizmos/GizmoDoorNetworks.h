#pragma once

// Door networks: named groups of doors, possibly in different levels, read
// once from the game's network file; a player at a network door picks its
// destination among the network's doors instead of walking into a fixed one.

#include <cstdint>
#include <vector>

class GizmoDoor;

struct DoorNetworkEntry {
    int32_t levelIndex = -1;
    char doorName[32] = {};
};

struct DoorNetwork {
    char name[64] = {};
    std::vector<DoorNetworkEntry> doors; // in file order
    uint16_t mode = 0; // 1 for a "dovan_hub" network
};

// The game's door travel record, written when a door is used and read by the next level's start; its
// networks live from the permanent-data load to the program's end.
struct DoorSystem {
    void* spline = nullptr;
    uint32_t valid = 0;
    float point0[3] = {};
    float point1[3] = {};
    uint32_t travelWord = 0;
    uint32_t travelWordCopy = 0;
    float blendTime = 0.0f;
    uint32_t cameraBlend = 0;
    char arrivalDoorName[64] = {};
    char usedDoorName[64] = {};
    char splineName[32] = {};
    int32_t doorValue = -1;
    GizmoDoor* usedDoor = nullptr;
    uint32_t sameArea = 0;
    std::vector<DoorNetwork*> networks; // in file order
    uint32_t menuFlag = 0;
    char arrivalCutsceneName[32] = {};
    uint16_t travellerTypeIds[2] = {};
    uint8_t travellerSlots[2] = {};
    float approachCorners[4][3] = {};
    // The level name the leave question gives the travel (the level being left).
    char levelName[64] = {};
};
extern DoorSystem theDoorSystem;

// Reads the network file ("levels\door_networks.txt"); a missing file reads nothing.
void DoorSystem_InitializePerm(DoorSystem* system, const char* path);
void DoorSystem_FreeNetworks(DoorSystem* system);
// The first network (file order) with an entry of that level index and door name (any case); null when none.
DoorNetwork* DoorSystem_FindNetwork(const DoorSystem* system, int32_t levelIndex, const char* doorName);

// The approach point in front of a network door, on the ground; the four corners of its area and
// its side and forward vectors when asked. False for a door without a network.
bool GizmoDoor_GetApproach(float* point, const GizmoDoor* door, float (*corners)[3], float* side, float* forward);
