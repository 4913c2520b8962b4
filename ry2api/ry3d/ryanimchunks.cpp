/*
 * Decodes the animation parts of a scene file into records that hang off the scene. A scene load
 * enters through the hooks in rySceneChunkReaders, and the chunk readers hand the same archive
 * down to readers for single records, which take their fields strictly in stored order. A failure
 * is recorded in the archive, so the results of nested readers can be dropped as long as the outer
 * reader tests RySceneFailed before it returns. The version of the enclosing chunk decides which
 * fields are present, and absent ones get defaults.
 */
#include "ry2api/ry3d/ryanimchunks.h"

#include "ry2api/ry3d/ryscenestream.h"

#include <cstring>

namespace {

// Block bytes and file bytes of one key-stream item, by stream code.
struct StreamItem {
    uint8_t blockBytes;
    uint8_t fileBytes;
    uint8_t words; // 0 none, 1 one u32, 2 four u16, 3 four bytes, 4 four u32
};

StreamItem ItemOf(uint32_t code)
{
    switch (code) {
    case 0:
    // Three bytes are reserved in the block while the file holds none, which shifts whatever
    // follows: codes {0, 6} put the u32 at offset 3 and make 7 bytes in all.
    case 5: return {3, 0, 0};
    case 1:
    case 6: return {4, 4, 1};
    case 7:
    case 9: return {8, 8, 2};
    case 8:
    case 10: return {4, 4, 3};
    case 11: return {16, 16, 4};
    // Other codes, such as 2 or 12, take no room and read nothing; they are not an error.
    default: return {0, 0, 0};
    }
}

// Items are packed without padding, so a word can start at an odd offset, such as 3 after code 0.
// Copying with memcpy avoids an unaligned store.
inline void Put16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline void Put32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

void ReadParams(RyArenaArray<RyWords2>* array, RySceneArchive* a) { RySceneWords2ArrayRead(array, a); }

void ReadWords4(RyArenaArray<RyWords4>* array, RySceneArchive* a) { RySceneWords4ArrayRead(array, a); }

} // namespace

uint32_t RyAnimStreamCodeBytes(uint32_t code) { return ItemOf(code).blockBytes; }

// Reads the header and arrays, adds up the item sizes in a first pass over streamCodes, allocates
// one block and fills it in a second pass. A set whose codes need no bytes succeeds with stream
// left null.
bool RyAnimCurveSetRead(RyAnimCurveSet* c, RySceneArchive* a)
{
    c->tag = RyArchiveReadU32(a);
    c->jointCount = RyArchiveReadU16(a);
    c->keyCount = RyArchiveReadU16(a);
    c->groupStride = RyArchiveReadU16(a);
    c->frameCount = RyArchiveReadU16(a);
    c->viewFlag = RyArchiveReadU16(a);
    c->startFrame = RyArchiveReadU16(a);
    for (uint8_t& b : c->bytes) b = RyArchiveReadU8(a);
    c->length = RyArchiveReadU16(a);
    c->constOffset = RyArchiveReadU32(a);
    c->constScale = RyArchiveReadU32(a);
    RyArchiveReadU16Array(&c->streamCodes, a);
    RyArchiveReadU16Array(&c->constants, a);
    RyArchiveReadU16Array(&c->codes, a);
    ReadParams(&c->params, a);
    RySceneU8ArrayRead(&c->extraBytes, a);
    RySceneU8ArrayRead(&c->channelMask, a);
    if (RySceneFailed(a)) return false;
    // The sums are 64 bits wide because 0x10000000 codes of 16 bytes make 0x100000000, which would
    // wrap to 0 in 32 bits and slip through the check below.
    uint64_t size = 0, fileBytes = 0;
    for (uint32_t i = 0; i < c->streamCodes.count; ++i) {
        const StreamItem item = ItemOf(c->streamCodes.data[i]);
        size += item.blockBytes;
        fileBytes += item.fileBytes;
    }
    // Tested before the allocation, so a damaged code list cannot ask for a block that the rest of
    // the file could not fill. The second limit keeps the size within the 32 bits of streamSize.
    if (fileBytes > RySceneArchiveBytesLeft(a) || size > 0xFFFFFFFFull) {
        RySceneFail(a, "a key stream past the end of the stream");
        return false;
    }
    c->streamSize = static_cast<uint32_t>(size);
    if (!size) return true;
    auto* block = static_cast<uint8_t*>(RySceneAlloc(a, size, 16));
    if (!block) {
        RySceneFail(a, "no room for a key stream");
        return false;
    }
    c->stream = block;
    uint64_t at = 0;
    for (uint32_t i = 0; i < c->streamCodes.count && !RySceneFailed(a); ++i) {
        const StreamItem item = ItemOf(c->streamCodes.data[i]);
        uint8_t* p = block + at;
        switch (item.words) {
        case 1: Put32(p, RyArchiveReadU32(a)); break;
        case 2:
            for (int k = 0; k < 4; ++k) Put16(p + 2 * k, RyArchiveReadU16(a));
            break;
        case 3:
            for (int k = 0; k < 4; ++k) p[k] = RyArchiveReadU8(a);
            break;
        case 4:
            for (int k = 0; k < 4; ++k) Put32(p + 4 * k, RyArchiveReadU32(a));
            break;
        // Codes without file bytes write nothing here, but the offset still moves on by their
        // block size, 3 for codes 0 and 5.
        default: break;
        }
        at += item.blockBytes;
    }
    return !RySceneFailed(a);
}

bool RyTexAnimBlockRead(RyGScene* scene, RySceneArchive* a)
{
    const uint32_t version = RyArchiveChunkBegin(a);
    if (RySceneFailed(a)) return false;
    RyArenaArray<RyTanbBlock> blocks;
    // A block takes at least its id, kind, four slots and four array words.
    RySceneArrayRead(&blocks, a, 30, [a, version](RyTanbBlock* b) {
        b->id = RyArchiveReadU32(a);
        b->kind = RyArchiveReadU16(a);
        // Version 3 stores four slots and no byte tables. The other slots become -1 and both
        // tables repeat 0, 1, 2, 3, so users find the same record shape whatever the version.
        if (version == 3) {
            for (int i = 0; i < 4; ++i) b->slots[i] = static_cast<int16_t>(RyArchiveReadU16(a));
            for (int i = 4; i < 8; ++i) b->slots[i] = -1;
            for (int i = 0; i < 8; ++i) b->bytesA[i] = b->bytesB[i] = static_cast<uint8_t>(i & 3);
        } else {
            for (int16_t& s : b->slots) s = static_cast<int16_t>(RyArchiveReadU16(a));
            for (uint8_t& v : b->bytesA) v = RyArchiveReadU8(a);
            for (uint8_t& v : b->bytesB) v = RyArchiveReadU8(a);
        }
        RyArchiveReadU16Array(&b->textures, a);
        RyArchiveReadU16Array(&b->frames, a);
        // The smallest stored channel is 4 + 2 + 2 bytes and five single bytes, 13 in all.
        RySceneArrayRead(&b->channels, a, 13, [a](RyTexAnimChannelRecord* c) {
            c->value = RyArchiveReadU32(a);
            c->start = static_cast<int16_t>(RyArchiveReadU16(a));
            c->length = static_cast<int16_t>(RyArchiveReadU16(a));
            c->active = RyArchiveReadU8(a);
            // The two flags are normalised to 0 or 1, while active and changed keep their stored
            // byte.
            c->loop = RyArchiveReadFlag(a) ? 1 : 0;
            c->wrapBefore = RyArchiveReadFlag(a) ? 1 : 0;
            c->changed = RyArchiveReadU8(a);
            c->type = static_cast<int8_t>(RyArchiveReadU8(a));
        });
        RySceneObjectRead(&b->curveSet, a, [a](RyAnimCurveSet* c) { return RyAnimCurveSetRead(c, a); });
    });
    // The count is forced to 0 when there is no array, so a loop over the blocks does not touch a
    // null pointer.
    scene->texAnimBlocks = blocks.data;
    scene->texAnimBlockCount = blocks.data ? blocks.count : 0;
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

bool RyAnimLocatorRead(RyAnimLocator* l, RySceneArchive* a)
{
    // The version is that of the chunk being read, so this has to run between the chunk begin and
    // end in RyLocatorAnimRead.
    const uint32_t version = RyArchiveVersion(a);
    RyArchiveReadMatrix(&l->world, a);
    l->speed = RyArchiveReadF32(a);
    l->startDelay = RyArchiveReadF32(a);
    l->holdFrames = RyArchiveReadF32(a);
    l->time = RyArchiveReadF32(a);
    // Five stored flags go to bits 24 to 28 in order: {1, 0, 1, 0, 1} sets 24, 26 and 28. Clear
    // flags are written too, so no earlier value of these bits survives.
    for (int bit = 24; bit <= 28; ++bit) {
        if (RyArchiveReadFlag(a)) l->flags |= 1u << bit;
        else l->flags &= ~(1u << bit);
    }
    l->word0 = RyArchiveReadU32(a);
    l->lastPosedTime = RyArchiveReadF32(a);
    l->playerIndex = RyArchiveReadU16(a);
    l->visibilityTrack = RyArchiveReadU32(a);
    l->specialIndex = RyArchiveReadU16(a);
    // Version 1 has no low half, so it becomes 0. The upper half with the bits set above is kept,
    // except bit 31, which is cleared: bits 24, 26 and 28 with a low half of 0xBEEF give
    // 0x1500BEEF.
    const uint32_t low = version >= 2 ? RyArchiveReadU16(a) : 0;
    l->flags = ((l->flags & 0xFFFF0000u) | low) & ~(1u << 31);
    return !RySceneFailed(a);
}

bool RyLocatorAnimRead(RyLocatorAnimSet* set, RySceneArchive* a)
{
    RyArchiveChunkBegin(a);
    if (RySceneFailed(a)) return false;
    // 101 is the version 1 size: 64 for the matrix, 16 for four floats, 5 flag bytes and 16 for
    // the remaining fields. Version 2 adds two bytes, so the bound holds for it as well.
    RySceneArrayRead(&set->locators, a, 101, [a](RyAnimLocator* l) { RyAnimLocatorRead(l, a); });
    RySceneArrayRead(&set->tracks, a, 10, [a](RyVisibilityTrack* t) {
        t->word = RyArchiveReadU16(a);
        RySceneArrayRead(&t->times, a, 4, [a](float* v) { *v = RyArchiveReadF32(a); });
        RySceneU8ArrayRead(&t->values, a);
    });
    RySceneArrayRead(&set->curveSets, a, 60, [a](RyAnimCurveSet* c) { RyAnimCurveSetRead(c, a); });
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

bool RySkeletonBlendRead(RySkeletonBlendRecord* b, RySceneArchive* a)
{
    b->name = RyArchiveVersion(a) >= 2 ? RyArchiveReadU32(a) : 0;
    RySceneU32ArrayRead(&b->specialsA, a);
    b->specialA = RyArchiveReadU32(a);
    RySceneU32ArrayRead(&b->specialsB, a);
    b->specialB = RyArchiveReadU32(a);
    return !RySceneFailed(a);
}

bool RySkeletonAttachRead(RySkeletonAttachRecord* r, RySceneArchive* a)
{
    // The file orders the words differently from the record: stored word k goes to w[kOrderA[k]],
    // so stored words 3 to 5 land in w[6] to w[8] and stored 6 to 8 in w[3] to w[5]. Both tables
    // name each index once, so no word is left unset.
    static constexpr uint8_t kOrderA[12] = {0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11};
    static constexpr uint8_t kOrderB[14] = {0, 1, 2, 6, 7, 8, 9, 3, 4, 5, 10, 11, 12, 13};
    RySceneArrayRead(&r->recordsA, a, 48, [a](RyWords12* w) {
        for (uint8_t k : kOrderA) w->w[k] = RyArchiveReadU32(a);
    });
    RySceneArrayRead(&r->recordsB, a, 56, [a](RyWords14* w) {
        for (uint8_t k : kOrderB) w->w[k] = RyArchiveReadU32(a);
    });
    RySceneArrayRead(&r->pairLists, a, 8, [a](RySkeletonPairList* p) {
        ReadWords4(&p->a, a);
        ReadWords4(&p->b, a);
    });
    r->joint = RyArchiveReadU8(a);
    return !RySceneFailed(a);
}

bool RySkeletonRead(RySkeletonRecord* s, RySceneArchive* a)
{
    const uint32_t version = RyArchiveChunkBegin(a);
    if (RySceneFailed(a)) return false;
    s->version = version;
    // A joint takes 4 + 64 + 12 + 2 = 82 bytes; a marker further down takes 4 + 64 + 1 = 69.
    RySceneArrayRead(&s->joints, a, 82, [a](RySkeletonJointRecord* j) {
        j->name = RyArchiveReadU32(a);
        RyArchiveReadMatrix(&j->matrix, a);
        for (float& p : j->pivot) p = RyArchiveReadF32(a);
        j->parent = RyArchiveReadU8(a);
        j->flags = RyArchiveReadU8(a);
    });
    RySceneArrayRead(&s->matricesA, a, 64, [a](RyMatrix44* m) { RyArchiveReadMatrix(m, a); });
    RySceneArrayRead(&s->matricesB, a, 64, [a](RyMatrix44* m) { RyArchiveReadMatrix(m, a); });
    RySceneU8ArrayRead(&s->jointMap, a);
    RySceneArrayRead(&s->markers, a, 69, [a](RySkeletonMarkerRecord* m) {
        m->name = RyArchiveReadU32(a);
        RyArchiveReadMatrix(&m->matrix, a);
        m->byte = RyArchiveReadU8(a);
    });
    RySceneU8ArrayRead(&s->markerBytes, a);
    RySceneArrayRead(&s->blends, a, 16, [a](RySkeletonBlendRecord* b) { RySkeletonBlendRead(b, a); });
    // The version tests must match the file exactly, since a field read or skipped by mistake
    // would shift everything after it.
    if (version >= 3)
        RySceneArrayRead(&s->attachments, a, 13, [a](RySkeletonAttachRecord* r) { RySkeletonAttachRead(r, a); });
    s->words[0] = RyArchiveReadU32(a);
    s->words[1] = RyArchiveReadU32(a);
    for (float& v : s->boxMin) v = RyArchiveReadF32(a);
    for (float& v : s->boxMax) v = RyArchiveReadF32(a);
    for (uint32_t& w : s->moreWords) w = RyArchiveReadU32(a);
    s->lodDistanceSq = RyArchiveReadF32(a);
    if (version >= 4) {
        // bytesC is stored ahead of bytesB, the reverse of their order in the struct.
        RySceneU8ArrayRead(&s->bytesC, a);
        RySceneU8ArrayRead(&s->bytesB, a);
    }
    RyArchiveChunkEnd(a);
    return !RySceneFailed(a);
}

// The count stands before the first chunk and each skeleton opens a chunk of its own, so skeletons
// in one scene may differ in version.
bool RySceneSkeletonsRead(RyGScene* scene, RySceneArchive* a)
{
    RyArenaArray<RySkeletonRecord> skeletons;
    // A skeleton chunk takes at least its header and ten words.
    RySceneArrayRead(&skeletons, a, 48, [a](RySkeletonRecord* s) { RySkeletonRead(s, a); });
    scene->skeletons = skeletons.data;
    scene->skeletonCount = skeletons.data ? skeletons.count : 0;
    return !RySceneFailed(a);
}

bool RySceneLocatorsRead(RyGScene*, RyLocatorAnimSet** set, RySceneArchive* a)
{
    return RySceneObjectRead(set, a, [a](RyLocatorAnimSet* s) { return RyLocatorAnimRead(s, a); });
}

void* RySceneLocatorAt(RyGScene* scene, uint32_t index)
{
    RyLocatorAnimSet* set = scene ? scene->locatorAnims : nullptr;
    return set && set->locators.data && index < set->locators.count ? &set->locators.data[index] : nullptr;
}

// The locatorAt hook belongs with the locators reader, because it relies on the record type that
// reader fills in.
void RyAnimChunkReadersInstall()
{
    rySceneChunkReaders.tanb = RyTexAnimBlockRead;
    rySceneChunkReaders.locators = RySceneLocatorsRead;
    rySceneChunkReaders.skeletons = RySceneSkeletonsRead;
    rySceneChunkReaders.locatorAt = RySceneLocatorAt;
}
