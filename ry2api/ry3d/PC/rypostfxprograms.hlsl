// The fixed programs of the single-purpose post filters: ambient occlusion,
// speed blur, ring effect, motion accumulation, edge anti-aliasing and lens
// distortion. Screen vertices carry a clip-space position (ATTR0) and
// texture coordinate set 0 (ATTR5); B is that coordinate through
// vs_viewportScaleBias (xy offset, zw scale).
//
// Ambient occlusion: one vertex program, a pixel program per depth kind
// (1 depth in colour RGB, 2 packed ARGB, 3 float).
//! program kRySSAOVS vs_3_0 ssaoVertex
//! program kRySSAODepth1PS ps_3_0 ssaoPixel DEPTH_KIND=1
//! program kRySSAODepth2PS ps_3_0 ssaoPixel DEPTH_KIND=2
//! program kRySSAODepth3PS ps_3_0 ssaoPixel DEPTH_KIND=3
//
// Speed blur: motion registers at c128 (model 2) or c0 (model 1.1).
//! program kRySpeedBlurVS vs_2_0 speedBlurVertex MOTION_REGISTERS=128
//! program kRySpeedBlurPS ps_2_0 speedBlurPixel
//! program kRySpeedBlurSM1VS vs_1_1 speedBlurVertex MOTION_REGISTERS=0
//! program kRySpeedBlurSM1PS ps_1_1 speedBlurPixel4
//
// Ring effect: the smear, the glass smear and the composite.
//! program kRyRingSmearVS vs_3_0 ringSmearVertex
//! program kRyRingSmearPS ps_3_0 ringSmearPixel
//! program kRyRingGlassVS vs_3_0 ringGlassVertex
//! program kRyRingGlassSmearPS ps_3_0 ringGlassSmearPixel
//! program kRyRingCompositePS ps_3_0 ringCompositePixel
//
// Motion accumulation: with the render core's screen copy vertex program.
//! program kRyMotionAccumulationPS ps_2_0 accumulationPixel
//
// Edge anti-aliasing.
//! program kRyEdgeAAVS vs_2_0 edgeVertex
//! program kRyEdgeAAPS ps_2_0 edgePixel
//
// Lens: barrel (k >= 0) and pincushion (k < 0) share the pixel program.
//! program kRyLensBarrelVS vs_1_1 lensVertex LENS_SIGN=1
//! program kRyLensPincushionVS vs_1_1 lensVertex LENS_SIGN=-1
//! program kRyLensPS ps_1_1 lensPixel

uniform float4 vs_viewportScaleBias : c57;

struct ScreenIn {
    float4 position : ATTR0;
    float2 uv : ATTR5;
};

float2 baseCoordinate(float2 uv)
{
    return uv * vs_viewportScaleBias.zw + vs_viewportScaleBias.xy;
}

// 8-bit channels holding a depth in [0, 1], most significant first.
float depthFromBytes(float3 c)
{
    const float3 bytes = floor(c * 255.0 + 0.5);
    return dot(bytes, float3(65536.0, 256.0, 1.0)) / 16777215.0;
}

// --- Ambient occlusion -------------------------------------------------------
// Eight directions (c116 onwards, rotated per pixel by the rotation texture)
// march four steps each over the trace radius projected to the screen; a
// sample within the radius raises the direction's horizon. The occlusion is
// the mean over directions of sin(horizon) - sin(bias), attenuated with the
// sample's distance, scaled by the contrast and faded in near the camera and
// out towards the far range. Black with the occlusion in alpha.

uniform float4 fs_projection_params : c36;   // zNear, zFar, zFar - zNear, (zFar - zNear) / zFar
uniform float4 g_Params : c110;              // trace radius, linear attenuation, contrast, 1 / radius
uniform float4 g_Params2 : c111;             // bias angle, tan bias, radius^2, 1 / radius^2
uniform float4 g_Params3 : c112;             // far falloff start, end, 1 / range
uniform float4 g_Params4 : c113;             // near falloff start, start, 1 / range
uniform float4 g_FocalLen : c114;            // f * aspect, f, t / aspect, t
uniform float4 g_Resolution : c115;          // W, H, 1 / W, 1 / H
uniform float4 g_Directions[8] : c116;       // xy per direction

sampler2D depth_tex : TEXUNIT2;
sampler2D rotation_tex : TEXUNIT3;           // b, g: cosine and sine of the rotation, biased

struct SSAOOut {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;                   // xy screen coordinate, zw view xy per unit depth
};

SSAOOut ssaoVertex(ScreenIn i)
{
    SSAOOut o;
    o.position = i.position;
    const float2 clip = float2(i.uv.x * 2.0 - 1.0, 1.0 - i.uv.y * 2.0);
    o.uv = float4(i.uv, clip * g_FocalLen.zw);
    return o;
}

#if defined(DEPTH_KIND)
float ssaoDepth(float2 uv)
{
    const float4 t = tex2D(depth_tex, uv);
#if DEPTH_KIND == 2
    const float d = depthFromBytes(t.arg);
#elif DEPTH_KIND == 3
    const float d = t.r;
#else
    const float d = depthFromBytes(t.rgb);
#endif
    return fs_projection_params.x / (1.0 - d * fs_projection_params.w);
}

float3 ssaoPosition(float2 uv)
{
    const float z = ssaoDepth(uv);
    const float2 clip = float2(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0);
    return float3(clip * g_FocalLen.zw * z, z);
}

// sin of the angle whose tangent is t.
float sinFromTan(float t)
{
    return t / sqrt(1.0 + t * t);
}

float4 ssaoPixel(float4 uv : TEXCOORD0) : COLOR
{
    const float z = ssaoDepth(uv.xy);
    const float3 P = float3(uv.zw * z, z);
    const float4 noise = tex2D(rotation_tex, uv.xy * g_Resolution.xy / 64.0);
    const float2 rotation = noise.bg * 2.0 - 1.0;
    // The radius on the screen, in coordinate units, per step.
    const float2 stepUV = g_Params.x * g_FocalLen.xy * 0.5 / max(z, 1e-4) / 4.0;
    const float biasSin = sinFromTan(g_Params2.y);
    float occlusion = 0;
    for (int d = 0; d < 8; ++d) {
        const float2 dir = float2(g_Directions[d].x * rotation.x - g_Directions[d].y * rotation.y,
                                  g_Directions[d].x * rotation.y + g_Directions[d].y * rotation.x);
        float horizon = biasSin;
        float weight = 0;
        for (int s = 1; s <= 4; ++s) {
            const float2 at = uv.xy + dir * stepUV * float(s) * float2(1, -1);
            const float3 D = ssaoPosition(at) - P;
            const float len2 = dot(D, D);
            const float h = sinFromTan(-D.z / max(length(D.xy), 1e-6));
            const float inside = len2 < g_Params2.z ? 1.0 : 0.0;
            const float raise = inside * (h > horizon ? 1.0 : 0.0);
            weight = raise > 0 ? saturate(1.0 - len2 * g_Params2.w * g_Params.y) : weight;
            horizon = raise > 0 ? h : horizon;
        }
        occlusion += (horizon - biasSin) * weight;
    }
    float ao = saturate(occlusion / 8.0 * g_Params.z);
    ao *= 1.0 - saturate((z - g_Params3.x) * g_Params3.z);
    ao *= saturate((z - g_Params4.x) * g_Params4.z);
    return float4(0, 0, 0, ao);
}
#endif

// --- Speed blur --------------------------------------------------------------
// Four reads from B along the motion vector's screen part plus its depth part
// as a zoom about the centre; the blend alpha is the squared screen speed
// times motionFactors.y.

#if defined(MOTION_REGISTERS)
#if MOTION_REGISTERS == 0
uniform float4 motionFactors : c0;
uniform float4 motionVector : c1;
#else
uniform float4 motionFactors : c128;
uniform float4 motionVector : c129;
#endif

struct SpeedBlurOut {
    float4 position : POSITION;
    float2 t0 : TEXCOORD0;
    float2 t1 : TEXCOORD1;
    float2 t2 : TEXCOORD2;
    float2 t3 : TEXCOORD3;
    float4 alpha : COLOR0;
};

SpeedBlurOut speedBlurVertex(ScreenIn i)
{
    SpeedBlurOut o;
    o.position = i.position;
    const float2 b = baseCoordinate(i.uv);
    const float2 offset = motionVector.xy + (b - 0.5) * motionVector.z;
    o.t0 = b;
    o.t1 = b + offset * (1.0 / 3.0);
    o.t2 = b + offset * (2.0 / 3.0);
    o.t3 = b + offset;
    o.alpha = saturate(dot(motionVector.xy, motionVector.xy) * motionFactors.y);
    return o;
}
#endif

sampler2D color_tex : TEXUNIT0;
sampler2D small_tex_pc0 : TEXUNIT0;
sampler2D small_tex_pc1 : TEXUNIT1;
sampler2D small_tex_pc2 : TEXUNIT2;
sampler2D small_tex_pc3 : TEXUNIT3;

float4 speedBlurPixel(float2 t0 : TEXCOORD0, float2 t1 : TEXCOORD1, float2 t2 : TEXCOORD2, float2 t3 : TEXCOORD3,
                      float4 alpha : COLOR0) : COLOR
{
    const float3 c = (tex2D(color_tex, t0).rgb + tex2D(color_tex, t1).rgb + tex2D(color_tex, t2).rgb +
                      tex2D(color_tex, t3).rgb) * 0.25;
    return float4(c, alpha.a);
}

// The same texture on four stages, one read each.
float4 speedBlurPixel4(float2 t0 : TEXCOORD0, float2 t1 : TEXCOORD1, float2 t2 : TEXCOORD2, float2 t3 : TEXCOORD3,
                       float4 alpha : COLOR0) : COLOR
{
    const float3 c = (tex2D(small_tex_pc0, t0).rgb + tex2D(small_tex_pc1, t1).rgb + tex2D(small_tex_pc2, t2).rgb +
                      tex2D(small_tex_pc3, t3).rgb) * 0.25;
    return float4(c, alpha.a);
}

// --- Ring effect -------------------------------------------------------------
// ringParams1 = (smear offset x, y, smear colour scale, smear alpha factor);
// ringParams2 = (glass map scale, glass scroll u, v, normal scale);
// rotMtx2D = the glass map's rotation rows; pixel c136 = (composite colour
// scale rgb, composite alpha factor).

uniform float4 ringParams1 : c132;
uniform float4 ringParams2 : c133;
uniform float4 rotMtx2D[2] : c134;
uniform float4 ringComposite : c136;

sampler2D layer0_sampler : TEXUNIT0;
sampler2D layer1_sampler : TEXUNIT1;
sampler2D layer2_sampler : TEXUNIT2;
sampler2D layer3_sampler : TEXUNIT3;

struct RingSmearOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
    float4 scale : TEXCOORD1;    // colour scale, alpha factor
};

// The blurred scene, read against the smear direction.
RingSmearOut ringSmearVertex(ScreenIn i)
{
    RingSmearOut o;
    o.position = i.position;
    o.uv = i.uv - ringParams1.xy;
    o.scale = float4(ringParams1.z, ringParams1.w, 0, 0);
    return o;
}

float4 ringSmearPixel(float2 uv : TEXCOORD0, float4 scale : TEXCOORD1) : COLOR
{
    return float4(tex2D(layer0_sampler, uv).rgb * scale.x, scale.y);
}

struct RingGlassOut {
    float4 position : POSITION;
    float4 uv : TEXCOORD0;       // xy B, zw the smeared coordinate
    float2 glass : TEXCOORD1;    // glass map coordinate
    float4 params : TEXCOORD2;   // colour scale, alpha factor, normal scale
};

RingGlassOut ringGlassVertex(ScreenIn i)
{
    RingGlassOut o;
    o.position = i.position;
    const float2 b = baseCoordinate(i.uv);
    const float2 centred = (b - 0.5) * ringParams2.x;
    o.uv = float4(b, b - ringParams1.xy);
    o.glass = float2(dot(centred, rotMtx2D[0].xy), dot(centred, rotMtx2D[1].xy)) + ringParams2.yz;
    o.params = float4(ringParams1.z, ringParams1.w, ringParams2.w, 0);
    return o;
}

// The glass map's red and green bend the coordinate.
float2 glassBend(float2 glass, float scale)
{
    return (tex2D(layer2_sampler, glass).rg * 2.0 - 1.0) * scale;
}

// layer0 the blurred scene, layer1 the previous accumulation, layer2 the
// glass map: the accumulation drifts along the smear through the glass.
float4 ringGlassSmearPixel(float4 uv : TEXCOORD0, float2 glass : TEXCOORD1, float4 params : TEXCOORD2) : COLOR
{
    const float2 bend = glassBend(glass, params.z);
    const float3 c = tex2D(layer0_sampler, uv.xy + bend).rgb * params.x + tex2D(layer1_sampler, uv.zw).rgb;
    return float4(c * 0.5, params.y);
}

// layer0 the scene, layer1 the accumulation, layer2 the glass map, layer3
// the blurred scene: the scene seen through the glass with the ring's light.
float4 ringCompositePixel(float4 uv : TEXCOORD0, float2 glass : TEXCOORD1, float4 params : TEXCOORD2) : COLOR
{
    const float4 g = tex2D(layer2_sampler, glass);
    const float2 bend = (g.rg * 2.0 - 1.0) * params.z;
    const float3 scene = tex2D(layer0_sampler, uv.xy + bend).rgb;
    const float3 light = tex2D(layer1_sampler, uv.xy + bend).rgb + tex2D(layer3_sampler, uv.xy).rgb;
    return float4(scene + light * ringComposite.rgb, saturate(g.a * ringComposite.a));
}

// --- Motion accumulation -----------------------------------------------------
// tex0 * x + tex1 * y: a group's running sum (1 / S, 0 or 1) or the blend of
// a finished group into the result (f, 1 - f).

uniform float4 motionAccumParams : c138;
sampler2D tex0 : TEXUNIT0;
sampler2D tex1 : TEXUNIT1;

float4 accumulationPixel(float4 uv : TEXCOORD0) : COLOR
{
    return tex2D(tex0, uv.xy) * motionAccumParams.x + tex2D(tex1, uv.xy) * motionAccumParams.y;
}

// --- Edge anti-aliasing ------------------------------------------------------
// The centre and its four diagonal neighbours; the luminance range across
// them times filter_params.x, less .y, capped at .z, blends the centre
// towards the neighbours' mean. Alpha is filter_params.w.

uniform float4 half_pixel_offsets : c20;   // -0.5 / W, 0.5 / H, 0.5 / W, 0.5 / H
uniform float4 filter_params : c0;

struct EdgeOut {
    float4 position : POSITION;
    float2 centre : TEXCOORD0;
    float4 d0 : TEXCOORD1;       // up-left, down-right
    float4 d1 : TEXCOORD2;       // up-right, down-left
};

EdgeOut edgeVertex(ScreenIn i)
{
    EdgeOut o;
    o.position = i.position;
    const float2 c = baseCoordinate(i.uv);
    const float2 h = half_pixel_offsets.zw * 2.0;
    o.centre = c;
    o.d0 = float4(c + float2(-h.x, -h.y), c + float2(h.x, h.y));
    o.d1 = float4(c + float2(h.x, -h.y), c + float2(-h.x, h.y));
    return o;
}

float luminance(float3 c)
{
    return dot(c, float3(0.299, 0.587, 0.114));
}

float4 edgePixel(float2 centre : TEXCOORD0, float4 d0 : TEXCOORD1, float4 d1 : TEXCOORD2) : COLOR
{
    const float3 c = tex2D(layer0_sampler, centre).rgb;
    const float3 a = tex2D(layer0_sampler, d0.xy).rgb;
    const float3 b = tex2D(layer0_sampler, d0.zw).rgb;
    const float3 e = tex2D(layer0_sampler, d1.xy).rgb;
    const float3 f = tex2D(layer0_sampler, d1.zw).rgb;
    const float la = luminance(a), lb = luminance(b), le = luminance(e), lf = luminance(f), lc = luminance(c);
    const float range = max(max(max(la, lb), max(le, lf)), lc) - min(min(min(la, lb), min(le, lf)), lc);
    const float blend = min(saturate(range * filter_params.x - filter_params.y), filter_params.z);
    return float4(lerp(c, (a + b + e + f) * 0.25, blend), filter_params.w);
}

// --- Lens --------------------------------------------------------------------
// A grid vertex at clip position p reads the scene at q (1 + k |q|^2) with
// q = p / (sx, sy): the cubic that RyRadialCubicDistort inverts, so the
// corners (barrel) or the edge midpoints (pincushion) still read the
// image's own. g_lensFilterParams = (sx, sy, |k|, 0).

uniform float4 g_lensFilterParams : c0;

struct LensOut {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

#if defined(LENS_SIGN)
LensOut lensVertex(ScreenIn i)
{
    LensOut o;
    o.position = i.position;
    const float2 q = i.position.xy / g_lensFilterParams.xy;
    const float2 s = q * (1.0 + LENS_SIGN * g_lensFilterParams.z * dot(q, q));
    o.uv = float2(s.x * 0.5 + 0.5, s.y * -0.5 + 0.5);
    return o;
}
#endif

float4 lensPixel(float2 uv : TEXCOORD0) : COLOR
{
    return tex2D(layer0_sampler, uv);
}
