// Owner: CV
#include "ry2api/rymesh/rymeshitems.h"

#include "platform/foundation/system/Pending.h"

void RyDListAddFaceOnItem(const RyDListCmd*, RYDLIST*, const float*, const float*, float)
{
    PENDING("RyDListAddFaceOnItem");
}

void RyDListAddSkinnedMesh(const RyDListCmd*, RYDLIST*, const float*, const float*, const float*, const float*,
                           const float*)
{
    PENDING("RyDListAddSkinnedMesh");
}
