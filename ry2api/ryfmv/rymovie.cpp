/*
 * Wraps a movie stream context in a heap-allocated handle that also keeps the client's play mark,
 * volume and scale. RyMovieOpen creates the handle once a context has started, and RyMovieClose
 * ends both. State is read from the context's player, so a handle without one stays waiting.
 */
#include "ry2api/ryfmv/rymovie.h"

#include "ry2api/ryfmv/ryfmvfile.h"

RyMovieStream* RyMovieOpen(const char* name, uint8_t** bufferWord, uint8_t* bufferEnd, int32_t group, int32_t mode)
{
    if (!name || !name[0] || !bufferWord || !*bufferWord)
        return nullptr;
    RyFmvStreamContext* context = RyFmvStreamStart(name, *bufferWord, bufferEnd, group, mode);
    if (!context)
        return nullptr;
    auto* stream = new RyMovieStream;
    stream->context = context;
    return stream;
}

int32_t RyMovieReopen(RyMovieStream* stream, const char* name, int32_t mode)
{
    if (!stream || !name)
        return -1;
    return RyFmvStreamOpen(stream->context, name, mode);
}

// Only sets the mark that RyMovieGetState reads; the player is not called.
void RyMoviePlay(RyMovieStream* stream)
{
    if (stream)
        stream->playing = 1;
}

int32_t RyMovieGetState(RyMovieStream* stream)
{
    RyFmvPlayer* player = stream && stream->context ? stream->context->player : nullptr;
    if (!player || !stream->playing)
        return RY_MOVIE_WAITING;
    // The player's own stopped state is the stream's end.
    return player->GetState() == 4 ? RY_MOVIE_FINISHED : RY_MOVIE_PLAYING;
}

void RyMovieSetVolume(RyMovieStream* stream, float volume)
{
    if (stream)
        stream->volume = volume;
}

void RyMovieSetScale(RyMovieStream* stream, float x, float y)
{
    if (!stream)
        return;
    // The handle keeps the scale even when there is no target to pass it to.
    stream->scale[0] = x;
    stream->scale[1] = y;
    if (stream->context && stream->context->target) {
        stream->context->target->textureScale[0] = x;
        stream->context->target->textureScale[1] = y;
    }
}

void RyMovieClose(RyMovieStream* stream)
{
    if (!stream)
        return;
    // The context is read from the handle, so it must be closed before the delete.
    RyFmvStreamClose(stream->context);
    delete stream;
}
