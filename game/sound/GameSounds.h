#pragma once

// The sounds the framework object looks up at start-up: the two physics
// sounds and the large splash, each a sample index (-1: none) and a volume.

#include <cstdint>

class SoundInterface;

// The game sound a refused choice or action plays.
constexpr int32_t kSoundRefused = 71;

struct GameSoundSlot {
    int32_t sample = -1;
    float volume = 1.0f;
};
extern GameSoundSlot gPhysicsSounds[2];
extern GameSoundSlot gSplashSound;

// Looks the three samples up by name in the sound interface's sample table.
void GameSounds_LookUp(SoundInterface* sound);
