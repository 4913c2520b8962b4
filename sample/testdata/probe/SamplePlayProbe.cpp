// Linked into the application beside the game: plays the sample level from
// inside the frame, with a fixed frame time, and prints what it saw, one
// "saw:" line per outcome, then asks the game to quit. A frame budget ends
// the run when an outcome never comes; frames shown while a background job
// (a save, a load) runs do not count against it, so a loaded machine, where
// the job takes more frames, runs the same walk.
#include "sample/testdata/probe/Probe.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/DirectInput/CGamePadController.h"
#include "host/hid/HIDManager.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/rysavecore.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryframetimer.h"
#include "game/progress/SaveData.h"
#include "game/actions/CharControl.h"
#include "game/camera/CameraNeighbours.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSecurity.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/Players.h"
#include "game/front-end/LevelEnd.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/AIRoute.h"
#include "ry2api/rycore/rystring.h"
#include "game/levels/LevelLights.h"
#include "gameapi/lights/RTLLights.h"
#include "game/app/GameModes.h"
#include "game/hud/GamePanel.h"
#include "game/hub/HubHud.h"
#include "game/transitions/Fade.h"
#include "game/transitions/ScreenFade.h"
#include "game/combat/Blasts.h"
#include "game/combat/Detonators.h"
#include "game/levels/EffectSlots.h"
#include "game/actions/Freezing.h"
#include "game/spells/SpellModeSteps.h"
#include "game/spells/SpellSelect.h"
#include "game/characters/SocialActions.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionTypes.h"
#include "game/app/HookTables.h"
#include "game/levels/LevelParticles.h"
#include "game/app/PermData.h"
#include "game/progress/ProgressStore.h"
#include "gameapi/charsys/AnimCache.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "game/levels/LevelStart.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/gui/GUIMenu.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/rycore/rysettings.h"
#include "game/controls/GamePads.h"
#include "game/controls/PadSlotRecord.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorGame.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoPlatform.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/FootMarks.h"
#include "game/levels/LevelSets.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/levels/LevelContainer.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rymainwindow.h"
#include "gameapi/framework/MenuStack.h"
#include "game/front-end/MenuPages.h"
#include "game/front-end/PausePage.h"
#include "game/controls/ControlsOverlay.h"
#include "Pellum/WinUser.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace probe;

// Frames the sample level's walk may take, and each later level's.
constexpr uint32_t kSampleBudget = 6000, kLevelBudget = 4000;
uint32_t FrameBudget()
{
    uint32_t levels = 0;
    while (kLevelWalks[levels].level)
        ++levels;
    return kSampleBudget + kLevelBudget * levels;
}
const uint32_t kFrameBudget = FrameBudget();

uint32_t gBudgetFrames = 0;
uint32_t gStartedFrame = 0;
uint32_t gStoodAt = 0;
// The walker's spell fields while the probe lights its wand for two frames.
struct {
    uint8_t mode = 0;
    uint32_t state = 0;
    uint8_t light = 0;
} gSpellSaved;
bool gStartUpChecked = false;
int16_t gShrugAction = -1;
float gShrugLeft = 0.0f;
SpellSelectState gChooseSelection;
SpellSelectState* gGameSelection = nullptr; // the game's wheel, put back after the Choose check
const SelectEntry kChooseEntries[] = {{5, 2, 1}, {6, 6, 1}};
bool gPictureAsked = false;
bool gDone = false;
std::vector<int32_t> gModes;


// The floor of the sample level: y = 0, x and z within +-10.
constexpr float kFloorHalf = 10.0f;

// Where the pixel's ray meets the floor, through the inverse of the view's
// view-projection (row vectors); false when it meets it outside the floor
// or not in front of the eye.
bool PixelOnFloor(const float* inverse, float ndcX, float ndcY)
{
    float p[2][3];
    for (int k = 0; k < 2; ++k) {
        const float v[4] = {ndcX, ndcY, float(k), 1.0f};
        float out[4] = {};
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i)
                out[j] += v[i] * inverse[i * 4 + j];
        if (!(std::fabs(out[3]) > 1e-12f))
            return false;
        for (int j = 0; j < 3; ++j)
            p[k][j] = out[j] / out[3];
    }
    const float dy = p[1][1] - p[0][1];
    if (!(std::fabs(dy) > 1e-9f))
        return false;
    const float t = -p[0][1] / dy;
    if (!(t >= 0.0f && t <= 1.0f))
        return false;
    const float x = p[0][0] + t * (p[1][0] - p[0][0]), z = p[0][2] + t * (p[1][2] - p[0][2]);
    return std::fabs(x) <= kFloorHalf && std::fabs(z) <= kFloorHalf;
}

// The middle of the walker's model (a box 1.8 high standing on its
// position), taken on the main thread when the frame is asked for.
float gWalkerMiddle[3] = {};

// The drawn frame: how many pixels of the floor's projected area differ from
// the colour the drawing view was cleared to, and the colour the walker's
// model is drawn in at its middle.
void ReadFrame()
{
    ryFrameEndCallback = nullptr;
    std::vector<uint32_t> pixels;
    UINT width = 0, height = 0;
    if (!ReadBackBuffer(&pixels, &width, &height))
        return;
    // The player view, or the first context when no frame has one yet.
    const RyRenderContext* view = PlayerViewContext();
    const RyRenderContext& context = view ? *view : ryRenderContexts[0];
    const uint32_t clear = context.clearColour & 0xFFFFFFu;
    float inverse[16];
    RyMtxInvert(inverse, context.viewProjection);
    int floor = 0, differing = 0, anywhere = 0;
    uint32_t walker = 0xFFFFFFFFu;
    UINT walkerX = 0, walkerY = 0;
    if (PixelOf(context.viewProjection, gWalkerMiddle, width, height, &walkerX, &walkerY))
        walker = pixels[size_t(walkerY) * width + walkerX];
    for (UINT y = 0; y < height; ++y)
        for (UINT x = 0; x < width; ++x) {
            const bool drawn = pixels[size_t(y) * width + x] != clear;
            anywhere += drawn;
            const float ndcX = (float(x) + 0.5f) / float(width) * 2.0f - 1.0f;
            const float ndcY = 1.0f - (float(y) + 0.5f) / float(height) * 2.0f;
            if (PixelOnFloor(inverse, ndcX, ndcY)) {
                ++floor;
                differing += drawn;
            }
        }
    char text[128];
    std::snprintf(text, sizeof text, "%d of %d floor pixels, %d of %u in all, clear=%06x", differing, floor, anywhere,
                  width * height, clear);
    Saw("picture", text);
    std::snprintf(text, sizeof text, "%06x at %u %u", walker, walkerX, walkerY);
    Saw("walker pixel", text);
    // The floor beside the walker's feet, left and right of it, at distances
    // from its middle: the brightness (red + green + blue) of each, -1 where
    // the point is not in the picture.
    std::string shadow;
    for (float d : {0.4f, 0.5f, 1.0f, 1.5f}) {
        shadow += (shadow.empty() ? "" : " /");
        for (const float side : {-1.0f, 1.0f}) {
            const float at[3] = {gWalkerMiddle[0] + d * side, 0.0f, gWalkerMiddle[2]};
            UINT x = 0, y = 0;
            int bright = -1;
            if (PixelOf(context.viewProjection, at, width, height, &x, &y)) {
                const uint32_t rgb = pixels[size_t(y) * width + x];
                bright = int(rgb >> 16 & 0xFF) + int(rgb >> 8 & 0xFF) + int(rgb & 0xFF);
            }
            shadow += " " + std::to_string(bright);
        }
    }
    Saw("floor by the feet", shadow);
}

// The stud counter's amber (255, 191, 0) as the HUD blends it over the level:
// red well lit, green three quarters of it, next to no blue (the lit orange
// of the level's scenery, some 250, 173, 14, is not it).
bool Amber(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return r >= 0x40 && g * 100 >= r * 65 && g * 100 <= r * 85 && b * 32 <= r;
}
bool NotBlack(uint32_t rgb) { return (rgb >> 16 & 0xFF) > 8 || (rgb >> 8 & 0xFF) > 8 || (rgb & 0xFF) > 8; }

std::string PagesText();

void Finish()
{
    if (gDone)
        return;
    gDone = true;
    std::string modes;
    for (int32_t m : gModes) modes += std::to_string(m) + " ";
    Saw("modes", modes);
    Saw("pages", PagesText());
    Saw("frames", std::to_string(gFrames));
    Saw("footprints", gFootMarks ? "ring set up" : "none");
    gKuboGameFramework.quit = 1;
}

// The walk: the player's pad, an SDL virtual game controller that the
// bundle's standard pad description covers; each phase waits for the
// outcome it looks for.
enum class Walk { Attach, Join, Joined, Forward, Released, ToDoor, Jump, Ride, Hud, Coin, Fade, Pause, Detonate, Controls, Levels, Done };
Walk gWalk = Walk::Attach;
uint32_t gPhaseFrame = 0;
float gMark[3] = {};
int gWalkFrames = 0;
std::string gHeld;

void Next(Walk phase)
{
    gWalk = phase;
    gPhaseFrame = gFrames;
}

// The platform's height, where its property puts the top, how many of its
// piece models the level's scene names, and whether it has its top special.
std::string PlatformText(GizmoPlatform* platform)
{
    int named = 0;
    for (const PlatformPiece& piece : kPlatformPieceTable) {
        RyHSpecial handle{};
        named += Level_FindNamedPosition(nullptr, gCurrentWorld, &handle, piece.modelName, 0) ? 1 : 0;
    }
    float top[3] = {};
    platform->GetPropertyPosition(0, top);
    char text[200];
    const bool levelTop = KuboSpecial_FindByName(nullptr, gCurrentWorld, kPlatformPieceTable[0].modelName) != nullptr;
    std::snprintf(text, sizeof text, "height %d base %s top %s named %d top-special %s level-top %s",
                  int(platform->height), PositionText(platform->position).c_str(), PositionText(top).c_str(), named,
                  platform->special ? "yes" : "none", levelTop ? "yes" : "none");
    return text;
}

// The sample's one platform, or null.
GizmoPlatform* SamplePlatform()
{
    GizmoSys* gizmos = GizmoWorld_GizmoSys(gCurrentWorld);
    GizmoManager* platforms = gizmos ? GizmoSys_GetManager(gizmos, GizmoPlatform_TypeId) : nullptr;
    return dynamic_cast<GizmoPlatform*>(GizmoManager::FindGizmo(platforms, "platform_a"));
}

// Where the walker stands, where the platform's top is (its property's
// position) and whether the walker's ground is the top's body.
std::string RideText(const CharacterInstance* c, GizmoPlatform* platform)
{
    float top[3] = {};
    platform->GetPropertyPosition(0, top);
    const RigidBody* body = platform->special ? platform->special->Body() : nullptr;
    char text[200];
    std::snprintf(text, sizeof text, "at %s top %.3f height %d standing %s ground %d", PositionText(c->position).c_str(),
                  top[1], int(platform->height), body && c->standingOnBody == body ? "yes" : "no", int(c->onGround));
    return text;
}

// Whether the walker stands on the platform's top body.
bool OnTop(const CharacterInstance* c, GizmoPlatform* platform)
{
    return c->onGround && platform->special && c->standingOnBody == platform->special->Body();
}

// The jump: out of the door the walker walks on towards the platform; a
// little before it, A jumps it up onto the top, and the stick is let go once
// it stands there.
constexpr float kJumpAt = -1.3f; // z, on the way from the door's entry to the top
uint32_t gJumpedFrame = 0;
bool gOverTop = false;
uint32_t gStood = 0;
bool JumpFrame(CharacterInstance* c, uint32_t in)
{
    GizmoPlatform* platform = SamplePlatform();
    if (!platform || !platform->special || !platform->special->Body()) {
        Saw("on top", platform ? "the platform has no top body" : "no platform");
        return true;
    }
    if (!gJumpedFrame && c->position[2] >= kJumpAt) {
        gJumpedFrame = in;
        Pad(0.0f, 1.0f, true);
        Saw("jumped", StateText(c));
    } else if (gJumpedFrame && in == gJumpedFrame + 10) {
        Pad(0.0f, 1.0f, false);
    }
    // Over the top the stick is let go, as a player lets it go to land there.
    float top[3] = {};
    platform->GetPropertyPosition(0, top);
    if (gJumpedFrame && !gOverTop && c->position[2] >= top[2] - 0.6f) {
        gOverTop = true;
        Pad(0.0f, 0.0f, false);
    }
    if (gJumpedFrame && in > gJumpedFrame + 10 && OnTop(c, platform)) {
        if (!gStood)
            Pad(0.0f, 0.0f, false);
        if (++gStood == 20) {
            Saw("on top", RideText(c, platform));
            platform->SetProperty(0, platform->GetProperty(0) + 2.0f);
            Next(Walk::Ride);
        }
        return false;
    }
    gStood = 0;
    if (in > 600) {
        Saw("on top", "never, " + RideText(c, platform) + " " + StateText(c));
        Pad(0.0f, 0.0f, false);
        return true;
    }
    return false;
}

// The ride: the platform's "Height" was raised by two steps as the walker
// stood on its top; the top follows at the late update, the walker with it.
bool RideFrame(CharacterInstance* c, uint32_t in)
{
    GizmoPlatform* platform = SamplePlatform();
    if (!platform)
        return true;
    if (in == 2)
        Saw("raised", PlatformText(platform));
    if (in < 30)
        return false;
    Saw("ridden", RideText(c, platform));
    Next(Walk::Hud);
    return false;
}

// The HUD in play: the stud counter shown as the game shows it when the
// players' studs matter (the panel's counters' show timers), once it has
// faded fully in, is read back from the device.
bool HudFrame(uint32_t in)
{
    GamePanel* panel = gGamePanels[0];
    if (!panel) {
        Saw("hud", "no panel");
        return true;
    }
    if (in == 1)
        Hub_ShowPanelCounters(5.0f, 1);
    if (!gShotTaken.load(std::memory_order_acquire)) {
        if (!ryFrameEndCallback && panel->elements[kHudElementStuds].visibility >= 1.0f)
            ryFrameEndCallback = TakeShot;
        if (in > 600) {
            Saw("hud", "never shown");
            return true;
        }
        return false;
    }
    gShotTaken.store(false, std::memory_order_relaxed);
    Saw("hud studs", ShotPixels(Amber));
    Next(Walk::Coin);
    return false;
}

// The silver coin beside the start: the walker is put down behind it, the
// frame is read back once the coin has been drawn, then the walker is put
// onto it and takes it, its ten studs counted to the player.
uint64_t gStudsBefore = 0;
constexpr uint32_t kCoinTaking = 1000; // the phase frame the taking starts at
bool CoinFrame(CharacterInstance* c, uint32_t in)
{
    GizmoPickup* coin = Pickups_FindByName(gCurrentWorld, "coin_a");
    PlayerStudRecord* studs = Pickups_StudRecordOf(c);
    if (!coin || !studs) {
        Saw("coin", coin ? "no stud record" : "missing");
        return true;
    }
    if (in == 1) {
        const float behind[3] = {coin->position[0], 0.0f, coin->position[2] - 3.0f};
        Character_PlaceAt(c, behind, 0, 1);
    }
    if (in < 30)
        return false;
    if (in < kCoinTaking) {
        if (!gShotTaken.load(std::memory_order_acquire)) {
            if (!ryFrameEndCallback && coin->Has(kPickupDrawn))
                ryFrameEndCallback = TakeShot;
            if (in > 600) {
                Saw("coin", "never drawn");
                return true;
            }
            return false;
        }
        gShotTaken.store(false, std::memory_order_relaxed);
        Saw("coin pixels", ShotPixels(CoinCyan));
        // Where the coin's middle lands through the player view's projection.
        if (gShotHasView) {
            const float middle[3] = {coin->position[0], coin->position[1] + 0.25f, coin->position[2]};
            UINT x = 0, y = 0;
            if (PixelOf(gShotViewProjection, middle, gShotWidth, gShotHeight, &x, &y))
                Saw("coin at", std::to_string(x) + " " + std::to_string(y));
        }
        gStudsBefore = studs->studs;
        const float under[3] = {coin->position[0], 0.0f, coin->position[2]};
        Character_PlaceAt(c, under, 0, 1);
        gPhaseFrame = gFrames - kCoinTaking;
        return false;
    }
    // The studs count once their icon has flown to the counter.
    if ((coin->Has(kPickupCollected) && studs->studs != gStudsBefore) || in > kCoinTaking + 400) {
        Saw("coin taken", std::string(coin->Has(kPickupCollected) ? "collected" : "left") + " studs " +
                              std::to_string(studs->studs - gStudsBefore));
        Next(Walk::Fade);
    }
    return false;
}

// Screen transitions covering the picture, each read back once it is fully
// covered and drawn: the plain fade (0) and the standard black cross-fade (6).
constexpr struct {
    int32_t kind;
    const char* name;
} kCoveringFades[] = {{0, "faded"}, {6, "faded black cross"}};
size_t gFadeAt = 0;
uint32_t gFadeFrom = 0;
uint32_t gCoveredAt = 0;
bool FadeFrame(uint32_t in)
{
    const auto& fade = kCoveringFades[gFadeAt];
    if (in == gFadeFrom + 1) {
        Transition_Start(fade.kind, 2, 0.0f);
        gCoveredAt = 0;
    }
    if (!gShotTaken.load(std::memory_order_acquire)) {
        // The frame that reached full cover may have drawn before it did; the
        // shot is of a later frame, drawn covered from its start.
        if (Transition_Level() >= 1.0f && gScreenFadeDelay == 0 && gCoveredAt == 0)
            gCoveredAt = in;
        if (!ryFrameEndCallback && gCoveredAt != 0 && in > gCoveredAt)
            ryFrameEndCallback = TakeShot;
        if (in > gFadeFrom + 600) {
            Saw(fade.name, "never covered");
            return true;
        }
        return false;
    }
    gShotTaken.store(false, std::memory_order_relaxed);
    Saw(fade.name, ShotPixels(NotBlack));
    gFadeFrom = in;
    if (++gFadeAt < std::size(kCoveringFades))
        return false;
    Next(Walk::Pause);
    return false;
}

bool PausePageOpen()
{
    return gGameFramework && gGameFramework->frame.paused && Menu_GetCurrentWord() == uint32_t(kPagePause);
}

// The menu's entry colours as they light the screen: the normal blue (0, 127,
// 255) and the current item's purple (127, 0, 255).
bool MenuText(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    const auto half = [b](int v) { return v * 100 >= b * 30 && v * 100 <= b * 70; };
    return b >= 0x60 && ((half(g) && r * 4 < b) || (half(r) && g * 4 < b));
}

// The shot's menu-coloured pixels in the middle of the screen, where the
// pause page's entries stand.
int MenuTextInTheMiddle()
{
    int count = 0;
    for (UINT y = gShotHeight * 3 / 10; y < gShotHeight * 7 / 10; ++y)
        for (UINT x = gShotWidth * 3 / 10; x < gShotWidth * 7 / 10; ++x)
            count += MenuText(gShot[size_t(y) * gShotWidth + x]);
    return count;
}

// Each row's mean brightness in the top and bottom fifths of a shot, where
// the pause page leaves the frozen level uncovered; mirrored reads the shot
// upside down.
std::vector<double> OuterRowBrightness(const std::vector<uint32_t>& shot, UINT width, UINT height, bool mirrored)
{
    std::vector<double> rows;
    for (UINT y = 0; y < height; ++y) {
        if (y >= height / 5 && y < height - height / 5)
            continue;
        const UINT row = mirrored ? height - 1 - y : y;
        double sum = 0;
        for (UINT x = 0; x < width; ++x) {
            const uint32_t p = shot[size_t(row) * width + x];
            sum += double(p >> 16 & 0xFF) + double(p >> 8 & 0xFF) + double(p & 0xFF);
        }
        rows.push_back(width ? sum / width : 0);
    }
    return rows;
}

// The correlation of two row profiles in hundredths (0 when either is flat).
int Correlation(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0;
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); ++i)
        ma += a[i], mb += b[i];
    ma /= double(a.size());
    mb /= double(b.size());
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - ma) * (b[i] - mb);
        aa += (a[i] - ma) * (a[i] - ma);
        bb += (b[i] - mb) * (b[i] - mb);
    }
    return aa > 0 && bb > 0 ? int(std::lround(100 * ab / std::sqrt(aa * bb))) : 0;
}

// The play frame before the pause, to be seen behind the page.
std::vector<uint32_t> gPlayShot;
UINT gPlayShotWidth = 0, gPlayShotHeight = 0;

// The pause from the keyboard: once the level shows again, Escape pressed
// and let go opens the pause page over it, with its entries' texts drawn;
// Escape again resumes play.
enum class PauseStep { Uncover, Pause, Paused, Resume, Resumed };
PauseStep gPauseStep = PauseStep::Uncover;
uint32_t gPauseFrom = 0;
std::string gPlayMenuText;
bool PauseFrame(uint32_t in)
{
    const uint32_t at = in - gPauseFrom;
    const auto step = [&](PauseStep next) {
        gPauseStep = next;
        gPauseFrom = in;
    };
    // A shot once the condition holds; true once it is taken.
    const auto shotWhen = [](bool ready) {
        if (gShotTaken.load(std::memory_order_acquire)) {
            gShotTaken.store(false, std::memory_order_relaxed);
            return true;
        }
        if (ready && !ryFrameEndCallback)
            ryFrameEndCallback = TakeShot;
        return false;
    };
    switch (gPauseStep) {
    case PauseStep::Uncover:
        // The covering fades end: the level is the picture the page goes over.
        if (at == 1)
            Transition_Start(kStandardTransition, 1, -1.0f);
        if (shotWhen(at > 30 && !ScreenFade_CurrentLevelNonZero() && Transition_Level() <= 0.0f)) {
            gPlayMenuText = std::to_string(MenuTextInTheMiddle());
            gPlayShot = gShot;
            gPlayShotWidth = gShotWidth;
            gPlayShotHeight = gShotHeight;
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
            step(PauseStep::Pause);
        } else if (at > 600) {
            Saw("pause", "the level was never uncovered");
            return true;
        }
        return false;
    case PauseStep::Pause:
        if (at == 3)
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
        if (at > 3 && PausePageOpen()) {
            std::string items;
            PauseItem list[5];
            const int32_t n = PausePage_Items(list);
            for (int32_t i = 0; i < n; ++i) {
                const char* text = PausePage_ItemText(list[i]);
                items += std::string(items.empty() ? "" : " / ") + (text && text[0] ? text : "(none)");
            }
            Saw("paused", "menus " + std::to_string(Menu_Depth()) + ": " + items);
            step(PauseStep::Paused);
        } else if (at > 300) {
            char text[96];
            std::snprintf(text, sizeof text, "never: paused %d, menu %u", gGameFramework ? int(gGameFramework->frame.paused) : -1,
                          Menu_GetCurrentWord());
            Saw("paused", text);
            return true;
        }
        return false;
    case PauseStep::Paused:
        // The page's title fade over, its entries are read back.
        if (shotWhen(at > 60)) {
            Saw("pause page", "menu text " + std::to_string(MenuTextInTheMiddle()) + " in play " + gPlayMenuText);
            if (gPlayShotWidth == gShotWidth && gPlayShotHeight == gShotHeight) {
                const std::vector<double> play = OuterRowBrightness(gPlayShot, gShotWidth, gShotHeight, false);
                const std::vector<double> upright = OuterRowBrightness(gShot, gShotWidth, gShotHeight, false);
                const std::vector<double> mirrored = OuterRowBrightness(gShot, gShotWidth, gShotHeight, true);
                // The profiles' ranges, so that a flat one shows which shot it was.
                const auto range = [](const std::vector<double>& rows) {
                    const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
                    return rows.empty() ? std::string("none")
                                        : std::to_string(int(*low)) + "-" + std::to_string(int(*high));
                };
                Saw("frozen frame", "upright " + std::to_string(Correlation(play, upright)) + " upside down " +
                                        std::to_string(Correlation(play, mirrored)) + " (play rows " + range(play) +
                                        ", frozen rows " + range(upright) + ")");
            } else {
                Saw("frozen frame", "the shots differ in size");
            }
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
            step(PauseStep::Resume);
        }
        return false;
    case PauseStep::Resume:
        if (at == 3)
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
        if (at > 3 && gGameFramework && !gGameFramework->frame.paused) {
            Saw("resumed", "menus " + std::to_string(Menu_Depth()));
            step(PauseStep::Resumed);
        } else if (at > 300) {
            Saw("resumed", "never");
            return true;
        }
        return false;
    case PauseStep::Resumed:
        // The page's last frames may still be on screen while a loaded machine
        // catches up: look again until it is gone or a few seconds of frames passed.
        if (shotWhen(at > 30)) {
            const int left = MenuTextInTheMiddle();
            if (left == 0 || at > 300) {
                Saw("after the pause", "menu text " + std::to_string(left));
                return true;
            }
        }
        return false;
    }
    return true;
}

// The walker, given the standard detonator, taps the action button: it puts a
// detonator down under its feet, which goes off when its fuse has burnt down
// and leaves a blast where it lay.
uint32_t gDetonatorPlaced = 0;
float gDetonatorAt[3] = {};
int16_t gWalkersBolt = -1;
// The walker's own data again: it places no detonator, and its action button casts its bolt.
bool WalkerAsItWas(CharacterInstance* c)
{
    c->entry->params->detonatorType = 255;
    c->entry->params->boltType[1] = gWalkersBolt;
    return true;
}
bool DetonateFrame(CharacterInstance* c, uint32_t in)
{
    const DetonatorTable* table = Detonators_Table();
    if (!table || !c->entry || !c->entry->params) {
        Saw("detonator", table ? "the walker has no game data" : "no table");
        return true;
    }
    if (in == 1) {
        // A detonator character's action button puts detonators down: the
        // walker casts no bolt meanwhile.
        c->entry->params->detonatorType = 0;
        gWalkersBolt = c->entry->params->boltType[1];
        c->entry->params->boltType[1] = -1;
        PadB(true);
    }
    if (in == 5)
        PadB(false);
    const PlacedDetonator* placed = Thing_FindOwnedBy(c, 0.0f);
    if (!gDetonatorPlaced) {
        if (placed) {
            gDetonatorPlaced = in;
            std::memcpy(gDetonatorAt, placed->base, sizeof gDetonatorAt);
            char text[96];
            std::snprintf(text, sizeof text, "type %u from the feet %.2f", unsigned(placed->flags & 0xFFu),
                          std::hypot(placed->base[0] - c->position[0], placed->base[2] - c->position[2]));
            Saw("detonator placed", text);
            Blasts_Clear();
        } else if (in > 120) {
            Saw("detonator placed", "never, " + StateText(c));
            return WalkerAsItWas(c);
        }
        return false;
    }
    if (Detonators_FindFirstOwnedBy(c)) {
        if (in - gDetonatorPlaced > 60 * 12) {
            Saw("detonator blast", "never went off");
            return WalkerAsItWas(c);
        }
        return false;
    }
    const Blast* blast = Blasts_Get(0);
    char text[128];
    std::snprintf(text, sizeof text, "went off after %.1f s blast %#x %s", (in - gDetonatorPlaced) / 60.0f,
                  blast ? blast->options : 0u,
                  blast && std::hypot(blast->centre[0] - gDetonatorAt[0], blast->centre[2] - gDetonatorAt[2]) < 0.01f
                      ? "where it lay"
                      : "elsewhere");
    Saw("detonator blast", text);
    return WalkerAsItWas(c);
}

// The controller page over the pause: it opens the controls overlay, and
// once the overlay has closed the page goes and the pause page is back; the
// run ends there.
enum class ControlsStep { Pause, Page, Closing };
ControlsStep gControlsStep = ControlsStep::Pause;
uint32_t gControlsFrom = 0;
int gControlsOverlayOpen = 0;
bool ControlsFrame(uint32_t in)
{
    const uint32_t at = in - gControlsFrom;
    const auto step = [&](ControlsStep next) {
        gControlsStep = next;
        gControlsFrom = in;
    };
    switch (gControlsStep) {
    case ControlsStep::Pause:
        if (at == 1)
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true);
        if (at == 4)
            Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false);
        if (at > 4 && PausePageOpen()) {
            Menu_Push(uint32_t(kPageController), -1);
            step(ControlsStep::Page);
        } else if (at > 300) {
            Saw("controller page", "the pause page never opened");
            return true;
        }
        return false;
    case ControlsStep::Page:
        if (at == 10) {
            gControlsOverlayOpen = ControlsOverlay_IsOpen();
            char text[96];
            std::snprintf(text, sizeof text, "page %u overlay %d", Menu_GetCurrentWord(), gControlsOverlayOpen);
            Saw("controller page", text);
            ControlsOverlay_RequestClose();
            step(ControlsStep::Closing);
        }
        return false;
    case ControlsStep::Closing:
        if (!ControlsOverlay_IsOpen() && Menu_GetCurrentWord() == uint32_t(kPagePause)) {
            Saw("controller page closed", "back on page " + std::to_string(Menu_GetCurrentWord()));
            return true;
        } else if (at > 300) {
            char text[96];
            std::snprintf(text, sizeof text, "never: page %u overlay %d", Menu_GetCurrentWord(), ControlsOverlay_IsOpen());
            Saw("controller page closed", text);
            return true;
        }
        return false;
    }
    return true;
}

// The walks of the levels after the sample level, one after another.
const LevelWalk* gLevelWalk = kLevelWalks;
uint32_t gLevelWalkFrom = 0;
bool gBetweenWalks = true;
bool LevelsFrame(uint32_t in)
{
    if (!gLevelWalk->level)
        return true;
    // Each walk starts with no frame read back pending or left over from the one before.
    if (gBetweenWalks) {
        if (ryFrameEndCallback)
            return false;
        gShotTaken.store(false, std::memory_order_relaxed);
        gBetweenWalks = false;
        gLevelWalkFrom = in;
    }
    if (gLevelWalk->frame(in - gLevelWalkFrom)) {
        ++gLevelWalk;
        gBetweenWalks = true;
    }
    return false;
}

// One frame of the walk; true once it is over.
bool WalkFrame()
{
    const uint32_t in = gFrames - gPhaseFrame;
    // A level change takes the players away until the next level starts.
    if (gWalk == Walk::Levels)
        return LevelsFrame(in);
    CharacterInstance* c = PlayerSlots[0];
    if (!c)
        return true;
    switch (gWalk) {
    case Walk::Attach:
        if (PadAttach()) {
            Saw("pad", "connected");
            Next(Walk::Join);
        } else if (in > 120) {
            Saw("pad", "never connected");
            return true;
        }
        return false;
    case Walk::Join:
        // A pressed at the front end joined the pad to port 0; otherwise A
        // pressed during play joins it.
        if (in == 1 && RyPadPorts[0].active) {
            Saw("joined", std::to_string(RyPadPorts[0].pad));
            Saw("pads", PadsText());
            Next(Walk::Joined);
        } else if (in == 1) {
            Pad(0.0f, 0.0f, true);
        } else if (in == 4) {
            Pad(0.0f, 0.0f, false);
        } else if (in > 4 && RyPadPorts[0].active) {
            Saw("joined", std::to_string(RyPadPorts[0].pad));
            Saw("pads", PadsText());
            Next(Walk::Joined);
        } else if (in > 120) {
            Saw("joined", "never");
            return true;
        }
        return false;
    case Walk::Joined:
        if (in < 30)
            return false;
        if (ForwardBoot()) {
            // This boot walks the forward walks only.
            gLevelWalk = kForwardWalks;
            Next(Walk::Levels);
            return false;
        }
        std::copy(c->position, c->position + 3, gMark);
        Pad(0.0f, 1.0f, false);
        Next(Walk::Forward);
        return false;
    case Walk::Forward:
        if (c->animation.current == 0)
            ++gWalkFrames;
        if (in == 40)
            Saw("walking", StateText(c));
        if (in < 60)
            return false;
        Saw("walk", "from " + PositionText(gMark) + " to " + PositionText(c->position) + " walk-frames " +
                        std::to_string(gWalkFrames));
        Saw("held", StateText(c));
        if (const CharacterInstance* other = PlayerSlots[1])
            Saw("second held", StateText(other));
        Pad(0.0f, 0.0f, false);
        Next(Walk::Released);
        return false;
    case Walk::Released:
        if (in == 60)
            std::copy(c->position, c->position + 3, gMark);
        if (in < 90)
            return false;
        {
            char text[200];
            std::snprintf(text, sizeof text, "moved %.3f animation %d %s",
                          std::hypot(c->position[0] - gMark[0], c->position[2] - gMark[2]), int(c->animation.current),
                          CharAnim_GetActionName(c->animation.current));
            Saw("stop", text);
        }
        Saw("released", StateText(c));
        Next(Walk::ToDoor);
        return false;
    case Walk::ToDoor: {
        // Forward again, into the door's rectangle ahead: the door sends the
        // walker to its entry in front of the platform, and it walks on.
        GizmoDoor* door = GizmoDoor_FindByName(0, gCurrentWorld, "door_a");
        GizmoPlatform* platform = SamplePlatform();
        if (!door || !platform) {
            Saw("door", door ? "no platform" : "missing");
            return true;
        }
        if (in == 1) { // the phase's first frame after the one that began it
            Saw("platform", PlatformText(platform));
            Pad(0.0f, 1.0f, false);
        }
        if (door->wasUsed) {
            char text[160];
            std::snprintf(text, sizeof text, "used %d entry %s", int(door->wasUsed),
                          PositionText(door->entries[0].position).c_str());
            Saw("door", text);
            // Where each player's character is now: the one that went through stands at the entry.
            std::string players;
            for (int slot = 0; slot < 2; ++slot)
                if (const CharacterInstance* p = PlayerSlots[slot])
                    players += (players.empty() ? "" : " / ") + PositionText(p->position);
            Saw("after door", players);
            Next(Walk::Jump);
            return false;
        }
        if (in > 600) {
            Saw("door", "never used, at " + PositionText(c->position));
            Pad(0.0f, 0.0f, false);
            return true;
        }
        return false;
    }
    case Walk::Jump:
        return JumpFrame(c, in);
    case Walk::Ride:
        return RideFrame(c, in);
    case Walk::Hud:
        return HudFrame(in);
    case Walk::Coin:
        return CoinFrame(c, in);
    case Walk::Fade:
        return FadeFrame(in);
    case Walk::Pause:
        if (PauseFrame(in))
            Next(Walk::Detonate);
        return false;
    case Walk::Detonate:
        if (DetonateFrame(c, in))
            Next(Walk::Controls);
        return false;
    case Walk::Controls:
        if (ControlsFrame(in))
            Next(Walk::Levels);
        return false;
    case Walk::Levels:
        return LevelsFrame(in);
    case Walk::Done:
        return true;
    }
    return true;
}

// The front end: the pad plugged in at the press-start page, A pressed
// there joins it to the game and opens the main menu, and A again chooses
// the menu's first item, "NewGame".
enum class Front { PressStart, Joining, MainMenu, Chosen };
Front gFront = Front::PressStart;
uint32_t gFrontFrame = 0;
std::vector<int32_t> gPages;
int32_t gChoicePage = -1;
int32_t gStateBeforeNewGame = -1;

void FrontEndFrame()
{
    FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return;
    if (gPages.empty() || gPages.back() != flow->currentPage)
        gPages.push_back(flow->currentPage);
    const uint32_t in = gFrames - gFrontFrame;
    switch (gFront) {
    case Front::PressStart:
        if (flow->currentPage == 4)
            MovieWatchPressStart();
        if (flow->currentPage == 4 && in > 10 && PadAttach()) {
            Pad(0.0f, 0.0f, true);
            gFront = Front::Joining;
            gFrontFrame = gFrames;
        }
        break;
    case Front::Joining:
        if (in == 4)
            Pad(0.0f, 0.0f, false);
        if (in > 4 && flow->currentPage == 5) {
            const GUIMenu* menu = flow->mainMenuScreen.menu;
            const GUIMenuEntry* newGame = flow->mainMenuScreen.entries[FrameworkAPIMenu::APIPage_MainMenuScreen::kNewGame];
            const GUIMenuEntry* loadGame = flow->mainMenuScreen.entries[FrameworkAPIMenu::APIPage_MainMenuScreen::kLoadGame];
            Saw("main menu", std::string("entries ") + std::to_string(menu ? menu->VisibleCount() : -1) + " new game " +
                                 (newGame && newGame->visibleEntry ? "shown" : "missing") + " load game " +
                                 (loadGame && loadGame->visibleEntry ? "shown" : "missing") + " port " +
                                 std::to_string(RyPadPorts[0].active ? RyPadPorts[0].pad : -1));
            gFront = Front::MainMenu;
            gFrontFrame = gFrames;
        }
        break;
    case Front::MainMenu:
        if (in == 20) {
            gStateBeforeNewGame = gSaveData.block.data ? gSaveData.block.U8(1) : -1;
            Pad(0.0f, 0.0f, true);
        }
        if (in == 24) {
            Pad(0.0f, 0.0f, false);
            gFront = Front::Chosen;
            gFrontFrame = gFrames;
        }
        break;
    case Front::Chosen:
        // A new game with saving: the first slot of the slot list (23), yes
        // to saving there (24), and, the save made, past the autosave notice (28).
        if (flow->currentPage != gChoicePage) {
            // The new game's choice has cleared the save data: its game state byte and the
            // first level's entry words.
            if (gChoicePage == -1 && gSaveData.block.data)
                Saw("new game save data", "state " + std::to_string(gStateBeforeNewGame) + " then " +
                                              std::to_string(gSaveData.block.U8(1)) + " level words " +
                                              std::to_string(gSaveData.block.U16(0x1C + 8)));
            // A new page: A is let go, so that the next press is a new one.
            gChoicePage = flow->currentPage;
            gFrontFrame = gFrames;
            Pad(0.0f, 0.0f, false);
        } else if ((gChoicePage == 23 || gChoicePage == 24 || gChoicePage == 28) && in == 20) {
            Pad(0.0f, 0.0f, true);
        } else if (in == 24) {
            Pad(0.0f, 0.0f, false);
        }
        break;
    }
}

std::string PagesText()
{
    std::string text;
    for (int32_t p : gPages) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(p);
    }
    return text;
}

void Frame()
{
    if (gDone)
        return;
    ++gFrames;
    // The budget counts frames of a 60 Hz game: a faster build gives the menus'
    // own timers (on the engine's seconds) the time they have in play.
    static float lastCounted = -1.0f;
    const float now = gFrameworkEngine.engineSeconds ? gFrameworkEngine.engineSeconds() : 0.0f;
    if (!RyBgProcGetState() && RyBgProcGlobal()->pending.load() == 0 && !RySaveCoreBusy() &&
        (lastCounted < 0.0f || now - lastCounted >= 1.0f / 60.0f || !gFrameworkEngine.engineSeconds)) {
        ++gBudgetFrames;
        lastCounted = now;
    }
    if (!gStartUpChecked && PermData_IsLoaded()) {
        // The start-up is over: every table entry holds its routine.
        gStartUpChecked = true;
        std::string empty;
        for (const std::string& name : HookTables_NullEntries())
            empty += (empty.empty() ? "" : " ") + name;
        Saw("empty entries", empty.empty() ? "none" : empty);
        Saw("table entries", std::to_string(HookTables_EntryCount()));
        const ProgressStore* store = gProgressStore;
        Saw("progress store", store ? "story " + std::to_string(store->regions[0].end - store->regions[0].start) : "none");
        Saw("anim cache", gAnimCache ? "made" : "none");
        // The shaders compiled so far are in the user's shader cache, for the next start.
        size_t cached = 0;
        std::error_code ec;
        if (const char* home = std::getenv("HOME"))
            for (auto it = std::filesystem::recursive_directory_iterator(home, ec);
                 !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
                cached += it->is_regular_file() && it->path().parent_path().filename() == "CachedShaders" &&
                          it->path().extension() == ".DAT" && it->path().filename() != "VERSION.DAT";
        Saw("shader cache files", std::to_string(cached));
        // The effect slot table is read at start-up: the sample names no effect, so every slot is empty.
        int32_t emptySlots = 0;
        for (const EffectRef& r : gEffectSlots)
            emptySlots += r.index == kEffectNone && r.flags == 0xFFFF;
        Saw("empty effect slots", std::to_string(emptySlots));
        Saw("game effect names", std::to_string(LevelEffects_NameCount()));
        const DetonatorTable* detonators = Detonators_Table();
        Saw("detonators", detonators ? "records " + std::to_string(detonators->recordCount) + " types " +
                                           std::to_string(detonators->typeCount) + " " + detonators->types[1].name
                                     : "none");
    }
    KuboGameThing* thing = KuboGameThing_Instance();
    const int32_t mode = thing ? thing->mode : -1;
    if (gModes.empty() || gModes.back() != mode)
        gModes.push_back(mode);

    if (!gStartedFrame)
        FrontEndFrame();
    WorldInfo* world = gCurrentWorld;
    if (!gStartedFrame && world && world->loaded == 1 && gLevelStart.worldStarted && mode == kModePlay) {
        gStartedFrame = gFrames;
        Saw("front end", PagesText());
        Saw("level", std::to_string(world->levelIndex));
        // The level's physics: its scene, the bodies the level's physics file gave it, the walker's body.
        auto* kine = world->container ? dynamic_cast<KineManager*>(LevelContainer_GetManager(world->container, kManagerKine))
                                      : nullptr;
        int bodies = 0;
        for (EntityObject* o = kine ? kine->rigids.first : nullptr; o; o = o->nextEntity)
            bodies += o->body && o->body->scene == world->physicsScene;
        const CharacterInstance* c = PlayerSlots[0];
        char text[160];
        std::snprintf(text, sizeof text, "scene %s slot %d bodies %d walker %s collision %s",
                      world->physicsScene ? "yes" : "no", int(world->sceneSlots[0]), bodies,
                      c && c->body && c->body->scene == world->physicsScene ? "in" : "out",
                      Collision_GetWorld() == world->physicsScene ? "level" : "other");
        Saw("physics", text);
        Saw("anim arena", gAnimCache ? std::to_string(gAnimCache->allocatedSize) : "no cache");
        const GamePanel* panel = gGamePanels[0];
        std::snprintf(text, sizeof text, "%s spin %.2f", panel ? "made" : "none", panel ? panel->spins[1] : 0.0f);
        Saw("panel", text);
        // The level's pool of ice shells, for the characters that thaw in it.
        const IceShellPool* shells = gFreezeServices.pool;
        int32_t freeShells = 0;
        for (int32_t i = 0; shells && i < shells->count; ++i)
            freeShells += !(shells->records[i].flags & kIceShellActive);
        Saw("ice shells", shells ? std::to_string(shells->count) + " free " + std::to_string(freeShells) : "none");
        // The level's progress record the level start gave the world.
        const LevelProgressRecord* own = world->level ? LevelProgress_Record(world->level->index) : nullptr;
        Saw("progress record", !gLevelEnd.worldProgress      ? "none"
                               : gLevelEnd.worldProgress == own ? "the level's own"
                                                                : "another");
    }
    // Where the player character first stands: it comes into the level
    // above its start point and drops onto it.
    if (gStartedFrame && !gStoodAt && gFrames < gStartedFrame + 60)
        if (CharacterInstance* c = PlayerSlots[0]; c && c->onGround) {
            gStoodAt = gFrames;
            Saw("player", PositionText(c->position));
        }
    // What the standing walker plays, once its animations have run a while.
    if (gStoodAt && gFrames == gStoodAt + 30)
        if (CharacterInstance* c = PlayerSlots[0])
            Saw("animation", std::to_string(c->animation.current) + " " + CharAnim_GetActionName(c->animation.current));
    // The frame's pose pass posed the standing walker before the draw state
    // took its request (bit 29 of the draw flags copies the posed mark).
    if (gStoodAt && gFrames == gStoodAt + 30)
        if (CharacterInstance* c = PlayerSlots[0])
            Saw("pose", (c->typeBlock.flags3800 & 0x20000000u) ? "posed" : "not posed");
    // The spell mode's step of the action update: a player in spell mode 3 with its wand light
    // lit gets the light flag on the next frames; the walker's spell fields are put back after.
    if (gStoodAt && gFrames == gStoodAt + 31)
        if (CharacterInstance* c = PlayerSlots[0]) {
            gSpellSaved = {c->spellMode, c->spellState, c->spellLight};
            c->spellMode = 3;
            c->spellState |= kSpellWandLightState;
            c->spellLight = 0;
        }
    if (gStoodAt && gFrames == gStoodAt + 33)
        if (CharacterInstance* c = PlayerSlots[0]) {
            Saw("spell light", c->spellLight ? "lit" : "dark");
            c->spellMode = gSpellSaved.mode;
            c->spellState = gSpellSaved.state;
            c->spellLight = gSpellSaved.light;
        }
    // A shrug started on the standing walker (with the idle it plays): its action id comes
    // from the start-up and each frame's action update counts its time down; it is ended after.
    if (gStoodAt && gFrames == gStoodAt + 34)
        if (CharacterInstance* c = PlayerSlots[0]) {
            Character_StartShrug(c, 1, 0, nullptr);
            gShrugAction = c->typeBlock.action.id;
            gShrugLeft = c->typeBlock.action.remaining;
        }
    if (gStoodAt && gFrames == gStoodAt + 36)
        if (CharacterInstance* c = PlayerSlots[0]) {
            const bool shrugging = gShrugAction != -1 && c->typeBlock.action.id == gShrugAction;
            Saw("shrug", !shrugging                                      ? "none"
                         : c->typeBlock.action.remaining < gShrugLeft ? std::string(ActionType_Get(gShrugAction)->name) + " counting down"
                                                                        : std::string(ActionType_Get(gShrugAction)->name) + " stuck");
            if (shrugging)
                Character_SetAction(&c->typeBlock.action, -1);
        }
    // The Choose action the start-up bound, run by each frame's action update: a wheel whose
    // button is up closes onto the first usable sector and the action ends.
    if (gStoodAt && gFrames == gStoodAt + 37)
        if (CharacterInstance* c = PlayerSlots[0]) {
            SpellSelect_SetList(&gChooseSelection, 0, kChooseEntries, 2);
            gGameSelection = gSpellSelect;
            gSpellSelect = &gChooseSelection;
            CharActionBlock& a = c->typeBlock.action;
            Character_SetAction(&a, gChooseServices.chooseAction);
            a.animation = gChooseServices.idleAnim;
            a.remaining = 0.0f;
            gChooseSelection.openAmount[0] = 0.05f;
        }
    if (gStoodAt && gFrames == gStoodAt + 40)
        if (CharacterInstance* c = PlayerSlots[0]) {
            const int16_t choose = gChooseServices.chooseAction;
            const bool open = choose != -1 && c->typeBlock.action.id == choose;
            Saw("choose", choose == -1 ? "unbound"
                                       : std::string(ActionType_Get(choose)->name) + (open ? " still open on " : " closed on ") +
                                             std::to_string(SpellSelect_CurrentId(&gChooseSelection, 0)) +
                                             (gChooseServices.idleAnim != -1 ? ", idle bound" : ", idle unbound"));
            gSpellSelect = gGameSelection; // the game's own wheel again
            if (open)
                Character_SetAction(&c->typeBlock.action, -1);
        }
    if (gStartedFrame && gFrames == gStartedFrame + 59) {
        // The view the frame is drawn from.
        const RYCAMERA& camera = ryFrameState.currentCamera;
        char text[128];
        std::snprintf(text, sizeof text, "%s facing %s", PositionText(camera.world + 12).c_str(),
                      PositionText(camera.world + 8).c_str());
        Saw("camera", text);
        // The players as the cameras see them: how many, and where the first stands.
        CamPlayer seen;
        const int32_t seenFirst = GameCamN_GetPlayer(0, &seen);
        std::snprintf(text, sizeof text, "%d, the first %s", GameCamN_PlayerCount(),
                      seenFirst ? ("at " + PositionText(seen.position)).c_str() : "unseen");
        Saw("camera players", text);
        // The level's lights as the frame's lighting captured them.
        const KuboIrradianceModifier* m = gKuboGameFramework.irradianceModifier;
        int lights = 0;
        if (const RTLBlock* set = world ? world->lightSet : nullptr)
            while (lights < kRTLRecordCount && set->records[lights].type != 0)
                ++lights;
        std::snprintf(text, sizeof text, "slot %d, %d in the set, %s, colour %.2f %.2f %.2f, ambient %.2f",
                      world ? world->sceneSlots[2] : -2, lights, m && m->lightSource ? "captured" : "not captured",
                      GameLightState.colours[0][0], GameLightState.colours[0][1], GameLightState.colours[0][2],
                      GameLightState.ambient[0]);
        Saw("lights", text);
        // The in-game panel, turning its icon spins as the framework updates it.
        const GamePanel* panel = gGamePanels[0];
        std::snprintf(text, sizeof text, "%s spin %.2f", panel ? "made" : "none", panel ? panel->spins[1] : 0.0f);
        Saw("panel later", text);
        // The named type ids the permanent-data load resolved: an id left unresolved is -1.
        int named = 0;
        for (int16_t id : CharacterNameTable)
            named += id != -1;
        Saw("named types", named ? std::to_string(named) + " resolved" : "none resolved");
    }
    if (gStartedFrame && !gPictureAsked && gFrames >= gStartedFrame + 60) {
        gPictureAsked = true;
        if (const CharacterInstance* c = PlayerSlots[0])
            for (int i = 0; i < 3; ++i)
                gWalkerMiddle[i] = c->position[i] + (i == 1 ? 0.9f : 0.0f);
        ryFrameEndCallback = ReadFrame;
    }
    const bool walked = gStartedFrame && gFrames >= gStartedFrame + 70 && WalkFrame();
    if (walked || gBudgetFrames >= kFrameBudget) {
        if (gBudgetFrames >= kFrameBudget)
            Saw("budget");
        Finish();
    }
}

struct Install {
    Install()
    {
        gFrameworkFrameObserver = SlotsProbeFrame() ? SlotsProbeFrame() : RestartProbeFrame() ? RestartProbeFrame() : Frame;
        // As a renderer the game finds without enhanced graphics: the
        // settings read at start-up take the forward path.
        if (ForwardBoot())
            RySetEnhancedGraphicsAvailable(false);
        // Every frame is a sixtieth of a second of play, however long it takes to run.
        RySetFixedFrameTime(1.0f / 60.0f);
    }
} gInstall;

} // namespace
