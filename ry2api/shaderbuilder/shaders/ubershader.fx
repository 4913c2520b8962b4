#define UBERSHADER
// The material shader: one description of every material feature. The
// builder defines the feature symbols for a request and keeps only the
// branches, variables and helpers that request uses.
//
// Conventions of this source:
// - world space is row-vector (mul(position, world)); light directions
//   (lightPositionN.xyz) point from the surface towards the light;
// - the pixel colour is lit in linear light, then fogged, then scaled into
//   the HDR target range by the exposure uniform (hdr.hlsl).

// Values of the feature symbols. Hidden: they only steer the builder.
#pragma ry2_showDefine false
#define DISABLE 0
#define SURFACE_SMOOTH 1
#define SURFACE_NORMAL_MAP 2
#define SURFACE_PARALLAX_MAP 3
#define SURFACE_SELF_SHADOW_NORMAL_MAP 4
#define COMBINE_BASE 1
#define COMBINE_OVER 2
#define COMBINE_ADD 3
#define COMBINE_SUBTRACT 4
#define COMBINE_MULTIPLY 5
#define LIGHTING_LAMBERT 1
#define LIGHTING_PHONG 2
#define LIGHTING_ANISO 3
#define LIGHTING_BRDF 4
#define LIGHTING_SKIN 5
#define LIGHTING_EMISSIVE 6
#define LIGHTMAP_SMOOTH_LAMBERT 1
#define LIGHTMAP_SMOOTH_PHONG 2
#define LIGHTMAP_DIRECTIONAL_LAMBERT 3
#define LIGHTMAP_DIRECTIONAL_PHONG 4
#define LIGHTMAP_DIRECTIONAL_BRDF_LAMBERT 5
#define LIGHTMAP_DIRECTIONAL_BRDF_PHONG 6
#define LIGHTMAP_VERTEXLIT_LAMBERT 7
#define LIGHTMAP_VERTEXLIT_PHONG 8
#define ENVMAP_CUBE 1
#define ENVMAP_CUBE_SM11 2
#define PS2_SHINEMAP 3
#define SPECULAR_PHONG 1
#define FRESNEL_PERPIXEL 1
#define REFRACTION_DEFAULT 1
#define REFRACTION_GLASS 2
#define REFRACTION_WATER 3
#define FOG_VERTEX_PLANAR_EXPONENTIAL2 1
#define VERTEX_FAST_BLEND 1
#define VERTEX_FETCH_DISPLACEMENT 2
#define VERTEX_TRANSFORM_WATER 3
#define VERTEX_RAW 4
#define VERTEX_TRANSFORM_SKINNING 5
#define UVSET_ANIMATION 1
#define SHADERTYPE_CUSTOM 1
#define SHADERTYPE_WATER 2
#define SHADERTYPE_KUBO 3
#define WATERCOEF_AMPLITUDE 1
#define VTF_SURFACE_NORMAL_MAP 1
// The texture-coordinate sets (1-7) the vertex streams carry; a slot's
// source names one of them.
#define vs_uvSet0 1
#define vs_uvSet1 2
#define vs_uvSet2 3
#define vs_uvSet3 4
#define vs_uvSet4 5
#define vs_uvSet5 6
#define vs_uvSet6 7
#pragma ry2_showDefine true

// Vertex streams. Texture-coordinate sets 3 and 4 travel in the seventh and
// eighth coordinate streams; sets 5, 6 and 7 in the upper halves (zw) of the
// streams of sets 1, 2 and 3. Grouped meshes, never skinned, give each
// vertex's group number in its blend indices (x).
#pragma ry2_declare(attribute, float4, position, semantic_position)
#pragma ry2_declare(attribute, float3, normal, semantic_normal)
#pragma ry2_declare(attribute, float4, tangent, semantic_tangent)
#pragma ry2_declare(attribute, float4, vs_color0, semantic_color0)
#pragma ry2_declare(attribute, float4, vs_color1, semantic_color1)
#pragma ry2_declare(attribute, float2, vs_uvSet0, semantic_texcoord0)
#pragma ry2_declare(attribute, float2, vs_uvSet1, semantic_texcoord1)
#pragma ry2_declare(attribute, float2, vs_uvSet2, semantic_texcoord6)
#pragma ry2_declare(attribute, float2, vs_uvSet3, semantic_texcoord7)
#pragma ry2_declare(attribute, float4, vs_uvSet4, semantic_texcoord0)
#pragma ry2_declare(attribute, float4, vs_uvSet5, semantic_texcoord1)
#pragma ry2_declare(attribute, float4, vs_uvSet6, semantic_texcoord6)
#pragma ry2_declare(attribute, float4, blendWeights, semantic_blendWeight0)
#pragma ry2_declare(attribute, float4, blendIndices, semantic_blendIndices0)
#pragma ry2_declare(attribute, float4, position1, semantic_position1)

// Interpolated values.
#pragma ry2_declare(varying, float4, hpos, semantic_position)
#pragma ry2_declare(varying, float2, varying_uvSet0, default)
#pragma ry2_declare(varying, float2, varying_uvSet1, default)
#pragma ry2_declare(varying, float2, varying_uvSet2, default)
#pragma ry2_declare(varying, float2, varying_uvSet3, default)
#pragma ry2_declare(varying, float2, varying_uvSet4, default)
#pragma ry2_declare(varying, float2, varying_uvSet5, default)
#pragma ry2_declare(varying, float2, varying_uvSet6, default)
#pragma ry2_declare(varying, float4, varying_colorSet0, default)
#pragma ry2_declare(varying, float4, varying_colorSet1, default)
#pragma ry2_declare(varying, float3, varying_normal, default)
#pragma ry2_declare(varying, float3, varying_worldPos, default)
#pragma ry2_declare(varying, float3, varying_light, default)
// Two components: a one-component interpolator cannot be written through
// its swizzle. x the fog factor.
#pragma ry2_declare(varying, float2, varying_fog, default)
// x the dapple's limit.
#pragma ry2_declare(varying, float2, varying_dapple, default)
#pragma ry2_declare(varying, float3, varying_tangent, default)
#pragma ry2_declare(varying, float3, varying_bitangent, default)
#pragma ry2_declare(varying, float3, varying_eye, default)
#pragma ry2_declare(varying, float4, varying_clip, default)
#pragma ry2_declare(varying, float4, varying_prevClip, default)
#pragma ry2_declare(varying, float4, varying_shadowCoord, default)
#pragma ry2_declare(varying, float3, varying_reflect, default)
// The draw's tint (kTint): the draw colour, its w the draw's alpha.
#pragma ry2_declare(varying, float4, varying_tint, default)

#if defined(_SHADERBUILDER_DEBUG)
#pragma ry2_anchorPoint(uniform)
#pragma ry2_anchorPoint(attribute)
#pragma ry2_anchorPoint(varying)
#endif

#include "fog.hlsl"
#include "hdr.hlsl"
#include "deferredFilterLighting.hlsl"

// The lower pixel profile has no constant registers for the scene lights:
// there the light is summed per vertex.
#if PIXEL_SHADER_VERSION == 14 || defined(LOW_COST_SHADER)
#define LIGHT_PER_VERTEX 1
#endif

#if SURFACE_TYPE == SURFACE_NORMAL_MAP || SURFACE_TYPE == SURFACE_PARALLAX_MAP || SURFACE_TYPE == SURFACE_SELF_SHADOW_NORMAL_MAP
#if !defined(LIGHT_PER_VERTEX)
#define PIXEL_NORMAL_MAP 1
#endif
#endif
#if defined(PIXEL_NORMAL_MAP) || LIGHTING_MODEL == LIGHTING_ANISO || defined(FRACTAL_BUMP)
#define NEEDS_TANGENT_FRAME 1
#endif
#if defined(RENDER_FOR_SHADOW) || defined(MOTION_BLUR_PASS)
#define DEPTH_OR_VELOCITY_PASS 1
#endif

#if LIGHTING_MODEL == LIGHTING_LAMBERT || LIGHTING_MODEL == LIGHTING_PHONG || LIGHTING_MODEL == LIGHTING_ANISO || LIGHTING_MODEL == LIGHTING_BRDF || LIGHTING_MODEL == LIGHTING_SKIN
#define LIT_MATERIAL 1
#endif

#if defined(LIT_MATERIAL) && LIGHTMAP_STAGE == DISABLE
#define LIGHT_FROM_SCENE 1
#endif
#if LIGHTMAP_STAGE == LIGHTMAP_VERTEXLIT_LAMBERT || LIGHTMAP_STAGE == LIGHTMAP_VERTEXLIT_PHONG
#define LIGHT_FROM_VERTEX_COLOUR 1
#endif
#if defined(LIT_MATERIAL) && !defined(LIGHT_FROM_SCENE) && !defined(LIGHT_FROM_VERTEX_COLOUR)
#define LIGHT_FROM_LIGHTMAP 1
// The lightmap, a texture the engine's uniform table does not name (the
// render core binds it by this name): rgb the light reaching the surface.
sampler2D lightmap_sampler;
#endif

// ---------------------------------------------------------------------------
// Vertex stage

#if FUNC_computeWorldPosition == VERTEX_TRANSFORM_SKINNING
// Skinned position or direction: skinMatrix holds world-space bone
// matrices; two weights (the second 1 - the first) or four.
#pragma ry2_use(attribute, blendIndices)
#pragma ry2_use(attribute, blendWeights)
#pragma ry2_use(uniform, skinMatrix)
float4 skin(VertexInput vin, float4 p)
{
    float4 w = vin.blendWeights;
#if !defined(FOUR_WEIGHT_SKINNING)
    w = float4(w.x, 1 - w.x, 0, 0);
#endif
    float4 r = mul(p, skinMatrix[(int)vin.blendIndices.x]) * w.x + mul(p, skinMatrix[(int)vin.blendIndices.y]) * w.y;
#if defined(FOUR_WEIGHT_SKINNING)
    r = r + mul(p, skinMatrix[(int)vin.blendIndices.z]) * w.z + mul(p, skinMatrix[(int)vin.blendIndices.w]) * w.w;
#endif
    return r;
}
#endif

#if FUNC_computeWorldPosition == VERTEX_TRANSFORM_WATER
// Four waves over the world xz plane. waterTable[i] (i = 0-3): xy the
// wave's direction, z its wave number, w its amplitude; waterTable[4]: the
// four waves' phases.
#pragma ry2_use(uniform, waterTable)
float waterHeight(float2 xz, float coefficient)
{
    float h = 0;
    h = h + waterTable[0].w * sin(dot(waterTable[0].xy, xz) * waterTable[0].z + waterTable[4].x);
    h = h + waterTable[1].w * sin(dot(waterTable[1].xy, xz) * waterTable[1].z + waterTable[4].y);
    h = h + waterTable[2].w * sin(dot(waterTable[2].xy, xz) * waterTable[2].z + waterTable[4].z);
    h = h + waterTable[3].w * sin(dot(waterTable[3].xy, xz) * waterTable[3].z + waterTable[4].w);
    return h * coefficient;
}
#endif

#if defined(VERTEX_GROUP)
#if FUNC_computeWorldPosition == VERTEX_TRANSFORM_SKINNING
// The group states share their registers with the bone matrices: skinned
// meshes are not grouped.
#else
#define GROUPED_VERTICES 1
#endif
#endif

#if defined(GROUPED_VERTICES)
// The state of the vertex's group: vertexGroupStates packs four groups to a
// register (group g in component g % 4 of element g / 4). A state scales the
// group about the object's origin: 1 draws it as built, 0 collapses it to a
// point, so that it draws nothing.
#pragma ry2_use(attribute, blendIndices)
#pragma ry2_use(uniform, vertexGroupStates)
float vertexGroupState(VertexInput vin)
{
    float g = floor(vin.blendIndices.x + 0.5);
    float element = floor(g * 0.25);
    float lane = g - element * 4;
    float4 states = vertexGroupStates[(int)element];
    return dot(states, step(abs(lane - float4(0, 1, 2, 3)), float4(0.5, 0.5, 0.5, 0.5)));
}
#endif

// World position of the vertex.
float4 computeWorldPosition(VertexInput vin)
{
#pragma ry2_use(attribute, position)
    float4 p = vin.position;
#if defined(GROUPED_VERTICES)
    p = float4(p.xyz * vertexGroupState(vin), p.w);
#endif
#if defined(HAS_BLENDSHAPE)
    // The blend shape's offset, weighted when the stream was built.
#pragma ry2_use(attribute, position1)
    p = float4(p.xyz + vin.position1.xyz, p.w);
#endif
#if FUNC_computeWorldPosition == VERTEX_RAW
    return p;
#elif FUNC_computeWorldPosition == VERTEX_FAST_BLEND
    // Two world matrices blended by their weights (x first, y second).
#pragma ry2_use(uniform, worldParams)
#pragma ry2_use(uniform, vs_fastBlendWeights)
    return mul(p, worldParams[0]) * vs_fastBlendWeights.x + mul(p, worldParams[1]) * vs_fastBlendWeights.y;
#elif FUNC_computeWorldPosition == VERTEX_TRANSFORM_SKINNING
    return skin(vin, p);
#elif FUNC_computeWorldPosition == VERTEX_TRANSFORM_WATER
#pragma ry2_use(uniform, world)
    float4 w = mul(p, world);
    float coefficient = 1;
#if FUNC_WATERCOEF == WATERCOEF_AMPLITUDE
    // The vertex colour's alpha scales the waves (still water at 0).
#pragma ry2_use(attribute, vs_color0)
    coefficient = vin.vs_color0.a;
#endif
    return float4(w.x, w.y + waterHeight(w.xz, coefficient), w.z, w.w);
#elif FUNC_computeWorldPosition == VERTEX_FETCH_DISPLACEMENT
    // The vertex programs have no texture fetch: the height field's
    // constant offset moves the vertex along its normal.
#pragma ry2_use(uniform, world)
#pragma ry2_use(uniform, vtf_kOffset)
#pragma ry2_use(attribute, normal)
    return mul(float4(p.xyz + vin.normal * vtf_kOffset, p.w), world);
#else
#pragma ry2_use(uniform, world)
    return mul(p, world);
#endif
}

// Projected position of the vertex.
float4 computeClipPosition(VertexInput vin, float4 worldPos)
{
#if FUNC_computeWorldPosition == VERTEX_RAW
    // Pre-transformed vertices: x and y in target pixels, z the depth;
    // vs_viewportScaleBias maps pixels to clip space (xy scale, zw bias).
#pragma ry2_use(uniform, vs_viewportScaleBias)
    float4 p = float4(vin.position.xy * vs_viewportScaleBias.xy + vs_viewportScaleBias.zw, vin.position.z, 1);
#if defined(USE2DW)
    // w carries 1/w of the original projection: interpolation stays
    // perspective-correct.
    p = p / vin.position.w;
#endif
#elif defined(GENERATE_DUAL_PARABOLOID_SHADOWMAP)
    // One hemisphere of the light's view (vs_view): the direction bent onto
    // the paraboloid, the depth the distance between near and far
    // (vs_projection_params x and y).
#pragma ry2_use(uniform, vs_view)
#pragma ry2_use(uniform, vs_projection_params)
    float4 v = mul(worldPos, vs_view);
    float len = length(v.xyz);
    float3 d = v.xyz / len;
    float4 p = float4(d.xy / (d.z + 1), (len - vs_projection_params.x) / (vs_projection_params.y - vs_projection_params.x), 1);
#else
#pragma ry2_use(uniform, viewProj)
    float4 p = mul(worldPos, viewProj);
#endif
#if defined(PERSPECTIVE_DIVIDE_IN_VERTEX_SHADER)
    p = p / p.w;
#endif
    return p;
}

float3 transformDirection(VertexInput vin, float3 d)
{
#if FUNC_computeWorldPosition == VERTEX_FAST_BLEND
#pragma ry2_use(uniform, worldParams)
#pragma ry2_use(uniform, vs_fastBlendWeights)
    return mul(float4(d, 0), worldParams[0]).xyz * vs_fastBlendWeights.x +
           mul(float4(d, 0), worldParams[1]).xyz * vs_fastBlendWeights.y;
#elif FUNC_computeWorldPosition == VERTEX_TRANSFORM_SKINNING
    return skin(vin, float4(d, 0)).xyz;
#elif FUNC_computeWorldPosition == VERTEX_RAW
    return d;
#else
#pragma ry2_use(uniform, world)
    return mul(float4(d, 0), world).xyz;
#endif
}

float3 computeWorldNormal(VertexInput vin)
{
#pragma ry2_use(attribute, normal)
    return normalize(transformDirection(vin, vin.normal));
}

#if defined(LIGHT_FROM_SCENE) && defined(LIGHT_PER_VERTEX)
// Ambient and the two scene lights on a world normal.
#pragma ry2_use(uniform, vs_ambientColor)
#pragma ry2_use(uniform, vs_sceneAmbientColor)
#pragma ry2_use(uniform, vs_lightColor0)
#pragma ry2_use(uniform, vs_lightPosition0)
#pragma ry2_use(uniform, vs_lightColor1)
#pragma ry2_use(uniform, vs_lightPosition1)
float3 vertexLight(float3 n)
{
    float3 ambient = vs_ambientColor.rgb * vs_sceneAmbientColor.rgb;
#if defined(MODULATE_AMB_INC)
    // The incandescent colour tints the ambient light.
#pragma ry2_use(uniform, vs_incandescentGlow)
    ambient = ambient * vs_incandescentGlow.rgb;
#endif
    return ambient + vs_lightColor0.rgb * saturate(dot(n, vs_lightPosition0.xyz)) +
           vs_lightColor1.rgb * saturate(dot(n, vs_lightPosition1.xyz));
}
#endif

VertexOutput vertexProgram(VertexInput vin)
{
    VertexOutput vout;
    float4 worldPos = computeWorldPosition(vin);
#pragma ry2_use(varying, hpos)
    hpos = computeClipPosition(vin, worldPos);

    // Texture coordinates: each slot from the set the preamble gave it,
    // moved by its layer's animated offset (uvOffset01: layers 0 and 1,
    // uvOffset23: layers 2 and 3, u then v).
#if defined(varying_uvSet0_source)
#pragma ry2_use(varying, varying_uvSet0)
#pragma ry2_use(attribute, *varying_uvSet0_source)
#if varying_uvSet0_source > 4
    varying_uvSet0 = vin.varying_uvSet0_source.zw;
#else
    varying_uvSet0 = vin.varying_uvSet0_source;
#endif
#if FUNC_UVSET_0 == UVSET_ANIMATION
#pragma ry2_use(uniform, uvOffset01)
    varying_uvSet0 = varying_uvSet0 + uvOffset01.xy;
#endif
#endif
#if defined(varying_uvSet1_source)
#pragma ry2_use(varying, varying_uvSet1)
#pragma ry2_use(attribute, *varying_uvSet1_source)
#if varying_uvSet1_source > 4
    varying_uvSet1 = vin.varying_uvSet1_source.zw;
#else
    varying_uvSet1 = vin.varying_uvSet1_source;
#endif
#if FUNC_UVSET_1 == UVSET_ANIMATION
#pragma ry2_use(uniform, uvOffset01)
    varying_uvSet1 = varying_uvSet1 + uvOffset01.zw;
#endif
#endif
#if defined(varying_uvSet2_source)
#pragma ry2_use(varying, varying_uvSet2)
#pragma ry2_use(attribute, *varying_uvSet2_source)
#if varying_uvSet2_source > 4
    varying_uvSet2 = vin.varying_uvSet2_source.zw;
#else
    varying_uvSet2 = vin.varying_uvSet2_source;
#endif
#if FUNC_UVSET_2 == UVSET_ANIMATION
#pragma ry2_use(uniform, uvOffset23)
    varying_uvSet2 = varying_uvSet2 + uvOffset23.xy;
#endif
#endif
#if defined(varying_uvSet3_source)
#pragma ry2_use(varying, varying_uvSet3)
#pragma ry2_use(attribute, *varying_uvSet3_source)
#if varying_uvSet3_source > 4
    varying_uvSet3 = vin.varying_uvSet3_source.zw;
#else
    varying_uvSet3 = vin.varying_uvSet3_source;
#endif
#if FUNC_UVSET_3 == UVSET_ANIMATION
#pragma ry2_use(uniform, uvOffset23)
    varying_uvSet3 = varying_uvSet3 + uvOffset23.zw;
#endif
#endif
#if defined(varying_uvSet4_source)
#pragma ry2_use(varying, varying_uvSet4)
#pragma ry2_use(attribute, *varying_uvSet4_source)
#if varying_uvSet4_source > 4
    varying_uvSet4 = vin.varying_uvSet4_source.zw;
#else
    varying_uvSet4 = vin.varying_uvSet4_source;
#endif
#endif
#if defined(varying_uvSet5_source)
#pragma ry2_use(varying, varying_uvSet5)
#pragma ry2_use(attribute, *varying_uvSet5_source)
#if varying_uvSet5_source > 4
    varying_uvSet5 = vin.varying_uvSet5_source.zw;
#else
    varying_uvSet5 = vin.varying_uvSet5_source;
#endif
#endif
#if defined(varying_uvSet6_source)
#pragma ry2_use(varying, varying_uvSet6)
#pragma ry2_use(attribute, *varying_uvSet6_source)
#if varying_uvSet6_source > 4
    varying_uvSet6 = vin.varying_uvSet6_source.zw;
#else
    varying_uvSet6 = vin.varying_uvSet6_source;
#endif
#endif

    // Vertex colours.
#if defined(LAYER0_COLORSET) || defined(AMBIENT_OCCLUSION)
#pragma ry2_use(attribute, vs_color0)
#pragma ry2_use(varying, varying_colorSet0)
    varying_colorSet0 = vin.vs_color0;
#if defined(LAYER0_COLORSET) && !defined(AMBIENT_OCCLUSION) && defined(COLOR_FACTOR)
    // Vertex colours are written on the 0x80-is-full scale (untextured
    // batches halve theirs, the GUI halves a bitmap's tint; the primitive
    // routines keep alpha's doubled copy in the normal's fourth byte): scale
    // them back so white draws white and a full-opacity vertex covers.
    varying_colorSet0.rgb = vin.vs_color0.rgb * COLOR_FACTOR;
    varying_colorSet0.a = saturate(vin.vs_color0.a * COLOR_FACTOR);
#endif
#endif
#if defined(LAYER1_COLORSET) || defined(LIGHT_FROM_VERTEX_COLOUR)
#pragma ry2_use(attribute, vs_color1)
#pragma ry2_use(varying, varying_colorSet1)
    varying_colorSet1 = vin.vs_color1;
#endif

    // Lighting inputs.
#if defined(LIGHT_FROM_SCENE) && defined(LIGHT_PER_VERTEX)
#pragma ry2_use(varying, varying_light)
    varying_light = vertexLight(computeWorldNormal(vin));
#elif !defined(DEPTH_OR_VELOCITY_PASS)
#pragma ry2_use(varying, varying_normal)
    varying_normal = computeWorldNormal(vin);
#endif
#if defined(NEEDS_TANGENT_FRAME) && !defined(DEPTH_OR_VELOCITY_PASS)
    // tangent.w: the handedness of the bitangent; bitangentFlip (1 or -1)
    // the material's own flip of it.
#pragma ry2_use(attribute, tangent)
#pragma ry2_use(uniform, bitangentFlip)
#pragma ry2_use(varying, varying_tangent)
#pragma ry2_use(varying, varying_bitangent)
    varying_tangent = normalize(transformDirection(vin, vin.tangent.xyz));
    varying_bitangent = cross(computeWorldNormal(vin), varying_tangent) * (vin.tangent.w * bitangentFlip);
#if defined(ADJUSTED_LIGHTING_SUPPORTED)
    // A mirrored object turns the handedness of its tangent frame:
    // vs_lightingAdjust.y is -1 while one is drawn, else 1.
#pragma ry2_use(uniform, vs_lightingAdjust)
    varying_bitangent = varying_bitangent * vs_lightingAdjust.y;
#endif
#endif
#if !defined(DEPTH_OR_VELOCITY_PASS) && !defined(LIGHT_PER_VERTEX)
    // From the surface towards the camera, world space.
#pragma ry2_use(uniform, worldCamPos)
#pragma ry2_use(varying, varying_eye)
    varying_eye = worldCamPos.xyz - worldPos.xyz;
#endif
#if ENVMAP_STAGE == ENVMAP_CUBE_SM11 || (defined(LIGHT_PER_VERTEX) && defined(ENVMAP_STAGE))
    // The lower profiles reflect per vertex.
#pragma ry2_use(uniform, worldCamPos)
#pragma ry2_use(varying, varying_reflect)
    varying_reflect = reflect(worldPos.xyz - worldCamPos.xyz, computeWorldNormal(vin));
#endif
#if ENVMAP_STAGE == PS2_SHINEMAP
    // Shine-map coordinates from the normal through ps2ShineMtx.
#pragma ry2_use(uniform, ps2ShineMtx)
#pragma ry2_use(varying, varying_reflect)
    varying_reflect = mul(float4(computeWorldNormal(vin), 1), ps2ShineMtx).xyz;
#endif
#if defined(RENDER_FOR_SHADOW) || defined(DEPTHRT_OUTPUT) || REFRACTION_STAGE != DISABLE
#pragma ry2_use(varying, varying_clip)
    varying_clip = hpos;
#endif
#if defined(GENERATE_CUBE_SHADOWMAP)
    // Distance to the light (worldCamPos while the cube face is drawn) over
    // the far distance.
#pragma ry2_use(uniform, worldCamPos)
#pragma ry2_use(uniform, vs_projection_params)
#pragma ry2_use(varying, varying_clip)
    varying_clip = float4(0, 0, length(worldPos.xyz - worldCamPos.xyz) / vs_projection_params.y, 1);
#endif
#if defined(MOTION_BLUR_PASS)
    // The same vertex a frame earlier: prevWorld (or the current world),
    // prevView, projection.
#pragma ry2_use(attribute, position)
#pragma ry2_use(uniform, prevView)
#pragma ry2_use(uniform, projection)
#pragma ry2_use(varying, varying_clip)
#pragma ry2_use(varying, varying_prevClip)
#if defined(COMPUTE_PREVIOUS_WORLD_POS)
#pragma ry2_use(uniform, prevWorld)
    float4 previous = mul(vin.position, prevWorld);
#else
    float4 previous = worldPos;
#endif
    varying_prevClip = mul(mul(previous, prevView), projection);
    varying_clip = hpos;
#endif
#if defined(USE_SHADOWMAP) && !defined(DONT_RECEIVE_SHADOW)
    // Shadow-map coordinates: lightRotationMtx maps world space into the
    // first cascade's light projection (xy -1 to 1 across it, z the depth).
#pragma ry2_use(uniform, lightRotationMtx)
#pragma ry2_use(varying, varying_shadowCoord)
    varying_shadowCoord = mul(worldPos, lightRotationMtx);
#endif
#if defined(USE_FORWARD_POINT_LIGHT) || defined(DAPPLE)
#pragma ry2_use(varying, varying_worldPos)
    varying_worldPos = worldPos.xyz;
#endif
#if defined(DAPPLE) && !defined(LIGHT_PER_VERTEX)
    // dappleLimit: the least of the sun the dapple leaves.
#pragma ry2_use(uniform, dappleLimit)
#pragma ry2_use(varying, varying_dapple)
    varying_dapple = float2(dappleLimit, 0);
#endif
#if !defined(DEPTH_OR_VELOCITY_PASS)
#pragma ry2_use(uniform, kTint)
#pragma ry2_use(varying, varying_tint)
    varying_tint = kTint;
#endif

#if FOG_STAGE == FOG_VERTEX_PLANAR_EXPONENTIAL2
#pragma ry2_use(varying, varying_fog)
    varying_fog = float2(fogFactor(hpos.w), 0);
#endif
    return vout;
}

// ---------------------------------------------------------------------------
// Pixel stage

// The lowest pixel profile has no register for the time: its coordinates
// stay still.
#if defined(TEXTURE_ANIMATION_MAP) && PIXEL_SHADER_VERSION != 14
#define ANIMATED_UV 1
#endif

#if defined(ANIMATED_UV)
// Animated texture coordinates: the map's red channel picks a curve, the
// curve texture gives the offset at the current time (time.x).
#pragma ry2_use(uniform, texAnimMap_sampler)
#pragma ry2_use(uniform, texAnimCurves_sampler)
#pragma ry2_use(uniform, time)
float2 animatedUV(float2 uv)
{
    float curve = tex2D(texAnimMap_sampler, uv).r;
    return uv + tex2D(texAnimCurves_sampler, float2(time.x, curve)).xy;
}
#endif

// One layer's colour: its diffuse colour, times its texture when it has one.
// layerN_diffuse: rgb the colour, a the layer's opacity.
#if defined(LAYER0_UVSET) || defined(LAYER0_DIFFUSEENABLE)
#pragma ry2_use(uniform, layer0_diffuse)
float4 layer0Colour(VertexOutput vout)
{
    float4 c = layer0_diffuse;
#if defined(LAYER0_UVSET)
#pragma ry2_use(varying, *LAYER0_UVSET)
#pragma ry2_use(uniform, layer0_sampler)
#if defined(ANIMATED_UV)
    c = c * tex2D(layer0_sampler, animatedUV(LAYER0_UVSET_VAL));
#else
    c = c * tex2D(layer0_sampler, LAYER0_UVSET_VAL);
#endif
#endif
#if defined(LAYER0_COLORSET)
#pragma ry2_use(varying, varying_colorSet0)
    c = c * varying_colorSet0;
#endif
    return c;
}
#endif

#if defined(COMBINE_OP_1)
#pragma ry2_use(uniform, layer1_diffuse)
float4 layer1Colour(VertexOutput vout)
{
    float4 c = layer1_diffuse;
#if defined(LAYER1_UVSET)
#pragma ry2_use(varying, *LAYER1_UVSET)
#pragma ry2_use(uniform, layer1_sampler)
    c = c * tex2D(layer1_sampler, LAYER1_UVSET_VAL);
#endif
#if defined(LAYER1_ALPHA)
#pragma ry2_use(varying, *LAYER1_COLORSET)
    c.a = c.a * LAYER1_COLORSET.a;
#endif
    return c;
}
#endif

#if defined(COMBINE_OP_2)
#pragma ry2_use(uniform, layer2_diffuse)
float4 layer2Colour(VertexOutput vout)
{
    float4 c = layer2_diffuse;
#if defined(LAYER2_UVSET)
#pragma ry2_use(varying, *LAYER2_UVSET)
#pragma ry2_use(uniform, layer2_sampler)
    c = c * tex2D(layer2_sampler, LAYER2_UVSET_VAL);
#endif
#if defined(LAYER2_ALPHA)
#pragma ry2_use(varying, *LAYER1_COLORSET)
    c.a = c.a * LAYER1_COLORSET.a;
#endif
    return c;
}
#endif

#if defined(COMBINE_OP_3)
#pragma ry2_use(uniform, layer3_diffuse)
float4 layer3Colour(VertexOutput vout)
{
    float4 c = layer3_diffuse;
#if defined(LAYER3_UVSET)
#pragma ry2_use(varying, *LAYER3_UVSET)
#pragma ry2_use(uniform, layer3_sampler)
    c = c * tex2D(layer3_sampler, LAYER3_UVSET_VAL);
#endif
#if defined(LAYER3_ALPHA)
#pragma ry2_use(varying, *LAYER1_COLORSET)
    c.a = c.a * LAYER1_COLORSET.a;
#endif
    return c;
}
#endif

// Layer combines: the upper layer weighs in with its alpha; the base alpha
// stays.
float4 combineOver(float4 base, float4 layer) { return float4(lerp(base.rgb, layer.rgb, layer.a), base.a); }
float4 combineAdd(float4 base, float4 layer) { return float4(base.rgb + layer.rgb * layer.a, base.a); }
float4 combineSubtract(float4 base, float4 layer) { return float4(base.rgb - layer.rgb * layer.a, base.a); }
float4 combineMultiply(float4 base, float4 layer) { return float4(base.rgb * lerp(float3(1, 1, 1), layer.rgb, layer.a), base.a); }

#if defined(HDRALPHA_DIFFUSE) || defined(HDRALPHA_ENVMAP)
// A texture alpha that lifts its colour into the HDR range: 0 leaves the
// colour, 1 scales it to the top of the range (1 / exposure.z).
#pragma ry2_use(uniform, exposure)
float3 hdrFromAlpha(float4 c)
{
    return c.rgb * lerp(1, 1 / exposure.z, c.a);
}
#endif

float4 materialAlbedo(VertexOutput vout)
{
#if defined(LAYER0_UVSET) || defined(LAYER0_DIFFUSEENABLE)
    float4 albedo = layer0Colour(vout);
#else
    float4 albedo = float4(1, 1, 1, 1);
#endif
#if COMBINE_OP_1 == COMBINE_OVER
    albedo = combineOver(albedo, layer1Colour(vout));
#elif COMBINE_OP_1 == COMBINE_ADD
    albedo = combineAdd(albedo, layer1Colour(vout));
#elif COMBINE_OP_1 == COMBINE_SUBTRACT
    albedo = combineSubtract(albedo, layer1Colour(vout));
#elif COMBINE_OP_1 == COMBINE_MULTIPLY
    albedo = combineMultiply(albedo, layer1Colour(vout));
#endif
#if COMBINE_OP_2 == COMBINE_OVER
    albedo = combineOver(albedo, layer2Colour(vout));
#elif COMBINE_OP_2 == COMBINE_ADD
    albedo = combineAdd(albedo, layer2Colour(vout));
#elif COMBINE_OP_2 == COMBINE_SUBTRACT
    albedo = combineSubtract(albedo, layer2Colour(vout));
#elif COMBINE_OP_2 == COMBINE_MULTIPLY
    albedo = combineMultiply(albedo, layer2Colour(vout));
#endif
#if COMBINE_OP_3 == COMBINE_OVER
    albedo = combineOver(albedo, layer3Colour(vout));
#elif COMBINE_OP_3 == COMBINE_ADD
    albedo = combineAdd(albedo, layer3Colour(vout));
#elif COMBINE_OP_3 == COMBINE_SUBTRACT
    albedo = combineSubtract(albedo, layer3Colour(vout));
#elif COMBINE_OP_3 == COMBINE_MULTIPLY
    albedo = combineMultiply(albedo, layer3Colour(vout));
#endif
#if defined(FRACTAL)
    // fractal_params: x the noise's strength, y its scale over the surface.
#pragma ry2_use(uniform, fractal_params)
#pragma ry2_use(uniform, perm_sampler)
#if defined(LAYER0_UVSET)
    float noise = tex2D(perm_sampler, LAYER0_UVSET_VAL * fractal_params.y).r;
    albedo.rgb = albedo.rgb * (1 + (noise - 0.5) * fractal_params.x);
#endif
#endif
#if defined(HDRALPHA_DIFFUSE)
    albedo = float4(hdrFromAlpha(albedo), 1);
#endif
    return albedo;
}

#if !defined(LIGHT_PER_VERTEX) && !defined(DEPTH_OR_VELOCITY_PASS)
// A normal-map texel as a tangent-space direction.
float3 unpackNormal(float4 t)
{
#if defined(SWIZZLE_NORMAL_MAPS)
    float3 n = t.agb * 2 - 1;
#else
    float3 n = t.xyz * 2 - 1;
#endif
    return n;
}

#if SURFACE_TYPE == SURFACE_PARALLAX_MAP
// Parallax: the height in the normal map's alpha moves the coordinates
// along the view direction. surface_params: x height scale, y bias.
#pragma ry2_use(uniform, surface_params)
float2 parallaxUV(VertexOutput vout, float2 uv)
{
    float3 e = normalize(varying_eye);
    float2 eyeTS = float2(dot(e, varying_tangent), dot(e, varying_bitangent));
    float h = tex2D(surface_sampler, uv).a * surface_params.x - surface_params.y;
#if defined(FLIP_PARALLAX)
    h = -h;
#endif
    return uv + eyeTS * h;
}
#endif

// The shading normal, world space.
float3 surfaceNormal(VertexOutput vout)
{
#pragma ry2_use(varying, varying_normal)
    float3 n = normalize(varying_normal);
#if defined(PIXEL_NORMAL_MAP)
#pragma ry2_use(varying, *SURFACE_UVSET)
#pragma ry2_use(uniform, surface_sampler)
#pragma ry2_use(varying, varying_tangent)
#pragma ry2_use(varying, varying_bitangent)
#if SURFACE_TYPE == SURFACE_PARALLAX_MAP
#pragma ry2_use(varying, varying_eye)
    float3 t = unpackNormal(tex2D(surface_sampler, parallaxUV(vout, SURFACE_UVSET_VAL)));
#else
    float3 t = unpackNormal(tex2D(surface_sampler, SURFACE_UVSET_VAL));
#endif
#if defined(DOUBLE_RANGE_NORMAL_MAP_1)
    t = float3(t.xy * 2, t.z);
#endif
#if SURFACE_TYPE2 != SURFACE_SMOOTH && defined(SURFACE_TYPE2)
    // The second layer's normal map adds its slope.
#pragma ry2_use(varying, *LAYER1_UVSET)
#pragma ry2_use(uniform, surface2_sampler)
    float3 t2 = unpackNormal(tex2D(surface2_sampler, LAYER1_UVSET_VAL));
#if defined(DOUBLE_RANGE_NORMAL_MAP_2)
    t2 = float3(t2.xy * 2, t2.z);
#endif
    t = float3(t.xy + t2.xy, t.z);
#endif
    n = normalize(t.x * varying_tangent + t.y * varying_bitangent + t.z * n);
#endif
#if FUNC_fs_computeVTFNormal == VTF_SURFACE_NORMAL_MAP
    // The height field's normal map (world space) blended in by vtf_kNormal.
#pragma ry2_use(varying, *VTF_NORMAL_UVSET)
#pragma ry2_use(uniform, vtfNormal_sampler)
#pragma ry2_use(uniform, vtf_kNormal)
    n = normalize(lerp(n, unpackNormal(tex2D(vtfNormal_sampler, VTF_NORMAL_UVSET_VAL)), vtf_kNormal));
#endif
#if defined(FRACTAL_BUMP) && defined(LAYER0_UVSET)
    // The noise's gradient tilts the normal. fractal_params: z the tilt.
#pragma ry2_use(uniform, permgrad_sampler)
#pragma ry2_use(uniform, fractal_params)
#pragma ry2_use(varying, varying_tangent)
#pragma ry2_use(varying, varying_bitangent)
    float2 g = tex2D(permgrad_sampler, LAYER0_UVSET_VAL * fractal_params.y).xy * 2 - 1;
    n = normalize(n + (g.x * varying_tangent + g.y * varying_bitangent) * fractal_params.z);
#endif
    return n;
}
#endif

#if defined(USE_SHADOWMAP) && !defined(DONT_RECEIVE_SHADOW) && !defined(LIGHT_PER_VERTEX)
// The shadow map and its cascades, which the engine's uniform table does not
// name: the render core's shadow-map binding puts the map on stage 15 and the
// light's cascade block from c153 on (the vectors the deferred programs read
// for the same map at the same registers). Up to four cascades, nested
// squares around the light's focus, share one map of four bands stacked down
// it: cascade i takes the receivers whose squared radius in the first
// cascade's projection, max(x^2, y^2), lies between MinRadiusSq[i] and
// MaxRadiusSq[i], and maps that projection into its own by CascadeUVScale[i]
// and, for the depth, CascadeZScale[i] and CascadeZShift[i].
sampler2D shadowMap_sampler : TEXUNIT15;
uniform float4 MinRadiusSq : c157;
uniform float4 MaxRadiusSq : c158;
uniform float4 CascadeUVScale : c159;
uniform float4 CascadeZScale : c160;
uniform float4 CascadeZShift : c161;
#if !defined(NVIDIA_SHADOWS)
// The depth a shadow-map texel holds.
float storedDepth(float2 uv)
{
    float4 texel = tex2D(shadowMap_sampler, uv);
#if defined(ATI_SHADOWS)
    return texel.r;
#elif defined(_DEPTH_BOTH_RGB)
    // 24 bits in red, green and blue, most significant first, as the
    // deferred programs read the same maps.
    float3 bytes = floor(texel.rgb * 255.0 + 0.5);
    return dot(bytes, float3(65536.0, 256.0, 1.0)) / 16777215.0;
#elif defined(_DEPTH_BOTH_ARG)
    // The same in alpha, red and green.
    float3 bytes = floor(texel.arg * 255.0 + 0.5);
    return dot(bytes, float3(65536.0, 256.0, 1.0)) / 16777215.0;
#else
    return texel.r;
#endif
}
#endif

// 1 where the scene's first light reaches the receiver, 0 in its shadow; a
// receiver outside every cascade is lit.
float shadowTerm(VertexOutput vout)
{
#pragma ry2_use(varying, varying_shadowCoord)
    float3 q = varying_shadowCoord.xyz / varying_shadowCoord.w;
    float rho = max(q.x * q.x, q.y * q.y);
    float4 m = (rho > MinRadiusSq) * (rho < MaxRadiusSq);
    float inside = dot(m, float4(1, 1, 1, 1));
    float2 uv = q.xy * dot(m, CascadeUVScale) * float2(0.5, -0.125) + float2(0.5, 0.125);
    uv.y = uv.y + dot(m, float4(0, 0.25, 0.5, 0.75));
    float z = q.z * dot(m, CascadeZScale) + dot(m, CascadeZShift);
#if defined(NVIDIA_SHADOWS)
    // The depth texture compares in the sampler.
    float lit = tex2Dproj(shadowMap_sampler, float4(uv, z, 1)).r;
#else
    // A receiver beyond the last caster still compares below the cleared 1.0.
    z = min(z, 0.99);
#if defined(_MANUALPCF) || defined(_FETCH4PCF)
    // Four taps a texel of the 1024 x 4096 map apart, each 1 where the
    // receiver is behind the tap's depth, blended by the position between
    // them (a four-sample fetch returns the same four depths at once).
    const float2 texelSize = float2(1.0 / 1024.0, 1.0 / 4096.0);
    float s00 = z > storedDepth(uv);
    float s10 = z > storedDepth(uv + float2(texelSize.x, 0));
    float s01 = z > storedDepth(uv + float2(0, texelSize.y));
    float s11 = z > storedDepth(uv + texelSize);
    float2 f = frac(uv * float2(1024.0, 4096.0));
    float lit = 1 - lerp(lerp(s00, s10, f.x), lerp(s01, s11, f.x), f.y);
#else
    float lit = step(z, storedDepth(uv));
#endif
#endif
    return lerp(1, lit, saturate(inside));
}
#endif

#if !defined(LIGHT_PER_VERTEX) && !defined(DEPTH_OR_VELOCITY_PASS)
// Diffuse term of one light for the lighting model: Lambert, wrapped for
// BRDF (brdf_params.x) and skin (surface_params2.x the wrap).
float diffuseTerm(float3 n, float3 l)
{
#if LIGHTING_MODEL == LIGHTING_BRDF
#pragma ry2_use(uniform, brdf_params)
    return saturate((dot(n, l) + brdf_params.x) / (1 + brdf_params.x));
#elif LIGHTING_MODEL == LIGHTING_SKIN
#pragma ry2_use(uniform, surface_params2)
    return saturate((dot(n, l) + surface_params2.x) / (1 + surface_params2.x));
#else
    return saturate(dot(n, l));
#endif
}

// Specular term of one light: Blinn-Phong, or along the tangent for the
// anisotropic model. specular_params: x the power, y the intensity.
#pragma ry2_use(uniform, specular_params)
float specularTerm(VertexOutput vout, float3 n, float3 l, float3 e)
{
    float3 h = normalize(l + e);
#if LIGHTING_MODEL == LIGHTING_ANISO
#pragma ry2_use(varying, varying_tangent)
#pragma ry2_use(varying, varying_bitangent)
#if defined(ANISO_FLIP)
    float th = dot(normalize(varying_bitangent), h);
#else
    float th = dot(normalize(varying_tangent), h);
#endif
    float base = sqrt(saturate(1 - th * th));
#else
    float base = saturate(dot(n, h));
#endif
    return pow(max(base, 0.0001), specular_params.x) * specular_params.y * step(0, dot(n, l));
}

#if defined(SPECULAR_UVSET) || defined(SPECULAR_SPECULARENABLE) || LIGHTING_MODEL == LIGHTING_PHONG || LIGHTING_MODEL == LIGHTING_ANISO || LIGHTING_MODEL == LIGHTING_BRDF || LIGHTING_MODEL == LIGHTING_SKIN
#define HAS_SPECULAR 1
#endif

// The specular colour: specular_specular, times the specular map.
float4 specularColour(VertexOutput vout)
{
#pragma ry2_use(uniform, specular_specular)
    float4 s = float4(specular_specular, 1);
#if defined(SPECULAR_UVSET)
#pragma ry2_use(varying, *SPECULAR_UVSET)
#pragma ry2_use(uniform, specular_sampler)
    s = s * tex2D(specular_sampler, SPECULAR_UVSET_VAL);
#endif
#if defined(REFLECTIVITY_STAGE2)
    // The second reflectivity stage: its map on the second layer's set.
#pragma ry2_use(uniform, specular2_specular)
#if defined(SPECULAR_SPECULARENABLE2) || !defined(LAYER1_UVSET)
    s = float4(s.rgb + specular2_specular, s.a);
#else
#pragma ry2_use(varying, *LAYER1_UVSET)
#pragma ry2_use(uniform, specular2_sampler)
    s = float4(s.rgb + specular2_specular * tex2D(specular2_sampler, LAYER1_UVSET_VAL).rgb, s.a);
#endif
#endif
    return s;
}
#endif

#if !defined(DEPTH_OR_VELOCITY_PASS)
// Diffuse light and specular light reaching the eye (rgb each), in linear
// light.
struct SurfaceLight {
    float3 diffuse;
    float3 specular;
};

SurfaceLight surfaceLight(VertexOutput vout)
{
    float3 diffuse = float3(1, 1, 1);
    float3 specular = float3(0, 0, 0);
#if defined(LIGHT_FROM_SCENE)
#if defined(LIGHT_PER_VERTEX)
#pragma ry2_use(varying, varying_light)
    diffuse = varying_light;
#else
    // ambientColor: rgb the material's ambient colour. The scene lights:
    // rgb colour, and xyz the unit direction towards the light.
#pragma ry2_use(uniform, ambientColor)
#pragma ry2_use(uniform, sceneAmbientColor)
#pragma ry2_use(uniform, lightColor0)
#pragma ry2_use(uniform, lightPosition0)
#pragma ry2_use(uniform, lightColor1)
#pragma ry2_use(uniform, lightPosition1)
    float3 n = surfaceNormal(vout);
    float3 ambient = ambientColor.rgb * sceneAmbientColor.rgb;
#if defined(DIFFUSE_ENV)
    // The diffuse environment map stands for the scene ambient.
    // diffenv_params: x its strength.
#pragma ry2_use(uniform, diffenvmap_samplerCube)
#pragma ry2_use(uniform, diffenv_params)
    ambient = ambientColor.rgb * texCUBE(diffenvmap_samplerCube, n).rgb * diffenv_params.x;
#endif
#if defined(MODULATE_AMB_INC)
    // The incandescent colour tints the ambient light.
#pragma ry2_use(uniform, incandescentGlow)
    ambient = ambient * incandescentGlow.rgb;
#endif
#if defined(AMBIENT_OCCLUSION)
    // Ambient occlusion in vertex colour set 0's alpha.
#pragma ry2_use(varying, varying_colorSet0)
    ambient = ambient * varying_colorSet0.a;
#endif
    float3 light0 = lightColor0.rgb;
#if defined(USE_SHADOWMAP) && !defined(DONT_RECEIVE_SHADOW)
    light0 = light0 * shadowTerm(vout);
#endif
#if defined(DAPPLE)
    // Leaf dapple over the sun: colour_sampler's red, one tile every ten
    // units of world xz, never below the dapple's limit.
#pragma ry2_use(uniform, colour_sampler)
#pragma ry2_use(varying, varying_worldPos)
#pragma ry2_use(varying, varying_dapple)
    light0 = light0 * max(tex2D(colour_sampler, varying_worldPos.xz * 0.1).r, varying_dapple.x);
#endif
    diffuse = ambient + light0 * diffuseTerm(n, lightPosition0.xyz) + lightColor1.rgb * diffuseTerm(n, lightPosition1.xyz);
#if defined(USE_FORWARD_DYNAMIC_LIGHTS)
    // Forward lights: fs_lightParams[0].xyz the directional light's direction
    // towards it and fs_lightColors[0] its colour; fs_lightParams[1].xyz the
    // point light's position, w one over its range, fs_lightColors[1] its
    // colour.
#pragma ry2_use(uniform, fs_lightParams)
#pragma ry2_use(uniform, fs_lightColors)
#if defined(USE_FORWARD_DIRECTIONAL_LIGHT)
    diffuse = diffuse + fs_lightColors[0].rgb * diffuseTerm(n, fs_lightParams[0].xyz);
#endif
#if defined(USE_FORWARD_POINT_LIGHT)
#pragma ry2_use(varying, varying_worldPos)
    float3 toLight = fs_lightParams[1].xyz - varying_worldPos;
    float fade = saturate(1 - length(toLight) * fs_lightParams[1].w);
    diffuse = diffuse + fs_lightColors[1].rgb * diffuseTerm(n, normalize(toLight)) * fade;
#endif
#endif
#if defined(HAS_SPECULAR)
#pragma ry2_use(varying, varying_eye)
    float3 e = normalize(varying_eye);
#if defined(INDEPENDENT_SPECULAR)
    // Specular from the lights kept for it.
#pragma ry2_use(uniform, specLightColor0)
#pragma ry2_use(uniform, specLightPosition0)
#pragma ry2_use(uniform, specLightColor1)
#pragma ry2_use(uniform, specLightPosition1)
    specular = specLightColor0.rgb * specularTerm(vout, n, specLightPosition0.xyz, e) +
               specLightColor1.rgb * specularTerm(vout, n, specLightPosition1.xyz, e);
#else
    specular = light0 * specularTerm(vout, n, lightPosition0.xyz, e) +
               lightColor1.rgb * specularTerm(vout, n, lightPosition1.xyz, e);
#endif
    specular = specular * specularColour(vout).rgb;
#endif
#if defined(DIFFUSE_ENV) && defined(DIFFUSE_ENV_SPECULAR)
    // The diffuse environment also lights the highlight, read along the
    // reflection; diffenv_params.y its strength. With the fresnel form it
    // rises towards grazing angles.
#pragma ry2_use(varying, varying_eye)
    float3 toEye = normalize(varying_eye);
    float3 envSpecular = texCUBE(diffenvmap_samplerCube, reflect(-toEye, n)).rgb * diffenv_params.y;
#if defined(DIFFUSE_ENV_FRESNEL)
    float grazing = 1 - saturate(dot(n, toEye));
    envSpecular = envSpecular * (grazing * grazing * grazing * grazing * grazing);
#endif
    specular = specular + envSpecular * specularColour(vout).rgb;
#endif
#if defined(LAQUERED_SURFACE_BRDF)
    // A lacquer over the base: a white highlight of the sun. kubo_params: x
    // its power, y its strength at normal incidence, z at grazing angles.
#pragma ry2_use(uniform, kubo_params)
#pragma ry2_use(varying, varying_eye)
    float3 eye = normalize(varying_eye);
    float3 halfway = normalize(lightPosition0.xyz + eye);
    float facing = 1 - saturate(dot(n, eye));
    float lacquer = pow(max(saturate(dot(n, halfway)), 0.0001), kubo_params.x) *
                    lerp(kubo_params.y, kubo_params.z, facing * facing * facing * facing * facing);
    specular = specular + light0 * lacquer * step(0, dot(n, lightPosition0.xyz));
#endif
#endif
#elif defined(LIGHT_FROM_VERTEX_COLOUR)
    // Light baked into vertex colour set 1.
#pragma ry2_use(varying, varying_colorSet1)
    diffuse = varying_colorSet1.rgb;
#elif defined(LIGHT_FROM_LIGHTMAP)
#pragma ry2_use(varying, *LIGHTMAP_UVSET)
    diffuse = tex2D(lightmap_sampler, LIGHTMAP_UVSET_VAL).rgb;
#if !defined(LIGHT_PER_VERTEX)
#if !defined(LMAPTODIFFUSEHACK)
#if LIGHTMAP_STAGE == LIGHTMAP_DIRECTIONAL_LAMBERT || LIGHTMAP_STAGE == LIGHTMAP_DIRECTIONAL_PHONG || LIGHTMAP_STAGE == LIGHTMAP_DIRECTIONAL_BRDF_LAMBERT || LIGHTMAP_STAGE == LIGHTMAP_DIRECTIONAL_BRDF_PHONG
    // Directional: the light arrives along the vertex normal; a normal map
    // turns away from it. A lightmap taken as plain diffuse light skips this.
#pragma ry2_use(varying, varying_normal)
    diffuse = diffuse * saturate(dot(surfaceNormal(vout), normalize(varying_normal)));
#endif
#endif
#if LIGHTMAP_STAGE == LIGHTMAP_SMOOTH_PHONG || LIGHTMAP_STAGE == LIGHTMAP_DIRECTIONAL_PHONG || LIGHTMAP_STAGE == LIGHTMAP_DIRECTIONAL_BRDF_PHONG
    // Phong lightmaps: the sun's highlight on top.
#pragma ry2_use(uniform, lightColor0)
#pragma ry2_use(uniform, lightPosition0)
#pragma ry2_use(varying, varying_eye)
    specular = lightColor0.rgb * specularTerm(vout, surfaceNormal(vout), lightPosition0.xyz, normalize(varying_eye)) *
               specularColour(vout).rgb;
#endif
#endif
#endif
    SurfaceLight l;
    l.diffuse = diffuse;
    l.specular = specular;
    return l;
}

#if defined(ENVMAP_STAGE) && !defined(DEPTH_OR_VELOCITY_PASS)
// Environment reflection, rgb. envmap_params: x its strength.
#pragma ry2_use(uniform, envmap_params)
float3 environment(VertexOutput vout)
{
#if ENVMAP_STAGE == PS2_SHINEMAP
#pragma ry2_use(uniform, ps2_shinemap_sampler)
#pragma ry2_use(varying, varying_reflect)
    float4 env = tex2D(ps2_shinemap_sampler, varying_reflect.xy);
#else
#pragma ry2_use(uniform, envmap_samplerCube)
#if ENVMAP_STAGE == ENVMAP_CUBE_SM11 || defined(LIGHT_PER_VERTEX)
#pragma ry2_use(varying, varying_reflect)
    float4 env = texCUBE(envmap_samplerCube, varying_reflect);
#else
#pragma ry2_use(varying, varying_eye)
    float4 env = texCUBE(envmap_samplerCube, reflect(-normalize(varying_eye), surfaceNormal(vout)));
#endif
#endif
#if defined(HDRALPHA_ENVMAP)
    float3 rgb = hdrFromAlpha(env);
#else
    float3 rgb = env.rgb;
#endif
    rgb = rgb * envmap_params.x;
#if defined(REFLECTIVITY_STAGE) && !defined(LIGHT_PER_VERTEX)
    // The specular colour's alpha is the reflectivity.
    rgb = rgb * specularColour(vout).a;
#endif
    return rgb;
}
#endif

#if FRESNEL_STAGE == FRESNEL_PERPIXEL && !defined(LIGHT_PER_VERTEX) && !defined(DEPTH_OR_VELOCITY_PASS)
// Fresnel weight: fresnel_params.x at normal incidence, rising to 1 at
// grazing angles with the power fresnel_params.y.
#pragma ry2_use(uniform, fresnel_params)
float fresnel(VertexOutput vout)
{
#pragma ry2_use(varying, varying_eye)
    float c = saturate(dot(surfaceNormal(vout), normalize(varying_eye)));
    return fresnel_params.x + (1 - fresnel_params.x) * pow(max(1 - c, 0.0001), fresnel_params.y);
}
#endif
#endif

#if defined(MOTION_BLUR_PASS)
// Screen-space motion since the previous frame in rg: 0.5 for none, scaled by
// the blur parameters the object's world command sets (the blur scale times
// its weight), a quarter per unit of clip space at the start-up scale of 1/120.
float4 velocity(VertexOutput vout)
{
#pragma ry2_use(varying, varying_clip)
#pragma ry2_use(varying, varying_prevClip)
#pragma ry2_use(uniform, blur_params)
    float2 now = varying_clip.xy / varying_clip.w;
    float2 before = varying_prevClip.xy / varying_prevClip.w;
    // Blue: the material's blur sample count over the largest (32), for the
    // blur filter.
    return float4((now - before) * blur_params.xy * 30.0 + 0.5, MOTION_BLUR_SAMPLES / 32.0, 1);
}
#endif

#if defined(DEPTHRT_OUTPUT) || defined(RENDER_FOR_SHADOW)
// Depth written to a colour target: z / w of the projected position. Where
// the device keeps that depth packed in colour, it takes 24 bits of red,
// green and blue, most significant first, as its readers decode it.
float4 depthColour(VertexOutput vout)
{
#pragma ry2_use(varying, varying_clip)
    float z = varying_clip.z / varying_clip.w;
#if (defined(RENDER_FOR_SHADOW) && defined(_SHADOWZ_FROMCOLOR)) || (!defined(RENDER_FOR_SHADOW) && defined(_SCENEZ_FROMCOLOR))
    float v = floor(saturate(z) * 16777215.0 + 0.5);
    float r = floor(v / 65536.0);
    float g = floor((v - r * 65536.0) / 256.0);
    float b = v - r * 65536.0 - g * 256.0;
    return float4(r, g, b, 255.0) / 255.0;
#else
    return float4(z, z, z, 1);
#endif
}
#endif

#if RENDER_TARGET_COUNT > 1
struct FragmentOutput {
    float4 color0 : COLOR0;
    float4 color1 : COLOR1;
#if RENDER_TARGET_COUNT > 2
    float4 color2 : COLOR2;
#endif
#if RENDER_TARGET_COUNT > 3
    float4 color3 : COLOR3;
#endif
};
#endif

// The lit colour of the material.
float4 shade(VertexOutput vout)
{
    float4 albedo = materialAlbedo(vout);
#if defined(RENDER_FOR_SHADOW)
#if defined(RENDER_FOR_SHADOW_ALPHATESTED)
    if (albedo.a < 0.5)
        discard;
#endif
    return depthColour(vout);
#elif defined(MOTION_BLUR_PASS)
#if defined(MOTION_BLUR_TEXTURED_ALPHA_CLIP)
    if (albedo.a < 0.5)
        discard;
#endif
    return velocity(vout);
#else
    SurfaceLight light = surfaceLight(vout);
    float4 c = float4(albedo.rgb * light.diffuse + light.specular, albedo.a);
#if defined(ENVMAP_STAGE)
#if FRESNEL_STAGE == FRESNEL_PERPIXEL && !defined(LIGHT_PER_VERTEX)
    c.rgb = c.rgb + environment(vout) * fresnel(vout);
#else
    c.rgb = c.rgb + environment(vout);
#endif
#endif
#if FRESNEL_STAGE == FRESNEL_PERPIXEL && !defined(LIGHT_PER_VERTEX)
#if defined(FRESNEL_EDGE_ALPHA)
    c.a = c.a * fresnel(vout);
#endif
#if defined(FRESNEL_FIN_ALPHA) || defined(FRESNEL_CENTRE_ALPHA)
    c.a = c.a * (1 - fresnel(vout));
#endif
#endif
#if defined(CAR_PAINT) && !defined(LIGHT_PER_VERTEX)
    // Car paint: the colour shifts from carpaint_tints[0] facing the eye to
    // carpaint_tints[1] at grazing angles; carpaint_params.x the mix.
#pragma ry2_use(uniform, carpaint_params)
#pragma ry2_use(uniform, carpaint_tints)
#pragma ry2_use(varying, varying_eye)
    float facing = saturate(dot(surfaceNormal(vout), normalize(varying_eye)));
    float3 tint = lerp(carpaint_tints[1].rgb, carpaint_tints[0].rgb, facing);
    c.rgb = lerp(c.rgb, c.rgb * tint, carpaint_params.x);
#endif
#if REFRACTION_STAGE != DISABLE && !defined(LIGHT_PER_VERTEX)
    // Refraction: the back buffer behind the surface, moved by the normal
    // (refraction_kIndex the shift) and tinted by refraction_color; the
    // material's alpha covers it.
#pragma ry2_use(uniform, backBuffer_sampler)
#pragma ry2_use(uniform, refraction_color)
#pragma ry2_use(uniform, refraction_kIndex)
#pragma ry2_use(varying, varying_clip)
    float2 screen = varying_clip.xy / varying_clip.w * float2(0.5, -0.5) + 0.5;
    float3 bend = surfaceNormal(vout) * refraction_kIndex;
#if defined(HORIZONTAL_ONLY_REFRACTION)
    screen.x = screen.x + bend.x;
#else
    screen = screen + bend.xy;
#endif
    float3 behind = tex2D(backBuffer_sampler, screen).rgb * refraction_color.rgb;
    c = float4(lerp(behind, c.rgb, c.a), 1);
#endif
#if LIGHTING_MODEL == LIGHTING_EMISSIVE
    // incandescentGlow: rgb the glow colour, a its strength.
#pragma ry2_use(uniform, incandescentGlow)
    c.rgb = c.rgb + incandescentGlow.rgb * incandescentGlow.a;
#endif
#if FOG_STAGE == FOG_VERTEX_PLANAR_EXPONENTIAL2
#pragma ry2_use(varying, varying_fog)
    c = applyFog(c, varying_fog.x);
#endif
#if defined(GLOW)
    // Glowing materials leave their glow strength in alpha for the bloom.
#pragma ry2_use(uniform, incandescentGlow)
    c.a = c.a * incandescentGlow.a;
#endif
#if defined(FORCE_ALPHA_TO_ONE)
    c.a = 1;
#endif
    // Last, so that a faded draw blends by its alpha whatever the material
    // made of its own.
#pragma ry2_use(varying, varying_tint)
    c = c * varying_tint;
#if defined(HDR_OUTPUT)
#pragma ry2_use(uniform, exposure)
    c = hdrOutput(c);
#endif
    return c;
#endif
}

#if RENDER_TARGET_COUNT > 1
FragmentOutput fragmentProgram(VertexOutput vout)
{
    FragmentOutput o;
    float4 c = shade(vout);
    o.color0 = c;
    o.color1 = float4(0, 0, 0, c.a);
#if RENDER_TARGET_COUNT > 2
    o.color2 = float4(0, 0, 0, c.a);
#endif
#if RENDER_TARGET_COUNT > 3
    o.color3 = float4(0, 0, 0, c.a);
#endif
#if !defined(DEPTH_OR_VELOCITY_PASS)
#if defined(ALBEDO_OUTPUT)
    // The albedo target of deferred materials.
    float4 albedo = materialAlbedo(vout);
#if ALBEDO_OUTPUT == 1
    o.color1 = albedo;
#elif ALBEDO_OUTPUT == 2 && RENDER_TARGET_COUNT > 2
    o.color2 = albedo;
#elif ALBEDO_OUTPUT == 3 && RENDER_TARGET_COUNT > 3
    o.color3 = albedo;
#endif
#endif
#if defined(NORMAL_OUTPUT) && !defined(NORMAL_OUTPUT_IS_NULL) && !defined(LIGHT_PER_VERTEX)
    // The normal target: the world normal from 0 to 1.
    float4 normal = float4(surfaceNormal(vout) * 0.5 + 0.5, c.a);
#if NORMAL_OUTPUT == 1
    o.color1 = normal;
#elif NORMAL_OUTPUT == 2 && RENDER_TARGET_COUNT > 2
    o.color2 = normal;
#elif NORMAL_OUTPUT == 3 && RENDER_TARGET_COUNT > 3
    o.color3 = normal;
#endif
#endif
#if defined(DEPTHRT_OUTPUT)
    float4 depth = depthColour(vout);
#if DEPTHRT_OUTPUT == 1
    o.color1 = depth;
#elif DEPTHRT_OUTPUT == 2 && RENDER_TARGET_COUNT > 2
    o.color2 = depth;
#elif DEPTHRT_OUTPUT == 3 && RENDER_TARGET_COUNT > 3
    o.color3 = depth;
#endif
#endif
#if defined(MRT_ALPHABLEND)
    // Blended materials blend the other targets with their own alpha.
    o.color1.a = c.a;
#if RENDER_TARGET_COUNT > 2
    o.color2.a = c.a;
#endif
#if RENDER_TARGET_COUNT > 3
    o.color3.a = c.a;
#endif
#endif
#endif
    return o;
}
#else
float4 fragmentProgram(VertexOutput vout) : COLOR0
{
    return shade(vout);
}
#endif
