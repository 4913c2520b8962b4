#pragma once

// Small helpers the cutscene units share.

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneGizmoHooks.h"
#include "game/cutscenes/CutsceneTable.h"

namespace cutscene_detail {

inline CutsceneServices& S() { return gCutsceneServices; }
inline bool Animating(const SceneAnimInstance* i) { return i && (i->state & kSceneAnimAnimating); }
inline bool IsObjectCutscene(const LevelCutscene* c) { return c->def && (c->def->flags & kCutsceneDefObject); }
inline bool IsQueued(const LevelCutscene* c)
{
    for (int32_t i = 0; i < gCutscenes.queueCount; ++i)
        if (gCutscenes.queue[i] == c)
            return true;
    return false;
}

// A definition plays in the level when it names the level, or when one of the
// world's cutscene gizmos refers to it.
inline bool TakenForLevel(const CutsceneDef& d, int32_t levelIndex, WorldInfo* world)
{
    if (d.level == levelIndex)
        return true;
    return world && Cutscene_GizmosReferTo(world, &d);
}

} // namespace cutscene_detail

// The kind-16 music of the game's music player, as cutscenes use it: the
// track made current, its start with play options, the resume (how many
// were resumed), the pause, the stop and the track's state (4: ready).
void CutsceneMusic_Cue(int32_t track);
void CutsceneMusic_Play(int32_t options);
int32_t CutsceneMusic_Resume();
void CutsceneMusic_Pause();
void CutsceneMusic_Stop(bool fade);
int32_t CutsceneMusic_State(int32_t track);
