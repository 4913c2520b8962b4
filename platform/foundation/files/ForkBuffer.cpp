/*
 * Closes a fork record's destination fork, if open, before freeing the record.
 */
#include "platform/foundation/files/ForkBuffer.h"

#include "host/fs/Catalog.h"

void DisposeForkBuffer(DropBoxForkRecord* record)
{
    if (record == nullptr)
        return;
    if (record->forkRef != 0)
        host::fs::CloseFork(record->forkRef);
    delete record;
}
