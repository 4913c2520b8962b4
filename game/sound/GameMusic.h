#pragma once

#include <cstdint>

// A track of a kind by name in the music player of the framework's sound
// system: its packed index, or -1.
int32_t GameMusic_FindTrack(uint32_t kind, const char* name);

// A packed music track index (-1 none) and its second copy.
struct MusicSlot {
    int32_t current = -1;
    int32_t copy = -1;
};
// The track of the name for each of the kinds 1, 2 and 32, in both copies of
// that kind's slot.
void GameMusic_FindKinds(const char* name, MusicSlot* slots);

struct LevelRecord;
struct AudioOptions;

// The level music's choice between the calm track (kind 1) and the action
// track (kind 2), kind 32 with level music off, with hold times so the music
// does not flap. Track lists are {kind 1, kind 2, kind 32} x {set 0, set 1}.
struct GameMusicState {
    int32_t actionWanted = 0;
    int32_t musicSet = 0;
    int32_t actionApplied = 0;
    float holdTimer = 0.0f;
    float startDelay = 0.0f;
    float startClock = 0.0f;
    int32_t musicSource = 0;  // 1: only the level's own lists and the defaults
    int32_t forcedAction = 0; // the action track whatever the fight state
    int32_t cutsceneMusic = -1;
    int32_t cutsceneMusicEnabled = 1;
};
extern GameMusicState gGameMusic;

// The lists the level plays from: the builder's, the level's own when it has
// music and a track, else the defaults.
void GameMusic_GetTrackLists(const LevelRecord* level, int32_t lists[3][2]);
// Makes the current set's tracks current and returns the kind to play.
uint32_t GameMusic_SelectTracks(const LevelRecord* level, const AudioOptions* options);
void GameMusic_Start(const LevelRecord* level, int32_t restart, const AudioOptions* options);
// The level's track of a kind (1, 2, 32 from its lists; 8 none here) for the current set; 0 otherwise.
int32_t GameMusic_GetTrack(const LevelRecord* level, uint32_t kind);
void GameMusic_Refresh(const LevelRecord* level, const AudioOptions* options);
void GameMusic_Update(const LevelRecord* level, const AudioOptions* options, int32_t refresh);
void GameMusic_SetStartDelay(float seconds);
void GameMusic_Reset();
void GameMusic_SetVolume(float volume);

// The play frame's music steps on the current world's level with the stored
// audio options: the options applied, then the music brought up to date; the
// titles level silent with level music off; the intro's start after a short
// delay (the titles level's own track on the stream); and the kinds a trailer
// request silences stopped.
void GameMusic_Update();
void GameMusic_TitlesVolume();
void GameMusic_StartIntro();
void GameMusic_StopTrailerKinds();
// 1 once the level intro's music is in (the titles track or a cutscene's).
int32_t GameMusic_IntroReady();
