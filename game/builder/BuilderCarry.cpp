/*
 * Runs two per-player pages of the level builder: carrying a piece over the grid, and pointing at
 * placed pieces with a screen cursor. The carry page works out a snapped spot and yaw on each
 * call, and on the put-down button stores them in the editor and the character's action block
 * before it starts the place action. Player state sits in BuilderEditor arrays indexed by the
 * player slot; lastPiece holds a real carried gizmo, and without one the template in menuEntry is
 * carried. The pointing page must run its input step first, since that moves the cursor it then
 * picks with.
 */
#include "game/builder/BuilderCarry.h"

#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPalettePage.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/ComplexGizmos.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/AimCursor.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/Aiming.h"
#include "game/transitions/FrameFx.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>

// Index 0 steps forward through the variants and index 1 back. A mask of 0 matches no button, so
// cycling stays off until the masks are set.
uint32_t gBuilderCycleMasks[2] = {};

namespace {


uint32_t Pressed(CharacterInstance* c) { return Builder_PadPressed(c); }

// Race kind of the carried piece: 1 start, 2 checkpoint, 3 finish, 4 the finish's output socket.
int32_t RaceKind(BuilderEditor* b, WorldInfo* w, const BuilderPiece* piece, GizmoBase* g, int32_t p)
{
    if (b->playerState[p] != kBuilderStateCarrying || b->menuSelection[p] == 255)
        return 0;
    return Builder_PieceRaceKind(b, w, piece, g);
}

bool Unlocked(const BuilderPiece* piece)
{
    // Both conditions must hold: a piece with an unlock entry and a character needs the entry
    // unlocked and the character available.
    if (piece->unlock && !Builder_IsPieceUnlocked(piece->unlock))
        return false;
    return piece->character == -1 || Builder_CharacterAvailable(piece->character);
}

// Steps the chosen palette entry to the next unlocked variant of its menu.
void Cycle(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, const BuilderPiece* current, int32_t dir)
{
    BuilderPiece* list[kBuilderListCapacity];
    // A menu of 0 counts as no menu and is passed on as -1, the same as a missing piece.
    const int32_t menu = current && current->menu ? current->menu : -1;
    const int32_t n = Builder_MenuPieces(b, w, menu, list, kBuilderListCapacity);
    int32_t at = 0;
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == current)
            at = i;
    BuilderPiece* found = nullptr;
    // Starts one step away and stops short of a full round, so the current entry is never its own
    // successor; a list of fewer than two pieces finds nothing.
    for (int32_t tries = 1; n >= 2 && tries < n && !found; ++tries) {
        // The second modulo brings negative steps back into range: from entry 0 of 5 going back,
        // -1 % 5 is -1, plus 5 is 4, the last entry.
        BuilderPiece* candidate = list[((at + dir * tries) % n + n) % n];
        if (Unlocked(candidate))
            found = candidate;
    }
    void* node = found ? Builder_TemplateNode(b, found->templateGizmo) : nullptr;
    if (!node) {
        Builder_Sound(71);
        Builder_Rumble(c, 2);
        return;
    }
    b->menuEntry[p] = node;
    // Early in tutorial 7 only the carried entry changes; the remembered copy and last entries
    // stay as they were.
    if (!(b->tutorialActive && b->tutorialNumber == 7 && b->tutorialStep <= 0))
        b->copyEntry[p] = b->lastEntry[p] = node;
    Builder_Sound(68);
}

} // namespace

int32_t Builder_PieceRaceKind(BuilderEditor* b, WorldInfo* w, const BuilderPiece* piece, GizmoBase* g)
{
    if (!piece)
        return 0;
    if (piece->flags & kPieceRaceStart)
        return 1;
    if (piece->flags & kPieceRaceCheckpoint)
        return 2;
    if (piece->flags & kPieceRaceFinish)
        return 3;
    // The flag alone is not enough: an output socket counts only when the gizmo it is linked to is
    // a finish, so without a gizmo the answer is 0.
    if ((piece->flags & kPieceSocketOutput) && g) {
        const BuilderPiece* linked = Builder_FindPiece(b, Builder_SocketLinked(g), w);
        if (linked && (linked->flags & kPieceRaceFinish))
            return 4;
    }
    return 0;
}

uint16_t Builder_CarryYaw(const BuilderPiece* piece, uint16_t yaw)
{
    // Yaws are 16-bit fractions of a turn, 0x4000 being a quarter. Rule 1 allows only the two
    // sideways quarters, rule 2 only 0 and 0x8000, and rule 3 fixes the yaw at 0. Other rules, or
    // no piece, round to the nearest quarter: 0x2FFF becomes 0x4000, and 0xF000 wraps to 0.
    switch (piece ? piece->rotation : 0) {
    case 1: return yaw < 0x8000 ? 0x4000 : 0xC000;
    case 2: return static_cast<uint16_t>((yaw + 0x4000) & 0x8000);
    case 3: return 0;
    default: return static_cast<uint16_t>((yaw + 0x2000) & 0xC000);
    }
}

int32_t Builder_CarryPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return 0;
    if (!w)
        w = gCurrentWorld;
    GizmoBase* carried = b->lastPiece[p];
    GizmoBase* G = carried;
    // With no real gizmo in hand the palette template stands in, so the snapping and the height
    // and terrain tests below work for both cases.
    if (!G && b->menuEntry[p])
        G = static_cast<GizmoBase*>(static_cast<BuilderListNode*>(b->menuEntry[p])->item);
    const BuilderPiece* piece = G ? Builder_FindPiece(b, G, w) : nullptr;
    const int32_t race = RaceKind(b, w, piece, G, p);
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_CANCEL");
    Builder_SetPrompt(b, p, kPromptCircle, "BUILDER_PUTDOWN");
    const uint32_t pressed = Pressed(c);
    const bool back = (pressed & gBuilderButtonMasks[0]) != 0;
    // Also ends the carry when the palette entry has gone, but only a button press makes the
    // cancel sound.
    if (!b->menuEntry[p] || back || !G) {
        Builder_CancelHeldPiece(b, w, c);
        if (back)
            Builder_Sound(70);
        Builder_SetCharacterAction(c, -1);
        Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        return 0;
    }

    // The ghost stands in front of the character, snapped to the grid.
    const float S0 = Builder_StudSize();
    // The distance grows with the piece so that it clears the character: a studSnap of 2 with no
    // map offset gives 3 studs ahead and 1 stud to the side. The side shift is added along both
    // world axes, whatever the facing.
    const float ahead = piece ? static_cast<float>(piece->studSnap + 1 + piece->mapOffsetZ) * S0 : 3.0f * S0;
    const float side = piece ? static_cast<float>(piece->studSnap) * 0.5f * S0 : 0.5f * S0;
    const float angle = static_cast<float>(c->yaw) * (6.2831853f / 65536.0f);
    const float in[3] = {c->position[0] + std::sin(angle) * ahead + side, c->position[1],
                         c->position[2] + std::cos(angle) * ahead + side};
    float ghost[3];
    BuilderSnap snap{};
    Builder_SnapToGrid(b, c, G, in, ghost, &snap);
    const uint16_t yaw = Builder_CarryYaw(piece, c->yaw);
    if (carried) {
        carried->SetAngleY(yaw);
        Builder_SetPivot(b, carried, ghost);
        Builder_UpdatePlacement(b, carried, w);
    }
    // A height of 9000 or more means no usable resting place, and the terrain test is then
    // skipped.
    const int32_t h = Builder_RestHeight(b, G, ghost, yaw);
    const bool inside = h < 9000 && Builder_IsInsideTerrain(b, G, ghost, yaw);
    if (!inside)
        b->promptFlag[p][kPromptCircle] = 1;

    // In the air the ghost still follows and cancelling still works, but putting down, cycling and
    // finishing a route wait for the ground.
    if (!c->onGround)
        return 0;
    if (pressed & gBuilderButtonMasks[1]) {
        // The budget comes before the spot, so a piece over budget is refused even where it would
        // fit.
        if (piece && !Builder_WithinBudget(b, piece)) {
            Builder_Refuse(c, true);
        } else if (inside) {
            Builder_SetCharacterAction(c, Builder_ActionPlace());
            const int32_t anim = Builder_AnimId(kBuilderAnimPutDown);
            // Used as the action's length when the character lacks the put-down animation.
            float length = 1.0f;
            if (Builder_HasAnim(c, anim))
                length = Builder_AnimTime(c, anim);
            Builder_PlayAnim(c, anim);
            c->typeBlock.action.value = length;
            // The rest height counts steps of 4 times gBuilderStudScale, so a height of 2 is
            // stored as 8 times the scale.
            c->typeBlock.action.height = static_cast<float>(h) * 4.0f * gBuilderStudScale;
            for (int i = 0; i < 3; ++i)
                b->savedPosition[p][i] = ghost[i];
            b->targetYaw[p] = yaw;
        } else {
            Builder_Refuse(c, true);
        }
        return 0;
    }
    // Cycling swaps only the palette entry. A real gizmo in lastPiece would still be the one
    // carried, so it is left out.
    if (!carried && !b->tutorialActive) {
        if (pressed & gBuilderCycleMasks[0])
            Cycle(b, w, c, p, piece, 1);
        else if (pressed & gBuilderCycleMasks[1])
            Cycle(b, w, c, p, piece, -1);
    }
    // One bit per player slot; once set, the finish is no longer offered to that player.
    if (race == 2 && !((b->routeFinishedBits >> p) & 1u)) {
        Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_FINISH");
        if (pressed & gBuilderButtonMasks[2]) {
            b->routeFinishedBits = static_cast<uint16_t>(b->routeFinishedBits | (1u << p));
            Builder_FinishRaceRoute(b, w, c);
        }
    }
    return 0;
}

int32_t Builder_PointingInput(BuilderEditor* b, WorldInfo*, CharacterInstance* c)
{
    if (!b || !c)
        return 0;
    CharActionBlock& a = c->typeBlock.action;
    const bool performing = a.id >= 0 && a.id == Builder_ActionTarget();
    const bool locked = Builder_YawLocked(c);
    const bool holding = (Builder_PadHeld(c) & kBuilderHeldSquare) != 0;
    // A released button is ignored for the first 0.3 s, so a short tap still opens the pointing.
    // After that, letting go cancels unless the pointing action is playing with the yaw unlocked.
    if (a.timer >= 0.3f && (!performing || locked) && !holding)
        return 3;
    a.timer += gBuilderPageFrameTime;
    // The action block's velocityX and targetY hold the cursor while pointing; Builder_ScreenPoint
    // reads the same two fields.
    float cursor[2] = {a.velocityX, a.targetY};
    Character_PadActionStep(c, cursor, a.floats);
    ScreenCursor_ClampToSafeArea(cursor, a.floats);
    a.velocityX = cursor[0];
    a.targetY = cursor[1];
    // The cursor has already moved by now, so the stick works before the action plays while the
    // buttons do not.
    if (!performing)
        return 0;
    // When several buttons go down together, accept wins over the second button, and that over
    // cancel.
    const uint32_t pressed = Pressed(c);
    if (pressed & gBuilderButtonMasks[3])
        return 1;
    if (pressed & gBuilderButtonMasks[1])
        return 2;
    return (pressed & gBuilderButtonMasks[0]) ? 3 : 0;
}

void Builder_ScreenPoint(CharacterInstance* c, float* out)
{
    if (!out)
        return;
    out[0] = c ? c->typeBlock.action.velocityX : 0.0f;
    out[1] = c ? c->typeBlock.action.targetY : 0.0f;
}

int32_t Builder_PointPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return 0;
    if (!w)
        w = gCurrentWorld;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_CANCEL");
    Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_ACTIONS", 1);
    const int32_t outcome = Builder_PointingInput(b, w, c);
    GizmoBase* target = b->targetGizmo[p];
    // The menu opens only for a target that is also hovered and whose highlight has begun to fade
    // in.
    const bool showing = target && b->hoverGizmo[p] == target && b->hoverFade[p][1] > 0.0f;
    if (outcome == 1) {
        if (target && showing && !Builder_IsPlayerBusy(b, p)) {
            Builder_ReopenPieceMenu(b, w, c, target, 69, -1);
        }
        return 0;
    }
    if (outcome == 2 || outcome == 3) {
        Builder_SetCharacterAction(c, -1);
        Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        b->menuSelection[p] = 255;
        Builder_BlendCamera(c, 0.75f);
        return 0;
    }
    float point[2] = {};
    Builder_ScreenPoint(c, point);
    GizmoBase* picked = Builder_PickPieceOnScreen(b, w, c, point);
    const bool actions = (Pressed(c) & gBuilderButtonMasks[2]) != 0;
    // A picked gizmo that belongs to no piece is treated as a miss.
    if (picked && Builder_FindPiece(b, picked, w)) {
        b->targetGizmo[p] = picked;
        b->hoverGizmo[p] = picked;
        Builder_FillAvailability(w, picked, nullptr, nullptr, b->available[p], 1);
        float pivot[3];
        Builder_GetPivot(b, picked, pivot);
        if (!Builder_YawLocked(c))
            c->targetYaw = Action_YawTowards(pivot[0] - c->position[0], pivot[2] - c->position[2]);
        // Compares with the target read before this step's pick. A newly hovered piece therefore
        // becomes the target first, and its menu can open on a later step at the earliest.
        if (picked == target && showing) {
            b->promptFlag[p][kPromptSquare] = 0;
            if (actions)
                Builder_OpenPieceMenu(b, w, c, picked, b->available[p], 69, -1);
        }
        return 0;
    }
    if (actions) {
        Builder_Sound(71);
        Builder_Rumble(c, 2);
    }
    return 0;
}

void Builder_FinishRaceRoute(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    if (!w)
        w = gCurrentWorld;
    GizmoBase* checkpoint = b->lastPiece[p];
    GizmoBase* finishTemplate = Builder_SpecialTemplate(w, kSpecialRaceFinish);
    GizmoBase* finish = checkpoint && finishTemplate
                            ? Builder_InstanceTemplate(w, finishTemplate, checkpoint->position, checkpoint->angleY)
                            : nullptr;
    // Nothing has been touched yet, so a refusal leaves the checkpoint in hand.
    if (!finish) {
        Builder_Refuse(c, true);
        return;
    }
    float pivot[3];
    Builder_GetPivot(b, checkpoint, pivot);
    // The finish was made at the checkpoint's position, but what has to match is the pivot, which
    // need not be the same point.
    Builder_SetPivot(b, finish, pivot);
    finish->SetVisible(0);
    // The checkpoint goes while nothing is carried, so forgetting it keeps the carry.
    b->lastPiece[p] = nullptr;
    Builder_RemoveGizmo(b, w, checkpoint);
    b->lastPiece[p] = finish;
    // The entry has to follow the new piece, because the carry page cancels when it is null and
    // takes it for the carried template when lastPiece is.
    b->menuEntry[p] = Builder_TemplateNode(b, finishTemplate);
    // A cancel hands the checkpoint back for the finish.
    b->raceFinishBits = static_cast<uint16_t>(b->raceFinishBits | (1u << p));
    Builder_Sound(68);
}
