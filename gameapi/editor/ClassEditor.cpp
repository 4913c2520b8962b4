/*
 * Ties the class registry to the level editor. A single shared editor, gClassEditor, passes
 * loading, updating and drawing on to the registry, and ClassEditor_StartEditors enters it in the
 * watcher list of gLevelEditor. Its methods use the registry stored by Init, or gEdClassRegistry
 * when none is stored. The free helpers work on single edited objects: they create them, change
 * their attribute bits, and find their scene slot and layer to name a data file.
 */
#include "gameapi/editor/ClassEditor.h"

#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/levels/LevelEditorData.h"
#include "ry2api/rycore/rystring.h"

ClassEditor gClassEditor;
BaseEditor* gCurrentEditor = nullptr;

// Can be called again: an initialised registry is kept and the builtin types are not added twice.
// If initialisation fails, the registry pointer is left as it was.
void ClassEditor::Init()
{
    EdClassRegistry* r = &gEdClassRegistry;
    if (!r->initialised) {
        if (!EdClassRegistry_Init(r, 256, 32, 32, 16, 16))
            return;
        EdClassRegistry_AddBuiltinTypes(r);
    }
    registry = r;
}

bool ClassEditor::Serialise(EdSerialiseContext* context)
{
    return ClassEditor_SerialiseAll(registry ? registry : &gEdClassRegistry, context);
}

void ClassEditor::LoadSection(void* record)
{
    auto* load = static_cast<LevelEditorLoadRecord*>(record);
    if (!load || !load->stream)
        return;
    // The context lives only for this call and borrows the stream and creation context from the
    // load record.
    EdSerialiseContext context;
    context.stream = load->stream;
    context.creation = load->context;
    Serialise(&context);
}

void ClassEditor::Update(void* argument)
{
    EdClassRegistry* r = registry ? registry : &gEdClassRegistry;
    // Classes are visited in registry order, and those without a helper are skipped.
    for (int32_t i = 0; i < r->classCount; ++i)
        if (EdClassInterface* helper = r->classes[i].helper)
            helper->Update(argument);
}

void ClassEditor::Render(void* argument)
{
    EdClassRegistry* r = registry ? registry : &gEdClassRegistry;
    for (int32_t i = 0; i < r->classCount; ++i)
        if (EdClassInterface* helper = r->classes[i].helper)
            helper->Render(argument);
}

int32_t ClassEditor::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    (void)type;
    (void)event;
    return 1;
}

void ClassEditor_StartEditors(GameFramework* framework)
{
    (void)framework;
    // Looking through the list before appending keeps a repeated start from entering the editor
    // twice.
    bool listed = false;
    for (BaseEditor* editor = gLevelEditor.watchers.First(); editor; editor = gLevelEditor.watchers.Next(editor))
        listed = listed || editor == &gClassEditor;
    if (!listed)
        gLevelEditor.watchers.Append(&gClassEditor);
    // Runs over the whole list on each start, including watchers that were there before.
    for (BaseEditor* editor = gLevelEditor.watchers.First(); editor; editor = gLevelEditor.watchers.Next(editor))
        editor->Slot2();
    gCurrentEditor = &gClassEditor;
}

void* EdHelper_CreateObjectWithAttributes(EdClassInterface* helper, const void* parameters, uint32_t bits,
                                          const EdCreationContext* context)
{
    if (!helper)
        return nullptr;
    void* object = EdClass_CreateObject(&gEdClassRegistry, helper, parameters, 0, 0, 0, 0, context);
    // The bits are added to those creation left: 0x1 with bits 0x4 gives 0x5. A class without the
    // member flag still gets its object back, with bits ignored.
    if (object && helper->classRecord && (helper->classRecord->memberFlags & 1))
        EdObject_SetAttributes(helper->classRecord, object, EdObject_GetAttributes(helper->classRecord, object) | bits);
    return object;
}

int EdHelper_IsObjectMarked(const EdClassRecord* record, void* object)
{
    return (EdObject_GetAttributes(record, object) & 1) ? 1 : 0;
}

void EdHelper_SetObjectAttributes(const EdClassRecord* record, void* object, uint32_t bits, int on)
{
    // An object without the flagged member is left untouched.
    EdFoundMember member{};
    if (!object || !EdClass_FindFlaggedMember(record, &member, object, 1, 1))
        return;
    const uint32_t value = EdObject_GetAttributes(record, object);
    // Other bits survive either way: 0x5 with bits 0x4 switched off leaves 0x1.
    EdObject_SetAttributes(record, object, on ? (value | bits) : (value & ~bits));
}

namespace {

// The object's scene slot (0 to 119) and the class's layer, or false.
bool SlotAndLayer(void* object, const EdClassRecord* record, int32_t* slot, int32_t* layer)
{
    if (!object || !record || (record->classFlags & 0x20000))
        return false;
    EdFoundMember member{};
    if (!EdClass_FindFlaggedMember(record, &member, object, ED_REF_SCENE_SLOT, 1) || !member.object)
        return false;
    // Starting at -1 makes the range check below fail if GetValue writes nothing.
    int8_t value = -1;
    member.property->GetValue(member.object, ED_TYPE_CHAR, &value, 1);
    if (value < 0 || value >= kSceneSlotCount || record->group < 0)
        return false;
    *slot = value;
    *layer = record->group;
    return true;
}

// A class without a registry has 0 layers, so callers reject any layer for it.
int32_t LayerCount(const EdClassRecord* record)
{
    const int32_t count = record->registry ? record->registry->groupCount : 0;
    return count > 32 ? 32 : count;
}

} // namespace

int EdHelper_GetObjectDataFileName(void* object, const EdClassRecord* record, char* out, int32_t size)
{
    int32_t slot = 0;
    int32_t layer = 0;
    if (!out || size <= 0 || !SlotAndLayer(object, record, &slot, &layer))
        return 0;
    const SceneSlot& scene = gLevelEditor.slots[slot];
    // A slot in any other state answers with the scene's name, and the layer is not checked.
    if (scene.state != 1) {
        RyStrCpyS(out, static_cast<size_t>(size), scene.name);
        return 1;
    }
    // With 8 groups, layers 0 to 7 pass. This also stops a null registry from reaching the path
    // builder, since its count is 0.
    if (layer >= LayerCount(record))
        return 0;
    return EdClass_BuildLedPath(record->registry, scene.path, layer, out, size, nullptr);
}

// The output is left alone when the object has no valid slot or layer, so callers should set it
// beforehand. It becomes -1 when the slot's state is not 1 or the group is beyond the layer count.
void EdHelper_GetObjectDataLayer(void* object, const EdClassRecord* record, int32_t* layer)
{
    int32_t slot = 0;
    int32_t group = 0;
    if (!layer || !SlotAndLayer(object, record, &slot, &group))
        return;
    *layer = group;
    if (gLevelEditor.slots[slot].state != 1 || group >= LayerCount(record))
        *layer = -1;
}
