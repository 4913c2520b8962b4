#pragma ry2_declare(uniform vreg3 freg4, float4x4[], m, SEMANTIC_M)
#pragma ry2_use(uniform, m)
#pragma ry2_declare(varying, float3, v, semantic_colorx)
#pragma ry2_use(varying, *LAYER0_UVSET)
#pragma ry2_anchorPoint(uniform)
#pragma ry2_anchorPoint(varying)
#include "fog.hlsl"
