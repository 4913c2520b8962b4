/*
 * Keeps the records in a fixed array, filled from the front and searched in order, so a record's
 * address stays valid until the list is cleared and its slot is used again.
 */
#include "game/front-end/GuiVariables.h"

#include "game/levels/LevelStart.h"

#include <strings.h>

#include <cstring>

namespace {

struct Entry {
    char name[kGuiVariableNameBytes];
    GuiVariable record;
};
Entry gEntries[kGuiVariableCapacity];
int32_t gCount = 0;

} // namespace

GuiVariable* GuiVariable_Find(const char* name)
{
    if (!name || !*name)
        return nullptr;
    // Only the first 31 characters count, as many as a slot stores, so longer names that differ
    // after them share one record.
    for (int32_t i = 0; i < gCount; ++i)
        if (strncasecmp(gEntries[i].name, name, kGuiVariableNameBytes - 1) == 0)
            return &gEntries[i].record;
    return nullptr;
}

GuiVariable* GuiVariable_FindOrCreate(const char* name)
{
    if (GuiVariable* found = GuiVariable_Find(name))
        return found;
    if (!name || !*name || gCount >= kGuiVariableCapacity)
        return nullptr;
    Entry& e = gEntries[gCount++];
    std::strncpy(e.name, name, sizeof e.name - 1);
    e.name[sizeof e.name - 1] = 0;
    e.record = GuiVariable{};
    return &e.record;
}

int32_t GuiVariable_Count() { return gCount; }

void GuiVariables_Clear()
{
    for (int32_t i = 0; i < gCount; ++i)
        gEntries[i] = Entry{};
    gCount = 0;
}
