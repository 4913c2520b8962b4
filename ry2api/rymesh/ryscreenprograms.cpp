// Owner: V2
#include "ry2api/rymesh/ryscreenprograms.h"

#include "platform/foundation/system/Pending.h"

RyScreenPrograms ryScreenPrograms = {};

void RyPostFilterGeometryCreate()
{
    PENDING("RyPostFilterGeometryCreate");
}
