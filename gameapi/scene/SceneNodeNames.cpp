#include "gameapi/scene/SceneNodeNames.h"

#include "gameapi/levels/LevelEditor.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

int SceneNode_BuildName(const char* const* names, int32_t count, char* out, int32_t size)
{
    if (!out || size <= 0)
        return 0;
    out[0] = '\0';
    if (!names || count < 1 || !names[0] || !names[0][0] || RyStrCmp(names[0], "No_Name") == 0)
        return 0;
    std::string text = names[0];
    for (int32_t i = 1; i < count; ++i)
        if (names[i])
            text = std::string(names[i]) + "#" + text;
    std::snprintf(out, static_cast<size_t>(size), "SceneNode.%s", text.c_str());
    return 1;
}

void AILocatorLink_BuildName(const char* baseName, const char* const* otherNames, int32_t otherCount,
                             int32_t firstIndex, int32_t secondIndex, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    if (baseName && baseName[0]) {
        const size_t baseLength = std::strlen(baseName);
        std::vector<bool> taken;
        for (int32_t i = 0; i < otherCount; ++i) {
            const char* other = otherNames ? otherNames[i] : nullptr;
            if (!other || RyStrNICmp(other, baseName, static_cast<uint32_t>(baseLength)) != 0)
                continue;
            const char* underscore = std::strrchr(other, '_');
            if (!underscore || underscore != other + baseLength)
                continue;
            char* end = nullptr;
            const long number = std::strtol(underscore + 1, &end, 10);
            if (end == underscore + 1 || *end || number < 0 || number > 100000)
                continue;
            if (taken.size() <= static_cast<size_t>(number))
                taken.resize(static_cast<size_t>(number) + 1, false);
            taken[static_cast<size_t>(number)] = true;
        }
        size_t number = 0;
        while (number < taken.size() && taken[number])
            ++number;
        std::snprintf(out, static_cast<size_t>(size), "%s_%.2d", baseName, static_cast<int>(number));
        return;
    }
    if (firstIndex >= 0 && secondIndex >= 0)
        std::snprintf(out, static_cast<size_t>(size), "Link_%d_%d", firstIndex, secondIndex);
    else if (firstIndex >= 0)
        std::snprintf(out, static_cast<size_t>(size), "Link_%d_NULL", firstIndex);
    else if (secondIndex >= 0)
        std::snprintf(out, static_cast<size_t>(size), "Link_NULL_%d", secondIndex);
    else
        std::snprintf(out, static_cast<size_t>(size), "Link_NULL_NULL");
}

int32_t SceneInstance_CutSceneName(const LevelEditor* table, const char* baseName, char* out, int32_t size)
{
    if (!table || !out || size <= 0)
        return 0;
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
