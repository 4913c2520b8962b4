#pragma once

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>

// Disk images, volume names and POSIX permissions. The disk-image tool of
// the Mac does not exist here: attaching finds nothing to attach (-43, with
// nothing run) and detaching has nothing to do.

// One permission change of owner, group or others: each of read, write and
// execute is 1 (set the bit), -1 (clear it) or anything else (leave it).
struct PermissionTriple {
    PermissionTriple(int32_t r, int32_t w, int32_t x) : read(r), write(w), execute(x) {}
    int32_t read;
    int32_t write;
    int32_t execute;
};

void DetachDiskImage(const CString& target, bool wait);
OSErr DetachImageIfAttached(const CFile& image, bool wait);
OSErr AttachDiskImage(const CFile& image, CFile* mountFolder, uint32_t expectedChecksum, bool noBrowse,
                      const CString& mountPoint);

// The name of the index-th mounted volume (1 for the first); nsvErr (-35)
// past the last, with the name unchanged.
OSErr GetVolumeName(int index, CString& name, SInt16* volume);

// Changes the mode bits of the item itself (links are not followed, and are
// left alone); true when nothing needed changing or the change was made.
bool SetPermissions(const CFile& item, PermissionTriple owner, PermissionTriple group, PermissionTriple others);
// True when every regular file of the tree can be opened for writing.
// Invisible items count as writable; FIFOs, devices and links are not opened;
// no folder is entered twice.
bool CanWriteTree(const CFile& item);
