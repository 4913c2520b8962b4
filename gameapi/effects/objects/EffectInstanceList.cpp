/*
 * Turns "Begin_inst" blocks into a doubly linked list of effect placements. A block's record is
 * allocated at its start, filled by the "VFX" and "Matrix" commands, and joins the list's tail
 * only at "End_inst". The command handlers share the current record and the target list through
 * file-level pointers, which EffectInstances_Read sets and clears, so reads must not overlap.
 */
#include "gameapi/effects/objects/EffectInstanceList.h"

#include "gameapi/keyword-files/EffectScript.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

EffectInstanceList* gLoadingList = nullptr;
EffectInstance* gCurrent = nullptr;

// Records are built with placement new in RyMemAlloc memory, so the destructor is called by hand
// and plain delete must not be used.
void FreeRecord(EffectInstance* r)
{
    r->~EffectInstance();
    RyMemFree(0, r);
}

} // namespace

void Vfx_CmdBeginInst(RyParser*)
{
    // A block left open loses its record.
    if (gCurrent)
        FreeRecord(gCurrent);
    gCurrent = nullptr;
    std::memcpy(EffectScript_CurrentMatrix(), kIdentity, sizeof kIdentity);
    void* memory = RyMemAlloc(0, sizeof(EffectInstance), 16, "effect instance");
    // With no record the block's other commands still consume their words but store nothing, and
    // "End_inst" adds nothing.
    if (!memory)
        return;
    gCurrent = new (memory) EffectInstance{nullptr, nullptr, {}, -1, -1};
    std::memcpy(gCurrent->matrix, kIdentity, sizeof kIdentity);
}

void Vfx_CmdVfx(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        word[0] = 0;
    if (gCurrent)
        gCurrent->script = int16_t(EffectScript_Find(word));
}

void Vfx_CmdMatrix(RyParser* p)
{
    float* m = EffectScript_CurrentMatrix();
    for (int i = 0; i < 16; ++i)
        m[i] = RyParGetFloat(p);
    if (gCurrent)
        std::memcpy(gCurrent->matrix, m, sizeof gCurrent->matrix);
}

void Vfx_CmdEndInst(RyParser*)
{
    EffectInstance* r = gCurrent;
    gCurrent = nullptr;
    if (!r)
        return;
    // Without a target list nobody would own the record.
    if (!gLoadingList) {
        FreeRecord(r);
        return;
    }
    r->previous = gLoadingList->last;
    r->next = nullptr;
    if (gLoadingList->last)
        gLoadingList->last->next = r;
    else
        gLoadingList->first = r;
    gLoadingList->last = r;
}

const RyParCommand kEffectInstanceCommands[] = {
    {"Begin_inst", Vfx_CmdBeginInst},
    {"VFX", Vfx_CmdVfx},
    {"Matrix", Vfx_CmdMatrix},
    {"End_inst", Vfx_CmdEndInst},
    {nullptr, nullptr},
};

void EffectInstances_Read(RyParser* parser, EffectInstanceList* list)
{
    if (!parser)
        return;
    char word[RY_PAR_BUFFER_BYTES];
    bool started = false;
    while (!started && RyParNextLine(parser))
        started = RyParReadWord(parser, word, sizeof word) && RyStrICmp(word, "Begin_inst") == 0;
    if (!started)
        return;
    gLoadingList = list;
    gCurrent = nullptr;
    // The search above has already consumed the first "Begin_inst", so its handler is run by hand
    // before the command table takes over.
    Vfx_CmdBeginInst(parser);
    RyParRunCommands(parser, kEffectInstanceCommands);
    // Input that ends before "End_inst" leaves an unlinked record here.
    if (gCurrent)
        FreeRecord(gCurrent);
    gCurrent = nullptr;
    gLoadingList = nullptr;
}

void EffectInstances_Free(EffectInstanceList* list)
{
    if (!list)
        return;
    for (EffectInstance* r = list->first; r;) {
        // The link is read before the record holding it is freed.
        EffectInstance* next = r->next;
        FreeRecord(r);
        r = next;
    }
    *list = EffectInstanceList{};
}
