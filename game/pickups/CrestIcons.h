#pragma once

// The collected crests: where a collected crest's icon flies to on screen,
// the pickup kinds that may appear, the token collect rule and the crest
// counter of the status panel.

#include <cstdint>

struct WorldInfo;

// The level status the collect rules write: crests A-D found in this level
// (bits 1-4) and the characters collected in it.
struct LevelStatus {
    uint32_t flags = 0;
    int16_t characters[16] = {};
    uint8_t count = 0;
};
extern LevelStatus gLevelStatus;

// Crest k's icon is the scene object of its pickup kind's row (kinds 12-15);
// its empty slot is the object after it.
constexpr int32_t kCrestEmblemObject = 353;
int32_t Crest_IconObject(int32_t k);
// Crest k (0-3) of the area is owned: its area's save entry or the level
// status records it.
bool Crest_IsOwned(int32_t area, int32_t k);
struct CrestServices {
    float hudTextScale = 1.0f;
    uint8_t debugTotals = 0; // the engine's debug switch: the overview's total is 24
    float spinSpeed = 0.0f;
    float clock = 0.0f; // the second game clock, for the empty slots' pulse
    // The token rule: the bonus boss level (a level-table slot), the pending
    // token (-1 none, 0 recorded in the level) and the pending status page.
    // Unlocked characters are the save data's bit set, one bit per id.
    int32_t bonusBossLevel = -1;
    int32_t pendingToken = -1;
    int32_t pendingStatusPage = -1;
    // The flying icons: the camera's yaw, the HUD panels' show and hold times
    // and the zorezir counter.
    uint16_t cameraYaw = 0;
    uint16_t lastZorezirYaw = 0;
    int32_t lastCrestKind = -1;
    float collectablesShow = 0.0f;
    float panelShow = 0.0f;
    float panelHold = 0.0f;
    float zorezirShow = 0.0f;
    float zorezirCounter[3] = {};
    float zorezirScale = 1.0f;
    float zorezirHeightOffset = 0.0f;
    int32_t overheadHudObject = -1; // the second bound HUD object under an overhead icon
    // The level area is loaded (crest arrivals mark the level status).
    uint8_t levelLoaded = 0;
};
extern CrestServices gCrests;

// What the pickup module hands the collect callbacks of a collected pickup.
struct CollectedPickup {
    float position[3] = {};
    const char* name = nullptr;
    uint16_t yaw = 0;
    uint16_t spin = 0;
    int32_t character = -1; // the token's character id
    int32_t kind = -1;
};

// The flying icons (world-text items): flags of crest and token icons, of the zorezir
// icons' second flight, of overhead icons and of the token's floating icon.
constexpr uint32_t kCrestIconFlags = 0x2112D;
constexpr uint32_t kZorezirIconFlags = 0x2112C;
constexpr uint32_t kOverheadIconFlags = 0x21081;
constexpr uint32_t kTokenFloatFlags = 0x2401000;
constexpr uint8_t kIconTypeCrest = 6;
constexpr uint8_t kIconTypeToken = 11;
struct WorldTextEntry;
void CrestPickup_OnCollect(void* manager, const CollectedPickup* pickup, int32_t kind, int32_t, int32_t);
WorldTextEntry* Crest_SpawnFlyingIcon(const float position[3], const char* name, int32_t kind, uint16_t yaw,
                                      uint16_t spin);
void FlyingIcon_Spin(WorldTextEntry* item);
void Crest_DrawFlyingIcon(void* unused, WorldTextEntry* item, const float* position, float scale);
void Crest_OnIconArrived(WorldTextEntry* item);
void Zorezir_OnIconArrived(WorldTextEntry* item);
void TokenPickup_OnCollect(WorldInfo* world, const CollectedPickup* pickup, int32_t kind);
void Token_OnIconArrived(WorldTextEntry* item);
void OverheadIcon_Draw(void* unused, WorldTextEntry* item, const float* position, float scale);

constexpr uint32_t kAreaTrueHero = 1u << 31;
constexpr uint32_t kAreaNotCounted = 0x2166;

// The screen slot (x, y, depth) of a crest kind 12-15; false for other kinds.
bool Crest_ScreenTarget(int32_t kind, float out[3]);
// Kinds 17 and 18 only while the area history has no current entry.
int32_t Pickup_KindAllowed(void* unused, int32_t kind);
// A collected character token: recorded in the level in a "truehero" area
// (or the bonus boss level), else unlocked at once and shown on the status page.
// 1 when recorded in the level.
int32_t TokenPickup_Collect(WorldInfo* world, int32_t character);
// What the status panel's crest counter shows for one area, or the overview
// (area -1): its icons and, on the overview, its text. False when slid out.
struct CrestCounterIcon {
    int32_t object;
    float x, y, scale;
};
struct CrestCounterView {
    CrestCounterIcon icons[5] = {};
    int32_t iconCount = 0;
    char text[32] = {};
    float x = 0.0f, y = 0.0f, textScale = 0.0f;
};
bool Crest_CounterView(WorldInfo* world, int32_t areaIndex, float slide, float scale, CrestCounterView* out);
void Crest_DrawCounter(WorldInfo* world, int32_t areaIndex, float slide, float scale);

// A collected character's icon: its icon name's special in the character's loaded icon scene
// (null: none found).
const void* CharacterIcon_Special(int32_t character);
constexpr int32_t kPickupDrawEvent = 17;
// On draw event 17 a pickup with a character draws that character's icon at a third of the
// matrix's scale (0.34), 0.01 nearer.
void Pickup_DrawCharacterIcon(void* pickup, int32_t event, const float* matrix, float alpha);
