#include "ry2api/rycore/ryfile/ryfiletm.h"

#include "ry2api/rycore/rymemorymanager.h"

// Ends a search: the listing the host sent goes back to the global heap
// (kept while frees are disabled), and the search's table entry is freed.
// Nothing is sent to the host.
void RyFileDeviceTM::FindClose(int slot)
{
    if (slot < 1 || slot >= RY_FIND_SLOTS) return;
    if (uint8_t* listing = m_listing[slot]) {
        RyMemHeap* heap = RyMemGlobalHeap();
        if (!RyQuitRequested.load() && heap) RyMemHeapFree(heap, listing);
        m_listing[slot] = nullptr;
    }
    m_listingBytes[slot] = m_listingCursor[slot] = 0;
    RyFileFindSlotFree(slot);
}
