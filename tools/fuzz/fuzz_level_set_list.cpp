// The level set list file over arbitrary text, read from a temporary data
// root; its "Collection" lines may name the file itself.
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSets.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_set_list_XXXXXX");
    FuzzDataRootWrite(root + "/KuboSets.txt", data, size);
    // Two level-table entries the list may name; their scenes never load.
    static LevelRecord levels[2];
    std::strcpy(levels[0].name, "Crypt");
    std::strcpy(levels[1].name, "Tower");
    gLevels = levels;
    gLevelCount = 2;
    LevelSetList* list = LevelSets_Load(nullptr, "KuboSets.txt", nullptr, nullptr, nullptr);
    if (list) {
        LevelSets_Free(list);
        delete list;
    }
    gLevels = nullptr;
    gLevelCount = 0;
    return 0;
}
