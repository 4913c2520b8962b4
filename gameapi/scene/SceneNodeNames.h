#pragma once

// The generated names of scene nodes, locator links and cut-scene
// instances.

#include <cstdint>

class LevelEditor;

// "SceneNode." followed by the names from the outermost parent down to the
// target, joined by '#'; names[0] is the target, names[count - 1] the
// outermost parent. 0 when the target's name is empty or "No_Name".
int SceneNode_BuildName(const char* const* names, int32_t count, char* out, int32_t size);

// "%sCUT%d" with the first k from 1 that names no slot of the scene table.
int32_t SceneInstance_CutSceneName(const LevelEditor* table, const char* baseName, char* out, int32_t size);
