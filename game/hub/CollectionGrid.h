#pragma once

// The character-select grid: a collection view drawn as icon cells with
// each player's highlight, categories cycling through their members in one
// cell, and the two players' cursors moving over it.

#include "game/chartypes/CharCollection.h"

#include <cstdint>

struct GridLayout {
    float centreX = 0.0f, centreY = 0.0f;
    float left = 0.0f, top = 0.0f;
    float cellWidth = 0.0f, cellHeight = 0.0f;
    int32_t rows = 0, columns = 0;
};
extern GridLayout gGridLayout;

struct GridCursorState {
    int32_t cell[2] = {};
    bool clamp = false; // set: a move never wraps to the far side
};
extern GridCursorState gGridCursors;

constexpr float kGridCellWidth = 0.15f;
constexpr float kGridCellHeight = -0.2f;
constexpr float kGridIconSize = 0.16f;
constexpr float kGridIconDepth = 0.002f;

struct CharIdItem;

// selections: player 0's and player 1's (type, value) pairs, ended by id -1; null none.
int32_t CollectionGrid_Draw(CollectionView* view, float centreX, float centreY, float scale,
                            const CharIdItem* selections, float alpha, bool hideHighlighted, int32_t parameter);
int32_t CollectionGrid_CurrentOfCategory(const CollectionRecord** record, int32_t* type);
void CategoryCycle_Update(const uint8_t slow[32]);
void CategoryCycle_Reset();

int32_t GridCursor_Up(int32_t player, int32_t unused, int32_t count, int32_t rows, int32_t columns);
int32_t GridCursor_Down(int32_t player, int32_t unused, int32_t count, int32_t rows, int32_t columns);
int32_t GridCursor_Left(int32_t player, int32_t unused, int32_t count, int32_t rows, int32_t columns);
int32_t GridCursor_Right(int32_t player, int32_t unused, int32_t count, int32_t rows, int32_t columns);

// The game's character grids, copies of the collection built at start-up
// (a drawn grid writes its cells' places into its records): the default
// grid, the grid of a party area and the vehicle grid.
constexpr uint32_t kCharFlagParty = 0x2000;
constexpr uint32_t kCharFlagVehicleCapable = 0x4000000;
// Grid flag: the grid's first two entries are the two default characters.
constexpr uint32_t kGridTwoDefaults = 0x1;
struct CharGrids {
    CollectionView standard; // neither party nor vehicle-capable characters, 19 columns
    CollectionView party;    // party characters, 7 columns
    CollectionView vehicle;  // vehicle-capable characters, 12 columns
};
extern CharGrids gCharGrids;
// Builds the three grids from the loaded collection at the cursor (none fits: empty grids).
void CharGrids_Build(uint8_t** cursor, uint8_t* end);
// The grid of an area: its own for a party area (area flag 0x1), else the default grid.
CollectionView* CharGrid_ForArea(int32_t area);
