// Owner: M1
#pragma once

#include "host/cf/MacTypes.h"

#include <cstddef>

// A movie player; here only what plays a sound held in memory.
class CMoviePlayer {
public:
    CMoviePlayer();
    virtual ~CMoviePlayer();
    CMoviePlayer(const CMoviePlayer&) = delete;
    CMoviePlayer& operator=(const CMoviePlayer&) = delete;

    // 0 when the data became the player's movie.
    OSStatus LoadFromMemory(const void* data, size_t size, const char* mimeType);
    // 0, or -2010 when there is no movie.
    OSStatus Play(bool fromStart);
};
