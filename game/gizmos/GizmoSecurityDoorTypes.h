#pragma once

// Security door types: the shared looks, sounds, animations and behaviour
// flags of security doors, read once from the game's type file into a table
// of at most 16 records; doors refer to their type by index.

#include <cstdint>

struct SecurityDoorType {
    char name[32];
    int16_t frame;
    int16_t leftHatch;
    int16_t rightHatch;
    int16_t leftDoor;
    int16_t rightDoor;
    float hatchOffset[3];
    float doorOffset[3];
    float guardOffset[3];
    char bullet[32];
    uint32_t flags;
    char openSoundName[32];
    char closeSoundName[32];
    float standDistance;
    int16_t entryAnimation;
    int16_t failureAnimation;
    int16_t mobj;
    int16_t floorMarker;
    float miscOffset[3];
    int16_t hintId;
    float hatchLength;
    float hatchRate;
    float doorLength;
    float doorRate;
    int16_t openSound;
    int16_t closeSound;
};

constexpr int32_t kSecurityDoorMaxTypes = 16;

// Flag words of the "flags" keyword.
constexpr uint32_t kSecurityAlwaysDrawCharacter = 0x1;
constexpr uint32_t kSecurityRedbrick = 0x2;
constexpr uint32_t kSecurityNoGuard = 0x4;
constexpr uint32_t kSecurityCheckAccess = 0x8;
constexpr uint32_t kSecurityKnockFirst = 0x10;
constexpr uint32_t kSecurityUsePlayerItem = 0x20;
constexpr uint32_t kSecurityAddOutPhase = 0x40;
constexpr uint32_t kSecurityFadeAtEnd = 0x80;
constexpr uint32_t kSecurityStickOnFail = 0x100;
constexpr uint32_t kSecurityDontCloseHatch = 0x200;
constexpr uint32_t kSecurityTurn180 = 0x400;
constexpr uint32_t kSecurityKillGuardAtEnd = 0x800;

struct SecurityDoorTypeTable {
    SecurityDoorType* records = nullptr;
    int32_t count = 0;
};
extern SecurityDoorTypeTable securityDoorTypes;
extern int32_t redbrickTypeIndex;

// A loaded thing's animation length, and its link's rate (false without a link).
bool SecurityDoorTypes_ThingLoaded(int32_t thing);
float SecurityDoorTypes_ThingLength(int32_t thing);
bool SecurityDoorTypes_ThingRate(int32_t thing, float* rate);

// Reads "Stuff\" + name into the permanent region; a missing file leaves an empty table.
void SecurityDoorSys_Init(const char* fileName, uint8_t** cursor, uint8_t* const* end);
// The first record of that name (any case); 0 for none or without a table.
int32_t SecurityDoorType_FindByName(const char* name);
// The animation lengths and rates and the sound indexes of every type, from the level's models.
void SecurityDoorTypes_UpdateLevelValues();
