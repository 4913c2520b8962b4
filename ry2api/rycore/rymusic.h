#pragma once

// The engine's music player record: the track list read from the music
// configuration into the caller's memory, and the state of the player that
// plays its tracks on two channels (one stereo stream each). The loader of
// the configuration is here; its keyword handlers, the stream set-up and the
// playing belong to the music player (ry2api/rysound3), which installs them
// with RyMusicSetHandlers.

#include "ry2api/rycore/ryparse.h"

#include <cstdint>

// Track kinds, one bit each.
enum : uint32_t {
    RY_MUSIC_QUIET = 1,
    RY_MUSIC_ACTION = 2,
    RY_MUSIC_SIGNATURE = 4,
    RY_MUSIC_OVERLAY = 8,
    RY_MUSIC_CUTSCENE = 16,
    RY_MUSIC_NOMUSIC = 32,
};
constexpr int RY_MUSIC_KINDS = 6;
constexpr uint32_t RY_MUSIC_NAME_POOL_BYTES = 16384;
constexpr uint32_t RY_MUSIC_MAX_TRACKS = 512;
constexpr uint32_t RY_MUSIC_MAX_STARTS = 512; // the 2048-byte area of start points
constexpr int RY_MUSIC_FOLDER_BYTES = 256;

enum : uint32_t {
    RY_MUSIC_TRACK_NO_DUCK = 1u << 0,
    RY_MUSIC_TRACK_LOOPING = 1u << 1,
};

struct RyMusicTrack {
    const char* path0; // pooled
    const char* path1; // pooled, null unless the track names a no-music variant
    const char* ident; // pooled
    int32_t sample0;   // sound registry records, -1 none
    int32_t sample1;
    uint32_t kind;
    float* starts;     // start points, seconds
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

struct RyMusicAlbum {
    const char* name;
    RyMusicTrack* tracks; // consecutive records
    uint32_t trackCount;
    RyMusicTrack* current[RY_MUSIC_KINDS]; // per kind 1, 2, 4, 8, 16, 32; the first of each after loading
};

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

// One of the player's two channels.
struct RyMusicChannel {
    int32_t stream; // 0 plays on stream 0, else stream 1
    RyMusicTrack* mainTrack;
    RyMusicTrack* overlayTrack;
    int32_t mainVariant;
    int32_t overlayVariant;
    int32_t active; // 0 main, 1 overlay
    int32_t state;
    float fadeLevel;
    float lastVolume;
    float fadeSpeed; // level per second; -1 fades out
    float timeInState;
    uint8_t stopAfterFade;
    uint8_t pausedByGame;
};

// An entry of the table of track streams the stream set-up builds, one per track.
struct RyMusicStreamEntry {
    RyMusicTrack* track;
    int32_t sample0;
    int32_t sample1;
    uint32_t pair[2]; // set by RySoundStreamSetPair
};

struct RyMusicPlayer {
    uint32_t sizeWord;
    uint32_t callerValue;
    uint32_t counters[4];

    // The list.
    uint32_t stringBytes;
    RyMusicAlbum* albums; // room for one
    uint32_t albumCount;
    RyMusicTrack* tracks; // room for RY_MUSIC_MAX_TRACKS
    uint32_t trackCount;
    float* starts;        // room for RY_MUSIC_MAX_STARTS
    uint32_t startCount;
    int32_t defaultVolume;
    RyMusicAlbum* currentAlbum; // the album being read, then the one that plays
    RyMusicTrack* currentTrack; // the track being read
    char baseFolder[RY_MUSIC_FOLDER_BYTES];
    uint8_t strict;
    char* namePool;
    char* namePoolEnd; // the pool's current end
    float globalAttenuation;
    const char* language; // replaces "$lang" in track paths; kept by loading
    uint8_t overflowed;   // a table was full: the list is refused

    // The player.
    RyMusicAlbum* albumTable; // an album's number is its index here
    int32_t ownAlbum;
    RyMusicTrack* ownTracks;
    int32_t ownTrackCount;
    float factorA;
    uint8_t imposePaused; // bit 0 channel 0, bit 1 channel 1
    RyMusicChannel channels[2];
    float masterFactor;
    float currentVolume;
    float targetVolume;
    float fadeRate;
    float levels[3]; // further mix levels the loader sets; nothing here reads them
    float kindVolumes[RY_MUSIC_KINDS];
    float factorB;
    int32_t variant; // which of a track's two samples plays

    RyMusicStreamEntry* streams; // built by the stream set-up
    uint32_t streamCount;
};

using RyMusicStreamSetupFn = void (*)(RyMusicPlayer* player, uint8_t** cursor, uint8_t* end);
// The player's configuration commands (extended: handlers take the parser and
// the player) and its stream set-up. Null until the player installs them.
void RyMusicSetHandlers(const RyParCommandEx* commands, RyMusicStreamSetupFn streamSetup);

// The engine's registered music player.
extern RyMusicPlayer* RyMusicCurrent;

// Registers the player, sets its defaults and loads the configuration; 1.
int32_t RyMusicInit(RyMusicPlayer* player, const char* path, uint32_t callerValue, uint8_t** cursor, uint8_t* end);
// The same over configuration text in memory.
int32_t RyMusicInitText(RyMusicPlayer* player, const char* text, uint32_t size, uint32_t callerValue, uint8_t** cursor,
                        uint8_t* end);
// Carves the list's areas from the cursor and reads the file into them. With
// an album and a track read (and no table overflowed), links each album's
// first track of each kind, runs the stream set-up and leaves the cursor past
// what the player keeps; otherwise the cursor stays and the tables are empty.
void RyMusicLoadConfig(RyMusicPlayer* player, const char* path, uint8_t** cursor, uint8_t* end);
// The same over text in memory.
void RyMusicLoadConfigText(RyMusicPlayer* player, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end);

// Services for the handlers.
// The pooled copy of the text: an equal string (letter case folded) is
// shared; null, marking the list overflowed, when the pool is full.
const char* RyMusicAddName(RyMusicPlayer* player, const char* text);
// The album record (there is room for one; a second marks the list overflowed).
RyMusicAlbum* RyMusicNewAlbum(RyMusicPlayer* player, const char* name);
// A cleared track of the kind appended to the current album; null when there
// is no album or the table is full (then marked overflowed).
RyMusicTrack* RyMusicAddTrack(RyMusicPlayer* player, uint32_t kind);
// Appends a start point to the current track; 0 when the area is full.
int32_t RyMusicAddStart(RyMusicPlayer* player, float seconds);

// The player's stream table and its entry count; zeros for a null player.
void RyMusicGetStreams(RyMusicPlayer* player, RyMusicStreamEntry** table, uint32_t* count);
