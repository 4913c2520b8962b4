/*
 * Remembers items that are away from their places in a fixed set of records that can be saved and
 * applied to a level again. TakeAway fills a free record, Return releases it, and Restore finds or
 * creates each recorded item, then hides it or hands it to its player. CreateEntries must run
 * before TakeAway can store anything, as empty record pointers are skipped. The saved form is
 * packed byte by byte, lowest byte first, so it does not depend on the machine's byte order or on
 * structure padding.
 */
#include "game/items/GizItemPersistence.h"

#include "game/actions/Barrel.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "gameapi/editor/EdStream.h"

#include <cstring>

GizItemPersistence gGizItemPersistence;

namespace {
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
// The stored flags byte holds the four bits in reverse order.
uint8_t Reverse4(uint8_t f)
{
    // Applying it twice gives the first value back, so Encode and Decode share it: 0001 becomes
    // 1000, and 0010 becomes 0100.
    return static_cast<uint8_t>(((f & 1) << 3) | ((f & 2) << 1) | ((f & 4) >> 1) | ((f & 8) >> 3));
}
} // namespace

uint32_t GizItemPlacement::Pack() const
{
    // The ordinal takes bits 0 to 7, the level bits 8 to 16 and the persistent mark bit 17. A
    // persistent item of level 3 with ordinal 5 packs to 0x20305.
    return (persistent ? 1u << 17 : 0u) | ((static_cast<uint32_t>(level) & 0x1FFu) << 8) | ordinal;
}

void GizItemPlacement::Unpack(uint32_t v)
{
    persistent = (v >> 17) & 1u;
    level = static_cast<uint16_t>((v >> 8) & 0x1FFu);
    ordinal = static_cast<uint8_t>(v);
}

void GizItemPlacement::Serialise(EdStream* stream)
{
    if (!stream)
        return;
    uint8_t b[4];
    // The same buffer serves both directions: it holds the packed value for a write and is
    // overwritten by a read. A failed read leaves the placement as it was.
    Put32(b, Pack());
    stream->Move(b, 1, 4);
    if (stream->IsReading() && !stream->Failed())
        Unpack(Get32(b));
}

void GizitemPersistency::Encode(uint8_t out[kItemRecordBytes]) const
{
    // Layout: flags at 0, time at 1 to 4, type at 5 and 6, owner at 7 and 8, placement at 9 to 12.
    // Decode reads the same offsets, so both must change together.
    out[0] = Reverse4(flags);
    uint32_t t;
    // Copies the float's bits unchanged, so the time survives saving exactly.
    std::memcpy(&t, &time, 4);
    Put32(out + 1, t);
    Put16(out + 5, static_cast<uint16_t>(typeId));
    Put16(out + 7, owner);
    Put32(out + 9, placement.Pack());
}

bool GizitemPersistency::Decode(const uint8_t* in, int32_t size)
{
    if (!in || size < kItemRecordBytes)
        return false;
    // Only the low four bits are stored flags; the upper half of the byte is ignored.
    flags = Reverse4(in[0] & 0x0F);
    const uint32_t t = Get32(in + 1);
    std::memcpy(&time, &t, 4);
    typeId = static_cast<int16_t>(Get16(in + 5));
    owner = Get16(in + 7);
    placement.Unpack(Get32(in + 9));
    return true;
}

void GizitemPersistency::Serialise(EdStream* stream)
{
    if (!stream)
        return;
    uint8_t b[kItemRecordBytes];
    Encode(b);
    stream->Move(b, 1, kItemRecordBytes);
    if (stream->IsReading() && !stream->Failed())
        Decode(b, kItemRecordBytes);
}

GizItemPersistence::~GizItemPersistence()
{
    // The records belong to this object.
    for (GizitemPersistency*& r : records) {
        delete r;
        r = nullptr;
    }
}

void GizItemPersistence::CreateEntries(GizItemPersistence* p)
{
    if (!p)
        return;
    // Only missing records are created, so a repeated call keeps the stored ones.
    for (GizitemPersistency*& r : p->records)
        if (!r)
            r = new GizitemPersistency;
}

void GizItemPersistence::Clear(GizItemPersistence* p)
{
    if (!p)
        return;
    for (GizitemPersistency* r : p->records)
        if (r)
            *r = GizitemPersistency{};
    // Also stops Restore from giving items to their recorded owners while this stays set.
    p->carryOverOff = 1;
}

GizitemPersistency* GizItemPersistence::FreeRecord(GizItemPersistence* p)
{
    if (p)
        for (GizitemPersistency* r : p->records)
            if (r && !(r->flags & kItemRecordInUse))
                return r;
    return nullptr;
}

GizitemPersistency* GizItemPersistence::TakeAway(GizItemPersistence* p, int16_t typeId,
                                                 const GizItemPlacement& placement)
{
    if (!placement.persistent)
        return nullptr;
    // With no free record the item is simply not remembered, and the caller gets null.
    GizitemPersistency* r = FreeRecord(p);
    if (!r)
        return nullptr;
    r->time = 0.0f;
    // 0xFFFF stands for no owner, so Restore takes the path that only hides the item and leaves
    // the record in use for the next time.
    r->owner = 0xFFFF;
    r->typeId = typeId;
    r->flags = kItemRecordInUse | kItemRecordHidden;
    r->placement = placement;
    return r;
}

bool GizItemPersistence::Return(GizItemPersistence* p, const GizItemPlacement& placement)
{
    if (!p || !placement.persistent)
        return false;
    // Both bits must be set, so a record of an item that is not hidden is never released here.
    // Only the in-use bit is cleared; the other contents stay until the record is filled again.
    for (GizitemPersistency* r : p->records)
        if (r && (r->flags & (kItemRecordInUse | kItemRecordHidden)) == (kItemRecordInUse | kItemRecordHidden) &&
            r->placement.SameItem(placement)) {
            r->flags &= static_cast<uint8_t>(~kItemRecordInUse);
            return true;
        }
    return false;
}

namespace {

// Restored items: the player characters' masks follow them, and one restored
// into a barrel is inside it again.
void AfterRestore()
{
    for (CharacterInstance* c : PlayerSlots) {
        if (!c || (c->stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        Character_UpdateItemMasks(c);
        CharItemArea* a = Character_ItemArea(c);
        if (!a || !(c->stateFlags & kCharPlayerControlled))
            continue;
        for (ItemSlot* s = a->itemList.first; s; s = s->next)
            if (s->item && s->item->type && (s->item->type->behaviour & kItemBehaviourHideInside)) {
                // One hiding item per character is enough, so the search stops at the first.
                Barrel_Resume(c, s);
                break;
            }
    }
}

} // namespace

void GizItemPersistence::Restore(GizItemPersistence* p, WorldInfo* level)
{
    if (!p || !level)
        return;
    for (GizitemPersistency* r : p->records) {
        if (!r || !(r->flags & kItemRecordInUse))
            continue;
        GizItem* item = nullptr;
        // The ordinal means something only in the item's own level, so records of other levels
        // leave item null here.
        if (r->placement.persistent && level->levelIndex >= 0 &&
            r->placement.level == static_cast<uint32_t>(level->levelIndex))
            item = GizItem_FindByOrdinal(level, r->placement.ordinal);
        if (!p->carryOverOff && r->owner != 0xFFFF) {
            // A carried item from another level is made anew from its type: a level 3 record
            // restored in level 5 creates a copy here, and the placement written below still says
            // level 3.
            if (!item && r->typeId >= 0)
                if (ItemType* type = ItemType_GetByIndex(level, r->typeId))
                    item = GizItem_CreateFromType(level, type, 0, 0, nullptr);
            if (!item)
                continue; // stays in use
            r->flags &= static_cast<uint8_t>(~kItemRecordInUse);
            // The owner's player character carries it again.
            if (CharacterInstance* owner = r->owner < kMaxPlayers ? PlayerSlots[r->owner] : nullptr)
                Character_AddItem(owner, item, (r->flags & kItemRecordWasOut) != 0,
                                  (r->flags & kItemRecordWasCurrent) != 0, 0, r->time, 1);
        }
        if (!item)
            continue;
        // Keeps the item's origin, by which GizItem::ReturnHome later tells a visitor from another
        // level and deletes it.
        item->placement = r->placement;
        if (r->flags & kItemRecordHidden)
            item->SetVisible(0);
    }
    AfterRestore();
}

void GizItemPersistence::Serialise(EdStream* stream)
{
    if (!stream)
        return;
    uint8_t bytes[kItemRecords * kItemRecordBytes];
    if (stream->IsWriting()) {
        for (int32_t i = 0; i < kItemRecords; ++i) {
            // A record not yet created is written as a default one, so the block has the same size
            // each time.
            static const GizitemPersistency kEmpty;
            (records[i] ? records[i] : &kEmpty)->Encode(bytes + i * kItemRecordBytes);
        }
        stream->Move(bytes, 1, sizeof bytes);
        return;
    }
    // A short or failed read leaves every record as it was.
    if (stream->Move(bytes, 1, sizeof bytes) != static_cast<int32_t>(sizeof bytes) || stream->Failed())
        return;
    // Done only after a complete read, so the loop below finds no null record.
    CreateEntries(this);
    for (int32_t i = 0; i < kItemRecords; ++i)
        records[i]->Decode(bytes + i * kItemRecordBytes, kItemRecordBytes);
}
