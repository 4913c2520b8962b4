// Shadow-map projection, comparison and attenuation of the deferred shadow
// programs, and the shadow term program.
#include "DeferredFilterCommon.hlsl"
#if defined(DEFERRED_FILTER_PROGRAM)
#if defined(CUBE)
samplerCUBE g_ShadowMapCubeTex : TEXUNIT4;
#else
sampler2D g_ShadowMapTex : TEXUNIT4;
#endif
sampler2D g_NoiseTex : TEXUNIT8;

// The shadow kind's block.
#if defined(PARALLEL) && defined(LISPSM)
uniform float4 ZRangeMin : c153;
uniform float4 ZRangeMax : c154;
uniform float4 lispsmMtx0[4] : c155;
uniform float4 lispsmMtx1[4] : c159;
uniform float4 lispsmMtx2[4] : c163;
uniform float4 lispsmMtx3[4] : c167;
#elif defined(PARALLEL)
uniform float4 ZRangeMin : c153;
uniform float4 ZRangeMax : c154;
uniform float4 eye2shadowMapUVMtx[4] : c155;
uniform float4 OrthoShiftU : c159;
uniform float4 OrthoShiftV : c160;
uniform float4 OrthoShiftZ : c161;
uniform float4 OrthoScaleU : c162;
uniform float4 OrthoScaleV : c163;
uniform float4 OrthoScaleZ : c164;
uniform float4 softShadowBlockerRadius : c165;
uniform float4 softShadowSpreadRatio : c166;
uniform float4 noiseScale : c167;
#elif defined(CASCADE)
uniform float4 eye2lightProjMtx[4] : c153;
uniform float4 MinRadiusSq : c157;
uniform float4 MaxRadiusSq : c158;
uniform float4 CascadeUVScale : c159;
uniform float4 CascadeZScale : c160;
uniform float4 CascadeZShift : c161;
uniform float4 softShadowBlockerRadius : c162;
uniform float4 softShadowSpreadRatio : c163;
uniform float4 noiseScale : c164;
#elif defined(GRID)
uniform float4 eye2lightProjMtx[4] : c153;
uniform float4 softShadowParams : c157;      // x blocker radius, y spread ratio, z noise scale
#elif defined(DUAL_PARABOLOID)
uniform float4 viewMtx[4] : c153;
uniform float4 shadowParams : c157;          // x inner radius, y 1 / (outer - inner), z near, w 1 / (far - near)
#elif defined(CUBE)
uniform float4 viewMtx[4] : c153;
uniform float4 projParams : c157;            // x zNear, y (zFar - zNear) / zFar
#else
uniform float4 eye2shadowMapUVMtx[4] : c153;
uniform float4 shadowParams : c157;          // x inner radius, y 1 / (outer - inner radius), z spot near plane
#endif

// A shadow-map position and what the comparison needs besides.
struct ShadowCoord {
    float3 uvz;
    float valid;        // 0: the pixel stays unshadowed
    float lightW;       // light-space w of the frustum kinds
    float spread;       // soft shadows: spread ratio, half count, noise scale and intensity
    float halfCount;
    float noiseScale;
    float noiseIntensity;
};

ShadowCoord shadowProject(float3 P)
{
    ShadowCoord c;
    const float4 p = float4(P, 1);
    c.valid = 1;
    c.lightW = 1;
    c.spread = 1;
    c.halfCount = g_ShadowCommon.params.y;
    c.noiseScale = 1;
    c.noiseIntensity = g_ShadowCommon.params.z;
#if defined(PARALLEL) && defined(LISPSM)
    const float4 m = (P.z > ZRangeMin) * (P.z < ZRangeMax);
    const float4 q = m.x * rowMajorTimes(p, lispsmMtx0[0], lispsmMtx0[1], lispsmMtx0[2], lispsmMtx0[3]) +
                     m.y * rowMajorTimes(p, lispsmMtx1[0], lispsmMtx1[1], lispsmMtx1[2], lispsmMtx1[3]) +
                     m.z * rowMajorTimes(p, lispsmMtx2[0], lispsmMtx2[1], lispsmMtx2[2], lispsmMtx2[3]) +
                     m.w * rowMajorTimes(p, lispsmMtx3[0], lispsmMtx3[1], lispsmMtx3[2], lispsmMtx3[3]);
    c.valid = dot(m, 1) > 0;
    c.uvz = q.xyz / (c.valid > 0 ? q.w : 1);
    c.uvz.z *= g_ShadowCommon.shadowFactors.w;
    c.halfCount = 1;
    c.noiseIntensity = 0;
#elif defined(PARALLEL)
    const float4 m = (P.z > ZRangeMin) * (P.z < ZRangeMax);
    const float4 q = rowMajorTimes(p, eye2shadowMapUVMtx[0], eye2shadowMapUVMtx[1], eye2shadowMapUVMtx[2],
                                   eye2shadowMapUVMtx[3]);
    c.uvz = q.xyz * float3(dot(m, OrthoScaleU), dot(m, OrthoScaleV), dot(m, OrthoScaleZ)) +
            float3(dot(m, OrthoShiftU), dot(m, OrthoShiftV), dot(m, OrthoShiftZ));
    c.valid = dot(m, 1) > 0;
    c.spread = dot(m, softShadowSpreadRatio);
    c.noiseScale = dot(m, noiseScale);
#elif defined(CASCADE)
    const float4 q = rowMajorTimes(p, eye2lightProjMtx[0], eye2lightProjMtx[1], eye2lightProjMtx[2],
                                   eye2lightProjMtx[3]);
    const float rho = max(q.x * q.x, q.y * q.y);
    const float4 m = (rho > MinRadiusSq) * (rho < MaxRadiusSq);
    c.uvz.xy = q.xy * dot(m, CascadeUVScale) * float2(0.5, -0.125) + float2(0.5, 0.125);
    c.uvz.y += dot(m, float4(0, 0.25, 0.5, 0.75));
    c.uvz.z = q.z * dot(m, CascadeZScale) + dot(m, CascadeZShift);
    c.valid = dot(m, 1) > 0;
    c.spread = dot(m, softShadowSpreadRatio);
    c.noiseScale = dot(m, noiseScale);
#elif defined(GRID)
    const float4 q = rowMajorTimes(p, eye2lightProjMtx[0], eye2lightProjMtx[1], eye2lightProjMtx[2],
                                   eye2lightProjMtx[3]);
    c.uvz = float3(q.xy, q.z * g_ShadowCommon.shadowFactors.w);
    c.valid = q.y <= 0.25;
    c.spread = softShadowParams.y;
    c.noiseScale = softShadowParams.z;
#elif defined(DUAL_PARABOLOID)
    float4 q = rowMajorTimes(p, viewMtx[0], viewMtx[1], viewMtx[2], viewMtx[3]);
    c.lightW = q.w;
    const float sigma = q.z < 0 ? -1.0 : 1.0;
    q.xz *= sigma;
    const float l = length(q.xyz);
    q.xyz /= l;
    c.uvz.xy = q.xy / (q.z + 1) * float2(0.5, -0.125) + float2(0.5, 0.125);
    c.uvz.y += sigma < 0 ? 0.25 : 0.0;
    c.uvz.z = (l - shadowParams.z) * shadowParams.w;
    c.halfCount = 1;
    c.noiseIntensity = 0;
#elif defined(CUBE)
    c.uvz = rowMajorTimes(p, viewMtx[0], viewMtx[1], viewMtx[2], viewMtx[3]).xyz;
#else
    const float4 q = rowMajorTimes(p, eye2shadowMapUVMtx[0], eye2shadowMapUVMtx[1], eye2shadowMapUVMtx[2],
                                   eye2shadowMapUVMtx[3]);
    c.lightW = q.w;
    c.uvz = q.xyz / q.w;
    c.uvz.z *= g_ShadowCommon.shadowFactors.w;
    c.halfCount = 1;
    c.noiseIntensity = 0;
#endif
    return c;
}

#if !defined(CUBE)
float shadowMapDepth(float2 uv)
{
    const float4 t = tex2D(g_ShadowMapTex, uv);
#if defined(_SHADOWZ_ARG)
    return depthFromBytes(t.arg);
#elif defined(_SHADOWZ_FLOAT)
    return t.r;
#else
    return depthFromBytes(t.rgb);
#endif
}

// 1 where a receiver at depth z lies behind the map's caster at uv.
float shadowTap(float2 uv, float z)
{
    return z > shadowMapDepth(uv) ? 1.0 : 0.0;
}

// Four neighbouring taps, blended by the position inside the texel.
float shadowBilinear(float3 uvz)
{
    const float2 texel = float2(1.0 / 1024.0, 1.0 / 4096.0);
    const float2 f = frac(uvz.xy * float2(1024.0, 4096.0));
    const float s10 = shadowTap(uvz.xy + float2(1, 0) * texel, uvz.z);
    const float s01 = shadowTap(uvz.xy + float2(0, 1) * texel, uvz.z);
    const float s11 = shadowTap(uvz.xy + float2(1, 1) * texel, uvz.z);
    const float s00 = shadowTap(uvz.xy, uvz.z);
    return lerp(lerp(s00, s10, f.x), lerp(s01, s11, f.x), f.y);
}

// Blocker search, then a rotated grid of taps scaled by the penumbra. The
// grid is unrolled for half counts up to 2; taps outside the half count
// weigh 0.
float shadowSoft(ShadowCoord c, float z)
{
    const float h = clamp(c.halfCount, 1.0, 2.0);
    float step1 = (1.0 / 1024.0) * z * c.spread / h;
    float blockers = 0;
    float blockerDepth = 0;
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            const float inside = (abs(float(i)) <= h) * (abs(float(j)) <= h);
            const float d = shadowMapDepth(c.uvz.xy + float2(i, j * 0.25) * step1);
            const float nearer = inside * (d < z);
            blockers += nearer;
            blockerDepth += nearer * d;
        }
    }
    const float average = blockerDepth / max(blockers, 1.0);
    const float step2 = (1.0 / 1024.0) * (z - average) * c.spread / h;
    const float4 noise = tex2D(g_NoiseTex, float2(c.uvz.x, c.uvz.y * 4.0) * c.noiseScale);
    const float angle = noise.b * 3.14159265 * 0.25 * c.noiseIntensity;
    const float cs = cos(angle);
    const float sn = sin(angle);
    float lit = 0;
    float taps = 0;
    for (int a = -2; a <= 2; ++a) {
        for (int b = -2; b <= 2; ++b) {
            const float inside = (abs(float(a)) <= h) * (abs(float(b)) <= h);
            float2 o = float2(a * cs - b * sn, a * sn + b * cs) * step2;
            o.y *= 0.25;
            lit += inside * (shadowMapDepth(c.uvz.xy + o) < z);
            taps += inside;
        }
    }
    return blockers > 0 ? lit / taps : 0.0;
}
#endif

// The shadow in [0, 1], 1 fully shadowed, before intensity and fades.
float shadowLookup(ShadowCoord c, float3 P)
{
#if defined(CUBE)
    const float4 t = texCUBE(g_ShadowMapCubeTex, c.uvz);
    const float stored = projParams.x / (1.0 - depthFromBytes(t.rgb) * projParams.y);
    const float3 a = abs(c.uvz);
    const float distance = max(a.x, max(a.y, a.z)) * g_ShadowCommon.shadowFactors.w;
    return c.valid * (distance > stored ? 1.0 : 0.0);
#else
    const float z = min(c.uvz.z, 0.99);
#if defined(NVIDIA_SHADOWS)
    const float s = 1.0 - tex2Dproj(g_ShadowMapTex, float4(c.uvz.xy, z, 1)).r;
#elif defined(SOFT_SHADOWS) && !defined(ATI_SHADOWS)
    const float s = shadowSoft(c, z);
#else
    const float s = shadowBilinear(float3(c.uvz.xy, z));
#endif
    return c.valid * s;
#endif
}

// The light's own fall-off over the shadow term.
float shadowAttenuation(ShadowCoord c, float3 P)
{
    const float2 t = float2(2.0 * c.uvz.x - 1.0, -8.0 * c.uvz.y + 1.0);
#if defined(CUBE) || defined(PARALLEL) || defined(CASCADE) || defined(GRID)
    return 1.0;
#elif defined(SPOT_LIGHT)
    const float range = 1.0 - saturate((c.lightW - shadowParams.x) * shadowParams.y);
#if defined(SPOT_TID)
    return range * tex2D(g_SpotTex, float2(c.uvz.x * 0.5 + 0.5, c.uvz.y * -0.5 + 0.5)).a;
#else
    return range * (1.0 - saturate(dot(t, t)));
#endif
#else
    const float inside = (c.lightW > shadowParams.z) * (t.x * t.x < 1.0) * (t.y * t.y < 1.0);
    return inside * (1.0 - saturate((length(g_ShadowCommon.lightDirPos.xyz - P) - shadowParams.x) * shadowParams.y));
#endif
}

float4 ShadowOnlyPS(DeferredPixelIn i) : COLOR
{
    const DeferredPixel px = deferredPixel(i);
    const ShadowCoord c = shadowProject(px.P);
    float s = shadowLookup(c, px.P);
    s *= g_ShadowCommon.shadowFactors.x;
    s *= shadowAttenuation(c, px.P);
    s *= 1.0 - saturate((px.P.z - g_ShadowCommon.shadowFactors.y) * g_ShadowCommon.shadowFactors.z);
    s *= 1.0 - tex2D(g_StencilValuesTex, px.uv).r;
    return float4(s, s, s, 1);
}
#endif
