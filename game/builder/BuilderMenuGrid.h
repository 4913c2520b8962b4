#pragma once

// The builder's command grids: what the radial selector shows for one
// builder command (icon, option, character and label), and the icon grid a
// menu page is drawn as, its highlighted cell enlarged and pulsing and its
// label under the grid.

#include <cstddef>
#include <cstdint>

struct CharacterInstance;
struct BuilderIconHandle;
class GizmoBase;
class BuilderEditor;

// How the grids draw an icon handle or a character's icon, through the
// character icons' draw (size in screen units, alpha 0-1).
void Builder_DrawIcon(const BuilderIconHandle* icon, float x, float y, float size, float alpha);
void Builder_DrawCharacterIcon(int32_t characterId, float x, float y, float size, float alpha);

// The grid's alignment flags: first row at y, first column at x, last row at
// y, last column at x (none: centred).
constexpr uint32_t kGridTop = 1, kGridLeft = 2, kGridBottom = 4, kGridRight = 8;

// What the selector shows for a command. The caller fills the label with the
// command's name text and sets *characterId to -1; icons are left alone when
// the command has none of its own.
void Builder_WheelItemInfo(BuilderEditor* builder, int32_t command, GizmoBase* gizmo, CharacterInstance* character,
                           int32_t* characterId, int32_t* optionCommand, float* alpha, BuilderIconHandle* icon,
                           BuilderIconHandle* itemIcon, char* label, size_t labelSize);

// A page title for the next grid the player's page draws this frame.
void Builder_PostPageTitle(int32_t player, const char* text);

// One command grid: layout of 3-byte entries {command, column, 1}, count of
// them, the availability row, the two shape bytes (0: free), the highlighted
// entry (-1 none), alpha 0-1, and the gizmo the grid is drawn over (null: none).
void Builder_DrawMenuGrid(BuilderEditor* builder, CharacterInstance* character, float x, float y, float scale,
                          uint32_t flags, const uint8_t* layout, int32_t count, const uint8_t* available,
                          const uint8_t shape[2], int32_t highlighted, float alpha, GizmoBase* gizmo);

// The change page: the pieces of the target piece's category under the text
// of "BUILDER_CHANGE", the highlighted piece's name under the grid.
void Builder_DrawChangePage(BuilderEditor* builder, CharacterInstance* character, float x, float y, float scale);
// The palette page: the pieces of the player's palette menu under the menu's
// title, each showing its category's current member; a locked piece shows
// its highlighted icon (but under the cursor), with price 0 the locked label.
// Under the grid the highlighted piece's name, and a locked piece's price
// between two stud icons.
void Builder_DrawPalettePage(BuilderEditor* builder, CharacterInstance* character, float x, float y, float scale);

// The grid's column spacing and icon size at a scale, after the HUD's
// wide-screen correction.
void Builder_GridMetrics(float scale, float* spacing, float* iconSize);
