#define UBERSHADER
// A flat-colour material in the description language, with the entry points
// the shader objects compile.
#if defined(_SHADERBUILDER_DEBUG)
#pragma ry2_anchorPoint(uniform)
#pragma ry2_anchorPoint(attribute)
#pragma ry2_anchorPoint(varying)
#endif
#pragma ry2_declare(attribute, float4, position, semantic_position)
#pragma ry2_declare(varying, float4, hpos, semantic_position)
VertexOutput vertexProgram(VertexInput vin)
{
    VertexOutput vout;
#pragma ry2_use(attribute, position)
#pragma ry2_use(varying, hpos)
#pragma ry2_use(uniform, world)
#pragma ry2_use(uniform, viewProj)
    hpos = mul(mul(vin.position, world), viewProj);
    return vout;
}
float4 fragmentProgram(VertexOutput vout) : COLOR0
{
#pragma ry2_use(uniform, layer0_diffuse)
    return layer0_diffuse;
}
