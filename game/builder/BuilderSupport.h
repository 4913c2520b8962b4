#pragma once

// How placed pieces carry each other and where they come to rest: the
// support links between stacked pieces, moving a piece with its stack, the
// vertical fit of a piece over the terrain and the other pieces, and the
// incremental support pass that drops or removes pieces left unsupported.

#include <cstdint>

struct WorldInfo;
class GizmoBase;
class BuilderEditor;

// The build column: levels -40..120, index level + 40.
constexpr int32_t kBuilderColumnLow = -40;
constexpr int32_t kBuilderColumnHigh = 120;
constexpr int32_t kBuilderColumn = kBuilderColumnHigh - kBuilderColumnLow + 1;
// A link is made only while at most this many nodes are in use.
constexpr int32_t kBuilderLinkLimit = 4998;

// Landing column values.
constexpr int32_t kLandNone = 0, kLandPiece = 1, kLandPlate = 2, kLandTerrain = 6;
// Fit flags.
constexpr int32_t kFitIgnorePieces = 1, kFitIgnoreShift = 2, kFitIgnoreTiles = 4;
// Resting-height answers at and above these.
constexpr int32_t kRestUnsupported = 10000, kRestNowhere = 20000;

void Builder_LinkSupports(BuilderEditor* builder, GizmoBase* gizmo);
// Recomputes a changed piece's placement and links; flatten evens the
// terrain under a flattening piece; markChanged owes an undo snapshot.
void Builder_RefreshPiece(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world, int32_t markChanged,
                          int32_t flatten);
// Moves the piece dy world units up (down when negative) with the pieces it
// carries (or stands on); a piece pushed above the build column is removed.
void Builder_MoveStack(BuilderEditor* builder, GizmoBase* gizmo, float dy);
// The number of links the piece's carried (or support) list holds naming other.
int32_t Builder_CountLinks(BuilderEditor* builder, GizmoBase* gizmo, bool carried, GizmoBase* other);

void Builder_FitColumn(BuilderEditor* builder, GizmoBase* gizmo, const float* position, uint16_t yaw,
                       int32_t* landing, int32_t* clearance, int32_t flags);
// 0 blocked, 1 free, 2 free and resting as the piece wants.
int32_t Builder_CheckFit(BuilderEditor* builder, GizmoBase* gizmo, const float* position, uint16_t yaw,
                         int32_t flags);
// A level; that level + 10000 when the piece could only hang there; 20000 nowhere.
int32_t Builder_FindRestHeight(BuilderEditor* builder, GizmoBase* gizmo, const float* position, uint16_t yaw,
                               int32_t flags);
// Empties the resting-height cache.
void Builder_ForgetRestHeight(BuilderEditor* builder);
// How many times the resting height was evaluated rather than cached.
int32_t Builder_RestHeightEvaluations();

// studs: min x, min z, max x, max z, or null for every piece; budget -1 runs to the end.
void Builder_SupportPass(BuilderEditor* builder, WorldInfo* world, int32_t budget, const int32_t* studs);
// After the terrain changed under a stud rectangle: the support pass over it,
// then the pieces the terrain now pushes up are lifted with their stacks.
void Builder_SettleArea(BuilderEditor* builder, int32_t minX, int32_t minZ, int32_t maxX, int32_t maxZ);
// Removes every piece over base-plate cell (cx, cz); a race with a gate
// there goes whole.
void Builder_ClearBasePlateCell(BuilderEditor* builder, WorldInfo* world, int32_t cx, int32_t cz);
// Removes every placed piece whose x (axis 0) or z (axis 1) range holds the stud line.
void Builder_ClearWallLine(BuilderEditor* builder, WorldInfo* world, int32_t axis, int32_t line);
// After a full pass: the world box of every placed piece (y 0); 0 without pieces.
int32_t Builder_GetPiecesBounds(BuilderEditor* builder, float* minimum, float* maximum);
// The socket gizmo a piece is wired through, or the piece a socket is wired to.
GizmoBase* Builder_SocketPartner(WorldInfo* world, GizmoBase* gizmo);
