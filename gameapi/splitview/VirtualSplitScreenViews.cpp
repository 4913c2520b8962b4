/*
 * Eases two view matrices toward their targets, then points the engine's four viewer slots at
 * matrices chosen for the current layout. The easing runs first, and the layout is then picked
 * from which targets were given and whether the screen is split. Slots keep pointers to the
 * matrices, so those must stay alive while the engine reads them.
 */
#include "gameapi/splitview/VirtualSplitScreen.h"

#include "gameapi/gui/GUIMatrix.h"
#include "ry2api/ry3d/ryviewslots.h"

#include <cstring>

void VirtualSplitScreen_BlendViewMatrices(VirtualSplitScreen* s, const float* first, const float* second)
{
    if (!first && !second)
        return;
    // One missing target is replaced by the other, so both matrices still move.
    const float* targetA = first ? first : second;
    const float* targetB = second ? second : first;
    // Both from the values before the call.
    float a[16], b[16];
    GUIMatrix_Blend(a, s->viewMatrices[0], targetA, s->viewBlend);
    GUIMatrix_Blend(b, s->viewMatrices[1], targetB, s->viewBlend);
    std::memcpy(s->viewMatrices[0], a, sizeof a);
    std::memcpy(s->viewMatrices[1], b, sizeof b);
}

namespace {

void Fill(int32_t slot, const float* matrix, int32_t linked, bool enabled)
{
    RyViewSlot* v = RyViewRecord(slot);
    v->matrix = matrix;
    v->linked = linked >= 0 ? RyViewRecord(linked) : nullptr;
    v->enabled = enabled ? 1 : 0;
}

} // namespace

void VirtualSplitScreen_SetEngineViews(VirtualSplitScreen* s, const float* first, const float* second,
                                       const float* mainMatrix, const float* split1, const float* split2)
{
    VirtualSplitScreen_BlendViewMatrices(s, first, second);
    // A missing first target selects the main matrix, even though the call above has already eased
    // both matrices toward second.
    if (!first) {
        Fill(0, mainMatrix, -1, RyViewRecord(0)->enabled != 0);
        Fill(1, nullptr, -1, RyViewRecord(1)->enabled != 0);
        Fill(2, nullptr, -1, false);
        Fill(3, nullptr, -1, false);
    } else if (second && VirtualSplitScreen_IsSplit(s)) {
        Fill(0, s->viewMatrices[0], 2, RyViewRecord(0)->enabled != 0);
        Fill(1, s->viewMatrices[1], 3, RyViewRecord(1)->enabled != 0);
        Fill(2, split1, -1, true);
        Fill(3, split2, -1, true);
    } else {
        Fill(0, s->viewMatrices[0], 2, RyViewRecord(0)->enabled != 0);
        Fill(1, s->viewMatrices[0], 2, RyViewRecord(1)->enabled != 0);
        Fill(2, mainMatrix, -1, true);
        Fill(3, nullptr, -1, false);
    }
}
