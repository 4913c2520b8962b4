/*
 * Casts two rays along a walker's line, at half its height and at its full height, and reports it
 * blocked at the first hit.
 */
#include "gameapi/ai/AIClearPath.h"

#include "gameapi/kine/CollisionQueries.h"

#include <cmath>
#include <initializer_list>

int AI_IsPathClear(const float* from, const float* to, float forward, float height)
{
    if (!from || !to || !Collision_GetWorld())
        return 1;
    const float d[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // A length of 4 with a forward size of 1 gives 1.25; a negative size counts as 0.
    const float reach = length > 0.0f ? (length + (forward > 0.0f ? forward : 0.0f)) / length : 1.0f;
    for (const float rise : {height * 0.5f, height}) {
        const float start[3] = {from[0], from[1] + rise, from[2]};
        float along[3] = {d[0] * reach, d[1] * reach, d[2] * reach};
        if (length > 0.0f && Collision_CastRay(start, along, 0.0f, 1.0f, 0, 0, 0xFFFF))
            return 0;
    }
    return 1;
}
