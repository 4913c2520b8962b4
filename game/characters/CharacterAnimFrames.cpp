/*
 * Compares the current action animation's frame with marks from the character's record, where a
 * mark of 0 means there is none.
 */
#include "game/characters/CharacterAnimFrames.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"

namespace {

// The frame of the character's current action animation reached the given one.
bool ReachedFrame(CharacterInstance* c, float frame)
{
    const float* f = CharAnim_GetFramePtr(&c->animation, c->typeBlock.action.animation, 1, 0);
    // No frame pointer counts as not reached.
    return f && *f >= frame;
}

} // namespace

int32_t Character_GetStopState(CharacterInstance* character, float* outFrame)
{
    // A null character gives frame 0, so the test below ends before it touches the character.
    const float s = character ? CharDef_GetAnimStopFrame(character->record, character->typeBlock.action.animation) : 0.0f;
    if (outFrame)
        *outFrame = s;
    return s != 0.0f && ReachedFrame(character, s) ? 1 : 0;
}

int32_t Character_GetBreakoutState(CharacterInstance* character, float* outFrame)
{
    // Here outFrame is left unwritten for a null character.
    if (!character)
        return 0;
    const float b = CharDef_GetAnimKeyFrame(character->record, character->typeBlock.action.animation, 2);
    if (outFrame)
        *outFrame = b;
    if (b == 0.0f)
        return 1;
    return ReachedFrame(character, b) ? 2 : 0;
}
