#pragma once

// Doravavu model kits: the scenes of the kits a level uses, their parts named
// by axis and number so that a kit draws assembled or exploded, the pop-up
// when a kit piece is picked up and the kit counter of the HUD and builder.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct CharacterInstance;
class GizmoPickup;
struct RyGScene;
struct WorldInfo;
struct WorldTextEntry;
struct WorldTextObject;

constexpr int32_t kZorezirAxes = 6;
constexpr int32_t kZorezirPartsPerAxis = 10;
// Kits past this many of a level load into the secondary arena.
constexpr int32_t kZorezirBumpKits = 18;
extern const char* const kZorezirAxisNames[kZorezirAxes];

struct ZorezirPart {
    RyHSpecial handle = {};
    float rest[16] = {};
    uint8_t axis = 0;
    uint8_t order = 0; // among the parts of its axis
};

struct ZorezirModel {
    RyGScene* scene = nullptr;
    ZorezirPart* parts = nullptr; // null when the kit has no parts
    uint8_t count = 0;
    int8_t state = 0;             // -1: loaded without parts
    int16_t characterId = -1;
    RyHSpecial shadow = {};
};

// One kit of a level: its character-list row and name.
struct LevelKit {
    int16_t characterId = -1;
    const char* name = nullptr;
    bool noSceneWhenPlayable = false; // "zorezir_noscenewhenplayable"
};

struct ZorezirArena {
    uint8_t* cursor = nullptr;
    uint8_t* end = nullptr;
};

struct ZorezirState {
    ZorezirModel** models = nullptr; // one per character-list row
    int32_t modelCount = 0;
    ZorezirArena secondary;          // the permanent secondary scene arena
    uint8_t* savedSecondary = nullptr;
    RyGScene* extraScene = nullptr;  // the level container's extra scene
    int32_t collected = 0;
    int32_t popUpsFinished = 0;
    void (*finishHook)(WorldTextEntry* record) = nullptr;
    float popUpTimeFactor = 1.0f;
    int32_t iconSlot = 204;          // -1: the builder's counter
};
extern ZorezirState gZorezir;

void Doravavu_LoadLevelModels(const LevelKit* kits, int32_t kitCount, int32_t rows, uint8_t** cursor, uint8_t* end);
void Zorezir_FindParts(ZorezirModel* model, const char* name, int32_t perAxis, uint8_t** cursor, uint8_t* end);
void Zorezir_LoadModel(ZorezirModel* model, int32_t characterId, const char* name, uint8_t** cursor, uint8_t* end);
void Doravavu_ReleaseLevelModels();
// The kit of a character-list row, null none.
ZorezirModel* Zorezir_Model(int32_t characterId);
void Zorezir_Draw(int32_t characterId, const float* matrix, int32_t mirrorAxis, float coordinate, float alternative);
// The counter's text for n of total, into out.
void Zorezir_CounterText(int32_t n, int32_t total, char* out, int32_t size);
void Zorezir_DrawCounter(float slide, int32_t n, int32_t total);
// The world-text kind of the kit pop-ups.
constexpr uint8_t kZorezirPopUpKind = 6;
constexpr uint32_t kZorezirPopUpFlags = 0x42112D;
// A piece picked up at the position: the effect, the sound, the flying icon
// (when a kit is current) and the count. The pop-up record, or null.
WorldTextEntry* Zorezir_ShowCollected(const float* position, const char* kitName, uint16_t yaw);
void Zorezir_PopUpFinished(WorldTextEntry* record);
void Zorezir_SpinPopUp(WorldTextEntry* record);
void Zorezir_DrawPopUpIcon(void* viewData, WorldTextEntry* record, const float* position, float size);
// Every visible kit pop-up spins afresh.
void Doravavu_RespinPopUps();

// The counting of a picked-up piece and of a finished pop-up in the loaded
// level's records: the defaults of the count services.
void Zorezir_CountPiece(const char* kitName);
void Zorezir_CountFinished();
// The kit of the level (its area's kit character) and its counting, at level
// load from the level's buffer; released at unload.
void Zorezir_LevelLoad(WorldInfo* world);
void Zorezir_LevelUnload(WorldInfo* world);
// The pickups' collect routine of kit pieces: the pop-up from the pickup,
// named by the pickup, turned as it lay.
void Zorezir_Collect(WorldInfo* level, GizmoPickup* pickup, int32_t kind, CharacterInstance* c, int32_t flag);
