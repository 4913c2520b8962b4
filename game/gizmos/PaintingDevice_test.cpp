// A painting with its own fixed view on the emulated device (Mesa): its
// 512 x 512 render target is filled through the target's callback, run by
// the real view loop, and the picture is read back. What its camera sees is
// a character in front of it, whose model's one part covers the left half of
// whatever it is drawn into.

#include "game/gizmos/GizmoPainting.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "gameapi/charsys/CharInstDraw.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/charsys/CharSysFrameTestSupport_test.h"
#include "ry2api/rymesh/RyTestMeshes_test.h"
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
#include <memory>

namespace {

constexpr uint32_t kPicture = 0xFF30A050u;
constexpr uint32_t kScreen = 0xFF2040F0u;
// The model's part as the picture reads it: its vertex colour (kPicture) with
// each channel doubled by the untextured shader, green held at full.
constexpr uint32_t kPart = 0x60FFA0u;
WorldInfo gLevel;
int gRenders = 0;
constexpr uint32_t kLayers = 0x3;
// The engine's character render services, counting the model draws that reach them.
const CharSysRenderServices kCounted = [] {
    CharSysRenderServices s = *CharSysEngine_RenderServices();
    s.drawModel = [](const CharSysModelDraw* d) {
        ++gRenders;
        return CharSysEngine_RenderServices()->drawModel(d);
    };
    return s;
}();

class PaintingOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void TearDown() override
    {
        if (painting_.target)
            painting_.Shutdown();
        if (character_) {
            character_->animation.instance = nullptr;
            character_.reset();
        }
        model_.reset();
        if (mesh_.material)
            charsys::test::CharacterFrame::ReleaseDeviceData(&mesh_.mesh);
        gCharacterInstances = keptInstances_;
        gCharacterCount = keptCount_;
        gCharacterExtrasOn = keptExtras_;
        if (renderSet_)
            CharSys_SetRenderServices(keptRender_);
        RyFrameCounter = keptFrame_;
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
    int32_t Lit(uint32_t colour = kPart, uint32_t* first = nullptr)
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

    bool Begin();
    // The character before the painting's camera, its model's part the left
    // half of the target in the picture's colour (clip-space vertices: the
    // part covers it wherever the model stands). Made once the rig has its
    // material pool; its draws counted as they reach the engine.
    bool MakeCharacter();

    DeviceFrame rig_;
    GizmoPainting painting_;
    charsys::test::HalfTargetMesh mesh_;
    std::unique_ptr<charsys::test::OneJointCharacter> model_;
    std::unique_ptr<CharacterInstance> character_;
    CharacterInstance* const keptInstances_ = gCharacterInstances;
    const int32_t keptCount_ = gCharacterCount;
    const int32_t keptExtras_ = gCharacterExtrasOn;
    const CharSysRenderServices* keptRender_ = nullptr;
    bool renderSet_ = false;
    const uint32_t keptFrame_ = RyFrameCounter;
    WorldInfo* keptWorld_ = gCurrentWorld;
    FadeBase* const keptFade_ = gScreenFadeCurrent;
    gizmo_test::PaintingSurface canvas_{1.0f}; // two units square at the identity
    RyDynTargetPool savedPool_ = ryDynTargets;
};

bool PaintingOnTheDevice::MakeCharacter()
{
    {
        RyGLContextSection section;
        if (!ry::test::LeftHalfMesh(&mesh_.vb, &mesh_.mesh, 0.5f, kPicture))
            return false;
    }
    mesh_.material = RyMtlCreate(1, 1, 1, 0);
    if (!mesh_.material)
        return false;
    RyMtlUpdate(mesh_.material);
    mesh_.material->stateA = (mesh_.material->stateA & ~(3u << 20)) | (2u << 20); // no culling
    keptRender_ = CharSys_SetRenderServices(&kCounted);
    renderSet_ = true;
    model_ = std::make_unique<charsys::test::OneJointCharacter>(mesh_);
    if (!model_->ok)
        return false;
    character_ = std::make_unique<CharacterInstance>();
    CharacterInstance* c = character_.get();
    c->stateFlags = kCharInUse | kCharActive;
    c->typeBlock.action.id = -1;
    c->baseRadius = 0.5f;
    c->position[2] = 3.0f; // three before the camera at the origin, looking along +z
    std::memcpy(c->model, RyMtxIdentity, sizeof c->model);
    c->model[14] = 3.0f;
    c->animation.instance = model_->NewInstance(kLayers);
    c->layerMask = kLayers; // the part's layer shown
    ++RyFrameCounter;       // a frame after the instance was made: its part is posed
    gCharacterInstances = c;
    gCharacterCount = 1;
    gCharacterExtrasOn = 0;
    return true;
}

// A painting seen through its own view, on the engine's render targets, the
// character in front of it.
bool PaintingOnTheDevice::Begin()
{
    std::memset(&ryDynTargets, 0, sizeof ryDynTargets);
    gCurrentWorld = &gLevel;
    gScreenFadeCurrent = nullptr; // the picture does not wait on another test's fade
    if (!MakeCharacter())
        return false;
    painting_.special = &canvas_;
    painting_.OnLevelStarted(0);
    return true;
}

TEST_F(PaintingOnTheDevice, ItsOwnViewIsRenderedIntoItsTargetByTheViewLoop)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(0xFF000000u));
    ASSERT_TRUE(Begin());
    gRenders = 0;
    ASSERT_NE(painting_.target, nullptr);
    ASSERT_NE(painting_.target->texture, nullptr);
    EXPECT_EQ(painting_.target->texture->width, kPaintingTargetSize);
    EXPECT_EQ(Lit(kPart), 0) << "nothing rendered yet";
    // The surface was drawn this frame: the view loop fills its target.
    painting_.target->record->used = painting_.target->record->active = 1;
    rySelectedView = 0;
    ryRenderPass.mainViewRequest = 1;
    rig_.ViewsFrame(false);
    rySelectedView = -1;
    EXPECT_EQ(gRenders, 1) << "the character drawn once, into the picture";
    EXPECT_GT(Lit(kPart), 0) << "its model's part is in the picture";
}

TEST_F(PaintingOnTheDevice, WhatItsCameraSeesIsRecordedAndDrawnIntoItsTargetNotOnTheScreen)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(0xFF000000u));
    // The character's model is recorded like every scene draw, drawn later by the render side.
    ASSERT_TRUE(Begin());
    gRenders = 0;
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
    const int32_t part = Lit(kPart);
    EXPECT_GT(part, 0) << "the model's part is in the picture";
    EXPECT_EQ(Lit(kScreen & 0xFFFFFFu), 0) << "the screen's draw stayed out of it";
    ASSERT_FALSE(ry::test::g_presented.empty());
    const int32_t h = int32_t(ry::test::g_presented.size()) / ry::test::g_presentedWidth;
    const uint32_t screen = ry::test::PresentedAt(ry::test::g_presentedWidth / 2, h / 2) & 0xFFFFFFu;
    EXPECT_NE(screen, 0u) << "the stage's own draw, set aside for the walk, still reached the screen";
    EXPECT_NE(screen, kPart) << "the picture's draws stayed off the screen";
}

} // namespace
