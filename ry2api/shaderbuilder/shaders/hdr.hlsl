// Colour into the HDR target range with the exposure uniform (a fixed
// uniform, declared in every text).
//
// exposure: x the exposure, y the exposure over the HDR range (the scale of
// the colour written), z one over the HDR range, w the level-2 rescale.
float4 hdrOutput(float4 c)
{
    return float4(c.rgb * exposure.y, c.a);
}
