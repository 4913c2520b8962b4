/*
 * Starts the global class registry and passes save, load, update and draw requests on to it or to
 * its classes' helpers. Init sets the editor's registry pointer; while that is null, the other
 * methods use the same global registry directly. ClassEditor_StartEditors puts the global editor
 * in the level editor's list and then starts each listed editor through Slot2, which for this
 * class runs Init.
 */
#include "gameapi/ClassEditor.h"

#include "gameapi/EdClassInterface.h"
#include "gameapi/EdClassRegistry.h"
#include "gameapi/EdObjectStream.h"

ClassEditor gClassEditor;
BaseEditor* gCurrentEditor = nullptr;

void ClassEditor::Init()
{
    EdClassRegistry* r = &gEdClassRegistry;
    // A registry that is already initialised keeps its tables and types, so a repeated Init only
    // sets the pointer. If the tables can't be set up, the pointer stays as it was.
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

void ClassEditor::Update(void* argument)
{
    EdClassRegistry* r = registry ? registry : &gEdClassRegistry;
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
    // The list is searched first so that a second call doesn't append the same editor again.
    bool listed = false;
    for (BaseEditor* editor = gLevelEditor.watchers.First(); editor; editor = gLevelEditor.watchers.Next(editor))
        listed = listed || editor == &gClassEditor;
    if (!listed)
        gLevelEditor.watchers.Append(&gClassEditor);
    // Runs after the append, so the class editor is started in this pass too.
    for (BaseEditor* editor = gLevelEditor.watchers.First(); editor; editor = gLevelEditor.watchers.Next(editor))
        editor->Slot2();
    gCurrentEditor = &gClassEditor;
}
