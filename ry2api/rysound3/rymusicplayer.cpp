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

float Level(RyParser* p)
{
    return RyMusicDecibelRule(RyParGetFloat(p));
}

RyMusicList* ListOf(void* data)
{
    return static_cast<RyMusicList*>(data);
}

RyMusicListTrack* TrackOf(void* data)
{
    RyMusicList* l = ListOf(data);
    return l ? l->currentTrack : nullptr;
}

void NoReport(RyParser*) {}

void CmdAlbum(RyParser* p, void* data)
{
    RyMusicList* l = ListOf(data);
    RyParNextWord(p);
    const std::string name = WordOf(p);
    if (l->blockCount >= 1) {
        l->overflowed = 1; // room for one block
        return;
    }
    RyMusicBlock& b = l->blocks[l->blockCount++];
    b = RyMusicBlock{};
    b.name = RyMusicPoolString(l, name.c_str());
    b.tracks = l->tracks + l->trackCount;
    l->currentBlock = &b;
}

void CmdQuiet(RyParser* p, void* d) { RyMusicDefineTrack(ListOf(d), 1, p); }
void CmdSignature(RyParser* p, void* d) { RyMusicDefineTrack(ListOf(d), 4, p); }
void CmdOverlay(RyParser* p, void* d) { RyMusicDefineTrack(ListOf(d), 8, p); }
void CmdCutscene(RyParser* p, void* d) { RyMusicDefineTrack(ListOf(d), 16, p); }
void CmdNoMusic(RyParser* p, void* d) { RyMusicDefineTrack(ListOf(d), 32, p); }

void CmdGlobalAttenuation(RyParser* p, void* d)
{
    ListOf(d)->globalAttenuation = Level(p);
}

void CmdPath(RyParser* p, void* d)
{
    RyParNextWord(p);
    const std::string word = WordOf(p);
    const char* from = word.c_str();
    if (*from == '\\' || *from == '/') ++from;
    std::snprintf(ListOf(d)->baseFolder, RY_MUSIC_FOLDER_BYTES, "%s", from);
}

void CmdStrict(RyParser*, void* d)
{
    ListOf(d)->strict = 1;
    RyParSetUnknownHandler(NoReport);
}

void AttrIndex(RyParser* p, void* d)
{
    RyMusicList* l = ListOf(d);
    const float seconds = RyParGetFloat(p);
    RyMusicListTrack* t = TrackOf(d);
    if (!t) return;
    if (l->startCount >= RY_MUSIC_LIST_STARTS) {
        l->overflowed = 1;
        return;
    }
    l->starts[l->startCount++] = seconds;
    ++t->startCount;
}

// base folder + file with "$lang" replaced, pooled.
const char* TrackPath(RyMusicList* l, const std::string& file)
{
    char joined[2 * RY_PAR_BUFFER_BYTES];
    std::snprintf(joined, sizeof joined, "%s%s", l->baseFolder, file.c_str());
    // "$lang" (5 bytes) never grows into more than the language's length.
    const char* language = l->language ? l->language : "";
    const size_t room = std::strlen(joined) * (std::strlen(language) + 1) + 1;
    std::string out(room, '\0');
    RyStrIReplace(out.data(), joined, "$lang", language);
    return RyMusicPoolString(l, out.c_str());
}

void AttrVariant1(RyParser* p, void* d)
{
    RyParNextWord(p);
    const std::string file = WordOf(p);
    if (RyMusicListTrack* t = TrackOf(d)) t->path1 = TrackPath(ListOf(d), file);
}

void AttrNoDuck(RyParser*, void* d)
{
    if (RyMusicListTrack* t = TrackOf(d)) t->flags |= RY_MUSIC_TRACK_NO_DUCK;
}

void AttrDuck(RyParser* p, void* d)
{
    const float level = Level(p);
    const float second = RyParGetFloat(p);
    if (RyMusicListTrack* t = TrackOf(d)) {
        t->duckLevel = level;
        t->duckSecond = second;
    }
}

void AttrLoop(RyParser*, void* d)
{
    if (RyMusicListTrack* t = TrackOf(d)) t->flags |= RY_MUSIC_TRACK_LOOPING;
}

void AttrNoLoop(RyParser*, void* d)
{
    if (RyMusicListTrack* t = TrackOf(d)) t->flags &= ~RY_MUSIC_TRACK_LOOPING;
}

void AttrAttenuation(RyParser* p, void* d)
{
    const float level = Level(p);
    if (RyMusicListTrack* t = TrackOf(d)) t->attenuation = level;
}

void AttrDelay(RyParser* p, void* d)
{
    const float seconds = RyParGetFloat(p);
    if (RyMusicListTrack* t = TrackOf(d)) t->delay = seconds > 0.0f ? seconds : 0.0f;
}

const RyParCommandEx kCommands[] = {
    {"ALBUM", CmdAlbum},
    {"QUIET", CmdQuiet},
    {"ACTION", RyMusicCmdAction},
    {"SIGNATURE", CmdSignature},
    {"OVERLAY", CmdOverlay},
    {"CUTSCENE", CmdCutscene},
    {"NOMUSIC", CmdNoMusic},
    {"GLOBALATTENUATION", CmdGlobalAttenuation},
    {"PATH", CmdPath},
    {"STRICT", CmdStrict},
    {nullptr, nullptr},
};

const RyParCommandEx kAttributes[] = {
    {"IDENT", RyMusicCmdIdent},
    {"ID", RyMusicCmdIdent},
    {"INDEX", AttrIndex},
    {"IX", AttrIndex},
    {"STARTPOINT", AttrIndex},
    {"NOMUSIC", AttrVariant1},
    {"NODUCK", AttrNoDuck},
    {"DUCK", AttrDuck},
    {"LOOPING", AttrLoop},
    {"LOOP", AttrLoop},
    {"NONLOOPING", AttrNoLoop},
    {"NOLOOP", AttrNoLoop},
    {"ATTENUATION", AttrAttenuation},
    {"DELAY", AttrDelay},
    {nullptr, nullptr},
};

int KindIndex(uint32_t kind)
{
    for (int i = 0; i < RY_MUSIC_LIST_KINDS; ++i)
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

int32_t Parse(RyMusicList* l, RyParser* p, uint8_t** cursor, uint8_t* const start, uint8_t* at)
{
    const RyParHandler previous = RyParSetUnknownHandler(nullptr);
    RyParPushCommandsEx(p, kCommands);
    while (RyParNextLine(p)) {
        if (!RyParNextWord(p)) continue;
        RyParDoCommandEx(p, l);
    }
    RyParPopCommands(p);
    RyParSetUnknownHandler(previous);
    if (l->overflowed || l->blockCount == 0) {
        *cursor = start;
        l->blockCount = 0;
        l->trackCount = 0;
        l->startCount = 0;
        l->currentBlock = nullptr;
        l->currentTrack = nullptr;
        return 0;
    }
    for (uint32_t b = 0; b < l->blockCount; ++b) {
        RyMusicBlock& block = l->blocks[b];
        for (uint32_t t = block.trackCount; t-- > 0;) {
            RyMusicListTrack& track = block.tracks[t];
            const int k = KindIndex(track.kind);
            if (k >= 0) block.current[k] = &track;
            track.sample0 = SampleOf(track.path0);
            track.sample1 = SampleOf(track.path1);
            track.nextStart = track.startCount ? track.starts[0] : 0.0f;
        }
    }
    *cursor = at;
    return 1;
}

bool SetUp(RyMusicList* l, uint8_t** cursor, uint8_t* end, const char* language, uint8_t*& at)
{
    at = *cursor;
    uint8_t* pool = Carve(at, end, RY_MUSIC_LIST_STRING_BYTES);
    uint8_t* blocks = Carve(at, end, sizeof(RyMusicBlock));
    uint8_t* tracks = Carve(at, end, sizeof(RyMusicListTrack) * RY_MUSIC_LIST_TRACKS);
    uint8_t* starts = Carve(at, end, sizeof(float) * RY_MUSIC_LIST_STARTS);
    *l = RyMusicList{};
    if (!pool || !blocks || !tracks || !starts) return false;
    std::memset(*cursor, 0, size_t(at - *cursor));
    l->poolStart = l->poolEnd = reinterpret_cast<char*>(pool);
    l->blocks = reinterpret_cast<RyMusicBlock*>(blocks);
    l->tracks = reinterpret_cast<RyMusicListTrack*>(tracks);
    l->starts = reinterpret_cast<float*>(starts);
    l->globalAttenuation = 1.0f;
    l->language = language;
    return true;
}

} // namespace

const char* RyMusicPoolString(RyMusicList* l, const char* text)
{
    if (!l->poolStart || !text) return nullptr;
    for (const char* s = l->poolStart; s < l->poolEnd; s += std::strlen(s) + 1)
        if (SameText(s, text)) return s;
    const size_t n = std::strlen(text) + 1;
    if (n > RY_MUSIC_LIST_STRING_BYTES - size_t(l->poolEnd - l->poolStart)) {
        l->overflowed = 1;
        return nullptr;
    }
    char* copy = l->poolEnd;
    std::memcpy(copy, text, n);
    l->poolEnd += n;
    l->stringBytes += uint32_t(n);
    return copy;
}

void RyMusicDefineTrack(RyMusicList* l, uint32_t kind, RyParser* p)
{
    if (!l->currentBlock || l->trackCount >= RY_MUSIC_LIST_TRACKS) {
        l->overflowed = l->trackCount >= RY_MUSIC_LIST_TRACKS ? 1 : l->overflowed;
        l->currentTrack = nullptr;
        return;
    }
    RyMusicListTrack& t = l->tracks[l->trackCount++];
    ++l->currentBlock->trackCount;
    t = RyMusicListTrack{};
    t.starts = l->starts + l->startCount;
    t.kind = kind;
    t.volume = l->defaultVolume;
    t.duckLevel = t.duckSecond = t.attenuation = 1.0f;
    t.sample0 = t.sample1 = -1;
    if (kind == 1 || kind == 2 || kind == 32) t.flags |= RY_MUSIC_TRACK_LOOPING;
    l->currentTrack = &t;
    RyParNextWord(p);
    t.path0 = TrackPath(l, WordOf(p));
    if (t.path0) {
        const char* slash = std::max(std::strrchr(t.path0, '\\'), std::strrchr(t.path0, '/'));
        t.ident = slash ? slash + 1 : t.path0;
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
    RyMusicDefineTrack(ListOf(d), 2, p);
}

void RyMusicCmdIdent(RyParser* p, void* d)
{
    RyParNextWord(p);
    const std::string word = WordOf(p);
    const char* pooled = RyMusicPoolString(ListOf(d), word.c_str());
    if (RyMusicListTrack* t = TrackOf(d); t && pooled) t->ident = pooled;
}

int32_t RyMusicLoadList(RyMusicList* l, const char* path, uint8_t** cursor, uint8_t* end, const char* language)
{
    uint8_t* const start = *cursor;
    uint8_t* at = nullptr;
    if (!SetUp(l, cursor, end, language, at)) return 0;
    RyParser* p = RyParOpenFile(path);
    if (!p) return 0;
    const int32_t ok = Parse(l, p, cursor, start, at);
    RyParCloseFile(p);
    return ok;
}

int32_t RyMusicLoadListText(RyMusicList* l, const char* text, uint32_t size, uint8_t** cursor, uint8_t* end,
                            const char* language)
{
    uint8_t* const start = *cursor;
    uint8_t* at = nullptr;
    if (!SetUp(l, cursor, end, language, at)) return 0;
    std::string copy(text, size);
    RyParser* p = RyParOpenMem("music list", copy.data(), size);
    if (!p) return 0;
    const int32_t ok = Parse(l, p, cursor, start, at);
    RyParCloseFile(p); // the memory file goes with it
    return ok;
}

// ---------------------------------------------------------------------------
// The player.

namespace {

RyMusicListTrack* Current(RyMusicPlayerState* pl, int k)
{
    return pl->currentBlock ? pl->currentBlock->current[k] : nullptr;
}

RyMusicListTrack* Active(const RyMusicSlot& s)
{
    return s.active ? s.overlayTrack : s.mainTrack;
}

int32_t ActiveVariant(const RyMusicSlot& s)
{
    return s.active ? s.overlayVariant : s.mainVariant;
}

int32_t SampleFor(const RyMusicListTrack* t, int32_t variant)
{
    return t ? (variant ? t->sample1 : t->sample0) : -1;
}

void SetState(RyMusicSlot& s, int32_t state)
{
    s.state = state;
    s.timeInState = 0.0f;
}

void StreamCommand(const RyMusicSlot& s, uint32_t code)
{
    if (RyStreamPlayer* stream = ryStreams[s.stream ? 1 : 0])
        if (stream->created) RyStreamCommand(stream, code, 0);
}

void AdvanceStart(RyMusicListTrack* t)
{
    if (t->startCount > 0) {
        t->startCursor = (t->startCursor + 1) % t->startCount;
        t->nextStart = t->starts[t->startCursor];
    } else {
        t->nextStart = 0.0f;
    }
}

void PlayOn(const RyMusicSlot& s, RyMusicListTrack* t, int32_t variant, int32_t volume, bool immediate)
{
    const RyStereoRequest r = {s.stream, uint32_t(SampleFor(t, variant)), t->nextStart, volume, immediate ? 1 : 0};
    RySoundPlayStereo(&r);
    AdvanceStart(t);
}

void FadeOut(RyMusicSlot& s)
{
    s.fadeSpeed = -1.0f;
    s.stopAfterFade = 1;
}

bool FadingOut(const RyMusicSlot& s)
{
    return s.stopAfterFade && s.fadeSpeed < 0.0f;
}

int32_t SlotCue(RyMusicSlot& s)
{
    RyMusicListTrack* t = Active(s);
    if (!t || SampleFor(t, ActiveVariant(s)) < 0) return -4;
    if (s.state >= RY_MUSIC_SLOT_CUE_REQUESTED) return -5;
    s.fadeLevel = 1.0f;
    if (!rySoundInitialised || rySoundOff) return -6;
    PlayOn(s, t, ActiveVariant(s), 1, false);
    SetState(s, RY_MUSIC_SLOT_CUE_REQUESTED);
    return 1;
}

int32_t SlotStart(RyMusicPlayerState* pl, int index, uint32_t flags)
{
    RyMusicSlot& s = pl->slots[index];
    RyMusicSlot& other = pl->slots[index ^ 1];
    RyMusicListTrack* t = Active(s);
    if (!t || SampleFor(t, ActiveVariant(s)) < 0) return -4;
    if (Active(other) && !(flags & 2) && other.state == RY_MUSIC_SLOT_PLAYING) FadeOut(other);
    s.fadeSpeed = 1.0f;
    s.stopAfterFade = 0;
    const int32_t status = RyStreamStatus(s.stream);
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
int ChooseSlot(RyMusicPlayerState* pl, RyMusicListTrack* t, int32_t* refusal)
{
    RyMusicSlot* s = pl->slots;
    auto idle = [&](int i) { return s[i].state == RY_MUSIC_SLOT_IDLE; };
    auto cuedOther = [&](int i, bool notCutscene) {
        RyMusicListTrack* a = Active(s[i]);
        return s[i].state == RY_MUSIC_SLOT_CUED && a && (notCutscene ? a->kind != 16 : a->kind != t->kind);
    };
    if (t->kind == 16) {
        for (int i : {0, 1})
            if (idle(i)) return i;
        for (int i : {0, 1})
            if (cuedOther(i, false)) return i;
        for (int i : {0, 1})
            if (FadingOut(s[i])) return i;
        StreamCommand(s[1], RY_STREAM_CMD_STOP);
        SetState(s[1], RY_MUSIC_SLOT_IDLE);
        return 1;
    }
    if (t->kind == 8) {
        for (int i : {0, 1}) {
            RyMusicListTrack* a = Active(s[i]);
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

int32_t Assign(RyMusicPlayerState* pl, int i, RyMusicListTrack* t, bool starting)
{
    RyMusicSlot& s = pl->slots[i];
    if (Active(s) == t) return -5;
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
    SetState(s, RY_MUSIC_SLOT_IDLE);
    RyAudioError(&rySoundSystem, starting ? "Playing %s (%d) on Stream %d" : "Cueing track %s (%d) on Stream %d",
                 t->path0 ? t->path0 : "", int(t->kind), s.stream);
    return 1;
}

int SlotOf(RyMusicPlayerState* pl, const RyMusicListTrack* t)
{
    for (int i : {0, 1})
        if (t && Active(pl->slots[i]) == t) return i;
    return -1;
}

// The common checks of cue and start: the kind's current track, or a result.
int32_t Usable(RyMusicPlayerState* pl, uint32_t kind, RyMusicListTrack** out)
{
    if (!pl || !rySoundInitialised) return -1;
    if (!pl->currentBlock) return -2;
    const int k = KindIndex(kind);
    if (k < 0) return -3;
    RyMusicListTrack* t = Current(pl, k);
    if (!t || SampleFor(t, pl->variant) < 0) return -3;
    *out = t;
    return 0;
}

void OverlayEnd(RyMusicSlot& s)
{
    RyMusicListTrack* a = Active(s);
    if (!a || a->kind != 8) return;
    s.active = 0;
    if (s.mainTrack) {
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

void RyMusicPlayerInit(RyMusicPlayerState* pl, RyMusicList* list)
{
    *pl = RyMusicPlayerState{};
    if (!list) return;
    pl->blocks = list->blocks;
    pl->ownBlock = 0;
    pl->ownTracks = list->tracks;
    pl->ownTrackCount = int32_t(list->trackCount);
    pl->currentBlock = list->blockCount ? &list->blocks[0] : nullptr;
}

int32_t RyMusicFindTrack(RyMusicPlayerState* pl, uint32_t kind, const char* name)
{
    const int k = KindIndex(kind);
    if (!pl || k < 0) return -1;
    auto pack = [pl](const RyMusicListTrack* t) -> int32_t {
        if (!t || !pl->blocks) return -1;
        const RyMusicBlock* b = pl->currentBlock;
        if (b && t >= b->tracks && t < b->tracks + b->trackCount)
            return int32_t((b - pl->blocks) << 11 | (t - b->tracks));
        if (pl->ownTracks && t >= pl->ownTracks && t < pl->ownTracks + pl->ownTrackCount)
            return pl->ownBlock << 11 | int32_t(t - pl->ownTracks);
        return -1;
    };
    if (!name) return pack(Current(pl, k));
    if (const RyMusicBlock* b = pl->currentBlock)
        for (uint32_t i = 0; i < b->trackCount; ++i)
            if (b->tracks[i].kind == kind && b->tracks[i].ident && SameText(b->tracks[i].ident, name))
                return pack(&b->tracks[i]);
    for (int32_t i = 0; pl->ownTracks && i < pl->ownTrackCount; ++i)
        if (pl->ownTracks[i].kind == kind && pl->ownTracks[i].ident && SameText(pl->ownTracks[i].ident, name))
            return pack(&pl->ownTracks[i]);
    return -1;
}

int32_t RyMusicSetKindTrack(RyMusicPlayerState* pl, uint32_t kind, int32_t packed)
{
    const int k = KindIndex(kind);
    if (!pl || k < 0 || !pl->currentBlock) return 0;
    if (packed == -1) {
        pl->currentBlock->current[k] = nullptr;
        return 0;
    }
    const int32_t block = packed >> 11, index = packed & 2047;
    RyMusicListTrack* t = nullptr;
    const RyMusicBlock* cb = pl->currentBlock;
    if (pl->blocks && block == int32_t(cb - pl->blocks) && uint32_t(index) < cb->trackCount)
        t = &cb->tracks[index];
    else if (block == pl->ownBlock && index < pl->ownTrackCount && pl->ownTracks)
        t = &pl->ownTracks[index];
    if (!t) return 0;
    pl->currentBlock->current[k] = t;
    return 1;
}

void RyMusicFadeVolume(RyMusicPlayerState* pl, float volume, float seconds)
{
    if (!pl) return;
    if (seconds == 0.0f) {
        pl->currentVolume = pl->targetVolume = volume;
        pl->fadeRate = 0.0f;
    } else {
        pl->targetVolume = volume;
        pl->fadeRate = 1.0f / seconds;
    }
}

int32_t RyMusicPlayKind(RyMusicPlayerState* pl, uint32_t kind)
{
    RyMusicListTrack* t = nullptr;
    if (const int32_t bad = Usable(pl, kind, &t)) return bad;
    if (const int at = SlotOf(pl, t); at >= 0) return 1;
    int32_t refusal = -5;
    const int i = ChooseSlot(pl, t, &refusal);
    if (i < 0) return refusal;
    if (const int32_t r = Assign(pl, i, t, false); r < 0) return r;
    return SlotCue(pl->slots[i]);
}

int32_t RyMusicPlay(RyMusicPlayerState* pl, uint32_t kind, uint32_t flags)
{
    RyMusicListTrack* t = nullptr;
    if (const int32_t bad = Usable(pl, kind, &t)) return bad;
    RyMusicSlot* s = pl->slots;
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

int32_t RyStreamPlayTrack(RyMusicPlayerState* pl, uint32_t kind, uint32_t flags)
{
    if (pl && pl->imposePaused) return 1;
    return RyMusicPlay(pl, kind, flags);
}

int32_t RyMusicStopKinds(RyMusicPlayerState* pl, uint32_t kinds, uint32_t flags)
{
    if (!pl || !rySoundInitialised) return 0;
    int32_t affected = 0;
    for (int k = 0; k < RY_MUSIC_LIST_KINDS; ++k) {
        if (!(kinds & (1u << k))) continue;
        const int i = SlotOf(pl, Current(pl, k));
        if (i < 0) continue;
        RyMusicSlot& s = pl->slots[i];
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

int32_t RyMusicStop(RyMusicPlayerState* pl, uint32_t flags)
{
    if (!pl || !rySoundInitialised) return 0;
    for (RyMusicSlot& s : pl->slots) {
        if (s.state < RY_MUSIC_SLOT_SPARE) continue;
        if (flags & 1) {
            FadeOut(s);
        } else {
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

int32_t RyMusicPauseKinds(RyMusicPlayerState* pl, uint32_t kinds)
{
    if (!pl || !rySoundInitialised) return 0;
    int32_t changed = 0;
    for (int k = 0; k < RY_MUSIC_LIST_KINDS; ++k) {
        if (!(kinds & (1u << k))) continue;
        const int i = SlotOf(pl, Current(pl, k));
        if (i < 0) continue;
        RyMusicSlot& s = pl->slots[i];
        if ((s.state == RY_MUSIC_SLOT_START_REQUESTED || s.state == RY_MUSIC_SLOT_PLAYING) && !s.pausedByGame) {
            StreamCommand(s, RY_STREAM_CMD_PAUSE);
            s.pausedByGame = 1;
            changed = 1;
        }
    }
    return changed;
}

int32_t RyMusicResumeKinds(RyMusicPlayerState* pl, uint32_t kinds)
{
    if (!pl || !rySoundInitialised) return 0;
    int32_t changed = 0;
    for (int k = 0; k < RY_MUSIC_LIST_KINDS; ++k) {
        if (!(kinds & (1u << k))) continue;
        const int i = SlotOf(pl, Current(pl, k));
        if (i < 0 || !pl->slots[i].pausedByGame) continue;
        StreamCommand(pl->slots[i], RY_STREAM_CMD_RESUME);
        pl->slots[i].pausedByGame = 0;
        changed = 1;
    }
    return changed;
}

void RyMusicImposePause(RyMusicPlayerState* pl)
{
    if (!pl || !rySoundInitialised) return;
    for (int i : {0, 1}) {
        RyMusicSlot& s = pl->slots[i];
        if (s.state == RY_MUSIC_SLOT_SPARE || s.state == RY_MUSIC_SLOT_CUED) continue;
        StreamCommand(s, RY_STREAM_CMD_PAUSE);
        SetState(s, RY_MUSIC_SLOT_CUED);
        pl->imposePaused |= uint8_t(1u << i);
    }
}

void RyMusicImposeResume(RyMusicPlayerState* pl)
{
    if (!pl || !rySoundInitialised) return;
    for (int i : {0, 1}) {
        if (!(pl->imposePaused & (1u << i))) continue;
        StreamCommand(pl->slots[i], RY_STREAM_CMD_RESUME);
        SetState(pl->slots[i], RY_MUSIC_SLOT_PLAYING);
    }
    pl->imposePaused = 0;
}

void RyMusicUpdate(RyMusicPlayerState* pl, float dt)
{
    if (!pl || !rySoundInitialised) return;
    RyMusicSlot* slots = pl->slots;
    const bool sounding = slots[0].state == RY_MUSIC_SLOT_CUED || slots[0].state == RY_MUSIC_SLOT_PLAYING ||
                          slots[1].state == RY_MUSIC_SLOT_CUED || slots[1].state == RY_MUSIC_SLOT_PLAYING;
    if (sounding && pl->fadeRate != 0.0f) {
        const float step = dt * pl->fadeRate;
        const float gap = pl->targetVolume - pl->currentVolume;
        if (std::fabs(gap) <= step) {
            pl->currentVolume = pl->targetVolume;
            pl->fadeRate = 0.0f;
        } else {
            pl->currentVolume += gap > 0.0f ? step : -step;
        }
    }
    if (dt == 0.0f) return;
    for (RyMusicSlot& s : pl->slots) {
        const int32_t status = RyStreamStatus(s.stream);
        if (s.state == RY_MUSIC_SLOT_PLAYING && s.fadeSpeed != 0.0f) {
            s.fadeLevel += s.fadeSpeed * dt;
            if (s.fadeLevel > 1.0f) {
                s.fadeLevel = 1.0f;
                s.fadeSpeed = 0.0f;
            } else if (s.fadeLevel < 0.0f) {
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
                SetState(s, RY_MUSIC_SLOT_STOPPING);
                OverlayEnd(s);
            }
            break;
        default: break;
        }
        if (RyMusicListTrack* t = Active(s)) {
            const int k = KindIndex(t->kind);
            const float kindVolume = k >= 0 ? pl->kindVolumes[k] : 1.0f;
            const float linear = pl->masterFactor * s.fadeLevel * kindVolume * pl->currentVolume * t->attenuation *
                                 pl->factorB * pl->factorA;
            s.lastVolume = linear;
            const float scaled = std::clamp(linear, 0.0f, 1.0f) * 16383.0f;
            RyStreamSetVolume(s.stream, int32_t(scaled));
        }
        s.timeInState += dt;
    }
}

int32_t RyMusicIsSettled(RyMusicPlayerState* pl, uint32_t kinds, int32_t packed)
{
    if (!pl) return 1;
    RyMusicUpdate(pl, 0.001f);
    for (const RyMusicSlot& s : pl->slots) {
        const RyMusicListTrack* t = Active(s);
        if (!t) continue;
        bool matches = false;
        if (packed == -1) {
            matches = (t->kind & kinds) != 0;
        } else {
            const RyMusicListTrack* wanted = nullptr;
            const int32_t block = packed >> 11, index = packed & 2047;
            if (pl->currentBlock && pl->blocks && block == int32_t(pl->currentBlock - pl->blocks) &&
                uint32_t(index) < pl->currentBlock->trackCount)
                wanted = &pl->currentBlock->tracks[index];
            matches = t == wanted;
        }
        if (!matches) continue;
        const int32_t st = s.state;
        if (st == 0 || st == 2 || st == 4 || st == 5 || st == 6) return 0;
    }
    return 1;
}

void RyMusicResetChannels(RyMusicPlayerState* pl)
{
    if (!pl) return;
    for (RyMusicSlot& s : pl->slots) {
        if (s.state != RY_MUSIC_SLOT_IDLE) SetState(s, RY_MUSIC_SLOT_IDLE);
        s.active = 0;
        s.fadeLevel = 0.0f;
        s.lastVolume = 0.0f;
        s.fadeSpeed = 0.0f;
    }
}

int32_t RyMusicGetTrackState(RyMusicPlayerState* pl, uint32_t kinds, int32_t packed)
{
    if (!pl) return 0;
    int32_t result = 0;
    for (const RyMusicSlot& s : pl->slots) {
        const RyMusicListTrack* t = Active(s);
        if (!t) continue;
        bool matches = packed == -1 && (t->kind & kinds);
        if (packed != -1 && pl->currentBlock && pl->blocks && (packed >> 11) == int32_t(pl->currentBlock - pl->blocks) &&
            uint32_t(packed & 2047) < pl->currentBlock->trackCount)
            matches = t == &pl->currentBlock->tracks[packed & 2047];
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

void RyMusicSetKindVolume(RyMusicPlayerState* pl, uint32_t kinds, float volume)
{
    if (!pl) return;
    const float v = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    for (int k = 0; k < RY_MUSIC_LIST_KINDS; ++k)
        if (kinds & (1u << k)) pl->kindVolumes[k] = v;
}
