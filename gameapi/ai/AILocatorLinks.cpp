/*
 * Finds, makes and names the one-way links between two locators. A lookup scans the link list of a
 * slot's AI data for both ends; on a miss the class system makes the object, then the ends, the
 * flag and the name are set, and the create event goes out last. The call that also sets a cost
 * builds on this path and writes its own words after the event. Naming collects the names of the
 * group's other links from the same list and hands them to a text routine that reads no AI data.
 */
#include "gameapi/ai/AILocatorLinks.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneNodeNames.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kLinkNameBytes = 256;

AIManager* SlotData(int32_t slot)
{
    // An out-of-range slot such as -1 gives null, which the link routines treat as having no AI
    // data.
    return slot >= 0 && slot < kSceneSlotCount ? AI_GetSlotData(slot) : nullptr;
}

AIConvexLocatorLink* FindLink(AIManager* data, const AIConvexLocator* a, const AIConvexLocator* b)
{
    if (!data)
        return nullptr;
    // The order of the ends counts: a link from b to a does not answer a search from a to b.
    for (AIConvexLocatorLink* link = data->links.First(); link; link = CSListHeader<AIConvexLocatorLink>::Next(link))
        if (link->root == a && link->destination == b)
            return link;
    return nullptr;
}

void SetFlag(AIConvexLocatorLink* link, uint32_t flag)
{
    // Bits other than bit 0 are kept: flags of 2 become 3 with a nonzero flag and go back to 2
    // with a zero one.
    link->editorFlags = static_cast<char>(flag ? (link->editorFlags | 1) : (link->editorFlags & ~1));
}

// The place of a locator in the locator list of its own slot, -1 when absent.
int32_t PlaceOf(AIConvexLocator* locator)
{
    return locator ? AI_LocatorIndex(SlotData(locator->GetSceneSlot()), locator) : -1;
}

} // namespace

AIConvexLocatorLink* AILocatorLink_FindOrCreate(uint32_t, AIConvexLocator* a, AIConvexLocator* b, uint32_t flag)
{
    if (!a || !b)
        return nullptr;
    const int32_t slot = a->GetSceneSlot();
    AIManager* data = SlotData(slot);
    if (!data)
        return nullptr;
    if (AIConvexLocatorLink* found = FindLink(data, a, b)) {
        SetFlag(found, flag);
        return found;
    }
    AIConvexLocatorLinkHelper* helper = AIConvexLocatorLinkHelper_Get();
    EdClassRegistry* registry = helper->classRecord ? helper->classRecord->registry : nullptr;
    // The link goes into a's slot even when b lies in another; the same context is later passed on
    // with the event.
    EdCreationContext context{1, slot, 0};
    auto* link = static_cast<AIConvexLocatorLink*>(
        EdClass_CreateObject(registry, helper, nullptr, 0, 0, 6, 0, &context));
    if (!link)
        return nullptr;
    link->root = a;
    link->destination = b;
    SetFlag(link, flag);
    AILocatorLink_UpdateName(link);
    // Sent after the ends and the name are set, so a listener can already read them. Without a
    // framework the link is still made and returned.
    if (gGameFramework) {
        const int32_t classNumber =
            registry && helper->classRecord ? EdClassRegistry_IndexOf(registry, helper->classRecord) : -1;
        gGameFramework->SendCreateEvent(link, classNumber, 0, 0, 0, 4, 0, &context);
    }
    return link;
}

AIConvexLocatorLink* AILocatorLink_Ensure(AIManager* manager, AIConvexLocator* a, AIConvexLocator* b,
                                          uint32_t attributes, uint32_t capabilityFlags, float cost)
{
    if (!a || !b)
        return nullptr;
    // The fallback below searches and creates in a's own slot, so the manager is expected to be
    // that slot's AI data. A null manager goes straight to the fallback.
    if (AIConvexLocatorLink* found = FindLink(manager, a, b)) {
        found->cost = cost;
        return found;
    }
    AIConvexLocatorLink* link = AILocatorLink_FindOrCreate(0, a, b, 0);
    if (!link)
        return nullptr;
    // These words follow the create event, so its listeners do not see them yet. Attributes of 0x5
    // become 0x10000005.
    link->attributes = attributes | kAIAutoCreated;
    link->capabilityFlags = capabilityFlags;
    link->cost = cost;
    return link;
}

void AILocatorLink_UpdateName(AIConvexLocatorLink* link)
{
    if (!link)
        return;
    char text[kLinkNameBytes] = {};
    const char* group = ShortString_Text(link->edgeGroup);
    AIManager* data = SlotData(link->sceneSlot);
    if (group && group[0] && data) {
        std::vector<const char*> others;
        for (AIConvexLocatorLink* other = data->links.First(); other;
             other = CSListHeader<AIConvexLocatorLink>::Next(other)) {
            const char* otherGroup = ShortString_Text(other->edgeGroup);
            // Skipping the link itself lets a rename keep its number: Edge_01 beside Edge_00
            // becomes Edge_01 again.
            if (other != link && other->name && otherGroup && RyStrICmp(otherGroup, group) == 0)
                others.push_back(ShortString_Text(other->name));
        }
        AILocatorLink_BuildName(group, others.data(), static_cast<int32_t>(others.size()), -1, -1, text,
                                sizeof text);
    } else {
        AILocatorLink_BuildName(nullptr, nullptr, 0, PlaceOf(link->root), PlaceOf(link->destination), text,
                                sizeof text);
    }
    ShortString_Free(&link->name);
    link->name = ShortString_Create(text);
}

void AILocatorLink_BuildName(const char* baseName, const char* const* otherNames, int32_t otherCount,
                             int32_t firstIndex, int32_t secondIndex, char* out, int32_t size)
{
    if (!out || size <= 0)
        return;
    if (baseName && baseName[0]) {
        const size_t baseLength = std::strlen(baseName);
        // taken[n] tells that number n is in use. Other names Edge_00 and Edge_02 give true,
        // false, true, so the new name is Edge_01.
        std::vector<bool> taken;
        for (int32_t i = 0; i < otherCount; ++i) {
            const char* other = otherNames ? otherNames[i] : nullptr;
            if (!other || RyStrNICmp(other, baseName, static_cast<uint32_t>(baseLength)) != 0)
                continue;
            const char* underscore = std::strrchr(other, '_');
            // The last underscore must directly follow the base name: for base "Edge",
            // "Edge_Side_03" does not count.
            if (!underscore || underscore != other + baseLength)
                continue;
            char* end = nullptr;
            const long number = std::strtol(underscore + 1, &end, 10);
            // Skips suffixes without digits or with trailing text, such as "Edge_7x". The upper
            // limit also bounds how far the vector can grow.
            if (end == underscore + 1 || *end || number < 0 || number > 100000)
                continue;
            if (taken.size() <= static_cast<size_t>(number))
                taken.resize(static_cast<size_t>(number) + 1, false);
            taken[static_cast<size_t>(number)] = true;
        }
        size_t number = 0;
        // With no gap the loop ends at the vector's size: 0 and 1 taken gives 2.
        while (number < taken.size() && taken[number])
            ++number;
        std::snprintf(out, static_cast<size_t>(size), "%s_%.2d", baseName, static_cast<int>(number));
        return;
    }
    // Index 0 is a real place; a negative one is written as NULL.
    if (firstIndex >= 0 && secondIndex >= 0)
        std::snprintf(out, static_cast<size_t>(size), "Link_%d_%d", firstIndex, secondIndex);
    else if (firstIndex >= 0)
        std::snprintf(out, static_cast<size_t>(size), "Link_%d_NULL", firstIndex);
    else if (secondIndex >= 0)
        std::snprintf(out, static_cast<size_t>(size), "Link_NULL_%d", secondIndex);
    else
        std::snprintf(out, static_cast<size_t>(size), "Link_NULL_NULL");
}
