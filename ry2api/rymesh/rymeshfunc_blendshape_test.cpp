/*
 * Checks how blend-shaped mesh copies are built, cached and given back, and how skinned draws pack
 * their matrices into a display list. SourceMesh supplies a small mesh with predictable positions
 * and Weights a weight set in raw memory, so expected values can be worked out by hand. The blend
 * tests read the position stream of a copy back, while the draw tests record commands through
 * RyDListAddSkinnedMesh and inspect their operands. The blend cache and the frame step are shared
 * global state, so a test's results depend on which RyMeshEndFrame calls came before.
 */
#include "ry2api/rymesh/rymeshfunc_blendshape.h"
#include "ry2api/rymesh/rymeshitems.h"

#include "ry2api/rymesh/RyMeshFrameSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace {

using rymeshtest::Commands;
using rymeshtest::Opcodes;
using rymeshtest::ReadFloats;
using rymeshtest::VertexBytes;

// A weight set in its memory form: the two words, then the floats.
struct Weights {
    // The first word stays 0 from the vector's initialisation, the second holds the count and the
    // floats start at word 2. The memory belongs to this object, so a pointer from get() or raw()
    // is good only while the object lives and its vector isn't resized.
    std::vector<uint32_t> words;
    explicit Weights(std::initializer_list<float> w) : words(2 + w.size())
    {
        words[1] = uint32_t(w.size());
        std::memcpy(words.data() + 2, w.begin(), w.size() * sizeof(float));
    }
    static Weights Raw(std::initializer_list<uint32_t> bits)
    {
        // The single 0.0f only gives an object to start from; the resize and the copy below
        // replace its count and its payload. Taking bit patterns lets a test pick exact bytes.
        Weights w({0.0f});
        w.words.resize(2 + bits.size());
        w.words[1] = uint32_t(bits.size());
        std::copy(bits.begin(), bits.end(), w.words.begin() + 2);
        return w;
    }
    const RyBlendWeightSet* get() const { return reinterpret_cast<const RyBlendWeightSet*>(words.data()); }
    // Points at the two leading words, not at the first weight: the skinned draw takes the whole
    // set through a float pointer.
    const float* raw() const { return reinterpret_cast<const float*>(words.data()); }
};

// A mesh with a system-memory position stream (vertex v at (v, 2v, 3v)) and
// a colour stream, and blend-shape records built by the test.
class SourceMesh {
public:
    explicit SourceMesh(uint32_t n, uint32_t positionType = RYMESH_TYPE_FLOAT_3) : n_(n)
    {
        uint16_t p[16] = {};
        p[RYMESH_POSITION] = RyVertexDescEntry(positionType, 0);
        uint16_t c[16] = {};
        c[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 0);
        RyVertexBufferCreate(&colour_, RYVB_SYSTEM, n, c);
        RyVertexBufferCreate(&positions_, RYVB_SYSTEM, n, p);
        for (uint32_t v = 0; v < n; ++v) {
            // The copy length is the stride, so the fourth value lands in the stream only when
            // positions are four floats wide. Vertex 2 of a three-float stream holds (2, 4, 6).
            const float xyz[4] = {float(v), float(2 * v), float(3 * v), 9.0f};
            std::memcpy(positions_.block.system + v * positions_.stride, xyz, positions_.stride);
        }
        RyRenderMeshConstruct(&mesh, &ryMeshNeverFreedArena, 0, 2, 0);
        // The colour stream first: the blend finds the position stream by its bit.
        RyRenderMeshAddStream(&mesh, &colour_);
        RyRenderMeshAddStream(&mesh, &positions_);
        RyRenderMeshUpdateVertexFormat(&mesh);
        // The 255 ends the list, so this palette names joints 1 and 0 in that order. It is static
        // because the mesh keeps the pointer after the constructor returns.
        static const uint8_t palette[3] = {1, 0, 255};
        mesh.jointPalette.data = const_cast<uint8_t*>(palette);
        mesh.jointPalette.count = 3;
    }
    ~SourceMesh()
    {
        // The frame's copies hold this mesh's streams: two frame steps give them back first.
        RyMeshEndFrame();
        RyMeshEndFrame();
        // The records live in this object's deques and the palette is static or owned by the test,
        // so both are detached before the mesh is destroyed.
        mesh.blendShapes = nullptr;
        mesh.jointPalette = {};
        RyRenderMeshDestroy(&mesh);
        // The streams go last, after the copies and the source mesh have let go of them.
        RyVertexBufferReleaseStorage(&positions_);
        RyVertexBufferReleaseStorage(&colour_);
    }
    // A dense record of weight index word: item v = d(v).
    template <typename F>
    RyBlendShape& Dense(uint32_t word, F d)
    {
        RyBlendShape& r = Add(word);
        // The deque keeps earlier elements in place when it grows, so the data pointers stored in
        // earlier records stay good. A vector of vectors would give no such promise for references
        // to its elements.
        auto& items = data_.emplace_back(3 * n_);
        for (uint32_t v = 0; v < n_; ++v)
            for (int c = 0; c < 3; ++c)
                items[3 * v + c] = d(v, c);
        r.items.data = items.data();
        r.items.count = n_;
        return r;
    }
    RyBlendShape& Sparse(uint32_t word, std::vector<float> items, std::vector<uint16_t> pairs)
    {
        RyBlendShape& r = Add(word);
        // Marks the record as sparse: items are packed without gaps and the pairs say which
        // vertices they go to.
        r.flagB = 1;
        auto& i = data_.emplace_back(std::move(items));
        pairs_.push_back(std::move(pairs));
        r.items.data = i.data();
        r.items.count = uint32_t(i.size() / 3);
        r.pairs.data = pairs_.back().data();
        r.pairs.count = uint32_t(pairs_.back().size() / 2);
        return r;
    }
    template <typename F>
    RyBlendShape& Wide(uint32_t word, F d)
    {
        RyBlendShape& r = Add(word);
        // The wide flag is set on the head of the list, whichever record is being added, because
        // it selects the form for the whole chain. The deltas go to wideItems, four floats per
        // vertex, and items stays empty.
        mesh.blendShapes->flagA = 1;
        auto& items = data_.emplace_back(4 * n_);
        for (uint32_t v = 0; v < n_; ++v)
            for (int c = 0; c < 4; ++c)
                items[4 * v + c] = d(v, c);
        r.wideItems.data = items.data();
        r.wideItems.count = n_;
        return r;
    }
    // The value the constructor wrote, for components 0 to 2: component 1 of vertex 3 is 2 * 3 =
    // 6.
    float Source(uint32_t v, int c) const { return float((c + 1) * v); }

    RyRenderMesh mesh;
    RyVertexBuffer positions_;
    RyVertexBuffer colour_;

private:
    RyBlendShape& Add(uint32_t word)
    {
        // Records are linked by address, so they too need a deque that leaves them where they are.
        // New ones go to the tail, which keeps the list in the order of the test's calls.
        RyBlendShape& r = shapes_.emplace_back();
        r.word = word;
        if (!mesh.blendShapes) {
            mesh.blendShapes = &r;
        } else {
            RyBlendShape* last = mesh.blendShapes;
            while (last->next)
                last = last->next;
            last->next = &r;
            r.previous = last;
        }
        return r;
    }
    uint32_t n_;
    std::deque<RyBlendShape> shapes_;
    std::deque<std::vector<float>> data_;
    std::deque<std::vector<uint16_t>> pairs_;
};

// The copy's position stream and its component count.
const RyVertexBuffer* Positions(const RyRenderMesh* copy)
{
    // A negative index means that the mesh has no position stream, which the callers see as null.
    const int32_t p = RyBlendShapePositionStream(copy);
    return p >= 0 ? copy->buffers[p].buffer : nullptr;
}

class BlendShapeTest : public rymeshtest::FrameFixture {};

TEST_F(BlendShapeTest, CopiesAreSharedWithinAFrameForByteIdenticalWeights)
{
    SourceMesh s(4);
    s.Dense(0, [](uint32_t, int) { return 1.0f; });
    s.mesh.buffers[0].offset = 8; // the copy draws the same vertices of the shared stream
    // Two separate buffers with equal contents: a cache that compared pointers would miss on the
    // second one.
    const Weights a({0.5f}), sameBytes({0.5f}), other({0.25f});
    RyRenderMesh* c1 = RyBlendShapeApply(&s.mesh, a.get());
    ASSERT_NE(c1, nullptr);
    EXPECT_NE(c1, &s.mesh);
    EXPECT_EQ(RyBlendShapeApply(&s.mesh, sameBytes.get()), c1);
    EXPECT_NE(RyBlendShapeApply(&s.mesh, other.get()), c1);

    // Equal hashes of different weights (bytes 0 and 1 moved by +1 and -33) are two copies.
    const Weights h1 = Weights::Raw({0x3E8C5A10u}), h2 = Weights::Raw({0x3E8C3911u});
    // Without this precondition the test would pass even if the cache compared nothing but hashes.
    ASSERT_EQ(RyBlendWeightHash(h1.get()), RyBlendWeightHash(h2.get()));
    RyRenderMesh* d1 = RyBlendShapeApply(&s.mesh, h1.get());
    RyRenderMesh* d2 = RyBlendShapeApply(&s.mesh, h2.get());
    EXPECT_NE(d1, d2);
    float p1[3], p2[3];
    ReadFloats(VertexBytes(Positions(d1), 1), p1, 3);
    ReadFloats(VertexBytes(Positions(d2), 1), p2, 3);
    EXPECT_NE(p1[0], p2[0]);

    // The copy shares every other stream and the source keeps its own.
    EXPECT_EQ(c1->bufferCount, 2u);
    EXPECT_EQ(c1->buffers[0].buffer, &s.colour_);
    EXPECT_EQ(c1->buffers[0].offset, 8u);
    EXPECT_EQ(c1->morphStreams.count, 0u);
    EXPECT_EQ(c1->blendShapes, nullptr);
    EXPECT_EQ(c1->jointPalette.count, 3u);
    EXPECT_NE(c1->jointPalette.data, s.mesh.jointPalette.data);
    EXPECT_EQ(s.mesh.buffers[1].buffer, &s.positions_);
    EXPECT_EQ(s.positions_.refCount, 1);
    // One reference for the source mesh and one for each distinct copy: a, other, h1 and h2. The
    // hit with sameBytes adds none. The position stream stays at 1 because each copy has a blended
    // stream of its own in that place.
    EXPECT_EQ(s.colour_.refCount, 1 + 4);

    // After the frame boundary the same weights make a new copy.
    RyMeshEndFrame();
    // The frame step empties the cache, so a later lookup can't return a copy from an earlier
    // frame.
    for (const RyBlendShapeCacheEntry& e : ryBlendShapeCache.entries)
        EXPECT_EQ(e.source, nullptr);
    EXPECT_EQ(ryBlendShapeCache.counter, 0u);
    RyRenderMesh* next = RyBlendShapeApply(&s.mesh, a.get());
    EXPECT_NE(next, c1);
    EXPECT_EQ(RyBlendShapeApply(&s.mesh, a.get()), next);

    // Two frames later every copy is gone and the shared streams count as before.
    RyMeshEndFrame();
    RyMeshEndFrame();
    EXPECT_EQ(s.colour_.refCount, 1);
    EXPECT_EQ(s.positions_.refCount, 1);
}

TEST_F(BlendShapeTest, ASeventeenthPairReplacesTheEntryUsedLongestAgo)
{
    SourceMesh s(2);
    s.Dense(0, [](uint32_t, int) { return 1.0f; });
    std::vector<Weights> w;
    // The weights run from 0.1 to 1.7, each with its own bytes, so no two of the seventeen can
    // share an entry.
    for (int i = 0; i < 17; ++i)
        w.emplace_back(Weights({0.1f * float(i + 1)}));
    std::vector<RyRenderMesh*> copy;
    for (int i = 0; i < 16; ++i)
        copy.push_back(RyBlendShapeApply(&s.mesh, w[i].get()));
    // This hit makes pair 1 the oldest. A cache that replaced by creation order would drop pair 0
    // next, and the check on pair 0 below would fail.
    EXPECT_EQ(RyBlendShapeApply(&s.mesh, w[0].get()), copy[0]); // a hit refreshes pair 0
    RyRenderMesh* seventeenth = RyBlendShapeApply(&s.mesh, w[16].get());
    EXPECT_EQ(RyBlendShapeApply(&s.mesh, w[16].get()), seventeenth);
    // Pair 1 was made longest ago: it was replaced and makes a new copy.
    RyRenderMesh* again = RyBlendShapeApply(&s.mesh, w[1].get());
    EXPECT_NE(again, copy[1]);
    // Pair 0 survived the first replacement; pair 2 went for pair 1's new copy.
    EXPECT_EQ(RyBlendShapeApply(&s.mesh, w[0].get()), copy[0]);
    // Must come last: this miss makes a copy and replaces one more entry, which would disturb any
    // check after it.
    EXPECT_NE(RyBlendShapeApply(&s.mesh, w[2].get()), copy[2]);
}

TEST_F(BlendShapeTest, RecordsAddTheirWeightedDeltasByKind)
{
    struct Expect {
        uint32_t vertex;
        float xyz[3];
    };
    // Dense records: only those with a weight above 0 and an index inside the set count.
    {
        SourceMesh s(40); // 32 at a time, then the 8 left
        // Its weight is 0, so a record applied by mistake would show up in the large deltas. The
        // record for index 1 has weight -1 and must be skipped too, not subtracted.
        s.Dense(0, [](uint32_t, int) { return 100.0f; });
        s.Dense(1, [](uint32_t, int) { return 200.0f; });
        // Two records share weight index 2 and their deltas add up. With weight 2, vertex 3 goes
        // from (3, 6, 9) to (3 + 6, 6 + 1, 9 + 1 + 2) = (9, 7, 12).
        s.Dense(2, [](uint32_t v, int c) { return c == 0 ? float(v) : 0.5f; });
        s.Dense(2, [](uint32_t, int c) { return c == 2 ? 1.0f : 0.0f; });
        s.Dense(3, [](uint32_t, int) { return 400.0f; }); // the index equals the count
        const Weights w({0.0f, -1.0f, 2.0f});
        const RyRenderMesh* c = RyBlendShapeApply(&s.mesh, w.get());
        ASSERT_NE(c, nullptr);
        const RyVertexBuffer* p = Positions(c);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetType(RYMESH_POSITION), RYMESH_TYPE_FLOAT_3);
        EXPECT_EQ(p->flags, 0x84u);
        ASSERT_EQ(p->vertexCount, 40u);
        for (uint32_t v = 0; v < 40; ++v) {
            float got[3];
            ReadFloats(VertexBytes(p, v), got, 3);
            // Exact comparison works because these sums are small whole numbers, which floats hold
            // without rounding.
            EXPECT_EQ(got[0], s.Source(v, 0) + 2.0f * float(v)) << v;
            EXPECT_EQ(got[1], s.Source(v, 1) + 1.0f) << v;
            EXPECT_EQ(got[2], s.Source(v, 2) + 1.0f + 2.0f) << v;
        }
    }
    // All weights 0: the source's positions.
    {
        SourceMesh s(5);
        s.Dense(0, [](uint32_t, int) { return 7.0f; });
        // The only record is skipped, yet a copy still comes back and its position stream must be
        // filled.
        const Weights w({0.0f});
        const RyVertexBuffer* p = Positions(RyBlendShapeApply(&s.mesh, w.get()));
        for (uint32_t v = 0; v < 5; ++v) {
            float got[3];
            ReadFloats(VertexBytes(p, v), got, 3);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got[k], s.Source(v, k));
        }
    }
    // A sparse record: pairs {0, 2} and {10, 1} take items 0, 1 and 2.
    {
        SourceMesh s(12);
        // Each pair is a first vertex and a run length, and items are used up in order across the
        // pairs. Vertices 0 and 1 take items 0 and 1, then vertex 10 takes item 2 and ends at (10,
        // 20, 130).
        s.Sparse(0, {1, 0, 0, 0, 10, 0, 0, 0, 100}, {0, 2, 10, 1});
        const Weights w({1.0f});
        const RyVertexBuffer* p = Positions(RyBlendShapeApply(&s.mesh, w.get()));
        const Expect moved[] = {{0, {1, 0, 0}}, {1, {0, 10, 0}}, {10, {0, 0, 100}}};
        // Goes over all twelve vertices, so a delta written outside the two runs is caught as
        // well.
        for (uint32_t v = 0; v < 12; ++v) {
            float delta[3] = {0, 0, 0};
            for (const Expect& e : moved)
                if (e.vertex == v)
                    std::memcpy(delta, e.xyz, sizeof delta);
            float got[3];
            ReadFloats(VertexBytes(p, v), got, 3);
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got[k], s.Source(v, k) + delta[k]) << v << "," << k;
        }
    }
    // Wide records: four components, every vertex exactly once, w starting at 0.
    for (uint32_t n : {3u, 20u}) {
        SourceMesh s(n);
        s.Wide(0, [](uint32_t v, int c) { return c == 3 ? 0.25f : float(v + c); });
        s.Wide(1, [](uint32_t, int c) { return c == 3 ? 1.0f : 0.0f; });
        // The source has three floats per position, so w comes from the records alone: 2 * 0.25 +
        // 0.5 * 1 = 1. Starting w at 1 would give 2 instead.
        const Weights w({2.0f, 0.5f});
        const RyVertexBuffer* p = Positions(RyBlendShapeApply(&s.mesh, w.get()));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->GetType(RYMESH_POSITION), RYMESH_TYPE_FLOAT_4);
        EXPECT_EQ(p->stride, 16u);
        for (uint32_t v = 0; v < n; ++v) {
            float got[4];
            ReadFloats(VertexBytes(p, v), got, 4);
            // The second record has zero x, y and z, so only the first one moves these components.
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(got[k], s.Source(v, k) + 2.0f * float(v + uint32_t(k))) << n << ":" << v;
            EXPECT_EQ(got[3], 0.5f + 0.5f) << n << ":" << v;
        }
    }
}

TEST_F(BlendShapeTest, UnblendedCopiesAreNewEachTime)
{
    SourceMesh s(3);
    s.Dense(0, [](uint32_t, int) { return 1.0f; });
    RyRenderMesh* a = RyBlendShapeCopyBase(&s.mesh);
    RyRenderMesh* b = RyBlendShapeCopyBase(&s.mesh);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    const RyVertexBuffer* p = Positions(a);
    EXPECT_EQ(p->flags, uint32_t(RYVB_FRAME_POOL));
    float got[3];
    ReadFloats(VertexBytes(p, 2), got, 3);
    EXPECT_EQ(got[0], 2.0f);
    EXPECT_EQ(got[2], 6.0f);
    // Such copies bypass the cache, which is why two calls for the same mesh give two pointers.
    for (const RyBlendShapeCacheEntry& e : ryBlendShapeCache.entries)
        EXPECT_EQ(e.source, nullptr);
}

TEST_F(BlendShapeTest, NarrowBlendOfFourFloatPositionsIsFatal)
{
    // In this style the child process runs the test from its start again instead of going on from
    // a fork, so the mesh is built inside the death statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            SourceMesh s(2, RYMESH_TYPE_FLOAT_4);
            s.Dense(0, [](uint32_t, int) { return 1.0f; });
            const Weights w({1.0f});
            RyBlendShapeApply(&s.mesh, w.get());
        },
        "ry2api/rymesh/rymeshfunc_blendshape:[0-9]+: failed assertion "
        "`vbs->GetDesc\\(\\)->GetType\\(RYMESH_POSITION\\) == RYMESH_TYPE_FLOAT_3'");
}

// ---------------------------------------------------------------------------
// Skinned draws

class SkinnedDrawTest : public rymeshtest::FrameFixture {
protected:
    static void Matrix(float* m, float base)
    {
        // Sixteen different values per matrix, so a missing transpose or a swapped element can't
        // pass unnoticed.
        for (int i = 0; i < 16; ++i)
            m[i] = base + float(i);
    }
    static void ExpectTransposed(const float* got, const float* m, const char* what)
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(got[c * 4 + r], m[r * 4 + c]) << what << " " << r << "," << c;
    }
};

TEST_F(SkinnedDrawTest, JointBlockAndMatrixPairFollowThePalette)
{
    SourceMesh s(3);
    // The order is shuffled on purpose of the check: block matrix 0 must be joint 4, whose first
    // element is 500, and matrix 1 must be joint 0, starting at 100.
    static const uint8_t palette[6] = {4, 0, 3, 1, 2, 255};
    s.mesh.jointPalette.data = const_cast<uint8_t*>(palette);
    s.mesh.jointPalette.count = 6;
    float joints[5][16], previousJoints[5][16], world[16], previous[16];
    for (int j = 0; j < 5; ++j) {
        Matrix(joints[j], 100.0f * float(j + 1));
        // The negative bases keep the previous pose apart from the current one, so mixing the two
        // halves of the block would fail.
        Matrix(previousJoints[j], -100.0f * float(j + 1));
    }
    Matrix(world, 1000.0f);
    Matrix(previous, 2000.0f);
    const RyDListCmd item{179, 3, 0, 0, RyDListOperand(&s.mesh)};
    RYDLIST list;
    // joints[0] stands for the whole array: the matrices lie one after another, 16 floats each.
    // The null is the weight set, which this mesh without records doesn't need.
    RyDListAddSkinnedMesh(&item, &list, world, joints[0], nullptr, previous, previousJoints[0]);
    const std::vector<RyDListCmd> cmds = Commands(list);
    ASSERT_EQ(Opcodes(list), (std::vector<uint8_t>{140, 180, 179}));
    for (const RyDListCmd& c : cmds)
        EXPECT_EQ(c.kind, 3);
    EXPECT_EQ(RyDListOperandPtr<RyRenderMesh>(cmds[2].operand), &s.mesh);

    const auto* block = RyDListOperandPtr<const RySkinPalette>(cmds[1].operand);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 128, 0u);
    // The low 16 bits count the matrices in the block, current and previous together, and the high
    // 16 bits count the previous ones.
    EXPECT_EQ(block->counts, 10u + 5u * 65536u);
    for (int i = 0; i < 5; ++i) {
        ExpectTransposed(block->matrices + 16 * i, joints[palette[i]], "joint");
        ExpectTransposed(block->matrices + 16 * (5 + i), previousJoints[palette[i]], "previous joint");
    }

    const auto* pair = RyDListOperandPtr<const float>(cmds[0].operand);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pair) % 16, 0u);
    // The opacity takes the place of the world matrix's last element, which would be 1015 here.
    // That is why the loops below stop at 15.
    EXPECT_EQ(pair[15], 1.0f); // the draw-opacity slot
    EXPECT_EQ(pair[31], -1.0f); // neither motion-blur switch is on
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(pair[i], world[(i % 4) * 4 + i / 4]);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(pair[16 + i], previous[(i % 4) * 4 + i / 4]);
}

TEST_F(SkinnedDrawTest, PaletteEndsAndMotionBlurSwitches)
{
    SourceMesh s(3);
    float joints[2][16], world[16];
    Matrix(joints[0], 1.0f);
    Matrix(joints[1], 50.0f);
    Matrix(world, 7.0f);
    const RyDListCmd item{179, 3, 0, 0, RyDListOperand(&s.mesh)};
    struct Case {
        std::vector<uint8_t> palette;
        uint8_t blurA, blurB;
        uint32_t header;
        float last;
    };
    // There are no previous joints in these cases, so the high half of the header is 0 and its
    // value is just the joint count. Either switch alone is enough to replace the -1 with the
    // matrix's own last element, 7 + 15 = 22.
    const Case cases[] = {
        {{255, 0, 1}, 0, 0, 0u, -1.0f},            // an empty block, still the pair and the draw
        {{1, 0}, 1, 0, 2u, world[15]},             // a palette without its 255 ends at its end
        {{}, 0, 1, 0u, world[15]},                 // no palette at all
        {{0, 255, 1}, 1, 1, 1u, world[15]},
    };
    for (const Case& c : cases) {
        s.mesh.jointPalette.data = const_cast<uint8_t*>(c.palette.data());
        s.mesh.jointPalette.count = uint32_t(c.palette.size());
        RyRenderSetOptionByte(c.blurA);
        RyRenderSetOptionByte0(c.blurB);
        RYDLIST list;
        RyDListAddSkinnedMesh(&item, &list, world, joints[0], nullptr, nullptr, nullptr);
        const std::vector<RyDListCmd> cmds = Commands(list);
        ASSERT_EQ(Opcodes(list), (std::vector<uint8_t>{140, 180, 179}));
        const auto* block = RyDListOperandPtr<const RySkinPalette>(cmds[1].operand);
        EXPECT_EQ(block->counts, c.header);
        // The count guards the palette read, since one case has an empty palette and another
        // starts with 255.
        if (c.header & 0xFFFF)
            ExpectTransposed(block->matrices, joints[c.palette[0]], "first joint");
        const auto* pair = RyDListOperandPtr<const float>(cmds[0].operand);
        EXPECT_EQ(pair[31], c.last);      // without a previous world the world again
        EXPECT_EQ(pair[16 + 4], world[1]);
    }
    // The palettes belong to cases, which is destroyed before s, so the mesh must not keep
    // pointing at them.
    s.mesh.jointPalette = {};
}

TEST_F(SkinnedDrawTest, BlendShapedMeshesDrawTheirCopies)
{
    SourceMesh s(3);
    s.Dense(0, [](uint32_t, int) { return 1.0f; });
    float joints[2][16] = {};
    const Weights w({1.0f});
    const RyDListCmd item{179, 3, 0, 0, RyDListOperand(&s.mesh)};
    RYDLIST list;
    // Equal weights in one frame share a copy, while a null weight set still draws a copy, new for
    // each call.
    RyDListAddSkinnedMesh(&item, &list, RyMtxIdentity, joints[0], w.raw(), nullptr, nullptr);
    RyDListAddSkinnedMesh(&item, &list, RyMtxIdentity, joints[0], w.raw(), nullptr, nullptr);
    RyDListAddSkinnedMesh(&item, &list, RyMtxIdentity, joints[0], nullptr, nullptr, nullptr);
    RyDListAddSkinnedMesh(&item, &list, RyMtxIdentity, joints[0], nullptr, nullptr, nullptr);
    const std::vector<RyDListCmd> cmds = Commands(list);
    // Four draws of three commands each; the mesh draws are at 2, 5, 8 and 11.
    ASSERT_EQ(cmds.size(), 12u);
    auto* first = RyDListOperandPtr<RyRenderMesh>(cmds[2].operand);
    EXPECT_NE(first, &s.mesh);
    EXPECT_EQ(RyDListOperandPtr<RyRenderMesh>(cmds[5].operand), first);
    auto* plain1 = RyDListOperandPtr<RyRenderMesh>(cmds[8].operand);
    auto* plain2 = RyDListOperandPtr<RyRenderMesh>(cmds[11].operand);
    EXPECT_NE(plain1, first);
    EXPECT_NE(plain1, plain2);
    EXPECT_NE(plain1, &s.mesh);
    // The copy carries the source's palette: joints 1 and 0.
    const auto* block = RyDListOperandPtr<const RySkinPalette>(cmds[1].operand);
    EXPECT_EQ(block->counts, 2u);
    float got[3];
    ReadFloats(VertexBytes(Positions(first), 2), got, 3);
    // Vertex 2 has x = 2; the blended copy adds 1 * 1 and the plain one leaves it.
    EXPECT_EQ(got[0], 3.0f);
    ReadFloats(VertexBytes(Positions(plain1), 2), got, 3);
    EXPECT_EQ(got[0], 2.0f);
}

} // namespace
