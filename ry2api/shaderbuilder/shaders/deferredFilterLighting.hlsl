// Light terms of the deferred light programs.
#include "DeferredFilterShadows.hlsl"
#if defined(DEFERRED_FILTER_PROGRAM)
// A light's contribution: diffuse and specular over the albedo, alpha the
// light's attenuation (the blend weighs the pass by it).
float4 DeferredLightPS(DeferredPixelIn i) : COLOR
{
    const DeferredPixel px = deferredPixel(i);
    const float3 P = px.P;

    float s = 0;
#if defined(LUMINANCE_MAP_SHADOW)
    s = tex2D(g_LuminanceTex, px.uv).r;
#elif defined(CALC_SHADOW)
    s = shadowLookup(shadowProject(P), P) * (1.0 - tex2D(g_StencilValuesTex, px.uv).r);
#endif

#if defined(DIR_LIGHT)
    const float3 L = -g_Light.posDirRadius.xyz;
    float a = 1;
#else
    const float3 toLight = g_Light.posDirRadius.xyz - P;
    const float r = length(toLight);
    const float3 L = toLight / max(r, 1e-6);
    float a = saturate(r * g_Light.posDirRadius.w + g_Light.color.a);
#endif

    float3 textureColour = float3(1, 1, 1);
#if defined(SPOT_LIGHT)
    float4 q = rowMajorTimes(float4(P, 1), g_SpotViewProj[0], g_SpotViewProj[1], g_SpotViewProj[2], g_SpotViewProj[3]);
    q /= q.w;
#if defined(SPOT_TID)
    const float4 spot = tex2D(g_SpotTex, float2(q.x * 0.5 + 0.5, q.y * -0.5 + 0.5));
    a *= spot.a;
    textureColour = spot.rgb;
#else
    a *= saturate(1.0 - q.x * q.x - q.y * q.y);
#endif
#endif

    const float3 albedo = tex2D(g_AlbedoTex, px.uv).rgb;
    float3 rgb;
    if (s < 0.99) {
        const float4 material = tex2D(g_StencilValuesTex, px.uv);
        const float4 normal = tex2D(g_NormalsTex, px.uv);
        const float power = material.a * 100.0 + 0.001;
        const float intensity = normal.b * g_LightCommon.x;
        const float2 nxy = normal.rg * 2.0 - 1.0;
        const float3 N = float3(nxy, -sqrt(saturate(1.0 - dot(nxy, nxy))));
        const float3 I = normalize(-P);
        const float3 R = -reflect(L, N);
#if defined(NO_DIFFUSE)
        float diffuse = g_Light.params1.y;
#else
        float diffuse = g_Light.params1.z * saturate(dot(N, L)) * (1.0 - s) + g_Light.params1.y;
#endif
#if defined(NO_SPECULAR)
        float specular = 0;
#else
        float specular = g_Light.params1.x * intensity * pow(saturate(dot(I, R)), power) * (1.0 - s);
#endif
        rgb = (diffuse * g_Light.color.rgb * albedo + specular * g_Light.color.rgb) * textureColour;
    } else {
        rgb = albedo * g_Light.color.rgb * textureColour * g_Light.params1.y;
    }
    return float4(rgb, a);
}
#endif
