/*
 * Links placed gizmos to their builder pieces and uses that link to choose targets, offer commands
 * and create creatures. The searches walk the world's gizmos, map each one through its root
 * template to a piece, and keep the best match so far. The command functions then turn the piece's
 * flags and the gizmo's own parts into a row of switches or an item row number. Creatures remember
 * the gizmo they came from, which the layer check at the end relies on.
 */
#include "game/builder/BuilderFind.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderSurface.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/items/ItemTypes.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kRacePieces = kPieceRaceStart | kPieceRaceCheckpoint | kPieceRaceFinish;
constexpr uint32_t kCanContainItem = 0x40000; // the piece flag of "CanContainItem"
constexpr uint8_t kMenuEnemy = 13;

int32_t PlayerSlot(const CharacterInstance* character)
{
    return character ? character->playerIndex : -1;
}

// Only obstacles of kind 10 count as spawners, and the functions here read the kind10Bytes only
// through this check; other gizmos, and null, give null.
GizmoObstacle* SpawnerOf(GizmoBase* gizmo)
{
    auto* obstacle = dynamic_cast<GizmoObstacle*>(gizmo);
    return obstacle && obstacle->kind == 10 ? obstacle : nullptr;
}

} // namespace

// Without an active tutorial everything is allowed. Tutorial 7 in step 0 allows only names
// containing "BalloonBlue", and tutorials 5 and 6 refuse names containing "Tut"; other tutorials
// and steps restrict nothing.
bool Builder_TutorialAllows(const BuilderEditor* builder, GizmoBase* gizmo)
{
    if (!builder || !builder->tutorialActive)
        return true;
    GizmoBase* root = GizmoBase::GetRootTemplate(gizmo);
    // Instances are judged by their template's name, and a gizmo without a template by its own.
    const char* name = root ? root->name : gizmo->name;
    if (builder->tutorialNumber == 7 && builder->tutorialStep == 0)
        return RyStrIStr(name, "BalloonBlue") != nullptr;
    if (builder->tutorialNumber == 5 || builder->tutorialNumber == 6)
        return RyStrIStr(name, "Tut") == nullptr;
    return true;
}

// With ownWhenNoTemplate set, a gizmo without a root template is treated as the template itself;
// otherwise it has no piece. A failed search is not remembered, so asking again walks the whole
// list again.
BuilderPiece* Builder_PieceOfTemplate(WorldInfo* world, GizmoBase* gizmo, bool ownWhenNoTemplate)
{
    if (!gizmo)
        return nullptr;
    GizmoBase* base = GizmoBase::GetRootTemplate(gizmo);
    if (!base && ownWhenNoTemplate)
        base = gizmo;
    if (!base)
        return nullptr;
    if (base->builderPiece)
        return static_cast<BuilderPiece*>(base->builderPiece);
    // The template keeps what the walk found: every instance of it asks again
    // each frame. The level's end clears the templates' piece pointers.
    for (BuilderPiece* piece = world ? world->builderPieces : nullptr; piece; piece = piece->next)
        if (piece->templateGizmo == base) {
            base->builderPiece = piece;
            return piece;
        }
    return nullptr;
}

// The limit is a squared distance and is exclusive: with 4.0, a piece exactly 2 units away is not
// found. Of two equally near pieces the first one walked wins. The classMask must share a bit with
// the gizmo's class, so a mask of 0 finds nothing.
GizmoBase* Builder_FindNearestPiece(BuilderEditor* builder, CharacterInstance* character, float maxDistanceSqr,
                                    int32_t horizontalOnly, int32_t inFront, uint32_t classMask,
                                    GizmoBase* excluded, BuilderPieceFilter filter, int32_t plateX, int32_t plateZ)
{
    if (!character)
        return nullptr;
    WorldInfo* world = gCurrentWorld;
    // A full turn is 65536 yaw units, so a yaw of 16384 is a quarter turn and gives fx = 1 and fz
    // = 0.
    const float angle = static_cast<float>(character->yaw) * (6.2831853f / 65536.0f);
    const float fx = std::sin(angle), fz = std::cos(angle);
    const float B = Builder_BasePlateSize();
    GizmoBase* best = nullptr;
    float bestDistance = maxDistanceSqr;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        // Every rejection returns true so that the walk goes on to the next gizmo.
        if (g == excluded || !(g->flags & kGizmoVisible) || !g->manager || !g->templateGizmo ||
            !(g->builderClass & classMask))
            return true;
        float P[3];
        Builder_GetPivot(builder, g, P);
        // A plate number of -1 leaves that axis open; otherwise the pivot's grid cell, shifted by
        // the plate origin, must match.
        if (plateX != -1 && Builder_GridCell(P[0], B) + kBuilderPlateOrigin != plateX)
            return true;
        if (plateZ != -1 && Builder_GridCell(P[2], B) + kBuilderPlateOrigin != plateZ)
            return true;
        const float D[3] = {P[0] - character->position[0], P[1] - character->position[1],
                            P[2] - character->position[2]};
        const float distance = D[0] * D[0] + D[2] * D[2] + (horizontalOnly ? 0.0f : D[1] * D[1]);
        // The sign of the dot product with the facing direction decides, on the ground plane only;
        // a piece exactly to the side gives 0 and is refused.
        if (inFront && fx * D[0] + fz * D[2] <= 0.0f)
            return true;
        // The cheap distance test comes before the name and piece lookups, which then run only for
        // gizmos that could replace the best one.
        if (!(distance < bestDistance) || !Builder_TutorialAllows(builder, g))
            return true;
        BuilderPiece* piece = Builder_PieceOfTemplate(world, g, false);
        if (!piece || (filter && !filter(piece)))
            return true;
        best = g;
        bestDistance = distance;
        return true;
    });
    return best;
}

// Projects each piece's pivot into the player's view and picks the one nearest to the screen
// point, within a small window around it. A null world means the current one, and null is returned
// when nothing fits.
GizmoBase* Builder_PickPieceOnScreen(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                                     const float* screenPoint)
{
    if (!world)
        world = gCurrentWorld;
    const int32_t slot = PlayerSlot(character);
    const float H = Builder_PlateHeight();
    GizmoBase* best = nullptr;
    // Larger than any score that passes the window below, which stays under 0.01 + 0.04 = 0.05, so
    // the first fitting piece is always taken.
    float bestScore = 1.0e6f;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        // Only instances (with a manager and a root template) can have a piece: test that first.
        if (!g->manager || !g->templateGizmo || !Builder_TutorialAllows(builder, g))
            return true;
        BuilderPiece* piece = Builder_PieceOfTemplate(world, g, false);
        if (!piece)
            return true;
        float M[3];
        Builder_GetPivot(builder, g, M);
        // The offset counts plate heights, so 3 moves the tested point up by 3 * H before it is
        // projected.
        if (piece->tyOffset != 0)
            M[1] += static_cast<float>(piece->tyOffset) * H;
        float screen[3];
        if (!Builder_ProjectToView(slot, M, screen) || !(screen[2] > 0.0f))
            return true;
        const float dx = screenPoint[0] - screen[0], dy = screenPoint[1] - screen[1];
        // The window is lopsided in the second axis: with dx = 0.05, a dy of 0.15 passes and
        // scores 0.0025 + 0.0225 = 0.025, while a dy of -0.15 is dropped.
        if (!(std::fabs(dx) < 0.1f && dy > -0.1f && dy < 0.2f))
            return true;
        if (builder)
            for (int32_t q = 0; q < kBuilderPlayers; ++q)
                if (q != slot && (g == builder->targetGizmo[q] || g == builder->lastPiece[q]))
                    return true;
        const float score = dx * dx + dy * dy;
        if (score < bestScore) {
            best = g;
            bestScore = score;
        }
        return true;
    });
    return best;
}

// Sets one byte per command, 1 where it is offered. The row must hold kBuilderCommands bytes and
// is cleared first, so every early return leaves a valid row. With full at 0, most of the moving
// and editing commands stay off.
void Builder_FillAvailability(WorldInfo* world, GizmoBase* gizmo, const BuilderSnap* snap, const BuilderPiece* piece,
                              uint8_t* row, int32_t full)
{
    std::memset(row, 0, kBuilderCommands);
    if (!gizmo)
        return;
    bool lookedUp = false;
    if (!piece) {
        piece = Builder_FindPiece(nullptr, gizmo, world);
        lookedUp = true;
    }
    const bool race = lookedUp && piece && (piece->flags & kRacePieces);
    const bool basePlate = (snap && (snap->flags & 1)) || Builder_IsBasePlate(gizmo);
    const bool stretch = gizmo->GetStretchProperty() != -1;
    // Base plates are settled entirely here and may have no piece, so the pointer is tested before
    // its category is read.
    if (basePlate) {
        if (!full)
            return;
        row[kCmdRotate] = 1;
        if (piece && piece->category != -1)
            row[kCmdChange] = 1;
        row[kCmdPickUp] = row[kCmdCopy] = row[kCmdDelete] = row[kCmdBasePlateDelete] = 1;
        return;
    }
    // Socket pieces get a short fixed list, whatever full says, and never reach the general rules
    // below.
    if (piece && (piece->flags & (kPieceSocketInput | kPieceSocketOutput))) {
        row[kCmdNudge] = row[kCmdPickUp] = row[kCmdDelete] = 1;
        if (stretch)
            row[kCmdStretch] = 1;
        return;
    }
    if (gizmo->HasOptionPart(2))
        row[kCmdBlowUp] = row[kCmdItems] = 1;
    if (gizmo->HasOptionPart(1))
        row[kCmdBuildIt] = 1;
    if (gizmo->HasOptionPart(3))
        row[kCmdSpellIt] = 1;
    if (gizmo->HasOptionPart(0))
        row[kCmdDigIt] = 1;
    // Without its piece a gizmo offers only what its own parts say.
    if (!piece)
        return;
    if ((piece->flags & kCanContainItem) && dynamic_cast<ComplexGizmo*>(gizmo))
        row[kCmdItems] = 1;
    if (gizmo->HasLedges())
        row[kCmdLedges] = 1;
    if (full) {
        if (!race)
            row[kCmdRepeat] = 1;
        row[kCmdNudge] = 1;
        // A rotation value of 3 marks a piece that can't be turned.
        if (piece->rotation != 3)
            row[kCmdRotate] = 1;
        if (stretch)
            row[kCmdStretch] = 1;
    }
    // Stands outside the full block on purpose: items are offered in the reduced row too.
    if (piece->items != -1)
        row[kCmdItems] = 1;
    if (full) {
        if (piece->category != -1)
            row[kCmdChange] = 1;
        if (piece->yShift != -1)
            row[kCmdRaiseLower] = 1;
        if (piece->character != -1 && piece->menu == kMenuEnemy)
            row[kCmdAIMovement] = row[kCmdAIReaction] = row[kCmdItems] = 1;
    }
    if (piece->flags & kPieceStartPoint) {
        if (world && world->builderRecord) {
            // Each player flag hides the other player's command, so a start point with neither
            // flag offers both. Without a builder record neither is offered.
            if (!(piece->flags & kPiecePlayer2))
                row[kCmdPlayer1] = 1;
            if (!(piece->flags & kPiecePlayer1))
                row[kCmdPlayer2] = 1;
        }
        if (full)
            row[kCmdPlayLevel] = 1;
    }
    if (full) {
        row[kCmdPickUp] = row[kCmdDelete] = 1;
        if (!race)
            row[kCmdCopy] = 1;
        if (piece->flags & (kPieceWireFrom | kPieceWireTo))
            row[kCmdSocket] = 1;
    }
}

// Returns the row of gBuilderItemTable that matches the item now set, or -1 for none. Creature
// pieces ask their spawner, pieces with an items value compare icon names, and the rest go to the
// fallback. The icon is written to out only when a row was found.
int32_t Builder_CurrentItemCommand(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo, BuilderPiece* piece,
                                   BuilderIconHandle* out)
{
    if (!world)
        world = gCurrentWorld;
    if (!piece)
        return -1;
    int32_t answer = -1;
    if (piece->character != -1) {
        GizmoObstacle* spawner = SpawnerOf(gizmo);
        if (!spawner)
            return -1;
        // This byte takes precedence: when it is set, the spawner's item type is not looked at.
        if (spawner->kind10Bytes[2]) {
            answer = kCmdCoin;
        } else if (spawner->itemTypeId != -1) {
            if (ItemType* type = ItemType_GetByIndex(world, spawner->itemTypeId))
                for (int32_t c = 0; c < kBuilderItemRows && answer == -1; ++c)
                    if (gBuilderItemTable[c].itemType && RyStrICmp(gBuilderItemTable[c].itemType, type->name) == 0)
                        answer = c;
        }
    } else if (piece->items == -1) {
        return Builder_ItemCommandFallback(builder, world, gizmo, piece, out);
    } else {
        int32_t position = 0;
        BuilderPiece* same = nullptr;
        // Finds the first piece in the list with the same items value. The position is its index
        // from 0, so a match on the third piece gives 2; without a match it ends as the list's
        // length.
        for (BuilderPiece* p = world ? world->builderPieces : nullptr; p; p = p->next, ++position)
            if (p->items == piece->items) {
                same = p;
                break;
            }
        if (builder)
            builder->piecePosition = position;
        // The first piece of a group stands for no item being chosen, so it answers -1 rather than
        // a row.
        if (!same || same == piece)
            return -1;
        const char* name = Builder_IconName(&piece->icon);
        if (!name || !*name)
            return -1;
        for (int32_t c = 0; c < kBuilderItemRows && answer == -1; ++c)
            if (gBuilderItemTable[c].icon && RyStrICmp(gBuilderItemTable[c].icon, name) == 0)
                answer = c;
    }
    // Icons share their index with the table rows, so the answer selects both.
    if (out && answer >= 0 && world && world->builderIcons)
        *out = world->builderIcons[answer];
    return answer;
}

// Serves only pieces with neither an items value nor a character; others answer -1.
int32_t Builder_ItemCommandFallback(BuilderEditor*, WorldInfo* world, GizmoBase* gizmo, BuilderPiece* piece,
                                    BuilderIconHandle* out)
{
    if (!world)
        world = gCurrentWorld;
    if (!piece || piece->items != -1 || piece->character != -1)
        return -1;
    // The item the piece's obstacle carries; without one, the plain item row.
    const ItemType* type = nullptr;
    if (auto* obstacle = dynamic_cast<GizmoObstacle*>(gizmo);
        obstacle && obstacle->itemTypeId != -1)
        type = ItemType_GetByIndex(world, obstacle->itemTypeId);
    // Without an item type the answer is the coin row at once and the loop is skipped. A type that
    // no row names stays at -1.
    int32_t answer = type ? -1 : kCmdCoin;
    for (int32_t c = 0; type && c < kBuilderItemRows && answer == -1; ++c)
        if (gBuilderItemTable[c].itemType && RyStrICmp(gBuilderItemTable[c].itemType, type->name) == 0)
            answer = c;
    if (out && answer >= 0 && world && world->builderIcons)
        *out = world->builderIcons[answer];
    return answer;
}

// Creates one creature for each spawner whose piece names a character. Nothing here checks for
// creatures made earlier, so a second call creates them again.
void Builder_SpawnPieceCreatures(BuilderEditor* builder, WorldInfo* world)
{
    if (!world)
        world = gCurrentWorld;
    Builder_ForEachGizmo(world, [&](GizmoBase* g) {
        GizmoObstacle* spawner = SpawnerOf(g);
        if (!spawner || !g->templateGizmo)
            return true;
        BuilderPiece* piece = Builder_PieceOfTemplate(world, g, false);
        if (!piece || piece->character < 0)
            return true;
        // The piece's own script comes first, then "b_couple" for a piece with a partner
        // character, and otherwise none.
        const char* script = piece->aiScript[0] ? piece->aiScript : piece->coupleCharacter != -1 ? "b_couple" : nullptr;
        float position[3];
        Builder_GetPivot(builder, g, position);
        // Takes the character's height offset away and adds a small lift: an offset of -0.5 raises
        // the creature by 0.51.
        position[1] += 0.01f - (Builder_CharacterHeightOffset(piece->character));
        // Adds a quarter turn, and the cast wraps it to 16 bits: 60000 + 16384 = 76384 becomes
        // 10848.
        const uint16_t yaw = static_cast<uint16_t>(g->angleY + 16384);
        CharacterInstance* c = Character_Create(static_cast<uint32_t>(piece->character), position, yaw, script);
        if (!c)
            return true;
        c->builderSource = g;
        c->placingGizmo = g; // revived and paid for at its spawner
        // No built routine finds a level's AI object by a gizmo's name: the creature runs its own script.
        Builder_ConfigureCreature(c, spawner->kind10Bytes[0], spawner->kind10Bytes[1],
                                  piece->menu == kMenuEnemy && spawner->kind10Bytes[1] != 1, nullptr);
        // Only creatures whose third spawner byte is set are listed, and only while there is room;
        // one that finds the list full still lives in the level but is not recorded.
        if (builder && builder->creatureCount < kBuilderCreatures && spawner->kind10Bytes[2])
            builder->creatures[builder->creatureCount++] = {c, c->typeId, 0};
        return true;
    });
}

// Answers 0 only for a spawned creature whose source gizmo lies clearly below the current surface
// height. Characters without a source, and other surface kinds than 1, 3 and 4, answer 1.
int32_t Builder_IsAboveLayer(BuilderEditor* builder, CharacterInstance* character)
{
    if (!character || !character->builderSource)
        return 1;
    const int32_t kind = gBuilderSurface.shownKind;
    if (kind != 1 && kind != 3 && kind != 4)
        return 1;
    float pivot[3];
    Builder_GetPivot(builder, character->builderSource, pivot);
    // The 0.11 is a tolerance: at height 1.0 a pivot at 0.9 still counts as above, while one at
    // 0.8 is under 0.89 and answers 0.
    return gBuilderSurface.currentHeight - 0.11f > pivot[1] ? 0 : 1;
}
