// The "SceneNode" editor class and its parameter class "SceneNode Params".
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/scene/SceneNode.h"
#include "gameapi/framework/ShortString.h"

#include <algorithm>
#include <cstring>

namespace {

// The class system passes the object as a Placeable address, so the cast must go through Placeable
// first; a direct cast to SceneNode would skip the base-class offset.
SceneNode* AsNode(void* object) { return static_cast<SceneNode*>(static_cast<Placeable*>(object)); }

// The parameter block the class system creates nodes from.
struct SceneNodeParams {
    char objectName[64];
};
// Static because the class record keeps a pointer to it as its parameterObject.
SceneNodeParams gSceneNodeParams;

} // namespace

int32_t SceneNodeEdStringRef::GetValue(void* object, int32_t, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    return CopyText(AsNode(object)->ObjectName(), destination, limit);
}

int32_t SceneNodeEdStringRef::SetValue(void* object, int32_t, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    // A limit of zero or less means the property's own size; otherwise the smaller of the two
    // counts.
    const int32_t capacity = limit > 0 ? std::min(limit, size) : size;
    char text[129] = {};
    const char* in = static_cast<const char*>(source);
    // Copies at most 128 of the 129 zeroed bytes, so the text stays terminated even when the
    // source has no terminator within the limit.
    std::memcpy(text, in, strnlen(in, size_t(std::clamp(capacity, 0, 128))));
    AsNode(object)->SetObjectName(text);
    return 1;
}

void SceneNode_DefineClass(EdClassRegistry* registry)
{
    EdClassRecord* params =
        EdClassRegistry_AddClass(registry, "SceneNode Params", nullptr, 0, nullptr, nullptr, 1.0f);
    if (params)
        EdClass_AddProperty(params, new EdRef(registry, "String", "ObjectName", 0, 64, 0));

    SceneNodeHelper* helper = SceneNodeHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "SceneNode", helper, 0x280A0021, nullptr, "Level Editor", 1.0f);
    if (!record)
        return;
    helper->classRecord = record;
    // Without the parameter class the node class is still defined, just with no parameter block.
    if (params) {
        params->classFlags |= 0x10;
        record->parameterClass = params;
        record->parameterObject = &gSceneNodeParams;
    }
    // A temporary node that serves only to measure where the matrix lies in the object; slot -1 is
    // outside the scene table.
    const EdCreationContext context{1, -1, 0};
    const SceneNode probe(&context);
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    EdClass_AddProperty(record,
                        new SceneNodeEdStringRef(registry, "String", "ObjectName", 0, 128, ED_REF_POINTER));
    EdClass_AddProperty(record,
                        new EdRef(registry, "VuMtx", "Local Mtx", EdMemberOffset(probe, probe.local), 64, 0));
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    record->classFlags |= ED_CLASS_MANAGED;
}
