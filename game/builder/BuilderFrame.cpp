/*
 * Runs the builder's work for each frame, keeps its template, pending and link lists, and draws
 * what the players see while building. Builder_FrameUpdate chooses each player's target, moves the
 * carrying cursor and starts the support pass and the snapshot; Builder_WorldUpdate advances
 * clocks, goals and hints; Builder_Draw shows ghosts, footprints, connections and labels from the
 * results. They share the BuilderEditor, whose per-player arrays hold state, target, last piece
 * and menu entry, and they branch on gBuilderMode, where 1 means editing. Templates enter through
 * Builder_RegisterTemplateSet and are dropped again by Builder_ResetPlayers.
 */
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderStartPoints.h"

#include "game/actions/ActionTypes.h"
#include "game/builder/BuilderCapacity.h"
#include "game/builder/BuilderDefaultSet.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGizmoWalk.h"
#include "game/levels/LevelSets.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderMarkers.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/basics/GameRandom.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/BuilderTutorial.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/camera/CameraUtilities.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

// 1 while Builder_Draw is past the terrain and drawing the builder's own things, 0 otherwise. Each
// way out of that stretch must set it back.
uint8_t gBuilderRenderState = 0;

namespace {

// The square of 0.7, since the search compares squared distances.
constexpr float kTargetDistanceSqr = 0.49f;
// Marks a height that no cast has filled in. It lies far above any real ground, so one comparison
// with it tells a miss.
constexpr float kNoGround = 2000000.0f;

// A sphere dropped straight down through the distance against every group of
// the builder's mask; true on a hit, with the distance it travelled.
bool CastDown(const float* from, float radius, float distance, float* travelled)
{
    // The cast shortens this vector to the way the sphere really went, which is why the distance
    // is read back from it afterwards. On a miss travelled is left as the caller set it.
    float displacement[3] = {0.0f, -distance, 0.0f};
    if (!Collision_CastSphere(from, displacement, radius, 1.0f, 0xFF1Fu))
        return false;
    *travelled = -displacement[1];
    return true;
}

const BuilderPlayerServices& S() { return gBuilderPlayerServices; }

// White, centred, at the HUD's label size; alpha is the text's own (128 opaque).
void PrintLabel(const char* text, float x, float y, float alpha)
{
    // Clamped before the conversion, because a float outside the range of uint8_t has no defined
    // result when it is cast.
    const float a = alpha < 0.0f ? 0.0f : alpha > 128.0f ? 128.0f : alpha;
    GUIText_PrintAlpha(text, x, y, 1.0f, 0.6f, 0.6f, 1.0f, 0, 255, 255, 255, static_cast<uint8_t>(a));
}

// The carried piece's ghost is the type's own preview of the template, level,
// at scale 1 in the player's colour.
void DrawGhost(GizmoBase* g, const float* at, uint16_t yaw, int32_t slot)
{
    if (!g->manager || !at)
        return;
    // A slot outside the player range draws in opaque white instead of reading past the colour
    // table.
    const uint32_t colour = slot >= 0 && slot < kMaxPlayers ? PlayerColours[slot] : 0xFFFFFFFFu;
    g->manager->DrawPreview(g, at, 0, yaw, 0, 1.0f, static_cast<int32_t>(colour), 0, 0);
}

CharacterInstance* PlayerOf(int32_t slot)
{
    return Builder_PlayerCharacter(slot);
}

bool BuilderLevel(const WorldInfo* world) { return Builder_IsBuilderLevelRecord(world); }

// A level without terrain counts as idle, so neither the support pass nor the snapshot waits there
// for something that never comes.
bool TerrainIdle(const BuilderTerrain* t) { return !t || !t->dirty; }

// The nearest piece in front of the character that no player holds: the
// held pieces are left out of the search by hiding them for its length.
GizmoBase* FindTarget(BuilderEditor* b, CharacterInstance* c)
{
    // The same gizmo can stand in this list twice, for example as one player's target and last
    // piece. Its first entry then saves the visible bit and clears it, and the second saves 0.
    GizmoBase* held[2 * kBuilderPlayers] = {b->targetGizmo[0], b->targetGizmo[1], b->lastPiece[0], b->lastPiece[1]};
    uint32_t kept[2 * kBuilderPlayers] = {};
    for (int32_t i = 0; i < 2 * kBuilderPlayers; ++i)
        if (held[i]) {
            kept[i] = held[i]->flags & kGizmoVisible;
            held[i]->flags &= ~kGizmoVisible;
        }
    GizmoBase* g = Builder_FindNearestPiece(b, c, kTargetDistanceSqr, 0, 1, 0xFFFFFFFFu, nullptr, nullptr, -1, -1);
    // The saved bits are ORed back, so an entry that saved 0 cannot undo one that saved the bit,
    // and a gizmo that was hidden before the search stays hidden.
    for (int32_t i = 2 * kBuilderPlayers - 1; i >= 0; --i)
        if (held[i])
            held[i]->flags |= kept[i];
    return g;
}

// The difference is taken in 16 bits and read as signed, so the turn goes the short way round.
// From 0xF000 to 0x1000 it gives 0x2000, or +8192; the other way round it gives -8192.
int16_t ShortestTurn(uint16_t from, uint16_t to) { return static_cast<int16_t>(static_cast<uint16_t>(to - from)); }

// Moves the player's cursor towards the grid position in front of the character where the chosen
// template would go. Position and yaw are both eased, so the ghost glides between grid cells
// instead of jumping.
void UpdateCursor(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, float dt)
{
    // With nothing chosen in the menu there is no template to size or snap, and the cursor stays
    // where it was.
    if (!b->menuEntry[p])
        return;
    auto* templateGizmo = static_cast<GizmoBase*>(static_cast<BuilderListNode*>(b->menuEntry[p])->item);
    const BuilderPiece* piece = Builder_FindPiece(b, templateGizmo, w);
    const float stud = Builder_StudSize();
    // The distance grows with the piece so that a long one does not cover the character. With
    // carry[2] at 2 and a map size of 4 it is 2 + 4 + 1 = 7 studs; a template without a piece gets
    // 3.
    const float d = piece ? (piece->carry[2] + static_cast<float>(piece->mapSizeZ) + 1.0f) * stud : 3.0f * stud;
    const float h = piece ? piece->carry[2] * 0.5f : 0.5f;
    // Turns 65536 units into radians. Yaw 0 faces +z and 0x4000 faces +x, hence the sine on x and
    // the cosine on z below.
    const float angle = static_cast<float>(c->yaw) * (6.2831853f / 65536.0f);
    const float in[3] = {c->position[0] + std::sin(angle) * d, c->position[1] + 10.0f * h * gBuilderStudScale,
                         c->position[2] + std::cos(angle) * d};
    float snapped[3];
    Builder_SnapToGrid(b, nullptr, templateGizmo, in, snapped, nullptr);
    // The share of the remaining way covered in this frame: a sixth at 60 frames a second. The
    // limit of 1 keeps a frame longer than 0.1 seconds from overshooting the grid position.
    const float k = std::min(10.0f * dt, 1.0f);
    for (int i = 0; i < 3; ++i)
        b->cursorPosition[p][i] += (snapped[i] - b->cursorPosition[p][i]) * k;
    const uint16_t wanted = Builder_CursorYaw(piece ? piece->rotation : 0, c->yaw, b->cursorYaw[p]);
    // Yaw follows more slowly, by four times the frame time. A quarter turn of 16384 units moves
    // about 1092 units in the first frame at 60 a second.
    const float turn = static_cast<float>(ShortestTurn(b->cursorYaw[p], wanted)) * std::min(4.0f * dt, 1.0f);
    // The cast back to 16 bits wraps the angle, so turning past 0xFFFF carries on from 0.
    b->cursorYaw[p] = static_cast<uint16_t>(b->cursorYaw[p] + static_cast<int32_t>(turn));
}

// Link heads are pool indices plus one (0: none).
BuilderLink* LinkAt(BuilderEditor* b, uint32_t head)
{
    // Head 1 is the first pool entry. 0 and anything above the pool size give null, so callers can
    // walk the result without checking the head themselves.
    return head >= 1 && head <= static_cast<uint32_t>(kBuilderLinkCount) ? &b->linkPool[head - 1] : nullptr;
}

// Puts the node at the front of the free list. This overwrites its next pointer, so a caller that
// is walking or relinking a list has to read next beforehand.
void FreeLink(BuilderEditor* b, BuilderLink* link)
{
    link->gizmo = nullptr;
    link->partner = nullptr;
    link->next = b->linkFree;
    b->linkFree = link;
    --b->linkCount;
}

// Frees the nodes of one list of the gizmo and their partners in the other pieces' lists.
void DropLinks(BuilderEditor* b, uint32_t& head, bool carriedList)
{
    for (BuilderLink* n = LinkAt(b, head); n;) {
        // Read first, because FreeLink reuses next for the free list.
        BuilderLink* next = n->next;
        BuilderLink* partner = n->partner;
        if (partner && n->gizmo && n->gizmo->builderRecord) {
            // Links come in pairs held in opposite lists: a node in this piece's carried list has
            // its partner in the other piece's support list, and the reverse. carriedList says
            // which side is being dropped and so where the partner must be sought.
            auto* other = static_cast<BuilderPlacement*>(n->gizmo->builderRecord);
            uint32_t& otherHead = carriedList ? other->supportHead : other->carriedHead;
            BuilderLink* first = LinkAt(b, otherHead);
            if (first == partner) {
                // Turns the pointer back into an index plus one. If the next node is linkPool[4],
                // the head becomes 5; with no next node it becomes 0.
                otherHead = partner->next ? static_cast<uint32_t>(partner->next - b->linkPool) + 1 : 0;
                FreeLink(b, partner);
            } else {
                for (BuilderLink* q = first; q; q = q->next)
                    if (q->next == partner) {
                        // The list is closed around the partner before it is freed, while its next
                        // still points into this list.
                        q->next = partner->next;
                        FreeLink(b, partner);
                        break;
                    }
            }
        }
        FreeLink(b, n);
        n = next;
    }
    // head is a reference to the field in the piece's placement, so this empties the piece's own
    // list.
    head = 0;
}

} // namespace

// Turns the character's yaw into the yaw a piece may take. Rotation 3 keeps the current one, 2
// rounds to the nearest half turn, 1 cuts down to a half turn without rounding, and other values
// round to the nearest quarter. A yaw of 0x3000 gives 0x4000 by quarters, since 0x5000 & 0xC000 is
// 0x4000, but 0 under rules 1 and 2; 0xF000 wraps round to 0 by quarters.
uint16_t Builder_CursorYaw(uint8_t rotation, uint16_t yaw, uint16_t current)
{
    switch (rotation) {
    case 3: return current;
    case 2: return static_cast<uint16_t>((yaw + 0x4000) & 0x8000);
    case 1: return static_cast<uint16_t>(yaw & 0x8000);
    default: return static_cast<uint16_t>((yaw + 0x2000) & 0xC000);
    }
}

// The order counts: targets and cursors are settled first, then support and terrain, and the
// snapshot comes after both, when the layout is at rest. Nothing runs unless the level is running.
void Builder_FrameUpdate(BuilderEditor* b, WorldInfo* w, float dt)
{
    if (!b || !b->levelRunning)
        return;
    Builder_SurfaceFrameStart(w);
    if (b->tutorialActive)
        b->tutorialStepTime += dt;
    const bool editing = gBuilderMode == 1;
    if (editing)
        Builder_DrawStartPoints(b, w);
    // Set as soon as one player is in the middle of an operation, so that no snapshot records a
    // half-finished change.
    bool busy = false;
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        CharacterInstance* c = PlayerOf(p);
        const int32_t state = b->playerState[p];
        auto clearTargets = [&] {
            b->targetGizmo[p] = nullptr;
            b->targetPiece[p] = nullptr;
        };
        if (!c || !editing) {
            // Without a character, or outside editing, a player must not keep pointing at a gizmo
            // from before.
            clearTargets();
        } else if (state == kBuilderStateCarrying && c->typeBlock.action.id == Builder_ActionPlace() &&
                   (c->typeBlock.action.flags & 0x200)) {
            // A pick-up under way keeps its target until its key frame takes it.
        } else if (c->typeBlock.action.id == -1 && ((state >= 3 && state <= 7) || state == 16)) {
        } else if (c->typeBlock.action.id == -1 && state >= 8 && state <= 12) {
            busy = true;
        } else if (state >= kBuilderStateRaise && state <= kBuilderStateStretch) {
        } else {
            // The old target is dropped before a new search, so a piece that has gone out of reach
            // or been taken by the other player does not linger. A new one is sought only while
            // roaming, with no action running or one that allows use.
            clearTargets();
            const bool mayAct = Builder_ActionAllowsUse(c) != 0;
            if (state == kBuilderStateRoaming && (mayAct || c->typeBlock.action.id == -1)) {
                if (GizmoBase* g = FindTarget(b, c)) {
                    b->targetGizmo[p] = g;
                    b->targetPiece[p] = Builder_FindPiece(b, g, w);
                }
            }
        }
        // The cursor follows in each editing state and not just while carrying, so it is already
        // near the right place when a piece is picked up.
        if (c && editing)
            UpdateCursor(b, w, c, p, dt);
        if (state != kBuilderStateRoaming && state != kBuilderStateOptions)
            busy = true;
    }
    BuilderTerrain* terrain = BuilderTerrain_Of(w);
    if (gBuilderMode != 0 || Builder_IsEditorActive(w)) {
        // Support is not worked out while the terrain is still changing, since pieces may rest on
        // it.
        if (TerrainIdle(terrain))
            Builder_SupportPass(b, w, 50, nullptr);
    }
    if (terrain) {
        BuilderTerrain_UpdateSettle(terrain);
        BuilderTerrain_AlignWalls(terrain, w);
    }
    // A snapshot waits until the layout has changed, no player is busy, loading is over and the
    // terrain is idle. The terrain is asked again here because the settling above may have changed
    // its state.
    if (b->layoutDirty && !b->changed && !busy && !Builder_Loading() && TerrainIdle(terrain))
        Builder_TakeSnapshot(b, w);
    // Rate 0 means full speed in Builder_WorldUpdate, so a slower clock lasts only as long as it
    // is asked for anew each frame.
    b->playerClockRate[0] = b->playerClockRate[1] = 0;
    Builder_CountCapacity(b, w);
    Builder_ObstacleUpkeep(b, w);
    // The fill layers raise the builder's surface every frame.
    GizmoObstacle_UpdateFillLevels(w, dt);
    GizmoObstacle_UpdateFillToggles(w);
}

// Does the builder work that goes on both while building and while playing, then the parts that
// belong to just one of them. Only a running builder level is touched.
void Builder_WorldUpdate(BuilderEditor* b, WorldInfo* w, float dt)
{
    if (!b || !b->levelRunning || !BuilderLevel(w))
        return;
    Builder_UpdateSurface(b, w, dt);
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        // Rate 1 runs the player's clock at half speed and rate 2 at a fifth.
        const float rate = b->playerClockRate[p] == 1 ? 0.5f : b->playerClockRate[p] == 2 ? 0.2f : 1.0f;
        b->playerClock[p] += dt * rate;
        // Subtracting keeps the remainder: 100.3 becomes 0.3, so effects timed by the clock do not
        // skip at the wrap.
        while (b->playerClock[p] >= 100.0f)
            b->playerClock[p] -= 100.0f;
    }
    Builder_TutorialCountGoals(b, w);
    // Modes 2 and 3 count as playing only during test play; mode 0 does at any time.
    const bool playing = gBuilderMode == 0 || ((gBuilderMode == 2 || gBuilderMode == 3) && Builder_IsTestPlayMode(w));
    // The play run keeps no complex-gizmo requests or distance effects of its own.
    // The stud-pad counters count what the players switched on while playing.
    if (playing)
        Builder_StudPads(b, w);
    // While the level is built, the piles and dig spots show what they will do.
    if (gBuilderMode == 1) {
        GizmoSys* sys = GizmoWorld_GizmoSys(w);
        // A negative type id means the gizmo type is not registered, and there is then no manager
        // to ask for.
        if (GizmoBuildIt_TypeId >= 0)
            GizmoBuildIt_BuilderPlayUpdate(GizmoSys_GetManager(sys, GizmoBuildIt_TypeId), w, dt);
        if (GizmoDig_TypeId >= 0)
            GizmoDig_UpdateBuilderEffects(GizmoSys_GetManager(sys, GizmoDig_TypeId), w, dt);
    }
    // A hint runs down in real frame time and is cleared once its time is used up, along with the
    // time itself, so the next hint does not inherit a negative remainder.
    if (b->hintMessage) {
        b->hintTime -= dt;
        if (b->hintTime <= 0.0f) {
            b->hintMessage = nullptr;
            b->hintTime = 0.0f;
        }
    }
    Builder_TargetEffect(b, w);
}

// Runs the gates of the obstacle groups, under the same rule for playing as Builder_WorldUpdate.
void Builder_UpdateObstacleGroups(BuilderEditor* b, WorldInfo* w, float dt)
{
    if (!b || !BuilderLevel(w))
        return;
    if (!(gBuilderMode == 0 || ((gBuilderMode == 2 || gBuilderMode == 3) && Builder_IsTestPlayMode(w))))
        return;
    // Both entries go back to 255 before the gates run, so a group from the frame before is not
    // carried over. Groups without gates are skipped.
    b->activeGroup[0] = b->activeGroup[1] = 255;
    for (BuilderObstacleGroup& group : b->obstacleGroups)
        if (group.gateCount)
            Builder_UpdateGates(b, &group, w, dt);
}

// Puts both players back to roaming with nothing held, targeted or chosen, and empties the
// template lists, which have to be filled again through Builder_RegisterTemplateSet.
void Builder_ResetPlayers(BuilderEditor* b)
{
    if (!b)
        return;
    Builder_FreeList(b->templateSets);
    Builder_FreeList(b->templates);
    // At the start of tutorial 7 the copied and last used entries survive the reset; in other
    // cases they are cleared for both players.
    const bool keepCopies = b->tutorialActive && b->tutorialNumber == 7 && b->tutorialStep <= 0;
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        b->menuEntry[p] = nullptr;
        if (!keepCopies)
            b->copyEntry[p] = b->lastEntry[p] = nullptr;
        b->playerState[p] = kBuilderStateRoaming;
        b->targetGizmo[p] = b->hoverGizmo[p] = b->lastPiece[p] = nullptr;
        b->targetPiece[p] = nullptr;
        b->hoverFade[p][0] = b->hoverFade[p][1] = 0.0f;
        b->menuSelection[p] = 255;
        b->hintText[p] = nullptr;
        b->hintFade[p] = 0.0f;
        // Draws until the hint variant differs from the old one, so the same hint does not come up
        // twice running. Dividing by 13108 maps a draw of up to 65535 to 0 to 4. After 64 tries
        // the last draw is taken as it is, which bounds the loop.
        const uint8_t old = b->hintVariant[p];
        uint8_t variant = old;
        for (int32_t tries = 0; variant == old && tries < 64; ++tries)
            variant = static_cast<uint8_t>(static_cast<int32_t>(Game_Random()) / 13108);
        b->hintVariant[p] = variant;
        if (CharacterInstance* c = PlayerOf(p))
            Builder_SetCharacterAction(c, -1);
    }
}

// Frees what the level's pieces own and cuts the links from gizmos to pieces. The cached piece
// pointers have to go too, because a lookup uses the cached piece before it searches the chain.
void Builder_ReleasePieceInstances(BuilderEditor* b, WorldInfo* w)
{
    // Counts the pieces walked, so it ends as the length of the chain.
    if (b)
        b->piecePosition = 0;
    for (BuilderPiece* piece = w ? w->builderPieces : nullptr; piece; piece = piece->next) {
        for (void*& owned : piece->owned)
            if (owned) {
                // The engine objects' animation state goes with them.
                std::free(owned);
                // owned is a reference to the slot, so a second call finds null there and frees
                // nothing twice.
                owned = nullptr;
            }
        if (b)
            ++b->piecePosition;
    }
    // Every gizmo of every set (the templates) and of the level loses its piece.
    if (b)
        for (auto* n = static_cast<BuilderListNode*>(b->templates.head); n; n = n->next)
            static_cast<GizmoBase*>(n->item)->builderPiece = nullptr;
    Builder_ForEachGizmo(w, [](GizmoBase* g) {
        g->builderPiece = nullptr;
        return true;
    });
}

// Adds a gizmo to the template list if its type is one the builder can place. A template of the
// same type and name replaces the earlier one, so the set registered last wins.
void Builder_AddTemplate(BuilderEditor* b, GizmoBase* g)
{
    // Only a gizmo marked referenceable is a template.
    if (!b || !g || !g->manager || !(g->flags & kGizmoReferenceable))
        return;
    // The type must lie inside the registry and carry the builder flag; otherwise the gizmo is
    // passed over without any change to the list.
    const int32_t type = g->manager->typeIndex;
    if (!gGizmoTypes || type >= gGizmoTypes->count || !(gGizmoTypes->records[type].hooks.flags & kGizmoTypeBuilderPiece))
        return;
    for (auto* n = static_cast<BuilderListNode*>(b->templates.head); n; n = n->next) {
        auto* other = static_cast<GizmoBase*>(n->item);
        if (other->manager && other->manager->typeIndex == g->manager->typeIndex && RyStrICmp(other->name, g->name) == 0) {
            // Only the list node is freed, the gizmo stays with its set. The name is compared
            // without case, and a gizmo of the same name but another type stays in the list. The
            // loop ends here, so the freed node is not followed.
            Builder_ListUnlink(b->templates, n);
            std::free(n);
            break;
        }
    }
    // A set's gizmo carries no class of its own: the level's piece of its name gives it.
    if (!g->builderClass)
        for (const BuilderPiece* piece = gCurrentWorld ? gCurrentWorld->builderPieces : nullptr; piece;
             piece = piece->next)
            if (RyStrICmp(piece->name, g->name) == 0) {
                // A class the gizmo already has is kept. Without a current world, or without a
                // piece of that name, it stays 0.
                g->builderClass = Builder_PieceClass(b, piece);
                break;
            }
    // A replacement goes to the end of the list and does not take the old entry's place.
    Builder_ListAppend(b->templates, g);
}

void Builder_RegisterTemplateSet(BuilderEditor* b, void* set)
{
    if (!b || !set)
        return;
    // The set is listed even when it has no gizmo system and so brings no templates.
    Builder_ListAppend(b->templateSets, set);
    // Its gizmos of every builder type, in registry order.
    GizmoSys* sys = static_cast<LevelSet*>(set)->gizmoSys;
    if (!sys || !sys->slots)
        return;
    // A type without a manager in this set is skipped. Builder_AddTemplate does the filtering, so
    // each gizmo can be handed over as it comes.
    for (int32_t t = 0; t < GizmoTypes_Count(); ++t)
        if (GizmoManager* m = sys->slots[t].manager)
            for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
                Builder_AddTemplate(b, g);
}

// Takes the gizmo off the pending list and frees the list node, not the gizmo. At most one entry
// goes per call, and a gizmo that is not listed changes nothing.
void Builder_RemovePlaced(BuilderEditor* b, GizmoBase* g)
{
    if (!b || !g)
        return;
    for (auto* n = static_cast<BuilderListNode*>(b->pendingList.head); n; n = n->next)
        if (n->item == g) {
            Builder_ListUnlink(b->pendingList, n);
            std::free(n);
            return;
        }
}

// Cuts a piece out of the support links in the lists chosen by the two flags. Links are dropped
// only while editing, and a piece without a placement record has no lists to drop.
void Builder_UnlinkPieceLinks(BuilderEditor* b, GizmoBase* g, uint8_t dropCarried, uint8_t dropSupport)
{
    if (!b || !g || gBuilderMode != 1 || b->linkCount == 0 || !g->builderRecord)
        return;
    auto* r = static_cast<BuilderPlacement*>(g->builderRecord);
    if (dropCarried)
        DropLinks(b, r->carriedHead, true);
    if (dropSupport)
        DropLinks(b, r->supportHead, false);
}

// Finds the point to look at for a character while editing. It returns 1 with out filled, or 0
// with out untouched.
int32_t Builder_GetFocusPosition(BuilderEditor* b, WorldInfo* w, const CharacterInstance* c, float* out)
{
    if (!b || !c || gBuilderMode != 1)
        return 0;
    // The hook is optional. When it claims the character, the focus is the ground under it and the
    // player's target is not considered.
    if (S().groundFocus && S().groundFocus(c)) {
        out[0] = c->position[0];
        out[2] = c->position[2];
        // The cast starts 10 above the character, so it begins clear of the ground the character
        // stands on.
        const float from[3] = {c->position[0], c->position[1] + 10.0f, c->position[2]};
        float y = kNoGround;
        float travelled = 0.0f;
        // The sphere stops with its centre one radius above the ground, so the radius is taken off
        // as well. With the character and the ground at 0, it starts at 10, travels 8.75, and 10 -
        // 8.75 - 1.25 gives 0.
        if (CastDown(from, 1.25f, 30.0f, &travelled))
            y = from[1] - travelled - 1.25f;
        // A miss and ground below zero both give height 0.
        if (y >= kNoGround || y < 0.0f) {
            y = 0.0f;
        } else {
            float min[3], max[3];
            BuilderTerrain* t = BuilderTerrain_Of(w);
            // The height is limited to the top of the raised terrain, or to 0 without any.
            // Standing on a tall placed piece therefore does not lift the focus to the top of that
            // piece.
            const float cap = t && BuilderTerrain_GetRaisedBounds(t, min, max) ? max[1] : 0.0f;
            y = std::min(y, cap);
        }
        out[1] = y;
        return 1;
    }
    const int32_t p = Builder_PlayerSlot(c);
    if (p < 0)
        return 0;
    const int32_t state = b->playerState[p];
    // Only the states that work on a chosen piece look at the target; in the others, and without a
    // target, there is no focus.
    const bool onTarget = (state >= 3 && state <= 8) || state == 12 || state == 16 || (state >= 19 && state <= 22);
    GizmoBase* target = b->targetGizmo[p];
    if (!onTarget || !target)
        return 0;
    std::memcpy(out, target->position, sizeof target->position);
    // While stretching, the handle being moved is the better point. The piece's position stays in
    // out when there is no active handle or it reports no position.
    if (state == kBuilderStateStretch) {
        const int32_t handle = target->GetActiveProperty();
        float at[3];
        if (handle != -1 && target->GetPropertyPosition(handle, at))
            std::memcpy(out, at, sizeof at);
    }
    return 1;
}

// Draws a beam for each link of the level's flow between two gizmo boxes. A box is represented by
// the first gizmo of its set, so a set of several gizmos still gets one beam per link.
void Builder_DrawConnections(BuilderEditor*, WorldInfo* w)
{
    GIZFLOW* flow = GizmoWorld_LevelFlow(w);
    if (!flow)
        return;
    // Each step may come up empty: no box, a payload that is no gizmo set, or a set without
    // gizmos. All of them give null, and the caller skips the box or link.
    auto firstGizmo = [](FLOWBOX* box) -> GizmoBase* {
        auto* set = dynamic_cast<FLOWGIZMOSET*>(box ? box->payload : nullptr);
        FLOWGIZMO* ref = set ? set->gizmos.First() : nullptr;
        return ref ? Gizmo_AsBase(ref->gizmo) : nullptr;
    };
    for (FLOWBOX* box = flow->boxes.First(); box; box = CSListHeader<FLOWBOX>::Next(box)) {
        GizmoBase* source = box->kind == kFlowBoxGizmo ? firstGizmo(box) : nullptr;
        if (!source)
            continue;
        for (FLOWLINK* link = box->children.First(); link; link = CSListHeader<FLOWLINK>::Next(link)) {
            GizmoBase* destination = firstGizmo(link->box);
            if (!destination)
                continue;
            // Links to or from a socket draw no beam here.
            const bool socket = (source->manager && source->manager->typeIndex == gGizmoSocketType) ||
                                (destination->manager && destination->manager->typeIndex == gGizmoSocketType);
            // The group must exist for the comparison to count, otherwise two gizmos without a
            // group would pass as being in the same one.
            const bool oneGroup = source->groupRecord && source->groupRecord == destination->groupRecord;
            if (socket || oneGroup)
                continue;
            // Both ends are lifted by 0.1 so that the beam does not run inside the surface the
            // pieces stand on.
            const float a[3] = {destination->position[0], destination->position[1] + 0.1f, destination->position[2]};
            const float c[3] = {source->position[0], source->position[1] + 0.1f, source->position[2]};
            Builder_DrawBeam(w, a, c, 0xBFBFBFFFu, 1.0f);
        }
    }
}

// Draws the terrain in any mode and the players' building aids only in mode 1. Base-plate labels
// are collected in the player loop and printed after it, on top of the rest and once per plate.
void Builder_Draw(BuilderEditor* b, WorldInfo* w)
{
    if (!b)
        return;
    if (BuilderTerrain* t = BuilderTerrain_Of(w))
        BuilderTerrain_Draw(t);
    gBuilderRenderState = 1;
    GizmoBase* labels[kBuilderPlayers] = {};
    int32_t labelCount = 0;
    bool building = false;
    const float B = Builder_BasePlateSize();
    for (int32_t p = 0; p < kBuilderPlayers && gBuilderMode == 1; ++p) {
        CharacterInstance* c = PlayerOf(p);
        // No definition keyword sets the builder-tool flag: only a builder class builds.
        if (!c || !Builder_CharacterClassWord(c))
            continue;
        building = true;
        const int32_t state = b->playerState[p];
        if (state == kBuilderStateRoaming || state == kBuilderStatePointing) {
            // Turns a world position into a plate cell. floor keeps negative positions right, as
            // -0.5 goes to -1 and not 0. The added 0.01 moves a character just short of an edge
            // into the next cell: 1.995 plates counts as cell 2 before the origin is added.
            const int32_t px = static_cast<int32_t>(std::floor(c->position[0] / B + 0.01f)) + kBuilderPlateOrigin;
            const int32_t pz = static_cast<int32_t>(std::floor(c->position[2] / B + 0.01f)) + kBuilderPlateOrigin;
            GizmoBase* plate = Builder_FindNearestPiece(b, c, 3.0f, 0, 0, gBuilderClassMasks.basePlates, nullptr,
                                                        nullptr, px, pz);
            // Two players on the same plate share one label, so the array never needs more than
            // one place per player.
            if (plate && std::find(labels, labels + labelCount, plate) == labels + labelCount)
                labels[labelCount++] = plate;
        } else if (state == kBuilderStateCarrying) {
            // A piece picked up from the level is shown by its root template; a new one, which has
            // no gizmo yet, by the menu entry. With neither there is no ghost.
            GizmoBase* held = b->lastPiece[p];
            GizmoBase* templateGizmo =
                held ? GizmoBase::GetRootTemplate(held)
                     : b->menuEntry[p] ? static_cast<GizmoBase*>(static_cast<BuilderListNode*>(b->menuEntry[p])->item)
                                       : nullptr;
            if (templateGizmo)
                DrawGhost(templateGizmo, b->cursorPosition[p], b->cursorYaw[p], p);
            // At the ghost, resting where it would rest: the resting-height mark is the height argument, since a
            // position at that height draws nothing.
            if (templateGizmo && c->typeBlock.action.id != Builder_ActionPlace())
                Builder_DrawFootprint(b, held ? held : templateGizmo, b->cursorPosition[p], b->cursorYaw[p],
                                      kBuilderRestingHeight);
        } else if (state >= kBuilderStateRaise && state <= kBuilderStateRotate) {
            GizmoBase* target = b->targetGizmo[p];
            // A base plate gets no footprint while it is being changed.
            if (target && !Builder_IsBasePlate(target)) {
                float pivot[3];
                Builder_GetPivot(b, target, pivot);
                Builder_DrawFootprint(b, target, pivot, target->angleY, kBuilderRestingHeight);
            }
        }
        // Menu states (2-16) draw nothing of the player's own.
    }
    if (building)
        Builder_DrawConnections(b, w);
    // The labels pulse twice a second. fmod and the factor 2 give a phase from 0 to 1, and the
    // sine moves the alpha between 102.4 and 128.
    const float alpha = (0.9f + 0.1f * std::sin(6.2831853f * std::fmod(Builder_GameClock(), 0.5f) * 2.0f)) * 128.0f;
    for (int32_t i = 0; i < labelCount; ++i) {
        const float at[3] = {labels[i]->position[0], labels[i]->position[1] + 2.5f, labels[i]->position[2]};
        // Labels are placed through the game camera.
        float screen[3];
        // A plate the camera cannot project has no screen position, so its label is left out.
        if (!Camera_ProjectWorldPoint(at, 0.0f, screen, nullptr, &gameCamera))
            continue;
        // The limit lies a little beyond 1, so a label whose centre has just passed that mark is
        // still printed.
        if (std::fabs(screen[0]) >= 1.1f || std::fabs(screen[1]) >= 1.1f)
            continue;
        PrintLabel(Builder_Text("BUILDER_BASEPLATE", "BUILDER_BASEPLATE"), screen[0], screen[1], alpha);
    }
    if (gBuilderMode == 1)
        Builder_DrawStartPoints(b, w);
    gBuilderRenderState = 0;
}
