// A saved builder level block (a save slot's bytes or a premade file's body):
// checked and unpacked into a world holding only a level record. A refused
// block leaves the record as it was; an accepted one re-packs.
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/levels/GameWorld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> image(kBuilderImageBytes);
    static std::vector<uint8_t> packed(kBuilderBlockBytes);
    static WorldInfo* world = new WorldInfo();
    static BuilderLevelRecord record;
    // The block as the loader hands it over: in a buffer of its own size.
    std::vector<uint8_t> block(data, data + size);
    record = BuilderLevelRecord{};
    std::strcpy(record.levelName, "BEFORE");
    world->builderRecord = &record;
    const BuilderBlockFault fault =
        Builder_UnpackLevelBlock(nullptr, world, block.data(), uint32_t(block.size()), image.data());
    if (fault != BuilderBlockFault::None) {
        if (std::strcmp(record.levelName, "BEFORE") != 0)
            std::abort();
        return 0;
    }
    if (record.levelName[20] != 0 || record.firstName[31] != 0 || record.groupCount > 3)
        std::abort();
    if (Builder_PackLevel(nullptr, world, packed.data(), image.data()) == 0)
        std::abort();
    return 0;
}
