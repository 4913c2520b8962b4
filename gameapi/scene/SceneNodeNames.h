#pragma once

// The generated names of scene nodes, locator links and cut-scene
// instances.

#include <cstdint>

class LevelEditor;

// "SceneNode." followed by the names from the outermost parent down to the
// target, joined by '#'; names[0] is the target, names[count - 1] the
// outermost parent. 0 when the target's name is empty or "No_Name".
int SceneNode_BuildName(const char* const* names, int32_t count, char* out, int32_t size);

// A link's name: with a base name "%s_%.2d", the smallest number no other
// link of the base name carries after the last underscore of its name;
// otherwise from its ends' positions in the locator lists (-1: no end):
// "Link_%d_%d", "Link_%d_NULL", "Link_NULL_%d" or "Link_NULL_NULL".
void AILocatorLink_BuildName(const char* baseName, const char* const* otherNames, int32_t otherCount,
                             int32_t firstIndex, int32_t secondIndex, char* out, int32_t size);

// "%sCUT%d" with the first k from 1 that names no slot of the scene table.
int32_t SceneInstance_CutSceneName(const LevelEditor* table, const char* baseName, char* out, int32_t size);
