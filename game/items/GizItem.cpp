/*
 * Runs the life of item gizmos: loading and cloning them, showing them, sending them home after
 * use and bringing them back when their respawn time has run out. The manager walks its gizmo list
 * for each job, and the order of that list matters, because saved progress bits and ordinal
 * lookups both count items in it. An item that belongs to a level carries a persistent placement,
 * which decides whether ReturnHome puts it back or deletes it. The type index must be registered
 * before GizItemManager_Get can find a manager.
 */
#include "game/items/GizItem.h"

#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSets.h"
#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/GizItemPersistence.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemGlow.h"
#include "game/actions/Targets.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/scene/SceneObject.h"
#include "game/specials/KuboSpecial.h"

#include <cstdio>
#include <cstring>
#include <new>

int32_t gGizItemType = -1;

namespace {

// One of these bits is enough to give a type the fixed respawn time in GizItem_RespawnTime.
constexpr uint64_t kCarryAbilities = (1ull << 25) | (1ull << 26) | (1ull << 27);

// An item stands for a scene object of the level's special system: its
// template found by name (instances skipped), the item's own an instance of it.
KuboSpecial* FindSpecial(WorldInfo* level, const char* name)
{
    return level ? SpecialSystem_FindSpecial(level->specialSystem, name, 1) : nullptr;
}
KuboSpecial* InstanceSpecial(WorldInfo* level, KuboSpecial* special)
{
    return level ? SpecialSystem_GetInstance(level->specialSystem, special, nullptr, 0) : nullptr;
}

// The level's "defaultitem" object stands for a type whose own object the level lacks.
KuboSpecial* DefaultSpecial(WorldInfo* level)
{
    return level ? KuboSpecial_FindByName(nullptr, level, "defaultitem") : nullptr;
}

void ShowSpecial(GizItem* item, int32_t on)
{
    if (item->special)
        item->special->SetVisible(on);
}

// A null manager visits nothing, and gizmos that are not items are skipped. A visit may delete its
// own item but must not delete the one after it, which is already held in next.
template <typename Visit> void ForEachItem(GizmoManager* m, Visit visit)
{
    // The next is taken first: a visit may delete the item.
    for (GizmoBase *g = m ? m->gizmos.First() : nullptr, *next = nullptr; g; g = next) {
        next = CSListHeader<GizmoBase>::Next(g);
        if (auto* item = dynamic_cast<GizItem*>(g))
            visit(item);
    }
}

// A persistent item going home to its plug takes the place of whatever the
// plug holds now; the records follow both.
void ReturnToPlug(GizItem* item)
{
    // The cast is unchecked, so plug must point to a GizmoPlug whenever it is set.
    auto* plug = static_cast<GizmoPlug*>(item->plug);
    // Ejecting comes first so that the old item's record is released before TakeAway below looks
    // for a free one.
    if (auto* held = dynamic_cast<GizItem*>(GizmoPlug_Eject(plug)))
        GizItemPersistence::Return(&gGizItemPersistence, held->placement);
    GizmoPlug_Insert(plug, nullptr, GizItem::GetItemFlags(item), item, item->type);
    item->status |= kGizItemInPlug;
    if (item->type)
        GizItemPersistence::TakeAway(&gGizItemPersistence, item->type->typeId, item->placement);
}

// A thrown copy of a player's default item: the slot waiting for it (same
// type, away with the marker) comes back into the hand.
void BringBackWaitingSlot(GizItem* item)
{
    // Only an owner who is a player character still in use gets anything back; other throws simply
    // end.
    CharacterInstance* owner = item->owner;
    if (!owner || owner->playerIndex < 0 || !(owner->stateFlags & kCharInUse))
        return;
    CharItemArea* a = Character_ItemArea(owner);
    for (ItemSlot* s = a ? a->itemList.first : nullptr; s; s = s->next) {
        if (s->item == item || !s->item || s->item->type != item->type || !(s->item->itemFlags & kGizItemDefault) ||
            s->state != kSlotAway || !(s->flags & kSlotAwayMarker))
            continue;
        // One returned copy restores one slot: the marker is cleared and the slot stowed before
        // the item is taken out, and the search stops there.
        ItemSlot_StopEffects(s);
        s->flags = static_cast<uint8_t>(s->flags & ~kSlotAwayMarker);
        ItemSlot_SetState(owner, s, kSlotStowed);
        Character_TakeOutItem(owner, s, 2, 1, 1);
        return;
    }
}

// Items whose active and visible bits the level's progress keeps.
bool Counted(GizItem* item) { return item->placement.persistent && !(item->status & kGizItemRunTime); }

// Sets each bit in both sets, so a level without earlier progress loads its counted items as
// active and visible.
void ClearProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 2)
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
}

GizmoManager* CreateManager(WorldInfo*) { return new (std::nothrow) GizItemManager(); }

// Placement of an item read from the file or cloned: persistent with the
// level's next ordinal, unless it is a template or a default item.
void Place(GizItem* item, WorldInfo* level)
{
    // Cleared first, so an item that fails the test below never keeps an old persistent mark.
    item->placement.persistent = 0;
    auto* m = dynamic_cast<GizItemManager*>(item->manager);
    if ((item->status & kGizItemTemplate) || (item->itemFlags & kGizItemDefault) || !m)
        return;
    item->placement.persistent = 1;
    // Level indices 0 to 510 are stored as they are; a null level, a negative index or one from
    // 511 up becomes kNoLevel, which ReturnHome does not treat as another level.
    item->placement.level = static_cast<uint16_t>(
        level && level->levelIndex >= 0 && level->levelIndex < 511 ? level->levelIndex : GizItemPlacement::kNoLevel);
    // Ordinals follow the order in which items are placed, while GizItem_FindByOrdinal counts
    // persistent items in list order instead of reading this number.
    item->placement.ordinal = static_cast<uint8_t>(m->nextOrdinal++);
}

} // namespace

void GizItem_ComputeBounds(GizItem* item)
{
    if (!item || !item->special || !item->special->object)
        return;
    // The type's own scene object, when it has a valid one, else the item's render instance.
    const RyHSpecial model = item->type ? RyHSpecial{static_cast<RyGScene*>(item->type->sceneObject.scene),
                                                     static_cast<RySpecial*>(item->type->sceneObject.special)}
                                        : RyHSpecial{};
    // Zeroed so that the results are defined before either source fills them in.
    float centre[3] = {}, radius = 0.0f, boxMin[3] = {}, boxMax[3] = {};
    if (RySpecialIsValid(&model)) {
        RySpecialGetSphere(&model, centre, &radius);
        RySpecialGetExtents(&model, boxMin, boxMax);
    } else {
        PlaceableInstance_GetBoundingSphere(item->special->object, centre, &radius);
        PlaceableInstance_GetBoundingBox(item->special->object, boxMin, boxMax);
    }
    item->radius = radius;
    item->centreHeight = centre[1];
    // With a radius of 0.5 and a box bottom at -0.2, top becomes 0.3.
    item->top = radius + boxMin[1];
    item->special->EnableObject(0);
}

// A carry ability wins over the type's own time: such a type with respawnTime 10 still takes 5
// seconds. A null type, or a time of zero or less, gives 3 seconds.
float GizItem_RespawnTime(const ItemType* type)
{
    if (type && (type->abilities & kCarryAbilities))
        return 5.0f;
    return type && type->respawnTime > 0.0f ? type->respawnTime : 3.0f;
}

// The single output is read only while the gizmo is on, unless force is set. The picked-up bit is
// 0x01, so the result is 0 or 1.
uint32_t GizItem::GetOutput(int32_t index, int32_t force)
{
    if (index != 0 || (!force && !IsOn()))
        return 0;
    return flags2 & kGizItemPickedUp;
}

// The gizmo's flag takes the requested value even in flight, but the scene object stays hidden
// until a call made with no flight set.
void GizItem::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    ShowSpecial(this, on && !flight);
}

void GizItem::Reset(WorldInfo*)
{
    // The placed position is the source for both, so a home changed through SetHomePosition is
    // lost here.
    for (int i = 0; i < 3; ++i)
        home[i] = current[i] = position[i];
    flight = nullptr;
    // Templates exist only to be copied, so a reset leaves them inactive and invisible.
    const int32_t on = (status & kGizItemTemplate) ? 0 : 1;
    SetFlag(kGizmoActive, on);
    SetFlag(kGizmoVisible, on);
    if (placement.persistent)
        itemFlags &= static_cast<uint8_t>(~kGizItemCarried);
    // The mask 0x03 keeps the carried and default bits and drops the mechanism, carry, thrown and
    // at-rest bits. A non-persistent item with 0x43 ends as 0x0F. The pending bit has no effect in
    // Update while respawn is zero.
    itemFlags = static_cast<uint8_t>((itemFlags & 0x03) | kGizItemAvailable | kGizItemRespawnPending);
    flags2 &= static_cast<uint8_t>(~kGizItemPickedUp);
    if (!special)
        return;
    // A carried item goes through SetVisible(0), which also takes back the visible flag set above.
    if ((flags & kGizmoVisible) && !(itemFlags & kGizItemCarried))
        ShowSpecial(this, 1);
    else
        SetVisible(0);
}

// Each version test guards fields that older sections do not hold. Version 4 has the type and
// object names but no angles, plug mask or breakable. The reads must keep the order in which
// SaveData writes, since the data has no field markers.
bool GizItem::LoadData(WorldInfo* level, int32_t v)
{
    status |= kGizItemLoaded;
    if (v > 4) {
        angleX = GizmoFile_ReadU16();
        angleY = GizmoFile_ReadU16();
        StoreAngleZ(GizmoFile_ReadU16());
    }
    if (v > 2) {
        char text[64] = {};
        GizmoFile_ReadString(text);
        if (text[0]) {
            type = ItemType_FindByName(level, text);
            // An obj name that begins the read name stands for its type.
            for (int32_t i = 0; !type; ++i) {
                // The search ends at the first null type, or as soon as a match resolves to a
                // type.
                ItemType* t = ItemType_GetByIndex(level, i);
                if (!t)
                    break;
                // The length test keeps an empty obj name from matching everything. An obj name
                // "box" matches the text "box_02".
                const size_t n = std::strlen(t->objName);
                if (n && !std::strncmp(t->objName, text, n))
                    type = ItemType_FindByName(level, t->name);
            }
        }
        // Read even when no type was found, because the fields after it depend on the stream
        // having moved past this name.
        char object[64] = {};
        GizmoFile_ReadString(object);
        if (object[0] && type) {
            KuboSpecial* found = FindSpecial(level, object);
            if (!found)
                found = DefaultSpecial(level);
            // A scene object the item already has is kept; the own-special bit marks only an
            // instance made here.
            if (!special && found) {
                special = InstanceSpecial(level, found);
                if (special)
                    status |= kGizItemOwnSpecial;
            }
            // Reached only with both a type and an object name, so other loaded items take no
            // ordinal.
            Place(this, level);
            lifetime = type->lifetime;
            GizItem_ComputeBounds(this);
        }
    }
    if (v > 5)
        plugMask = GizmoFile_ReadU16();
    if (v > 6) {
        char text[64] = {};
        GizmoFile_ReadString(text);
        // An empty name clears the link.
        breakable = text[0] ? BlowUp_FindByName(level, text, true, true) : nullptr;
    }
    return true;
}

// Writes the full layout that LoadData reads at version 7. A new field needs a higher
// GetSectionVersion and a matching version test in LoadData.
bool GizItem::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleX);
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU16(AngleZ());
    GizmoFile_WriteString(type ? type->name : nullptr);
    // The item's own object is an instance renamed apart from the level's; the
    // level object it was made from is the name a load finds again.
    const KuboSpecial* named = special && special->templateSpecial ? special->templateSpecial : special;
    GizmoFile_WriteString(named ? named->Name() : nullptr);
    GizmoFile_WriteU16(plugMask);
    GizmoFile_WriteString(breakable ? breakable->name : nullptr);
    return true;
}

// A result of 0 covers a null item, a persistent item with no current world, and a deleted item,
// so the caller must not use the item after it. A result of 1 means the item still exists.
int32_t GizItem::ReturnHome(GizItem* item)
{
    if (!item)
        return 0;
    // Bolts and target lists let go of the item before the paths below can delete it.
    Bolts_ClearTarget(item);
    TargetLists_RemoveObject(item);
    // A flight still up ends here: left flying, it would carry the item off home again, or a deleted one.
    if (item->flight)
        ItemUse_ReleaseFlight(item);
    item->flight = nullptr;
    // Without the available bit the item is out of play until Update sees the respawn time run out
    // and sets it again.
    item->itemFlags = static_cast<uint8_t>((item->itemFlags | kGizItemRespawnPending) &
                                           ~(kGizItemAvailable | kGizItemInCarry | kGizItemThrown));
    item->flags2 = 0;
    item->catcher = nullptr;
    item->respawn = GizItem_RespawnTime(item->type);
    // Such an item does not come back by itself: with the active and visible flags off and no time
    // left, Update skips it until something else switches it on.
    if (item->type && (item->type->behaviour & kItemBehaviourRespawnInvisible)) {
        item->respawn = 0.0f;
        item->SetVisible(0);
        item->SetActive(0);
        item->itemFlags |= kGizItemAvailable;
    }
    if (item->placement.persistent) {
        if (!gCurrentWorld)
            return 0;
        // An item brought along from another level has no home here, so it is deleted. With
        // levelIndex 5, a placement of level 3 is deleted, while one of level 5 or kNoLevel goes
        // on.
        if (item->placement.level < GizItemPlacement::kNoLevel &&
            static_cast<int32_t>(item->placement.level) != gCurrentWorld->levelIndex) {
            GizmoManager::DeleteGizmo(item->manager, item, 0);
            return 0;
        }
        if (!item->special)
            return 1;
        // A plug counts as the home, so the item goes back into it instead of to the home
        // position.
        if (item->plug) {
            ReturnToPlug(item);
            return 1;
        }
        for (int i = 0; i < 3; ++i)
            item->current[i] = item->home[i];
        // Hides only the scene object. The visible flag is left alone, and Update needs the active
        // or visible flag to go on counting the respawn time.
        ShowSpecial(item, 0);
        GizmoBase::MarkObjectMoved(item);
        return 1;
    }
    // Must come before the deletion, since it reads the item's owner and type.
    BringBackWaitingSlot(item);
    GizmoManager::DeleteGizmo(item->manager, item, 0);
    return 0;
}

void GizItemManager::Update(WorldInfo*, float frameTime)
{
    // An item that is held, hidden altogether, without a scene object or in flight is left alone.
    // The visit ends at once when the flood hook returns true, because the item may then be gone.
    ForEachItem(this, [&](GizItem* item) {
        if (item->itemFlags & (kGizItemCarried | kGizItemInMechanism | kGizItemInCarry))
            return;
        if (!(item->flags & (kGizmoActive | kGizmoVisible)) || !item->special || item->flight)
            return;
        // A lying item may have sunk below a flood; the game sends it home or destroys it.
        if ((item->itemFlags & kGizItemAvailable) && ItemHooks_CheckFlooded(item))
            return;
        // A time of zero means that nothing is being counted, although the pending bit may still
        // be set.
        if (!(item->itemFlags & kGizItemRespawnPending) || item->respawn <= 0.0f)
            return;
        item->respawn -= frameTime;
        if (item->respawn <= 0.0f) {
            // Clamped to exactly zero so that the test above skips the item from the next frame
            // on.
            item->respawn = 0.0f;
            item->SetFlag(kGizmoActive, 1);
            item->itemFlags = static_cast<uint8_t>((item->itemFlags | kGizItemAvailable) &
                                                   ~(kGizItemInCarry | kGizItemThrown));
            item->status &= static_cast<uint16_t>(~kGizItemBeingPickedUp);
            item->SetVisible(1);
        } else if (item->respawn <= 2.0f) {
            // In the last two seconds the item blinks, shown for three frames and hidden for
            // three. With a respawn time of 5 it stays hidden for 3 seconds, then blinks for 2.
            const uint32_t frame = RyFrameCounter.load();
            ShowSpecial(item, frame % 6 < 3);
        }
    });
}

// The scene system draws the items themselves; each free one lying in the
// level gets its decoration (its glow) here, at its position.
void GizItemManager::Draw(WorldInfo*, float)
{
    ForEachItem(this, [&](GizItem* item) {
        if ((item->itemFlags & (kGizItemCarried | kGizItemInMechanism)) || !(item->flags & kGizmoVisible) ||
            !item->special || item->flight)
            return;
        // An identity matrix with the item's position as its translation, so the glow ignores the
        // item's own angles.
        const float at[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, item->current[0], item->current[1], item->current[2], 1};
        Item_DrawGlow(nullptr, nullptr, item, nullptr, at, item->editorTag);
    });
}

// The count must use the same test as SaveProgress and LoadProgress, or the bits would no longer
// belong to the same items.
GizmoProgress* GizItemManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    ForEachItem(this, [&](GizItem* item) { n += Counted(item); });
    return GizmoProgress_CreateActiveVisible(n);
}

void GizItemManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [&](auto&& visit) {
        ForEachItem(this, [&](GizItem* item) {
            if (Counted(item))
                visit(item);
        });
    });
}

void GizItemManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    // All items are reset first, counted or not, so that they have their starting state even when
    // there is no progress to read.
    ForEachItem(this, [&](GizItem* item) { item->Reset(level); });
    if (!progress || progress->count < 2)
        return;
    // Advances only for counted items. If the second of three items is a run-time one, the third
    // reads bit 1.
    int32_t i = 0;
    ForEachItem(this, [&](GizItem* item) {
        if (!Counted(item))
            return;
        item->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
        // The increment sits in this second read so that both reads use the same index.
        const int32_t visible = progress->items[1]->GetBit(i++);
        if (visible) {
            item->SetFlag(kGizmoVisible, 1);
            ShowSpecial(item, 1);
        } else {
            item->SetVisible(0);
        }
    });
}

// Turns a reference that begins with a type's obj name into the base name CreateTypeTemplates
// gives that type's template: with obj name "box" and type "crate", "box_3" becomes "crate_item".
// The result lies in a static buffer, so it holds only until the next successful call. Null means
// that no type matched.
const char* GizItemManager::ResolveReference(WorldInfo* level, const char* name)
{
    static char buffer[64];
    if (!name)
        return nullptr;
    for (int32_t i = 0;; ++i) {
        const ItemType* t = ItemType_GetByIndex(level, i);
        if (!t)
            return nullptr;
        const size_t n = std::strlen(t->objName);
        if (n && !std::strncmp(t->objName, name, n)) {
            std::snprintf(buffer, sizeof buffer, "%s_item", t->name);
            return buffer;
        }
    }
}

GizmoBase* GizItemManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizItem(); }

GizmoBase* GizItemManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                      uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizItem*>(from);
    if (!level || !source)
        return nullptr;
    // The scene object is looked up before the gizmo is created, so a level with neither the
    // type's object nor the default one leaves no half-made item behind.
    KuboSpecial* special = nullptr;
    if (source->type)
        special = FindSpecial(level, source->type->objName);
    if (!special)
        special = DefaultSpecial(level);
    if (!special)
        return nullptr;
    auto* item = dynamic_cast<GizItem*>(CreateGizmo(this, level, position, angleY, 0));
    if (!item)
        return nullptr;
    item->type = source->type;
    // An item without a type is returned bare, with no scene object, placement or bounds set here.
    if (!item->type)
        return item;
    item->special = InstanceSpecial(level, special);
    // May take the next ordinal, which GizItem_CreateFromType gives back for some copies.
    Place(item, level);
    item->lifetime = item->type->lifetime;
    GizItem_ComputeBounds(item);
    return item;
}

GizItem* GizItem_CreateFromType(WorldInfo* level, ItemType* type, int32_t noReset, int32_t runtime,
                                const float* position)
{
    GizItemManager* m = GizItemManager_Get(level);
    if (!type || !m)
        return nullptr;
    // The first item of the type whose templateGizmo is null serves as the source; if there is
    // none, nothing can be created.
    GizItem* source = nullptr;
    ForEachItem(m, [&](GizItem* item) {
        if (!source && !item->templateGizmo && item->type == type)
            source = item;
    });
    if (!source)
        return nullptr;
    static const float kZero[3] = {};
    auto* item = dynamic_cast<GizItem*>(GizmoManager::InstanceGizmo(m, level, source, position ? position : kZero, 0,
                                                                     0, 0, -1, 0, 0, !noReset));
    if (!item)
        return nullptr;
    item->status = static_cast<uint16_t>(runtime ? item->status | kGizItemRunTime : item->status & ~kGizItemRunTime);
    // The copy was the last item placed, so stepping the counter back is enough: with the counter
    // at 7 the copy takes 7 and moves it to 8, and this returns it to 7.
    // GizItemPersistence::Restore uses this path and then writes the recorded placement into the
    // item.
    if (!runtime && !noReset && item->placement.persistent) {
        item->placement = GizItemPlacement{};
        --m->nextOrdinal;
    }
    if (!noReset)
        item->Reset(level);
    return item;
}

void GizItemManager_CreateTypeTemplates(WorldInfo* level, ItemTypeTable* table)
{
    GizItemManager* m = GizItemManager_Get(level);
    if (!m || !table)
        return;
    static const float kZero[3] = {};
    for (int32_t i = 0; i < table->count; ++i) {
        ItemType* type = &table->records[i];
        auto* item = dynamic_cast<GizItem*>(GizmoManager::CreateGizmo(m, level, kZero, 0, 1));
        if (!item)
            continue;
        char base[40];
        // At most 26 characters of the type name plus the five of "_item" make 31, which fits the
        // buffer with its ending zero.
        std::snprintf(base, sizeof base, "%.*s_item", 31 - 5, type->name);
        // When no unique name can be made the item stays, with an empty name.
        if (!GizmoSys_MakeUniqueName(m->gizmoSys, "", base, item->name, sizeof item->name))
            item->name[0] = 0;
        item->status |= kGizItemTemplate;
        item->flags |= kGizmoReferenceable;
        item->type = type;
        // A template holds no ordinal, so it is neither saved in progress nor found by ordinal.
        item->placement = GizItemPlacement{};
        item->lifetime = type->lifetime;
        GizItem_ComputeBounds(item);
        item->SetActive(0);
        item->SetVisible(0);
    }
}

GizItem* GizItem_FindByOrdinal(WorldInfo* level, int32_t ordinal)
{
    GizItem* found = nullptr;
    int32_t n = 0;
    ForEachItem(GizItemManager_Get(level), [&](GizItem* item) {
        // The count moves only on persistent items, since the tests before it cut the expression
        // short. For ordinal 1 in a list of persistent, non-persistent, persistent, the third item
        // is found.
        if (!found && item->placement.persistent && n++ == ordinal)
            found = item;
    });
    return found;
}

// Null for a missing level or gizmo system, before registration, or when the manager is of another
// class.
GizItemManager* GizItemManager_Get(WorldInfo* level)
{
    if (!level || !level->gizmoSys || gGizItemType < 0)
        return nullptr;
    return dynamic_cast<GizItemManager*>(GizmoSys_GetManager(level->gizmoSys, gGizItemType));
}

void GizItem_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizItem", "", CreateManager);
    descriptor->hooks.resetProgress = ClearProgress;
    descriptor->hooks.flags = 0x69C0;
    gGizItemType = static_cast<int32_t>(typeIndex);
}
