/*
 * Turns the scene visibility bit of each listed special off while its animation runs and on once
 * it has finished. Two flag bits in each entry remember which state was last sent, so the setter
 * hears only of changes. A reset clears both bits, which makes the next update send the current
 * state again.
 */
#include "game/levels/AnimVisibility.h"

#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/app/NeighbourSteps.h"

AnimVisibilityEntry* gAnimVisibility = nullptr;
int32_t gAnimVisibilityCount = 0;
void (*gAnimVisibilitySetBit)(WorldInfo* world, int32_t index, int32_t visible) = nullptr;

namespace {

bool Finished(KuboSpecial* special, uint32_t flags)
{
    const float frame = special->GetAnimTime();
    // A looping animation of 30 frames counts as finished at time 30.0; any other must be past
    // 1.0, so exactly 1.0 is still running.
    if (flags & kAnimVisibilityLooping)
        return !(frame < special->GetAnimFrameCount());
    return frame > 1.0f;
}

void SetBit(WorldInfo* world, int32_t index, int32_t visible)
{
    // With no setter the change is dropped, yet the caller still records it in the entry's flags.
    if (gAnimVisibilitySetBit)
        gAnimVisibilitySetBit(world, index, visible);
}

} // namespace

void WorldInfo_UpdateAnimVisibility(WorldInfo* world)
{
    if (!world || !gAnimVisibility)
        return;
    for (int32_t i = 0; i < gAnimVisibilityCount; ++i) {
        AnimVisibilityEntry& e = gAnimVisibility[i];
        if (!e.special)
            continue;
        if (!Finished(e.special, e.flags)) {
            if (!(e.flags & kAnimVisibilityHidden)) {
                SetBit(world, e.visibilityIndex, 0);
                e.flags = (e.flags | kAnimVisibilityHidden) & ~kAnimVisibilityShown;
            }
        } else if (!(e.flags & kAnimVisibilityShown)) {
            SetBit(world, e.visibilityIndex, 1);
            e.flags = (e.flags | kAnimVisibilityShown) & ~kAnimVisibilityHidden;
        }
    }
}

void WorldInfo_ResetAnimVisibility(WorldInfo* world)
{
    for (int32_t i = 0; world && gAnimVisibility && i < gAnimVisibilityCount; ++i)
        gAnimVisibility[i].flags &= ~(kAnimVisibilityShown | kAnimVisibilityHidden);
}

void WorldInfo_UpdateAnimVisibility() { WorldInfo_UpdateAnimVisibility(gCurrentWorld); }
