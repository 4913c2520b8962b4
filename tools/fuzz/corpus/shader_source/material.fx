#define UBERSHADER
// A small material shader in the description language.
#define STATIC static
#pragma ry2_showDefine false
#define DISABLE 0
#define LIGHTING_LAMBERT 1
#define LIGHTING_PHONG 2
#pragma ry2_showDefine true
#if defined(_SHADERBUILDER_DEBUG)
#pragma ry2_anchorPoint(uniform)
#pragma ry2_anchorPoint(attribute)
#pragma ry2_anchorPoint(varying)
#pragma ry2_anchorPoint(vs_local)
#pragma ry2_anchorPoint(fs_local)
#endif
#pragma ry2_declare(attribute, float4, position, semantic_position)
#pragma ry2_declare(attribute, float2, vs_uvSet0, semantic_texcoord0)
#pragma ry2_declare(attribute, float2, vs_uvSet1, semantic_texcoord1)
#pragma ry2_declare(attribute, float4, vs_color0, semantic_color0)
#pragma ry2_declare(varying, float4, hpos, semantic_position)
#pragma ry2_declare(varying, float2, varying_uvSet0, default)
#pragma ry2_declare(varying, float2, varying_uvSet1, default)
#pragma ry2_declare(varying, float4, varying_colorSet0, semantic_colorx)
#pragma ry2_declare(vs_local, float4, worldPos, default)
#pragma ry2_declare(fs_local, float4, albedo, default)
#include "surface.fxh"
VertexOutput vs_main(VertexInput vin)
{
    VertexOutput vout;
#pragma ry2_use(attribute, position)
#pragma ry2_use(varying, hpos)
#pragma ry2_use(vs_local, worldPos)
#pragma ry2_use(uniform, world)
#pragma ry2_use(uniform, viewProj)
    worldPos = mul(vin.position, world);
    hpos = mul(worldPos, viewProj);
#if defined(LAYER0_UVSET)
#pragma ry2_use(varying, *LAYER0_UVSET)
#pragma ry2_use(attribute, *varying_uvSet0_source)
    LAYER0_UVSET_VAL = vin.vs_uvSet0;
#endif
#if defined(SURFACE_UVSET)
#pragma ry2_use(varying, *SURFACE_UVSET)
    SURFACE_UVSET_VAL = vin.vs_uvSet0;
#endif
#if defined(LAYER0_COLORSET)
#pragma ry2_use(attribute, vs_color0)
#pragma ry2_use(varying, varying_colorSet0)
    varying_colorSet0 = vin.vs_color0;
#endif
    return vout;
}
float4 ps_main(VertexOutput vout) : COLOR0
{
#pragma ry2_use(fs_local, albedo)
#pragma ry2_use(uniform, layer0_diffuse)
    albedo = layer0_diffuse;
#if defined(LAYER0_UVSET)
#pragma ry2_use(uniform, layer0_sampler)
    albedo = albedo * tex2D(layer0_sampler, LAYER0_UVSET_VAL);
#endif
#if defined(LAYER0_COLORSET)
    albedo = albedo * varying_colorSet0;
#endif
    return surfaceShade(albedo);
}
