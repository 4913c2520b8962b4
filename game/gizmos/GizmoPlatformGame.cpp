#include "game/gizmos/GizmoPlatformGame.h"

#include "game/gizmos/GizmoPlatform.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "game/support/LevelSets.h"

void Platforms_InstallGameHooks()
{
    GizmoPlatformHooks& p = gGizmoPlatform;
    p.findPiece = [](WorldInfo* level, RyHSpecial* handle, const char* modelName) {
        return level && Level_FindNamedPosition(level->setList, level, handle, modelName, 1) != 0;
    };
    p.cloneTop = Specials_InstanceOfModel;
    p.releaseSpecial = [](KuboSpecial* s) {
        if (s)
            s->ReleaseInstance();
    };
    p.specialSetVisible = [](KuboSpecial* s, int32_t on) {
        if (s)
            s->SetVisible(on);
    };
    // The top carries what stands on it when the height changes.
    p.specialSetMatrix = [](KuboSpecial* s, const float* m, bool stored) {
        if (!s || !m)
            return;
        Specials_MoveCarrier(s, m);
        if (stored)
            for (int i = 0; i < 16; ++i)
                s->startMatrix[i] = m[i];
    };
    p.specialSetSaveMatrix = [](KuboSpecial* s) {
        if (s)
            s->flags |= kSpecialSaveMatrix;
    };
}
