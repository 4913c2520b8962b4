#pragma once

// The material command of display lists: the material's shader object for
// the current pass is bound, every material-dependent uniform and sampler it
// uses is set, then the constants shared by all shaders (texture offsets,
// ambient and glow colours).

#include "ry2api/ry3d/ryshadermanager.h"

#include <cstdint>

struct RYMTL;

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

// The current fog: colour packs red in the low byte; the four parameters go
// to fog_params, the range to the w of the camera position.
struct RyFogRecord {
    uint8_t enabled;
    uint32_t colour;
    float params[4];
    float range;
};

struct RyMaterialDrawState {
    uint8_t skipMaterial = 0;            // the list executor skips the objects that follow
    float offsets[4] = {};               // cached texture offsets
    uint8_t offsetsKnown = 0;
    uint32_t ambient = 0xABCDEF12u;      // no material has this word
    uint32_t glowColour = 0;
    float glowStrength = -1.0f;
    uint8_t glowKnown = 0;
    uint32_t randomState = 0;            // the fixed path's colour of objects without shaders
    uint8_t modeByte1 = 0;               // bit 0: level 2 sends the glow to the pixel stage too
    RyFogRecord fog = {};
    int32_t fogBlend = -1;               // whether the last fog set-up was for additive blending; -1 none
    float brightness = 1.0f;             // the fixed-function fog colour's scale
    float cameraPosition[4] = {};
};
extern RyMaterialDrawState ryMaterialDraw;

// Handler of display-list opcode 0x80.
void RyDrawMaterial(const RYMTL* material);
// Sets every uniform of the object's used list that depends on the material.
void RyShaderObjectSetMaterialUniforms(const RyShaderObjectPC* object, const RYMTL* material);
