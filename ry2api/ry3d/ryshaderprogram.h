#pragma once

// Shader programs made from Direct3D 9 shader byte code.

#include <cstdint>

// The program for a vertex and a pixel shader's byte code; each shader is
// created once per code pointer and kept. 0 when none can be made.
int32_t RyShaderProgramCreate(const uint32_t* vertexCode, const uint32_t* pixelCode);
