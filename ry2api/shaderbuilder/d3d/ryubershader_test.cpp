// The built-in material shader: one description per feature value is
// generated through the builder, compiled through the bridge at every
// shader-model level, created on the emulated device and drawn as a quad into
// a 16 x 16 target; the pixels match a small model of the feature.

#include "ry2api/ry3d/PC/RyDeviceWindow_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"
#include "ry2api/shaderbuilder/d3d/ryshadercache_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"

#include "host/cg/ShaderCompiler.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Colour = std::array<float, 4>;

// Inputs every drawn case shares; the models compute from these.
struct Inputs {
    // The fields that colour a texture (texture0, texture1, lightmap, shadowMap, normalMap,
    // diffuseEnvironment, environment) are read just once, when SetUp builds the textures from the
    // defaults. A case's inputs function that changed one of them would move the model but not the
    // picture; the other fields reach the programs through SetInputs or the vertices of Draw.
    Colour diffuse{0.8f, 0.6f, 0.4f, 1.0f};        // layer0_diffuse
    Colour texture0{0.5f, 1.0f, 0.75f, 1.0f};      // the layer-0 texture, all texels
    Colour layer1{0.25f, 0.5f, 1.0f, 0.5f};        // layer1_diffuse
    Colour texture1{1.0f, 0.5f, 0.5f, 1.0f};       // the layer-1 texture
    Colour lightmap{0.5f, 0.75f, 0.25f, 1.0f};     // the lightmap texture
    // The shadow map: 24-bit depth 102 * 65536 / 16777215 = 0.39844 in red,
    // green and blue; receivers sit at 0.3995 behind it.
    Colour shadowMap{102 / 255.0f, 0.0f, 0.0f, 1.0f};
    Colour ambient{0.5f, 0.5f, 0.5f, 1.0f};        // ambientColor
    Colour sceneAmbient{0.2f, 0.4f, 0.2f, 1.0f};   // sceneAmbientColor
    Colour light0{0.75f, 0.5f, 0.25f, 1.0f};       // lightColor0
    // Unit length (0.36 + 0.64 = 1), so the plain dot product with the normal is the cosine the
    // models need: 0.8 for the default normal.
    Colour direction0{0.0f, 0.6f, -0.8f, 0.0f};    // lightPosition0: towards the light
    Colour glow{0.25f, 0.125f, 0.0f, 0.5f};        // incandescentGlow
    Colour fogColour{0.0f, 0.0f, 1.0f, 1.0f};
    // The last component limits the fog: the factor never falls below 1 - 1 = 0 here, so the limit
    // does not touch the 0.5 that the exponential gives.
    Colour fogParams{1.0f, 0.0f, 0.0f, 1.0f};      // density 1, start 0: factor 2^-1 at w = 1
    // The models read the second component only, through Hdr; 0.5 also keeps sums above 1, such as
    // the lacquer's, within what an 8-bit target can hold.
    Colour exposure{1.0f, 0.5f, 2.0f, 1.0f};       // colour written at half scale
    // Colour set 0 of every vertex; red equals blue, so that the check holds
    // whichever byte order the device gives packed colours without buffers.
    Colour vertexColour{0.5f, 0.25f, 0.5f, 1.0f};
    std::array<float, 3> normal{0.0f, 0.0f, -1.0f};
    Colour specularParams{8.0f, 1.0f, 0.0f, 0.0f};  // power, intensity
    Colour specularColour{0.5f, 0.25f, 0.5f, 0.0f}; // specular_specular
    // The quad is two units wide, so at this distance the eye direction is practically the same at
    // every pixel, and one expected colour serves all the pixels that Expect reads.
    Colour camera{0.0f, 0.0f, -100000.0f, 1.0f};    // worldCamPos, far in front of the quad
    // The cube maps: every texel of every face.
    Colour diffuseEnvironment{0.25f, 0.5f, 0.75f, 1.0f};
    Colour environment{0.5f, 0.25f, 0.0f, 1.0f};
    Colour diffenvParams{0.5f, 0.75f, 0.0f, 0.0f};  // ambient strength, highlight strength
    Colour envmapParams{0.5f, 0.0f, 0.0f, 0.0f};    // reflection strength
    Colour kuboParams{4.0f, 0.5f, 1.0f, 0.0f};      // lacquer power, strength facing, at grazing
    // The normal map's texel and each vertex's tangent (w the handedness).
    Colour normalMap{0.5f, 0.8f, 0.9f, 1.0f};
    Colour tangent{1.0f, 0.0f, 0.0f, 1.0f};
    Colour lightingAdjust{1.0f, 1.0f, 1.0f, 1.0f};
    Colour tint{1.0f, 1.0f, 1.0f, 1.0f};            // kTint: the draw colour
    // Each vertex's group and the states of groups 0-7.
    float group = 0;
    // Uploaded as two registers of four, so group 5 is the second register's y. The value 1 leaves
    // a group as it is and 0 removes it.
    std::array<float, 8> groupStates{1, 1, 1, 1, 1, 1, 1, 1};
    // lightRotationMtx by register (one output component each): every
    // receiver at (x, 0) in the first cascade's projection, depth 0.3995.
    std::array<float, 16> shadowMatrix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.3995f, 0, 0, 0, 1};
    // Three cascades of squared radius below 0.04, 0.49 and 1, each half
    // the texture scale of the one before.
    Colour minRadiusSq{-1.0f, 0.04f, 0.49f, 0.0f};
    // A receiver at x has squared radius x * x, and belongs to the cascade whose minimum and
    // maximum enclose it. The first minimum is below zero so that the default receiver, at radius
    // 0, falls inside the first cascade.
    Colour maxRadiusSq{0.04f, 0.49f, 1.0f, 0.0f};
    Colour cascadeUVScale{1.0f, 0.5f, 0.25f, 0.0f};
    Colour cascadeZScale{1.0f, 1.0f, 1.0f, 0.0f};
    Colour cascadeZShift{0.0f, 0.0f, 0.0f, 0.0f};
    // Layer 1 reads the texture of distinct corners (below) instead of its own.
    bool layer1Corners = false;
    // The shadow map's first band holds the caster in its second column only,
    // so a receiver on the column's right edge sits on a shadow edge.
    bool shadowEdge = false;
    // prevWorld by register (columns) and the velocity pass's blur_params.
    std::array<float, 16> prevWorld{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    Colour blurParams{1.0f / 120.0f, 1.0f / 120.0f, 0.0f, 0.0f};
};

// The corner texture: texel (3, 3) is the colour of set 5's coordinates,
// (0, 3) set 6's, (3, 0) set 7's; every other texel is black.
const Colour kSet5Texel{1.0f, 0.5f, 0.0f, 1.0f};
const Colour kSet6Texel{0.0f, 1.0f, 0.5f, 1.0f};
const Colour kSet7Texel{0.5f, 0.0f, 1.0f, 1.0f};
// Sets 5, 6 and 7 (the upper halves of the first, second and seventh
// coordinate streams) are the same at every vertex, each on its texel.
constexpr float kSet5[2] = {0.875f, 0.875f};
// On the 4 x 4 corner texture 0.125 * 4 = 0.5 and 0.875 * 4 = 3.5, the centres of texels 0 and 3,
// so this pair reads texel (0, 3) with half a texel to spare on each side.
constexpr float kSet6[2] = {0.125f, 0.875f};
constexpr float kSet7[2] = {0.875f, 0.125f};

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
std::array<float, 3> Normalised(std::array<float, 3> v)
{
    // The length is the divisor, so the vector must not be zero.
    const float l = std::sqrt(Dot(v.data(), v.data()));
    return {v[0] / l, v[1] / l, v[2] / l};
}
// From the quad (near the origin) towards the far camera.
std::array<float, 3> ToEye(const Colour& camera) { return Normalised({camera[0], camera[1], camera[2]}); }
// The Blinn-Phong factor of the sun for a normal and an eye direction.
float Highlight(const std::array<float, 3>& n, const float* l, const std::array<float, 3>& e, float power)
{
    // The half vector between light and eye. Both must be unit vectors, or the longer one would
    // pull the half vector towards itself.
    const auto h = Normalised({l[0] + e[0], l[1] + e[1], l[2] + e[2]});
    if (Dot(n.data(), l) < 0)
        return 0;
    // The base is held at 0.0001 or above before the power is taken. A light behind the surface
    // has already returned 0, so this floor matters only where the light is in front and the half
    // vector is not.
    return std::pow(std::max(std::clamp(Dot(n.data(), h.data()), 0.0f, 1.0f), 0.0001f), power);
}

// Alpha is multiplied too, so a factor that should leave alpha alone must carry 1 there;
// LambertLight returns 1 for this reason, and the lightmap models replace the lightmap's alpha by
// 1.
Colour Mul(const Colour& a, const Colour& b) { return {a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]}; }

// The output stage every lit case ends with: scaled into the HDR range.
Colour Hdr(const Inputs& in, Colour c)
{
    // Three channels only: alpha is not scaled.
    for (int i = 0; i < 3; ++i)
        c[size_t(i)] *= in.exposure[1];
    return c;
}

float Lambert(const Inputs& in)
{
    // With the default inputs this is (0, 0, -1) . (0, 0.6, -0.8) = 0.8. The clamp gives 0 for a
    // light behind the surface.
    float d = 0;
    for (int i = 0; i < 3; ++i)
        d += in.normal[size_t(i)] * in.direction0[size_t(i)];
    return std::clamp(d, 0.0f, 1.0f);
}

Colour LambertLight(const Inputs& in)
{
    // The ambient product plus the sun. With the defaults red is 0.5 * 0.2 + 0.75 * 0.8 = 0.7,
    // green 0.5 * 0.4 + 0.5 * 0.8 = 0.6 and blue 0.5 * 0.2 + 0.25 * 0.8 = 0.3. Times the diffuse
    // colour and the output scale of 0.5, the plain lambert case expects (0.28, 0.18, 0.06).
    Colour l{};
    for (int i = 0; i < 3; ++i)
        l[size_t(i)] = in.ambient[size_t(i)] * in.sceneAmbient[size_t(i)] + in.light0[size_t(i)] * Lambert(in);
    l[3] = 1;
    return l;
}

// Blends a layer over a base, weighted by the layer's alpha; the base's alpha is kept, and an
// operation outside 1 to 4 returns the base. For base 0.4, layer 0.25 and alpha 0.5: over gives
// 0.325, add 0.525, subtract 0.275 and multiply 0.4 * 0.625 = 0.25. The result is not clamped, so
// subtract can go below zero; Argb brings that to 0 when the pixels are compared.
Colour Combine(int op, const Colour& base, const Colour& layer)
{
    Colour c = base;
    const float a = layer[3];
    for (int i = 0; i < 3; ++i) {
        const float b = base[size_t(i)], l = layer[size_t(i)];
        switch (op) {
        case 1: c[size_t(i)] = b + (l - b) * a; break;      // over
        case 2: c[size_t(i)] = b + l * a; break;            // add
        case 3: c[size_t(i)] = b - l * a; break;            // subtract
        case 4: c[size_t(i)] = b * (1 + (l - 1) * a); break; // multiply
        default: break;
        }
    }
    return c;
}

// One row of the test. The test calls describe to fill the material, inputs to adjust the
// defaults, builds both programs for the request, checks the uniform in reads, and at last draws
// and compares with the model. Rows are built by position, so a new field belongs at the end, with
// a default.
struct Case {
    std::string name;
    std::function<void(RYMTL&)> describe;
    uint32_t request;
    // Limits the drawing only: the programs are still generated, compiled and created at the lower
    // levels.
    int minLevel;                                   // levels below generate nothing to test
    std::function<Colour(const Inputs&)> model;     // null: generate and compile only
    const char* reads = nullptr;                    // a uniform the feature's programs read ...
    int readsLevel = 3;                             // ... from this level on
    // Runs on fresh defaults just before the draw, and the model is then given the same changed
    // inputs, so a value set here moves the picture and the prediction together.
    std::function<void(Inputs&)> inputs = nullptr;  // the case's own inputs
    bool adjustedLighting = false;                  // the builder also allows the lighting adjust
};

// Every description calls this first. It clears the whole material, so anything set before it
// would be lost, and without it the fields a description leaves alone would be uninitialised.
void Opaque(RYMTL& m)
{
    std::memset(static_cast<void*>(&m), 0, sizeof m);
    m.stateA = 1u << 28; // alpha test 1, blend 0: opaque
    m.desc.word0 = 2;
    // The same colour as Inputs::diffuse with red in the lowest byte: 0xCC / 255 = 0.8, 0x99 / 255
    // = 0.6 and 0x66 / 255 = 0.4. The colour drawn comes from the layer0_diffuse uniform, which
    // SetInputs sets.
    m.desc.diffuseColour = 0xFF6699CCu;
}
void Textured(RYMTL& m)
{
    m.desc.diffuseMapTID[0] = 1;
}
// Feature word B bit n (n >= 8), word D bit n, the environment flags bit n.
void B(RYMTL& m, unsigned n) { RyMtlSetFlag(m.desc, n - 8, true); }
// The three helpers share one run of flags: B takes 0 to 23 (its n from 8 to 31), D takes 24 to 55
// (n from 0 to 31) and Env starts at 56. A number outside its range would set a flag of another
// helper, and below 8 the subtraction in B wraps around.
void D(RYMTL& m, unsigned n) { RyMtlSetFlag(m.desc, 24 + n, true); }
void Env(RYMTL& m, unsigned n) { RyMtlSetFlag(m.desc, 56 + n, true); }
void Unlit(RYMTL& m) { B(m, 20); }
// Layer n (1-3) with its combine operation and, when textured, set 2.
void Layer(RYMTL& m, int n, uint8_t op, bool textured)
{
    // Layer 1 is B bit 14, layer 2 bit 15 and layer 3 bit 16. The operation array has no entry for
    // the base and is indexed from n - 1, while the map array keeps the base at 0 and is indexed
    // by n.
    B(m, unsigned(13 + n));
    m.desc.bytes4[n - 1] = op;
    if (textured) {
        m.desc.diffuseMapTID[n] = 2;
        m.desc.bytes6[2 + (n - 1)] = 2; // diffuse2TC .. diffuse4TC
    }
}
void Lightmapped(RYMTL& m)
{
    D(m, 2);
    m.desc.layerCount = 2; // lightmapTC
}

// Builds the list anew on each call. The functions in it outlive this one, so whatever they use
// from here is captured by value. Three groups follow each other: drawn cases with a model,
// features that are only compiled, and the combine operations of layer 1.
std::vector<Case> Cases()
{
    using I = const Inputs&;
    std::vector<Case> cases = {
        {"unlit diffuse colour", [](RYMTL& m) { Opaque(m); Unlit(m); }, 0, 2,
         [](I in) { return Hdr(in, in.diffuse); }},
        {"unlit texture", [](RYMTL& m) { Opaque(m); Unlit(m); Textured(m); }, 0, 2,
         [](I in) { return Hdr(in, Mul(in.diffuse, in.texture0)); }},
        {"unlit vertex colour", [](RYMTL& m) { Opaque(m); Unlit(m); m.desc.bitsA |= 1u << 8; }, 0, 2,
         [](I in) {
             // Vertex colours are on the 0x80-is-full scale: 0.5 draws at full.
             const Colour v = in.vertexColour;
             // Green 0.25 becomes 0.5, while red and blue reach full strength and leave the
             // diffuse colour as it is. Alpha is not doubled.
             return Hdr(in, Mul(in.diffuse, Colour{2 * v[0], 2 * v[1], 2 * v[2], v[3]}));
         }},
        {"lambert, one directional light", [](RYMTL& m) { Opaque(m); }, 0, 2,
         [](I in) { return Hdr(in, Mul(in.diffuse, LambertLight(in))); }},
        {"lambert, textured", [](RYMTL& m) { Opaque(m); Textured(m); }, 0, 2,
         [](I in) { return Hdr(in, Mul(Mul(in.diffuse, in.texture0), LambertLight(in))); }},
        {"a draw's tint scales the lit colour", [](RYMTL& m) { Opaque(m); Textured(m); }, 0, 2,
         [](I in) { return Hdr(in, Mul(Mul(Mul(in.diffuse, in.texture0), LambertLight(in)), in.tint)); }, "kTint", 2,
         [](Inputs& in) { in.tint = {0.5f, 1.0f, 0.25f, 0.5f}; }},
        {"a draw's tint scales the unlit colour", [](RYMTL& m) { Opaque(m); Unlit(m); }, 0, 2,
         [](I in) { return Hdr(in, Mul(in.diffuse, in.tint)); }, "kTint", 2,
         [](Inputs& in) { in.tint = {0.25f, 0.5f, 1.0f, 0.5f}; }},
        {"phong, one directional light and a far camera", [](RYMTL& m) { Opaque(m); B(m, 11); }, 0, 3,
         [](I in) {
             // h = normalize(l + e) with e = (0, 0, -1): n.h = 0.9487, to the power 8 = 0.6561.
             const Colour light = LambertLight(in);
             // Red, for example: 0.8 * 0.7 from the lambert part plus 0.75 * 0.6561 * 1 * 0.5 from
             // the highlight is 0.806, and half of it, 0.403, is written. The highlight is added
             // after the diffuse colour and is not multiplied by it.
             Colour c{};
             for (int i = 0; i < 3; ++i)
                 c[size_t(i)] = in.diffuse[size_t(i)] * light[size_t(i)] +
                                in.light0[size_t(i)] * 0.6561f * in.specularParams[1] * in.specularColour[size_t(i)];
             c[3] = in.diffuse[3];
             return Hdr(in, c);
         }},
        {"emissive", [](RYMTL& m) { Opaque(m); Env(m, 6); }, 0, 2,
         [](I in) {
             // No lambert term, although the description does not call Unlit: the expected colour
             // is the diffuse one plus the glow weighted by the glow's alpha. Red is 0.8 + 0.25 *
             // 0.5 = 0.925 before the output scale.
             Colour c = in.diffuse;
             for (int i = 0; i < 3; ++i)
                 c[size_t(i)] += in.glow[size_t(i)] * in.glow[3];
             return Hdr(in, c);
         }},
        {"lightmap times the diffuse colour", [](RYMTL& m) { Opaque(m); Lightmapped(m); }, 0, 2,
         [](I in) { return Hdr(in, Mul(in.diffuse, Colour{in.lightmap[0], in.lightmap[1], in.lightmap[2], 1})); }},
        {"shadow map packed in colour: the sun is shadowed", [](RYMTL& m) {
             Opaque(m);
             // A description may write to these global options as well as to the material. The
             // test resets them before each description, and they are read while the programs are
             // generated, so they must be set here and not in the inputs function.
             ryShaderPreambleInputs.sceneDepthFormat = 1;
             ryShaderPreambleInputs.shadowDepthFormat = 1;
         }, 4, 3,
         [](I in) {
             // The default receiver's depth of 0.3995 is just behind the map's 0.39844, so the sun
             // drops out and the ambient product alone remains: red is 0.8 * 0.5 * 0.2 * 0.5 =
             // 0.04 on the target.
             Colour l{};
             for (int i = 0; i < 3; ++i)
                 l[size_t(i)] = in.ambient[size_t(i)] * in.sceneAmbient[size_t(i)];
             l[3] = 1;
             return Hdr(in, Mul(in.diffuse, l));
         }},
        {"directional lightmap taken as a plain one", [](RYMTL& m) {
             Opaque(m);
             Lightmapped(m);
             ryShaderPreambleInputs.directionalLightmapOption = 1;
             ryShaderPreambleInputs.lightmapToDiffuseOption = 1;
         }, 0, 2,
         [](I in) { return Hdr(in, Mul(in.diffuse, Colour{in.lightmap[0], in.lightmap[1], in.lightmap[2], 1})); }},
        {"vertex fog, planar exponential", [](RYMTL& m) { Opaque(m); Unlit(m); Env(m, 4); }, 0, 2,
         [](I in) {
             // The factor is max(0.5, 0) = 0.5, halfway between object and fog. Red is 0.8 * 0.5 =
             // 0.4 and blue 1 + (0.4 - 1) * 0.5 = 0.7, both still to be halved by Hdr. The fog is
             // mixed in before that scale, so the fog colour is scaled as well.
             const float f = std::max(std::exp2(-1.0f), 1 - in.fogParams[3]);
             Colour c = in.diffuse;
             for (int i = 0; i < 3; ++i)
                 c[size_t(i)] = in.fogColour[size_t(i)] + (c[size_t(i)] - in.fogColour[size_t(i)]) * f;
             return Hdr(in, c);
         }},
        {"fast blend world position", [](RYMTL& m) { Opaque(m); Unlit(m); m.desc.bitsA |= 1u << 28; }, 0, 2,
         [](I in) { return Hdr(in, in.diffuse); }},
        {"raw vertices", [](RYMTL& m) { Opaque(m); Unlit(m); m.desc.bitsA |= 1u << 18; }, 0, 2,
         [](I in) { return Hdr(in, in.diffuse); }},
        {"raw vertices with 2-D w", [](RYMTL& m) { Opaque(m); Unlit(m); m.desc.bitsA |= 1u << 18; m.vertexFlags = 1u << 4; },
         0, 2, [](I in) { return Hdr(in, in.diffuse); }},
        {"shadow pass: the depth in colour", [](RYMTL& m) { Opaque(m); Textured(m); }, 1, 2,
         [](I) { return Colour{0.5f, 0.5f, 0.5f, 1}; }},
        {"motion blur: no motion is the middle of the range, one sample", [](RYMTL& m) { Opaque(m); m.prevWorldPosition = 1; }, 32, 2,
         [](I) { return Colour{0.5f, 0.5f, 1 / 32.0f, 1}; }},
        {"motion blur: the material's sample count in blue", [](RYMTL& m) { Opaque(m); m.motionBlurSamples = 16; }, 32, 2,
         [](I) { return Colour{0.5f, 0.5f, 0.5f, 1}; }},
        {"perspective divide in the vertex shader", [](RYMTL& m) { Opaque(m); Unlit(m); m.vertexFlags = 1u << 5; }, 0, 2,
         [](I in) { return Hdr(in, in.diffuse); }},
        {"ambient tinted by the incandescent colour", [](RYMTL& m) { Opaque(m); D(m, 14); }, 0, 2,
         [](I in) {
             // Takes out the part of the ambient light that the glow colour does not let through
             // and leaves the sun alone. Red: 0.7 - 0.1 * (1 - 0.25) = 0.625, which is the sun's
             // 0.6 plus an ambient 0.1 * 0.25.
             Colour l = LambertLight(in);
             for (int i = 0; i < 3; ++i)
                 l[size_t(i)] -= in.ambient[size_t(i)] * in.sceneAmbient[size_t(i)] * (1 - in.glow[size_t(i)]);
             return Hdr(in, Mul(in.diffuse, l));
         }},
    };
    // A receiver in the shadow of the first light, and only the ambient light.
    const auto ambientOnly = [](I in) {
        // Already scaled by Hdr when it is returned, so halfLit must not scale it again.
        Colour l{};
        for (int i = 0; i < 3; ++i)
            l[size_t(i)] = in.ambient[size_t(i)] * in.sceneAmbient[size_t(i)];
        l[3] = 1;
        return Hdr(in, Mul(in.diffuse, l));
    };
    // Shared by the shadow cases that follow; those that need a filter mode set it in addition. It
    // begins with Opaque like every description.
    const auto colourShadows = [](RYMTL& m) {
        Opaque(m);
        ryShaderPreambleInputs.sceneDepthFormat = 1;
        ryShaderPreambleInputs.shadowDepthFormat = 1;
    };
    // The bands of the shadow map hold a caster in front of the receivers in
    // cascades 0 and 2, none in cascade 1.
    cases.push_back({"cascades: a receiver in the second cascade reads its own band, which is clear", colourShadows, 4, 3,
                     [](I in) { return Hdr(in, Mul(in.diffuse, LambertLight(in))); }, nullptr, 3,
                     [](Inputs& in) { in.shadowMatrix[3] = 0.5f; }});
    // Element 3 of the matrix is the constant term of the first register and so the receiver's x.
    // Here x * x = 0.81 lies between 0.49 and 1, the third cascade; the case before has 0.25,
    // between 0.04 and 0.49, the second.
    cases.push_back({"cascades: a receiver in the third cascade is shadowed", colourShadows, 4, 3, ambientOnly, nullptr, 3,
                     [](Inputs& in) { in.shadowMatrix[3] = -0.9f; }});
    // The squared radius of 4 is beyond the last maximum of 1, so no cascade takes the receiver
    // and the full lambert light is expected.
    cases.push_back({"cascades: a receiver outside every cascade is lit", colourShadows, 4, 3,
                     [](I in) { return Hdr(in, Mul(in.diffuse, LambertLight(in))); }, nullptr, 3,
                     [](Inputs& in) { in.shadowMatrix[3] = 2.0f; }});
    // An object that was 0.2 to the left a frame ago: the velocity follows
    // the blur parameters its world command sets.
    for (float scale : {1.0f / 120.0f, 1.0f / 30.0f}) {
        // Rounding matters for the name: 1 / scale need not come back as exactly 120 in floating
        // point, and a plain conversion could cut it to 119. The model gives a red of 0.2 / 120 *
        // 30 + 0.5 = 0.55 at the first scale and 0.7 at the second.
        cases.push_back({"motion blur: the velocity of a move of 0.2 at a blur scale of 1/" +
                             std::to_string(int(std::lround(1.0f / scale))),
                         [](RYMTL& m) { Opaque(m); m.prevWorldPosition = 1; }, 32, 2,
                         [scale](I) { return Colour{0.2f * scale * 30.0f + 0.5f, 0.5f, 1 / 32.0f, 1}; }, "blur_params", 2,
                         [scale](Inputs& in) {
                             // The x translation of the earlier world matrix. The current one is
                             // the identity, so the object has moved by +0.2 and the velocity's
                             // red lies above the middle value of 0.5.
                             in.prevWorld[3] = -0.2f;
                             in.blurParams = {scale, scale, 0, 0};
                         }});
    }
    // Half a map texel left of the shadow edge (u = 0.5 - 0.5 / 1024): of the
    // four-tap kernels' taps, the left ones are shadowed and the right ones
    // clear, so the receiver is half lit; one tap sees only the shadow.
    const auto onTheEdge = [](Inputs& in) {
        // Both parts are needed: the edge map has the caster's border at u = 0.5, and the shifted
        // receiver sits just left of it. On the plain shadow map all columns are equal, and every
        // tap would give the same answer.
        in.shadowEdge = true;
        in.shadowMatrix[3] = -1.0f / 1024.0f;
    };
    const auto halfLit = [ambientOnly](I in) {
        // The mean is taken of the two scaled colours. Red is 0.28 lit and 0.04 in shadow, so 0.16
        // is expected; that is far enough from both for the tolerance in Expect to tell the three
        // apart.
        const Colour lit = Mul(in.diffuse, LambertLight(in)), dark = ambientOnly(in);
        Colour c{};
        const Colour litHdr = Hdr(in, lit);
        for (int i = 0; i < 4; ++i)
            c[size_t(i)] = 0.5f * (litHdr[size_t(i)] + dark[size_t(i)]);
        return c;
    };
    // Two ways of filtering with one expected result, so a difference between them shows up as a
    // failure of one mode only.
    for (uint32_t mode : {0u, 1u}) {
        cases.push_back({std::string("shadow edge: the ") + (mode == 0 ? "manual" : "four-sample fetch") +
                             " filter's four taps give the middle value",
                         [colourShadows, mode](RYMTL& m) {
                             colourShadows(m);
                             ryDeviceRecord.shadowFilterMode = mode;
                         },
                         4, 3, halfLit, nullptr, 3, onTheEdge});
    }
    cases.push_back({"shadow edge: one comparison tap without a comparing sampler",
                     [colourShadows](RYMTL& m) {
                         colourShadows(m);
                         ryDeviceRecord.shadowFilterMode = 2;
                     },
                     4, 3, ambientOnly, nullptr, 3, onTheEdge});

    // Vertex groups: every vertex in group 5 or 6 (element 1, components y and z).
    cases.push_back({"vertex groups: a group of state 0 draws nothing", [](RYMTL& m) { Opaque(m); Unlit(m); m.desc.bitsA |= 1u << 19; },
                     0, 2, [](I) { return Colour{0, 1, 0, 1}; }, "vertexGroupStates", 2,
                     [](Inputs& in) { in.group = 5; in.groupStates = {1, 1, 1, 1, 1, 0, 1, 1}; }});
    // The opposite setting of the case before: every group but the drawn one has state 0, so
    // reading any other element of the array would make the quad vanish.
    cases.push_back({"vertex groups: a group of state 1 draws as built", [](RYMTL& m) { Opaque(m); Unlit(m); m.desc.bitsA |= 1u << 19; },
                     0, 2, [](I in) { return Hdr(in, in.diffuse); }, nullptr, 3,
                     [](Inputs& in) { in.group = 6; in.groupStates = {0, 0, 0, 0, 0, 0, 1, 0}; }});

    // Texture-coordinate sets 5-7 on layer 1, laid over the base.
    const struct {
        const char* name;
        uint8_t set;
        Colour texel;
    } sets[] = {{"texture-coordinate set 5", 5, kSet5Texel}, {"texture-coordinate set 6", 6, kSet6Texel},
                {"texture-coordinate set 7", 7, kSet7Texel}};
    for (const auto& t : sets) {
        // Copied out of the loop variable because the lambdas below outlive the local array.
        const uint8_t set = t.set;
        const Colour texel = t.texel;
        // For set 5 the layer is (0.25, 0.5, 1, 0.5) times (1, 0.5, 0, 1), which is (0.25, 0.25,
        // 0, 0.5). Laid over the base (0.4, 0.6, 0.3) it gives (0.325, 0.425, 0.15), and half of
        // that on the target. Each set reads a different texel, so a mix-up of the sets changes
        // the colour.
        cases.push_back({t.name,
                         [set](RYMTL& m) {
                             Opaque(m);
                             Unlit(m);
                             Textured(m);
                             Layer(m, 1, 1, true);
                             // Replaces the set 2 that Layer has just written, so it must come
                             // after that call.
                             m.desc.bytes6[2] = set;
                         },
                         0, 2,
                         [texel](I in) { return Hdr(in, Combine(1, Mul(in.diffuse, in.texture0), Mul(in.layer1, texel))); },
                         nullptr, 3, [](Inputs& in) { in.layer1Corners = true; }});
    }

    // The diffuse environment lights the ambient and the highlight; with its
    // fresnel form the highlight weighs (1 - n.e)^5, here at a grazing eye.
    for (bool fresnel : {false, true}) {
        cases.push_back({fresnel ? "diffuse environment: ambient and highlight, fresnel form at a grazing eye"
                                 : "diffuse environment: ambient and highlight",
                         [fresnel](RYMTL& m) {
                             Opaque(m);
                             B(m, 27);
                             D(m, 11);
                             if (fresnel)
                                 D(m, 12);
                         },
                         0, 3,
                         [fresnel](I in) {
                             const auto e = ToEye(in.camera);
                             const auto& n = in.normal;
                             const float sun = Highlight(n, in.direction0.data(), e, in.specularParams[0]) * in.specularParams[1];
                             float weight = 1;
                             if (fresnel) {
                                 // The grazing camera (0, 98000, -20000) gives an eye direction of
                                 // about (0, 0.98, -0.2). So n.e is 0.2 and the weight 0.8^5 =
                                 // 0.328. The default camera faces the quad, where the weight
                                 // would be 0 and the fresnel highlight could not be seen.
                                 const float grazing = 1 - std::clamp(Dot(n.data(), e.data()), 0.0f, 1.0f);
                                 weight = std::pow(grazing, 5.0f);
                             }
                             Colour c{};
                             for (size_t i = 0; i < 3; ++i) {
                                 // The environment takes the place of the scene's ambient colour:
                                 // red is 0.5 * 0.25 * 0.5 + 0.75 * 0.8 = 0.6625. LambertLight is
                                 // not used here because it would bring sceneAmbient back in.
                                 const float diffuse = in.ambient[i] * in.diffuseEnvironment[i] * in.diffenvParams[0] +
                                                       in.light0[i] * Lambert(in);
                                 c[i] = in.diffuse[i] * diffuse + in.light0[i] * sun * in.specularColour[i] +
                                        in.diffuseEnvironment[i] * in.diffenvParams[1] * weight * in.specularColour[i];
                             }
                             c[3] = 1;
                             return Hdr(in, c);
                         },
                         "diffenvmap_samplerCube", 3,
                         [fresnel](Inputs& in) {
                             if (fresnel)
                                 in.camera = {0.0f, 98000.0f, -20000.0f, 1.0f};
                         }});
    }
    // The lacquer: a second highlight of the sun over the base, its strength
    // from facing to grazing, and the cube environment of its shader type.
    cases.push_back({"lacquered surface: the lacquer's highlight and the environment", [](RYMTL& m) { Opaque(m); D(m, 6); }, 0, 3,
                     [](I in) {
                         const auto e = ToEye(in.camera);
                         const auto& n = in.normal;
                         const float sun = Highlight(n, in.direction0.data(), e, in.specularParams[0]) * in.specularParams[1];
                         // Zero when the eye looks straight at the surface, as it practically does
                         // with the default camera, so the lacquer's strength is its facing value
                         // of 0.5.
                         const float facing = 1 - std::clamp(Dot(n.data(), e.data()), 0.0f, 1.0f);
                         const float lacquer = Highlight(n, in.direction0.data(), e, in.kuboParams[0]) *
                                               (in.kuboParams[1] + (in.kuboParams[2] - in.kuboParams[1]) * std::pow(facing, 5.0f));
                         const Colour light = LambertLight(in);
                         Colour c{};
                         // Red: 0.56 lambert, 0.246 first highlight, 0.75 * 0.81 * 0.5 = 0.304
                         // lacquer and 0.5 * 0.5 = 0.25 environment add up to 1.36. The output
                         // scale brings this to 0.68, below the target's limit. The lacquer is not
                         // multiplied by the specular colour.
                         for (size_t i = 0; i < 3; ++i)
                             c[i] = in.diffuse[i] * light[i] + in.light0[i] * sun * in.specularColour[i] +
                                    in.light0[i] * lacquer + in.environment[i] * in.envmapParams[0];
                         c[3] = 1;
                         return Hdr(in, c);
                     },
                     "kubo_params", 3});

    // The lighting adjust of mirrored objects turns the bitangent: a normal
    // map leaning along it leans the other way.
    for (bool mirrored : {false, true}) {
        cases.push_back({mirrored ? "adjusted lighting: a mirrored object's normal map" : "adjusted lighting: a normal map",
                         [](RYMTL& m) {
                             Opaque(m);
                             Textured(m);
                             B(m, 8);
                             m.desc.bytes6[0] = 1;
                         },
                         0, 6,
                         [mirrored](I in) {
                             // Goes through 8 bits as the texture does: 0.5 is stored as 128,
                             // which unpacks to 0.004 and not to 0. The texel leans along the
                             // bitangent, with about (0, 0.6, 0.8) in tangent space.
                             auto unpack = [](float c) { return std::lround(c * 255.0f) / 255.0f * 2 - 1; };
                             const float t[3] = {unpack(in.normalMap[0]), unpack(in.normalMap[1]), unpack(in.normalMap[2])};
                             // The bitangent of normal (0, 0, -1) and tangent (1, 0, 0): (0, -1, 0).
                             const float b = mirrored ? 1.0f : -1.0f;
                             // The tangent frame applied to the texel, with the terms left out
                             // that are zero for this normal and tangent. Unmirrored, the normal
                             // is about (0, -0.6, -0.8) and the light factor 0.64 - 0.36 = 0.28;
                             // mirrored, y is +0.6 and the factor 1. The two cases thus differ
                             // clearly in brightness.
                             const auto n = Normalised({t[0] * in.tangent[0] + t[2] * in.normal[0],
                                                        t[1] * b + t[2] * in.normal[1], t[2] * in.normal[2]});
                             const float lambert = std::clamp(Dot(n.data(), in.direction0.data()), 0.0f, 1.0f);
                             Colour light{};
                             for (size_t i = 0; i < 3; ++i)
                                 light[i] = in.ambient[i] * in.sceneAmbient[i] + in.light0[i] * lambert;
                             light[3] = 1;
                             return Hdr(in, Mul(Mul(in.diffuse, in.texture0), light));
                         },
                         "vs_lightingAdjust", 6,
                         [mirrored](Inputs& in) { in.lightingAdjust = {1.0f, mirrored ? -1.0f : 1.0f, 1.0f, 1.0f}; }, true});
    }

    // Every other feature value: generated and compiled at each level.
    struct Only {
        // A shorter row for features without a model. Such a case passes when both programs
        // compile, the device accepts them and the named uniform is read; its pixels are not
        // looked at.
        const char* name;
        std::function<void(RYMTL&)> describe;
        uint32_t request;
        const char* reads;
        int readsLevel = 3;
    };
    // Each row names a uniform that the feature should bring into use, so a flag that no longer
    // has an effect fails even though the programs compile. Where the name is null there is no
    // such check.
    const Only only[] = {
        {"normal map", [](RYMTL& m) { Opaque(m); Textured(m); B(m, 8); m.desc.bytes6[0] = 1; }, 0, "surface_sampler"},
        {"dapple with its limit", [](RYMTL& m) { Opaque(m); B(m, 29); }, 0, "dappleLimit"},
        {"normal map with the material's bitangent flip", [](RYMTL& m) {
             Opaque(m); Textured(m); B(m, 8); m.desc.bytes6[0] = 1;
         }, 0, "bitangentFlip"},
        {"parallax map", [](RYMTL& m) { Opaque(m); Textured(m); B(m, 9); m.desc.bytes6[0] = 1; }, 0, "surface_params"},
        {"self-shadowing normal map", [](RYMTL& m) { Opaque(m); Textured(m); Env(m, 3); m.desc.bytes6[0] = 1; }, 0, "surface_sampler"},
        {"second normal map", [](RYMTL& m) {
             Opaque(m); Textured(m); B(m, 8); m.desc.bytes6[0] = 1; m.desc.normalMapTID2 = 3; Layer(m, 1, 1, true);
         }, 0, "surface2_sampler"},
        {"swizzled double-range normal maps", [](RYMTL& m) {
             Opaque(m); Textured(m); B(m, 8); B(m, 19); D(m, 19); D(m, 9); m.desc.bytes6[0] = 1;
         }, 0, "surface_sampler"},
        {"phong", [](RYMTL& m) { Opaque(m); Textured(m); B(m, 11); }, 0, "specular_params"},
        {"phong with a specular map", [](RYMTL& m) {
             Opaque(m); Textured(m); B(m, 11); m.desc.specularMapTID = 4; m.desc.bytes6[1] = 1;
         }, 0, "specular_sampler"},
        {"anisotropic, flipped", [](RYMTL& m) { Opaque(m); B(m, 12); D(m, 1); }, 0, "specular_params"},
        {"brdf", [](RYMTL& m) { Opaque(m); B(m, 25); }, 0, "brdf_params"},
        {"skin", [](RYMTL& m) { Opaque(m); Env(m, 5); }, 0, "surface_params2"},
        {"independent specular", [](RYMTL& m) { Opaque(m); B(m, 11); D(m, 13); }, 0, "specLightColor0"},
        {"diffuse environment", [](RYMTL& m) { Opaque(m); B(m, 27); D(m, 11); D(m, 12); D(m, 14); }, 0, "diffenvmap_samplerCube"},
        {"lacquered surface", [](RYMTL& m) { Opaque(m); D(m, 6); }, 0, "kubo_params"},
        {"cube environment map with fresnel", [](RYMTL& m) {
             Opaque(m); B(m, 13); B(m, 10); m.desc.shading[3] = 0.5f;
         }, 0, "fresnel_params"},
        {"glass: specular phong, refraction", [](RYMTL& m) { Opaque(m); D(m, 5); B(m, 18); }, 0, "backBuffer_sampler"},
        {"water refraction and transform", [](RYMTL& m) { Opaque(m); B(m, 17); B(m, 18); m.desc.bitsA |= 1u << 24; }, 0, "waterTable"},
        {"default refraction", [](RYMTL& m) { Opaque(m); B(m, 18); }, 0, "refraction_kIndex"},
        {"shine map", [](RYMTL& m) { Opaque(m); B(m, 23); }, 0, "ps2_shinemap_sampler"},
        {"second reflectivity stage", [](RYMTL& m) {
             Opaque(m); B(m, 13); B(m, 28); m.desc.specularMapTID2 = 5; Layer(m, 1, 1, true);
         }, 0, "specular2_specular"},
        {"fresnel alphas", [](RYMTL& m) { Opaque(m); D(m, 17); D(m, 18); D(m, 20); }, 0, "fresnel_params"},
        {"lightmap, smooth phong", [](RYMTL& m) { Opaque(m); Lightmapped(m); D(m, 10); B(m, 11); }, 0, "lightmap_sampler"},
        {"vertex-lit lightmap", [](RYMTL& m) { Opaque(m); Lightmapped(m); D(m, 24); B(m, 11); }, 0, nullptr},
        {"skinned, two weights", [](RYMTL& m) { Opaque(m); Textured(m); m.desc.bitsA |= 1u << 16; Env(m, 0); }, 0, "skinMatrix"},
        {"skinned, four weights, blend shape", [](RYMTL& m) {
             Opaque(m); m.desc.bitsA |= (1u << 16) | (1u << 22);
         }, 0, "skinMatrix"},
        {"vertex-texture displacement", [](RYMTL& m) { Opaque(m); B(m, 21); m.desc.bytes6[5] = 1; }, 0, "vtf_kOffset", 6},
        {"vertex-texture normal map", [](RYMTL& m) { Opaque(m); B(m, 22); m.desc.bytes6[5] = 2; }, 0,
         "vtfNormal_sampler"},
        {"layers 2 and 3 with vertex alpha", [](RYMTL& m) {
             Opaque(m); Textured(m); Layer(m, 1, 2, true); Layer(m, 2, 3, false); Layer(m, 3, 4, true);
             m.desc.bitsA |= 3u << 9;
         }, 0, "layer3_diffuse"},
        {"shadow pass", [](RYMTL& m) { Opaque(m); Textured(m); }, 1, "viewProj"},
        {"alpha-tested shadow pass", [](RYMTL& m) { Opaque(m); Textured(m); m.desc.textured = 1; }, 1, "layer0_sampler"},
        {"dual-paraboloid shadow map", [](RYMTL& m) { Opaque(m); }, 1 | 2, "vs_projection_params"},
        {"cube shadow map", [](RYMTL& m) { Opaque(m); }, 1 | 8, "worldCamPos"},
        {"motion blur", [](RYMTL& m) { Opaque(m); m.prevWorldPosition = 1; }, 32, "prevWorld"},
        {"motion blur, textured alpha clip", [](RYMTL& m) {
             Opaque(m); Textured(m); m.stateA = 3u << 8; // blended
         }, 32, "layer0_sampler"},
        {"deferred material", [](RYMTL& m) { Opaque(m); Textured(m); m.desc.bitsA |= 1u << 2; }, 16, "fragmentProgram.color1"},
        {"shadow-map receiving", [](RYMTL& m) { Opaque(m); }, 4, "lightRotationMtx"},
        {"forward dynamic lights", [](RYMTL& m) { Opaque(m); m.desc.bytes3[0] = 1; m.desc.bytes3[1] = 1; }, 128, "fs_lightParams"},
        {"low-cost shader", [](RYMTL& m) { Opaque(m); Textured(m); B(m, 11); B(m, 13); }, 64, "vs_lightColor0"},
        {"flags: glow, HDR alphas, car paint, dapple, fractal, ambient occlusion", [](RYMTL& m) {
             // Car paint comes with a lightmap.
             Opaque(m); Textured(m); Lightmapped(m); B(m, 13); B(m, 24); B(m, 26); B(m, 29); D(m, 4); D(m, 15); D(m, 8); D(m, 30);
             D(m, 31);
         }, 0, "carpaint_tints"},
        {"texture animation map", [](RYMTL& m) {
             Opaque(m); Textured(m); m.desc.texAnimMapTID = 6; m.desc.texAnimCurvesTID = 7;
         }, 0, "texAnimCurves_sampler"},
        {"forced alpha with a blended layer", [](RYMTL& m) { Opaque(m); Textured(m); Layer(m, 2, 1, true); }, 0, "layer2_diffuse"},
    };
    // The null model is what stops the test before drawing, so the level 2 given here has no
    // effect on these cases.
    for (const Only& o : only)
        cases.push_back({o.name, o.describe, o.request, 2, nullptr, o.reads, o.readsLevel});

    const char* ops[] = {"over", "add", "subtract", "multiply"};
    for (int op = 1; op <= 4; ++op) {
        // Four operations, each with the layer's colour alone and with the colour times the
        // layer's texture, make eight cases.
        for (bool textured : {false, true}) {
            cases.push_back({std::string("layer 1 ") + ops[op - 1] + (textured ? ", textured" : ""),
                             [op, textured](RYMTL& m) {
                                 Opaque(m);
                                 Unlit(m);
                                 Textured(m);
                                 Layer(m, 1, uint8_t(op), textured);
                             },
                             0, 3,
                             [op, textured](I in) {
                                 // With the plain layer, subtract takes blue below zero: 0.3 - 1 *
                                 // 0.5 = -0.2. The target cannot hold that, and Argb clamps the
                                 // expected value to 0 in the same way.
                                 const Colour layer = textured ? Mul(in.layer1, in.texture1) : in.layer1;
                                 return Hdr(in, Combine(op, Mul(in.diffuse, in.texture0), layer));
                             }});
        }
    }
    return cases;
}

// The lines of a generated text around the line a compile error names.
std::string Around(const char* text, const char* error)
{
    int line = 0;
    // A message that does not begin with a line number gives the whole text, as there is nothing
    // to centre on.
    if (!error || std::sscanf(error, "line %d", &line) != 1)
        return text ? text : "";
    std::string out;
    int n = 1;
    for (const char* p = text; p && *p; ++p) {
        if (n >= line - 3 && n <= line + 1)
            out += *p;
        // Counted after the character is copied, so a line break belongs to the line it ends.
        n += *p == '\n';
    }
    return out;
}

// Whether a compiled program reads a uniform (its "#var" line ends in 1).
bool Reads(const char* text, const std::string& name)
{
    // Looks through the compiler's listing of variables, which is part of the program text. A
    // declared uniform that the program does not use is listed as well, so finding the name is not
    // enough and the flag at the end of the line decides.
    const std::string all = text ? text : "";
    for (size_t at = all.find("#var "); at != std::string::npos; at = all.find("#var ", at + 1)) {
        const size_t end = all.find('\n', at);
        const std::string line = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // The search starts behind the five characters of "#var " and finds the space after the
        // type. In "#var float4 kTint : : c[5] : -1 : 1" the rest then begins with "kTint ".
        const size_t type = line.find(' ', 5);
        if (type == std::string::npos)
            continue;
        const std::string rest = line.substr(type + 1);
        // The name must be followed by a space or a bracket, so that a longer name with the same
        // beginning does not match; the bracket admits the elements of an array. Comparing three
        // characters keeps an ending of ": -1" from passing for ": 1".
        if ((rest.rfind(name + " ", 0) == 0 || rest.rfind(name + "[", 0) == 0) && line.size() >= 3 &&
            line.compare(line.size() - 3, 3, ": 1") == 0)
            return true;
    }
    return false;
}

// Owns the two objects that one compilation hands out and releases them at the end of the case. It
// is passed by reference: a copy would release the same objects a second time.
struct Program {
    Tevra::ID3DXBuffer* code = nullptr;
    Tevra::ID3DXConstantTable* constants = nullptr;
    ~Program()
    {
        if (code)
            code->Release();
        if (constants)
            constants->Release();
    }
    // Gives an empty string when there is no code, so that callers need no check of their own.
    const char* Text() const { return code ? static_cast<const char*>(code->GetBufferPointer()) : ""; }
};

// The builder of the engine, whose preamble may also allow the lighting
// adjust (which only the naming of the tool chain does), so that its code is
// drawn here.
class AdjustingBuilder : public HLSLShaderBuilder {
public:
    using HLSLShaderBuilder::HLSLShaderBuilder;
    void WritePreamble(const ShaderMtlDescFilter* filter, PreInterpretor* interpretor) override
    {
        // The engine's preamble is written first and unchanged, and the extra definition follows
        // it. With the flag off the output is the same as the base class's.
        HLSLShaderBuilder::WritePreamble(filter, interpretor);
        if (adjustedLighting)
            interpretor->Define("ADJUSTED_LIGHTING_SUPPORTED", nullptr, 0);
    }
    bool adjustedLighting = false;
};

class UberShader : public ::testing::TestWithParam<int32_t> {
protected:
    // Saves the global settings before changing them, since TearDown puts them back whatever
    // happens in between. If an assertion fails in here, gtest skips the test body but still calls
    // TearDown, which therefore checks for a missing device.
    void SetUp() override
    {
        level_ = ryShaderLevel;
        preambleInputs_ = ryShaderPreambleInputs;
        vendor_ = ryDeviceRecord.gpuVendorId;
        level = GetParam();
        ryShaderLevel = level;
        ryDeviceRecord.gpuVendorId = 0x10DE;
        // The uniform table depends on the shader level, so it is set up again for the level under
        // test before anything is generated.
        UniformTableInitAt(level);
        ASSERT_TRUE(store_.Opened());
        ry::test::ResetEmulationForTesting();
        Tevra::TvrDirect3DDevice::ResetProcessStateForTesting();
        if (!CDisplayManager::GetCurrentModule())
            CDisplayManager::AddModule(2, new CDMModuleCG());
        ASSERT_TRUE(ry::test::CreateDeviceOnTestWindow(16, 16, &d3d_, &device_));
        RyGLContextAcquire();
        // One builder serves all cases of a level: the shader source is parsed once, and the cases
        // differ in the filter handed to Generate and in the adjustedLighting flag.
        builder_ = new AdjustingBuilder(0, 1);
        builder_->Parse(RyEmbeddedShaderSource, RyEmbeddedShaderSourceLength);
        builder_->SetShaderModel(level, 8, 2);
        builder_->AddUniformArrayLimit("skinMatrix", 24);
        builder_->AddUniformArrayLimit("blendShapes", 8);
        StringBufferCreate(&vertex_, 1024);
        StringBufferCreate(&pixel_, 1024);
        // Comes last because it needs the device; it also makes every texture the cases share.
        MakeTarget();
    }
    void TearDown() override
    {
        StringBufferDestroy(&vertex_);
        StringBufferDestroy(&pixel_);
        delete builder_;
        // Shaders and textures are unbound first, so that the device no longer uses the objects
        // released next.
        if (device_) {
            device_->SetVertexShader(nullptr);
            device_->SetPixelShader(nullptr);
            for (DWORD s = 0; s < 8; ++s)
                device_->SetTexture(s, nullptr);
        }
        // Newest first, so that an object goes before the one it came from: the target's surface,
        // for instance, before its texture. The device outlives them all.
        for (auto it = objects_.rbegin(); it != objects_.rend(); ++it)
            (*it)->Release();
        RyGLContextRelease();
        if (device_)
            device_->Release();
        if (d3d_)
            d3d_->Release();
        ry::test::ResetEmulationForTesting();
        ry::test::DestroyDeviceTestWindow();
        ryShaderLevel = level_;
        ryShaderPreambleInputs = preambleInputs_;
        ryDeviceRecord.gpuVendorId = vendor_;
        // Runs after ryShaderLevel has been restored, so that the table fits the level the next
        // test finds.
        UniformTableInitAt(ryShaderLevel);
    }
    // Takes over the caller's reference and adds none; TearDown releases it once. Do not release a
    // kept object elsewhere. Null is passed through without being recorded, so the result of a
    // failed creation can be given directly.
    template <typename T> T* Keep(T* object)
    {
        if (object)
            objects_.push_back(object);
        return object;
    }
    void MakeTarget()
    {
        Tevra::IDirect3DTexture9* target = nullptr;
        ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target,
                                         nullptr),
                  D3D_OK);
        Keep(target);
        // Returns a reference of its own, so the surface is kept separately from its texture.
        ASSERT_EQ(target->GetSurfaceLevel(0, &surface_), D3D_OK);
        Keep(surface_);
        ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory_, nullptr),
                  D3D_OK);
        Keep(memory_);
        Tevra::IDirect3DSurface9* depth = nullptr;
        ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, D3DFMT_D24S8, 0, 0, FALSE, &depth, nullptr), D3D_OK);
        Keep(depth);
        ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
        ASSERT_EQ(device_->SetDepthStencilSurface(depth), D3D_OK);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        // With the depth test off every quad is drawn whatever the depth buffer holds, so the
        // cases clear the colour only.
        device_->SetRenderState(D3DRS_ZENABLE, FALSE);
        device_->SetRenderState(D3DRS_CULLMODE, 1);
        // The offsets must follow the Vertex struct in Draw: 16 bytes of position, 12 of normal, 4
        // of colour, then five groups of 16, which makes 112 bytes. A change to one needs the same
        // change to the other.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_POSITION, 0},
            {0, 16, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0},
            {0, 28, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0},
            {0, 32, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 0},
            {0, 48, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 1},
            {0, 64, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TEXCOORD, 6},
            {0, 80, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_TANGENT, 0},
            {0, 96, D3DDECLTYPE_FLOAT4, 0, D3DDECLUSAGE_BLENDINDICES, 0},
            {0xFF, 0, D3DDECLTYPE_UNUSED, 0, 0, 0},
        };
        ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration_), D3D_OK);
        Keep(declaration_);
        for (DWORD stage = 0; stage < 8; ++stage) {
            device_->SetSamplerState(stage, D3DSAMP_MIPFILTER, 0);
            device_->SetSamplerState(stage, D3DSAMP_MINFILTER, 1);
            device_->SetSamplerState(stage, D3DSAMP_MAGFILTER, 1);
        }
        // Made from the default inputs and shared by all cases, so the texture colours are fixed
        // for the whole level.
        texture0_ = Texture(inputs_.texture0);
        texture1_ = Texture(inputs_.texture1);
        lightmap_ = Texture(inputs_.lightmap);
        normalMap_ = Texture(inputs_.normalMap);
        // The shadow map's four bands, one for each cascade, down its height.
        const Colour clear{1, 1, 1, 1};
        const Colour bands[4] = {inputs_.shadowMap, clear, inputs_.shadowMap, clear};
        // Rows 0 to 3 belong to the first cascade, 4 to 7 to the second, 8 to 11 to the third. The
        // clear bands have the greatest depth, so nothing lies behind them.
        shadowMap_ = Texture(4, 16, [&](int, int y) { return bands[y / 4]; });
        // Differs from the plain map in the first four rows only: there the caster keeps column 1,
        // which covers u from 0.25 to 0.5, and the other three columns are clear.
        shadowEdgeMap_ = Texture(4, 16, [&](int x, int y) { return y < 4 && x != 1 ? clear : bands[y / 4]; });
        corners_ = Texture(4, 4, [](int x, int y) {
            return x == 3 && y == 3 ? kSet5Texel : x == 0 && y == 3 ? kSet6Texel : x == 3 && y == 0 ? kSet7Texel
                                                                                             : Colour{0, 0, 0, 1};
        });
        diffuseEnvironment_ = Cube(inputs_.diffuseEnvironment);
        environment_ = Cube(inputs_.environment);
    }
    // Clamps, rounds to 8 bits and packs as alpha, red, green, blue: (0.8, 0.6, 0.4, 1) becomes
    // 0xFFCC9966. Texels, vertex colours and expected pixels all pass through here, so they are
    // rounded in the same way.
    static uint32_t Argb(const Colour& c)
    {
        auto byte = [](float f) { return uint32_t(std::lround(std::clamp(f, 0.0f, 1.0f) * 255.0f)); };
        return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
    }
    Tevra::IDirect3DTexture9* Texture(const Colour& c)
    {
        return Texture(4, 4, [&](int, int) { return c; });
    }
    Tevra::IDirect3DTexture9* Texture(UINT width, UINT height, const std::function<Colour(int, int)>& texel)
    {
        Tevra::IDirect3DTexture9* t = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (!t)
            return nullptr;
        Keep(t);
        D3DLOCKED_RECT r{};
        EXPECT_EQ(t->LockRect(0, &r, nullptr, 0), D3D_OK);
        for (int y = 0; y < int(height); ++y)
            for (int x = 0; x < int(width); ++x) {
                const uint32_t v = Argb(texel(x, y));
                // Rows are placed by the pitch the lock returns, which may be larger than four
                // bytes times the width.
                std::memcpy(static_cast<uint8_t*>(r.pBits) + size_t(y) * size_t(r.Pitch) + 4 * size_t(x), &v, 4);
            }
        t->UnlockRect(0);
        return t;
    }
    // A cube map of one colour on every face.
    Tevra::IDirect3DCubeTexture9* Cube(const Colour& c)
    {
        Tevra::IDirect3DCubeTexture9* t = nullptr;
        EXPECT_EQ(device_->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr), D3D_OK);
        if (!t)
            return nullptr;
        Keep(t);
        for (int face = 0; face < 6; ++face) {
            D3DLOCKED_RECT r{};
            EXPECT_EQ(t->LockRect(D3DCUBEMAP_FACES(face), 0, &r, nullptr, 0), D3D_OK);
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) {
                    const uint32_t v = Argb(c);
                    std::memcpy(static_cast<uint8_t*>(r.pBits) + size_t(y) * size_t(r.Pitch) + 4 * size_t(x), &v, 4);
                }
            t->UnlockRect(D3DCUBEMAP_FACES(face), 0);
        }
        return t;
    }

    // Sets a uniform by name in one stage's program, when the program has it.
    void Set(Tevra::ID3DXConstantTable* table, bool vertexStage, const char* name, const float* values, UINT count = 1)
    {
        // A missing table or name is passed over without a failure. This lets SetInputs offer
        // every value to every program, but it also means that a misspelt name shows up only
        // through a wrong pixel.
        Tevra::D3DXHANDLE h = table ? table->GetConstantByName(nullptr, name) : nullptr;
        if (!h)
            return;
        Tevra::D3DXCONSTANT_DESC desc{};
        UINT n = 1;
        table->GetConstantDesc(h, &desc, &n);
        // The count is in registers of four floats, so values must hold 4 * count of them, even
        // for a uniform that uses fewer components.
        if (vertexStage)
            device_->SetVertexShaderConstantF(desc.RegisterIndex, values, count);
        else
            device_->SetPixelShaderConstantF(desc.RegisterIndex, values, count);
    }
    // Works as Set does; for a sampler the register index is the texture stage.
    void Bind(Tevra::ID3DXConstantTable* table, const char* name, Tevra::IDirect3DBaseTexture9* texture)
    {
        Tevra::D3DXHANDLE h = table ? table->GetConstantByName(nullptr, name) : nullptr;
        if (!h)
            return;
        Tevra::D3DXCONSTANT_DESC desc{};
        UINT n = 1;
        table->GetConstantDesc(h, &desc, &n);
        device_->SetTexture(desc.RegisterIndex, texture);
    }
    // Sends the current inputs to both programs, each of which takes the uniforms it has. Lights
    // and ambient go to both stages under different names, since a description may be lit in
    // either. It must run after the case's inputs are in place and before the draw.
    void SetInputs(Tevra::ID3DXConstantTable* vs, Tevra::ID3DXConstantTable* ps)
    {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        const float zero[4] = {0, 0, 0, 0};
        // Matrices go in as columns, one register each (the engine transposes).
        for (const char* m : {"world", "viewProj", "prevView", "projection"})
            Set(vs, true, m, identity, 4);
        Set(vs, true, "prevWorld", inputs_.prevWorld.data(), 4);
        Set(ps, false, "blur_params", inputs_.blurParams.data());
        // Two identity matrices, for the case that blends two world matrices. The weights below
        // add up to 1, so the blend is the identity again and the quad stays in place; weights
        // with another sum would scale it.
        const float pair[32] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,
                                1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Set(vs, true, "worldParams", pair, 8);
        const float blend[4] = {0.25f, 0.75f, 0, 0};
        Set(vs, true, "vs_fastBlendWeights", blend);
        // Raw vertices are given in pixels of the 16 x 16 target.
        const float scaleBias[4] = {2.0f / 16, -2.0f / 16, -1, 1};
        // Undoes what Draw does for raw vertices: pixel x = 16 gives 16 * 2 / 16 - 1 = 1, and
        // pixel y = 0 gives 0 + 1 = 1, the right and the upper edge.
        Set(vs, true, "vs_viewportScaleBias", scaleBias);
        for (const char* u : {"uvOffset01", "uvOffset23"})
            Set(vs, true, u, zero);
        Set(vs, true, "fog_params", inputs_.fogParams.data());
        Set(vs, true, "vs_ambientColor", inputs_.ambient.data());
        Set(vs, true, "vs_sceneAmbientColor", inputs_.sceneAmbient.data());
        Set(vs, true, "vs_lightColor0", inputs_.light0.data());
        Set(vs, true, "vs_lightPosition0", inputs_.direction0.data());
        // The second light is black, so that the models need to account for the first one alone.
        Set(vs, true, "vs_lightColor1", zero);
        Set(vs, true, "vs_lightPosition1", zero);
        Set(ps, false, "layer0_diffuse", inputs_.diffuse.data());
        Set(ps, false, "layer1_diffuse", inputs_.layer1.data());
        Set(ps, false, "ambientColor", inputs_.ambient.data());
        Set(ps, false, "sceneAmbientColor", inputs_.sceneAmbient.data());
        Set(ps, false, "lightColor0", inputs_.light0.data());
        Set(ps, false, "lightPosition0", inputs_.direction0.data());
        Set(ps, false, "lightColor1", zero);
        Set(ps, false, "lightPosition1", zero);
        Set(ps, false, "incandescentGlow", inputs_.glow.data());
        Set(vs, true, "vs_incandescentGlow", inputs_.glow.data());
        const float one[4] = {1, 0, 0, 0};
        Set(vs, true, "bitangentFlip", one);
        Set(ps, false, "specular_params", inputs_.specularParams.data());
        Set(ps, false, "specular_specular", inputs_.specularColour.data());
        Set(vs, true, "worldCamPos", inputs_.camera.data());
        Set(ps, false, "fog_color", inputs_.fogColour.data());
        Set(ps, false, "exposure", inputs_.exposure.data());
        const float lightmapOffset[4] = {1, 1, 0, 0};
        Set(vs, true, "lightmapOffset", lightmapOffset);
        Bind(ps, "layer0_sampler", texture0_);
        Bind(ps, "layer1_sampler", inputs_.layer1Corners ? corners_ : texture1_);
        Bind(ps, "lightmap_sampler", lightmap_);
        Bind(ps, "shadowMap_sampler", inputs_.shadowEdge ? shadowEdgeMap_ : shadowMap_);
        Bind(ps, "surface_sampler", normalMap_);
        Bind(ps, "diffenvmap_samplerCube", diffuseEnvironment_);
        Bind(ps, "envmap_samplerCube", environment_);
        Set(ps, false, "diffenv_params", inputs_.diffenvParams.data());
        Set(ps, false, "envmap_params", inputs_.envmapParams.data());
        Set(ps, false, "kubo_params", inputs_.kuboParams.data());
        Set(vs, true, "vs_lightingAdjust", inputs_.lightingAdjust.data());
        Set(vs, true, "kTint", inputs_.tint.data());
        Set(vs, true, "vertexGroupStates", inputs_.groupStates.data(), 2);
        Set(vs, true, "lightRotationMtx", inputs_.shadowMatrix.data(), 4);
        Set(ps, false, "MinRadiusSq", inputs_.minRadiusSq.data());
        Set(ps, false, "MaxRadiusSq", inputs_.maxRadiusSq.data());
        Set(ps, false, "CascadeUVScale", inputs_.cascadeUVScale.data());
        Set(ps, false, "CascadeZScale", inputs_.cascadeZScale.data());
        Set(ps, false, "CascadeZShift", inputs_.cascadeZShift.data());
    }
    void Draw(bool raw)
    {
        // Must match the vertex declaration in MakeTarget field by field. The declaration's
        // texture-coordinate indices are 0, 1 and 6, each stream holding two sets of two floats.
        struct Vertex {
            float position[4];
            float normal[3];
            uint32_t colour;
            float uv0[4]; // set 1, then set 5
            float uv1[4]; // set 2, then set 6
            float uv6[4]; // set 3, then set 7
            float tangent[4];
            float blendIndices[4];
        };
        const uint32_t colour = Argb(inputs_.vertexColour);
        const auto& n = inputs_.normal;
        auto v = [&](float x, float y, float u, float t) {
            Vertex out{};
            if (raw) {
                // Pixels, and w = 1/2 for the 2-D w form (the same place after the divide).
                out.position[0] = (x + 1) * 8;
                // Pixel rows count downwards, hence the reversed sign: y = 1 is row 0 and y = -1
                // is row 16.
                out.position[1] = (1 - y) * 8;
                out.position[2] = 0.5f;
                out.position[3] = 0.5f;
            } else {
                out.position[0] = x;
                out.position[1] = y;
                // Inside the depth range of 0 to 1, and with the identity matrices also the depth
                // that the shadow pass writes, which is why its model is a grey of 0.5.
                out.position[2] = 0.5f;
                out.position[3] = 1;
            }
            std::memcpy(out.normal, n.data(), sizeof out.normal);
            out.colour = colour;
            out.uv0[0] = out.uv1[0] = out.uv6[0] = u;
            out.uv0[1] = out.uv1[1] = out.uv6[1] = t;
            std::memcpy(out.uv0 + 2, kSet5, sizeof kSet5);
            std::memcpy(out.uv1 + 2, kSet6, sizeof kSet6);
            std::memcpy(out.uv6 + 2, kSet7, sizeof kSet7);
            std::memcpy(out.tangent, inputs_.tangent.data(), sizeof out.tangent);
            // The group number travels in the blend indices. The drawn cases have no skinning, so
            // nothing else needs this element.
            out.blendIndices[0] = inputs_.group;
            return out;
        };
        // Two triangles covering the whole target, with the v coordinate 0 at the top edge.
        // Position, texture coordinates and depth are the only things that could vary over the
        // quad, and the models expect one colour throughout.
        const Vertex quad[6] = {v(-1, -1, 0, 1), v(1, -1, 1, 1), v(1, 1, 1, 0),
                                v(-1, -1, 0, 1), v(1, 1, 1, 0), v(-1, 1, 0, 0)};
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(4 /* triangle list */, 2, quad, sizeof quad[0]), D3D_OK);
    }
    // The pixels at nine places of the target against the expected colour.
    void Expect(const Colour& expected)
    {
        // A new surface for every comparison, handed to Keep, so the surfaces of all drawn cases
        // stay alive until TearDown.
        Tevra::IDirect3DSurface9* memory = nullptr;
        ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
                  D3D_OK);
        memory_ = Keep(memory);
        ASSERT_EQ(device_->GetRenderTargetData(surface_, memory_), D3D_OK);
        D3DLOCKED_RECT read{};
        ASSERT_EQ(memory_->LockRect(&read, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint32_t want = Argb(expected);
        // Near the corners, the edges and the middle, so a quad that misses part of the target is
        // noticed. The outermost pixels are left out.
        for (int y : {1, 8, 14})
            for (int x : {1, 8, 14}) {
                uint32_t pixel = 0;
                std::memcpy(&pixel,
                            static_cast<const uint8_t*>(read.pBits) + size_t(y) * size_t(read.Pitch) + 4 * size_t(x), 4);
                bool near = true;
                // Red, green and blue may differ by 2 of 255 each, for rounding in the shader and
                // the target. Alpha is not compared, so the alpha in a model has no influence on
                // the result.
                for (int shift : {16, 8, 0})
                    near = near && std::abs(int((pixel >> shift) & 0xFF) - int((want >> shift) & 0xFF)) <= 2;
                EXPECT_TRUE(near) << "at " << x << "," << y << ": " << std::hex << pixel << ", want " << want;
                // One report per case is enough, as the other places usually fail for the same
                // reason. The surface has to be unlocked on this way out too.
                if (!near) {
                    memory_->UnlockRect();
                    return;
                }
            }
        memory_->UnlockRect();
    }

    // Generates and compiles one description; true when both programs exist.
    bool Build(RYMTL& m, uint32_t request, Program& vs, Program& ps)
    {
        // Refers to the material and its description by address, so m must stay as it is until
        // Generate has returned.
        const ShaderMtlDescFilter filter(&m.desc, &m, request, 0);
        ShaderBuilderGen::Generate(builder_, &filter, &vertex_, &pixel_);
        EXPECT_EQ(RyCompileShaderCg(vertex_.buffer, 0, nullptr, nullptr, "vertexProgram", RyShaderVertexProfile(level),
                                    RyShaderCompileFlags(level), &vs.code, nullptr, &vs.constants),
                  0)
            << host::cg::LastErrorString() << "\n" << Around(vertex_.buffer, host::cg::LastErrorString());
        // Compiled even when the vertex program has failed, so that one run reports the errors of
        // both.
        EXPECT_EQ(RyCompileShaderCg(pixel_.buffer, 0, nullptr, nullptr, "fragmentProgram", RyShaderPixelProfile(level),
                                    RyShaderCompileFlags(level), &ps.code, nullptr, &ps.constants),
                  0)
            << host::cg::LastErrorString() << "\n" << Around(pixel_.buffer, host::cg::LastErrorString());
        return vs.code && ps.code;
    }

    // Members are constructed in this order and destroyed in reverse, so the file layer's root is
    // there before the settings store and outlives it.
    ry::test::FileLayerRoot root_;
    d3dtest::SettingsStore store_;
    Tevra::IDirect3D9* d3d_ = nullptr;
    Tevra::IDirect3DDevice9* device_ = nullptr;
    Tevra::IDirect3DSurface9* surface_ = nullptr;
    Tevra::IDirect3DSurface9* memory_ = nullptr;
    Tevra::IDirect3DVertexDeclaration9* declaration_ = nullptr;
    Tevra::IDirect3DTexture9* texture0_ = nullptr;
    Tevra::IDirect3DTexture9* texture1_ = nullptr;
    Tevra::IDirect3DTexture9* lightmap_ = nullptr;
    Tevra::IDirect3DTexture9* shadowMap_ = nullptr;
    Tevra::IDirect3DTexture9* shadowEdgeMap_ = nullptr;
    Tevra::IDirect3DTexture9* normalMap_ = nullptr;
    Tevra::IDirect3DTexture9* corners_ = nullptr;
    Tevra::IDirect3DCubeTexture9* diffuseEnvironment_ = nullptr;
    Tevra::IDirect3DCubeTexture9* environment_ = nullptr;
    std::vector<Pellum::IUnknown*> objects_;
    AdjustingBuilder* builder_ = nullptr;
    StringBuffer vertex_{}, pixel_{};
    Inputs inputs_;
    // The three values with a trailing underscore here (level_, preambleInputs_, vendor_) are the
    // global settings found by SetUp; level below is the one under test.
    int32_t level_ = 0;
    RyShaderPreambleInputs preambleInputs_;
    uint32_t vendor_ = 0;
    int32_t level = 0;
};

TEST_P(UberShader, EachFeatureDrawsWhatItsModelPredicts)
{
    // The filtering mode is the device's; given back however the test ends.
    struct FilterModeKept {
        // Read when the object is made, before the loop changes the mode. The destructor also runs
        // when an assertion leaves the test early.
        uint32_t mode = ryDeviceRecord.shadowFilterMode;
        ~FilterModeKept() { ryDeviceRecord.shadowFilterMode = mode; }
    } kept;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Left uninitialised here; the description's call of Opaque clears it.
        RYMTL m;
        // A description may set render-core options; each starts from none.
        ryShaderPreambleInputs = RyShaderPreambleInputs{};
        // Reset together with the preamble options and before describe, which may change either.
        // Done afterwards it would undo the case's choice; left out, one case's mode would carry
        // over to the next.
        ryDeviceRecord.shadowFilterMode = 0;
        c.describe(m);
        // Starts from the defaults so that no case sees the changes of an earlier one. The model
        // is given this same object below.
        inputs_ = Inputs{};
        if (c.inputs)
            c.inputs(inputs_);
        // Assigned for every case, not only when true, because the builder is shared; it must be
        // in place before Build generates the text.
        builder_->adjustedLighting = c.adjustedLighting;
        Program vs, ps;
        // The failure is already recorded with the compiler's message, so the loop goes on and the
        // remaining cases are still tested.
        if (!Build(m, c.request, vs, ps))
            continue;
        Tevra::IDirect3DVertexShader9* vshader = nullptr;
        Tevra::IDirect3DPixelShader9* pshader = nullptr;
        ASSERT_EQ(device_->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.Text()), &vshader), D3D_OK)
            << vs.Text();
        Keep(vshader);
        ASSERT_EQ(device_->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.Text()), &pshader), D3D_OK)
            << ps.Text();
        Keep(pshader);
        // Either stage may hold the uniform. This comes before the drawing test, so it also covers
        // cases without a model and those below their drawing level.
        if (c.reads && level >= c.readsLevel) {
            EXPECT_TRUE(Reads(vs.Text(), c.reads) || Reads(ps.Text(), c.reads)) << c.reads;
        }
        if (!c.model || level < c.minLevel)
            continue;
        ASSERT_EQ(device_->SetRenderTarget(0, surface_), D3D_OK);
        // Opaque green, so that a quad which was not drawn stands out. The vertex group case with
        // state 0 expects just this colour, (0, 1, 0), unscaled because no shader wrote it.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00u, 1.0f, 0), D3D_OK);
        device_->SetVertexShader(vshader);
        device_->SetPixelShader(pshader);
        SetInputs(vs.constants, ps.constants);
        // The bit that makes the program take raw vertices also decides which positions the quad
        // is given; if the two disagreed, the quad would land in the wrong place.
        Draw((m.desc.bitsA & (1u << 18)) != 0);
        Expect(c.model(inputs_));
    }
}

// One test per level, each with its own device, builder and textures; within a level all cases run
// in order on the same device.
INSTANTIATE_TEST_SUITE_P(Levels, UberShader, ::testing::Values(2, 3, 4, 5, 6));

} // namespace
