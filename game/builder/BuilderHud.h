#pragma once

// The builder's screen elements over the game's HUD: the prompt row, the hint
// box, the capacity meter, page titles, the piece marker and the banner and
// results panel of the end screens. Every routine only draws.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

// The world-text kind of the builder's piece markers.
constexpr uint8_t kBuilderMarkerKind = 9;

struct WorldInfo;
struct CharacterInstance;
struct MenuState;
class GizmoBase;
class BuilderEditor;

// One line through the game's text printer (alpha 0-128), and a box; the box
// answers the width it printed.
void Builder_Print(const char* text, float x, float y, float scale, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha);
float Builder_PrintBox(const char* text, float x, float y, const float scale[3], uint32_t justify, uint8_t r,
                       uint8_t g, uint8_t b, float width, int32_t lines, uint8_t alpha);
// Timer 1 (the play timer) or timer 2 (the first unpaused one) of the game, in seconds.
float Builder_HudTimer(int32_t which);
// Posts the marker world text, drawn by its callback; false when the pool had no slot.
bool Builder_PostMarker(const float* position, const uint8_t colour[4], uint32_t flags, float extra, int32_t owner);

// The banner's fade at e seconds of a d-second screen (0 hidden).
float Builder_BannerFade(float e, float d);
// Whether a page title with blink timer t shows.
bool Builder_TitleShown(float t);

void Builder_DrawPromptRow(BuilderEditor* builder, int32_t player, float y, float x1, float x2, int32_t unused,
                           uint32_t justify, float alpha);
void Builder_DrawHintBox(BuilderEditor* builder, int32_t unused, int32_t player, float alpha);
void Builder_DrawCapacityMeter(BuilderEditor* builder, WorldInfo* world, float slide, float flashTime);
// The builder's part of the in-game panel while the world's level is built: each player's prompt row and menu page
// (with its hint box) at the player's side, and the capacity meter sliding with the panel (slide 0 to 1).
void Builder_DrawHud(BuilderEditor* builder, WorldInfo* world, float slide, float alpha);
void Builder_DrawPageTitle(CharacterInstance* character, float titleTimer, const char* text, bool shoulders, float x,
                           float y, float lineHeight, float scale);
void Builder_DrawBanner(MenuState* state, const char* title, const char* text, int32_t style, float seconds);
void Builder_DrawResultsPanel(MenuState* state);

// The marker over a piece a player points at, kept per player for its draw callback.
struct BuilderPieceMarker {
    GizmoBase* gizmo = nullptr;
    float value = 0.0f;
    float alpha = 0.0f;
    uint8_t fading = 0;
    uint8_t phase = 0;
};
extern BuilderPieceMarker gBuilderPieceMarkers[2];
// The marker's scene objects of the world: the rings of players 1 and 2, the
// ring both share and the glow behind the glyph (empty handles: absent).
struct BuilderMarkerObjects {
    RyHSpecial rings[2] = {};
    RyHSpecial sharedRing = {};
    RyHSpecial glow = {};
};
extern BuilderMarkerObjects gBuilderMarkerObjects;
// Draws a player's marker at a screen position and size.
void Builder_DrawPieceMarker(BuilderEditor* builder, int32_t player, float x, float y, float z, float size);
// Turns off the markers shown over the gizmo (before it goes), and
// returns how many world texts went.
int32_t Builder_PieceMarkersOff(const GizmoBase* gizmo);

// The naming keyboard's field for a player: the title, the trimmed text (or
// "?"), the arrows and the window of characters around the cursor.
void Builder_DrawKeyboard(BuilderEditor* builder, CharacterInstance* character, float x, float y, float scale);
