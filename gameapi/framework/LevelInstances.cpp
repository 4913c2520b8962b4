/*
 * Hands out slots of a table by index and keeps a kind and a visibility flag for each.
 * LevelInstances_Reset sets the table's size, and taking a slot never grows it. The other calls
 * look the index up through At, so one that is out of range or not taken changes nothing and reads
 * as 0.
 */
#include "gameapi/framework/LevelInstances.h"

#include <cstddef>
#include <vector>

namespace {

struct LevelInstance {
    uint8_t taken = 0;
    uint8_t kind = 0;
    uint8_t visible = 1;
};

std::vector<LevelInstance> gInstances;

LevelInstance* At(int32_t index)
{
    return index >= 0 && index < static_cast<int32_t>(gInstances.size()) && gInstances[index].taken ? &gInstances[index]
                                                                                                     : nullptr;
}

} // namespace

// Also frees every slot, so indices taken earlier no longer count as taken.
void LevelInstances_Reset(int32_t count) { gInstances.assign(count > 0 ? count : 0, LevelInstance{}); }

int32_t LevelInstance_Take()
{
    // The lowest free slot wins, so a released index can soon belong to another holder.
    for (std::size_t i = 0; i < gInstances.size(); ++i)
        if (!gInstances[i].taken) {
            gInstances[i] = LevelInstance{1, 0, 1};
            return static_cast<int32_t>(i);
        }
    return -1;
}

void LevelInstance_Release(int32_t index)
{
    if (LevelInstance* l = At(index))
        *l = LevelInstance{};
}

int32_t LevelInstance_SetKind(int32_t index, int32_t kind)
{
    LevelInstance* l = At(index);
    // Kind 0 is refused, which leaves it to mean that no kind has been set.
    if (!l || kind < 1 || kind > kLevelInstanceKindMax)
        return 0;
    l->kind = static_cast<uint8_t>(kind);
    return 1;
}

int32_t LevelInstance_GetKind(int32_t index)
{
    const LevelInstance* l = At(index);
    return l ? l->kind : 0;
}

int32_t LevelInstance_SetVisible(int32_t index, int32_t visible)
{
    LevelInstance* l = At(index);
    if (!l)
        return 0;
    // The result is the flag before the change; 0 can mean hidden or an index not taken.
    const int32_t previous = l->visible;
    l->visible = visible ? 1 : 0;
    return previous;
}
