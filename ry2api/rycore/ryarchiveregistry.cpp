/*
 * Stores each registered object under the next free index, which is registryCount at that moment,
 * and finds it again by index and kind. All three functions share the archive's page table and
 * count, so the order of registration decides an object's index.
 */
#include "ry2api/rycore/ryarchiveregistry.h"

#include "ry2api/rycore/rymemorymanager.h"

int RyArchiveRegister(RyArchive* archive, void* object, uint32_t count, uint32_t kind)
{
    uint32_t index = archive->registryCount;
    uint32_t page = index / RY_ARCHIVE_PAGE_ENTRIES;
    if (page >= RY_ARCHIVE_PAGES) return 0;
    if (!archive->registry[page]) {
        archive->registry[page] = static_cast<RyArchiveEntry*>(
            RyMemAlloc(0, RY_ARCHIVE_PAGE_ENTRIES * sizeof(RyArchiveEntry), 32, "ArchiveRegistry"));
        // Failing here leaves registryCount unchanged, so a later call tries the same index again.
        if (!archive->registry[page]) return 0;
    }
    archive->registry[page][index % RY_ARCHIVE_PAGE_ENTRIES] = {object, count, kind};
    archive->registryCount = index + 1;
    return 1;
}

const RyArchiveEntry* RyArchiveLookup(const RyArchive* archive, uint32_t index, uint32_t kind)
{
    if (index >= archive->registryCount) return nullptr;
    const RyArchiveEntry* page = archive->registry[index / RY_ARCHIVE_PAGE_ENTRIES];
    if (!page) return nullptr;
    // Index 1500 is slot 476 of page 1.
    const RyArchiveEntry* entry = &page[index % RY_ARCHIVE_PAGE_ENTRIES];
    return entry->kind == kind ? entry : nullptr;
}

void RyArchiveRegistryFree(RyArchive* archive)
{
    for (RyArchiveEntry*& page : archive->registry) {
        if (page) RyMemFree(0, page);
        page = nullptr;
    }
    archive->registryCount = 0;
}
