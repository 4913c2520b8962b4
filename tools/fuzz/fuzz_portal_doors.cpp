// The "portaldoor" lines of a level text over arbitrary bytes, into a small
// level buffer, with every name found as a special.
#include "game/levels/GameWorld.h"
#include "game/levels/PortalDoors.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    gPortalDoorFindSpecial = [](RyGScene* scene, RyHSpecial* handle, const char* name) {
        handle->scene = scene;
        handle->special = nullptr;
        return name[0] != 'x' ? 1 : 0;
    };
    const std::string text(reinterpret_cast<const char*>(data), size);
    static RyGScene scene;
    std::vector<uint8_t> buffer(8 * sizeof(PortalDoor) + 8);
    WorldInfo world;
    world.levelScene = &scene;
    world.bufferStart = world.bufferCursor = buffer.data();
    world.bufferEnd = buffer.data() + buffer.size();
    PortalDoors_LoadFromText(&world, text.c_str());
    if (world.bufferCursor > world.bufferEnd || world.portalDoorCount > 8)
        __builtin_trap();
    return 0;
}
