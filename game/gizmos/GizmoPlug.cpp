/*
 * Runs a level's plugs, from loading and saving them to inserting items, drawing and storing
 * progress. A successful insert fills pluggedBits, which the outputs, the search and the drawing
 * read, and notes the item's type; the item itself is remembered only by a plug with
 * kPlugKeepItem, so only such a plug can eject it. The manager's frame update sets the in-view
 * flag and fades the highlight, and its draw pass shows what is plugged. Reset provides a home
 * item but leaves the plug empty, and GizmoPlug_SetProgressDefaults then inserts it. Progress is
 * stored by position in the manager's list, so saving and loading must meet the plugs in the same
 * order.
 */
#include "game/gizmos/GizmoPlug.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameRandom.h"
#include "game/items/GizItem.h"
#include "game/items/ItemEffects.h"
#include "game/items/ItemHookTable.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/items/ItemWorld.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/ryview.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <new>

// Stays -1 until Plug_Register stores the type index; GizmoPlug_SetProgressDefaults visits no
// plugs while it is negative.
int32_t gGizmoPlugType = -1;

namespace {
// A squared distance, used both as the starting best and as the "none found" result of
// GizmoPlug_FindNearest.
constexpr float kNoPlug = 1.0e9f;
// Turns a 16-bit angle into radians: 65536 steps make a full turn, so 0x4000 gives about 1.57.
constexpr float kTurnsPerUnit = 6.2831853f / 65536.0f;

// Visits plugs in list order; a null manager visits none. The next link is read after the visit,
// so a visitor must not free the plug or unlink it.
template <typename Visit>
void ForEachPlug(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        visit(static_cast<GizmoPlug*>(g)); // the manager makes only its own type
}

ItemType* TypeOf(void* type) { return static_cast<ItemType*>(type); }

// Does nothing for null or for a gizmo that is not a GizItem, since the cast then gives null. The
// flag is what makes GizmoPlug_Insert refuse an item that already sits in a plug.
void SetInPlug(GizmoBase* item, bool in)
{
    if (auto* i = dynamic_cast<GizItem*>(item))
        i->status = static_cast<uint16_t>(in ? i->status | kGizItemInPlug : i->status & ~kGizItemInPlug);
}

// A kept item sits at the plug: its model and its place follow the plug's matrix.
void PlaceItemAt(GizmoBase* item, const float* m)
{
    auto* i = dynamic_cast<GizItem*>(item);
    if (!i || !m)
        return;
    if (i->special)
        i->special->SetMatrix(m);
    // Elements 12 to 14 of the matrix hold its translation.
    std::memcpy(i->current, m + 12, sizeof i->current);
    // The qualified name runs the base class's SetPosition itself, even if GizItem overrides it.
    i->GizmoBase::SetPosition(m + 12);
}

// A plug that shows its item hides only the item's model.
void HideItemModel(GizmoBase* item)
{
    auto* i = dynamic_cast<GizItem*>(item);
    if (i && i->special)
        i->special->SetVisible(0);
}

// Used for both inserting and ejecting. The item type's own plug sound wins; kItemNone or a
// missing type falls back to kPlugSound. GizmoPlug_Eject must therefore call it before clearing
// itemType.
void InsertSound(GizmoPlug* p)
{
    const uint16_t own = p->itemType ? TypeOf(p->itemType)->sounds[kItemSfxPlug] : kItemNone;
    if (own != kItemNone)
        GameSfx_PlaySoundDefault(own, p->position, 0);
    else
        GameSfx_Play(kPlugSound, p->position, 0);
}

// The flags byte of the current layout.
constexpr struct {
    // Loading and saving share this table, so both directions agree on the mapping. A byte of 9,
    // for example, is 1 + 8: kPlugShowItem and kPlugKeepItem.
    uint8_t bit;
    uint32_t flag;
} kFlagBits[] = {{1, kPlugShowItem},      {2, kPlugAiDirect},      {4, kPlugAiIgnore},  {8, kPlugKeepItem},
                 {16, kPlugHomeItem},     {32, kPlugInsertEffects}, {64, kPlugLineTest}};

// A home item needs both flags. The type name is in the data exactly when this holds, so LoadData
// and SaveData must use the same test or the reads after it would shift.
bool KeepsHome(const GizmoPlug* p) { return (p->plugFlags & (kPlugKeepItem | kPlugHomeItem)) == (kPlugKeepItem | kPlugHomeItem); }

void ReadOldHeader(GizmoPlug* p)
{
    char name[16];
    GizmoFile_ReadBytes(name, sizeof name);
    std::memcpy(p->name, name, sizeof name);
    // The stored name may fill all 16 bytes without a terminator, so the last byte is given up for
    // one.
    p->name[15] = 0;
    GizmoFile_ReadVec3(p->position);
}
} // namespace

// Output 0 tells whether any bit is set, 1 to 5 give bits 0 to 4, and 6 is the inverse of 0. With
// pluggedBits 4, outputs 0 and 3 are 1 and the rest are 0. Any other index gives 0.
uint32_t GizmoPlug::GetOutput(int32_t index, int32_t)
{
    if (index == 0)
        return pluggedBits ? 1 : 0;
    if (index >= 1 && index <= 5)
        return (pluggedBits >> (index - 1)) & 1;
    return index == 6 && !pluggedBits ? 1 : 0;
}

const char* GizmoPlug::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"Plugged", "ID1", "ID2", "ID3", "ID4", "ID5", "NotPlugged"};
    return index >= 0 && index < 7 ? kNames[index] : nullptr;
}

void GizmoPlug::SetActive(int32_t on)
{
    // Only the change from inactive to active clears the bits; a repeated call on an active plug
    // leaves them alone.
    if (on && !(flags & kGizmoActive))
        pluggedBits = 0;
    SetFlag(kGizmoActive, on);
}

uint32_t GizmoPlug::Switch(int32_t value, int32_t mode) { return Gizmo_DisableSwitch(this, value, mode); }

void GizmoPlug::SetVisible(int32_t on) { SetFlag(kGizmoVisible, on); }

void GizmoPlug::Reset(WorldInfo* level)
{
    flags |= kGizmoVisible | kGizmoActive;
    pluggedBits = 0;
    plugFlags &= ~kPlugInView;
    highlight = 0.0f;
    itemType = nullptr;
    item = nullptr;
    if (!homeItemType)
        return;
    // An item already belonging to this plug is looked up first, so repeated resets do not create
    // a second one.
    GizmoBase* home = GizItem_FindInPlug(level, this);
    if (!home) {
        home = GizItem_CreateFromType(level, TypeOf(homeItemType), 0, 1, position);
        // Ties the new item to this plug. It is not inserted here: pluggedBits stays 0 until
        // GizmoPlug_SetProgressDefaults runs.
        if (home)
            GizmoPlug_SetItemHome(home, this);
    }
}

// Reads the layout of section version v. The reads consume the data in sequence, so their order
// and sizes are the format and must not change for versions already in use. Fields a version lacks
// get their values from the defaults before and after the branches.
bool GizmoPlug::LoadData(WorldInfo* level, int32_t v)
{
    // Version 1 stores no Z angle, and versions 1 to 3 have no show-item byte, so both are cleared
    // beforehand.
    StoreAngleZ(0);
    plugFlags &= ~kPlugShowItem;
    auto showItem = [&] {
        if (GizmoFile_ReadS8() & 1)
            plugFlags |= kPlugShowItem;
    };
    // The same two flags sat at different bits over time: 1 and 2 in versions 5 to 8, 2 and 4 in
    // versions 9 to 11.
    auto oldFlags = [&](uint32_t bits, uint32_t directBit, uint32_t ignoreBit) {
        plugFlags &= ~(kPlugAiDirect | kPlugAiIgnore);
        plugFlags |= ((bits & directBit) ? kPlugAiDirect : 0) | ((bits & ignoreBit) ? kPlugAiIgnore : 0);
    };
    if (v >= 1 && v <= 7)
        ReadOldHeader(this);
    if (v >= 1 && v <= 8) {
        angleX = GizmoFile_ReadU16();
        angleY = GizmoFile_ReadU16();
    }
    if (v == 1 || v == 2) {
        const int32_t id = GizmoFile_ReadU8();
        // The first two versions store one item ID instead of a mask: ID 3 becomes 1 << 2 = 4. IDs
        // 0 and above 16 accept nothing, which also keeps the shift within the 16-bit mask.
        acceptMask = static_cast<uint16_t>(id > 0 && id <= 16 ? 1u << (id - 1) : 0);
        if (v == 2)
            StoreAngleZ(GizmoFile_ReadU16());
    } else if (v >= 3 && v <= 8) {
        acceptMask = GizmoFile_ReadU16();
        if (v >= 5)
            oldFlags(GizmoFile_ReadU16(), 1, 2);
        StoreAngleZ(GizmoFile_ReadU16());
        if (v >= 4)
            showItem();
        if (v >= 6)
            reach = GizmoFile_ReadFloat();
    } else if (v >= 9) {
        angleX = GizmoFile_ReadU16();
        angleY = GizmoFile_ReadU16();
        StoreAngleZ(GizmoFile_ReadU16());
        acceptMask = GizmoFile_ReadU16();
        if (v <= 11) {
            oldFlags(GizmoFile_ReadU16(), 2, 4);
            showItem();
            reach = GizmoFile_ReadFloat();
            if (v == 10) {
                char ignored[32];
                // Version 10 alone has this string; it is read only to move past it.
                GizmoFile_ReadString(ignored);
            }
        } else {
            const uint8_t bits = GizmoFile_ReadU8();
            // Clears exactly the flags the byte can set, so kPlugInView survives.
            plugFlags &= ~(kPlugShowItem | kPlugAiDirect | kPlugAiIgnore | kPlugKeepItem | kPlugHomeItem |
                           kPlugInsertEffects | kPlugLineTest);
            for (const auto& b : kFlagBits)
                if (bits & b.bit)
                    plugFlags |= b.flag;
            reach = GizmoFile_ReadFloat();
            homeItemType = nullptr;
            if (KeepsHome(this)) {
                char type[32];
                if (GizmoFile_ReadString(type) && type[0])
                    homeItemType = ItemType_FindByName(level, type);
            }
        }
    }
    // Versions before 6 store no reach.
    if (v >= 1 && v <= 5)
        reach = 0.5f;
    // Versions before 5 have no flags word to take these two flags from.
    if (v <= 4)
        plugFlags &= ~(kPlugAiDirect | kPlugAiIgnore);
    return v >= 7;
}

// Writes the layout LoadData reads for versions 12 and up, in the same order: three angles, mask,
// flags byte, reach and, for a plug with a home item, the type name.
bool GizmoPlug::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleX);
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU16(AngleZ());
    GizmoFile_WriteU16(acceptMask);
    uint8_t bits = 0;
    // The home bit is dropped when kPlugKeepItem is off, as the pair is needed for a home item.
    for (const auto& b : kFlagBits)
        if ((plugFlags & b.flag) && (b.flag != kPlugHomeItem || KeepsHome(this)))
            bits |= b.bit;
    GizmoFile_WriteU8(bits);
    GizmoFile_WriteFloat(reach);
    if (KeepsHome(this))
        GizmoFile_WriteString(homeItemType ? TypeOf(homeItemType)->name : nullptr);
    return true;
}

// Fills m with the plug's placement. For a plug linked to an object of kind 1 this also has a side
// effect: the plug's own position is updated from the object, so later readers of position see
// where it moved. Null arguments leave m untouched.
void GizmoPlug_GetMatrix(GizmoPlug* p, float* m)
{
    if (!p || !m)
        return;
    // A plug linked to a scene object moves with it.
    if (p->objectLink && (p->objectLink->linkFlags & kObjectLinkInUse) && p->objectLink->kind == 1) {
        RyMtxSetIdentity(m);
        GizmoBase::GetObjectMatrix(p, m, nullptr, false);
        p->GizmoBase::SetPosition(m + 12);
        return;
    }
    Gizmo_MatrixFromAngles(m, p->angleX, p->angleY, p->AngleZ());
    // Item types keep no lie-flat flag: a plugged item stands upright.
    m[12] = p->position[0];
    m[13] = p->position[1];
    m[14] = p->position[2];
}

// On a plug linked to an object of kind 1 this does not last: the next GizmoPlug_GetMatrix sets
// the position from the object again.
void GizmoPlug_SetPosition(GizmoPlug* p, const float* point)
{
    if (p && point)
        std::memcpy(p->position, point, sizeof p->position);
}

// Plugs an item, or just a type when item is null, and returns 1 on success. It returns 0 and
// changes nothing when the plug is null or already filled, when bits is 0, or when the item is in
// a plug already. With an item given, the type argument is ignored in favour of the item's own.
int32_t GizmoPlug_Insert(GizmoPlug* p, void*, uint16_t bits, GizmoBase* item, void* type)
{
    if (!p || !bits || p->pluggedBits)
        return 0;
    // A refused insert changes nothing: the item is tested first.
    if (auto* i = dynamic_cast<GizItem*>(item); i && (i->status & kGizItemInPlug))
        return 0;
    // Bits the plug does not accept are dropped: 6 against an acceptMask of 2 leaves 2.
    p->pluggedBits = bits & p->acceptMask;
    if (item) {
        auto* asItem = dynamic_cast<GizItem*>(item);
        type = asItem ? asItem->type : nullptr;
        // Items keep no keep-in-plug flag of their own: the plug's option decides.
        const bool keep = (p->plugFlags & kPlugKeepItem) != 0;
        p->item = nullptr;
        if (keep) {
            // The plug remembers the item only when it keeps it; otherwise just the type remains,
            // and GizmoPlug_Eject has nothing to return.
            p->item = item;
            float m[16];
            GizmoPlug_GetMatrix(p, m);
            PlaceItemAt(item, m);
        }
        item->SetActive(0);
        // With kPlugShowItem the manager's Draw renders the item at the plug, so its own model is
        // hidden to avoid showing it twice. Without the flag the whole item goes invisible.
        if (p->plugFlags & kPlugShowItem)
            HideItemModel(item);
        else
            item->SetVisible(0);
        SetInPlug(item, true);
    } else {
        p->item = nullptr;
    }
    p->itemType = type;
    InsertSound(p);
    if ((p->plugFlags & kPlugInsertEffects) && (item || type)) {
        float m[16];
        RyMtxSetIdentity(m);
        // The effects get the plug's position without its rotation.
        RyMtxTranslate(m, p->position);
        GizItem_PlayTypeEffects(dynamic_cast<GizItem*>(item), TypeOf(type), m);
    }
    return 1;
}

// Releases the kept item and returns it, leaving its placement and motion to the caller; null
// means there was nothing to release.
GizmoBase* GizmoPlug_Eject(GizmoPlug* p)
{
    if (!p || !(p->plugFlags & kPlugKeepItem) || !p->item)
        return nullptr;
    InsertSound(p);
    GizmoBase* item = p->item;
    p->item = nullptr;
    p->itemType = nullptr;
    // Only the bits this item brings are cleared: 6 with an item of bits 2 leaves 4.
    p->pluggedBits &= static_cast<uint16_t>(~GizItem::GetItemFlags(dynamic_cast<GizItem*>(item)));
    item->SetActive(1);
    SetInPlug(item, false);
    return item;
}

GizmoBase* GizmoPlug_PopOut(GizmoPlug* p)
{
    if (!p || !(p->plugFlags & kPlugKeepItem) || !p->pluggedBits || !p->item)
        return nullptr;
    GizmoBase* item = GizmoPlug_Eject(p);
    float m[16];
    GizmoPlug_GetMatrix(p, m);
    // Picks a random heading around the vertical axis. A draw of 0x4000 gives a quarter turn and a
    // velocity of about (0.6, 0.6, 0); the horizontal speed is 0.6 for every heading.
    const float r = static_cast<float>(Game_Random() & 0xFFFFu) * kTurnsPerUnit;
    const float velocity[3] = {0.6f * std::sin(r), 0.6f, 0.6f * std::cos(r)};
    // A popped-out item flies off with its type's flight time.
    if (auto* i = dynamic_cast<GizItem*>(item))
        GizItem_Launch(i, 0, nullptr, m, velocity, nullptr, i->type ? i->type->lifetime : 0.0f);
    return item;
}

// Returns the nearest plug that passes the requested filters, or null. out receives the squared
// distance, or 1.0e9 when none is found. A plug's reach is not looked at, so a caller that wants a
// range limit has to compare it. With only given, just that plug is considered, under the same
// filters.
GizmoPlug* GizmoPlug_FindNearest(GizmoManager* m, const float* point, float* out, bool onOnly, bool useMask,
                                 uint16_t mask, bool emptyOnly, bool keepItemOnly, GizmoPlug* only)
{
    float best = kNoPlug;
    GizmoPlug* found = nullptr;
    auto consider = [&](GizmoPlug* p) {
        if ((onOnly && !p->IsOn()) || (emptyOnly && p->pluggedBits) || (keepItemOnly && !(p->plugFlags & kPlugKeepItem)) ||
            (useMask && !(p->acceptMask & mask)))
            return;
        float d = 0.0f;
        for (int i = 0; i < 3; ++i)
            d += (p->position[i] - point[i]) * (p->position[i] - point[i]);
        // Strictly less, so of two plugs at equal distance the earlier in the list wins.
        if (!(d < best))
            return;
        float along[3] = {p->position[0] - point[0], p->position[1] - point[1], p->position[2] - point[2]};
        // The ray is cast last, only for a plug that would become the new best, which keeps the
        // number of casts down. A hit between the point and the plug rules it out.
        if ((p->plugFlags & kPlugLineTest) && Collision_CastRay(point, along, 0.0f, 1.0f, 0, 0xFF1Fu, 0xFFFFu) != 0)
            return;
        best = d;
        found = p;
    };
    if (m && point && m->gizmos.count) {
        if (only)
            consider(only);
        else
            ForEachPlug(m, consider);
    }
    if (out)
        *out = best;
    return found;
}

// A keeping plug counts even when full, but GizmoPlug_Insert still refuses it until its
// pluggedBits are 0, so the old item has to come out first.
int32_t GizmoPlug_CanTakeItem(GizmoPlug* p)
{
    return p && p->IsOn() && (!p->pluggedBits || (p->plugFlags & kPlugKeepItem)) ? 1 : 0;
}

void GizmoPlugManager::PostUpdate(WorldInfo*, float frameTime)
{
    ForEachPlug(this, [&](GizmoPlug* p) {
        if (!p->IsOn())
            return;
        float m[16];
        // Also moves a linked plug along with its object each frame, through the side effect on
        // position.
        GizmoPlug_GetMatrix(p, m);
        const float min[4] = {-0.2f, -0.2f, -0.2f, 0.0f}, max[4] = {0.2f, 0.2f, 0.2f, 0.0f};
        const bool inView = RyViewCullBox(min, max, m, 0.0f) != 0;
        p->plugFlags = inView ? (p->plugFlags | kPlugInView) : (p->plugFlags & ~kPlugInView);
        // The item type's effects at the plug run through the item hook table, with no holder.
        auto update = reinterpret_cast<ItemHookCarriedEffectsFn>(gItemHookSlots[kItemHookCarriedEffects]);
        if (p->pluggedBits && p->itemType && update)
            update(nullptr, nullptr, nullptr, TypeOf(p->itemType), m + 12, 1.0e9f, p->editorTag);
        // A filled plug that does not keep its item cannot be emptied by ejecting, so it no longer
        // attracts a highlight.
        const bool closed = p->pluggedBits && !(p->plugFlags & kPlugKeepItem);
        const float target = !closed && GizmoPlug_PlayerOffersFit(p, p->acceptMask) ? 1.0f : 0.0f;
        const float step = 3.0f * frameTime;
        // Moves toward the target by at most step and stops there: from 0.9 with a frameTime of
        // 0.1 the step is 0.3, and fmin holds the result at 1.0.
        p->highlight = target > p->highlight ? std::fmin(target, p->highlight + step) : std::fmax(target, p->highlight - step);
        // No plug highlight model is given: the strength is kept and nothing is drawn.
    });
}

void GizmoPlugManager::Draw(WorldInfo*, float)
{
    ForEachPlug(this, [&](GizmoPlug* p) {
        if (!p->IsOn() || !p->pluggedBits || !(p->plugFlags & kPlugShowItem) || !p->itemType)
            return;
        float m[16];
        GizmoPlug_GetMatrix(p, m);
        // A kept item is drawn as itself; otherwise the type's scene object stands in, because the
        // plug holds no item to draw.
        if (p->item) {
            GizmoPlug_DrawItemAt(p->item, m);
        } else {
            const auto& object = TypeOf(p->itemType)->sceneObject;
            const RyHSpecial model{static_cast<RyGScene*>(object.scene), static_cast<RySpecial*>(object.special)};
            if (RySpecialIsValid(&model))
                RySpecialDraw(&model, m, nullptr);
        }
        if (auto draw = reinterpret_cast<ItemHookDrawNoticeFn>(gItemHookSlots[kItemHookDrawNotice]))
            draw(nullptr, nullptr, nullptr, TypeOf(p->itemType), m, 1.0e9f, p->editorTag);
    });
}

// Makes five blocks with one entry per plug: active, visible, plugged bits, item ordinal and item
// type. The save, load and default code relies on this order. Without plugs there is no progress
// object, and the others accept null.
GizmoProgress* GizmoPlugManager::CreateProgress(WorldInfo*)
{
    const auto n = static_cast<int32_t>(gizmos.count);
    if (!n)
        return nullptr;
    auto* progress = new GizmoProgress(5);
    progress->items[0]->AllocBits(n);
    progress->items[1]->AllocBits(n);
    for (int i = 2; i < 5; ++i)
        progress->items[i]->AllocShorts(n);
    return progress;
}

// Sets the state of untouched plugs: active, visible, empty, with 0xFFFF for no item and no type.
// It then inserts the home items, even when progress is null. An already filled plug is
// unaffected, since the insert refuses it.
void GizmoPlug_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress)
{
    if (progress && progress->count >= 5) {
        progress->items[0]->SetAll(1);
        progress->items[1]->SetAll(1);
        progress->items[2]->FillShorts(0);
        progress->items[3]->FillShorts(static_cast<int16_t>(0xFFFF));
        progress->items[4]->FillShorts(static_cast<int16_t>(0xFFFF));
    }
    GizmoManager* m = gGizmoPlugType >= 0 ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoPlugType) : nullptr;
    ForEachPlug(m, [&](GizmoPlug* p) {
        if (!p->homeItemType)
            return;
        if (GizItem* home = GizItem_FindInPlug(level, p))
            GizmoPlug_Insert(p, nullptr, GizItem::GetItemFlags(home), home, nullptr);
    });
}

void GizmoPlugManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 5)
        return;
    GizmoPlug_SetProgressDefaults(level, progress);
    int32_t i = 0;
    ForEachPlug(this, [&](GizmoPlug* p) {
        progress->items[0]->SetBit(i, (p->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (p->flags & kGizmoVisible) ? 1 : 0);
        progress->items[2]->SetShort(i, static_cast<int16_t>(p->pluggedBits));
        // At most one of the two references is stored. A persistent item of ordinal 5 gives 5 and
        // 0xFFFF; with no ordinal, a type of id 12 gives 0xFFFF and 12.
        const int32_t ordinal = p->item ? GizmoPlug_PersistentOrdinal(p->item) : -1;
        progress->items[3]->SetShort(i, static_cast<int16_t>(ordinal >= 0 ? ordinal : 0xFFFF));
        const int32_t type = ordinal < 0 && p->itemType ? TypeOf(p->itemType)->typeId : -1;
        progress->items[4]->SetShort(i, static_cast<int16_t>(type >= 0 ? type : 0xFFFF));
        ++i;
    });
}

void GizmoPlugManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachPlug(this, [&](GizmoPlug* p) {
        // The reset comes first so that stored values replace the defaults; with no usable
        // progress the reset state is the result.
        p->Reset(level);
        if (progress && progress->count >= 5) {
            p->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            p->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            p->pluggedBits = static_cast<uint16_t>(progress->items[2]->GetShort(i));
            const auto ordinal = static_cast<uint16_t>(progress->items[3]->GetShort(i));
            const auto type = static_cast<uint16_t>(progress->items[4]->GetShort(i));
            // Values from 0x8000 up, such as the 0xFFFF marker, mean no reference. The ordinal
            // takes precedence, and the type is then taken from the item found, or is null if it
            // is not a GizItem.
            if (ordinal < 0x8000) {
                p->item = GizmoPlug_FindItemByOrdinal(level, ordinal);
                auto* item = dynamic_cast<GizItem*>(p->item);
                p->itemType = item ? item->type : nullptr;
            } else if (type < 0x8000) {
                p->itemType = ItemType_GetByIndex(level, type);
            }
        }
        ++i;
    });
}

void GizmoPlugManager::PreloadSounds(WorldInfo*, int32_t, int32_t, int32_t)
{
    // The level being loaded lists the plug's game sound.
    const int32_t sample = GameSfx_GetSoundId(kPlugSound);
    // The level being loaded takes precedence over the current one; with neither, or with a
    // negative sound id, nothing is listed.
    if (WorldInfo* level = gLoadingWorld ? gLoadingWorld : gCurrentWorld; level && sample >= 0)
        LevelSfxList_Add(&level->levelSfx, nullptr, nullptr, sample);
}

GizmoBase* GizmoPlugManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoPlug(); }

GizmoBase* GizmoPlugManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float*, uint16_t, uint16_t, uint16_t,
                                        int32_t)
{
    auto* source = dynamic_cast<GizmoPlug*>(from);
    if (!level || !source)
        return nullptr;
    auto* p = dynamic_cast<GizmoPlug*>(CreateGizmo(this, level, nullptr, 0, 0));
    if (p) {
        // Copies all the fields GizmoPlug itself adds. A field added to the class has to be added
        // here too, or clones keep its default.
        p->acceptMask = source->acceptMask;
        p->plugFlags = source->plugFlags;
        p->pluggedBits = source->pluggedBits;
        p->highlight = source->highlight;
        p->reach = source->reach;
        p->homeItemType = source->homeItemType;
        p->itemType = source->itemType;
        p->item = source->item;
    }
    return p;
}

GizmoManager* GizmoPlugManager_Create(WorldInfo*) { return new (std::nothrow) GizmoPlugManager(); }

// Fills in the type's descriptor and remembers the index, which GizmoPlug_SetProgressDefaults
// needs to find the plug manager of a level.
void Plug_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Plug", "", GizmoPlugManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizmoPlug_SetProgressDefaults;
    descriptor->hooks.flags = 0x69C2;
    gGizmoPlugType = static_cast<int32_t>(typeIndex);
}
