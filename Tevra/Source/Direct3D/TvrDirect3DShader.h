#pragma once

// The shader objects as the device uses them: the device picks a program
// variant by its keys, binds it and tells the shader when the draw ended.
// Each is a two-part object: the implementation part, then the published
// interface part, with one reference count for both.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"

#include <cstdint>

namespace Tevra {

// Output flags of a vertex shader.
constexpr uint32_t kTvrShaderOutputFog = 0x10;
constexpr uint32_t kTvrShaderOutputSecondaryColour = 0x20;

class IDirect3DVertexShader9 : public Pellum::IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetFunction(void* data, UINT* size) = 0;
};

class IDirect3DPixelShader9 : public Pellum::IUnknown {
public:
    virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
    virtual HRESULT GetFunction(void* data, UINT* size) = 0;
};

// The implementation part of a vertex shader. It holds a counted reference
// to its device, and the device stops using it when it is destroyed.
class TvrDirect3DVertexShader : public Pellum::IUnknown {
public:
    explicit TvrDirect3DVertexShader(TvrDirect3DDevice* device);
    ~TvrDirect3DVertexShader() override;
    TvrDirect3DVertexShader(const TvrDirect3DVertexShader&) = delete;
    TvrDirect3DVertexShader& operator=(const TvrDirect3DVertexShader&) = delete;

    virtual uint32_t GetOutputFlags() const = 0;
    // The position of (usage, usage index) in the shader's inputs; -1 without one.
    virtual int GetAttributeLocation(uint32_t usage, uint32_t usageIndex) const = 0;
    // False when no program can be made for the keys.
    virtual bool SelectProgramVariant(uint32_t keyLow, uint32_t keyHigh, uint32_t extra) = 0;
    // Binds the chosen program and uploads its constants.
    virtual void BindProgram() = 0;
    virtual void DrawEnded() = 0;

    TvrDirect3DDevice* GetShaderDevice() const { return device_.Get(); }

private:
    TvrDeviceReference device_;
};

class TvrDirect3DPixelShader : public Pellum::IUnknown {
public:
    explicit TvrDirect3DPixelShader(TvrDirect3DDevice* device);
    ~TvrDirect3DPixelShader() override;
    TvrDirect3DPixelShader(const TvrDirect3DPixelShader&) = delete;
    TvrDirect3DPixelShader& operator=(const TvrDirect3DPixelShader&) = delete;

    // True when the program variants do not depend on which samplers read
    // framebuffer-object textures.
    virtual bool NeedsNoFramebufferTextureMask() const = 0;
    virtual bool SelectProgramVariant(uint32_t keyLow, uint32_t keyHigh, uint32_t extra) = 0;
    virtual void BindProgram() = 0;
    virtual void DrawEnded() = 0;

    TvrDirect3DDevice* GetShaderDevice() const { return device_.Get(); }

private:
    TvrDeviceReference device_;
};

// The emulated vertex shader: Direct3D shader code translated into ARB
// vertex programs, one per variant of the device's keys.
class TvrDirect3DVertexShader9 : public TvrDirect3DVertexShader, public IDirect3DVertexShader9 {
public:
    explicit TvrDirect3DVertexShader9(TvrDirect3DDevice* device);

    // Loads Direct3D vertex shader code; false when it cannot be translated.
    bool Load(const DWORD* code);

    ULONG AddRef() override { return TvrDirect3DVertexShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DVertexShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DVertexShader::QueryInterface(iid, out); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetFunction(void* data, UINT* size) override;

    uint32_t GetOutputFlags() const override;
    int GetAttributeLocation(uint32_t usage, uint32_t usageIndex) const override;
    bool SelectProgramVariant(uint32_t keyLow, uint32_t keyHigh, uint32_t extra) override;
    void BindProgram() override;
    void DrawEnded() override;
};

// The emulated pixel shader: Direct3D shader code translated into ARB
// fragment programs.
class TvrDirect3DPixelShader9 : public TvrDirect3DPixelShader, public IDirect3DPixelShader9 {
public:
    explicit TvrDirect3DPixelShader9(TvrDirect3DDevice* device);

    bool Load(const DWORD* code);

    ULONG AddRef() override { return TvrDirect3DPixelShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DPixelShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DPixelShader::QueryInterface(iid, out); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetFunction(void* data, UINT* size) override;

    bool NeedsNoFramebufferTextureMask() const override;
    bool SelectProgramVariant(uint32_t keyLow, uint32_t keyHigh, uint32_t extra) override;
    void BindProgram() override;
    void DrawEnded() override;
};

} // namespace Tevra
