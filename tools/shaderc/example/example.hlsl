// A worked example of a fixed program source: a full-screen pass that scales
// a texture by a tint. The program lines below make one vertex and two pixel
// programs; the second pixel program is the same entry with TINT_SQUARED set.
// Vertex inputs take the attribute the device binds a declaration's element
// to: ATTR0 position, ATTR5 texture coordinates 0, ATTR7 set 1, ATTR2 colour.
//
//! program kExamplePassVS vs_2_0 passVertex
//! program kExampleTintPS ps_2_0 tintPixel
//! program kExampleTintSquaredPS ps_2_0 tintPixel TINT_SQUARED=1

uniform float4 scaleBias : c57;   // xy scale, zw bias of the texture coordinates
uniform float4 tint : c30;
sampler2D source : TEXUNIT0;

struct PassVertex {
    float4 position : POSITION;
    float2 uv : TEXCOORD0;
};

PassVertex passVertex(float4 position : ATTR0, float2 uv : ATTR5)
{
    PassVertex o;
    o.position = position;
    o.uv = uv * scaleBias.xy + scaleBias.zw;
    return o;
}

float4 tintPixel(float2 uv : TEXCOORD0) : COLOR
{
    float4 t = tint;
#if defined(TINT_SQUARED)
    t = t * t;
#endif
    return tex2D(source, uv) * t;
}
