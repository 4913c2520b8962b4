// Owner: M1
#include "platform/media/movies/CMoviePlayer.h"

#include "platform/foundation/system/Pending.h"

CMoviePlayer::CMoviePlayer() = default;

CMoviePlayer::~CMoviePlayer() = default;

OSStatus CMoviePlayer::LoadFromMemory(const void*, size_t, const char*)
{
    PENDING("CMoviePlayer::LoadFromMemory");
    return -2048; // no movie could be made
}

OSStatus CMoviePlayer::Play(bool)
{
    PENDING("CMoviePlayer::Play");
    return -2010;
}
