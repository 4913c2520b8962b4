// The door-web reader over arbitrary text, then linking and a route search
// over what it read, in a hub of three rooms (the third the second year's
// hall); the first byte's low bit reads the text as a shared room's file.
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelTable.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    static LevelRecord levels[3];
    static AreaRecord area;
    static char common[] = "shared";
    static const char* names[] = {"Y1Hall", "Y1Corridor", "Y2Hall"};
    for (int16_t i = 0; i < 3; ++i) {
        levels[i] = LevelRecord{};
        std::snprintf(levels[i].name, sizeof levels[i].name, "%s", names[i]);
        levels[i].index = i;
        levels[i].positionInArea = uint8_t(i);
        area.levels[i] = i;
    }
    area.levelCount = 3;
    gLevels = levels;
    gLevelCount = 3;
    levels[0].commonFolder = size && (data[0] & 1) ? common : nullptr;

    std::string text(reinterpret_cast<const char*>(data), size);
    GuideManager guide;
    if (RyParser* parser = RyParOpenMem("doorweb.txt", text.data(), uint32_t(text.size()))) {
        guide.ReadDoorWeb(parser, &levels[0]);
        RyParClose(parser);
    }
    WorldInfo world;
    world.area = &area;
    world.level = &levels[0];
    guide.LinkDoors(&world);
    DoorWebRoute route;
    for (int32_t list = 0; list < 3; ++list)
        for (const auto& door : guide.Doors(list))
            guide.PlanRoute(&world, door->name, &route);
    guide.ClearDoorWeb();
    gLevels = nullptr;
    gLevelCount = 0;
    return 0;
}
