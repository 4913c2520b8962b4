/*
 * Reads the sound-effect configuration into a fixed table of sample records, then finds records by
 * name, picks members of groups and works out which samples should be resident.
 * SoundInterface_InitSampleTable must have set up the arrays before SoundInterface_LoadSampleTable
 * runs the command handlers, which reach the table through gLoad and append records with
 * Sfx_AddSample. Names are found through hash chains linked by record index, and each group is a
 * run in one shared member array. The group pickers receive just an index, so they depend on
 * gSfxGroupTable being set. Needed and request sets hold one bit for each engine handle.
 */
#include "gameapi/sound/SfxSampleTable.h"

#include "gameapi/framework/ConfigPlatform.h"
#include "gameapi/framework/GameFrameworkOptions.h"
#include "gameapi/sound/Audio3DDistance.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/rysoundregistry.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rysound3/rysamplebank.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

// Written after a config has been opened and read; a failed open leaves the previous value.
float gAudioCfgLoadSeconds = 0.0f;

namespace {

uint32_t gCrcTable[256];

void BuildCrcTable()
{
    static bool built = false;
    if (built)
        return;
    // Entry i is the CRC-32 remainder of byte i, highest bit first. For i = 1 the bit reaches the
    // top after seven shifts, and the eighth step leaves 0x04C11DB7 itself.
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        gCrcTable[i] = crc;
    }
    built = true;
}

// Folds ASCII letters only and ignores the locale, so a name hashes the same in upper and lower
// case.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// What the command handlers of one load work on.
struct LoadState {
    SoundInterface* sound = nullptr;
    char basePath[kSfxPathBytes] = {};
};
// Command handlers receive nothing but the parser, so the load's state reaches them through this
// pointer. It is null outside a load, and it points at a local of SoundInterface_LoadSampleTable.
LoadState* gLoad = nullptr;

bool Is(const char* word, const char* keyword)
{
    return RyStrICmp(word, keyword) == 0;
}

float NextFloat(RyParser* p)
{
    return RyParGetFloat(p);
}

// ---- commands

void CmdBasePath(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    const size_t n = std::strlen(word);
    // A base path that does not fit is dropped whole and not cut short, so later file names are
    // used without a prefix.
    if (n >= sizeof gLoad->basePath) {
        gLoad->basePath[0] = 0;
        return;
    }
    std::memcpy(gLoad->basePath, word, n + 1);
}

void CmdDefault(RyParser* p)
{
    if (!gLoad || !gLoad->sound)
        return;
    SfxFalloff& d = gLoad->sound->defaultFalloff;
    Audio3DDistance_Parse(&d, p);
    // The mark ranks these values above those a new record starts with. Sample lines copy them
    // when they are read, so a Default line acts on the samples after it.
    d.priority = kSfxFalloffFromDefaults;
}

// Gathers the whole line in a local record and commits it at the end. The record's name is a heap
// string that passes to the table when the record is added and is freed on each path that refuses
// it.
void CmdSample(RyParser* p)
{
    SoundInterface* sound = gLoad->sound;
    SfxSample record = SfxSample_Defaults();
    const SfxFalloff* defaults = SoundInterface_DefaultFalloff(sound);
    if (defaults->priority > record.falloff.priority) {
        record.falloff = *defaults;
        record.falloff.priority = kSfxFalloffFromDefaults;
    }
    char path[kSfxPathBytes] = {};
    bool havePath = false, pathTooLong = false;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParReadWord(p, word, sizeof word)) {
        if (Is(word, "name")) {
            if (RyParReadWord(p, word, sizeof word)) {
                // A second "name" on the same line replaces the first, whose memory has to go
                // before the pointer is overwritten.
                RyMemFree(0, record.name);
                const size_t n = std::strlen(word) + 1;
                record.name = static_cast<char*>(RyMemAlloc(0, uint32_t(n), 1, "SfxSample"));
                if (record.name)
                    std::memcpy(record.name, word, n);
            }
        } else if (Is(word, "fname")) {
            if (RyParReadWord(p, word, sizeof word)) {
                // The two parts are joined without a separator, so the base path must end in one:
                // "sfx\" and "a.wav" give "sfx\a.wav". A BasePath line acts on the samples that
                // follow it.
                const int written = std::snprintf(path, sizeof path, "%s%s", gLoad->basePath, word);
                // snprintf returns the length it wanted to write, so a result of at least the
                // buffer size means that the path was cut.
                pathTooLong = written < 0 || written >= int(sizeof path);
                havePath = true;
            }
        } else if (Is(word, "samplerate")) {
            record.sampleRate = RyParGetInt(p);
        } else if (Is(word, "pitch")) {
            record.pitch = NextFloat(p);
        } else if (Is(word, "force2d")) {
            record.flags |= kSfxForce2D;
        } else if (Is(word, "pri")) {
            // Clamped before the narrowing: 200 becomes 127, where a plain cast would wrap it to
            // -56.
            record.priority = int8_t(std::clamp(RyParGetInt(p), -128, 127));
        } else if (Is(word, "loop")) {
            record.flags |= kSfxLoop;
        } else if (Is(word, "pitch_rnd")) {
            record.pitchVariation = std::clamp(NextFloat(p), 0.0f, 1.0f);
        } else if (Is(word, "no_diff")) {
            record.flags |= kSfxNoDiff;
        } else if (Is(word, "volume")) {
            const int32_t v = RyParGetInt(p);
            // Zero and negative volumes are ignored, which leaves the full 16383 or an earlier
            // value in place.
            if (v > 0)
                record.volume = uint16_t(std::min(v, 16383));
        } else if (Is(word, "newvolume")) {
            record.volume = Sfx_VolumeFromNewVolume(NextFloat(p));
        } else if (Is(word, "volume_rnd")) {
            record.volumeVariation = std::clamp(NextFloat(p), -1.0f, 0.0f);
        } else if (Is(word, "linear")) {
            record.falloff.mode = kSfxFalloffLinear;
            // One falloff word marks the whole falloff as given. The fields the line does not
            // mention keep what was copied from the defaults above.
            record.falloff.priority = kSfxFalloffGiven;
        } else if (Is(word, "invx2")) {
            record.falloff.mode = kSfxFalloffInverseSquare;
            record.falloff.priority = kSfxFalloffGiven;
        } else if (Is(word, "near")) {
            record.falloff.nearDist = std::clamp(NextFloat(p), 0.0f, 250.0f);
            record.falloff.priority = kSfxFalloffGiven;
        } else if (Is(word, "far")) {
            record.falloff.farDist = std::clamp(NextFloat(p), 0.0f, 250.0f);
            record.falloff.priority = kSfxFalloffGiven;
        } else if (Is(word, "global")) {
            record.flags |= kSfxGlobal;
        } else if (Is(word, "rumble")) {
            // The four values are read in this fixed order, so each statement has to stay in its
            // place.
            record.rumbleStrength = std::clamp(NextFloat(p), 0.0f, 5.0f);
            record.rumbleCount = std::clamp(RyParGetInt(p), 0, 255);
            record.rumble2 = std::clamp(NextFloat(p), 0.0f, 5.0f);
            record.rumble3 = std::clamp(NextFloat(p), 0.0f, 5.0f);
        } else if (Is(word, "duck_music")) {
            const float v = NextFloat(p);
            // A level outside 0 to 1 sets neither the flag nor the level, so the sample does not
            // duck the music.
            if (v >= 0.0f && v <= 1.0f) {
                record.flags |= kSfxDuckMusic;
                record.duckLevel = v;
            }
        } else if (Is(word, "duck_attack")) {
            record.duckAttack = NextFloat(p);
        } else if (Is(word, "duck_decay")) {
            record.duckDecay = NextFloat(p);
        } else if (Is(word, "NoReverb")) {
            record.flags |= kSfxNoReverb;
        }
    }
    // A line without a file, or whose path does not fit, defines nothing.
    if (sound->loadFailed || !havePath || pathTooLong || !record.name) {
        RyMemFree(0, record.name);
        return;
    }
    const int32_t handle = RySampleLoad(path, 0, (record.flags & kSfxGlobal) ? 1 : 0);
    if (handle < 0) {
        // The check above reads this flag, so after one refused registration the remaining Sample
        // lines of the load define nothing. The next load resets it.
        sound->loadFailed = 1;
        RyMemFree(0, record.name);
        return;
    }
    // A new record has all handle bits set, meaning no handle, so they are cleared before the real
    // handle goes in. The option bits stay.
    record.flags = (record.flags & ~kSfxHandleMask) | (uint32_t(handle) & kSfxHandleMask);
    if (!Sfx_AddSample(sound, record))
        RyMemFree(0, record.name);
}

struct ModeName {
    uint32_t hash;
    SfxGroupMode mode;
    const char* name;
};

// Compares hashes first and the text after that, so a hash collision cannot pick a wrong mode.
// Case does not matter, and an unknown word gives kSfxNoRepeat.
SfxGroupMode ModeOf(const char* word)
{
    static ModeName modes[] = {
        {0, kSfxNoRepeat, "NOREPEAT"},
        {0, kSfxSomeRepeat, "SOMEREPEAT"},
        {0, kSfxLinear, "LINEAR"},
        {0, kSfxPingPong, "PINGPONG"},
    };
    static bool hashed = false;
    if (!hashed) {
        for (ModeName& m : modes)
            m.hash = Sfx_HashName(m.name);
        hashed = true;
    }
    const uint32_t hash = Sfx_HashName(word);
    for (const ModeName& m : modes)
        if (m.hash == hash && Is(word, m.name))
            return m.mode;
    return kSfxNoRepeat;
}

} // namespace

// Works on the table being read, else on the running sound system's.
void AudioCfg_Group(RyParser* p)
{
    SoundInterface* sound = gLoad ? gLoad->sound : gSoundSystem;
    if (!sound || !p)
        return;
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    const int32_t leader = Sfx_FindSampleIndex(sound, word);
    if (leader < 0)
        return;
    if (sound->groupCount >= kSfxMaxGroups || sound->memberCount >= kSfxMaxGroupMembers) {
        while (RyParReadWord(p, word, sizeof word)) {
        }
        return;
    }
    const int32_t index = sound->groupCount++;
    SfxGroup& group = sound->groups[index];
    group = SfxGroup{};
    // A group is the run of count entries from first. Its members must therefore be appended one
    // after another, with nothing from another group between them.
    group.first = int16_t(sound->memberCount);
    group.count = 1;
    group.lastPick = int16_t(sound->memberCount);
    group.pick = &SfxGroup_PickNoRepeat;
    sound->members[sound->memberCount++] = int16_t(leader);
    // A sample named in two groups is a member of both, but its record points at the one read
    // last.
    sound->samples[leader].group = uint16_t(index);
    while (RyParReadWord(p, word, sizeof word)) {
        const int32_t member = Sfx_FindSampleIndex(sound, word);
        // Each word is tried as a sample name before it is tried as an option, so a sample called
        // "seq" would be taken as a member.
        if (member >= 0) {
            // With the member array full, further names are skipped but the line is still read on,
            // so a later "seq" takes effect.
            if (sound->memberCount >= kSfxMaxGroupMembers)
                continue;
            group.lastPick = int16_t(sound->memberCount);
            sound->members[sound->memberCount++] = int16_t(member);
            sound->samples[member].group = uint16_t(index);
            ++group.count;
            continue;
        }
        if (!Is(word, "seq") || !RyParReadWord(p, word, sizeof word))
            continue;
        switch (ModeOf(word)) {
        case kSfxSomeRepeat:
            group.pick = &SfxGroup_PickSomeRepeat;
            break;
        case kSfxLinear:
            group.pick = &SfxGroup_PickLinear;
            break;
        case kSfxPingPong:
            group.pick = &SfxGroup_PickPingPong;
            group.direction = 1;
            break;
        case kSfxNoRepeat:
            group.pick = &SfxGroup_PickNoRepeat;
            break;
        }
    }
}

namespace {

void CmdVolScale3D(RyParser* p)
{
    gLoad->sound->volumeScale3D = NextFloat(p);
}

// Lets the config contain these commands without any effect on the table.
void CmdIgnored(RyParser*) {}

const RyParCommand kAudioCfgCommands[] = {
    {"IfPlatform", Config_IfPlatformCommand},
    {"BasePath", CmdBasePath},
    {"Default", CmdDefault},
    {"Sample", CmdSample},
    {"Group", AudioCfg_Group},
    {"VolScale3D", CmdVolScale3D},
    {"Audio", CmdIgnored},
    {"Reverb", CmdIgnored},
    {nullptr, nullptr},
};

// The group's candidates: positions of members (at most the first 128) whose
// record is inside the table and whose engine sample is resident.
int32_t Candidates(const SoundInterface* sound, const SfxGroup& group, int16_t* out)
{
    int32_t n = 0;
    // The limit matches the array of 128 positions that PickMember passes in, so out must have
    // room for that many.
    const int32_t count = std::min<int32_t>(group.count, 128);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t at = group.first + i;
        if (at < 0 || at >= kSfxMaxGroupMembers)
            break;
        const int32_t record = sound->members[at];
        if (record < 0 || record >= sound->sampleCount)
            continue;
        if (!RySampleIsLoaded(sound->samples[record].Handle()))
            continue;
        // What is stored is the position within the group and not the record index. If the second
        // of three members is not resident, the result is {0, 2} with n = 2.
        out[n++] = int16_t(i);
    }
    return n;
}

SfxGroup* GroupOf(int32_t group)
{
    SoundInterface* sound = gSfxGroupTable;
    if (!sound || group < 0 || group >= sound->groupCount)
        return nullptr;
    return &sound->groups[group];
}

// Relies on the caller having checked gSfxGroupTable through GroupOf. A position outside the
// member array gives 0, which is also the index of the first record.
int32_t MemberAt(const SfxGroup& group, int32_t position)
{
    const int32_t at = group.first + position;
    return at >= 0 && at < kSfxMaxGroupMembers ? gSfxGroupTable->members[at] : 0;
}

} // namespace

uint16_t Sfx_VolumeFromNewVolume(float value)
{
    // NaN would pass through the clamp below, and converting it to an integer is undefined.
    // Infinities are turned into silence as well.
    if (!std::isfinite(value))
        value = 0.0f;
    // Zero and above is a linear gain, below zero is decibels: 0.5 gives 8191, and -20 is a gain
    // of 0.1 and gives 1638. At the floor of -96 the product is about 0.26, which is cut to 0.
    const double gain = value >= 0.0f ? double(value) : std::pow(10.0, std::max(double(value), -96.0) / 20.0);
    // Gains above 1 may exceed 16383, as 2.0 gives 32766; from a little over 4 the result stays at
    // 65535.
    return uint16_t(std::clamp(gain * 16383.0, 0.0, 65535.0));
}

SfxSample SfxSample_Defaults()
{
    SfxSample s{};
    // All handle bits set stands for a record that has no engine sample yet.
    s.flags = kSfxHandleMask;
    s.pitch = 1.0f;
    s.volume = 16383;
    s.next = kSfxNone;
    s.group = kSfxNone;
    s.duckLevel = 0.5f;
    s.duckAttack = 0.1f;
    s.duckDecay = 0.1f;
    return s;
}

// Runs the upper-cased characters through the CRC table from a start of 0, so "hit" and "HIT"
// agree. A null or an empty name gives 0.
uint32_t Sfx_HashName(const char* name)
{
    BuildCrcTable();
    uint32_t h = 0;
    for (const char* c = name; c && *c; ++c)
        h = (h << 8) ^ gCrcTable[uint8_t(Upper(*c)) ^ (h >> 24)];
    return h;
}

// May be called again: arrays that exist are kept, while the chains and the count are reset
// together so that no chain leads to a record that no longer counts.
void SoundInterface_InitSampleTable(SoundInterface* sound)
{
    if (!sound)
        return;
    BuildCrcTable();
    if (!sound->samples) {
        const uint32_t bytes = uint32_t(sizeof(SfxSample) * kSfxMaxSamples);
        sound->samples = static_cast<SfxSample*>(RyMemAlloc(0, bytes, 8, "SoundInterface"));
        // The memory must start as zeros because Sfx_AddSample reads the falloff already in a slot
        // before it writes the record.
        if (sound->samples)
            std::memset(static_cast<void*>(sound->samples), 0, bytes);
    }
    if (!sound->buckets)
        sound->buckets = static_cast<uint16_t*>(RyMemAlloc(0, kSfxBuckets * sizeof(uint16_t), 4, "SoundInterface"));
    if (sound->buckets)
        std::fill_n(sound->buckets, kSfxBuckets, kSfxNone);
    sound->sampleCount = 0;
}

void AudioCfg_Load(char** pathHolder, const char* newPath)
{
    // The holder owns its path as a heap string. A new path replaces the old one, and without one
    // the path already held is read again; freeing the last one is left to the caller.
    if (newPath && pathHolder) {
        RyMemFree(0, *pathHolder);
        const size_t n = std::strlen(newPath) + 1;
        *pathHolder = static_cast<char*>(RyMemAlloc(0, uint32_t(n), 1, "AudioCfg"));
        if (*pathHolder)
            std::memcpy(*pathHolder, newPath, n);
    }
    const auto started = std::chrono::steady_clock::now();
    RyParser* p = pathHolder && *pathHolder ? RyParOpenFile(*pathHolder) : nullptr;
    if (!p) {
        RyAssertMsg(0, 0, "Cannot find audio.cfg, is your path setup correctly?");
        return;
    }
    // The handlers use gLoad without checking it in most cases, so it has to be set before this
    // call.
    RyParRunCommands(p, kAudioCfgCommands);
    RyParCloseFile(p);
    gAudioCfgLoadSeconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - started).count();
}

void SoundInterface_LoadSampleTable(SoundInterface* sound)
{
    if (!sound || rySoundOff || gFrameworkEngineFlags.noSound)
        return;
    SoundInterface_InitMusic(sound);
    LoadState state;
    state.sound = sound;
    gLoad = &state;
    gSfxGroupTable = sound;
    char* path = nullptr;
    sound->loadFailed = 0;
    sound->sampleCount = 0;
    // If either array could not be allocated the config is not read, but the steps below still run
    // and leave an empty table.
    if (sound->samples && sound->buckets)
        AudioCfg_Load(&path, "audio\\audio.cfg");
    RySampleLoad(nullptr, 0, 0);
    RySoundBankInit(nullptr);
    // Marks from an earlier load are wiped before the set is handed over and applied.
    std::fill(std::begin(sound->needed), std::end(sound->needed), uint16_t(0));
    RySampleSetNeededSet(sound->needed, kSfxNeededWords);
    RySoundApplyNeeded(0);
    // Says that a load has run, not that it found anything: it is set even when the config could
    // not be opened.
    sound->loaded = 1;
    RyMemFree(0, path);
    // The state is a local of this function, so the pointer must not outlive it.
    gLoad = nullptr;
}

// Copies the record with its name pointer, so on true the table holds the name, and on false the
// caller still owns it.
bool Sfx_AddSample(SoundInterface* sound, const SfxSample& record)
{
    if (!sound || !sound->samples || !sound->buckets || sound->sampleCount >= kSfxMaxSamples)
        return false;
    const int32_t slot = sound->sampleCount;
    SfxSample& to = sound->samples[slot];
    // Saved before the record overwrites the slot. The falloff the slot held stays unless the new
    // one has a strictly higher priority.
    const SfxFalloff kept = to.falloff;
    to = record;
    if (record.falloff.priority <= kept.priority)
        to.falloff = kept;
    uint16_t& head = sound->buckets[Sfx_HashName(record.name) & 0xFF];
    // The new record becomes the head of its chain, so of two samples with the same name the later
    // one is found first.
    to.next = head;
    head = uint16_t(slot);
    ++sound->sampleCount;
    return true;
}

int32_t Sfx_FindSampleIndex(SoundInterface* sound, const char* name)
{
    if (!name || !sound || !sound->samples || !sound->buckets)
        return -1;
    // A corrupt chain ends after as many steps as there are records.
    int32_t steps = 0;
    // The index test also stops at a link to a slot beyond the current count, before its record is
    // read.
    for (uint16_t i = sound->buckets[Sfx_HashName(name) & 0xFF]; i != kSfxNone && i < sound->sampleCount &&
                                                                   steps <= sound->sampleCount;
         i = sound->samples[i].next, ++steps) {
        const char* candidate = sound->samples[i].name;
        if (candidate && RyStrNICmp(candidate, name, kSfxNameCompare) == 0)
            return i;
    }
    return -1;
}

namespace {

// A null list counts as empty.
bool Listed(const uint16_t* list, int32_t count, uint32_t handle)
{
    for (int32_t i = 0; list && i < count; ++i)
        if (list[i] == handle)
            return true;
    return false;
}

void SetNeeded(SoundInterface* sound, uint32_t handle)
{
    // Handle 37 is bit 5 of word 2. Handles past the limit are left out, so they cannot reach
    // beyond the set.
    if (handle < uint32_t(kSfxMaxSamples))
        sound->needed[handle >> 4] |= uint16_t(1u << (handle & 15));
}

} // namespace

// Adds marks to the set for the listed samples and the members of their groups, without clearing
// earlier ones. The list ends at count or at the first -1.
void Sfx_MarkSamplesNeeded(SoundInterface* sound, const int32_t* indices, int32_t count)
{
    if (!sound || !sound->samples || !indices)
        return;
    const SoundLevelManager* level = sound->levelManager;
    auto excluded = [&](int list, uint32_t handle) {
        return level && Listed(level->excluded[list], level->excludedCount[list], handle);
    };
    for (int32_t n = 0; n < count && indices[n] != -1; ++n) {
        const int32_t index = indices[n];
        if (index < 0 || index >= sound->sampleCount)
            continue;
        const SfxSample& record = sound->samples[index];
        const uint32_t handle = record.Handle();
        // A sample on the first exclusion list also keeps its group from being marked through it.
        if (excluded(0, handle))
            continue;
        SetNeeded(sound, handle);
        // A sample without a group holds kSfxNone, which lies beyond the group count and ends here
        // too.
        if (record.group >= sound->groupCount)
            continue;
        const SfxGroup& group = sound->groups[record.group];
        for (int32_t m = 0; m < group.count; ++m) {
            const int32_t at = group.first + m;
            if (at < 0 || at >= kSfxMaxGroupMembers)
                break;
            const int32_t member = sound->members[at];
            if (member < 0 || member >= sound->sampleCount)
                continue;
            const uint32_t h = sound->samples[member].Handle();
            // The second exclusion list applies to the group's leader, at position 0, while the
            // first applies to each member.
            if ((m == 0 && excluded(1, h)) || excluded(0, h))
                continue;
            SetNeeded(sound, h);
        }
    }
}

namespace {

// The member at the position the chooser picks among the group's resident
// candidates (given the group and their number); the pick is remembered.
template <typename Choose>
int32_t PickMember(int32_t index, Choose choose)
{
    SfxGroup* group = GroupOf(index);
    if (!group)
        return 0;
    int16_t candidates[128];
    const int32_t n = Candidates(gSfxGroupTable, *group, candidates);
    const int32_t pick = choose(*group, n);
    group->lastPick = int16_t(pick);
    // The pick counts among the resident candidates and is turned back into a position in the
    // group. With none resident it falls back to the group's first member, and an unknown group
    // has already returned 0.
    return MemberAt(*group, n > 0 ? candidates[pick] : 0);
}

} // namespace

int32_t SfxGroup_PickNoRepeat(int32_t index)
{
    return PickMember(index, [](const SfxGroup& group, int32_t n) {
        if (n <= 0)
            return 0;
        const int32_t pick = int32_t((RyRandState(&gSfxGroupTable->randomState) >> 16) % uint32_t(n));
        // A repeat moves on to the next candidate and wraps at the end: with three candidates and
        // a last pick of 2, drawing 2 again gives 0. A lone candidate has to repeat.
        return pick != group.lastPick ? pick : pick + 1 >= n ? 0 : pick + 1;
    });
}

int32_t SfxGroup_PickSomeRepeat(int32_t)
{
    return 0;
}

int32_t SfxGroup_PickLinear(int32_t index)
{
    // Steps through the candidates and wraps: with three of them the picks run 0, 1, 2, 0. If
    // fewer are resident than before, a last pick beyond the end also restarts at 0.
    return PickMember(index, [](const SfxGroup& group, int32_t n) { return group.lastPick + 1 >= n ? 0 : group.lastPick + 1; });
}

int32_t SfxGroup_PickPingPong(int32_t index)
{
    return PickMember(index, [](SfxGroup& group, int32_t n) {
        if (!(group.lastPick > 0 && group.lastPick < n))
            group.direction = -group.direction;
        // Kept inside the candidates whatever the last pick was.
        return n > 0 ? std::clamp(group.lastPick + group.direction, 0, n - 1) : 0;
    });
}

int32_t Sfx_BuildResidentRequest(const SoundInterface* sound, SfxSampleRequest* request)
{
    *request = SfxSampleRequest{};
    if (!sound || !sound->samples)
        return 0;
    int32_t marked = 0;
    const int32_t count = std::min(sound->sampleCount, kSfxMaxSamples);
    for (int32_t i = 0; i < count; ++i) {
        const SfxSample& sample = sound->samples[i];
        const uint32_t handle = sample.Handle();
        // Skips samples not flagged global, handles outside the bit set, which include those of
        // records without a handle, and samples already loaded.
        if (!(sample.flags & kSfxGlobal) || handle >= uint32_t(kSfxNeededWords * 16) || RySampleIsLoaded(handle))
            continue;
        uint16_t& word = request->bits[handle >> 4];
        const uint16_t bit = uint16_t(1u << (handle & 15));
        // Records can share a handle; it is counted once, so the result is the number of samples
        // to load and not of records.
        if (!(word & bit)) {
            word |= bit;
            ++marked;
        }
    }
    return marked;
}

int32_t Sfx_LoadRequestedSamples(const SfxSampleRequest* request)
{
    if (!request || !RySoundNames.records)
        return 0;
    int32_t loaded = 0;
    for (uint32_t handle = 0; handle < uint32_t(kSfxNeededWords * 16) && handle < RY_SOUND_RECORDS; ++handle) {
        // Checked again because a sample may have been loaded between building the request and
        // running the job.
        if (!(request->bits[handle >> 4] & (1u << (handle & 15))) || RySampleIsLoaded(handle))
            continue;
        // A sample that fails to load adds nothing to the sum, and the loop goes on with the next
        // handle.
        loaded += RySoundLoadSample(&rySoundSystem, &RySoundNames.records[handle], handle);
    }
    return loaded;
}

namespace {
void LoadRequestedJob(RyBgProcMessage* message)
{
    SfxSampleRequest request;
    std::memcpy(&request, message->payload, sizeof request);
    Sfx_LoadRequestedSamples(&request);
}
} // namespace

void RySoundRequestResidentSamples(const SoundInterface* sound)
{
    // The request travels inside the message, so a set grown beyond the payload has to fail at
    // compile time.
    static_assert(sizeof(SfxSampleRequest) == kSfxRequestBytes && kSfxRequestBytes <= RY_BGPROC_PAYLOAD_BYTES);
    SfxSampleRequest request;
    // With nothing marked no job is posted.
    if (Sfx_BuildResidentRequest(sound, &request) > 0)
        RyBgProcPost(LoadRequestedJob, nullptr, &request, sizeof request);
}

// Gives 1 for a looped sample, 0 for one that is not, and -1 when there is no such record.
int32_t Sfx_IsSampleLooped(const SoundInterface* sound, int32_t index)
{
    if (index == -1 || !sound || !sound->samples)
        return -1;
    if (index < 0 || index >= sound->sampleCount)
        return -1; // not a record of the table
    return (sound->samples[index].flags & kSfxLoop) ? 1 : 0;
}

// The string still belongs to the table, so the caller must not free it.
const char* Sfx_GetSampleName(const SoundInterface* sound, int32_t index)
{
    if (index < 0 || !sound || !sound->samples || index >= sound->sampleCount)
        return nullptr;
    return sound->samples[index].name;
}
