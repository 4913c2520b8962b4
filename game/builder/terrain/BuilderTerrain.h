#pragma once

// A builder level's terrain: a square grid of cells with four corner heights
// each, edited through target heights, settled a step a frame into the shown
// heights, collided through a physics tile map and drawn as five meshes per
// grid row.

#include <cstdint>

struct WorldInfo;
struct RYMTL;
struct RyRenderMesh;
struct CharacterInstance;
struct BuilderLevelRecord;
class TileMapGeom;
class RigidBody;

constexpr int32_t kTerrainStore = 74;       // cells per side of the storage
constexpr int32_t kTerrainDefaultGrid = 72; // cells per side in use by default
constexpr int32_t kTerrainPasses = 5;
constexpr int8_t kTerrainMinHeight = -18;
constexpr int8_t kTerrainMaxHeight = 60;
constexpr int32_t kTerrainShades = 79; // one per height -18..60
constexpr float kTerrainStep = 0.03048f; // metres per height step
constexpr float kTerrainTileUnit = 0.0762f; // metres per tile-width unit
constexpr int32_t kTerrainNoFlatten = 9999;
constexpr int32_t kTerrainSectionBytes = 8 + kTerrainStore * kTerrainStore * 4; // 21912
constexpr uint32_t kTerrainVertexFormat = 61;
// Vertices each pass of a row may hold: the worst case of one row.
constexpr uint32_t kTerrainPassCapacity[kTerrainPasses] = {740, 894, 1113, 2676, 2226};

// One corner of one cell, in the terrain's local frame (x along rows, z along
// columns, y height in metres).
struct BuilderTerrainVertex {
    float x = 0, y = 0, z = 0;
    uint8_t normal[3] = {127, 254, 127};
    float u = 0, v = 0;
    uint8_t shade = 18;
};

struct BuilderTerrainRowMesh {
    RyRenderMesh* fill = nullptr;  // made at start-up, refilled by every rebuild
    RyRenderMesh* built = nullptr; // what the last rebuild produced, what is drawn
};

using TerrainHeights = int8_t[kTerrainStore][kTerrainStore][4];

struct BuilderTerrain {
    BuilderTerrainVertex vertices[kTerrainStore][kTerrainStore][4];
    uint32_t initialised = 0;
    int32_t gridSize = 0;
    int32_t tileWidth = 0;
    float cellSize = 0.0f;
    float uvPerMetre = 0.0f;
    float origin[4] = {0, 0, 0, 1};
    int32_t cursorI[2] = {-1, -1};
    int32_t cursorJ[2] = {-1, -1};
    float wandTip[2][3] = {};
    int32_t brushRadius[2] = {3, 3};
    uint8_t editedThisFrame[2] = {};
    uint8_t recentEdit[2] = {};
    int8_t pulse[2] = {};
    int8_t pulseDir[2] = {};
    int32_t wandEffect[2] = {-1, -1};
    uint8_t anyRecentEdit = 0;
    uint8_t dirty = 0;
    int32_t dirtyRect[4] = {0, 73, 0, 73}; // minI, maxI, minJ, maxJ (inclusive)
    int32_t activeRange[4] = {};           // minI, endI, minJ, endJ (half-open)
    uint8_t brushStepped[2] = {};
    int32_t flattenLevel = kTerrainNoFlatten;
    TerrainHeights target = {};
    TerrainHeights shown = {};
    TerrainHeights preEdit = {};
    TileMapGeom* tileMap = nullptr;
    RigidBody* body = nullptr;
    RYMTL* grassMaterial = nullptr;
    RYMTL* rockMaterial = nullptr;
    RYMTL* cursorMaterial = nullptr;
    uint8_t onPlate[2] = {};
    float plateCentre[2][3] = {};
    WorldInfo* world = nullptr;
    float bounds[6] = {};
    float wallLeftX = 0.0f, wallRightX = 0.0f, wallBackZ = 0.0f;
    float areaCentre[3] = {};
    uint8_t raisedValid = 0;
    float raisedBounds[6] = {};
    uint8_t wallsMoved = 0;
    BuilderTerrainVertex cursorCorner[4][2];
    uint8_t cursorSnap[2] = {1, 1};
    BuilderTerrainRowMesh rowMeshes[kTerrainStore][kTerrainPasses];
    int32_t settleStuds[4] = {}; // x0, x1, z0, z1
    int32_t settleRect[4] = {-1, -1, -1, -1};
};

// What the terrain reads of the players and the level around it.

// The raise, lower and flatten buttons of a player's pad with key repeat.
uint32_t BuilderTerrain_PadRepeatWord(int32_t player);
// The flatten button (the builder's fourth button) down in the player's pad.
int32_t BuilderTerrain_FlattenHeld(int32_t player);
// Whether the character's definition carries the builder class word's Terrain bit.
int32_t BuilderTerrain_HasAbility(const CharacterInstance* character);
// Whether a player is performing the push-wall action; -1 when the action is not defined.
int32_t BuilderTerrain_WallPushState();
// Wall i (0 left, 1 right, 2 back): its position; 0 when the world has no such wall.
int32_t BuilderTerrain_WallPosition(WorldInfo* world, int32_t wall, float* out);
// The character's wand tip (its wand locator), or its position when it has none.
void BuilderTerrain_WandTip(CharacterInstance* character, float* out);
// Special objects by name: the builder's and the level's, then the world's specials.
RYMTL* BuilderTerrain_FindMaterial(WorldInfo* world, const char* name);
// Queues a built row mesh on its material's display list with the terrain matrix.
void BuilderTerrain_QueueRowMesh(RYMTL* material, const float* matrix, RyRenderMesh* mesh);

// The rows the last draw found visible (bit r of word r / 32).
extern uint32_t gTerrainVisibleRows[3];
// The vertex shade table of the last surface strip (ARGB, by shade index).
extern uint32_t gTerrainVertexShades[kTerrainShades];
// The shade table: bytes R, G, B, A by shade index.
extern uint8_t gTerrainShadeTable[kTerrainShades][4];
// The builderterrain block's values, restored to the defaults at every load.
struct BuilderTerrainBlock {
    int32_t gridSize = kTerrainDefaultGrid;
    int32_t tileWidth = 4;
    float pos[3] = {-9.7536f, -0.005f, 9.7536f};
    uint8_t safety = 1;
};
extern BuilderTerrainBlock gBuilderTerrainBlock;

// The world's terrain (null: none).
BuilderTerrain* BuilderTerrain_Of(const WorldInfo* world);

// Grid and edits.
int32_t BuilderTerrain_WorldToCell(const BuilderTerrain* t, const float* position, int32_t* i, int32_t* j);
void BuilderTerrain_SetArea(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth, int8_t height,
                            int32_t stepLimit, uint8_t force);
void BuilderTerrain_RaiseLowerArea(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth,
                                   int32_t delta, int32_t stepLimit, int32_t minimum, int32_t maximum);
void BuilderTerrain_FixNeighbours(BuilderTerrain* t, int32_t i, int32_t j, int32_t stepLimit, uint8_t mask);
void BuilderTerrain_ComputeRaisedBounds(BuilderTerrain* t);
int32_t BuilderTerrain_GetRaisedBounds(const BuilderTerrain* t, float* min, float* max);
void BuilderTerrain_GetBounds(const BuilderTerrain* t, float* min, float* max);
float BuilderTerrain_GetMinZ(const BuilderTerrain* t);
float BuilderTerrain_GetLeftWallX(const BuilderTerrain* t);
float BuilderTerrain_GetRightWallX(const BuilderTerrain* t);
float BuilderTerrain_GetBackWallZ(const BuilderTerrain* t);
void BuilderTerrain_Flatten(BuilderTerrain* t);
void BuilderTerrain_Randomise(BuilderTerrain* t, uint8_t stepped);
int32_t BuilderTerrain_QueryCell(const BuilderTerrain* t, const float* position, int8_t* height, int32_t mode);

// Settling, collision and the terrain section.
int32_t BuilderTerrain_Settle(BuilderTerrain* t, int32_t step, int32_t i0, int32_t j0, int32_t width, int32_t depth);
void BuilderTerrain_UpdateSettle(BuilderTerrain* t);
void BuilderTerrain_FinishSettle(BuilderTerrain* t);
void BuilderTerrain_UpdateVertices(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth,
                                   float blend);
void BuilderTerrain_UpdateCollision(BuilderTerrain* t, int32_t i0, int32_t j0, int32_t width, int32_t depth);
void BuilderTerrain_RefreshBodiesInBox(BuilderTerrain* t, const float* min, const float* max);
// The section is always kTerrainSectionBytes long: the caller checks that its
// image holds them at the cursor.
void BuilderTerrain_WriteSection(const BuilderTerrain* t, uint8_t** cursor);
int32_t BuilderTerrain_ReadSection(BuilderTerrain* t, const uint8_t** cursor);
void BuilderTerrain_Clear(BuilderTerrain* t);

// Start-up and release.
void BuilderTerrain_LevelLoad(WorldInfo* world, const char* text);
void BuilderTerrain_Init(BuilderTerrain* t, WorldInfo* world, int32_t gridSize, int32_t tileWidth,
                         const float* origin);
void BuilderTerrain_FindMaterials(BuilderTerrain* t, WorldInfo* world);
void BuilderTerrain_BuildShadeTable();
void BuilderTerrain_UpdateAreaCentre(BuilderTerrain* t, WorldInfo* world);
void BuilderTerrain_UpdateAreaCentreSelf(BuilderTerrain* t);
void BuilderTerrain_Release(BuilderTerrain* t);
void BuilderTerrain_Shutdown(BuilderTerrain* t);

// Meshes and normals.
void BuilderTerrain_BuildRowMeshes(BuilderTerrain* t, int32_t firstRow, int32_t firstColumn, int32_t rowCount,
                                   int32_t columnCount);
void BuilderTerrain_SmoothNormals(BuilderTerrain* t, int32_t firstRow, int32_t firstColumn, int32_t endRow,
                                  int32_t endColumn);
// A colour stored as bytes R, G, B, A in ARGB, halved but for alpha when asked.
uint32_t BuilderTerrain_ConvertColour(const uint8_t* rgba, uint32_t halve);
void BuilderTerrain_AddSurfaceStrip(BuilderTerrain* t, int32_t r, int32_t c, uint32_t wall);
void BuilderTerrain_AddCol0EdgeWall(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall);
void BuilderTerrain_AddRow0EdgeWall(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall);
void BuilderTerrain_AddRowStepWall(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall);
void BuilderTerrain_AddColumnCrossingWall(BuilderTerrain* t, int32_t r, int32_t c, uint32_t wall);
void BuilderTerrain_AddCol0EdgeRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                         uint32_t fade);
void BuilderTerrain_AddRow0EdgeRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                         uint32_t fade);
void BuilderTerrain_AddRowRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                    uint32_t fade);
void BuilderTerrain_AddColumnRockLayer(BuilderTerrain* t, int32_t r, int32_t c, int32_t flag, uint32_t wall,
                                       uint32_t fade);

// Drawing, the player tool and the walls.
void BuilderTerrain_Draw(BuilderTerrain* t);
// Player p's brush cells [i0, i1) x [j0, j1), clipped to the active range.
void BuilderTerrain_BrushRect(const BuilderTerrain* t, int32_t p, int32_t* rect);
void BuilderTerrain_UpdatePlayerTool(BuilderTerrain* t, CharacterInstance* character);
void BuilderTerrain_LiftPlayers(BuilderTerrain* t);
void BuilderTerrain_AlignWalls(BuilderTerrain* t, WorldInfo* world);
