/*
 * Reads the "portaldoor" lines of a level's text into an array built in place at the world's
 * buffer cursor. The world keeps the array's pointer and count, and the cursor moves past it only
 * when at least one door was read. Resetting clears the per-door shown and hidden marks, and
 * ending drops the pointer without freeing, as the memory belongs to the buffer.
 */
#include "game/levels/PortalDoors.h"

#include "game/levels/GameWorld.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

int (*gPortalDoorFindSpecial)(RyGScene* scene, RyHSpecial* handle, const char* name) = RySpecialFind;


void PortalDoors_LoadFromText(WorldInfo* world, const char* text)
{
    // Cleared first, so every early return leaves the world without doors.
    world->portalDoors = nullptr;
    world->portalDoorCount = 0;
    if (!world->levelScene || !text || !world->bufferCursor)
        return;
    const size_t length = strnlen(text, 65535);
    RyParser* parser = RyParOpenMem("portaldoors", const_cast<char*>(text), uint32_t(length));
    if (!parser)
        return;
    // Entries hold native pointers: their own alignment, at least 4.
    Game_AlignCursor(&world->bufferCursor, &world->bufferEnd, alignof(PortalDoor) > 4 ? alignof(PortalDoor) : 4);
    uint8_t* start = world->bufferCursor;
    PortalDoor* list = reinterpret_cast<PortalDoor*>(start);
    const size_t capacity = size_t(world->bufferEnd - start) / sizeof(PortalDoor);
    int32_t count = 0;
    char word[64];
    while (RyParNextLine(parser) > 0 && size_t(count) < capacity) {
        if (!RyParReadWord(parser, word, sizeof word) || RyStrICmp(word, "portaldoor") != 0)
            continue;
        // Built locally, so a line whose special is not found takes up no entry.
        PortalDoor entry;
        if (!RyParReadWord(parser, word, sizeof word) || !gPortalDoorFindSpecial ||
            !gPortalDoorFindSpecial(world->levelScene, &entry.door, word))
            continue;
        // Kept in eight bits: 258 would become 2.
        entry.group = uint8_t(RyParGetInt(parser));
        while (RyParReadWord(parser, word, sizeof word))
            if (RyStrICmp(word, "trigger_at_end") == 0)
                entry.flags |= kPortalDoorTriggerAtEnd;
        new (&list[count++]) PortalDoor(entry);
    }
    RyParClose(parser);
    if (count == 0)
        return;
    world->portalDoors = list;
    world->portalDoorCount = count;
    world->bufferCursor = reinterpret_cast<uint8_t*>(list + count);
    Game_AlignCursor(&world->bufferCursor, &world->bufferEnd, 16);
}

void Level_ResetDoorPortalLinks(WorldInfo* level)
{
    // The trigger_at_end flag comes from the text and survives.
    for (int32_t i = 0; level && level->portalDoors && i < level->portalDoorCount; ++i)
        level->portalDoors[i].flags &= uint16_t(~(kPortalDoorShown | kPortalDoorHidden));
}

void PortalDoors_End(int32_t)
{
    if (WorldInfo* world = gCurrentWorld) {
        world->portalDoors = nullptr;
        world->portalDoorCount = 0;
    }
}
