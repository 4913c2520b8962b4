// The cellar on a renderer without enhanced graphics: shadows are stencil
// shadows. The walker stands under the cellar's lamp; the view is read once
// with the frame's shadows and once with them switched off, the camera and
// the walker still, and the probe says what the walker's shadow did to the
// picture, where each picture's floor is shaded about the casters' feet,
// and what the frames handed the render thread for it.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/Players.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightrender.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/rycore/rysettings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace probe {
namespace {

// Probe frames the stand must have held before its frame is read.
constexpr uint32_t kSteadyFrames = 4;

enum class Step { Request, Loading, Settle, Shadowed, Unshadowed, UnshadowedShot, Done };
Step gStep = Step::Request;
uint32_t gFrom = 0;
uint32_t gSteady = 0;
int32_t gLevel = -1;
float gLastViewProjection[16] = {};
float gLastPosition[3] = {};

// What the render thread drew the frame read back with: whether it asked
// for stencil shadows, its casters and where they stood.
struct Drawn {
    int stencilShadows = -1, casters = -1;
    std::vector<std::array<float, 3>> feet;
};
Drawn gDrawn;
std::vector<uint32_t> gShadowedShot;
float gShadowedViewProjection[16] = {};
Drawn gShadowedDrawn;

void StencilShot()
{
    const RyRenderContext* context = PlayerViewContext();
    gDrawn.stencilShadows = context ? context->postPassStencilShadows : -1;
    gDrawn.casters = context ? context->casterCount : -1;
    gDrawn.feet.clear();
    if (context) {
        const int32_t number = int32_t(context - ryRenderContexts);
        const int32_t first = std::clamp(ryHandedShadowCasters.first[number], 0, RY_HANDED_SHADOW_CASTERS);
        const int32_t count = std::clamp(context->casterCount, 0, RY_HANDED_SHADOW_CASTERS - first);
        for (int32_t i = 0; i < count; ++i) {
            const float* m = ryHandedShadowCasters.records[first + i].matrix;
            gDrawn.feet.push_back({m[12], m[13], m[14]});
        }
    }
    TakeShot();
}

// Whether the camera and the walker are where they were at the last call.
bool Still(const CharacterInstance* c)
{
    const RyRenderContext* context = PlayerViewContext();
    if (!context || !c)
        return false;
    bool still = std::hypot(c->velocity[0], c->velocity[2]) < 0.02f;
    for (int i = 0; i < 16; ++i)
        still = still && std::fabs(context->viewProjection[i] - gLastViewProjection[i]) < 1e-4f;
    for (int i = 0; i < 3; ++i)
        still = still && std::fabs(c->position[i] - gLastPosition[i]) < 1e-4f;
    std::copy(context->viewProjection, context->viewProjection + 16, gLastViewProjection);
    std::copy(c->position, c->position + 3, gLastPosition);
    return still;
}

int Brightness(uint32_t rgb) { return int((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)); }

// The picture's rectangle that a world box about the walker covers: its
// body and the floor a little more than a body's width round its feet (the
// box's corners behind the eye left out).
struct Rect {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool Holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};
Rect WalkerRect(const float* at, const float* viewProjection)
{
    Rect r;
    for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {at[0] + (corner & 1 ? 1.0f : -1.0f), at[1] + (corner & 2 ? 2.5f : 0.0f),
                            at[2] + (corner & 4 ? 1.0f : -1.0f)};
        float clip[4];
        for (int c = 0; c < 4; ++c)
            clip[c] = p[0] * viewProjection[c] + p[1] * viewProjection[4 + c] + p[2] * viewProjection[8 + c] +
                      viewProjection[12 + c];
        if (!(clip[3] > 1e-3f))
            continue;
        const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(gShotWidth);
        const float y = (0.5f - clip[1] / clip[3] * 0.5f) * float(gShotHeight);
        r.x0 = std::min(r.x0, int(std::floor(x))), r.y0 = std::min(r.y0, int(std::floor(y)));
        r.x1 = std::max(r.x1, int(std::ceil(x))), r.y1 = std::max(r.y1, int(std::ceil(y)));
    }
    return r;
}

// A world point on the picture, false behind the eye.
bool OnPicture(const float* p, const float* viewProjection, float* x, float* y)
{
    float clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = p[0] * viewProjection[c] + p[1] * viewProjection[4 + c] + p[2] * viewProjection[8 + c] +
                  viewProjection[12 + c];
    if (!(clip[3] > 1e-3f))
        return false;
    *x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(gShotWidth);
    *y = (0.5f - clip[1] / clip[3] * 0.5f) * float(gShotHeight);
    return true;
}

// The floor's own colour: the commonest colour of the frame without shadows.
uint32_t FloorColour(const std::vector<uint32_t>& shot)
{
    std::map<uint32_t, int> counts;
    for (uint32_t rgb : shot)
        ++counts[rgb];
    uint32_t best = 0;
    int most = 0;
    for (const auto& [rgb, n] : counts)
        if (n > most)
            best = rgb, most = n;
    return best;
}

// A pixel of the floor under the shade: each channel of the floor's colour
// kept between 0.5 and 0.7 (channels too dark to tell only not brighter).
bool ShadedFloor(uint32_t rgb, uint32_t floor)
{
    bool told = false;
    for (int shift : {0, 8, 16}) {
        const int a = int(rgb >> shift & 0xFF), b = int(floor >> shift & 0xFF);
        if (b > 40) {
            if (a < b * 5 / 10 || a > b * 7 / 10)
                return false;
            told = true;
        } else if (a > b) {
            return false;
        }
    }
    return told;
}

// Where a frame's floor is shaded: the shaded floor pixels near a caster's
// feet (on the floor a body's width and a half round them) and elsewhere,
// and, of the near ones, how many lie on the side of the feet the lamp's
// light goes toward (+x) against the other side.
struct FloorShade {
    int near = 0, elsewhere = 0, downwind = 0, upwind = 0;
};
FloorShade ShadeOf(const std::vector<uint32_t>& shot, const Drawn& drawn, const float* viewProjection, uint32_t floor)
{
    struct Feet {
        Rect rect;
        float x = 0, y = 0, dx = 0, dy = 0; // the feet and the light's way on the picture
    };
    std::vector<Feet> feet;
    for (const auto& f : drawn.feet) {
        Feet k;
        const float at[3] = {f[0], 0.0f, f[2]}, on[3] = {f[0] + 1.0f, 0.0f, f[2]};
        float ox = 0, oy = 0;
        if (!OnPicture(at, viewProjection, &k.x, &k.y) || !OnPicture(on, viewProjection, &ox, &oy))
            continue;
        k.dx = ox - k.x, k.dy = oy - k.y;
        for (int corner = 0; corner < 4; ++corner) {
            const float p[3] = {f[0] + (corner & 1 ? 1.2f : -1.2f), 0.0f, f[2] + (corner & 2 ? 1.2f : -1.2f)};
            float x = 0, y = 0;
            if (!OnPicture(p, viewProjection, &x, &y))
                continue;
            k.rect.x0 = std::min(k.rect.x0, int(std::floor(x))), k.rect.y0 = std::min(k.rect.y0, int(std::floor(y)));
            k.rect.x1 = std::max(k.rect.x1, int(std::ceil(x))), k.rect.y1 = std::max(k.rect.y1, int(std::ceil(y)));
        }
        feet.push_back(k);
    }
    FloorShade out;
    for (size_t i = 0; i < shot.size(); ++i) {
        if (!ShadedFloor(shot[i], floor))
            continue;
        const int x = int(i % gShotWidth), y = int(i / gShotWidth);
        const Feet* by = nullptr;
        for (const Feet& k : feet)
            if (k.rect.Holds(x, y))
                by = &k;
        if (!by) {
            ++out.elsewhere;
            continue;
        }
        ++out.near;
        (float(x) - by->x) * by->dx + (float(y) - by->y) * by->dy > 0.0f ? ++out.downwind : ++out.upwind;
    }
    return out;
}

// The shadowed frame against the unshadowed one: how far the camera moved
// between them; the pixels the shadow made darker (by more than 30 of
// red + green + blue) in the walker's rectangle and outside it, and how
// much of their light they kept; of those, the ones darkened evenly in all
// three channels (each kept between 0.5 and 0.7 of a channel above 40),
// which only a shade over them does; and the pixels that came out brighter
// (the walker's idle movement between the two frames).
std::string Compared(const CharacterInstance* c)
{
    const std::vector<uint32_t>& lit = gShot; // the frame without the shadows
    const std::vector<uint32_t>& shadowed = gShadowedShot;
    float moved = lit.size() == shadowed.size() ? 0.0f : 1.0f;
    for (int i = 0; i < 16; ++i)
        moved = std::max(moved, std::fabs(gShadowedViewProjection[i] - gShotViewProjection[i]));
    const Rect rect = WalkerRect(c->position, gShadowedViewProjection);
    int inside = 0, outside = 0, even = 0, brighter = 0;
    double kept = 0;
    for (size_t i = 0; lit.size() == shadowed.size() && i < lit.size(); ++i) {
        const int x = int(i % gShotWidth), y = int(i / gShotWidth);
        const int with = Brightness(shadowed[i]), without = Brightness(lit[i]);
        brighter += with - without > 30;
        if (without - with <= 30)
            continue;
        if (!rect.Holds(x, y)) {
            ++outside;
            continue;
        }
        ++inside;
        kept += double(with) / double(std::max(without, 1));
        bool evenly = true;
        for (int shift : {0, 8, 16}) {
            const int a = int(shadowed[i] >> shift & 0xFF), b = int(lit[i] >> shift & 0xFF);
            evenly = evenly && b > 40 && a >= b * 5 / 10 && a <= b * 7 / 10;
        }
        even += evenly;
    }
    // The floor in each frame: shaded by the casters' feet in the one with
    // shadows, and nowhere in the one without.
    const uint32_t floor = FloorColour(lit);
    const FloorShade with = ShadeOf(shadowed, gShadowedDrawn, gShadowedViewProjection, floor);
    const FloorShade without = ShadeOf(lit, gDrawn, gShotViewProjection, floor);
    const RySettings& s = RyEngineSettings;
    char text[480];
    std::snprintf(text, sizeof text,
                  "hires %d shadows %d method %d quality %d drawn %d casters %d unshadowed drawn %d casters %d "
                  "camera moved %.4f darker %d outside %d kept %.3f evenly %d brighter %d of %zu "
                  "floor %06x shaded by the feet %d downwind %d upwind %d elsewhere %d unshadowed %d",
                  s.useHires, s.shadowsEnabled, s.shadowMethod, s.dynamicLightQuality, gShadowedDrawn.stencilShadows,
                  gShadowedDrawn.casters, gDrawn.stencilShadows, gDrawn.casters, moved, inside, outside,
                  inside ? kept / inside : 0.0, even, brighter, lit.size(), floor, with.near, with.downwind,
                  with.upwind, with.elsewhere, without.near + without.elsewhere);
    return text;
}

} // namespace

bool CellarStencilWalk(uint32_t in)
{
    const uint32_t at = in - gFrom;
    const auto step = [&](Step next) {
        gStep = next;
        gFrom = in;
        gSteady = 0;
    };
    const CharacterInstance* c = PlayerSlots[0];
    switch (gStep) {
    case Step::Request:
        gLevel = LevelIndex("cellar");
        if (gLevel < 0) {
            Saw("stencil cellar", "not in the level list");
            return true;
        }
        RequestLevel(gLevel);
        step(Step::Loading);
        return false;
    case Step::Loading:
        if (LevelPlaying(gLevel)) {
            step(Step::Settle);
        } else if (at > 1500) {
            Saw("stencil cellar", "never played");
            return true;
        }
        return false;
    case Step::Settle:
        // The walker stands at the start under the lamp; once it and the
        // camera have been still a few frames, a frame is read with its shadow.
        gSteady = Still(c) ? gSteady + 1 : 0;
        if (gSteady >= kSteadyFrames) {
            gShotTaken.store(false);
            ryFrameEndCallback = StencilShot;
            step(Step::Shadowed);
        } else if (at > 900) {
            Saw("stencil cellar", "never settled");
            return true;
        }
        return false;
    case Step::Shadowed:
        if (!gShotTaken.load(std::memory_order_acquire))
            return false;
        gShadowedShot = gShot;
        std::copy(gShotViewProjection, gShotViewProjection + 16, gShadowedViewProjection);
        gShadowedDrawn = gDrawn;
        ryShadowsOffWord = 1;
        step(Step::Unshadowed);
        return false;
    case Step::Unshadowed: {
        // The frame's shadows off: once the frames handed on have none and
        // the camera has not moved, the same view is read again.
        const RyRenderContext* context = PlayerViewContext();
        gSteady = Still(c) && context && !context->postPassStencilShadows ? gSteady + 1 : 0;
        if (gSteady >= kSteadyFrames) {
            gShotTaken.store(false);
            ryFrameEndCallback = StencilShot;
            step(Step::UnshadowedShot);
        } else if (at > 600) {
            ryShadowsOffWord = 0;
            Saw("stencil cellar", "the shadow stayed");
            return true;
        }
        return false;
    }
    case Step::UnshadowedShot:
        if (!gShotTaken.load(std::memory_order_acquire))
            return false;
        ryShadowsOffWord = 0;
        Saw("stencil cellar", c ? Compared(c) : "the player is gone");
        step(Step::Done);
        return true;
    case Step::Done:
        return true;
    }
    return true;
}

} // namespace probe
