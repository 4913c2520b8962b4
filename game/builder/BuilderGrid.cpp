/*
 * Converts free world positions into the builder's stud, level and base-plate cells, and ties
 * gizmos to the pieces that describe them. The three size functions derive from one global stud
 * scale, so the grid steps change together with it. Snapping and the pivot functions go through
 * the piece look-up, which answers from cached pointers first and walks the world's piece chain
 * last. Binding fills those pointers: pieces get their templates first, then the instances in the
 * level and in its loaded sets are resolved through them. The footprint functions work in whole
 * stud cells and take the sine and cosine of a quarter turn as integers.
 */
#include "game/builder/BuilderGrid.h"

#include "game/builder/BuilderEditor.h"
#include "game/characters/CharacterInstance.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/LevelSets.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <strings.h>

float Builder_StudSize() { return 10.0f * gBuilderStudScale; }
float Builder_PlateHeight() { return 0.4f * Builder_StudSize(); }
float Builder_BasePlateSize() { return 32.0f * Builder_StudSize(); }

int32_t Builder_GridCell(float v, float step)
{
    // The one percent is of the step: with step 1, 2.995 becomes 3.005 and lands in cell 3, while
    // 2.98 becomes 2.99 and stays in cell 2.
    return static_cast<int32_t>(std::floor((v + step / 100.0f) / step));
}

float Builder_FloorTo(float v, float step)
{
    // A negative remainder needs one more step down: v = -0.5 with step 1 leaves r = -0.5, giving
    // -0.5 + 0.5 - 1 = -1. There is no tolerance here, so callers that want GridCell's answer add
    // step / 100 themselves.
    const float r = RyFMod(v, step);
    return r < 0.0f ? v - r - step : v - r;
}

BuilderPiece* Builder_FindPiece(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world)
{
    if (!gizmo)
        return nullptr;
    // A cached pointer answers before the world is looked at, so a bound gizmo resolves even with
    // no current world.
    if (gizmo->builderPiece)
        return static_cast<BuilderPiece*>(gizmo->builderPiece);
    if (!world)
        world = gCurrentWorld;
    if (!world)
        return nullptr;
    GizmoBase* root = GizmoBase::GetRootTemplate(gizmo);
    if (root && root->builderPiece)
        return static_cast<BuilderPiece*>(root->builderPiece);
    int32_t position = 0;
    BuilderPiece* found = nullptr;
    for (BuilderPiece* piece = world->builderPieces; piece; piece = piece->next, ++position) {
        // With a root template the match is by pointer and names are ignored; the name, compared
        // without case, counts when there is no root.
        if (root ? piece->templateGizmo == root : strcasecmp(piece->name, gizmo->name) == 0) {
            found = piece;
            break;
        }
    }
    // Records the index of the match, or the chain's length when nothing matched. The early
    // returns above leave the previous value standing.
    if (builder)
        builder->piecePosition = position;
    return found;
}

bool Builder_IsBasePlate(const GizmoBase* gizmo)
{
    return gizmo && (gizmo->builderClass & gBuilderClassMasks.basePlates);
}

void Builder_SnapToGrid(BuilderEditor* builder, const CharacterInstance* carrier, GizmoBase* gizmo, const float* in,
                        float* out, BuilderSnap* snap)
{
    const float S = Builder_StudSize();
    const float H = Builder_PlateHeight();
    const float B = Builder_BasePlateSize();
    const bool basePlate = Builder_IsBasePlate(gizmo);
    // A carried plate ignores the input point. With the carrier at 1.3 plates, the floor gives 1
    // and the half plate centres it at 1.5; plateX becomes 1 + 5 = 6.
    if (basePlate && carrier) {
        const float* at = carrier->position;
        out[0] = Builder_FloorTo(at[0] + B / 100.0f, B) + B / 2.0f;
        out[1] = Builder_FloorTo(at[1] + H / 100.0f, H);
        out[2] = Builder_FloorTo(at[2] + B / 100.0f, B) + B / 2.0f;
        if (snap) {
            snap->flags = static_cast<uint8_t>(snap->flags | 1u);
            snap->plateX = static_cast<int8_t>(Builder_GridCell(at[0], B) + kBuilderPlateOrigin);
            snap->plateZ = static_cast<int8_t>(Builder_GridCell(at[2], B) + kBuilderPlateOrigin);
            snap->studX = snap->level = snap->studZ = 0;
        }
        return;
    }
    int32_t m = 1, dx = 0, dz = 0;
    if (BuilderPiece* piece = Builder_FindPiece(builder, gizmo)) {
        // A snap of 0 counts as 1, because the cell size below is used as a divisor.
        m = piece->studSnap ? piece->studSnap : 1;
        dx = piece->mapOffsetX;
        dz = piece->mapOffsetZ;
    }
    // The map offset is added before flooring and taken off afterwards, which shifts the piece's
    // grid lines. With snap 2 and offset 1, x = 3.2 studs becomes 4.2, floors to 4 and returns 3.
    const float ox = static_cast<float>(dx) * S, oz = static_cast<float>(dz) * S;
    const float c = static_cast<float>(m) * S;
    // The input is copied first, so in and out may be the same array.
    const float p[3] = {in[0], in[1], in[2]};
    if (snap) {
        snap->plateX = static_cast<int8_t>(Builder_GridCell(p[0], B) + kBuilderPlateOrigin);
        snap->plateZ = static_cast<int8_t>(Builder_GridCell(p[2], B) + kBuilderPlateOrigin);
        // The index counts cells of m studs, so it is multiplied back into studs: 160 - 1 + 2 * 2
        // = 163 for the example above.
        snap->studX = static_cast<int16_t>(kBuilderStudOrigin - dx + m * Builder_GridCell(p[0] + ox, c));
        snap->studZ = static_cast<int16_t>(kBuilderStudOrigin - dz + m * Builder_GridCell(p[2] + oz, c));
        snap->level = static_cast<int16_t>(Builder_GridCell(p[1], H));
        snap->flags = static_cast<uint8_t>(basePlate ? (snap->flags | 1u) : (snap->flags & ~1u));
    }
    // Adding c / 100 repeats GridCell's tolerance, which keeps the position and the reported cell
    // in agreement near a line.
    out[0] = Builder_FloorTo(p[0] + ox + c / 100.0f, c) - ox;
    out[1] = Builder_FloorTo(p[1] + H / 100.0f, H);
    out[2] = Builder_FloorTo(p[2] + oz + c / 100.0f, c) - oz;
}

void Builder_StudCellAt(const float* position, int32_t* studX, int32_t* studZ)
{
    const float S = Builder_StudSize();
    *studX = Builder_GridCell(position[0], S) + kBuilderStudOrigin;
    *studZ = Builder_GridCell(position[2], S) + kBuilderStudOrigin;
}

// The piece's global offset turned by the gizmo's yaw; false when there is
// none to apply (no piece, or an offset of exactly zero, either sign).
static bool TurnedGlobalOffset(BuilderEditor* builder, GizmoBase* gizmo, float* turned)
{
    const BuilderPiece* piece = Builder_FindPiece(builder, gizmo);
    if (!piece || (piece->global[0] == 0.0f && piece->global[1] == 0.0f && piece->global[2] == 0.0f))
        return false;
    RyVecRotateY(turned, piece->global, gizmo->angleY);
    return true;
}

void Builder_GetPivot(BuilderEditor* builder, GizmoBase* gizmo, float* pivot)
{
    float turned[3];
    const bool offset = TurnedGlobalOffset(builder, gizmo, turned);
    // Without an offset the position is copied unchanged, so no rounding creeps in.
    for (int i = 0; i < 3; ++i)
        pivot[i] = offset ? gizmo->position[i] - turned[i] : gizmo->position[i];
}

// Inverse of Builder_GetPivot as long as the gizmo's yaw and piece stay the same between the two
// calls.
void Builder_SetPivot(BuilderEditor* builder, GizmoBase* gizmo, const float* pivot)
{
    float turned[3], target[3];
    const bool offset = TurnedGlobalOffset(builder, gizmo, turned);
    for (int i = 0; i < 3; ++i)
        target[i] = offset ? pivot[i] + turned[i] : pivot[i];
    gizmo->SetPosition(target);
}

void Builder_QuarterTurn(uint16_t angle, int32_t* s, int32_t* c)
{
    // Exact at the quarter turns; truncation elsewhere leaves 0.
    switch (angle) {
    // The four quarter turns are listed because a computed sine just under 1 would truncate to 0.
    case 0: *s = 0; *c = 1; return;
    case 16384: *s = 1; *c = 0; return;
    case 32768: *s = 0; *c = -1; return;
    case 49152: *s = -1; *c = 0; return;
    default: {
        const float radians = static_cast<float>(angle) * (6.28318530718f / 65536.0f);
        *s = static_cast<int32_t>(std::sin(radians));
        *c = static_cast<int32_t>(std::cos(radians));
    }
    }
}

uint16_t Builder_FootprintAngle(uint8_t rotation, uint16_t yaw)
{
    const int32_t y = yaw;
    int32_t a = 0;
    switch (rotation) {
    // Nearest quarter turn: 8191 gives 0 and 8192 gives 16384.
    case 0: a = (y + 8192) - (y + 8192) % 16384; break;
    // Yields 16384 or 49152: yaw 1000 gives 17384 - 1000 = 16384, and 40000 gives 56384 - 7232 =
    // 49152.
    case 1: a = (y + 16384) - y % 32768; break;
    // Nearest half turn: 10000 gives 0 and 20000 gives 32768.
    case 2: a = (y + 16384) - (y + 16384) % 32768; break;
    default: a = 0; break;
    }
    // Rounding up near a full turn reaches 65536, which must wrap to 0.
    return static_cast<uint16_t>(a & 0xFFFF);
}

// Turns the cell's distance from the map offset about the pivot. A cell is named by its low
// corner, so an axis that runs backwards after the turn needs one cell less: x when c + s is -1, z
// when c - s is -1.
void Builder_FootprintCell(int32_t i, int32_t j, int32_t ox, int32_t oz, int32_t px, int32_t pz, int32_t s,
                           int32_t c, int32_t* x, int32_t* z)
{
    *x = px + c * (i - ox) + s * (j - oz) - (c + s == -1 ? 1 : 0);
    *z = pz - s * (i - ox) + c * (j - oz) - (c - s == -1 ? 1 : 0);
}

void Builder_FootprintExtents(int32_t sizeX, int32_t sizeZ, int32_t ox, int32_t oz, int32_t px, int32_t pz,
                              uint16_t angle, int32_t* minX, int32_t* maxX, int32_t* minZ, int32_t* maxZ)
{
    int32_t s, c, x0, z0, x1, z1;
    Builder_QuarterTurn(angle, &s, &c);
    // Two opposite corner cells are enough, since a quarter turn keeps the rectangle aligned to
    // the grid. The turn can swap which corner is lower, hence the ordering below; both bounds are
    // inclusive.
    Builder_FootprintCell(0, 0, ox, oz, px, pz, s, c, &x0, &z0);
    Builder_FootprintCell(sizeX - 1, sizeZ - 1, ox, oz, px, pz, s, c, &x1, &z1);
    *minX = x0 < x1 ? x0 : x1;
    *maxX = x0 < x1 ? x1 : x0;
    *minZ = z0 < z1 ? z0 : z1;
    *maxZ = z0 < z1 ? z1 : z0;
}

namespace {

// An instance without its piece pointer takes what the look-up finds.
void BindInstances(BuilderEditor* b, WorldInfo* world, GizmoSys* sys)
{
    if (!sys || !sys->slots)
        return;
    for (int32_t t = 0; t < GizmoTypes_Count(); ++t)
        if (GizmoManager* m = sys->slots[t].manager)
            for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
                if (g->templateGizmo && !g->builderPiece)
                    g->builderPiece = Builder_FindPiece(b, g, world);
}

} // namespace

uint32_t Builder_PieceClass(const BuilderEditor* b, const BuilderPiece* piece)
{
    if (!b || !piece)
        return 0;
    switch (piece->menu) {
    case 16:
    case 17:
    case 18: return Builder_FindClass(b, "BasePlate");
    case 11:
    case 12:
    case 13: return Builder_FindClass(b, "Creatures");
    default: return Builder_FindClass(b, "Props");
    }
}

void Builder_BindPieces(BuilderEditor* b, WorldInfo* world)
{
    if (!world)
        world = gCurrentWorld;
    if (!b || !world)
        return;
    for (BuilderPiece* piece = world->builderPieces; piece; piece = piece->next) {
        // Cleared first, so a piece whose template is gone does not keep its old pointer.
        piece->templateGizmo = nullptr;
        for (auto* n = static_cast<BuilderListNode*>(b->templates.head); n; n = n->next) {
            auto* g = static_cast<GizmoBase*>(n->item);
            if (g && g->builderClass && strcasecmp(g->name, piece->name) == 0) {
                piece->templateGizmo = g;
                // The back pointer lets an instance find its piece through its root template
                // without walking the chain.
                g->builderPiece = piece;
                break;
            }
        }
    }
    // Must follow the loop above, because the look-up relies on the template bindings made there.
    BindInstances(b, world, world->gizmoSys);
    LevelSetList* list = nullptr;
    int32_t state = 0;
    // Instances in the sets are matched against this world's piece chain, not one of their own.
    while (SetLists_Next(gBuilderSetList, world, &list, &state))
        for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
            if (n->set)
                BindInstances(b, world, n->set->gizmoSys);
}
