#pragma once

// The semantic keyword and text tables of the shader description language and
// the engine's uniform table: one record per uniform id with its names in each
// stage, type, size, semantic and fixed registers at the running shader model.

#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

#include <cstdint>

constexpr uint32_t RY_UNIFORM_NO_REGISTER = 0xFFFFFFFFu;

// Declaration type ids.
enum RyShaderTypeId : int32_t {
    RY_STYPE_FLOAT = 1,
    RY_STYPE_FLOAT1,
    RY_STYPE_FLOAT2,
    RY_STYPE_FLOAT3,
    RY_STYPE_FLOAT4,
    RY_STYPE_FLOAT3X3,
    RY_STYPE_FLOAT4X4,
    RY_STYPE_HALF,
    RY_STYPE_HALF1,
    RY_STYPE_HALF2,
    RY_STYPE_HALF3,
    RY_STYPE_HALF4,
    RY_STYPE_HALF3X3,
    RY_STYPE_HALF4X4,
    RY_STYPE_BOOL,
    RY_STYPE_INT,
    RY_STYPE_SAMPLER1D,
    RY_STYPE_SAMPLER2D,
    RY_STYPE_SAMPLER3D,
    RY_STYPE_SAMPLERCUBE,
    RY_STYPE_HOOK,
};

// The uniform records (ryUniformTable) are filled by UniformTableInit.
// The vertex list's register spec of each id (bits 0-7 the register at level
// 6; bit 15 with bits 8-14 at levels 3-5; bit 23 with bits 16-22 at level 2).
extern uint32_t ryUniformVertexRegisterSpec[RY_UNIFORM_COUNT];

// A spec's register at a shader-model level; -1 for no register.
int32_t RyUniformRegisterAt(uint32_t spec, int32_t level);
// Builds the records at the engine's shader-model level.
void UniformTableInit();
// Builds the records at a given level (UniformTableInit at the engine's).
void UniformTableInitAt(int32_t level);
// The record whose pixel name, else vertex name, is name; null when none.
const RyUniformRecord* RyUniformFind(const char* name);

// Semantic id of a semantic keyword; 0 for any other word.
int32_t SemanticLookup(const char* token, int length);
int32_t SemanticLookup(const char* token);
// The HLSL semantic of an id (null when the id has none; 0 has the
// declaration's own text, not given here).
const char* RySemanticTextById(int32_t id);
// The generic attribute register name of an id in naming mode 1; null when none.
const char* RyAttributeSemanticById(int32_t id);

// Type keyword to type id; 0 for an unknown word.
int32_t RyShaderTypeLookup(const char* token, int length);
// HLSL name of a type id; null outside 1-21.
const char* RyShaderTypeName(int32_t type);
// Components of a type id (1-16); -1 for samplers and hooks.
int32_t RyShaderTypeComponents(int32_t type);
