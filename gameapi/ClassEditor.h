#pragma once

// The class editor: the framework's editor that owns the class registry,
// saves and loads every object of every editable class as one editor object
// stream, and runs the class helpers' per-frame update and draw.

#include "gameapi/FrameworkEvent.h"
#include "gameapi/LevelEditor.h"

#include <cstdint>

class GameFramework;
struct EdClassRegistry;
struct EdSerialiseContext;

class ClassEditor : public BaseEditor, public IFrameworkEventListener {
public:
    ClassEditor() = default;
    ~ClassEditor() override = default;

    // The registry's start-up: its tables and the built-in types (once).
    void Slot2() override { Init(); }
    const char* GetEditorName() override { return GetName(); }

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
