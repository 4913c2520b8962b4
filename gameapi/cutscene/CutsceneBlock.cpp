/*
 * Turns the raw bytes of a cut-scene into checked tables, connects their names to the running game
 * and brings in the later parts of a long cut-scene. Loading checks tables, names and data offsets
 * before it hands out a block; binding then looks up specials, parents, particle types, characters
 * and sounds. The next-part step reads a file into a spare buffer and, for the first part, parses
 * it into the other of two blocks and carries the bindings over. Blocks keep pointers and offsets
 * into the caller's bytes, so those bytes must stay in place while a block is in use.
 */
#include "gameapi/cutscene/CutsceneBlock.h"

#include "gameapi/cutscene/CutsceneAnimation.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

// Hooks filled in from outside. Without findCharacter, character references keep the index -1.
CutsceneBindServices gCutsceneBindServices;
// Reset to 0 when a part has been read; a failed load leaves it as it was.
uint32_t gCutscenePendingLoad = 0;

namespace {

// A table as the header gives it: a byte offset from the block's start and an entry count, not to
// be relied on until TableFits has passed.
struct Table {
    uint32_t offset;
    uint32_t count;
};

Table TableAt(const RyLoadedBlock& b, uint32_t header) { return Table{b.U32(header), b.U32(header + 4)}; }

// An empty table fits whatever its offset, but one with entries can't start at 0, where the header
// lies. The size is computed in 64 bits: 0x10000000 entries of 16 bytes would wrap to 0 in 32 bits
// and seem to fit.
bool TableFits(const RyLoadedBlock& b, const Table& t, uint32_t entryBytes)
{
    if (t.count == 0)
        return true;
    if (t.offset == 0)
        return false;
    return b.Has(t.offset, static_cast<uint64_t>(t.count) * entryBytes);
}

// A terminated text at the offset, inside the block; null for offset 0.
bool NameAt(const RyLoadedBlock& b, uint32_t offset, const char** out)
{
    *out = nullptr;
    if (offset == 0)
        return true;
    if (offset >= b.size)
        return false;
    // The search stops at the block's end, so an accepted name can later be read as a plain C
    // string without leaving the block.
    const void* end = std::memchr(b.data + offset, 0, b.size - offset);
    if (!end)
        return false;
    *out = reinterpret_cast<const char*>(b.data + offset);
    return true;
}

// Checks where the data start, not how long they are; code that reads them must check the length
// it needs.
bool DataOffsetFits(const RyLoadedBlock& b, uint32_t offset) { return offset == 0 || offset < b.size; }

// Reads either record form: with entries set the data offset is at byte 88 and the parent is
// checked, otherwise it is at 92 and parentCount is not used. The table must have passed TableFits
// first.
bool ReadEntries(const RyLoadedBlock& b, const Table& t, uint32_t bytes, int32_t version, bool entries,
                 uint32_t parentCount, std::vector<CutsceneBoundEntry>* out)
{
    out->assign(t.count, CutsceneBoundEntry{});
    for (uint32_t i = 0; i < t.count; ++i) {
        CutsceneBoundEntry& e = (*out)[i];
        e.offset = t.offset + i * bytes;
        // Versions above 4 hold three name offsets at bytes 0, 4 and 8; older ones have just the
        // first, and the other names keep their defaults.
        const int names = version > 4 ? 3 : 1;
        for (int n = 0; n < names; ++n)
            if (!NameAt(b, b.U32(e.offset + 4 * n), &e.names[n]))
                return false;
        e.flags = b.U32(e.offset + 12);
        e.dataOffset = b.U32(e.offset + (entries ? 88 : 92));
        if (!DataOffsetFits(b, e.dataOffset))
            return false;
        // With 3 objects, parents 0 to 2 and 255 are accepted, and 3 fails the whole load.
        if (entries && (e.flags & kCutsceneEntryHasParent)) {
            const uint8_t parent = b.U8(e.offset + 16);
            if (parent != 255 && parent >= parentCount)
                return false;
        }
    }
    return true;
}

} // namespace

// The result is reset first and filled by one move at the end, so a failed load leaves an empty
// block, never a half-read one.
bool CutsceneBlock_Load(CutsceneBlock* out, uint8_t* data, uint32_t size)
{
    if (!out)
        return false;
    *out = CutsceneBlock{};
    RyLoadedBlock b{data, size};
    if (!data || !b.Has(0, kCutsceneHeaderBytes))
        return false;
    CutsceneBlock block;
    block.block = b;
    block.version = static_cast<int32_t>(b.U32(0));
    const Table objects = TableAt(b, 4);
    const Table entries = TableAt(b, 12);
    // Versions without this table get an empty one, which passes the checks below and yields no
    // records.
    const Table extras = block.version >= 4 ? TableAt(b, 20) : Table{0, 0};
    const Table refs = TableAt(b, 28);
    const Table setups = block.version >= 3 ? TableAt(b, 36) : Table{0, 0};
    const Table sounds = TableAt(b, 44);
    block.hookTable = b.U32(52);
    // All tables are checked before any vector is sized, so a false count in the data can't cause
    // an allocation out of proportion to the block.
    if (!TableFits(b, objects, kCutsceneObjectBytes) || !TableFits(b, entries, kCutsceneEntryBytes) ||
        !TableFits(b, extras, kCutsceneObjectBytes) || !TableFits(b, refs, kCutsceneNameRefBytes) ||
        !TableFits(b, setups, kCutsceneSetupBytes) || !TableFits(b, sounds, 4) || !DataOffsetFits(b, block.hookTable))
        return false;
    // Parent indices are bytes; 255 is none.
    if (!ReadEntries(b, objects, kCutsceneObjectBytes, block.version, false, 0, &block.objects) ||
        !ReadEntries(b, entries, kCutsceneEntryBytes, block.version, true, std::min<uint32_t>(objects.count, 255),
                     &block.entries) ||
        !ReadEntries(b, extras, kCutsceneObjectBytes, block.version, false, 0, &block.extras))
        return false;
    block.nameRefs.assign(refs.count, CutsceneNameRef{});
    for (uint32_t i = 0; i < refs.count; ++i) {
        const uint32_t at = refs.offset + i * kCutsceneNameRefBytes;
        if (!NameAt(b, b.U32(at), &block.nameRefs[i].name))
            return false;
        block.nameRefs[i].kind = b.U32(at + 4);
    }
    block.setups.assign(setups.count, CutsceneSetup{});
    for (uint32_t i = 0; i < setups.count; ++i) {
        const uint32_t at = setups.offset + i * kCutsceneSetupBytes;
        block.setups[i].id = b.U32(at);
        block.setups[i].dataOffset = b.U32(at + 4);
        if (!DataOffsetFits(b, block.setups[i].dataOffset))
            return false;
    }
    block.soundNames.assign(sounds.count, nullptr);
    // 65535 means no sound; the real indices are filled in by CutsceneBlock_Bind.
    block.soundIndices.assign(sounds.count, 65535);
    for (uint32_t i = 0; i < sounds.count; ++i)
        if (!NameAt(b, b.U32(sounds.offset + 4 * i), &block.soundNames[i]))
            return false;
    *out = std::move(block);
    return true;
}

namespace {

// A character's name without a trailing "_" and digits.
void CharacterName(const char* name, char* out, size_t size)
{
    RyStrCpyS(out, size, name);
    size_t n = std::strlen(out);
    size_t digits = n;
    while (digits > 0 && out[digits - 1] >= '0' && out[digits - 1] <= '9')
        --digits;
    // "name_12" becomes "name", while "name12" and "name_" stay whole because both the underscore
    // and at least one digit are needed.
    if (digits < n && digits > 0 && out[digits - 1] == '_')
        out[digits - 1] = '\0';
}

} // namespace

// Names that can't be resolved are not errors: they keep their "none" values. The block's bytes
// must still be in place, since the parent index is read from them again.
void CutsceneBlock_Bind(CutsceneBlock* block, RyGScene* scene, const char* const* sounds, uint32_t soundCount)
{
    if (!block || !block->block.data)
        return;
    const CutsceneBindServices& s = gCutsceneBindServices;
    for (CutsceneBoundEntry& e : block->entries) {
        RyHSpecial handle{};
        if (scene && e.names[0] && RySpecialFind(scene, &handle, e.names[0])) {
            e.special = handle;
            e.flags |= kCutsceneEntryBound;
        }
        const uint8_t parent = block->block.U8(e.offset + 16);
        // The index is compared with the object count again before it is used, because 255 and a
        // missing parent flag both mean no parent.
        if ((e.flags & kCutsceneEntryHasParent) && parent < 255 && parent < block->objects.size()) {
            e.parentIndex = parent;
            e.parentOffset = block->objects[parent].offset;
        } else {
            e.parentIndex = 255;
            e.parentOffset = 0;
        }
    }
    // The game binds no hook table of its own and keeps no table for kind-2
    // names nor a hook for kind-4 ones: those stay unfound.
    for (CutsceneNameRef& ref : block->nameRefs) {
        ref.index = -1;
        if (!ref.name)
            continue;
        // Bit 0 is tested first, so a kind of 17 is looked up as a particle type and not as a
        // character.
        if (ref.kind & 1) {
            ref.index = Particles_FindType(ref.name);
        } else if ((ref.kind & 16) && s.findCharacter) {
            char name[128];
            CharacterName(ref.name, name, sizeof name);
            ref.index = s.findCharacter(name);
        }
    }
    for (size_t i = 0; i < block->soundNames.size(); ++i) {
        block->soundIndices[i] = 65535;
        for (uint32_t n = 0; n < soundCount && block->soundNames[i]; ++n)
            if (sounds[n] && RyStrICmp(sounds[n], block->soundNames[i]) == 0) {
                // The first match wins, ignoring case. Indices are capped at 65534 so that a found
                // sound can't be mistaken for 65535, none.
                block->soundIndices[i] = static_cast<uint16_t>(std::min<uint32_t>(n, 65534));
                break;
            }
    }
    // Scenes carry no setup records: a setup binds to none.
    if (block->version >= 3)
        for (CutsceneSetup& setup : block->setups)
            setup.sceneRecord = nullptr;
}

// Records are matched by position, up to the shorter of the two lists, so both blocks must list
// the same things in the same order.
void Cutscene_CopyInstanceData(const CutsceneBlock* from, CutsceneBlock* to)
{
    if (!from || !to)
        return;
    auto copy = [](const std::vector<CutsceneBoundEntry>& a, std::vector<CutsceneBoundEntry>& b) {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            b[i].special = a[i].special;
            // Just the bound bit is taken over; the other flags belong to the target's own data.
            b[i].flags = (b[i].flags & ~kCutsceneEntryBound) | (a[i].flags & kCutsceneEntryBound);
            b[i].parentIndex = a[i].parentIndex;
            // The parent link names the same entry of this buffer's table.
            b[i].parentOffset = 0;
        }
    };
    copy(from->objects, to->objects);
    copy(from->entries, to->entries);
    copy(from->extras, to->extras);
    // Offsets differ between buffers, so the parent's offset is taken from this block's own
    // objects and not copied.
    for (CutsceneBoundEntry& e : to->entries)
        if (e.parentIndex < to->objects.size())
            e.parentOffset = to->objects[e.parentIndex].offset;
    const size_t refs = std::min(from->nameRefs.size(), to->nameRefs.size());
    for (size_t i = 0; i < refs; ++i)
        to->nameRefs[i].index = from->nameRefs[i].index;
}

// A missing name or buffer returns false before the stream is changed.
bool Cutscene_LoadNextPart(CutsceneStream* stream)
{
    if (!stream || !stream->dataName)
        return false;
    char name[256];
    if (!Cutscene_PartFileName(stream->dataName, stream->partCounter, name, sizeof name))
        return false;
    uint8_t* buffer = stream->loadBuffer;
    const uint32_t capacity = stream->loadBufferSize;
    if (!buffer || capacity == 0)
        return false;
    // The buffer is taken out of the stream for the load. After a success it stays out, so a new
    // one must be supplied before the next call can load.
    stream->loadBuffer = nullptr;
    stream->loading = 1;
    // The loader takes a signed size, so larger capacities are limited to INT32_MAX.
    const int32_t loaded = RyFileLoad(name, buffer, static_cast<int32_t>(std::min<uint32_t>(capacity, INT32_MAX)));
    if (loaded <= 0) {
        // Nothing read: the buffer goes back to the cut-scene.
        stream->loadBuffer = buffer;
        stream->loading = 0;
        return false;
    }
    stream->partLoaded = 1;
    // The first part goes straight into use when a swap is asked for. With no current block, the
    // selector's low bit is flipped and picks the buffer, so 0 leads to buffer 1; otherwise the
    // one not in use is taken.
    if (stream->partCounter == 0 && stream->swap) {
        const int32_t old = stream->current;
        if (old < 0)
            stream->selector ^= 1;
        const int32_t next = old < 0 ? (stream->selector & 1) : (old ^ 1);
        stream->bufferBytes[next] = buffer;
        CutsceneBlock_Load(&stream->buffers[next], buffer, static_cast<uint32_t>(loaded));
        if (old >= 0) {
            if (stream->partCount >= 2)
                stream->selector |= 2;
            // Must come after the new block is parsed, since the copy writes into its tables.
            Cutscene_CopyInstanceData(&stream->buffers[old], &stream->buffers[next]);
        }
        stream->current = next;
        stream->swap = 0;
        // The part is already in use, so it is no longer reported as waiting. A counter of 1 makes
        // the next file name end in part 2.
        stream->partLoaded = 0;
        stream->partCounter = 1;
    } else {
        ++stream->partCounter;
    }
    stream->loading = 0;
    gCutscenePendingLoad = 0;
    return true;
}
