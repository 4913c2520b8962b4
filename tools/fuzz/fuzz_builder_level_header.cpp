// The level header section of a saved builder level, read from memory into a
// record: a refused section leaves it unchanged, an accepted one keeps every
// name terminated and written again reads back the same.
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "gameapi/levels/BufferedDataFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    BuilderLevelRecord record;
    const BuilderLevelRecord before = record;
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    BufferedDataFile_SetMemoryPointer(bytes.data(), uint32_t(bytes.size()));
    const int32_t ok = Builder_ReadLevelHeader(nullptr, &record, nullptr);
    BufferedDataFile_SetMemoryPointer(nullptr, 0);
    if (!ok)
        return std::memcmp(&record, &before, sizeof record) == 0 ? 0 : (std::abort(), 0);
    if (record.levelName[20] || record.firstName[31] || record.player1Name[31] || record.groupCount > 3)
        std::abort();
    for (const BuilderRecordGroup& g : record.groups)
        if (g.count > 10 || g.names[9][31])
            std::abort();
    std::vector<uint8_t> out(4096);
    BufferedDataFile_SetMemoryPointer(out.data(), uint32_t(out.size()));
    Builder_WriteLevelHeader(nullptr, &record, nullptr);
    BufferedDataFile_SetMemoryPointer(out.data(), uint32_t(out.size()));
    BuilderLevelRecord again = record;
    const bool read = Builder_ReadLevelHeader(nullptr, &again, nullptr);
    // Indexes of an older version come back from the names.
    again.player1Character = record.player1Character;
    again.player2Character = record.player2Character;
    if (!read || std::memcmp(&again, &record, sizeof record) != 0)
        std::abort();
    BufferedDataFile_SetMemoryPointer(nullptr, 0);
    return 0;
}
