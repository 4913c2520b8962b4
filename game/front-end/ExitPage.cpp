/*
 * Steps one global page state through waiting, fading, holding and moving on, driven by frame
 * time. The stages share one timer, which is cleared on entering each later stage. The output fade
 * scales the music while waiting, then becomes a sine-shaped level that rises, holds and falls. A
 * reset must come before each run, since the last stage never leaves by itself.
 */
#include "game/front-end/ExitPage.h"

#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/sound/AudioOptions.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameMusic.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SoundObject.h"

#include <cmath>

ExitPageState gExitPage;

namespace {

constexpr float kQuarterTurn = 1.5707964f;
constexpr int32_t kSoundHold = 64;

float Dt() { return Game_FrameTime; }
float Cover() { return ScreenFade_GetLevel(&gScreenFadeTable); }
void MusicVolume(float v) { GameMusic_SetVolume(v); }

// The menu stack's accept press of the frame.
bool AcceptPressed(const MenuState* state) { return state && state->outputs[12] != 0; }
// The settings' music volume, set on the level music and returned.
float SettingsMusicVolume()
{
    return gSaveData.options ? Audio_ApplyMusicVolume(reinterpret_cast<const AudioOptions*>(gSaveData.options +
                                                                                           kAudioOptionsOffset))
                             : 1.0f;
}

} // namespace

void ExitPage_Reset(LevelRecord* target)
{
    // The threshold is saved across the whole-struct assignment, which would otherwise zero it and
    // end the wait on the first uncovered frame.
    const float threshold = gExitPage.threshold;
    gExitPage = ExitPageState{};
    gExitPage.threshold = threshold;
    gExitPage.target = target;
    gExitPage.fade = 1.0f; // the music plays on at the settings' volume until a press
}

void ExitPage_Update(MenuState* state)
{
    ExitPageState& e = gExitPage;
    const float dt = Dt();
    // A playing cutscene holds the wait.
    if (gCutscenePlaying != 0) {
        if (Cover() == 0.0f && e.secondTimer > 0.0f)
            e.secondTimer += dt;
        return;
    }
    switch (e.state) {
    case kExitWaiting:
        // Only the threshold time needs an uncovered screen; an accept press counts under a cover
        // too.
        if (Cover() == 0.0f)
            e.timer += dt;
        if (e.secondTimer > 0.0f) {
            e.secondTimer += dt;
            e.fade = std::fmax(0.0f, e.fade - dt);
            if (e.secondTimer >= 1.1f) {
                e.state = kExitFading;
                e.timer = 0.0f;
                e.fade = e.linear = 0.0f;
            }
        } else if (AcceptPressed(state) || e.timer >= e.threshold) {
            // Any value above 0 marks the countdown as running, so no further press is needed.
            e.secondTimer = 0.001f;
        }
        if (e.state == kExitWaiting) {
            // The settings' volume is applied first, then overwritten by its faded value.
            // Returning here keeps the sine below from replacing the fade.
            MusicVolume(SettingsMusicVolume() * e.fade);
            return;
        }
        break;
    case kExitFading:
        MusicVolume(0.0f);
        e.timer += dt;
        if (e.timer > 0.1f && !e.soundsStopped) {
            e.soundsStopped = true;
            GameMusic_Reset();
            SoundObjects_DestroyAll();
            // No per-level sound bank is built: there is none to release.
        }
        e.linear = std::fmin(e.timer, 1.0f);
        if (e.timer >= 1.0f) {
            e.state = kExitHolding;
            e.timer = 0.0f;
            e.linear = 1.0f;
            GameSound_Play(kSoundHold);
        }
        break;
    case kExitHolding:
        MusicVolume(0.0f);
        e.timer += dt;
        e.linear = 1.0f;
        // The level container reports no loading work: the page goes on after its wait.
        if (e.timer >= 3.0f) {
            e.state = kExitMovingOn;
            e.timer = 0.0f;
        }
        break;
    case kExitMovingOn:
        MusicVolume(0.0f);
        e.timer += dt;
        // True only on the frame that crosses 1.1 s: with a step of 0.05, going from 1.08 to 1.13
        // passes, while the next frame starts at 1.13 and fails.
        if (e.timer >= 1.1f && e.timer - dt < 1.1f) {
            LevelRecord* target = e.target;
            e.target = nullptr;
            Level_RequestChange(target, 0, 0);
        }
        // Reaches 0 at 1 s, ahead of the level request.
        e.linear = std::fmax(0.0f, 1.0f - e.timer);
        break;
    default:
        return;
    }
    // Eases the linear value while keeping its ends: 0 stays 0, 0.5 gives about 0.71, 1 gives 1.
    e.fade = std::sin(kQuarterTurn * e.linear);
}

void ExitPage_GetState(float* threshold, int32_t* state, float* fade)
{
    if (threshold)
        *threshold = gExitPage.threshold;
    if (state)
        *state = gExitPage.state;
    if (fade)
        *fade = gExitPage.fade;
}
