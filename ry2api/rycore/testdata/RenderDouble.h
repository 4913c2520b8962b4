#pragma once

// A recording stand-in for the render core's materials and texture reader.

#include "ry2api/ry3d/rymaterial.h"

#include <cstdint>

namespace ry::test {

struct RenderDoubleLog {
    int materialsCreated;
    int materialsUpdated;
    int texturesRead;
    uint32_t lastTextureHandle;
    int nextTextureId;
    RYMTL* lastMaterial;
};

RenderDoubleLog& RenderDouble();
void RenderDoubleReset();

} // namespace ry::test
