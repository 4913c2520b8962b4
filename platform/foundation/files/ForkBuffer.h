#pragma once

#include "host/cf/MacTypes.h"

// One fork waiting to be copied into a drop box: its name, its size, and
// the destination fork once it is open (0 while not).
struct DropBoxForkRecord {
    HFSUniStr255 forkName;
    SInt64 logicalSize;
    SInt16 forkRef;
};

// Closes the record's destination fork when it is open and frees the record
// (made with new); nothing for null.
void DisposeForkBuffer(DropBoxForkRecord* record);
inline void DisposeForkRecord(DropBoxForkRecord* record)
{
    DisposeForkBuffer(record);
}
