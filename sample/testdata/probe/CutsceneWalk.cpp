// The courtyard's opening cutscene at its first start: two frames read back
// at two times of its track (the view, the torch's flame, the walking actor
// where the track puts them and the lit floor), the skip prompt shown by the
// request button and the cutscene ended by the confirm button, then the
// player's own view.
#include "sample/testdata/probe/Probe.h"

#include "game/characters/Players.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/levels/GameWorld.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"
#include "sample/SampleCourtyard.h"
#include "sample/SampleCutscene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class CutsceneStep { Request, Starting, First, Second, Prompt, PromptShot, Confirm, Ended, After };
CutsceneStep gCutsceneStep = CutsceneStep::Request;
uint32_t gCutsceneFrom = 0;
int32_t gCutsceneLevel = -1;
int gCutsceneShots = 0;
uint32_t gConfirmFrame = 0;
int gCornerBefore = 0; // the prompt's corner's text pixels in the first shot, before any prompt

// The frames read back once the clock is held: the first may have been made before.
constexpr int kShotsToSettle = 3;
// Frames a button is held for one press.
constexpr uint32_t kHeld = 3;
// The frames of the track the two shots are taken at.
constexpr float kFirstShotFrame = 40.0f;
constexpr float kSecondShotFrame = 120.0f;

LevelCutscene* Intro()
{
    LevelCutscene* c = gCutscenes.current;
    return c && c->def && c->def->name && RyStrICmp(c->def->name, sample::kCourtyardCutsceneName) == 0 ? c : nullptr;
}

bool Torch(RyHSpecial* h)
{
    const WorldInfo* world = gCurrentWorld;
    return world && world->levelScene && RySpecialFind(world->levelScene, h, sample::kCourtyardTorchName) &&
           RySpecialGetPos(h);
}

// The flame's orange over the dark yard.
bool Flame(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), b = int(rgb & 0xFF);
    return r >= 128 && r > b + 60;
}
// The walker's green, however dimly lit.
bool Walker(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return g >= 16 && g > 2 * r + 4 && g > 2 * b + 4;
}
// The prompt's grey letters.
bool Letter(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r > 32 && std::abs(r - g) < 8 && std::abs(g - b) < 8;
}

// The prompt's corner of the picture (its lower right): its letter pixels.
int CornerLetters()
{
    int n = 0;
    for (UINT y = gShotHeight * 3 / 4; y < gShotHeight; ++y)
        for (UINT x = gShotWidth / 2; x < gShotWidth; ++x)
            n += Letter(gShot[size_t(y) * gShotWidth + x]);
    return n;
}

// The camera the track gives at a frame, as rows right, up, forward, eye (y up).
void TrackCamera(float frame, float* m)
{
    float eye[3], target[3];
    sample::SampleCutscene_CameraAt(frame, eye, target);
    float f[3] = {target[0] - eye[0], target[1] - eye[1], target[2] - eye[2]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (float& c : f)
        c /= fl;
    float r[3] = {f[2], 0.0f, -f[0]};
    const float rl = std::sqrt(r[0] * r[0] + r[2] * r[2]);
    r[0] /= rl;
    r[2] /= rl;
    const float u[3] = {f[1] * r[2] - f[2] * r[1], f[2] * r[0] - f[0] * r[2], f[0] * r[1] - f[1] * r[0]};
    const float rows[16] = {r[0], r[1], r[2], 0, u[0], u[1], u[2], 0, f[0], f[1], f[2], 0, eye[0], eye[1], eye[2], 1};
    std::copy(rows, rows + 16, m);
}

// How far the shot's view is from a camera: the camera's matrix times the
// view-projection leaves only the projection, whose cross terms are 0; their
// largest, over the x scale.
float ViewMismatch(const float* camera)
{
    float p[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += camera[r * 4 + k] * gShotViewProjection[k * 4 + c];
            p[r * 4 + c] = s;
        }
    const int zeros[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}, {1, 2}, {1, 3}, {2, 0}, {2, 1}, {3, 0}, {3, 1}, {3, 3}};
    float worst = 0.0f;
    for (const auto& z : zeros)
        worst = std::fmax(worst, std::fabs(p[z[0] * 4 + z[1]]));
    return std::fabs(p[0]) > 1e-6f ? worst / std::fabs(p[0]) : 1e9f;
}

// Where a point lands in the shot, the colour there and how far from it the
// nearest pixel of the colour looked for lies (within kNear; -1 none); "out"
// when outside the picture. The walker's pose leaves gaps in its box.
constexpr int kNear = 24;
std::string PointText(const float* at, bool (*is)(uint32_t))
{
    UINT x = 0, y = 0;
    if (!gShotHasView || !PixelOf(gShotViewProjection, at, gShotWidth, gShotHeight, &x, &y))
        return "out";
    int nearest = -1;
    for (int dy = -kNear; dy <= kNear; ++dy)
        for (int dx = -kNear; dx <= kNear; ++dx) {
            const int px = int(x) + dx, py = int(y) + dy;
            if (px < 0 || py < 0 || px >= int(gShotWidth) || py >= int(gShotHeight) ||
                !is(gShot[size_t(py) * gShotWidth + size_t(px)]))
                continue;
            const int d = std::max(std::abs(dx), std::abs(dy));
            if (nearest < 0 || d < nearest)
                nearest = d;
        }
    char text[80];
    std::snprintf(text, sizeof text, "%u %u %06x near %d", x, y, gShot[size_t(y) * gShotWidth + x], nearest);
    return text;
}

// A point of the yard's floor clear of the torch and the walker, seen through
// the track's camera at a frame: beyond the walker's line, two metres to the
// other side of the point the camera looks at.
void FloorPoint(const float* target, const float* actor, float* at)
{
    at[0] = actor[0] > target[0] ? target[0] - 2.0f : target[0] + 2.0f;
    at[1] = 0.0f;
    at[2] = 6.0f;
}

// Where a point lands in the shot and the pixel there; "out" when outside the picture.
std::string PixelText(const float* at)
{
    UINT x = 0, y = 0;
    if (!gShotHasView || !PixelOf(gShotViewProjection, at, gShotWidth, gShotHeight, &x, &y))
        return "out";
    char text[40];
    std::snprintf(text, sizeof text, "%u %u %06x", x, y, gShot[size_t(y) * gShotWidth + x]);
    return text;
}

// One shot with the cutscene's clock and the torch held at or past the
// frame: false while it waits. Both go on afterwards.
// The frames on which the walker's action frame moved: a looping walk's frame
// alone may come round to the same value at the second shot.
int gActorSteps = 0;
float gActorLastFrame = -1.0f;

bool ShotAt(const char* what, float frame, uint32_t at)
{
    LevelCutscene* c = Intro();
    SceneAnimInstance* inst = c ? c->instance : nullptr;
    if (c && c->actorStates && c->actorStateCount) {
        gActorSteps += c->actorStates[0].currentFrame != gActorLastFrame;
        gActorLastFrame = c->actorStates[0].currentFrame;
    }
    RyHSpecial torch{};
    if (!inst || !Torch(&torch)) {
        Saw(what, inst ? "no torch" : "no cutscene playing");
        return true;
    }
    if (gCutsceneShots == 0 && !ryFrameEndCallback) {
        if (inst->time < frame) {
            if (at > 1500) {
                Saw(what, "never there, at frame " + std::to_string(inst->time));
                return true;
            }
            return false;
        }
        inst->state |= kSceneAnimPaused;
        RySpecialSetFrozen(&torch, 1);
        gCutsceneShots = 1;
        PlayerViewShotReady();
        return false;
    }
    if (!PlayerViewShotReady())
        return false;
    if (gCutsceneShots < kShotsToSettle) {
        ++gCutsceneShots;
        PlayerViewShotReady();
        return false;
    }
    gCutsceneShots = 0;
    inst->state &= ~kSceneAnimPaused;
    RySpecialSetFrozen(&torch, 0);
    const float t = inst->time;
    float camera[16], eye[3], target[3], actor[3];
    TrackCamera(t, camera);
    sample::SampleCutscene_CameraAt(t, eye, target);
    sample::SampleCutscene_ActorAt(t, actor);
    float floor[3];
    FloorPoint(target, actor, floor);
    actor[1] += 0.9f; // the walker's middle
    UINT cx = 0, cy = 0;
    const bool centred = gShotHasView && PixelOf(gShotViewProjection, target, gShotWidth, gShotHeight, &cx, &cy);
    const CutsceneObjectState* state = c->actorStates && c->actorStateCount ? &c->actorStates[0] : nullptr;
    char text[400];
    std::snprintf(text, sizeof text,
                  "frame %.2f camera %d view mismatch %.5f target at %d %d of %u %u flame %s actor %s action %d "
                  "action frame %.2f steps %d floor %s",
                  t, int(gCutscenes.currentCamera == inst), ViewMismatch(camera), centred ? int(cx) : -1,
                  centred ? int(cy) : -1, gShotWidth, gShotHeight, PointText(RySpecialGetPos(&torch), Flame).c_str(),
                  PointText(actor, Walker).c_str(), state ? int(state->current) : -1,
                  state ? state->currentFrame : 0.0f, gActorSteps, PixelText(floor).c_str());
    Saw(what, text);
    return true;
}

} // namespace

bool CutsceneWalk(uint32_t in)
{
    const uint32_t at = in - gCutsceneFrom;
    const auto step = [&](CutsceneStep next) {
        gCutsceneStep = next;
        gCutsceneFrom = in;
    };
    switch (gCutsceneStep) {
    case CutsceneStep::Request:
        gCutsceneLevel = LevelIndex("courtyard");
        if (gCutsceneLevel < 0) {
            Saw("cutscene", "no courtyard in the level list");
            return true;
        }
        RequestLevel(gCutsceneLevel);
        step(CutsceneStep::Starting);
        return false;
    case CutsceneStep::Starting: {
        const WorldInfo* world = gCurrentWorld;
        const bool here = world && world->level && world->level->index == gCutsceneLevel && world->loaded == 1;
        LevelCutscene* c = here ? Intro() : nullptr;
        if (!c) {
            if (at > 1500) {
                Saw("cutscene", std::string("never started, ") + (here ? "in the courtyard" : "not in the courtyard"));
                return true;
            }
            return false;
        }
        char text[200];
        std::snprintf(text, sizeof text, "%s started frames %.0f actors %u cameras %u skip text %s", c->def->name,
                      c->instance->frames, c->instance->base ? c->instance->base->actorCount : 0u,
                      c->instance->base ? c->instance->base->cameraCount : 0u,
                      gCutscenes.skipText ? gCutscenes.skipText : "none");
        Saw("cutscene", text);
        step(CutsceneStep::First);
        return false;
    }
    case CutsceneStep::First:
        if (ShotAt("cutscene first", kFirstShotFrame, at)) {
            gCornerBefore = CornerLetters();
            step(CutsceneStep::Second);
        }
        return false;
    case CutsceneStep::Second:
        if (ShotAt("cutscene second", kSecondShotFrame, at))
            step(CutsceneStep::Prompt);
        return false;
    case CutsceneStep::Prompt: {
        // The request button (Cross) shows the prompt.
        LevelCutscene* c = Intro();
        if (!c) {
            Saw("cutscene prompt", "the cutscene ended before the request");
            return true;
        }
        Pad(0.0f, 0.0f, at < kHeld);
        // Fully in: the confirm button counts between 2.3 and 0.3 seconds left.
        if (at >= kHeld && c->skipPromptTime > 0.3f && c->skipPromptTime < 2.2f) {
            step(CutsceneStep::PromptShot);
            return false;
        }
        if (at > 600) {
            Saw("cutscene prompt", "never shown, prompt time " + std::to_string(c->skipPromptTime));
            return true;
        }
        return false;
    }
    case CutsceneStep::PromptShot: {
        LevelCutscene* c = Intro();
        if (!c) {
            Saw("cutscene prompt", "the cutscene ended before the prompt's picture");
            return true;
        }
        if (!PlayerViewShotReady())
            return false;
        char text[160];
        std::snprintf(text, sizeof text, "time %.2f corner letters %d before %d ended %d", c->skipPromptTime,
                      CornerLetters(), gCornerBefore, int((c->instance->state & kSceneAnimEnded) != 0));
        Saw("cutscene prompt", text);
        // The confirm button (Triangle) while the prompt shows.
        PadButton(SDL_CONTROLLER_BUTTON_Y, true);
        gConfirmFrame = gFrames;
        step(CutsceneStep::Confirm);
        return false;
    }
    case CutsceneStep::Confirm: {
        if (at == kHeld)
            PadButton(SDL_CONTROLLER_BUTTON_Y, false);
        if (Intro() && at < 600)
            return false;
        PadButton(SDL_CONTROLLER_BUTTON_Y, false);
        char text[160];
        std::snprintf(text, sizeof text, "over %d after %u frames played %d", int(!Intro()), gFrames - gConfirmFrame,
                      int(Cutscene_IsPlayed(Cutscene_FindByName(sample::kCourtyardCutsceneName))));
        Saw("cutscene skip", text);
        step(CutsceneStep::Ended);
        return false;
    }
    case CutsceneStep::Ended:
        // Play goes on with the player's view.
        if (!LevelPlaying(gCutsceneLevel) || gCutscenes.current) {
            if (at > 1500) {
                Saw("cutscene after", "play never went on");
                return true;
            }
            return false;
        }
        step(CutsceneStep::After);
        return false;
    case CutsceneStep::After: {
        if (!PlayerViewShotReady())
            return false;
        const CharacterInstance* walker = PlayerSlots[0];
        float middle[3] = {};
        if (walker) {
            std::copy(walker->position, walker->position + 3, middle);
            middle[1] += 0.9f;
        }
        float camera[16];
        TrackCamera(sample::kCutsceneLastFrame, camera);
        char text[300];
        std::snprintf(text, sizeof text, "current %d camera %d view mismatch %.5f player at %s walker %s",
                      int(gCutscenes.current != nullptr), int(gCutscenes.currentCamera != nullptr),
                      ViewMismatch(camera), walker ? PositionText(walker->position).c_str() : "none",
                      walker ? PointText(middle, Walker).c_str() : "none");
        Saw("cutscene after", text);
        return true;
    }
    }
    return true;
}

} // namespace probe
