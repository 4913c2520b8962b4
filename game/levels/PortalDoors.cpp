#include "game/levels/PortalDoors.h"

#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

int (*gPortalDoorFindSpecial)(RyGScene* scene, RyHSpecial* handle, const char* name) = RySpecialFind;

namespace {
uint8_t* RoundUp(uint8_t* p, uintptr_t alignment)
{
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + alignment - 1) & ~(alignment - 1));
}
} // namespace

void PortalDoors_LoadFromText(WorldInfo* world, const char* text)
{
    world->portalDoors = nullptr;
    world->portalDoorCount = 0;
    if (!world->levelScene || !text || !world->bufferCursor)
        return;
    const size_t length = strnlen(text, 65535);
    RyParser* parser = RyParOpenMem("portaldoors", const_cast<char*>(text), uint32_t(length));
    if (!parser)
        return;
    // Entries hold native pointers: their own alignment, at least 4.
    uint8_t* start = RoundUp(world->bufferCursor, alignof(PortalDoor) > 4 ? alignof(PortalDoor) : 4);
    if (start > world->bufferEnd)
        start = world->bufferEnd;
    world->bufferCursor = start;
    PortalDoor* list = reinterpret_cast<PortalDoor*>(start);
    const size_t capacity = size_t(world->bufferEnd - start) / sizeof(PortalDoor);
    int32_t count = 0;
    char word[64];
    while (RyParNextLine(parser) > 0 && size_t(count) < capacity) {
        if (!RyParReadWord(parser, word, sizeof word) || RyStrICmp(word, "portaldoor") != 0)
            continue;
        PortalDoor entry;
        if (!RyParReadWord(parser, word, sizeof word) || !gPortalDoorFindSpecial ||
            !gPortalDoorFindSpecial(world->levelScene, &entry.door, word))
            continue;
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
    uint8_t* end = RoundUp(reinterpret_cast<uint8_t*>(list + count), 16);
    world->bufferCursor = end <= world->bufferEnd ? end : world->bufferEnd;
}
