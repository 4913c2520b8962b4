/*
 * Checks material creation, update, binding, release and the readers that unpack materials from an
 * archive. The material tests work on a MaterialPool: they create records, set bits or fields by
 * hand, run RyMtlUpdate or RyMtlBind and compare what was derived. ShaderDouble stands in for the
 * shader source and remembers the requests, so a test can tell both which flags were asked for and
 * how often. The reader tests feed hand-made bytes through ByteArchive and check the decoded
 * fields together with the number of bytes consumed, since a reader that takes one byte too many
 * would shift everything after it.
 */
#include "ry2api/ry3d/rymaterial.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryarchive_gen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ry::test;

namespace {

// An archive over a byte vector, with a scene-file version.
struct ByteArchive {
    std::vector<uint8_t> bytes;
    // The archive is set up with the address of this pointer and moves it while reading. It points
    // into bytes, so a copied ByteArchive would still refer to the original; keep the object where
    // it was built.
    uint8_t* cursor;
    RyArchive archive;
    ByteArchive(std::vector<uint8_t> b, uint32_t version) : bytes(std::move(b))
    {
        bytes.resize(bytes.size() + 64, 0); // the memory reader does not know the end
        // Taken after the resize, because growing the vector may move its storage.
        cursor = bytes.data();
        std::memset(&archive, 0, sizeof archive);
        RyArchiveInitMemory(&archive, &cursor);
        // A single entry on the version stack is the version the readers decide by.
        archive.versionStack[0] = version;
        archive.versionDepth = 1;
    }
    // Bytes consumed so far, measured from the start of the data; a reader that runs on into the
    // padding shows up as too large a count.
    size_t Read() const { return static_cast<size_t>(cursor - bytes.data()); }
};

// Records 0 and 1 are made unavailable in two different ways, so a request for three must take 2,
// 3 and 4, and the pointer returned is that of the last one. The loop then checks that all three
// got the same defaults, not just the returned one.
TEST(Material, CreationTakesFreeRecordsAndReturnsTheLast)
{
    MaterialPool pool;
    pool.records[0].stateA = RY_MTL_A_INUSE;                // in use
    pool.records[1].dlistRecord = ryDListGlobal.recordPtrs[0]; // still registered
    RYMTL* m = RyMtlCreate(3, 7, 0, 9);
    ASSERT_EQ(m, &pool.records[4]);
    for (int i = 2; i <= 4; ++i) {
        const RYMTL& r = pool.records[static_cast<size_t>(i)];
        EXPECT_EQ(r.stateA & RY_MTL_A_INUSE, 1u) << i;
        EXPECT_EQ(r.layer, 7);
        EXPECT_EQ(r.order, 9);
        EXPECT_EQ(r.drawOpcode, 0);
        EXPECT_EQ(r.stateB & 0xFF, 127u);
        EXPECT_NE(r.stateB & (1u << 13), 0u);
        EXPECT_EQ((r.stateA >> 12) & 3u, 1u);
        EXPECT_EQ((r.stateA >> 20) & 3u, 2u);
        EXPECT_EQ((r.stateA >> 24) & 3u, 2u);
        EXPECT_EQ(RyMtlTextureMode(r), 1u);
        EXPECT_EQ(r.colour[2], 1.0f);
        EXPECT_EQ(r.colourScale, 1.0f);
        EXPECT_EQ(r.desc.word0, 2u);
        EXPECT_EQ(r.desc.word1, 4096u);
        EXPECT_EQ(r.desc.diffuseColour, 0xFFFFFFFFu);
        EXPECT_EQ(r.desc.layerIds[3], -1);
        EXPECT_TRUE(RyMtlFlag(r.desc, 12));
        // Equals 0x40101; bit 18 is the part that goes with being unlisted, and a listed material
        // has it clear.
        EXPECT_EQ(r.desc.bitsA, (1u << 0) | (1u << 8) | (1u << 18)); // unlisted
        EXPECT_NE(r.stateC & RY_MTL_C_UNLISTED, 0u);
        // Compares raw bytes, so padding inside the descriptor has to match as well.
        EXPECT_EQ(std::memcmp(&r.desc, &pool.records[2].desc, sizeof r.desc), 0);
    }
    // A count of zero takes no record and gives null.
    EXPECT_EQ(RyMtlCreate(0, 0, 0, 0), nullptr);
}

TEST(Material, WrappersPassLayerListingAndOrder)
{
    MaterialPool pool;
    ryMtlDefaultLayer = 5;
    EXPECT_EQ(RyMtlCreatePlainDefault(1)->layer, 5);
    // The order is the third argument here, whereas RyMtlCreate takes it as the fourth.
    RYMTL* ex = RyMtlCreateEx(1, 3, 44, 0);
    EXPECT_EQ(ex->layer, 3);
    EXPECT_EQ(ex->order, 44);
    EXPECT_NE(RyMtlCreatePlain(1, 2)->stateC & RY_MTL_C_UNLISTED, 0u);
}

// Each case changes one thing on a fresh default material and names the opcode expected after the
// update: 136 for the plain one, 159 for the listed triggers, 182 when flag 27 is set even though
// alpha mode 8 alone would give 159. The last case fixes an order inside the update: the opcode
// must be chosen before flag 45 clears bits 22-23, or it would fall back to 136.
TEST(Material, UpdateDerivesTheDrawOpcode)
{
    MaterialPool pool;
    struct Case {
        const char* name;
        // The lambdas in the table capture nothing, which lets them convert to this plain function
        // pointer.
        void (*set)(RYMTL&);
        uint8_t opcode;
    } cases[] = {
        {"defaults", [](RYMTL&) {}, 136},
        {"alpha mode 8", [](RYMTL& m) { RyMtlSetAlphaMode(m, 8); }, 159},
        {"flag 27 beats alpha", [](RYMTL& m) { RyMtlSetAlphaMode(m, 8); RyMtlSetFlag(m.desc, 27, true); }, 182},
        {"bits 22-23 = 3", [](RYMTL& m) { m.stateA |= 3u << 22; }, 159},
        {"bits 22-23 = 2", [](RYMTL& m) { m.stateA |= 2u << 22; }, 136},
        {"stateB bit 8", [](RYMTL& m) { m.stateB |= 1u << 8; }, 159},
        {"kind 151", [](RYMTL& m) { m.kind = 151; }, 159},
        {"bitsA bit 20", [](RYMTL& m) { m.desc.bitsA |= 1u << 20; }, 159},
        {"flag 46", [](RYMTL& m) { RyMtlSetFlag(m.desc, 46, true); }, 159},
        {"flag 45 clears bits 22-23 only after", [](RYMTL& m) { m.stateA |= 1u << 22; RyMtlSetFlag(m.desc, 45, true); }, 159},
    };
    for (const Case& c : cases) {
        // A new record for each case keeps bits set by one from leaking into the next. None is
        // released, so the pool has to have room for all ten.
        RYMTL* m = RyMtlCreatePlain(1, 0);
        c.set(*m);
        RyMtlUpdate(m);
        EXPECT_EQ(m->drawOpcode, c.opcode) << c.name;
    }
}

// An id alone does not make a material textured. With the default texture mode 1 the update links
// id 5 into the first slot but leaves textured at 0; only mode 2 turns it on.
TEST(Material, TexturedFollowsTheTextureMode)
{
    MaterialPool pool;
    RYMTL* m = RyMtlCreatePlain(1, 0);
    m->textureId = 5;
    RyMtlUpdate(m);
    EXPECT_EQ(m->desc.textured, 0);
    EXPECT_EQ(m->desc.diffuseMapTID[0], 5); // the id is linked into the first slot
    EXPECT_EQ(m->desc.layerCount, 1);
    EXPECT_EQ((m->desc.bitsA >> 11) & 7u, 1u);
    // The texture mode sits in bits 28-30, so the old value is masked out before 2 goes in.
    m->stateA = (m->stateA & ~(7u << 28)) | (2u << 28);
    RyMtlUpdate(m);
    EXPECT_EQ(m->desc.textured, 1);
    // Both places must be cleared, since the first update copied the id into slot 0 and it would
    // still count there.
    m->textureId = 0;
    m->desc.diffuseMapTID[0] = 0;
    RyMtlUpdate(m);
    EXPECT_EQ(m->desc.textured, 0);
}

TEST(Material, PresetOfFlag30)
{
    MaterialPool pool;
    RYMTL* m = RyMtlCreatePlain(1, 0);
    RyMtlSetFlag(m->desc, 30, true);
    // Set beforehand so that the preset has something to clear; otherwise the check on flag 4
    // would pass without it.
    RyMtlSetFlag(m->desc, 4, true);
    RyMtlUpdate(m);
    EXPECT_TRUE(RyMtlFlag(m->desc, 2) && RyMtlFlag(m->desc, 3) && RyMtlFlag(m->desc, 5));
    EXPECT_FALSE(RyMtlFlag(m->desc, 4));
    EXPECT_EQ(m->desc.shading[3], 0.035f);
    EXPECT_EQ(m->desc.surface[5], 80.0f);
}

// Follows one listed material through several updates. Every new selection takes a reference on
// the chosen shader and gives back the one held before, so the counts in ryShaderTable show
// whether the exchange balances.
TEST(Material, ShaderSelectionAndReferences)
{
    MaterialPool pool;
    RYMTL* unlisted = RyMtlCreatePlain(1, 0);
    RyMtlUpdate(unlisted);
    EXPECT_EQ(ShaderDouble().lastFlags, 0u); // unlisted: request flags 0
    // The double hands out consecutive ids, 10 here and 11 for the next request.
    EXPECT_EQ(unlisted->shaderId, 10);

    RYMTL* listed = RyMtlCreatePlain(1, 0);
    listed->stateC &= ~RY_MTL_C_UNLISTED;
    listed->shaderRequest = 0xFF;
    listed->shaderId2 = 3;
    // One reference is planted on entry 3 so that dropping it is visible as 0.
    ryShaderTable.entries[3].refs = 1;
    ShaderDouble().envRotation = true;
    RyMtlUpdate(listed);
    // 0xFF & 0x6B is 0x6B: without the option flag set below, bits 2, 4 and 7 of the request are
    // masked off.
    EXPECT_EQ(ShaderDouble().lastFlags, 0xFFu & 0x6Bu);
    EXPECT_EQ(listed->shaderId, 11);
    EXPECT_EQ(listed->shaderId2, 0);
    EXPECT_EQ(ryShaderTable.entries[3].refs, 0); // the old reference dropped
    EXPECT_TRUE(RyMtlFlag(listed->desc, 58));
    ryShaderOptionFlags = 1u << 5;
    RyMtlUpdate(listed);
    EXPECT_EQ(ShaderDouble().lastFlags, 0xFFu);
    EXPECT_EQ(ryShaderTable.entries[11].refs, 0); // dropped on re-selection
    // An empty request from a listed material still goes out, with flags 16.
    listed->shaderRequest = 0;
    RyMtlUpdate(listed);
    EXPECT_EQ(ShaderDouble().lastFlags, 16u);

    ShaderDouble().nextId = 0; // nothing returned: the id stays
    const int16_t before = listed->shaderId;
    RyMtlUpdate(listed);
    EXPECT_EQ(listed->shaderId, before);
}

// Depth shaders are shared through a cell table. The cell depends on the material's state: with
// the settings made here alpha mode 0 lands in cell 26, mode 1 in 27, and stateB bit 17 moves mode
// 0 to cell 0. An empty cell causes a request, a filled one is reused.
TEST(Material, DepthVariantCells)
{
    MaterialPool pool;
    ryDepthVariantSwitch = 1;
    auto make = [](uint32_t alpha) {
        RYMTL* m = RyMtlCreatePlain(1, 0);
        m->stateC &= ~RY_MTL_C_UNLISTED;
        m->depthVariant = 1;
        m->desc.variantSize = 12;
        RyMtlSetAlphaMode(*m, alpha);
        return m;
    };
    RYMTL* a = make(0);
    RyMtlUpdate(a);
    EXPECT_EQ(ryMtlVariantCache.cells[26], a->shaderIdDepth);
    // The depth variant is the last request of the update, after the main shader, which is why
    // back() finds it.
    EXPECT_EQ(ShaderDouble().flags.back(), 0x20u);
    RYMTL* b = make(1);
    RyMtlUpdate(b);
    EXPECT_EQ(ryMtlVariantCache.cells[27], b->shaderIdDepth);
    EXPECT_NE(a->shaderIdDepth, b->shaderIdDepth);
    // A second material of the first kind takes the cached shader and a reference.
    const int refs = ryShaderTable.entries[a->shaderIdDepth].refs;
    const int requests = ShaderDouble().requests;
    RYMTL* c = make(0);
    RyMtlUpdate(c);
    EXPECT_EQ(c->shaderIdDepth, a->shaderIdDepth);
    EXPECT_EQ(ShaderDouble().requests, requests + 1); // only the main shader
    // Each material sharing a cached shader holds its own reference, so releasing one cannot take
    // the shader from another.
    EXPECT_EQ(ryShaderTable.entries[a->shaderIdDepth].refs, refs + 1);
    RYMTL* d = make(0);
    d->stateB |= 1u << 17;
    RyMtlUpdate(d);
    EXPECT_EQ(ryMtlVariantCache.cells[0], d->shaderIdDepth);
}

// The first bind copies the screen-copy id into the material and updates it, which costs one
// shader request. The second finds the same id and leaves the material alone, so the count stays
// at 1.
TEST(Material, BindUpdatesOnlyWhenTheScreenCopyChanges)
{
    MaterialPool pool;
    RYMTL* m = RyMtlCreatePlain(1, 0);
    RYMTL* holder = nullptr;
    ryScreenCopyTexId = 9;
    RyMtlBind(&holder, m);
    RyMtlBind(&holder, m);
    EXPECT_EQ(holder, m);
    EXPECT_EQ(m->textureId, 9);
    EXPECT_EQ(ShaderDouble().requests, 1);
    // Put back because the id is a global that later tests would see.
    ryScreenCopyTexId = 0;
}

// The reported text has to name the exact field and index that is negative, so slots 0 and 3 are
// tried separately.
TEST(Material, NegativeTextureIdsReportTheirExpression)
{
    MaterialPool pool;
    struct Case {
        void (*set)(RYMTLDESC&);
        const char* text;
    } cases[] = {
        {[](RYMTLDESC& d) { d.diffuseMapTID[0] = -1; }, "desc->diffuseMapTID[0] >= 0"},
        {[](RYMTLDESC& d) { d.diffuseMapTID[3] = -2; }, "desc->diffuseMapTID[3] >= 0"},
        {[](RYMTLDESC& d) { d.normalMapTID2 = -1; }, "desc->normalMapTID2 >= 0"},
        {[](RYMTLDESC& d) { d.texAnimCurvesTID = -1; }, "desc->texAnimCurvesTID >= 0"},
    };
    for (const Case& c : cases) {
        RYMTL* m = RyMtlCreatePlain(1, 0);
        c.set(m->desc);
        const std::string text = FatalText([&] { RyMtlUpdate(m); });
        // rfind with position 0 looks only at the start, making this a prefix test; the line
        // number after the colon is left open.
        EXPECT_EQ(text.rfind("ry3d/rymtl_gen:", 0), 0u) << text;
        EXPECT_NE(text.find(std::string("failed assertion `") + c.text + "'\n"), std::string::npos) << text;
        RyMtlRelease(m);
    }
}

TEST(Material, InitKeepsOpcodeAndStateBits)
{
    RYMTL m;
    // Filling with ones exposes every field that the initialisation does not write. From all ones,
    // stateA ends with bit 3 alone and stateC with only its upper sixteen bits.
    std::memset(&m, 0xFF, sizeof m);
    m.drawOpcode = 159;
    RyMtlInit(&m);
    EXPECT_EQ(m.drawOpcode, 159);
    EXPECT_EQ(m.stateA, 1u << 3);
    EXPECT_EQ(m.stateC, 0xFFFF0000u);
    EXPECT_EQ(m.desc.word0, 2u);
    EXPECT_EQ(m.desc.bytes3[0], 1);
    EXPECT_EQ(m.desc.bytes3[2], 0);
    EXPECT_EQ(m.dlistRecord, nullptr);
    EXPECT_EQ(m.colour[0], 0.0f);
}

// A material without a display-list record is simply freed, while a registered one goes to the
// release queue and stays out of reach of creation until it is unregistered.
TEST(Material, ReleaseQueuesOnlyRegisteredMaterials)
{
    MaterialPool pool;
    RYMTL* plain = RyMtlCreatePlain(1, 0);
    RyMtlRelease(plain);
    EXPECT_EQ(plain->stateA & RY_MTL_A_INUSE, 0u);
    EXPECT_EQ(ryDListGlobal.releasedCount, 0);
    RYMTL* reg = RyMtlCreateBlend(1, 0);
    // The queue checks below mean nothing unless this material is registered, so the test stops
    // here if it is not.
    ASSERT_NE(reg->dlistRecord, nullptr);
    EXPECT_EQ(reg->stateC & RY_MTL_C_UNLISTED, 0u);
    EXPECT_EQ(reg->desc.bitsA & (1u << 18), 0u);
    RyMtlRelease(reg);
    RyMtlRelease(reg); // queued once
    EXPECT_EQ(ryDListGlobal.releasedCount, 1);
    // Still registered: creation does not take it.
    EXPECT_NE(RyMtlCreatePlain(1, 0), reg);
}

// Each field takes a whole byte and keeps only its own low bits. After the two wider fields byte i
// supplies bit i + 3, for example byte 11 gives bit 14 and byte 25 gives bit 28.
TEST(MaterialReaders, BitsAreOneByteEach)
{
    std::vector<uint8_t> b(27, 0);
    b[0] = 1;    // bit 0
    b[8] = 3;    // bit 8 takes bit 0 of its byte
    b[9] = 0xFE; // bits 9-10: & 3 -> 2
    b[10] = 0xFD; // bits 11-13: & 7 -> 5
    b[11] = 1;   // bit 14
    b[25] = 1;   // bit 28
    b[26] = 0xFF; // ignored
    ByteArchive a(b, 10);
    // Starts as all ones to show that the reader replaces the whole word, bits 29-31 included.
    uint32_t word = 0xFFFFFFFFu;
    RyMtlDescReadBits(&word, &a.archive);
    EXPECT_EQ(word, 1u | (1u << 8) | (2u << 9) | (5u << 11) | (1u << 14) | (1u << 28));
    EXPECT_EQ(a.Read(), 27u);
}

// The version decides how many bytes are read and which of them count. Versions 8 and 15 both
// consume 64 bytes, yet flags 27 and 31 are taken only at 15, and flag 24 stays off at every
// version tried.
TEST(MaterialReaders, FlagsFollowTheVersionRules)
{
    struct Case {
        uint32_t version;
        size_t bytes;
        bool f11, f24, f27, f31, f56, f60, f61;
    } cases[] = {
        {1, 60, false, false, false, false, true, true, false},
        {3, 61, false, false, false, false, true, true, false},
        {5, 62, false, false, false, false, false, true, true},
        {8, 64, true, false, false, false, true, true, true},
        {15, 64, true, false, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        // Every byte is 1, so a flag that comes out false was dropped or skipped by the version
        // rules, not absent from the data.
        std::vector<uint8_t> b(c.bytes, 1);
        ByteArchive a(b, c.version);
        uint8_t flags[8];
        RyMtlDescReadFlags(flags, &a.archive);
        RYMTLDESC d{};
        // Copied into a descriptor because RyMtlFlag works on one.
        std::memcpy(d.flags, flags, 8);
        EXPECT_EQ(a.Read(), c.bytes) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 11), c.f11) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 33), c.f11) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 24), c.f24) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 27), c.f27) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 31), c.f31) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 56), c.f56) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 57), c.f56) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 60), c.f60) << c.version;
        EXPECT_EQ(RyMtlFlag(d, 61), c.f61) << c.version;
        EXPECT_TRUE(RyMtlFlag(d, 0));
    }
}

TEST(MaterialReaders, LayerWordsAreBigEndian)
{
    // Two mode bytes, then four floats with the high byte first: 3F 80 00 00 is 1.0, 40 00 00 00
    // is 2.0 and C0 00 00 00 is -2.0. That makes 2 + 4 * 4 = 18 bytes.
    ByteArchive a({2, 3, 0x3F, 0x80, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0}, 10);
    RYMTLTEXLAYER layer;
    RyMtlDescReadLayer(&layer, &a.archive);
    EXPECT_EQ(layer.modeU, 2);
    EXPECT_EQ(layer.modeV, 3);
    EXPECT_EQ(layer.amplitudeU, 1.0f);
    EXPECT_EQ(layer.amplitudeV, 2.0f);
    EXPECT_EQ(layer.speedU, 0.0f);
    EXPECT_EQ(layer.speedV, -2.0f);
    EXPECT_EQ(a.Read(), 18u);
}

TEST(MaterialReaders, StateBits)
{
    // stateA: alpha, 12-13, 14-15, four 2-bit fields, 24-25, 26, 27, texture mode.
    std::vector<uint8_t> b = {0x1F, 1, 2, 1, 2, 3, 0, 1, 1, 1, 6,
                              // stateB: alpha byte, 9-10, 11..15, 16..19, 20-21, 22, top byte
                              200, 3, 1, 0, 0, 0, 1, 0, 1, 0, 0, 2, 1, 0xAB,
                              // ignored, stateC bit 1, bit 2, bit 3
                              9, 1, 1, 1};
    // The same 29 bytes are read at both versions; 12 stops after 28 because the byte for stateC
    // bit 3 exists only from 13 on.
    for (uint32_t version : {12u, 13u}) {
        ByteArchive a(b, version);
        RYMTL m{};
        // The low byte has no counterpart in the data and must survive the read.
        m.stateA = 0xFFu;
        RyMtlReadStateBits(&m, &a.archive);
        EXPECT_EQ(m.stateA & 0xFFu, 0xFFu);
        // 0x1F is cut to four bits, giving 15.
        EXPECT_EQ(RyMtlAlphaMode(m), 15u);
        EXPECT_EQ((m.stateA >> 12) & 3u, 3u); // forced to 3
        EXPECT_EQ((m.stateA >> 14) & 3u, 2u);
        EXPECT_EQ((m.stateA >> 16) & 0xFFu, 1u | (2u << 2) | (3u << 4) | (0u << 6));
        EXPECT_EQ((m.stateA >> 24) & 3u, 1u);
        EXPECT_EQ((m.stateA >> 26) & 1u, 1u);
        EXPECT_EQ((m.stateA >> 27) & 1u, 1u);
        EXPECT_EQ(RyMtlTextureMode(m), 6u);
        EXPECT_EQ(m.stateB & 0xFFu, 200u);
        // No byte is stored for bit 8, so it keeps the zero it started with.
        EXPECT_EQ((m.stateB >> 8) & 1u, 0u);
        EXPECT_EQ((m.stateB >> 9) & 3u, 3u);
        EXPECT_EQ((m.stateB >> 11) & 1u, 1u);
        EXPECT_EQ((m.stateB >> 15) & 1u, 1u);
        EXPECT_EQ((m.stateB >> 17) & 1u, 1u);
        EXPECT_EQ((m.stateB >> 20) & 3u, 2u);
        EXPECT_EQ((m.stateB >> 22) & 1u, 1u);
        EXPECT_EQ(m.stateB >> 24, 0xABu);
        EXPECT_EQ(m.stateC & 0xEu, version >= 13 ? 0xEu : 0x6u);
        EXPECT_EQ(a.Read(), version >= 13 ? b.size() : b.size() - 1);
    }
}

} // namespace
