#pragma once

// Ground probes below a position, for a character or for the level alone,
// and projecting a world point to a player's screen.

#include <cstdint>

struct CharacterInstance;

// The height a probe answers when it finds no ground.
constexpr float kNoGroundHeight = 2000000.0f;

// Game-wide probe settings: while the riding flag is set, computer-driven
// characters see the platforms characters carry; the level's layer bit
// (-1 none) is left out of the mask of a character standing on the ground.
struct GroundProbeSettings {
    uint8_t riding = 0;
    int32_t levelLayerBit = -1;
    uint8_t levelSurfaceMask = 0; // the mask of the level's walkable probe
};
extern GroundProbeSettings gGroundProbeSettings;

// The ground height below the position within range (kNoGroundHeight without
// a physics world or ground). With a character, its own body and, for a
// computer-driven one, the carried platforms are out of the world during the
// probe and put back afterwards.
float Character_GetGroundHeight(CharacterInstance* character, const float* position, float range, uint8_t mask);

// 1 with the screen point written: the current view's camera, or, with the
// screen split and a player character given, that player's view camera. On
// failure the point is (0, 0, 1) and visible (when given) is cleared; a
// success sets it.
int32_t Player_ProjectToScreen(const CharacterInstance* character, const float* point, float* outScreen,
                               uint8_t* outVisible);
// The same, the screen point's x and y only; false on failure.
bool Player_ProjectToScreenXY(const CharacterInstance* character, const float point[3], float out[2]);
