#pragma once

// The shader manager, the post filters and the mesh set-up that the engine
// start-up makes, and the display-list swap of the frame end.

#include <cstdint>

// Builds the shader manager in a zero-filled block of RY_SHADER_MANAGER_BYTES
// (its body is in the shader builder's unit).
constexpr uint32_t RY_SHADER_MANAGER_BYTES = 3656052;
void RyShaderManagerCreate(void* block, const char* source, uint32_t length);
// Starts the shader compiler's helpers, so that they are ready by the first
// compile (in the shader builder's unit).
void RyShaderCompilerStart();
// The built-in shader source handed to the manager (null while none is built in).
const char* RyBuiltInShaderSource(uint32_t* length);
// The post filters (PC/rypostfilter_pc.h).
void RyPostFiltersCreate(uint32_t mask);
void RyMeshSystemInit();
void RyDisplayListSwap();
