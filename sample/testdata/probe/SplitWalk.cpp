// The split walk, in the sample level: a second pad plugged in during play
// and its A make the computer-driven second character the second player's;
// each player moves by its own pad; the two walk apart until the screen
// splits; the second pad pulled out drops its player and the views join.
#include "sample/testdata/probe/Probe.h"

#include "sample/SampleData.h"

#include "game/characters/CharacterPool.h"
#include "game/camera/GameCamera.h"
#include "game/characters/Players.h"
#include "game/hud/GameTimers.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rypad.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

namespace probe {
namespace {

// The HUD's show timer before the walk showed it.
float gHudShownBefore = 0.0f;
// The wholly split frame, read where it ends on the render thread with the
// view projection each engine view (1 and 2) drew it with: by the time the
// main thread looks, the cameras may have moved on.
float gCutViewProjection[2][16] = {};
std::atomic<bool> gCutShotTold{false};
bool gCutShotAsked = false;
enum class SplitStep {
    Request, Loading, Attach, Join, Settle, FirstMoves, SecondMoves, Apart, Held, Wide, Cut, Unplug, Joined, JoinedHud
};
SplitStep gStep = SplitStep::Request;
uint32_t gFrom = 0;
int32_t gLevel = -1;
float gMarks[2][3] = {};

// The split-screen state as the tests read it.
std::string SplitText()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    if (!s)
        return "no split screen";
    const auto weight = [&](int k) {
        const int v = s->slots[k].view;
        return v >= 0 && v < s->viewCount ? s->views[v].splitWeight : -1.0f;
    };
    char text[240];
    std::snprintf(text, sizeof text,
                  "split %d slots %d mode %d views %d slot views %d %d weights %.2f %.2f separation %.2f phase %d",
                  VirtualSplitScreen_IsSplit(s), s->activeSlots, s->mode, s->viewCount, s->slots[0].view,
                  s->slots[1].view, weight(0), weight(1), s->separation, s->transitionState);
    return text;
}

// Whether the engine's views 1 and 2 are drawn (one per player while split).
std::string EngineViewsText()
{
    return "engine views " + std::to_string(ryViewTable[1].enabled) + " " + std::to_string(ryViewTable[2].enabled);
}

// The divider as the views get it: clipped or not, its ends on the screen
// (0 to 1, y down), and where the camera halfway between the players' shows
// each player and on which side of the divider (the sign of the cross
// product; 0 off the screen).
std::string LineText()
{
    const VirtualSplitScreen* s = Framework_GetSplitScreen();
    if (!s)
        return "no split screen";
    const float* e0 = gSplitScreenSteps.line.ends[0];
    const float* e1 = gSplitScreenSteps.line.ends[1];
    int side[2] = {};
    float at[2][2] = {};
    for (int k = 0; k < 2; ++k) {
        UINT x = 0, y = 0;
        if (!PlayerSlots[k] ||
            !PixelOf(gSplitScreenSteps.mergedCamera.viewProj, PlayerSlots[k]->position, 1000, 1000, &x, &y))
            continue;
        at[k][0] = float(x) / 1000.0f, at[k][1] = float(y) / 1000.0f;
        const float cross = (e1[0] - e0[0]) * (at[k][1] - e0[1]) - (e1[1] - e0[1]) * (at[k][0] - e0[0]);
        side[k] = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
    }
    char text[300];
    std::snprintf(text, sizeof text, "%s clipped %d ends %.2f %.2f %.2f %.2f players at %.2f %.2f side %d / %.2f %.2f side %d",
                  EngineViewsText().c_str(), s->lineClipped, e0[0], e0[1], e1[0], e1[1], at[0][0], at[0][1], side[0],
                  at[1][0], at[1][1], side[1]);
    return text;
}

bool IsFloor(uint32_t rgb)
{
    const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return r > 0x20 && g > r && g > b;
}

// The side of engine view e's divider a screen point (0 to 1, y down) is on:
// positive on the half the view keeps.
float SideOf(int e, float x, float y)
{
    const float* p = ryViewTable[e].clipPlane;
    return p[0] * (2.0f * x - 1.0f) + p[1] * (1.0f - 2.0f * y) + p[3];
}

bool IsWalker(uint32_t rgb)
{
    const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
    return g > 0x18 && g > 2 * r && g > 2 * b;
}

// How many of nine shot pixels at and a few pixels round (x, y) show a walker.
int WalkerAround(UINT x, UINT y)
{
    int seen = 0;
    for (int dy = -4; dy <= 4; dy += 4)
        for (int dx = -4; dx <= 4; dx += 4) {
            const int px = int(x) + dx, py = int(y) + dy;
            if (px >= 0 && py >= 0 && px < int(gShotWidth) && py < int(gShotHeight))
                seen += IsWalker(gShot[size_t(py) * gShotWidth + size_t(px)]) ? 1 : 0;
        }
    return seen;
}

// Whether a floor point lies clear of the floor's edge, of the level's
// boxes and of both players.
bool BareFloor(float x, float z)
{
    const float margin = 0.15f;
    if (std::fabs(x) > sample::kSampleFloorHalf - margin || std::fabs(z) > sample::kSampleFloorHalf - margin)
        return false;
    for (const float* b : {sample::kSampleBoxA, sample::kSampleBoxB})
        if (std::fabs(x - b[0]) < sample::kSampleBoxHalf[0] + margin &&
            std::fabs(z - b[2]) < sample::kSampleBoxHalf[2] + margin)
            return false;
    for (CharacterInstance* c : {PlayerSlots[0], PlayerSlots[1]})
        if (c && std::hypot(x - c->position[0], z - c->position[2]) < 0.7f)
            return false;
    return true;
}

// Whether the straight line from a to b passes through the box about centre
// with the half sizes given.
bool SegmentMeetsBox(const float* a, const float* b, const float* centre, const float* half)
{
    float from = 0.0f, to = 1.0f;
    for (int k = 0; k < 3; ++k) {
        const float d = b[k] - a[k], lo = centre[k] - half[k] - a[k], hi = centre[k] + half[k] - a[k];
        if (std::fabs(d) < 1e-6f) {
            if (lo > 0.0f || hi < 0.0f)
                return false;
            continue;
        }
        float t0 = lo / d, t1 = hi / d;
        if (t0 > t1)
            std::swap(t0, t1);
        from = std::max(from, t0), to = std::min(to, t1);
        if (from > to)
            return false;
    }
    return true;
}

// Whether a camera at eye sees the floor point: no box and no player stands between.
bool FloorSeen(const float* eye, const float* point)
{
    const float margin[3] = {sample::kSampleBoxHalf[0] + 0.1f, sample::kSampleBoxHalf[1] + 0.1f,
                             sample::kSampleBoxHalf[2] + 0.1f};
    for (const float* b : {sample::kSampleBoxA, sample::kSampleBoxB})
        if (SegmentMeetsBox(eye, point, b, margin))
            return false;
    const float body[3] = {0.5f, 1.0f, 0.5f};
    for (CharacterInstance* c : {PlayerSlots[0], PlayerSlots[1]}) {
        if (!c)
            continue;
        const float centre[3] = {c->position[0], c->position[1] + 0.9f, c->position[2]};
        if (SegmentMeetsBox(eye, point, centre, body))
            return false;
    }
    return true;
}

void CutShot()
{
    TakeShot();
    for (int e = 1; e <= 2; ++e)
        std::copy(ryRenderContexts[e].viewProjection, ryRenderContexts[e].viewProjection + 16,
                  gCutViewProjection[e - 1]);
    gCutShotTold.store(true, std::memory_order_release);
}

// Each player's engine view, through the view projection it drew the frame
// with: the bare floor point near its player, seen past the boxes and
// players, that lands deepest inside the half the view keeps,
// and whether the shot shows the floor there; where the player's body lands
// in that half and how much walker the shot shows there. Then on which side
// of each view's divider the first player stands through the first view's
// camera.
std::string CutText()
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    std::string text;
    for (int e = 1; e <= 2; ++e) {
        const SplitScreenView* v = VirtualSplitScreen_GetSlotView(s, e - 1);
        const CharacterInstance* player = PlayerSlots[e - 1];
        int floor = -1, walker = -1, kept = 0;
        float fx = -1.0f, fy = -1.0f, wx = -1.0f, wy = -1.0f;
        if (v && player && gShotWidth && gShotHeight) {
            const float* camera = gCutViewProjection[e - 1];
            float deepest = 0.05f;
            UINT at[2] = {};
            for (float dz = -6.0f; dz <= 12.0f; dz += 0.25f)
                for (float dx = -6.0f; dx <= 6.0f; dx += 0.25f) {
                    const float p[3] = {player->position[0] + dx, 0.0f, player->position[2] + dz};
                    UINT x = 0, y = 0;
                    if (!BareFloor(p[0], p[2]) || !FloorSeen(v->camera.world + 12, p) ||
                        !PixelOf(camera, p, gShotWidth, gShotHeight, &x, &y))
                        continue;
                    const float sx = float(x) / float(gShotWidth), sy = float(y) / float(gShotHeight);
                    const bool inside = sx > 0.03f && sx < 0.97f && sy > 0.03f && sy < 0.97f;
                    const float side = SideOf(e, sx, sy);
                    if (inside && side > deepest)
                        deepest = side, at[0] = x, at[1] = y, floor = 0;
                }
            if (floor == 0) {
                floor = IsFloor(gShot[size_t(at[1]) * gShotWidth + at[0]]) ? 1 : 0;
                fx = float(at[0]) / float(gShotWidth), fy = float(at[1]) / float(gShotHeight);
            }
            // Up the player's body from its feet to its shoulders, the first
            // point the view's half holds: the divider may cut the player.
            for (float up = 0.3f; up < 1.65f && !kept; up += 0.15f) {
                const float body[3] = {player->position[0], player->position[1] + up, player->position[2]};
                UINT x = 0, y = 0;
                if (!PixelOf(camera, body, gShotWidth, gShotHeight, &x, &y))
                    continue;
                wx = float(x) / float(gShotWidth), wy = float(y) / float(gShotHeight);
                kept = SideOf(e, wx, wy) > 0.02f ? 1 : 0;
                walker = WalkerAround(x, y);
            }
        }
        char part[160];
        std::snprintf(part, sizeof part, "view %d floor %d at %.2f %.2f walker %d of 9 at %.2f %.2f kept %d / ", e, floor,
                      fx, fy, walker, wx, wy, kept);
        text += part;
    }
    UINT x = 0, y = 0;
    if (PlayerSlots[0] && PixelOf(gCutViewProjection[0], PlayerSlots[0]->position, 1000, 1000, &x, &y)) {
        char part[80];
        const float sx = float(x) / 1000.0f, sy = float(y) / 1000.0f;
        std::snprintf(part, sizeof part, "first player side %d %d", SideOf(1, sx, sy) > 0.0f ? 1 : -1,
                      SideOf(2, sx, sy) > 0.0f ? 1 : -1);
        text += part;
    } else {
        text += "first player off the screen";
    }
    return text;
}

// Each player's view camera as the split gives it: the view's eye and its
// player's place, and where the player stands on the screen through the
// view's camera ("off" when it is not in the picture).
std::string ViewCamerasText()
{
    VirtualSplitScreen* s = Framework_GetSplitScreen();
    std::string text;
    for (int k = 0; k < 2; ++k) {
        const SplitScreenView* v = VirtualSplitScreen_GetSlotView(s, k);
        if (!v || !PlayerSlots[k]) {
            text += "view " + std::to_string(k + 1) + " none / ";
            continue;
        }
        UINT x = 0, y = 0;
        char at[40] = "off";
        if (PixelOf(v->camera.viewProj, PlayerSlots[k]->position, 1000, 1000, &x, &y))
            std::snprintf(at, sizeof at, "%.2f %.2f", float(x) / 1000.0f, float(y) / 1000.0f);
        text += "view " + std::to_string(k + 1) + " eye " + PositionText(v->camera.world + 12) + " player " +
                PositionText(PlayerSlots[k]->position) + " at " + at + " / ";
    }
    return text;
}

// The one view left after the join: the first player's middle through the
// camera the level is drawn with, and whether the frame shows the walker there.
std::string JoinedViewText()
{
    const RYCAMERA* drawn = gGameFramework ? GameFramework_GetViewCamera(gGameFramework, 0) : nullptr;
    if (!drawn || !PlayerSlots[0] || !gShotWidth || !gShotHeight)
        return "no view camera";
    RYCAMERA camera = *drawn;
    RyCameraUpdate(&camera, 1);
    const float* p = PlayerSlots[0]->position;
    const float middle[3] = {p[0], p[1] + 0.9f, p[2]};
    UINT x = 0, y = 0;
    if (!PixelOf(camera.viewProj, middle, gShotWidth, gShotHeight, &x, &y))
        return "first player off the screen";
    // The walker's colour at its middle or a few pixels round it.
    const int seen = WalkerAround(x, y);
    char text[120];
    std::snprintf(text, sizeof text, "first player at %.2f %.2f walker %d of 9", float(x) / float(gShotWidth),
                  float(y) / float(gShotHeight), seen);
    return text;
}

bool SecondIsPlayers() { return PlayerSlots[1] && Character_IsPlayerControlled(PlayerSlots[1]); }

void Mark()
{
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i)
            gMarks[k][i] = PlayerSlots[k]->position[i];
}

// How far each player moved on the ground since the mark.
std::string Moved()
{
    char text[80];
    const auto d = [](int k) {
        return std::hypot(PlayerSlots[k]->position[0] - gMarks[k][0], PlayerSlots[k]->position[2] - gMarks[k][2]);
    };
    std::snprintf(text, sizeof text, "first %.2f second %.2f", d(0), d(1));
    return text;
}

} // namespace

bool SplitWalk(uint32_t in)
{
    const uint32_t at = in - gFrom;
    const auto step = [&](SplitStep next) {
        gStep = next;
        gFrom = in;
    };
    switch (gStep) {
    case SplitStep::Request:
        gLevel = LevelIndex("sample");
        if (gLevel < 0) {
            Saw("split level", "the sample level is not in the level list");
            return true;
        }
        RequestLevel(gLevel);
        step(SplitStep::Loading);
        return false;
    case SplitStep::Loading:
        if (LevelPlaying(gLevel) && PlayerSlots[1]) {
            Saw("split level", SplitText() + " pads " + PadsText());
            step(SplitStep::Attach);
        } else if (at > 2000) {
            Saw("split level", "never");
            return true;
        }
        return false;
    case SplitStep::Attach:
        if (SecondPadAttach()) {
            Saw("split pad", "connected");
            step(SplitStep::Join);
        } else if (at > 120) {
            Saw("split pad", "never connected");
            return true;
        }
        return false;
    case SplitStep::Join:
        // A held for a few frames and let go, again until the second
        // character is the new player's.
        if (at % 20 == 1)
            SecondPad(0.0f, 0.0f, true);
        if (at % 20 == 8)
            SecondPad(0.0f, 0.0f, false);
        if (at % 20 == 10 && SecondIsPlayers()) {
            Saw("split joined", SplitText() + " pads " + PadsText());
            step(SplitStep::Settle);
        } else if (at > 400) {
            Saw("split joined", "never: " + SplitText() + " pads " + PadsText());
            return true;
        }
        return false;
    case SplitStep::Settle:
        // The joined player's appearing is over before the pads are tried.
        if (at < 60)
            return false;
        Mark();
        Pad(0.0f, 1.0f, false);
        step(SplitStep::FirstMoves);
        return false;
    case SplitStep::FirstMoves:
        // The first pad alone moves the first player, then the second alone
        // the second; each pushed for 20 frames and let go, and both at rest
        // before the next.
        if (at == 20)
            Pad(0.0f, 0.0f, false);
        if (at < 60)
            return false;
        Saw("split first pad moves", Moved());
        Mark();
        SecondPad(0.0f, 1.0f, false);
        step(SplitStep::SecondMoves);
        return false;
    case SplitStep::SecondMoves:
        if (at == 20)
            SecondPad(0.0f, 0.0f, false);
        if (at < 60)
            return false;
        Saw("split second pad moves", Moved());
        SecondPad(-1.0f, 0.0f, false);
        step(SplitStep::Apart);
        return false;
    case SplitStep::Apart:
        // Away from the first player until the screen splits.
        if (VirtualSplitScreen_IsSplit(Framework_GetSplitScreen())) {
            SecondPad(0.0f, 0.0f, false);
            Saw("split apart", SplitText() + " players " + PositionText(PlayerSlots[0]->position) + " / " +
                                   PositionText(PlayerSlots[1]->position));
            step(SplitStep::Held);
        } else if (at > 300) {
            SecondPad(0.0f, 0.0f, false);
            Saw("split apart", "never: " + SplitText());
            return true;
        }
        return false;
    case SplitStep::Held:
        // Standing apart, the split stays.
        if (at < 30)
            return false;
        Saw("split held", SplitText());
        Saw("split held cameras", ViewCamerasText());
        Saw("split line", LineText());
        SecondPad(-1.0f, 0.0f, false);
        step(SplitStep::Wide);
        return false;
    case SplitStep::Wide:
        // On to the floor's far side, until the views are wholly split.
        if (PlayerSlots[1]->position[0] < -9.0f) {
            SecondPad(0.0f, 0.0f, false);
            // The HUD shown, as a hit or a heal shows it, for its rows over the split picture.
            gHudShownBefore = gGameHud.showTimer;
            gGameHud.showTimer = std::max(gGameHud.showTimer, 10.0f);
            step(SplitStep::Cut);
        } else if (at > 400) {
            SecondPad(0.0f, 0.0f, false);
            Saw("split cut", "never at the floor's side: " + PositionText(PlayerSlots[1]->position));
            step(SplitStep::Unplug);
        }
        return false;
    case SplitStep::Cut:
        // Standing far apart, each view's half of a frame read back, once the
        // HUD has slid in.
        if (at < 30 || (gGameHud.slide < 1.0f && at < 300))
            return false;
        if (!gCutShotAsked) {
            gCutShotAsked = true;
            gCutShotTold.store(false);
            ryFrameEndCallback = CutShot;
        }
        if (!gCutShotTold.load(std::memory_order_acquire))
            return false;
        Saw("split cut", SplitText() + " " + CutText());
        Saw("split cut cameras", ViewCamerasText());
        // Both players' rows on the HUD over the split picture.
        Saw("split hud first", HudRowText(0));
        Saw("split hud second", HudRowText(1));
        gGameHud.showTimer = gHudShownBefore;
        step(SplitStep::Unplug);
        return false;
    case SplitStep::Unplug:
        // The second pad pulled out: its player drops out and the views join.
        if (at == 1 && !SecondPadDetach())
            Saw("split unplugged", "the controller still holds the pad");
        if (at > 1 && PlayerSlots[1] && !SecondIsPlayers() &&
            !VirtualSplitScreen_IsSplit(Framework_GetSplitScreen())) {
            Saw("split left", SplitText() + " pads " + PadsText() + " " + EngineViewsText());
            step(SplitStep::Joined);
            return false;
        }
        if (at > 300) {
            Saw("split left", "never: " + SplitText() + " pads " + PadsText());
            return true;
        }
        return false;
    case SplitStep::Joined:
        // Whole again: a frame read back of the one view the level is drawn with.
        if (at < 30 || !PlayerViewShotReady())
            return false;
        Saw("split joined view", EngineViewsText() + " " + JoinedViewText());
        gHudShownBefore = gGameHud.showTimer;
        gGameHud.showTimer = std::max(gGameHud.showTimer, 10.0f);
        step(SplitStep::JoinedHud);
        return false;
    case SplitStep::JoinedHud:
        // The HUD over the one view, once it has slid in: the first player's
        // row and the computer's character's.
        if (at < 2 || (gGameHud.slide < 1.0f && at < 300) || !PlayerViewShotReady())
            return false;
        Saw("split joined hud first", HudRowText(0));
        Saw("split joined hud second", HudRowText(1));
        gGameHud.showTimer = gHudShownBefore;
        return true;
    }
    return true;
}

} // namespace probe
