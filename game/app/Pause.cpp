/*
 * Holds the game in a pause and lets it go again, and draws the challenge screen. Pause_Begin and
 * Pause_End mirror each other: both go through SetPausedWords, the level's effects, FadeMusic and
 * a log line. Pause_ClearState is the quiet way out, touching neither music, effects, sounds nor
 * menus. Challenge_DrawTimer uses none of the pause state; it reads the play mode, the timers, the
 * current world and gChallengeScreen afresh on each call.
 */
#include "game/app/Pause.h"

#include "game/hub/HubPanels.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelParticles.h"
#include "game/app/GameHooks.h"
#include "game/app/PlayModes.h"
#include "game/app/NeighbourSteps.h"
#include "game/app/PlayFrameSteps.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUITextPrint.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>

PauseState gPause;

namespace {

constexpr int32_t kPauseSound = 75;
constexpr int32_t kResumeSound = 76;
constexpr uint32_t kPausedMusicKinds = 16;

// The framework's music fades to the volume; the kinds pause (or resume) with it.
void FadeMusic(float volume, float seconds, uint32_t kinds, int32_t pause)
{
    // Without a sound system the fade is skipped, and the pause or resume around it still goes
    // through.
    if (!gSoundSystem)
        return;
    RyMusicFadeVolume(&gSoundSystem->music, volume, seconds);
    if (pause)
        RyMusicPauseKinds(&gSoundSystem->music, kinds);
    else
        RyMusicResumeKinds(&gSoundSystem->music, kinds);
}

// The framework's paused word and renderPaused are written together; without a framework only the
// second is. menuFlag is only cleared here: Pause_Begin sets it itself, and a pause without the
// menu leaves it as it was.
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
    // Checked before anything is written, so a refused pause leaves the words, timers, pad and
    // music as they were.
    if (InteractiveDisplays_AnyOpen())
        return;
    GameHook_ResetPromptPairs();
    SetPausedWords(1);
    // The level's timed effects hold still under the pause menu.
    LevelEffects_Suspend(gCurrentWorld);
    FadeMusic(0.0f, 0.5f, kPausedMusicKinds, 1);
    if (pushMenu) {
        gPause.menuFlag = 1;
        Menu_PushPause();
    }
    GameTimer_Set(&gPause.timers[0], 0.0f);
    GameSound_Play(kPauseSound);
    gPause.counter = 0;
    GameTimer_Set(&gPause.timers[1], 0.0f);
    gPause.pad = pad;
    CDebugLog::GetInstance()->Log("Pause", kLogInfo, "paused");
}

// Runs in full whether or not a pause is on, and leaves the pad and the timers as they stand.
void Pause_End(int32_t, int32_t playSound, int32_t restoreMenus)
{
    SetPausedWords(0);
    LevelEffects_Resume(gCurrentWorld);
    if (restoreMenus)
        MenuState_Restore();
    FadeMusic(1.0f, 0.5f, kPausedMusicKinds, 0);
    if (playSound)
        GameSound_Play(kResumeSound);
    CDebugLog::GetInstance()->Log("Pause", kLogInfo, "resumed");
}

void Pause_ClearState(KuboGameThing* thing)
{
    // A null thing still gets the words cleared. The pointer is nulled after the delete, so a
    // second clear does not free the record twice.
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

// A timer of 3.15 is 0.15 into its 0.3 s period and shows; 3.25 is 0.25 in and does not.
bool Challenge_TimeShown(float playTimer) { return RyFMod(playTimer, 0.3f) < 0.2f; }

ChallengeScreenState gChallengeScreen;

namespace {

constexpr int32_t kTimedChallenge = 2;

// Clamped before the cast so the result fits a byte; the fraction is dropped. 0.6 gives 153.
uint8_t ColourByte(float c) { return static_cast<uint8_t>(std::fmin(std::fmax(c, 0.0f), 1.0f) * 255.0f); }
// The printer's alpha 128 is opaque; the screen's values run to 255.
uint8_t PrinterAlpha(uint8_t alpha) { return static_cast<uint8_t>(alpha >> 1); }

void PrintText(const char* text, float horizontalScale, float verticalScale, float red, float green, float blue,
               uint8_t alpha)
{
    GUIText_PrintAlpha(text, 0.0f, 0.0f, 1.0f, horizontalScale, verticalScale, verticalScale, 0, ColourByte(red),
                       ColourByte(green), ColourByte(blue), PrinterAlpha(alpha));
}

void PrintBox(const char* text, float horizontalScale, float verticalScale, float colour, uint8_t alpha, float size)
{
    const uint8_t c = ColourByte(colour);
    GUIText_PrintBox(text, 0.0f, 0.0f, 1.0f, horizontalScale, verticalScale, verticalScale, 0, c, c, c, size, 0,
                     nullptr, false, PrinterAlpha(alpha), false);
}

} // namespace

void Challenge_DrawTimer()
{
    const ChallengeScreenState& st = gChallengeScreen;
    if (!st.overlayWord) {
        // The text switch is looked at only outside the timed mode, so the dark part of the blink
        // stays empty.
        if (gPlayState.challengeMode == kTimedChallenge) {
            if (Challenge_TimeShown(gGameTimers.play.time)) {
                const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
                // No world or no area gives a limit of 0, and so a time left of 0.
                const float limit = area ? static_cast<float>(area->timeTrialTime) : 0.0f;
                char text[32];
                FormatTime(Challenge_RemainingTime(limit, gGameTimers.areaChallenge.time), 0, 1, 1, text,
                           sizeof text);
                PrintText(text, 0.745f, 1.0f, 0.6f, 0.6f, 0.6f, 255); // shadow 191: the printer draws none
            }
        } else if (st.textSwitch) {
            const char* text = GameText_Get(kChallengeText);
            if (text)
                PrintBox(text, 0.745f, 1.0f, 1.0f, st.brightText ? 255 : 191, 1.7f); // shadow 63 or 31: none drawn
        }
    }
    HubPanel_DrawCounter(st.shownValue, kChallengeCounterTotal, st.counterPosition[0], st.counterPosition[1], 1.0f);
}
