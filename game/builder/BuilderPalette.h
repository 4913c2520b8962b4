#pragma once

// The palette queries of the builder's menus: grid layout of a list, whether
// a piece is still locked, and which variant of a category shows now.

#include <cstdint>

struct WorldInfo;
struct BuilderPiece;
class GizmoBase;
class BuilderEditor;

constexpr int32_t kBuilderListCapacity = 100;

// Columns and rows for n entries; fixed columns or rows when 1 or more.
void Builder_GridLayout(int32_t count, int32_t* columns, int32_t* rows, int32_t fixedColumns, int32_t fixedRows);
// 1 when the piece (or the gizmo's piece) may not be used now.
int32_t Builder_IsPieceLocked(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo, const BuilderPiece* piece);
// Which of n variants of a category shows at the player's builder clock.
int32_t Builder_VariantIndex(int32_t count, int32_t category, float clock);
