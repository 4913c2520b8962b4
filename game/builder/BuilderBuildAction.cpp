/*
 * Runs the timed action in which a player puts down or picks up a piece. Builder_UpdateBuildAction
 * advances the action's timer, makes the edit once when the animation reaches its key time, and at
 * the end either hands the player a piece to carry or lets them roam. Place and PickUp do the
 * edits and share per-player slots in the editor: lastPiece is the carried gizmo, menuEntry the
 * chosen template, and nextPiece what a placement leaves for the end of the action. That last slot
 * chains race gates and wired sockets, each placement supplying the next piece.
 */
#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderSupport.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/gizmos/GizmoSocket.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>

namespace {

// Set in the action's flags once the edit has been tried, so it runs once per action even when it
// is refused.
constexpr uint32_t kEditDone = 0x40;
// Also in flags: chooses the pick-up path; without it the action places a piece.
constexpr uint32_t kPickUp = 0x200;
// This bit and the next live in flags2, not in flags.
constexpr uint32_t kPastKey = 0x100;
constexpr uint32_t kPastKeyBefore = 0x80;
constexpr uint32_t kRaceGates = kPieceRaceStart | kPieceRaceCheckpoint | kPieceRaceFinish;
// New gates and sockets of a chain are created this far up, so they do not appear beside the
// placed piece before HandOver hides them.
const float kOutOfSight[3] = {0.0f, 2000000.0f, 0.0f};



// The plate map has one 16-bit row per z with bit x for each column: x 3, z 5 tests the value 8 in
// plateRows[5]. Cells outside the 16 by 16 area count as free.
bool Occupied(const BuilderEditor* b, int32_t x, int32_t z)
{
    return x >= 0 && x < 16 && z >= 0 && z < 16 && ((b->plateRows[z] >> x) & 1u);
}

void SetOccupied(BuilderEditor* b, int32_t x, int32_t z, bool on)
{
    if (x < 0 || x >= 16 || z < 0 || z >= 16)
        return;
    b->plateRows[z] = static_cast<uint16_t>(on ? b->plateRows[z] | (1u << x) : b->plateRows[z] & ~(1u << x));
}

GizmoBase* Instance(WorldInfo* w, GizmoBase* templateGizmo, const float* at, uint16_t yaw)
{
    return Builder_InstanceTemplate(w, templateGizmo, at, yaw);
}

GizmoBase* SpecialTemplate(WorldInfo* w, int32_t which) { return Builder_SpecialTemplate(w, which); }

// The socket becomes the caller's next piece to carry; null means the piece is not wired and the
// chain ends here.
GizmoBase* Socket(WorldInfo* w, const BuilderPiece* d, GizmoBase* n, uint16_t yaw)
{
    // A piece wired from hands over an output socket ("ConnectionOut_So"), one wired to an input.
    if (!d)
        return nullptr;
    if (d->flags & kPieceWireFrom)
        return GizmoSocket_Create(w, 0, kOutOfSight, yaw, n);
    if (d->flags & kPieceWireTo)
        return GizmoSocket_Create(w, 1, kOutOfSight, yaw, n);
    return nullptr;
}

// Takes the gizmo out of the group and deletes what is left of the race.
void UndoRace(BuilderEditor* b, WorldInfo* w, BuilderObstacleGroup* group, GizmoBase* n, GizmoBase* next)
{
    // The slot is emptied before the gizmo is removed, so the group holds no pointer to it by the
    // time it is deleted.
    for (int32_t k = 0; k < group->gateCount; ++k)
        if (group->gates[k] == n)
            group->gates[k] = nullptr;
    Builder_RemoveGizmo(b, w, n);
    Builder_RemoveGizmo(b, w, next);
    Builder_DeleteGroup(b, w, group);
}

// The piece of the gizmo's template (its root's).
const BuilderPiece* TemplatePiece(WorldInfo* w, GizmoBase* g) { return Builder_PieceOfTemplate(w, g, true); }

// True for a race gate, and also for an output socket whose linked piece is a race finish, since
// that socket is the last link of the chain.
bool RaceKindPiece(WorldInfo* w, GizmoBase* g)
{
    const BuilderPiece* piece = TemplatePiece(w, g);
    if (!piece)
        return false;
    if (piece->flags & kRaceGates)
        return true;
    if (!(piece->flags & kPieceSocketOutput))
        return false;
    const BuilderPiece* linked = Builder_FindPiece(nullptr, Builder_SocketLinked(g), w);
    return linked && (linked->flags & kPieceRaceFinish);
}

// Places the carried or chosen piece; false when refused.
bool Place(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p)
{
    // A carried gizmo wins over the menu choice. G is therefore either a gizmo that already exists
    // and will be moved, or a template that will be instanced.
    GizmoBase* carried = b->lastPiece[p];
    GizmoBase* G = carried;
    if (!G && b->menuEntry[p])
        G = static_cast<GizmoBase*>(static_cast<BuilderListNode*>(b->menuEntry[p])->item);
    if (!G)
        return false;
    // A local copy, so that setting the height below leaves savedPosition unchanged.
    float P[3] = {b->savedPosition[p][0], b->savedPosition[p][1], b->savedPosition[p][2]};
    const uint16_t yaw = b->targetYaw[p];
    BuilderSnap snap{};
    float snapped[3];
    Builder_SnapToGrid(b, nullptr, G, P, snapped, &snap);
    const bool basePlate = Builder_IsBasePlate(G);
    const int32_t plateX = snap.plateX, plateZ = snap.plateZ;
    // A base plate may go where one already lies: the old plate is taken out first, before the
    // rest height is measured. Adding the origin turns world cells into the 0 to 15 indices of the
    // plate map.
    if (basePlate && Occupied(b, plateX, plateZ)) {
        const float B = Builder_BasePlateSize();
        const int32_t px = Builder_GridCell(P[0], B) + kBuilderPlateOrigin;
        const int32_t pz = Builder_GridCell(P[2], B) + kBuilderPlateOrigin;
        if (GizmoBase* old = Builder_FindNearestPiece(b, c, 3.0f, 0, 0, gBuilderClassMasks.basePlates, nullptr,
                                                      nullptr, px, pz);
            old && old->manager) {
            Builder_RemoveGizmo(b, w, old);
        }
    }
    const int32_t h = Builder_RestHeight(b, G, P, yaw);
    // A rest height of 9000 or more refuses an ordinary piece; a base plate is exempt from that
    // test and keeps the y it came with.
    if (!G->manager || !Builder_IsInsideTerrain(b, G, P, yaw) || (!basePlate && h >= 9000))
        return false;
    // The rest height is counted in plate heights, so it is scaled to world units here.
    if (!basePlate)
        P[1] = static_cast<float>(h) * Builder_PlateHeight();
    GizmoBase* N = nullptr;
    GizmoBase* next = nullptr;
    if (!carried) {
        N = Instance(w, G, P, yaw);
        if (!N)
            return false;
        const BuilderPiece* D = Builder_FindPiece(b, N, w);
        if (D && (D->flags & kPieceRaceStart)) {
            BuilderObstacleGroup* group = nullptr;
            // A group is free when its first gate is null, which is why the start gate must go
            // into slot 0.
            for (BuilderObstacleGroup& candidate : b->obstacleGroups)
                if (!candidate.gates[0]) {
                    group = &candidate;
                    break;
                }
            if (!group) {
                Builder_RemoveGizmo(b, w, N);
                return false;
            }
            group->gateCount = 0;
            group->gates[group->gateCount++] = N;
            GizmoBase* checkpoint = SpecialTemplate(w, kSpecialRaceCheckpoint);
            if (checkpoint) {
                b->activeGroup[p] = static_cast<uint8_t>(group - b->obstacleGroups);
                b->raceFinishBits = static_cast<uint16_t>(b->raceFinishBits & ~(1u << p));
                next = Instance(w, checkpoint, kOutOfSight, yaw);
            }
            // Reached both when there is no checkpoint template and when instancing it failed. A
            // start without a following gate is not kept.
            if (!next) {
                UndoRace(b, w, group, N, nullptr);
                return false;
            }
        } else if (D && D->character == -1) {
            // A character of -1 means none; the branch below looks up character flags and so must
            // not see that value.
            next = Socket(w, D, N, yaw);
        } else if (D && (Builder_CharacterFlags(D->character) & 4)) {
            if (auto* spawner = dynamic_cast<GizmoObstacle*>(N); spawner && spawner->kind == 10)
                spawner->kind10Bytes[1] = 1;
        }
    } else {
        N = carried;
        N->SetAngleY(yaw);
        Builder_SetPivot(b, N, P);
        // The piece is now in the level, so the player's slot is emptied; otherwise the next
        // placement would move this same gizmo again.
        b->lastPiece[p] = nullptr;
        const BuilderPiece* D = Builder_FindPiece(b, N, w);
        const uint8_t active = b->activeGroup[p];
        // Only a piece in the carrying state with a valid group index continues a race; otherwise
        // the gizmo is simply moved.
        if (D && b->playerState[p] == kBuilderStateCarrying && active < kBuilderObstacleGroups && RaceKindPiece(w, N)) {
            BuilderObstacleGroup* group = &b->obstacleGroups[active];
            if (D->flags & kPieceRaceCheckpoint) {
                if (group->gateCount < kBuilderGroupGates)
                    group->gates[group->gateCount++] = N;
                // The count includes the start gate. With the start and seven checkpoints it is 8
                // and another checkpoint follows; with the eighth it is 9 and the finish follows.
                if (group->gateCount < 9) {
                    next = Instance(w, SpecialTemplate(w, kSpecialRaceCheckpoint), kOutOfSight, yaw);
                } else {
                    next = Instance(w, SpecialTemplate(w, kSpecialRaceFinish), kOutOfSight, yaw);
                    b->raceFinish[p] = 1;
                }
                // Instancing accepts a missing template and returns null, so this one test covers
                // both failures.
                if (!next) {
                    UndoRace(b, w, group, N, nullptr);
                    return false;
                }
            } else if (D->flags & kPieceRaceFinish) {
                // A finish that no longer fits the group undoes the race, because a race without a
                // finish cannot be completed.
                if (group->gateCount >= kBuilderGroupGates) {
                    UndoRace(b, w, group, N, nullptr);
                    return false;
                }
                group->gates[group->gateCount++] = N;
                next = Socket(w, D, N, yaw);
                b->raceFinish[p] = 0;
            }
        }
        // Putting down an output socket ends the chain, so the player's group index is replaced by
        // 255.
        if (D && (D->flags & kPieceSocketOutput))
            b->activeGroup[p] = 255;
    }
    // Kept until the animation ends, when Builder_UpdateBuildAction hands it over.
    b->nextPiece[p] = next;
    b->placedPiece[p] = N;
    Builder_RefreshPiece(b, N, w, next ? 0 : 1, 1);
    N->Reset(w);
    // A carried piece was hidden when it was taken, so it has to be shown again.
    N->SetVisible(1);
    b->changed = 1;
    b->rebuildNeeded = 1;
    if (b->tutorialActive) {
        if (b->tutorialNumber == 7 && b->tutorialStep == 4 && !RyStrIStr(N->name, "TreeFruit")) {
            ++b->tutorialStep;
            b->tutorialStepTime = 0.0f;
        } else if (b->tutorialNumber == 5 && b->tutorialStep == 1) {
            b->tutorialStep = 2;
            b->tutorialStepTime = 0.0f;
        }
    }
    Builder_Rumble(c, 2);
    Builder_Refuse(c, false); // the placing jolt
    Builder_Sound(basePlate ? 267 : 268);
    if (basePlate) {
        if (BuilderTerrain* t = BuilderTerrain_Of(w)) {
            const float B = Builder_BasePlateSize();
            // The centre of the plate's cell in world units: the index less the origin, plus half
            // a cell, times the plate size.
            const float centre[3] = {(static_cast<float>(plateX - kBuilderPlateOrigin) + 0.5f) * B, 0.0f,
                                     (static_cast<float>(plateZ - kBuilderPlateOrigin) + 0.5f) * B};
            int32_t i = 0, j = 0;
            BuilderTerrain_WorldToCell(t, centre, &i, &j);
            // Covers 32 units around the centre, converted to terrain cells: a tile width of 2
            // gives 16 cells starting 8 before the centre. A width of zero or less is treated as
            // 1, which avoids the division.
            const int32_t w32 = t->tileWidth > 0 ? 32 / t->tileWidth : 32;
            const int32_t half = t->tileWidth > 0 ? 16 / t->tileWidth : 16;
            BuilderTerrain_SetArea(t, i - half, j - half, w32, w32, static_cast<int8_t>(h), 6, 0);
        }
        // Marked only once the plate is really placed, so a refused placement does not set the
        // bit.
        SetOccupied(b, plateX, plateZ, true);
    }
    return true;
}

// The player holds the next piece of the edit, or roams.
void HandOver(BuilderEditor* b, CharacterInstance* c, int32_t p, GizmoBase* held)
{
    // With no held piece only the action, animation and state change. Pick-up uses it that way,
    // because PickUp has already filled the player's slots.
    Builder_SetCharacterAction(c, Builder_ActionBuilder());
    const float analog = Builder_StickMagnitude(c);
    Builder_PlayAnim(c, Builder_AnimId(analog > 0.0f ? kBuilderAnimCarryWalk : kBuilderAnimCarryStand));
    Builder_SetPlayerState(b, c, kBuilderStateCarrying);
    if (!held)
        return;
    // The held piece's own pivot and yaw become the starting point of the carry.
    Builder_GetPivot(b, held, b->savedPosition[p]);
    b->targetYaw[p] = held->angleY;
    b->adjustValue[p] = 0.0f;
    // Zero for a piece fresh from the chain; PickUp sets 1 for one taken out of the level.
    b->editStarted[p] = 0;
    held->SetVisible(0);
    b->lastPiece[p] = held;
    b->menuEntry[p] = Builder_TemplateNode(b, GizmoBase::GetRootTemplate(held));
    b->targetGizmo[p] = nullptr;
    b->targetPiece[p] = nullptr;
    Builder_Rumble(c, 2);
    Builder_Sound(153);
}

// While this holds, PickUp leaves copyEntry and lastEntry alone.
bool BasicTutorialStart(const BuilderEditor* b)
{
    return b->tutorialActive && b->tutorialNumber == 7 && b->tutorialStep <= 0;
}

// The pick-up's feedback once the piece is the player's: no target left.
void Taken(BuilderEditor* b, CharacterInstance* c, int32_t p)
{
    b->targetGizmo[p] = nullptr;
    b->targetPiece[p] = nullptr;
    Builder_Rumble(c, 2);
    Builder_Sound(153);
}

// The pick-up's edit; true when a base plate was removed.
bool PickUp(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p)
{
    // There are three outcomes: mode 3 only selects the target's template, a base plate is removed
    // and remembered as a menu choice, and any other piece is hidden and carried itself. Without a
    // target nothing changes.
    GizmoBase* T = b->targetGizmo[p];
    if (!T)
        return false;
    void* node = Builder_TemplateNode(b, GizmoBase::GetRootTemplate(T));
    // The target stays in the level. With no piece carried, the next placement makes a new
    // instance from the chosen node.
    if (c->typeBlock.action.mode == 3) {
        if (node) {
            b->menuEntry[p] = node;
            if (!BasicTutorialStart(b))
                b->copyEntry[p] = b->lastEntry[p] = node;
            Taken(b, c, p);
        } else {
            Builder_Rumble(c, 2);
            Builder_Sound(153);
        }
        return false;
    }
    if (Builder_IsBasePlate(T)) {
        float pivot[3], snapped[3];
        BuilderSnap snap{};
        Builder_GetPivot(b, T, pivot);
        // The plate's cell is worked out while the plate still exists, because its bit in the
        // plate map is cleared after the removal.
        Builder_SnapToGrid(b, nullptr, T, pivot, snapped, &snap);
        if (!T->manager) {
            Builder_Sound(71);
            return false;
        }
        // Looked up before the plate is removed, since the search goes by the plate's pointer.
        GizmoBase* partner = GizmoSocket_FindByObject(w, T);
        b->menuEntry[p] = node;
        Builder_ClearPlacement(b, T, w, 1);
        // The plate is gone afterwards, so no slot may keep pointing at it; only its template
        // stays chosen.
        b->lastPiece[p] = nullptr;
        b->targetGizmo[p] = nullptr;
        b->targetPiece[p] = nullptr;
        if (!BasicTutorialStart(b))
            b->copyEntry[p] = b->lastEntry[p] = node;
        b->adjustValue[p] = 0.0f;
        Builder_RemoveGizmo(b, w, T);
        Builder_ForgetGizmo(b, w, partner);
        Builder_Rumble(c, 2);
        Builder_Sound(153);
        SetOccupied(b, snap.plateX, snap.plateZ, false);
        return true;
    }
    Builder_GetPivot(b, T, b->savedPosition[p]);
    b->targetYaw[p] = T->angleY;
    const int32_t stretch = T->GetStretchProperty();
    // Remembers the current stretch, or 0 for a piece that has no such property.
    b->adjustValue[p] = stretch != -1 ? T->GetProperty(stretch) : 0.0f;
    b->editStarted[p] = 1;
    // The piece is hidden, not removed, so Place can move the same gizmo and pointers to it, such
    // as a race group's gate, stay valid.
    T->SetVisible(0);
    b->lastPiece[p] = T;
    b->menuEntry[p] = node;
    const BuilderPiece* piece = Builder_FindPiece(b, T, w);
    // Sockets, checkpoints and finishes belong to a chain, so they are not remembered as the piece
    // to copy or use again. A race start is not in this mask and is remembered.
    const uint32_t kept = kPieceSocketInput | kPieceSocketOutput | kPieceRaceCheckpoint | kPieceRaceFinish;
    if (!BasicTutorialStart(b) && !(piece && (piece->flags & kept)))
        b->copyEntry[p] = b->lastEntry[p] = node;
    Taken(b, c, p);
    return false;
}

float KeyFrame(CharacterInstance* c, int32_t k) { return Builder_KeyFrameTime(c, k); }

} // namespace

GizmoBase* Builder_InstanceTemplate(WorldInfo* w, GizmoBase* templateGizmo, const float* at, uint16_t yaw)
{
    GizmoManager* m = templateGizmo ? templateGizmo->manager : nullptr;
    // Not a run-time gizmo: a piece belongs to the level and is packed with it.
    GizmoBase* n = m ? GizmoManager::InstanceGizmo(m, w, templateGizmo, at, 0, yaw, 0, -1, 0, 0, 0) : nullptr;
    // The class is taken from the template only if the new gizmo did not get one of its own.
    if (n && !n->builderClass)
        n->builderClass = templateGizmo->builderClass;
    return n;
}

// The index must be one of the special piece numbers; null comes back for no world, an empty slot
// or a piece without a template.
GizmoBase* Builder_SpecialTemplate(WorldInfo* w, int32_t which)
{
    BuilderPiece* piece = w ? w->builderSpecialPieces[which] : nullptr;
    return piece ? piece->templateGizmo : nullptr;
}

// Returns 1 only in the frame in which a pick-up removes a base plate, otherwise 0. A character
// without a player slot is left alone.
int32_t Builder_UpdateBuildAction(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                                  float frameTime)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return 0;
    if (!world)
        world = gCurrentWorld;
    CharActionBlock& a = character->typeBlock.action;
    // The timer waits until the animation has a frame, so key times and timer stay in step.
    if (Builder_AnimHasFrame(character))
        a.timer += frameTime;
    const float t = a.timer, L = a.value;
    int32_t result = 0;
    if (a.flags & kPickUp) {
        const float k0 = KeyFrame(character, 0);
        // A negative key time means the animation has no such key; the pick-up then happens
        // halfway, at 0.4 for a length of 0.8.
        const float E = k0 >= 0.0f ? k0 : L * 0.5f;
        if (!(a.flags & kEditDone) && t >= E) {
            result = PickUp(builder, world, character, p) ? 1 : 0;
            a.flags |= kEditDone;
        }
        if (t >= L) {
            // The action's target fields are kept for the carry.
            const CharActionBlock kept = a;
            HandOver(builder, character, p, nullptr);
            a.velocityX = kept.velocityX;
            a.targetY = kept.targetY;
            a.velocityZ = kept.velocityZ;
            a.angles[0] = kept.angles[0];
            // HandOver returns before clearing the targets when it gets no piece, so they are
            // cleared here.
            builder->targetGizmo[p] = nullptr;
            builder->targetPiece[p] = nullptr;
        }
        return result;
    }
    // Last frame's key bit is copied before the new one is set, so the two differ only in the
    // frame in which the key is passed.
    a.flags2 = (a.flags2 & ~kPastKeyBefore) | ((a.flags2 & kPastKey) ? kPastKeyBefore : 0);
    const float k0 = KeyFrame(character, 0);
    if (!(a.flags2 & kPastKey) && k0 >= 0.0f && t >= k0)
        a.flags2 |= kPastKey;
    const float k1 = KeyFrame(character, 1);
    // Placing waits for the second key or, without one, for the end. In that case edit and
    // hand-over fall in the same frame, so the edit has to come first.
    const float E = k1 >= 0.0f ? k1 : L;
    if (!(a.flags & kEditDone) && t >= E) {
        // Cleared before the attempt, so a refused placement leaves nothing to hand over and the
        // player goes back to roaming.
        builder->nextPiece[p] = nullptr;
        if (!Place(builder, world, character, p))
            Builder_Sound(71);
        a.flags |= kEditDone;
    }
    if (t >= L) {
        GizmoBase* next = builder->nextPiece[p];
        builder->nextPiece[p] = nullptr;
        if (!next) {
            Builder_SetCharacterAction(character, -1);
            Builder_SetPlayerState(builder, character, kBuilderStateRoaming);
        } else {
            if (builder->raceFinish[p])
                builder->raceFinishBits = static_cast<uint16_t>(builder->raceFinishBits & ~(1u << p));
            // The player goes straight on carrying the next link of the chain and does not return
            // to roaming in between.
            HandOver(builder, character, p, next);
        }
    }
    return 0;
}

// Answers 0 as well when there is no editor or the position lies outside the plate map.
int32_t Builder_HasBasePlateAt(const float* position)
{
    if (!theBuilderEditor || !position)
        return 0;
    const float B = Builder_BasePlateSize();
    return Occupied(theBuilderEditor, Builder_GridCell(position[0], B) + kBuilderPlateOrigin,
                    Builder_GridCell(position[2], B) + kBuilderPlateOrigin)
               ? 1
               : 0;
}

uint32_t Builder_PushWallAction(CharacterInstance* character, uint16_t, GamePadState*, float, float*)
{
    // A full turn is 65536 yaw units, so 16384 is a quarter turn and gives x 1 and z about 0. The
    // result is a push of length 1 along the facing direction; the vertical speed is left as it
    // was.
    const float angle = static_cast<float>(character->yaw) * (6.2831853f / 65536.0f);
    character->desiredVelocity[0] = std::sin(angle);
    character->desiredVelocity[2] = std::cos(angle);
    character->velocity[0] = character->desiredVelocity[0];
    character->velocity[2] = character->desiredVelocity[2];
    return 1;
}
