// The render core's fixed screen programs: copies, tap filters, clears,
// volume colour, depth linearisation. Every screen vertex has a position,
// passed through as the clip position, and texture coordinate set 0; the
// base coordinate B is that coordinate scaled and biased by the viewport.
// A tap program writes, per tap k, ((B + offsetWeights[k].xy) * scaleBias.xy
// + scaleBias.zw) in xy and offsetWeights[k].zw in zw (the weight in z).
//
//! program kRyScreenCopyVS vs_1_1 copyVertex
//! program kRyScreenGuardVS vs_2_0 guardVertex
//! program kRyScreenTaps1VS vs_2_0 tapVertex TAPS=1
//! program kRyScreenTaps2VS vs_2_0 tapVertex TAPS=2
//! program kRyScreenTaps3VS vs_2_0 tapVertex TAPS=3
//! program kRyScreenTaps4VS vs_2_0 tapVertex TAPS=4
//! program kRyScreenTaps5VS vs_1_1 tapVertex TAPS=5
//! program kRyScreenTaps7VS vs_2_0 tapVertex TAPS=7
//! program kRyScreenTaps13VS vs_2_0 packedTapVertex
//! program kRyScreenFourTapSM1VS vs_1_1 fourTapVertex
//! program kRyScreenVolumeVS vs_1_1 volumeVertex
//! program kRyScreenVolume3VS vs_3_0 volumeVertex
//! program kRyScreenDepthVS vs_3_0 copyVertex
//
//! program kRyScreenCopyPS ps_1_1 copyPixel
//! program kRyScreenFlatColourPS ps_1_1 flatColourPixel
//! program kRyScreenVolumeFlatColour3PS ps_3_0 flatColourPixel VOLUME_COLOUR=1
//! program kRyScreenGuardClearPS ps_2_0 clearPixel
//! program kRyScreenBoxAverage13PS ps_2_0 boxAverage13Pixel
//! program kRyScreenSymmetric7PS ps_2_0 symmetric7Pixel
//! program kRyScreenWeighted7PS ps_2_0 weighted7Pixel
//! program kRyScreenTinted1PS ps_2_0 tinted1Pixel
//! program kRyScreenTinted2PS ps_2_0 tinted2Pixel
//! program kRyScreenTinted3PS ps_2_0 tinted3Pixel
//! program kRyScreenTinted4PS ps_2_0 tinted4Pixel
//! program kRyScreenTinted5PS ps_2_0 tinted5Pixel
//! program kRyScreenAlphaWeighted5PS ps_2_0 alphaWeighted5Pixel
//! program kRyScreenBrightPass2PS ps_2_0 brightPass2Pixel
//! program kRyScreenBrightPass4PS ps_2_0 brightPass4Pixel
//! program kRyScreenFourTapSM1PS ps_1_1 fourTapPixel
//! program kRyScreenDepthLinearPS ps_3_0 depthLinearPixel
//! program kRyScreenPackedDepthLinearPS ps_3_0 packedDepthLinearPixel

// Vertex registers.
uniform float4 viewProj[4] : c0;        // rows
uniform float4 world[4] : c39;          // rows
uniform float4 vs_viewportScaleBias : c57;   // xy bias, zw scale of the coordinate
uniform float4 guardScaleBias : c128;   // xy scale, zw bias
uniform float4 offsetWeights[13] : c160;    // xy offset, z weight, w spare per tap
uniform float4 SM1_UVOffsets[4] : c160; // xy offset per tap
uniform float4 scaleBias : c173;        // xy scale, zw bias of the tap coordinates
uniform float4 SM1_ScaleBias : c173;

// Pixel registers.
#if defined(VOLUME_COLOUR)
uniform float4 uniformColor : c133;
#else
uniform float4 uniformColor : c0;
#endif
uniform float4 SM1_Weights : c0;        // weight of tap 0..3 in x..w
uniform float4 depth_modifiers : c0;    // x: the depth that becomes 0
uniform float4 tint : c30;

sampler2D layer0_sampler : TEXUNIT0;
sampler2D color_tex0 : TEXUNIT0;
sampler2D color_tex1 : TEXUNIT1;
sampler2D color_tex2 : TEXUNIT2;
sampler2D color_tex3 : TEXUNIT3;

float2 baseCoordinate(float2 uv)
{
    return uv * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy;
}

float4 tapCoordinate(float2 b, int k)
{
    return float4((b + offsetWeights[k].xy) * scaleBias.xy + scaleBias.zw, offsetWeights[k].zw);
}

float2 tapXY(float2 b, int k)
{
    return (b + offsetWeights[k].xy) * scaleBias.xy + scaleBias.zw;
}

struct CopyOut {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 colour : COLOR0;
};

CopyOut copyVertex(float4 position : ATTR0, float2 uv : ATTR5)
{
    CopyOut o;
    o.position = position;
    o.uv = float4(baseCoordinate(uv), uv);
    o.colour = 1;
    return o;
}

struct GuardOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

GuardOut guardVertex(float4 position : ATTR0, float2 uv : ATTR5)
{
    GuardOut o;
    o.position = position;
    o.uv = baseCoordinate(uv) * guardScaleBias.xy + guardScaleBias.zw;
    return o;
}

#if defined(TAPS)
struct TapOut {
    float4 position : POSITION;
    float4 t0 : TEXCOORD0;
#if TAPS > 1
    float4 t1 : TEXCOORD1;
#endif
#if TAPS > 2
    float4 t2 : TEXCOORD2;
#endif
#if TAPS > 3
    float4 t3 : TEXCOORD3;
#endif
#if TAPS > 4
    float4 t4 : TEXCOORD4;
#endif
#if TAPS > 5
    float4 t5 : TEXCOORD5;
    float4 t6 : TEXCOORD6;
#endif
};

TapOut tapVertex(float4 position : ATTR0, float2 uv : ATTR5)
{
    TapOut o;
    const float2 b = baseCoordinate(uv);
    o.position = position;
    o.t0 = tapCoordinate(b, 0);
#if TAPS > 1
    o.t1 = tapCoordinate(b, 1);
#endif
#if TAPS > 2
    o.t2 = tapCoordinate(b, 2);
#endif
#if TAPS > 3
    o.t3 = tapCoordinate(b, 3);
#endif
#if TAPS > 4
    o.t4 = tapCoordinate(b, 4);
#endif
#if TAPS > 5
    o.t5 = tapCoordinate(b, 5);
    o.t6 = tapCoordinate(b, 6);
#endif
    return o;
}
#endif

// Thirteen taps, two to a coordinate; the last coordinate holds one.
struct PackedTapOut {
    float4 position : POSITION;
    float4 t0 : TEXCOORD0;
    float4 t1 : TEXCOORD1;
    float4 t2 : TEXCOORD2;
    float4 t3 : TEXCOORD3;
    float4 t4 : TEXCOORD4;
    float4 t5 : TEXCOORD5;
    float4 t6 : TEXCOORD6;
};

PackedTapOut packedTapVertex(float4 position : ATTR0, float2 uv : ATTR5)
{
    PackedTapOut o;
    const float2 b = baseCoordinate(uv);
    o.position = position;
    o.t0 = float4(tapXY(b, 0), tapXY(b, 1));
    o.t1 = float4(tapXY(b, 2), tapXY(b, 3));
    o.t2 = float4(tapXY(b, 4), tapXY(b, 5));
    o.t3 = float4(tapXY(b, 6), tapXY(b, 7));
    o.t4 = float4(tapXY(b, 8), tapXY(b, 9));
    o.t5 = float4(tapXY(b, 10), tapXY(b, 11));
    o.t6 = float4(tapXY(b, 12), 0, 0);
    return o;
}

struct FourTapOut {
    float4 position : POSITION;
    float2 t0 : TEXCOORD0;
    float2 t1 : TEXCOORD1;
    float2 t2 : TEXCOORD2;
    float2 t3 : TEXCOORD3;
};

FourTapOut fourTapVertex(float4 position : ATTR0, float2 uv : ATTR5)
{
    FourTapOut o;
    const float2 b = baseCoordinate(uv);
    o.position = position;
    o.t0 = (b + SM1_UVOffsets[0].xy) * SM1_ScaleBias.xy + SM1_ScaleBias.zw;
    o.t1 = (b + SM1_UVOffsets[1].xy) * SM1_ScaleBias.xy + SM1_ScaleBias.zw;
    o.t2 = (b + SM1_UVOffsets[2].xy) * SM1_ScaleBias.xy + SM1_ScaleBias.zw;
    o.t3 = (b + SM1_UVOffsets[3].xy) * SM1_ScaleBias.xy + SM1_ScaleBias.zw;
    return o;
}

// A light volume in the world, pulled a little towards the viewer so its
// colour wins over the surface it bounds.
float4 volumeVertex(float4 position : ATTR0) : POSITION
{
    const float4 p = float4(position.xyz, 1);
    const float4 w = float4(dot(p, world[0]), dot(p, world[1]), dot(p, world[2]), dot(p, world[3]));
    float4 clip = float4(dot(w, viewProj[0]), dot(w, viewProj[1]), dot(w, viewProj[2]), dot(w, viewProj[3]));
    clip.z += 0.0001;
    return clip;
}

float4 copyPixel(float4 uv : TEXCOORD0) : COLOR
{
    return tex2D(layer0_sampler, uv.xy);
}

float4 flatColourPixel() : COLOR
{
    return uniformColor;
}

float4 clearPixel() : COLOR
{
    return 0;
}

float4 boxAverage13Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3,
                         float4 t4 : TEXCOORD4, float4 t5 : TEXCOORD5, float4 t6 : TEXCOORD6) : COLOR
{
    float4 sum = tex2D(layer0_sampler, t0.xy) + tex2D(layer0_sampler, t0.zw);
    sum += tex2D(layer0_sampler, t1.xy) + tex2D(layer0_sampler, t1.zw);
    sum += tex2D(layer0_sampler, t2.xy) + tex2D(layer0_sampler, t2.zw);
    sum += tex2D(layer0_sampler, t3.xy) + tex2D(layer0_sampler, t3.zw);
    sum += tex2D(layer0_sampler, t4.xy) + tex2D(layer0_sampler, t4.zw);
    sum += tex2D(layer0_sampler, t5.xy) + tex2D(layer0_sampler, t5.zw);
    sum += tex2D(layer0_sampler, t6.xy);
    return sum * (1.0 / 13.0);
}

float4 symmetric7Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3,
                       float4 t4 : TEXCOORD4, float4 t5 : TEXCOORD5, float4 t6 : TEXCOORD6) : COLOR
{
    return t0.z * tex2D(layer0_sampler, t0.xy) +
           t1.z * (tex2D(layer0_sampler, t1.xy) + tex2D(layer0_sampler, t4.xy)) +
           t2.z * (tex2D(layer0_sampler, t2.xy) + tex2D(layer0_sampler, t5.xy)) +
           t3.z * (tex2D(layer0_sampler, t3.xy) + tex2D(layer0_sampler, t6.xy));
}

float4 weighted7Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3,
                      float4 t4 : TEXCOORD4, float4 t5 : TEXCOORD5, float4 t6 : TEXCOORD6) : COLOR
{
    return t0.z * tex2D(layer0_sampler, t0.xy) + t1.z * tex2D(layer0_sampler, t1.xy) +
           t2.z * tex2D(layer0_sampler, t2.xy) + t3.z * tex2D(layer0_sampler, t3.xy) +
           t4.z * tex2D(layer0_sampler, t4.xy) + t5.z * tex2D(layer0_sampler, t5.xy) +
           t6.z * tex2D(layer0_sampler, t6.xy);
}

float4 opaque(float3 c)
{
    return float4(c, 1);
}

float4 tinted1Pixel(float4 t0 : TEXCOORD0) : COLOR
{
    return opaque(tex2D(layer0_sampler, t0.xy).rgb * tint.rgb * t0.z);
}

float4 tinted2Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1) : COLOR
{
    const float3 c = tex2D(layer0_sampler, t0.xy).rgb + tex2D(layer0_sampler, t1.xy).rgb;
    return opaque(c * tint.rgb * 0.5);
}

float4 tinted3Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2) : COLOR
{
    const float3 c = t0.z * tex2D(layer0_sampler, t0.xy).rgb + t1.z * tex2D(layer0_sampler, t1.xy).rgb +
                     t2.z * tex2D(layer0_sampler, t2.xy).rgb;
    return opaque(c * tint.rgb);
}

float3 average4(float4 t0, float4 t1, float4 t2, float4 t3)
{
    return (tex2D(layer0_sampler, t0.xy).rgb + tex2D(layer0_sampler, t1.xy).rgb + tex2D(layer0_sampler, t2.xy).rgb +
            tex2D(layer0_sampler, t3.xy).rgb) * 0.25;
}

float4 tinted4Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3) : COLOR
{
    return opaque(average4(t0, t1, t2, t3) * tint.rgb);
}

float4 tinted5Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3,
                    float4 t4 : TEXCOORD4) : COLOR
{
    const float3 c = t0.z * tex2D(layer0_sampler, t0.xy).rgb + t1.z * tex2D(layer0_sampler, t1.xy).rgb +
                     t2.z * tex2D(layer0_sampler, t2.xy).rgb + t3.z * tex2D(layer0_sampler, t3.xy).rgb +
                     t4.z * tex2D(layer0_sampler, t4.xy).rgb;
    return opaque(c * tint.rgb);
}

// Each tap weighs by its weight times its own alpha; the result keeps the
// first tap's alpha. No weight at all gives black.
float4 alphaWeighted5Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3,
                           float4 t4 : TEXCOORD4) : COLOR
{
    const float4 s0 = tex2D(layer0_sampler, t0.xy);
    const float4 s1 = tex2D(layer0_sampler, t1.xy);
    const float4 s2 = tex2D(layer0_sampler, t2.xy);
    const float4 s3 = tex2D(layer0_sampler, t3.xy);
    const float4 s4 = tex2D(layer0_sampler, t4.xy);
    const float w0 = t0.z * s0.a, w1 = t1.z * s1.a, w2 = t2.z * s2.a, w3 = t3.z * s3.a, w4 = t4.z * s4.a;
    const float total = w0 + w1 + w2 + w3 + w4;
    const float3 c = w0 * s0.rgb + w1 * s1.rgb + w2 * s2.rgb + w3 * s3.rgb + w4 * s4.rgb;
    return float4(total > 0 ? c / total : float3(0, 0, 0), s0.a);
}

// The brightest channel to the fifth power weighs the colour.
float4 brightPass(float3 c)
{
    const float m = max(c.r, max(c.g, c.b));
    const float m2 = m * m;
    return opaque(c * (m2 * m2 * m) * tint.rgb);
}

float4 brightPass2Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1) : COLOR
{
    return brightPass((tex2D(layer0_sampler, t0.xy).rgb + tex2D(layer0_sampler, t1.xy).rgb) * 0.5);
}

float4 brightPass4Pixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3) : COLOR
{
    return brightPass(average4(t0, t1, t2, t3));
}

float4 fourTapPixel(float2 t0 : TEXCOORD0, float2 t1 : TEXCOORD1, float2 t2 : TEXCOORD2, float2 t3 : TEXCOORD3) : COLOR
{
    return tex2D(color_tex0, t0) * SM1_Weights.x + tex2D(color_tex1, t1) * SM1_Weights.y +
           tex2D(color_tex2, t2) * SM1_Weights.z + tex2D(color_tex3, t3) * SM1_Weights.w;
}

float4 linearDepth(float d)
{
    return float4((d - depth_modifiers.xxx) / (1 - depth_modifiers.x), 1);
}

float4 depthLinearPixel(float4 uv : TEXCOORD0) : COLOR
{
    return linearDepth(tex2D(layer0_sampler, uv.xy).r);
}

// Depth packed in 8-bit red, green and blue, most significant first.
float4 packedDepthLinearPixel(float4 uv : TEXCOORD0) : COLOR
{
    const float3 bytes = floor(tex2D(layer0_sampler, uv.xy).rgb * 255 + 0.5);
    return linearDepth(dot(bytes, float3(1.0 / 256.0, 1.0 / 65536.0, 1.0 / 16777216.0)));
}
