/*
 * Gives materials a slot in the shared tables of ryDListGlobal and queues newly registered ones.
 * Registering holds the material lock while it appends to the queue and acquires a slot, which
 * enters the same lock again, so that lock must be recursive. Acquiring adjusts the usage count of
 * a material already in the table; otherwise it claims a slot and a header block and links both to
 * the material's record. While ryMtlLock is below 1, entering and leaving do nothing.
 */
#include "ry2api/ry3d/rymtlregister.h"

#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rythread_gen.h"

int ryMtlLock = 0;

void RyMtlLockEnter()
{
    if (ryMtlLock >= 1)
        RyCriticalSectionEnter(ryMtlLock, 1);
}

void RyMtlLockLeave()
{
    if (ryMtlLock >= 1)
        RyCriticalSectionLeave(ryMtlLock);
}

namespace {

int32_t Capacity()
{
    int32_t n = ryDListGlobal.capacity;
    return n < 0 ? 0 : (n > RY_DLIST_CAPACITY_MAX ? RY_DLIST_CAPACITY_MAX : n);
}

} // namespace

void RyMtlRegister(RYMTL* mtl)
{
    if (!mtl)
        return;
    RyDListGlobal& g = ryDListGlobal;
    RyMtlLockEnter();
    if (g.newCount >= 0 && g.newCount < Capacity()) {
        g.newQueue[g.newCount++] = mtl;
        RyMtlDListAcquire(mtl);
    }
    RyMtlLockLeave();
}

int RyMtlDListAcquire(RYMTL* mtl)
{
    if (!mtl)
        return 0;
    RyDListGlobal& g = ryDListGlobal;
    const int32_t n = Capacity();
    RyMtlLockEnter();

    for (int32_t i = 0; i < n; ++i) {
        // Usage 0 marks a free slot, so a pointer still standing in its table entry does not count
        // as a match.
        if (g.usage[i] != 0 && g.table[i] == mtl) {
            // Positive counts grow up, new (negative) ones grow down.
            if (g.usage[i] > 0) {
                // Counts stop at 127 and -128, since wrapping would flip their sign and with it
                // their meaning.
                if (g.usage[i] < INT8_MAX)
                    ++g.usage[i];
            } else if (g.usage[i] > INT8_MIN) {
                --g.usage[i];
            }
            RyMtlLockLeave();
            return 1;
        }
    }

    // Slot and header block are searched separately, so their indices may differ. Both are found
    // before anything is written, which leaves the tables unchanged on failure.
    int32_t slot = -1;
    for (int32_t i = 0; i < n && slot < 0; ++i)
        if (g.usage[i] == 0)
            slot = i;
    int32_t block = -1;
    for (int32_t i = 0; i < n && block < 0; ++i)
        if (!g.headerInUse[i])
            block = i;
    // A full slot table or no free header block leaves the material without a slot.
    if (slot < 0 || block < 0 || !g.recordPtrs[slot]) {
        RyMtlLockLeave();
        return 0;
    }

    RYDLISTMTL* record = g.recordPtrs[slot];
    g.usage[slot] = -1;
    g.table[slot] = mtl;
    record->slot = slot;
    mtl->dlistRecord = record;

    g.headerInUse[block] = 1;
    RyDListCmd* header = g.headers[block];
    RyDListHeaderWrite(header, mtl);
    record->header = header;

    RyMtlLockLeave();
    return 1;
}
