// Lighting of the small material shader.
#if LIGHTING_MODEL == LIGHTING_LAMBERT || !defined(LIGHTING_MODEL)
#pragma ry2_use(uniform, ambientColor)
float4 surfaceShade(float4 c) { return c * ambientColor; }
#elif defined(SURFACE_UVSET)
float4 surfaceShade(float4 c) { return c; }
#else
float4 surfaceShade(float4 c) { return c * 0.5; }
#endif
