#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/ClipList.h"
#include "game/cutscenes/CutsceneInternal.h"
#include "game/cutscenes/CutsceneLookups.h"

#include "game/cutscenes/CutsceneTable.h"
#include "game/app/GameRules.h"
#include "game/hud/StatusDisplay.h"
#include "game/levels/GameWorld.h"
#include "game/cutscenes/CutsceneNeighbours.h"
#include "game/transitions/ScreenFade.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "gameapi/cutscene/CutsceneRenderPass.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/sound/SfxPlayer.h"
#include "game/sound/GameSfx.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "gameapi/framework/FrameworkStreams.h"
#include "ry2api/rycore/ryframetimer.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kMusicWaitLimit = 23.0f;
constexpr float kPromptSeconds = 2.6f;
constexpr float kPromptEdge = 0.3f;
constexpr int32_t kStartHoldFrames = 5;

using namespace cutscene_detail;

bool Ended(const SceneAnimInstance* i) { return i && (i->state & kSceneAnimEnded); }
bool ChangePending() { return !Level_IsNoneSelected(); }
float FrameTime() { return Cutscene_FrameTime(); }
bool ClipViewer() { return ClipViewer_IsActive(); }

// "allowcutskip" of the game's configuration (the cheat code turns it on too), or the state's own.
bool AllowCutSkip() { return gCutscenes.allowCutSkip || gGameConfig.allowCutSkip; }

void RequestLevel(LevelRecord* level) { LevelHandle_SetFromRecord(&gCurrentLevelIndex, level); }

void ApplyDoor(WorldInfo* world, const char* door)
{
    if (!door)
        return;
    if (!ChangePending()) {
        CutsceneDoor_PlacePlayers(world, door);
        return;
    }
    const size_t n = strnlen(door, sizeof gLevelSelection.arrivalDoor - 1);
    memcpy(gLevelSelection.arrivalDoor, door, n);
    gLevelSelection.arrivalDoor[n] = 0;
}

void LeaveViewer() { ClipViewer_Leave(); }

bool Queueable(const LevelCutscene* c, const LevelCutscene* current)
{
    return gCutscenes.queueCount <= 7 && !Animating(c->instance) && c != current && !IsQueued(c);
}

void AppendEnded(LevelCutscene* c)
{
    if (gCutscenes.endedCount >= 4)
        return;
    gCutscenes.ended[gCutscenes.endedCount++] = c;
    c->instance->state |= kSceneAnimAnimating;
}

// The skip request of the current cutscene; true when it was skipped.
bool SkipRequest(WorldInfo* world, LevelCutscene* c)
{
    const LevelRecord* L = world->level;
    const bool frontEnd = L && L == gCutscenes.frontEndLevel;
    const bool title = L && L == gCutscenes.titleLevel;
    const float t = c->skipPromptTime;
    uint32_t mask;
    if (title)
        mask = 0;
    else if (frontEnd)
        mask = gCutscenes.frontEndMask;
    else if (t >= kPromptEdge && t <= kPromptSeconds - kPromptEdge)
        mask = gCutscenes.confirmMask;
    else
        mask = gCutscenes.requestMask & ~gCutscenes.confirmMask;
    const uint32_t pressed = (S().padsPressed ? S().padsPressed() : 0) & mask;

    bool skippable = frontEnd;
    if (!frontEnd) {
        skippable = !title && !(L && (L->flags & ((1u << 10) | (1u << 24)))) &&
                    !(ScreenFade_CurrentLevel() > 0.0f) && !ChangePending() && !(c->flags & kCutsceneUnskippable) &&
                    (c->flags2 & (kCutscene2WaitMusic | kCutscene2HeldForMusic)) !=
                        (kCutscene2WaitMusic | kCutscene2HeldForMusic) &&
                    (!(c->flags2 & kCutscene2FirstViewing) || ClipViewer() || AllowCutSkip());
    }
    if (!skippable) {
        c->skipPromptTime = 0.0f;
        return false;
    }
    if (!pressed) {
        if (c->skipPromptTime > 0.0f)
            c->skipPromptTime = std::fmax(0.0f, c->skipPromptTime - FrameTime());
        return false;
    }
    bool skip = false;
    if (!gCutscenes.skipText || frontEnd)
        skip = true;
    else if (c->skipPromptTime <= 0.0f)
        c->skipPromptTime = kPromptSeconds;
    else if (t >= kPromptEdge && t <= kPromptSeconds - kPromptEdge)
        skip = true;
    if (!skip)
        return false;
    c->instance->state |= kSceneAnimEnded;
    gCutscenes.skipped = 1;
    c->skipPromptTime = 0.0f;
    if (frontEnd)
        GameSfx_PlayVolume(69, nullptr, 1.0f);
    return true;
}

} // namespace

void Cutscene_Update(WorldInfo* world, int32_t frozen)
{
    CutsceneState& g = gCutscenes;
    if (ClipViewer() && g.current)
        Cutscene_ApplyPlayerObjects(g.current);
    g.endedCount = 0;
    g.ended[0] = nullptr;
    g.endedCurrent = -1;
    g.cameraOnly = 0;
    g.current = nullptr;
    g.drawWorld = g.noFog = 0;
    g.skipped = 0;
    // A scene is published only while its cutscene plays: a stale one would
    // be drawn after its level went.
    g.publishedScene = nullptr;
    gPublishedCutsceneScene.store(nullptr);
    LevelCutsceneSet* set = world ? world->cutscenes : nullptr;
    if (!set)
        return;

    int32_t ci = -1;
    for (int32_t i = 0; i < set->count; ++i) {
        LevelCutscene* c = set->objects[i];
        if (!Animating(c->instance))
            continue;
        if (c->flags & kCutsceneTakesOver) {
            ci = i;
            break;
        }
        if (c->flags & kCutsceneCamOnly) {
            g.publishedScene = c->instance;
            g.cameraOnly = 1;
        }
    }
    LevelCutscene* C = ci >= 0 ? set->objects[ci] : nullptr;
    if (C) {
        if (ScreenFade_CurrentLevel() > 0.0f && !ChangePending())
            ScreenFade_SetLevel(&gScreenFadeTable, 0.0f);
        g.current = C;
        g.publishedScene = C->instance;
        g.drawWorld = (C->flags & kCutsceneDrawWorld) ? 1 : 0;
        g.noFog = (C->flags & kCutsceneNoFog) ? 1 : 0;
        g.soundGroupFilter = C->renderGroup;
        // The status display stays away while a cutscene holds the screen.
        gStatusDisplay.showTimer = 0.0f;
        gStatusDisplay.fadeLevel = 0.0f;
        ++g.framesCurrent;
    }
    gPublishedCutsceneScene.store(g.publishedScene);
    CutSceneThing_SetTracked(nullptr);
    g.steppedCount = 0;
    const float dt = FrameTime();
    const int32_t frame = Cutscene_FrameCounter();
    bool stepped[kLevelCutsceneCapacity] = {};

    for (int32_t i = 0; i < set->count && i < kLevelCutsceneCapacity; ++i) {
        LevelCutscene* c = set->objects[i];
        SceneAnimInstance* inst = c->instance;
        if (!inst)
            continue;
        if (!Animating(inst))
            continue;
        // Keyframe clips follow the published scene while its joints drive the output.
        if (inst == g.publishedScene && inst->jointOutput && gCutsceneJointOutputActive)
            CutSceneThing_SetTracked(inst);
        c->previousFrame = inst->time;
        c->musicWaitTime += dt;
        if ((c->flags2 & kCutscene2WaitMusic) && c->musicWaitTime >= kMusicWaitLimit)
            c->flags2 &= ~kCutscene2WaitMusic;
        if (C && c != C && !IsObjectCutscene(c)) {
            inst->speed = 0.0f;
            inst->state |= kSceneAnimPaused;
            stepped[i] = true;
            ++g.steppedCount;
            continue;
        }
        const int32_t track = c->music != -1 ? c->music : c->def ? c->def->music : -1;
        bool waiting = false;
        if (c->startStamp != -1 && frame < c->startStamp + kStartHoldFrames && !IsObjectCutscene(c)) {
            inst->speed = 0.0f;
            c->flags2 |= kCutscene2WaitMusic | kCutscene2HeldForMusic;
            waiting = true;
        } else if (c->startStamp != -1) {
            c->startStamp = -1;
            if (c->flags2 & kCutscene2MusicCued) {
                int32_t options = world->level && world->level == g.firstSpecialLevel ? 8 : 0;
                if (c->flags2 & kCutscene2MusicOption2)
                    options += 2;
                CutsceneMusic_Play(options);
                g.musicFlag = 1;
            } else if (CutsceneMusic_Resume() == 0) {
                c->flags2 &= ~(kCutscene2WaitMusic | kCutscene2HeldForMusic);
            }
        }
        if (c->flags & kCutsceneTakesOver)
            RySetNoFrameClamp();
        if (!waiting)
            CutsceneMusic_Resume();
        const bool held = c == C && inst->speed == 0.0f && (c->flags2 & kCutscene2WaitMusic) &&
                          (waiting || CutsceneMusic_State(track) != 4);
        if (held) {
            inst->speed = 0.0f;
            c->flags2 |= kCutscene2HeldForMusic;
            if (ScreenFade_GetState(&gScreenFadeTable) == 6 && ScreenFade_GetDirection(&gScreenFadeTable) == 1)
                ScreenFade_StartKind(6, 1, -1.0f);
        } else {
            inst->speed = c->fps * dt;
        }
        if (c == C && !held && (c->flags2 & kCutscene2HeldForMusic))
            c->flags2 &= ~(kCutscene2WaitMusic | kCutscene2HeldForMusic);
        c->runTime += dt;
        for (const CutsceneEventBit& e : c->eventBits)
            if (e.bit >= 0 && e.bit < 32 && !(CutsceneEventBits & (1u << e.bit)) && inst->time >= e.frame)
                CutsceneEventBits |= 1u << e.bit;
        stepped[i] = true;
        ++g.steppedCount;
    }

    if (frame != 0)
        SceneAnim_UpdateAll(frozen, 0, 1.0f);

    if (!frozen)
        for (int32_t i = 0; i < set->count && i < kLevelCutsceneCapacity; ++i) {
            LevelCutscene* c = set->objects[i];
            SceneAnimInstance* inst = c->instance;
            if (!inst)
                continue;
            const float prev = c->previousFrame, now = inst->time;
            if (stepped[i] && inst->speed > 0.0f && !(IsObjectCutscene(c) && (C || g.pendingFollowOn)))
                for (const CutsceneSound& s : c->sounds)
                    if (s.sample != 0xFFFF && prev < s.frame && s.frame <= now) {
                        const float at[3] = {s.x, s.y, s.z};
                        Sfx_PlayIndex(s.sample, (s.flags & 1) ? at : nullptr);
                    }
            if (!(c->flags2 & kCutscene2DebrisDone) && prev < c->stopDebris && c->stopDebris <= now) {
                Particles_FlushAllEmitters();
                c->flags2 |= kCutscene2DebrisDone;
            }
            if (c == C)
                continue;
            if (stepped[i] && Ended(inst) && !(inst->mode & kSceneAnimHoldAtEnd))
                AppendEnded(c);
        }

    if (!C || ChangePending())
        return;
    const bool skipped = SkipRequest(world, C);
    if (!Ended(C->instance))
        return;

    LevelRecord* L = world->level;
    bool followOn = false;
    if (skipped || g.skipped) {
        if (ClipViewer()) {
            LeaveViewer();
        } else if (CutsceneDef* d = CutsceneDef_LastInChain(C->def)) {
            if (d->nextLevel && d->nextLevel != L)
                RequestLevel(d->nextLevel);
            ApplyDoor(world, d->arrivalDoor);
        }
        CutsceneMusic_Stop(true);
    } else if (CutsceneDef* d = C->def) {
        if (CutsceneDef* next = d->nextCutscene) {
            g.pendingFollowOn = next;
            followOn = true;
            if (L && next->level == L->index) {
                if (LevelCutscene* o = LevelCutscenes_FindByName(set, next->name))
                    if (Queueable(o, C))
                        g.queue[g.queueCount++] = o;
            } else if (LevelRecord* other = Level_FindByIndex(next->level)) {
                RequestLevel(other);
            }
        } else if (d->nextLevel && d->nextLevel != L) {
            RequestLevel(d->nextLevel);
        }
        if (ClipViewer() && !followOn)
            LeaveViewer();
        ApplyDoor(world, d->arrivalDoor);
        if (followOn) {
            Framework_PauseOtherStream();
            CutsceneMusic_Pause();
            RySoundUpdate();
            g.followOnFlag = 1;
        }
    }
    {
        if (ChangePending())
            ScreenFade_StartKind(6, 2, 1.0f);
        else if (!skipped && !followOn && C->fadeOutTime > 0.0f)
            ScreenFade_StartKind(6, 1, 1.0f);
        else {
            ScreenFade_StartKind(5, 1, 1.0f);
            CutsceneFade_Hold();
            GameSfx_PlayVolume(66, nullptr, 1.0f);
        }
    }
    g.noFog = 0;
    if (g.endedCount < 4) {
        g.endedCurrent = g.endedCount;
        AppendEnded(C);
    }
}
