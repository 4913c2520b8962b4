#pragma once

// The gizmo system of one level: one slot per registered type (its manager,
// or the entries of a data-only type), the .giz loader's error text, and the
// level-wide operations over every type.

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class GizmoManager;
class GIZFLOW;

// A data-only entry; it shares the gizmo head so a handle tells the two apart.
struct GizmoDataWord {
    uint32_t data = 0;
};
struct GizmoDataEntry : GizmoDataWord, GizmoHead {};

inline GizmoDataEntry* Gizmo_AsEntry(GizmoHandle handle)
{
    return handle && !handle->managed ? static_cast<GizmoDataEntry*>(handle) : nullptr;
}

struct GizmoSysSlot {
    GizmoTypeRecord* record;
    int32_t used;
    int32_t capacity;
    GizmoDataEntry* entries;
    uintptr_t levelValue;
    GizmoManager* manager;
};

// Flag bits.
constexpr uint32_t kGizmoSysErrorOverflow = 1;
constexpr uint32_t kGizmoSysLoading = 4;

struct GizmoSys {
    GizmoSysSlot* slots;
    char* errorText;
    uint32_t flags;
};

// A reference record of type data: an id and a name.
struct GizmoRef {
    uintptr_t id = 0;
    char name[32] = {};
};
void GizmoRef_Set(GizmoRef* ref, uintptr_t id, const char* name);

GizmoSys* CreateGizmoSys(WorldInfo* level, uint8_t** cursor, uint8_t** end);
void GizmoSys_Destroy(GizmoSys* gizmoSys);
void GizmoSys_RecreateManagers(WorldInfo* level, GizmoSys* gizmoSys);

GizmoManager* GizmoSys_GetManager(GizmoSys* gizmoSys, int32_t typeIndex);
GizmoHandle GizmoSys_FindGizmo(GizmoSys* gizmoSys, int32_t typeIndex, const char* name);
GizmoBase* GizmoSys_FindManagedGizmo(GizmoSys* gizmoSys, int32_t typeIndex, const char* name);
GizmoHandle GizmoSys_FindEntryById(GizmoSys* gizmoSys, int32_t typeIndex, uintptr_t id);
GizmoBase* GizmoSys_FindByObjectLink(GizmoSys* gizmoSys, int32_t typeIndex, KuboSpecial* special);

const char* Gizmo_GetName(GizmoHandle handle);
uint32_t Gizmo_GetOutput(GizmoHandle handle, int32_t index, int32_t arg);
const float* Gizmo_GetPositionPtr(GizmoHandle handle);
void Gizmo_SetActive(WorldInfo* level, GizmoHandle handle, int32_t on);
void Gizmo_SetVisible(WorldInfo* level, GizmoHandle handle, int32_t on);
void Gizmo_Switch(WorldInfo* level, GizmoHandle handle, int32_t off, int32_t alsoVisibility);
bool Gizmo_IsVisible(WorldInfo* level, GizmoHandle handle);
void Gizmo_GetBounds(GizmoHandle handle, float* min, float* max);

GizmoDataEntry* GizmoSys_AddEntry(GizmoSys* gizmoSys, int32_t typeIndex, const char* typeName, uintptr_t id);
void GizmoSys_ResetEntries(GizmoSys* gizmoSys, GIZFLOW* flow, WorldInfo* level);

void GizmoSys_Update(GizmoSys* gizmoSys, WorldInfo* level, float frameTime);
void GizmoSys_PostUpdate(GizmoSys* gizmoSys, WorldInfo* level, float frameTime);
void GizmoSys_Draw(int32_t mode, GizmoSys* gizmoSys, WorldInfo* level, float frameTime);
void GizmoSys_DrawHud(GizmoSys* gizmoSys, WorldInfo* level, int32_t arg);
bool GizmoSys_BoltHit(GizmoSys* gizmoSys, WorldInfo* level, void* bolt, int32_t arg);
// Whether a gizmo of the level takes a flying bolt (a `Bolt`) meeting its
// collision points (count of them, 3 floats each): each type's manager is asked
// in registry order; nothing unless the bolt's collision mask has 0x800.
bool Gizmos_TestBolt(GizmoSys* gizmoSys, WorldInfo* level, struct Bolt* bolt, const float* points, int32_t count,
                     float radius, const float* boxMin, const float* boxMax);
void GizmoSys_LevelStarted(GizmoSys* gizmoSys, int32_t arg);
void GizmoSys_LevelEnded(GizmoSys* gizmoSys, int32_t arg);
void GizmoSys_BeginLoad(GizmoSys* gizmoSys, WorldInfo* level);
void GizmoSys_EndLoad(GizmoSys* gizmoSys, WorldInfo* level);
void GizmoSys_PreloadSounds(GizmoSys* gizmoSys, WorldInfo* level, int32_t a, int32_t b, int32_t c);
void GizmoSys_ResolveLinks(WorldInfo* level);

void GizmoSys_ApplyInstanceByte(WorldInfo* level);
void GizmoSys_SetObjectsParam(GizmoSys* gizmoSys, int32_t on);
void GizmoSys_SetCollisionLayers(GizmoSys* gizmoSys);
void GizmoSys_ClearSocketStates(GizmoSys* gizmoSys);
bool Gizmo_DrawPreview(GizmoHandle handle, const float* a, int32_t b, int32_t c, int32_t d, float e, int32_t f,
                       int32_t g);

bool GizmoSys_MakeUniqueName(GizmoSys* gizmoSys, const char* tag, const char* base, char* destination,
                             int32_t size);

// The game's objects-parameter value handed on by GizmoSys_SetObjectsParam.
extern uint32_t gGizmoObjectsParamValue;
// The pickup type's index (drawn apart in levels drawn in parts); -1 unknown.
extern int32_t gGizmoPickupType;
