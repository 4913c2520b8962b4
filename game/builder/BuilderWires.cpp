/*
 * Finds the player whose hand a loose wire end should follow. Player slots are searched in order
 * and the first match wins; out points change only on a match.
 */
#include "game/builder/BuilderWires.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/CharacterHands.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"

#include <cstring>

namespace {
constexpr float kNoHand = 2000000.0f; // a hand height not yet known
}

CharacterInstance* Builder_WireHolder(BuilderEditor* builder, GizmoBase* a, float* outA, GizmoBase* b, float* outB)
{
    if (!builder)
        return nullptr;
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        CharacterInstance* c = PlayerSlots[p];
        // Only an active character in the carrying state can hold an end.
        if (builder->playerState[p] != kBuilderStateCarrying || !c || !(c->stateFlags & kCharActive))
            continue;
        GizmoBase* carried = builder->lastPiece[p];
        // An empty hand matches nothing, even when a or b is null. If both are the carried piece,
        // outA is used.
        float* out = carried && carried == a ? outA : carried && carried == b ? outB : nullptr;
        float hand[3];
        if (!out || !Character_GetHandPoint(c, hand) || hand[1] == kNoHand)
            continue;
        std::memcpy(out, hand, sizeof hand);
        return c;
    }
    return nullptr;
}

void Builder_AdjustWireEnds(BuilderEditor* builder, GizmoBase* socket, float* socketEnd, GizmoBase* linked,
                            float* objectEnd)
{
    Builder_WireHolder(builder, socket, socketEnd, linked, objectEnd);
}
