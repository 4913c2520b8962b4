/*
 * Builds and runs the gizmo system of one level: a table of slots, one per registered type and
 * indexed by the type's registry index. A slot is served either by a manager, which holds a linked
 * list of GizmoBase objects, or by an array of plain data entries that are worked through the
 * type's hook functions. CreateGizmoSys carves the table and the entry arrays out of the caller's
 * buffer and makes the managers, and GizmoSys_ResetEntries then fills the entries. The load,
 * update, draw and hit passes walk the slots in registry order. The Gizmo_ functions take a handle
 * to either kind and sort out which one it is.
 */
#include "game/gizmos/GizmoSys.h"

#include "game/actions/Bolts.h"

#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/basics/PermBuffer.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>

uint32_t gGizmoObjectsParamValue = 0;
int32_t gGizmoPickupType = -1;

namespace {
// Zero while there is no registry, so the loops and range checks built on it do nothing instead of
// reading a null table.
int32_t TypeCount() { return gGizmoTypes ? gGizmoTypes->count : 0; }

bool InRange(int32_t typeIndex) { return typeIndex >= 0 && typeIndex < TypeCount(); }

// Slots exist only when the system made them for the registry's types.
GizmoSysSlot* Slot(GizmoSys* gizmoSys, int32_t typeIndex)
{
    // An index out of range, such as -1, gives null. The find functions take that null as a
    // request to search the slots of all types.
    return gizmoSys && gizmoSys->slots && InRange(typeIndex) ? &gizmoSys->slots[typeIndex] : nullptr;
}

template <typename Visit>
void ForEachSlot(GizmoSys* gizmoSys, Visit visit)
{
    // A system can exist without slots, when no types are registered or the buffer had no room for
    // the table. It then counts as empty.
    if (!gizmoSys || !gizmoSys->slots)
        return;
    for (int32_t i = 0; i < TypeCount(); ++i)
        visit(gizmoSys->slots[i], i);
}

template <typename Visit>
void ForEachGizmo(GizmoSys* gizmoSys, Visit visit)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        // Data entries are not visited, since they have no GizmoBase to hand over.
        if (!slot.manager)
            return;
        for (GizmoBase* g = slot.manager->gizmos.First(); g;) {
            // The next gizmo is read before the visit, so a visit may unlink the gizmo it is
            // given, though not the one after it.
            GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
            visit(g);
            g = next;
        }
    });
}

const char* EntryName(GizmoSysSlot& slot, GizmoDataEntry& entry)
{
    return slot.record && slot.record->hooks.getName ? slot.record->hooks.getName(&entry) : nullptr;
}

GizmoHandle FindInSlot(GizmoSysSlot& slot, const char* name)
{
    // A slot with a manager is answered by that manager alone. Its entries are not searched even
    // when the name is not found.
    if (slot.manager) {
        GizmoBase* g = GizmoManager::FindGizmo(slot.manager, name);
        return Gizmo_Handle(g);
    }
    if (!slot.record || !slot.record->hooks.getName || !slot.entries)
        return nullptr;
    // Entries from used up to capacity are blank spares and must not be matched.
    for (int32_t i = 0; i < slot.used; ++i) {
        const char* entryName = EntryName(slot, slot.entries[i]);
        if (Gizmo_NameEquals(entryName, name))
            return &slot.entries[i];
    }
    return nullptr;
}

// Calls visit(name, owner) for every gizmo and entry name of the system.
template <typename Visit>
void ForEachName(GizmoSys* gizmoSys, Visit visit)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager) {
            for (GizmoBase* g = slot.manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
                visit(g->name);
            return;
        }
        // Entries whose hook gives no name are passed over, so the visitor need not test for null.
        for (int32_t i = 0; slot.entries && i < slot.used; ++i)
            if (const char* n = EntryName(slot, slot.entries[i]))
                visit(n);
    });
}

bool NameTaken(GizmoSys* gizmoSys, const char* candidate, const char* self)
{
    bool taken = false;
    ForEachName(gizmoSys, [&](const char* n) {
        // The caller's own name is left out by address, not by text. An equal name stored anywhere
        // else still counts as taken.
        if (n != self && Gizmo_NameEquals(n, candidate))
            taken = true;
    });
    return taken;
}

// Gizmos of other types may not use a type's reserved prefix.
bool TagAllowed(const char* tag, const char* base)
{
    for (int32_t i = 0; i < TypeCount(); ++i) {
        const char* other = gGizmoTypes->records[i].tag;
        // A type without a tag reserves nothing, and the type that asks may use its own tag. If
        // another type has the tag "abc", the base "ABCdoor" is refused because case is ignored.
        if (!other[0] || RyStrICmp(other, tag ? tag : "") == 0)
            continue;
        if (RyStrNICmp(other, base, RY_STR_LEN_A) == 0)
            return false;
    }
    return true;
}

void RegisterWithContainer(WorldInfo* level, GizmoManager* manager)
{
    LevelContainer* container = GizmoWorld_Container(level);
    // The event mask is set only once the listener list has accepted the manager. Without a
    // container, or after a failed push, the manager exists but is not registered.
    if (container && CMListBase::PushBack(&container->listeners, static_cast<IFrameworkEventListener*>(manager)))
        manager->eventMask = kGizmoManagerRegisteredMask;
}

void MakeManager(GizmoSys* gizmoSys, GizmoSysSlot& slot, int32_t typeIndex, WorldInfo* level)
{
    // Cleared first, so a type with no create hook or a failed creation leaves a slot without a
    // manager, which the passes then serve through its hooks.
    slot.manager = nullptr;
    if (!slot.record->hooks.createManager)
        return;
    GizmoManager* manager = slot.record->hooks.createManager(level);
    if (!manager)
        return;
    manager->typeIndex = static_cast<uint16_t>(typeIndex);
    manager->gizmoSys = gizmoSys;
    RegisterWithContainer(level, manager);
    // DestroyManager reaches the container through this context to undo the registration, so it
    // must be the same level.
    manager->context = level;
    // Stored last, so a lookup through the slot can't meet a manager whose type index, system and
    // context are still unset.
    slot.manager = manager;
}

void DestroyManager(GizmoSysSlot& slot)
{
    GizmoManager* manager = slot.manager;
    if (!manager)
        return;
    LevelContainer* container = GizmoWorld_Container(manager->context);
    if (container) {
        // The container holds plain pointers to the manager. They must all be gone before the
        // delete below, or later events would reach freed memory.
        FrameworkListenerList_Remove(&container->listeners, manager);
        if (manager->inClassTable) {
            if (auto* edManager = dynamic_cast<EdClassManager*>(manager)) {
                // The manager is unlinked from the things list only if this container is its
                // owner, as the link belongs to its owner's list.
                if (edManager->owner == container)
                    CSListHeaderBase::Remove(&container->things, CSListLink<BaseThing>::LinkOf(edManager));
                // The table entry is cleared only while it still points to this manager, so
                // another one that has taken over the index keeps its place.
                if (manager->classTableIndex < 32 && container->managers[manager->classTableIndex] == edManager)
                    container->managers[manager->classTableIndex] = nullptr;
            }
            manager->inClassTable = 0;
        }
    }
    // Out of the slot first: what its gizmos let go of while they go may ask for the manager.
    slot.manager = nullptr;
    delete manager;
}
} // namespace

void GizmoRef_Set(GizmoRef* ref, uintptr_t id, const char* name)
{
    if (!ref)
        return;
    ref->id = id;
    // A long name is cut to the 32-byte field.
    RyStrNCpy(ref->name, name, sizeof ref->name);
}

GizmoSys* CreateGizmoSys(WorldInfo* level, uint8_t** cursor, uint8_t** end)
{
    if (!gGizmoTypes || !cursor || !end)
        return nullptr;
    // The system, its slots, the entries and the error text all come from the caller's buffer and
    // are not freed one by one. The managers are separate objects and need GizmoSys_Destroy.
    auto* gizmoSys = static_cast<GizmoSys*>(Game_BumpAlloc(cursor, end, sizeof(GizmoSys)));
    if (!gizmoSys)
        return nullptr;
    const int32_t count = TypeCount();
    gizmoSys->slots =
        count > 0 ? static_cast<GizmoSysSlot*>(Game_BumpAlloc(cursor, end, sizeof(GizmoSysSlot) * count)) : nullptr;
    // If the table could not be allocated the system is still returned, with null slots.
    for (int32_t i = 0; gizmoSys->slots && i < count; ++i) {
        GizmoSysSlot& slot = gizmoSys->slots[i];
        slot.record = &gGizmoTypes->records[i];
        const GizmoTypeHooks& hooks = slot.record->hooks;
        // The count hook fixes how many entries the type can hold for the life of the system,
        // since the array doesn't grow later.
        slot.capacity = hooks.countEntries ? hooks.countEntries(level) : 0;
        if (slot.capacity > 0) {
            slot.entries = static_cast<GizmoDataEntry*>(
                Game_BumpAlloc(cursor, end, sizeof(GizmoDataEntry) * static_cast<size_t>(slot.capacity)));
            // Capacity drops to 0 with the missing array, so a positive capacity means that the
            // entries exist.
            if (!slot.entries)
                slot.capacity = 0;
        } else {
            // A negative count from the hook ends up as 0 too.
            slot.capacity = 0;
        }
        if (level && level->bufferCursor && hooks.createLevelValue)
            slot.levelValue = hooks.createLevelValue(level);
        // Made after the slot's record, entries and level value, so the create hook runs with the
        // rest of its slot in place.
        MakeManager(gizmoSys, slot, i, level);
    }
    const uint32_t size = gGizmoTypes->errorTextSize;
    // A registry that asks for no error text leaves this pointer null, just as a full buffer does.
    gizmoSys->errorText = size ? static_cast<char*>(Game_BumpAlloc(cursor, end, size)) : nullptr;
    return gizmoSys;
}

void GizmoSys_Destroy(GizmoSys* gizmoSys)
{
    if (!gizmoSys)
        return;
    // The complex gizmos are torn down while the managers still exist, as the next step deletes
    // them. The slots and the system itself stay in the caller's buffer.
    ComplexGizmos_Teardown(gizmoSys);
    ForEachSlot(gizmoSys, [](GizmoSysSlot& slot, int32_t) { DestroyManager(slot); });
}

void GizmoSys_RecreateManagers(WorldInfo* level, GizmoSys* gizmoSys)
{
    if (!gizmoSys)
        return;
    // Parts are unparked before any manager is deleted, because the step needs the old managers'
    // gizmos to be there still.
    ComplexGizmos_UnparkParts(gizmoSys);
    // Two full passes, so the old managers have all left the listener list and class table before
    // the first new one enters. Entries and level values are kept, but manager pointers taken
    // earlier are dead after this.
    ForEachSlot(gizmoSys, [](GizmoSysSlot& slot, int32_t) { DestroyManager(slot); });
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t i) { MakeManager(gizmoSys, slot, i, level); });
    // No builder refresh is built: the builder's data stay marked as they were.
}

GizmoManager* GizmoSys_GetManager(GizmoSys* gizmoSys, int32_t typeIndex)
{
    GizmoSysSlot* slot = Slot(gizmoSys, typeIndex);
    // Null stands alike for a missing system, a bad index and a type without a manager.
    return slot ? slot->manager : nullptr;
}

GizmoHandle GizmoSys_FindGizmo(GizmoSys* gizmoSys, int32_t typeIndex, const char* name)
{
    if (!gizmoSys || !name || !gGizmoTypes)
        return nullptr;
    // A name such as "lift.door" is first tried as child "door" of the complex gizmo "lift". If
    // there is no such child, the whole text is looked up as an ordinary name below.
    if (const char* dot = std::strchr(name, '.')) {
        char parent[32];
        // The parent part is cut to 31 characters to leave room for the terminator: a 40-character
        // parent keeps its first 31, and the zero goes to index 31.
        const size_t n = static_cast<size_t>(dot - name) < 31 ? static_cast<size_t>(dot - name) : 31;
        std::memcpy(parent, name, n);
        parent[n] = 0;
        if (GizmoHandle child = ComplexGizmo_FindChild(gizmoSys, parent, dot + 1))
            return child;
    }
    // A valid type index limits the search to that type, with no second search through the others.
    if (GizmoSysSlot* slot = Slot(gizmoSys, typeIndex))
        return FindInSlot(*slot, name);
    GizmoHandle found = nullptr;
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        // The first match in registry order wins. The walk runs on, but the later slots are no
        // longer searched.
        if (!found)
            found = FindInSlot(slot, name);
    });
    return found;
}

GizmoBase* GizmoSys_FindManagedGizmo(GizmoSys* gizmoSys, int32_t typeIndex, const char* name)
{
    if (!gizmoSys || !name)
        return nullptr;
    // Unlike GizmoSys_FindGizmo, this skips data entries and doesn't split dotted names, so the
    // result can be used as a GizmoBase directly.
    if (GizmoSysSlot* slot = Slot(gizmoSys, typeIndex))
        return slot->manager ? GizmoManager::FindGizmo(slot->manager, name) : nullptr;
    GizmoBase* found = nullptr;
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (!found && slot.manager)
            found = GizmoManager::FindGizmo(slot.manager, name);
    });
    return found;
}

namespace {
// A gizmo's id is its address: it is looked for in the list, never followed.
GizmoHandle FindIdInSlot(GizmoSysSlot& slot, uintptr_t id)
{
    if (slot.manager) {
        for (GizmoBase* g = slot.manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            if (g->id == id)
                return g;
        return nullptr;
    }
    for (int32_t i = 0; slot.entries && i < slot.used; ++i)
        if (slot.entries[i].id == id)
            return &slot.entries[i];
    return nullptr;
}
} // namespace

GizmoHandle GizmoSys_FindEntryById(GizmoSys* gizmoSys, int32_t typeIndex, uintptr_t id)
{
    // Id 0 is refused, as it would otherwise match any entry whose id was left at 0.
    if (!gizmoSys || !id)
        return nullptr;
    if (GizmoSysSlot* slot = Slot(gizmoSys, typeIndex))
        return FindIdInSlot(*slot, id);
    GizmoHandle found = nullptr;
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (!found)
            found = FindIdInSlot(slot, id);
    });
    return found;
}

GizmoBase* GizmoSys_FindByObjectLink(GizmoSys* gizmoSys, int32_t typeIndex, KuboSpecial* special)
{
    // The type must be given exactly: an index of -1 finds no manager and gives null here, not a
    // search through all types.
    GizmoManager* manager = GizmoSys_GetManager(gizmoSys, typeIndex);
    for (GizmoBase* g = manager ? manager->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (g->objectLink && g->objectLink->kind == 1 && g->objectLink->target == special)
            return g;
    return nullptr;
}

namespace {
const GizmoTypeHooks* EntryHooks(GizmoHandle handle)
{
    // The hooks are found from the type index in the handle, so no system is needed. A null handle
    // and an unknown type both end as null, which leaves callers one test to make.
    const GizmoTypeRecord* record = handle ? GizmoTypes_Record(handle->typeIndex) : nullptr;
    return record ? &record->hooks : nullptr;
}
} // namespace

const char* Gizmo_GetName(GizmoHandle handle)
{
    // Gizmo_AsBase tells the two kinds of handle apart. A managed gizmo answers from its own
    // fields, a data entry through its type's hook, and a missing hook gives an empty answer.
    if (GizmoBase* g = Gizmo_AsBase(handle))
        return g->name;
    const GizmoTypeHooks* hooks = EntryHooks(handle);
    return hooks && hooks->getName ? hooks->getName(handle) : nullptr;
}

uint32_t Gizmo_GetOutput(GizmoHandle handle, int32_t index, int32_t arg)
{
    if (GizmoBase* g = Gizmo_AsBase(handle))
        return g->GetOutput(index, arg);
    const GizmoTypeHooks* hooks = EntryHooks(handle);
    return hooks && hooks->getOutput ? hooks->getOutput(handle, index, arg) : 0;
}

const float* Gizmo_GetPositionPtr(GizmoHandle handle)
{
    if (GizmoBase* g = Gizmo_AsBase(handle))
        return g->position;
    const GizmoTypeHooks* hooks = EntryHooks(handle);
    return hooks && hooks->getPosition ? hooks->getPosition(handle) : nullptr;
}

void Gizmo_SetActive(WorldInfo*, GizmoHandle handle, int32_t on)
{
    if (GizmoBase* g = Gizmo_AsBase(handle)) {
        // Switching on also shows the gizmo, and does so first. Switching off leaves its
        // visibility alone. Gizmo_SetVisible mirrors this, so these two calls don't leave a gizmo
        // active but hidden.
        if (on)
            g->SetVisible(1);
        g->SetActive(on);
        return;
    }
    const GizmoTypeHooks* hooks = EntryHooks(handle);
    // A type without the setActive hook is left entirely alone, so it isn't shown either.
    if (!hooks || !hooks->setActive)
        return;
    if (on && hooks->setVisible)
        hooks->setVisible(handle, 1);
    hooks->setActive(handle, on, 0);
}

void Gizmo_SetVisible(WorldInfo*, GizmoHandle handle, int32_t on)
{
    if (GizmoBase* g = Gizmo_AsBase(handle)) {
        // Hiding deactivates first, while showing doesn't activate.
        if (!on)
            g->SetActive(0);
        g->SetVisible(on);
        return;
    }
    const GizmoTypeHooks* hooks = EntryHooks(handle);
    if (!hooks || !hooks->setVisible)
        return;
    if (!on && hooks->setActive)
        hooks->setActive(handle, 0, 0);
    hooks->setVisible(handle, on);
}

void Gizmo_Switch(WorldInfo* level, GizmoHandle handle, int32_t off, int32_t alsoVisibility)
{
    // The test and apply masks differ only in bit 0 (7 and 6, or 3 and 2). The first call carries
    // the bit, and its answer decides whether the second call is made.
    const int32_t test = alsoVisibility ? 7 : 3;
    const int32_t apply = alsoVisibility ? 6 : 2;
    bool applied = false;
    if (GizmoBase* g = Gizmo_AsBase(handle)) {
        if (g->Switch(off, test))
            applied = (g->Switch(off, apply), true);
    } else {
        const GizmoTypeHooks* hooks = EntryHooks(handle);
        if (!hooks || !hooks->switchState)
            return;
        if (hooks->switchState(handle, off, test))
            applied = (hooks->switchState(handle, off, apply), true);
    }
    // The sense is turned round here: off = 1 asks for visibility 0, which also deactivates the
    // gizmo.
    if (applied && alsoVisibility)
        Gizmo_SetVisible(level, handle, !off);
}

bool Gizmo_IsVisible(WorldInfo*, GizmoHandle handle)
{
    if (GizmoBase* g = Gizmo_AsBase(handle))
        return (g->flags & kGizmoVisible) != 0;
    const GizmoTypeHooks* hooks = EntryHooks(handle);
    return hooks && hooks->isVisible && hooks->isVisible(handle);
}

void Gizmo_GetBounds(GizmoHandle handle, float* min, float* max)
{
    const GizmoTypeHooks* hooks = EntryHooks(handle);
    if (GizmoBase* g = Gizmo_AsBase(handle))
        g->GetBounds(min, max);
    if (hooks && hooks->getBounds)
        hooks->getBounds(handle, min, max);
}

GizmoDataEntry* GizmoSys_AddEntry(GizmoSys* gizmoSys, int32_t typeIndex, const char* typeName, uintptr_t id)
{
    // A type name, when given, overrides the index that was passed.
    if (typeName)
        typeIndex = GizmoTypes_FindByName(typeName);
    GizmoSysSlot* slot = Slot(gizmoSys, typeIndex);
    // A full array gives null, so callers must check the result.
    if (!slot || !slot->entries || slot->used >= slot->capacity)
        return nullptr;
    GizmoDataEntry* entry = &slot->entries[slot->used++];
    entry->typeIndex = static_cast<uint8_t>(typeIndex);
    // This zero is what makes the handle functions treat the entry as data and go through its
    // type's hooks.
    entry->managed = 0;
    // With id 0 the entry keeps the id it already has.
    if (id)
        entry->id = id;
    return entry;
}

void GizmoSys_ResetEntries(GizmoSys* gizmoSys, GIZFLOW* flow, WorldInfo* level)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t i) {
        // The count goes back to 0 and the whole array is blanked before the populate hook runs,
        // so the hook has the full capacity to fill again. Entry handles from before may now stand
        // for something else.
        slot.used = 0;
        for (int32_t e = 0; slot.entries && e < slot.capacity; ++e)
            slot.entries[e] = GizmoDataEntry{};
        if (slot.record->hooks.populateEntries)
            slot.record->hooks.populateEntries(gizmoSys, static_cast<uint32_t>(i), level, slot.levelValue);
    });
    // Done after the loop, since the flow's references can name gizmos of any type and every slot
    // must be filled by then.
    if (flow)
        GIZFLOW_ResolveGizmos(flow, level);
}

void GizmoSys_Update(GizmoSys* gizmoSys, WorldInfo* level, float frameTime)
{
    // While builder play is active the whole pass is skipped, for managers and hooks alike.
    if (GizmoWorld_BuilderPlayActive(level))
        return;
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        // The manager takes the place of the hook, so a type is updated once by one of the two.
        if (slot.manager)
            slot.manager->Update(level, frameTime);
        else if (slot.record->hooks.update)
            slot.record->hooks.update(level, slot.levelValue, frameTime);
    });
}

void GizmoSys_PostUpdate(GizmoSys* gizmoSys, WorldInfo* level, float frameTime)
{
    if (GizmoWorld_BuilderPlayActive(level))
        return;
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager)
            slot.manager->PostUpdate(level, frameTime);
        else if (slot.record->hooks.postUpdate)
            slot.record->hooks.postUpdate(level, slot.levelValue, frameTime);
    });
}

void GizmoSys_Draw(int32_t mode, GizmoSys* gizmoSys, WorldInfo* level, float frameTime)
{
    if (mode < 0 || mode > 2)
        return;
    const uint32_t levelFlags = level && level->level ? level->level->flags : 0;
    // Either of bits 21 and 31 marks a level drawn in parts. In other levels mode 0 draws
    // everything and modes 1 and 2 do nothing.
    const bool inParts = (levelFlags & ((1u << 21) | (1u << 31))) != 0;
    if (!inParts && mode != 0)
        return;
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t i) {
        const bool pickup = i == gGizmoPickupType;
        // In parts, mode 0 skips the pickup type and modes 1 and 2 skip all the others. With the
        // pickup index at -1 no slot matches, so mode 0 draws every type and the later modes none.
        if (inParts && (mode == 0) == pickup)
            return;
        if (inParts && mode != 0) {
            // Only the pickup type's manager is drawn in the later parts.
            if (slot.manager)
                slot.manager->Draw(level, frameTime);
            return;
        }
        if (slot.manager)
            slot.manager->Draw(level, frameTime);
        else if (slot.record->hooks.draw)
            slot.record->hooks.draw(level, slot.levelValue, frameTime);
    });
}

void GizmoSys_DrawHud(GizmoSys* gizmoSys, WorldInfo* level, int32_t arg)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager)
            slot.manager->DrawHud(level, arg);
        else if (slot.record->hooks.drawHud)
            slot.record->hooks.drawHud(level, slot.levelValue, arg);
    });
}

bool GizmoSys_BoltHit(GizmoSys* gizmoSys, WorldInfo* level, void* bolt, int32_t arg)
{
    if (!bolt || !gizmoSys || !gizmoSys->slots)
        return false;
    // A plain loop, because it must stop at the first type that takes the hit. Registry order
    // therefore decides between types that both would.
    for (int32_t i = 0; i < TypeCount(); ++i) {
        GizmoSysSlot& slot = gizmoSys->slots[i];
        uint32_t answer = 0;
        if (slot.manager)
            answer = slot.manager->BoltHit(level, bolt, arg);
        else if (slot.record->hooks.boltHit)
            answer = slot.record->hooks.boltHit(level, slot.levelValue, bolt, arg);
        if (answer)
            return true;
    }
    return false;
}

bool Gizmos_TestBolt(GizmoSys* gizmoSys, WorldInfo* level, Bolt* bolt, const float* points, int32_t count,
                     float radius, const float* boxMin, const float* boxMax)
{
    if (!bolt || !(bolt->collisionMask & 0x800) || !gizmoSys || !gizmoSys->slots)
        return false;
    for (int32_t i = 0; i < TypeCount(); ++i) {
        GizmoManager* manager = gizmoSys->slots[i].manager;
        // Data-only types have no manager and so take no part in this test.
        if (manager && manager->TestBoltOverlap(level, bolt->owner, points, count, radius, boxMin, boxMax, bolt, 1,
                                                nullptr))
            return true;
    }
    return false;
}

void GizmoSys_LevelStarted(GizmoSys* gizmoSys, int32_t arg)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        // Types without a manager get no word of the start or end of a level, as no hook stands in
        // for it.
        if (slot.manager)
            slot.manager->LevelStarted(arg);
    });
}

void GizmoSys_LevelEnded(GizmoSys* gizmoSys, int32_t arg)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager)
            slot.manager->LevelEnded(arg);
    });
}

void GizmoSys_BeginLoad(GizmoSys* gizmoSys, WorldInfo* level)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager)
            slot.manager->BeginLoad(level);
        else if (slot.record->hooks.beginLoad)
            slot.record->hooks.beginLoad(level, slot.levelValue);
    });
}

void GizmoSys_EndLoad(GizmoSys* gizmoSys, WorldInfo* level)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager)
            slot.manager->EndLoad(level);
        else if (slot.record->hooks.endLoad)
            slot.record->hooks.endLoad(level, slot.levelValue);
    });
}

void GizmoSys_PreloadSounds(GizmoSys* gizmoSys, WorldInfo* level, int32_t a, int32_t b, int32_t c)
{
    ForEachSlot(gizmoSys, [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager)
            slot.manager->PreloadSounds(level, a, b, c);
        else if (slot.record->hooks.preloadSounds)
            slot.record->hooks.preloadSounds(level, slot.levelValue, a, b);
    });
}

void GizmoSys_ResolveLinks(WorldInfo* level)
{
    ForEachSlot(GizmoWorld_GizmoSys(level), [&](GizmoSysSlot& slot, int32_t) {
        if (slot.manager)
            slot.manager->ResolveLinks(level);
    });
}

void GizmoSys_ApplyInstanceByte(WorldInfo* level)
{
    const uint8_t b = level && level->level ? GizmoWorld_InstanceByte(level) : 0;
    GizmoWorld_SpecialsSetInstanceByte(level, b);
    GizmoSys* gizmoSys = GizmoWorld_GizmoSys(level);
    // Two passes: every gizmo first takes the level's byte, then those that still read higher are
    // set again to their own value with the second argument at 1. With a level byte of 3, a gizmo
    // that reads 5 after the first pass is called with 5 and 1.
    ForEachGizmo(gizmoSys, [&](GizmoBase* g) { g->SetInstanceByte(b, 0); });
    ForEachGizmo(gizmoSys, [&](GizmoBase* g) {
        if (g->instanceByte > b)
            g->SetInstanceByte(g->instanceByte, 1);
    });
}

void GizmoSys_SetObjectsParam(GizmoSys* gizmoSys, int32_t on)
{
    ForEachGizmo(gizmoSys, [&](GizmoBase* g) {
        g->SetObjectsParam(on ? gGizmoObjectsParamValue : 0);
        // The flag does more than record the setting: GizmoTechno_Draw, for one, skips a gizmo
        // that carries it.
        g->SetFlag(kGizmoObjectsParam, on);
    });
}

void GizmoSys_SetCollisionLayers(GizmoSys* gizmoSys)
{
    ForEachGizmo(gizmoSys, [](GizmoBase* g) { g->SetCollisionLayer(6); });
}

void GizmoSys_ClearSocketStates(GizmoSys* gizmoSys)
{
    ForEachGizmo(gizmoSys, [](GizmoBase* g) { g->SetSocketState(0); });
}

bool Gizmo_DrawPreview(GizmoHandle handle, const float* a, int32_t b, int32_t c, int32_t d, float, int32_t f, int32_t g)
{
    GizmoBase* gizmo = Gizmo_AsBase(handle);
    if (!gizmo || !GizmoTypes_Record(gizmo->typeIndex) || !gizmo->manager)
        return false;
    // The unnamed float argument is not used, and the manager is given a scale of 1.
    return gizmo->manager->DrawPreview(gizmo, a, b, c, d, 1.0f, f, g, 0) != 0;
}

bool GizmoSys_MakeUniqueName(GizmoSys* gizmoSys, const char* tag, const char* base, char* destination, int32_t size)
{
    // At least one character and the terminator must fit.
    if (!base || !destination || size < 2)
        return false;
    if (!TagAllowed(tag, base))
        return false;
    // The base is written before any search, so it is already the answer when there is no system
    // to clash with.
    RyStrNCpy(destination, base, size);
    if (!gizmoSys)
        return true;
    // First try: the base itself, else the smallest free number after it.
    {
        static constexpr int32_t kNumbers = 2000;
        bool used[kNumbers] = {};
        bool collision = false;
        const int32_t prefix = RyStrLen(destination);
        ForEachName(gizmoSys, [&](const char* n) {
            if (n == destination || RyStrNICmp(destination, n, RY_STR_LEN_A) != 0)
                return;
            // The text after the shared prefix. For the base "door", the name "door7" marks 7 as
            // used, while "door" itself leaves nothing and counts as a collision.
            const char* rest = n + prefix;
            if (!rest[0])
                collision = true;
            const int32_t number = RyStrToInt(rest);
            if (number >= 0 && number < kNumbers)
                used[number] = true;
        });
        // Only an exact match makes the base unusable, so "door7" alone still leaves "door" free.
        if (!collision)
            return true;
        // With "door", "door1" and "door3" present, 2 is the first free number and the result is
        // "door2". Only that first free number is tried: if the name is too long or taken, the
        // loop ends and the second try takes over.
        for (int32_t number = 1; number < kNumbers; ++number) {
            if (used[number])
                continue;
            char candidate[64];
            std::snprintf(candidate, sizeof candidate, "%s%d", destination, number);
            if (RyStrLen(candidate) <= size - 1 && !NameTaken(gizmoSys, candidate, destination)) {
                RyStrNCpy(destination, candidate, size);
                return true;
            }
            break;
        }
    }
    // Second try: every suffix, cutting the base to make room.
    if (!TagAllowed(tag, base))
        return false;
    for (int32_t n = 0; n <= 998; ++n) {
        char suffix[16] = {};
        if (n)
            std::snprintf(suffix, sizeof suffix, "%d", n);
        // The suffix goes first and the base gets what is left. With size 8 and the base
        // "gizmodo", number 0 tries "gizmodo" itself, and number 1 leaves 6 characters and tries
        // "gizmod1".
        const int32_t room = size - 1 - RyStrLen(suffix);
        int32_t keep = RyStrLen(base);
        if (keep > room)
            keep = room;
        if (keep <= 0)
            return false;
        char candidate[512];
        if (keep + RyStrLen(suffix) >= static_cast<int32_t>(sizeof candidate))
            return false;
        std::memcpy(candidate, base, static_cast<size_t>(keep));
        std::memcpy(candidate + keep, suffix, std::strlen(suffix) + 1);
        if (!NameTaken(gizmoSys, candidate, destination)) {
            RyStrNCpy(destination, candidate, size);
            return true;
        }
    }
    return false;
}
