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
// A list of template entries on offer: the pieces, their template gizmos and
// the template-list nodes (each array may be null, else holds 100), the
// position of a selected node and the grid layout (1 by 1 for none).
struct BuilderEntryList {
    BuilderPiece** pieces = nullptr;
    GizmoBase** gizmos = nullptr;
    void** entries = nullptr;
    void* selected = nullptr;
    int32_t selectedIndex = 0;
    int32_t columns = 1;
    int32_t rows = 1;
};
constexpr int32_t kBuilderEveryMenu = 20;
// The template list's entries of a menu (20: every menu), item group and
// category (-1: any), in template-list order; answers the count (at most 100).
int32_t Builder_TemplateEntries(BuilderEditor* builder, int32_t menu, BuilderEntryList* out, int32_t items,
                                int32_t category);
// The same entries grouped piece by piece in piece-chain order, of templates
// whose class word shares a bit with the class mask (0: every class).
int32_t Builder_PlacedPieces(BuilderEditor* builder, WorldInfo* world, int32_t menu, uint32_t classMask,
                             BuilderEntryList* out, int32_t items, int32_t category);
// The placeable pieces of a category (template on the builder's list), in
// chain order; answers the count (at most capacity).
int32_t Builder_CategoryPieces(BuilderEditor* builder, WorldInfo* world, int32_t category, BuilderPiece** out,
                               int32_t capacity);
// Which of n variants of a category shows at the player's builder clock.
int32_t Builder_VariantIndex(int32_t count, int32_t category, float clock);
