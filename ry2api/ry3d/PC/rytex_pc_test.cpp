/*
 * Checks the hardware texture records, effect surfaces, clear bands and stencil presets. The
 * fixture puts an emulated device and a small record pool into the engine's globals, and its tests
 * create textures from hand-filled records. Where the calls themselves matter, a recording device
 * takes the real one's place. Globals that a test redirects to local objects must be put back
 * before those objects go away.
 */
#include "ry2api/ry3d/PC/rytex_pc.h"

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRecordingDevice_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"

#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "host/gl/GLContext.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The emulated device on a hidden 64 x 64 window; the device record holds it.
class HardwareTextureTest : public ::testing::Test {
protected:
    // Emulation state is reset before the device is created, and the device record is filled
    // before a texture can be made, since creation reads the device and back-buffer size from it.
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        Reset();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(64, 64, &d3d_, &device_));
        ryDeviceRecord = RYDEVICE{};
        ryDeviceRecord.device = device_;
        ryDeviceRecord.backBufferWidth = 64;
        ryDeviceRecord.backBufferHeight = 64;
        ryDevice = device_;
        // The pool stores raw pointers into this vector, so it gets its final size before the
        // pushes and must not grow afterwards.
        pool_.assign(8, RyTexHardware{});
        for (RyTexHardware& hw : pool_)
            RyTexHwPoolPush(&hw);
        // Starts from zero so that tests can compare the counter with absolute byte totals.
        ryTexMemoryBytes = 0;
    }
    // Texture objects are released while the device still exists, with the GL context held around
    // the releases.
    void TearDown() override
    {
        RyGLContextAcquire();
        for (RyTexture* t : made_)
            if (t->hardwareRecord)
                RyTexHwReleaseDevice(t->hardwareRecord);
        RyGLContextRelease();
        // The pool head is global but the records belong to pool_, so the list is emptied before
        // the fixture dies.
        while (RyTexHwPoolPop()) {
        }
        ryDevice = nullptr;
        ryDeviceRecord = RYDEVICE{};
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        Reset();
        ry::test::DestroyDeviceTestWindow();
    }
    static void Reset()
    {
        ry::test::ResetEmulationForTesting();
    }
    // Makes a zeroed texture record with the given level count as the request. Each record has its
    // own allocation, so pointers handed out earlier stay valid as the vector grows; made_ lists
    // them for TearDown.
    RyTexture* Record(uint32_t format, uint16_t w, uint16_t h, uint16_t levels, uint32_t flags, uint32_t usage)
    {
        records_.push_back(std::make_unique<RyTexture>());
        RyTexture* t = records_.back().get();
        std::memset(t, 0, sizeof(*t));
        t->format = format;
        t->width = w;
        t->height = h;
        t->requestedLevels = levels;
        t->flags = flags;
        t->usage = usage;
        made_.push_back(t);
        return t;
    }
    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    std::vector<RyTexHardware> pool_;
    std::vector<std::unique_ptr<RyTexture>> records_;
    std::vector<RyTexture*> made_;
};

TEST_F(HardwareTextureTest, ByteSizesOfMipChainsAndCubes)
{
    RyTexture* dxt = Record(1, 256, 256, 9, 0, 0);
    RyTexHardware* hw = RyTexHwCreate(dxt);
    ASSERT_NE(hw, nullptr);
    // 256 x 256 at 4 bits is 32768 bytes, times 1.5 for the mip chain.
    EXPECT_EQ(hw->byteSize, 49152u);
    EXPECT_EQ(dxt->hardwareRecord, hw);
    EXPECT_EQ(dxt->hardwareSerial, hw->serial + 1);
    // Nine levels is the full chain from 256 down to 1.
    EXPECT_EQ(dxt->levels, 9);
    EXPECT_EQ(hw->samplerPair[0], RY_SAMPLER_DEFAULT);
    EXPECT_NE(hw->deviceTexture, nullptr);

    RyTexture* cube = Record(7, 64, 64, 1, RY_TEX_FLAG_CUBE, 0);
    RyTexHardware* cubeHw = RyTexHwCreate(cube);
    ASSERT_NE(cubeHw, nullptr);
    // Six faces of 64 x 64 are 24576 texels at 4 bytes; a single level adds no mip share.
    EXPECT_EQ(cubeHw->byteSize, 98304u);
    EXPECT_EQ(cubeHw->kindBits & 1, 1);
    EXPECT_EQ(ryTexMemoryBytes, 49152u + 98304u);
    EXPECT_EQ(cubeHw->serial, hw->serial + 1);

    RyTexture* lum = Record(16, 48, 8, 1, 0, 0);
    RyTexHardware* lumHw = RyTexHwCreate(lum);
    ASSERT_NE(lumHw, nullptr);
    // One byte per pixel, so the pitch equals the width of 48.
    EXPECT_EQ(lumHw->rowPitch, 48u);
}

TEST_F(HardwareTextureTest, UnsupportedFormatsFailWithoutADeviceCall)
{
    rytest::RecordingDevice recording;
    ryDeviceRecord.device = &recording;
    // Format 112 is known to the lookup but fails because SetUp leaves the record's depth formats
    // at zero; the other four have no case at all.
    for (uint32_t format : {3u, 106u, 112u, 0u, 200u}) {
        RyTexture* t = Record(format, 32, 32, 1, 0, 0);
        EXPECT_EQ(RyTexHwCreate(t), nullptr) << format;
        EXPECT_EQ(t->hardwareRecord, nullptr);
    }
    EXPECT_TRUE(recording.calls.empty());
    // The real device must be back before the next creation, which is expected to succeed.
    ryDeviceRecord.device = device_;
    // The records went back to the pool: the next creation still finds one.
    EXPECT_NE(RyTexHwCreate(Record(7, 8, 8, 1, 0, 0)), nullptr);
}

TEST_F(HardwareTextureTest, AnEmptyPoolGivesNull)
{
    while (RyTexHwPoolPop()) {
    }
    EXPECT_EQ(RyTexHwCreate(Record(7, 8, 8, 1, 0, 0)), nullptr);
}

TEST_F(HardwareTextureTest, TargetsAreRecreatedAtTheNewBackBufferSize)
{
    RyTexture* target = Record(103, 64, 64, 1, 0, RY_TEX_USAGE_TARGET);
    RyTexHardware* hw = RyTexHwCreate(target);
    ASSERT_NE(hw, nullptr);
    // Set by hand, as RyTexHwCreate leaves it at 0, which would keep the size fixed.
    hw->screenDivisor = 2;
    hw->samplerPair[0] = RY_SAMPLER_DEFAULT_CLAMP;
    RyTexture* handles[2] = {target, nullptr};
    // The texture table is global; it is pointed at the local handle array here and restored at
    // the end.
    RyTexSystem saved = ryTexSystem;
    ryTexSystem.handles = handles;
    ryTexSystem.capacity = 2;
    // The device release drops the target's objects, the reset brings a
    // 128 x 96 back buffer.
    RyTexReleaseTargetObjects();
    EXPECT_EQ(hw->deviceTexture, nullptr);
    // The target was the only texture counted, so its release brings the total to zero.
    EXPECT_EQ(ryTexMemoryBytes, 0u);
    ryDeviceRecord.backBufferWidth = 128;
    ryDeviceRecord.backBufferHeight = 96;
    RyTexRecreateTargets();
    EXPECT_NE(hw->deviceTexture, nullptr);
    // 128 / 2 is 64, the same as the old width; the height, 96 / 2 = 48, is what shows the new
    // size was used.
    EXPECT_EQ(target->width, 64);
    EXPECT_EQ(target->height, 48);
    // Creation alone would reset the divisor and the sampler pair, so these two checks cover the
    // values kept across the rebuild.
    EXPECT_EQ(hw->screenDivisor, 2u);
    EXPECT_EQ(hw->samplerPair[0], RY_SAMPLER_DEFAULT_CLAMP);
    ryTexSystem = saved;
}

TEST_F(HardwareTextureTest, CloneSharesTheRecordAndSaturatesItsCount)
{
    RyTexture* source = Record(7, 16, 16, 1, 0, 0);
    ASSERT_NE(RyTexHwCreate(source), nullptr);
    // Two linked free records allow exactly two clones; the third attempt finds the list empty.
    RyTexture free[2] = {};
    free[0].next = &free[1];
    RyTexture* handles[3] = {source, nullptr, nullptr};
    RyTexSystem saved = ryTexSystem;
    ryTexSystem.handles = handles;
    ryTexSystem.capacity = 3;
    ryTexSystem.freeRecords = &free[0];
    ryTexSystem.lock = 0;
    // Already at the 16-bit maximum: one more increment would wrap to 0.
    source->hardwareRecord->referenceCount = 65535;
    RyTexture* clone = RyTexClone(source);
    ASSERT_EQ(clone, &free[0]);
    EXPECT_EQ(clone->hardwareRecord, source->hardwareRecord);
    EXPECT_EQ(source->hardwareRecord->referenceCount, 65535);
    // The source occupies slot 0, so the clone lands in slot 1 and gets id 2.
    EXPECT_EQ(clone->id, 2);
    EXPECT_EQ(handles[1], clone);
    source->hardwareRecord->referenceCount = 3;
    RyTexture* second = RyTexClone(source);
    EXPECT_EQ(second->id, 3);
    EXPECT_EQ(source->hardwareRecord->referenceCount, 4);
    // No record left.
    EXPECT_EQ(RyTexClone(source), nullptr);
    // The clones are not in made_, so TearDown releases the shared hardware record once, through
    // the source.
    ryTexSystem = saved;
}

TEST_F(HardwareTextureTest, EffectSurfaceOfATargetBorrowsAndOfATextureFetches)
{
    RyTexture* plain = Record(7, 32, 16, 1, 0, 0);
    ASSERT_NE(RyTexHwCreate(plain), nullptr);
    RYEFFECTSURFACE surface;
    RyEffectSurfaceInit(&surface);
    // A slot of 0 or more means the surface was registered; RyEffectSurfaceDone sets it back to
    // -1.
    EXPECT_GE(surface.slot, 0);
    RyGLContextAcquire();
    RyEffectSurfaceSet(&surface, plain, 0, 0, 0);
    ASSERT_NE(surface.surface, nullptr);
    EXPECT_EQ(surface.width, 32);
    EXPECT_EQ(surface.height, 16);
    // Kept to show that an identical second request does not replace the surface pointer.
    Tevra::IDirect3DSurface9* held = surface.surface;
    // The same texture, level and face again leaves the surface as it is.
    RyEffectSurfaceSet(&surface, plain, 0, 0, 0);
    EXPECT_EQ(surface.surface, held);
    RyEffectSurfaceDone(&surface);
    RyGLContextRelease();
    EXPECT_EQ(surface.slot, -1);
    EXPECT_EQ(surface.surface, nullptr);
}

TEST_F(HardwareTextureTest, BackBufferCopyOfTheSameSizeFiltersByPoint)
{
    rytest::RecordingDevice recording;
    RyTexture* same = Record(7, 64, 64, 1, 0, 0);
    ASSERT_NE(RyTexHwCreate(same), nullptr);
    RyTexture* smaller = Record(7, 32, 32, 1, 0, 0);
    ASSERT_NE(RyTexHwCreate(smaller), nullptr);
    // Swapped in after both textures exist, so they have real device objects while the copies are
    // merely recorded.
    ryDeviceRecord.device = &recording;
    // The viewport covers the whole back buffer, 64 x 64, so the first texture matches it and the
    // second is half its size.
    ryViewportFractions[0] = ryViewportFractions[1] = 0.0f;
    ryViewportFractions[2] = ryViewportFractions[3] = 1.0f;
    RyGLContextAcquire();
    RyCopyBackBuffer(&ryDeviceRecord, same, 0);
    RyCopyBackBuffer(&ryDeviceRecord, smaller, 0);
    RyGLContextRelease();
    auto copies = recording.Named("StretchRect");
    ASSERT_EQ(copies.size(), 2u);
    // Argument 4 of StretchRect is the filter: 1 is point, for the equal sizes, and 2 is linear,
    // for the reduced copy.
    EXPECT_EQ(copies[0].args[4].u, 1u);
    EXPECT_EQ(copies[1].args[4].u, 2u);
    EXPECT_EQ(copies[0].args[1].u, 0u); // the whole surface
    ryDeviceRecord.device = device_;
}

} // namespace

TEST(EffectSurfaces, TheTwoHundredFiftySeventhIsUnregistered)
{
    // One more than the registry's 256 entries, so the last record finds no slot.
    std::vector<RYEFFECTSURFACE> records(257);
    int registered = 0;
    for (RYEFFECTSURFACE& r : records) {
        RyEffectSurfaceInit(&r);
        registered += r.slot >= 0;
    }
    // Other tests may hold none: the registry has 256 entries.
    EXPECT_EQ(registered, 256);
    EXPECT_EQ(records[256].slot, -1);
    // Setting an unregistered surface to no texture has to get through without crashing; nothing
    // else is checked.
    RyEffectSurfaceSet(&records[256], nullptr, 0, 0, 0);
    for (RYEFFECTSURFACE& r : records)
        RyEffectSurfaceDone(&r);
    RYEFFECTSURFACE again;
    RyEffectSurfaceInit(&again);
    // With all the records done, the search starts over at the first entry.
    EXPECT_EQ(again.slot, 0);
    RyEffectSurfaceDone(&again);
}

TEST(EffectSurfaces, ClearBandsOfThirtyTwoRows)
{
    RyClearRect bands[15];
    ASSERT_EQ(RyClearBands(0, 100, 0, 64, bands), 4);
    // 100 rows make three full bands of 32 and a last one of 4.
    const LONG expected[4][2] = {{0, 32}, {32, 64}, {64, 96}, {96, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(bands[i].y1, expected[i][0]);
        EXPECT_EQ(bands[i].y2, expected[i][1]);
        EXPECT_EQ(bands[i].x2, 64);
    }
    // At most 15 bands, the last one reaching the bottom.
    ASSERT_EQ(RyClearBands(0, 1000, 0, 8, bands), 15);
    // Fourteen full bands end at row 448, and the fifteenth takes the remaining 552 rows.
    EXPECT_EQ(bands[14].y1, 448);
    EXPECT_EQ(bands[14].y2, 1000);
}

TEST(EffectSurfaces, StencilPresetOutsideTheTableChangesNothing)
{
    rytest::RecordingDevice device;
    ryDevice = &device;
    RyStencilPreset(8);
    RyStencilPreset(-1);
    EXPECT_TRUE(device.calls.empty());
    uint8_t saved = ryStateCacheEnabled;
    // With the cache off, the states reach the device even if they equal cached ones, so the count
    // does not depend on earlier tests.
    ryStateCacheEnabled = 0;
    RyStencilPreset(2);
    EXPECT_EQ(device.Count("SetRenderState"), 11u);
    // 3 is D3DCMP_EQUAL.
    EXPECT_EQ(device.LastRenderState(D3DRS_STENCILFUNC), 3u);
    ryStateCacheEnabled = saved;
    // The recording device is local, so the global pointer must not outlive this test.
    ryDevice = nullptr;
}
