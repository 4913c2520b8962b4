/*
 * Keeps lists of gizmo references that are stored by name and bound to live gizmos afterwards.
 * GizmoList_Save writes names and values, GizmoList_Load rebuilds unbound items from them, and
 * GizmoList_Resolve then looks up the pointers. Resolve has to follow Load: until then
 * GizmoList_FindItem and GizmoList_Remove, which compare pointers, cannot match a loaded item.
 */
#include "game/gizmos/GizmoList.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "ry2api/rycore/rystring.h"

#include <new>

GizmoList::~GizmoList()
{
    while (GizmoListItem* item = items.First()) {
        items.Unlink(item);
        delete item;
    }
}

GizmoListItem* GizmoList_Add(GizmoList* list, GizmoBase* gizmo, bool unique)
{
    // A null gizmo skips the duplicate test, so unbound items can be added even with unique set.
    if (!list || (unique && gizmo && GizmoList_FindItem(list, gizmo)))
        return nullptr;
    auto* item = new (std::nothrow) GizmoListItem();
    if (!item)
        return nullptr;
    item->gizmo = gizmo;
    if (gizmo)
        RyStrNCpy(item->name, gizmo->name, sizeof item->name);
    list->items.Append(item);
    return item;
}

GizmoListItem* GizmoList_FindItem(GizmoList* list, GizmoBase* gizmo)
{
    if (!list || !gizmo)
        return nullptr;
    for (GizmoListItem* item = list->items.First(); item; item = CSListHeader<GizmoListItem>::Next(item))
        if (item->gizmo == gizmo)
            return item;
    return nullptr;
}

bool GizmoList_Remove(GizmoList* list, GizmoBase* gizmo)
{
    GizmoListItem* item = GizmoList_FindItem(list, gizmo);
    if (!item)
        return false;
    // Unlinking comes first because the links live inside the item being freed. A second item for
    // the same gizmo stays.
    list->items.Unlink(item);
    delete item;
    return true;
}

void GizmoList_Resolve(GizmoList* list, GizmoSys* gizmoSys)
{
    for (GizmoListItem* item = list ? list->items.First() : nullptr; item;
         item = CSListHeader<GizmoListItem>::Next(item))
        item->gizmo = GizmoSys_FindManagedGizmo(gizmoSys, -1, item->name);
}

void GizmoList_Save(GizmoList* list)
{
    GizmoFile_WriteS32(1);
    GizmoFile_WriteS32(list ? static_cast<int32_t>(list->items.count) : 0);
    for (GizmoListItem* item = list ? list->items.First() : nullptr; item;
         item = CSListHeader<GizmoListItem>::Next(item)) {
        GizmoFile_WriteString(item->gizmo ? item->gizmo->name : nullptr);
        GizmoFile_WriteS32(item->value);
    }
}

bool GizmoList_Load(GizmoList* list)
{
    GizmoFile_ReadS32(); // format
    const int32_t count = GizmoFile_ReadS32();
    for (int32_t i = 0; list && i < count && !GizmoFile_Overrun() && GizmoFile_ReadLeft() > 0; ++i) {
        char name[32];
        GizmoFile_ReadString(name);
        const int32_t value = GizmoFile_ReadS32();
        // Checked before the item is added, so an entry cut off halfway leaves nothing in the
        // list; earlier entries stay.
        if (GizmoFile_Overrun())
            break;
        GizmoListItem* item = GizmoList_Add(list, nullptr, false);
        if (!item)
            break;
        RyStrNCpy(item->name, name, sizeof item->name);
        item->value = value;
    }
    return !GizmoFile_Overrun();
}
