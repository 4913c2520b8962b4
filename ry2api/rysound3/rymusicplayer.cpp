/*
 * Reads a music list into albums and tracks, and plays those tracks on two slots that drive the
 * stream players. The parser handlers fill the track being defined, and StreamSetup links tracks
 * to sound records. For playback, a request takes the current track of a kind, chooses a slot,
 * assigns the track and cues or starts it, which sends commands and records a requested state.
 * RyMusicUpdate must then run regularly: it reads the stream status, moves the slots through their
 * states, applies fades and sets the volume. No lock is taken on the slots, so callers have to
 * serialise these calls.
 */
#include "ry2api/rysound3/rymusicplayer.h"

#include "ry2api/ry3d/rydecibel.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "ry2api/rysound3/rystreamthread.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ---------------------------------------------------------------------------
// The list.

uint8_t Upper(uint8_t c)
{
    return ((c >= 'a' && c <= 'z') || c >= 224) ? uint8_t(c - 32) : c;
}

bool SameText(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (Upper(uint8_t(*a)) != Upper(uint8_t(*b))) return false;
        if (!*a) return true;
    }
}

// Takes size bytes from the block between at and end, after rounding up to a multiple of 4: from
// address 1001 with size 8 the piece starts at 1004 and at becomes 1012. When it does not fit, the
// result is null and at is unchanged.
uint8_t* Carve(uint8_t*& at, uint8_t* end, size_t size)
{
    const uintptr_t start = (reinterpret_cast<uintptr_t>(at) + 3) & ~uintptr_t(3);
    if (start > reinterpret_cast<uintptr_t>(end) || reinterpret_cast<uintptr_t>(end) - start < size) return nullptr;
    at = reinterpret_cast<uint8_t*>(start) + size;
    return reinterpret_cast<uint8_t*>(start);
}

std::string WordOf(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    RyParWordText(p, word, sizeof word);
    return word;
}

// A level: decibels below 0, else the factor; a word that is not a number reads 0.
float Level(RyParser* p)
{
    return RyMusicDecibelRule(RyParGetFloat(p));
}

RyMusicPlayer* PlayerOf(void* data)
{
    return static_cast<RyMusicPlayer*>(data);
}

RyMusicTrack* TrackOf(void* data)
{
    RyMusicPlayer* l = PlayerOf(data);
    return l ? l->currentTrack : nullptr;
}

void NoReport(RyParser*) {}

void CmdAlbum(RyParser* p, void* data)
{
    RyParNextWord(p);
    RyMusicNewAlbum(PlayerOf(data), WordOf(p).c_str());
}

void CmdQuiet(RyParser* p, void* d) { RyMusicDefineTrack(PlayerOf(d), 1, p); }
void CmdSignature(RyParser* p, void* d) { RyMusicDefineTrack(PlayerOf(d), 4, p); }
void CmdOverlay(RyParser* p, void* d) { RyMusicDefineTrack(PlayerOf(d), 8, p); }
void CmdCutscene(RyParser* p, void* d) { RyMusicDefineTrack(PlayerOf(d), 16, p); }
void CmdNoMusic(RyParser* p, void* d) { RyMusicDefineTrack(PlayerOf(d), 32, p); }

void CmdStrict(RyParser*, void* d)
{
    // Besides silencing reports of unknown words now, this flag makes RyMusicDefineTrack silence
    // them while it reads track attributes.
    PlayerOf(d)->strict = 1;
    RyParSetUnknownHandler(NoReport);
}

// base folder + file with "$lang" replaced, pooled.
const char* TrackPath(RyMusicPlayer* l, const std::string& file)
{
    char joined[2 * RY_PAR_BUFFER_BYTES];
    std::snprintf(joined, sizeof joined, "%s%s", l->baseFolder, file.c_str());
    // "$lang" (5 bytes) never grows into more than the language's length.
    const char* language = l->language ? l->language : "";
    const size_t room = std::strlen(joined) * (std::strlen(language) + 1) + 1;
    std::string out(room, '\0');
    RyStrIReplace(out.data(), joined, "$lang", language);
    return RyMusicAddName(l, out.c_str());
}

void AttrVariant1(RyParser* p, void* d)
{
    RyParNextWord(p);
    const std::string file = WordOf(p);
    if (RyMusicTrack* t = TrackOf(d)) t->path1 = TrackPath(PlayerOf(d), file);
}

void AttrNoDuck(RyParser*, void* d)
{
    if (RyMusicTrack* t = TrackOf(d)) t->flags |= RY_MUSIC_TRACK_NO_DUCK;
}

void AttrLoop(RyParser*, void* d)
{
    if (RyMusicTrack* t = TrackOf(d)) t->flags |= RY_MUSIC_TRACK_LOOPING;
}

void AttrNoLoop(RyParser*, void* d)
{
    if (RyMusicTrack* t = TrackOf(d)) t->flags &= ~RY_MUSIC_TRACK_LOOPING;
}

void AttrAttenuation(RyParser* p, void* d)
{
    const float level = Level(p);
    if (RyMusicTrack* t = TrackOf(d)) t->attenuation = level;
}

void AttrDelay(RyParser* p, void* d)
{
    const float seconds = RyParGetFloat(p);
    if (RyMusicTrack* t = TrackOf(d)) t->delay = seconds > 0.0f ? seconds : 0.0f;
}

// "PATH", "GLOBALATTENUATION", "DUCK" and the start points are the album
// keywords' handlers.
const RyParCommandEx kCommands[] = {
    {"ALBUM", CmdAlbum},
    {"QUIET", CmdQuiet},
    {"ACTION", RyMusicCmdAction},
    {"SIGNATURE", CmdSignature},
    {"OVERLAY", CmdOverlay},
    {"CUTSCENE", CmdCutscene},
    {"NOMUSIC", CmdNoMusic},
    {"GLOBALATTENUATION", RyMusicSetGlobalAttenuation},
    {"PATH", RyMusicSetPath},
    {"STRICT", CmdStrict},
    {nullptr, nullptr},
};

// Words valid after a track's file name; several are synonyms. NOMUSIC here takes a file for
// path1, unlike the NOMUSIC command, which defines a track of kind 32. The null pair ends the
// table.
const RyParCommandEx kAttributes[] = {
    {"IDENT", RyMusicCmdIdent},
    {"ID", RyMusicCmdIdent},
    {"INDEX", RyMusicAddIndex},
    {"IX", RyMusicAddIndex},
    {"STARTPOINT", RyMusicAddIndex},
    {"NOMUSIC", AttrVariant1},
    {"NODUCK", AttrNoDuck},
    {"DUCK", RyMusicSetDuck},
    {"LOOPING", AttrLoop},
    {"LOOP", AttrLoop},
    {"NONLOOPING", AttrNoLoop},
    {"NOLOOP", AttrNoLoop},
    {"ATTENUATION", AttrAttenuation},
    {"DELAY", AttrDelay},
    {nullptr, nullptr},
};

// Turns a one-bit kind into its array index, 8 into 3. A value with several bits, such as 3, gives
// -1.
int KindIndex(uint32_t kind)
{
    for (int i = 0; i < RY_MUSIC_KINDS; ++i)
        if (kind == (1u << i)) return i;
    return -1;
}

// The registry record of a track's path (with or without its extension), or -1.
int32_t SampleOf(const char* path)
{
    const RySoundRegistry& r = RySoundNames;
    if (!path || !r.records) return -1;
    char bare[RY_PAR_BUFFER_BYTES];
    std::snprintf(bare, sizeof bare, "%s", path);
    if (char* dot = std::strrchr(bare, '.')) *dot = 0;
    for (uint32_t i = 0; i < RY_SOUND_RECORDS && r.records[i].name; ++i)
        if (SameText(r.records[i].name, path) || SameText(r.records[i].name, bare)) return int32_t(i);
    return -1;
}

// The stream set-up: each track's samples, and the table of track streams
// behind the cursor (the list is kept without it when it does not fit).
void StreamSetup(RyMusicPlayer* l, uint8_t** cursor, uint8_t* end)
{
    for (uint32_t t = 0; t < l->trackCount; ++t) {
        l->tracks[t].sample0 = SampleOf(l->tracks[t].path0);
        l->tracks[t].sample1 = SampleOf(l->tracks[t].path1);
    }
    // Carved through a copy, so the caller's cursor moves only when the table fits.
    uint8_t* at = *cursor;
    auto* table = reinterpret_cast<RyMusicStreamEntry*>(Carve(at, end, sizeof(RyMusicStreamEntry) * l->trackCount));
    l->streams = table;
    l->streamCount = table ? l->trackCount : 0;
    if (!table) return;
    for (uint32_t t = 0; t < l->trackCount; ++t)
        table[t] = {&l->tracks[t], l->tracks[t].sample0, l->tracks[t].sample1, {0, 0}};
    *cursor = at;
}

} // namespace

void RyMusicInstallHandlers()
{
    RyMusicSetHandlers(kCommands, StreamSetup);
}

// Adds a track of the kind and reads the words after it: first the file, then attributes until no
// word is left or one starts with a semicolon. Defaults are set before the attributes are read, so
// these override them; NOLOOP, for instance, clears the looping that kinds 1, 2 and 32 start with.
void RyMusicDefineTrack(RyMusicPlayer* l, uint32_t kind, RyParser* p)
{
    RyMusicTrack* t = RyMusicAddTrack(l, kind);
    if (!t) return;
    t->volume = l->defaultVolume;
    t->duckLevel = t->duckSecond = t->attenuation = 1.0f;
    if (kind == 1 || kind == 2 || kind == 32) t->flags |= RY_MUSIC_TRACK_LOOPING;
    RyParNextWord(p);
    t->path0 = TrackPath(l, WordOf(p));
    if (t->path0) {
        // The default ident is the file name with its extension and points into the pooled path:
        // music\town.ogg gives town.ogg. An IDENT attribute replaces it.
        const char* slash = std::max(std::strrchr(t->path0, '\\'), std::strrchr(t->path0, '/'));
        t->ident = slash ? slash + 1 : t->path0;
    }
    const RyParHandler previous = l->strict ? RyParSetUnknownHandler(NoReport) : nullptr;
    RyParPushCommandsEx(p, kAttributes);
    while (RyParNextWord(p)) {
        const std::string word = WordOf(p);
        if (word.empty() || word[0] == ';') break;
        RyParDoCommandEx(p, l);
    }
    RyParPopCommands(p);
    if (l->strict) RyParSetUnknownHandler(previous);
}

void RyMusicCmdAction(RyParser* p, void* d)
{
    RyMusicDefineTrack(PlayerOf(d), 2, p);
}

void RyMusicCmdIdent(RyParser* p, void* d)
{
    RyParNextWord(p);
    const std::string word = WordOf(p);
    // The word is a local string, so the track has to keep the pooled copy. When pooling fails,
    // the earlier ident stays.
    const char* pooled = RyMusicAddName(PlayerOf(d), word.c_str());
    if (RyMusicTrack* t = TrackOf(d); t && pooled) t->ident = pooled;
}

int32_t RyMusicLoadList(RyMusicPlayer* l, const char* path, uint8_t** cursor, uint8_t* end, const char* language)
{
    RyMusicInstallHandlers();
    // The language must be set before the list is read, because TrackPath puts it into the paths
    // during parsing.
    l->language = language;
    RyMusicInit(l, path, 0, cursor, end);
    return l->albumCount ? 1 : 0;
}

int32_t RyMusicLoadListText(RyMusicPlayer* l, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                            const char* language)
{
    RyMusicInstallHandlers();
    l->language = language;
    RyMusicInitText(l, text, size, 0, cursor, end);
    return l->albumCount ? 1 : 0;
}

// The stream is an index into the table made by StreamSetup, that is, a track's number and not a
// slot. Without a table, or out of range, the call does nothing.
void RySoundStreamSetPair(int32_t stream, uint32_t first, uint32_t second)
{
    RyMusicPlayer* pl = RyMusicCurrent;
    if (rySoundOff || !pl || !pl->streams || stream < 0 || uint32_t(stream) >= pl->streamCount) return;
    pl->streams[stream].pair[0] = first;
    pl->streams[stream].pair[1] = second;
}

// ---------------------------------------------------------------------------
// The player.

namespace {

RyMusicTrack* Current(RyMusicPlayer* pl, int k)
{
    return pl->currentAlbum ? pl->currentAlbum->current[k] : nullptr;
}

// A slot remembers two tracks, a main one and an overlay, and active says which of them counts.
// The main track stays below an overlay so that OverlayEnd can bring it back.
RyMusicTrack* Active(const RyMusicChannel& s)
{
    return s.active ? s.overlayTrack : s.mainTrack;
}

int32_t ActiveVariant(const RyMusicChannel& s)
{
    return s.active ? s.overlayVariant : s.mainVariant;
}

int32_t SampleFor(const RyMusicTrack* t, int32_t variant)
{
    return t ? (variant ? t->sample1 : t->sample0) : -1;
}

void SetState(RyMusicChannel& s, int32_t state)
{
    s.state = state;
    s.timeInState = 0.0f;
}

void StreamCommand(const RyMusicChannel& s, uint32_t code)
{
    // A command is dropped silently when the stream player is absent or not created, yet callers
    // still change the slot's state.
    if (RyStreamPlayer* stream = ryStreams[s.stream ? 1 : 0])
        if (stream->created) RyStreamCommand(stream, code, 0);
}

void AdvanceStart(RyMusicTrack* t)
{
    if (t->startCount > 0) {
        // Start points are used in turn and wrap round: with three of them, cursor 2 is followed
        // by 0.
        t->startCursor = (t->startCursor + 1) % t->startCount;
        t->nextStart = t->starts[t->startCursor];
    } else {
        t->nextStart = 0.0f;
    }
}

void PlayOn(const RyMusicChannel& s, RyMusicTrack* t, int32_t variant, int32_t volume, bool immediate)
{
    const RyStereoRequest r = {s.stream, uint32_t(SampleFor(t, variant)), t->nextStart, volume, immediate ? 1 : 0};
    RySoundPlayStereo(&r);
    AdvanceStart(t);
}

// Starts a fade that takes one second from full level. RyMusicUpdate applies it in the playing
// state only, and sends the stop once the level drops below 0.
void FadeOut(RyMusicChannel& s)
{
    s.fadeSpeed = -1.0f;
    s.stopAfterFade = 1;
}

bool FadingOut(const RyMusicChannel& s)
{
    return s.stopAfterFade && s.fadeSpeed < 0.0f;
}

// Requests the track with immediate off; RyMusicUpdate later moves the slot on to cued. Returns 1
// when requested, -4 without a sample, -5 when the state is already at or past the cue request,
// and -6 when sound is off or not initialised. The state comparison relies on the numeric order of
// the states.
int32_t SlotCue(RyMusicChannel& s)
{
    RyMusicTrack* t = Active(s);
    if (!t || SampleFor(t, ActiveVariant(s)) < 0) return -4;
    if (s.state >= RY_MUSIC_SLOT_CUE_REQUESTED) return -5;
    s.fadeLevel = 1.0f;
    if (!rySoundInitialised || rySoundOff) return -6;
    PlayOn(s, t, ActiveVariant(s), 1, false);
    SetState(s, RY_MUSIC_SLOT_CUE_REQUESTED);
    return 1;
}

int32_t SlotStart(RyMusicPlayer* pl, int index, uint32_t flags)
{
    RyMusicChannel& s = pl->channels[index];
    RyMusicChannel& other = pl->channels[index ^ 1];
    RyMusicTrack* t = Active(s);
    if (!t || SampleFor(t, ActiveVariant(s)) < 0) return -4;
    // Flag 2 lets the other slot play on; otherwise it fades out while this one fades in.
    if (Active(other) && !(flags & 2) && other.state == RY_MUSIC_SLOT_PLAYING) FadeOut(other);
    // Set before the early returns, so starting a track that is fading out turns its fade round.
    s.fadeSpeed = 1.0f;
    s.stopAfterFade = 0;
    const int32_t status = RyStreamStatus(s.stream);
    // A cued slot resumes its waiting stream. If the stream reports 0 by now, the slot falls back
    // to idle and the track is requested anew below.
    if (status != 0 && s.state == RY_MUSIC_SLOT_CUED) {
        StreamCommand(s, RY_STREAM_CMD_RESUME);
        SetState(s, RY_MUSIC_SLOT_START_REQUESTED);
        return 1;
    }
    if (status == 0 && s.state == RY_MUSIC_SLOT_CUED) SetState(s, RY_MUSIC_SLOT_IDLE);
    if (s.state == RY_MUSIC_SLOT_START_REQUESTED || s.state == RY_MUSIC_SLOT_PLAYING) return 1;
    if (!rySoundInitialised || rySoundOff) return -6;
    PlayOn(s, t, ActiveVariant(s), 0, true);
    SetState(s, RY_MUSIC_SLOT_START_REQUESTED);
    return 1;
}

// The slot a track of the kind goes to, -1 for none (-5 from an overlay slot that is busy).
int ChooseSlot(RyMusicPlayer* pl, RyMusicTrack* t, int32_t* refusal)
{
    RyMusicChannel* s = pl->channels;
    auto idle = [&](int i) { return s[i].state == RY_MUSIC_SLOT_IDLE; };
    auto cuedOther = [&](int i, bool notCutscene) {
        RyMusicTrack* a = Active(s[i]);
        return s[i].state == RY_MUSIC_SLOT_CUED && a && (notCutscene ? a->kind != 16 : a->kind != t->kind);
    };
    if (t->kind == 16) {
        for (int i : {0, 1})
            if (idle(i)) return i;
        for (int i : {0, 1})
            if (cuedOther(i, false)) return i;
        for (int i : {0, 1})
            if (FadingOut(s[i])) return i;
        // A cutscene is not refused: when no slot can be given up, slot 1 is cut off without a
        // fade.
        StreamCommand(s[1], RY_STREAM_CMD_STOP);
        SetState(s[1], RY_MUSIC_SLOT_IDLE);
        return 1;
    }
    // An overlay goes to the slot that already holds one, and is refused while that one is
    // requested or playing. So two overlays do not take both slots.
    if (t->kind == 8) {
        for (int i : {0, 1}) {
            RyMusicTrack* a = Active(s[i]);
            if (!a || a->kind != 8) continue;
            if (s[i].state == RY_MUSIC_SLOT_START_REQUESTED || s[i].state == RY_MUSIC_SLOT_PLAYING) {
                *refusal = -5;
                return -1;
            }
            return i;
        }
    }
    for (int i : {0, 1})
        if (idle(i)) return i;
    for (int i : {0, 1})
        if (cuedOther(i, true)) return i;
    for (int i : {0, 1})
        if (FadingOut(s[i])) return i;
    *refusal = -5;
    return -1;
}

int32_t Assign(RyMusicPlayer* pl, int i, RyMusicTrack* t, bool starting)
{
    RyMusicChannel& s = pl->channels[i];
    if (Active(s) == t) return -5;
    // An overlay writes the overlay fields alone and leaves the main track in place.
    s.active = t->kind == 8 ? 1 : 0;
    StreamCommand(s, RY_STREAM_CMD_STOP);
    if (s.active) {
        s.overlayTrack = t;
        s.overlayVariant = pl->variant;
    } else {
        s.mainTrack = t;
        s.mainVariant = pl->variant;
    }
    s.pausedByGame = 0;
    // Back to idle, because SlotCue and SlotStart judge the slot by its state and would otherwise
    // take the old track's state for the new one's.
    SetState(s, RY_MUSIC_SLOT_IDLE);
    RyAudioError(&rySoundSystem, starting ? "Playing %s (%d) on Stream %d" : "Cueing track %s (%d) on Stream %d",
                 t->path0 ? t->path0 : "", int(t->kind), s.stream);
    return 1;
}

// Looks at the active track alone: a main track hidden under an overlay is not found.
int SlotOf(RyMusicPlayer* pl, const RyMusicTrack* t)
{
    for (int i : {0, 1})
        if (t && Active(pl->channels[i]) == t) return i;
    return -1;
}

// The common checks of cue and start: the kind's current track, or a result.
int32_t Usable(RyMusicPlayer* pl, uint32_t kind, RyMusicTrack** out)
{
    // Results are -1 without a player or sound, -2 without an album, and -3 for a bad kind, no
    // chosen track or no sample for the player's variant.
    if (!pl || !rySoundInitialised) return -1;
    if (!pl->currentAlbum) return -2;
    const int k = KindIndex(kind);
    if (k < 0) return -3;
    RyMusicTrack* t = Current(pl, k);
    if (!t || SampleFor(t, pl->variant) < 0) return -3;
    *out = t;
    return 0;
}

void OverlayEnd(RyMusicChannel& s)
{
    RyMusicTrack* a = Active(s);
    if (!a || a->kind != 8) return;
    s.active = 0;
    if (s.mainTrack) {
        // The main track is requested from its next start point, not from where the overlay cut
        // in. The cue-requested state lets RyMusicUpdate carry the slot through cued to playing
        // while the stream reports 1.
        s.fadeLevel = 0.0f;
        StreamCommand(s, RY_STREAM_CMD_STOP);
        SetState(s, RY_MUSIC_SLOT_IDLE);
        if (!rySoundOff && rySoundInitialised) PlayOn(s, s.mainTrack, s.mainVariant, 0, true);
        SetState(s, RY_MUSIC_SLOT_CUE_REQUESTED);
    } else {
        SetState(s, RY_MUSIC_SLOT_STOPPING);
    }
}

} // namespace

// Returns a track as one number, the album index shifted up by 11 bits plus the track index: album
// 2, track 5 gives 4096 + 5 = 4101. Without a name it is the kind's current track; with one, the
// current album is searched before the player's own tracks, ignoring case. No match gives -1.
int32_t RyMusicFindTrack(RyMusicPlayer* pl, uint32_t kind, const char* name)
{
    const int k = KindIndex(kind);
    if (!pl || k < 0) return -1;
    auto pack = [pl](const RyMusicTrack* t) -> int32_t {
        if (!t || !pl->albumTable) return -1;
        const RyMusicAlbum* b = pl->currentAlbum;
        if (b && t >= b->tracks && t < b->tracks + b->trackCount)
            return int32_t((b - pl->albumTable) << 11 | (t - b->tracks));
        if (pl->ownTracks && t >= pl->ownTracks && t < pl->ownTracks + pl->ownTrackCount)
            return pl->ownAlbum << 11 | int32_t(t - pl->ownTracks);
        return -1;
    };
    if (!name) return pack(Current(pl, k));
    if (const RyMusicAlbum* b = pl->currentAlbum)
        for (uint32_t i = 0; i < b->trackCount; ++i)
            if (b->tracks[i].kind == kind && b->tracks[i].ident && SameText(b->tracks[i].ident, name))
                return pack(&b->tracks[i]);
    for (int32_t i = 0; pl->ownTracks && i < pl->ownTrackCount; ++i)
        if (pl->ownTracks[i].kind == kind && pl->ownTracks[i].ident && SameText(pl->ownTracks[i].ident, name))
            return pack(&pl->ownTracks[i]);
    return -1;
}

int32_t RyMusicSetKindTrack(RyMusicPlayer* pl, uint32_t kind, int32_t packed)
{
    const int k = KindIndex(kind);
    if (!pl || k < 0 || !pl->currentAlbum) return 0;
    if (packed == -1) {
        pl->currentAlbum->current[k] = nullptr;
        return 0;
    }
    // Undoes the packing of RyMusicFindTrack: 4101 gives block 2 and index 5. A block that is
    // neither the current album nor the own album finds nothing and leaves the current choice
    // alone.
    const int32_t block = packed >> 11, index = packed & 2047;
    RyMusicTrack* t = nullptr;
    const RyMusicAlbum* cb = pl->currentAlbum;
    if (pl->albumTable && block == int32_t(cb - pl->albumTable) && uint32_t(index) < cb->trackCount)
        t = &cb->tracks[index];
    else if (block == pl->ownAlbum && index < pl->ownTrackCount && pl->ownTracks)
        t = &pl->ownTracks[index];
    if (!t) return 0;
    pl->currentAlbum->current[k] = t;
    return 1;
}

void RyMusicFadeVolume(RyMusicPlayer* pl, float volume, float seconds)
{
    if (!pl) return;
    if (seconds == 0.0f) {
        pl->currentVolume = pl->targetVolume = volume;
        pl->fadeRate = 0.0f;
    } else {
        pl->targetVolume = volume;
        // The rate is for a full change of 1.0, so a smaller gap closes sooner: 2 seconds give a
        // rate of 0.5, and a gap of 0.5 is closed after 1 second.
        pl->fadeRate = 1.0f / seconds;
    }
}

int32_t RyMusicPlayKind(RyMusicPlayer* pl, uint32_t kind)
{
    RyMusicTrack* t = nullptr;
    if (const int32_t bad = Usable(pl, kind, &t)) return bad;
    // A track that already holds a slot counts as success, whatever state the slot is in.
    if (const int at = SlotOf(pl, t); at >= 0) return 1;
    int32_t refusal = -5;
    const int i = ChooseSlot(pl, t, &refusal);
    if (i < 0) return refusal;
    if (const int32_t r = Assign(pl, i, t, false); r < 0) return r;
    return SlotCue(pl->channels[i]);
}

// A cutscene fades out the other tracks unless flag 2 is set. Other kinds are merely cued while a
// cutscene is requested, cued or playing, unless flag 1 is set. A track that already has a slot is
// started there instead of being given a second one.
int32_t RyMusicPlay(RyMusicPlayer* pl, uint32_t kind, uint32_t flags)
{
    RyMusicTrack* t = nullptr;
    if (const int32_t bad = Usable(pl, kind, &t)) return bad;
    RyMusicChannel* s = pl->channels;
    if (t->kind == 16) {
        if (!(flags & 2))
            for (int i : {0, 1})
                if (Active(s[i]) && Active(s[i]) != t) FadeOut(s[i]);
    } else if (!(flags & 1)) {
        for (int32_t state : {RY_MUSIC_SLOT_START_REQUESTED, RY_MUSIC_SLOT_CUED, RY_MUSIC_SLOT_PLAYING})
            for (int i : {0, 1})
                if (Active(s[i]) && Active(s[i])->kind == 16 && s[i].state == state) return RyMusicPlayKind(pl, kind);
    }
    if (const int at = SlotOf(pl, t); at >= 0) return SlotStart(pl, at, flags);
    int32_t refusal = -5;
    const int i = ChooseSlot(pl, t, &refusal);
    if (i < 0) return refusal;
    if (const int32_t r = Assign(pl, i, t, true); r < 0) return r;
    return SlotStart(pl, i, flags);
}

int32_t RyStreamPlayTrack(RyMusicPlayer* pl, uint32_t kind, uint32_t flags)
{
    // During an imposed pause the request is reported as done, but nothing is played or
    // remembered.
    if (pl && pl->imposePaused) return 1;
    return RyMusicPlay(pl, kind, flags);
}

// Reaches a kind through the album's current track, so a track still playing after another was
// chosen for its kind is not found. Flag 1 fades requested or playing slots; cued and spare ones
// are stopped at once either way. Returns 1 if a slot was affected.
int32_t RyMusicStopKinds(RyMusicPlayer* pl, uint32_t kinds, uint32_t flags)
{
    if (!pl || !RyMusicCurrent || !rySoundInitialised) return 0;
    int32_t affected = 0;
    for (int k = 0; k < RY_MUSIC_KINDS; ++k) {
        if (!(kinds & (1u << k))) continue;
        const int i = SlotOf(pl, Current(pl, k));
        if (i < 0) continue;
        RyMusicChannel& s = pl->channels[i];
        const bool running = s.state == RY_MUSIC_SLOT_START_REQUESTED || s.state == RY_MUSIC_SLOT_PLAYING;
        if (running && (flags & 1)) {
            FadeOut(s);
            affected = 1;
        } else if (running || s.state == RY_MUSIC_SLOT_SPARE || s.state == RY_MUSIC_SLOT_CUED) {
            StreamCommand(s, RY_STREAM_CMD_STOP);
            SetState(s, RY_MUSIC_SLOT_STOPPING);
            affected = 1;
        }
    }
    return affected;
}

int32_t RyMusicStop(RyMusicPlayer* pl, uint32_t flags)
{
    if (!pl || !rySoundInitialised) return 0;
    for (RyMusicChannel& s : pl->channels) {
        if (s.state < RY_MUSIC_SLOT_SPARE) continue;
        if (flags & 1) {
            FadeOut(s);
        } else {
            // The hard stop goes straight to idle without waiting for the stream, and forgets both
            // the main and the overlay track.
            StreamCommand(s, RY_STREAM_CMD_STOP);
            SetState(s, RY_MUSIC_SLOT_IDLE);
            s.active = 0;
            s.mainTrack = s.overlayTrack = nullptr;
            s.fadeLevel = 0.0f;
            s.fadeSpeed = 0.0f;
        }
    }
    return 0;
}

int32_t RyMusicPauseKinds(RyMusicPlayer* pl, uint32_t kinds)
{
    if (!pl || !rySoundInitialised) return 0;
    int32_t changed = 0;
    for (int k = 0; k < RY_MUSIC_KINDS; ++k) {
        if (!(kinds & (1u << k))) continue;
        const int i = SlotOf(pl, Current(pl, k));
        if (i < 0) continue;
        RyMusicChannel& s = pl->channels[i];
        if ((s.state == RY_MUSIC_SLOT_START_REQUESTED || s.state == RY_MUSIC_SLOT_PLAYING) && !s.pausedByGame) {
            StreamCommand(s, RY_STREAM_CMD_PAUSE);
            // The slot's state stays as it is; this flag alone marks the pause, and
            // RyMusicResumeKinds resumes no slot without it.
            s.pausedByGame = 1;
            changed = 1;
        }
    }
    return changed;
}

int32_t RyMusicResumeKinds(RyMusicPlayer* pl, uint32_t kinds)
{
    if (!pl || !rySoundInitialised) return 0;
    int32_t changed = 0;
    for (int k = 0; k < RY_MUSIC_KINDS; ++k) {
        if (!(kinds & (1u << k))) continue;
        const int i = SlotOf(pl, Current(pl, k));
        if (i < 0 || !pl->channels[i].pausedByGame) continue;
        StreamCommand(pl->channels[i], RY_STREAM_CMD_RESUME);
        pl->channels[i].pausedByGame = 0;
        changed = 1;
    }
    return changed;
}

void RyMusicImposePause(RyMusicPlayer* pl)
{
    if (!pl || !rySoundInitialised) return;
    for (int i : {0, 1}) {
        RyMusicChannel& s = pl->channels[i];
        // A slot that is already cued gets no bit in imposePaused, so RyMusicImposeResume does not
        // start music that was merely waiting. Slot 0 sets 1 and slot 1 sets 2.
        if (s.state == RY_MUSIC_SLOT_SPARE || s.state == RY_MUSIC_SLOT_CUED) continue;
        StreamCommand(s, RY_STREAM_CMD_PAUSE);
        SetState(s, RY_MUSIC_SLOT_CUED);
        pl->imposePaused |= uint8_t(1u << i);
    }
}

void RyMusicImposeResume(RyMusicPlayer* pl)
{
    if (!pl || !rySoundInitialised) return;
    for (int i : {0, 1}) {
        if (!(pl->imposePaused & (1u << i))) continue;
        StreamCommand(pl->channels[i], RY_STREAM_CMD_RESUME);
        SetState(pl->channels[i], RY_MUSIC_SLOT_PLAYING);
    }
    pl->imposePaused = 0;
}

void RyMusicUpdate(RyMusicPlayer* pl, float dt)
{
    if (!pl || !rySoundInitialised) return;
    RyMusicChannel* slots = pl->channels;
    const bool sounding = slots[0].state == RY_MUSIC_SLOT_CUED || slots[0].state == RY_MUSIC_SLOT_PLAYING ||
                          slots[1].state == RY_MUSIC_SLOT_CUED || slots[1].state == RY_MUSIC_SLOT_PLAYING;
    if (sounding && pl->fadeRate != 0.0f) {
        const float step = dt * pl->fadeRate;
        const float gap = pl->targetVolume - pl->currentVolume;
        // Ends exactly on the target instead of passing it: with rate 0.5 and dt 0.1 the step is
        // 0.05, and a gap of 0.03 is closed at once.
        if (std::fabs(gap) <= step) {
            pl->currentVolume = pl->targetVolume;
            pl->fadeRate = 0.0f;
        } else {
            pl->currentVolume += gap > 0.0f ? step : -step;
        }
    }
    // With dt 0, neither slot states nor stream volumes are touched.
    if (dt == 0.0f) return;
    for (RyMusicChannel& s : pl->channels) {
        // Read before the fade can send a stop, so this pass still judges the slot by the status
        // from before that stop.
        const int32_t status = RyStreamStatus(s.stream);
        if (s.state == RY_MUSIC_SLOT_PLAYING && s.fadeSpeed != 0.0f) {
            s.fadeLevel += s.fadeSpeed * dt;
            if (s.fadeLevel > 1.0f) {
                s.fadeLevel = 1.0f;
                s.fadeSpeed = 0.0f;
            } else if (s.fadeLevel < 0.0f) {
                // The level must fall below 0, not just reach it: from 1.0 with dt 0.25 the fourth
                // step gives 0 and the fifth one stops the stream.
                s.fadeLevel = 0.0f;
                s.fadeSpeed = 0.0f;
                StreamCommand(s, RY_STREAM_CMD_STOP);
                SetState(s, RY_MUSIC_SLOT_STOPPING);
                s.stopAfterFade = 0;
            }
        }
        switch (s.state) {
        case RY_MUSIC_SLOT_STOPPING:
            if (status == 0) {
                SetState(s, RY_MUSIC_SLOT_IDLE);
                s.active = 0;
                s.mainTrack = nullptr;
                s.fadeLevel = s.fadeSpeed = 0.0f;
            }
            break;
        case RY_MUSIC_SLOT_CUED:
            if (status == 1) SetState(s, RY_MUSIC_SLOT_PLAYING);
            break;
        case RY_MUSIC_SLOT_CUE_REQUESTED:
            // A stream that still reports 0 after a quarter of a second moves on to waiting, and
            // from there to cued. SlotStart then sees a cued slot with status 0 and requests the
            // track again, so a cue that came to nothing does not block the start.
            if (status == 2 || (status == 0 && s.timeInState > 0.25f))
                SetState(s, RY_MUSIC_SLOT_WAITING);
            else if (status == 1)
                SetState(s, RY_MUSIC_SLOT_CUED);
            break;
        case RY_MUSIC_SLOT_WAITING:
            if (status == 0 || status == 1) SetState(s, RY_MUSIC_SLOT_CUED);
            break;
        case RY_MUSIC_SLOT_START_REQUESTED:
            if (status == 1) SetState(s, RY_MUSIC_SLOT_PLAYING);
            break;
        case RY_MUSIC_SLOT_PLAYING:
            if (status == 0) {
                StreamCommand(s, RY_STREAM_CMD_STOP);
                // Set before OverlayEnd, which may replace it: a main track under the overlay
                // moves the slot to the cue request. For other kinds OverlayEnd does nothing and
                // the slot stays stopping.
                SetState(s, RY_MUSIC_SLOT_STOPPING);
                OverlayEnd(s);
            }
            break;
        default: break;
        }
        if (RyMusicTrack* t = Active(s)) {
            const int k = KindIndex(t->kind);
            const float kindVolume = k >= 0 ? pl->kindVolumes[k] : 1.0f;
            // The factors multiply, so a single zero mutes the slot. With a fade level of 0.5, an
            // attenuation of 0.5 and the rest at 1 the product is 0.25, and 0.25 * 16383 = 4095.75
            // is sent as 4095. lastVolume keeps the product before clamping.
            const float linear = pl->masterFactor * s.fadeLevel * kindVolume * pl->currentVolume * t->attenuation *
                                 pl->factorB * pl->factorA;
            s.lastVolume = linear;
            const float scaled = std::clamp(linear, 0.0f, 1.0f) * 16383.0f;
            RyStreamSetVolume(s.stream, int32_t(scaled));
        }
        s.timeInState += dt;
    }
}

int32_t RyMusicIsSettled(RyMusicPlayer* pl, uint32_t kinds, int32_t packed)
{
    if (!pl) return 1;
    // Brings the states up to date first, so asking has an effect: fades and timers advance by a
    // millisecond.
    RyMusicUpdate(pl, 0.001f);
    for (const RyMusicChannel& s : pl->channels) {
        const RyMusicTrack* t = Active(s);
        if (!t) continue;
        bool matches = false;
        if (packed == -1) {
            matches = (t->kind & kinds) != 0;
        } else {
            // The number is looked up in the current album alone; for another album wanted stays
            // null, matches no slot, and the result is 1.
            const RyMusicTrack* wanted = nullptr;
            const int32_t block = packed >> 11, index = packed & 2047;
            if (pl->currentAlbum && pl->albumTable && block == int32_t(pl->currentAlbum - pl->albumTable) &&
                uint32_t(index) < pl->currentAlbum->trackCount)
                wanted = &pl->currentAlbum->tracks[index];
            matches = t == wanted;
        }
        if (!matches) continue;
        const int32_t st = s.state;
        if (st == 0 || st == 2 || st == 4 || st == 5 || st == 6) return 0;
    }
    return 1;
}

// Resets the bookkeeping only: no stop command is sent, and the track pointers stay in the slots.
void RyMusicResetChannels(RyMusicPlayer* pl)
{
    if (!pl) return;
    for (RyMusicChannel& s : pl->channels) {
        if (s.state != RY_MUSIC_SLOT_IDLE) SetState(s, RY_MUSIC_SLOT_IDLE);
        s.active = 0;
        s.fadeLevel = 0.0f;
        s.lastVolume = 0.0f;
        s.fadeSpeed = 0.0f;
    }
}

// Unlike RyMusicIsSettled it reads the states as they are, without an update. When both slots
// match, the second one decides, since its result overwrites the first; no match gives 0.
int32_t RyMusicGetTrackState(RyMusicPlayer* pl, uint32_t kinds, int32_t packed)
{
    if (!pl || !RyMusicCurrent) return 0;
    int32_t result = 0;
    for (const RyMusicChannel& s : pl->channels) {
        const RyMusicTrack* t = Active(s);
        if (!t) continue;
        bool matches = packed == -1 && (t->kind & kinds);
        if (packed != -1 && pl->currentAlbum && pl->albumTable && (packed >> 11) == int32_t(pl->currentAlbum - pl->albumTable) &&
            uint32_t(packed & 2047) < pl->currentAlbum->trackCount)
            matches = t == &pl->currentAlbum->tracks[packed & 2047];
        if (!matches) continue;
        switch (s.state) {
        case 0: case 2: case 4: case 5: case 6: result = 1; break;
        case 3: result = 2; break;
        case 7: result = 4; break;
        default: result = 0; break;
        }
    }
    return result;
}

void RyMusicSetKindVolume(RyMusicPlayer* pl, uint32_t kinds, float volume)
{
    if (!pl || !RyMusicCurrent) return;
    // Clamping alone would let a NaN through, as comparisons with it are false. The kinds are a
    // mask: 5 sets the volumes at index 0 and 2.
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    for (int k = 0; k < RY_MUSIC_KINDS; ++k)
        if (kinds & (1u << k)) pl->kindVolumes[k] = v;
}
