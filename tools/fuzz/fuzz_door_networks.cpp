// The door network reader over arbitrary text, read from a temporary data
// root; the level table knows "hub" and "tower".
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

// Writes the input to a file under a temporary root, loads it into a door system, then looks up
// each door that was read by its own level index and name before freeing the networks. Inputs over
// 100000 bytes are skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_door_networks_XXXXXX");
    mkdir((root + "/levels").c_str(), 0700);
    FuzzDataRootWrite(root + "/levels/door_networks.txt", data, size);
    // Static because gLevels still points here after the function returns.
    static LevelRecord levels[2];
    std::strcpy(levels[0].name, "hub");
    std::strcpy(levels[1].name, "tower");
    gLevels = levels;
    gLevelCount = 2;
    DoorSystem system;
    DoorSystem_InitializePerm(&system, "levels\\door_networks.txt");
    for (const DoorNetwork* n : system.networks)
        for (const DoorNetworkEntry& e : n->doors)
            DoorSystem_FindNetwork(&system, e.levelIndex, e.doorName);
    DoorSystem_FreeNetworks(&system);
    return 0;
}
