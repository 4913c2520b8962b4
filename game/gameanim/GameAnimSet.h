#pragma once

// Game animation sets: named level objects a gizmo animates as one. Only the
// records, object creation and the length pass live here so far; playing,
// placement, drawing and progress come with the rest of the unit.

#include <cstdint>

class KuboSpecial;
struct SpecialSystem;

struct GameAnimSys {
    SpecialSystem* specialSystem = nullptr;
};

// Object flag bits the set itself keeps (bits 0-15 belong to the owning gizmo).
constexpr uint32_t kGameAnimObjAnimated = 0x40000;
constexpr uint32_t kGameAnimObjZeroLength = 0x80000;
constexpr uint16_t kGameAnimSetAllZeroLength = 0x10;

struct GameAnimObj {
    virtual ~GameAnimObj();
    GameAnimObj* next = nullptr;
    KuboSpecial* special = nullptr;
    float startFrame = 0.0f;
    float endFrame = 0.0f;
    uint32_t flags = 0;
    uint8_t* userData = nullptr; // userDataSize bytes, zero-filled
};

struct GameAnimSet {
    virtual ~GameAnimSet();
    uint8_t objectCount = 0;
    uint8_t animatedCount = 0;
    uint16_t flags = 0;
    float targetFrames = 0.0f;
    float playedFrames = 0.0f;
    float minFrames = 0.0f;
    float maxFrames = 0.0f;
    int32_t state = 0;
    GameAnimSys* system = nullptr;
    GameAnimObj* objects = nullptr;
    uint32_t userDataSize = 0;
};

// Adds an object for the special at the list's end (append) or head; null
// without a set or special.
GameAnimObj* GameAnimObj_Create(GameAnimSet* set, KuboSpecial* special, float start, float end, int32_t append,
                                int32_t recompute);
// The same for the special of that name in the system's special system; null
// when there is none.
GameAnimObj* GameAnimObj_CreateByName(GameAnimSet* set, const char* name, float start, float end, int32_t append,
                                      int32_t recompute);
// Animated count, frame range and the zero-length marks from the objects.
void GameAnimSet_RecomputeLengths(GameAnimSet* set);

struct WorldInfo;
// The level start puts the world's game animation objects back as its
// progress record holds them.
void GameAnimSys_RestoreProgress(WorldInfo* world);
