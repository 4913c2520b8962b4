#pragma once

// Special gizmos: one animated scene object of the level under the control
// of the flow graphs. Switching on plays the object's animation from its
// start toward its end; disabling plays it back toward its start. They are
// never kept in the gizmo file: the flow loader makes one, by the object's
// name, the first time a flow box names one.

#include "game/gizmos/GizmoClassHelpers.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct GameAnimSet;
class KuboSpecial;

// The state word's bit: the last disable played the set backward.
constexpr uint32_t kSpecialReversed = 0x1;
// The editor class id of the manager and its helper.
constexpr int32_t kGizmoSpecialClassId = 19;
// Only the first 256 gizmos of the list keep progress bits.
constexpr int32_t kSpecialProgressGizmos = 256;

class GizmoSpecial : public GizmoBase {
public:
    ~GizmoSpecial() override;
    int32_t GetNumOutputs() override { return 2; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    GameAnimSet* GetAnimObject() override { return animSet; }

    GameAnimSet* animSet = nullptr; // owned
    uint32_t stateWord = 0;
};

class GizmoSpecialManager : public KuboGizmoManager {
public:
    const char* GetName() const override { return "GizmoSpecialManager"; }
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 1; }
    bool Load(WorldInfo*, int32_t) override { return false; }
    void SaveGizmos(WorldInfo*, int32_t) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;

    // The editor's view: the gizmos the flows made, handed out in creation order.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void*, uint32_t, uint32_t, EdCreationContext*) override {}
    int32_t CountObjects(EdClassRecord* record) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    uint32_t editorCursor = 0; // the creation index the editor's create hands out next
};

// The editor's helper: get and set of a gizmo's editor tag.
class GizmoSpecialHelper : public KuboClassHelper {
public:
    GizmoSpecialHelper() : KuboClassHelper(kGizmoSpecialClassId) {}
    uint16_t GetTag(void* object) const;
    void SetTag(void* object, uint16_t tag) const;
};
extern GizmoSpecialHelper gGizmoSpecialHelper;

// Play states of a game animation set.
enum : int32_t { kAnimSetAtStart = 0, kAnimSetForward = 1, kAnimSetAtEnd = 2, kAnimSetBackward = 3 };

// The type's index (the flows' gGizmoSpecialType; -1 until registration).
void RySpecial_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
inline void GizmoSpecial_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    RySpecial_Register(typeIndex, descriptor);
}
GizmoManager* GizmoSpecialManager_Create(WorldInfo* level);
// The level's special gizmo of the scene object (made the first time); null
// without level, special system, name, manager or object.
GizmoSpecial* GizmoSpecial_Create(WorldInfo* level, const char* objectName);
// The record's reset: array 0 (active) all ones, array 1 (reversed) all zeros.
void GizmoSpecial_ResetProgress(WorldInfo* level, GizmoProgress* progress);
