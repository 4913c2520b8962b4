#pragma once

// The least of the GUI's object tree the framework's menus need: named draw
// objects with their flags word and children, the GUI's pages, and text
// objects whose key resolves in the loaded string banks.

#include <cstdint>
#include <string>
#include <vector>

constexpr uint32_t GUI_FLAG_SHOWN = 1u << 9;
constexpr uint32_t GUI_FLAG_HIDING = 1u << 10;

class GUIDrawObject {
public:
    explicit GUIDrawObject(const char* name = "") : name(name ? name : "") {}
    virtual ~GUIDrawObject() = default;

    std::string name;
    uint32_t flags = 0;
    std::vector<GUIDrawObject*> children; // not owned
};

// A text object: its key and the string-bank text the key resolves to.
class GUIText : public GUIDrawObject {
public:
    using GUIDrawObject::GUIDrawObject;
    std::string key;
    const char* entry = nullptr;
};

// The GUI's pages, searched in order; the GUI owns them.
extern std::vector<GUIDrawObject*> gGUIPages;

// The first object of that name in the pages and their children, depth first
// (case-insensitive); null when none.
GUIDrawObject* GUI_FindDrawObject(const char* name);
// Stores a copy of the key (cleared for null) and resolves it.
void GUIText_SetKey(GUIText* object, const char* key);
