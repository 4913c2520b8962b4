#pragma once

// Level-editor data: the per-layer editor streams of a level read into the
// scene table (a slot reserved or reused, the stream's sections in a fixed
// order, each editor's own section) and the scene resource list in either
// direction.

#include "gameapi/levels/LevelEditor.h"

#include <cstdint>
#include <vector>

class EdStream;

struct LevelEditorDataBlock {
    uint32_t size = 0;
    const void* address = nullptr; // null skips the layer
};

struct LevelEditorDataSource {
    int32_t slot = 0;              // 0: reserve one
    const char* path = nullptr;
    const char* sceneName = nullptr; // null: the file name
    uint32_t parameter = 0;
    std::vector<LevelEditorDataBlock> layers; // one per layer (group) of the class registry
};

// What an editor's section load receives.
struct LevelEditorLoadRecord {
    EdStream* stream;
    FrameworkContextRecord* context;
    uint32_t flags; // the load flags with 64 added
    int32_t zero;
};

// Reads the "Resources" section; on by default.
extern bool gLevelEditorDataReadsResources;
// The framework's scene folder, as the last resource list set it.
extern char gFrameworkSceneFolder[257];

// The scene slot used, -1 when the table is full (nothing is read then).
int32_t LevelEditorData_Load(LevelEditor* editor, const LevelEditorDataSource* source, LevelContainer* container,
                             FrameworkContextRecord* context, uint32_t loadFlags, uint32_t streamFlags,
                             int32_t* outSlot);
// layer: the layer's position in the load order, -1 for none.
void LevelEditorData_ReadSections(LevelEditor* editor, EdStream* stream, FrameworkContextRecord* context,
                                  LevelContainer* container, uint32_t loadFlags, int32_t layer = -1);
void LevelEditorData_SerialiseResources(LevelEditor* editor, EdStream* stream, LevelContainer* container);

// Reads each layer's file (the path's directory, its base name, the layer
// name and ".led") whole when it exists; blocks are heap memory, freed with
// LevelEditorFiles_Free.
void LevelEditorFiles_LoadPerClass(const char* path, LevelEditorDataSource* source);
void LevelEditorFiles_Free(LevelEditorDataSource* source);
