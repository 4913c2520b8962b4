#pragma once

// The shader manager's uniform upload and the shader-table words the render
// core reads and clears. Uniforms are addressed by their uniform ids. The
// bodies are in the shader builder's unit (shaderbuilder/d3d), beside the
// uniform table they read.

#include "Pellum/IUnknown.h"

#include <cstdint>

// Sends a uniform's value to its registers, vertex stage first (a 4 x 4
// matrix in row-vector layout is transposed); -1 when the uniform has no
// stage. The context word (the shader manager) is not read.
HRESULT RyShaderSetUniform(uintptr_t context, uint32_t uniformId, const void* value);
// Uploads count elements of an array uniform from element first, data
// already in register layout (nothing transposed); element first begins at
// the uniform's register + first x its registers per element.
HRESULT RyShaderSetUniformArray(uint32_t uniformId, uint32_t first, uint32_t count, const float* data);
// Whether the bound shader program has a register for the uniform.
bool RyShaderHasUniform(uint32_t uniformId);
// The output-flags word of a shader table entry (bit 1 writes colour target 1,
// bit 3 target 2, bit 5 leaves target 3 alone); 0 for an unknown id.
uint32_t RyShaderOutputFlags(int32_t shaderId);

// Set while the shader manager uploads the frame constants itself; cleared
// with the two shader-state words at every frame begin.
extern uint8_t ryShaderConstantsManaged;
extern uint32_t ryShaderStateWords[2];
