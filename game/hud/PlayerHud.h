#pragma once

// The per-player part of the game HUD: the icon points that follow the two
// players' characters on screen, the hit flash of the corner icon with the
// character's name, the stud multiplier text and where the spell wheel's
// slots stand around an opening wheel.

#include <cstdint>

struct CharacterInstance;

// The game state, the framework's split view, the builder, the game clock,
// the extras' multiplier and the spell selection's wheels.
// The HUD's wide layout (the widescreen display setting), the extras' stud
// multiplier and how far a player's spell wheel is open (0 closed .. 1 open).
int32_t PlayerHud_WideLayout();
uint64_t PlayerHud_StudMultiplier();
float PlayerHud_WheelOpen(int32_t player);

// The two stored icon points (screen x, y).
struct PlayerHudPoints {
    float point[2][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}};
};
extern PlayerHudPoints gPlayerHudPoints;

// Where a player's icon point heads: the character raised to three quarters
// of its height, projected and clamped to the icon area; the corners when
// both players drive the same character.
void PlayerHud_IconTarget(int32_t player, float* out);
// In game state 2 the points follow their targets at rate 6; in any other
// state they go back to their rests.
void PlayerHud_UpdateIconPoints(PlayerHudPoints* points, int32_t gameState);

// The corner icon's flash flag and whether the name shows, by the
// character's hit-flash timer (seconds).
int32_t PlayerHud_FlashFlag(float timer);
int32_t PlayerHud_NameShown(float timer);
// The blinking captions' pulse, 0.625 .. 0.875.
float PlayerHud_Pulse(float clock);

struct WheelSlotPlace {
    float x = 0.0f, y = 0.0f;
    float alpha = 0.0f; // 0 not drawn, 0..1
};
extern const uint8_t kWheelSlotColours[8][3];
// The eight slots around a point at an icon scale; the slots near the
// wheel's current angle give way to the selected glyph.
void PlayerHud_WheelSlots(float x, float y, float iconScale, float currentAngle, int32_t wide, WheelSlotPlace out[8]);

// The multiplier text of a player ("x%d"); 0 when the multiplier is 1 or less.
int32_t PlayerHud_MultiplierText(uint64_t multiplier, char* out, int32_t size);

// The spell icon under a player's corner: the shown spell fades in over the
// one before it when the character's spell changes.
struct PlayerSpellFade {
    int32_t shown = -1; // -1 none
    int32_t previous = -1;
    float fade = 1.0f; // 0 just changed .. 1 the shown spell alone
};
extern PlayerSpellFade gPlayerSpellFades[2];
constexpr float kSpellFadeRate = 4.0f; // per second
void PlayerHud_UpdateSpellFade(PlayerSpellFade* fade, int32_t spell, float dt);
// Draws the fade at the player's corner (the icon row lowered by 0.21, 0.235 wide).
void PlayerHud_DrawSpellFade(const PlayerSpellFade* fade, float x, float y, int32_t wide, float alpha);
