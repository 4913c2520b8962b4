#pragma once

// The shader manager: the table of shader objects, the shader builder that
// generates their source, and the request of a shader for a filtered
// material description (shared by hash and key among equal requests).

#include "ry2api/ry3d/ryshadermanager.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstdint>

struct RYMTLDESC;
struct RYMTL;
struct ShaderMtlDescFilter;
class ShaderBuilderGen;

template <typename Object> struct RyShaderManager {
    virtual ~RyShaderManager();
    // Clears the description's feature bits the current shader-model level cannot draw.
    virtual void AdjustDesc(RYMTLDESC* desc, const RYMTL* material);

    Object* objects = nullptr; // RY_SHADER_OBJECTS records: the shader table
    int32_t cursor = -1;       // the slot filled last
    Object* current = nullptr; // the object whose shaders are bound on the device
    ShaderBuilderGen* builder = nullptr; // owned
    StringBuffer vertexSource = {};      // 71680 bytes, owned
    StringBuffer pixelSource = {};
};
using RyShaderManagerPC = RyShaderManager<RyShaderObjectPC>;

// The engine's shader manager; null until created.
extern RyShaderManagerPC* ryShaderManager;
