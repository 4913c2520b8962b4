/*
 * Tests the event stack, list dispatch, layer drawing, skin palette upload and frame start by
 * playing short hand-made lists. The fixture swaps three handlers for Record, so a test reads
 * which commands ran, and in what order, from g_ran. Device calls land in a recording device and
 * uniform uploads in the test doubles, where they are counted and compared. The code under test
 * works on globals, so the fixture resets what it shares between tests, and tests that touch more
 * put it back themselves.
 */
#include "ry2api/ry3d/ryrenderevents.h"

#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/shaderbuilder/d3d/ryobjectconstants_pc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> g_ran;
// The operand serves as a label: a test gives its commands distinct small numbers and compares the
// list of labels.
void Record(uint64_t operand) { g_ran.push_back(uint8_t(operand)); }

// Gives each test an empty event stack, an empty record of commands run, a recording device and a
// fresh state cache.
class RenderEventsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyRenderEventReset();
        g_ran.clear();
        // Saved before the handlers are replaced, so that TearDown puts the real ones back.
        saved_ = ryDefaultRenderOps;
        // One opcode for each filter rule: 131 is never skipped, 159 is skipped under the pass
        // event, and 182 runs only under the motion-vector event. Other opcodes keep their default
        // handlers.
        for (int op : {131, 159, 182})
            ryDefaultRenderOps.handlers[op - RY_RENDER_OP_FIRST] = Record;
        ryCurrentRenderOps = &ryDefaultRenderOps;
        rytest::Doubles().Reset();
        ryDevice = &device_;
        ryDeviceRecord.device = &device_;
        RyStateCacheReset();
    }
    void TearDown() override
    {
        ryDefaultRenderOps = saved_;
        RyRenderEventReset();
        // device_ dies with the fixture, so the globals must not keep pointing at it. Clearing the
        // record also takes back the vendor and fetch settings that single tests make.
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        ryStateCacheEnabled = 1;
        for (RyLayerBucket& b : ryLayerBuckets)
            b = {};
    }
    static RyDListCmd Cmd(uint8_t op, uint8_t kind, uint64_t operand = 0) { return RyDListCmd{op, kind, 0, 0, operand}; }
    RyRenderOpTable saved_{};
    rytest::RecordingDevice device_;
};

TEST_F(RenderEventsTest, TenthPushAndBasePopFail)
{
    // Nine pushes take slots 1 to 9. The codes run from 0 to 8, so the top is 8 while the index is
    // 9.
    for (int i = 0; i < 9; ++i)
        RyRenderEventPush(i);
    EXPECT_EQ(g_renderContext_currentEventIndex, 9);
    EXPECT_EQ(RyRenderEventTop(), 8);
    // The failing call runs inside FatalText, which hands back the assertion's text for
    // comparison.
    std::string text = ry::test::FatalText([] { RyRenderEventPush(42); });
    EXPECT_NE(text.find("failed assertion `g_renderContext_currentEventIndex < 10'"), std::string::npos) << text;
    RyRenderEventReset();
    text = ry::test::FatalText([] { RyRenderEventPop(); });
    EXPECT_NE(text.find("g_renderContext_currentEventIndex > 0"), std::string::npos) << text;
    RyRenderEventReset();
}

TEST_F(RenderEventsTest, DispatchSkipsOpcodesByTheEventOnTop)
{
    // The labels equal the opcodes here. The last command has kind 4, which ends the walk.
    RyDListCmd list[] = {Cmd(131, 3, 131), Cmd(159, 3, 159), Cmd(182, 3, 182), Cmd(132, 4)};
    // Event 2 loses both 159 and 182, event 5 loses neither, and events 3 and 0 lose only 182.
    struct Case {
        int32_t event;
        std::vector<uint8_t> ran;
    } cases[] = {
        {2, {131}},
        {3, {131, 159}},
        {5, {131, 159, 182}},
        {0, {131, 159}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        g_ran.clear();
        // The event must be pushed before the dispatch, which reads the top once on entry.
        RyRenderEventPush(c.event);
        RyRenderDispatchList(list);
        RyRenderEventPop();
        EXPECT_EQ(g_ran, c.ran);
    }
}

TEST_F(RenderEventsTest, WalkFollowsChainsAndEndsAtOtherSizeClasses)
{
    // Kind 2 ends the list, so label 8 behind it must not show up.
    RyDListCmd second[] = {Cmd(131, 3, 7), Cmd(0, 2), Cmd(131, 3, 8)};
    // The first command has a recorded opcode but kind 0, so label 1 is passed over. The jump has
    // kind 1, and its opcode 141 plays no part. What remains is 2 from this list and 7 from the
    // next.
    RyDListCmd first[] = {Cmd(131, 0, 1), Cmd(131, 3, 2), Cmd(141, 1, RyDListOperand(second))};
    // Under event 5 no opcode is filtered, so the result depends on the kinds alone.
    RyRenderEventPush(5);
    RyRenderDispatchList(first);
    RyRenderEventPop();
    EXPECT_EQ(g_ran, (std::vector<uint8_t>{2, 7}));
}

TEST_F(RenderEventsTest, LayerNoneDrawsNothingAndLeavesTheStack)
{
    RyDListCmd list[] = {Cmd(131, 3, 1), Cmd(132, 4)};
    RySortEntry group{};
    group.head = list;
    const RySortEntry* lists[] = {&group};
    // Slot 127 is where byte 255 would lead if it were treated as a number. Filling it with a real
    // list shows that 255 is turned away before the lookup, not merely that its bucket is empty.
    ryLayerBuckets[int(int8_t(-1)) + 128] = RyLayerBucket{1, lists, nullptr};
    uint8_t none[3] = {0, 255, 0};
    RyRenderContextDrawLayer(none);
    EXPECT_TRUE(g_ran.empty());
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);

    // A layer that exists runs its lists and the extra list under event 3.
    RyDListCmd extra[] = {Cmd(131, 3, 9), Cmd(132, 4)};
    // Layer 2 reads slot 130. The group's list gives label 1 and the extra list label 9, in that
    // order.
    ryLayerBuckets[2 + 128] = RyLayerBucket{1, lists, extra};
    uint8_t two[3] = {0, 2, 0};
    RyRenderContextDrawLayer(two);
    EXPECT_EQ(g_ran, (std::vector<uint8_t>{1, 9}));
    // The layer event pushed by the draw has been popped again.
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
}

// The frame's scene records become the layers their scene index names:
// groups in order, then the immediate list; a missing record is an empty layer.
TEST_F(RenderEventsTest, SceneRecordsFillTheBucketsOfTheirIndex)
{
    RyDListCmd a[] = {Cmd(131, 3, 1), Cmd(132, 4)};
    RyDListCmd b[] = {Cmd(131, 3, 2), Cmd(132, 4)};
    RyDListCmd immediate[] = {Cmd(131, 3, 3), Cmd(132, 4)};
    RyDListCmd other[] = {Cmd(131, 3, 4), Cmd(132, 4)};
    RySortEntry first{}, second{}, third{};
    first.head = a;
    second.head = b;
    third.head = other;
    RySortEntry* groups0[] = {&first, &second};
    RySortEntry* groups2[] = {&third};
    // Two groups and an immediate list: labels 1, 2, then 3. The other record has one group and no
    // immediate list.
    RyDListSceneRecord scene0{2, groups0, immediate};
    RyDListSceneRecord scene2{1, groups2, nullptr};
    RyDListSceneRecord* scenes[] = {&scene0, nullptr, &scene2};
    ryLayerBuckets[5 + 128] = RyLayerBucket{1, nullptr, immediate}; // left from an earlier frame
    RyLayerBucketsFill(scenes, 3);

    struct Case {
        uint8_t layer;
        // Layer 1 has a null record, layer 5 held a bucket from before the fill, and 255 means no
        // layer; all three must draw nothing.
        std::vector<uint8_t> ran;
    } cases[] = {{0, {1, 2, 3}}, {1, {}}, {2, {4}}, {5, {}}, {255, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.layer));
        g_ran.clear();
        const uint8_t descriptor[3] = {0, c.layer, 0};
        RyRenderContextDrawLayer(descriptor);
        EXPECT_EQ(g_ran, c.ran);
        EXPECT_EQ(g_renderContext_currentEventIndex, 0);
    }
    // A negative count leaves every layer empty.
    const uint8_t zero[3] = {0, 0, 0};
    // The same records with a count of -4: the count is clamped to 0 after the buckets are
    // emptied, so layer 0 loses its lists.
    RyLayerBucketsFill(scenes, -4);
    g_ran.clear();
    RyRenderContextDrawLayer(zero);
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(RenderEventsTest, SkinPaletteUploadsLessTheSecondCount)
{
    // Room for 50 matrices of 16 floats; the small palette further down reads from the same
    // buffer.
    std::vector<float> matrices(50 * 16, 1.0f);
    RySkinPalette palette{50u | (25u << 16), matrices.data()};
    // Without a palette uniform: the fixed registers, 25 matrices.
    RyRenderOpSkinMatrices(&palette);
    auto constants = device_.Named("SetVertexShaderConstantF");
    ASSERT_EQ(constants.size(), 1u);
    // Argument 2 is the register count: 50 - 25 = 25 matrices of four registers make 100.
    EXPECT_EQ(constants[0].args[2].u, 100u);

    // From here on the double reports a palette uniform, so the uploads take the uniform path and
    // not the fixed registers.
    rytest::Doubles().hasUniform = {SEMANTIC_SKINPALETTE};
    for (int32_t event : {3, 5}) {
        SCOPED_TRACE(event);
        // Cleared for each event, so that Last cannot find an upload from the round before.
        rytest::Doubles().uniforms.clear();
        RyRenderEventPush(event);
        RyRenderOpSkinMatrices(&palette);
        RyRenderEventPop();
        const rytest::UniformUpload* skin = rytest::Doubles().Last(SEMANTIC_SKINPALETTE);
        ASSERT_NE(skin, nullptr);
        // 50 matrices exceed the limit of 44, so the motion-vector pass also sends 25, and its
        // offset below is 0. Outside that pass the offset is not sent at all.
        EXPECT_EQ(skin->count, 25u);
        const rytest::UniformUpload* offset = rytest::Doubles().Last(SEMANTIC_PREVSKINMATRIXOFFSET);
        if (event == 5) {
            ASSERT_NE(offset, nullptr);
            EXPECT_EQ(offset->values[0], 0.0f);
        } else {
            EXPECT_EQ(offset, nullptr);
        }
    }
    // A small palette in the motion-vector pass sends all and the offset k.
    RySkinPalette small{10u | (4u << 16), matrices.data()};
    rytest::Doubles().uniforms.clear();
    RyRenderEventPush(5);
    RyRenderOpSkinMatrices(&small);
    RyRenderEventPop();
    // Ten is within the limit, so the whole palette goes out and the second count, 4, becomes the
    // offset. Under another event the count would be 6.
    EXPECT_EQ(rytest::Doubles().Last(SEMANTIC_SKINPALETTE)->count, 10u);
    EXPECT_EQ(rytest::Doubles().Last(SEMANTIC_PREVSKINMATRIXOFFSET)->values[0], 4.0f);
}

TEST_F(RenderEventsTest, FrameBeginUnbindsStagesAndStreamsByTheCacheRule)
{
    struct Case {
        uint8_t cache;
        // With the cache off, the unbinding makes four calls of each sort whatever is bound. With
        // it on, only the one texture and the one stream marked below are unbound.
        size_t textures, streams;
    } cases[] = {{0, 4, 4}, {1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.cache));
        // A frame start leaves its event on the stack, so each round begins from an empty one.
        RyRenderEventReset();
        RyStateCacheReset();
        device_.Clear();
        ryStateCacheEnabled = c.cache;
        // A made-up address marks stage 2 as bound, and the stride marks stream 1. They are set
        // after the cache reset, which would otherwise wipe them.
        ryDeviceCache.textures[2] = reinterpret_cast<Tevra::IDirect3DBaseTexture9*>(uintptr_t(0x10));
        ryDeviceCache.streams[1].stride = 12;
        RyRenderContextBeginFrame();
        EXPECT_EQ(device_.Count("SetTexture"), c.textures);
        EXPECT_EQ(device_.Count("SetStreamSource"), c.streams);
        // The scene is opened once per frame start, with or without the cache.
        EXPECT_EQ(device_.Count("BeginScene"), 1u);
        EXPECT_EQ(RyRenderEventTop(), RY_RENDER_EVENT_FRAME_BEGIN);
        if (c.cache) {
            EXPECT_EQ(ryDeviceCache.textures[2], nullptr);
        }
    }
}

// Every material's pixel stage scales its colour by the exposure vector: a
// frame begins with the main view's kept exposure, so a frame without an
// exposure pass does not draw black.
TEST_F(RenderEventsTest, FrameBeginUploadsTheKeptExposure)
{
    // The fixture does not restore the exposure, so the test keeps the main view's values and
    // writes them back at the end.
    const float value = ryExposureValue[0], scale = ryExposureScale[0];
    struct Case {
        float value, scale;
        float expected[3];
    } cases[] = {{1.0f, 1.0f, {1.0f, 1.0f, 1.0f}}, {3.0f, 2.0f, {3.0f, 1.5f, 0.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ryExposureValue[0] = c.value;
        ryExposureScale[0] = c.scale;
        rytest::Doubles().uniforms.clear();
        RyRenderEventReset();
        RyRenderContextBeginFrame();
        const auto* exposure = rytest::Doubles().Last(SEMANTIC_EXPOSURE);
        ASSERT_NE(exposure, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(exposure->values[i], c.expected[i]);
    }
    ryExposureValue[0] = value;
    ryExposureScale[0] = scale;
}

TEST_F(RenderEventsTest, NvidiaWithTwoProcessorsRunsTheFrameStep)
{
    ryDeviceRecord.gpuVendorId = RY_GPU_VENDOR_NVIDIA;
    // Vendor and count are both needed for the step. RyRenderStateReset is called directly, so the
    // counted calls come from it and not from the rest of a frame start.
    ryGraphicsProcessorCount = 2;
    // The step clears colour slots 1 to 3 and unbinds the depth-stencil surface.
    device_.Clear();
    RyRenderStateReset(&ryDeviceRecord);
    EXPECT_EQ(device_.Count("SetRenderTarget"), 3u);
    EXPECT_EQ(device_.Count("SetDepthStencilSurface"), 1u);
    // One processor is below the limit, so the step must not run although the vendor still
    // matches. This also puts the default count back for later tests.
    ryGraphicsProcessorCount = 1;
    device_.Clear();
    RyRenderStateReset(&ryDeviceRecord);
    EXPECT_EQ(device_.Count("SetRenderTarget"), 0u);
}

TEST_F(RenderEventsTest, AtiFetchFourIsSwitchedOffAfterALayer)
{
    ryDeviceRecord.gpuVendorId = RY_GPU_VENDOR_ATI;
    ryDeviceRecord.fetch4Active = 1;
    // Layer 3 has an empty bucket, so the one sampler call recorded comes from the end of the
    // layer draw.
    uint8_t layer[3] = {0, 3, 0};
    RyRenderContextDrawLayer(layer);
    auto samplers = device_.Named("SetSamplerState");
    ASSERT_EQ(samplers.size(), 1u);
    // Argument 0 is the sampler and argument 2 the value sent through the LOD-bias state.
    EXPECT_EQ(samplers[0].args[0].u, 15u);
    EXPECT_EQ(samplers[0].args[2].u, 0x31544547u);
}

} // namespace

namespace {

// The lights a draw was recorded under reach the material programs when its
// list is played: the recorded lights block becomes the current light set,
// with the world directions the setters took (the camera turns them only in
// the render state), and a later state with other lights sends again.
TEST_F(RenderEventsTest, TheLightsCommandMakesItsBlockTheLightSetOfTheDrawsThatFollow)
{
    // This test changes camera, render state, lights and frame memory, none of which the fixture
    // covers, so copies are taken here and written back at the end.
    const RyFrameMemory frameMemory = ryFrameMemory;
    std::vector<uint8_t> memory(1 << 16);
    uint8_t* cursor = memory.data();
    // The blocks that the emitter records are placed in this buffer, and commands point into it,
    // so it has to outlive the playing of the lists.
    RyFrameMemorySet(&cursor, memory.data() + memory.size());
    RyRenderStateEmitReset();
    const RYCAMERA camera = ryFrameState.currentCamera;
    const RyRenderState state = ryRenderState;
    const RyLightSetCopy copy = ryLightSetCopy;
    const RyCurrentLights lights = ryCurrentLights;
    const int32_t level = ryShaderLevel, passKind = ryCurrentPassKind;
    ryShaderLevel = 6;
    ryCurrentPassKind = 0;
    // A camera turned a quarter about y: view-space directions differ from world ones.
    const float turn[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    std::memcpy(ryFrameState.currentCamera.view, turn, sizeof turn);

    // Everything but the lights is already written, so the list holds only them.
    RyDListSnapshot local{};
    RyDListSnapshotReset(&local);
    RYDLIST list;
    list.Reset();
    ++ryRenderState.serial; // a fresh state's serial is the reset snapshot's
    RyRenderStateEmit(nullptr, &local, &ryRenderState, &list);

    const float up[3] = {0, 1, 0}, side[3] = {1, 0, 0}, back[3] = {0, 0, 1};
    const float c0[3] = {0.9f, 0.8f, 0.7f}, c1[3] = {0.1f, 0.2f, 0.3f}, c2[3] = {0, 0, 0.5f};
    const float ambient[3] = {0.25f, 0.5f, 0.75f};
    RyLightSetDirectional(up, c0, side, c1, back, c2);
    RyLightSetAmbient(ambient);

    // Drops the commands of the first emit. The snapshot remembers them, so the next emit writes
    // only what has changed since: the lights.
    list.Reset();
    RyRenderStateEmit(nullptr, &local, &ryRenderState, &list);
    ASSERT_EQ(list.count, 1);
    ASSERT_EQ(list.head[0].opcode, 148);
    // The emitted list has no end of its own; kind 4 stops the walk behind the lights command.
    RyDListAppend(&list, 132, 4, 0);

    RyUniformCachesInvalidate();
    // Nulled first, so a set found after the dispatch can only have come from the lights command.
    ryCurrentLightSet = nullptr;
    RyRenderEventPush(RY_RENDER_EVENT_LAYER);
    RyRenderDispatchList(list.head);
    ASSERT_NE(ryCurrentLightSet, nullptr);
    const RyObjectLightSet& set = *ryCurrentLightSet;
    // Row 0 is the ambient colour and rows 1 to 3 the directional lights in the order they were
    // given, each with 1 as its fourth component.
    const float expectedColours[4][4] = {{0.25f, 0.5f, 0.75f, 1}, {0.9f, 0.8f, 0.7f, 1}, {0.1f, 0.2f, 0.3f, 1},
                                         {0, 0, 0.5f, 1}};
    // These are the vectors as passed in. Had the recording turned them by the camera, the side
    // and back vectors would not match.
    const float* expectedDirections[3] = {up, side, back};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_FLOAT_EQ(set.colours[i][c], expectedColours[i][c]) << i << "," << c;
    for (int i = 0; i < 3; ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(set.directions[i][c], expectedDirections[i][c]) << i << "," << c;
    const auto* sent = rytest::Doubles().Last(SEMANTIC_LIGHTPARAMS_PS);
    ASSERT_NE(sent, nullptr);
    // The double keeps the block's first vector: the ambient.
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(sent->values[i], expectedColours[0][i]) << i;

    // Other ambient, same directions: a new block, and the colours go again.
    const float dim[3] = {0.1f, 0.1f, 0.1f};
    RyLightSetAmbient(dim);
    list.Reset();
    RyRenderStateEmit(nullptr, &local, &ryRenderState, &list);
    ASSERT_EQ(list.count, 1);
    ASSERT_EQ(list.head[0].opcode, 148);
    RyDListAppend(&list, 132, 4, 0);
    RyRenderDispatchList(list.head);
    const auto* again = rytest::Doubles().Last(SEMANTIC_LIGHTCOLORS_PS);
    ASSERT_NE(again, nullptr);
    EXPECT_FLOAT_EQ(again->values[0], 0.1f);
    // Only the ambient was changed, so the first directional colour in the new block is still 0.9.
    EXPECT_FLOAT_EQ(ryCurrentLightSet->colours[1][0], 0.9f);
    RyRenderEventPop();

    // The next frame's lists bring their own sets: the old one is forgotten.
    RyRenderEventReset();
    // The current set points into frame memory, so a new frame must drop it before other data is
    // written there.
    RyRenderContextBeginFrame();
    EXPECT_EQ(ryCurrentLightSet, nullptr);
    EXPECT_EQ(ryPendingShineMatrix, nullptr);
    RyRenderEventReset();

    ryShaderLevel = level;
    ryCurrentPassKind = passKind;
    ryCurrentLights = lights;
    ryLightSetCopy = copy;
    // The lights go back as a change, so no list takes the old serial as seen.
    std::memcpy(ryRenderState.ambient, state.ambient, sizeof state.ambient);
    std::memcpy(ryRenderState.lightDirections, state.lightDirections, sizeof state.lightDirections);
    std::memcpy(ryRenderState.lightColours, state.lightColours, sizeof state.lightColours);
    ++ryRenderState.serial;
    ++ryRenderState.counters[RY_RS_LIGHTS];
    ryFrameState.currentCamera = camera;
    RyRenderStateEmitReset();
    // The local buffer is about to be freed, so the frame memory must stop referring to it.
    ryFrameMemory = frameMemory;
    rytest::Doubles().Reset();
}

} // namespace

namespace {

// The word command points at the word the render state recorded; the mirror
// flag is that word, so a recorded 0 draws unmirrored whatever the address.
TEST_F(RenderEventsTest, TheWordCommandTakesItsFlagFromTheRecordedWord)
{
    const int32_t mirror = ryObjectConstants.mirror;
    const RYMTL* material = ryCurrentMaterial;
    ryCurrentMaterial = nullptr;
    // Both words have a non-null address, so a handler that took the address for the flag would
    // mirror in both rounds.
    alignas(16) static uint32_t words[2] = {0, 1};
    for (uint32_t which : {1u, 0u}) {
        SCOPED_TRACE(which);
        // Seven is neither recorded value, so a match shows that the handler wrote the flag in
        // this round.
        ryObjectConstants.mirror = 7;
        // Opcode 171 is not one of the replaced handlers, so the default one runs. It needs no
        // event on the stack, since 171 is not filtered.
        const RyDListCmd list[] = {Cmd(171, 3, RyDListOperand(&words[which])), Cmd(132, 4)};
        RyRenderDispatchList(list);
        EXPECT_EQ(ryObjectConstants.mirror, int32_t(which));
    }
    ryCurrentMaterial = material;
    ryObjectConstants.mirror = mirror;
}

} // namespace
