#define UBERSHADER
// Stand-in for the built-in material shader source: flat diffuse colour.
#pragma ry2_anchorPoint(uniform)
#pragma ry2_anchorPoint(attribute)
#pragma ry2_anchorPoint(varying)
#pragma ry2_declare(attribute, float4, position, semantic_position)
#pragma ry2_declare(varying, float4, hpos, semantic_position)
#pragma ry2_use(attribute, position)
#pragma ry2_use(varying, hpos)
#pragma ry2_use(uniform, viewProj)
#pragma ry2_use(uniform, world)
#pragma ry2_use(uniform, layer0_diffuse)
VertexOutput vs_main(VertexInput vin)
{
    VertexOutput vout;
    hpos = mul(mul(vin.position, world), viewProj);
    return vout;
}
float4 ps_main() : COLOR0
{
    return layer0_diffuse;
}
