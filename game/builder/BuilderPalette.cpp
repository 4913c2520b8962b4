/*
 * Builds the lists the builder's menus show, by walking the template list or a level's piece
 * chain, and answers how a list is laid out, whether a piece is locked and which variant shows.
 * Both list builders test pieces with Offered, store through Keep and end in Finish, so filtering,
 * the cap of 100 and the grid shape stay the same for either order. The lock test lets tutorial
 * rules on the gizmo's name decide before the unlock index does. Nothing is kept between calls;
 * the results go into what the caller passes in.
 */
#include "game/builder/BuilderPalette.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>
#include <strings.h>

namespace {

// Rounds up for n of 0 or more and positive d: 10 entries in 3 columns give (10 + 2) / 3 = 4 rows.
int32_t CeilDiv(int32_t n, int32_t d) { return (n + d - 1) / d; }

// Looks for word at each position of the name, ignoring case, so "MyVehicleNull2" has
// "VehicleNull".
bool NameHas(const GizmoBase* gizmo, const char* word)
{
    const size_t length = std::strlen(word);
    for (const char* p = gizmo->name; *p; ++p)
        if (strncasecmp(p, word, length) == 0)
            return true;
    return false;
}

// Race and socket pieces are placed by the builder itself, never from a list.
constexpr uint32_t kExcludedPiece = 0x20 | 0x40 | 0x4000 | 0x8000;

// The wildcards differ: 20 opens the menu filter, -1 the other two. The excluded flags apply even
// with every filter open.
bool Offered(const BuilderPiece* piece, int32_t menu, int32_t items, int32_t category)
{
    return (menu == kBuilderEveryMenu || piece->menu == menu) && (items == -1 || piece->items == items) &&
           (category == -1 || piece->category == category) && !(piece->flags & kExcludedPiece);
}

// Keeps one entry (false once the list is full).
bool Keep(BuilderEntryList* out, int32_t& n, BuilderPiece* piece, GizmoBase* gizmo, void* entry)
{
    // Also checked when out is null, so a count-only call stops at 100 as well.
    if (n >= kBuilderListCapacity)
        return false;
    if (out) {
        if (out->pieces)
            out->pieces[n] = piece;
        if (out->gizmos)
            out->gizmos[n] = gizmo;
        if (out->entries)
            out->entries[n] = entry;
        // Matched by node, not by piece, since one piece can have several templates in the list.
        if (entry && entry == out->selected)
            out->selectedIndex = n;
    }
    ++n;
    return true;
}

void Finish(BuilderEntryList* out, int32_t n)
{
    if (out)
        Builder_GridLayout(n, &out->columns, &out->rows, 0, 0);
}

} // namespace

int32_t Builder_TemplateEntries(BuilderEditor* b, int32_t menu, BuilderEntryList* out, int32_t items, int32_t category)
{
    // Stays 0 when the selected node is filtered out or absent, so 0 alone doesn't prove a match.
    if (out)
        out->selectedIndex = 0;
    int32_t n = 0;
    for (auto* node = b ? static_cast<BuilderListNode*>(b->templates.head) : nullptr; node; node = node->next) {
        auto* g = static_cast<GizmoBase*>(node->item);
        auto* piece = g ? static_cast<BuilderPiece*>(g->builderPiece) : nullptr;
        if (!g || !g->builderClass || !piece || !Offered(piece, menu, items, category) ||
            strcasecmp(g->name, piece->name) != 0)
            continue;
        if (!Keep(out, n, piece, g, node))
            break;
    }
    Finish(out, n);
    return n;
}

int32_t Builder_PlacedPieces(BuilderEditor* b, WorldInfo* w, int32_t menu, uint32_t classMask, BuilderEntryList* out,
                             int32_t items, int32_t category)
{
    if (!w)
        w = gCurrentWorld;
    if (out)
        out->selectedIndex = 0;
    int32_t n = 0;
    // The chain sets the outer order, so two templates of one piece come out side by side even
    // when they lie apart in the template list.
    for (BuilderPiece* piece = w && b ? w->builderPieces : nullptr; piece; piece = piece->next) {
        if (!Offered(piece, menu, items, category))
            continue;
        for (auto* node = static_cast<BuilderListNode*>(b->templates.head); node; node = node->next) {
            auto* g = static_cast<GizmoBase*>(node->item);
            if (!g || !g->builderClass || (classMask && !(g->builderClass & classMask)) || g->builderPiece != piece ||
                strcasecmp(g->name, piece->name) != 0)
                continue;
            // A plain break would leave only the inner loop, so the full list is finished and
            // answered here.
            if (!Keep(out, n, piece, g, node)) {
                Finish(out, n);
                return n;
            }
        }
    }
    Finish(out, n);
    return n;
}

void Builder_GridLayout(int32_t n, int32_t* columns, int32_t* rows, int32_t c, int32_t r)
{
    if (n < 1) {
        *columns = *rows = 1;
        return;
    }
    if (c == 1) {
        *columns = 1;
        *rows = n;
        return;
    }
    if (r == 1) {
        *columns = n;
        *rows = 1;
        return;
    }
    if (r >= 2) {
        *rows = r;
        *columns = CeilDiv(n, r);
        return;
    }
    int32_t cols;
    // Fixed columns count only when n fills one row: 3 entries with 4 fixed columns fall through
    // to the square root and get 1 column.
    if (c >= 2 && n >= c)
        cols = c;
    else if (n == 25 || n == 16 || n == 9 || n == 4 || n == 1)
        cols = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(n))));
    else
        cols = static_cast<int32_t>(std::sqrt(static_cast<double>(n)));
    int32_t rowCount = CeilDiv(n, cols);
    // Five rows at most, even against fixed columns: 40 entries start as 6 by 7 and become 8
    // columns by 5 rows.
    if (rowCount > 5) {
        rowCount = 5;
        cols = CeilDiv(n, 5);
    }
    *columns = cols;
    *rows = rowCount;
}

int32_t Builder_IsPieceLocked(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo, const BuilderPiece* piece)
{
    // A name matching neither word falls through to the unlock test. The open word is tried first,
    // so it wins over a locked unlock index.
    if (builder && gizmo && builder->tutorialActive) {
        if (builder->tutorialNumber == 6) {
            if (NameHas(gizmo, "VehicleNull"))
                return 0;
            if (NameHas(gizmo, "Connection"))
                return 1;
        } else if (builder->tutorialNumber == 5) {
            if (NameHas(gizmo, "BPGreen"))
                return 0;
            if (NameHas(gizmo, "VehicleNull"))
                return 1;
        }
    }
    if (!piece && gizmo)
        piece = Builder_FindPiece(builder, gizmo, world);
    if (!piece)
        return 0;
    if (piece->unlock >= 1 && piece->unlock <= 511 && !Builder_IsPieceUnlocked(piece->unlock))
        return 1;
    return 0;
}

int32_t Builder_VariantIndex(int32_t n, int32_t category, float clock)
{
    if (n < 2)
        return 0;
    // The cycle lasts n / 2 clock units. With n = 4 and t = 0.75, 4 * 0.75 / 2 = 1.5 picks variant
    // 1.
    const float half = static_cast<float>(n / 2);
    const float t = static_cast<float>(category) * 0.1f + clock;
    const int32_t pick = static_cast<int32_t>(std::floor(static_cast<float>(n) * RyFMod(t, half) / half));
    // Keeps the index in range should the remainder be negative or the division round up to n.
    return pick < 0 ? 0 : (pick >= n ? n - 1 : pick);
}
