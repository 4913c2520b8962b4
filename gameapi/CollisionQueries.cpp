// Owner: N3
#include "gameapi/CollisionQueries.h"

#include "platform/foundation/system/Pending.h"

int32_t Collision_CastSphere(const float*, float*, float, float, uint32_t)
{
    PENDING("Collision_CastSphere");
    return 0;
}

intptr_t Collision_GetLastHitObject()
{
    PENDING("Collision_GetLastHitObject");
    return -1;
}

int32_t Collision_GetLastHitSurface()
{
    PENDING("Collision_GetLastHitSurface");
    return -1;
}

// Writes three floats, so a non-null out needs room for that many; a null out is accepted and left
// alone.
void Collision_GetLastHitNormal(float* out)
{
    PENDING("Collision_GetLastHitNormal");
    if (out)
        out[0] = out[1] = out[2] = 0.0f;
}
