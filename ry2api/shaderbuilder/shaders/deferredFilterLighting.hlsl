// Light terms of the deferred light programs.
#include "DeferredFilterShadows.hlsl"
#if defined(DEFERRED_FILTER_PROGRAM)
// Lambert term of a unit normal and a unit direction towards the light.
float lambert(float3 n, float3 l)
{
    return saturate(dot(n, l));
}
#endif
