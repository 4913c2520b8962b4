// Fog shared by the material shaders.
//
// fog_params: x density per unit of distance, y distance where fog starts,
// z unused, w the largest fog amount (0-1).
// fog_color: rgb the fog colour.
#if FOG_STAGE == FOG_VERTEX_PLANAR_EXPONENTIAL2
#pragma ry2_use(uniform, fog_params)
// Share of the surface colour left at a view distance:
// 2^-((distance - start) * density)^2, never below 1 - the largest amount.
float fogFactor(float distance)
{
    float d = max(distance - fog_params.y, 0) * fog_params.x;
    return max(exp2(-d * d), 1 - fog_params.w);
}

#pragma ry2_use(uniform, fog_color)
float4 applyFog(float4 c, float factor)
{
    return float4(lerp(fog_color.rgb, c.rgb, factor), c.a);
}
#endif
