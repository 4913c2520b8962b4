/*
 * Refreshes the modifier's ambient and tint values from the current level, leaving a null or
 * disabled modifier untouched.
 */
#include "game/support/KuboIrradianceModifier.h"

#include "game/levels/GameWorld.h"

void KuboIrradianceModifier_Update(KuboIrradianceModifier* modifier)
{
    if (!modifier || !modifier->enabled)
        return;
    float a = 1.0f;
    float b = 0.65f;
    if (gCurrentWorld && gCurrentWorld->level) {
        a = gCurrentWorld->level->lighting[0];
        b = gCurrentWorld->level->lighting[1];
        // A cutscene replaces only the ambient value, and only with a positive one.
        if (gCutscenePlaying && gCutsceneLighting > 0.0f)
            a = gCutsceneLighting;
    }
    for (float& f : modifier->ambient)
        f = a;
    for (int i = 0; i < 3; ++i)
        modifier->tint[i] = b;
    modifier->tint[3] = 0.0f;
    // Kind 2, the only kind this game creates, takes nothing further.
}
