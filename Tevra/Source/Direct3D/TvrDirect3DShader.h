#pragma once

// The shader objects as the device uses them. A shader keeps its own copy of
// its function (byte code or ARB program text) and makes one OpenGL ARB
// program per variant of the device's state: the texture kinds on the
// samplers it uses, the per-sampler flip flags, the fog mode (pixel shaders)
// and the user clip planes (vertex shaders). Each is a two-part object: the
// implementation part, then the published interface part, with one
// reference count for both.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Tevra {

// Fixed-function flags of a vertex shader.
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

// A declaration usage and its index.
struct TvrShaderSemantic {
    uint32_t usage;
    uint32_t usageIndex;
};

// A vertex shader's inputs and outputs by semantic.
struct TvrShaderDeclarations {
    std::vector<TvrShaderSemantic> inputSemantics;
    std::vector<uint32_t> inputRegisters;
    std::vector<TvrShaderSemantic> outputSemantics;
    std::vector<uint32_t> outputRegisters;
};

// Usage code of a declaration name of the text form ("texcoord" 5); -1 for
// an unknown name.
int32_t TvrDeclarationUsage(const char* name, size_t length);

// Fills the tables from byte code dcl instructions or "# dcl_" lines of
// program text (text without such lines gets the default inputs). D3D_OK
// when something was entered, D3DERR_INVALIDCALL when byte code declares
// nothing. maxBytes bounds the reading of byte code and text.
HRESULT ParseShaderDeclarations(const DWORD* function, TvrShaderDeclarations& tables,
                                size_t maxBytes = kTvrShaderNoLength);

// A variant: the texture kinds of the used samplers and the flags word.
// Ordered by flags, then kinds high, then kinds low.
struct TvrShaderVariantKey {
    uint32_t kindsLow;
    uint32_t kindsHigh;
    uint32_t flags;
    bool operator<(const TvrShaderVariantKey& other) const
    {
        if (flags != other.flags)
            return flags < other.flags;
        if (kindsHigh != other.kindsHigh)
            return kindsHigh < other.kindsHigh;
        return kindsLow < other.kindsLow;
    }
};

struct TvrShaderVariant {
    GLuint program;
    TvrARBShaderInfo info;
    // The device's constant serial this program's locals were last brought up to.
    uint32_t uploaded = 0;
};

// The shader info of a shader not yet translated: every sampler used, no constant.
TvrARBShaderInfo TvrInitialShaderInfo();

// The key of a variant: kinds masked by the used samplers, flip bits of
// samplers whose masked kind is 0 cleared. A vertex shader's flip bits name
// the coordinate outputs it flips for the stage of that number, which it
// does not sample itself: they are kept (pass keepFlips).
TvrShaderVariantKey TvrMakeVariantKey(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags,
                                      const TvrARBShaderInfo& info, bool keepFlips = false);

// What the vertex and pixel shader share: the function, its programs and
// the state of their loading.
struct TvrShaderPrograms {
    explicit TvrShaderPrograms(GLenum target);
    ~TvrShaderPrograms();
    TvrShaderPrograms(const TvrShaderPrograms&) = delete;
    TvrShaderPrograms& operator=(const TvrShaderPrograms&) = delete;

    // Copies byte code up to its end token; false when it does not end.
    bool TakeByteCode(const DWORD* function);
    void TakeText(const char* text);
    void Clear();
    // Translates once to fill the shader info; false when no text comes back.
    bool Survey();
    bool Bind(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags);
    // Uploads registers first to last (inclusive) of the device's constants,
    // only those written since the bound program last took them.
    void UploadRange(const float* constants, const uint32_t* serials, uint32_t serial, uint32_t registers,
                     int32_t first, int32_t last);

    GLenum target;
    std::map<TvrShaderVariantKey, TvrShaderVariant> variants;
    std::map<TvrShaderVariantKey, TvrShaderVariant>::iterator current;
    TvrARBShaderInfo info;
    uint8_t loaded = 0;
    uint8_t failed = 0;
    uint8_t fromByteCode = 0;
    uint8_t cgText = 0;
    std::unique_ptr<uint32_t[]> byteCode;
    size_t byteCodeTokens = 0;
    std::unique_ptr<char[]> text;
    size_t textSize = 0;
    GLuint textProgram = 0;
    uint32_t textUploaded = 0;
    char label1[512];
    char label2[512];

private:
    bool BindTextProgram();
    // Loads text into a bound program; true when OpenGL took it.
    bool LoadProgramText(const char* programText, size_t length) const;
};

// The implementation part of a vertex shader. It holds a counted reference
// to its device, and the device stops using it when it is destroyed. The
// operations are virtual so the device's tests can stand in their own.
class TvrDirect3DVertexShader : public Pellum::IUnknown {
public:
    explicit TvrDirect3DVertexShader(TvrDirect3DDevice* device);
    ~TvrDirect3DVertexShader() override;
    TvrDirect3DVertexShader(const TvrDirect3DVertexShader&) = delete;
    TvrDirect3DVertexShader& operator=(const TvrDirect3DVertexShader&) = delete;

    // Takes byte code or program text; false when there is none or byte
    // code does not translate.
    virtual bool SetFunction(const DWORD* function);
    virtual uint32_t GetFixedFunctionFlags() const { return fixedFunctionFlags_; }
    // The input register declared for (usage, usage index); -1 without one.
    virtual int GetInputRegister(uint32_t usage, uint32_t usageIndex) const;
    // Selects or builds the program of the state's variant and binds it;
    // false when no program of this shader loads.
    virtual bool BindProgram(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags);
    // Enables the program target and loads the device's constants.
    virtual void UploadConstants();
    virtual void EndDraw() {}

    TvrDirect3DDevice* GetShaderDevice() const { return device_.Get(); }
    const TvrShaderDeclarations& GetDeclarations() const { return declarations_; }
    const TvrARBShaderInfo& GetShaderInfo() const { return programs_.info; }
    bool IsShaderModel3() const { return shaderModel3_ != 0; }
    // The kept program text (null for byte code).
    const char* GetProgramText() const { return programs_.text.get(); }
    size_t GetVariantCount() const { return programs_.variants.size(); }
    GLuint GetCurrentProgram() const;

private:
    TvrDeviceReference device_;
    TvrShaderDeclarations declarations_;
    TvrShaderPrograms programs_;
    uint32_t fixedFunctionFlags_ = 0;
    uint8_t shaderModel3_ = 0;
};

class TvrDirect3DPixelShader : public Pellum::IUnknown {
public:
    explicit TvrDirect3DPixelShader(TvrDirect3DDevice* device);
    ~TvrDirect3DPixelShader() override;
    TvrDirect3DPixelShader(const TvrDirect3DPixelShader&) = delete;
    TvrDirect3DPixelShader& operator=(const TvrDirect3DPixelShader&) = delete;

    virtual bool SetFunction(const DWORD* function);
    // True for byte code and the compiler's text: their variants flip the
    // lookups themselves, so the vertex shader's flip bits stay 0.
    virtual bool NeedsNoFramebufferTextureMask() const { return programs_.fromByteCode || programs_.cgText; }
    virtual bool BindProgram(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags);
    virtual void UploadConstants();
    virtual void EndDraw() {}

    TvrDirect3DDevice* GetShaderDevice() const { return device_.Get(); }
    const TvrARBShaderInfo& GetShaderInfo() const { return programs_.info; }
    size_t GetVariantCount() const { return programs_.variants.size(); }
    GLuint GetCurrentProgram() const;

private:
    TvrDeviceReference device_;
    TvrShaderPrograms programs_;
};

// The emulated vertex shader the device hands out.
class TvrDirect3DVertexShader9 : public TvrDirect3DVertexShader, public IDirect3DVertexShader9 {
public:
    explicit TvrDirect3DVertexShader9(TvrDirect3DDevice* device) : TvrDirect3DVertexShader(device) {}

    ULONG AddRef() override { return TvrDirect3DVertexShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DVertexShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DVertexShader::QueryInterface(iid, out); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetFunction(void* data, UINT* size) override;
};

// The emulated pixel shader the device hands out.
class TvrDirect3DPixelShader9 : public TvrDirect3DPixelShader, public IDirect3DPixelShader9 {
public:
    explicit TvrDirect3DPixelShader9(TvrDirect3DDevice* device) : TvrDirect3DPixelShader(device) {}

    ULONG AddRef() override { return TvrDirect3DPixelShader::AddRef(); }
    ULONG Release() override { return TvrDirect3DPixelShader::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DPixelShader::QueryInterface(iid, out); }
    HRESULT GetDevice(IDirect3DDevice9** device) override;
    HRESULT GetFunction(void* data, UINT* size) override;
};

} // namespace Tevra
