/*
 * Checks the path from a recorded scene to presented pixels by drawing two coloured quads and
 * comparing each pixel of a 64 by 64 picture. The fixture lends the renderer a block of frame
 * memory and puts the global render state back afterwards; the test builds meshes, materials and a
 * scene block by hand, records them, ends the frame and reads the captured picture. The main
 * thread does the building and recording, while the bool parameter picks whether a render thread
 * or the main thread draws. GPU resources are made before frames start and destroyed after the
 * render thread has stopped, because the block holds plain pointers to the test's locals.
 */
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryrndrscene_gen.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/PC/ryuniforms_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rydynamiclight_gen.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfnt_gen.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rymesh/PC/ryvertexformat.h"
#include "ry2api/rymesh/ryrendermesh.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframememory.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/ryrenderthread_gen.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfatalerror.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "host/gl/GLContext.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

// End to end: a scene block recorded on the main thread through the scene
// draw (one static instance and one special) and drawn by the frame on the
// render thread (or inline), read back from the presented picture.
namespace {

using ry::test::DeviceCreateTest;
using ry::test::g_fatalTexts;
using ry::test::g_window;
using ry::test::kWindowHandle;

using Tevra::IDirect3DDevice9;




// Differs from both quad colours in its low 24 bits (0x3366CC against 0x00FF00 and 0xFF0000), so a
// pixel that neither quad covers fails the comparison.
constexpr uint32_t kFrameClear = 0xFF3366CCu;
using ry::test::g_presented;
using ry::test::g_presentedWidth;
using ry::test::KeepPresented;

// The parameter is true for drawing on the render thread and false for drawing inline.
class SceneFrameTest : public DeviceCreateTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        memory_.assign(1 << 16, 0);
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        // The renderer gets the address of cursor_, not a copy, so a test can rewind the frame
        // memory by assigning cursor_. The end pointer bounds it at 64 KiB, and memory_ must not
        // be resized while it is registered.
        RyFrameMemorySet(&cursor_, memory_.data() + memory_.size());
    }
    void TearDown() override
    {
        // The thread has to stop first: the lines below close its wake-up handle and reset globals
        // that it may still be using.
        RyRenderThreadStop();
        if (ryRenderThreadWakeup) CloseHandle(ryRenderThreadWakeup);
        ryRenderThreadWakeup = nullptr;
        ryThreadedRender = 1;
        ryFrameScenes.count = 0;
        ryRenderContexts[0] = RyRenderContext{};
        ryRndrSubmit = RyRndrSubmitState{};
        Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
        // Detached before memory_ is destroyed with the fixture, so the renderer keeps no pointer
        // into freed storage.
        RyFrameMemorySet(nullptr, nullptr);
        DeviceCreateTest::TearDown();
    }
    // Row-major lookup without a bounds check: at width 64, pixel (32, 1) is element 96. The
    // picture's size has to be checked first.
    static uint32_t At(int x, int y) { return g_presented[size_t(y) * size_t(g_presentedWidth) + size_t(x)]; }
    // Six clip-space vertices covering x0..x1 of the target in one colour.
    static bool Half(RyVertexBuffer* vb, RyRenderMesh* mesh, float x0, float x1, uint32_t colour)
    {
        // Each vertex is 16 bytes: three position floats at offset 0 and the packed colour at
        // offset 12. The copies in the loop below depend on the same offsets and stride.
        uint16_t desc[16] = {};
        desc[RYMESH_POSITION] = RyVertexDescEntry(RYMESH_TYPE_FLOAT_3, 0);
        desc[RYMESH_COLOUR] = RyVertexDescEntry(RYMESH_TYPE_COLOUR, 12);
        if (!RyVertexBufferCreate(vb, RYVB_STATIC, 6, desc)) return false;
        uint8_t* at = RyVertexBufferLock(vb);
        if (!at) return false;
        // Two triangles sharing the diagonal from (x0, 1) to (x1, -1), both wound the same way.
        // With x0 = -1 and x1 = 0 they cover pixel columns 0 to 31 of a 64-wide target.
        const float corners[6][2] = {{x0, -1}, {x0, 1}, {x1, -1}, {x1, -1}, {x0, 1}, {x1, 1}};
        for (int v = 0; v < 6; ++v) {
            const float p[3] = {corners[v][0], corners[v][1], 0.5f};
            std::memcpy(at + v * 16, p, 12);
            std::memcpy(at + v * 16 + 12, &colour, 4);
        }
        RyVertexBufferUnlock(vb);
        RyRenderMeshConstruct(mesh, &ryMeshNeverFreedArena, 0, 1, 0);
        if (!RyRenderMeshAddStream(mesh, vb)) return false;
        // Runs after the stream is added, since the format is derived from the mesh's streams; a
        // null format is reported as failure.
        RyRenderMeshUpdateVertexFormat(mesh);
        return mesh->m_vformat != nullptr;
    }

    std::vector<uint8_t> memory_;
    uint8_t* cursor_ = nullptr;
};

// The left half is a static instance of the block, the right half its special.
TEST_P(SceneFrameTest, AStaticInstanceAndASpecialReachTheScreen)
{
    ASSERT_TRUE(Create());
    ry::test::MaterialPool pool;
    RyVertexBuffer vbLeft, vbRight;
    RyRenderMesh left, right;
    constexpr uint32_t kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u;
    {
        // The section is scoped so that it ends before the frames start, when a render thread may
        // need the context.
        RyGLContextSection section;
        RyDeviceRestore(1);
        RyRenderTargetsBindDefault(&ryDeviceRecord);
        RyRenderStateDefaults();
        RyVertexFormatCacheReset();
        RyMeshDrawStateReset();
        m_vbMaskBits = 0xFFFFFFFFu;
        ASSERT_TRUE(Half(&vbLeft, &left, -1, 0, kGreen));
        ASSERT_TRUE(Half(&vbRight, &right, 0, 1, kRed));
    }
    RYMTL* materials[2] = {};
    for (int i = 0; i < 2; ++i) {
        materials[i] = RyMtlCreate(1, 1, 1, uint16_t(i));
        ASSERT_NE(materials[i], nullptr);
        RyMtlUpdate(materials[i]);
        // Replaces just bits 20-21 of stateA with 2; bits 22-23, which RyMtlPassFlags reads, keep
        // their value.
        materials[i]->stateA = (materials[i]->stateA & ~(3u << 20)) | (2u << 20); // no culling
        ASSERT_NE(materials[i]->dlistRecord, nullptr);
    }

    // The scene block: items in pairs (the scene's own matrix record, then the mesh).
    alignas(16) float staticMatrix[32] = {};
    // Steps of five hit the diagonal, so elements 0, 5, 10, 15 and 16, 21, 26, 31 become 1: two
    // identity matrices back to back.
    for (int i = 0; i < 4; ++i) staticMatrix[i * 5] = staticMatrix[16 + i * 5] = 1.0f;
    RyDListCmd items[4] = {{RY_DL_MATRIX, 3, 0, 0, RyDListOperand(staticMatrix)},
                           {179, 3, 0, 0, RyDListOperand(&left)},
                           {RY_DL_MATRIX, 3, 0, 0, 0},
                           {179, 3, 0, 0, RyDListOperand(&right)}};
    // The two arrays of a level run in parallel. Level 1 pairs material 1 with item 3, the right
    // mesh, whose matrix record is the item just before it.
    uint32_t leftMaterial[1] = {0}, leftItem[1] = {1}, rightMaterial[1] = {1}, rightItem[1] = {3};
    RySceneLevel levels[2] = {{1, 0, leftMaterial, leftItem}, {1, 0, rightMaterial, rightItem}};
    float thresholds[2] = {0, 0};
    float boxes[1][8] = {{0, 0, 0, 0, 1, 1, 1, 0}};
    uint8_t flags[1] = {RY_INST_PRESENT};
    float specialThresholds[2] = {0, 0};
    RySpecial special = {};
    // Identity leaves the vertices at the clip-space positions Half gave them.
    std::memcpy(&special.matrix, RyMtxIdentity, sizeof special.matrix);
    for (int j = 0; j < 3; ++j) special.extentA[j] = -1, special.extentB[j] = 1;
    special.levelPtr = &levels[1];
    special.levelDistances.data = specialThresholds;
    special.levelDistances.count = 1;
    special.levelDistances.capacity = 2;
    special.instance = -1;
    special.flags = 2; // visible
    RySceneGeometry block = {};
    block.items = items;
    block.itemCount = 4;
    block.levels = levels;
    block.levelCount = 2; // the static instance's entry, then the special's
    block.thresholds = thresholds;
    block.boxes = boxes;
    block.instanceFlags = flags;
    block.instanceCount = 1;
    block.materials = materials;
    block.materialCount = 2;
    block.specials = &special;
    block.specialCount = 1;
    // The default of -1 would compute the view test; TearDown restores it.
    ryRndrSubmit.clipOverride = 1; // the frame has no camera: the special is in view

    const bool threaded = GetParam();
    ry::test::StartPresentedFrames(threaded, kFrameClear);

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        // Rewinds the frame memory, so the second frame records over the first one's data; this
        // relies on EndFrame being done with it.
        cursor_ = memory_.data();
        RyRenderStateEmitReset();
        block.flags = 0; // a new frame: the block may be drawn again
        RyRndrBeginScene();
        RySceneDraw(&block);
        RySceneDraw(&block); // drawn once per frame
        RyRndrEndScene();
        // Must hold on the second frame too, which shows that scenes do not pile up between
        // frames; entry 0 is then the one just recorded.
        ASSERT_EQ(ryFrameScenes.count, 1);
        ryFrameScenes.entries[0].view = 0;
        ryFrameScenes.entries[0].pass = 0;
        // Emptied so that a frame which presents nothing fails the size check instead of passing
        // on the previous picture.
        g_presented.clear();
        EndFrame();
        ASSERT_EQ(g_presented.size(), 64u * 64u);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // The expected colour loses its alpha but At's value is compared whole, so
                // captured pixels must have zero in the top byte.
                const uint32_t expected = (x < 32 ? kGreen : kRed) & 0xFFFFFFu;
                // The counter moves on mismatches alone and the first four are printed: 2048 wrong
                // pixels give four messages and a final count of 2048.
                if (At(x, y) != expected && wrong++ < 4)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << At(x, y) << " not " << expected;
            }
        EXPECT_EQ(wrong, 0);
    }
    // Ends drawing before the globals are cleared and the meshes, materials and block go out of
    // scope.
    RyRenderThreadStop();
    ryCurrentMaterial = nullptr;
    ryRenderFrame.sceneRecordCount = 0;
    ryRenderFrame.frameSceneCount = 0;
    RyLayerBucketsFill(nullptr, 0);
    // Destroying the meshes needs the context on this thread again; the section lasts to the end
    // of the test.
    RyGLContextSection section;
    RyRenderMeshDestroy(&left);
    RyRenderMeshDestroy(&right);
    RyMeshDrawStateReset();
    RyVertexFormatSweep();
    RyVertexFormatSweep();
}

INSTANTIATE_TEST_SUITE_P(ThreadedAndInline, SceneFrameTest, ::testing::Values(true, false));

} // namespace
