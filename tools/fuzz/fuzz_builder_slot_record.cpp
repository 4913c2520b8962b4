// A builder level slot record as the progress data stores it: any 1112 bytes
// give a record whose texts end in their fields and whose counts and indexes
// lie in their ranges, and written again read back the same.
#include "game/builder/BuilderModes.h"
#include "game/progress/BuilderSlotRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(kBuilderSlotRecordBytes, 0);
    std::memcpy(bytes.data(), data, size < bytes.size() ? size : bytes.size());
    BuilderLevelRecord record;
    BuilderSlotRecord_Parse(bytes.data(), &record);
    if (record.firstName[31] || record.levelName[20] || record.player1Name[31] || record.player2Name[31] ||
        record.groupCount > 3 || record.state > 2 || record.setTheme > 7 || record.sceneTheme > 13 ||
        record.levelOption > 12 || record.sessionOption > 4)
        std::abort();
    for (const BuilderRecordGroup& g : record.groups) {
        if (g.count > 10)
            std::abort();
        for (const auto& name : g.names)
            if (name[31])
                std::abort();
    }
    std::vector<uint8_t> out(kBuilderSlotRecordBytes, 0xEE);
    BuilderSlotRecord_Serialize(record, out.data());
    BuilderLevelRecord again;
    BuilderSlotRecord_Parse(out.data(), &again);
    if (std::memcmp(&again, &record, sizeof record) != 0)
        std::abort();
    return 0;
}
