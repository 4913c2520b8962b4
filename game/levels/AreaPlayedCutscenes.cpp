/*
 * Keeps a singly linked list of heap nodes per area, one for each cutscene added; definitions are
 * compared by address and duplicates are not filtered.
 */
#include "game/levels/AreaPlayedCutscenes.h"

#include "game/levels/AreaTable.h"
#include "ry2api/rycore/rymemorymanager.h"

bool Area_HasPlayedCutscene(const AreaRecord* area, const CutsceneDef* def)
{
    for (const AreaPlayedCutscene* n = area ? area->playedCutscenes : nullptr; n; n = n->next)
        if (n->definition == def)
            return true;
    return false;
}

void Area_AddPlayedCutscene(AreaRecord* area, const CutsceneDef* def)
{
    if (!area)
        return;
    auto* node = static_cast<AreaPlayedCutscene*>(RyMemAlloc(0, sizeof(AreaPlayedCutscene), 8, "cutscenes"));
    if (!node)
        return;
    *node = AreaPlayedCutscene{nullptr, nullptr, def};
    // tail points at the link to fill, so an empty list needs no separate case and the play order
    // is kept.
    AreaPlayedCutscene** tail = &area->playedCutscenes;
    while (*tail)
        tail = &(*tail)->next;
    *tail = node;
}

void Area_ForgetPlayedCutscenes(AreaRecord* area)
{
    if (!area)
        return;
    for (AreaPlayedCutscene* n = area->playedCutscenes; n;) {
        // Read before the free, which ends the node.
        AreaPlayedCutscene* next = n->next;
        RyMemFree(0, n);
        n = next;
    }
    area->playedCutscenes = nullptr;
}
