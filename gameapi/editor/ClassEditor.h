#pragma once

// The class editor: the framework's editor that owns the class registry,
// saves and loads every object of every editable class as one editor object
// stream, and runs the class helpers' per-frame update and draw.

#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/levels/LevelEditor.h"

#include <cstdint>

class EdClassInterface;
class GameFramework;
struct EdClassRecord;
struct EdCreationContext;
struct EdClassRegistry;
struct EdSerialiseContext;

class ClassEditor : public BaseEditor, public IFrameworkEventListener {
public:
    ClassEditor() = default;
    ~ClassEditor() override = default;

    // The registry's start-up: its tables and the built-in types (once).
    void Slot2() override { Init(); }
    const char* GetEditorName() override { return GetName(); }
    // Its section of level-editor data: every object of its classes.
    void LoadSection(void* record) override;

    void Init();
    const char* GetName() const { return "Class Editor"; }
    // Saves or loads every object of every class that passes the filters.
    bool Serialise(EdSerialiseContext* context);
    // The argument handed to every class helper's update, resp. draw.
    void Update(void* argument);
    void Render(void* argument);

    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    EdClassRegistry* registry = nullptr; // the running registry once Init ran
};

// The framework's class editor.
extern ClassEditor gClassEditor;
// The editor the level editor's editors answer to.
extern BaseEditor* gCurrentEditor;

// The start-up's editors step: the class editor joins the level editor's
// editors, every editor is initialised and the class editor made current.
void ClassEditor_StartEditors(GameFramework* framework);

// The default helper operations every class helper shares.
// Creates an object of the helper's class and ORs the bits into its
// attributes (when the class has them).
void* EdHelper_CreateObjectWithAttributes(EdClassInterface* helper, const void* parameters, uint32_t bits,
                                          const EdCreationContext* context);
// Bit 0 of the object's attributes.
int EdHelper_IsObjectMarked(const EdClassRecord* record, void* object);
// ORs the bits in (on) or clears them.
void EdHelper_SetObjectAttributes(const EdClassRecord* record, void* object, uint32_t bits, int on);
// The level-editor data file that stores the object (the scene's name for a
// scene not loaded from a file); 1 when a name was produced.
int EdHelper_GetObjectDataFileName(void* object, const EdClassRecord* record, char* out, int32_t size);
// The class's layer, -1 unless the object's scene came from a file and the
// layer is one of the registry's; out unchanged when the object has no slot.
void EdHelper_GetObjectDataLayer(void* object, const EdClassRecord* record, int32_t* layer);
