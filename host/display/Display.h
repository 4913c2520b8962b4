#pragma once

// The displays, their modes, capture, gamma and fades, over SDL2. Displays
// are named by IDs 1, 2, … (SDL's display index + 1); 0 is no display.

#include "host/cf/MacTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace host::display {

struct Mode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    double refreshRate = 0; // 0 when the system does not say
    bool stretched = false;
    bool interlaced = false;
    bool safeForHardware = true;
};

// One gamma ramp per channel, 256 entries of 0..1.
struct GammaRamp {
    float red[256];
    float green[256];
    float blue[256];
};

// What the display module asks of the system. Tests replace it with a table.
class DisplayBackend {
public:
    virtual ~DisplayBackend() = default;
    virtual std::vector<uint32_t> GetDisplays() = 0;
    // The display's global rectangle; false when it is gone.
    virtual bool GetBounds(uint32_t display, Rect& bounds) = 0;
    virtual std::vector<Mode> GetModes(uint32_t display) = 0;
    virtual bool GetCurrentMode(uint32_t display, Mode& mode) = 0;
    virtual bool Capture(uint32_t display, bool all) = 0;
    virtual void ReleaseAll() = 0;
    virtual bool SwitchToMode(uint32_t display, const Mode& mode) = 0;
    // 0 on success, else a non-zero error.
    virtual int GetGamma(uint32_t display, GammaRamp& ramp) = 0;
    virtual int SetGamma(uint32_t display, const GammaRamp& ramp) = 0;
    // Blends the screen toward black (1) or back (0) over the duration.
    virtual bool Fade(double seconds, float from, float to, bool synchronous) = 0;
    // Puts back the gamma saved when a display was captured: the displays'
    // own colour settings. Nothing when none was saved.
    virtual void RestoreSavedGamma() {}
};

// The SDL-backed one, made on first use.
DisplayBackend& GetBackend();
// Replaces the backend (null puts the SDL one back); for tests.
void SetBackend(DisplayBackend* backend);

// The backend over SDL2's video subsystem: the modes SDL reports, capture as
// a full-screen window on the display, gamma through that window's ramps
// (put back on release), fades as gamma ramps stepped over time.
std::unique_ptr<DisplayBackend> MakeSDLBackend();

} // namespace host::display
