// Per-object constant commands: the world matrix and its previous-frame
// form, the world pair's blur weight, the mirror state and the environment
// rotation, and the views the reduced pass refuses.

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"
#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each uniform at its own vertex register (the id itself), so calls name it.
void Table()
{
    // Clearing first drops any record set earlier in the run, so just the seven ids listed below
    // are filled in.
    std::memset(ryUniformTable, 0, sizeof ryUniformTable);
    const struct {
        uint32_t id;
        int32_t registers, perElement;
    } records[] = {{18, 4, 4}, {57, 1, 1}, {69, 1, 1}, {73, 1, 1}, {107, 3, 3}, {138, 4, 4}, {139, 1, 1}};
    for (const auto& r : records) {
        RyUniformRecord& u = ryUniformTable[r.id];
        u.id = int32_t(r.id);
        u.scope = RY_UNIFORM_SCOPE_VERTEX;
        u.vertexRegister = int32_t(r.id);
        u.pixelRegister = -1;
        u.registerCount = r.registers;
        u.registersPerElement = r.perElement;
    }
}

// Fixture that points the global ryDevice at a recorder and gives the globals the handlers read
// known values. The handlers remember things between calls, such as the last mirror flag and the
// last rotation angles, and these would leak from one test into the next. TearDown clears the
// pointers again because device_ and the tests' materials die before the globals do.
class ObjectConstants : public ::testing::Test {
protected:
    void SetUp() override
    {
        Table();
        ryObjectConstants = RyObjectConstantState{};
        ryMeshDrawValues = RyMeshDrawValues{};
        ryDevice = &device_;
        // With the state cache off, a count that stays at one shows the handler's own filtering
        // and not the cache's.
        ryStateCacheEnabled = 0;
        ryCurrentPassKind = 0;
        ryCurrentMaterial = nullptr;
        // Sixteen different values, so a transposed or misplaced element shows: view[1] is 2 while
        // view[4] is 5.
        for (int i = 0; i < 16; ++i)
            ryRenderCamera.view[i] = float(i + 1);
    }
    void TearDown() override
    {
        ryDevice = nullptr;
        ryCurrentMaterial = nullptr;
        ryCurrentPassKind = 0;
        ryMeshDrawValues = RyMeshDrawValues{};
        std::memset(ryUniformTable, 0, sizeof ryUniformTable);
    }
    // Counts the uploads that start at register id, which names the uniform because Table() gives
    // each one its id as register.
    size_t Sent(uint32_t id) { return device_.Count("SetVertexShaderConstantF", id); }
    // Returns the floats of the newest upload to that register. The vector is empty when there was
    // none, so a test that indexes it relies on an upload having happened.
    std::vector<float> Last(uint32_t id)
    {
        std::vector<float> v;
        for (const auto& c : device_.Named("SetVertexShaderConstantF"))
            if (c.args[0].u == id)
                v = c.floats;
        return v;
    }
    rytest::RecordingDevice device_;
    // Identity rotation with translation 2, 3, 4 in elements 12 to 14. Elements 11 and 15 hold 7
    // and 9 as the extra values, so a test can see whether they leak into the constants.
    float world_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 7, 2, 3, 4, 9};
};

TEST_F(ObjectConstants, RunsOfKeepCommandsSendTheWorldOnce)
{
    // A command with flag 1 is skipped only when it follows another with flag 1. The command with
    // flag 0 sends and ends the run, so the next flag 1 sends as well: one upload, then 1 + 1 + 1
    // = 3.
    RyDrawSetWorldMatrix(world_, 1);
    RyDrawSetWorldMatrix(world_, 1);
    EXPECT_EQ(Sent(18), 1u);
    RyDrawSetWorldMatrix(world_, 0);
    RyDrawSetWorldMatrix(world_, 1);
    EXPECT_EQ(Sent(18), 3u);
    // Element 11 cleared, 15 set to 1, then transposed; 15's value is the object value.
    const std::vector<float> w = Last(18);
    ASSERT_EQ(w.size(), 16u);
    // Translation x moves from element 12 to 3 in the transpose. The 7 of element 11 would have
    // arrived in w[14], which is why that one must be zero.
    EXPECT_EQ(w[3], 2.0f);
    EXPECT_EQ(w[14], 0.0f);
    EXPECT_EQ(w[15], 1.0f);
    EXPECT_EQ(ryMeshDrawValues.alpha, 9.0f); // the draw alpha
    // The fixed-function path's copy is in register rows as well.
    EXPECT_EQ(ryObjectTransforms.world[3], 2.0f);
    EXPECT_EQ(ryObjectTransforms.world[15], 1.0f);
}

TEST_F(ObjectConstants, VelocityPassSendsPreviousWorldOrSkipsWithoutWeight)
{
    ryCurrentPassKind = RY_PASS_KIND_VELOCITY;
    RyDrawSetWorldMatrix(world_, 1);
    RyDrawSetWorldMatrix(world_, 1);
    EXPECT_EQ(Sent(18), 2u); // the keep flag does not hold in the velocity pass
    EXPECT_EQ(Sent(138), 2u);
    EXPECT_EQ(Last(139)[0], 1.0f / 120.0f);
    EXPECT_EQ(ryMeshDrawValues.suppress[0], 0);

    // A zero velocity weight must suppress the draw and send nothing, for either flag and in both
    // the full and the reduced handler: four calls, and the recorder stays empty.
    ryObjectConstants.velocityWeight = 0.0f;
    device_.Clear();
    for (int flag : {0, 1}) {
        RyDrawSetWorldMatrix(world_, flag);
        EXPECT_EQ(ryMeshDrawValues.suppress[0], 1);
        RyDrawSetWorldMatrixReduced(world_, flag);
        EXPECT_EQ(ryMeshDrawValues.suppress[0], 1);
    }
    EXPECT_TRUE(device_.calls.empty());
}

TEST_F(ObjectConstants, WorldPairSkipsAStalePreviousOnlyInTheVelocityPass)
{
    float pair[32] = {};
    // Puts ones on the diagonals of both matrices, the current world in elements 0 to 15 and the
    // previous one in 16 to 31.
    for (int i = 0; i < 4; ++i)
        pair[i * 5] = pair[16 + i * 5] = 1.0f;
    // The last element of the previous world tells whether it can be used; here -1 marks it as
    // stale.
    pair[31] = -1.0f;
    RyDrawSetWorldMatrixPair(pair);
    EXPECT_EQ(ryMeshDrawValues.suppress[0], 0);
    EXPECT_EQ(Sent(18), 1u);
    // Sent as given: no transposition, element 14 cleared.
    EXPECT_EQ(Last(18)[0], 1.0f);

    ryCurrentPassKind = RY_PASS_KIND_VELOCITY;
    device_.Clear();
    RyDrawSetWorldMatrixPair(pair);
    EXPECT_EQ(ryMeshDrawValues.suppress[0], 1);
    EXPECT_TRUE(device_.calls.empty());
    RyDrawSetWorldMatrixPairReduced(pair);
    EXPECT_EQ(ryMeshDrawValues.suppress[0], 1);

    // With a usable previous world the same command has to clear the suppression byte again, or
    // one skipped object would hide those drawn after it.
    pair[31] = 1.0f;
    RyDrawSetWorldMatrixPair(pair);
    EXPECT_EQ(ryMeshDrawValues.suppress[0], 0);
    EXPECT_EQ(Sent(138), 1u);
    EXPECT_NEAR(Last(139)[0], 1.0f / 120.0f, 1e-9f); // equal rotations: weight 1
}

TEST(WorldPairWeight, ByAngleBetweenAxes)
{
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // 90 degrees about z: x and y axes swap.
    float turned[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The two ends of the curve 0.8 t^3 + 0.2: t = 1 gives 1.0 and t = 0 gives the floor of 0.2.
    EXPECT_FLOAT_EQ(RyWorldPairBlurWeight(identity, identity), 1.0f);
    EXPECT_FLOAT_EQ(RyWorldPairBlurWeight(identity, turned), 0.2f);
    // cos = 0.9: t = 0.7, 0.8 t^3 + 0.2.
    float slight[16] = {0.9f, 0.435890f, 0, 0, -0.435890f, 0.9f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // 0.343 is 0.7 cubed, so the expected weight is 0.4744. The tolerance covers the rounded sine
    // 0.435890 in the matrix.
    EXPECT_NEAR(RyWorldPairBlurWeight(identity, slight), 0.8f * 0.343f + 0.2f, 1e-4f);
}

TEST_F(ObjectConstants, ZeroAnglesGiveTheViewsTransposedRotation)
{
    RYMTL m;
    // Zeroed bytes make the material's angles 0, which differ from the -1 the state starts with,
    // so the first world command has to build the rotation.
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.desc.flags[7] = 1u << 2; // environment rotation in use
    ryCurrentMaterial = &m;
    RyDrawSetWorldMatrix(world_, 0);
    const std::vector<float> r = Last(107);
    ASSERT_EQ(r.size(), 12u);
    const float* v = ryRenderCamera.view;
    // With 1 to 16 in the view the first register is 1, 5, 9, 0. The view's translation in
    // elements 12 to 14 takes no part.
    const float expected[12] = {v[0], v[4], v[8], 0, v[1], v[5], v[9], 0, v[2], v[6], v[10], 0};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(r[size_t(i)], expected[i]) << i;
    // The same angles again: not rebuilt.
    RyDrawSetWorldMatrix(world_, 0);
    EXPECT_EQ(Sent(107), 1u);
    // Other angles are: a quarter turn about x.
    m.desc.compare[6] = 90.0f;
    RyDrawSetWorldMatrix(world_, 0);
    EXPECT_EQ(Sent(107), 2u);
    // Without the flag nothing is sent.
    m.desc.flags[7] = 0;
    // The angle changes too, so it is the cleared flag and not an equal angle that holds the
    // upload back.
    m.desc.compare[6] = 45.0f;
    RyDrawSetWorldMatrix(world_, 0);
    EXPECT_EQ(Sent(107), 2u);
}

TEST_F(ObjectConstants, CullSignByClassAndTheLightingAdjustOnChange)
{
    RYMTL m;
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    RyDrawSetCullSign(1); // no material: only remembered
    EXPECT_TRUE(device_.calls.empty());
    ryCurrentMaterial = &m;
    // Cull modes 2 and 3 are Direct3D's clockwise and counter-clockwise. Class 1 swaps the two for
    // the same flag, and for class 2 no cull mode is expected, written as ~0.
    struct Case {
        uint32_t cls;
        int32_t flag;
        uint64_t cull;
    } cases[] = {{0, 1, 2}, {0, 0, 3}, {1, 1, 3}, {1, 0, 2}, {2, 1, ~0ull}};
    for (const Case& c : cases) {
        device_.Clear();
        // The class sits in stateA from bit 20 upwards, so class 2 is 0x200000.
        m.stateA = c.cls << 20;
        RyDrawSetCullSign(c.flag);
        EXPECT_EQ(device_.LastRenderState(D3DRS_CULLMODE), c.cull) << c.cls << " " << c.flag;
    }
    // The loop ended with flag 1, which could pass for already sent. -1 equals neither flag, so
    // the next call must upload.
    ryObjectConstants.lastMirror = -1;
    device_.Clear();
    RyDrawSetCullSign(1);
    RyDrawSetCullSign(1);
    EXPECT_EQ(Sent(73), 1u);
    // The second component carries the sign: -1 for a mirrored object, 1 otherwise.
    EXPECT_EQ(Last(73)[1], -1.0f);
    RyDrawSetCullSign(0);
    EXPECT_EQ(Last(73)[1], 1.0f);
}

TEST(ViewLists, RectanglesAndEmptyListsAreRejected)
{
    RyDListCmd end{};
    struct Case {
        float rect[4];
        bool rejected;
    } cases[] = {
        {{0, 0, 0, 1}, true},  {{-1, -1, 1, 1}, false}, {{1.5f, 0, 2, 1}, true}, {{-2, -2, -1.5f, 1}, true},
        {{0, 0.5f, 1, 0.5f}, true}, {{0.5f, 0.5f, 1, 1}, false},
    };
    // Each rejected rectangle fails in one way: zero width, left edge 1.5 beyond 1, right edge
    // -1.5 short of -1, and zero height at y = 0.5.
    for (const Case& c : cases) {
        RyViewLists v{};
        v.hasCamera = 1;
        std::memcpy(v.rect, c.rect, sizeof v.rect);
        // One list in the second set is enough for the view to count as having commands.
        v.lists[1][0] = &end;
        EXPECT_EQ(RyViewListsRejected(&v), c.rejected) << c.rect[0] << " " << c.rect[2];
    }
    RyViewLists empty{};
    empty.hasCamera = 1;
    // The rectangle from 0 to 1 is valid, so the missing lists alone cause the rejection.
    empty.rect[2] = empty.rect[3] = 1.0f;
    EXPECT_TRUE(RyViewListsRejected(&empty));
    EXPECT_EQ(RyDrawViewLists(&empty), 0);
}

TEST_F(ObjectConstants, ViewListsRunTheReducedWorldCommands)
{
    RyDListCmd list[3] = {};
    // 0xB2 is the world-matrix command with flag 1, and its operand is the matrix address. Two in
    // a row form a run of which only the first sends.
    list[0].opcode = 0xB2;
    list[0].kind = 3;
    list[0].operand = uint64_t(reinterpret_cast<uintptr_t>(world_));
    list[1] = list[0];
    list[2].opcode = 0x84;
    list[2].kind = 4; // end
    RyViewLists v{};
    v.hasCamera = 1;
    v.rect[0] = v.rect[1] = -1.0f;
    v.rect[2] = v.rect[3] = 1.0f;
    // Kind 4 makes the view send its projection values: cameraA and cameraB arrive as the first
    // and last component of uniform 69.
    v.cameraKind = 4;
    v.cameraA = 3.0f;
    v.cameraB = 5.0f;
    v.lists[0][0] = list;
    // The view runs its lists with another handler table, so the current one must be back in place
    // afterwards.
    RyRenderOpTable* before = ryCurrentRenderOps;
    EXPECT_EQ(RyDrawViewLists(&v), 1);
    EXPECT_EQ(ryCurrentRenderOps, before);
    EXPECT_EQ(Sent(18), 2u); // the view's identity and the first keep command; the second sends nothing
    EXPECT_EQ(Sent(57), 2u); // the tint, once per list set
    EXPECT_EQ(Last(69), (std::vector<float>{3.0f, 1.0f, 1.0f, 5.0f}));
    EXPECT_EQ(ryMeshDrawValues.alpha, 1.0f); // the reduced command sets no object value
    EXPECT_EQ(ryRenderCamera.view[14], 15.0f); // no camera of its own: the one set stays
}

TEST_F(ObjectConstants, AViewWithItsCameraLoadsItsMatrices)
{
    RyDListCmd list[1] = {};
    list[0].kind = 4; // end
    static const float kView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    static const float kProjection[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 1, 0, 0, -1, 0};
    // hasCamera stays 0 here, and the view is drawn although its rectangle is all zeros, which
    // would be rejected for a view with a camera.
    RyViewLists v{};
    v.viewMatrix = kView;
    v.projectionMatrix = kProjection;
    v.lists[0][0] = list;
    EXPECT_EQ(RyDrawViewLists(&v), 1);
    EXPECT_EQ(ryRenderCamera.view[14], 5.0f);
    EXPECT_EQ(ryRenderCamera.projection[0], 2.0f);
    // Last row of the view (0, 0, 5, 1) times the third column of the projection (0, 0, 1, -1) is
    // 5 - 1 = 4. The opposite order of multiplication would give another number.
    EXPECT_EQ(ryRenderCamera.viewProjection[14], -1.0f + 5.0f); // view x projection
    EXPECT_EQ(Sent(18), 1u);                                    // the identity world
}

TEST_F(ObjectConstants, ViewListsForgetTheBoundTextures)
{
    RyDListCmd list[1] = {};
    list[0].kind = 4; // end
    RyViewLists v{};
    v.lists[1][1] = list;
    // An address with no object behind it; it serves only as an identity for the cache to compare.
    auto* texture = reinterpret_cast<Tevra::IDirect3DBaseTexture9*>(uintptr_t(0x4000));
    ryStateCacheEnabled = 1;
    // A binding left in the cache could equal the made-up pointer and swallow the first call, so
    // the entries are cleared.
    std::memset(static_cast<void*>(ryDeviceCache.textures), 0, sizeof ryDeviceCache.textures);
    RySetTexture(0, texture);
    RySetTexture(0, texture); // known: not sent again
    EXPECT_EQ(device_.Count("SetTexture", 0), 1u);
    EXPECT_EQ(RyDrawViewLists(&v), 1);
    // The same texture goes out again because drawing the view dropped the remembered bindings;
    // without that the count would stay at 1.
    RySetTexture(0, texture);
    EXPECT_EQ(device_.Count("SetTexture", 0), 2u);
    // Takes the made-up pointer out of the global cache before other tests use it.
    RySetTexture(0, nullptr);
    ryStateCacheEnabled = 0;
}

} // namespace
