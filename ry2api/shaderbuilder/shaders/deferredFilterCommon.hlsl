// Functions shared by the deferred shadow and light programs: their inputs,
// depth decoding, the two vertex programs and the eye-space position.
#include "VertexShaderSemantics.fx"
#if defined(DEFERRED_FILTER_PROGRAM)
// Matrix conventions: viewProj and world are uploaded transposed, as every
// engine matrix (a row vector p times M is one dot product per register);
// the shadow-kind matrices and g_SpotViewProj are row-major (p times M is
// the sum of p's components times the rows).

// Vertex inputs.
uniform float4 viewProj[4] : c0;
uniform float4 vs_projection_params : c10;   // zNear, zFar, zFar - zNear, (zFar - zNear) / zFar
uniform float4 vs_screenSize : c17;          // width, height, 1 / width, 1 / height
uniform float4 world[4] : c39;
// View-space x, y per unit depth = clip xy * xy + zw: (1 / _00, 1 / _11,
// -_20 / _00, -_21 / _11) of the projection.
uniform float4 vs_inverse_projection_xy : c54;
uniform float4 vs_viewportScaleBias : c57;   // xy offset, zw scale of texture coordinates

// Pixel inputs.
struct DeferredShadowCommon {
    float4 shadowFactors;   // x intensity, y falloff start, z 1 / (falloff end - start), w depth bias factor
    float4 lightDirPos;     // eye-space light position or direction
    float4 params;          // x sample count, y half sample count, z noise intensity
};
uniform DeferredShadowCommon g_ShadowCommon : c150;

struct DeferredLight {
    float4 posDirRadius;    // xyz eye-space position or direction, w -1 / (outer - inner radius)
    float4 color;           // rgb colour, a outer / (outer - inner radius)
    float4 params1;         // x specular, y ambient, z diffuse factor
};
uniform DeferredLight g_Light : c180;
uniform float4 g_SpotViewProj[4] : c183;
uniform float4 g_LightCommon : c187;         // x specular intensity range

sampler2D g_SceneDepthTex : TEXUNIT0;
sampler2D g_StencilValuesTex : TEXUNIT1;     // r 1 = receives no shadow, a specular power / 100
sampler2D g_NormalsTex : TEXUNIT2;           // rg eye-space normal xy in [0, 1], b specular intensity
sampler2D g_LuminanceTex : TEXUNIT5;
sampler2D g_AlbedoTex : TEXUNIT6;
sampler2D g_SpotTex : TEXUNIT7;

// A row vector times a row-major matrix held as four rows.
float4 rowMajorTimes(float4 p, float4 r0, float4 r1, float4 r2, float4 r3)
{
    return p.x * r0 + p.y * r1 + p.z * r2 + p.w * r3;
}

// A depth in [0, 1] from 8-bit channels, most significant first.
float depthFromBytes(float3 c)
{
    const float3 bytes = floor(c * 255.0 + 0.5);
    return dot(bytes, float3(65536.0, 256.0, 1.0)) / 16777215.0;
}

float decodeSceneDepth(float4 texel)
{
#if defined(_SCENEZ_ARG)
    return depthFromBytes(texel.arg);
#elif defined(_SCENEZ_FLOAT)
    return texel.r;
#else
    return depthFromBytes(texel.rgb);
#endif
}

// What the vertex programs hand the pixel programs, all but `depthTerms`
// multiplied by w; the pixel programs divide by w first.
struct DeferredVertexOut {
    float4 position : POSITION;
    float4 screen : TEXCOORD0;      // texture coordinate xy, view-space xy per unit depth zw
    float4 w : TEXCOORD1;           // x: w
    float4 depthTerms : TEXCOORD2;  // zNear, (zFar - zNear) / zFar
};

struct DeferredPixelIn {
    float4 screen : TEXCOORD0;
    float4 w : TEXCOORD1;
    float4 depthTerms : TEXCOORD2;
};

DeferredVertexOut DeferredFilterQuadVS(float4 position : ATTR0, float2 uv : ATTR5)
{
    DeferredVertexOut o;
    o.position = position;
    const float2 clip = float2((uv.x - 0.5) * 2.0, (uv.y - 0.5) * -2.0);
    o.screen = float4(uv * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy,
                      clip * vs_inverse_projection_xy.xy + vs_inverse_projection_xy.zw);
    o.w = float4(1, 0, 0, 0);
    o.depthTerms = float4(vs_projection_params.x, vs_projection_params.w, 0, 0);
    return o;
}

DeferredVertexOut DeferredFilter3DVS(float4 position : ATTR0)
{
    DeferredVertexOut o;
    const float4 p = float4(position.xyz, 1);
    const float4 w = float4(dot(p, world[0]), dot(p, world[1]), dot(p, world[2]), dot(p, world[3]));
    float4 clip = float4(dot(w, viewProj[0]), dot(w, viewProj[1]), dot(w, viewProj[2]), dot(w, viewProj[3]));
    const float2 uv = float2(clip.x * 0.5 + 0.5 * clip.w, clip.y * -0.5 + 0.5 * clip.w);
    o.screen = float4(uv * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy * clip.w,
                      clip.xy * vs_inverse_projection_xy.xy + vs_inverse_projection_xy.zw * clip.w);
    o.w = float4(clip.w, 0, 0, 0);
    o.depthTerms = float4(vs_projection_params.x, vs_projection_params.w, 0, 0);
    clip.xy += float2(-vs_screenSize.z, vs_screenSize.w) * clip.w;
    o.position = clip;
    return o;
}

// The pixel's texture coordinate and eye-space position.
struct DeferredPixel {
    float2 uv;
    float3 P;
};

DeferredPixel deferredPixel(DeferredPixelIn i)
{
    DeferredPixel px;
    const float4 s = i.screen / i.w.x;
    px.uv = s.xy;
    const float d = decodeSceneDepth(tex2D(g_SceneDepthTex, s.xy));
    const float z = i.depthTerms.x / (1.0 - d * i.depthTerms.y);
    px.P = float3(s.zw * z, z);
    return px;
}

float4 ApplyLuminanceMapPS(DeferredPixelIn i) : COLOR
{
    return float4(0, 0, 0, tex2D(g_LuminanceTex, i.screen.xy / i.w.x).r);
}
#endif
