/*
 * Creates the Direct3D 9 device or resets the existing one, and handles mode choice, presenting
 * and recovery from a lost device. Callers put their wishes in ryDisplayDevice.requested;
 * RyDeviceCreateOrReset turns them into present parameters, makes or resets the device, and writes
 * what took effect back to the record, the request and the settings file. RyDeviceSetMode,
 * RyDeviceRevertSettings and RyDevicePresent all lead into that function. Around a reset,
 * RyDeviceReleaseResources must run first and RyDeviceRestore afterwards, since default-pool
 * objects do not survive it.
 */
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"

#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/ryfilevalues.h"
#include "ry2api/ry3d/rygamma.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/ryfatalerror.h"
#include "ry2api/rycore/rymainwindow.h"
#include "ry2api/rycore/rysettings.h"
#include "ry2api/rycore/rythread_gen.h"

#include "Pellum/CHSyncObject.h"
#include "Pellum/WinUser.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cmath>
#include <cstdlib>

// State shared by the functions below: requested is what the next create or reset aims for, saved
// is what RyDeviceRevertSettings goes back to, and presentParameters is what the engine last
// chose.
RyDisplayDevice ryDisplayDevice;
int32_t ryEffectiveAspect = 0;

namespace {

using Tevra::IDirect3D9;
using Tevra::IDirect3DDevice9;

constexpr DWORD kHal = 1;
constexpr D3DFORMAT kFormatA8R8G8B8 = D3DFORMAT(21);
constexpr D3DFORMAT kFormatD24S8 = D3DFORMAT(75);
// Indexed by multisample level, so level 2 means 4 samples. The switch in RyDeviceCreateOrReset is
// the inverse and has to change with this table.
constexpr DWORD kMultisampleTypes[RY_MULTISAMPLE_LEVELS] = {0, 2, 4, 8, 16};
// These codes have the top bit set and are negative as HRESULT, which is why the calls below are
// tested with < 0 and >= 0.
constexpr HRESULT kDeviceLost = HRESULT(0x88760868);
constexpr HRESULT kDeviceNotReset = HRESULT(0x88760869);
constexpr HRESULT kNotAvailable = HRESULT(0x8876086A);
constexpr HRESULT kOutOfVideoMemory = HRESULT(0x8876017C);

void SleepMilliseconds(uint32_t milliseconds) { Sleep(milliseconds); }

// Fetched from RyD3D on first use and then kept in the record. The result can be null, and
// RyDeviceCreateOrReset checks for that.
IDirect3D9* Direct3D(RYDEVICE* record)
{
    if (!record->direct3d)
        record->direct3d = RyD3D.d3d;
    return record->direct3d;
}

void PublishScreenSize(const D3DPRESENT_PARAMETERS& p)
{
    ryScreenWidth = int32_t(p.BackBufferWidth);
    ryScreenHeight = int32_t(p.BackBufferHeight);
    ryScreenHalfWidth = ryScreenWidth / 2;
    ryScreenHalfHeight = ryScreenHeight / 2;
}

void SetSurfaceFormat()
{
    const int32_t format[6] = {0, 21, 75, 1, 1, 0};
    for (int i = 0; i < 6; ++i)
        ryDisplayDevice.surfaceFormat[i] = format[i];
}

// The settings give the size of the client area; AdjustWindowRect grows it by the frame of the
// window's style, so that the drawable part keeps the size asked for.
void PlaceWindow(HWND window)
{
    RECT rect{};
    rect.left = RyEngineSettings.windowLeft;
    rect.top = RyEngineSettings.windowTop;
    rect.right = RyEngineSettings.windowLeft + RyEngineSettings.windowWidth;
    rect.bottom = RyEngineSettings.windowTop + RyEngineSettings.windowHeight;
    AdjustWindowRect(&rect, DWORD(GetWindowLong(window, GWL_STYLE)), FALSE);
    int x = rect.left, y = rect.top;
    WINDOWINFO info{};
    info.cbSize = sizeof info;
    // The window's present position wins, so it does not jump on a mode change; the position from
    // the settings serves only when this call fails.
    if (GetWindowInfo(window, &info)) {
        x = info.rcWindow.left;
        y = info.rcWindow.top;
    }
    MoveWindow(window, x, y, rect.right - rect.left, rect.bottom - rect.top, TRUE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

// Fills multisampleTable with the highest usable quality for each level, or -1 where the level
// can't be used. Colour and depth formats must both support a level, as the two surfaces are bound
// together.
void ProbeMultisampling(IDirect3D9* d3d, D3DFORMAT backBuffer, BOOL windowed)
{
    RyDisplayDevice& s = ryDisplayDevice;
    // Probed once; later calls keep the first table, whatever format or window state they pass.
    if (s.multisampleProbed)
        return;
    for (int i = 0; i < RY_MULTISAMPLE_LEVELS; ++i) {
        DWORD colourQuality = 0, depthQuality = 0;
        const HRESULT a = d3d->CheckDeviceMultiSampleType(0, kHal, backBuffer, windowed, kMultisampleTypes[i],
                                                          &colourQuality);
        const HRESULT b = d3d->CheckDeviceMultiSampleType(0, kHal, kFormatD24S8, windowed, kMultisampleTypes[i],
                                                          &depthQuality);
        // Sets the depth count to at least 1 for 2 and 4 samples, so these two levels depend only
        // on both checks succeeding, not on the reported counts.
        if (i == 1 || i == 2)
            depthQuality = 1;
        const DWORD count = colourQuality > depthQuality ? colourQuality : depthQuality;
        // Quality indices start at 0, so a count of 3 is stored as 2. The larger of the two counts
        // is used.
        s.multisampleTable[i] = (a >= 0 && b >= 0 && count != 0) ? int32_t(count) - 1 : -1;
    }
    const D3DADAPTER_IDENTIFIER9& id = s.identifier;
    // The vendor id is RY_GPU_VENDOR_NVIDIA in hexadecimal. On these four devices level 1 is
    // turned off even if the checks above passed.
    if (id.VendorId == 0x10DE &&
        (id.DeviceId == 0x311 || id.DeviceId == 0x312 || id.DeviceId == 0x314 || id.DeviceId == 0x31A))
        s.multisampleTable[1] = -1;
    // Level 0 stays usable whatever the checks said, because RyDeviceChooseMultisample falls back
    // to it.
    s.multisampleTable[0] = 0;
    s.multisampleProbed = 1;
}

void ReportCreateFailure(HRESULT result)
{
    switch (result) {
    case kDeviceLost:
        RyFatalError(nullptr, "Lost d3d device. Application will now exit");
        break;
    case kNotAvailable:
        RyFatalError(nullptr, "d3d device unavailable. Application will now exit");
        break;
    case kOutOfVideoMemory:
        RyFatalError(nullptr, "Out of Video Memory. Application will now exit");
        break;
    default: {
        static const RyDeviceLog log{};
        RyD3DWarning(&log, int32_t(result), "Failed to create d3d device!");
        RyFatalError(nullptr, "Failed to create d3d device. Application will now exit.\nError = 0x%x",
                     unsigned(result));
        break;
    }
    }
}

void DetectAspect(RYDEVICE* record)
{
    RyDisplayDevice& s = ryDisplayDevice;
    uint32_t width = s.presentParameters.BackBufferWidth, height = s.presentParameters.BackBufferHeight;
    // In a window the shape comes from the window size in the settings. A negative or zero size
    // counts as 0, and a height of 0 gives the ratio 4:3 instead of a division by zero.
    if (s.presentParameters.Windowed) {
        width = RyEngineSettings.windowWidth > 0 ? uint32_t(RyEngineSettings.windowWidth) : 0;
        height = RyEngineSettings.windowHeight > 0 ? uint32_t(RyEngineSettings.windowHeight) : 0;
    }
    s.aspectRatio = height ? float(width) / float(height) : 4.0f / 3.0f;
    record->aspectClass = uint32_t(RyAspectClassOf(width, height));
    const int32_t setting = RyEngineSettings.aspectRatio;
    // Setting 3 follows the detected class, 0 to 2 force a class, and other values count as 0.
    // With a detected class of 1, setting 3 gives 1, setting 2 gives 2 and setting 7 gives 0.
    ryEffectiveAspect = setting == 3 ? int32_t(record->aspectClass) : (setting >= 0 && setting <= 2 ? setting : 0);
    ryFrameState.aspectMode = ryEffectiveAspect;
}

// Leaves the sections entered at the start of a create or reset.
// The texture lock, then the render lock, then the context: the texture
// decoder and the render thread keep off the device while it is made.
struct Sections {
    // The lock id is copied once, so the destructor leaves the same section that was entered even
    // if ryTexSystem.lock changes in between.
    const int textureLock = ryTexSystem.lock;
    Sections()
    {
        // An id of 0 or less means there is no such section to enter.
        if (textureLock > 0)
            RyCriticalSectionEnter(textureLock, 1);
        if (ryRenderLockId > 0)
            RyCriticalSectionEnter(ryRenderLockId, 1);
        RyGLContextAcquire();
    }
    ~Sections()
    {
        // Left in the reverse of the order of entry. As a destructor this also covers the early
        // returns on failure.
        RyGLContextRelease();
        if (ryRenderLockId > 0)
            RyCriticalSectionLeave(ryRenderLockId);
        if (textureLock > 0)
            RyCriticalSectionLeave(textureLock);
    }
};

HRESULT ResetWith(IDirect3DDevice9* device, const D3DPRESENT_PARAMETERS& p)
{
    // Reset may write to the structure it is given; the copy keeps the engine's own choice in
    // presentParameters unchanged.
    D3DPRESENT_PARAMETERS given = p;
    return device->Reset(&given);
}

// The shadow volumes' vertex buffer, made anew on the device: dynamic and
// write-only, software processed on the fixed-function shader path.
void RemakeShadowVolumeBuffer(IDirect3DDevice9* device)
{
    RyDisplayDevice& s = ryDisplayDevice;
    if (s.shadowVolumeBuffer)
        s.shadowVolumeBuffer->Release();
    s.shadowVolumeBuffer = nullptr;
    // 0x208 is dynamic plus write-only, and 0x218 adds software processing. The pool argument 0 is
    // the default pool, so the buffer has to be made again after each reset.
    const DWORD usage = RyShaderModelLevel == 0 ? 0x218u : 0x208u;
    device->CreateVertexBuffer(RY_SHADOW_VOLUME_VB_BYTES, usage, 0, 0, &s.shadowVolumeBuffer, nullptr);
}

} // namespace

// A replaceable function, so the wait between creation attempts can be swapped out.
void (*ryDeviceRetrySleep)(uint32_t milliseconds) = SleepMilliseconds;

// Prefers the requested level, then the one in use, then 0; levels out of range count as unusable.
// With the table {0, -1, 3, -1, -1}, a request for 1 while 2 is in use gives 2, and a request for
// 3 while 1 is in use gives 0.
int32_t RyDeviceChooseMultisample(const int32_t table[RY_MULTISAMPLE_LEVELS], int32_t requested, int32_t inUse)
{
    if (requested >= 0 && requested < RY_MULTISAMPLE_LEVELS && table[requested] != -1)
        return requested;
    if (inUse >= 0 && inUse < RY_MULTISAMPLE_LEVELS && table[inUse] != -1)
        return inUse;
    return 0;
}

// Narrows the list in three passes: nearest width, then nearest height among modes of that width,
// then nearest refresh rate among modes of that size. Equal distances go to the later entry
// because of the <= tests. Given 640x480 at 60, 800x600 at 60 and 800x600 at 75, asking for
// 800x600 with refresh 0 gives index 2, and with refresh 60 gives index 1.
int32_t RyDeviceNearestMode(const RyDisplayMode* modes, int32_t count, uint32_t width, uint32_t height,
                            uint32_t refresh)
{
    // An empty list also answers 0, which is no valid index then, so callers have to compare the
    // result with the mode count.
    if (count <= 0)
        return 0;
    int32_t best = 0;
    // The starting distance is also a limit: if no width lies within 10000 of the request, index 0
    // stays chosen.
    int64_t bestDistance = 10000;
    for (int32_t i = 0; i < count; ++i) {
        const int64_t d = std::llabs(int64_t(modes[i].width) - int64_t(width));
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    const uint32_t chosenWidth = modes[best].width;
    bestDistance = 10000;
    for (int32_t i = 0; i < count; ++i) {
        if (modes[i].width != chosenWidth)
            continue;
        const int64_t d = std::llabs(int64_t(modes[i].height) - int64_t(height));
        if (d <= bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    // A refresh of 0 means no preference and keeps the last entry found by the height pass.
    if (refresh) {
        const uint32_t chosenHeight = modes[best].height;
        bestDistance = 10000;
        for (int32_t i = 0; i < count; ++i) {
            if (modes[i].width != chosenWidth || modes[i].height != chosenHeight)
                continue;
            const int64_t d = std::llabs(int64_t(modes[i].refreshRate) - int64_t(refresh));
            if (d <= bestDistance) {
                bestDistance = d;
                best = i;
            }
        }
    }
    return best;
}

// Works in four steps: builds the present parameters from the request, creates or resets the
// device, rebuilds the targets if that has not happened yet, and stores what took effect. It
// returns false when there is no Direct3D object or the creation fails; the other paths end in
// true. A nonzero placement also moves the window and stores the screen size in the settings.
bool RyDeviceCreateOrReset(RYDEVICE* record, int placement)
{
    RyDisplayDevice& s = ryDisplayDevice;
    Sections sections;
    s.creatingThreadId = RyThreadGetCurrentId();
    // Taken before p.Windowed is overwritten below, while presentParameters still describes the
    // previous call.
    s.saved.windowed = s.presentParameters.Windowed == 1;
    s.saved.modeIndex = s.requested.modeIndex;
    s.saved.verticalSync = s.requested.verticalSync;
    s.saved.multisampleIndex = s.requested.multisampleIndex;
    s.saved.extra = s.requested.extra;
    s.saved.aspectSetting = RyEngineSettings.aspectRatio;

    IDirect3D9* d3d = Direct3D(record);
    if (!d3d) {
        RyFatalError(nullptr, "d3d device unavailable. Application will now exit");
        return false;
    }
    d3d->GetDeviceCaps(0, kHal, &s.caps);

    // Present parameters.
    D3DPRESENT_PARAMETERS& p = s.presentParameters;
    if (!s.window)
        s.window = RyMainWindow;
    p.hDeviceWindow = s.window;
    p.Windowed = s.requested.windowed ? TRUE : FALSE;
    p.EnableAutoDepthStencil = TRUE;
    p.Flags = 2;
    p.SwapEffect = 1;
    p.BackBufferCount = 1;
    p.AutoDepthStencilFormat = kFormatD24S8;

    uint8_t verticalSync = s.requested.verticalSync;
    if (verticalSync && !(s.caps.PresentationIntervals & 1))
        verticalSync = 0;
    // Comes after the capability test, so the forced setting wins over it.
    if (s.forceVerticalSync)
        verticalSync = 1;
    if (verticalSync) {
        // Vertical sync goes with two back buffers instead of one.
        p.PresentationInterval = 1;
        p.BackBufferCount = 2;
    } else {
        p.PresentationInterval = 0x80000000u;
    }
    s.verticalSync = verticalSync;

    if (p.Windowed && placement && s.window)
        PlaceWindow(s.window);

    // The requested mode; a mode index beyond the table falls back to the mode in use.
    if (s.requested.modeIndex < 0 || s.requested.modeIndex >= s.modeCount)
        s.requested.modeIndex = (s.modeInUse >= 0 && s.modeInUse < s.modeCount) ? s.modeInUse : 0;
    // Used as it stands when the mode table is empty and no window size was given.
    RyDisplayMode mode{640, 480, 60, kFormatA8R8G8B8};
    if (s.modeCount > 0) {
        // A window's entry takes the window's size, as a windowed mode change
        // writes it: the back buffer is then presented pixel for pixel.
        RyDisplayMode& entry = s.modes[s.requested.modeIndex];
        // The entry is a reference, so the window's size also stays in the mode table after this
        // call.
        if (p.Windowed && RyEngineSettings.windowWidth > 0 && RyEngineSettings.windowHeight > 0) {
            entry.width = uint32_t(RyEngineSettings.windowWidth);
            entry.height = uint32_t(RyEngineSettings.windowHeight);
        }
        mode = entry;
    } else if (s.requested.windowed && s.windowedSize[0] && s.windowedSize[1]) {
        // This is the size RyDeviceSetMode stores when no modes are listed.
        mode.width = s.windowedSize[0];
        mode.height = s.windowedSize[1];
    }
    // If the adapter can't pair the display format with A8R8G8B8, the back buffer takes the
    // display format itself.
    p.BackBufferFormat =
        d3d->CheckDeviceType(0, kHal, mode.format, kFormatA8R8G8B8, p.Windowed) >= 0 ? kFormatA8R8G8B8 : mode.format;
    p.BackBufferWidth = mode.width;
    p.BackBufferHeight = mode.height;
    // Direct3D 9 requires a refresh rate of 0 for a windowed device.
    p.FullScreen_RefreshRateInHz = p.Windowed ? 0 : mode.refreshRate;

    // Behaviour flags.
    DWORD behaviour = s.forceSoftwareVertexProcessing ? 0 : 0x10;
    if (RyEngineSettings.forceMultithreadedD3D)
        behaviour |= 0x4;
    // CreateDevice wants one vertex processing mode, so the chain sets exactly one of 0x20, 0x40
    // and 0x80. Forced software processing comes first and also leaves out the 0x10 set above.
    if (s.forceSoftwareVertexProcessing)
        behaviour |= 0x20;
    else if (s.caps.VertexShaderVersion > 0xFFFE0100u)
        behaviour |= 0x40;
    else if (s.caps.DevCaps & 0x10000)
        behaviour |= 0x80;
    else
        behaviour |= 0x20;
    s.behaviourFlags = behaviour;

    d3d->GetAdapterIdentifier(0, 0, &s.identifier);
    record->gpuVendorId = s.identifier.VendorId;
    // The emulation's depth textures sample only through a comparison, so
    // the depths the programs read back are kept packed in colour targets:
    // the scene's in a scene target, the shadow maps' in the atlas's colour
    // target, which the casters draw their depth into; the atlas's depth
    // target is its depth buffer.
    if (record->depthTextureFormats[0] == 0) {
        // Entry 0 stays 0 here, and that is what lets RyRenderConfigure add target kind 4. When
        // the format check succeeds the three entries are 0, 21 and 75; otherwise all are 0 and
        // the colour shadow map mode is off.
        ryShaderPreambleInputs.sceneDepthFormat = 1;
        const bool atlas =
            d3d->CheckDeviceFormat(0, kHal, mode.format, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, kFormatA8R8G8B8) >= 0;
        record->depthTextureFormats[1] = atlas ? kFormatA8R8G8B8 : D3DFORMAT(0);
        record->depthTextureFormats[2] = atlas ? kFormatD24S8 : D3DFORMAT(0);
        ryShaderPreambleInputs.shadowDepthFormat = atlas ? 1 : 0;
        ryColourShadowMapMode = atlas ? 1 : 0;
    }

    // Needs the back-buffer format and window state chosen above, and has to come before the level
    // is picked from its table.
    ProbeMultisampling(d3d, p.BackBufferFormat, p.Windowed);
    const int32_t msIndex =
        RyDeviceChooseMultisample(s.multisampleTable, s.requested.multisampleIndex, int32_t(record->multisampleLevel));
    p.MultiSampleType = kMultisampleTypes[msIndex];
    // The table holds the highest quality index of the level, so an entry of 2 is passed on as
    // quality 2.
    p.MultiSampleQuality = s.multisampleTable[msIndex] >= 0 ? DWORD(s.multisampleTable[msIndex]) : 0;

    SetSurfaceFormat();

    if (!record->device) {
        IDirect3DDevice9* device = nullptr;
        // A refused creation may still hand back an object; it is not kept.
        // The device may adjust what it is given; the record keeps the engine's choice.
        auto attempt = [&] {
            D3DPRESENT_PARAMETERS given = p;
            HRESULT result = d3d->CreateDevice(0, kHal, s.window, behaviour, &given, &device);
            if (result < 0 && device) {
                device->Release();
                device = nullptr;
            }
            // Success without an object is treated as a failure, so the retries go on and the code
            // below can rely on a device.
            if (result >= 0 && !device)
                result = kNotAvailable;
            return result;
        };
        HRESULT result = attempt();
        // Makes up to six attempts at the wanted mode with 500 ms between them, so about 2.5
        // seconds of waiting at worst, before the smaller mode is tried.
        for (int retry = 0; retry < 5 && result < 0; ++retry) {
            ryDeviceRetrySleep(500);
            result = attempt();
        }
        if (result < 0) {
            // Written into p itself, so the screen size, the mode in use and the record later
            // describe the 640x480 fallback and not the refused mode.
            p.BackBufferWidth = 640;
            p.BackBufferHeight = 480;
            p.FullScreen_RefreshRateInHz = 60;
            result = attempt();
        }
        if (result < 0) {
            ReportCreateFailure(result);
            return false;
        }
        // The global is set to the same pointer; RyDeviceRelease compares the two to decide
        // whether to clear it.
        record->device = device;
        ryDevice = device;
        PublishScreenSize(p);
        // Tells the code below that the targets still have to be created. The reset paths set it
        // to 0 because RyDeviceRestore has already made them.
        s.fresh = 1;
        // A reset makes the buffer again; a new device needs its own from the
        // start, or the stencil shadows have no volumes to draw.
        RemakeShadowVolumeBuffer(device);
    } else if (!s.resetAllowed) {
        s.fresh = 1;
    } else {
        IDirect3DDevice9* device = record->device;
        // Decides whether a reset is possible: a working device and one waiting for a reset are
        // both reset, a lost one has to wait.
        const HRESULT level = device->TestCooperativeLevel();
        if (level >= 0) {
            device->EvictManagedResources();
            // Has to come before the reset, which fails while default-pool objects are alive.
            RyDeviceReleaseResources();
            ResetWith(device, p);
            PublishScreenSize(p);
            RyDeviceRestore(1);
            s.fresh = 0;
        } else if (level == kDeviceNotReset) {
            device->EvictManagedResources();
            RyDeviceReleaseResources();
            ResetWith(device, p);
            RyDeviceRestore(0);
            s.fresh = 0;
        } else if (level == kDeviceLost) {
            // A device that is still lost can't be reset yet. RyDevicePresent comes back here once
            // the device reports that it is ready.
            s.fresh = 1;
        } else {
            // For other errors the window is asked to close instead of trying a reset.
            if (s.window)
                SendMessageA(s.window, WM_CLOSE, 0, 0);
            s.fresh = 1;
        }
    }

    s.multiGpuCount = 1;
    // Turns the sample count back into a level, so 4 samples give level 2 and no multisampling
    // gives 0. This has to be done before the targets are created, as RyRenderConfigure reads the
    // level.
    switch (p.MultiSampleType) {
    case 2: record->multisampleLevel = 1; break;
    case 4: record->multisampleLevel = 2; break;
    case 8: record->multisampleLevel = 3; break;
    case 16: record->multisampleLevel = 4; break;
    default: record->multisampleLevel = 0; break;
    }

    DetectAspect(record);

    // The mode in use.
    const uint32_t refresh = p.Windowed ? mode.refreshRate : p.FullScreen_RefreshRateInHz;
    if (s.modeCount > 0) {
        s.modeInUse = RyDeviceNearestMode(s.modes, s.modeCount, p.BackBufferWidth, p.BackBufferHeight, refresh);
        if (s.requested.windowed) {
            s.modes[s.modeInUse].width = p.BackBufferWidth;
            s.modes[s.modeInUse].height = p.BackBufferHeight;
        }
    }

    IDirect3DDevice9* device = record->device;
    // Replaces the adapter's capabilities read at the start with those of the device as created.
    device->GetDeviceCaps(&s.caps);
    RyD3D.caps = s.caps; // the engine's copy, read by the mesh and pass code
    // Set before the next two calls: new targets take this size, and RyBackBufferSelect derives
    // the viewport and the screen-size globals from it.
    record->backBufferWidth = int32_t(p.BackBufferWidth);
    record->backBufferHeight = int32_t(p.BackBufferHeight);
    if (s.fresh)
        RyDefaultTargetsCreate(record);
    RyBackBufferSelect(record);
    // Clears the back buffer and shows it once, so that undefined contents don't appear as the
    // first frame.
    device->Clear(0, nullptr, 1 /* D3DCLEAR_TARGET */, 0, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);

    SetSurfaceFormat();
    for (int stage = 0; stage < 8; ++stage) {
        device->SetSamplerState(DWORD(stage), 5 /* MAGFILTER */, 2);
        device->SetSamplerState(DWORD(stage), 6 /* MINFILTER */, 2);
        device->SetSamplerState(DWORD(stage), 7 /* MIPFILTER */, 2);
    }
    if (RyShaderModelLevel == 0)
        device->SetSoftwareVertexProcessing(FALSE);
    device->SetRenderState(161 /* MULTISAMPLEANTIALIAS */, p.MultiSampleType ? 1 : 0);
    // Forgets the colour bindings, so the next RyRenderTargetsBindDefault sees slot 0 differ from
    // the back buffer and sets it again unless it takes the shortcut.
    for (auto& bound : record->boundSurfaces)
        bound = nullptr;
    record->boundDepthSurface = kRyDeviceSurfaceUnset;

    if (placement) {
        RyEngineSettings.screenWidth = ryScreenWidth;
        RyEngineSettings.screenHeight = ryScreenHeight;
    }
    if (!p.Windowed)
        RyEngineSettings.screenRefreshRate = int32_t(p.FullScreen_RefreshRateInHz);
    // The values in effect are stored, not the ones asked for. If a level was refused and 0 chosen
    // instead, the settings file holds 0.
    RyEngineSettings.verticalSync = s.verticalSync;
    RyEngineSettings.fsaa = int32_t(record->multisampleLevel);
    RySaveSettings(&RyEngineSettings);

    record->viewport = D3DVIEWPORT9{0, 0, DWORD(ryScreenWidth), DWORD(ryScreenHeight), 0.0f, 1.0f};
    // Brings the request in line with the result, so the next call starts from what was accepted
    // here.
    s.requested.verticalSync = s.verticalSync;
    s.requested.multisampleIndex = int32_t(record->multisampleLevel);
    RyApplyGamma();
    return true;
}

void RyDeviceNotifyResize()
{
    // The post filters first, then the reduced-size targets and the screen
    // meshes.
    RyPostFiltersResize();
    RyPostTargetsResize(ryScreenWidth, ryScreenHeight);
}

// Rebuilds what RyDeviceReleaseResources and the reset took away: the targets first, then the
// parts that depend on the screen size, then the vertex buffers. It works on ryDeviceRecord and
// ignores its argument.
void RyDeviceRestore(int)
{
    RYDEVICE* record = &ryDeviceRecord;
    RyDisplayDevice& s = ryDisplayDevice;
    RyDefaultTargetsCreate(record);
    RyDeviceNotifyResize();
    IDirect3DDevice9* device = record->device;
    if (!device)
        return;
    const DWORD usage = RyShaderModelLevel == 0 ? 0x218u : 0x208u;
    RemakeShadowVolumeBuffer(device);
    // Each slot in use keeps its byte size, so its buffer comes back equally large. The contents
    // are not restored and have to be written again.
    for (RyDynamicVBSlot& slot : s.dynamicBuffers) {
        if (!slot.inUse)
            continue;
        if (slot.buffer)
            slot.buffer->Release();
        slot.buffer = nullptr;
        device->CreateVertexBuffer(slot.bytes, usage, 0, 0, &slot.buffer, nullptr);
    }
}

// All saved values are copied out before the last call, because RyDeviceCreateOrReset overwrites
// them on entry.
void RyDeviceRevertSettings(RYDEVICE* record)
{
    RyDisplayDevice& s = ryDisplayDevice;
    s.requested.windowed = s.saved.windowed;
    s.requested.verticalSync = s.saved.verticalSync;
    s.requested.multisampleIndex = s.saved.multisampleIndex;
    s.requested.extra = s.saved.extra;
    // A saved index past the end of the table is replaced by the mode in use.
    s.requested.modeIndex = s.saved.modeIndex < s.modeCount ? s.saved.modeIndex : s.modeInUse;
    RyEngineSettings.aspectRatio = s.saved.aspectSetting;
    RySaveSettings(&RyEngineSettings);
    RyDeviceCreateOrReset(record, 1);
}

void RyDeviceSetMode(uint32_t width, uint32_t height, uint32_t refresh, int windowed, int placement)
{
    RyDisplayDevice& s = ryDisplayDevice;
    // With an empty table this gives 0, which fails the chosen < modeCount tests below, so no
    // entry is touched and the mode index stays at modeInUse.
    const int32_t chosen = RyDeviceNearestMode(s.modes, s.modeCount, width, height, refresh);
    if (s.requested.windowed && chosen < s.modeCount) {
        s.modes[chosen].width = width;
        s.modes[chosen].height = height;
    }
    s.requested.modeIndex = chosen < s.modeCount ? chosen : s.modeInUse;
    // Only the value 1 means windowed; other values, including other nonzero ones, select full
    // screen.
    s.requested.windowed = windowed == 1;
    // The window is that size now, and its back buffer with it.
    if (windowed == 1) {
        RyEngineSettings.windowWidth = int32_t(width);
        RyEngineSettings.windowHeight = int32_t(height);
    }
    // Without a listed mode a window still takes the size asked for.
    if (windowed == 1 && s.modeCount == 0) {
        s.windowedSize[0] = width;
        s.windowedSize[1] = height;
    }
    RyDeviceCreateOrReset(&ryDeviceRecord, placement);
}

// Presents a frame and deals with the loss of the device. It does nothing without a device, and a
// null window means the engine's own.
void RyDevicePresent(RYDEVICE* record, const RECT* source, const RECT* destination, HWND window, const void* dirty)
{
    RyDisplayDevice& s = ryDisplayDevice;
    if (!record->device)
        return;
    const HRESULT result =
        record->device->Present(source, destination, window ? window : s.window, dirty);
    s.lastPresentResult = result;
    if (result < 0) {
        if (result == kDeviceLost) {
            // While the device stays lost, nothing more is done and the next present asks again;
            // the reset starts once the device reports that it is ready for one.
            if (record->device->TestCooperativeLevel() == kDeviceNotReset)
                RyDeviceCreateOrReset(record, 1);
        } else if (s.window) {
            SendMessageA(s.window, WM_CLOSE, 0, 0);
        }
    }
    // The unset value differs from both null and real surfaces. The next comparison in
    // RyRenderTargetsBindDefault therefore finds a mismatch, and its loop over the higher slots
    // takes them for bound and clears them.
    for (auto& bound : record->boundSurfaces)
        bound = kRyDeviceSurfaceUnset;
    record->boundDepthSurface = kRyDeviceSurfaceUnset;
    ++s.presentCount;
}
