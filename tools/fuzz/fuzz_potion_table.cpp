// The potion table over arbitrary text, read from a temporary data root into
// a small permanent region.
#include "game/gizmos/GizmoPotionTable.h"
#include "tools/fuzz/FuzzDataRoot.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// Writes the input to a potion file, loads it into a region sized for kPotionRecords records and
// looks up each table name.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 100000)
        return 0;
    const std::string& root = FuzzDataRoot("/tmp/fuzz_potions_XXXXXX");
    // If the folder already exists mkdir just fails, and the write goes ahead.
    mkdir((root + "/stuff").c_str(), 0700);
    FuzzDataRootWrite(root + "/stuff/potions.txt", data, size);
    std::vector<uint8_t> region(sizeof(PotionRecord) * kPotionRecords + 64);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    if (GizmoInterfaceMixer_InitPotionTable("stuff\\potions.txt", nullptr, &cursor, &end)) {
        for (int32_t i = 0; i < kPotionRecords; ++i)
            PotionTable_Find(gPotionTable[i].name);
    }
    // The region is freed on return, so the global table pointer must not outlive it.
    gPotionTable = nullptr;
    return 0;
}
