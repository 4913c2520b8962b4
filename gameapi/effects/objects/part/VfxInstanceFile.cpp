/*
 * Turns an instance file into a numbered record at the tail of a set's list, then runs the file's
 * commands while vfxCurrentSet points at that set. The record is linked and made current before
 * parsing starts, and it stays when the file cannot be opened. Freeing walks the same list and
 * leaves it empty, so numbering begins at 0 again.
 */
#include "gameapi/effects/objects/part/VfxInstanceFile.h"

#include "gameapi/effects/objects/VfxInstanceCommands.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

namespace {

const RyParCommand kInstanceCommands[] = {
    {"Begin_inst", Vfx_CmdBeginInst},
    {"VFX", Vfx_CmdVfx},
    {"Matrix", Vfx_CmdMatrix},
    {"End_inst", Vfx_CmdEndInst},
    {nullptr, nullptr},
};

bool NumberUsed(const VfxRecordList* list, int32_t number)
{
    for (const VfxInstanceRecord* r = list->first; r; r = r->next)
        if (r->number == number)
            return true;
    return false;
}

} // namespace

int32_t VfxSet_AddInstanceFile(VfxSet* set, const char* fileName)
{
    if (!set || !set->records)
        return -1;
    VfxRecordList* list = set->records;
    auto* record = new VfxInstanceRecord{};
    int32_t number = 0;
    // Each candidate is tested against the whole list, so gaps are refilled: with 0 and 2 in use
    // the loop stops at 1.
    while (NumberUsed(list, number))
        ++number;
    record->number = number;
    RyStrNCpy(record->fileName, fileName ? fileName : "", int32_t(sizeof record->fileName));
    if (list->last)
        list->last->next = record;
    else
        list->first = record;
    list->last = record;
    set->current = record;

    if (RyParser* p = fileName ? RyParOpenFile(fileName) : nullptr) {
        vfxCurrentSet = set;
        RyParRunCommands(p, kInstanceCommands);
        RyParCloseFile(p);
        vfxCurrentSet = nullptr;
    }
    return number;
}

void VfxSet_FreeInstanceRecords(VfxSet* set)
{
    if (!set || !set->records)
        return;
    for (VfxInstanceRecord* r = set->records->first; r;) {
        // Read before the delete, as r is gone afterwards.
        VfxInstanceRecord* next = r->next;
        delete r;
        r = next;
    }
    *set->records = VfxRecordList{};
    set->current = nullptr;
}
