// The shadow-map pass's programs: a caster's position through its world and
// the pass's view-projection, and, for maps that hold colours, its depth
// packed into red, green and blue (24 bits, most significant first, as the
// deferred programs and the forward receivers read them back). Textured
// casters drop the texels whose alpha, by the material's shadow colour, is
// below one half.
//
//! program kRyShadowPassVS vs_3_0 shadowPassVertex
//! program kRyShadowPassTexturedVS vs_3_0 shadowPassVertex TEXTURED=1
//! program kRyShadowPassDepthPS ps_3_0 shadowPassPixel
//! program kRyShadowPassPackedPS ps_3_0 shadowPassPixel PACKED=1
//! program kRyShadowPassTexturedDepthPS ps_3_0 shadowPassPixel TEXTURED=1
//! program kRyShadowPassTexturedPackedPS ps_3_0 shadowPassPixel TEXTURED=1 PACKED=1

uniform float4 viewProj[4] : c0;
uniform float4 world[4] : c39;
uniform float4 shadowPassColour : c65;

sampler2D layer0_sampler : TEXUNIT0;

struct ShadowPassOut {
    float4 position : POSITION;
    float4 depth : TEXCOORD0; // clip z and w
#if defined(TEXTURED)
    float4 uv : TEXCOORD1;
#endif
};

struct ShadowPassIn {
    float4 depth : TEXCOORD0;
#if defined(TEXTURED)
    float4 uv : TEXCOORD1;
#endif
};

ShadowPassOut shadowPassVertex(float4 position : ATTR0
#if defined(TEXTURED)
                               , float2 uv : ATTR5
#endif
)
{
    ShadowPassOut o;
    const float4 p = float4(position.xyz, 1);
    const float4 w = float4(dot(p, world[0]), dot(p, world[1]), dot(p, world[2]), 1);
    const float4 clip = float4(dot(w, viewProj[0]), dot(w, viewProj[1]), dot(w, viewProj[2]), dot(w, viewProj[3]));
    o.position = clip;
    o.depth = float4(clip.z, clip.w, 0, 0);
#if defined(TEXTURED)
    o.uv = float4(uv, 0, 0);
#endif
    return o;
}

float4 shadowPassPixel(ShadowPassIn i) : COLOR
{
#if defined(TEXTURED)
    if (tex2D(layer0_sampler, i.uv.xy).a * shadowPassColour.a < 0.5)
        discard;
#endif
#if defined(PACKED)
    const float v = floor(saturate(i.depth.x / i.depth.y) * 16777215.0 + 0.5);
    const float r = floor(v / 65536.0);
    const float g = floor((v - r * 65536.0) / 256.0);
    const float b = v - r * 65536.0 - g * 256.0;
    return float4(r, g, b, 255.0) / 255.0;
#else
    return float4(1, 1, 1, 1);
#endif
}
