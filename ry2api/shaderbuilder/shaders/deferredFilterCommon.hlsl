// Functions shared by the deferred shadow and light programs.
#include "VertexShaderSemantics.fx"
#if defined(DEFERRED_FILTER_PROGRAM)
// A view-space depth from a depth texel: the scene depth kinds store it as
// the red channel (from colour), packed into ARGB, or as a float.
float decodeDepth(float4 texel)
{
#if defined(_SCENEZ_ARG)
    return dot(texel, float4(1.0, 1.0 / 255.0, 1.0 / 65025.0, 1.0 / 16581375.0));
#else
    return texel.r;
#endif
}
#endif
