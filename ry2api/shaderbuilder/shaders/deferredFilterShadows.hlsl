// Shadow-map comparisons of the deferred shadow programs.
#include "DeferredFilterCommon.hlsl"
#if defined(DEFERRED_FILTER_PROGRAM)
// 1 where the receiver at depth z is lit by a shadow-map texel.
float shadowCompare(float4 texel, float z)
{
    return step(z, decodeDepth(texel));
}
#endif
