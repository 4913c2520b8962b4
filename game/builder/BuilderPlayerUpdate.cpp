/*
 * Runs one player character's builder frame. Builder_UpdatePlayer saves last frame's hover and
 * hint text, clears them with the button prompts, then in build mode lets either the placing
 * action or the handler of the player's state fill them in again. Roam is the handler of the
 * walking state: it picks a target piece, words the prompts and moves the player into menus,
 * pointing or carrying by writing playerState. State lives in BuilderEditor, mostly in arrays
 * indexed by player slot, and the fades work by comparing this frame's values with the saved ones,
 * so saving must come before clearing.
 */
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderTutorial.h"
#include "game/builder/BuilderStartPoints.h"

#include "game/builder/BuilderAdjust.h"
#include "game/builder/BuilderBuildAction.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/basics/GameRandom.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBase.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Triangle, circle, square and cross, the pad masks of the prompt glyphs.
uint32_t gBuilderButtonMasks[4] = {0x10, 0x20, 0x80, 0x40};

namespace {

// The test wants both low bits set and the whole top byte clear, so a single bit in the top byte
// is enough to stop the update.
constexpr uint32_t kLivePlayerMask = 0xFF000202u;
constexpr uint32_t kLivePlayer = 0x202u;
// One of these flags is enough to bar copying; such a piece can still be picked up with a tap of
// circle.
constexpr uint32_t kNotCopyable = kPieceSocketInput | kPieceSocketOutput | kPieceRaceCheckpoint | kPieceRaceFinish;
constexpr float kHintSeconds = 10.0f;

// Milestones are single bits of one word, used here to remember that a hint has been shown.
bool Milestone(const BuilderEditor* b, int32_t n) { return (b->milestones >> n) & 1u; }
void SetMilestone(BuilderEditor* b, int32_t n) { b->milestones |= 1u << n; }

// Overwrites a message that is still up, so callers test hintMessage for null first.
void ShowHint(BuilderEditor* b, const char* key)
{
    b->hintMessage = Builder_Text(key, key);
    b->hintTime = kHintSeconds;
}

uint32_t ClassOf(CharacterInstance* c) { return Builder_CharacterClassWord(c); }

bool Tutorial(const BuilderEditor* b, int32_t number)
{
    return b->tutorialActive && b->tutorialNumber == number;
}

// The test-play switch is held back while the early tutorial steps run.
bool SwitchAllowed(const BuilderEditor* b)
{
    // Outside a tutorial the switch is free. Tutorials 5 and 8 block it throughout, 6 up to step 2
    // and 7 up to step 1, so tutorial 6 at step 3 allows it.
    if (!b->tutorialActive)
        return true;
    const int32_t n = b->tutorialNumber, step = b->tutorialStep;
    return !(n == 5 || n == 8 || (n == 6 && step <= 2) || (n == 7 && step <= 1));
}

// Compares x with the two side walls and z with the back wall, each within half a unit. Without a
// world or a builder record the answer is false.
bool NearWall(const WorldInfo* w, const CharacterInstance* c)
{
    const BuilderLevelRecord* r = w ? w->builderRecord : nullptr;
    if (!r)
        return false;
    return std::fabs(c->position[0] - r->wallLeftX) < 0.5f || std::fabs(c->position[0] - r->wallRightX) < 0.5f ||
           std::fabs(c->position[2] - r->wallBackZ) < 0.5f;
}

// One roaming frame; answers true when the frame was handled.
bool Roam(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* previousHover)
{
    // Every path below returns false, so UpdateHover still draws the marker of a piece that was
    // just left.
    const uint32_t cls = ClassOf(c);
    const BuilderClassMasks& masks = gBuilderClassMasks;
    if (!b->hintMessage) {
        if (!Milestone(b, 6) && (Milestone(b, 1) || Milestone(b, 2) || Milestone(b, 3))) {
            SetMilestone(b, 6);
            ShowHint(b, "BUILDER_HINT_TOGGLECHARS");
        } else if (!Milestone(b, 4) && NearWall(w, c)) {
            // Unlike its neighbours this branch leaves its milestone clear, so the hint can come
            // back once the message is gone and bit 4 is still unset.
            ShowHint(b, "BUILDER_HINT_WALLPUSH");
        } else if (!Milestone(b, 7) && b->capacity >= 75) {
            SetMilestone(b, 7);
            ShowHint(b, "BUILDER_HINT_COMPLEXITY");
        }
    }
    const float switchHold = c->builderHold[kBuilderHoldSwitch];
    if (SwitchAllowed(b)) {
        // A short press does nothing, a hold between the two limits shows the prompt, and 1.35
        // starts test play: 0.5 prompts, 1.4 switches.
        if (switchHold > 0.35f && switchHold < 1.35f)
            Builder_ShowHoldPrompt(c, 1);
        else if (switchHold >= 1.35f)
            Builder_StartTestPlay(b, w, c, 0);
    }

    GizmoBase* target = nullptr;
    void* copyLast = nullptr;
    bool locked = false, copyable = false, editable = false, pointing = false;
    int32_t count = 0;
    GizmoBase* startPoint = nullptr;
    // The terrain class keeps count at 0 and has no target, so for it the rest of the function
    // comes down to the triangle menu.
    if (cls & masks.terrain) {
        Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_ACTIONS");
        Builder_SetPrompt(b, p, kPromptCircle, "BUILDER_RAISE");
        Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_LOWER");
        Builder_SetPrompt(b, p, kPromptCross, "BUILDER_LEVEL");
    } else if (Builder_StartPointSnap(b, w, c, &startPoint)) {
        Builder_OpenPlayMenu(b, c, startPoint);
    } else {
        count = Builder_OfferedTemplateEntries(b, w, 20, b->copyEntry[p]);
        const int32_t push = Builder_ActionPushWall();
        GizmoBase* X = b->targetGizmo[p];
        // The -1 check keeps a missing push action from matching a character whose action id is
        // also -1.
        if (push != -1 && c->typeBlock.action.id == push) {
            // pushing a wall: no target and nothing to copy
        } else if (!X) {
            copyLast = b->copyEntry[p];
        } else {
            target = X;
            locked = Builder_IsPieceLocked(b, w, X, nullptr) != 0;
            const BuilderPiece* piece = Builder_FindPiece(b, X, w);
            // A piece without a record in the editor counts as not copyable.
            copyable = piece && !(piece->flags & kNotCopyable);
            float pivot[3], snapped[3];
            BuilderSnap snap{};
            Builder_GetPivot(b, X, pivot);
            Builder_SnapToGrid(b, nullptr, X, pivot, snapped, &snap);
            editable = !(Tutorial(b, 7) && b->tutorialStep <= 0);
            // Availability is worked out from the grid snap of the piece's pivot, so the pivot and
            // snap calls have to come first.
            Builder_FillAvailability(w, X, &snap, nullptr, b->available[p], 1);
        }
        if (Tutorial(b, 7) && b->tutorialStep < 1)
            copyLast = nullptr;
        bool nameShown = false;
        if (count == 0) {
            pointing = true;
        } else if (Tutorial(b, 7)) {
            pointing = true;
            nameShown = b->tutorialStep >= 4;
        } else {
            pointing = true;
            nameShown = true;
        }
        // Writes the text directly; its grey flag is still 0 from the clearing at the start of the
        // frame.
        if (nameShown || (cls & masks.director))
            b->promptText[p][kPromptTriangle] = Builder_DisplayName(c);
    }

    // Prompts of the target.
    if (target) {
        Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_ACTIONS");
        // A locked piece keeps its pick-up prompt but greyed, matching the lock test that guards
        // the pick-up below.
        if (editable)
            Builder_SetPrompt(b, p, kPromptCircle, copyable ? "BUILDER_PICKUPCOPY" : "BUILDER_PICKUP", locked);
    } else if (copyLast) {
        Builder_SetPrompt(b, p, kPromptCircle, "BUILDER_COPYLAST");
    }
    // Replaces the square text set for a target just above; the hover code further down may
    // replace it again.
    if (pointing)
        Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_TARGET");

    // The triangle opens the palette of the character's class.
    if (c->builderPresses & kBuilderPressTriangle) {
        // Triangle is read first and returns, so square and circle are ignored in a frame that
        // opens a menu.
        if (count > 0) {
            if (cls & masks.propsAndMechanical) {
                if (!(Tutorial(b, 7) && b->tutorialStep < 4))
                    Builder_OpenPaletteMenu(b, c);
            } else if (cls & masks.basePlates) {
                Builder_OpenBasePlateMenu(b, c, 69);
            } else if (cls & masks.creatures) {
                Builder_OpenCategoryPage(b, c, 69);
            } else {
                const int32_t pieces = Builder_PieceCount(b, w, c);
                Builder_OpenListPage(b, c, c->typeId, pieces, -1, 20, 69);
            }
        } else if (cls & masks.director) {
            Builder_OpenOptionsMenu(b, c, 0, 69);
        } else if (cls & masks.terrain) {
            Builder_OpenLandscapeMenu(b, c, 69);
        }
        return false;
    }

    // Holding square points at pieces.
    if (pointing && c->builderHold[kBuilderHoldSquare] >= 0.25f) {
        Builder_SetCharacterAction(c, Builder_ActionTarget());
        b->playerState[p] = kBuilderStatePointing;
        Builder_BlendCamera(c, 0.75f);
        Builder_Sound(69);
        Builder_Rumble(c, 2);
        return false;
    }

    if (target) {
        b->hoverGizmo[p] = target;
        // Needs the same piece as last frame and a started second fade, so a piece merely brushed
        // past does not offer its menu.
        const bool complete = target == previousHover && b->hoverFade[p][1] > 0.0f;
        if (complete)
            Builder_SetPrompt(b, p, kPromptSquare, locked || !pointing ? "BUILDER_TARGET" : "BUILDER_ACTIONSTARGET");
        else if (pointing)
            Builder_SetPrompt(b, p, kPromptSquare, "BUILDER_TARGET");
        else
            b->promptFlag[p][kPromptSquare] = 0;
        const uint32_t pressed = Builder_PadPressed(c);
        const bool square =
            pointing ? (c->builderPresses & kBuilderPressSquare) != 0 : (pressed & gBuilderButtonMasks[2]) != 0;
        // Square ends the frame even when the piece is locked or its fade is unfinished, and
        // circle is then not read.
        if (square) {
            if (complete && !locked) {
                Builder_ReopenPieceMenu(b, w, c, target, 69, -1);
            }
            return false;
        }
        if (editable && !locked) {
            // Recorded while the piece is merely hovered, before circle is touched.
            b->lastEntry[p] = Builder_TemplateNode(b, GizmoBase::GetRootTemplate(target));
            if (c->onGround && Builder_ActionAllowsUse(c)) {
                uint8_t mode = 0;
                // A tap gives mode 1 and wins over a hold; a hold of 0.4 gives mode 3, for
                // copyable pieces.
                if (c->builderPresses & kBuilderPressCircle) {
                    mode = 1;
                } else if (c->builderHold[kBuilderHoldCircle] >= 0.4f) {
                    if (copyable) {
                        mode = 3;
                    } else {
                        Builder_Refuse(c, true);
                        // Zeroing the hold keeps the refusal from firing again on the next frame.
                        c->builderHold[kBuilderHoldCircle] = 0.0f;
                    }
                }
                if (mode) {
                    if (Builder_PickUpPiece(b, c, mode))
                        Builder_BlendCamera(c, 0.75f);
                    else
                        Builder_Refuse(c, true);
                    // Rumbles for a pick-up and for a refused one alike.
                    Builder_Rumble(c, 2);
                }
            }
        }
        return false;
    }
    // copyLast is set only when there is no target, so this hold never competes with picking up a
    // piece.
    if (copyLast && c->builderHold[kBuilderHoldCircle] >= 0.25f) {
        b->playerState[p] = kBuilderStateCarrying;
        b->adjustValue[p] = 0.0f;
        b->menuEntry[p] = copyLast;
        if (!(Tutorial(b, 7) && b->tutorialStep <= 0))
            b->copyEntry[p] = b->lastEntry[p] = copyLast;
        Builder_Sound(69);
    }
    return false;
}

// Runs the handler of the player's state; true when the frame was handled.
bool Dispatch(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, GizmoBase* previousHover, float dt)
{
    // Most page handlers take no frame time as an argument, so it is stored before one of them
    // runs.
    gBuilderPageFrameTime = dt;
    switch (b->playerState[p]) {
    case 1: return Roam(b, w, c, p, previousHover);
    case 2: Builder_PalettePageUpdate(b, w, c); return false;
    case 3: return Builder_ChangePageUpdate(b, w, c) != 0;
    case 4: return Builder_ActionMenuUpdate(b, w, c) != 0;
    case 5: return Builder_ItemPage(b, w, c) != 0;
    case 6: Builder_CharacterPage(b, w, c); return false;
    case 7: Builder_OptionsWheelPage(b, w, c); return false;
    case 8: Builder_LandscapeWheelPage(b, w, c); return false;
    case 9: Builder_LayerPage(b, w, c); return false;
    case 10: Builder_KeyboardPage(b, w, c); return false;
    case 11: Builder_CameraPage(b, w, c); return false;
    case 12: Builder_AIPage(b, w, c); return false;
    case 13: Builder_PaletteWheelPage(b, w, c); return false;
    case 14: Builder_BasePlateWheelPage(b, w, c); return false;
    case 15: Builder_CategoryWheelPage(b, w, c); return false;
    case 16: Builder_PlayMenuUpdate(b, w, c); return false;
    case 17: return Builder_CarryPage(b, w, c) != 0;
    // The pointing page runs only while the character is still in the target action; otherwise the
    // frame counts as not handled.
    case 18: {
        const int32_t target = Builder_ActionTarget();
        return target != -1 && c->typeBlock.action.id == target && Builder_PointPage(b, w, c) != 0;
    }
    case 19:
    // Six adjust states share one handler, which is also given the frame time.
    case 20:
    case 21:
    case 22:
    case 23:
    case 24: return Builder_UpdateAdjust(b, w, c, dt) != 0;
    default: return false;
    }
}

// Two fades run in sequence, each taking a third of a second. With dt 0.1 a newly hovered piece
// starts at 0, then the first fade goes 0.3, 0.6, 0.9, 1.0, and the second can begin in the frame
// the first one fills.
void UpdateHover(BuilderEditor* b, CharacterInstance* c, int32_t p, GizmoBase* previous, const float previousFade[2],
                 bool handled, float dt)
{
    GizmoBase* hover = b->hoverGizmo[p];
    float* fade = b->hoverFade[p];
    if (hover && hover == previous) {
        fade[0] = std::min(fade[0] + 3.0f * dt, 1.0f);
        const float stick = Builder_StickMagnitude(c);
        // While roaming, the second fade starts only with the stick at rest; once above 0 it goes
        // on even if the character moves.
        if (fade[0] >= 1.0f && (fade[1] > 0.0f || b->playerState[p] != kBuilderStateRoaming || stick <= 0.0f))
            fade[1] = std::min(fade[1] + 3.0f * dt, 1.0f);
    } else {
        fade[0] = fade[1] = 0.0f;
    }
    if (hover)
        Builder_ShowPieceMarker(c, hover, 0, fade[0], fade[1]);
    // Uses the fades saved before this frame, because those in the editor now belong to the new
    // piece or are reset.
    if (previous && previous != hover && !handled)
        Builder_ShowPieceMarker(c, previous, 1, previousFade[0], previousFade[1]);
}

} // namespace

// A later call in the same frame replaces an earlier one for the same button, and Roam relies on
// this.
void Builder_SetPrompt(BuilderEditor* builder, int32_t p, int32_t button, const char* key, uint8_t grey)
{
    builder->promptText[p][button] = Builder_Text(key, key);
    builder->promptFlag[p][button] = grey;
}

// Fades between texts by holding on to the old one. With dt 0.1 a full box whose text changes goes
// 0.7, 0.4, 0.1, 0, and the new text starts to rise in the next frame.
void Builder_FadeHint(BuilderEditor* b, int32_t p, const char* previous, float dt)
{
    float& F = b->hintFade[p];
    if (F > 0.0f) {
        const char* now = b->hintText[p];
        if (!now || !*now || !previous || std::strcmp(now, previous) != 0) {
            // Putting the old text back makes it next frame's previous text, so the change is
            // noticed again until the fade reaches 0.
            b->hintText[p] = previous;
            F -= 3.0f * dt;
        } else {
            F += 3.0f * dt;
        }
    } else {
        const uint8_t old = b->hintVariant[p];
        uint8_t variant = old;
        // Draws until the variant differs from the last; a draw of 30000 gives 2. The limit of 64
        // tries ends the loop even if the same value keeps coming, and the old variant then stays.
        for (int32_t tries = 0; variant == old && tries < 64; ++tries)
            variant = static_cast<uint8_t>(static_cast<int32_t>(Game_Random()) / 13108);
        b->hintVariant[p] = variant;
        if (b->hintText[p] && *b->hintText[p])
            F += 3.0f * dt;
    }
    // The fade must land on exactly 0, since the branch that lets a new text in depends on it.
    F = std::clamp(F, 0.0f, 1.0f);
}

void Builder_UpdatePlayer(BuilderEditor* b, CharacterInstance* c, float dt)
{
    // Null arguments and characters that are not live players are dropped before the editor is
    // touched.
    if (!b || !c || (c->stateFlags & kLivePlayerMask) != kLivePlayer)
        return;
    const int32_t p = Builder_PlayerSlot(c);
    if (p < 0)
        return;
    WorldInfo* w = gCurrentWorld;
    Builder_ClampToWalls(b, w, c);
    GizmoBase* previousHover = b->hoverGizmo[p];
    const float previousFade[2] = {b->hoverFade[p][0], b->hoverFade[p][1]};
    // Cleared so that a handler must name the piece again each frame; one that is not named counts
    // as left.
    b->hoverGizmo[p] = nullptr;
    Builder_TutorialPlayerChecks(b, c);
    const char* previousText = b->hintText[p];
    b->hintText[p] = nullptr;
    Builder_TutorialHint(b, c);
    // Checked outside build mode too, and ahead of Roam, so these warnings win over its hints in
    // the same frame.
    if (!b->hintMessage) {
        if (!Milestone(b, 5) && b->tooManyCharacters) {
            SetMilestone(b, 5);
            ShowHint(b, "BUILDER_HINT_AIWARNING");
        } else if (!Milestone(b, 8) && b->ageLineFull) {
            SetMilestone(b, 8);
            ShowHint(b, "BUILDER_HINT_AGELINEWARNING");
        }
    }
    // Clears this player's row alone; a prompt not asked for again disappears.
    std::memset(b->promptText[p], 0, sizeof b->promptText[p]);
    std::memset(b->promptFlag[p], 0, sizeof b->promptFlag[p]);
    // In a tutorial the fade runs here, ahead of the early returns below. Otherwise it runs at the
    // end, after the handlers had their chance to raise a message, so it never steps twice in one
    // frame.
    if (b->tutorialActive)
        Builder_FadeHint(b, p, previousText, dt);

    if (gBuilderMode == 1) {
        // No definition keyword sets the builder-tool flag: a character without a builder class does not build.
        if (ClassOf(c) == 0)
            return;
        if (b->editRamp[p] < 1.0f)
            b->editRamp[p] = std::min(b->editRamp[p] + 3.0f * dt, 1.0f);
        Builder_UpdatePlayerAnim(b, c);
        const int32_t autoState = b->GetAutoState();
        // Auto states 2 to 4 suspend the player's input, except for a player in the commit-wait
        // state.
        if (autoState >= 2 && autoState <= 4 && b->playerState[p] != kBuilderStateCommitWait)
            return;
        if (w && w->builderTerrain)
            BuilderTerrain_UpdatePlayerTool(w->builderTerrain, c);
        bool handled;
        const int32_t place = Builder_ActionPlace();
        // While the placing action plays it takes the frame in place of the state's handler.
        if (place != -1 && c->typeBlock.action.id == place)
            handled = Builder_UpdateBuildAction(b, w, c, dt) != 0;
        else
            handled = Dispatch(b, w, c, p, previousHover, dt);
        // Reads the state after the handler ran, so a menu opened this frame already drops its
        // hover.
        if (b->playerState[p] >= 2 && b->playerState[p] <= 16)
            b->hoverGizmo[p] = nullptr;
        UpdateHover(b, c, p, previousHover, previousFade, handled, dt);
    }
    if (!b->tutorialActive) {
        // Outside a tutorial a pending message takes the place of the text set earlier in the
        // frame.
        if (b->hintMessage)
            b->hintText[p] = b->hintMessage;
        Builder_FadeHint(b, p, previousText, dt);
    }
}
