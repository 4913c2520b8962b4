#include "game/sound/GameMusic.h"

#include "game/cutscenes/CutscenePlay.h"


#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/sound/AudioOptions.h"
#include "game/progress/SaveData.h"
#include "game/progress/StoryYears.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/SoundInterface.h"

#include "ry2api/rycore/rymusic.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>
#include <cstring>

int32_t GameMusic_FindTrack(uint32_t kind, const char* name)
{
    // The framework's sound system makes its music player the current one.
    return RyMusicCurrent && name ? RyMusicFindTrack(RyMusicCurrent, kind, name) : -1;
}

void GameMusic_FindKinds(const char* name, MusicSlot* slots)
{
    constexpr uint32_t kKinds[3] = {1, 2, 32};
    for (int i = 0; i < 3; ++i) {
        const int32_t track = GameMusic_FindTrack(kKinds[i], name);
        slots[i].current = track;
        slots[i].copy = track;
    }
}

GameMusicState gGameMusic;

namespace {

constexpr uint32_t kKinds[3] = {1, 2, 32};
constexpr uint32_t kLevelHasMusic = 0x2;
constexpr uint32_t kLevelNoMusicBits = 0xE0;
constexpr uint32_t kLevelAlwaysMusic = 0x400;

RyMusicPlayer* Player() { return gSoundSystem ? &gSoundSystem->music : nullptr; }
bool MusicOff() { return rySoundOff || !gSoundSystem || !Player(); }

bool HasMusic(const LevelRecord* level)
{
    const uint32_t f = level->flags;
    return ((f & kLevelHasMusic) && !(f & kLevelNoMusicBits)) || (f & kLevelAlwaysMusic) || level == gTitlesLevel;
}

bool AnyTrack(const int32_t lists[3][2])
{
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 2; ++s)
            if (lists[k][s] != -1)
                return true;
    return false;
}

int32_t Set() { return gGameMusic.musicSet ? 1 : 0; }

// The game gives no second music set: set 0 plays.
int32_t MusicSet() { return 0; }

bool Engaged(const CharacterInstance* c)
{
    // Read as: in a fight, or with an AI target nearer than 3.0.
    return c && (c->fightOpponent || (c->ai.target && c->ai.targetDistance < 3.0f));
}

int32_t WantedState()
{
    // No level flag bit marks a calm start and nothing overrides the wanted state: the fight state decides.
    if (gGameMusic.forcedAction)
        return 1;
    return Engaged(PlayerSlots[0]) || Engaged(PlayerSlots[1]) ? 1 : 0;
}

} // namespace

void GameMusic_GetTrackLists(const LevelRecord* level, int32_t lists[3][2])
{
    // The builder gives no music lists: builder levels play their own lists or the defaults.
    if (level && HasMusic(level) && AnyTrack(level->music)) {
        std::memcpy(lists, level->music, sizeof(level->music));
        return;
    }
    for (int k = 0; k < 3; ++k) {
        lists[k][0] = gGameConfig.defaultMusic[k].current;
        lists[k][1] = gGameConfig.defaultMusic[k].copy;
    }
}

uint32_t GameMusic_SelectTracks(const LevelRecord* level, const AudioOptions* options)
{
    int32_t lists[3][2];
    GameMusic_GetTrackLists(level, lists);
    const int32_t s = Set();
    if (level && Area_IsChristmas(level->areaIndex == 255 ? -1 : level->areaIndex)) {
        RyMusicPlayer* player = Player();
        const int32_t xmas = player ? RyMusicFindTrack(player, 1, "Xmas") : -1;
        lists[0][s] = xmas;
        lists[1][s] = xmas;
    }
    if (RyMusicPlayer* player = Player())
        for (int k = 0; k < 3; ++k)
            RyMusicSetKindTrack(player, kKinds[k], lists[k][s]);
    if (!options || !options->levelMusic)
        return 32;
    const bool calm = lists[0][s] != -1, action = lists[1][s] != -1;
    if (gGameMusic.actionApplied)
        return action ? 2 : calm ? 1 : 32;
    return calm ? 1 : action ? 2 : 32;
}

void GameMusic_Start(const LevelRecord* level, int32_t restart, const AudioOptions* options)
{
    if (MusicOff())
        return;
    const int32_t set = MusicSet();
    if (!restart) {
        gGameMusic.actionApplied = gGameMusic.actionWanted;
        gGameMusic.holdTimer = 0.0f;
    } else if (set == gGameMusic.musicSet) {
        return;
    }
    gGameMusic.musicSet = set;
    GameMusic_SelectTracks(level, options);
    int32_t lists[3][2];
    GameMusic_GetTrackLists(level, lists);
    RyMusicPlayer* player = Player();
    if (options && options->levelMusic) {
        if (lists[0][set] != -1)
            RyMusicPlayKind(player, 1);
        if (lists[1][set] != -1)
            RyMusicPlayKind(player, 2);
    } else if (lists[2][set] != -1) {
        RyMusicPlayKind(player, 32);
    }
}

int32_t GameMusic_GetTrack(const LevelRecord* level, uint32_t kind)
{
    if (!level)
        return 0;
    for (int k = 0; k < 3; ++k)
        if (kKinds[k] == kind)
            return level->music[k][Set()];
    return 0;
}

void GameMusic_Refresh(const LevelRecord* level, const AudioOptions* options)
{
    if (MusicOff())
        return;
    const uint32_t kind = GameMusic_SelectTracks(level, options);
    RyMusicPlayer* player = Player();
    const int32_t state = RyMusicGetTrackState(player, kind, -1);
    if (state == 0) {
        RyMusicPlayKind(player, kind);
    } else if (state != 1 && state != 4) {
        // While a cutscene runs the track restarts without the stream flag.
        const bool cutscene = gCutscenePlaying || Cutscene_IsActive();
        RyStreamPlayTrack(player, kind, cutscene ? 0 : 1);
    }
}

void GameMusic_Update(const LevelRecord* level, const AudioOptions* options, int32_t refresh)
{
    GameMusicState& m = gGameMusic;
    m.actionWanted = WantedState();
    m.musicSet = MusicSet();
    const bool clockPaused = gGameFramework && gGameFramework->frame.paused;
    if (!clockPaused && m.holdTimer > 0.0f)
        m.holdTimer -= Game_FrameTime;
    if (m.actionWanted != m.actionApplied && !(m.holdTimer > 0.0f)) {
        m.actionApplied = m.actionWanted;
        m.holdTimer = m.actionApplied ? 6.0f : 1.0f;
    }
    if (refresh && m.startClock > m.startDelay) {
        // No cutscene setting allows level music: while a cutscene plays its own cues play.
        if (!gCutscenePlaying)
            GameMusic_Refresh(level, options);
    } else {
        m.startClock += Game_FrameTime;
    }
}

void GameMusic_SetStartDelay(float seconds)
{
    gGameMusic.startDelay = seconds;
    gGameMusic.startClock = 0.0f;
}

void GameMusic_Reset()
{
    gGameMusic.holdTimer = 0.0f;
    gGameMusic.actionWanted = 0;
    gGameMusic.cutsceneMusic = -1;
    gGameMusic.cutsceneMusicEnabled = 1;
}

void GameMusic_SetVolume(float volume)
{
    if (RyMusicPlayer* player = Player())
        RyMusicSetKindVolume(player, 1 | 2 | 32, std::clamp(volume, 0.0f, 1.0f));
}

namespace {

const AudioOptions* StoredAudioOptions()
{
    return gSaveData.options ? reinterpret_cast<const AudioOptions*>(gSaveData.options + kAudioOptionsOffset)
                             : nullptr;
}

bool TitlesIsCurrent() { return gCurrentWorld && gCurrentWorld->level && gCurrentWorld->level == gTitlesLevel; }

// Kinds of the level's music the trailer request silences.
constexpr uint32_t kTrailerStopKinds = 16u | 8u;
// The titles level's intro track.
constexpr uint32_t kTitlesIntroTrack = 8;
constexpr uint32_t kTitlesStreamKind = 11;
constexpr uint32_t kCutsceneMusicKind = 16;

} // namespace

// The music step applies the audio options first, every frame.
void GameMusic_Update()
{
    Audio_UpdateOptions(gCurrentWorld, gSaveData.options);
    GameMusic_Update(gCurrentWorld ? gCurrentWorld->level : nullptr, StoredAudioOptions(), 1);
}
// The titles level stays silent with level music off.
void GameMusic_TitlesVolume()
{
    const AudioOptions* options = StoredAudioOptions();
    if (TitlesIsCurrent() && options && !options->levelMusic)
        GameMusic_SetVolume(0.0f);
}

// The intro's end: the music starts after a short delay; the titles level
// plays its own track on the stream.
void GameMusic_StartIntro()
{
    GameMusic_SetStartDelay(0.25f);
    RyMusicPlayer* music = Player();
    if (!music)
        return;
    if (TitlesIsCurrent()) {
        RyStreamPlayTrack(music, kTitlesStreamKind, kTitlesIntroTrack);
        RyMusicSetKindVolume(music, kTitlesStreamKind, 1.0f);
    }
    RyMusicFadeVolume(music, 1.0f, 0.0f);
}

void GameMusic_StopTrailerKinds()
{
    if (RyMusicPlayer* music = Player())
        RyMusicStopKinds(music, kTrailerStopKinds, 0);
}

// The intro may end once its music is in: the titles level's track, or a
// current cutscene's own track.
int32_t GameMusic_IntroReady()
{
    RyMusicPlayer* music = Player();
    if (!music)
        return 0;
    if (TitlesIsCurrent() && RyMusicGetTrackState(music, kTitlesIntroTrack, -1) != 0)
        return 1;
    return gCutsceneActive && RyMusicGetTrackState(music, kCutsceneMusicKind, -1) != 0 ? 1 : 0;
}
