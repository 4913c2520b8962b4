/*
 * Reorders a list in place through a stack copy filled in two passes, bosses and then the rest.
 */
#include "game/chartypes/CharIdLists.h"

#include "game/levels/AreaText.h"

#include <cstring>

void CharIdList_BossesFirst(CharIdEntry* list, int32_t count)
{
    if (!list || count < 2)
        return;
    CharIdEntry sorted[kCharListCapacity];
    // Entries past the capacity stay where they are, after the sorted ones.
    if (count > kCharListCapacity)
        count = kCharListCapacity;
    int32_t n = 0;
    for (int32_t pass = 0; pass < 2; ++pass)
        for (int32_t i = 0; i < count; ++i)
            if (((list[i].flags & kCharIdBoss) != 0) == (pass == 0))
                sorted[n++] = list[i];
    memcpy(list, sorted, sizeof(CharIdEntry) * size_t(count));
}
