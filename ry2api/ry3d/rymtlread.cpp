// The stored form of one scene material: where each value of the "UMTL"
// material array lands in the render core's material record, by chunk version.
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenestream.h"

#include <cstring>

namespace {

uint32_t Word(RySceneArchive* a) { return RyArchiveReadU32(a); }
float Float(RySceneArchive* a) { return RyArchiveReadF32(a); }

// A texture index: 16 bits from version 20, else the low half of a word.
int16_t TextureIndex(RySceneArchive* a, uint32_t v)
{
    // A stored 0xFFFF becomes -1 through the signed cast. An older word such as 0x0001FFFF also
    // gives -1, because only its low 16 bits are kept, yet all four bytes are consumed.
    return static_cast<int16_t>(v >= 20 ? RyArchiveReadU16(a) : static_cast<uint16_t>(RyArchiveReadU32(a)));
}

// The length of the destination array decides how many words are consumed, so resizing a member of
// the record also shifts every read after it.
template <size_t N>
void Words(uint32_t (&out)[N], RySceneArchive* a)
{
    for (uint32_t& w : out) w = Word(a);
}
template <size_t N>
void Words(int32_t (&out)[N], RySceneArchive* a)
{
    for (int32_t& w : out) w = static_cast<int32_t>(Word(a));
}
template <size_t N>
void Floats(float (&out)[N], RySceneArchive* a)
{
    for (float& f : out) f = Float(a);
}

// Changes one bit and keeps the other 31: from 0b101, setting bit 1 gives 0b111 and clearing bit 0
// gives 0b100.
void SetBit(uint32_t& word, unsigned bit, bool on)
{
    word = on ? word | (1u << bit) : word & ~(1u << bit);
}

} // namespace

// The reads follow the order of the stream, not that of the record, and nothing here seeks. A read
// that is moved, dropped or given the wrong version test therefore misplaces all later values.
// Failures are not reported here; RyMtlRead asks the archive once at its end.
void RyMtlDescRead(RYMTLDESC* d, RySceneArchive* a)
{
    const uint32_t v = RyArchiveVersion(a);
    // Below version 3 the word is not in the chunk, so nothing may be consumed and the member
    // becomes 0.
    d->word0 = v >= 3 ? Word(a) : 0;
    d->word1 = Word(a);
    RyMtlDescReadFlags(d->flags, &a->archive);
    RyMtlDescReadBits(&d->bitsA, &a->archive);
    Words(d->diffuseMapTID, a);
    d->diffuseColour = Word(a);
    Words(d->words3, a);
    Words(d->words4c, a);
    d->floatA = Float(a);
    Words(d->words4, a);
    Words(d->layerIds, a);
    for (RYMTLTEXLAYER& layer : d->layers) RyMtlDescReadLayer(&layer, &a->archive);
    Floats(d->layerOffsets, a);
    Words(d->words20, a);
    RySceneArchiveRead(a, d->bytes4, 4);
    d->specularMapTID = TextureIndex(a, v);
    d->specularMapTID2 = TextureIndex(a, v);
    d->normalMapTID = TextureIndex(a, v);
    d->normalMapTID2 = TextureIndex(a, v);
    d->envMapCubicTID = TextureIndex(a, v);
    // Below version 19 the stream has no such index, and the member keeps the value it had on
    // entry.
    if (v >= 19) d->envMapPS2TID = TextureIndex(a, v);
    d->shineMapPS2TID = TextureIndex(a, v);
    d->vtfHeightMapTID = TextureIndex(a, v);
    d->vtfNormalMapTID = TextureIndex(a, v);
    d->words2b[0] = Word(a);
    d->words2b[1] = Word(a);
    // Element 1 is stored before the surface floats and element 0 after them, so a single array
    // read cannot replace the two.
    d->words2a[1] = Word(a);
    Floats(d->surface, a);
    d->words2a[0] = Word(a);
    Floats(d->shading, a);
    d->layerCount = RyArchiveReadU8(a);
    RySceneArchiveRead(a, d->bytes6, 6);
    Words(d->words3b, a);
    d->wordL = Word(a);
    d->diffEnvMapCubicTID = TextureIndex(a, v);
    Words(d->words2c, a);
    // Versions below 8 hold one more byte here. It is read and dropped so that the floats after it
    // start at the right place.
    if (v < 8) RyArchiveReadU8(a);
    Floats(d->compare, a);
    d->texAnimMapTID = TextureIndex(a, v);
    d->texAnimCurvesTID = TextureIndex(a, v);
    Words(d->words6, a);
    if (v >= 5) d->wordZ = Word(a);
    if (v >= 10) {
        RySceneArchiveRead(a, d->bytes3, 3);
    } else {
        // Chunks below version 10 lack these three bytes and get fixed values, without consuming
        // anything.
        d->bytes3[0] = 1;
        d->bytes3[1] = 1;
        d->bytes3[2] = 0;
    }
    if (v >= 14) {
        d->variantFlag = RyArchiveReadFlag(a) ? 1 : 0;
        d->variantSize = RyArchiveReadU8(a);
    } else {
        // Before version 14 neither value is stored, so the record gets flag 1 and size 16.
        d->variantFlag = 1;
        d->variantSize = 16;
    }
}

// Reads the description first, then the states and ids that follow it. The single check at the end
// covers all reads, so after a false result the record may hold a mixture of read and unusable
// values.
bool RyMtlRead(RYMTL* m, RySceneArchive* a)
{
    const uint32_t v = RyArchiveVersion(a);
    RyMtlDescRead(&m->desc, a);
    m->paramA[0] = Word(a);
    m->paramA[1] = Word(a);
    // paramB is stored from version 11 and paramC from version 12; a version 11 chunk fills the
    // first and leaves the second as it was.
    if (v >= 11) {
        m->paramB[0] = Word(a);
        m->paramB[1] = Word(a);
        if (v >= 12) m->paramC = Word(a);
    }
    m->extraIds[0] = static_cast<int16_t>(RyArchiveReadU16(a));
    m->extraIds[1] = static_cast<int16_t>(RyArchiveReadU16(a));
    m->extraIds[2] = v >= 4 ? static_cast<int16_t>(RyArchiveReadU16(a)) : 0;
    m->shaderId = static_cast<int16_t>(RyArchiveReadU16(a));
    m->shaderIdDepth = static_cast<int16_t>(RyArchiveReadU16(a));
    m->shaderId2 = v >= 4 ? static_cast<int16_t>(RyArchiveReadU16(a)) : 0;
    m->shaderId3 = v >= 4 ? static_cast<int16_t>(RyArchiveReadU16(a)) : 0;
    m->shaderRequest = v >= 2 ? Word(a) : 0;
    // The flag byte lives in the low byte of stateA; only bit 0 of each file byte counts.
    for (unsigned bit = 0; bit < 3; ++bit) SetBit(m->stateA, bit, RyArchiveReadU8(a) & 1u);
    // Below version 12 a byte sits between those for bits 2 and 4. It is dropped, and bit 3 of
    // stateA is not set from it.
    if (v < 12) RyArchiveReadU8(a);
    SetBit(m->stateA, 4, RyArchiveReadU8(a) & 1u);
    SetBit(m->stateA, 5, RyArchiveReadU8(a) & 1u);
    m->layer = RyArchiveReadU8(a);
    if (v < 12) RyArchiveReadU16(a);
    RyMtlReadStateBits(m, &a->archive);
    // Both bits come from the description, so it must already have been read. Bit 6 is inverted:
    // it is set when flag 60 is clear.
    SetBit(m->stateC, 6, !RyMtlFlag(m->desc, 60));
    SetBit(m->stateC, 7, RyMtlFlag(m->desc, 28));
    Floats(m->colour, a);
    Words(m->words4b, a);
    m->colourScale = Float(a);
    m->textureId = static_cast<int32_t>(Word(a));
    m->colourMask = Word(a);
    m->kind = RyArchiveReadU8(a);
    m->kindSecond = RyArchiveReadU8(a);
    m->order = RyArchiveReadU16(a);
    if (v < 8) {
        RyArchiveReadU16(a);
        RyArchiveReadU16(a);
    }
    // The default goes in first because two version tests follow: a version 16 chunk fills bytes2
    // and words4 but still leaves -1 here.
    m->valueA = -1;
    if (v >= 16) {
        m->bytes2[0] = RyArchiveReadU8(a);
        m->bytes2[1] = RyArchiveReadU8(a);
        Words(m->words4, a);
        if (v >= 17) m->valueA = static_cast<int32_t>(Word(a));
    }
    m->valueB = v >= 18 ? static_cast<int32_t>(Word(a)) : -1;
    // A pointer has no stored form, so the member is cleared rather than read.
    m->owner = nullptr;
    return !RySceneFailed(a);
}
