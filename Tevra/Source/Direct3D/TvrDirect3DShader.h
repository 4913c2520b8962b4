#pragma once

// The shader objects as the device uses them: the device picks a program
// variant by its keys, binds it and tells the shader when the draw ended.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"

#include <cstdint>

namespace Tevra {

// Output flags of a vertex shader.
constexpr uint32_t kTvrShaderOutputFog = 0x10;
constexpr uint32_t kTvrShaderOutputSecondaryColour = 0x20;

class TvrDirect3DVertexShader {
public:
    virtual ~TvrDirect3DVertexShader() = default;
    virtual uint32_t GetOutputFlags() const = 0;
    // The position of (usage, usage index) in the shader's inputs; -1 without one.
    virtual int GetAttributeLocation(uint32_t usage, uint32_t usageIndex) const = 0;
    virtual bool SelectProgramVariant(uint32_t keyLow, uint32_t keyHigh, uint32_t extra) = 0;
    // Binds the chosen program and uploads its constants.
    virtual void BindProgram() = 0;
    virtual void DrawEnded() = 0;
};

class TvrDirect3DPixelShader {
public:
    virtual ~TvrDirect3DPixelShader() = default;
    virtual bool NeedsNoFramebufferTextureMask() const = 0;
    virtual bool SelectProgramVariant(uint32_t keyLow, uint32_t keyHigh, uint32_t extra) = 0;
    virtual void BindProgram() = 0;
    virtual void DrawEnded() = 0;
};

} // namespace Tevra
