/*
 * Reads a music list into tables carved from the caller's memory and gives the player record its
 * starting values. Initialising sets defaults, runs the shared loader and then copies the loaded
 * table pointers, and that order matters. While the text is parsed, the installed command handlers
 * call the add functions, which append through the player's current album and current track. A
 * full table only sets a flag; the loader tests it after parsing and either keeps the whole list
 * and moves the cursor, or empties the tables and restores it.
 */
#include "ry2api/rycore/rymusic.h"

#include <cstring>
#include <string>

RyMusicPlayer* RyMusicCurrent;

namespace {

const RyParCommandEx* g_commands;
RyMusicStreamSetupFn g_streamSetup;

// Takes size bytes at the cursor, 4-byte aligned; null when they do not fit.
uint8_t* Carve(uint8_t*& at, uint8_t* end, size_t size)
{
    const uintptr_t start = ((uintptr_t)at + 3) & ~(uintptr_t)3;
    // Rounding up can carry start past end, and the unsigned subtraction would then wrap to a huge
    // size, so this is tested first. A failed carve leaves the cursor where it was.
    if (start > (uintptr_t)end || (uintptr_t)end - start < size)
        return nullptr;
    at = (uint8_t*)start + size;
    return (uint8_t*)start;
}

uint8_t Upper(uint8_t c)
{
    return ((c >= 'a' && c <= 'z') || c >= 224) ? uint8_t(c - 32) : c;
}

bool SameText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (Upper(uint8_t(*a)) != Upper(uint8_t(*b)))
            return false;
        // The folded bytes are equal here, so a zero in a means b ends at the same place.
        if (!*a)
            return true;
    }
}

void ClearTables(RyMusicPlayer* player)
{
    player->albums = nullptr;
    player->albumCount = 0;
    player->tracks = nullptr;
    player->trackCount = 0;
    player->starts = nullptr;
    player->startCount = 0;
    player->currentAlbum = nullptr;
    player->currentTrack = nullptr;
    player->namePool = player->namePoolEnd = nullptr;
    player->stringBytes = 0;
}

void DefaultChannel(RyMusicChannel& c, int32_t stream)
{
    c = RyMusicChannel{};
    c.stream = stream;
    c.state = RY_MUSIC_SLOT_IDLE;
    c.fadeLevel = 1.0f;
    c.fadeSpeed = -1.0f;
}

// The kind must be exactly one bit: 4 gives 2, while 0, 3 and 64 give -1.
int KindIndex(uint32_t kind)
{
    for (int i = 0; i < RY_MUSIC_KINDS; ++i)
        if (kind == (1u << i))
            return i;
    return -1;
}

// Reads the file at path, or with a null path the text.
void Load(RyMusicPlayer* player, const char* path, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end)
{
    // The caller's cursor is not advanced until the list is accepted; all carving goes through the
    // local copy.
    uint8_t* const start = *cursor;
    uint8_t* at = start;
    uint8_t* pool = Carve(at, end, RY_MUSIC_NAME_POOL_BYTES);
    uint8_t* album = Carve(at, end, sizeof(RyMusicAlbum));
    uint8_t* tracks = Carve(at, end, sizeof(RyMusicTrack) * RY_MUSIC_MAX_TRACKS);
    uint8_t* starts = Carve(at, end, sizeof(float) * RY_MUSIC_MAX_STARTS);
    // Done before the size check so that an early return leaves empty tables, not pointers from an
    // earlier load.
    ClearTables(player);
    player->overflowed = 0;
    player->strict = 0;
    player->baseFolder[0] = 0;
    player->globalAttenuation = 1.0f;
    if (!pool || !album || !tracks || !starts)
        return; // the caller's memory cannot hold the tables
    std::memset(start, 0, (size_t)(at - start));
    player->namePool = player->namePoolEnd = (char*)pool;
    player->albums = (RyMusicAlbum*)album;
    player->tracks = (RyMusicTrack*)tracks;
    player->starts = (float*)starts;

    // A command may install its own unknown-word handler while the list is read; the one saved
    // here is put back after the parser closes.
    const RyParHandler previous = RyParSetUnknownHandler(nullptr);
    // Declared outside the parser's block so that the bytes outlive RyParCloseFile. A null text
    // counts as empty whatever its size.
    std::string copy = path ? std::string() : std::string(text ? text : "", text ? size : 0);
    if (RyParser* p = path ? RyParOpenFile(path) : RyParOpenMem("music list", copy.data(), uint32_t(copy.size()))) {
        if (g_commands && p->level < RY_PAR_MAX_LEVEL)
            RyParPushCommandsEx(p, g_commands);
        while (RyParNextLine(p)) {
            if (RyParNextWord(p))
                RyParDoCommandEx(p, player);
        }
        RyParCloseFile(p);
    }
    RyParSetUnknownHandler(previous);
    player->currentTrack = nullptr;

    if (player->albumCount && player->trackCount && !player->overflowed) {
        *cursor = at;
        for (uint32_t a = 0; a < player->albumCount; ++a) {
            RyMusicAlbum& al = player->albums[a];
            for (int k = 0; k < RY_MUSIC_KINDS; ++k)
                al.current[k] = nullptr;
            // Runs backwards so that the earliest track of a kind is written last and stays: with
            // one kind at 0 and 2, track 2 is stored first and track 0 replaces it.
            for (uint32_t t = al.trackCount; t-- > 0;) {
                RyMusicTrack& track = al.tracks[t];
                const int k = KindIndex(track.kind);
                if (k >= 0)
                    al.current[k] = &track;
                track.nextStart = track.startCount ? track.starts[0] : 0.0f;
            }
        }
        player->currentAlbum = &player->albums[0];
        // The cursor is already past the tables, so the set-up can take its own memory behind
        // them.
        if (g_streamSetup)
            g_streamSetup(player, cursor, end);
    } else {
        *cursor = start;
        ClearTables(player);
    }
}

} // namespace

void RyMusicSetHandlers(const RyParCommandEx* commands, RyMusicStreamSetupFn streamSetup)
{
    // Only the pointer is kept, so the command table must outlive every load that uses it.
    g_commands = commands;
    g_streamSetup = streamSetup;
}

const char* RyMusicAddName(RyMusicPlayer* player, const char* text)
{
    if (!player->namePool || !text)
        return nullptr;
    // The pool holds terminated strings back to back, so each step skips one string and its
    // terminator: after "Hub" at 0 the next begins at 4. The first spelling stored is the one
    // shared.
    for (const char* s = player->namePool; s < player->namePoolEnd; s += std::strlen(s) + 1)
        if (SameText(s, text))
            return s;
    const size_t n = std::strlen(text) + 1;
    const size_t used = (size_t)(player->namePoolEnd - player->namePool);
    // n includes the terminator. With 16380 bytes used, "Hub" still fits in the last 4 and "Hubs"
    // does not.
    if (n > RY_MUSIC_NAME_POOL_BYTES - used) {
        player->overflowed = 1;
        return nullptr;
    }
    char* copy = player->namePoolEnd;
    std::memcpy(copy, text, n);
    player->namePoolEnd += n;
    player->stringBytes += uint32_t(n);
    return copy;
}

RyMusicAlbum* RyMusicNewAlbum(RyMusicPlayer* player, const char* name)
{
    if (!player->albums)
        return nullptr;
    // The first album stays current, so later tracks still go to it, but the flag makes the loader
    // refuse the list.
    if (player->albumCount >= 1) {
        player->overflowed = 1;
        return nullptr;
    }
    RyMusicAlbum* album = &player->albums[player->albumCount++];
    *album = RyMusicAlbum{};
    album->name = RyMusicAddName(player, name);
    album->tracks = player->tracks + player->trackCount;
    player->currentAlbum = album;
    return album;
}

RyMusicTrack* RyMusicAddTrack(RyMusicPlayer* player, uint32_t kind)
{
    if (!player->tracks || !player->currentAlbum || player->trackCount >= RY_MUSIC_MAX_TRACKS) {
        // A track before any album is dropped without marking an overflow. Clearing currentTrack
        // keeps later start points from joining the preceding track.
        if (player->tracks && player->trackCount >= RY_MUSIC_MAX_TRACKS)
            player->overflowed = 1;
        player->currentTrack = nullptr;
        return nullptr;
    }
    RyMusicTrack* track = &player->tracks[player->trackCount++];
    ++player->currentAlbum->trackCount;
    *track = RyMusicTrack{};
    track->kind = kind;
    // Start points are appended only to the newest track, so its run begins at the shared array's
    // present end.
    track->starts = player->starts + player->startCount;
    track->sample0 = track->sample1 = -1;
    player->currentTrack = track;
    return track;
}

int32_t RyMusicAddStart(RyMusicPlayer* player, float seconds)
{
    RyMusicTrack* t = player->currentTrack;
    if (!t || !player->starts)
        return 0;
    if (player->startCount >= RY_MUSIC_MAX_STARTS) {
        player->overflowed = 1;
        return 0;
    }
    player->starts[player->startCount++] = seconds;
    ++t->startCount;
    return 1;
}

void RyMusicLoadConfig(RyMusicPlayer* player, const char* path, uint8_t** cursor, uint8_t* end)
{
    // Load takes a null path as the sign to read text, so a missing path is passed as an empty
    // one.
    Load(player, path ? path : "", nullptr, 0, cursor, end);
}

void RyMusicLoadConfigText(RyMusicPlayer* player, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end)
{
    Load(player, nullptr, text, size, cursor, end);
}

namespace {

void DefaultsBefore(RyMusicPlayer* player, uint32_t callerValue)
{
    // Set before loading, so handlers and the stream set-up already find this player here.
    RyMusicCurrent = player;
    player->sizeWord = 4096;
    player->callerValue = callerValue;
    player->strict = 0;
    std::memset(player->counters, 0, sizeof player->counters);
    DefaultChannel(player->channels[0], 0);
    DefaultChannel(player->channels[1], 1);
    player->imposePaused = 0;
    player->variant = 0;
    // The stream set-up fills these during the load, so they are cleared before it; a refused list
    // leaves them empty.
    player->streams = nullptr;
    player->streamCount = 0;
}

void DefaultsAfter(RyMusicPlayer* player)
{
    player->albumTable = player->albums;
    player->ownAlbum = 0;
    player->ownTracks = player->tracks;
    player->ownTrackCount = int32_t(player->trackCount);
    player->masterFactor = 1.0f;
    player->currentVolume = 1.0f;
    player->targetVolume = 1.0f;
    player->fadeRate = 0.0f;
    player->levels[0] = 1.0f;
    player->levels[1] = 1.0f;
    player->levels[2] = 0.5f;
    player->factorA = 1.0f;
    player->factorB = 1.0f;
    for (float& v : player->kindVolumes)
        v = 1.0f;
}

} // namespace

int32_t RyMusicInit(RyMusicPlayer* player, const char* path, uint32_t callerValue, uint8_t** cursor, uint8_t* end)
{
    DefaultsBefore(player, callerValue);
    RyMusicLoadConfig(player, path, cursor, end);
    DefaultsAfter(player);
    // Also returned for a refused list; a trackCount of 0 tells that case apart.
    return 1;
}

int32_t RyMusicInitText(RyMusicPlayer* player, const char* text, uint32_t size, uint32_t callerValue, uint8_t** cursor,
                        uint8_t* end)
{
    DefaultsBefore(player, callerValue);
    RyMusicLoadConfigText(player, text, size, cursor, end);
    DefaultsAfter(player);
    return 1;
}

void RyMusicGetStreams(RyMusicPlayer* player, RyMusicStreamEntry** table, uint32_t* count)
{
    if (table)
        *table = player ? player->streams : nullptr;
    if (count)
        *count = player ? player->streamCount : 0;
}
