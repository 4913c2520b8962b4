// The deferred filter: program set choice and index rules, the split clear
// records, the pass order with recording light routines, and the targets and
// rotation textures on the emulated device.

#include "ry2api/ry3d/PC/rydeferredfilter_pc.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyPostTestSupport_test.h"
#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/RyTexDevice_test.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryrenderevents.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using rytest::RecordingDevice;

// Each row gives the scene depth format, shadow depth format and filtering mode in argument order,
// then the expected set, which is the first index of ryDeferredLightCode. The filtering mode can
// decide alone: scene 1 with shadow 3 gives set 1 for mode 1 and set 2 for mode 0. A combination
// without a program set must give -1, which a caller may not use as an index.
TEST(DeferredProgramChoice, TheSetFollowsTheSceneAndShadowDepthFormatsAndTheFilteringMode)
{
    struct Case {
        uint32_t s, h, p;
        int32_t set;
    } cases[] = {
        {1, 1, 0, 0}, {1, 3, 1, 1}, {1, 3, 0, 2}, {1, 1, 2, 2}, {1, 3, 2, 2}, {1, 1, 1, -1},
        {2, 2, 0, 3}, {2, 3, 2, 3}, {2, 3, 0, -1}, {3, 3, 0, 4}, {3, 1, 2, 4}, {3, 2, 0, -1},
        {0, 1, 0, -1}, {1, 2, 0, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyDeferredProgramSet(c.s, c.h, c.p), c.set) << c.s << " " << c.h << " " << c.p;
}

// Zeroes the whole key first, so projection mode, softness, point frustum and projected texture
// stay off unless a test sets them. Both factors default to non-zero, which selects the full
// lighting entry.
RyDeferredLightKey Key(int32_t type, int32_t kind, float specular = 1.0f, float diffuse = 1.0f)
{
    RyDeferredLightKey k = {};
    k.type = type;
    k.shadowKind = kind;
    k.specular = specular;
    k.diffuse = diffuse;
    return k;
}

// Types 0, 1 and 2 start at entries 0, 3 and 6. Within each block the offset is 0 when specular is
// non-zero, 1 when only diffuse is, and 2 when both are zero. Type 1 with specular 0.2 and diffuse
// 0 therefore gives 3 + 0 = 3: a non-zero specular factor wins whatever the diffuse factor is. An
// unknown type gives -1.
TEST(DeferredProgramChoice, UnshadowedEntriesByTypeAndWhichFactorsAreZero)
{
    struct Case {
        RyDeferredLightKey key;
        int32_t entry;
    } cases[] = {
        {Key(0, 0, 1.0f, 1.0f), 0}, {Key(0, 0, 0.0f, 0.5f), 1}, {Key(0, 0, 0.0f, 0.0f), 2},
        {Key(1, 0, 0.2f, 0.0f), 3}, {Key(1, 0, 0.0f, 1.0f), 4}, {Key(2, 0, 1.0f, 1.0f), 6},
        {Key(2, 0, 0.0f, 0.0f), 8}, {Key(7, 0), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyDeferredUnshadowedIndex(c.key), c.entry) << c.key.type;
    // A projected texture moves a type 2 light out of the 6 to 8 block: with specular zero and
    // diffuse non-zero it lands on entry 10.
    RyDeferredLightKey textured = Key(2, 0, 0.0f, 1.0f);
    textured.projectedTexture = 1;
    EXPECT_EQ(RyDeferredUnshadowedIndex(textured), 10);
}

// Checks three lookups on one key: the entry that computes the shadow term alone, the entry that
// lights and shadows in one draw, and the entry that lights from an already resolved shadow.
// Softness can matter to the first two but not the third: type 0 kind 1 gives 16 and 36 hard, 17
// and 37 soft, and 38 both ways. Type 0 with kind 3 has no programs, so all three give -1.
TEST(DeferredProgramChoice, ShadowTermAndShadowedLightingEntries)
{
    struct Case {
        int32_t type, kind, projection;
        uint8_t soft, frustum, texture;
        int32_t term, direct, resolved;
    } cases[] = {
        {0, 0, 0, 0, 0, 0, 12, 30, 32}, {0, 0, 2, 1, 0, 0, 15, 34, 35}, {0, 1, 0, 1, 0, 0, 17, 37, 38},
        {0, 1, 0, 0, 0, 0, 16, 36, 38}, {0, 5, 0, 0, 0, 0, 18, 39, 41}, {0, 3, 0, 0, 0, 0, -1, -1, -1},
        {1, 3, 0, 1, 0, 0, 25, 47, 48}, {1, 4, 0, 0, 0, 0, 22, 43, 45}, {1, 2, 0, 1, 0, 0, 23, 42, 42},
        {2, 0, 0, 0, 1, 0, 20, 49, 51}, {2, 0, 0, 1, 0, 1, 29, 53, 54}, {2, 0, 0, 0, 0, 0, 26, 49, 51},
    };
    for (const Case& c : cases) {
        RyDeferredLightKey k = Key(c.type, c.kind);
        k.projectionMode = c.projection;
        k.soft = c.soft;
        k.pointFrustum = c.frustum;
        k.projectedTexture = c.texture;
        // The soft flag is widened to int because a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind << " soft " << int(c.soft));
        EXPECT_EQ(RyDeferredShadowTermIndex(k), c.term);
        EXPECT_EQ(RyDeferredShadowedIndex(k, false), c.direct);
        EXPECT_EQ(RyDeferredShadowedIndex(k, true), c.resolved);
    }
}

// The results are x, y, width and height as fractions of the target, while the input is a left,
// bottom, right, top rectangle in clip space. An atlas row is a quarter of the height, so the
// whole rectangle in row 2 starts at y 0.5 and is 0.25 high.
TEST(DeferredShadowSplits, ClearAreaAndScissorOfARectangleInEachAtlasRowAndOnACubeFace)
{
    const float whole[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    float out[4];
    for (int32_t row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(RyDeferredClearArea(whole, row, false, out));
        EXPECT_FLOAT_EQ(out[0], 0.0f);
        EXPECT_FLOAT_EQ(out[1], 0.25f * float(row));
        EXPECT_FLOAT_EQ(out[2], 1.0f);
        EXPECT_FLOAT_EQ(out[3], 0.25f);
        RyDeferredCasterScissor(whole, row, false, out);
        EXPECT_FLOAT_EQ(out[1], 0.25f * float(row));
        EXPECT_FLOAT_EQ(out[3], 0.25f);
    }
    // The right upper quarter of a set's clip space.
    const float quarter[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    // Clip x from 0 to 1 becomes 0.5 plus a width of 0.5. Clip y points up while target y points
    // down, so the upper half begins at the very top of row 1, at 0.25, and takes half of the
    // row's height, 0.125.
    RyDeferredCasterScissor(quarter, 1, false, out);
    EXPECT_FLOAT_EQ(out[0], 0.5f);
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    EXPECT_FLOAT_EQ(out[3], 0.125f);
    ASSERT_TRUE(RyDeferredClearArea(quarter, 1, false, out));
    EXPECT_FLOAT_EQ(out[1], 0.25f);
    EXPECT_FLOAT_EQ(out[3], 0.125f);
    // With the cube flag the rectangle covers a whole face and the index adds no offset. Index 4
    // would lie beyond the last atlas row, yet y stays 0 and the height is half of the face, 0.5.
    RyDeferredCasterScissor(quarter, 4, true, out);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[3], 0.5f);
    // Left and right are both 0.5, so the rectangle has no width and the function reports that
    // there is nothing to clear.
    const float empty[4] = {0.5f, -1.0f, 0.5f, 1.0f};
    EXPECT_FALSE(RyDeferredClearArea(empty, 0, false, out));
}

TEST(DeferredFilterObject, ConstructionResizeBeginViewAndIsActive)
{
    RyDeferredFilter object;
    RyDeferredFilter* filter = &object;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(filter->splitNeedsClear[i], 1);
        EXPECT_EQ(filter->splitRects[i][0], -1.0f);
        EXPECT_EQ(filter->splitRects[i][3], 1.0f);
    }
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(filter->faceNeedsClear[i], 1);
    // One entry of each record is changed here so that the checks after Resize can tell a real
    // reset from values the constructor left behind.
    filter->splitNeedsClear[2] = 0;
    filter->faceNeedsClear[5] = 0;
    filter->splitRects[2][0] = 0.25f;
    filter->faceRects[5][2] = 0.5f;
    // This flag is a global that other tests also change, so it is lowered first to show that
    // Resize raises it.
    ryDeferredFullClearPending = 0;
    filter->Resize(10, 10);
    EXPECT_EQ(filter->splitNeedsClear[2], 1);
    EXPECT_EQ(filter->faceNeedsClear[5], 1);
    EXPECT_EQ(filter->splitRects[2][0], -1.0f);
    EXPECT_EQ(filter->faceRects[5][2], 1.0f);
    EXPECT_EQ(ryDeferredFullClearPending, 1);

    RyLightRenderRecord a = {}, b = {};
    // The third entry lies past the count of 2 set below. It shows that BeginView nulls just the
    // counted entries of the caller's array.
    RyLightRenderRecord* list[3] = {&a, &b, &a};
    // The active flag is not enough by itself: IsActive also needs a non-zero light count.
    filter->active = 1;
    EXPECT_FALSE(filter->IsActive()); // no lights
    filter->lights = list;
    filter->lightCount = 2;
    EXPECT_TRUE(filter->IsActive());
    filter->BeginView();
    EXPECT_EQ(filter->lightCount, 0u);
    EXPECT_EQ(list[0], nullptr);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_EQ(list[2], &a); // beyond the count
    EXPECT_FALSE(filter->IsActive());
    filter->EndFrame();
    EXPECT_EQ(filter->active, 0);
}

// ---------------------------------------------------------------------------
// On a recording device.

// A light with render sets, each with a caster rectangle.
struct TestLight {
    RyLightRenderRecord record = {};
    // The sets are held by pointer so that their addresses stay valid when this vector grows;
    // setPointers and the record refer to them.
    std::vector<std::unique_ptr<RyShadowCascade>> sets;
    std::vector<RyShadowCascade*> setPointers;
    std::vector<RyLightRenderRecord*> subs;
    // Shared as the caster list head of every set that has casters. The sets keep its address, so
    // the light must stay where it is once sets are added.
    RyDListCmd command = {};

    // The two flags decide how Render treats the light: (1, 0) is plain lit, (0, 1) only casts
    // shadow, (1, 1) does both and (0, 0) is skipped.
    TestLight(uint8_t lights, uint8_t shadow)
    {
        command.opcode = 132;
        command.kind = 2; // ends the list
        record.lightsScene = lights;
        record.shadow = shadow;
    }
    // Without casters the list heads are left unset, so the set has nothing to draw. With valid 0
    // the rectangle is stored but marked as not usable for rejecting the set.
    RyShadowCascade* AddSet(const float rect[4], bool casters, int32_t valid = 1)
    {
        sets.push_back(std::make_unique<RyShadowCascade>());
        RyShadowCascade* s = sets.back().get();
        std::memcpy(s->mapBounds, rect, sizeof s->mapBounds);
        s->boundsValid = valid;
        s->index = int32_t(sets.size()) - 1;
        if (casters)
            s->casters[0].head = &command;
        setPointers.push_back(s);
        // A push_back may move the pointer array, so the record is pointed at it again after each
        // addition.
        record.cascades.array = setPointers.data();
        record.cascades.count = int32_t(setPointers.size());
        return s;
    }
    // The sub-light is not owned here and must outlive this light.
    void AddSub(RyLightRenderRecord* sub)
    {
        subs.push_back(sub);
        record.faces.array = subs.data();
        record.faces.count = int32_t(subs.size());
    }
};

// One ordered log for the pass routines and the device calls between them, so a test can compare
// the whole sequence at once.
std::vector<std::string> gOps;
std::string Name(const RyLightRenderRecord* light);
// A light's position here is its number in the log, so the order of registration fixes the
// expected strings.
std::vector<const RyLightRenderRecord*> gNames;
RecordingDevice* gDevice = nullptr;

std::string Name(const RyLightRenderRecord* light)
{
    for (size_t i = 0; i < gNames.size(); ++i)
        if (gNames[i] == light)
            return "L" + std::to_string(i);
    return "?";
}

// Device calls since the last op, folded into the op log.
size_t gSeen = 0;
// Each recording routine calls this before logging itself, so device calls made since the previous
// entry land ahead of it. Calls after the last routine need one more call at the end.
void NoteDevice()
{
    if (!gDevice)
        return;
    for (size_t i = gSeen; i < gDevice->calls.size(); ++i) {
        // Argument 2 of Clear is the flag mask. Texture bindings on stages other than 0 and 5 are
        // dropped to keep the log short.
        const rytest::Call& c = gDevice->calls[i];
        if (c.name == "Clear")
            gOps.push_back("clear " + std::to_string(c.args[2].u));
        else if (c.name == "SetTexture" && (c.args[0].u == 0 || c.args[0].u == 5))
            gOps.push_back("stage " + std::to_string(c.args[0].u)); // the copy and the darkening pass
    }
    gSeen = gDevice->calls.size();
}

void RecordShadowPass(RyDeferredFilter*, const RyLightRenderRecord* light)
{
    NoteDevice();
    gOps.push_back("shadow " + Name(light));
}
// The pass mode is read at the moment of the resolve, which shows whether the filter changed it
// between passes.
void RecordResolve(RyDeferredFilter*, const RyLightRenderRecord* light, bool first)
{
    NoteDevice();
    gOps.push_back("resolve " + Name(light) + (first ? " first" : "") + " mode " + std::to_string(ryPassMode));
}
void RecordLightDraw(RyDeferredFilter*, const RyLightRenderRecord* light, bool shadowed, bool resolved)
{
    NoteDevice();
    gOps.push_back("light " + Name(light) + (shadowed ? " shadowed" : "") + (resolved ? " resolved" : ""));
}

class DeferredRecording : public ::testing::Test {
protected:
    // Points the engine's globals at the recording device and a 64 by 64 back buffer. What is
    // saved here is put back in TearDown.
    void SetUp() override
    {
        savedCache_ = ryStateCacheEnabled;
        savedOps_ = ryDeferredPassOps;
        ryDevice = &device_;
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = &device_;
        ryDeviceRecord.backBufferWidth = 64;
        ryDeviceRecord.backBufferHeight = 64;
        RyStateCacheReset();
        ryStateCacheEnabled = 0; // every texture binding reaches the device
        ryPassMode = 4;
        ryViewportFractions[0] = ryViewportFractions[1] = 0.0f;
        ryViewportFractions[2] = ryViewportFractions[3] = 1.0f;
        RyRenderEventReset();
        gOps.clear();
        gNames.clear();
        gDevice = &device_;
        gSeen = 0;
        // Records without device textures: the recording device takes the
        // bindings of whatever surface they have (none).
        atlas_.format = 113;
        // 4096 rows of texels make four atlas rows of 1024, the same size as a cube face below.
        atlas_.width = 1024;
        atlas_.height = 4096;
        cube_.format = 103;
        cube_.width = cube_.height = 1024;
        filter_->shadowColour = &atlas_;
        filter_->cubeColour = &cube_;
    }
    // Globals that point into this fixture or at a test's local light are cleared, since they
    // would dangle once the test ends.
    void TearDown() override
    {
        ryEngineEffectSurfaces[0] = RYEFFECTSURFACE{};
        ryEngineEffectSurfaces[1] = RYEFFECTSURFACE{};
        ryDeferredPassOps = savedOps_;
        gDevice = nullptr;
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        RyStateCacheReset();
        ryStateCacheEnabled = savedCache_;
        ryPassMode = 0;
        ryTargetOutput = RyTargetOutput{};
        ryShadowLight = nullptr;
        RyRenderEventReset();
    }
    // Opt-in: tests that skip this keep the filter's own pass routines.
    void Recording() { ryDeferredPassOps = {&RecordShadowPass, &RecordResolve, &RecordLightDraw}; }
    void Run(std::vector<RyLightRenderRecord*> lights)
    {
        // Kept in a member because the filter holds just a pointer to the array, which must stay
        // alive after this function returns.
        list_ = std::move(lights);
        for (RyLightRenderRecord* l : list_)
            gNames.push_back(l);
        filter_->lights = list_.data();
        filter_->lightCount = uint32_t(list_.size());
        // Empties the list of recorded calls rather than clearing a target. The read position
        // gSeen has to go back to 0 with it, or NoteDevice would skip the new calls.
        device_.Clear();
        gSeen = 0;
        filter_->Render();
        // Picks up calls made after the last pass routine, such as the final darkening draw.
        NoteDevice();
    }
    RecordingDevice device_;
    RyTexture atlas_ = {};
    RyTexture cube_ = {};
    RyDeferredFilter object_;
    RyDeferredFilter* filter_ = &object_;
    std::vector<RyLightRenderRecord*> list_;
    RyDeferredPassOps savedOps_ = {};
    uint8_t savedCache_ = 1;
};

TEST_F(DeferredRecording, NoListOrAnEmptyFirstEntryDoesNothingAtAll)
{
    Recording();
    // First early exit: the filter has no list yet. The second call below has a count of 1 but a
    // null first entry.
    filter_->Render();
    RyLightRenderRecord* none[1] = {nullptr};
    filter_->lights = none;
    filter_->lightCount = 1;
    filter_->Render();
    EXPECT_TRUE(device_.calls.empty());
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
}

TEST_F(DeferredRecording, PlainLitLightsClearTheStencilAndAreDrawnOnceUnshadowed)
{
    Recording();
    // The light with neither flag is still registered as L1, so the expected log goes from L0
    // straight to L2.
    TestLight a(1, 0), b(1, 0), ignored(0, 0);
    ryPassMode = 3;
    Run({&a.record, &ignored.record, &b.record});
    // D3DCLEAR_STENCIL = 4; mode 3 copies nothing.
    const std::vector<std::string> expected = {"clear 4", "light L0", "light L2"};
    EXPECT_EQ(gOps, expected);
    EXPECT_EQ(filter_->plainLitCount, 2u);
    EXPECT_EQ(filter_->shadowOnlyCount, 0u);
    EXPECT_EQ(filter_->shadowedLitCount, 0u);
    // Back at 0 after a pass that did work, so the render events were closed again.
    EXPECT_EQ(g_renderContext_currentEventIndex, 0);
}

TEST_F(DeferredRecording, ShadowOnlyLightsResolveInTurnThenTheFrameIsDarkenedOnce)
{
    Recording();
    TestLight a(0, 1), b(0, 1);
    Run({&a.record, &b.record});
    // Mode 4: the scene colour copy comes after the resolves, then the one
    // darkening draw.
    // Without a luminance target nothing is bound or cleared for the resolves.
    const std::vector<std::string> expected = {"clear 4",   "shadow L0",         "resolve L0 first mode 4",
                                               "shadow L1", "resolve L1 mode 4", "stage 0",
                                               "stage 5",   "stage 5"};
    EXPECT_EQ(gOps, expected);
    EXPECT_EQ(filter_->shadowOnlyCount, 2u);
}

TEST_F(DeferredRecording, ASplitShadowedLightResolvesEachSubLightThenDrawsOnceFromTheLuminanceTarget)
{
    Recording();
    TestLight light(1, 1);
    RyLightRenderRecord subs[3] = {};
    for (RyLightRenderRecord& s : subs)
        light.AddSub(&s);
    TestLight plain(1, 1);
    // The sub-lights are registered first and become L0 to L2. The split light is then L3 and the
    // plain one L4.
    gNames = {&subs[0], &subs[1], &subs[2]};
    ryPassMode = 3;
    list_ = {&light.record, &plain.record};
    for (RyLightRenderRecord* l : list_)
        gNames.push_back(l);
    filter_->lights = list_.data();
    filter_->lightCount = 2;
    device_.Clear();
    filter_->Render();
    NoteDevice();
    // The split light itself gets no shadow pass; its three sub-lights do, and their resolves feed
    // one draw marked resolved. The light without sub-lights is drawn shadowed straight after its
    // own shadow pass, with no resolve.
    const std::vector<std::string> expected = {
        "clear 4",   "shadow L0", "resolve L0 first mode 3", "shadow L1", "resolve L1 mode 3",
        "shadow L2", "resolve L2 mode 3",    "light L3 shadowed resolved", "shadow L4", "light L4 shadowed"};
    EXPECT_EQ(gOps, expected);
    EXPECT_EQ(ryPassMode, 3);
}

TEST_F(DeferredRecording, ShadowPassRecordsWhatEachSplitDrewAndClearsOnlyThat)
{
    const float whole[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    const float small[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    // Lies wholly outside the -1 to 1 clip range. It is used twice, once as a valid rectangle and
    // once as an invalid one, so that only the validity flag differs.
    const float off[4] = {2.0f, 2.0f, 3.0f, 3.0f};
    TestLight light(0, 1);
    light.AddSet(small, true);
    light.AddSet(whole, false); // no casters
    light.AddSet(off, true);    // rectangle off the map
    light.AddSet(off, true, 0); // rectangle not valid: drawn
    // Marks every split as needing a clear and raises the full clear flag, which gives the first
    // pass a known start.
    filter_->Resize(0, 0);
    RyDeferredShadowPass(filter_, &light.record);
    // The record keeps what each split drew, for the next frame's clear. Splits 0 and 3 drew;
    // split 1 had no casters and split 2 was rejected by its rectangle.
    EXPECT_EQ(filter_->splitNeedsClear[0], 1);
    EXPECT_EQ(filter_->splitNeedsClear[1], 0);
    EXPECT_EQ(filter_->splitNeedsClear[2], 0);
    EXPECT_EQ(filter_->splitNeedsClear[3], 1);
    EXPECT_EQ(filter_->splitRects[0][0], -0.5f);
    EXPECT_EQ(filter_->splitRects[1][0], -1.0f);
    // The first frame after a resize clears each split (whole rectangles).
    EXPECT_EQ(device_.Count("Clear"), 4u);
    EXPECT_EQ(ryDeferredFullClearPending, 0);
    EXPECT_EQ(ryShadowPassFlag, 0);
    // 15 is all four channel bits, 1 + 2 + 4 + 8: colour writes, off while casters are drawn, must
    // be on again for the passes that follow.
    EXPECT_EQ(device_.LastRenderState(D3DRS_COLORWRITEENABLE), 15u);
    EXPECT_EQ(ryShadowLight, &light.record);

    // Next frame: split 1 and 2 drew nothing and are not cleared.
    device_.Clear();
    RyDeferredShadowPass(filter_, &light.record);
    EXPECT_EQ(device_.Count("Clear"), 2u);
    // Every split sent no colour while its casters were drawn.
    size_t offs = 0;
    for (const rytest::Call& c : device_.Named("SetRenderState"))
        if (c.args[0].u == D3DRS_COLORWRITEENABLE && c.args[1].u == 0)
            ++offs;
    EXPECT_GE(offs, 1u);
}

TEST_F(DeferredRecording, MoreRenderSetsThanAtlasRowsDrawOnlyTheFirstFour)
{
    const float whole[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    TestLight light(0, 1);
    for (int i = 0; i < 6; ++i)
        light.AddSet(whole, true);
    filter_->Resize(0, 0);
    // Lowered after Resize so that the clears counted below come from the per-split records rather
    // than from the full clear.
    ryDeferredFullClearPending = 0;
    RyDeferredShadowPass(filter_, &light.record);
    EXPECT_EQ(device_.Count("Clear"), 4u);
    // A cube light has six face records.
    light.record.shadowKind = 3;
    // Resets the face records too, so each of the six faces is due for a clear. The six sets added
    // above supply one per face.
    filter_->Resize(0, 0);
    device_.Clear();
    RyDeferredShadowPass(filter_, &light.record);
    EXPECT_EQ(device_.Count("Clear"), 6u);
}

// ---------------------------------------------------------------------------
// On the emulated device.

class DeferredDevice : public ry::test::TexDeviceTest {
protected:
    // The base class sets up the device first. Shadow method 2 is the one for which Create makes
    // targets, and cube shadows start off so that a test has to ask for them.
    void SetUp() override
    {
        TexDeviceTest::SetUp();
        // Shared textures an earlier device's filter left behind are gone with it.
        RyDeferredNoiseTexture = nullptr;
        RyDeferredNeutralTexture = nullptr;
        savedSettings_ = RyEngineSettings;
        RyEngineSettings.shadowMethod = 2;
        RyEngineSettings.shadowsEnabled = 1;
        ryDeferredCubeShadows = 0;
    }
    // The inner scope ends the GL section before the base class takes the device down. Everything
    // that destroys textures has to happen inside it.
    void TearDown() override
    {
        {
            RyGLContextSection section;
            // Let go of the targets bound as the engine's effect surfaces
            // before they are destroyed.
            RyRenderTargetModeSet(4);
            RyEffectSurfaceSet(&ryEngineEffectSurfaces[0], nullptr, 0, 0, 0);
            RyEffectSurfaceSet(&ryEngineEffectSurfaces[1], nullptr, 0, 0, 0);
            ryPass5Colour = ryPass5Depth = nullptr;
            filter_.Release();
            // Release keeps the luminance target and the two shared textures, so they are
            // destroyed separately here.
            DestroyShared(filter_.luminanceTarget);
            DestroyShared(RyDeferredNoiseTexture);
            DestroyShared(RyDeferredNeutralTexture);
        }
        RyEngineSettings = savedSettings_;
        ryDeferredCubeShadows = 0;
        ryShadowLight = nullptr;
        TexDeviceTest::TearDown();
    }
    // Takes the pointer by reference so that it is null afterwards; a texture that was not made is
    // simply passed over.
    static void DestroyShared(RyTexture*& t)
    {
        if (t)
            RyTexDestroy(t);
        t = nullptr;
    }
    // The GL section ends with this function, so a test that calls the filter on the device
    // afterwards opens its own.
    void Create()
    {
        RyGLContextSection section;
        filter_.Create(64, 64, nullptr);
    }
    RyDeferredFilter filter_;
    RySettings savedSettings_ = {};
};

TEST_F(DeferredDevice, CreateMakesTheTargetsAndTheRotationTextures)
{
    Create();
    ASSERT_NE(filter_.luminanceTarget, nullptr);
    EXPECT_EQ(filter_.luminanceTarget->width, 64);
    EXPECT_EQ(filter_.cubeColour, nullptr); // cube switch off
    EXPECT_EQ(filter_.cubeDepth, nullptr);
    ASSERT_NE(filter_.noShadowTarget, nullptr);
    ASSERT_NE(RyDeferredNoiseTexture, nullptr);
    ASSERT_NE(RyDeferredNeutralTexture, nullptr);
    // Without both atlas targets shadows are switched off.
    EXPECT_EQ(RyEngineSettings.shadowsEnabled, filter_.shadowColour && filter_.shadowDepth ? 1 : 0);

    const std::string noise = ry::test::TexDevice::ReadLevel(RyDeferredNoiseTexture, 0, 0, 64 * 64 * 4);
    ASSERT_EQ(noise.size(), size_t(64 * 64 * 4));
    int distinctBlue = 0;
    int lastBlue = -1;
    for (size_t i = 0; i < noise.size(); i += 4) {
        // Texels are stored in the order blue, green, red, alpha.
        const int blue = uint8_t(noise[i]), green = uint8_t(noise[i + 1]), red = uint8_t(noise[i + 2]);
        ASSERT_EQ(uint8_t(noise[i + 3]), 0) << i;
        // Red and green hold the cosine and sine of a rotation, scaled by 127 around 128. At 45
        // degrees each is 89.8, cut to 89, and the length becomes 125.9, still within the 1.5
        // allowed.
        const double x = red - 128.0, y = green - 128.0;
        // Truncation loses at most one unit on each axis.
        EXPECT_NEAR(std::sqrt(x * x + y * y), 127.0, 1.5) << i;
        EXPECT_GE(y, -1.0) << i;
        EXPECT_LE(y, x + 1.0) << i; // below the diagonal: the first eighth of a turn
        // Counts changes between neighbouring texels, not different values overall. Starting from
        // -1 makes the first texel count as a change.
        if (blue != lastBlue)
            ++distinctBlue;
        lastBlue = blue;
    }
    EXPECT_GT(distinctBlue, 100);
    const std::string neutral = ry::test::TexDevice::ReadLevel(RyDeferredNeutralTexture, 0, 0, 4);
    // Red 255 and green 128 give x = 127 and y = 0, a rotation by zero. The explicit length is
    // needed because the literal begins with a zero byte, which would otherwise end the string at
    // once.
    EXPECT_EQ(neutral, std::string("\x00\x80\xFF\x00", 4));
}

TEST_F(DeferredDevice, ShadowMethodOtherThanTwoMakesNothing)
{
    RyEngineSettings.shadowMethod = 1;
    Create();
    EXPECT_EQ(filter_.luminanceTarget, nullptr);
    EXPECT_EQ(filter_.shadowColour, nullptr);
    EXPECT_EQ(RyDeferredNoiseTexture, nullptr);
}

TEST_F(DeferredDevice, ReleaseTwiceDestroysNothingTheSecondTime)
{
    // Cube targets are requested so that the check for a null cubeColour after Release covers them
    // as well.
    ryDeferredCubeShadows = 1;
    Create();
    RyTexture* luminance = filter_.luminanceTarget;
    RyGLContextSection section;
    filter_.Release();
    EXPECT_EQ(filter_.shadowColour, nullptr);
    EXPECT_EQ(filter_.cubeColour, nullptr);
    EXPECT_EQ(filter_.noShadowTarget, nullptr);
    EXPECT_EQ(filter_.luminanceTarget, luminance); // kept
    const RyTexture* noise = RyDeferredNoiseTexture;
    filter_.Release();
    EXPECT_EQ(filter_.luminanceTarget, luminance);
    // The shared noise texture is still found by its handle, so neither Release destroyed it.
    EXPECT_EQ(RyTexFromHandle(noise->id), noise);
}

TEST_F(DeferredDevice, BeginShadowSplitSetsTheRowViewportOfTheAtlas)
{
    Create();
    if (!filter_.shadowColour)
        GTEST_SKIP() << "no atlas target on this device";
    RyLightRenderRecord light = {};
    // BeginShadowSplit takes the kind of light from this global, so it has to be set before the
    // call.
    ryShadowLight = &light;
    RyGLContextSection section;
    // Row 3 starts at 3 * 0.25 = 0.75 of the atlas height and is 0.25 high.
    filter_.BeginShadowSplit(3);
    EXPECT_FLOAT_EQ(ryViewportFractions[0], 0.0f);
    EXPECT_FLOAT_EQ(ryViewportFractions[1], 0.75f);
    EXPECT_FLOAT_EQ(ryViewportFractions[2], 1.0f);
    EXPECT_FLOAT_EQ(ryViewportFractions[3], 0.25f);
    EXPECT_EQ(ryPassMode, 5);
    EXPECT_EQ(ryPass5Colour, filter_.shadowColour);
    // A cube light without cube targets binds nothing (there is no target
    // to size a viewport by) and draws nothing.
    light.shadowKind = 3;
    // Cube shadows are off in this fixture, so there is no cube target. The colour target from the
    // previous call stays bound, while the viewport goes back to the full height.
    filter_.BeginShadowSplit(0);
    EXPECT_EQ(ryPass5Colour, filter_.shadowColour);
    EXPECT_FLOAT_EQ(ryViewportFractions[1], 0.0f);
    EXPECT_FLOAT_EQ(ryViewportFractions[3], 1.0f);
}

} // namespace
