// The main filter's programs: the composite for every combination of its
// components, the exposure threshold, the circle of confusion and its chain,
// and the depth-of-field mip blend.
//
//! program kRyMainViewVS vs_2_0 viewVertex
//! program kRyMainWaterVS vs_2_0 viewVertex WATER=1
//! program kRyMainCoCVS vs_3_0 viewVertex COC=1
//! program kRyComposite01PS ps_2_0 compositePixel WATER=1 WATER_ONLY=1 COLOUR=0
//! program kRyComposite02PS ps_2_0 compositePixel COLOUR=1
//! program kRyComposite03PS ps_2_0 compositePixel WATER=1 COLOUR=1
//! program kRyComposite04PS ps_2_0 compositePixel COLOUR=2
//! program kRyComposite05PS ps_2_0 compositePixel WATER=1 COLOUR=2
//! program kRyComposite06PS ps_3_0 compositePixel COLOUR=0 DOF=1
//! program kRyComposite07PS ps_3_0 compositePixel WATER=1 COLOUR=0 DOF=1
//! program kRyComposite08PS ps_3_0 compositePixel COLOUR=1 DOF=1
//! program kRyComposite09PS ps_3_0 compositePixel WATER=1 COLOUR=1 DOF=1
//! program kRyComposite10PS ps_3_0 compositePixel COLOUR=2 DOF=1
//! program kRyComposite11PS ps_3_0 compositePixel WATER=1 COLOUR=2 DOF=1
//! program kRyComposite12PS ps_2_0 compositePixel COLOUR=0 BLOOM=1
//! program kRyComposite13PS ps_2_0 compositePixel WATER=1 COLOUR=0 BLOOM=1
//! program kRyComposite14PS ps_2_0 compositePixel COLOUR=1 BLOOM=1
//! program kRyComposite15PS ps_2_0 compositePixel WATER=1 COLOUR=1 BLOOM=1
//! program kRyComposite16PS ps_2_0 compositePixel COLOUR=2 BLOOM=1
//! program kRyComposite17PS ps_2_0 compositePixel WATER=1 COLOUR=2 BLOOM=1
//! program kRyComposite18PS ps_3_0 compositePixel COLOUR=0 DOF=1 BLOOM=1
//! program kRyComposite19PS ps_3_0 compositePixel WATER=1 COLOUR=0 DOF=1 BLOOM=1
//! program kRyComposite20PS ps_3_0 compositePixel COLOUR=1 DOF=1 BLOOM=1
//! program kRyComposite21PS ps_3_0 compositePixel WATER=1 COLOUR=1 DOF=1 BLOOM=1
//! program kRyComposite22PS ps_3_0 compositePixel COLOUR=2 DOF=1 BLOOM=1
//! program kRyComposite23PS ps_3_0 compositePixel WATER=1 COLOUR=2 DOF=1 BLOOM=1
//! program kRyLuminancePS ps_2_0 luminancePixel
//! program kRyCoCKind1PS ps_3_0 cocPixel DEPTH_KIND=1
//! program kRyCoCFarKind1PS ps_3_0 cocPixel DEPTH_KIND=1 FAR_ONLY=1
//! program kRyCoCKind2PS ps_3_0 cocPixel DEPTH_KIND=2
//! program kRyCoCFarKind2PS ps_3_0 cocPixel DEPTH_KIND=2 FAR_ONLY=1
//! program kRyCoCKind3PS ps_3_0 cocPixel DEPTH_KIND=3
//! program kRyCoCFarKind3PS ps_3_0 cocPixel DEPTH_KIND=3 FAR_ONLY=1
//! program kRyChainVS vs_3_0 chainVertex
//! program kRyCoCChainPS ps_3_0 cocChainPixel
//! program kRyMipBlendPS ps_3_0 mipBlendPixel
//! program kRyMipBlendFarPS ps_3_0 mipBlendPixel FAR_ONLY=1

// ---------------------------------------------------------------------------
// Vertex constants of the passes.
uniform float4 composite : c0;         // (1, 0, hdr, 0)
uniform float4 dofHdr : c4;            // the mip blend's (radius, passes, 0, 0), or (0, 0, hdr, 0)
uniform float4 coc : c5;               // circle of confusion: scale, bias, radius^2 / 4
uniform float4 water : c20;
uniform float4 grainOffsets : c28;     // old x, old y, new x, new y
uniform float4 grainScale : c29;       // x scale, y scale, fraction, amplitude
uniform float4 grainMisc : c30;        // distortion, hdr
uniform float4 viewportScaleBias : c57;
uniform float4 taps[5] : c160;         // (dx, dy, weight, 0)
uniform float4 tapScaleBias : c173;

// Pixel constants and stages.
uniform float4 threshold : c30;        // (0.34, 0.45, 0.21, k / N)
sampler2D stage0 : TEXUNIT0;
sampler2D stage1 : TEXUNIT1;
sampler2D stage2 : TEXUNIT2;
sampler2D stage3 : TEXUNIT3;
sampler2D stage4 : TEXUNIT4;
sampler2D stage5 : TEXUNIT5;
sampler2D stage6 : TEXUNIT6;
sampler3D colourTable : TEXUNIT7;

// Depth in [0, 1) as three base-256 digits, red first.
float Unpack(float3 p)
{
    float3 digits = floor(p * 255 + 0.5);
    return dot(digits, float3(1.0 / 256, 1.0 / 65536, 1.0 / 16777216));
}

float3 Pack(float d)
{
    float3 digits = floor(frac(d * float3(1, 256, 65536)) * 256);
    return digits / 255;
}

// ---------------------------------------------------------------------------
// The screen pass: texcoord 0 holds the view coordinate (the raw one through
// the view's scale-bias) and the raw one; the grain coordinates and the pass
// constants the pixel programs need travel in texcoords 1 to 3.
struct ViewOut {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;
    float4 grain : TEXCOORD1;
    float4 values : TEXCOORD2;
    float4 pass : TEXCOORD3;
};

ViewOut viewVertex(float4 position : ATTR0, float4 texcoord : ATTR5)
{
    ViewOut o;
    float2 uv = texcoord.xy;
#if defined(WATER)
    // The water grid's two weights move every map's coordinate.
    uv = uv + texcoord.z * water.xy + texcoord.w * water.zw;
#endif
    o.position = float4(position.xy, 0, 1);
    float2 t = uv * viewportScaleBias.zw + viewportScaleBias.xy;
#if defined(WATER)
    o.uv = float4(t, uv);
#else
    o.uv = float4(t, uv);
#endif
    float2 g = uv * grainScale.xy;
    o.grain = float4(g + grainOffsets.xy, g + grainOffsets.zw);
    o.values = float4(grainScale.z, grainScale.w, grainMisc.x, composite.z);
#if defined(COC)
    o.pass = coc;
#else
    o.pass = dofHdr;
#endif
    return o;
}

// ---------------------------------------------------------------------------
// The composite: the scene at the view coordinate, then in order depth of
// field, bloom, the HDR range and colour processing.
float4 compositePixel(float4 uv : TEXCOORD0, float4 grain : TEXCOORD1, float4 values : TEXCOORD2) : COLOR
{
    float hdr = values.w;
    float2 t = uv.xy;
#if COLOUR == 2
    float4 n0 = tex2D(stage6, grain.xy);
    t = t + (n0.xy - 0.5) * values.z;
#endif
    float4 base = tex2D(stage0, t);
#if defined(DOF)
    float4 d = tex2D(stage4, uv.zw);
    base.rgb = lerp(base.rgb, d.rgb, d.a);
#endif
#if defined(BLOOM)
    base.rgb = base.rgb + 0.5 * tex2D(stage3, uv.zw).rgb;
    base.a = 1;
#endif
#if !defined(WATER_ONLY)
    base.rgb = base.rgb * hdr;
#endif
#if COLOUR == 1
    float3 n = lerp(tex2D(stage6, grain.xy).rgb, tex2D(stage6, grain.zw).rgb, values.x) - 0.5;
    float l = dot(base.rgb, float3(0.3, 0.59, 0.11));
    float3 c = saturate(base.rgb + n * (1 - l * l) * values.y);
    base = float4(tex3D(colourTable, c).rgb, 1);
#elif COLOUR == 2
    float4 a = tex2D(stage6, grain.xy * 0.33);
    float4 b = tex2D(stage6, grain.xy + float2(0, 0.005));
    float dd = (a.b - 0.5) * values.y;
    float s = 1 + 8 * (a.g - 0.5) * values.y;
    float3 c = base.rgb;
    c = c + (c - c * c) * float3(-dd, -dd, dd);
    float l = dot(c, float3(0.3, 0.59, 0.11));
    c = l - s * (l - c);
    c = saturate(c + values.y * (n0.b - b.b));
    base = float4(tex3D(colourTable, c).rgb, 1);
#endif
    return base;
}

// ---------------------------------------------------------------------------
// Exposure threshold: white where the luminance reaches the threshold; other
// pixels are discarded, so an occlusion query counts the rest.
float4 luminancePixel(float4 uv : TEXCOORD0) : COLOR
{
    float l = dot(tex2D(stage0, uv.xy).rgb, threshold.rgb);
    if (l - threshold.w < 0)
        discard;
    return float4(1, 1, 1, 1);
}

// ---------------------------------------------------------------------------
// Circle of confusion from the depth at stage 2: c = c5.x * d + c5.y.
// DEPTH_KIND 1: packed in red, green, blue; 2: packed in alpha, red, green;
// 3: a float in red. FAR_ONLY keeps the far side and writes no depth.
float4 cocPixel(float4 uv : TEXCOORD0, float4 pass : TEXCOORD3) : COLOR
{
    float4 z = tex2D(stage2, uv.xy);
#if DEPTH_KIND == 1
    float3 packed = z.rgb;
    float d = Unpack(packed);
#elif DEPTH_KIND == 2
    float3 packed = z.arg;
    float d = Unpack(packed);
#else
    float d = z.r;
    float3 packed = Pack(d);
#endif
    float c = pass.x * d + pass.y;
#if defined(FAR_ONLY)
    return float4(0, 0, 0, saturate(c / pass.z));
#else
    return float4(packed, saturate(abs(c) / pass.z));
#endif
}

// ---------------------------------------------------------------------------
// Five taps: tap k at (B + c[160 + k].xy) * c173.xy + c173.zw, B the view
// coordinate; each tap's weight rides in its z.
struct ChainOut {
    float4 position : POSITION;
    float4 t0 : TEXCOORD0;
    float4 t1 : TEXCOORD1;
    float4 t2 : TEXCOORD2;
    float4 t3 : TEXCOORD3;
    float4 t4 : TEXCOORD4;
};

float4 Tap(float2 b, float4 tap)
{
    return float4((b + tap.xy) * tapScaleBias.xy + tapScaleBias.zw, tap.z, 0);
}

ChainOut chainVertex(float4 position : ATTR0, float4 texcoord : ATTR5)
{
    ChainOut o;
    o.position = float4(position.xy, 0, 1);
    float2 b = texcoord.xy * viewportScaleBias.zw + viewportScaleBias.xy;
    o.t0 = Tap(b, taps[0]);
    o.t1 = Tap(b, taps[1]);
    o.t2 = Tap(b, taps[2]);
    o.t3 = Tap(b, taps[3]);
    o.t4 = Tap(b, taps[4]);
    return o;
}

// The circle-of-confusion chain: depth (packed in red, green, blue) and
// circle of confusion (alpha) blurred with the tap weights, the depth packed
// again.
float4 cocChainPixel(float4 t0 : TEXCOORD0, float4 t1 : TEXCOORD1, float4 t2 : TEXCOORD2, float4 t3 : TEXCOORD3,
                     float4 t4 : TEXCOORD4) : COLOR
{
    float4 s0 = tex2D(stage0, t0.xy);
    float4 s1 = tex2D(stage0, t1.xy);
    float4 s2 = tex2D(stage0, t2.xy);
    float4 s3 = tex2D(stage0, t3.xy);
    float4 s4 = tex2D(stage0, t4.xy);
    float d = t0.z * Unpack(s0.rgb) + t1.z * Unpack(s1.rgb) + t2.z * Unpack(s2.rgb) + t3.z * Unpack(s3.rgb) +
              t4.z * Unpack(s4.rgb);
    float a = t0.z * s0.a + t1.z * s1.a + t2.z * s2.a + t3.z * s3.a + t4.z * s4.a;
    return float4(Pack(d), a);
}

// ---------------------------------------------------------------------------
// Depth-of-field mip blend: the circle of confusion of C (stage 1 at level 0,
// stage 2 biased half a level) chooses among three blurs of A (stages 4, 5
// and 6 at biases -10, 0.5 and 2.0); alpha is the weight the composite blends
// the result with. FAR_ONLY takes the sharpest blur the circle allows.
float4 mipBlendPixel(float4 uv : TEXCOORD0, float4 pass : TEXCOORD3) : COLOR
{
    float2 t = uv.zw;
#if defined(FAR_ONLY)
    float r = tex2D(stage1, t).a * pass.x;
    float4 colour;
    if (r < 1)
        colour = tex2D(stage4, t);
    else if (r < 2)
        colour = tex2D(stage5, t);
    else
        colour = tex2D(stage6, t);
    return float4(colour.rgb, saturate(r));
#else
    float4 c0 = tex2D(stage1, t);
    float4 c1 = tex2D(stage2, t);
    float k = smoothstep(0, 1, saturate(pass.y * 0.1));
    float4 cc = lerp(c0, c1, k);
    float r = c0.a;
    if (Unpack(c0.rgb) > Unpack(cc.rgb) && c0.a < cc.a)
        r = min(2 * cc.a - c0.a, cc.a + 0.05);
    r = r * pass.x;
    float s1 = smoothstep(0, 1.8, r);
    float s2 = smoothstep(1.8, 3.0, r);
    float3 colour = tex2D(stage4, t).rgb * (1 - s1) + tex2D(stage5, t).rgb * (s1 - s2) + tex2D(stage6, t).rgb * s2;
    return float4(colour, saturate(r));
#endif
}
