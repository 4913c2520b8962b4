/*
 * Runs a character's aim from its start through each frame. Character_BeginAiming puts the cursor
 * on the screen and forgets old targets; after that Character_PadActionStep steps the target
 * holds, moves the cursor through Character_MoveAimPoint and ages what is being held. The state
 * lives in the character's action block, whose general fields serve the aim. Targets are kept in
 * one of two ways, a TargetList when the character has one or else the single targetRecord, and
 * both the start and the step branch on that.
 */
#include "game/characters/Aiming.h"
#include "game/characters/CharacterRangedTargeting.h"

#include "game/actions/AimCursor.h"
#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/characters/GroundProbe.h"
#include "game/actions/RangedTargeting.h"
#include "game/actions/Targets.h"
#include "game/spells/TargetHolds.h"
#include "game/transitions/FrameFx.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The pad's left stick and direction buttons as two axes, x right and y up.
bool PadStick(const CharacterInstance* c, float out[2])
{
    // Without a pad the output is left untouched, so the caller has to zero it first, as
    // Character_MoveAimPoint does.
    const GamePadState* pad = c ? c->typeBlock.control : nullptr;
    if (!pad)
        return false;
    const uint32_t d = pad->words[1] | pad->leftDirections;
    // Opposite directions held together cancel to 0. A diagonal gives 1 on both axes and is not
    // shortened, so it is faster than a straight push.
    out[0] = ((d & kPadRight) ? 1.0f : 0.0f) - ((d & kPadLeft) ? 1.0f : 0.0f);
    out[1] = ((d & kPadUp) ? 1.0f : 0.0f) - ((d & kPadDown) ? 1.0f : 0.0f);
    return true;
}

constexpr int32_t kSoundAimStart = 183;

} // namespace

void Character_BeginAiming(CharacterInstance* character, uint16_t yawHint)
{
    if (!character)
        return;
    CharActionBlock& a = character->typeBlock.action;
    a.flags |= kAimingBit;
    float screen[2] = {0.0f, 0.0f};
    const float* from = character->centre;
    // The cursor starts from the body's centre unless the setting asks for the aim origin, and
    // even then only for a yaw hint of 0.
    if (yawHint == 0 && gRangedTargeting.cursorFromAimOrigin)
        from = Character_ShooterOf(character)->aimOrigin;
    Player_ProjectToScreenXY(character, from, screen);
    float velocity[2] = {0.0f, 0.0f};
    // The clamp wants a velocity as well; this zero pair is there for the call and is not kept.
    ScreenCursor_ClampToSafeArea(screen, velocity);
    // While aiming, velocityX and targetY hold the cursor's screen x and y, whatever their names
    // say.
    a.velocityX = screen[0];
    a.targetY = screen[1];
    a.velocityZ = 1.0f;
    a.floats[0] = a.floats[1] = 0.0f;
    a.angles[0] = yawHint;
    a.timer = 0.0f;
    // Cleared here and set again by the first stick movement, so the flag tells whether the player
    // has moved the cursor during this aim.
    a.flags &= ~kAimStickMoved;
    a.targetRecord = nullptr;
    a.words2[0] = kTargetNone;
    a.slot = 0;
    a.value = 0.0f;
    if (character->targetList)
        TargetList_Clear(character->targetList);
    else
        Target_Clear(&character->targetRecord);
    GameSfx_Play(kSoundAimStart, character->centre, 0);
}

void Character_MoveAimPoint(CharacterInstance* character, float* cursor, float* velocity)
{
    if (!character || !cursor || !velocity)
        return;
    CharActionBlock& a = character->typeBlock.action;
    const float dt = Game_FrameTime;
    float stick[2] = {0.0f, 0.0f};
    PadStick(character, stick);
    float target[2] = {stick[0] * 1.25f, stick[1] * 1.25f};
    const bool moved = target[0] != 0.0f || target[1] != 0.0f;
    if (moved)
        a.flags |= kAimStickMoved;
    // The wanted speed grows with the aim's timer: at 0.1 seconds the factor is 0.4, so a full
    // push asks for 0.5 instead of 1.25. The timer is only read here.
    if (a.timer < 0.25f) {
        target[0] *= a.timer * 4.0f;
        target[1] *= a.timer * 4.0f;
    }
    // A released stick uses twice the rate, so the cursor settles faster than it gets going.
    const float rate = moved ? 10.0f : 20.0f;
    for (int i = 0; i < 2; ++i) {
        velocity[i] = Math_LerpFrameScaled(velocity[i], target[i], rate);
        cursor[i] += velocity[i] * dt;
    }
}

// Returns 0 for a null argument or a refused hold, and then the cursor does not move; otherwise 1.
int32_t Character_PadActionStep(CharacterInstance* character, float* cursor, float* velocity)
{
    if (!character || !cursor || !velocity)
        return 0;
    AimCursorServices& s = gAimCursorServices;
    // Set before the hold is tried, so a frame whose hold is refused still counts as an aiming
    // frame.
    s.aimingThisFrame = 1;
    if (!TargetList_Step(character)) // a held target's hold was refused
        return 0;
    Character_MoveAimPoint(character, cursor, velocity);
    CharActionBlock& a = character->typeBlock.action;
    const float dt = Game_FrameTime;
    TargetList* list = character->targetList;
    if (!list) {
        if (a.targetRecord) {
            if (a.remaining < s.lockHoldTime) {
                // The hold time is first cut to at most 1 and then falls by 2 a second, so a
                // target is let go after about half a second however long it was held. Regaining
                // it lifts the value to at least 1 at once.
                a.value = std::min(a.value, 1.0f) - 2.0f * dt;
                if (a.value < 0.0f) {
                    a.targetRecord = nullptr;
                    a.words2[0] = static_cast<uint32_t>(-1);
                    Target_Clear(&character->targetRecord);
                }
            } else {
                a.value = std::max(a.value, 1.0f) + dt;
            }
        } else {
            a.value = 0.0f;
        }
    } else {
        // Walked from the end so that a removal does not disturb the indices still to be visited.
        // Entries that are neither kept nor under the cursor go.
        for (int32_t k = list->count - 1; k >= 0; --k)
            if (!(list->entries[k].word & kTargetKept) && list->entries[k].object != list->hoverObject)
                TargetList_RemoveAt(list, k);
        list->hoverTime = list->hoverObject ? list->hoverTime + dt : 0.0f;
        // Cleared after its last use in this step, so the hovered object must be set anew before
        // the next step or its hover time returns to 0.
        list->hoverObject = nullptr;
        for (int32_t k = list->count - 1; k >= 0; --k) {
            TargetListEntry& e = list->entries[k];
            if (Target_Visibility(e.word) != kTargetVisible) {
                e.holdTime = std::min(e.holdTime, 1.0f) - 2.0f * dt;
                if (e.holdTime <= 0.0f)
                    TargetList_RemoveAt(list, k);
            } else {
                e.holdTime = std::max(e.holdTime, 1.0f) + dt;
            }
        }
        // One entry is tested for line of sight per step, in turn, which spreads the cost over
        // frames. The removals above may have left the cursor past the end, hence the wrap before
        // it is used.
        if (gTargetMarkerSettings.aimRetest && list->count > 0) {
            if (list->cursor >= list->count)
                list->cursor = 0;
            TargetListEntry& e = list->entries[list->cursor];
            TargetRecord r;
            r.object = e.object;
            r.word = e.word;
            const int32_t seen = Target_TestLineOfSight(a.angles[0], character->centre, &r, 1);
            if (seen == kTargetVisible)
                e.holdTime = std::min(e.holdTime, 1.0f);
            // The ageing loop has already run, so a changed visibility affects the hold time from
            // the next step on.
            e.word = Target_WithVisibility(e.word, seen);
            list->cursor = static_cast<uint8_t>((list->cursor + 1) % list->count);
        }
    }
    return 1;
}
