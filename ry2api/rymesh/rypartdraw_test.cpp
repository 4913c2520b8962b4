/*
 * Builds small chains of particle blocks by hand, draws them as one batch and reads the result
 * back from the material's display list and the frame vertex pool. The fixture swaps in a known
 * camera, render state, material and key table before a test and puts the engine globals back
 * afterwards, because the draw works on shared state. Key corners and colours are chosen so that a
 * vertex value tells which key position, sheet cell or trail point it came from. Plain quads come
 * first, then the trail ribbons, whose fixture builds on the quad one and whose segment writer is
 * also called directly with its own buffer.
 */
#include "ry2api/rymesh/rypartdraw.h"

#include "ry2api/rymesh/RyMeshFrameSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rytimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace {

using rymeshtest::Commands;
using rymeshtest::ReadFloats;
using rymeshtest::VertexBytes;

// Stands in for several inputs at once: the camera's world and view matrices, the facing matrix
// and the emitter. With it, key offsets reach the vertices unrotated.
const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

class ParticleTest : public rymeshtest::FrameFixture {
protected:
    // The base fixture has to be set up first, and the globals must be saved before the lines
    // below overwrite them, or TearDown would restore test values.
    void SetUp() override
    {
        FrameFixture::SetUp();
        savedLevel_ = ryShaderLevel;
        savedCamera_ = ryFrameState.currentCamera;
        savedState_ = ryRenderState;
        ryShaderLevel = 6;
        RYCAMERA& c = ryFrameState.currentCamera;
        c = RYCAMERA{};
        std::memcpy(c.world, kIdentity, sizeof kIdentity); // at the origin, looking along +Z
        std::memcpy(c.view, kIdentity, sizeof kIdentity);
        // Only the pointer is kept, so the matrix has to outlive the draws; this one is a constant
        // at namespace scope.
        RyPartSetFacingMatrix(kIdentity);
        mtl_ = std::make_unique<RYMTL>();
        record_ = RYDLISTMTL{};
        // The draw appends to this record's list, and the tests read that same list back.
        mtl_->dlistRecord = &record_;
        // Bits 24 to 26 hold the material's mode; 6 is the particle mode, so the draw has nothing
        // to correct here.
        mtl_->stateA = 6u << 24;
        def_ = RyPartRenderDef{};
        def_.uv[1] = def_.uv[3] = 1.0f;
        // Only corner A's x changes from key to key, as -1 - k, so A's x in a vertex gives the key
        // position directly: halfway between keys 0 and 1 it is -1.5.
        for (int k = 0; k < RY_PART_KEYS; ++k) {
            RyPartKey& key = def_.keys[k];
            const float a[4] = {-1.0f - float(k), -1, 0, 0}, c4[4] = {1, -1, 0, 0}, b[4] = {1, 1, 0, 0};
            std::memcpy(key.a, a, sizeof a);
            std::memcpy(key.c, c4, sizeof c4);
            std::memcpy(key.b, b, sizeof b);
            key.colour[0] = key.colour[1] = key.colour[2] = key.colour[3] = 1.0f;
        }
    }
    void TearDown() override
    {
        // The override is engine-wide and would otherwise carry over into the next test that draws
        // particles.
        RyPartSetFacingMatrix(nullptr);
        ryShaderLevel = savedLevel_;
        ryFrameState.currentCamera = savedCamera_;
        ryRenderState = savedState_;
        FrameFixture::TearDown();
    }

    // A block whose particles are all long dead but the ones the test adds.
    RyPartBlock* Block(uint8_t tag, RyPartBlock* next = nullptr)
    {
        // A deque keeps references to its elements valid when it grows at the end, so the next
        // pointers of earlier blocks still hold after further calls.
        RyPartBlock& b = blocks_.emplace_back();
        b.tag = tag;
        b.next = next;
        // Born at -1000 with one key per unit of time, such a particle is past key 63 at the clock
        // times used here: at time 1 it stands at key 1001.
        for (RyPart& p : b.particles)
            p = RyPart{{0, 0, 10}, -1000.0f, {0, 0, 0}, 1.0f};
        return &b;
    }
    // Sits still on the z axis, so a corner's x and y are just its key offset and z is the depth
    // in front of a camera at the origin.
    static RyPart Live(float z, float birth = 0.0f, float rate = 1.0f) { return RyPart{{0, 0, z}, birth, {0, 0, 0}, rate}; }

    // A view of one drawn batch. The pointers lead into one-frame storage, so a batch has to be
    // read before that storage is reused.
    struct Batch {
        std::vector<RyDListCmd> commands;
        const float* pair = nullptr;
        const RyVertexBuffer* vb = nullptr;
        // An empty display list leaves vb null and counts as no vertices, so tests can compare
        // counts without checking for a batch first. At has no such check and needs a drawn batch.
        uint32_t Vertices() const { return vb ? vb->vertexCount : 0; }
        const uint8_t* At(uint32_t v) const { return VertexBytes(vb, v); }
        void Pos(uint32_t v, float out[3]) const { ReadFloats(At(v), out, 3); }
        // The packed colour follows the three position floats, at byte 12; the copy avoids reading
        // the bytes through a pointer of another type.
        uint32_t Colour(uint32_t v) const
        {
            uint32_t c;
            std::memcpy(&c, At(v) + 12, 4);
            return c;
        }
        void Tex(uint32_t v, float out[3]) const { ReadFloats(At(v) + 16, out, 3); }
    };
    // Draws with position mode 0 and returns what was appended. The list is reset first, so the
    // commands found belong to this call alone.
    Batch Draw(const RyPartBlock* first, float time, float nearDistance = 1.0f)
    {
        record_.dyn_list.Reset();
        RyPartDraw(first, &def_, mtl_.get(), time, kIdentity, 0, 0.0f, 0.0f, 0, nearDistance);
        Batch b;
        b.commands = Commands(record_.dyn_list);
        // A drawn batch is exactly two commands, the matrix pair and then the mesh. With any other
        // number the pointers stay null.
        if (b.commands.size() == 2) {
            b.pair = RyDListOperandPtr<const float>(b.commands[0].operand);
            const auto* mesh = RyDListOperandPtr<const RyRenderMesh>(b.commands[1].operand);
            b.vb = mesh->buffers[0].buffer;
        }
        return b;
    }

    int32_t savedLevel_ = 0;
    RYCAMERA savedCamera_;
    RyRenderState savedState_;
    std::unique_ptr<RYMTL> mtl_;
    RYDLISTMTL record_{};
    RyPartRenderDef def_{};
    std::deque<RyPartBlock> blocks_;
};

TEST_F(ParticleTest, KeysAreInterpolatedOverTheLifeAndTheLifeEndsAtKey63)
{
    struct Case {
        float time;
        bool drawn;
        float ax; // corner A's x: key offset -1 - t
    };
    // The key position is age times rate, and 63 already ends the life: 62.9 gives -1 - 62.9 =
    // -63.9, 63.0 draws nothing. A time before the birth counts by its size, so -0.5 matches 0.5.
    const Case cases[] = {{0.5f, true, -1.5f}, {62.9f, true, -63.9f}, {63.0f, false, 0}, {-0.5f, true, -1.5f}};
    for (const Case& c : cases) {
        RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
        // A slot in the middle shows that the block is searched past its dead particles.
        b->particles[7] = Live(10);
        const Batch batch = Draw(b, c.time);
        if (!c.drawn) {
            EXPECT_TRUE(batch.commands.empty()) << c.time;
            continue;
        }
        ASSERT_EQ(batch.Vertices(), 6u) << c.time;
        EXPECT_EQ(batch.commands[0].opcode, 178);
        EXPECT_EQ(batch.commands[1].opcode, 179);
        EXPECT_EQ(def_.lastDrawTime, c.time);
        // Vertex order C, A, B, A, D, B; D = A + B - C.
        float C[3], A[3], B[3], A2[3], D[3], B2[3];
        batch.Pos(0, C), batch.Pos(1, A), batch.Pos(2, B), batch.Pos(3, A2), batch.Pos(4, D), batch.Pos(5, B2);
        EXPECT_NEAR(A[0], c.ax, 1e-4f) << c.time;
        EXPECT_EQ(A[2], 10.0f);
        EXPECT_EQ(C[0], 1.0f);
        EXPECT_EQ(C[1], -1.0f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(A2[k], A[k]);
            EXPECT_EQ(B2[k], B[k]);
            EXPECT_FLOAT_EQ(D[k], A[k] + B[k] - C[k]);
        }
        // The third texture value is |C - B|^2 on every vertex.
        float t0[3], t5[3];
        // C is (1, -1) and B is (1, 1), so the squared distance is 2 * 2 = 4. Vertices 0 and 5
        // cover one from each triangle.
        batch.Tex(0, t0);
        batch.Tex(5, t5);
        EXPECT_EQ(t0[2], 4.0f);
        EXPECT_EQ(t5[2], 4.0f);
    }
}

// A slot handed to an emitter but not yet written, or in a returned block,
// keeps its last particle's position, motion and rate under a marker time far
// past the clock: it is not drawn, wherever its motion would put it.
TEST_F(ParticleTest, SlotsWithMarkerTimesAreNotDrawn)
{
    // At clock 0.5 and rate 256 the smaller marker is about 32767.5 * 256 = 8.4 million keys from
    // birth, far beyond the 63 of a life, although the age is negative.
    for (const float marker : {32768.0f, 1e10f}) {
        RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
        b->particles[3] = Live(10);
        b->particles[4] = RyPart{{0.5f, 0, 10}, marker, {0.001f, 0, 0}, 256.0f};
        const Batch batch = Draw(b, 0.5f);
        // Six vertices mean one quad; a second quad from slot 4 would make twelve.
        ASSERT_EQ(batch.Vertices(), 6u) << marker;
        float A[3];
        batch.Pos(1, A);
        EXPECT_NEAR(A[0], -1.5f, 1e-4f) << "the live particle's quad, " << marker;
    }
}

TEST_F(ParticleTest, ParticlesFadeInPastTheNearDistance)
{
    struct Case {
        float depth;
        int32_t alpha; // -1: not drawn
    };
    // Alpha rises over one unit of depth past the near distance: 2.5 - 2.0 = 0.5, and 0.5 * 255
    // truncates to 127. Exactly at the distance the quad is still written, with alpha 0; nearer
    // than that it is dropped.
    const Case cases[] = {{1.9f, -1}, {2.0f, 0}, {2.5f, 127}, {3.5f, 255}};
    for (const Case& c : cases) {
        RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
        b->particles[0] = Live(c.depth);
        const Batch batch = Draw(b, 1.0f, 2.0f);
        if (c.alpha < 0) {
            EXPECT_EQ(batch.Vertices(), 0u) << c.depth;
            continue;
        }
        ASSERT_EQ(batch.Vertices(), 6u) << c.depth;
        for (uint32_t v = 0; v < 6; ++v)
            EXPECT_EQ(batch.Colour(v), uint32_t(c.alpha) << 24 | 0xFFFFFFu) << c.depth;
    }
    // The camera's plane: from (0, 0, 5) looking along +Z, depth 10 is 5 in front.
    ryFrameState.currentCamera.world[14] = 5.0f;
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    // Depth is measured from the camera, so 7.5 - 5 = 2.5 gives the same alpha of 127 as the third
    // case above.
    b->particles[0] = Live(7.5f);
    EXPECT_EQ(Draw(b, 1.0f, 2.0f).Colour(0) >> 24, 127u);
}

TEST_F(ParticleTest, ColoursArePackedOrLitPerCorner)
{
    // Every key gets the same colour, so interpolation cannot change it. Two components lie
    // outside 0 to 1 to exercise the clamping.
    for (RyPartKey& k : def_.keys) {
        const float c[4] = {1.7f, -0.3f, 0.5f, 1.0f};
        std::memcpy(k.colour, c, sizeof c);
    }
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    b->particles[0] = Live(10);
    // 1.7 clamps to FF, -0.3 to 00, 0.5 truncates from 127.5 to 7F, and alpha 1.0 gives FF on top.
    EXPECT_EQ(Draw(b, 1.0f).Colour(0), 0xFFFF007Fu);

    // Lit, with no light colour and half ambient: half the key colour on every corner.
    def_.flags = 1;
    ryRenderState.ambient[0] = ryRenderState.ambient[1] = ryRenderState.ambient[2] = 0.5f;
    std::memset(ryRenderState.lightColours, 0, sizeof ryRenderState.lightColours);
    // Lighting scales the colour before it is clamped: 1.7 * 0.5 * 255 = 216.75 gives D8, where
    // clamping first would have given 7F. Blue is 0.25 * 255 = 63.75, or 3F, and alpha is not lit.
    const Batch lit = Draw(b, 1.0f);
    for (uint32_t v = 0; v < 6; ++v)
        EXPECT_EQ(lit.Colour(v), 0xFFD8003Fu) << v;
    EXPECT_EQ(mtl_->particleFlags, 1u);
}

TEST_F(ParticleTest, SpriteSheetCellsFollowTheKeyPosition)
{
    ry::test::EnsureMainThread();
    RyTimerInit();
    RyTexInit(8);
    // The sheet is used only when the material's texture id names an existing texture, so a real
    // one is created here.
    RyTexture* texture = RyTexCreate(7, 256, 64, 0, 1, false, false, 0, nullptr, nullptr);
    ASSERT_NE(texture, nullptr);
    ASSERT_GT(texture->id, 0);
    struct Case {
        float frames;
        float du;
        int32_t textureId;
        float time;
        float rect[4]; // r0, r1, r2, r3 of the quad
    };
    const int32_t id = texture->id;
    // With 16 frames a cell lasts floor(63 / 16) + 1 = 4 keys, so key 37 is in cell 37 / 4 = 9, at
    // four cells a row. With 4 frames it lasts 16 keys, so the change falls between 15.5 and 16.5.
    // The last three cases fall back to the rectangle as given.
    const Case cases[] = {
        {16, 0.25f, id, 0.5f, {0, 0.25f, 0, 0.25f}},
        {16, 0.25f, id, 37.5f, {0.25f, 0.5f, 0.5f, 0.75f}},  // cell 9: row 2, column 1
        {16, 0.25f, id, 62.5f, {0.75f, 1.0f, 0.75f, 1.0f}},  // cell 15
        {4, 0.25f, id, 15.5f, {0, 0.25f, 0, 0.25f}},         // a new cell every 16 keys
        {4, 0.25f, id, 16.5f, {0.25f, 0.5f, 0, 0.25f}},
        {1, 0.25f, id, 37.5f, {0, 0.25f, 0, 0.25f}},         // one frame: the plain rectangle
        {16, 0.25f, id + 3, 37.5f, {0, 0.25f, 0, 0.25f}},    // no such texture
        {16, 2.0f, id, 37.5f, {0, 2.0f, 0, 0.25f}},          // a cell wider than the texture
    };
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    b->particles[0] = Live(10);
    for (const Case& c : cases) {
        def_.frameCount = c.frames;
        def_.uv[0] = 0, def_.uv[1] = c.du, def_.uv[2] = 0, def_.uv[3] = 0.25f;
        mtl_->textureId = c.textureId;
        const Batch batch = Draw(b, c.time);
        ASSERT_EQ(batch.Vertices(), 6u);
        // C and D are opposite corners, so between them they carry all four values of the
        // rectangle.
        float tc[3], td[3];
        batch.Tex(0, tc); // C: (r1, r2)
        batch.Tex(4, td); // D: (r0, r3)
        EXPECT_FLOAT_EQ(td[0], c.rect[0]) << c.frames << " " << c.time;
        EXPECT_FLOAT_EQ(tc[0], c.rect[1]) << c.frames << " " << c.time;
        EXPECT_FLOAT_EQ(tc[1], c.rect[2]) << c.frames << " " << c.time;
        EXPECT_FLOAT_EQ(td[1], c.rect[3]) << c.frames << " " << c.time;
    }
    RyTexDestroy(texture);
}

TEST_F(ParticleTest, TheBlockChainIsWalkedByItsTags)
{
    // One live particle per block makes the vertex count six times the number of blocks drawn.
    auto live = [](RyPartBlock* b) {
        b->particles[3] = Live(10);
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> tags;
        bool lastLinked; // the last block's next points at a further block
        uint32_t vertices;
    };
    // R ends the walk even when next is set, and an unknown tag ends it without drawing its own
    // block. A block tagged N is drawn only if it has a next one, so N with a null next gives
    // nothing.
    const Case cases[] = {
        {"N N R", {'N', 'N', 'R'}, false, 18}, {"X", {'X'}, false, 0},    {"N without next", {'N'}, false, 0},
        {"N X", {'N', 'X'}, false, 6},         {"R N", {'R'}, true, 6},
    };
    for (const Case& c : cases) {
        RyPartBlock* next = c.lastLinked ? live(Block('R')) : nullptr;
        // Blocks are made from the last to the first, since each needs the address of its
        // successor.
        for (size_t i = c.tags.size(); i-- > 0;)
            next = live(Block(c.tags[i], next));
        EXPECT_EQ(Draw(next, 1.0f).Vertices(), c.vertices) << c.name;
    }
    // At most 257 blocks make one batch.
    RyPartBlock* chain = live(Block('R'));
    // 299 blocks in front of the last one make 300, so the limit cuts off 43 of them.
    for (int i = 0; i < 299; ++i)
        chain = live(Block('N', chain));
    const Batch batch = Draw(chain, 1.0f);
    EXPECT_EQ(batch.Vertices(), 257u * 6u);
    // The buffer's size has to agree with the vertices kept: 1542 * 28 = 43176 bytes.
    EXPECT_EQ(batch.vb->block.byteSize, 257u * 6u * RY_PART_VERTEX_BYTES);
}

TEST_F(ParticleTest, MaterialClassAndShaderLevelDecideWhatIsDrawn)
{
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    // The velocity matters only for the trail part further down, where the ribbon needs a path to
    // follow.
    b->particles[0] = RyPart{{0, 0, 10}, 0.0f, {1, 0, 0}, 1.0f};
    EXPECT_TRUE(record_.dyn_list.IsEmpty());
    // No material: nothing.
    record_.dyn_list.Reset();
    // There is no display list to look at in this case; the call only has to return.
    RyPartDraw(b, &def_, nullptr, 1.0f, kIdentity, 0, 0, 0, 0, 1.0f);

    // Shader levels clear the option bits they cannot draw, for good.
    struct Level {
        int32_t level;
        uint32_t flags;
    };
    // Level 3 keeps bits 0 and 3, level 2 keeps the lit bit alone. The material receives the flags
    // after this reduction.
    for (const Level& l : {Level{6, 0xFu}, Level{3, 0x9u}, Level{2, 0x1u}}) {
        ryShaderLevel = l.level;
        // The draw writes the reduced flags back into the definition, so they are set again for
        // each level.
        def_.flags = 0xF;
        Draw(b, 1.0f);
        EXPECT_EQ(def_.flags, l.flags) << l.level;
        EXPECT_EQ(mtl_->particleFlags, l.flags) << l.level;
    }

    // Class 151: the whole texture, never lit, and nothing below level 2.
    mtl_->kind = RY_PART_CLASS_PLAIN;
    // A left edge of 0.5 would show up in the vertices if the definition's rectangle were used;
    // the 0 read from corner D below shows that it is not.
    def_.uv[0] = 0.5f;
    ryShaderLevel = 1;
    EXPECT_TRUE(Draw(b, 1.0f).commands.empty());
    ryShaderLevel = 2;
    // The lit flag is set and the ambient light is zero, so an unchanged white shows that this
    // class ignores the flag.
    def_.flags = 1;
    ryRenderState.ambient[0] = ryRenderState.ambient[1] = ryRenderState.ambient[2] = 0.0f;
    const Batch plain = Draw(b, 1.0f);
    ASSERT_EQ(plain.Vertices(), 6u);
    float t[3];
    plain.Tex(4, t);
    EXPECT_EQ(t[0], 0.0f);
    EXPECT_EQ(t[1], 1.0f);
    EXPECT_EQ(plain.Colour(0), 0xFFFFFFFFu); // unlit
    EXPECT_EQ(plain.vb->stride, RY_PART_VERTEX_BYTES);

    // Class 176: the 40-byte layout with the next point, written by the trail writer.
    mtl_->kind = RY_PART_CLASS_TRAIL;
    def_.trailLength = 1.0f;
    def_.trailStep = 0.25f;
    // A length of 1.0 in steps of 0.25 gives 4 segments of 6 vertices, and the age of 1.5 covers
    // the whole length.
    const Batch trail = Draw(b, 1.5f);
    ASSERT_NE(trail.vb, nullptr);
    EXPECT_EQ(trail.vb->stride, RY_PART_TRAIL_VERTEX_BYTES);
    EXPECT_EQ(trail.vb->GetType(RYMESH_UV1), RYMESH_TYPE_FLOAT_3);
    EXPECT_EQ(RyVertexDescOffset(trail.vb->elements, RYMESH_UV1), 28u);
    EXPECT_EQ(trail.Vertices(), 24u);

    // The identity pair; the second matrix's last value marks motion blur off.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(trail.pair[i], kIdentity[i]);
    EXPECT_EQ(trail.pair[15], 1.0f);
    EXPECT_EQ(trail.pair[31], -1.0f);

    // A material whose mode field is not the particle mode is given it.
    mtl_->kind = 0;
    // Clears the mode bits the fixture had set, so the 6 read back must come from the draw.
    mtl_->stateA = 0;
    Draw(b, 1.0f);
    EXPECT_EQ((mtl_->stateA >> 24) & 7u, 6u);
}

TEST_F(ParticleTest, WithoutAnOverrideTheCameraAxesFaceTheQuads)
{
    RyPartSetFacingMatrix(nullptr);
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    b->particles[0] = Live(10);
    // Rows (-V00, -V10, -V20), (V01, V11, V21), (-V02, -V12, -V22) of the identity view.
    float A[3];
    // At time 0 corner A is (-1, -1, 0). The first row (-1, 0, 0) turns its x into +1 and the
    // second keeps its y, unlike the identity override, which would leave x at -1.
    Draw(b, 0.0f).Pos(1, A);
    EXPECT_EQ(A[0], 1.0f);
    EXPECT_EQ(A[1], -1.0f);
    EXPECT_EQ(A[2], 10.0f);
}

TEST_F(ParticleTest, WrappingParticlesStayInTheBoxAroundTheCamera)
{
    // Camera at (100, 0, 0) with its own axes: the box spans the eight points
    // (+-0.2, +-0.2, -0.05) and (+-0.5, +-0.5, 0.8) times the extent.
    ryFrameState.currentCamera.world[12] = 100.0f;
    const float extent[3] = {10, 20, 30};
    // The box is computed from the camera at the time of this call, so the camera has to be moved
    // first.
    RyPartSetWrapBox(extent);
    // Origin is the centre of the spanned range less half the extent. In x the range is 95 to 105,
    // giving 100 - 5 = 95. In z it runs from -1.5 to 24, with centre 11.25, giving 11.25 - 15 =
    // -3.75.
    const float origin[3] = {95, -10, -3.75f};
    for (int j = 0; j < 3; ++j) {
        EXPECT_FLOAT_EQ(ryPartDrawState.wrapOrigin[j], origin[j]) << j;
        EXPECT_EQ(ryPartDrawState.wrapSize[j], extent[j]) << j;
    }
    // Position mode 6 folds a particle far away into the box; mode 0 leaves it.
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    // x is 171, or 76 past the box's origin at 95; folded by the extent of 10 that leaves 6, so
    // mode 6 puts it at 101.
    b->particles[0] = RyPart{{100 + 10 * 7 + 1, 0, 10}, 0.0f, {0, 0, 0}, 1.0f};
    struct Case {
        int32_t mode;
        float x;
    };
    for (const Case& c : {Case{6, 101.0f}, Case{0, 171.0f}}) {
        record_.dyn_list.Reset();
        // Called directly because the fixture's Draw fixes the position mode at 0.
        RyPartDraw(b, &def_, mtl_.get(), 1.0f, kIdentity, c.mode, 0, 0, 0, 1.0f);
        const std::vector<RyDListCmd> cmds = Commands(record_.dyn_list);
        ASSERT_EQ(cmds.size(), 2u) << c.mode;
        const RyVertexBuffer* vb = RyDListOperandPtr<const RyRenderMesh>(cmds[1].operand)->buffers[0].buffer;
        float C[3];
        ReadFloats(VertexBytes(vb, 0), C, 3); // corner C: offset (1, -1, 0)
        EXPECT_NEAR(C[0], c.x + 1.0f, 1e-3f) << c.mode;
    }
}

// ---------------------------------------------------------------------------
// Trails

class TrailTest : public ParticleTest {
protected:
    // The base SetUp has to run first: it creates the material and refills the definition that are
    // adjusted here.
    void SetUp() override
    {
        ParticleTest::SetUp();
        mtl_->kind = RY_PART_CLASS_TRAIL;
        def_.trailLength = 1.0f;
        def_.trailStep = 0.25f;
        for (RyPartKey& k : def_.keys)
            k.a[0] = -1.0f; // A (-1, -1) and B (1, 1): centre at the particle, half width sqrt 2
    }
    // The trail layout appends the following point's position at byte 28, after the 28 bytes of
    // position, colour and texture values.
    static void Next(const Batch& b, uint32_t v, float out[3]) { ReadFloats(b.At(v) + 28, out, 3); }
};

TEST_F(TrailTest, SegmentsFollowTheAgeAndTheTrailLength)
{
    struct Case {
        float age, rate;
        uint32_t segments;
    };
    // The segment count is the smaller of age and trail length, divided by the step and rounded
    // down: 0.6 / 0.25 gives 2, 0.2 / 0.25 gives 0. At rate 42 an age of 1.5 is key 63, so the
    // particle is dead and has no trail.
    const Case cases[] = {{1.5f, 1, 4}, {1.0f, 1, 4}, {0.6f, 1, 2}, {0.2f, 1, 0}, {1.5f, 42, 0}};
    for (const Case& c : cases) {
        RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
        b->particles[0] = RyPart{{0, 0, 10}, 0.0f, {1, 0, 0}, c.rate};
        EXPECT_EQ(Draw(b, c.age).Vertices(), 6 * c.segments) << c.age << " at rate " << c.rate;
    }
    // A longer trail than the working storage keeps 499 segments.
    def_.trailLength = 1000.0f;
    def_.trailStep = 1.0f;
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    // The rate of 0.01 keeps the particle alive at age 600, at key 6. Its 600 possible steps
    // exceed the 500 entries, and 500 points join into 499 segments.
    b->particles[0] = RyPart{{0, 0, 10}, 0.0f, {0, 0, 0}, 0.01f};
    EXPECT_EQ(Draw(b, 600.0f).Vertices(), 6u * 499u);
}

TEST_F(TrailTest, TheRibbonRunsBackAlongTheParticlesPath)
{
    RyPartBlock* b = Block(RY_PART_BLOCK_LAST);
    b->particles[0] = RyPart{{0, 0, 10}, 0.0f, {1, 0, 0}, 1.0f};
    const Batch t = Draw(b, 1.5f);
    ASSERT_EQ(t.Vertices(), 24u);
    const float W = std::sqrt(2.0f);
    // The third texture value is the half width with a sign for the side of the ribbon; the sign
    // goes with the v value, negative at v = 0 and positive at v = 1.
    const float third[6] = {-W, W, -W, W, W, -W};
    const bool older[6] = {false, false, true, false, true, true}; // the vertex sits on point i + 1
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t k = 0; k < 6; ++k) {
            // Neighbouring segments share a point, so point i + 1 of one segment is point i of the
            // next, and the expected values depend on the point alone.
            const uint32_t v = 6 * i + k;
            const uint32_t point = i + (older[k] ? 1 : 0);
            float p[3], q[3], tex[3];
            t.Pos(v, p);
            Next(t, v, q);
            t.Tex(v, tex);
            // Point j lies where the particle was j steps ago.
            EXPECT_FLOAT_EQ(p[0], 1.5f - 0.25f * float(point)) << v;
            EXPECT_EQ(p[2], 10.0f);
            EXPECT_FLOAT_EQ(q[0], 1.5f - 0.25f * float(point + 1)) << v;
            EXPECT_FLOAT_EQ(tex[0], 0.25f * float(point)) << v; // u from r0 to r1 in 4 steps
            EXPECT_EQ(tex[1], (k == 1 || k == 3 || k == 4) ? 1.0f : 0.0f) << v;
            EXPECT_FLOAT_EQ(tex[2], third[k]) << v;
            EXPECT_EQ(t.Colour(v), 0xFFFFFFFFu) << v;
        }
    // The last point's next point continues the line by one more step.
    float pn[3], qn[3], pm[3];
    // Vertex 18 lies on point 3 and vertex 23 on point 4, the end of the ribbon. Its next point
    // would be x = 0.25, one step of -0.25 beyond 0.5, so the writer needs a position past the
    // last drawn point.
    t.Pos(18, pm);
    t.Pos(23, pn);
    Next(t, 23, qn);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(qn[k] - pn[k], pn[k] - pm[k]);
}

TEST_F(TrailTest, SegmentWriterTable)
{
    // The 40-byte layout is spelled out here because the writer is called without the draw that
    // otherwise prepares the buffer.
    uint16_t desc[16] = {};
    desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
    desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
    desc[RYMESH_UV0] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 16);
    desc[RYMESH_UV1] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 28);
    RyVertexBuffer vb;
    // The buffer starts with no vertices, so its count shows what the writer itself reserves:
    // nothing for zero segments, six for one.
    ASSERT_TRUE(RyVertexBufferCreate(&vb, RYVB_FRAME_POOL | RYVB_NO_RESERVE, 0, desc));
    // One segment reads entries 0 and 1 of each array, so two entries are the least it can be
    // given. Q holds the point after P, which makes Q[0] equal to P[1].
    const float P[2][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}}, Q[2][4] = {{1, 0, 0, 0}, {2, 0, 0, 0}};
    const uint32_t C[2] = {0x11111111u, 0x22222222u};
    // The second entries of V0 and V1 are left at zero on purpose of the check: the expected rows
    // show 0.2 and 0.8 at both ends, so v comes from the segment's first entry while u, colour and
    // width come from the vertex's own point.
    const float U[2][4] = {{0.1f}, {0.9f}}, V0[2][4] = {{0.2f}}, V1[2][4] = {{0.8f}}, W[2][4] = {{3}, {5}};
    EXPECT_EQ(RyPartTrailSegments(&vb, P, Q, C, U, V0, V1, W, 0), 0u);
    EXPECT_EQ(vb.vertexCount, 0u);
    ASSERT_EQ(RyPartTrailSegments(&vb, P, Q, C, U, V0, V1, W, 1), 6u);
    struct Row {
        float x, next;
        uint32_t colour;
        float u, v, third;
    };
    // The third value is W of the vertex's point, negated on the V0 side: -3 and 3 at point 0, -5
    // and 5 at point 1.
    const Row rows[6] = {{0, 1, C[0], 0.1f, 0.2f, -3}, {0, 1, C[0], 0.1f, 0.8f, 3}, {1, 2, C[1], 0.9f, 0.2f, -5},
                         {0, 1, C[0], 0.1f, 0.8f, 3},  {1, 2, C[1], 0.9f, 0.8f, 5}, {1, 2, C[1], 0.9f, 0.2f, -5}};
    for (uint32_t v = 0; v < 6; ++v) {
        const uint8_t* at = VertexBytes(&vb, v);
        float p[3], tex[3], q[3];
        uint32_t colour;
        ReadFloats(at, p, 3);
        std::memcpy(&colour, at + 12, 4);
        ReadFloats(at + 16, tex, 3);
        ReadFloats(at + 28, q, 3);
        EXPECT_EQ(p[0], rows[v].x) << v;
        EXPECT_EQ(q[0], rows[v].next) << v;
        EXPECT_EQ(colour, rows[v].colour) << v;
        EXPECT_EQ(tex[0], rows[v].u) << v;
        EXPECT_EQ(tex[1], rows[v].v) << v;
        EXPECT_EQ(tex[2], rows[v].third) << v;
    }
}

} // namespace
