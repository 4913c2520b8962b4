/*
 * Sets up the titles level's music and its "Titles" object, then steers both from the shared
 * gTitles. Titles_Start has to run first, since it finds the object that Titles_MusicStep works on
 * and hooks Titles_ObjectStep to it. The object step ends the level or slows its cutscene, while
 * the music step sets the object's speed and keeps or stops the track; skip switches the branch in
 * both.
 */
#include "game/front-end/TitlesLevel.h"

#include "game/cutscenes/CutsceneLookups.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameModes.h"
#include "game/app/PlayModes.h"
#include "game/transitions/Fade.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "ry2api/rysound3/rymusicplayer.h"

TitlesState gTitles;

namespace {
constexpr uint32_t kMenuMusicKind = 0x10;
constexpr int32_t kTitlesFade = 6;

void Fade() { Transition_Start(kTitlesFade, 2, 1.0f); }

// The named cutscene of the loaded level plays at the speed.
void SetCutsceneSpeed(const char* name, float speed)
{
    if (CutScenePlayer* player = gCurrentWorld ? ObjList_FindInstanceByName(gCurrentWorld->cutscenes, name) : nullptr)
        player->speed = speed;
}
} // namespace

void Titles_Start(WorldInfo* world)
{
    TitlesState& t = gTitles;
    // A negative track, as when there is no player, passes over the music only; the object is
    // still set up.
    const int32_t track = t.music ? RyMusicFindTrack(t.music, kTitlesMusicKind, "Titles") : -1;
    if (track >= 0) {
        RyMusicStopKinds(t.music, kMenuMusicKind, 1);
        RyMusicSetKindTrack(t.music, kTitlesMusicKind, track);
        RyMusicPlayKind(t.music, kTitlesMusicKind);
        RyMusicSetKindVolume(t.music, kTitlesMusicKind, 1.0f);
    }
    t.object = t.findObject ? t.findObject(world, "Titles") : nullptr;
    if (t.object) {
        t.object->step = Titles_ObjectStep;
        t.object->flags |= kTitlesCallbackActive;
        t.object->speed = t.titlesSpeed;
    }
}

void Titles_ObjectStep()
{
    TitlesState& t = gTitles;
    const int32_t mode = Game_CurrentMode();
    if (mode != 11 && mode != 12)
        return;
    if (t.skip == 0) {
        Fade();
        t.finished = 1;
        // Moving off -1 means a later call with skip set fades instead of slowing the cutscene.
        t.counter = 0;
        Game_SetPendingFlags(3); // the exit request and its companion
        t.leaveTitles = 1;
    } else if (t.counter == -1) {
        SetCutsceneSpeed("Titles", 0.3f);
    } else {
        Fade();
    }
}

void Titles_MusicStep(WorldInfo*)
{
    TitlesState& t = gTitles;
    if (!t.object)
        return;
    if (t.skip == 0) {
        t.object->speed = 1.0f;
        const float left = t.object->animLength - t.object->animTime;
        // With length 10 and time 6, 4 is left; against 5 of music the track stops, while equal
        // values let it play on.
        if (t.musicRemaining && left < t.musicRemaining()) {
            if (t.clearMusicRequest)
                t.clearMusicRequest();
            if (t.music)
                RyMusicStopKinds(t.music, kMenuMusicKind | kTitlesMusicKind, 1);
            // Returning here keeps the play call below from requesting the track just stopped.
            return;
        }
    } else {
        t.object->speed = 0.2f;
    }
    if (t.music)
        RyStreamPlayTrack(t.music, kTitlesMusicKind, 0);
}
