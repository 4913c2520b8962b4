#include "game/items/ItemEffects.h"

#include "game/gizmos/GizmoBlowUp.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/TimedFx.h"

void GizItem_PlayTypeEffects(GizItem* item, const ItemType* type, const float* matrix)
{
    if (item)
        type = item->type;
    if (!type || !matrix)
        return;
    const float* at = matrix + 12;
    if (item && item->breakable) {
        BlowUp_PlayEffectsAt(item->breakable->data, at, false);
        return;
    }
    if (type->groundDebris[0] == kItemNone && type->timedDebris[0] == kItemNone) {
        BlowUp_PlayDefaultEffectAt(at);
        return;
    }
    for (int k = 0; k < 3; ++k) {
        if (type->groundDebris[k] != kItemNone) {
            int16_t handle = -1;
            Particles_StartEmitterAt(&handle, type->groundDebris[k], at, 1);
        }
        if (type->timedDebris[k] != kItemNone)
            TimedFx_Start(type->timedDebris[k], at, 0);
    }
}
