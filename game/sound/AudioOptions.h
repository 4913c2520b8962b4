#pragma once

// The audio options record (effects, music and master volume 0-10, the
// level-music flag) applied to the sound thing and its music player.

#include <cstdint>

struct AudioOptions {
    uint8_t effects;
    uint8_t music;
    uint8_t master;
    uint8_t levelMusic;
};
// Where the record sits in the save data's options words.
constexpr uint32_t kAudioOptionsOffset = 4;

// Effects volume effects / 10; the kind-16 music at master x 0.85 / 10.
void Audio_ApplyOptionsVolumes(const AudioOptions* options);
// The level music volume (master / 10) x (music / 10) on kinds 1, 2 and 32,
// 0 on the titles level with level music off; 1.0 and nothing set without a
// loaded level.
float Audio_ApplyMusicVolume(const AudioOptions* options);
// The save data's stored options handed to the sound-effect layer again (after a resume).
void Audio_ApplyStoredOptions();

// What decides the engine's default 3-D distances: wide (10 to 80) while the
// flag is set, else near (2 to 15).
struct AudioDistanceRules {
    int32_t wide = 0;
};
extern AudioDistanceRules gAudioDistanceRules;
// Every frame and at a level start: the default 3-D distances, then the
// options' volumes. The stored volumes are applied as they stand, never reset,
// so the player's settings survive.
void Audio_UpdateOptions(const struct WorldInfo* world, const uint8_t* options);
