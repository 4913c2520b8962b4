#pragma once

// The game's numbered music tracks on the engine's two music streams: a
// request starts a track on the free channel (at most one start per 64
// frames; a later request waits), and the per-frame update drives the
// cross-fades, the waits for a stream and the held states. Main thread only.

#include <cstdint>

// A track of the game's table: its sound-table entry is its number.
struct MusicTrackEntry {
    int32_t volume;
};

// The stream operations the player uses; the defaults are the engine's. Stays a table: the streams
// play on the sound device, whose busy state follows its playback, which no test can hold still.
struct MusicStreamOps {
    void (*stop)(int32_t channel);
    void (*command4)(int32_t channel);
    void (*command5)(int32_t channel);
    void (*start)(int32_t track, int32_t channel, int32_t offset);
    void (*setVolume)(int32_t channel, int32_t volume);
    int32_t (*state)(int32_t channel); // 2: busy
    void (*update)();
    uint32_t (*testWord)(); // all ones: resumes are not sent
};
extern MusicStreamOps gMusicStreamOps;
MusicStreamOps Music_DefaultStreamOps();

constexpr uint16_t kMusicNoTrack = 65535;

struct MusicPlayerState {
    const MusicTrackEntry* tracks;
    int32_t trackCount;
    uint16_t state; // 0 idle, 4 playing, 5-7 and 9 fading, 8 and 10 waiting, 11-13 held
    uint16_t requested, main, fadingOut;
    uint16_t channel, startingChannel;
    uint16_t frames, waitFrames;
    uint8_t pendingStart, pendingResume;
    uint8_t channelFlags[2];
    int32_t startOffset;
    float fade;
    uint16_t disabled;
    const uint32_t* holdFlags; // bit 1 holds the music in the held states
};
extern MusicPlayerState gMusicPlayer;
extern float gMusicMasterVolume;

// The game core's track table; null or 0 tracks: every request is ignored.
void Music_SetTrackTable(const MusicTrackEntry* tracks, int32_t count);
// Back to idle with no track (the table is kept).
void Music_Reset();
void Music_PlayTrack(int32_t track);
void Music_Update(float frameTime);
