/*
 * Decides from its remaining life, its owner flags and the engine frame counter whether a part is
 * drawn this frame. The result holds for one frame only, so a caller has to ask again each frame
 * for the blinking to show.
 */
#include "game/support/GamePart.h"

#include "platform/foundation/system/Pending.h"

#include "game/support/GameModes.h"
#include "gameapi/effects/objects/part/Parts.h"

// Returns 1 to draw the part and 0 to leave it out. It keeps no state: the blink phase comes from
// the engine frame, so parts that are blinking at the same time go on and off together. For
// example, with lifeLeft 1.5 and no blink flags, frame 12 gives 12 % 6 = 0 and draws, while frame
// 10 gives 4, reaches the limit of 2.0 and hides.
int32_t Part_IsShown(const EffectPart* part)
{
    // A null part counts as not shown, and the test must come before the reads below.
    if (!part)
        return 0;
    // The first three frames of each six always draw, so everything below decides frames 3, 4 and
    // 5 only. A part whose lifeLeft is zero or less never blinks.
    if (part->lifeLeft <= 0.0f || Game_EngineFrame() % 6u < 3u)
        return 1;
    // kPartNoBlink keeps a part steady only while PART_KEEP is clear in its collision mask; with
    // both set the part blinks like the others.
    if ((part->ownerFlags & kPartNoBlink) && !(part->collisionMask & PART_KEEP))
        return 1;
    // The life below which blinking starts: 1.0 with the late flag, 4.0 with the early flag,
    // otherwise 2.0. The late flag is tested first and wins if both are set.
    const float shown = (part->ownerFlags & kPartBlinkLate) ? 1.0f : (part->ownerFlags & kPartBlinkEarly) ? 4.0f : 2.0f;
    // A part exactly at the limit still draws. Above it the off phase is never seen, so the part
    // looks steady until its life drops below the limit.
    return part->lifeLeft >= shown ? 1 : 0;
}

void Parts_GameHitCallback(EffectPart* part)
{
    (void)part;
    PENDING("Parts_GameHitCallback");
}
