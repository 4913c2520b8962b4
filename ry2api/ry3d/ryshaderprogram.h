#pragma once

// Shader programs made from precompiled shader code (Direct3D byte code or
// ARB program text the device accepts as code). Each shader is created once
// per code block, identified by its address, however many programs use it.

#include <cstdint>

namespace Tevra {
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
} // namespace Tevra

struct RyShaderProgram {
    Tevra::IDirect3DVertexShader9* vertexShader;
    Tevra::IDirect3DPixelShader9* pixelShader;
};

constexpr int32_t RY_SHADER_PROGRAMS = 200;

// The program for a vertex and a pixel shader's code, as a handle (the
// record's index + 1) valid for the rest of the run; 0 when either shader
// cannot be created or all 200 records are in use.
int32_t RyShaderProgramCreate(const uint32_t* vertexCode, const uint32_t* pixelCode);
// The record of a handle; null for 0 or a handle no call returned.
RyShaderProgram* RyShaderProgramGet(int32_t handle);
// Empties the records and the shader caches (the shaders are not released):
// the end of the program, and tests.
void RyShaderProgramsReset();
