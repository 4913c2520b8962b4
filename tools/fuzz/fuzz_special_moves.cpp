// The special-move file over arbitrary text, into a small arena with guard
// bytes after it, with a character list and action names that hold a few names.
#include "game/actions/SpecialMoves.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
// Characters "a" (1) and "b" (2), the second of the variant 1 and a girl; actions "a" (1) and "b" (2).
void SetUpNames()
{
    static CharacterParams params[3];
    static CharListEntry list[3];
    static const char* const kActions[] = {"none", "a", "b"};
    const char* names[3] = {"none", "a", "b"};
    for (int i = 0; i < 3; ++i) {
        RyStrNCpy(list[i].name, names[i], int32_t(sizeof list[i].name));
        list[i].params = &params[i];
    }
    params[2].variant = 1;
    params[2].traits |= kTypeGirl;
    list[1].listFlags = kListSuperChar;
    gCharList = list;
    gCharListCount = 3;
    CharAnim_SetActionNameTables(kActions, 3, nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static const bool named = (SetUpNames(), true);
    (void)named;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("specialmoves.txt", text.data(), static_cast<uint32_t>(text.size()));
    // Room for 3 records: larger files end the load cleanly.
    constexpr size_t kArena = 3 * sizeof(SpecialMove) + 8, kGuard = 16;
    alignas(16) static uint8_t arena[kArena + kGuard];
    std::memset(arena + kArena, 0x5A, kGuard);
    uint8_t* cursor = arena + 1;
    SpecialMoveTable table;
    int32_t names[2] = {-1, -1};
    const SpecialMoveName table2[] = {{"a", &names[0]}, {"b", &names[1]}, {nullptr, nullptr}};
    const int32_t n = p ? SpecialMoves_Read(p, &table, &cursor, arena + kArena, table2) : 0;
    if (p)
        RyParClose(p);
    for (size_t i = 0; i < kGuard; ++i)
        if (arena[kArena + i] != 0x5A)
            std::abort();
    if (n < 0 || n > 3 || cursor > arena + kArena || (n == 0) != (table.records == nullptr))
        std::abort();
    for (int32_t i = 0; i < n; ++i) {
        const SpecialMove& m = table.records[i];
        if (m.attackerAction < 0 || m.victimAction < 0 || !m.attackers.Any() || !m.victims.Any() || m.percentChance > 100)
            std::abort();
        if ((m.attackerTrans[1] != 255 && m.attackerTrans[1] < m.attackerTrans[0]) ||
            (m.victimTrans[3] != 255 && m.victimTrans[3] < m.victimTrans[2]))
            std::abort();
    }
    for (int32_t id : names)
        if (id < -1 || id >= n)
            std::abort();
    return 0;
}
