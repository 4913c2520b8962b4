/*
 * Moves builder level slots between their packed bytes in the save block and native
 * BuilderLevelRecord structs. A slot number is turned into a byte address, the bytes are parsed
 * into a shared per-slot copy, and storing a record writes its fields back to the same place.
 * Parsing brings themes, options, counts and text endings into range, while serializing writes the
 * values as they stand. Each fetch parses again over the shared copy, so edits that were not
 * stored are lost at the next fetch of that slot.
 */
#include "game/progress/BuilderSlotRecords.h"

#include "game/builder/BuilderModes.h"
#include "game/progress/SaveData.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// The save data holds the records one after another; the byte the new game
// clears in each (0x6F95 + 1112 i) is the record's state.
constexpr uint32_t kFirstRecord = SaveLayout::kRecordFlags - offsetof(BuilderLevelRecord, state);
// Stored offsets are taken from the native struct with offsetof, so the struct's layout is the
// save format. A field added or resized would shift what follows it; this stops the build when the
// total size changes.
static_assert(sizeof(BuilderLevelRecord) == kBuilderSlotRecordBytes);
static_assert(kFirstRecord + kBuilderSlotRecords * kBuilderSlotRecordBytes <= kSaveDataBytes);

// Multi-byte fields are in the order of the machine that wrote them: little-endian.
struct Reader {
    const uint8_t* p;
    uint8_t U8(uint32_t at) const { return p[at]; }
    // Going byte by byte needs no alignment and does not depend on the host's byte order: 0x2C
    // then 0x01 gives 0x012C, 300.
    uint16_t U16(uint32_t at) const { return uint16_t(p[at] | p[at + 1] << 8); }
    uint32_t U32(uint32_t at) const
    {
        // The bytes are widened before shifting, because a top byte of 0x80 or more shifted by 24
        // would not fit a signed int.
        return uint32_t(p[at]) | uint32_t(p[at + 1]) << 8 | uint32_t(p[at + 2]) << 16 | uint32_t(p[at + 3]) << 24;
    }
    float F32(uint32_t at) const
    {
        const uint32_t bits = U32(at);
        float f;
        // Copying the bits reinterprets them without breaking the aliasing rules; a cast would
        // convert the integer's value instead.
        std::memcpy(&f, &bits, 4);
        return f;
    }
    // A text field of n bytes, ended at its last byte whatever it holds.
    void Text(uint32_t at, char* out, uint32_t n) const
    {
        std::memcpy(out, p + at, n);
        // The last byte is given up even when the text fills the field, so 32 unterminated bytes
        // become a string of 31 characters.
        out[n - 1] = 0;
    }
};
struct Writer {
    uint8_t* p;
    void U8(uint32_t at, uint8_t v) { p[at] = v; }
    void U16(uint32_t at, uint16_t v)
    {
        p[at] = uint8_t(v);
        p[at + 1] = uint8_t(v >> 8);
    }
    void U32(uint32_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[at + i] = uint8_t(v >> (8 * i));
    }
    void F32(uint32_t at, float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(at, bits);
    }
    // Copies the full field, including what follows the terminator, so text must point to at least
    // n readable bytes.
    void Text(uint32_t at, const char* text, uint32_t n) { std::memcpy(p + at, text, n); }
};

#define AT(field) uint32_t(offsetof(BuilderLevelRecord, field))

// A value past last becomes 0 rather than last: a state of 3 reads as 0, not 2. Group counts are
// clamped with std::min instead.
uint8_t Within(uint8_t v, uint8_t last) { return v <= last ? v : 0; }

BuilderLevelRecord gSlots[kBuilderSlotRecords];

uint8_t* SlotBytes(int32_t slot)
{
    if (slot < 0 || slot >= kBuilderSlotRecords)
        return nullptr;
    // Widened before multiplying, after negatives were refused above. With the first record at
    // 0x6F60, slot 25 starts at 0x6F60 + 25 * 1112 = 0xDBF8 and ends at 0xE050.
    const uint64_t at = kFirstRecord + uint64_t(slot) * kBuilderSlotRecordBytes;
    if (!gSaveData.block.data || !gSaveData.block.Has(at, kBuilderSlotRecordBytes))
        return nullptr;
    return gSaveData.block.data + at;
}

} // namespace

// Reads kBuilderSlotRecordBytes bytes with no length check, so the caller must supply that many.
// If either pointer is null, out is left as it was.
void BuilderSlotRecord_Parse(const uint8_t* bytes, BuilderLevelRecord* out)
{
    if (!bytes || !out)
        return;
    const Reader r{bytes};
    BuilderLevelRecord& o = *out;
    r.Text(AT(firstName), o.firstName, sizeof o.firstName);
    r.Text(AT(levelName), o.levelName, sizeof o.levelName);
    o.state = Within(r.U8(AT(state)), kBuilderRecordValidated);
    o.setTheme = Within(r.U8(AT(setTheme)), 7);
    o.sceneTheme = Within(r.U8(AT(sceneTheme)), 13);
    o.levelOption = Within(r.U8(AT(levelOption)), 12);
    r.Text(AT(player1Name), o.player1Name, sizeof o.player1Name);
    r.Text(AT(player2Name), o.player2Name, sizeof o.player2Name);
    // Padding is carried through both directions so that reading a record and storing it does not
    // alter these bytes.
    o.padding121 = r.U8(AT(padding121));
    // The cast brings back the sign of the stored 16 bits: 0xFFFE becomes -2.
    o.player1Character = int16_t(r.U16(AT(player1Character)));
    o.player2Character = int16_t(r.U16(AT(player2Character)));
    o.padding126[0] = r.U8(AT(padding126));
    o.padding126[1] = r.U8(AT(padding126) + 1);
    o.wallLeftX = r.F32(AT(wallLeftX));
    o.wallRightX = r.F32(AT(wallRightX));
    o.wallBackZ = r.F32(AT(wallBackZ));
    o.keptValue = int16_t(r.U16(AT(keptValue)));
    o.flags = r.U8(AT(flags));
    o.sessionOption = Within(r.U8(AT(sessionOption)), 4);
    o.saveSlot = r.U8(AT(saveSlot));
    o.playable = r.U8(AT(playable));
    o.premadeIndex = int16_t(r.U16(AT(premadeIndex)));
    o.groupCount = std::min<uint8_t>(r.U8(AT(groupCount)), kBuilderRecordGroups);
    // The loop covers the groups beyond groupCount too, so their contents survive a later store.
    for (int32_t g = 0; g < kBuilderRecordGroups; ++g) {
        // A group is ten 32-byte names and a count byte, 321 bytes; the third group therefore
        // starts 642 bytes after the first.
        const uint32_t base = AT(groups) + uint32_t(g) * sizeof(BuilderRecordGroup);
        for (int32_t n = 0; n < kBuilderRecordGroupNames; ++n)
            r.Text(base + 32u * uint32_t(n), o.groups[g].names[n], 32);
        o.groups[g].count = std::min<uint8_t>(r.U8(base + offsetof(BuilderRecordGroup, count)), kBuilderRecordGroupNames);
    }
}

// Nothing is bounded here: a state of 3 is written as 3 and only becomes 0 when it is parsed
// again.
void BuilderSlotRecord_Serialize(const BuilderLevelRecord& o, uint8_t* bytes)
{
    if (!bytes)
        return;
    Writer w{bytes};
    w.Text(AT(firstName), o.firstName, sizeof o.firstName);
    w.Text(AT(levelName), o.levelName, sizeof o.levelName);
    w.U8(AT(state), o.state);
    w.U8(AT(setTheme), o.setTheme);
    w.U8(AT(sceneTheme), o.sceneTheme);
    w.U8(AT(levelOption), o.levelOption);
    w.Text(AT(player1Name), o.player1Name, sizeof o.player1Name);
    w.Text(AT(player2Name), o.player2Name, sizeof o.player2Name);
    w.U8(AT(padding121), o.padding121);
    w.U16(AT(player1Character), uint16_t(o.player1Character));
    w.U16(AT(player2Character), uint16_t(o.player2Character));
    w.U8(AT(padding126), o.padding126[0]);
    w.U8(AT(padding126) + 1, o.padding126[1]);
    w.F32(AT(wallLeftX), o.wallLeftX);
    w.F32(AT(wallRightX), o.wallRightX);
    w.F32(AT(wallBackZ), o.wallBackZ);
    w.U16(AT(keptValue), uint16_t(o.keptValue));
    w.U8(AT(flags), o.flags);
    w.U8(AT(sessionOption), o.sessionOption);
    w.U8(AT(saveSlot), o.saveSlot);
    w.U8(AT(playable), o.playable);
    w.U16(AT(premadeIndex), uint16_t(o.premadeIndex));
    w.U8(AT(groupCount), o.groupCount);
    for (int32_t g = 0; g < kBuilderRecordGroups; ++g) {
        const uint32_t base = AT(groups) + uint32_t(g) * sizeof(BuilderRecordGroup);
        for (int32_t n = 0; n < kBuilderRecordGroupNames; ++n)
            w.Text(base + 32u * uint32_t(n), o.groups[g].names[n], 32);
        w.U8(base + offsetof(BuilderRecordGroup, count), o.groups[g].count);
    }
}

BuilderLevelRecord* LevelProgress_BuilderRecord(int32_t slot)
{
    const uint8_t* bytes = SlotBytes(slot);
    if (!bytes)
        return nullptr;
    // The returned pointer refers to gSlots, so it stays usable, but its contents are replaced by
    // the next call for this slot.
    BuilderSlotRecord_Parse(bytes, &gSlots[slot]);
    return &gSlots[slot];
}

void LevelProgress_StoreBuilderRecord(int32_t slot, const BuilderLevelRecord* record)
{
    uint8_t* bytes = SlotBytes(slot);
    // A null record or a slot without bytes makes the store do nothing, and the caller is not
    // told.
    if (bytes && record)
        BuilderSlotRecord_Serialize(*record, bytes);
}
