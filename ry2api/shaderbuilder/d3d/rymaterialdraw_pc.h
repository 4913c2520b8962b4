#pragma once

// The material command of display lists: the material's shader object for
// the current pass is bound, every material-dependent uniform and sampler it
// uses is set, then the constants shared by all shaders (texture offsets,
// ambient and glow colours).

#include "ry2api/ry3d/ryshadermanager.h"

#include <cstdint>

struct RYMTL;
namespace Tevra {
class IDirect3DBaseTexture9;
}

enum : uint32_t {
    RY_UNIFORM_FOG_COLOR = 67,
    RY_UNIFORM_FOG_PARAMS = 68,
    RY_UNIFORM_WORLDCAMPOS = 90,
    RY_UNIFORM_AMBIENT = 0,
    RY_UNIFORM_GLOW = 2,
    RY_UNIFORM_LAYER0_DIFFUSE = 52,
    RY_UNIFORM_UVOFFSET01 = 65,
    RY_UNIFORM_UVOFFSET23 = 66,
    RY_UNIFORM_VS_GLOW = 145,
    RY_UNIFORM_VS_AMBIENT = 146,
    RY_UNIFORM_VS_LAYER0_DIFFUSE = 147,
};

// The material's colour words and glow strength as the shaders read them:
// colours pack red in the low byte; the ambient colour is the description's
// colour word, the glow colour its first spare word, the strength the
// shading strength parameter.
uint32_t RyMtlAmbientColour(const RYMTL& material);
uint32_t RyMtlGlowColour(const RYMTL& material);
float RyMtlGlowStrength(const RYMTL& material);
// Whether the material uses its main shader in every pass (plain shader).
bool RyMtlPlainShader(const RYMTL& material);
// Whether the material has an override shader (its display-list record).
bool RyMtlHasOverrideShader(const RYMTL& material);
// Mode bytes 0 to 3 of a material: bytes 1, 2, 5 and 6 of its option flags.
uint8_t RyMtlModeByte(const RYMTL& material, int n);

// Shader kinds drawn with fixed programs or the fixed path.
enum : uint8_t {
    RY_MTL_KIND_EFFECT = 0x97, // also samples the current effect texture
    RY_MTL_KIND_FIXED = 0xA8,  // the fixed path, by sub-kind
    RY_MTL_KIND_SPECIAL_AF = 0xAF,
    RY_MTL_KIND_SPECIAL_B0 = 0xB0,
};

// The fixed programs the material draw binds (program handles of
// RyShaderProgramCreate, made by the render core at start-up; 0 = none, the
// fixed-function path draws instead).
struct RyFixedPrograms {
    // By class (environment flags bit 0 x 2 + bit 1, 4 for neither), pass
    // flags bit 17, the first pass byte and the plain-shader flag.
    int32_t alternate[5][2][2][2];
    int32_t special[3];  // kinds 0x97, 0xAF, 0xB0
    int32_t layered[4];  // other kinds of the special pass, by layer count 1-4
};
extern RyFixedPrograms ryFixedPrograms;

// The current fog: colour packs red in the low byte; the four parameters go
// to fog_params, the range to the w of the camera position.
struct RyFogRecord {
    uint8_t enabled;
    uint32_t colour;
    float params[4];
    float range;
};

enum : uint32_t {
    RY_UNIFORM_SHINEMTX = 72,
    RY_PIXEL_REGISTER_RANDOM = 31,      // at levels below 6
    RY_PIXEL_REGISTER_RANDOM_SM3 = 133, // also the debug views' mode colour
    RY_PIXEL_REGISTER_DEBUG_SIZE = 200,
    RY_PIXEL_REGISTER_DEBUG_BIAS = 201,
};

// The skip-material flag is the mesh draw's second suppression byte
// (ryMeshDrawValues.suppress[1]): the objects that follow are not drawn.
struct RyMaterialDrawState {
    float offsets[4] = {};               // cached texture offsets
    uint8_t offsetsKnown = 0;
    uint32_t ambient = 0xABCDEF12u;      // no material has this word
    uint32_t glowColour = 0;
    float glowStrength = -1.0f;
    uint8_t glowKnown = 0;
    uint32_t randomState = 0;            // the fixed path's colour of objects without shaders
    RyFogRecord fog = {};
    int32_t fogBlend = -1;               // whether the last fog set-up was for additive blending; -1 none
    float brightness = 1.0f;             // the fixed-function fog colour's scale
    float cameraPosition[4] = {};
    // Render-core switches read here.
    uint8_t alternatePass = 0;           // set while the render core draws its alternate pass
    uint8_t firstPassByte = 0;           // the alternate pass samples layer 0
    int32_t debugView = 0;               // 0 off; 3-6 the size and bias of layer 0-3
    float anisotropyLimits[2] = {8.0f, 4.0f}; // multi-layer or negative-bias materials, the others
    Tevra::IDirect3DBaseTexture9* effectTexture = nullptr; // stage 3 of kind 0x97
    Tevra::IDirect3DBaseTexture9* colourTexture = nullptr; // colour_sampler
    const float* shineMatrix = nullptr;  // pending; sent by the next material whose mode byte 0 has bit 7
    // Render-core words the material draw resets.
    uint32_t perMaterialCounter = 0;
    uint8_t alphaFlag = 0;               // bit 4 of the material's mode byte 0
};
extern RyMaterialDrawState ryMaterialDraw;

// Handler of display-list opcode 0x80 in the main table (the render core's
// default one): the material's shader for the pass or a fixed program or the
// fixed path, its uniforms, the shared constants, its render states. Null
// forgets the current material.
void RyDrawMaterial(const RYMTL* material);
// A material constant's value as the shaders declare it: elements of four
// floats written to out (room for four), their count, or 0 for an id that
// is not a material constant. Colours are the material's colour words /
// 255; the other values come from its surface and shading parameters and
// its parameter words:
//   surface_params = surface 0-3; surface_params2 = (surface 4 and 5 / 100, surface 6);
//   specular_params = (shading 1, 2, 4); envmap_params.x = shading 5;
//   brdf_params.x = shading 6; diffenv_params.x = shading 7;
//   fresnel_params = (the fresnel factor, shading 8);
//   layer1-3_diffuse, specular_specular, specular2_specular, refraction_color
//   = colour words 0-2, 3, 4, 5; refraction_kIndex, dappleLimit,
//   carpaint_params.x = words 6, 7, 8; carpaint_tints = colour words 9-12;
//   fractal_params = words 13, 14, 18; vtf_kHeight, vtf_kNormal, vtf_kOffset
//   = words 15, 16, 17; kubo_params = the four words after the layers;
//   fxAttributes, wind_params = the last six words 0-3 and 4-5;
//   bitangentFlip = 1.
uint32_t RyMtlConstant(const RYMTL& material, uint32_t id, float* out);
