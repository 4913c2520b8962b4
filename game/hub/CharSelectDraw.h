#pragma once

// The character selection's screen (menu 25): the grid sliding in, the
// cursors, the players' icons flying between the centre and their corners,
// the names and prompts, and the line-up of the picks and companions.

#include <cstdint>

struct CollectionView;

// The grid settings: its y place, the icon scale S, the line-up's spacing and
// raise, and the zoom switch (pan and zoom follow the cursors).
struct CharSelectDrawSettings {
    float gridY = -0.5f;
    float iconScale = 0.16f;
    float lineUpSpacing = 0.15f;
    float lineUpRaise = -0.2f;
    bool gridZoom = false;
};
extern CharSelectDrawSettings gCharSelectDrawSettings;

// The pan and zoom the draw moves towards the cursors.
struct CharSelectZoom {
    float pan = 0.0f;
    float zoom = 1.0f;
    bool fresh = true; // the next draw takes the targets at once
};
extern CharSelectZoom gCharSelectZoom;

// Menu 25's draw: nothing unless this game runs, while menus are hidden or a
// transition covers the screen.
void CharSelect_Draw();
// The cursor icons over the grid drawn last (player 2's first).
void CharSelect_DrawCursors(const CollectionView* grid, float alpha, float zoom);
// A player's flight value: 1 choosing, 0 picked, between during the lock
// cooldown (the icon flies from the centre place to the corner as it falls).
float CharSelect_PlayerFlight(int32_t player);
// The prompt ids of a player (first, third, fifth) for the choosing state.
void CharSelect_Prompts(int32_t player, int32_t out[3]);
// The text id a string-bank key is known by (0: none).
int32_t CharSelect_TextId(const char* key);
