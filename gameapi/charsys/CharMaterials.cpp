#include "gameapi/charsys/CharMaterials.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rymtlregister.h"

#include <cstring>

RYMTL* CharSys_MaterialCopy(const RYMTL* source, int32_t textureId)
{
    RyMtlLockEnter();
    RYMTL* m = RyMtlCreateDefault(1);
    RyMtlLockLeave();
    if (!m)
        return nullptr;
    if (source) {
        // The description and render state come from the source; what ties a
        // record to the pool, the display list and its shader references
        // stays the new record's own.
        m->desc = source->desc;
        m->layer = source->layer;
        m->stateA = source->stateA;
        m->stateB = source->stateB;
        m->stateC = source->stateC;
        std::memcpy(m->colour, source->colour, sizeof m->colour);
        m->colourScale = source->colourScale;
        m->colourMask = source->colourMask;
        m->textureId = source->textureId;
        m->kind = source->kind;
        m->kindSecond = source->kindSecond;
        m->passFlags = source->passFlags;
        m->drawFlags = source->drawFlags;
    }
    if (textureId != -1) {
        m->desc.diffuseMapTID[0] = textureId;
        m->textureId = 0;
    }
    RyMtlUpdate(m);
    return m;
}
