// The item-type file reader over arbitrary text, into a small region with
// guard bytes after it, with a locator table so locator blocks are taken.
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/items/ItemTypes.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {
// The defined locators and a few action names, set once.
void DefineNames()
{
    // The tables and the arena are static, so whatever the setters keep of them stays valid for
    // later inputs.
    static const char* const kActions[] = {"idle", "attack", "throw"};
    CharAnim_SetActionNameTables(kActions, 3, nullptr);
    static const SpecialNameEntry kObjects[] = {{0, 0, "apple"}, {0, 0, "axe"}, {0xFF, 0, nullptr}};
    SpecialNames_Init(kObjects, nullptr, nullptr, 8, 0);
    static char text[] = "left_hand\nright_hand\nback\nhip\nhead\n";
    static uint8_t arena[128];
    uint8_t* cursor = arena;
    // The length leaves out the string's closing zero, so the parser is given just the five name
    // lines.
    RyParser* p = RyParOpenMem("defined_locators.txt", text, uint32_t(sizeof text - 1));
    DefinedLocators_Read(p, &cursor, arena + sizeof arena);
    RyParCloseFile(p);
}
} // namespace

// Reads one input as an item-type file, then aborts if the reader left its region, moved the
// region's end or returned a table that breaks its limits.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // The comma expression runs DefineNames while the static is initialised, so only the first
    // input that passes the size check pays for it.
    static const bool defined = (DefineNames(), true);
    (void)defined;
    std::vector<uint8_t> text(data, data + size);
    constexpr size_t kRegion = 16 * 1024, kGuard = 16;
    alignas(16) static uint8_t region[kRegion + kGuard];
    // The region is static, so it is cleared each time to keep one input's records from showing up
    // in the next.
    std::memset(region, 0, kRegion);
    std::memset(region + kRegion, 0x5A, kGuard);
    uint8_t* cursor = region;
    uint8_t* end = region + kRegion;
    ItemTypeTable* t = ItemTypes_LoadMem("PlayerItemTypes.txt", text.data(), static_cast<uint32_t>(text.size()),
                                         &cursor, &end);
    // An overrun of up to 16 bytes shows here as a changed guard byte, unless the byte written is
    // itself 0x5A.
    for (size_t i = 0; i < kGuard; ++i)
        if (region[kRegion + i] != 0x5A)
            std::abort();
    // The reader gets both pointers by address. The end must come back unchanged, while the cursor
    // may equal it, which means all 16384 bytes are used.
    if (end != region + kRegion || cursor > end)
        std::abort();
    if (t) {
        // A null table is an accepted result, but a returned one must hold at least one record.
        if (t->count <= 0)
            std::abort();
        for (int32_t i = 0; i < t->count; ++i) {
            const ItemType& r = t->records[i];
            if (!r.objName[0] || std::strlen(r.name) >= sizeof r.name || std::strlen(r.objName) >= sizeof r.objName ||
                std::strlen(r.boltTypeName) >= sizeof r.boltTypeName || ItemType_PutAwayCount(&r) > 2 ||
                ItemType_StreakCount(&r) > 2 || r.extraCount > 4)
                std::abort();
        }
    }
    return 0;
}
