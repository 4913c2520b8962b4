/*
 * Reads a font file into a RyQFnt: a big-endian description with glyph, code and pair arrays, then
 * its texture. The load functions resolve and open the file and hand RyQFntRead a handle and an
 * allocation context; it parses the description, copies the arrays into the font and builds the
 * text material. With a caller's cursor, blocks are carved from that memory and not freed here;
 * otherwise a heap description and its arrays are released once copied. Arrays are registered with
 * the archive as they are read, so a later reference can share an earlier one.
 */
#include "ry2api/rycore/ryqfnt.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryarchiveregistry.h"
#include "ry2api/rycore/rycheck.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

namespace {

const char kPath[] = "rycore/ryqfnt";

// One bit for each array that the description took from a heap itself. Arena arrays and shared
// ones have the bit clear, so FreeArrays leaves them alone.
enum : uint8_t { kOwnGlyphs = 1, kOwnCodes = 2, kOwnPairs = 4 };

// Builds the value from bytes, high byte first, so the result does not depend on the host's order.
// A short read returns false and leaves *value as it was.
bool ReadU32(RyArchive* archive, uint32_t* value)
{
    uint8_t b[4];
    if (RyArchiveRead(archive, b, 4) != 4) return false;
    *value = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
             (static_cast<uint32_t>(b[2]) << 8) | b[3];
    return true;
}

bool ReadU16(RyArchive* archive, uint16_t* value)
{
    uint8_t b[2];
    if (RyArchiveRead(archive, b, 2) != 2) return false;
    *value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

// Returns 0 in every case, so a caller can report and fail in one statement.
int Fail(unsigned line, const char* condition)
{
    RyReportCheck(kPath, line, condition);
    return 0;
}

// Reads one array reference and, for a new array, its elements. `read` reads
// one element; fileBytes is an element's size in the file.
template <typename T, typename ReadElement>
int ReadArray(RyArchive* archive, T** array, uint32_t* allocated, uint8_t* owned, uint8_t ownBit,
              RyQFntArchiveKind entryKind, uint32_t fileBytes, ReadElement read)
{
    uint32_t reference;
    if (!ReadU32(archive, &reference)) return Fail(60, "array reference");
    // Only the pointer is cleared; the allocated count keeps its value, so a user of the array
    // must test the pointer too.
    if (reference == 0) {
        *array = nullptr;
        return 1;
    }
    // The top two bits choose the form. With 0 the word is the element count of a new array;
    // otherwise the low 30 bits are the index of a registered one. So 0x00000060 reads 96
    // elements, and 0x80000002 shares entry 2.
    uint32_t kind = reference >> 30;
    if (kind != 0) {
        const RyArchiveEntry* entry = RyArchiveLookup(archive, reference & 0x3FFFFFFF, entryKind);
        // Only an earlier array of the same element type may be shared.
        if (!entry) return Fail(68, "index < registryCount");
        *array = static_cast<T*>(entry->object);
        *allocated = entry->count;
        *owned &= static_cast<uint8_t>(~ownBit);
        uint32_t extra;
        // Forms 1 and 3 carry one more word, which is read only to move past it; form 2 has none.
        if ((kind == 1 || kind == 3) && !ReadU32(archive, &extra)) return Fail(73, "array reference");
        return 1;
    }
    uint32_t n = reference;
    // Checked before allocating, so a damaged count cannot ask for more elements than the input
    // could fill.
    if (static_cast<uint64_t>(n) * fileBytes > RyArchiveBytesLeft(archive)) return Fail(77, "count fits the input");
    // An array of the same length is reused and filled in place. A freshly cleared description has
    // null pointers and so takes new memory.
    if (n != *allocated || !*array) {
        uint32_t bytes = n * static_cast<uint32_t>(sizeof(T));
        T* memory;
        if (archive->arena) {
            memory = static_cast<T*>(RyMemArenaAlloc(archive->arena, bytes, 16, "UNKNOWN"));
            if (memory) std::memset(static_cast<void*>(memory), 0, bytes);
            *owned &= static_cast<uint8_t>(~ownBit);
        } else {
            // The heap number must match the one later given to FreeArrays: 2 for main memory,
            // otherwise 0.
            memory = static_cast<T*>(RyMemAlloc(archive->mainMemory ? 2 : 0, bytes, 16, "UNKNOWN"));
            *owned |= ownBit;
        }
        *array = memory;
        if (!memory) return Fail(90, "array memory");
    }
    *allocated = n;
    RyArchiveRegister(archive, *array, n, entryKind);
    for (uint32_t i = 0; i < n; ++i)
        if (!read(&(*array)[i])) return Fail(95, "array element");
    return 1;
}

// The heap must be the one ReadArray allocated from. Clearing the bits makes a second call free
// nothing, but the pointers stay set and must not be used afterwards.
void FreeArrays(RyQFntDescription* d, int heap)
{
    if (d->ownedArrays & kOwnGlyphs) RyMemFree(heap, d->glyphs);
    if (d->ownedArrays & kOwnCodes) RyMemFree(heap, d->codes);
    if (d->ownedArrays & kOwnPairs) RyMemFree(heap, d->pairs);
    d->ownedArrays = 0;
}

// A context with a cursor carves blocks out of the caller's memory; one without stands for a heap,
// which HeapOf names.
bool IsCursor(const RyMemArena* context)
{
    return context->cursor != nullptr;
}

// The main heap is recognised by the address of its context object, so a copy of that object would
// be taken for heap 0.
int HeapOf(const RyMemArena* context)
{
    return context == &RyMemHeapArena ? 2 : 0;
}

// A cleared block from the context.
void* Take(RyMemArena* context, uint32_t size, uint32_t alignment)
{
    void* p = RyMemArenaAlloc(context, size, alignment, "QFont");
    if (p && IsCursor(context)) std::memset(p, 0, size);
    return p;
}

template <typename T>
T* CopyArray(RyMemArena* context, const T* from, uint32_t count)
{
    // An empty or missing array becomes a null pointer, not a zero-length block.
    if (!from || count == 0) return nullptr;
    T* to = static_cast<T*>(Take(context, count * static_cast<uint32_t>(sizeof(T)), 16));
    if (to) std::memcpy(static_cast<void*>(to), from, count * sizeof(T));
    return to;
}

RyMemArena g_defaultContext = {nullptr, nullptr};

} // namespace

// Fields are read in file order into a description the caller has cleared. The tag is read but not
// checked; the version decides whether a pair array follows.
int RyQFntReadDescription(RyQFntDescription* d, RyArchive* archive)
{
    uint32_t tag, version;
    if (!ReadU32(archive, &tag) || !ReadU32(archive, &version)) return Fail(130, "chunk header");
    if (archive->versionDepth < 16) archive->versionStack[archive->versionDepth] = version;
    // The depth goes up even when the stack has no room for the version, so the decrement at the
    // end balances in every case. The header failure above returns before this point and needs no
    // decrement.
    ++archive->versionDepth;
    // The chain stops at the first failed read, and ok carries that on, so nothing after a failure
    // is read.
    int ok = ReadU32(archive, &d->header) && ReadU16(archive, &d->value16) && ReadU32(archive, &d->size) &&
             ReadU32(archive, &d->glyphCount) && ReadU32(archive, &d->codeCount);
    for (uint32_t& w : d->words) ok = ok && ReadU32(archive, &w);
    if (!ok) ok = Fail(137, "description header");
    // The element sizes given here are those in the file: 12 for three 32-bit words, 4 for two
    // 16-bit values, and 8 for a pair of two 16-bit values and a word.
    ok = ok && ReadArray(archive, &d->glyphs, &d->glyphsAllocated, &d->ownedArrays, kOwnGlyphs, RY_QFNT_ARCHIVE_GLYPHS, 12, [&](RyQFntGlyph* g) {
             return ReadU32(archive, &g->words[0]) && ReadU32(archive, &g->words[1]) && ReadU32(archive, &g->words[2]);
         });
    ok = ok && ReadArray(archive, &d->codes, &d->codesAllocated, &d->ownedArrays, kOwnCodes, RY_QFNT_ARCHIVE_CODES, 4, [&](RyQFntCode* c) {
             return ReadU16(archive, &c->values[0]) && ReadU16(archive, &c->values[1]);
         });
    if (ok && version > 1) {
        // The pair count has no header field of its own; ReadArray sets it from the reference. In
        // version 1 files the pointer stays null.
        ok = ReadArray(archive, &d->pairs, &d->pairCount, &d->ownedArrays, kOwnPairs, RY_QFNT_ARCHIVE_PAIRS, 8, [&](RyQFntPair* p) {
            return ReadU16(archive, &p->values[0]) && ReadU16(archive, &p->values[1]) && ReadU32(archive, &p->word);
        });
    }
    --archive->versionDepth;
    return ok ? 1 : 0;
}

RyQFnt* RyQFntRead(uint32_t fileHandle, int64_t /*fileSize*/, RyMemArena* context)
{
    if (!context) context = &g_defaultContext;
    RyArchive archive{};
    archive.file = fileHandle;
    // Exactly one source applies to the arrays: the arena when there is a cursor, otherwise the
    // heap that mainMemory selects.
    archive.arena = IsCursor(context) ? context : nullptr;
    archive.mainMemory = context == &RyMemHeapArena;

    RyQFnt* font = nullptr;
    RyQFntDescription* d = nullptr;
    bool ownDescription = false;
    uint32_t leading, reference;
    if (!ReadU32(&archive, &leading) || !ReadU32(&archive, &reference) || reference == 0) {
        Fail(170, "font description reference");
    } else if ((reference >> 30) == 0) {
        d = static_cast<RyQFntDescription*>(Take(context, sizeof(RyQFntDescription), 16));
        ownDescription = d && !IsCursor(context);
        // The description is registered before its contents are read, so it comes ahead of its own
        // arrays in the registry.
        if (d && (!RyArchiveRegister(&archive, d, 1, RY_QFNT_ARCHIVE_DESCRIPTION) || !RyQFntReadDescription(d, &archive))) {
            // The arrays go first, because their pointers and ownership bits live inside the
            // description.
            FreeArrays(d, archive.mainMemory ? 2 : 0);
            if (ownDescription) RyMemFree(HeapOf(context), d);
            d = nullptr;
        }
    } else {
        const RyArchiveEntry* entry = RyArchiveLookup(&archive, reference & 0x3FFFFFFF, RY_QFNT_ARCHIVE_DESCRIPTION);
        uint32_t extra;
        if (!entry)
            Fail(184, "index < registryCount");
        else if ((reference >> 30) == 2 || ReadU32(&archive, &extra))
            d = static_cast<RyQFntDescription*>(entry->object);
    }

    if (d) {
        // The texture follows the description in the file.
        RyArchiveFinish(&archive);
        int texture = RyTexReadFile(nullptr, fileHandle, 0);
        font = static_cast<RyQFnt*>(Take(context, sizeof(RyQFnt), 32));
        if (font) {
            // Never copy more elements than were read.
            uint32_t glyphs = d->glyphCount < d->glyphsAllocated ? d->glyphCount : d->glyphsAllocated;
            // With a header count of 100 but 96 elements read, 96 are copied and the font's count
            // says 96.
            uint32_t codes = d->codeCount < d->codesAllocated ? d->codeCount : d->codesAllocated;
            uint32_t pairs = d->pairs ? d->pairCount : 0;
            font->header = d->header;
            font->version = 1;
            font->value16 = d->value16;
            // The pair table adds 8 bytes plus 8 per pair, so ten pairs add 88.
            font->size = d->size + 8 + 8 * pairs;
            font->glyphCount = glyphs;
            font->codeCount = codes;
            // The description's words hold the float bits of the cell height,
            // baseline, space width and spacing.
            std::memcpy(&font->cellHeight, &d->words[0], 4);
            std::memcpy(&font->baseline, &d->words[1], 4);
            std::memcpy(&font->spaceWidth, &d->words[2], 4);
            std::memcpy(&font->spacing, &d->words[3], 4);
            // The table is made even without pairs, with a count of 0 and a null array.
            font->pairTable = static_cast<RyQFntPairTable*>(Take(context, sizeof(RyQFntPairTable), 16));
            if (font->pairTable) {
                font->pairTable->count = pairs;
                font->pairTable->pairs = CopyArray(context, d->pairs, pairs);
            }
            font->glyphs = CopyArray(context, d->glyphs, glyphs);
            font->codes = CopyArray(context, d->codes, codes);
            font->material = RyMtlCreate(1, RY_MTL_LAYER_TEXT, 1, 0);
            if (RYMTL* m = font->material) {
                for (float& c : m->colour) c = 1.0f;
                m->colourScale = 1.0f;
                // Alpha-blended text, filtered.
                RyMtlSetAlphaMode(*m, 1);
                m->stateA |= RY_MTL_A_FILTER;
                // A texture that could not be read leaves the material its own
                // (none): the material takes no failure code as a texture id.
                if (texture >= 0) {
                    m->desc.diffuseMapTID[0] = texture;
                    m->textureId = texture;
                }
                // Comes last, once the colours, alpha mode and texture are set.
                RyMtlUpdate(m);
            }
            auto* state = static_cast<RyQFntTextState*>(Take(context, sizeof(RyQFntTextState), 16));
            if (state) {
                std::memset(state, 0, sizeof *state);
                // These pointers lead into the text state block, and textState and textStateCopy
                // name that same block, so a change made through one is seen through the others.
                font->horizontalFactor = &state->horizontalFactor;
                font->scale = &state->scale;
            }
            font->textState = font->textStateCopy = state;
        }
        // The font holds copies; the description read from a heap goes.
        if (ownDescription) {
            FreeArrays(d, archive.mainMemory ? 2 : 0);
            RyMemFree(HeapOf(context), d);
        }
    }
    // Reached on success and failure alike, so the registry is released either way.
    RyArchiveRegistryFree(&archive);
    return font;
}

// Returns null for a missing name, a path that cannot be built, a cursor with no room left or a
// file that does not open. A null cursor selects the default heap.
RyQFnt* RyQFntLoadFile(const char* name, uint8_t** cursor, uint8_t* end)
{
    char path[1024];
    if (!name || !RyFileBuildPlatformName(path, name, "ft2", sizeof path, "RUV")) return nullptr;
    if (cursor && (!*cursor || *cursor >= end)) return nullptr;
    int64_t size = RyFileDeviceFileSize(RyFileDeviceFind(path), path);
    RyFile* file = RyFileOpenObj(path, 0);
    if (!file || file->m_handle == 0) return nullptr;
    uint32_t handle = file->m_handle;
    // The arena holds the caller's cursor pointer itself, not a copy of the position.
    RyMemArena arena = {cursor, end};
    RyQFnt* font = RyQFntRead(handle, size, cursor ? &arena : &g_defaultContext);
    RyFileClose(handle);
    return font;
}

// The three middle arguments are ignored. The end comes through a pointer; if that is null while a
// cursor is given, RyQFntLoadFile refuses the load.
RyQFnt* RyQFntLoad(const char* name, const char*, int, int, uint8_t** cursor, uint8_t** end)
{
    return RyQFntLoadFile(name, cursor, end ? *end : nullptr);
}
