/*
 * Moves the game in and out of pause by keeping the framework's flag and gPause in step, then
 * driving music, menus and sounds through the game services. Begin and End are the full
 * transitions; the clear calls drop the state silently. The challenge timer helpers are pure
 * arithmetic.
 */
#include "game/support/Pause.h"

#include "game/support/GameHooks.h"
#include "game/support/GameServices.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/rymaths.h"

PauseState gPause;

namespace {

constexpr int32_t kPauseSound = 75;
constexpr int32_t kResumeSound = 76;
constexpr uint32_t kPausedMusicKinds = 16;

// Resuming also drops menuFlag; pausing leaves it for Pause_Begin to set afterwards.
void SetPausedWords(int32_t on)
{
    if (gGameFramework)
        gGameFramework->frame.paused = on;
    gPause.renderPaused = static_cast<uint8_t>(on);
    if (!on)
        gPause.menuFlag = 0;
}

} // namespace

void Pause_Begin(int32_t, int32_t pad, uint8_t pushMenu)
{
    GameServices& s = gGameServices;
    // Leaves before anything changes, so a refused pause needs no undoing.
    if (s.interactiveDisplayOpen())
        return;
    if (gGameHooks.pause)
        gGameHooks.pause();
    SetPausedWords(1);
    s.musicFade(0.0f, 0.5f, kPausedMusicKinds, 1);
    if (pushMenu) {
        gPause.menuFlag = 1;
        s.pushPauseMenu();
    }
    GameTimer_Set(&gPause.timers[0], 0.0f);
    s.playGameSound(kPauseSound);
    gPause.counter = 0;
    GameTimer_Set(&gPause.timers[1], 0.0f);
    gPause.pad = pad;
}

void Pause_End(int32_t, int32_t playSound, int32_t restoreMenus)
{
    GameServices& s = gGameServices;
    SetPausedWords(0);
    if (restoreMenus)
        s.restoreMenus();
    s.musicFade(1.0f, 0.5f, kPausedMusicKinds, 0);
    if (playSound)
        s.playGameSound(kResumeSound);
}

void Pause_ClearState(KuboGameThing* thing)
{
    // The request is owned by the thing, so it is deleted and nulled to prevent a second delete.
    if (thing && thing->pauseRequest) {
        delete thing->pauseRequest;
        thing->pauseRequest = nullptr;
    }
    SetPausedWords(0);
}

void Pause_ClearCurrent() { Pause_ClearState(KuboGameThing_Instance()); }

float Challenge_RemainingTime(float limit, float elapsed)
{
    const float left = limit - elapsed;
    return left > 0.0f ? left : 0.0f;
}

// Shown for the first 0.2 of each 0.3 cycle: 3.15 leaves 0.15 and shows, 3.25 leaves 0.25 and
// hides.
bool Challenge_TimeShown(float playTimer) { return RyFMod(playTimer, 0.3f) < 0.2f; }
