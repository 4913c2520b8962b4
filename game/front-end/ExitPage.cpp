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
void MusicVolume(float v)
{
    if (gExitPageServices.setMusicVolume)
        gExitPageServices.setMusicVolume(v);
}
void Call(void (*f)())
{
    if (f)
        f();
}

// The menu stack's accept press of the frame.
bool AcceptPressed(const MenuState* state) { return state && state->outputs[12] != 0; }
void ChangeLevel(LevelRecord* level) { Level_RequestChange(level, 0, 0); }
// The settings' music volume, set on the level music and returned.
float SettingsMusicVolume()
{
    return gSaveData.options ? Audio_ApplyMusicVolume(reinterpret_cast<const AudioOptions*>(gSaveData.options +
                                                                                           kAudioOptionsOffset))
                             : 1.0f;
}

} // namespace

ExitPageServices ExitPageServices_Defaults()
{
    ExitPageServices s;
    s.settingsMusicVolume = SettingsMusicVolume;
    s.setMusicVolume = GameMusic_SetVolume;
    s.resetMusic = GameMusic_Reset;
    s.destroySounds = SoundObjects_DestroyAll;
    s.playSound = GameSound_Play;
    s.changeLevel = ChangeLevel;
    return s;
}
ExitPageServices gExitPageServices = ExitPageServices_Defaults();

void ExitPage_Reset(LevelRecord* target)
{
    const float threshold = gExitPage.threshold;
    gExitPage = ExitPageState{};
    gExitPage.threshold = threshold;
    gExitPage.target = target;
    gExitPage.fade = 1.0f; // the music plays on at the settings' volume until a press
}

void ExitPage_Update(MenuState* state)
{
    ExitPageState& e = gExitPage;
    const ExitPageServices& s = gExitPageServices;
    const float dt = Dt();
    // A playing cutscene holds the wait.
    if (gCutscenePlaying != 0) {
        if (Cover() == 0.0f && e.secondTimer > 0.0f)
            e.secondTimer += dt;
        return;
    }
    switch (e.state) {
    case kExitWaiting:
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
            e.secondTimer = 0.001f;
        }
        if (e.state == kExitWaiting) {
            MusicVolume((s.settingsMusicVolume ? s.settingsMusicVolume() : 1.0f) * e.fade);
            return;
        }
        break;
    case kExitFading:
        MusicVolume(0.0f);
        e.timer += dt;
        if (e.timer > 0.1f && !e.soundsStopped) {
            e.soundsStopped = true;
            Call(s.resetMusic);
            Call(s.destroySounds);
            Call(s.releaseSoundBank);
        }
        e.linear = std::fmin(e.timer, 1.0f);
        if (e.timer >= 1.0f) {
            e.state = kExitHolding;
            e.timer = 0.0f;
            e.linear = 1.0f;
            if (s.playSound)
                s.playSound(kSoundHold);
        }
        break;
    case kExitHolding:
        MusicVolume(0.0f);
        e.timer += dt;
        e.linear = 1.0f;
        if (e.timer >= 3.0f && !(s.loadingWork && s.loadingWork())) {
            e.state = kExitMovingOn;
            e.timer = 0.0f;
        }
        break;
    case kExitMovingOn:
        MusicVolume(0.0f);
        e.timer += dt;
        if (e.timer >= 1.1f && e.timer - dt < 1.1f) {
            LevelRecord* target = e.target;
            e.target = nullptr;
            if (s.changeLevel)
                s.changeLevel(target);
        }
        e.linear = std::fmax(0.0f, 1.0f - e.timer);
        break;
    default:
        return;
    }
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
