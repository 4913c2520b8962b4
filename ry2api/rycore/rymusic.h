#pragma once

// The music player's tables and the loader of its configuration
// "audio\music.cfg". The keyword handlers and the stream set-up belong to the
// music player, which installs them with RyMusicSetHandlers.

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
constexpr uint32_t RY_MUSIC_TRACK_BYTES = 32768;
constexpr uint32_t RY_MUSIC_MAX_TRACKS = 512;
constexpr uint32_t RY_MUSIC_SPARE_BYTES = 2048;

struct RyMusicTrack {
    uint32_t kind;
    const char* file;
    uint32_t words[6]; // options the player's track commands read
};

struct RyMusicAlbum {
    const char* name;
    RyMusicTrack* firstTrack;
    uint32_t trackCount;
    RyMusicTrack* firstOfKind[RY_MUSIC_KINDS]; // kinds in bit order 1, 2, 4, 8, 16, 32
};

struct RyMusicChannel {
    int32_t track;
    float volume;
    float target;
    float fade;
    float time;
    int32_t state;
};

struct RyMusicPlayer {
    uint32_t sizeWord;
    uint32_t callerValue;
    uint8_t strict;
    uint32_t counters[4];
    RyMusicChannel channels[2];
    char* namePool;
    char* namePoolEnd; // the pool's current end
    RyMusicAlbum* albums;
    uint32_t albumCount;
    RyMusicTrack* tracks;
    uint32_t trackCount;
    uint8_t* spare;
    RyMusicAlbum* albumTable; // kept after loading
    float values[7];
    float volume;
    float globalAttenuation;
    const char* path;
    void* streams; // built by the player's stream set-up
};

using RyMusicStreamSetupFn = void (*)(RyMusicPlayer* player, uint8_t** cursor, uint8_t* end);
// The player's configuration commands (extended: handlers take the parser and
// the player) and its stream set-up. Null until the player installs them.
void RyMusicSetHandlers(const RyParCommandEx* commands, RyMusicStreamSetupFn streamSetup);

// The engine's registered music player.
extern RyMusicPlayer* RyMusicCurrent;

int32_t RyMusicInit(RyMusicPlayer* player, const char* path, uint32_t callerValue, uint8_t** cursor, uint8_t* end);
void RyMusicLoadConfig(RyMusicPlayer* player, const char* path, uint8_t** cursor, uint8_t* end);

// Services for the handlers; each gives null when its table is full.
// A copy of the text in the name pool.
const char* RyMusicAddName(RyMusicPlayer* player, const char* text);
// The album record (there is room for one).
RyMusicAlbum* RyMusicNewAlbum(RyMusicPlayer* player, const char* name);
// A track of the kind appended to the current album.
RyMusicTrack* RyMusicAddTrack(RyMusicPlayer* player, uint32_t kind);
