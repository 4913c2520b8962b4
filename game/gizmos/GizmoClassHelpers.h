#pragma once

// The level editor's class helpers for gizmo types: KuboClassHelper finds
// the class manager in the right level container; GizmoBaseHelper maps the
// editor's operations onto a gizmo type's manager in the current level.

#include "gameapi/editor/EdClassInterface.h"

#include <cstdint>

class GizmoBase;
class GizmoManager;
class LevelContainer;

// The placement record exchanged with the editor class system (72 bytes).
struct GizmoPlacementRecord {
    char templateName[32]; // zero bytes for a placed gizmo
    float position[3];
    uint32_t angleX;
    uint32_t angleY;
    uint32_t angleZ;
    int16_t groupId;
    uint8_t unused[10];
    uint32_t runtime;
};
static_assert(sizeof(GizmoPlacementRecord) == 72, "the editor exchanges 72-byte placement records");

class KuboClassHelper : public EdClassHelper {
public:
    explicit KuboClassHelper(int32_t classId) : EdClassHelper(classId) {}
    void* NextObject(void* current, void* argument) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;

    // The container that answered the last NextObject.
    LevelContainer* currentContainer = nullptr;
};

class GizmoBaseHelper : public KuboClassHelper {
public:
    using KuboClassHelper::KuboClassHelper;
    int32_t CountObjects(void* argument) override;
    void* NextObject(void* current, void* argument) override;
    // parameters: a GizmoPlacementRecord.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void* object, uint32_t a, uint32_t b, EdCreationContext* context) override;
    GizmoBase* CreateTagged(void* object, uint16_t tag);
    uint16_t GetTag(void* object);
    uint32_t GetPlacementRecord(void* object, GizmoPlacementRecord* record);

    virtual int32_t GetGizmoType() = 0;
    virtual GizmoBase* ToGizmo(void* object) { return static_cast<GizmoBase*>(object); }

    // The manager of the helper's type in the current level; null without one.
    GizmoManager* Manager();
};
