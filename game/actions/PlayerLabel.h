#pragma once

// The floating label over a player's character: its text in the player's
// colour and the icon of the character type it controls.

#include <cstdint>

struct CharacterInstance;
struct WorldTextEntry;

constexpr uint32_t kPlayerLabelFlags = 0x1087;
constexpr float kPlayerLabelLift = 0.05f;

struct PlayerLabelSettings {
    float scale = 1.0f;      // the game's start-up sets 0.7
    int32_t wideIcons = 0;   // the icon sits a little higher
    float areaLabelSize = 0.0f; // the current area's label size; 0 or less: none
};
extern PlayerLabelSettings gPlayerLabels;

// One frame's label over the character (over its mount while it rides one);
// colour and fade are the label's own values, kept with it.
WorldTextEntry* PlayerLabel_Show(CharacterInstance* c, const char* text, uint8_t red, uint8_t green, uint8_t blue,
                                 uint32_t colour, float fade, uint8_t alpha);
// The label in the colours of the character's player.
WorldTextEntry* PlayerLabel_ShowForPlayer(CharacterInstance* c, const char* text);
void PlayerLabel_Draw(void* viewData, WorldTextEntry* entry, const float* position, float size);
