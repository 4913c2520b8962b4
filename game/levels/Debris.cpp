/*
 * Builds one debris table in permanent memory and finds debris kinds in it by name.
 * Debris_InitGame has to run first, as a lookup without a table gives -1. The table keeps only a
 * pointer to the name array, which must therefore outlive it.
 */
#include "game/levels/Debris.h"

#include "game/chartypes/CharTypeSteps.h"
#include "game/extras/Extras.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/rystring.h"

DebrisTable* gDebrisTable = nullptr;
const char* const* gGameDebrisNames = nullptr;
int32_t gGameDebrisNameCount = 157;

DebrisTable* Debris_Init(uint8_t** cursor, uint8_t* end, int32_t capacity, int32_t nameCount,
                         const char* const* names, int32_t flags)
{
    (void)flags;
    if (!cursor || !*cursor || capacity < 0 || nameCount < 0)
        return nullptr;
    void* block = Game_BumpAlloc(cursor, &end, sizeof(DebrisTable));
    if (!block)
        return nullptr;
    auto* table = new (block) DebrisTable{};
    table->capacity = capacity;
    // Without names the count is stored as 0, even when the caller passes 157.
    table->nameCount = names ? nameCount : 0;
    table->names = names;
    return table;
}

void Debris_InitGame()
{
    gDebrisTable = Debris_Init(PermBuffer_Cursor(), *PermBuffer_End(), 400, gGameDebrisNameCount,
                               gGameDebrisNames, 0);
}

int32_t Debris_FindByName(const char* name)
{
    const DebrisTable* t = gDebrisTable;
    if (!name || !t || !t->names)
        return -1;
    // Null entries are skipped but keep their index; of equal names the first wins.
    for (int32_t i = 0; i < t->nameCount; ++i)
        if (t->names[i] && RyStrICmp(t->names[i], name) == 0)
            return i;
    return -1;
}
