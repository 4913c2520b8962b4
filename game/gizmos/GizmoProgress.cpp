/*
 * Stores gizmo state as small typed arrays and drives their creation, reset, saving and loading
 * per gizmo type. A GizmoProgress owns a table of items, an item owns at most one block, and the
 * block's byte size and count bound the element access. The GizmoSys functions walk the types by
 * index, so the records array, the slots and the type table must agree on that order and count.
 * For making, saving and loading a record a type's manager goes first; the hooks step in where no
 * manager exists.
 */
#include "game/gizmos/GizmoProgress.h"

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "gameapi/editor/EdStream.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>
#include <new>

// Gives the item a block for n elements, or leaves it as it is when n is not positive, a size does
// not fit or memory runs out. Bits round up to whole bytes: 9 bits take (9 + 7) / 8 = 2.
void GizmoProgressItem::Alloc(int32_t n, uint32_t itemKind, int32_t elementSize)
{
    if (n <= 0)
        return;
    const int32_t bytes = itemKind == kProgressBits ? (n + 7) / 8 : n * elementSize;
    // Both sizes are 16-bit fields.
    if (n > 0xFFFF || bytes > 0xFFFF)
        return;
    void* block = RyMemAlloc(0, static_cast<uint32_t>(bytes), 16, "GizmoProgressItem");
    if (!block)
        return;
    // The old block goes once the new one exists, so a failed allocation keeps the old contents
    // and sizes.
    RyMemFree(0, data);
    data = block;
    byteSize = static_cast<uint16_t>(bytes);
    count = static_cast<uint16_t>(n);
    kind = itemKind;
}

void GizmoProgressItem::AllocBits(int32_t n) { Alloc(n, kProgressBits, 0); }
void GizmoProgressItem::AllocBytes(int32_t n) { Alloc(n, kProgressBytes, 1); }
void GizmoProgressItem::AllocShorts(int32_t n) { Alloc(n, kProgressShorts, 2); }
void GizmoProgressItem::AllocInts(int32_t n) { Alloc(n, kProgressInts, 4); }
void GizmoProgressItem::AllocFloats(int32_t n) { Alloc(n, kProgressFloats, 4); }

GizmoProgressItem::~GizmoProgressItem() { RyMemFree(0, data); }

namespace {
// Elements are bounded by the count and, whatever the item's kind, by its bytes.
template <typename T>
T* Element(void* data, int32_t index, uint16_t count, uint16_t byteSize)
{
    // The count alone is not enough, because an item can be accessed as another kind. Nine bits
    // give count 9 and 2 bytes: a short at index 0 ends at byte 2 and fits, an int at 0 would end
    // at byte 4 and gives null.
    return data && index >= 0 && index < count && (index + 1) * static_cast<int32_t>(sizeof(T)) <= byteSize
               ? static_cast<T*>(data) + index
               : nullptr;
}
template <typename T>
const T* Element(const void* data, int32_t index, uint16_t count, uint16_t byteSize)
{
    return Element<T>(const_cast<void*>(data), index, count, byteSize);
}
template <typename T>
void FillAll(void* data, uint16_t byteSize, uint16_t count, T value)
{
    for (int32_t i = 0; i < count; ++i)
        if (T* e = Element<T>(data, i, count, byteSize))
            *e = value;
}
} // namespace

// Bits are bounded by the bytes, so the spare bits of the last byte are usable.
void GizmoProgressItem::SetBit(int32_t index, int32_t on)
{
    // byteSize stands in for the count, as the index here is a byte index: bit 15 of a 2-byte item
    // is bit 7 of byte 1, bit 16 falls in byte 2 and is dropped. The sign is tested first because
    // -1 / 8 is 0, which would pass as the first byte.
    if (uint8_t* byte = index >= 0 ? Element<uint8_t>(data, index / 8, byteSize, byteSize) : nullptr)
        *byte = on ? (*byte | (1u << (index % 8))) : (*byte & ~(1u << (index % 8)));
}
int32_t GizmoProgressItem::GetBit(int32_t index) const
{
    const uint8_t* byte = index >= 0 ? Element<uint8_t>(data, index / 8, byteSize, byteSize) : nullptr;
    return byte ? (*byte >> (index % 8)) & 1 : 0;
}
namespace {
template <typename T>
void SetAt(void* data, int32_t index, uint16_t count, uint16_t byteSize, T value)
{
    if (T* e = Element<T>(data, index, count, byteSize))
        *e = value;
}
template <typename T>
T GetAt(const void* data, int32_t index, uint16_t count, uint16_t byteSize)
{
    const T* e = Element<T>(data, index, count, byteSize);
    // An element out of range reads as zero, the same as a stored zero.
    return e ? *e : T{};
}
} // namespace

void GizmoProgressItem::SetByte(int32_t index, uint8_t value) { SetAt(data, index, count, byteSize, value); }
uint8_t GizmoProgressItem::GetByte(int32_t index) const { return GetAt<uint8_t>(data, index, count, byteSize); }
void GizmoProgressItem::SetShort(int32_t index, int16_t value) { SetAt(data, index, count, byteSize, value); }
int16_t GizmoProgressItem::GetShort(int32_t index) const { return GetAt<int16_t>(data, index, count, byteSize); }
void GizmoProgressItem::SetInt(int32_t index, int32_t value) { SetAt(data, index, count, byteSize, value); }
int32_t GizmoProgressItem::GetInt(int32_t index) const { return GetAt<int32_t>(data, index, count, byteSize); }
void GizmoProgressItem::SetFloat(int32_t index, float value) { SetAt(data, index, count, byteSize, value); }
float GizmoProgressItem::GetFloat(int32_t index) const { return GetAt<float>(data, index, count, byteSize); }

void GizmoProgressItem::FillShorts(int16_t value) { FillAll(data, byteSize, count, value); }
void GizmoProgressItem::FillInts(int32_t value) { FillAll(data, byteSize, count, value); }
void GizmoProgressItem::FillFloats(float value) { FillAll(data, byteSize, count, value); }
void GizmoProgressItem::Fill(uint8_t value)
{
    if (data && byteSize)
        std::memset(data, value, byteSize);
}
// Covers spare bits too. On an item of ints the same call makes the elements read -1.
void GizmoProgressItem::SetAll(int32_t on) { Fill(on ? 0xFF : 0); }

// Moves the raw elements without kind or count, so an item being read back needs the same shape
// beforehand. Bits travel as whole bytes.
void GizmoProgressItem::Serialise(EdStream* stream)
{
    if (!stream)
        return;
    switch (kind) {
    case kProgressBits:
    case kProgressBytes:
        stream->Move(data, 1, byteSize);
        break;
    case kProgressShorts:
        stream->Move(data, 2, count);
        break;
    case kProgressInts:
    case kProgressFloats:
        stream->Move(data, 4, count);
        break;
    default:
        break;
    }
}

GizmoProgress::GizmoProgress(int32_t itemCount)
{
    if (itemCount <= 0)
        return;
    const uint32_t tableBytes = static_cast<uint32_t>(itemCount) * sizeof(GizmoProgressItem*);
    items = static_cast<GizmoProgressItem**>(
        RyMemAlloc(0, tableBytes < 8 ? 8 : tableBytes, 16, "GizmoProgressTable"));
    if (!items)
        return;
    // An item that cannot be allocated leaves a null entry, which Serialise skips and delete
    // accepts.
    for (int32_t i = 0; i < itemCount; ++i)
        items[i] = new (std::nothrow) GizmoProgressItem();
    count = itemCount;
}

GizmoProgress::~GizmoProgress()
{
    for (int32_t i = 0; items && i < count; ++i)
        delete items[i];
    RyMemFree(0, items);
}

void GizmoProgress::Serialise(EdStream* stream)
{
    for (int32_t i = 0; items && i < count; ++i)
        if (items[i])
            items[i]->Serialise(stream);
}

// One array per property, one bit per gizmo: 9 gizmos and 3 arrays give three 2-byte items.
GizmoProgress* GizmoProgress_CreateBitArrays(int32_t gizmoCount, int32_t arrays)
{
    if (gizmoCount <= 0)
        return nullptr;
    auto* progress = new GizmoProgress(arrays);
    for (int32_t i = 0; i < arrays; ++i)
        progress->items[i]->AllocBits(gizmoCount);
    return progress;
}

GizmoProgress** GizmoSys_CreateProgress(WorldInfo* level)
{
    GizmoSys* gizmoSys = GizmoWorld_GizmoSys(level);
    if (!gGizmoTypes || !level || !gizmoSys || !gizmoSys->slots)
        return nullptr;
    const int32_t count = GizmoTypes_Count();
    // At least one entry, so that having no types still gives a table and null keeps meaning
    // failure.
    auto** records = static_cast<GizmoProgress**>(
        RyMemAlloc(0, static_cast<uint32_t>((count > 0 ? count : 1) * sizeof(GizmoProgress*)), 16, "GizmoProgress"));
    if (!records)
        return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        GizmoSysSlot& slot = gizmoSys->slots[i];
        const GizmoTypeHooks& hooks = slot.record->hooks;
        // Skipped types get no write at all; their null entry depends on the block arriving
        // zeroed.
        if (hooks.ownProgress)
            continue;
        if (!slot.manager) {
            if (hooks.createProgress && (records[i] = hooks.createProgress(level, slot.levelValue)) &&
                hooks.resetProgress)
                hooks.resetProgress(level, records[i]);
            continue;
        }
        records[i] = slot.manager->CreateProgress(level);
        if (records[i] && slot.record->hooks.resetProgress)
            slot.record->hooks.resetProgress(level, records[i]);
    }
    return records;
}

void GizmoSys_SaveProgress(WorldInfo* level, GizmoProgress** records)
{
    GizmoSys* gizmoSys = GizmoWorld_GizmoSys(level);
    if (!records || !gizmoSys || !gizmoSys->slots)
        return;
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i) {
        if (!records[i])
            continue;
        GizmoSysSlot& slot = gizmoSys->slots[i];
        // Defaults go in before the state, so bits that no gizmo writes hold the default and not
        // the value of an earlier save.
        if (slot.record->hooks.resetProgress)
            slot.record->hooks.resetProgress(level, records[i]);
        if (slot.manager)
            slot.manager->SaveProgress(level, records[i]);
        else if (slot.record->hooks.saveProgress)
            slot.record->hooks.saveProgress(level, slot.levelValue, records[i]);
    }
}

void GizmoSys_LoadProgress(GizmoSys* gizmoSys, WorldInfo* level, GizmoProgress** saved)
{
    if (!gizmoSys || !gizmoSys->slots)
        return;
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i) {
        GizmoSysSlot& slot = gizmoSys->slots[i];
        // Called even when nothing is saved: the pull chain manager, for one, resets its chains
        // when it is handed a null record.
        if (slot.manager)
            slot.manager->LoadProgress(level, saved ? saved[i] : nullptr);
        else if (slot.record->hooks.loadProgress)
            slot.record->hooks.loadProgress(level, slot.levelValue, saved ? saved[i] : nullptr);
    }
}

void GizmoSys_FreeProgress(GizmoProgress** records)
{
    if (!records)
        return;
    // The count must be the one GizmoSys_CreateProgress used, as the array stores no length.
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i)
        delete records[i];
    RyMemFree(0, records);
}

void GizmoSys_ResetProgress(WorldInfo* level, GizmoProgress** records)
{
    // Works from the type table rather than the level's slots, so it needs no GizmoSys.
    if (!records || !gGizmoTypes)
        return;
    for (int32_t i = 0; i < GizmoTypes_Count(); ++i)
        if (records[i] && gGizmoTypes->records[i].hooks.resetProgress)
            gGizmoTypes->records[i].hooks.resetProgress(level, records[i]);
}
