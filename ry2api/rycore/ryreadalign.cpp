/*
 * Moves a file forward to an aligned position one byte at a time: from position 5 with mask 3 it
 * skips three bytes, to 8.
 */
#include "ry2api/rycore/ryreadalign.h"

#include "ry2api/rycore/ryfile/ryfile.h"

uint32_t RyFileReadAlign(uint32_t handle, uint32_t mask)
{
    RyFile* file = RyFileFromHandle(handle);
    if (!file) return 0;
    uint32_t skipped = 0;
    while (static_cast<uint64_t>(file->Tell()) & mask) {
        uint8_t byte;
        if (file->Read(&byte, 1) != 1) break; // the end comes first
        ++skipped;
    }
    return skipped;
}
