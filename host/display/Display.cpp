/*
 * Answers display queries and controls mode, gamma and fades through SDL2. GetBackend hands
 * callers one shared object: the override if one is set, else an SDL-backed one built on first
 * use. Queries work on the desktop as it is, while mode switches and gamma changes go through a
 * single window that Capture creates and ReleaseAll destroys. Capture also saves the gamma ramps
 * it finds, and release, RestoreSavedGamma and a fade that ends at 0 put them back.
 */
#include "host/display/Display.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace host::display {

namespace {

bool VideoReady()
{
    // The check comes first so that a subsystem already running is not initialized again, which
    // would raise SDL's reference count on every query.
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 || SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// A driver without a screen (the offscreen one) lists one mode of no size:
// it stands for the display's own size.
Mode FromSDL(const SDL_DisplayMode& m, int display)
{
    Mode mode;
    mode.width = m.w;
    mode.height = m.h;
    SDL_Rect bounds;
    if ((m.w <= 0 || m.h <= 0) && SDL_GetDisplayBounds(display, &bounds) == 0) {
        mode.width = bounds.w;
        mode.height = bounds.h;
    }
    // A 24-bit format is reported as 32, and so is a format whose depth reads as 0, so callers
    // never see either value.
    mode.bitsPerPixel = SDL_BITSPERPIXEL(m.format) == 24 ? 32 : int(SDL_BITSPERPIXEL(m.format));
    if (mode.bitsPerPixel == 0)
        mode.bitsPerPixel = 32;
    mode.refreshRate = m.refresh_rate;
    return mode;
}

// A game window can take any size the desktop holds, and full screen shows
// it scaled over the desktop: the usual sizes below the desktop's are modes
// too, where the display lists none of that size (a virtual X server lists
// only its own).
void AddWindowSizes(uint32_t display, std::vector<Mode>& modes)
{
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(int(display - 1), &desktop) != 0)
        return;
    // The desktop mode is both the upper limit for the added sizes and the template for their
    // depth and refresh rate.
    const Mode top = FromSDL(desktop, int(display - 1));
    static const int kSizes[][2] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 800},
                                    {1280, 1024}, {1366, 768},  {1440, 900},  {1600, 900},  {1680, 1050},
                                    {1920, 1080}, {1920, 1200}, {2560, 1440}};
    for (const auto& size : kSizes) {
        // Both sides must fit: on a 1440x900 desktop 1366x768 passes, but 1280x1024 is dropped for
        // its height.
        if (size[0] > top.width || size[1] > top.height)
            continue;
        // Only the size is compared, so a size listed at any depth or refresh rate is not added
        // again. Added modes go at the end, leaving the list unsorted.
        const bool listed = std::any_of(modes.begin(), modes.end(), [&](const Mode& m) {
            return m.width == size[0] && m.height == size[1];
        });
        if (listed)
            continue;
        Mode mode = top;
        mode.width = size[0];
        mode.height = size[1];
        modes.push_back(mode);
    }
}

class SDLBackend : public DisplayBackend {
public:
    // Destroying the backend while a display is captured also restores the gamma and closes the
    // window.
    ~SDLBackend() override { ReleaseAll(); }

    std::vector<uint32_t> GetDisplays() override
    {
        std::vector<uint32_t> displays;
        if (!VideoReady())
            return displays;
        const int count = SDL_GetNumVideoDisplays();
        for (int i = 0; i < count; ++i)
            displays.push_back(uint32_t(i + 1));
        return displays;
    }

    bool GetBounds(uint32_t display, Rect& bounds) override
    {
        SDL_Rect r;
        if (!Valid(display) || SDL_GetDisplayBounds(int(display - 1), &r) != 0)
            return false;
        // Rect is filled in the order top, left, bottom, right. A 1920x1080 display placed at x
        // 1920, y 0 gives {0, 1920, 1080, 3840}.
        bounds = Rect{SInt16(r.y), SInt16(r.x), SInt16(r.y + r.h), SInt16(r.x + r.w)};
        return true;
    }

    std::vector<Mode> GetModes(uint32_t display) override
    {
        std::vector<Mode> modes;
        if (!Valid(display))
            return modes;
        const int count = SDL_GetNumDisplayModes(int(display - 1));
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode m;
            if (SDL_GetDisplayMode(int(display - 1), i, &m) == 0)
                modes.push_back(FromSDL(m, int(display - 1)));
        }
        AddWindowSizes(display, modes);
        return modes;
    }

    bool GetCurrentMode(uint32_t display, Mode& mode) override
    {
        SDL_DisplayMode m;
        if (!Valid(display) || SDL_GetCurrentDisplayMode(int(display - 1), &m) != 0)
            return false;
        mode = FromSDL(m, int(display - 1));
        return true;
    }

    bool Capture(uint32_t display, bool) override
    {
        if (!Valid(display))
            return false;
        // A repeated capture keeps the existing window and the gamma saved with it. Reading the
        // ramps again here could save a game's altered gamma as the desktop's.
        if (!window_) {
            Rect b;
            if (!GetBounds(display, b))
                return false;
            window_ = SDL_CreateWindow("", b.left, b.top, b.right - b.left, b.bottom - b.top,
                                       SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
            if (!window_)
                return false;
            // The ramps are read through the window, so it has to exist first. If the read fails
            // the capture still succeeds, and later restores are skipped.
            savedGammaValid_ = SDL_GetWindowGammaRamp(window_, savedGamma_[0], savedGamma_[1], savedGamma_[2]) == 0;
        }
        captured_ = display;
        return true;
    }

    void ReleaseAll() override
    {
        if (!window_)
            return;
        // The desktop gets its gamma back when the game lets go of the display.
        if (savedGammaValid_)
            SDL_SetWindowGammaRamp(window_, savedGamma_[0], savedGamma_[1], savedGamma_[2]);
        // The window goes only after the gamma is restored, since the ramps are set through it.
        // The null pointer then makes a second release do nothing.
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        captured_ = 0;
    }

    void RestoreSavedGamma() override
    {
        if (window_ && savedGammaValid_)
            SDL_SetWindowGammaRamp(window_, savedGamma_[0], savedGamma_[1], savedGamma_[2]);
    }

    bool SwitchToMode(uint32_t display, const Mode& mode) override
    {
        // A switch without a prior capture makes its own, because the mode is set on the window.
        if (!window_ && !Capture(display, false))
            return false;
        // Zeroing leaves the pixel format unset, and a refresh rate of 0 is likewise unset; SDL
        // then falls back to the desktop's values.
        SDL_DisplayMode wanted{};
        wanted.w = mode.width;
        wanted.h = mode.height;
        wanted.refresh_rate = int(std::lround(mode.refreshRate));
        SDL_DisplayMode closest;
        // SDL picks a mode at least as large as the one asked for, and returns null when every
        // mode is too small.
        if (!SDL_GetClosestDisplayMode(int(display - 1), &wanted, &closest))
            return false;
        return SDL_SetWindowDisplayMode(window_, &closest) == 0 &&
               SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    }

    int GetGamma(uint32_t display, GammaRamp& ramp) override
    {
        if (!Valid(display))
            return -1;
        Uint16 r[256], g[256], b[256];
        // With no window, or when reading its ramps fails, control falls through to the identity
        // ramp and still reports success.
        if (window_ && SDL_GetWindowGammaRamp(window_, r, g, b) == 0) {
            for (int i = 0; i < 256; ++i) {
                ramp.red[i] = r[i] / 65535.0f;
                ramp.green[i] = g[i] / 65535.0f;
                ramp.blue[i] = b[i] / 65535.0f;
            }
            return 0;
        }
        // Without a window of ours the display runs the identity ramp.
        for (int i = 0; i < 256; ++i)
            ramp.red[i] = ramp.green[i] = ramp.blue[i] = float(i) / 255.0f;
        return 0;
    }

    int SetGamma(uint32_t display, const GammaRamp& ramp) override
    {
        if (!Valid(display))
            return -1;
        if (!window_)
            return 0; // applied when the display is captured; nothing to change on the desktop
        Uint16 r[256], g[256], b[256];
        // Clamping keeps the conversion within 16 bits, and adding 0.5 rounds to nearest: 0.5
        // becomes 32768, 1.0 becomes 65535.
        auto word = [](float v) { return Uint16(std::clamp(v, 0.0f, 1.0f) * 65535.0f + 0.5f); };
        for (int i = 0; i < 256; ++i) {
            r[i] = word(ramp.red[i]);
            g[i] = word(ramp.green[i]);
            b[i] = word(ramp.blue[i]);
        }
        return SDL_SetWindowGammaRamp(window_, r, g, b) == 0 ? 0 : -1;
    }

    bool Fade(double seconds, float from, float to, bool) override
    {
        if (!window_)
            return true; // nothing of ours on screen to fade
        // Stepped gamma ramps; the asynchronous fade runs to its end as well,
        // since the event loop would only wait for it.
        const int steps = std::max(1, int(seconds * 30));
        // Counting from 1 makes the last step land exactly on the target. Half a second gives 15
        // steps of 33 ms each, and a duration of 0 gives one step without delay. The call blocks
        // throughout.
        for (int s = 1; s <= steps; ++s) {
            const float blend = from + (to - from) * float(s) / float(steps);
            Uint16 ramp[256];
            // The factor 257 stretches 0..255 over 0..65535, since 255 * 257 = 65535. The steps
            // scale a linear ramp, not the saved one.
            for (int i = 0; i < 256; ++i)
                ramp[i] = Uint16(float(i) * 257.0f * (1.0f - blend));
            SDL_SetWindowGammaRamp(window_, ramp, ramp, ramp);
            SDL_Delay(Uint32(seconds * 1000 / steps));
        }
        // A fade back to 0 ends on the plain linear ramp, so the saved ramps must replace it to
        // bring back the display's own colours.
        if (to == 0.0f && savedGammaValid_)
            SDL_SetWindowGammaRamp(window_, savedGamma_[0], savedGamma_[1], savedGamma_[2]);
        return true;
    }

private:
    bool Valid(uint32_t display)
    {
        // The video subsystem must be up before the displays are counted, so VideoReady comes
        // before the count.
        return display != 0 && VideoReady() && int(display) <= SDL_GetNumVideoDisplays();
    }

    SDL_Window* window_ = nullptr;
    uint32_t captured_ = 0;
    // Holds meaningful values only while savedGammaValid_ is true; each capture that creates a
    // window sets both anew.
    Uint16 savedGamma_[3][256];
    bool savedGammaValid_ = false;
};

std::unique_ptr<DisplayBackend>& SDLInstance()
{
    static std::unique_ptr<DisplayBackend> backend;
    return backend;
}

// Not owned: whoever sets it must keep the object alive until it is replaced or cleared.
DisplayBackend* g_override = nullptr;

} // namespace

std::unique_ptr<DisplayBackend> MakeSDLBackend()
{
    return std::make_unique<SDLBackend>();
}

DisplayBackend& GetBackend()
{
    // Checked first, so no SDL backend is built while an override is in place. One built earlier
    // stays alive and is used again once the override is cleared.
    if (g_override)
        return *g_override;
    if (!SDLInstance())
        SDLInstance() = MakeSDLBackend();
    return *SDLInstance();
}

void SetBackend(DisplayBackend* backend)
{
    g_override = backend;
}

} // namespace host::display
