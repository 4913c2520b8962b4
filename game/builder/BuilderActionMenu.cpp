/*
 * Runs the piece action menu for one player. Builder_ActionMenuUpdate takes the chosen command
 * from the page and flips a switch on the target gizmo, starts an edit, opens a further page or
 * removes something. State is shared through the arrays of BuilderEditor indexed by the player
 * slot: what is stored here when an edit starts is what the edit states later restore on a cancel.
 * The result is 1 after a delete that went through and 0 otherwise.
 */
#include "game/builder/BuilderActionMenu.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderSupport.h"
#include "game/builder/BuilderWheels.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kActionPage = -102;

// An entry is three bytes with the command first, hence the 3 * i and 3 * skip indexing of these
// lists.
#define E(c) c, 255, 1
// 32, 31 and the potion ingredients; the shorter lists start one and two entries on.
const uint8_t kItemList[] = {E(32), E(31), E(52), E(53), E(54), E(55), E(56), E(57),
                             E(58), E(59), E(60), E(61), E(62), E(63), E(64)};
#undef E
constexpr int32_t kItemListCount = sizeof kItemList / 3;

void Feedback(CharacterInstance* c, int32_t sound)
{
    Builder_Sound(sound);
    Builder_Rumble(c, 2);
}

void OpenAt(BuilderEditor* b, CharacterInstance* c, int32_t p, int32_t state, GizmoBase* at)
{
    float pivot[3];
    Builder_GetPivot(b, at, pivot);
    Builder_EnterPage(b, c, p, state, pivot);
}

// Nudge, rotate, raise or lower: the edit starts from the piece as it stands.
void StartEdit(BuilderEditor* b, CharacterInstance* c, int32_t p, GizmoBase* t, int32_t state)
{
    b->menuEntry[p] = nullptr;
    Builder_SetPlayerState(b, c, state);
    // Kept for a cancel: the raise edit puts savedPosition back and the rotate edit puts targetYaw
    // back.
    Builder_GetPivot(b, t, b->savedPosition[p]);
    b->targetYaw[p] = t->angleY;
    const int32_t stretch = t->GetStretchProperty();
    b->adjustValue[p] = stretch == -1 ? 0.0f : t->GetProperty(stretch);
    b->editStarted[p] = 1;
    Feedback(c, 69);
    Builder_BlendCamera(c, 0.75f);
}

// The group holding the gizmo among the obstacle groups (null: none).
BuilderObstacleGroup* GroupOf(BuilderEditor* b, GizmoBase* g)
{
    // The second bound on k keeps the scan inside the gates array even when gateCount is larger
    // than the array.
    for (BuilderObstacleGroup& group : b->obstacleGroups)
        for (int32_t k = 0; g && k < group.gateCount && k < kBuilderGroupGates; ++k)
            if (group.gates[k] == g)
                return &group;
    return nullptr;
}

// Deletes the target piece and, when it belongs to a race, the whole obstacle group. A gizmo
// without a manager is refused with sound 71 and gives 0; in both cases the menu closes and the
// player roams again.
int32_t Delete(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* t, BuilderPiece* r)
{
    Builder_Rumble(c, 2);
    GizmoBase* partner = Builder_SocketLinked(t);
    if (!partner)
        partner = GizmoSocket_FindByObject(w, t);
    int32_t result = 0;
    if (!t->manager) {
        Builder_Sound(71);
    } else {
        // The grid snap is taken while the gizmo still exists, because its plate cell is needed
        // after the removal.
        float pivot[3], snapped[3];
        BuilderSnap snap{};
        Builder_GetPivot(b, t, pivot);
        Builder_SnapToGrid(b, nullptr, t, pivot, snapped, &snap);
        BuilderObstacleGroup* group = nullptr;
        const uint32_t flags = r ? r->flags : 0;
        // The race group is also found before the removal, either through the piece itself or, for
        // a socket output, through a partner that is a race finish. It is deleted last, once the
        // piece is gone.
        if (flags & (kPieceRaceStart | kPieceRaceCheckpoint | kPieceRaceFinish))
            group = GroupOf(b, t);
        else if ((flags & kPieceSocketOutput) && partner) {
            const BuilderPiece* linked = Builder_FindPiece(b, partner, w);
            if (linked && (linked->flags & kPieceRaceFinish))
                group = GroupOf(b, partner);
        }
        // The template node has to be read from the gizmo before Builder_RemoveGizmo; it feeds
        // copyEntry and lastEntry below.
        b->menuEntry[p] = Builder_TemplateNode(b, GizmoBase::GetRootTemplate(t));
        Builder_ClearPlacement(b, t, w, 1);
        b->layoutDirty = 1;
        b->targetGizmo[p] = nullptr;
        b->targetPiece[p] = nullptr;
        Builder_RemoveGizmo(b, w, t);
        // Sockets, checkpoints and finishes leave copyEntry and lastEntry as they were, while a
        // race start replaces them. Tutorial 7 also leaves them alone until its step is above 0.
        const bool ordinary = !(flags & (kPieceSocketInput | kPieceSocketOutput | kPieceRaceCheckpoint | kPieceRaceFinish));
        const bool early = b->tutorialActive && b->tutorialNumber == 7 && b->tutorialStep <= 0;
        if (ordinary && !early)
            b->copyEntry[p] = b->lastEntry[p] = b->menuEntry[p];
        Builder_ForgetGizmo(b, w, partner);
        // plateRows has one 16-bit row per z with one bit per x: plateX 3 and plateZ 2 clear bit
        // 0x0008 of row 2. The range checks keep both the index and the shift valid.
        if ((snap.flags & 1) && snap.plateX >= 0 && snap.plateX < 16 && snap.plateZ >= 0 && snap.plateZ < 16)
            b->plateRows[snap.plateZ] = static_cast<uint16_t>(b->plateRows[snap.plateZ] & ~(1u << snap.plateX));
        b->changed = 1;
        b->rebuildNeeded = 1;
        Builder_Sound(69);
        result = 1;
        if (group)
            Builder_DeleteGroup(b, w, group);
    }
    // Reached by a refused delete as well, so the sub-wheel is closed and the page recorded either
    // way.
    b->radial[p].open = -1;
    Builder_RecordPageMemory(b, p, kActionPage);
    b->menuEntry[p] = nullptr;
    Builder_SetPlayerState(b, c, kBuilderStateRoaming);
    b->layoutDirty = 1;
    Builder_BlendCamera(c, 0.75f);
    return result;
}

// Opens the item list that suits the piece's flags, with the action menu as the page to return to
// and the cursor on the item the piece holds now.
void Items(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* t, BuilderPiece* r)
{
    b->menuCommand[p] = kCmdItems;
    b->returnState[p] = kBuilderStateActionMenu;
    int32_t count = 0;
    b->menuLayout[p] = Builder_ItemListFor(r, &count);
    b->menuCount[p] = count;
    b->layoutShape[p][0] = 0;
    b->layoutShape[p][1] = 5;
    // Availability is looked up by command number, not by row, so the whole array is set rather
    // than the first count bytes.
    std::memset(b->available[p], 1, sizeof b->available[p]);
    OpenAt(b, c, p, kBuilderStateItems, t);
    const int32_t current = Builder_CurrentItemCommand(b, w, t, r, nullptr);
    // Row 0 stays selected when the current item command is not in this list.
    b->pageCursor[p] = 0;
    for (int32_t i = 0; i < count; ++i)
        if (b->menuLayout[p][3 * i] == current)
            b->pageCursor[p] = i;
}

} // namespace

const uint8_t* Builder_ItemListFor(const BuilderPiece* piece, int32_t* count)
{
    const uint32_t flags = piece ? piece->flags : 0;
    // The container flag wins when both are set. A skip of 2 starts the list at 52 and a skip of 1
    // at 31; a null piece counts as one without flags and gets the full list.
    const int32_t skip = (flags & kPieceItemContainer) ? 2 : (flags & kPieceCanContainItem) ? 1 : 0;
    if (count)
        *count = kItemListCount - skip;
    return kItemList + 3 * skip;
}

int32_t Builder_BasePlateCell(float coordinate)
{
    const float plate = 32.0f * Builder_Stud();
    // A tolerance of one hundredth of a plate moves a point just below an edge into the next cell:
    // 0.995 plates becomes 1.005, floors to 1 and gives cell 6.
    const float e = plate / 100.0f;
    return static_cast<int32_t>(std::floor((coordinate + e) / plate)) + 5;
}

int32_t Builder_ActionMenuUpdate(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return 0;
    GizmoBase* t = b->targetGizmo[p];
    // Despite its name, row is the chosen command, or kBuilderPageBack, or another negative value
    // when nothing was chosen this time.
    const int32_t row = Builder_PageFrame(b, c, p, 0, true, "BUILDER_BACK", "BUILDER_SELECT");
    if (!t || row == kBuilderPageBack) {
        // An open sub-wheel is closed first and the menu is left on the next pass. A lost target
        // takes the same two steps without any button.
        if (b->radial[p].open == -1) {
            b->menuEntry[p] = nullptr;
            Builder_SetPlayerState(b, c, kBuilderStateRoaming);
            b->layoutDirty = 1;
            Feedback(c, 70);
            Builder_BlendCamera(c, 0.75f);
        } else {
            b->radial[p].open = -1;
        }
        Builder_RecordPageMemory(b, p, kActionPage);
        return 0;
    }
    b->hoverGizmo[p] = t;
    if (row < 0)
        return 0;
    // The cached piece is preferred over a lookup by gizmo. Delete and Builder_ItemListFor accept
    // a null piece.
    BuilderPiece* r = b->targetPiece[p] ? b->targetPiece[p] : Builder_FindPiece(b, t, w);
    switch (row) {
    case kCmdBlowUp:
        Builder_Rumble(c, 2);
        // The page stays open after a flip, so the availability row is filled again at once. For
        // the switches, 69 sounds for a change and 71 for a refusal.
        if (t->FlipOption(kOptionBlowUp)) {
            Builder_FillAvailability(w, t, nullptr, nullptr, b->available[p], 1);
            Builder_Sound(69);
        } else {
            Builder_Sound(71);
        }
        break;
    case kCmdBuildIt: Builder_Sound(t->FlipOption(kOptionBuildIt) ? 69 : 71); break;
    case kCmdDigIt: Builder_Sound(t->FlipOption(kOptionDigIt) ? 69 : 71); break;
    case kCmdSpellIt: Builder_Sound(t->FlipOption(kOptionSpellIt) ? 69 : 71); break;
    case kCmdLedges: Builder_Sound(t->ToggleLedges() ? 69 : 71); break;
    case kCmdNudge:
        // The nudge edit compares menuCommand with kCmdRepeat to recognise a repeated piece; a
        // stale value would make its cancel skip the way back to this menu.
        b->menuCommand[p] = kCmdNudge;
        StartEdit(b, c, p, t, kBuilderStateNudge);
        break;
    case kCmdRotate: StartEdit(b, c, p, t, kBuilderStateRotate); break;
    case kCmdRaiseLower: StartEdit(b, c, p, t, kBuilderStateRaise); break;
    case kCmdStretch: {
        const int32_t stretch = t->GetStretchProperty();
        if (stretch == -1) {
            Builder_Sound(71);
            break;
        }
        b->menuEntry[p] = nullptr;
        Builder_SetPlayerState(b, c, kBuilderStateStretch);
        // The starting value is kept so that cancelling the stretch can write it back.
        b->adjustValue[p] = t->GetProperty(stretch);
        Feedback(c, 69);
        Builder_BlendCamera(c, 0.75f);
        break;
    }
    case kCmdPickUp:
        if (Builder_PickUpPiece(b, c, 1))
            Builder_BlendCamera(c, 0.75f);
        else
            Builder_Refuse(c, true);
        Builder_Rumble(c, 2);
        break;
    case kCmdCopy:
        // Without a template node the menu stays as it is and the player only feels the rumble.
        if (void* node = Builder_TemplateNode(b, GizmoBase::GetRootTemplate(t))) {
            b->menuEntry[p] = node;
            if (!(b->tutorialActive && b->tutorialNumber == 7 && b->tutorialStep <= 0))
                b->copyEntry[p] = b->lastEntry[p] = node;
            // Carrying starts from the template node with no target, so the copied piece stays
            // where it stands.
            b->targetGizmo[p] = nullptr;
            b->targetPiece[p] = nullptr;
            Builder_SetPlayerState(b, c, kBuilderStateCarrying);
            b->adjustValue[p] = 0.0f;
        }
        Builder_Rumble(c, 2);
        Builder_BlendCamera(c, 0.75f);
        break;
    case kCmdRepeat:
        if (!Builder_RepeatPiece(b, w, c))
            Builder_Refuse(c, true);
        break;
    case kCmdItems: Items(b, w, c, p, t, r); break;
    case kCmdDelete: return Delete(b, w, c, p, t, r);
    case kCmdBasePlateDelete:
        Builder_Rumble(c, 2);
        Builder_ClearBasePlateCell(b, w, Builder_BasePlateCell(t->position[0]), Builder_BasePlateCell(t->position[2]));
        Builder_Sound(69);
        Builder_SetCharacterAction(c, -1);
        Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        return 1;
    case kCmdPlayLevel:
        Builder_StartTestPlay(b, w, nullptr, 1);
        Builder_Rumble(c, 2);
        Builder_BlendCamera(c, 0.75f);
        break;
    case kCmdSocket:
        if (GizmoBase* socket = GizmoSocket_FindByObject(w, t)) {
            Builder_SetPlayerState(b, c, kBuilderStateRoaming);
            Builder_SetCharacterAction(c, -1);
            // Builder_PickUpPiece is given no gizmo, so the target is switched to the socket
            // before the call.
            b->targetGizmo[p] = socket;
            if (Builder_PickUpPiece(b, c, 1)) {
                Builder_BlendCamera(c, 0.75f);
                Builder_Rumble(c, 2);
            }
        }
        break;
    case kCmdAIMovement:
    case kCmdAIReaction:
        // Both commands open the same page, and menuCommand keeps which of them was chosen.
        b->menuCommand[p] = static_cast<uint8_t>(row);
        Builder_OpenAIPage(b, c);
        break;
    default: break;
    }
    return 0;
}
