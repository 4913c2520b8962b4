/*
 * Builds the list of usable display modes, keeps the pending choice of video options and hands it
 * to the device layer. RyVideoModesBuild filters and sorts the adapter's modes, picks the one
 * nearest to the settings and creates the device. Stepping through sizes or rates just moves
 * currentIndex; RyDisplayApply then copies the pending values into the settings, resets the device
 * under the render lock and marks them as applied. Before that it stores the values applied so
 * far, and RyDisplayRevert puts those back through another apply.
 */
#include "ry2api/rycore/ryvideomodes.h"

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/ryframewords.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rysettings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

RyVideoOptions RyVideo;
float RyDisplayMeasuredRatio = 4.0f / 3.0f;

namespace {

constexpr D3DFORMAT kX8R8G8B8 = D3DFORMAT(22);

bool Cleared(const D3DDISPLAYMODE& m)
{
    // RyVideoModesChoose zeroes the modes it rejects. A kept mode cannot match, since it is at
    // least 640 wide.
    return m.Width == 0 && m.Height == 0 && m.RefreshRate == 0;
}

bool SameSize(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b)
{
    return a.Width == b.Width && a.Height == b.Height;
}

uint32_t Distance(uint32_t a, uint32_t b)
{
    // Subtracts the smaller from the larger, because an unsigned difference below zero would wrap
    // to a huge distance.
    return a > b ? a - b : b - a;
}

void StepSize(RyVideoOptions* o, int direction)
{
    const int32_t n = o->modeCount;
    if (n <= 0 || o->currentIndex < 0 || o->currentIndex >= n)
        return;
    const D3DDISPLAYMODE current = o->modes[o->currentIndex];
    int32_t i = o->currentIndex;
    for (int32_t steps = 0; steps < n; ++steps) {
        // Adding n keeps the sum non-negative when stepping back: from index 0 of 5, (0 - 1 + 5) %
        // 5 = 4.
        i = (i + direction + n) % n;
        // Passes over the other refresh rates of the current size. When all modes share one size
        // the loop runs out and the selection stays.
        if (SameSize(o->modes[i], current))
            continue;
        // The run of the new size: the entry with the current rate, else the first reached.
        int32_t chosen = i;
        // With 800x600 at 60 and 75 followed by 1024x768 at 60 and 75, a step forward from 800x600
        // at 75 reaches index 2 first, then finds 75 at index 3 and takes that. k stops the walk
        // after one lap.
        for (int32_t j = i, k = 0; k < n && SameSize(o->modes[j], o->modes[i]); j = (j + direction + n) % n, ++k)
            if (o->modes[j].RefreshRate == current.RefreshRate) {
                chosen = j;
                break;
            }
        o->currentIndex = chosen;
        return;
    }
}

void StepRefresh(RyVideoOptions* o, int direction)
{
    const int32_t n = o->modeCount;
    if (n <= 0 || o->currentIndex < 0 || o->currentIndex >= n)
        return;
    const D3DDISPLAYMODE current = o->modes[o->currentIndex];
    int32_t i = o->currentIndex;
    // Starting at 1 gives n - 1 steps, enough to visit every other entry once.
    for (int32_t steps = 1; steps < n; ++steps) {
        i = (i + direction + n) % n;
        // The walk goes round the list, so stepping forward from the highest rate of a size passes
        // the other sizes and comes back to its lowest.
        if (SameSize(o->modes[i], current) && o->modes[i].RefreshRate != current.RefreshRate) {
            o->currentIndex = i;
            return;
        }
    }
}

// The mode nearest in width, then in height among those, then in refresh
// rate (when not 0); the last in the list wins a tie. -1 with no modes.
int32_t NearestMode(const RyVideoOptions* o, uint32_t width, uint32_t height, uint32_t refresh)
{
    int32_t chosen = -1;
    uint32_t best = Distance(10000, width);
    for (int32_t i = 0; i < o->modeCount; ++i) {
        const uint32_t d = Distance(o->modes[i].Width, width);
        if (d <= best) {
            best = d;
            chosen = i;
        }
    }
    if (chosen >= 0) {
        const uint32_t chosenWidth = o->modes[chosen].Width;
        uint32_t bestHeight = 0xFFFFFFFFu;
        for (int32_t i = 0; i < o->modeCount; ++i) {
            // Width is settled before height is looked at. A request for 1300x800 first fixes 1280
            // as the nearest width, say, and then weighs 720 against 1024 among the modes that
            // wide, taking 720.
            if (o->modes[i].Width != chosenWidth)
                continue;
            const uint32_t d = Distance(o->modes[i].Height, height);
            if (d <= bestHeight) {
                bestHeight = d;
                chosen = i;
            }
        }
        // With no rate asked for, the choice stays on the last entry that tied on size, which in
        // the sorted list is the highest rate of that size.
        if (refresh != 0) {
            const D3DDISPLAYMODE size = o->modes[chosen];
            uint32_t bestRate = 0xFFFFFFFFu;
            for (int32_t i = 0; i < o->modeCount; ++i) {
                if (!SameSize(o->modes[i], size))
                    continue;
                const uint32_t d = Distance(o->modes[i].RefreshRate, refresh);
                if (d <= bestRate) {
                    bestRate = d;
                    chosen = i;
                }
            }
        }
    }
    return chosen;
}

} // namespace

uint32_t RyRefreshHertz(uint32_t packed)
{
    // Shifting up drops the top byte, and shifting back down as signed spreads bit 23 over it. The
    // value left has 8 fraction bits: 0x3C00 is 15360, and 15360 / 256 = 60.
    int32_t fixed = int32_t(packed << 8) >> 8; // low 24 bits, signed
    // The 0 returned here falls below the 60 Hz minimum in RyVideoModesChoose, so such a mode is
    // filtered out.
    if (fixed < 0)
        return 0;
    return uint32_t(fixed) >> 8;
}

int RyVideoModeCompare(const void* pa, const void* pb)
{
    const D3DDISPLAYMODE& a = *static_cast<const D3DDISPLAYMODE*>(pa);
    const D3DDISPLAYMODE& b = *static_cast<const D3DDISPLAYMODE*>(pb);
    // Cleared entries sort behind all others, which leaves the kept modes together at the front.
    // Two cleared ones compare equal, as qsort needs a consistent order.
    if (Cleared(a))
        return Cleared(b) ? 0 : 1;
    if (Cleared(b))
        return -1;
    if (a.Width != b.Width)
        return a.Width < b.Width ? -1 : 1;
    if (a.Height != b.Height)
        return a.Height < b.Height ? -1 : 1;
    if (a.RefreshRate != b.RefreshRate)
        return a.RefreshRate < b.RefreshRate ? -1 : 1;
    return 0;
}

void RyVideoModesChoose(RyVideoOptions* o)
{
    RySettings& s = RyEngineSettings;
    std::vector<D3DDISPLAYMODE> all;
    if (o->d3d) {
        const UINT count = o->d3d->GetAdapterModeCount(0, kX8R8G8B8);
        // Stops at 4096 modes or at the first one the adapter fails to report; those read before
        // it are used.
        for (UINT i = 0; i < count && i < 4096; ++i) {
            D3DDISPLAYMODE mode{};
            if (o->d3d->EnumAdapterModes(0, kX8R8G8B8, i, &mode) < 0)
                break;
            all.push_back(mode);
        }
    }
    // Either of these settings at 2 raises the smallest size offered from 640x480 to 800x600.
    const bool large = s.shadowMethod == 2 || s.dynamicLightQuality == 2;
    const uint32_t minWidth = large ? 800 : 640, minHeight = large ? 600 : 480;
    int32_t kept = 0;
    for (D3DDISPLAYMODE& m : all) {
        // Converted to whole hertz before the filter, so the limits below and the stored list both
        // use plain rates.
        m.RefreshRate = RyRefreshHertz(m.RefreshRate);
        // From 1600 pixels wide the rate limit drops from 120 to 85: 1600x1200 at 100 Hz is
        // rejected, while 1280x1024 at 100 Hz stays.
        const bool keep = m.Width >= minWidth && m.Height >= minHeight && m.RefreshRate >= 60 &&
                          m.RefreshRate <= 120 && !(m.Width > 1599 && m.RefreshRate > 85);
        if (keep)
            ++kept;
        else
            m = D3DDISPLAYMODE{};
    }
    if (!all.empty())
        std::qsort(all.data(), all.size(), sizeof(D3DDISPLAYMODE), RyVideoModeCompare);
    // Pointers into the earlier list are invalid from here on.
    if (o->modes)
        RyMemFree(0, o->modes);
    o->modes = nullptr;
    o->modeCount = 0;
    if (kept > 0) {
        o->modes = static_cast<D3DDISPLAYMODE*>(RyMemAlloc(0, uint32_t(kept * sizeof(D3DDISPLAYMODE)), 4, "VideoModes"));
        if (o->modes) {
            // Taking the first kept entries is enough, because the sort moved the cleared ones to
            // the end.
            for (int32_t i = 0; i < kept; ++i)
                o->modes[i] = all[size_t(i)];
            o->modeCount = kept;
        }
    }

    if (s.useHires && s.fsaa != 6)
        s.fsaa = 0;

    const int32_t chosen =
        NearestMode(o, uint32_t(s.screenWidth), uint32_t(s.screenHeight), uint32_t(s.screenRefreshRate));
    // In a window the settings take the chosen mode's size at once; in full screen they keep
    // theirs until RyDisplayApply.
    if (o->windowed && o->modeCount > 0 && chosen >= 0) {
        s.screenWidth = int32_t(o->modes[chosen].Width);
        s.screenHeight = int32_t(o->modes[chosen].Height);
    }
    // Without a usable mode the selection falls back to the applied one.
    o->currentIndex = (chosen >= 0 && chosen < o->modeCount) ? chosen : o->appliedIndex;
    // Read after the fsaa adjustment above, so the pending value matches the settings.
    o->pendingVerticalSync = s.verticalSync;
    o->pendingFsaa = s.fsaa;
    o->appliedAspectRatio = s.aspectRatio;
}

namespace {

// The device layer keeps its own copy of the list and the request.
void PassRequest(const RyVideoOptions* o)
{
    RyDisplayDevice& display = ryDisplayDevice;
    display.modeCount = 0;
    // Copied from the front in the same order, so an index into the engine's list means the same
    // mode in the device layer's.
    for (int32_t i = 0; i < o->modeCount && i < RY_DISPLAY_MODES_MAX; ++i) {
        const D3DDISPLAYMODE& m = o->modes[i];
        display.modes[display.modeCount++] = RyDisplayMode{m.Width, m.Height, m.RefreshRate, m.Format};
    }
    display.requested.windowed = o->windowed;
    display.requested.modeIndex = o->currentIndex < 0 ? 0 : o->currentIndex;
    display.requested.verticalSync = o->pendingVerticalSync;
    display.requested.multisampleIndex = o->pendingFsaa;
}

} // namespace

void RyDisplayApply(RyVideoOptions* o, int flag)
{
    RySettings& s = RyEngineSettings;
    // The revert point is filled from the applied values before anything changes.
    o->revert.valid = 1;
    // Read from the presentation parameters, which describe the device as it was last made;
    // o->windowed may already hold the new request.
    o->revert.windowed = (o->presentParameters && o->presentParameters->Windowed == 1) ? 1 : 0;
    o->revert.modeIndex = o->appliedIndex;
    o->revert.fsaa = o->appliedFsaa;
    o->revert.verticalSync = o->appliedVerticalSync;
    o->revert.aspectRatio = o->appliedAspectRatio;
    // An index outside the list leaves the size and rate in the settings as they are.
    if (o->currentIndex >= 0 && o->currentIndex < o->modeCount) {
        const D3DDISPLAYMODE& m = o->modes[o->currentIndex];
        s.screenWidth = int32_t(m.Width);
        s.screenHeight = int32_t(m.Height);
        s.screenRefreshRate = int32_t(m.RefreshRate);
    }
    s.verticalSync = o->pendingVerticalSync;
    s.fsaa = o->pendingFsaa;
    RyRenderLock();
    // Goes before the reset so that the device layer has the new request when it runs.
    PassRequest(o);
    ryDeviceRecord.direct3d = o->d3d;
    RyDeviceReset(&ryDeviceRecord, flag);
    RyD3D.device = ryDeviceRecord.device;
    // Copied back so that RyVideoOptionsChanged compares the windowed request with the device's
    // actual state.
    if (o->presentParameters)
        *o->presentParameters = ryDisplayDevice.presentParameters;
    RyRenderUnlock();
    o->appliedIndex = o->currentIndex;
    o->appliedVerticalSync = o->pendingVerticalSync;
    o->appliedFsaa = o->pendingFsaa;
    o->appliedOption = o->pendingOption;
    o->appliedAspectRatio = s.aspectRatio;
    RySaveSettings(&s);
    RyDisplaySettings_Refresh(&ryDisplaySettings);
}

void RyDisplayRevert(RyVideoOptions* o)
{
    if (!o->revert.valid)
        return;
    const RyVideoOptions::RevertPoint back = o->revert;
    o->windowed = back.windowed;
    o->currentIndex = back.modeIndex;
    o->pendingFsaa = back.fsaa;
    o->pendingVerticalSync = back.verticalSync;
    // The aspect ratio has no pending value; RyDisplayApply takes it straight from the settings.
    RyEngineSettings.aspectRatio = back.aspectRatio;
    // Applying stores a new revert point from the values being undone, so a second revert returns
    // to them.
    RyDisplayApply(o, 1);
}

void RyVideoModesBuild(RyVideoOptions* o)
{
    RyRenderLock();
    // This order matters: choosing fills in the index and pending values that PassRequest copies,
    // and the device is created after both.
    RyVideoModesChoose(o);
    PassRequest(o);
    RyDisplayDevice& display = ryDisplayDevice;
    ryDeviceRecord.direct3d = o->d3d;
    RyDeviceCreate(&ryDeviceRecord, 1);
    RyD3D.device = ryDeviceRecord.device;
    // The engine's presentation parameters are the ones the device was made with.
    if (o->presentParameters)
        *o->presentParameters = display.presentParameters;
    // RyEndFrame reads this count when a screen is waiting and kicks once per buffer.
    RyFrameBufferCount = display.presentParameters.BackBufferCount;
    // Without a device the render states and vertex declarations are left out.
    if (Tevra::IDirect3DDevice9* device = RyD3D.device) {
        device->SetRenderState(7 /* D3DRS_ZENABLE */, 1);
        device->SetRenderState(137 /* D3DRS_LIGHTING */, 0);
        // Four position floats take bytes 0 to 15, so the two texture coordinates start at 16. The
        // row with stream 0xFF ends the list.
        const D3DVERTEXELEMENT9 textured[] = {{0, 0, 3, 0, 0, 0}, {0, 16, 1, 0, 5, 0}, {0xFF, 0, 17, 0, 0, 0}};
        // The 4-byte colour at 16 pushes the texture coordinates on to 20.
        const D3DVERTEXELEMENT9 screen[] = {
            {0, 0, 3, 0, 9, 0}, {0, 16, 4, 0, 10, 0}, {0, 20, 1, 0, 5, 0}, {0xFF, 0, 17, 0, 0, 0}};
        device->CreateVertexDeclaration(textured, &o->declarations[0]);
        device->CreateVertexDeclaration(screen, &o->declarations[1]);
    }
    RyRenderUnlock();
}

void RyVideoModeNextSize(RyVideoOptions* o)
{
    StepSize(o, 1);
}

void RyVideoModePrevSize(RyVideoOptions* o)
{
    StepSize(o, -1);
}

void RyVideoModeNextRefresh(RyVideoOptions* o)
{
    StepRefresh(o, 1);
}

void RyVideoModePrevRefresh(RyVideoOptions* o)
{
    StepRefresh(o, -1);
}

int RyVideoOptionsChanged(const RyVideoOptions* o)
{
    const uint8_t windowed = (o->presentParameters && o->presentParameters->Windowed == 1) ? 1 : 0;
    // Compares values, not actions: an option changed and then set back to what is applied counts
    // as unchanged.
    return windowed != o->windowed || o->currentIndex != o->appliedIndex ||
                   o->pendingVerticalSync != o->appliedVerticalSync || o->pendingFsaa != o->appliedFsaa ||
                   o->pendingOption != o->appliedOption
               ? 1
               : 0;
}

float RyGetAspectRatio()
{
    switch (RyEngineSettings.aspectRatio) {
    case 1: return 1.7777778f;
    case 2: return 1.6f;
    case 3: return RyDisplayMeasuredRatio;
    // Settings other than 1, 2 and 3 give 4:3.
    default: return 1.3333334f;
    }
}

void RyDisplayFindMode(RyVideoOptions* o, uint32_t width, uint32_t height, uint32_t refresh)
{
    if (!o || !o->modes || o->modeCount <= 0)
        return;
    o->currentIndex = NearestMode(o, width, height, refresh);
    // In a window the chosen entry itself is overwritten, so the size can be one the display does
    // not offer, such as 1000x700 in place of 1024x768. The entry keeps that size until the list
    // is rebuilt.
    if (o->windowed) {
        o->modes[o->currentIndex].Width = width;
        o->modes[o->currentIndex].Height = height;
    }
}
