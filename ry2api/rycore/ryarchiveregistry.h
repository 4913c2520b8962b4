#pragma once

#include "ry2api/rycore/ryfile/ryfile.h"

// The archive's registry of objects and arrays read so far, in pages of 1024
// entries taken from heap 0 (aligned to 32) when first needed.

// Registers an object of a reader-defined kind; 0 when the registry is full or
// a page cannot be had.
int RyArchiveRegister(RyArchive* archive, void* object, uint32_t count, uint32_t kind);
// The entry of an earlier registration of that kind, or null for an index not
// registered or registered as something else (a file may name any index).
const RyArchiveEntry* RyArchiveLookup(const RyArchive* archive, uint32_t index, uint32_t kind);
// Returns the registry's pages and empties it.
void RyArchiveRegistryFree(RyArchive* archive);
