#include "gameapi/lights/MaterialBuild.h"

#include "gameapi/charsys/CharMaterials.h"
#include "ry2api/ry3d/rymaterial.h"

RYMTL* MaterialBuild(uint32_t first, uint32_t second)
{
    // The first word names the source record of the material pool (its
    // index + 1, 0 for none), the second the texture id (-1 keeps the source's).
    const RYMTL* source = nullptr;
    if (first != 0) {
        if (!ryMtlPool.records || first > uint32_t(ryMtlPool.count))
            return nullptr;
        source = &ryMtlPool.records[first - 1];
    }
    return CharSys_MaterialCopy(source, int32_t(second));
}
