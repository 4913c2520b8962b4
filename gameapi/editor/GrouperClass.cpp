/*
 * Makes groupers, the AI boxes of a level, editable in the level editor. The helper creates each
 * one in the AI data of a scene slot's container and unlinks it again on destruction. Extents and
 * corners are not stored: EdRefGrouper computes them from the object's matrix and writes edits
 * back into it, using the property's memberOffset as a key. Grouper_DefineClass ties these
 * together by registering the class, its helper and its properties.
 */
#include "gameapi/editor/GrouperClass.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

struct CornerSigns {
    uint32_t key;
    float s[3];
};
// The signs follow the names: right, top and far are +1 on the first, second and third axis, and
// left, bottom and near are -1.
const CornerSigns kCorners[] = {
    {kGrouperTopRightFar, {1, 1, 1}},      {kGrouperTopRightNear, {1, 1, -1}},
    {kGrouperTopLeftNear, {-1, 1, -1}},    {kGrouperTopLeftFar, {-1, 1, 1}},
    {kGrouperBottomRightFar, {1, -1, 1}},  {kGrouperBottomRightNear, {1, -1, -1}},
    {kGrouperBottomLeftNear, {-1, -1, -1}}, {kGrouperBottomLeftFar, {-1, -1, 1}},
};

const CornerSigns* FindCorner(uint32_t key)
{
    for (const CornerSigns& c : kCorners)
        if (c.key == key)
            return &c;
    return nullptr;
}

// Objects are handed out as their Placeable part, so the way back goes through the base classes; a
// direct cast from void* would skip any offset between the two.
Grouper* AsGrouper(void* object)
{
    return static_cast<Grouper*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(object)));
}

float RowLength(const float* row)
{
    return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
}

// Rows 0 to 2 of the matrix are the box's axes and row 3 is its centre. With axis lengths 1, 2, 3
// along x, y, z and centre (10, 0, 0), the top right near corner is (11, 2, -3).
void Corner(const float* m, const CornerSigns& c, float* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = c.s[0] * m[k] + c.s[1] * m[4 + k] + c.s[2] * m[8 + k] + m[12 + k];
    out[3] = 1.0f;
}

template <class T>
bool Listed(const CSListHeader<T>& list, const T* object)
{
    for (T* o = list.First(); o; o = CSListHeader<T>::Next(o))
        if (o == object)
            return true;
    return false;
}

} // namespace

GrouperHelper* GrouperHelper_Get()
{
    static GrouperHelper helper;
    return &helper;
}

// Needs a context whose scene slot is in range and has a container. The result is null on failure,
// and otherwise the Placeable part of a grouper already in the manager's list.
void* GrouperHelper::CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext* context)
{
    if (!context || context->sceneSlot < 0 || context->sceneSlot >= kSceneSlotCount)
        return nullptr;
    SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, context->sceneSlot);
    if (!slot || !slot->container)
        return nullptr;
    AIManager* manager = AIManager_Attach(slot->container);
    Grouper* grouper = new (std::nothrow) Grouper(context->sceneSlot);
    // Either step may have failed, so one exit handles both; deleting a null grouper does nothing.
    if (!manager || !grouper) {
        delete grouper;
        return nullptr;
    }
    manager->groupers.Append(grouper);
    return static_cast<Placeable*>(grouper);
}

void GrouperHelper::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    if (!object)
        return;
    Grouper* grouper = AsGrouper(object);
    // The slot's AI data may be gone, or may not list this grouper, so membership is checked
    // before unlinking. The object is deleted in every case, after it has left the list.
    if (AIManager* data = AI_GetSlotData(grouper->GetSceneSlot()))
        if (Listed(data->groupers, grouper))
            data->groupers.Unlink(grouper);
    delete grouper;
}

void* EdRefGrouper::GetDataPtr(void* object) const
{
    // With the top bit set the offset is a key and not a place in the object, so there is no
    // address to give.
    return (memberOffset & 0x80000000u) ? nullptr : EdRef::GetDataPtr(object);
}

// Writes four floats with w set to 1 and returns 16, so the destination needs room for 16 bytes
// whatever size is passed. An unknown key returns 0 and writes nothing.
int32_t EdRefGrouper::GetValue(void* object, int32_t, void* destination, int32_t) const
{
    if (!object || !destination)
        return 0;
    const float* m = AsGrouper(object)->matrix;
    float out[4];
    if (memberOffset == kGrouperExtents) {
        for (int i = 0; i < 3; ++i)
            out[i] = 0.5f * RowLength(&m[4 * i]);
        out[3] = 1.0f;
    } else if (const CornerSigns* c = FindCorner(memberOffset)) {
        Corner(m, *c, out);
    } else {
        return 0;
    }
    std::memcpy(destination, out, sizeof out);
    return int32_t(sizeof out);
}

int32_t EdRefGrouper::SetValue(void* object, int32_t, const void* source, int32_t)
{
    if (!object || !source)
        return 0;
    float* m = AsGrouper(object)->matrix;
    float value[3];
    std::memcpy(value, source, sizeof value);
    if (memberOffset == kGrouperExtents) {
        // Doubling mirrors the halving in GetValue: with zero off-diagonal elements, an extent of
        // 3 is stored as 6 and read back as 3.
        m[0] = 2.0f * value[0];
        m[5] = 2.0f * value[1];
        m[10] = 2.0f * value[2];
        return 1;
    }
    const CornerSigns* c = FindCorner(memberOffset);
    if (!c)
        return 0;
    float current[4];
    Corner(m, *c, current);
    float delta[3];
    // Moving a corner keeps the opposite one in place by giving half of the move to the axis
    // length and half to the centre. On x, with centre 0 and length 2, dragging the right corner
    // from 2 to 4 gives length 3 and centre 1, so the left side stays at -2.
    for (int k = 0; k < 3; ++k)
        delta[k] = value[k] - current[k];
    const float floor = memberOffset == kGrouperTopLeftFar ? 1e-06f : 0.0f;
    // The world components of the move go to the box's own axes in order.
    for (int i = 0; i < 3; ++i) {
        float* row = &m[4 * i];
        const float length = RowLength(row);
        // The length is a divisor below, so an axis of zero length is left unscaled, though the
        // centre still moves.
        if (length > floor) {
            const float scale = (length + c->s[i] * delta[i] * 0.5f) / length;
            for (int k = 0; k < 3; ++k)
                row[k] *= scale;
        }
    }
    for (int k = 0; k < 3; ++k)
        m[12 + k] += delta[k] * 0.5f;
    m[15] = 1.0f;
    return 1;
}

void Grouper_DefineClass(EdClassRegistry* registry)
{
    GrouperHelper* helper = GrouperHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "Grouper", helper, 0x8080001, "ai", "Level Editor.AI", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // Each rule is a separate bit, so they combine: "No Jump Links" with "Group Edges" is 12. The
    // null name ends the table.
    static const EdWidgetEntry kRules[] = {{"No Jump Links", 4, 0},
                                           {"Block Regular Edges", 64, 0},
                                           {"Group Edges", 8, 0},
                                           {"No auto-created links", 128, 0},
                                           {nullptr, 0, 0}};
    static const EdWidgetEntry kShapes[] = {{"AABB", 0, 0}, {"Sphere", 1, 0}, {nullptr, 0, 0}};
    const Grouper probe;
    // Offsets are measured from the Placeable part, because that is the pointer the editor holds
    // for an object.
    auto field = [&](const auto& member) { return EdMemberOffset(static_cast<const Placeable&>(probe), member); };
    // Placeable has to be registered before this class; otherwise its embedded properties are left
    // out and the rest are still added.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0xA));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Rules", field(probe.rules), 4, 0,
                                          EdWidgetStub_IntFlags(kRules)));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "Shape", field(probe.shape), 4, 0,
                                          EdWidgetStub_IntEnum(kShapes)));
    EdClass_AddProperty(record, new EdRefGrouper(registry, "Vec4", "Extents", kGrouperExtents, 16, 0x10000000));
    const struct {
        const char* name;
        uint32_t key;
    } corners[] = {{"BoxTopRightFar", kGrouperTopRightFar},       {"BoxTopRightNear", kGrouperTopRightNear},
                   {"BoxTopLeftFar", kGrouperTopLeftFar},         {"BoxTopLeftNear", kGrouperTopLeftNear},
                   {"BoxBottomRightFar", kGrouperBottomRightFar}, {"BoxBottomRightNear", kGrouperBottomRightNear},
                   {"BoxBottomLeftFar", kGrouperBottomLeftFar},   {"BoxBottomLeftNear", kGrouperBottomLeftNear}};
    for (const auto& c : corners)
        EdClass_AddProperty(record, new EdRefGrouper(registry, "Vec4", c.name, c.key, 16, 0x20000008));
    EdClass_AddProperty(record, new EdRef(registry, "Float", "Radius", field(probe.radius), 4, 0x40));
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
}
