/*
 * Holds the navigation build settings, keeps each angle paired with its cosine, and offers the
 * record to the editor as a class of named properties. Plain fields are bound by byte offset
 * through EdRef. The angles and the render mode use keys with the top bit set instead, which
 * EdRefAIProperties recognises and turns into setter calls or accesses to a global.
 * AIProperties_DefineClass has to run before gAIPropertiesRef points at anything.
 */
#include "gameapi/ai/AIProperties.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "ry2api/rycore/ryangle.h"

#include <cstddef>
#include <type_traits>

#include <cmath>

AIProperties gAIProperties;
const float gAIJumpGravity[3] = {0.0f, -5.0f, 0.0f};

namespace {

// The cosine as the engine's polynomial sine of the angle plus a quarter
// turn, through its 24-bit turn.
void SetAngle(float* degrees, float* cosine, float value)
{
    // Returning before either store keeps the pair matched: a NaN can't replace the degrees and
    // leave the old cosine behind.
    if (std::isnan(value))
        return;
    *degrees = value;
    *cosine = RyCosRadians(value * (3.14159265f / 180.0f));
}

} // namespace

void AIProperties_SetMaxStepAngle(AIProperties* s, float degrees)
{
    if (s)
        SetAngle(&s->maxStepAngle, &s->maxStepAngleCos, degrees);
}

void AIProperties_SetMaxDropAngle(AIProperties* s, float degrees)
{
    if (s)
        SetAngle(&s->maxDropAngle, &s->maxDropAngleCos, degrees);
}

void AIProperties_Reset(AIProperties* s)
{
    // The defaults include the cosines, so nothing is recomputed. gAISpecialRenderMode lies
    // outside the record and keeps its value.
    if (s)
        *s = AIProperties{};
}

uint16_t gAISpecialRenderMode = 0;

void EdRefAIProperties_SetProperty(AIProperties* record, uint32_t id, const void* value)
{
    if (!value)
        return;
    // The id fixes the type behind the untyped pointer: a float for the two angles, a uint16_t for
    // the render mode. A caller that passes another type has its bytes misread.
    switch (id) {
    case kAIPropMaxStepAngle:
        AIProperties_SetMaxStepAngle(record, *static_cast<const float*>(value));
        break;
    case kAIPropMaxDropAngle:
        AIProperties_SetMaxDropAngle(record, *static_cast<const float*>(value));
        break;
    // This case never touches the record, so it works with a null one too.
    case kAIPropSpecialRenderMode:
        gAISpecialRenderMode = *static_cast<const uint16_t*>(value);
        break;
    default:
        break;
    }
}

// ---- the "AIProperties" class -------------------------------------------------

AIPropertiesRef gAIPropertiesRef;

void* EdRefAIProperties::GetDataPtr(void* object) const
{
    // A key is no offset, so there is no member address to hand out. This also keeps callers from
    // writing an angle directly and leaving its cosine stale.
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

int32_t EdRefAIProperties::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    const AIProperties* s = static_cast<const AIProperties*>(object);
    // memberOffset holds either a key or a true byte offset; the top bit tells them apart, and
    // only true offsets reach the base class.
    switch (memberOffset) {
    case kAIPropMaxStepAngle:
        return WriteFloat(destination, s->maxStepAngle);
    case kAIPropMaxDropAngle:
        return WriteFloat(destination, s->maxDropAngle);
    case kAIPropSpecialRenderMode:
        // The value is the same whichever record is passed, though a null object has already been
        // refused above.
        return WriteInt(typeId, destination, gAISpecialRenderMode);
    default:
        return (memberOffset & 0x80000000u) ? 0 : EdRef::GetValue(object, typeId, destination, limit);
    }
}

int32_t EdRefAIProperties::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    AIProperties* s = static_cast<AIProperties*>(object);
    switch (memberOffset) {
    case kAIPropMaxStepAngle:
        AIProperties_SetMaxStepAngle(s, ReadFloat(typeId, source));
        return 4;
    case kAIPropMaxDropAngle:
        AIProperties_SetMaxDropAngle(s, ReadFloat(typeId, source));
        return 4;
    case kAIPropSpecialRenderMode:
        // The cast keeps the low 16 bits, so 65537 is stored as 1.
        gAISpecialRenderMode = uint16_t(ReadInt(typeId, source));
        return 2;
    default:
        return (memberOffset & 0x80000000u) ? 0 : EdRef::SetValue(object, typeId, source, limit);
    }
}

void AIProperties_DefineClass(EdClassRegistry* registry)
{
    // offsetof is only dependable on a standard-layout type; a virtual method or mixed member
    // access in AIProperties would stop the build here.
    static_assert(std::is_standard_layout_v<AIProperties>, "members are bound by offsetof");
    // Registered once a registry; later calls refresh the reference only.
    EdClassRecord* record = registry ? EdClassRegistry_FindClass(registry, "AIProperties") : nullptr;
    if (!record && registry) {
        record = EdClassRegistry_AddClass(registry, "AIProperties", nullptr, 0x08000020, nullptr, nullptr, 1.0f);
        constexpr uint32_t kSetting = 0x00008000;
        auto member = [&](const char* name, size_t offset, size_t width) {
            (void)width;
            EdClass_AddProperty(record, new EdRef(registry, "Float", name, uint32_t(offset), 0, kSetting));
        };
// Every field listed below is registered as a "Float", so the size check stops a field that
// becomes a double or a byte from being bound wrongly.
#define AI_SETTING(field, name)                                                                                   \
    static_assert(sizeof(AIProperties::field) == 4, "a Float field");                                           \
    if (record)                                                                                                   \
        member(name, offsetof(AIProperties, field), sizeof(AIProperties::field));
        // The order of these lines is the order of the class's property list. secondNormalBound
        // and switchByte have no property.
        AI_SETTING(minFloorNormalY, "Minimum Floor Normal Y Cos Angle (0=Flat, 1=Wally)")
        AI_SETTING(vertexMergeTolerance, "Vertex Merge Tolerance")
        AI_SETTING(polyMergeNormalCos, "Poly Merge Normal Cos Ang")
        AI_SETTING(wallPolyMergeNormalCos, "Wall Poly Merge Normal Cos Ang")
        AI_SETTING(minPolygonSize, "Minimum Polygon Size")
        AI_SETTING(maxSteppableGap, "Max Steppable Gap Distance")
        AI_SETTING(maxStepDistance, "Max Step Distance")
        AI_SETTING(maxStepUpHeight, "Max Step Up Height")
        AI_SETTING(maxJumpUpHeight, "Max Jump Up Height")
        AI_SETTING(stepUpCost, "Step Up Cost")
        AI_SETTING(jumpUpCost, "Jump Up Cost")
        AI_SETTING(minStepWidth, "Min Step Width")
#undef AI_SETTING
        if (record) {
            // Passing a key in place of an offset routes writes to the SetValue override, which
            // updates the cosine as well.
            EdClass_AddProperty(record, new EdRefAIProperties(registry, "Float", "Max Step Angle Diff",
                                                              kAIPropMaxStepAngle, 0, kSetting));
            EdClass_AddProperty(record, new EdRefAIProperties(registry, "Float", "Max Drop Angle (0=vert, 90=hori)",
                                                              kAIPropMaxDropAngle, 0, kSetting));
            static_assert(sizeof(AIProperties::specialRenderModeOn) == 4, "an Int field");
            EdClass_AddProperty(record, new EdRef(registry, "Int", "Special Render Mode?",
                                                  uint32_t(offsetof(AIProperties, specialRenderModeOn)), 0,
                                                  kSetting));
            // This property reads and writes the global, not the record's own specialRenderMode
            // member.
            EdClass_AddProperty(record, new EdRefAIProperties(registry, "Short", "Special Render Mode",
                                                              kAIPropSpecialRenderMode, 0, 0x10000000 | kSetting));
        }
    }
    // With a null registry the class pointer becomes null, while the settings pointer is still
    // set.
    gAIPropertiesRef.classRecord = record;
    gAIPropertiesRef.settings = &gAIProperties;
}
