#pragma once

#include "host/cf/MacTypes.h"
#include "host/fs/Catalog.h"

// File-system records of the foundation's file classes, over the host's
// catalog: an FSRef is an item's identity, an FSSpec names an item (which
// need not exist) by its folder and a short Mac Roman name.
typedef host::fs::ItemRef FSRef;

struct FSSpec {
    SInt16 vRefNum = 0;
    SInt32 parID = 0;       // the folder's node number (low 32 bits)
    Str63 name = {};        // Pascal string, Mac Roman
    FSRef parent;           // the folder itself
};

typedef SInt32 CFURLPathStyle;
inline constexpr CFURLPathStyle kCFURLPOSIXPathStyle = 0;
inline constexpr CFURLPathStyle kCFURLHFSPathStyle = 1;
inline constexpr CFURLPathStyle kCFURLWindowsPathStyle = 2;

// Fork selectors of CFile's fork calls.
inline constexpr SInt16 kResourceForkSelector = 0;
inline constexpr SInt16 kDataForkSelector = 1;

// Four-character codes the file classes use.
inline constexpr OSType kUnknownType = 0x3F3F3F3F;   // '????'
inline constexpr OSType kTextType = 0x54455854;      // 'TEXT'
inline constexpr OSType kApplicationType = 0x4150504C; // 'APPL'
inline constexpr OSType kBusyType = 0x627A7920;      // 'bzy '
