#include "gameapi/effects/objects/EffectHolders.h"

#include "platform/foundation/system/Pending.h"

int32_t EffectHolder_GetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, void* out,
                            int32_t limit)
{
    (void)holder, (void)kind, (void)key, (void)typeId, (void)out, (void)limit;
    PENDING("EffectHolder_GetKey");
    return 0;
}

int32_t EffectHolder_SetKey(void* holder, EffectHolderKind kind, uint32_t key, int32_t typeId, const void* in,
                            int32_t limit)
{
    (void)holder, (void)kind, (void)key, (void)typeId, (void)in, (void)limit;
    PENDING("EffectHolder_SetKey");
    return 0;
}
