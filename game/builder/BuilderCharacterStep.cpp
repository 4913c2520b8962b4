#include "game/builder/BuilderCharacterStep.h"

#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Tagging.h"
#include "game/controls/GamePads.h"

namespace {

// A hold time grows while its button is held and starts again from 0.
void Hold(float* time, bool held, float dt) { *time = held ? *time + dt : 0.0f; }

} // namespace

void Builder_CharacterStep(BuilderEditor* builder, CharacterInstance* c, float dt)
{
    if (!c)
        return;
    const GamePadState* pad = builder ? c->typeBlock.control : nullptr;
    const uint32_t pressed = pad ? Builder_PadPressed(c) : 0u, held = pad ? pad->words[1] : 0u;
    uint8_t presses = 0;
    if (pressed & gBuilderButtonMasks[0])
        presses |= kBuilderPressTriangle;
    if (pressed & gBuilderButtonMasks[1])
        presses |= kBuilderPressCircle;
    if (pressed & gBuilderButtonMasks[2])
        presses |= kBuilderPressSquare;
    c->builderPresses = presses;
    Hold(&c->builderHold[kBuilderHoldSquare], (held & gBuilderButtonMasks[2]) != 0, dt);
    Hold(&c->builderHold[kBuilderHoldCircle], (held & gBuilderButtonMasks[1]) != 0, dt);
    // The test-play switch is the tag button, as in a test play.
    Hold(&c->builderHold[kBuilderHoldSwitch], (held & kTagButton) != 0, dt);
}
