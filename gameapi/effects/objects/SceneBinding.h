#pragma once

// Binding a scene a level has just loaded to the registry entry of the same
// name: entries are named texts behind a 2-byte header with two filter masks
// (the framework's filter index, the engine's language) and a scene field.

#include <cstdint>

struct RyGScene;

struct SceneBindingEntry {
    SceneBindingEntry* next;
    uint8_t header[2];
    char name[32];
    uint32_t masks[2]; // bit of the filter index, bit of the language index
    RyGScene* scene;
};

struct SceneBindingList {
    SceneBindingEntry* first = nullptr;
    uint8_t exactNames = 0; // names match case-sensitively
    uint8_t filtered = 0;   // entries must carry both current bits
    int32_t filterIndex = 0;
};
extern SceneBindingList gSceneBindings;

// Stores the scene in the first entry of that name that passes the filter;
// nothing for a null name or scene, or without a match.
void SceneBinding_SetByName(int32_t unused, const char* name, RyGScene* scene);
