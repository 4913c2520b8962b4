#pragma once

// The eight player slots and what goes with them: the player table, colours,
// start points, the two focus pointers, the split-screen adaptors and the
// small player queries.

#include "gameapi/splitview/VirtualSplitScreenCharacter.h"

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kMaxPlayers = 8;
constexpr uint32_t kCharacterPlayerControlled = 0x200;

// Slot i holds player i's character, null for none.
extern CharacterInstance* PlayerSlots[kMaxPlayers];
// The number of players the game runs with (the configuration's count).
extern int32_t gPlayerCount;

struct PlayerInfo {
    int32_t currentType = -1;
    int32_t rememberedA = -1;
    int32_t rememberedB = -1;
    uint32_t colour = 0;
    float idleTime = 0.0f;
};

struct PlayerTable {
    int32_t count = 0;
    PlayerInfo* records = nullptr;
};
extern PlayerTable gPlayerTable;

extern uint32_t PlayerColours[kMaxPlayers];

struct PlayerStartPoint {
    const float* position = nullptr;
    uint32_t location[2] = {};
    uint16_t yaw = 0;
};
extern PlayerStartPoint gPlayerStartPoints[kMaxPlayers];
extern const float kPlayerStartZero[3];

struct PlayerHudEffect {
    float position[3] = {};
    uint32_t words[2] = {};
    int32_t index = -1;
};
extern PlayerHudEffect gPlayerHudEffects[kMaxPlayers];

extern CharacterInstance* PlayerFocus1;
extern CharacterInstance* PlayerFocus2;

// Answers the framework's split-screen questions through a player slot.
class SplitScreenCharacterAdaptor final : public VirtualSplitScreenCharacter {
public:
    int32_t HasCharacter() override;
    int32_t IsActive() override;
    const float* GetFocusPoint() override;
    int32_t InFlaggedZone() override;
    int32_t GetZone() override;
    int32_t GetPlayerIndex() override;

    uint32_t one = 1;
    CharacterInstance** slot = nullptr;
};
extern SplitScreenCharacterAdaptor* gSplitScreenAdaptors[kMaxPlayers];
// The camera zone records' flag words (bit 3 flagged); null without a world.
extern const uint16_t* (*gCameraZoneFlags)(int32_t zone);
// Whether a player's character stands in a flagged camera zone; others never do.
bool Character_InFlaggedZone(const CharacterInstance* character);
// The eye of the camera the character is shown through: its player's, else the first; false without one.
bool Character_CameraEye(const CharacterInstance* character, float out[3]);

// The location record the framework's location query fills.
struct PlayerLocation {
    int8_t bytes[8] = {};
};
extern void (*gLocationQuery)(const float* point, PlayerLocation* out);

SplitScreenCharacterAdaptor* Players_InitSlots(PlayerTable* table);
// Frees the table's records and the adaptors (program exit).
void Players_FreeSlots(PlayerTable* table);
// Binds adaptor i to slot i.
void Players_BindAdaptors();
PlayerInfo* PlayerInfo_At(PlayerTable* table, int32_t i);
void* Player_GetSlotBlock(int32_t i);
// Also known as Players_UpdateMainCharacters.
void Players_UpdateFocus();
void Players_UpdateMainCharacters();
int32_t Players_CountFlag200();
int32_t Players_TwoActive();
int32_t Players_NoneActive(const PlayerTable* table);
// Also known as Players_GetFirstCharacter.
CharacterInstance* Players_FirstActive(const PlayerTable* table);
CharacterInstance* Players_GetFirstCharacter(const PlayerTable* table);
int32_t Players_AllIdleFor(const PlayerTable* table, float seconds);
// Also known as Player_FindNearPoint.
CharacterInstance* Players_FindNear(const float* point, float distSqr, float* outDistSqr);
CharacterInstance* Player_FindNearPoint(const float* point, float distSqr, float* outDistSqr);
int32_t Players_GetCentre(float* out, PlayerLocation* location);
const float* Player_GetStartPoint(const CharacterInstance* character);
const float* Players_NextStartPoint();
void Players_ResetStartCursor();
// Also known as PlayerTable_HasType.
int32_t Players_UsesType(const PlayerTable* table, int32_t typeId, int32_t which);
int32_t PlayerTable_HasType(const PlayerTable* table, int32_t typeId, int32_t which);
CharacterInstance* Players_PickRandom();
// The mean throttle of the player-controlled characters in use, at least 0.25;
// 0 outside the special control mode.
float Players_AverageThrottle();
void Players_ResetCoins();
void Character_SetPlayerFlag(CharacterInstance* character, int32_t on);
int32_t CharType_CanTarget(int32_t typeId);
extern int16_t gTargetingAnimation;
void Players_SetTypes(PlayerTable* table, const int16_t* ids);
void Players_SelectStoredTypes(PlayerTable* table);
// The level whose players use their remembered type B ("" none).
extern const char* gStoredTypeBLevel;
void Players_RecordTypes(PlayerTable* table, int32_t force, const int16_t* ids);
void Players_RecordTypesForHud(PlayerTable* table, int32_t force, const int16_t* ids);
void Players_RecordCurrentTypes(PlayerTable* table, int32_t force);
// Words that stop type recording: the vehicle-area flag and the game's mode word.
extern int32_t gVehicleAreaFlag;
extern int32_t gBonusAreaFlag;
extern int32_t gTypeRecordSuspended;
