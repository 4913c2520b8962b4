/*
 * Resolves a fixed table of sample names to indices and writes each through its row's pointer, so
 * the loop needs no change when a row is added.
 */
#include "game/sound/GameSounds.h"

#include "gameapi/sound/SfxSampleTable.h"

GameSoundSlot gPhysicsSounds[2];
GameSoundSlot gSplashSound;

namespace {
struct SoundRow {
    const char* name;
    GameSoundSlot* slot;
};
constexpr SoundRow kSounds[] = {
    {"KuboSingle", &gPhysicsSounds[0]},
    {"Phy_KuboSlide", &gPhysicsSounds[1]},
    {"WaterSplashLarge", &gSplashSound},
};
} // namespace

void GameSounds_LookUp(SoundInterface* sound)
{
    for (const SoundRow& row : kSounds) {
        // With no sound interface the slot goes back to -1 and an index found earlier is dropped.
        row.slot->sample = sound ? Sfx_FindSampleIndex(sound, row.name) : -1;
        row.slot->volume = 1.0f;
    }
}
