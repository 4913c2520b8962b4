/*
 * Gives a special's bounding sphere in its object's own frame, or with the centre carried to world
 * space by the object's matrix. The radius is passed on unscaled in both cases.
 */
#include "game/specials/SpecialSpheres.h"

#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"

bool KuboSpecial_LocalSphere(KuboSpecial* special, float* centre, float* radius)
{
    if (!special || !special->object)
        return false;
    centre[0] = centre[1] = centre[2] = 0.0f;
    *radius = special->object->GetRadius();
    if (special->object->HasValidSpecial())
        PlaceableInstance_GetBoundingSphere(special->object, centre, radius);
    return true;
}

bool KuboSpecial_WorldSphere(KuboSpecial* special, float* centre, float* radius)
{
    float local[3];
    if (!KuboSpecial_LocalSphere(special, local, radius))
        return false;
    float m[16];
    special->object->GetMatrix(m);
    // Translation sits in m[12] to m[14], so a zero local centre lands at the object's position.
    for (int k = 0; k < 3; ++k)
        centre[k] = local[0] * m[k] + local[1] * m[4 + k] + local[2] * m[8 + k] + m[12 + k];
    return true;
}
