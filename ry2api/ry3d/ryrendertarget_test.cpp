// Render targets over the dynamic target records and the texture table (no
// device: textures without device objects), filled by the real view loop.

#include "ry2api/ry3d/ryrendertarget.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryviewhelpers.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rytimer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<int> gFilled;
void Fill(void* owner) { gFilled.push_back(*static_cast<int*>(owner)); }

class RenderTargets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ry::test::EnsureMainThread();
        // No device: textures get their records without device objects.
        savedDevice_ = ryDevice;
        savedRecord_ = ryDeviceRecord;
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        // The texture table another test left stays as it is when it has room for the targets.
        uint32_t free = 0;
        for (RyTexture* t = ryTexSystem.freeRecords; t; t = t->next)
            ++free;
        // Each target takes a colour and a depth texture.
        ownTable_ = !ryTexSystem.handles || free < 2 * RY_DYN_TARGETS + 1;
        if (ownTable_) {
            RyTexInit(kSlots);
            RyTexSetLevelMark(0);
        }
        gFilled.clear();
        // The pool is the process's: this test starts from an empty one and gives the old one back.
        savedPool_ = ryDynTargets;
        std::memset(&ryDynTargets, 0, sizeof ryDynTargets);
    }
    void TearDown() override
    {
        for (RyRenderTarget* t : made)
            RyRenderTargetRelease(t);
        if (ownTable_) {
            for (uint32_t i = 0; i < kSlots; ++i)
                if (ryTexSystem.handles[i])
                    RyTexDestroy(ryTexSystem.handles[i]);
        }
        RyTexReducePass();
        ryDynTargets = savedPool_;
        ryDevice = savedDevice_;
        ryDeviceRecord = savedRecord_;
    }
    RyRenderTarget* Make(int32_t w = 512, int32_t h = 512)
    {
        RyRenderTarget* t = RyRenderTargetCreate(1, w, h);
        if (t)
            made.push_back(t);
        return t;
    }
    static constexpr uint32_t kSlots = 2 * RY_DYN_TARGETS + 8;
    std::vector<RyRenderTarget*> made;
    RyDynTargetPool savedPool_{};
    bool ownTable_ = false;
    Tevra::IDirect3DDevice9* savedDevice_ = nullptr;
    RYDEVICE savedRecord_{};
};

TEST_F(RenderTargets, ATargetIsARecordAndATextureAndTheSeventeenthIsRefused)
{
    RyRenderTarget* t = Make();
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->record, nullptr);
    ASSERT_NE(t->texture, nullptr);
    EXPECT_EQ(t->texture->width, 512);
    EXPECT_EQ(t->record->maxWidth, 512);
    EXPECT_EQ(t->record->targetWord, 1u);
    EXPECT_EQ(reinterpret_cast<RyRenderTarget*>(t->record->user), t);
    EXPECT_EQ(RyRenderTargetCreate(1, 0, 512), nullptr);
    while (made.size() < RY_DYN_TARGETS)
        ASSERT_NE(Make(64, 64), nullptr);
    const int32_t liveTextures = [] {
        int32_t n = 0;
        for (uint32_t i = 0; i < ryTexSystem.capacity; ++i)
            n += ryTexSystem.handles[i] ? 1 : 0;
        return n;
    }();
    EXPECT_EQ(Make(64, 64), nullptr); // the pool is exhausted: no texture is left behind either
    int32_t after = 0;
    for (uint32_t i = 0; i < ryTexSystem.capacity; ++i)
        after += ryTexSystem.handles[i] ? 1 : 0;
    EXPECT_EQ(after, liveTextures);
    RyRenderTargetRelease(made.back());
    made.pop_back();
    EXPECT_NE(Make(64, 64), nullptr); // a released record serves again
}

TEST_F(RenderTargets, ATargetHasADepthBufferOfItsSizeAndReleasingItDropsItsPasses)
{
    RyRenderTarget* t = Make(256, 128);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->depth, nullptr);
    EXPECT_EQ(t->depth->width, 256);
    EXPECT_EQ(t->depth->height, 128);
    RyRenderTarget* other = Make(64, 64);
    ASSERT_NE(other, nullptr);
    // Passes of both, recorded and handed over; the released one's go from both lists.
    ryDynTargetPasses.passes[0] = RyDynTargetPass{t->texture, t->depth, 0, 0};
    ryDynTargetPasses.passes[1] = RyDynTargetPass{other->texture, other->depth, 1, 0};
    ryDynTargetPasses.count = 2;
    const RyRenderFrame savedFrame = ryRenderFrame;
    ryRenderFrame.targetPasses[0] = ryDynTargetPasses.passes[0];
    ryRenderFrame.targetPassCount = 1;
    RyRenderTargetRelease(t);
    made.erase(made.begin());
    EXPECT_EQ(ryDynTargetPasses.count, 1);
    EXPECT_EQ(ryDynTargetPasses.passes[0].colour, other->texture);
    EXPECT_EQ(ryRenderFrame.targetPassCount, 0);
    ryDynTargetPasses.count = 0;
    ryRenderFrame = savedFrame;
}

// A holder keeps its texture's surface by the texture's address: a texture
// made later at the same address must not be bound through the old surface.
TEST_F(RenderTargets, TheEnginesTargetHoldersLetGoOfADestroyedTexture)
{
    const RYEFFECTSURFACE saved = ryEngineEffectSurfaces[0];
    RyTexture* texture = RyTexCreateTarget(32, 32, 1, RY_TEX_USAGE_TARGET, 103, nullptr);
    ASSERT_NE(texture, nullptr);
    RyEffectSurfaceSet(&ryEngineEffectSurfaces[0], texture, 0, 0, 0);
    ASSERT_EQ(ryEngineEffectSurfaces[0].texture, texture);
    RyTexDestroy(texture);
    EXPECT_EQ(ryEngineEffectSurfaces[0].texture, nullptr);
    EXPECT_EQ(ryEngineEffectSurfaces[0].surface, nullptr);
    ryEngineEffectSurfaces[0] = saved;
}

TEST_F(RenderTargets, TheViewLoopFillsUsedActiveTargetsLastToFirst)
{
    int a = 1, b = 2, c = 3;
    RyRenderTarget* ta = Make();
    RyRenderTarget* tb = Make();
    RyRenderTarget* tc = Make();
    ASSERT_TRUE(ta && tb && tc);
    RyRenderTargetSetCallback(ta, Fill, &a);
    RyRenderTargetSetCallback(tb, Fill, &b);
    RyRenderTargetSetCallback(tc, Fill, &c);
    ta->record->used = ta->record->active = 1;
    tc->record->used = tc->record->active = 1;
    tb->record->used = 1; // used but not active: never filled
    RyDynTargetsRender();
    EXPECT_EQ(gFilled, (std::vector<int>{1, 3})); // the first made is the list's last
    EXPECT_EQ(ta->record->used, 1);
}

// A record whose switch value has a low byte draws with the render switch raised, and lowers it after.
TEST_F(RenderTargets, ASwitchValueRaisesTheRenderSwitchForItsCallbackOnly)
{
    static std::vector<int> seen;
    seen.clear();
    int owners[2] = {0, 0};
    RyRenderTarget* plain = Make();
    RyRenderTarget* switched = Make();
    ASSERT_TRUE(plain && switched);
    auto note = [](void*) { seen.push_back(RyRenderOptionByte0()); };
    RyRenderTargetSetCallback(plain, note, &owners[0]);
    RyRenderTargetSetCallback(switched, note, &owners[1]);
    plain->record->switchValue = 0x100; // only the low byte counts
    switched->record->switchValue = 0x01;
    plain->record->used = plain->record->active = 1;
    switched->record->used = switched->record->active = 1;
    RyDynTargetsRender();
    EXPECT_EQ(seen, (std::vector<int>{0, 1})); // the first made is walked first (the list's last)
    EXPECT_EQ(RyRenderOptionByte0(), 0);
}

TEST_F(RenderTargets, TheMainViewsSetUpStageRunsTheCallbacks)
{
    int owner = 7;
    RyRenderTarget* t = Make();
    ASSERT_NE(t, nullptr);
    RyRenderTargetSetCallback(t, Fill, &owner);
    std::memset(static_cast<void*>(&ryRenderPass), 0, sizeof(ryRenderPass));
    std::memset(static_cast<void*>(&ryEffectBeams), 0, sizeof(ryEffectBeams));
    for (RYVIEW& v : ryViewTable) {
        std::memset(v.callbacks, 0, sizeof(v.callbacks));
        v.enabled = 0;
        v.points.count = 0;
        v.lightSummary[1] = 0;
    }
    RyDListGlobalInit(0);
    RyDListFrameReset();
    rySelectedView = 0;
    ryRenderPass.mainViewRequest = 1;
    RyRenderViews();
    EXPECT_TRUE(gFilled.empty()); // not drawn this frame: nothing to fill
    t->record->used = t->record->active = 1;
    ryRenderPass.mainViewRequest = 1;
    RyRenderViews();
    EXPECT_EQ(gFilled, (std::vector<int>{7}));
    rySelectedView = -1;
}

} // namespace

TEST_F(RenderTargets, ARenderTextureIsARenderTargetOfItsSize)
{
    RyRenderTarget* t = RyRenderTexCreate(1, 128, 128);
    ASSERT_NE(t, nullptr);
    made.push_back(t);
    EXPECT_EQ(t->texture->width, 128);
    EXPECT_EQ(t->record->maxWidth, 128);
}
