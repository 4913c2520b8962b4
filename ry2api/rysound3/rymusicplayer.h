#pragma once

// The music track list read from a list file into the caller's arena, and the
// music player that plays its tracks on the two stereo streams, cross-fading
// between its two slots.

#include <cstdint>

struct RyParser;

constexpr uint32_t RY_MUSIC_LIST_STRING_BYTES = 16384;
constexpr uint32_t RY_MUSIC_LIST_TRACKS = 512;
constexpr uint32_t RY_MUSIC_LIST_STARTS = 512;
constexpr int RY_MUSIC_LIST_KINDS = 6; // 1, 2, 4, 8, 16, 32
constexpr int RY_MUSIC_FOLDER_BYTES = 256;

enum : uint32_t {
    RY_MUSIC_TRACK_NO_DUCK = 1u << 0,
    RY_MUSIC_TRACK_LOOPING = 1u << 1,
};

struct RyMusicListTrack {
    const char* path0;
    const char* path1;
    const char* ident;
    int32_t sample0;
    int32_t sample1;
    uint32_t kind;
    float* starts;
    int32_t startCount;
    int32_t startCursor;
    float nextStart;
    int32_t volume;
    float duckLevel;
    float duckSecond;
    float attenuation;
    uint32_t flags;
    float delay;
};

struct RyMusicBlock {
    const char* name;
    RyMusicListTrack* tracks;
    uint32_t trackCount;
    RyMusicListTrack* current[RY_MUSIC_LIST_KINDS];
};

struct RyMusicList {
    uint32_t stringBytes;
    RyMusicBlock* blocks;
    uint32_t blockCount;
    RyMusicListTrack* tracks;
    uint32_t trackCount;
    float* starts;
    uint32_t startCount;
    int32_t defaultVolume;
    RyMusicBlock* currentBlock;
    RyMusicListTrack* currentTrack;
    char baseFolder[RY_MUSIC_FOLDER_BYTES];
    uint8_t strict;
    char* poolStart;
    char* poolEnd;
    float globalAttenuation;
    const char* language;
    uint8_t overflowed; // a table was full: the list is refused
};

// Takes the list's four areas from the arena at the cursor, reads the file and
// sets each block's first track per kind and the tracks' sample indexes; 1,
// or 0 (cursor unchanged, nothing kept) when the file cannot be read or needs
// more room than the list has.
int32_t RyMusicLoadList(RyMusicList* list, const char* path, uint8_t** cursor, uint8_t* end, const char* language);
// The same over text in memory.
int32_t RyMusicLoadListText(RyMusicList* list, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                            const char* language);
// A track of the kind from the parser's next word and the rest of the line.
void RyMusicDefineTrack(RyMusicList* list, uint32_t kind, RyParser* parser);
void RyMusicCmdIdent(RyParser* parser, void* list);
void RyMusicCmdAction(RyParser* parser, void* list);
// The pooled copy of text (an equal string is shared); null when the pool is full.
const char* RyMusicPoolString(RyMusicList* list, const char* text);

// ---------------------------------------------------------------------------
// The player.

enum : int32_t {
    RY_MUSIC_SLOT_STOPPING = 0,
    RY_MUSIC_SLOT_IDLE = 1,
    RY_MUSIC_SLOT_SPARE = 2,
    RY_MUSIC_SLOT_CUED = 3,
    RY_MUSIC_SLOT_CUE_REQUESTED = 4,
    RY_MUSIC_SLOT_WAITING = 5,
    RY_MUSIC_SLOT_START_REQUESTED = 6,
    RY_MUSIC_SLOT_PLAYING = 7,
};

struct RyMusicSlot {
    int32_t stream;
    RyMusicListTrack* mainTrack;
    RyMusicListTrack* overlayTrack;
    int32_t mainVariant;
    int32_t overlayVariant;
    int32_t active; // 0 main, 1 overlay
    int32_t state;
    float fadeLevel;
    float lastVolume;
    float fadeSpeed;
    float timeInState;
    uint8_t stopAfterFade;
    uint8_t pausedByGame;
};

struct RyMusicPlayerState {
    RyMusicBlock* blocks;
    int32_t ownBlock;
    RyMusicListTrack* ownTracks;
    int32_t ownTrackCount;
    float factorA = 1.0f;
    uint8_t imposePaused;
    RyMusicSlot slots[2] = {{0, nullptr, nullptr, 0, 0, 0, RY_MUSIC_SLOT_IDLE, 0, 0, 0, 0, 0, 0},
                            {1, nullptr, nullptr, 0, 0, 0, RY_MUSIC_SLOT_IDLE, 0, 0, 0, 0, 0, 0}};
    float masterFactor = 1.0f;
    float currentVolume = 1.0f;
    float targetVolume = 1.0f;
    float fadeRate = 0.0f;
    float kindVolumes[RY_MUSIC_LIST_KINDS] = {1, 1, 1, 1, 1, 1};
    float factorB = 1.0f;
    int32_t variant;
    RyMusicBlock* currentBlock;
};

// The player over a loaded list: its block, its own tracks, slots idle.
void RyMusicPlayerInit(RyMusicPlayerState* player, RyMusicList* list);

int32_t RyMusicFindTrack(RyMusicPlayerState* player, uint32_t kind, const char* name);
int32_t RyMusicSetKindTrack(RyMusicPlayerState* player, uint32_t kind, int32_t packed);
void RyMusicFadeVolume(RyMusicPlayerState* player, float volume, float seconds);
int32_t RyMusicPlayKind(RyMusicPlayerState* player, uint32_t kind);
int32_t RyMusicPlay(RyMusicPlayerState* player, uint32_t kind, uint32_t flags);
int32_t RyStreamPlayTrack(RyMusicPlayerState* player, uint32_t kind, uint32_t flags);
int32_t RyMusicStopKinds(RyMusicPlayerState* player, uint32_t kinds, uint32_t flags);
int32_t RyMusicStop(RyMusicPlayerState* player, uint32_t flags);
int32_t RyMusicPauseKinds(RyMusicPlayerState* player, uint32_t kinds);
int32_t RyMusicResumeKinds(RyMusicPlayerState* player, uint32_t kinds);
void RyMusicImposePause(RyMusicPlayerState* player);
void RyMusicImposeResume(RyMusicPlayerState* player);
void RyMusicUpdate(RyMusicPlayerState* player, float seconds);
int32_t RyMusicIsSettled(RyMusicPlayerState* player, uint32_t kinds, int32_t packed);
// Both slots back to idle.
void RyMusicResetChannels(RyMusicPlayerState* player);
// 0, 1, 2 or 4 for the slot that plays the track (or, for -1, a track of the kinds).
int32_t RyMusicGetTrackState(RyMusicPlayerState* player, uint32_t kinds, int32_t packed);
// Each kind's volume, kept within 0 to 1.
void RyMusicSetKindVolume(RyMusicPlayerState* player, uint32_t kinds, float volume);
