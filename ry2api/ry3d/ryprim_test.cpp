/*
 * Runs primitive batches from begin through their vertices to end, then checks both results: the
 * vertices in the shared buffer and the commands in the display lists. The fixture rebuilds the
 * global state that the batches share, so tests can read context 0 and count commands from an
 * empty list. Most tests note ryDynamicVertexBuffer.used before a draw and decode from there,
 * because a finished batch moves it on. The mesh of an open batch has to be fetched before a 2-D
 * end, which clears CurrentMesh. The last tests need no batch: they check the conversion and
 * upload of shader constants, the upload through a recording device.
 */
#include "ry2api/ry3d/ryprim.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ry::test;

namespace {

// Exact comparison works here because the fixture's coordinate mode passes positions through
// unchanged.
struct Vec2 {
    float x, y;
    bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
};

// The batch code works on globals, so SetUp gives them known values and TearDown removes the
// pointers into this object before its members are destroyed.
class PrimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stride and offset tables must be filled before a batch is opened or Positions is
        // called.
        RyPrimInitFormats();
        // The arena holds the address of the cursor, not a copy, so arenaCursor_ has to live as
        // long as arena_; the second pointer is the end of the storage.
        arenaCursor_ = arenaBytes_.data();
        arena_ = RyMemArena{&arenaCursor_, arenaBytes_.data() + arenaBytes_.size()};
        ryFrameMeshArena = &arena_;
        ryFramePrimMeshes[0] = ryFramePrimMeshes[1] = nullptr;
        SetShared(1 << 16);
        // List and snapshot are reset together, so that neither commands nor recorded state carry
        // over from the test before.
        ryDListImmediate.Reset();
        RyDListSnapshotReset(&ryDListImmediateSnapshot);
        for (auto& c : g_PrimContext)
            c = RyPrimContext{};
        // Has to come before the push: clearing afterwards would wipe out the mode just set, and
        // without it the push would land on modes left by another test.
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        RyPrim2DModePush(1, 0); // clip-space coordinates: positions are what the routine was given
        material2D_ = RYMTL{};
        // Both defaults point into the fixture. The material is zeroed, and colours drawn with it
        // are halved, which is why a white line is expected as 0x7F per channel.
        ryPrimDefaultMaterial2D = &material2D_;
        ryPrimDefaultMaterial3D = &material2D_;
    }
    void TearDown() override
    {
        ryFrameMeshArena = nullptr;
        // Frees through the global, not a saved pointer, because a batch may have grown the buffer
        // and moved its base.
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial2D = ryPrimDefaultMaterial3D = nullptr;
        ryDListImmediate.Reset();
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
    }
    // Replaces the shared buffer with a zeroed one. A nonzero used makes it look partly filled,
    // which lets a test open a batch close to the end.
    void SetShared(uint32_t capacity, uint32_t used = 0)
    {
        // The base is either null or an allocation of its own, so calling this again within a test
        // neither leaks nor frees twice.
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(capacity, 1));
        ryDynamicVertexBuffer.capacity = capacity;
        ryDynamicVertexBuffer.used = used;
    }
    // Positions of the vertices a batch wrote from the shared buffer.
    static std::vector<Vec2> Positions(uint32_t fromUsed, uint32_t count, uint32_t format)
    {
        // fromUsed is the value of used from before the batch. Vertex i lies at fromUsed + i *
        // stride, and just x and y are copied, so z goes unchecked.
        const PrimVertexFormat& f = g_PrimVertexFormats[format];
        std::vector<Vec2> out;
        for (uint32_t i = 0; i < count; ++i) {
            Vec2 v{};
            std::memcpy(&v, ryDynamicVertexBuffer.base + fromUsed + i * f.stride + f.position, sizeof v);
            out.push_back(v);
        }
        return out;
    }
    static size_t CountOpcode(const RYDLIST& list, uint8_t opcode)
    {
        size_t n = 0;
        // The kind is tested as well as the opcode, so a command of another kind with the same
        // opcode number is not counted.
        for (const RyDListCmd& c : Walk(list.head, 4096))
            n += c.opcode == opcode && c.kind == 3;
        return n;
    }
    // Adds one white vertex at z = 0 to context 0, so it belongs between a begin and an end on
    // that context.
    static void Corner(float x, float y)
    {
        const float p[3] = {x, y, 0.0f};
        RyPrimVertex(0, p, 0xFFFFFFFFu);
    }

    FrameMemory memory_;
    MaterialPool pool_;
    // Must not be resized after SetUp, since the arena's cursor and end point into it.
    std::vector<uint8_t> arenaBytes_ = std::vector<uint8_t>(1 << 18);
    uint8_t* arenaCursor_ = nullptr;
    RyMemArena arena_{};
    RYMTL material2D_{};
};

TEST_F(PrimTest, FormatTableGivesStridesAndOffsets)
{
    // An offset of 0 marks an absent attribute. Format 37, for example, is 12 bytes of position, 4
    // of normal, 4 of colour and 8 of texture coordinates: 28 in all. In format 38 the position
    // takes 16 bytes, which moves everything after it by 4.
    struct Case {
        uint32_t format;
        uint16_t stride, normal, colour, texcoord, texcoord2;
    } cases[] = {
        {1, 12, 0, 0, 0, 0},   {5, 20, 12, 16, 0, 0},  {33, 20, 0, 0, 12, 0},
        {37, 28, 12, 16, 20, 0}, {38, 32, 16, 20, 24, 0}, {61, 32, 12, 16, 24, 0},
        {69, 36, 12, 16, 20, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const PrimVertexFormat& f = g_PrimVertexFormats[c.format];
        EXPECT_EQ(f.stride, c.stride);
        EXPECT_EQ(f.normal, c.normal);
        EXPECT_EQ(f.colour, c.colour);
        EXPECT_EQ(f.texcoord, c.texcoord);
        EXPECT_EQ(f.texcoord2, c.texcoord2);
    }
    // The low byte of an element is the attribute's offset, matching the 12, 16 and 20 of the
    // table above; an entry of 0 means that the attribute is not declared.
    const PrimVertexDecl& d = g_PrimVertexDecls[37];
    EXPECT_EQ(d.elements[0], 3 * 256 + 0);
    EXPECT_EQ(d.elements[1], 8 * 256 + 12);
    EXPECT_EQ(d.elements[2], 9 * 256 + 16);
    EXPECT_EQ(d.elements[5], 2 * 256 + 20);
    EXPECT_EQ(d.elements[3], 0);
    EXPECT_EQ(g_PrimVertexDecls[3].elements[0], 4 * 256 + 12); // the four-float position is declared
}

TEST_F(PrimTest, ColourWordsSwapRedAndBlueAndHalveOnRequest)
{
    // Halving works on the colour channels alone: red 0xFF becomes 0x7F and moves to bits 16 to
    // 23, while alpha stays 0x80.
    EXPECT_EQ(RyPrimColour(0x800000FFu, 1), 0x807F0000u);
    EXPECT_EQ(RyPrimColour(0x800000FFu, 0), 0x80FF0000u);
    EXPECT_EQ(RyPrimColour(0xFF00FF00u, 0), 0xFF00FF00u);
    // Four different bytes show the whole mapping: 0x44 and 0x22 change places, 0x11 and 0x33
    // stay.
    EXPECT_EQ(RyPrimColour(0x11223344u, 0), 0x11443322u);
}

// A 2-D batch is in clip space: recorded in a scene that starts from the
// reset state every scene build leaves (serial and counters 0, the 2-D list's
// snapshot fresh), under the perspective camera of the view's 3-D draws, its
// list takes the view command, and the view is the 2-D camera's (identity
// view and projection) over the current viewport. Without the command it
// would draw under whatever camera the device had; with the 3-D camera's,
// projected into the world.
TEST_F(PrimTest, A2DBatchOfAFreshSceneRecordsThe2DCameraWhateverCameraIsCurrent)
{
    RyRenderState& rs = ryRenderState;
    // A full copy, because the test overwrites the camera, viewport, serial and counters of the
    // global state.
    const RyRenderState kept = rs;
    float perspective[16] = {};
    RyMtxPerspective(perspective, 0.75f, 0.75f, 0.15f, 100.0f, 0.0f, 1.0f, 0.0f, 0.0f);
    // The render state keeps eight elements of the projection in this order, not the full matrix.
    const float elements[8] = {perspective[0], perspective[5], perspective[10], perspective[8],
                               perspective[9], perspective[11], perspective[14], perspective[15]};
    std::memcpy(rs.projection, elements, sizeof elements);
    for (int i = 0; i < 16; ++i)
        rs.view[i] = i % 5 == 0 ? 1.0f : 0.0f;
    // Moves the 3-D camera off the origin, so that its view cannot be mistaken for the identity
    // expected below.
    rs.view[14] = 5.0f;
    const float viewport[4] = {0.0f, 0.5f, 1.0f, 0.5f};
    std::memcpy(rs.viewportArea, viewport, sizeof viewport);
    rs.serial = 0;
    std::memset(rs.counters, 0, sizeof rs.counters);
    RyDListSnapshotReset(&ryDListImmediateSnapshot);

    RyPrimBegin2D(RY_PRIM_QUADS, 37, nullptr, 2, 0);
    Corner(-1.0f, -1.0f);
    Corner(0.0f, 1.0f);
    RyPrimEnd2D(0);

    // Ends up as the last view command in the list, or null when there is none.
    const RyRsViewBlock* view = nullptr;
    for (const RyDListCmd& c : Walk(ryDListImmediate.head, 4096))
        if (c.opcode == RY_RS_OP_VIEW && c.kind == 3)
            view = RyDListOperandPtr<const RyRsViewBlock>(c.operand);
    // Restored before the first assertion, which would leave the function on failure and pass the
    // changed state on to later tests.
    rs = kept;
    ASSERT_NE(view, nullptr) << "the 2-D list carries no camera";
    for (int i = 0; i < 16; ++i) {
        const float identity = i % 5 == 0 ? 1.0f : 0.0f;
        EXPECT_EQ(view->view[i], identity) << i;
        EXPECT_EQ(view->projection[i], identity) << i;
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(view->viewportFractions[i], viewport[i]) << i;
}

TEST_F(PrimTest, TwoDimensionalQuadOfTwoCornersBecomesSixVertices)
{
    const uint32_t before = ryDynamicVertexBuffer.used;
    // The count is in corners given, not in vertices written: two opposite corners make one quad.
    RyPrimBegin2D(RY_PRIM_QUADS, 37, nullptr, 2, 0);
    Corner(1.0f, 2.0f);
    Corner(3.0f, 4.0f);
    // Taken while the batch is open, since the end sets CurrentMesh back to null.
    RyRenderMesh* mesh = g_PrimContext[0].CurrentMesh;
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(g_PrimContext[0].vertexCount, 6u);
    RyPrimEnd2D(0);
    EXPECT_EQ(mesh->vertexCount, 6u);
    EXPECT_EQ(mesh->buffers[0].buffer->vertexCount, 6u);
    EXPECT_EQ(ryDynamicVertexBuffer.used - before, 6u * 28u);
    // Two triangles that share the diagonal between the given corners; the missing corners (3, 2)
    // and (1, 4) are built from their coordinates.
    const std::vector<Vec2> expected = {{1, 2}, {3, 2}, {3, 4}, {3, 4}, {1, 4}, {1, 2}};
    EXPECT_EQ(Positions(before, 6, 37), expected);
    EXPECT_EQ(CountOpcode(ryDListImmediate, 147), 1u);
    EXPECT_EQ(g_PrimContext[0].CurrentMesh, nullptr);
}

TEST_F(PrimTest, OpenEndedBatchDropsTheSlotReservedPastItsLastVertex)
{
    // A 3-D batch records into its material's own dynamic list, so the material needs a record
    // with a fresh snapshot.
    RYDLISTMTL record{};
    RyDListSnapshot snapshot{};
    RyDListSnapshotReset(&snapshot);
    record.snapshot = &snapshot;
    RYMTL material{};
    material.dlistRecord = &record;
    // A count of 0 leaves the batch open-ended: the number of vertices is settled at the end.
    RyPrimBegin(RY_PRIM_TRIANGLELIST, 5, &material, nullptr, 0, 0, 0, nullptr);
    for (int i = 0; i < 3; ++i)
        Corner(float(i), 0.0f);
    RyRenderMesh* mesh = RyPrimEnd(0);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->vertexCount, 3u);
    EXPECT_EQ(mesh->buffers[0].buffer->vertexCount, 3u);
    // Without a world matrix the list takes the identity command in place of a matrix record.
    EXPECT_EQ(CountOpcode(record.dyn_list, RY_DL_IDENTITY), 1u);
    EXPECT_EQ(CountOpcode(record.dyn_list, RY_DL_GEOMETRY), 1u);
}

TEST_F(PrimTest, WorldMatrixIsRecordedTransposedTwiceWithTheMotionMarker)
{
    RYDLISTMTL record{};
    RyDListSnapshot snapshot{};
    RyDListSnapshotReset(&snapshot);
    record.snapshot = &snapshot;
    RYMTL material{};
    material.dlistRecord = &record;
    // The translation (5, 6, 7) sits in elements 12 to 14 here, the last row.
    float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    RyPrimBegin(RY_PRIM_LINELIST, 5, &material, world, 2, 0, 0, nullptr);
    // The record is already complete after the begin, before a vertex is given. It holds two
    // matrices of 16 floats, so y of the translation is at 7 and again at 16 + 7.
    const float* m = g_PrimContext[0].matrixRecord;
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m[3], 5.0f); // translation moves to the last column
    EXPECT_EQ(m[16 + 7], 6.0f);
    EXPECT_EQ(m[15], 1.0f);
    // The marker is the last element of the second copy, where a plain copy would have 1.
    EXPECT_EQ(m[31], -1.0f);
    Corner(0, 0);
    Corner(1, 1);
    RyPrimEnd(0);
    EXPECT_EQ(CountOpcode(record.dyn_list, RY_DL_MATRIX), 1u);
}

// A 3-D batch with the shadow flag is also drawn into the shadow splits of
// the current view's lights: set material, matrix record, draw mesh.
TEST_F(PrimTest, ShadowFlagAddsTheBatchToTheLightsSplits)
{
    // Comes first, so that the light entered in the view table below is not lost to the
    // initialisation.
    RyViewInit();
    const RySettings saved = RyEngineSettings;
    RyEngineSettings.shadowsEnabled = 1;
    RyEngineSettings.shadowMethod = 2;
    RyDynamicLight light;
    light.shadowMode = 1;
    light.terrainShadows = 1;
    RyShadowCascade cascades[2];
    light.cascades[0] = cascades;
    light.cascadeListCounts[0] = 2;
    ryCurrentView = 0;
    ryViewTable[0].lights[0] = &light;
    ryViewTable[0].lightCountCopy = 1;
    RYMTL* material = RyMtlCreateDefault(1);
    RyMtlUpdate(material);
    // Bit i of the mask stands for split i, so 0x2 selects split 1 and leaves split 0 empty.
    const uint32_t splitOne[1] = {0x2};
    struct Case {
        const char* name;
        uint8_t shadow;
        const uint32_t* mask;
        bool noShadowBit;
        int corners;
        size_t split0, split1; // commands added to each split's list
    } const cases[] = {
        {"all splits", 1, nullptr, false, 2, 3, 3},
        {"the mask's split only", 1, splitOne, false, 2, 0, 3},
        {"no shadow flag", 0, nullptr, false, 2, 0, 0},
        {"material without shadows", 1, nullptr, true, 2, 0, 0},
        {"no vertices", 1, nullptr, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, because the expected numbers are the commands of one batch.
        for (RyShadowCascade& k : cascades)
            k.casters[0].Reset(), k.casters[1].Reset();
        // Written in every case, not just where it is set: the material is shared and the flag
        // would stay on for the cases after it.
        RyMtlSetFlag(material->desc, 39, c.noShadowBit);
        RyPrimBegin(RY_PRIM_LINELIST, 5, material, nullptr, 0, c.shadow, 0, c.mask);
        for (int i = 0; i < c.corners; ++i)
            Corner(float(i), 0);
        RyRenderMesh* mesh = RyPrimEnd(0);
        // A mesh comes back even for the batch without vertices; it is the splits that stay empty.
        ASSERT_NE(mesh, nullptr);
        const std::vector<RyDListCmd> split0 = Commands(cascades[0].casters[0]);
        const std::vector<RyDListCmd> split1 = Commands(cascades[1].casters[0]);
        EXPECT_EQ(split0.size(), c.split0);
        ASSERT_EQ(split1.size(), c.split1);
        if (c.split1 == 3) {
            EXPECT_EQ(split1[0].opcode, RY_DL_MATERIAL);
            EXPECT_EQ(RyDListOperandPtr<RYMTL>(split1[0].operand), material);
            // The batch has no world matrix, yet the split takes a matrix command that points at
            // the context's record.
            EXPECT_EQ(split1[1].opcode, RY_DL_MATRIX);
            EXPECT_EQ(RyDListOperandPtr<float>(split1[1].operand), g_PrimContext[0].matrixRecord);
            EXPECT_EQ(split1[2].opcode, RY_DL_GEOMETRY);
            EXPECT_EQ(RyDListOperandPtr<RyRenderMesh>(split1[2].operand), mesh);
        }
    }
    // The light and its cascades are locals, so the view table must let go of them before the test
    // returns.
    ryViewTable[0].lights[0] = nullptr;
    ryViewTable[0].lightCountCopy = 0;
    RyEngineSettings = saved;
}

TEST_F(PrimTest, OpenEndedBatchNearAFullBufferDrawsNothing)
{
    // 3062 of 4096 bytes are used, which leaves 1034. Two vertices of 20 bytes would fit, yet the
    // open-ended batch is expected to draw nothing.
    SetShared(4096, 4096 - 1024 - 10);
    RyPrimBegin2D(RY_PRIM_LINESTRIP, 5, nullptr, 0, 0);
    Corner(0, 0);
    Corner(1, 1);
    // Reserving still reports 1 in this state, so the result does not tell a caller that the batch
    // will be dropped.
    EXPECT_EQ(RyPrimReserve(1, 0), 1);
    RyPrimEnd2D(0);
    EXPECT_EQ(CountOpcode(ryDListImmediate, 147), 0u);
}

TEST_F(PrimTest, FixedCountBatchPastTheCapacityGrowsTheSharedBuffer)
{
    SetShared(1024, 1000);
    // A mark in the old contents, to show that growing copies them.
    ryDynamicVertexBuffer.base[0] = 0x5A;
    // Three vertices of 20 bytes need 1060 bytes and 1024 are there. With the count known, the
    // buffer grows in the begin, before a vertex is written.
    RyPrimBegin2D(RY_PRIM_TRIANGLELIST, 5, nullptr, 3, 0);
    EXPECT_EQ(ryDynamicVertexBuffer.reallocated, 1);
    EXPECT_EQ(ryDynamicVertexBuffer.capacity, 1024u + 0x40000u);
    EXPECT_EQ(ryDynamicVertexBuffer.base[0], 0x5A); // old contents kept
    for (int i = 0; i < 3; ++i)
        Corner(float(i), 1.0f);
    RyPrimEnd2D(0);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 1000u + 60u);
    EXPECT_EQ(CountOpcode(ryDListImmediate, 147), 1u);
}

TEST_F(PrimTest, SameMaterialInARowRecordsTheMaterialOnce)
{
    // Starts with the same zeroed contents as the default material, so a second material command
    // shows that the object counts, not its contents.
    RYMTL other{};
    RyDrawRect(0, 0, 16, 16, 0xFFFFFFFFu, nullptr);
    RyDrawRect(0, 0, 16, 16, 0xFFFFFFFFu, nullptr);
    EXPECT_EQ(CountOpcode(ryDListImmediate, RY_DL_MATERIAL), 1u);
    RyDrawRect(0, 0, 16, 16, 0xFFFFFFFFu, &other);
    EXPECT_EQ(CountOpcode(ryDListImmediate, RY_DL_MATERIAL), 2u);
    EXPECT_EQ(CountOpcode(ryDListImmediate, 147), 3u);
}

TEST_F(PrimTest, ModeZeroMapsTheScreenSpaceOntoClipSpace)
{
    // Goes on top of the fixture's mode 1 and is popped again after the draw.
    RyPrim2DModePush(0, 0);
    const uint32_t before = ryDynamicVertexBuffer.used;
    RyDrawRect(0, 0, 10240, 3584, 0xFFFFFFFFu, nullptr);
    RyPrim2DModePop(0);
    const std::vector<Vec2> p = Positions(before, 6, 37);
    // The origin is the top left corner, and y runs downwards: 0 maps to 1 and 3584 to -1.
    EXPECT_FLOAT_EQ(p[0].x, -1.0f);
    EXPECT_FLOAT_EQ(p[0].y, 1.0f);
    EXPECT_FLOAT_EQ(p[2].x, 1.0f);
    EXPECT_NEAR(p[2].y, -1.0f, 1e-6f);
}

TEST_F(PrimTest, TwoDimensionalRoutinesWriteTheirVertices)
{
    // A zero-width rectangle still makes six vertices.
    uint32_t before = ryDynamicVertexBuffer.used;
    RyDrawRect(16, 32, 0, 16, 0xFF0000FFu, nullptr);
    EXPECT_EQ(ryDynamicVertexBuffer.used - before, 6u * 28u);

    // The outline closes on its first corner.
    before = ryDynamicVertexBuffer.used;
    RyDrawRectOutline(0.25f, 0.5f, 0.5f, 0.25f, 0xFFFFFFFFu);
    const std::vector<Vec2> outline = Positions(before, 5, 5);
    EXPECT_EQ(outline.front(), outline.back());
    // The arguments are a corner and a size, used without scaling: 0.25 + 0.5 and 0.5 + 0.25 give
    // (0.75, 0.75).
    EXPECT_EQ(outline[2], (Vec2{0.75f, 0.75f}));

    // No lines: no draw, result 1; lines are white, halved on an untextured material.
    const size_t draws = CountOpcode(ryDListImmediate, 147);
    // A null array is accepted with a count of 0.
    EXPECT_EQ(RyDrawLines2D(nullptr, nullptr, 0), 1);
    EXPECT_EQ(CountOpcode(ryDListImmediate, 147), draws);
    // Two points of seven floats, x and y first. The second starts at index 7, and its 16, 16
    // arrives as 1, 1.
    const float points[14] = {0, 0, 0, 0, 0, 0, 0, 16, 16, 0, 0, 0, 0, 0};
    before = ryDynamicVertexBuffer.used;
    EXPECT_EQ(RyDrawLines2D(points, nullptr, 2), 1);
    uint32_t colour = 0, normal = 0;
    // 16 and 12 are the colour and normal offsets of format 37.
    std::memcpy(&colour, ryDynamicVertexBuffer.base + before + 16, 4);
    std::memcpy(&normal, ryDynamicVertexBuffer.base + before + 12, 4);
    EXPECT_EQ(colour, 0xFF7F7F7Fu);
    EXPECT_EQ(normal >> 24, 255u);
    EXPECT_EQ(Positions(before, 2, 37)[1], (Vec2{1.0f, 1.0f}));

    // The doubled alpha in the normal's top byte, capped at 255.
    before = ryDynamicVertexBuffer.used;
    RyDrawRect(0, 0, 16, 16, 0x40FFFFFFu, nullptr);
    std::memcpy(&normal, ryDynamicVertexBuffer.base + before + 12, 4);
    // 0x40 doubles to 0x80 without reaching the cap; the opaque line above doubles past it and
    // gives 255.
    EXPECT_EQ(normal >> 24, 0x80u);
}

TEST_F(PrimTest, EndingWithNoOpenBatchFailsTheMeshAssertion)
{
    // SetUp has cleared the contexts, so context 0 has no mesh when the end is called.
    const std::string text = FatalText([] { RyPrimEnd(0); });
    // Matched literally, so renaming anything in the asserted expression means changing this
    // string too.
    EXPECT_NE(text.find("g_PrimContext[cid].CurrentMesh != NULL"), std::string::npos);
    EXPECT_NE(text.find(":535:"), std::string::npos);
}

} // namespace

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"

namespace {

TEST(ShaderConstants, ColourToFloat4ReadsCallerForm)
{
    // Red is the lowest byte of the caller form, and the floats come out in the order red, green,
    // blue, alpha: for mixed, green 0x33 gives 0.2.
    const uint32_t red = 0xFF0000FFu, mixed = 0x80FF3300u;
    float out[4];
    RyColourToFloat4(out, &red);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_EQ(out[3], 1.0f);
    RyColourToFloat4(out, &mixed);
    EXPECT_FLOAT_EQ(out[1], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(out[3], 0x80 / 255.0f);
}

TEST(ShaderConstants, ArrayElementsStartAtTheirRegisterAndStayInsideTheUniform)
{
    rytest::RecordingDevice device;
    // 48 floats are 12 registers of four, more than the 8 registers of the largest upload below.
    const float data[16 * 3] = {};
    // The uniform is given as its register count, registers per element, stage bits (1 vertex, 2
    // pixel) and the base register for each stage. In the cut case, elements 6 to 10 are asked of
    // 8 registers, so 2 are sent, from 100 + 6.
    struct Case {
        RyUniformArrayTarget uniform;
        uint32_t first, count;
        size_t vertexCalls, pixelCalls;
        uint64_t start, registers;
    } cases[] = {
        {{16, 4, 1, 40, 0}, 2, 1, 1, 0, 48, 4},   // matrix element 2 at register + 8
        {{16, 4, 3, 40, 90}, 0, 2, 1, 1, 40, 8},  // both stages, vertex first
        {{16, 4, 0, 40, 90}, 0, 2, 0, 0, 0, 0},   // no stage
        {{8, 1, 2, 0, 100}, 6, 5, 0, 1, 106, 2},  // cut at the register count
        {{8, 4, 1, 10, 0}, 2, 1, 0, 0, 0, 0},     // starts past the uniform
    };
    for (const Case& c : cases) {
        device.Clear();
        RyUniformArraySend(&device, c.uniform, c.first, c.count, data);
        const auto vertex = device.Named("SetVertexShaderConstantF");
        const auto pixel = device.Named("SetPixelShaderConstantF");
        ASSERT_EQ(vertex.size(), c.vertexCalls);
        ASSERT_EQ(pixel.size(), c.pixelCalls);
        // Prefers the vertex call, so with both stages the start and count are checked on that
        // one. The empty call has no arguments and skips the comparison.
        const auto& call = !vertex.empty() ? vertex[0] : !pixel.empty() ? pixel[0] : rytest::Call{};
        if (!call.args.empty()) {
            EXPECT_EQ(call.args[0].u, c.start);
            EXPECT_EQ(call.args[2].u, c.registers);
        }
        if (c.vertexCalls && c.pixelCalls) {
            EXPECT_EQ(device.calls.front().name, "SetVertexShaderConstantF");
        }
    }
}

} // namespace
