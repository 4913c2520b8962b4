#pragma once

// What the shader manager asks of the shader builder it owns: its set-up at
// manager creation, its level and reduced-output flag, and the vertex and
// pixel text of one filtered request.

#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"

#include <cstdint>

struct RyShaderSources {
    const char* vertexText; // null when nothing was generated
    int32_t vertexLength;
    const char* pixelText;  // null for a vertex shader alone
    int32_t pixelLength;
};

// Creates and sets up the manager's builder over the embedded source text.
void RyShaderBuilderSetUp(RyShaderManagerPC* manager, const char* source, uint32_t length);
// The builder's shader-model level (the engine's while there is no builder).
int32_t RyShaderBuilderLevel(const RyShaderManagerPC* manager);
bool RyShaderBuilderReducedOutput(const RyShaderManagerPC* manager);
// Generates the two texts into the manager's source buffers.
bool RyShaderGenerateSources(RyShaderManagerPC* manager, const ShaderMtlDescFilter& filter, uint8_t variant,
                             RyShaderSources* out);

// The manager's services by the names the shader code uses.
RyShaderObjectPC* GetShader(RyShaderManagerPC* manager, RYMTLDESC* desc, RYMTL* material, uint32_t requestFlags,
                            int32_t extra, uint8_t variant, float* times, int32_t* created);
bool BuildShader(RyShaderManagerPC* manager, const ShaderMtlDescFilter& filter, uint8_t variant,
                 RyShaderObjectPC* object, int32_t slot, float* times);
