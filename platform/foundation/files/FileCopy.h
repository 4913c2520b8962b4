#pragma once

#include "platform/foundation/files/FileTypes.h"
#include "platform/foundation/strings/CString.h"

// Copying a file or a folder tree with every fork, its Finder information,
// permissions and dates, and deleting one. Links are copied and deleted as
// links, never followed.

// What a copy does when the name is taken in the destination folder.
inline constexpr UInt32 kDuplicateNone = 0;    // fail with dupFNErr
inline constexpr UInt32 kDuplicateReplace = 1; // replace the existing item
inline constexpr UInt32 kDuplicateNumber = 2;  // "name 1.ext" … "name 9.ext"

// Told the result of each item's copy; a non-zero answer stops the copy.
typedef OSErr (*CopyFilterProc)(bool containerChanged, UInt32 level, OSErr error,
                                const host::fs::CatalogInfo* info, const FSRef* newItem,
                                const FSSpec* newSpec, const CString* name, void* userData);

struct CopyFilter {
    CopyFilterProc callback = nullptr;
    bool wantFSSpec = false;
    bool wantName = false;
    void* userData = nullptr;
};

inline constexpr OSErr kDestinationInsideSourceErr = -1234;

// Copies source into the destination folder under newName (the source's
// own name when null). maxLevels limits the folder levels copied (0 = all).
// Without a filter, single items that fail are skipped and the first such
// error is the result.
OSErr CopyFSObject(const FSRef& source, const FSRef& destinationFolder, UInt32 maxLevels, UInt32 duplicateAction,
                   const CString* newName, const CopyFilter* filter, FSRef* newRef, FSSpec* newSpec);

// Deletes a file, or a folder with everything in it.
OSErr DeleteFSObject(const FSRef& item);
// Deletes everything inside a folder; the first error stops.
OSErr DeleteFolderContents(const FSRef& folder);
