/*
 * Plays movies on GUI quads or models through two shared players. The init event hands an object's
 * file to its player and opens the stream, the play event starts it, and GUIFmvPlayer_Update moves
 * the state from waiting through ready and playing to finished. Draw passes scale and volume to
 * the player and counts draws, which the next update reads and clears. Objects with the same
 * player index share one stream, state and volume, so the last one to set them wins.
 */
#include "gameapi/gui/GUIFmv.h"

#include "gameapi/memory/MemoryManager.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ryfmv/rymovie.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <algorithm>
#include <mutex>

namespace {

// Objects keep plain pointers into this array and do not own the players.
GUIFmvPlayer gPlayers[2];

} // namespace

GUIFmvPlayer* GUIFmvPlayer_Get(int32_t index)
{
    // Null for an index outside 0 and 1, which the functions taking a player accept.
    return index >= 0 && index < 2 ? &gPlayers[index] : nullptr;
}

void GUIFmvPlayer_Open(GUIFmvPlayer* p)
{
    if (!p || !p->fileName.Text()[0])
        return;
    // A player that already has a stream keeps it and its buffer, and is just pointed at the
    // current file.
    if (p->stream) {
        RyMovieReopen(p->stream, p->fileName.Text(), p->openFlag);
        return;
    }
    if (!p->buffer) {
        // With a load context the buffer comes from its pool, under the memory lock and with at
        // least 8 bytes; otherwise from the general heap, and only for a positive size.
        // bufferFromPool records which, because Release must free it the same way.
        if (gGUILoadContext) {
            std::lock_guard<std::recursive_mutex> hold(GUI_MemoryLock());
            p->buffer = static_cast<uint8_t*>(
                MemoryManager_Alloc(gGUILoadContext, uint32_t(std::max(p->bufferSize, 8)), 4));
            p->bufferFromPool = p->buffer != nullptr;
        } else if (p->bufferSize > 0) {
            p->buffer = static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(p->bufferSize), 4, "GUI movie"));
            p->bufferFromPool = false;
        }
    }
    if (p->buffer)
        p->stream = RyMovieOpen(p->fileName.Text(), &p->buffer, p->buffer + p->bufferSize, 1, p->openFlag);
}

void GUIFmvPlayer_Update(GUIFmvPlayer* p)
{
    if (!p)
        return;
    // Taken before the state is refreshed below, so the later test still knows how this update
    // began.
    const bool waiting = p->state == RY_MOVIE_WAITING;
    // A waiting movie is polled even before it is played; any other needs to be running and either
    // drawn since the last update or started.
    if (!waiting && !(p->running && (p->drawCount > 0 || p->started)))
        return;
    p->drawCount = 0;
    RyMovieSetScale(p->stream, p->scale[0], p->scale[1]);
    // READY is not polled again, so it holds until the movie runs. A movie opened but not played
    // stops at READY; after the play event the next update turns it into PLAYING.
    if (p->state != RY_MOVIE_READY)
        p->state = RyMovieGetState(p->stream);
    if (waiting && !p->running)
        return;
    if (p->state == RY_MOVIE_READY)
        p->state = RY_MOVIE_PLAYING;
    if (p->state == RY_MOVIE_PLAYING) {
        RyMovieSetVolume(p->stream, p->volume);
    } else if (p->state == RY_MOVIE_FINISHED) {
        RyMovieSetVolume(p->stream, 0.0f);
        // A looping movie starts again on its file.
        if (p->loop && p->stream && RyMovieReopen(p->stream, p->fileName.Text(), p->openFlag) == 0) {
            RyMoviePlay(p->stream);
            p->state = RY_MOVIE_WAITING;
        }
    }
}

void GUIFmvPlayer_Release(GUIFmvPlayer* p)
{
    if (!p)
        return;
    // The stream is closed before the buffer it was opened on is freed.
    if (p->stream)
        RyMovieClose(p->stream);
    p->stream = nullptr;
    if (p->buffer) {
        // The size repeats the rounding of the allocation: a bufferSize of 0 was allocated as 8
        // bytes and is freed as 8.
        if (p->bufferFromPool)
            GUIMemPool_Free(gGUILoadContext, p->buffer, uint32_t(std::max(p->bufferSize, 8)), 0);
        else
            RyMemFree(0, p->buffer);
    }
    p->buffer = nullptr;
    p->bufferFromPool = false;
}

int32_t GUIFmv::HandleEvent(uint32_t code, void*)
{
    if (code == kGUIEventInit) {
        player = GUIFmvPlayer_Get(fmvPlayer);
        if (!player)
            return 1;
        GUIFixedString_Assign(&player->fileName, filename.Text());
        player->loop = loop;
        player->started = 1;
        player->scale[0] = player->scale[1] = 1.0f;
        // Makes the next update poll the stream, even though the movie is not yet running.
        player->state = RY_MOVIE_WAITING;
        GUIFmvPlayer_Open(player);
    } else if (code == kGUIEventPlay) {
        if (!player || !player->stream)
            return 1;
        player->running = 1;
        player->started = 1;
        // A movie already playing or finished goes back to waiting; one at READY is left for the
        // update to start.
        if (player->state > RY_MOVIE_READY)
            player->state = RY_MOVIE_WAITING;
        RyMoviePlay(player->stream);
    }
    return 1;
}

void GUIFmv::Draw(const float* world, uint32_t& colour)
{
    // The top byte is alpha, so a colour such as 0x00FFFFFF draws nothing and does not count as a
    // draw.
    if ((colour >> 24) == 0 || !player || !player->stream || !player->stream->picture)
        return;
    player->scale[0] = fmvScale[0];
    player->scale[1] = fmvScale[1];
    ++player->drawCount;
    if (player->state == RY_MOVIE_WAITING)
        return;
    // The player's volume follows the object's while it is drawn.
    player->volume = volume;
    RYMTL* picture = player->stream->picture;
    if (placeable) {
        // The picture is set as a render parameter just for the model's draw and taken off again,
        // so later draws do not pick it up.
        RySetRenderParams3(picture);
        GUIAnimatedModel::Draw(world, colour, nullptr);
        RySetRenderParams3(nullptr);
        return;
    }
    // The order is left, bottom, right, top: corners (0, 0) and (1, 1) give 0, 1, 1, 0.
    const float uv[4] = {topLeftUV[0], bottomRightUV[1], bottomRightUV[0], topLeftUV[1]};
    uint32_t corners[4] = {colour, colour, colour, colour};
    if (individualCornerColours)
        std::copy(cornerColours, cornerColours + 4, corners);
    GUIQuad_Draw(world, uv, corners, HorizontalAlign(), VerticalAlign(), picture);
}

GUIFmv::GUIFmv() : GUIDrawQuad("Fmv")
{
    owner = this;
    for (float& channel : colour)
        channel = 127.0f;
}

GUIFmv::GUIFmv(const GUIFmv& other) : GUIDrawQuad(CopyShell{}, "Fmv")
{
    // Set to the copy itself, not to the source's owner.
    owner = this;
    CopyFrom(other);
}

void GUIFmv::CopyFrom(const ISerialise& source)
{
    GUIDrawQuad::CopyFrom(source);
    const auto& other = static_cast<const GUIFmv&>(source);
    // The object has two bases with values to copy, and the quad's CopyFrom above covers one of
    // them.
    GUIAnimatedModel::CopyFrom(other);
    volume = other.volume;
    fmvScale[0] = other.fmvScale[0];
    fmvScale[1] = other.fmvScale[1];
    loop = other.loop;
    GUIFixedString_Assign(&filename, other.filename.Text());
    fmvPlayer = other.fmvPlayer;
    // The pointer is shared, so a copy drives the same player as its source.
    player = other.player;
}

void GUIFmv::RegisterProperties(ISerialiser* s)
{
    GUIDrawQuad::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("3D Model", 1);
    GUIAnimatedModel::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("FMV", 1);
    s->FileName("Filename", &filename);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("FMV", 1);
    s->Bool("Loop", &loop);
    s->Float("Volume", &volume);
    s->Float("FMVScaleX", &fmvScale[0]);
    s->Float("FMVScaleY", &fmvScale[1]);
    // The editor shows the players as "1" and "2", which stand at indices 0 and 1; other
    // serialisers use the index itself.
    if (s->mode == 1) {
        static const char* const kPlayers[] = {"1", "2", nullptr};
        s->Enum("FmvPlayer", &fmvPlayer, kPlayers);
    } else {
        s->Int("FmvPlayer", &fmvPlayer);
    }
    // Two players exist.
    if (fmvPlayer < 0 || fmvPlayer > 1)
        fmvPlayer = 0;
    // Fetched after the range check, so the pointer is not null here.
    player = GUIFmvPlayer_Get(fmvPlayer);
}

float* GUIFmv::PropertyTarget(int32_t property)
{
    if (property == 39)
        return &volume;
    // 40 gives element 0, the X scale, and 41 gives element 1, the Y scale.
    if (property == 40 || property == 41)
        return &fmvScale[property - 40];
    return GUIDrawQuad::PropertyTarget(property);
}
