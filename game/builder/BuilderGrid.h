#pragma once

// The builder's grids: stud cells, height levels and base-plate cells, the
// snap of a free position onto them, piece pivots, and the gizmo-to-piece
// look-up every builder routine goes through.

#include <cstdint>

struct WorldInfo;
class GizmoBase;
struct BuilderPiece;
class BuilderEditor;

// Stud 0 of the stud grid and plate 0 of the plate grid sit this many cells
// below world zero.
constexpr int32_t kBuilderStudOrigin = 160;
constexpr int32_t kBuilderPlateOrigin = 5;
constexpr int32_t kBuilderPlateCells = 16;

struct CharacterInstance;

struct BuilderSnap {
    uint8_t flags; // bit 0: a base plate
    int8_t plateX;
    int8_t plateZ;
    int16_t studX;
    int16_t level;
    int16_t studZ;
};

float Builder_StudSize();
float Builder_PlateHeight();
float Builder_BasePlateSize();
// floor((v + step / 100) / step): a value a float error below a line is on it.
int32_t Builder_GridCell(float v, float step);
// Whether the gizmo is one of the base plates (their builder class).
bool Builder_IsBasePlate(const GizmoBase* gizmo);
// The largest multiple of step not above v, for either sign.
float Builder_FloorTo(float v, float step);

// The gizmo's piece: its cached pointer, its root template's, or a walk of
// the chain (null world = the current one). Never writes the gizmo.
BuilderPiece* Builder_FindPiece(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world = nullptr);

// Snaps a free position onto the piece's stud cell (its snap and map offset)
// and the level grid; snap (optional) gets the cells.
// Binds the pieces to their templates (the first of the builder's templates
// of a piece's name with a class word) and the instances without a piece to
// theirs, in the level and in every loaded set.
void Builder_BindPieces(BuilderEditor* builder, WorldInfo* world);

// The class a piece gives its template: its palette's (base plates,
// creatures, or props for every other menu); 0 without a piece.
uint32_t Builder_PieceClass(const BuilderEditor* builder, const BuilderPiece* piece);

// A base plate a character carries snaps to the plate cell under the
// carrier instead (centred on it, at the plate level under its feet).
void Builder_SnapToGrid(BuilderEditor* builder, const CharacterInstance* carrier, GizmoBase* gizmo, const float* in,
                        float* out, BuilderSnap* snap);
void Builder_StudCellAt(const float* position, int32_t* studX, int32_t* studZ);
void Builder_GetPivot(BuilderEditor* builder, GizmoBase* gizmo, float* pivot);
void Builder_SetPivot(BuilderEditor* builder, GizmoBase* gizmo, const float* pivot);

// Quarter-turn sine and cosine of a 16-bit angle, truncated to -1, 0 or 1.
void Builder_QuarterTurn(uint16_t angle, int32_t* s, int32_t* c);
// The footprint angle of a piece's rotation rule for a gizmo yaw.
uint16_t Builder_FootprintAngle(uint8_t rotation, uint16_t yaw);
// The stud extents of a footprint of size x by z with map offset (ox, oz)
// about pivot cell (px, pz) at angle a.
void Builder_FootprintExtents(int32_t sizeX, int32_t sizeZ, int32_t ox, int32_t oz, int32_t px, int32_t pz,
                              uint16_t angle, int32_t* minX, int32_t* maxX, int32_t* minZ, int32_t* maxZ);
// Base-map cell (i, j)'s stud cell under the footprint rule.
void Builder_FootprintCell(int32_t i, int32_t j, int32_t ox, int32_t oz, int32_t px, int32_t pz, int32_t s,
                           int32_t c, int32_t* x, int32_t* z);
