// A painting with its own fixed view on the emulated device (Mesa): its
// 512 x 512 render target is filled through the target's callback, run by
// the real view loop, and the picture is read back.

#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/PaintingSurfaceTestSupport_test.h"
#include "game/transitions/ScreenFade.h"

#include "game/levels/GameWorld.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrendertarget.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr uint32_t kPicture = 0xFF30A050u;
constexpr uint32_t kScreen = 0xFF2040F0u;
WorldInfo gLevel;
int gRenders = 0;

class PaintingOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        if (painting_.target)
            painting_.Shutdown();
        gGizmoPainting = saved_;
        gCurrentWorld = keptWorld_;
        gScreenFadeCurrent = keptFade_;
        ryDynTargets = savedPool_;
        ryDynTargetPasses.count = 0;
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
        rig_.Stop();
        DeviceCreateTest::TearDown();
    }
    // The picture's pixels of the colour (0xRRGGBB); the colour of the
    // first texel when asked.
    int32_t Lit(uint32_t colour = kPicture & 0xFFFFFFu, uint32_t* first = nullptr)
    {
        RyTexture* texture = painting_.target ? painting_.target->texture : nullptr;
        RyTexHardware* hw = texture ? texture->hardwareRecord : nullptr;
        if (!hw || !hw->deviceTexture)
            return -1;
        RyGLContextSection section;
        Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
        Tevra::IDirect3DSurface9* level = nullptr;
        Tevra::IDirect3DSurface9* memory = nullptr;
        int32_t lit = -1;
        if (static_cast<Tevra::IDirect3DTexture9*>(hw->deviceTexture)->GetSurfaceLevel(0, &level) == D3D_OK &&
            device->CreateOffscreenPlainSurface(kPaintingTargetSize, kPaintingTargetSize, D3DFMT_A8R8G8B8,
                                                D3DPOOL_SYSTEMMEM, &memory, nullptr) == D3D_OK &&
            device->GetRenderTargetData(level, memory) == D3D_OK) {
            D3DLOCKED_RECT read{};
            if (memory->LockRect(&read, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                lit = 0;
                for (int y = 0; y < kPaintingTargetSize; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(read.pBits) +
                                                                        size_t(y) * size_t(read.Pitch));
                    if (y == 0 && first)
                        *first = row[0] & 0xFFFFFFu;
                    for (int x = 0; x < kPaintingTargetSize; ++x)
                        lit += (row[x] & 0xFFFFFFu) == colour ? 1 : 0;
                }
                memory->UnlockRect();
            }
        }
        if (memory)
            memory->Release();
        if (level)
            level->Release();
        return lit;
    }

    void Begin(void (*picture)(GizmoPainting*, const PaintingCamera&));

    DeviceFrame rig_;
    GizmoPainting painting_;
    GizmoPaintingHooks saved_ = gGizmoPainting;
    WorldInfo* keptWorld_ = gCurrentWorld;
    FadeBase* const keptFade_ = gScreenFadeCurrent;
    gizmo_test::PaintingSurface canvas_{1.0f}; // two units square at the identity
    RyDynTargetPool savedPool_ = ryDynTargets;
};

// A painting seen through its own view, on the engine's render targets;
// what its camera sees is drawn by the hook given, in place of the characters.
void PaintingOnTheDevice::Begin(void (*picture)(GizmoPainting*, const PaintingCamera&))
{
    std::memset(&ryDynTargets, 0, sizeof ryDynTargets);
    gGizmoPainting = GizmoPainting_DefaultHooks(); // the engine's render targets
    gCurrentWorld = &gLevel;
    gScreenFadeCurrent = nullptr; // the picture does not wait on another test's fade
    // The picture: what the painting's camera sees is its colour, cleared into the bound target.
    gGizmoPainting.drawCharacters = picture;
    painting_.special = &canvas_;
    painting_.OnLevelStarted(0);
}

TEST_F(PaintingOnTheDevice, ItsOwnViewIsRenderedIntoItsTargetByTheViewLoop)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(0xFF000000u));
    gRenders = 0;
    // Drawn straight on the device: cleared into the bound target.
    Begin([](GizmoPainting*, const PaintingCamera&) {
        ++gRenders;
        RyGLContextSection section;
        ryDeviceRecord.device->Clear(0, nullptr, D3DCLEAR_TARGET, kPicture, 1.0f, 0);
    });
    ASSERT_NE(painting_.target, nullptr);
    ASSERT_NE(painting_.target->texture, nullptr);
    EXPECT_EQ(painting_.target->texture->width, kPaintingTargetSize);
    EXPECT_EQ(Lit(), 0) << "nothing rendered yet";
    // The surface was drawn this frame: the view loop fills its target.
    painting_.target->record->used = painting_.target->record->active = 1;
    rySelectedView = 0;
    ryRenderPass.mainViewRequest = 1;
    RyRenderViews();
    rySelectedView = -1;
    EXPECT_EQ(gRenders, 1);
    EXPECT_EQ(Lit(), kPaintingTargetSize * kPaintingTargetSize);
}

TEST_F(PaintingOnTheDevice, WhatItsCameraSeesIsRecordedAndDrawnIntoItsTargetNotOnTheScreen)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(0xFF000000u));
    gRenders = 0;
    // Recorded like every scene draw, drawn later by the render side.
    Begin([](GizmoPainting*, const PaintingCamera&) {
        ++gRenders;
        RyDrawRect(-16 * 4000, -16 * 4000, 16 * 8000, 16 * 8000, kPicture, nullptr);
    });
    ASSERT_NE(painting_.target, nullptr);
    painting_.target->record->used = painting_.target->record->active = 1;
    // The main view: the whole screen, through a camera of its own; its set-up
    // stage draws the screen's colour before the targets are walked.
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
    DeviceFrame_SetCamera(eye, 1.0f, 0.1f, 100.0f);
    RYVIEW& view = ryViewTable[0];
    view.screenOffset[0] = view.screenOffset[1] = 0.0f;
    view.screenScale[0] = view.screenScale[1] = 1.0f;
    view.callbacks[0] = [](uintptr_t) { RyDrawRect(-16 * 4000, -16 * 4000, 16 * 8000, 16 * 8000, kScreen, nullptr); };
    rySelectedView = 0;
    ryRenderPass.mainViewRequest = 1;
    rig_.ViewsFrame(true);
    view.callbacks[0] = nullptr;
    rySelectedView = -1;
    EXPECT_EQ(gRenders, 1);
    EXPECT_EQ(ryRenderFrame.targetPassCount, 1);
    uint32_t drawn = 0;
    EXPECT_EQ(Lit(0, &drawn), 0) << "the picture's pass cleared it and drew over all of it";
    EXPECT_EQ(Lit(drawn), kPaintingTargetSize * kPaintingTargetSize);
    ASSERT_FALSE(ry::test::g_presented.empty());
    const int32_t h = int32_t(ry::test::g_presented.size()) / ry::test::g_presentedWidth;
    const uint32_t screen = ry::test::PresentedAt(ry::test::g_presentedWidth / 2, h / 2) & 0xFFFFFFu;
    EXPECT_NE(screen, 0u) << "the stage's own draw, set aside for the walk, still reached the screen";
    EXPECT_NE(screen, drawn) << "the picture's draws stayed off the screen";
}

} // namespace
