#pragma once

// The navigation build settings: one record read by graph generation and
// edited through the "AIProperties" fields. The two angles are edited in
// degrees and kept beside their cosines, which generation compares against.

#include "gameapi/editor/EdRef.h"

#include <cstdint>

class EdClassRegistry;
struct EdClassRecord;

struct AIProperties {
    float vertexMergeTolerance = 0.005f;
    float minFloorNormalY = 0.7f;
    float secondNormalBound = -0.7f;
    float polyMergeNormalCos = 0.98f;
    float wallPolyMergeNormalCos = 0.998f;
    float minPolygonSize = 0.02f;
    float stepUpCost = 0.0f;
    float jumpUpCost = 0.0f;
    float maxStepUpHeight = 0.07f;
    float maxJumpUpHeight = 0.4f;
    float maxStepDistance = 0.75f;
    float maxSteppableGap = 0.05f;
    float minStepWidth = 0.1f;
    uint8_t switchByte = 1;
    float maxStepAngle = 10.0f;
    float maxStepAngleCos = 0.9848087f;
    float maxDropAngle = 55.0f;
    float maxDropAngleCos = 0.5735766f;
    int32_t specialRenderModeOn = 0;
    uint16_t specialRenderMode = 0;
};

// The program's settings (the defaults until edited).
extern AIProperties gAIProperties;
// The gravity the jump test of generation uses.
extern const float gAIJumpGravity[3];

// The accessors of the angle fields: the degrees (not a number: unchanged)
// and their cosines by the engine's polynomial (cos 10 degrees 0.9848087).
void AIProperties_SetMaxStepAngle(AIProperties* settings, float degrees);
void AIProperties_SetMaxDropAngle(AIProperties* settings, float degrees);
// Back to the defaults.
void AIProperties_Reset(AIProperties* settings);

// The editor's computed properties of the record: "Max Step Angle Diff"
// (0x80000001) and "Max Drop Angle (0=vert, 90=hori)" (0x80000002) store the
// degrees and their cosine; "Special Render Mode" (0x80000009) stores its
// 16-bit value in the global below. Any other id is ignored.
constexpr uint32_t kAIPropMaxStepAngle = 0x80000001u;
constexpr uint32_t kAIPropMaxDropAngle = 0x80000002u;
constexpr uint32_t kAIPropSpecialRenderMode = 0x80000009u;
void EdRefAIProperties_SetProperty(AIProperties* record, uint32_t id, const void* value);
// The AI manager's debug rendering mode.
extern uint16_t gAISpecialRenderMode;

// The editor's reference to the settings: the "AIProperties" class record
// (null until it is registered) and the record it describes.
struct AIPropertiesRef {
    EdClassRecord* classRecord = nullptr;
    AIProperties* settings = nullptr;
};
extern AIPropertiesRef gAIPropertiesRef;

// The accessor fields of "AIProperties" (the keys above): the two angles in
// degrees and the 16-bit render mode; writes go through
// EdRefAIProperties_SetProperty.
class EdRefAIProperties : public EdRef {
public:
    using EdRef::EdRef;
    void* GetDataPtr(void* object) const override;
    int32_t GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const override;
    int32_t SetValue(void* object, int32_t typeId, const void* source, int32_t limit) override;
};

// Registers "AIProperties" once, then (every call) points the settings
// reference at the class and the program's settings.
void AIProperties_DefineClass(EdClassRegistry* registry);
