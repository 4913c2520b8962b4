#pragma once

// Movie streams as clients hold them: a stream context with the material its
// pictures arrive in, its state, volume and picture scale. A stream whose
// context has no player reports waiting and never shows a picture.

#include <cstdint>

struct RYMTL;
struct RyFmvStreamContext;

struct RyMovieStream {
    RYMTL* picture = nullptr; // the material carrying the current picture (null: none yet)
    RyFmvStreamContext* context = nullptr;
    float volume = 1.0f;
    float scale[2] = {1.0f, 1.0f};
    uint8_t playing = 0;
};

// States RyMovieGetState reports.
constexpr int32_t RY_MOVIE_PLAYING = 0, RY_MOVIE_READY = 1, RY_MOVIE_FINISHED = 2, RY_MOVIE_WAITING = 4;

// Opens a stream decoding into the caller's buffer (*bufferWord up to
// bufferEnd) in the group; null when the file or a stream context is missing.
RyMovieStream* RyMovieOpen(const char* name, uint8_t** bufferWord, uint8_t* bufferEnd, int32_t group, int32_t mode);
// Makes an open stream play another file; 0 when it does.
int32_t RyMovieReopen(RyMovieStream* stream, const char* name, int32_t mode);
// Null streams are ignored by the calls below.
void RyMoviePlay(RyMovieStream* stream);
int32_t RyMovieGetState(RyMovieStream* stream);
void RyMovieSetVolume(RyMovieStream* stream, float volume);
void RyMovieSetScale(RyMovieStream* stream, float x, float y);
// Stops the stream, waits for it to stop and releases it.
void RyMovieClose(RyMovieStream* stream);
