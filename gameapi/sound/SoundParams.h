#pragma once

// Sound parameter words (pitch, priority, looping, volume, falloff, music
// ducking) read into a sound override, and the game configuration's
// "GroupOverride" and "SampleDisable" keywords.

#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryparse.h"

#include <cstdint>

struct RyParser;

// The one sound-override record: a consumer applies the fields whose mask bit is set.
using SoundOverride = SoundLevelOverride;

struct DisabledSample {
    uint16_t sample; // engine sample number
};

// The game configuration's sound lists; nodes own their blocks.
struct SoundConfigRecord {
    SoundBlockList overrides;   // SoundOverride blocks
    SoundBlockList disabled;    // DisabledSample blocks
    SoundInterface* sound;      // whose sample table names are looked up in
};
extern SoundConfigRecord gSoundConfig;

// Reads parameter words from the rest of the current line; returns 0 at the
// end of the line.
int32_t SoundParams_Read(SoundOverride* record, RyParser* parser);
// "GroupOverride" <group> <words...>: one override per member, the first
// reading the words and the others copying it.
void Config_GroupOverrideCommand(RyParser* parser);
// "SampleDisable" <name>.
void Config_SampleDisableCommand(RyParser* parser);
void Config_DisableSample(SoundConfigRecord* config, const char* name);
// The level settings' sample keywords; the parser's argument is the level's
// SoundLevelManager and names are those of the running sound system.
// "SampleOverride" <name> <words...>: one override of the sample.
void LevelSettings_SampleOverride(RyParser* parser, void* manager);
// "SampleUngroup" <name>.
void LevelSettings_SampleUngroup(RyParser* parser, void* manager);
// Lists the sample's engine number once in the manager's `ungrouped`.
void SoundLevelManager_UngroupSample(SoundLevelManager* manager, const char* name);
// The level-settings keywords of the sound code (null-ended).
extern const RyParCommandEx kLevelSettingsSoundCommands[];
// Frees every node and block of both lists.
void SoundConfig_Clear(SoundConfigRecord* config);

// An empty background job.
void BgJob_Nothing(void* data);
