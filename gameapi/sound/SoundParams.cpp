/*
 * Reads sound settings from parsed text and turns them into records that change, disable or
 * ungroup samples. A command takes a sample name, finds it in the sample table and, for overrides,
 * lets SoundParams_Read fill a record whose mask tells which values were given. GroupOverride and
 * SampleDisable add to the lists of the global configuration, while SampleOverride and
 * SampleUngroup add to the level manager passed as user data. The sample table must be there
 * first, as the commands do nothing without it.
 */
#include "gameapi/sound/SoundParams.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>

// Starts zeroed, so its sound pointer is null and the commands that go through it do nothing until
// it is set.
SoundConfigRecord gSoundConfig = {};

namespace {

bool Is(const char* word, const char* keyword)
{
    return RyStrICmp(word, keyword) == 0;
}

// On a failed allocation the list is unchanged and the block still belongs to the caller, who has
// to free it.
bool Append(SoundBlockList* list, void* block)
{
    auto* node = static_cast<SoundBlockNode*>(RyMemAlloc(0, sizeof(SoundBlockNode), 8, "SoundConfig"));
    if (!node) return false;
    node->next = nullptr;
    node->block = block;
    if (list->last)
        list->last->next = node;
    else
        list->first = node;
    list->last = node;
    ++list->count;
    return true;
}

// The allocator returns raw memory, so the record is assigned its defaults before use; the reader
// sets only the fields named in the text.
SoundOverride* NewOverride(int32_t sample)
{
    auto* record = static_cast<SoundOverride*>(RyMemAlloc(0, sizeof(SoundOverride), 8, "SoundOverride"));
    if (record) {
        *record = SoundOverride{};
        record->sampleIndex = sample;
    }
    return record;
}

SoundInterface* Sound(const SoundConfigRecord* config)
{
    return config ? config->sound : nullptr;
}

// Besides setting the mask bit, this raises the falloff's priority, which the group command tests
// before it copies a falloff to other members.
void DistanceGiven(SoundOverride* r)
{
    r->falloff.priority = kSfxFalloffGiven;
    r->mask |= kOverrideFalloff;
}

} // namespace

// Reads words until the parser has no more, skips unknown ones and returns 0 in every case. A
// repeated keyword overwrites the earlier value, and the mask keeps a given value apart from a
// default.
int32_t SoundParams_Read(SoundOverride* r, RyParser* p)
{
    if (!r || !p) return 0;
    char word[RY_PAR_BUFFER_BYTES];
    while (RyParReadWord(p, word, sizeof word)) {
        if (Is(word, "pitch")) {
            r->sampleRate = RyParGetInt(p);
            r->mask |= kOverrideSampleRate;
        } else if (Is(word, "pri")) {
            // Clamped before the narrowing cast, so 300 becomes 127 instead of wrapping to 44.
            r->priority = static_cast<int8_t>(std::clamp(RyParGetInt(p), -128, 127));
            r->mask |= kOverridePriority;
        } else if (Is(word, "loop")) {
            r->loop = 1;
            r->mask |= kOverrideLoop;
        } else if (Is(word, "pitch_rnd")) {
            r->pitchVariation = std::clamp(RyParGetFloat(p), 0.0f, 1.0f);
            r->mask |= kOverridePitchVariation;
        } else if (Is(word, "volume")) {
            const int32_t v = RyParGetInt(p);
            // Zero or a negative volume is ignored and leaves the mask bit clear, while a large
            // one is capped: 20000 becomes 16383.
            if (v > 0) {
                r->volume = static_cast<uint16_t>(std::min(v, 16383));
                r->mask |= kOverrideVolume;
            }
        } else if (Is(word, "newvolume")) {
            r->volume = Sfx_VolumeFromNewVolume(RyParGetFloat(p));
            r->mask |= kOverrideVolume;
        } else if (Is(word, "volume_rnd")) {
            // The variation can only lower the volume, so a positive number becomes 0.
            r->volumeVariation = std::clamp(RyParGetFloat(p), -1.0f, 0.0f);
            r->mask |= kOverrideVolumeVariation;
        } else if (Is(word, "linear")) {
            r->falloff.mode = kSfxFalloffLinear;
            DistanceGiven(r);
        } else if (Is(word, "invx2") || Is(word, "inv_xsqr")) {
            r->falloff.mode = kSfxFalloffInverseSquare;
            DistanceGiven(r);
        } else if (Is(word, "near")) {
            // Either distance alone marks the whole falloff as given, and 300 is cut to 250.
            r->falloff.nearDist = std::clamp(RyParGetFloat(p), 0.0f, 250.0f);
            DistanceGiven(r);
        } else if (Is(word, "far")) {
            r->falloff.farDist = std::clamp(RyParGetFloat(p), 0.0f, 250.0f);
            DistanceGiven(r);
        } else if (Is(word, "duck_music")) {
            const float v = RyParGetFloat(p);
            // A level outside 0 to 1 is dropped, not clamped: 1.5 sets neither the level nor the
            // ducking flag.
            if (v >= 0.0f && v <= 1.0f) {
                r->duckMusic = 1;
                r->duckLevel = v;
                // The flag bit makes a consumer turn the sample's ducking on.
                r->mask |= kOverrideDuckLevel | kOverrideDuckMusic;
            }
        } else if (Is(word, "duck_attack")) {
            r->duckAttack = RyParGetFloat(p);
            r->mask |= kOverrideDuckAttack;
        } else if (Is(word, "duck_decay")) {
            r->duckDecay = RyParGetFloat(p);
            r->mask |= kOverrideDuckDecay;
        }
    }
    return 0;
}

void Config_GroupOverrideCommand(RyParser* p)
{
    SoundInterface* sound = Sound(&gSoundConfig);
    // The parser moves on to the sample name before the sound system is checked, so the word is
    // consumed even when the command then does nothing.
    if (!p || !RyParNextWord(p) || !sound || !sound->samples || !sound->buckets || sound->sampleCount <= 0) return;
    char name[RY_PAR_BUFFER_BYTES];
    RyParWordText(p, name, sizeof name);
    const int32_t index = Sfx_FindSampleIndex(sound, name);
    if (index < 0) return;
    // The group the named sample leads; a sample in no group stands alone.
    const uint16_t g = sound->samples[index].group;
    // A first of -1 with a count of 1 stands for a sample without a group, and the loop below then
    // uses the named sample's own index.
    int32_t first = -1, count = 1;
    if (g != kSfxNone && g < sound->groupCount) {
        first = sound->groups[g].first;
        count = sound->groups[g].count;
        // A group must lie wholly inside the member table: first 10 with count 4 needs 14 entries,
        // so a table of 12 ends the command.
        if (first < 0 || count < 0 || first + count > sound->memberCount) return;
    }
    SoundOverride* lead = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t sample = first >= 0 ? sound->members[first + i] : index;
        SoundOverride* record = NewOverride(sample);
        if (!record) return;
        // The parameters can be read from the parser only once, so the first record takes them and
        // the other members copy from it. Each record keeps its own sample index.
        if (!lead) {
            SoundParams_Read(record, p);
            lead = record;
        } else {
            record->loop = lead->loop;
            record->sampleRate = lead->sampleRate;
            record->pitchVariation = lead->pitchVariation;
            record->volume = lead->volume;
            record->volumeVariation = lead->volumeVariation;
            record->priority = lead->priority;
            record->noReverb = lead->noReverb;
            record->duckMusic = lead->duckMusic;
            record->duckLevel = lead->duckLevel;
            record->duckAttack = lead->duckAttack;
            record->duckDecay = lead->duckDecay;
            record->mask = lead->mask;
            // Copied only when the text gave a falloff; otherwise the record keeps its default
            // one.
            if (lead->falloff.priority) record->falloff = lead->falloff;
        }
        if (!Append(&gSoundConfig.overrides, record)) {
            // The record is not in the list yet, so it is freed here. Returning at once matters,
            // because lead may be this very record; those appended earlier stay in force.
            RyMemFree(0, record);
            return;
        }
    }
}

void Config_DisableSample(SoundConfigRecord* config, const char* name)
{
    SoundInterface* sound = Sound(config);
    if (!sound || !name || !sound->samples || !sound->buckets) return;
    const int32_t index = Sfx_FindSampleIndex(sound, name);
    if (index < 0) return;
    // Samples are stored by the low 16 bits of their handle, not by table index, and the duplicate
    // check compares the same value.
    const uint16_t sample = static_cast<uint16_t>(sound->samples[index].Handle());
    // A sample already listed is left alone, so repeating the command does not grow the list.
    for (const SoundBlockNode* n = config->disabled.first; n; n = n->next)
        if (static_cast<const DisabledSample*>(n->block)->sample == sample) return;
    auto* node = static_cast<DisabledSample*>(RyMemAlloc(0, sizeof(DisabledSample), 4, "SampleDisable"));
    if (!node) return;
    node->sample = sample;
    if (!Append(&config->disabled, node)) RyMemFree(0, node);
}

void Config_SampleDisableCommand(RyParser* p)
{
    if (!p || !RyParNextWord(p)) return;
    char name[RY_PAR_BUFFER_BYTES];
    RyParWordText(p, name, sizeof name);
    Config_DisableSample(&gSoundConfig, name);
}

namespace {

// The running sound system when its sample table is there.
SoundInterface* SampleTable()
{
    // Uses the running sound system, whereas the group and disable commands go through the pointer
    // in the configuration.
    SoundInterface* sound = gSoundSystem;
    return sound && sound->samples && sound->buckets ? sound : nullptr;
}

// These two adapters fit the table's signature and ignore the user pointer, since their commands
// write to the global configuration.
void GroupOverrideSetting(RyParser* p, void*) { Config_GroupOverrideCommand(p); }
void SampleDisableSetting(RyParser* p, void*) { Config_SampleDisableCommand(p); }

} // namespace

// The user pointer must be the level's SoundLevelManager. Only the named sample is overridden,
// even when it leads a group.
void LevelSettings_SampleOverride(RyParser* p, void* user)
{
    auto* manager = static_cast<SoundLevelManager*>(user);
    SoundInterface* sound = SampleTable();
    if (!p || !manager || !sound || !RyParNextWord(p))
        return;
    char name[RY_PAR_BUFFER_BYTES];
    RyParWordText(p, name, sizeof name);
    const int32_t index = Sfx_FindSampleIndex(sound, name);
    if (index < 0)
        return;
    SoundOverride* record = NewOverride(index);
    if (!record)
        return;
    SoundParams_Read(record, p);
    // The manager takes the filled record from here; nothing in this function frees it afterwards.
    manager->AddOverride(record);
}

// Follows the same steps as Config_DisableSample, but the entry goes into the level manager's own
// list, again at most once per sample.
void SoundLevelManager_UngroupSample(SoundLevelManager* manager, const char* name)
{
    SoundInterface* sound = SampleTable();
    if (!manager || !name || !sound)
        return;
    const int32_t index = Sfx_FindSampleIndex(sound, name);
    if (index < 0)
        return;
    const auto sample = static_cast<uint16_t>(sound->samples[index].Handle());
    for (const SoundBlockNode* n = manager->ungrouped.first; n; n = n->next)
        if (static_cast<const UngroupedSample*>(n->block)->sample == sample)
            return;
    auto* node = static_cast<UngroupedSample*>(RyMemAlloc(0, sizeof(UngroupedSample), 4, "SampleUngroup"));
    if (!node)
        return;
    node->sample = sample;
    if (!Append(&manager->ungrouped, node))
        RyMemFree(0, node);
}

void LevelSettings_SampleUngroup(RyParser* p, void* user)
{
    if (!p || !RyParNextWord(p))
        return;
    char name[RY_PAR_BUFFER_BYTES];
    RyParWordText(p, name, sizeof name);
    SoundLevelManager_UngroupSample(static_cast<SoundLevelManager*>(user), name);
}

// Links the setting names to their handlers; the null pair marks the end of the table and has to
// stay last.
const RyParCommandEx kLevelSettingsSoundCommands[] = {
    {"SampleOverride", &LevelSettings_SampleOverride},
    {"SampleUngroup", &LevelSettings_SampleUngroup},
    {"GroupOverride", &GroupOverrideSetting},
    {"SampleDisable", &SampleDisableSetting},
    {nullptr, nullptr},
};

// Empties both lists but leaves the sound pointer, so the configuration can be filled again
// straight away.
void SoundConfig_Clear(SoundConfigRecord* config)
{
    if (!config) return;
    SoundBlockList_Clear(&config->overrides);
    SoundBlockList_Clear(&config->disabled);
}

void BgJob_Nothing(void*) {}
