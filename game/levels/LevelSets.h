#pragma once

// Level sets: small self-contained level pieces (scene, animations, effects,
// editor data, gizmos, flow, item types, sound triggers) that a level pulls
// in through its set list file, "KuboSets.txt", or its builder theme's list.
// The loaded level's sets hang off the world; the builder keeps a second,
// game-wide list with its default set. Lookups by name search the level and
// both lists in a fixed order.

#include "gameapi/framework/FrameworkListOps.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

class GizmoBase;
struct GizmoSys;
struct RyGScene;
struct RyPak;
struct SpecialSfxSlot;
struct SpecialSystem;
struct WorldInfo;
class GIZFLOW;
class KuboSpecial;
class LevelContainer;

constexpr uint32_t kLevelSetKept = 0x1;
constexpr uint32_t kLevelSetTexAnims = 0x2;
constexpr int32_t kLevelSetNameBytes = 32;
constexpr int32_t kLevelSetPathBytes = 128;

// One loaded set. It begins with the framework's set record, so the
// framework's lookup walks the same sets.
struct LevelSet {
    LevelSetRecord link{};
    char name[kLevelSetNameBytes] = {};
    char basePath[kLevelSetPathBytes] = {};
    RyGScene* scene = nullptr;
    int32_t sceneSlot = -1;
    int32_t secondSlot = -1;
    void* editorData = nullptr;
    int32_t animHandle = -1;
    int32_t effectGroup = -1;
    GizmoSys* gizmoSys = nullptr;
    GIZFLOW* flow = nullptr;
    // The scratch world the set's gizmos and managers were made for; lives
    // as long as they do.
    WorldInfo* gizmoWorld = nullptr;
    void* animSys = nullptr;
    SpecialSystem* specials = nullptr;
    SpecialSfxSlot* sfx = nullptr;
    RyGScene* sceneCopy = nullptr;
    void* itemTypes = nullptr;
    uint32_t flags = 0;
};

struct LevelSetNode {
    LevelSetNode* next;
    LevelSetNode* previous;
    LevelSet* set;
};

struct LevelSetList {
    LevelSetNode* head = nullptr;
    LevelSetNode* tail = nullptr;
    int32_t count = 0;
    LevelContainer* container = nullptr;
};

// The builder's game-wide list (null until the builder makes it) and the
// counter that names scene slots and editor data.
extern LevelSetList* gBuilderSetList;
extern int32_t gLevelSetCounter;

LevelSetList* LevelSets_Load(WorldInfo* world, const char* listPath, RyPak* pak, uint8_t** loadCursor,
                             uint8_t** loadEnd);
void LevelSets_InitList(LevelSetList* list, WorldInfo* world);
void LevelSets_ReadListFile(LevelSetList* list, const char* path, RyPak* pak, uint8_t** loadCursor,
                            uint8_t** loadEnd);
LevelSet* LevelSet_Load(LevelSetList* list, const char* levelName, RyPak* pak, uint8_t** loadCursor,
                        uint8_t** loadEnd, int32_t kept);
void LevelSet_Unload(LevelSet* set);
void LevelSets_UnloadTemporary(LevelSetList* list);
void LevelSets_Free(LevelSetList* list);
void LevelSets_OnLevelStarted(LevelSetList* list);
void LevelSets_OnLevelEnding(LevelSetList* list);
void LevelSets_UpdateTextureAnimations(LevelSetList* list, WorldInfo* world, float timeScale);
void LevelSets_RegisterWithBuilder(LevelSetList* list, WorldInfo* world);
void LevelSets_LoadProgress(LevelSetList* list, WorldInfo* world);
// The special system of the set whose scene slot that is (while a set's scene
// enters the scene table: that set's), or null.
SpecialSystem* LevelSets_SpecialsOfSlot(int32_t slot);
// The set of that name (case-insensitive) in the list, or null.
LevelSet* LevelSets_Find(const LevelSetList* list, const char* name);

// Named lookups across the level and its sets.
KuboSpecial* KuboSpecial_FindByName(LevelSetList* fallback, WorldInfo* world, const char* name);
int32_t Level_FindNamedPosition(LevelSetList* fallback, WorldInfo* world, RyHSpecial* out, const char* name,
                                int32_t unused);
GizmoBase* Gizmo_FindByName(LevelSetList* fallback, WorldInfo* world, const char* name, int32_t type,
                            int32_t flaggedOnly);
int32_t SetLists_NextFallbackFirst(LevelSetList* fallback, WorldInfo* world, LevelSetList** out, int32_t* state);
int32_t SetLists_Next(LevelSetList* fallback, WorldInfo* world, LevelSetList** out, int32_t* state);
void SetLists_BindItemTypes(LevelSetList* fallback, WorldInfo* world, void* argument);
