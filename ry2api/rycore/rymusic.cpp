#include "ry2api/rycore/rymusic.h"

#include <cstring>

RyMusicPlayer* RyMusicCurrent;

namespace {

const RyParCommandEx* g_commands;
RyMusicStreamSetupFn g_streamSetup;

// Takes size bytes at the cursor, 4-byte aligned; null when they do not fit.
uint8_t* Carve(uint8_t*& at, uint8_t* end, uint32_t size)
{
    uintptr_t start = ((uintptr_t)at + 3) & ~(uintptr_t)3;
    if (start > (uintptr_t)end || (uintptr_t)end - start < size)
        return nullptr;
    at = (uint8_t*)start + size;
    return (uint8_t*)start;
}

void ClearTables(RyMusicPlayer* player)
{
    player->albums = nullptr;
    player->albumCount = 0;
    player->tracks = nullptr;
    player->trackCount = 0;
}

void DefaultChannel(RyMusicChannel& c)
{
    c = {1, 1.0f, -1.0f, 0.0f, 0.0f, 0};
}

} // namespace

void RyMusicSetHandlers(const RyParCommandEx* commands, RyMusicStreamSetupFn streamSetup)
{
    g_commands = commands;
    g_streamSetup = streamSetup;
}

const char* RyMusicAddName(RyMusicPlayer* player, const char* text)
{
    if (!player->namePool || !text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    size_t used = (size_t)(player->namePoolEnd - player->namePool);
    if (n > RY_MUSIC_NAME_POOL_BYTES - used)
        return nullptr;
    char* copy = player->namePoolEnd;
    std::memcpy(copy, text, n);
    player->namePoolEnd += n;
    return copy;
}

RyMusicAlbum* RyMusicNewAlbum(RyMusicPlayer* player, const char* name)
{
    if (!player->albums || player->albumCount >= 1)
        return nullptr;
    RyMusicAlbum* album = &player->albums[player->albumCount++];
    std::memset(album, 0, sizeof *album);
    album->name = RyMusicAddName(player, name);
    album->firstTrack = player->tracks + player->trackCount;
    return album;
}

RyMusicTrack* RyMusicAddTrack(RyMusicPlayer* player, uint32_t kind)
{
    if (!player->tracks || !player->albumCount || player->trackCount >= RY_MUSIC_MAX_TRACKS)
        return nullptr;
    RyMusicTrack* track = &player->tracks[player->trackCount++];
    std::memset(track, 0, sizeof *track);
    track->kind = kind;
    ++player->albums[player->albumCount - 1].trackCount;
    return track;
}

void RyMusicLoadConfig(RyMusicPlayer* player, const char* path, uint8_t** cursor, uint8_t* end)
{
    static_assert(sizeof(RyMusicTrack) * RY_MUSIC_MAX_TRACKS <= RY_MUSIC_TRACK_BYTES);
    uint8_t* const start = *cursor;
    uint8_t* at = start;
    uint8_t* pool = Carve(at, end, RY_MUSIC_NAME_POOL_BYTES);
    uint8_t* album = Carve(at, end, sizeof(RyMusicAlbum));
    uint8_t* tracks = Carve(at, end, RY_MUSIC_TRACK_BYTES);
    uint8_t* spare = Carve(at, end, RY_MUSIC_SPARE_BYTES);
    ClearTables(player);
    if (!pool || !album || !tracks || !spare) {
        player->namePool = player->namePoolEnd = nullptr;
        return; // the caller's memory cannot hold the tables
    }
    std::memset(start, 0, (size_t)(at - start));
    player->namePool = player->namePoolEnd = (char*)pool;
    player->albums = (RyMusicAlbum*)album;
    player->tracks = (RyMusicTrack*)tracks;
    player->spare = spare;

    RyParSetUnknownHandler(nullptr);
    if (RyParser* p = RyParOpenFile(path)) {
        if (g_commands && p->level < RY_PAR_MAX_LEVEL)
            RyParPushCommandsEx(p, g_commands);
        while (RyParNextLine(p)) {
            RyParNextWord(p);
            RyParDoCommandEx(p, player);
        }
        RyParCloseFile(p);
    }
    RyParSetUnknownHandler(nullptr);

    if (player->albumCount && player->trackCount) {
        *cursor = at;
        for (uint32_t a = 0; a < player->albumCount; ++a) {
            RyMusicAlbum& al = player->albums[a];
            for (int k = 0; k < RY_MUSIC_KINDS; ++k) {
                al.firstOfKind[k] = nullptr;
                for (uint32_t t = 0; t < al.trackCount; ++t) {
                    if (al.firstTrack[t].kind == (1u << k)) {
                        al.firstOfKind[k] = &al.firstTrack[t];
                        break;
                    }
                }
            }
        }
        if (g_streamSetup)
            g_streamSetup(player, cursor, end);
    } else {
        *cursor = start;
        ClearTables(player);
    }
}

int32_t RyMusicInit(RyMusicPlayer* player, const char* path, uint32_t callerValue, uint8_t** cursor, uint8_t* end)
{
    RyMusicCurrent = player;
    player->sizeWord = 4096;
    player->callerValue = callerValue;
    player->strict = 0;
    std::memset(player->counters, 0, sizeof player->counters);
    DefaultChannel(player->channels[0]);
    DefaultChannel(player->channels[1]);
    RyMusicLoadConfig(player, path, cursor, end);
    player->albumTable = player->albums;
    static const float values[7] = {1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.5f};
    std::memcpy(player->values, values, sizeof values);
    player->volume = 1.0f;
    return 1;
}
