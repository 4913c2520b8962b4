#pragma once

#include "ry2api/rycore/ryfile/ryfile.h"

// The archive's registry of objects and arrays read so far, in pages of 1024
// entries taken from heap 0 (aligned to 32) when first needed.

// Registers an object; 0 when the registry is full or a page cannot be had.
int RyArchiveRegister(RyArchive* archive, void* object, uint32_t count);
// The entry of an earlier registration, or null for an index not registered.
const RyArchiveEntry* RyArchiveLookup(const RyArchive* archive, uint32_t index);
// Returns the registry's pages and empties it.
void RyArchiveRegistryFree(RyArchive* archive);
