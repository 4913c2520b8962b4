/*
 * Edits a placed piece live: raise, nudge, rotate and stretch, together with the waits for a
 * commit and for a level reload. Builder_UpdateAdjust picks the work by the player's state, turns
 * held buttons into repeat pulses and passes them to the handler of that state. A handler looks at
 * cancel first, then at finish, and only then at movement. Raise, rotate and stretch cancel by
 * writing back the value saved when the edit began. Leaving an edit normally reopens the action
 * menu with the same command under the cursor.
 */
#include "game/builder/BuilderAdjust.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderSupport.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kFirstRepeat = 0.4f;
constexpr float kRepeat = 0.1f;
// Absorbs rounding in the summed frame times, so that a repeat is not put off by a frame when the
// sum lands just under its mark.
constexpr float kEpsilon = 1.0e-4f;


uint32_t Pressed(CharacterInstance* c) { return Builder_PadPressed(c); }

// Back to the action menu with the command preselected.
void BackToMenu(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, int32_t sound, int32_t command)
{
    GizmoBase* T = b->targetGizmo[p];
    uint8_t row[kBuilderCommands];
    Builder_FillAvailability(w, T, nullptr, nullptr, row, 1);
    Builder_OpenPieceMenu(b, w, c, T, row, sound, -1);
    // A command that is not in the reopened menu leaves the cursor where Builder_OpenPieceMenu put
    // it.
    for (int32_t i = 0; i < b->menuCount[p]; ++i)
        if (b->menuLayout[p][3 * i] == command)
            b->pageCursor[p] = i;
}

// Turns the character towards the pivot in the xz plane. This is the character's own targetYaw;
// the editor's array of the same name holds the yaw of the piece.
void FacePiece(BuilderEditor* b, CharacterInstance* c, GizmoBase* T)
{
    float P[3];
    Builder_GetPivot(b, T, P);
    if (!Builder_YawLocked(c))
        c->targetYaw = Action_YawTowards(P[0] - c->position[0], P[2] - c->position[2]);
}

void Step(CharacterInstance* c)
{
    Builder_Sound(68);
    Builder_Rumble(c, 1);
}

int32_t Fit(BuilderEditor* b, GizmoBase* T, const float* P, uint16_t yaw, int32_t option)
{
    return Builder_CheckFit(b, T, P, yaw, option);
}

void Refresh(BuilderEditor* b, GizmoBase* T, WorldInfo* w, int32_t settle)
{
    Builder_RefreshPiece(b, T, w, 1, settle);
}

// The quarter (free rule) or half turn (rules 1 and 2) a rotate pulse gives; 0 for none or both.
int32_t Turn(const BuilderPiece* piece, bool left, bool right)
{
    if (!piece || piece->rotation == 3 || left == right)
        return 0;
    // A full circle is 0x10000, so 0x4000 is a quarter. Turning left from yaw 0 gives -0x4000,
    // which the callers' cast to 16 bits wraps to 0xC000.
    const int32_t step = piece->rotation == 0 ? 0x4000 : 0x8000;
    return left ? -step : step;
}

void Changed(BuilderEditor* b)
{
    b->changed = 1;
    b->rebuildNeeded = 1;
}

void Raise(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* T, uint32_t pulses)
{
    const uint32_t pressed = Pressed(c);
    // In these handlers mask 0 is cancel and mask 3 is finish, matching the triangle and cross
    // prompts. Both return at once, so no movement is applied in the same call.
    if (pressed & gBuilderButtonMasks[0]) {
        Builder_SetPivot(b, T, b->savedPosition[p]);
        T->Reset(w);
        Changed(b);
        BackToMenu(b, w, c, p, 70, kCmdRaiseLower);
        return;
    }
    if (pressed & gBuilderButtonMasks[3]) {
        Builder_Refuse(c, false);
        Refresh(b, T, w, 0);
        Changed(b);
        BackToMenu(b, w, c, p, 69, kCmdRaiseLower);
        return;
    }
    const bool up = pulses & (kBuilderHeldForward | kBuilderHeldCircle);
    const bool down = pulses & (kBuilderHeldBack | kBuilderHeldSquare);
    // Up and down together cancel out. Circle and square are not among the pairs that
    // Builder_RepeatPulses cancels, so the check is needed here.
    if (up != down) {
        float P[3];
        Builder_GetPivot(b, T, P);
        P[1] += up ? Builder_PlateHeight() : -Builder_PlateHeight();
        // While moving, a result above 0 is enough; nudge and rotate ask for 2 when the player
        // finishes. A blocked step leaves the piece where it is without a sound.
        if (Fit(b, T, P, T->angleY, 0) > 0) {
            Builder_SetPivot(b, T, P);
            T->Reset(w);
            Step(c);
        }
    }
    FacePiece(b, c, T);
}

// Moves the piece by studs or plates and can also turn it. It serves both a nudge from the menu
// and a piece just made by the repeat command, which menuCommand tells apart. The piece must not
// be null, which the caller checks.
void Nudge(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* T, const BuilderPiece* piece,
           uint32_t pulses, uint32_t held)
{
    const uint32_t pressed = Pressed(c);
    if (pressed & gBuilderButtonMasks[0]) {
        Builder_Sound(70);
        // Read before the drop, so that the drop cannot influence the choice. A repeated piece was
        // not opened from its own menu, so its cancel ends without one.
        const bool fresh = b->menuCommand[p] == kCmdRepeat;
        Builder_DropHeldPiece(b, w, c);
        if (!fresh)
            BackToMenu(b, w, c, p, 70, kCmdNudge);
        return;
    }
    if (pressed & gBuilderButtonMasks[3]) {
        Builder_Rumble(c, 2);
        Builder_Refuse(c, false);
        float P[3];
        Builder_GetPivot(b, T, P);
        // Finishing needs a full fit of 2. Otherwise the edit goes on with the piece still where
        // the player left it.
        if (Fit(b, T, P, T->angleY, 0) != 2) {
            Builder_Sound(71);
            return;
        }
        Refresh(b, T, w, 1);
        Changed(b);
        if (b->menuCommand[p] == kCmdRepeat) {
            GizmoBase* partner = (piece->flags & (kPieceWireFrom | kPieceWireTo)) ? GizmoSocket_FindByObject(w, T)
                                                                                 : nullptr;
            // A repeated wire piece continues with its socket partner: the partner becomes the
            // piece to carry, starting from its own pivot and yaw, and the player has no target
            // meanwhile.
            if (partner) {
                Builder_BlendCamera(c, 0.75f);
                Builder_SetCharacterAction(c, Builder_ActionBuilder());
                b->playerState[p] = kBuilderStateCarrying;
                Builder_GetPivot(b, partner, b->savedPosition[p]);
                b->targetYaw[p] = partner->angleY;
                b->adjustValue[p] = 0.0f;
                partner->SetActive(1);
                b->lastPiece[p] = partner;
                b->lastEntry[p] = Builder_TemplateNode(b, GizmoBase::GetRootTemplate(partner));
                b->targetGizmo[p] = nullptr;
                b->targetPiece[p] = nullptr;
                return;
            }
            // Repeating goes on from piece to piece until no further one can be made; then the
            // menu opens for the piece just finished.
            if (Builder_RepeatPiece(b, w, c))
                return;
        }
        BackToMenu(b, w, c, p, 69, kCmdNudge);
        return;
    }
    float P[3], Q[3];
    Builder_GetPivot(b, T, P);
    // P stays as the position before the move and Q becomes the candidate; comparing the two later
    // tells whether anything was asked for.
    std::memcpy(Q, P, sizeof P);
    uint16_t yaw = T->angleY;
    const float plate = Builder_PlateHeight();
    // This tests the held buttons, not the pulses, so sideways movement stays blocked between two
    // vertical pulses. A yShift of -1 turns vertical movement off.
    if (piece->yShift != -1 && (held & (kBuilderHeldRaise | kBuilderHeldLower))) {
        const bool raise = pulses & kBuilderHeldRaise, lower = pulses & kBuilderHeldLower;
        if ((held & kBuilderHeldRaise) && (held & kBuilderHeldLower)) {
            // both held: ignored
        } else if (raise) {
            Q[1] += plate;
        } else if (lower) {
            Q[1] -= plate;
        }
    } else {
        // A snap of 0 counts as one stud; a snap of 2 moves two studs for each pulse.
        const float s = static_cast<float>(piece->studSnap ? piece->studSnap : 1) * Builder_StudSize();
        if (pulses & kBuilderHeldForward)
            Q[2] += s;
        if (pulses & kBuilderHeldBack)
            Q[2] -= s;
        if (pulses & kBuilderHeldLeft)
            Q[0] -= s;
        if (pulses & kBuilderHeldRight)
            Q[0] += s;
    }
    yaw = static_cast<uint16_t>(yaw + Turn(piece, pulses & kBuilderHeldRotateLeft, pulses & kBuilderHeldRotateRight));
    // Checked without a pulse too, so the flag on the cross prompt is set for as long as the spot
    // does not fit.
    if (Fit(b, T, Q, yaw, 0) == 0)
        b->promptFlag[p][kPromptCross] = 1;
    if (std::memcmp(P, Q, sizeof P) != 0 || yaw != T->angleY) {
        // The rest height decides where the piece ends up, so a vertical nudge acts only through
        // the Q it passes in here.
        const int32_t h = Builder_RestHeight(b, T, Q, yaw);
        if (Builder_IsInsideTerrain(b, T, Q, yaw) && h != 20000) {
            // The height counts plates, and values from 9001 up carry an offset of 10000: both 12
            // and 10012 give 12 plates, and 9999 gives -1. The value 20000 was ruled out above.
            Q[1] = static_cast<float>(h >= 9001 ? h - 10000 : h) * plate;
            T->SetAngleY(yaw);
            Builder_SetPivot(b, T, Q);
            T->Reset(w);
            // A blocked move stays silent; only a blocked turn is answered below.
            Step(c);
        } else if (yaw != T->angleY) {
            Builder_Refuse(c, false);
        }
    }
    FacePiece(b, c, T);
}

void Rotate(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* T, const BuilderPiece* piece,
            uint32_t pulses)
{
    const uint32_t pressed = Pressed(c);
    if (pressed & gBuilderButtonMasks[0]) {
        // The yaw stored when the edit began; the position is not touched, as rotating keeps the
        // pivot in place.
        T->SetAngleY(b->targetYaw[p]);
        T->Reset(w);
        Changed(b);
        BackToMenu(b, w, c, p, 70, kCmdRotate);
        return;
    }
    float P[3];
    Builder_GetPivot(b, T, P);
    if (pressed & gBuilderButtonMasks[3]) {
        Builder_Refuse(c, false);
        // As in the nudge, anything but a fit of 2 keeps the edit open.
        if (Fit(b, T, P, T->angleY, 0) == 2) {
            Refresh(b, T, w, 0);
            Changed(b);
            BackToMenu(b, w, c, p, 69, kCmdRotate);
        } else {
            Builder_Sound(71);
        }
        return;
    }
    const int32_t turn = Turn(piece, pulses & (kBuilderHeldLeft | kBuilderHeldRotateLeft),
                              pulses & (kBuilderHeldRight | kBuilderHeldRotateRight));
    if (turn) {
        const auto yaw = static_cast<uint16_t>(T->angleY + turn);
        if (Builder_IsInsideTerrain(b, T, P, yaw) && Fit(b, T, P, yaw, 1) > 0) {
            T->SetAngleY(yaw);
            // P was read before the turn, and setting it again keeps the pivot at the same point
            // under the new yaw.
            Builder_SetPivot(b, T, P);
            T->Reset(w);
            Step(c);
        } else {
            Builder_Refuse(c, true);
        }
    }
    FacePiece(b, c, T);
}

// The index is the stretch property of the gizmo, which the caller has checked not to be -1.
void Stretch(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* T, int32_t index,
             uint32_t pulses)
{
    const uint32_t pressed = Pressed(c);
    if (pressed & gBuilderButtonMasks[0]) {
        T->SetProperty(index, b->adjustValue[p]);
        T->Reset(w);
        BackToMenu(b, w, c, p, 70, kCmdStretch);
        return;
    }
    if (pressed & gBuilderButtonMasks[3]) {
        Builder_Refuse(c, false);
        BackToMenu(b, w, c, p, 69, kCmdStretch);
        return;
    }
    // Each test adds its own step, so forward and right pulsing together move the property twice.
    // The gizmo is reset once afterwards, and only when a step reported a change.
    bool changed = false;
    if (pulses & (kBuilderHeldForward | kBuilderHeldCircle))
        changed |= T->StepProperty(index, 1.0f);
    if (pulses & (kBuilderHeldBack | kBuilderHeldSquare))
        changed |= T->StepProperty(index, -1.0f);
    if (pulses & kBuilderHeldRight)
        changed |= T->StepProperty(index, 1.0f);
    if (pulses & kBuilderHeldLeft)
        changed |= T->StepProperty(index, -1.0f);
    if (changed) {
        T->Reset(w);
        Step(c);
    }
    FacePiece(b, c, T);
}

// Reloads the level over several calls, with loadStep as the position: 0 waits for the system menu
// and the save system, 1 starts the load, 3 waits for it and builds the level, and 4 handles a
// failed build.
void Reload(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    switch (b->loadStep) {
    case 0:
        if (!SystemMenu_Active() && Builder_SaveSystemReady())
            b->loadStep = 1;
        break;
    case 1: {
        const BuilderLevelRecord* record = w ? w->builderRecord : nullptr;
        // The save block is used when there is one, otherwise the editor's own buffer. A world
        // without a record loads with no name and slot 0.
        Builder_LoadLevelBlock(b, b->saveBlock ? static_cast<uint8_t*>(b->saveBlock) : b->blockBuffer,
                               record ? record->levelName : nullptr, record ? record->saveSlot : 0);
        b->loadStep = 3;
        break;
    }
    case 3:
        if (Builder_SaveSystemReady()) {
            // The editor is entered only after a successful build. A failed one goes to step 4,
            // which opens the same options menu on the next call without entering.
            if (Builder_BuildFromBlock(b, w)) {
                Builder_Enter(b, w, c, 1);
                Builder_OpenOptionsMenu(b, c, 0, -1);
            } else {
                b->loadStep = 4;
            }
        }
        break;
    case 4: Builder_OpenOptionsMenu(b, c, 0, -1); break;
    default: break;
    }
}

} // namespace

// Turns held buttons into pulses: one as a button goes down, the next after 0.4 and then one every
// 0.1, in the unit of frameTime. The timers live in heldTime, where a negative value marks a
// released button, so the slot must be valid.
uint32_t Builder_RepeatPulses(BuilderEditor* builder, int32_t playerSlot, uint32_t held, float frameTime)
{
    uint32_t pulses = 0;
    float* times = builder->heldTime[playerSlot];
    for (int32_t bit = 0; bit < kBuilderHeldBits; ++bit) {
        float& t = times[bit];
        if (!(held & (1u << bit))) {
            t = -1.0f;
            continue;
        }
        bool pulse;
        if (t < 0.0f) {
            t = 0.0f;
            pulse = true;
        } else {
            const float before = t;
            t += frameTime;
            // Counts the repeat marks passed so far, with -1 before the first. Going from 0.39 to
            // 0.41 moves the count from -1 to 0 and pulses; from 0.41 to 0.45 it stays at 0. A
            // long frame that passes several marks still gives one pulse.
            const auto ticks = [](float v) {
                return v + kEpsilon < kFirstRepeat ? -1 : static_cast<int32_t>((v - kFirstRepeat + kEpsilon) / kRepeat);
            };
            pulse = ticks(t) > ticks(before);
        }
        if (pulse)
            pulses |= 1u << bit;
    }
    // Opposite directions held together cancel.
    const uint32_t pairs[3] = {kBuilderHeldForward | kBuilderHeldBack, kBuilderHeldLeft | kBuilderHeldRight,
                               kBuilderHeldRotateLeft | kBuilderHeldRotateRight};
    // Only the pulses are dropped. The timers keep running, so releasing one direction lets the
    // other carry on in its rhythm instead of starting afresh.
    for (uint32_t pair : pairs)
        if ((held & pair) == pair)
            pulses &= ~pair;
    return pulses;
}

// Runs one step of the player's commit wait, reload or edit. The result is 0 on every path.
int32_t Builder_UpdateAdjust(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, float dt)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return 0;
    if (!w)
        w = gCurrentWorld;
    const int32_t state = b->playerState[p];
    if (state == kBuilderStateCommitWait) {
        Builder_UpdateAutoCommit(b, w);
        // A commit that only now found the save system ready still holds the
        // request: the player waits until it has been served.
        if (b->autoState == 1 && !b->autoRequest) {
            Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        } else if (b->autoState == 5) {
            Builder_UpdateAutoCommit(b, w);
            Builder_OpenOptionsMenu(b, c, 0, -1);
        }
        return 0;
    }
    if (state == kBuilderStateReload) {
        Reload(b, w, c);
        return 0;
    }
    // Relies on the four edit states being numbered in a row from raise to stretch. The switch
    // below treats whatever else passes this test as a stretch.
    if (state < kBuilderStateRaise || state > kBuilderStateStretch)
        return 0;
    GizmoBase* T = b->targetGizmo[p];
    const BuilderPiece* piece = T ? b->targetPiece[p] ? b->targetPiece[p] : Builder_FindPiece(b, T, w) : nullptr;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_CANCEL");
    Builder_SetPrompt(b, p, kPromptCross, "BUILDER_FINISH");
    if (state == kBuilderStateRaise || state == kBuilderStateStretch) {
        Builder_SetPrompt(b, p, kPromptCircle, "BUILDER_RAISE");
        Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_LOWER");
    } else if (state == kBuilderStateNudge && piece && piece->yShift != -1) {
        Builder_SetPrompt(b, p, kPromptCircle, "BUILDER_UP");
        Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_DOWN");
    }
    const int32_t stretch = T ? T->GetStretchProperty() : -1;
    // Nudge and rotate depend on the rules of the piece and cannot run without it, while raise and
    // stretch need only the gizmo. If something is missing, the player goes back to roaming
    // instead of staying in a dead edit.
    if (!T || ((state == kBuilderStateNudge || state == kBuilderStateRotate) && !piece) ||
        (state == kBuilderStateStretch && stretch == -1)) {
        Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        Builder_SetCharacterAction(c, -1);
        Builder_BlendCamera(c, 0.75f);
        return 0;
    }
    Builder_FillAvailability(w, T, nullptr, nullptr, b->available[p], 1);
    const uint32_t held = Builder_PadHeld(c);
    // The nudge takes the held bits as well as the pulses, because holding raise or lower changes
    // what its directions do.
    const uint32_t pulses = Builder_RepeatPulses(b, p, held, dt);
    switch (state) {
    case kBuilderStateRaise: Raise(b, w, c, p, T, pulses); break;
    case kBuilderStateNudge: Nudge(b, w, c, p, T, piece, pulses, held); break;
    case kBuilderStateRotate: Rotate(b, w, c, p, T, piece, pulses); break;
    default: Stretch(b, w, c, p, T, stretch, pulses); break;
    }
    return 0;
}
