// The area's resource list over arbitrary text, read through the area load's
// entry into a small region of its own, then released as an area change does.
#include "game/levels/GameWorld.h"
#include "game/levels/LevelResourceList.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelSets.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_area_sets_XXXXXX");
    mkdir((root + "/levels").c_str(), 0700);
    mkdir((root + "/levels/forest").c_str(), 0700);
    FuzzDataRootWrite(root + "/levels/forest/KuboSets.txt", data, size);
    // Level-table entries the list may name; their scenes never load.
    static LevelRecord levels[3];
    std::strcpy(levels[0].name, "Crypt");
    std::strcpy(levels[1].name, "Tower");
    std::strcpy(levels[2].name, "forest");
    gLevels = levels;
    gLevelCount = 3;
    static std::vector<uint8_t> region(4096);
    uint8_t* cursor = region.data();
    LevelResourceList_LoadArea("levels\\forest\\KuboSets.txt", &cursor, region.data() + region.size());
    LevelResourceList_ReleaseArea();
    if (gBuilderSetList) {
        LevelSets_Free(gBuilderSetList);
        delete gBuilderSetList;
        gBuilderSetList = nullptr;
    }
    gLevels = nullptr;
    gLevelCount = 0;
    return 0;
}
