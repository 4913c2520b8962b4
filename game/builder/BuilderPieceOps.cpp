/*
 * Edits placed gizmos on behalf of a player slot and keeps the per-player arrays in BuilderEditor
 * in step with them. Removal has a fixed order: the editor's pointers are cleared, the piece links
 * are cut, and only then does the manager delete the gizmo. Repeating leaves a fresh copy held
 * under kCmdRepeat, and dropping reads that command to choose between deleting the held gizmo and
 * putting it back. Opening the action menu aims the slot at a gizmo and filters one fixed layout
 * by the commands available for it.
 */
#include "game/builder/BuilderPieceOps.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderFrame.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// Each entry expands to three bytes, so entry i starts at byte 3 * i; E(28, 7), the second one,
// fills bytes 3 to 5 with 28, 7, 1.
#define E(command, column) command, column, 1
// The entry count 20 is repeated as a literal in Builder_OpenPieceMenu, so adding or removing an
// entry means changing it there too.
const uint8_t kBuilderPieceMenu[20 * 3] = {
    E(2, 0),  E(28, 7), E(1, 7),  E(3, 1),  E(12, 5),  E(26, 3),  E(11, 6),  E(10, 6), E(9, 6),  E(5, 2),
    E(6, 2),  E(7, 2),  E(8, 1),  E(15, 3), E(16, 3),  E(17, 1),  E(133, 7), E(134, 1), E(13, 4), E(14, 5),
};
#undef E

namespace {

constexpr int32_t kCharacterBudget = 16;

CharacterInstance* PlayerCharacter(int32_t slot)
{
    return Builder_PlayerCharacter(slot);
}

// Back to roaming, keeping a wall push running.
void Release(BuilderEditor* b, CharacterInstance* c, int32_t p)
{
    if (!c)
        return;
    // A running wall push is the one action left alone; any other action, or none (-1), is set to
    // -1. The explicit -1 test still covers an idle character if the push id itself is -1.
    const int32_t push = Builder_ActionPushWall();
    if (c->typeBlock.action.id == -1 || c->typeBlock.action.id != push)
        Builder_SetCharacterAction(c, -1);
    Builder_SetPlayerState(b, c, kBuilderStateRoaming);
    b->editRamp[p] = 0.0f;
}

GizmoObstacle* Spawner(GizmoBase* g)
{
    auto* o = dynamic_cast<GizmoObstacle*>(g);
    // Only obstacles of kind 10 pass, because callers go on to use kind10Bytes; another gizmo type
    // or a null pointer gives null.
    return o && o->kind == 10 ? o : nullptr;
}

} // namespace

bool Builder_WithinBudget(BuilderEditor* b, const BuilderPiece* piece)
{
    // The checks run in order and stop at the first refusal, so a level with a full meter is
    // refused before either warning flag is considered.
    if (b->capacity >= 100)
        return false;
    // Matches on the piece name containing the word, not on a flag, so renaming such a piece takes
    // it out of this limit.
    if (RyStrIStr(piece->name, "AgeLine") && b->ageLineCount >= 4) {
        b->ageLineFull = 1;
        return false;
    }
    if (piece->character != -1) {
        // A couple piece brings two characters. With 15 present a single piece makes 16 and
        // passes, while a couple would make 17 and is refused.
        const int32_t needed = piece->coupleCharacter != -1 ? 2 : 1;
        if (b->characterCount + needed > kCharacterBudget) {
            b->tooManyCharacters = 1;
            return false;
        }
    }
    return true;
}

void* Builder_TemplateNode(BuilderEditor* builder, GizmoBase* templateGizmo)
{
    if (!builder || !templateGizmo)
        return nullptr;
    // A linear walk that compares pointers. Builder_RepeatPiece uses it purely as a membership
    // test, to refuse templates the builder does not list.
    for (auto* n = static_cast<BuilderListNode*>(builder->templates.head); n; n = n->next)
        if (n->item == templateGizmo)
            return n;
    return nullptr;
}

void Builder_ForgetGizmo(BuilderEditor* builder, WorldInfo*, GizmoBase* gizmo)
{
    if (!builder || !gizmo)
        return;
    // The three tests are independent because one gizmo can be a player's target, last piece and
    // hover at once, and several players may refer to it.
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        CharacterInstance* c = PlayerCharacter(p);
        if (builder->targetGizmo[p] == gizmo) {
            builder->targetGizmo[p] = nullptr;
            builder->targetPiece[p] = nullptr;
            // A player already roaming with no action needs no release. The character may be null
            // when the slot has none; the pointers are still cleared.
            if (c && (builder->playerState[p] != kBuilderStateRoaming || c->typeBlock.action.id != -1))
                Release(builder, c, p);
        }
        if (builder->lastPiece[p] == gizmo) {
            builder->lastPiece[p] = nullptr;
            Release(builder, c, p);
        }
        if (builder->hoverGizmo[p] == gizmo) {
            builder->hoverGizmo[p] = nullptr;
            // Both fade values go with the pointer, so no fade is left over from the forgotten
            // gizmo.
            builder->hoverFade[p][0] = builder->hoverFade[p][1] = 0.0f;
        }
    }
    // Gates are blanked in place and gateCount is kept, so code walking a group must skip null
    // gates, as Builder_DeleteGroup does.
    for (BuilderObstacleGroup& group : builder->obstacleGroups)
        for (GizmoBase*& gate : group.gates)
            if (gate == gizmo)
                gate = nullptr;
    Builder_PieceMarkersOff(gizmo);
}

void Builder_RemoveGizmo(BuilderEditor* builder, WorldInfo* world, GizmoBase* gizmo)
{
    // Null is accepted, which lets Builder_DropHeldPiece pass on a target that may be empty. A
    // gizmo without a manager is left wholly untouched, its editor pointers included.
    if (!gizmo || !gizmo->manager)
        return;
    Builder_ForgetGizmo(builder, world, gizmo);
    // No link may name the gizmo once it is gone, whether or not the framework's hook runs.
    Builder_UnlinkPieceLinks(builder, gizmo, 1, 1);
    GizmoManager::DeleteGizmo(gizmo->manager, gizmo, 0);
}

void Builder_UnlinkGizmo(GizmoBase* gizmo)
{
    // Works on the global editor and world because the hook receives only the gizmo. It does not
    // delete anything; that is left to whoever triggered the removal.
    Builder_ForgetGizmo(theBuilderEditor, gCurrentWorld, gizmo);
    Builder_UnlinkPieceLinks(theBuilderEditor, gizmo, 1, 1);
}

void Builder_DeleteGroup(BuilderEditor* builder, WorldInfo* world, BuilderObstacleGroup* group)
{
    if (!builder || !group)
        return;
    // Bounded by both the stored count and the array size, so an oversized count cannot run past
    // the gates array.
    for (int32_t k = 0; k < group->gateCount && k < kBuilderGroupGates; ++k) {
        GizmoBase* g = group->gates[k];
        if (!g)
            continue;
        // The partner has to be looked up while the gate still exists, since the gate is the
        // search key. The partner is only forgotten here, not deleted.
        GizmoBase* partner = GizmoSocket_FindByObject(world, g);
        Builder_RemoveGizmo(builder, world, g);
        Builder_ForgetGizmo(builder, world, partner);
        // Forgetting already blanks this entry, but a gate without a manager is skipped by
        // Builder_RemoveGizmo and would otherwise stay listed.
        group->gates[k] = nullptr;
    }
    group->gateCount = 0;
    // The index comes from pointer distance, so the group must be an element of
    // builder->obstacleGroups; the third element gives 2. Slots that had it active are set to 255,
    // meaning no group.
    const auto index = static_cast<uint8_t>(group - builder->obstacleGroups);
    for (uint8_t& active : builder->activeGroup)
        if (active == index)
            active = 255;
}

void Builder_DropHeldPiece(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return;
    GizmoBase* target = builder->targetGizmo[p];
    if (builder->menuCommand[p] == kCmdRepeat) {
        // Cleared before the removal so that Builder_ForgetGizmo finds no target match for this
        // player; the state and action are then set explicitly below. Unlike Release, this path
        // ends a wall push as well.
        builder->targetGizmo[p] = nullptr;
        builder->targetPiece[p] = nullptr;
        Builder_RemoveGizmo(builder, world, target);
        Builder_SetPlayerState(builder, character, kBuilderStateRoaming);
        Builder_SetCharacterAction(character, -1);
        Builder_BlendCamera(character, 0.75f);
        return;
    }
    if (!target)
        return;
    // Undoes the edit from targetYaw and savedPosition, so both must have been stored when the
    // gizmo became the target, as Builder_RepeatPiece does for its copy.
    target->SetAngleY(builder->targetYaw[p]);
    Builder_SetPivot(builder, target, builder->savedPosition[p]);
    target->Reset(world ? world : gCurrentWorld);
    builder->changed = 1;
    builder->rebuildNeeded = 1;
}

int32_t Builder_RepeatPiece(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return 0;
    if (!world)
        world = gCurrentWorld;
    // Rumble and camera blend come before the checks, so the player feels them even when the
    // repeat is refused with 0.
    Builder_Rumble(character, 2);
    Builder_BlendCamera(character, 0.75f);
    GizmoBase* target = builder->targetGizmo[p];
    GizmoBase* root = GizmoBase::GetRootTemplate(target);
    if (!root || !Builder_TemplateNode(builder, root))
        return 0;
    // The budget is checked against the root template's piece record; a template without a record
    // skips the check.
    if (const auto* piece = static_cast<const BuilderPiece*>(root->builderPiece); piece && !Builder_WithinBudget(builder, piece))
        return 0;
    GizmoManager* manager = root->manager;
    if (!manager)
        return 0;
    float P[3];
    Builder_GetPivot(builder, target, P);
    const uint16_t yaw = target->angleY;
    // The copy starts at the target's own pivot and yaw, and is lifted to its resting height
    // below.
    GizmoBase* copy = GizmoManager::InstanceGizmo(manager, world, root, P, 0, yaw, 0, -1, 0, 0, 0);
    if (!copy)
        return 0;
    // Needs the copy to exist already, so a refusal from here on must remove it again. A height of
    // 20000 counts as no place to rest.
    const int32_t h = Builder_RestHeight(builder, copy, P, yaw);
    if (!Builder_IsInsideTerrain(builder, target, P, yaw) || h == 20000) {
        Builder_RemoveGizmo(builder, world, copy);
        return 0;
    }
    // Heights are in plates, and values from 9001 up carry an offset of 10000: 10003 becomes 3
    // plates, while 5 stays 5. The 20000 case has already returned.
    P[1] = static_cast<float>(h >= 9001 ? h - 10000 : h) * Builder_PlateHeight();
    Builder_SetPivot(builder, copy, P);
    const auto* targetPiece = builder->targetPiece[p];
    // For character pieces the two kind 10 bytes are carried over from the original, before the
    // copy is reset.
    if (targetPiece && targetPiece->character != -1) {
        GizmoObstacle* from = Spawner(target);
        GizmoObstacle* to = Spawner(copy);
        if (from && to) {
            to->kind10Bytes[0] = from->kind10Bytes[0];
            to->kind10Bytes[1] = from->kind10Bytes[1];
        }
    }
    copy->Reset(world);
    Builder_Refuse(character, false); // the placing jolt
    Builder_Sound(268);
    copy->SetVisible(1);
    builder->menuEntry[p] = nullptr;
    // From here the copy is the held piece. Setting kCmdRepeat is what makes Builder_DropHeldPiece
    // delete it instead of moving it back.
    builder->playerState[p] = kBuilderStateNudge;
    builder->menuCommand[p] = kCmdRepeat;
    builder->targetGizmo[p] = copy;
    builder->targetPiece[p] = Builder_FindPiece(builder, copy, world);
    // Read back after the lift, so the saved position is the resting place and not the original's
    // pivot.
    Builder_GetPivot(builder, copy, builder->savedPosition[p]);
    builder->targetYaw[p] = copy->angleY;
    builder->editStarted[p] = 0;
    return 1;
}

uint16_t Builder_OpenPieceMenu(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                               GizmoBase* gizmo, const uint8_t* available, int32_t sound, int32_t option)
{
    (void)option; // the selector's option, for its filter
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0 || !gizmo)
        return 0;
    float P[3];
    Builder_GetPivot(builder, gizmo, P);
    builder->targetGizmo[p] = gizmo;
    builder->targetPiece[p] = world ? Builder_FindPiece(builder, gizmo, world) : nullptr;
    builder->menuLayout[p] = kBuilderPieceMenu;
    builder->menuCount[p] = 20;
    // A null table means the player's own one is already filled. Otherwise the caller's array must
    // hold at least kBuilderCommands bytes.
    if (available)
        std::memcpy(builder->available[p], available, kBuilderCommands);
    builder->layoutShape[p][0] = builder->layoutShape[p][1] = 0;
    Builder_FilterWheel(builder, p, kBuilderPieceMenu, 20, builder->available[p], 0, builder->pageScratch[p],
                        &builder->pageCursor[p]);
    Builder_EnterPage(builder, character, p, kBuilderStateActionMenu, P);
    builder->hoverGizmo[p] = gizmo;
    Builder_RestorePageMemory(builder, p, -102);
    // The remembered cursor may come from a longer menu; if it lies beyond the filtered entries it
    // goes back to the first.
    if (builder->pageCursor[p] >= builder->menuCount[p])
        builder->pageCursor[p] = 0;
    Builder_Sound(sound);
    Builder_Rumble(character, 2);
    Builder_BlendCamera(character, 0.75f);
    // Uses only the x and z distances, so height plays no part. The yaw is returned even when a
    // yaw lock keeps the character from turning; 0 is also the answer when nothing was opened.
    const uint16_t yaw = Action_YawTowards(P[0] - character->position[0], P[2] - character->position[2]);
    if (!Builder_YawLocked(character))
        character->targetYaw = yaw;
    return yaw;
}

uint16_t Builder_ReopenPieceMenu(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                                 GizmoBase* gizmo, int32_t sound, int32_t option)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0 || !gizmo)
        return 0;
    // Fills the player's table in place and then passes null, which keeps Builder_OpenPieceMenu
    // from copying the table onto itself.
    Builder_FillAvailability(world, gizmo, nullptr, nullptr, builder->available[p], 1);
    return Builder_OpenPieceMenu(builder, world, character, gizmo, nullptr, sound, option);
}
