/*
 * Drives displays through the host backend: it lists the modes, picks the best match for a
 * request, captures and switches the display, and restores the desktop mode on release.
 * SwitchToMode records the display, the desktop mode and the switch time, which Release,
 * ResumeCapture and ApplyGamma then rely on. The list, the current mode and the search all read
 * modes through GetModeInfo, so they compare refresh rates in the same whole-number form. A gamma
 * table set soon after a switch is applied again by a timer that calls back into ApplyGamma.
 */
#include "platform/media/display/CDMModuleCG.h"

#include "platform/foundation/system/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using host::display::GetBackend;
using host::display::Mode;

namespace {

uint32_t g_lastSwitch = 0;

// Rounds to the nearest whole rate and falls back to 60 when nothing positive is left: 59.94 gives
// 60, 74.6 gives 75 and 0 gives 60.
uint32_t WholeRefresh(double rate)
{
    const float rounded = roundf(float(rate));
    const uint32_t whole = rounded > 0 ? uint32_t(rounded) : 0;
    return whole == 0 ? 60 : whole;
}

// Byte 0 holds the length and up to 31 bytes of text follow, without a terminating zero. Longer
// UTF-8 text is cut by bytes, not by characters.
void SetPascalName(unsigned char (&name)[32], const CString& text)
{
    const char* utf8 = text.GetUTF8();
    size_t length = utf8 ? std::strlen(utf8) : 0;
    if (length > 31)
        length = 31;
    name[0] = uint8_t(length);
    std::memcpy(name + 1, utf8, length);
}

} // namespace

void CGammaTimer::Fire()
{
    // False keeps the repeated application from installing the timer once more.
    fOwner->ApplyGamma(fDisplay, fTable, false);
}

CDMModuleCG::CDMModuleCG()
{
    fHandlesMouse = true;
}

CDMModuleCG::~CDMModuleCG()
{
    // The timer points back to this module, so it must not fire once destruction has begun.
    fGammaTimer.Remove();
}

uint32_t CDMModuleCG::LastSwitchTime()
{
    return g_lastSwitch;
}

void CDMModuleCG::SetLastSwitchTimeForTesting(uint32_t ms)
{
    g_lastSwitch = ms;
}

uint32_t CDMModuleCG::NowMilliseconds() const
{
    return uint32_t(GetMilliseconds());
}

void CDMModuleCG::GetModeInfo(const Mode* mode, uint32_t display, DisplayModeRecord& record)
{
    Mode current;
    if (!mode) {
        // Without a current mode the record keeps whatever the caller had in it.
        if (!GetBackend().GetCurrentMode(display, current))
            return;
        mode = &current;
    }
    // Bit 0 marks a stretched mode and bit 1 an interlaced one; PackRefreshCode carries them in
    // the top byte of its code.
    record.flags = (mode->stretched ? 1u : 0u) | (mode->interlaced ? 2u : 0u);
    record.refresh = float(WholeRefresh(mode->refreshRate));
    record.height = mode->height;
    record.width = mode->width;
    record.depth = mode->bitsPerPixel;
    record.safeForHardware = mode->safeForHardware ? 1 : 0;
    SetPascalName(record.name, CDisplayManager::DescribeMode(record.width, record.height, record.depth,
                                                             CDisplayManager::PackRefreshCode(record.refresh, record.flags)));
}

void CDMModuleCG::BuildModeList()
{
    fModes.clear();
    std::vector<std::string> names;
    for (const Mode& mode : GetBackend().GetModes(fCapturedDisplay)) {
        DisplayModeRecord record;
        GetModeInfo(&mode, fCapturedDisplay, record);
        if (record.depth != 16 && record.depth != 32)
            continue;
        const std::string name(reinterpret_cast<const char*>(record.name + 1), record.name[0]);
        // Modes that read the same to the user are listed once, and the first one met stays.
        // DescribeMode ignores the interlaced bit, so a mode that differs only there is dropped.
        if (std::find(names.begin(), names.end(), name) != names.end())
            continue;
        names.push_back(name);
        fModes.push_back(record);
    }
    // Sorted by width, height, depth, refresh and flags; an index kept from before a rebuild may
    // then mean another mode.
    std::stable_sort(fModes.begin(), fModes.end());
}

OSStatus CDMModuleCG::Initialise(const CDisplayRef& display)
{
    fCurrentModeIndex = 0;
    fHasSafeModes = false;
    fDisplay = display;
    for (int i = 0; i < 3; ++i)
        fCapabilityKnown[i] = fCapability[i] = false;
    // BuildModeList asks for the modes of fCapturedDisplay, so the ID has to be set first.
    fCapturedDisplay = display.GetDisplayID();
    BuildModeList();
    // One past the last mode stands for the display's current mode: with 12 modes listed, index
    // 12.
    fCurrentModeIndex = uint32_t(fModes.size());
    fHasSafeModes = HasSafeModes();
    return 0;
}

bool CDMModuleCG::HasSafeModes() const
{
    for (const DisplayModeRecord& r : fModes)
        if (r.safeForHardware)
            return true;
    return false;
}

OSStatus CDMModuleCG::GetCurrentMode(DisplayModeRecord& record)
{
    GetModeInfo(nullptr, fCapturedDisplay, record);
    return 0;
}

void CDMModuleCG::GetSpecForSelection(DisplayModeSpec& spec, uint32_t index, uint32_t depthChoice, uint32_t flags)
{
    DisplayModeRecord current;
    GetCurrentMode(current);
    const DisplayModeRecord* source = &current;
    // An index beyond the list is treated like the entry for the current mode.
    if (index == fCurrentModeIndex || index >= fModes.size()) {
        spec.useCurrentSize = 1;
    } else {
        spec.useCurrentSize = 0;
        source = &fModes[index];
    }
    spec.width = uint32_t(source->width);
    spec.height = uint32_t(source->height);
    // 16.16 fixed point: 60 Hz becomes 60 × 65536 = 3932160, which FindSelectionForSpec shifts
    // back to 60.
    spec.refresh = uint32_t(int64_t(double(source->refresh) * 65536.0));
    // Choice 2 keeps the current depth, 0 means 16 bits and any other value 32.
    if (depthChoice == 2) {
        spec.useCurrentDepth = 1;
        spec.depth = uint32_t(current.depth);
    } else {
        spec.useCurrentDepth = 0;
        spec.depth = depthChoice ? 32 : 16;
    }
    spec.flags = flags;
}

// The reverse of GetSpecForSelection; null output pointers are skipped. A spec that names a size
// but no rate takes the current mode's rate.
void CDMModuleCG::FindSelectionForSpec(const DisplayModeSpec& spec, uint32_t* index, uint32_t* depthChoice,
                                       uint32_t* flags)
{
    uint32_t refresh = spec.refresh >> 16;
    uint32_t depth = spec.depth;
    if ((refresh == 0 && !spec.useCurrentSize) || spec.useCurrentDepth) {
        DisplayModeRecord current;
        GetCurrentMode(current);
        if (refresh == 0 && !spec.useCurrentSize)
            refresh = WholeRefresh(current.refresh);
        if (spec.useCurrentDepth)
            depth = uint32_t(current.depth);
    }
    if (index) {
        if (spec.useCurrentSize) {
            *index = fCurrentModeIndex;
        } else {
            // Without a match *index keeps the caller's value. Comparing the rates exactly works
            // because the listed ones are whole numbers.
            for (uint32_t i = 0; i < fModes.size(); ++i) {
                const DisplayModeRecord& r = fModes[i];
                if (uint32_t(r.height) == spec.height && uint32_t(r.width) == spec.width && r.refresh == float(refresh) &&
                    uint32_t(r.depth) == depth) {
                    *index = i;
                    break;
                }
            }
        }
    }
    if (depthChoice)
        *depthChoice = spec.useCurrentDepth ? 2 : (depth == 32 ? 1 : 0);
    if (flags)
        *flags = spec.flags;
}

bool CDMModuleCG::FindBestMode(uint32_t display, const DisplayModeRecord& request, DisplayModeRecord& current,
                               Mode& best)
{
    // A request without a rate prefers the rate the display runs at now.
    const uint32_t wanted = request.refresh > 0 ? uint32_t(request.refresh) : uint32_t(current.refresh);
    const Mode* fallback = nullptr;
    const Mode* winner = nullptr;
    uint32_t winnerScore = 0;
    const std::vector<Mode> modes = GetBackend().GetModes(display);
    for (const Mode& mode : modes) {
        DisplayModeRecord r;
        GetModeInfo(&mode, display, r);
        // Depth is tested as a bit mask: a request of 48 (32 + 16) accepts both depths, one of 16
        // refuses 32-bit modes. Width and height must match exactly.
        if ((uint32_t(r.depth) & uint32_t(request.depth)) == 0 || r.width != request.width || r.height != request.height)
            continue;
        if (!fallback || r.safeForHardware)
            fallback = &mode;
        // The weights rank safety first, then stretching, then rate. An unsafe mode that matches
        // in the rest scores 0x1FFFF, below the 0x20000 of any safe one. Among modes that miss the
        // wanted rate, the faster scores higher, such as 85 over 75.
        uint32_t score = 0;
        if (r.safeForHardware)
            score += 0x20000;
        if ((r.flags & 1) == (request.flags & 1))
            score += 0x10000;
        const uint32_t rate = r.refresh > 0 ? uint32_t(r.refresh) : 0;
        score += rate == wanted ? 0xFFFF : (rate & 0xFFFF);
        // Strictly greater, so the first of several equal modes stays.
        if (score > winnerScore) {
            winnerScore = score;
            winner = &mode;
        }
    }
    const Mode* chosen = winner ? winner : fallback;
    if (!chosen)
        return false;
    // Copied out, because chosen points into the local vector.
    best = *chosen;
    return true;
}

OSStatus CDMModuleCG::SwitchToMode(const CDisplayRef& display, int16_t width, int16_t height, int32_t depth,
                                   uint32_t refreshCode, uint8_t captureAll, uint32_t)
{
    DisplayModeRecord request;
    CDisplayManager::UnpackRefreshCode(refreshCode, request.refresh, request.flags);
    request.height = height;
    request.width = width;
    request.depth = depth;
    const uint32_t id = display.GetDisplayID();
    // Saved once until Release clears the flag, so a second switch in full screen does not replace
    // the desktop's mode with the first one's.
    if (!fDesktopModeSaved && GetBackend().GetCurrentMode(id, fDesktopMode))
        fDesktopModeSaved = true;
    DisplayModeRecord current;
    GetModeInfo(nullptr, id, current);
    Mode best;
    // Searched before the capture, so a request without a match leaves the display as it was.
    if (!FindBestMode(id, request, current, best))
        return kDisplayNoModeErr;
    GetBackend().Capture(id, captureAll != 0);
    fCapturedDisplay = id;
    fCaptureAll = captureAll != 0;
    GetBackend().SwitchToMode(id, best);
    // ApplyGamma counts its three seconds from this moment.
    g_lastSwitch = NowMilliseconds();
    fFullScreen = true;
    return 0;
}

void CDMModuleCG::Release(uint8_t)
{
    // The desktop mode goes back while the display is still captured.
    if (fDesktopModeSaved)
        GetBackend().SwitchToMode(fCapturedDisplay, fDesktopMode);
    fDesktopModeSaved = false;
    GetBackend().ReleaseAll();
    fFullScreen = false;
}

// Gives the displays back but keeps the display ID and the capture choice, from which
// ResumeCapture captures again.
void CDMModuleCG::SuspendCapture()
{
    fReleased = true;
    GetBackend().ReleaseAll();
}

void CDMModuleCG::ResumeCapture()
{
    if (fReleased && fCapturedDisplay != 0)
        GetBackend().Capture(fCapturedDisplay, fCaptureAll);
    fReleased = false;
}

void CDMModuleCG::FadeOut(const RGBColor* colour)
{
    if (!fFadeEnabled || fFadedOut)
        return;
    fFadeColour = colour ? *colour : RGBColor{0, 0, 0};
    fFadeToken = 1;
    if (GetBackend().Fade(0.3, 0.0f, 1.0f, true)) {
        // Set only when the fade succeeded, so that FadeIn does nothing without a fade to undo.
        fFadedOut = true;
    } else {
        fFadeToken = 0;
    }
}

void CDMModuleCG::FadeIn()
{
    if (!fFadedOut)
        return;
    // A failed fade leaves fFadedOut set, so a later call tries again.
    if (GetBackend().Fade(0.5, 1.0f, 0.0f, false))
        fFadedOut = false;
    fFadeToken = 0;
}

OSStatus CDMModuleCG::GetGammaTable(const CDisplayRef& display, GammaTable& table)
{
    host::display::GammaRamp ramp;
    const int error = GetBackend().GetGamma(display.GetDisplayID(), ramp);
    if (error != 0) {
        table.count = 0;
        return error;
    }
    std::memcpy(table.red, ramp.red, sizeof ramp.red);
    std::memcpy(table.green, ramp.green, sizeof ramp.green);
    std::memcpy(table.blue, ramp.blue, sizeof ramp.blue);
    table.count = 256;
    return 0;
}

OSStatus CDMModuleCG::SetGammaTable(const CDisplayRef& display, const GammaTable& table)
{
    return ApplyGamma(display, table, true);
}

OSStatus CDMModuleCG::ApplyGamma(const CDisplayRef& display, const GammaTable& table, bool reapply)
{
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFF00 to 0x100 gives 512.
    const uint32_t elapsed = NowMilliseconds() - g_lastSwitch;
    // A table set 500 ms after a switch is applied now and again 2.5 s later, 3 s after the
    // switch. From 3000 ms on there is no repeat.
    if (fFullScreen && reapply && elapsed <= 2999) {
        fGammaTimer.fDisplay = display;
        fGammaTimer.fTable = table;
        fGammaTimer.Install(double(3000 - elapsed) * 0.001, 0, GetCurrentEventLoop());
    } else if (fGammaTimer.IsInstalled()) {
        // A table still waiting in the timer would otherwise overwrite this newer one.
        fGammaTimer.Remove();
    }
    // Short tables repeat their last entry.
    host::display::GammaRamp ramp;
    const uint32_t count = table.count > 256 ? 256 : table.count;
    for (uint32_t i = 0; i < 256; ++i) {
        // With 3 entries the indices run 0, 1, 2 and then stay at 2; an empty table gives the
        // straight ramp i / 255.
        const uint32_t j = count == 0 ? 0 : (i < count ? i : count - 1);
        ramp.red[i] = count ? table.red[j] : float(i) / 255.0f;
        ramp.green[i] = count ? table.green[j] : float(i) / 255.0f;
        ramp.blue[i] = count ? table.blue[j] : float(i) / 255.0f;
    }
    return GetBackend().SetGamma(display.GetDisplayID(), ramp);
}
