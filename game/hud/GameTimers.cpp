/*
 * Advances the game's timers once per frame and keeps the HUD's slide, fade, blink and wave values
 * along with them. GameTimers_Update gathers the frame's conditions from the game's globals and
 * passes them to GameTimers_Step, which can equally be driven with conditions built by hand. The
 * results stay in gGameTimers and gGameHud for other code to read. The frame phases are a separate
 * set of counters with a switch of their own.
 */
#include "game/hud/GameTimers.h"

#include "game/characters/Players.h"
#include "game/hud/WorldText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/GameModes.h"
#include "game/app/PlayModes.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/rymaths.h"

GameTimerSet gGameTimers;
GameHudTiming gGameHud;
FramePhases gFramePhases;
int32_t gFramePhasesEnabled = 0;

float GameTimers_Wave(float fraction)
{
    // The remainder times 131072 spans 0 to 65536, one full turn of the 16-bit angle: a fraction
    // of 0.125 gives 16384, a quarter turn and the peak. The signed step comes first because
    // converting a negative float straight to unsigned is undefined.
    return Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(RyFMod(fraction, 0.5f) * 131072.0f)));
}

void GameTimers_Reset()
{
    gGameTimers = GameTimerSet{};
    gGameHud = GameHudTiming{};
}

void GameTimers_Step(const GameTimerConditions* c, float dt, float* accumulator)
{
    static const GameTimerConditions kNone;
    if (!c)
        c = &kNone;
    GameHudTiming& hud = gGameHud;
    GameTimerSet& t = gGameTimers;

    if (hud.showTimer > 0.0f)
        hud.showTimer -= dt;
    const bool hudFree = c->hasArea && hud.hudFreeArea != -1 && c->areaId == hud.hudFreeArea;
    float target = 0.0f;
    if (!hudFree && !c->systemMenuActive && hud.showTimer > 0.0f)
        target = 1.0f;
    // At twice dt a full slide takes half a second.
    hud.slide = Math_Approach(hud.slide, target, 2.0f * dt);
    if (hud.slide == 1.0f)
        hud.stateWord |= 1u;
    // The show timer is dropped only once the panel is fully out, so the panel does not come back
    // when the area is left.
    if (hudFree && hud.slide == 0.0f)
        hud.showTimer = 0.0f;

    if (!c->paused) {
        if (accumulator)
            *accumulator += dt;
        GameTimer_Advance(&t.play, dt);
        for (GameTimer& u : t.unpaused)
            GameTimer_Advance(&u, dt);
        if (c->cutsceneLock) {
            hud.fade = 0.0f;
        } else {
            const bool players = (c->levelFlags & kLevelFlagPlayerTimers) && !c->stillScreen && c->playerPresent;
            if (players) {
                for (int i = 0; i < 4; ++i)
                    GameTimer_Advance(&t.player[i], dt);
                if (c->systemMenuState <= 14)
                    GameTimer_Advance(&t.player[4], dt);
                if (c->currentSelection == -1)
                    GameTimer_Advance(&t.free, dt);
                if (c->levelFlags & kLevelFlagLevelClock) {
                    GameTimer_Advance(&t.levelClock, dt);
                    if (t.levelClock.time >= kLevelClockCap)
                        GameTimer_Set(&t.levelClock, kLevelClockCap);
                }
                if (c->hasArea && (c->areaFlags & kAreaFlagChallengeClock) && c->challengeState == 1)
                    GameTimer_Advance(&t.areaChallenge, dt);
            }
            WorldText_Update();
            hud.fade = Math_Approach(hud.fade, (c->fadeSwitch && !c->hasArea) ? 1.0f : 0.0f, dt);
        }
    } else if (c->pauseScreen) {
        hud.fade = 0.0f;
    } else {
        GameTimer_Advance(&t.pause, dt);
        // Topped up on each paused frame, so the panel is still wanted for up to half a second
        // after the pause ends.
        if (hud.showTimer < 0.5f)
            hud.showTimer = 0.5f;
        hud.fade = 0.0f;
    }

    GameTimer_Advance(&t.hud, dt);
    hud.blink = RyFMod(t.hud.fraction, 0.2f) < 0.1f ? 1 : 0;
    hud.wave1 = GameTimers_Wave(t.play.fraction);
    hud.wave2 = GameTimers_Wave(t.hud.fraction);
    hud.follow = Math_Approach(hud.follow, hud.followTarget, dt);
    // The number is dropped, but one is drawn per step, paused or not; without the call, later
    // users of Game_Random would get a different sequence.
    Game_Random();
}

void GameTimers_GatherConditions(const WorldInfo* world, GameTimerConditions* out)
{
    GameTimerConditions c;
    if (gGameFramework)
        c.paused = gGameFramework->frame.paused ? 1 : 0;
    c.pauseScreen = gGamePauseScreen ? 1 : 0;
    c.cutsceneLock = gCutscenePlaying ? 1 : 0;
    c.stillScreen = StillScreen_IsShowing();
    c.playerPresent = PlayerSlots[0] || PlayerSlots[1] ? 1 : 0;
    if (gAPIMenuFlow) {
        c.systemMenuActive = gAPIMenuFlow->IsMenuActive();
        c.systemMenuState = gAPIMenuFlow->currentPage;
    }
    if (world && world->level)
        c.levelFlags = world->level->flags;
    if (world && world->area) {
        c.hasArea = 1;
        c.areaId = world->areaIndex;
        c.areaFlags = static_cast<uint8_t>(world->area->flags & 0xFFu);
    }
    c.challengeState = gPlayState.challengeMode;
    *out = c;
}

void GameTimers_Update(const WorldInfo* world, float* accumulator)
{
    GameTimerConditions c;
    GameTimers_GatherConditions(world, &c);
    GameTimers_Step(&c, Game_FrameTime, accumulator);
}

void FramePhases_Reset()
{
    FramePhases& p = gFramePhases;
    p.delay = 0;
    // 255 is one step before 0: adding 1 and wrapping makes the first running update land on phase
    // 0.
    p.started = p.phase2 = p.phase3 = p.phase4a = p.phase4b = 255;
}

void FramePhases_Update()
{
    FramePhases& p = gFramePhases;
    if (!gFramePhasesEnabled) {
        FramePhases_Reset();
        return;
    }
    // The first enabled update only uses up the delay; counting starts with the second.
    if (p.delay < 1) {
        ++p.delay;
        return;
    }
    p.started = 1;
    p.phase2 = static_cast<uint8_t>((p.phase2 + 1) & 1);
    p.phase3 = static_cast<uint8_t>(p.phase3 + 1);
    if (p.phase3 >= 3)
        p.phase3 = 0;
    p.phase4a = static_cast<uint8_t>((p.phase4a + 1) & 3);
    p.phase4b = static_cast<uint8_t>((p.phase4b + 1) & 3);
}
