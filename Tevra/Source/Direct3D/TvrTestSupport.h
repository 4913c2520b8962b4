/*
 * Gives Direct3D tests a clean process for each case: a settings file in a temporary home, a
 * current OpenGL context and freshly reset shared state. The fixtures stack, so the settings store
 * opens when the fixture object is built, the context follows in SetUp, and the resets run with
 * that context current. TearDown goes back in the reverse order. Surfaces made here need no device
 * and free themselves through their interface count.
 */
#pragma once

// Test support of the Direct3D objects: a private settings store, fixtures
// with a current OpenGL context, and surfaces held by their interface count.

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "host/fs/SpecialFolders.h"
#include "platform/foundation/settings/Registry.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace d3dtest {

class SettingsStore {
public:
    // The environment points into temp_ and the config directory exists before the registry file
    // is opened, so lookups through these variables land in the temporary tree.
    SettingsStore()
    {
        setenv("HOME", temp_.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (temp_.path() / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (temp_.path() / "config").c_str(), 1);
        std::filesystem::create_directories(temp_.path() / "config");
        opened_ = OpenRegistryFile("Tevra Tests:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")) == 0;
        Tevra::TvrResetSettingsForTesting();
    }
    ~SettingsStore()
    {
        // Saving is off while the shared registry closes and comes back on for the next store,
        // which uses the same registry object.
        GetSharedRegistry().SetSaveEnabled(false);
        GetSharedRegistry().Close();
        GetSharedRegistry().SetSaveEnabled(true);
        Tevra::TvrResetSettingsForTesting();
    }
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool Opened() const { return opened_; }
    std::filesystem::path Home() const { return temp_.path(); }
    std::filesystem::path Preferences() const { return temp_.path() / "config"; }

    static void SetDWORD(const char* name, DWORD value)
    {
        RegWriteDWORD(HKEY_CURRENT_USER, Tevra::kTvrDirect3DConfigKey, name, value);
    }
    static void SetDouble(const char* name, double value)
    {
        // The 8 is the size in bytes of the double that value points to.
        RegWriteData(HKEY_CURRENT_USER, Tevra::kTvrDirect3DConfigKey, name, &value, 8, REG_PELLUM_DOUBLE);
    }

private:
    // Members outlive the destructor body, so the registry is closed while this directory still
    // exists.
    ry::test::TempDir temp_;
    bool opened_ = false;
};

// A current context and a freshly filled capability table.
class GLContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GLCapsResetForTesting();
        context_.reset(MakeCurrentContext());
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override
    {
        // release() gives up ownership first, so the unique_ptr does not delete the context a
        // second time.
        GLDestroyContext(context_.release());
        GLCapsResetForTesting();
    }
    std::unique_ptr<COpenGLContext> context_;
};

// Also a private settings store, with the system object, the render-target
// method and the shared framebuffer state started afresh.
class Direct3DTest : public GLContextTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(store_.Opened());
        GLContextTest::SetUp();
        ResetProcessState();
    }
    void TearDown() override
    {
        // Framebuffer 0 is bound while the context is still current; the base TearDown destroys
        // it.
        GLCalls().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
        ResetProcessState();
        GLContextTest::TearDown();
    }
    static void ResetProcessState()
    {
        Tevra::TvrResetSystemForTesting();
        Tevra::TvrResetRenderTargetMethodForTesting();
        Tevra::TvrRenderTargetFBO::ResetForTesting();
        Tevra::TvrDirect3DSurface::ResetClientStorageSettingForTesting();
    }
    SettingsStore store_;
};

struct SurfaceDeleter {
    void operator()(Tevra::TvrDirect3DSurface9* s) const { static_cast<Tevra::IDirect3DSurface9*>(s)->Release(); }
};
using SurfacePtr = std::unique_ptr<Tevra::TvrDirect3DSurface9, SurfaceDeleter>;

// A device-less surface holding one interface reference; a usage makes it a
// render target or depth-stencil surface.
inline SurfacePtr MakeSurface(D3DFORMAT format, UINT width, UINT height, DWORD usage = 0,
                              Tevra::TvrSurfaceContainer* container = nullptr, DWORD samples = 0)
{
    D3DSURFACE_DESC desc{};
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    // A usage of 0 gives a system-memory surface, and any other usage a default-pool one.
    desc.Pool = usage ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM;
    desc.MultiSampleType = samples;
    desc.Width = width;
    desc.Height = height;
    auto* surface = new Tevra::TvrDirect3DSurface9(nullptr, desc, 0, usage != 0, false, container);
    // This is the reference that SurfaceDeleter gives back through the same interface.
    static_cast<Tevra::IDirect3DSurface9*>(surface)->AddRef();
    return SurfacePtr(surface);
}

} // namespace d3dtest
