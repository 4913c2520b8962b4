/*
 * Turns stored audio settings of 0 to 10 into engine volumes and sets the default 3-D sound
 * distances. Audio_UpdateOptions sets the distances and then hands the raw option bytes to
 * GameSfx_ApplyOptions, which finds the audio record in them and applies the effects volume before
 * the level music. Audio_ApplyStoredOptions joins at that step with the save data's bytes.
 */
#include "game/sound/AudioOptions.h"
#include "game/progress/SaveData.h"

#include "game/levels/GameWorld.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "ry2api/rysound3/rysound3d.h"

#include <algorithm>

namespace {
float Tenths(uint8_t v) { return std::clamp(v / 10.0f, 0.0f, 1.0f); }
constexpr uint32_t kLevelMusicKinds = 1 | 2 | 32;
} // namespace

void Audio_ApplyOptionsVolumes(const AudioOptions* options)
{
    if (!options || !gSoundSystem)
        return;
    gSoundSystem->effectsVolume = Tenths(options->effects);
    RyMusicSetKindVolume(&gSoundSystem->music, 16, options->master * 0.85f / 10.0f);
}

float Audio_ApplyMusicVolume(const AudioOptions* options)
{
    const WorldInfo* world = gCurrentWorld;
    if (!options || !world || !world->level)
        return 1.0f;
    // Master 8 and music 5 give 0.8 x 0.5 = 0.4.
    float volume = Tenths(options->master) * Tenths(options->music);
    if (!options->levelMusic && world->level == gTitlesLevel)
        volume = 0.0f;
    if (gSoundSystem)
        RyMusicSetKindVolume(&gSoundSystem->music, kLevelMusicKinds, volume);
    return volume;
}

// The save data's options words, as the save-data set-up hands them on.
void GameSfx_ApplyOptions(const uint8_t* options)
{
    // Tested before the offset is added: null plus an offset would no longer compare as null in
    // the checks further down.
    if (!options)
        return;
    const AudioOptions* audio = reinterpret_cast<const AudioOptions*>(options + kAudioOptionsOffset);
    Audio_ApplyOptionsVolumes(audio);
    Audio_ApplyMusicVolume(audio);
}

void Audio_ApplyStoredOptions() { GameSfx_ApplyOptions(gSaveData.options); }

AudioDistanceRules gAudioDistanceRules;

void Audio_UpdateOptions(const WorldInfo* world, const uint8_t* options)
{
    // No world keeps distances of its own: the defaults are set every time.
    (void)world;
    const AudioDistanceRules& r = gAudioDistanceRules;
    rySound3DNear = r.wide ? 10.0f : 2.0f;
    rySound3DFar = r.wide ? 80.0f : 15.0f;
    GameSfx_ApplyOptions(options);
}
