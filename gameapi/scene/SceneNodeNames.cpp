/*
 * Builds two kinds of names into a caller's buffer: a node's name from its chain of parents, and a
 * cut-scene name numbered to differ from those in the scene table.
 */
#include "gameapi/scene/SceneNodeNames.h"

#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <string>

int SceneNode_BuildName(const char* const* names, int32_t count, char* out, int32_t size)
{
    if (!out || size <= 0)
        return 0;
    out[0] = '\0';
    if (!names || count < 1 || !names[0] || !names[0][0] || RyStrCmp(names[0], "No_Name") == 0)
        return 0;
    std::string text = names[0];
    // Prepends each parent, so Door, House becomes "House#Door"; null entries are skipped.
    for (int32_t i = 1; i < count; ++i)
        if (names[i])
            text = std::string(names[i]) + "#" + text;
    std::snprintf(out, static_cast<size_t>(size), "SceneNode.%s", text.c_str());
    return 1;
}

int32_t SceneInstance_CutSceneName(const LevelEditor* table, const char* baseName, char* out, int32_t size)
{
    if (!table || !out || size <= 0)
        return 0;
    // The slots can take at most kSceneSlotCount of these candidates, so one stays free while the
    // buffer keeps them distinct.
    for (int32_t k = 1; k <= kSceneSlotCount + 1; ++k) {
        std::snprintf(out, static_cast<size_t>(size), "%sCUT%d", baseName ? baseName : "", k);
        bool used = false;
        for (const SceneSlot& slot : table->slots)
            used = used || (slot.state != kSceneSlotFree && RyStrICmp(slot.name, out) == 0);
        if (!used)
            return k;
    }
    return 0;
}
