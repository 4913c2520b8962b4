/*
 * Starts, runs and ends the Waiting action through the character's action block.
 * Character_StartWaiting wipes the block, then stores the animation, the point to face, the time
 * left and the option bits. Character_UpdateWaiting reads them back each frame, turns the
 * character and counts the time down, and wipes the block with id -1 once it has run out.
 */
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/Players.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"

#include <cstring>
#include <type_traits>


void Character_SetAction(CharActionBlock* block, int16_t actionId)
{
    if (!block)
        return;
    // Byte-wise so padding reads zero too: nothing of the old action survives.
    static_assert(std::is_trivially_copyable_v<CharActionBlock>, "the action block is plain data");
    std::memset(static_cast<void*>(block), 0, sizeof *block);
    block->id = actionId;
    // Zero is a valid player index, so the wipe alone would name player 0 as the partner.
    block->partner = -1;
}

namespace {

float AnimLength(CharacterInstance* c, int32_t animation, int32_t mode)
{
    return CharDef_GetAnimTime(c->typeId, animation, 0.0f, 0.0f, mode);
}

} // namespace

void Character_StartWaiting(CharacterInstance* c, int32_t animation, uint8_t options, const float* point, float time)
{
    if (!c || gFixedActions.waiting == -1)
        return;
    // Animation ids outside the 16-bit field count as none.
    if (animation < 0 || animation > INT16_MAX || !CharDef_HasAnim(c->record, animation))
        animation = kAnimIdle;
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, gFixedActions.waiting);
    a.animation = static_cast<int16_t>(animation);
    if (options & kWaitStartNow) {
        // Mode 0 gives the whole length and mode 1 leaves off the blend-out: 0.5 s with a 0.1 s
        // blend-out gives 0.5 or 0.4.
        a.remaining = AnimLength(c, animation, 0);
        CharAnim_SetNow(&c->animation, animation);
    } else {
        a.remaining = AnimLength(c, animation, 1);
    }
    float target[3];
    if (options & kWaitFaceCamera) {
        options |= kWaitFacePoint;
        if (point) {
            // The velocity fields hold the point's x and z here, not a speed; the update subtracts
            // the position from them.
            a.velocityX = point[0], a.targetY = point[1], a.velocityZ = point[2];
        } else if (Character_CameraEye(c, target)) {
            a.velocityX = target[0], a.targetY = target[1], a.velocityZ = target[2];
        }
    } else if (point) {
        options |= kWaitFacePoint;
        a.velocityX = point[0], a.targetY = point[1], a.velocityZ = point[2];
    }
    // A given time wins over the animation's length. Ending with the animation keeps the length
    // stored above and adds the time bit, the only end bit the update tests.
    if (options & kWaitEndWithTime)
        a.remaining = time;
    else if (options & kWaitEndWithAnim)
        options |= kWaitEndWithTime;
    a.byte1486 = options;
}

void Character_UpdateWaiting(CharacterInstance* c, void*, void*, void*, void*)
{
    if (!c || !FixedAction_Is(c->typeBlock.action.id, gFixedActions.waiting))
        return;
    // The four arguments are for the optional game-layer Waiting hook, which nothing installs.
    CharActionBlock& a = c->typeBlock.action;
    a.timer += Game_FrameTime;
    if ((a.byte1486 & kWaitFacePoint) && !c->facingLock)
        c->yaw = Action_YawTowards(a.velocityX - c->position[0], a.velocityZ - c->position[2]);
    if (a.byte1486 & kWaitEndWithTime) {
        a.remaining -= Game_FrameTime;
        if (!(a.remaining > 0.0f))
            Character_SetAction(&a, -1);
    }
}
