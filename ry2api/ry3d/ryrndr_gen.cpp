// Owner: E5B
#include "ry2api/ry3d/ryrndr_gen.h"

#include "platform/foundation/system/Pending.h"

void RyRenderViews()
{
    PENDING("RyRenderViews");
}
