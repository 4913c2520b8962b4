#pragma once

// Lists of named references to gizmos with a 32-bit value each (complex
// gizmos keep their parts in one, gizmo groups their members).

#include "gameapi/framework/CSList.h"

#include <cstdint>

class GizmoBase;
struct GizmoSys;

class GizmoListItem : public CSListLink<GizmoListItem> {
public:
    virtual ~GizmoListItem() = default;
    char name[32] = {};
    GizmoBase* gizmo = nullptr;
    // Scratch of the owner: the item's instance.
    GizmoBase* instance = nullptr;
    int32_t value = 0;
};

class GizmoList {
public:
    GizmoList() = default;
    GizmoList(const GizmoList&) = delete;
    GizmoList& operator=(const GizmoList&) = delete;
    virtual ~GizmoList();
    CSListHeader<GizmoListItem> items;
};

// A new item taking the gizmo's name; null when unique is set and an item
// already references the gizmo.
GizmoListItem* GizmoList_Add(GizmoList* list, GizmoBase* gizmo, bool unique);
GizmoListItem* GizmoList_FindItem(GizmoList* list, GizmoBase* gizmo);
bool GizmoList_Remove(GizmoList* list, GizmoBase* gizmo);
// Binds every item to the managed gizmo of its name (any type), null when none.
void GizmoList_Resolve(GizmoList* list, GizmoSys* gizmoSys);
void GizmoList_Save(GizmoList* list);
// Appends one item per entry read; false when the block does not fit what is left.
bool GizmoList_Load(GizmoList* list);
