// Chunk readers of the scene stream: info, texture headers, lightmaps, CPU
// meshes, the display chunk, materials, portals and volumes.
#include "ry2api/ry3d/ryscenestream.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// The reads are not checked one by one; the archive's failure state is asked once at the end and
// decides the result.
bool RySceneInfoRead(RyGScene* scene, RySceneArchive* a)
{
    RyArchiveChunkBegin(a);
    RyAlignedBufferRead(&scene->infoA, a);
    RyAlignedBufferRead(&scene->infoB, a);
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

// Fields that older versions stored and that are no longer kept are still read and discarded,
// because each later field depends on the stream position. The order of the reads is the file
// format and must not change.
bool RyTexDescRead(RyTexDesc* d, RySceneArchive* a)
{
    const uint32_t v = RyArchiveVersion(a);
    RySceneArchiveRead(a, d->identity, 16);
    d->width = static_cast<int32_t>(RyArchiveReadU32(a));
    d->height = static_cast<int32_t>(RyArchiveReadU32(a));
    if (v < 4) RyArchiveReadU32(a);
    d->handleWord = RyArchiveReadU32(a);
    if (v < 4) {
        RyArchiveReadU32(a);
        RyArchiveReadU8(a);
    }
    // Each of bits 0 to 3 is either set or cleared, so no earlier value shows through. Stored
    // flags 1, 0, 1, 0 give 5 in the low four bits.
    for (uint32_t bit = 0; bit < 4; ++bit) {
        if (RyArchiveReadFlag(a))
            d->flags |= 1u << bit;
        else
            d->flags &= ~(1u << bit);
    }
    d->type = RyArchiveReadU32(a);
    d->levels = RyArchiveReadU32(a);
    if (v < 4) {
        RyArchiveReadU32(a);
        RyArchiveReadU32(a);
    }
    d->descVersion = RyArchiveReadU32(a);
    d->depth = RyArchiveReadU32(a);
    // The version test has to come first: before version 2 the stream holds no such flag, and
    // reading one would shift everything after it. Bit 4 is then simply cleared.
    if (v >= 2 && RyArchiveReadFlag(a))
        d->flags |= 1u << 4;
    else
        d->flags &= ~(1u << 4);
    d->flags2 = v >= 3 ? RyArchiveReadU32(a) : 0;
    return !RySceneFailed(a);
}

bool RyTexHeaderRead(RyTexHeaderSet* set, RySceneArchive* a)
{
    RyArchiveChunkBegin(a);
    RySceneU32ArrayRead(&set->textureTable, a);
    // The descriptor reader's result can be ignored here because the check at the end asks the
    // same archive for a failure.
    RySceneArrayRead(&set->descs, a, 44, [a](RyTexDesc* d) { RyTexDescRead(d, a); });
    RySceneU32ArrayRead(&set->extra, a);
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

bool RyLightmapRead(RyArenaArray<RyLightmapRecord>* array, RySceneArchive* a)
{
    RyArchiveChunkBegin(a);
    RySceneArrayRead(array, a, 40, [a](RyLightmapRecord* r) {
        // The record reader works on the inner archive and reports through its return value, so a
        // failure has to be passed on to the scene archive for the final check to see it.
        if (!RyLightmapRecordRead(r, &a->archive)) RySceneFail(a, "a lightmap record ends early");
    });
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

// Opens no chunk of its own, unlike the readers around it. Each mesh is three arrays in a row:
// vertices, groups with their own indices and bytes, and triangles.
bool RyCpuMeshRead(RyArenaArray<RyCpuMesh>* element, RySceneArchive* a)
{
    return RySceneArrayRead(element, a, 12, [a](RyCpuMesh* m) {
        RySceneWords3ArrayRead(&m->vertices, a);
        RySceneArrayRead(&m->groups, a, 8, [a](RyCpuMeshGroup* g) {
            RyArchiveReadU16Array(&g->indices, a);
            RySceneU8ArrayRead(&g->bytes, a);
        });
        RySceneArrayRead(&m->triangles, a, 6, [a](RyCpuMeshTriangle* t) {
            for (uint16_t& v : t->v) v = RyArchiveReadU16(a);
        });
    });
}

// ---------------------------------------------------------------------------
// "DISP"

bool RySpecialRead(RySpecial* s, RySceneArchive* a)
{
    const uint32_t v = RyArchiveVersion(a);
    s->name = RyArchiveReadU32(a);
    RyArchiveReadMatrix(&s->matrixA, a);
    RyArchiveReadMatrix(&s->matrix, a);
    for (float& f : s->extentA) f = RyArchiveReadF32(a);
    s->extentAW = RyArchiveReadU32(a);
    for (float& f : s->extentB) f = RyArchiveReadF32(a);
    s->extentBW = RyArchiveReadU32(a);
    for (float& f : s->sphereCentre) f = RyArchiveReadF32(a);
    s->sphereRadius = RyArchiveReadF32(a);
    s->firstLevel = RyArchiveReadU32(a);
    s->flags = RyArchiveReadU32(a);
    // This array has a variable length, so the fields after it have no fixed offset and can only
    // be reached by reading in order.
    RySceneArrayRead(&s->levelDistances, a, 4, [a](float* f) { *f = RyArchiveReadF32(a); });
    s->instance = static_cast<int32_t>(RyArchiveReadU32(a));
    s->link = RyArchiveReadU32(a);
    s->u0 = RyArchiveReadU16(a);
    s->u1 = RyArchiveReadU16(a);
    // The top flag bit depends on the version: up to 2 it is forced on, in 3 a separate stored
    // flag replaces it, and later it stays as it came with the flags word. In version 2, stored
    // flags of 5 become 0x80000005.
    if (v <= 2) {
        s->flags |= 0x80000000u;
    } else if (v == 3) {
        if (RyArchiveReadFlag(a))
            s->flags |= 0x80000000u;
        else
            s->flags &= ~0x80000000u;
    }
    // Not part of the stream, so it gets a defined value here.
    s->attrib = 0;
    return !RySceneFailed(a);
}

// Scenes whose source path names one of these keep no matrices.
static bool RyDisplayDropsMatrices(const RyAlignedBuffer& path)
{
    // Without a path nothing can match, and the matrices are kept.
    if (!path.data || !path.size) return false;
    static const char* const kDropped[] = {".GHG",          "STUFF\\ICONS",         "MESHES\\EDITOR_THINGS",
                                           "VFX\\VFX",      "STUFF\\SAVE_ICON",     "VEHICLES\\VEHICLES2",
                                           "STUFF\\THINGS", "BUILDERDEFAULT\\BUILDERDEFAULT"};
    // The path as a string bounded by its block.
    char text[1024];
    uint32_t n = 0;
    // Stops at the end of the block, at the first zero byte or after 1023 characters, which leaves
    // room for the terminator. A name further along than that is not found.
    while (n < path.size && n + 1 < sizeof text && path.data[n]) {
        text[n] = static_cast<char>(path.data[n]);
        ++n;
    }
    text[n] = 0;
    for (const char* pattern : kDropped)
        if (RyStrIStr(text, pattern)) return true;
    return false;
}

// The chunk version chooses between layouts, and the source path read first later decides whether
// the matrices are kept.
bool RyDisplayRead(RyDisplayData* d, RySceneArchive* a)
{
    const uint32_t v = RyArchiveChunkBegin(a);
    RyAlignedBufferRead(&d->sourcePath, a);
    RySceneArrayRead(&d->commands, a, 6, [a](RyDisplayCommand* c) {
        c->opcode = RyArchiveReadU8(a);
        c->size = RyArchiveReadU8(a);
        c->value = RyArchiveReadU32(a);
        // The stream holds one word for both fields; operand starts out equal to value.
        c->operand = c->value;
    });
    RySceneArrayRead(&d->levels, a, 10, [a](RyDisplayLevel* l) {
        l->id = RyArchiveReadU16(a);
        RySceneU32ArrayRead(&l->partIndices, a);
        RySceneU32ArrayRead(&l->second, a);
    });
    RyArchiveReadU16Array(&d->halfTable, a);
    // Before version 5 two more arrays sit here. Their values are thrown away, but they must be
    // read so that wordTableA starts at the right place.
    if (v < 5) {
        RyArenaArray<uint16_t> legacyHalf;
        RyArenaArray<uint32_t> legacyWords;
        RySceneArrayRead(&legacyHalf, a, 2, [a](uint16_t*) { RyArchiveReadU16(a); }, true);
        RySceneArrayRead(&legacyWords, a, 4, [a](uint32_t*) { RyArchiveReadU32(a); }, true);
    }
    RySceneU32ArrayRead(&d->wordTableA, a);
    RySceneU32ArrayRead(&d->wordTableB, a);
    RySceneU32ArrayRead(&d->wordTableC, a);
    RySceneWords2ArrayRead(&d->commandPairs, a);
    RySceneArrayRead(&d->commandRefs, a, 12, [a](RyDisplayCommandRef* r) {
        r->value = RyArchiveReadU32(a);
        r->command = RyArchiveReadU32(a);
        r->a = RyArchiveReadU16(a);
        r->b = RyArchiveReadU16(a);
    });
    RySceneArrayRead(&d->specials, a, 176, [a](RySpecial* s) { RySpecialRead(s, a); });
    d->flag = RyArchiveReadFlag(a);
    d->word = RyArchiveReadU32(a);
    RySceneU8ArrayRead(&d->byteTableA, a);
    RySceneU8ArrayRead(&d->byteTableB, a);
    RySceneWords2ArrayRead(&d->pairTable, a);
    RySceneU32ArrayRead(&d->wordTableD, a);
    // The element size passed for a matrix is 64 bytes (16 floats) before version 2 and 48 (12
    // floats) from then on.
    const uint32_t matrixBytes = v < 2 ? 64 : 48;
    auto readMatrix = [a](RyMatrix44* m) { RyArchiveReadMatrixPacked(m, a); };
    if (RyDisplayDropsMatrices(d->sourcePath)) {
        // Dropped matrices are still read, since the point groups follow them in the stream. Count
        // and data are then cleared so that later code sees an empty array.
        RySceneArrayRead(&d->matrices, a, matrixBytes, readMatrix, true);
        d->matrices.count = 0;
        d->matrices.data = nullptr;
    } else {
        RySceneArrayRead(&d->matrices, a, matrixBytes, readMatrix);
    }
    RySceneArrayRead(&d->pointGroups, a, 12, [a](RyDisplayPointGroup* g) {
        g->a = RyArchiveReadU32(a);
        g->b = RyArchiveReadU32(a);
        RySceneArrayRead(&g->points, a, 24, [a](RyDisplayPoint* p) {
            p->x = RyArchiveReadF32(a);
            p->y = RyArchiveReadF32(a);
            p->z = RyArchiveReadF32(a);
            for (uint32_t& w : p->w) w = RyArchiveReadU32(a);
        });
    });
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

// ---------------------------------------------------------------------------
// "UMTL"

static void RyMtlProgramNodeRead(RyMtlProgramNode* node, RySceneArchive* a);

// The next node of a list, iteratively so that a long list needs no deep stack.
static void RyMtlProgramNodeListRead(RyMtlProgramNode** head, RySceneArchive* a)
{
    // Points at the slot the next node goes into: first the caller's head, then the next field of
    // the node just read.
    RyMtlProgramNode** link = head;
    while (!RySceneFailed(a)) {
        RyMtlProgramNode* node = nullptr;
        bool isNew = false;
        // The callback only notes that the node is new and reads nothing; the body is read by the
        // loop below. Reading it in the callback together with its successor would nest one call
        // per node.
        RySceneObjectRead(&node, a, [&isNew](RyMtlProgramNode*) {
            isNew = true;
            return true;
        });
        if (RySceneFailed(a)) return;
        *link = node;
        if (!node) return;
        node->chained = 1;
        // The stream has no second body for a node met before, so reading on here would take bytes
        // that belong to whatever follows.
        if (!isNew) return; // a shared tail is already read
        RyMtlProgramNodeRead(node, a);
        link = &node->next;
    }
}

static void RyMtlProgramNodeRead(RyMtlProgramNode* node, RySceneArchive* a)
{
    node->id = RyArchiveReadU16(a);
    RyArchiveReadU16(a);
    // Five values are masked and packed into one word, using 8, 8, 10, 3 and 3 bits from the
    // bottom up, 32 in total. The values 1, 2, 3, 4 and 5 give 0xB0030201. Bits outside a mask are
    // dropped, so they can't spill into the neighbouring field.
    uint32_t wa = RyArchiveReadU32(a) & 0xFFu;
    uint32_t wb = RyArchiveReadU32(a) & 0xFFu;
    uint32_t wc = RyArchiveReadU32(a) & 0x3FFu;
    uint32_t wd = RyArchiveReadU32(a) & 0x7u;
    uint32_t we = RyArchiveReadU32(a) & 0x7u;
    node->packed = wa | (wb << 8) | (wc << 16) | (wd << 26) | (we << 29);
}

static bool RyMtlProgramRead(RyMtlProgram* p, RySceneArchive* a)
{
    p->loaded = 1;
    // Both sizes are stored before the two blocks they describe, so both must be read before
    // either block is passed over.
    uint32_t skipA = RyArchiveReadU32(a);
    uint32_t skipB = RyArchiveReadU32(a);
    RySceneArchiveRead(a, nullptr, skipA);
    RySceneArchiveRead(a, nullptr, skipB);
    p->extra = RyArchiveReadU32(a);
    // The comparison is signed: 0xFFFFFFFF counts as -1 and, like 0, means that no second pair of
    // blocks follows.
    if (static_cast<int32_t>(p->extra) > 0) {
        uint32_t skipC = RyArchiveReadU32(a);
        uint32_t skipD = RyArchiveReadU32(a);
        RySceneArchiveRead(a, nullptr, skipC);
        RySceneArchiveRead(a, nullptr, skipD);
    }
    p->word0 = RyArchiveReadU32(a);
    p->word1 = RyArchiveReadU32(a);
    p->word2 = RyArchiveReadU32(a);
    p->word3 = RyArchiveReadU32(a);
    p->word5 = RyArchiveReadU32(a);
    p->word6 = RyArchiveReadU32(a);
    RyMtlProgramNodeListRead(&p->nodes, a);
    return !RySceneFailed(a);
}

// Before version 7 a block is a plain size followed by its bytes; from then on it is an aligned
// buffer, whose data pointer is taken over as it is.
template <typename Block>
static void RyMtlDataBlockRead(Block* b, RySceneArchive* a, uint32_t version)
{
    if (version < 7) {
        uint32_t size = RyArchiveReadU32(a);
        if (RySceneFailed(a)) return;
        // Checked before allocating, so a damaged size can't ask for more memory than the stream
        // could fill.
        if (size > RySceneArchiveBytesLeft(a)) {
            RySceneFail(a, "a material data block past the end of the stream");
            return;
        }
        b->size = size;
        b->data = size ? static_cast<uint8_t*>(RySceneAlloc(a, size, 16)) : nullptr;
        if (size) RySceneArchiveRead(a, b->data, size);
    } else {
        RyAlignedBuffer block;
        RyAlignedBufferRead(&block, a);
        b->data = block.data;
        b->size = block.size;
    }
    // Both pointers name the same bytes; no second copy is made.
    b->dataCopy = b->data;
}

// Reads the materials, two groups of data blocks and the program table, then fills the material
// array up to its declared count. The chunk version is handed to the block readers, whose layout
// depends on it.
bool RyMaterialSetRead(RyMaterialSet* set, RySceneArchive* a)
{
    const uint32_t v = RyArchiveChunkBegin(a);
    set->declaredCount = RyArchiveReadU32(a);
    RySceneArrayRead(&set->materials, a, 256, [a](RYMTL* m) { RyMtlRead(m, a); });
    set->blockWordA = RyArchiveReadU32(a);
    RySceneArrayRead(&set->blocksA, a, 4, [a, v](RyMtlDataBlockSmall* b) { RyMtlDataBlockRead(b, a, v); });
    set->blockWordB = RyArchiveReadU32(a);
    RySceneArrayRead(&set->blocksB, a, 4, [a, v](RyMtlDataBlockLarge* b) { RyMtlDataBlockRead(b, a, v); });
    set->programCount = RyArchiveReadU32(a);
    // The count just read sizes an allocation, so a failed read must end the work here.
    if (RySceneFailed(a)) return false;
    // Multiplied in 64 bits, because in 32 bits a count of 0x40000000 would wrap to 0 and pass the
    // test.
    if (static_cast<uint64_t>(set->programCount) * 4 > RySceneArchiveBytesLeft(a)) {
        RySceneFail(a, "a program count past the end of the stream");
        return false;
    }
    // Programs are numbered from 1: a count of 3 makes four entries, and the loop fills 1 to 3 and
    // leaves entry 0 alone.
    const uint32_t entries = set->programCount + 1;
    auto* programs = static_cast<RyMtlProgram**>(RySceneAlloc(a, uint64_t(entries) * sizeof(void*), 16));
    if (!programs) return false;
    set->programs = {a->arena, programs, entries, entries};
    for (uint32_t i = 1; i < entries && !RySceneFailed(a); ++i) {
        RySceneObjectRead(&programs[i], a, [a](RyMtlProgram* p) { return RyMtlProgramRead(p, a); });
        // An entry may stay null, hence the test.
        if (programs[i]) programs[i]->loaded = 1;
    }
    // Every declared material exists, even past the stored ones.
    if (!RySceneFailed(a) && set->declaredCount > set->materials.count) {
        // The declared count isn't backed by stored bytes, so the stream length can't bound it and
        // a fixed limit does.
        if (set->declaredCount > 65536) {
            RySceneFail(a, "too many declared materials");
            return false;
        }
        auto* grown = static_cast<RYMTL*>(RySceneAlloc(a, uint64_t(set->declaredCount) * sizeof(RYMTL), 16));
        if (!grown) return false;
        // With 5 declared and 3 stored, materials 0 to 2 are copied and 3 and 4 get their initial
        // state.
        if (set->materials.count) std::memcpy(grown, set->materials.data, set->materials.count * sizeof(RYMTL));
        for (uint32_t i = set->materials.count; i < set->declaredCount; ++i) RyMtlInit(&grown[i]);
        set->materials.arena = a->arena;
        set->materials.data = grown;
        set->materials.count = set->materials.capacity = set->declaredCount;
    }
    // Done after the array may have been replaced, so that copied and added materials alike get
    // their owner. They keep the set's address, so the set must stay where it is.
    for (uint32_t i = 0; i < set->materials.count; ++i) set->materials.data[i].owner = set;
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

// ---------------------------------------------------------------------------
// "PORT" and "IVOL"

bool RyZoneSetRead(RyPortalSet* set, RySceneArchive* a)
{
    set->version = RyArchiveChunkBegin(a);
    // The 31 is the stored size of a portal: six words, three 16-bit values and one byte. The
    // fields are mixed in width, so they are read one at a time in stream order.
    RySceneArrayRead(&set->portals, a, 31, [a](RyPortal* p) {
        p->firstVertex = RyArchiveReadU32(a);
        p->h0 = RyArchiveReadU16(a);
        p->w0 = RyArchiveReadU32(a);
        p->w1 = RyArchiveReadU32(a);
        p->w2 = RyArchiveReadU32(a);
        p->w3 = RyArchiveReadU32(a);
        p->h1 = RyArchiveReadU16(a);
        p->h2 = RyArchiveReadU16(a);
        p->b0 = RyArchiveReadU8(a);
        p->w4 = RyArchiveReadU32(a);
    });
    RySceneArrayRead(&set->zones, a, 20, [a](RyZone* z) {
        z->listA = RyArchiveReadU32(a);
        z->firstPlane = RyArchiveReadU32(a);
        z->listB = RyArchiveReadU32(a);
        z->h0 = RyArchiveReadU16(a);
        z->planeCount = RyArchiveReadU8(a);
        z->b0 = RyArchiveReadU8(a);
        z->f0 = RyArchiveReadFlag(a);
        z->f1 = RyArchiveReadFlag(a);
        z->f2 = RyArchiveReadFlag(a);
        z->priority = RyArchiveReadU8(a);
    });
    // The four shared arrays follow the portals and zones in exactly this order.
    RyArchiveReadU16Array(&set->indexListA, a);
    RySceneWords4ArrayRead(&set->planes, a);
    RySceneWords3ArrayRead(&set->vertices, a);
    RyArchiveReadU16Array(&set->indexListB, a);
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

// All three kinds of volume begin with an id and two matrices, so any type passed here needs those
// members.
template <typename V>
static void RyGridHeadRead(V* vol, RySceneArchive* a)
{
    vol->id = RyArchiveReadU32(a);
    RyArchiveReadMatrix(&vol->matrix, a);
    RyArchiveReadMatrix(&vol->inverse, a);
}

// A sample takes 17 bytes in the stream, four words and one byte, and is read by field so that
// padding in the struct doesn't matter.
static void RySample4bRead(RyGridSample4b* s, RySceneArchive* a)
{
    for (uint32_t& w : s->w) w = RyArchiveReadU32(a);
    s->b = RyArchiveReadU8(a);
}

// Reads three arrays of volumes one after another. They share the head but differ in their
// extents, cell counts and sample layout.
bool RyVolumeSetRead(RyVolumeSet* set, RySceneArchive* a)
{
    set->version = RyArchiveChunkBegin(a);
    RySceneArrayRead(&set->volumes3, a, 160, [a](RyGridVolume3* vol) {
        RyGridHeadRead(vol, a);
        for (float& f : vol->extent) f = RyArchiveReadF32(a);
        for (uint32_t& c : vol->cellCount) c = RyArchiveReadU32(a);
        RySceneArrayRead(&vol->samples, a, 20, [a](RyGridSample5* s) {
            for (uint32_t& w : s->w) w = RyArchiveReadU32(a);
        });
    });
    RySceneArrayRead(&set->volumes2, a, 152, [a](RyGridVolume2* vol) {
        RyGridHeadRead(vol, a);
        for (float& f : vol->extent) f = RyArchiveReadF32(a);
        for (uint32_t& c : vol->cellCount) c = RyArchiveReadU32(a);
        RySceneArrayRead(&vol->samples, a, 17, [a](RyGridSample4b* s) { RySample4bRead(s, a); });
    });
    RySceneArrayRead(&set->volumesIndexed, a, 164, [a](RyGridVolumeIndexed* vol) {
        RyGridHeadRead(vol, a);
        for (float& f : vol->extent) f = RyArchiveReadF32(a);
        vol->c0 = RyArchiveReadU32(a);
        vol->c1 = RyArchiveReadU32(a);
        vol->c2 = RyArchiveReadU32(a);
        vol->word = RyArchiveReadU32(a);
        // This kind alone has an index array, and it is stored ahead of the samples.
        RySceneU32ArrayRead(&vol->indices, a);
        RySceneArrayRead(&vol->samples, a, 17, [a](RyGridSample4b* s) { RySample4bRead(s, a); });
    });
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}
