#pragma once

#include "Pellum/IUnknown.h"
#include "Pellum/WinUser.h"
#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"
#include "Tevra/Source/Direct3D/TvrFormat.h"
#include "platform/foundation/system/CMsgBroadcaster.h"

#include <cstdint>
#include <set>
#include <vector>

class CCursor;
class CDisplayRef;
class COpenGLContext;
class CImage;
struct SDL_Window;

namespace Tevra {

class TvrDirect3D9;
class IDirect3D9;
class TvrDirect3DSurface;
class TvrDirect3DSurface9;
class TvrDirect3DTexture;
class IDirect3DBaseTexture9;
class IDirect3DTexture9;
class IDirect3DVolumeTexture9;
class IDirect3DCubeTexture9;
class IDirect3DVertexBuffer9;
class TvrDirect3DBuffer;
class TvrDirect3DVertexBuffer;
class IDirect3DIndexBuffer9;
class IDirect3DStateBlock9;
class IDirect3DSwapChain9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
class IDirect3DQuery9;
class TvrDirect3DVertexShader;
class TvrDirect3DPixelShader;
class TvrDirect3DVertexDeclaration9;

// Called with the window's pixels after a requested screenshot.
typedef void (*TvrScreenshotCallback)(CImage* image);

// The implementation base of the device: the OpenGL context, the targets,
// the state arrays and the presentation.
class TvrDirect3DDevice : public Pellum::IUnknown, public CMsgListener {
public:
    TvrDirect3DDevice();
    ~TvrDirect3DDevice() override;
    TvrDirect3DDevice(const TvrDirect3DDevice&) = delete;
    TvrDirect3DDevice& operator=(const TvrDirect3DDevice&) = delete;

    ULONG AddRef() override { return Pellum::IUnknown::AddRef(); }
    ULONG Release() override;
    HRESULT QueryInterface(REFIID iid, void** out) override { return Pellum::IUnknown::QueryInterface(iid, out); }
    virtual void PresentAfterPrimitive();
    virtual Pellum::IUnknown* CreateDefaultTexture() = 0;
    virtual ULONG CountHeldObjects();
    virtual ULONG ReleaseBoundTextures() = 0;
    // The surfaces the device holds a reference of its own on, beside its
    // target slots (null entries allowed); taking them clears the holds.
    virtual void GetOwnSurfaces(TvrDirect3DSurface9* out[2]) const { out[0] = out[1] = nullptr; }
    virtual void TakeOwnSurfaces(TvrDirect3DSurface9* out[2]) { GetOwnSurfaces(out); }
    void ListenToMessage(UInt32 message, void* data) override;

    COpenGLContext* CreateContext(bool accelerated, int samples, bool fullScreen, uint32_t swapMode);
    COpenGLContext* GetContext();
    void MakeContextCurrent();
    void SetCurrentContext(COpenGLContext* context);
    void ForgetContext(COpenGLContext* context);
    // The device stops destroying a context another object now owns.
    void ReleaseContextOwnership(COpenGLContext* context);
    bool OwnsContext(const COpenGLContext* context) const;
    // Forgets and destroys a context the device owns (not the current one).
    void DestroyOwnedContext(COpenGLContext* context);

    void BeginSceneBase();
    void EndSceneBase();
    int SwapFrame(bool finish);
    int PresentBase() { return SwapFrame(false); }

    void GetViewportBase(D3DVIEWPORT9* out);
    void SetViewportBase(const D3DVIEWPORT9& viewport);
    void ApplyViewport();
    void ResetViewport();

    void SetRenderTargetBase(TvrDirect3DSurface9* surface, unsigned flags);
    void SetDepthStencilSurfaceBase(TvrDirect3DSurface9* surface);

    // Accessors.
    TvrDirect3DSurface9* GetRenderTargetRef();
    TvrDirect3DSurface9* GetDepthStencilSurfaceRef();
    bool HasDepthStencilSurface() const { return depthStencil_ != nullptr; }
    uint32_t GetDepthStencilFormat() const;
    uint32_t GetWidth() const { return targetWidth_; }
    uint32_t GetHeight() const { return targetHeight_; }
    SDL_Window* GetWindow() const { return window_; }
    void SetWindow(SDL_Window* window) { window_ = window; }
    GLuint GetDefaultFramebuffer() const { return framebuffer_; }
    bool GetScissorEnabled() const { return renderStates_[D3DRS_SCISSORTESTENABLE] != 0; }
    bool HasVertexPrograms() const;

    static void SetScreenshotCallback(TvrScreenshotCallback callback);
    static void RequestScreenshot();
    static uint32_t GetFrameCounter();
    static uint32_t GetSwapInterval();
    static bool GetVertexUsageSampling();
    // The vertex preparation's counts of vertices referenced and supplied.
    static void CountVertexUsage(uint32_t referenced, uint32_t supplied);
    static void GetVertexUsageCounters(uint32_t* referenced, uint32_t* supplied);
    static void SetVertexUsageSamplingForTesting(bool sampling);
    static void ResetProcessStateForTesting();

    // Support routines.
    static GLenum CompareFuncToGL(DWORD function);
    static void CopyColourValue(const void* source, void* destination);
    static void ConvertVertexColours(uint32_t count, const uint8_t* used, void* data, uint32_t mode, uint32_t stride,
                                     bool* translucent);
    static void ConvertReciprocalW(uint32_t count, const uint8_t* used, void* data, uint32_t stride);
    void LogDeviceMessage(const char* text);
    void InitialiseContextState();
    void FillDeviceCaps();
    const D3DCAPS9& GetContextCaps() const { return contextCaps_; }

    // Texture stages and samplers.
    void ApplyTextureStages(bool hasDiffuse, bool hasSpecular);
    void BindActiveStageTextures(uint32_t units);
    bool SetupTextureCombiner(uint32_t stage, bool hasDiffuse, bool hasSpecular, bool colour);
    void BindStageTexture(uint32_t stage);
    void ApplySamplerAddressing(uint32_t stage);
    void ApplySamplerFilters(uint32_t stage);
    void ApplyTextureTransform(uint32_t stage);
    bool SelectTextureUnit(uint32_t unit);
    bool SelectClientTextureUnit(uint32_t unit);
    bool SelectFixedTextureUnit(uint32_t unit);
    bool IsStageActive(uint32_t stage) const { return stage < 16 && stageActive_[stage]; }
    uint32_t GetDiffuseUseMask() const { return diffuseUseMask_; }
    bool GetColourSum() const { return colourSum_; }

    // Lights, fog coordinates, depth, alpha test and blending.
    void ApplyBlendState();
    void ApplyAlphaTestState();
    void ApplyDepthState();
    void ApplyLights();
    void SetFogColour(const float* colour);
    void SetFogCoordinates(uint32_t count, const uint8_t* used, void* data, uint32_t stride);
    void DisableFogCoordinates();
    // Deletes the fog texture of the current context.
    void DeleteFogTexture();

    // Fog, stencil and depth bias.
    void ApplyFog();
    void ApplyStencil();
    void ApplyDepthBias();

    // Texture coordinates.
    // Points the stage's coordinate array (or generation) at the draw's
    // vertices; the projected path rewrites the coordinates in place.
    void SetUpTextureCoordinates(uint32_t stage, DWORD fvf, uint32_t count, const uint8_t* position,
                                 const uint8_t* normal, uint8_t* coordinates, uint32_t& stride,
                                 const uint8_t* used);

    // State arrays.
    DWORD renderStates_[256] = {};
    DWORD stageStates_[16][256] = {};
    DWORD samplerStates_[16][256] = {};

protected:
    bool released_ = false;
    SDL_Window* window_ = nullptr;
    COpenGLContext* context_ = nullptr;
    // Set by the first context: a later lazy creation means one was lost.
    bool contextMade_ = false;
    COpenGLContext* fullScreenContext_ = nullptr;
    TvrDirect3DSurface9* colourTarget_ = nullptr;
    TvrDirect3DSurface9* depthStencil_ = nullptr;
    D3DVIEWPORT9 viewport_ = {};
    uint32_t targetWidth_ = 0;
    uint32_t targetHeight_ = 0;
    int windowBounds_[4] = {};
    uint32_t inScene_ = 0;
    D3DCAPS9 contextCaps_ = {};
    Pellum::IUnknown* streams_[8] = {};
    Pellum::IUnknown* indices_ = nullptr;
    uint32_t stageCount_ = 0;
    uint32_t unitCount_ = 0;
    uint32_t coordinateUnitCount_ = 0;
    uint32_t textureCoordinateDimension_[16] = {};
    uint32_t lodBias_[16] = {};
    float textureFactor_[4] = {};
    float depthBiasScale_ = 1000000.0f;
    std::vector<float> vertexConstants_;
    std::vector<float> pixelConstants_;
    GLenum frontFace_ = 0x900;
    // The front-face winding two-sided stencil was last applied with.
    GLenum stencilWinding_ = 0;
    uint32_t lightCount_ = 0;
    uint32_t lightsChangedMask_ = 0;
    std::vector<uint8_t> lightSet_;
    std::vector<uint8_t> lightEnabled_;
    std::vector<D3DLIGHT9> lights_;
    GLuint framebuffer_ = 0;
    Pellum::IUnknown* defaultTexture_ = nullptr;
    Pellum::IUnknown* defaultTextureSeen_ = nullptr;
    TvrDirect3DTexture* defaultTextureObject_ = nullptr;
    // Change flags consumed by the draw-time apply steps. `stageOperations`
    // is the bindings flag, `stageStates` with `stage` the combiner flags,
    // `textureTransforms` with `texture` the texture-matrix flags.
    // `blend`, `depthBias` and `colourWrites` gate the draw-time steps that
    // would otherwise run at every draw; `programFog` the fog a vertex
    // program's draw sets.
    struct Dirty {
        bool depth, alphaTest, fog, stencil, depthBounds, lights, stageOperations, stageStates, allStages,
            textureTransforms, samplerAddressing, samplerFiltering, lodBias, blend, depthBias, colourWrites,
            programFog;
        uint8_t stage[16], addressing[16], filtering[16], texture[16];
    } dirty_ = {};
    // The state cache the draw set-up last applied to: a draw on another
    // context applies every group again.
    uint64_t appliedCache_ = 0;
    void MarkEveryGroup();

    // Transforms and stage textures.
    D3DMATRIX world_ = {};
    D3DMATRIX view_ = {};
    D3DMATRIX projection_ = {};
    D3DMATRIX textureMatrices_[16] = {};
    TvrDirect3DTexture* stageTextures_[16] = {};
    uint8_t hasMipmaps_[16] = {};

    // Texture-stage application.
    uint8_t stageActive_[16] = {};
    // The stage draws with the default texture in place of its own, whose
    // combiners read no texture; the stage keeps its own for GetTexture.
    uint8_t stageOnDefault_[16] = {};
    // What BindStageTexture last bound and enabled on a stage, on which
    // context, and the context's count of binding changes just after.
    struct StageBinding {
        TvrDirect3DTexture* texture = nullptr;
        GLuint name = 0;
        uint64_t cache = 0;
        uint32_t changes = 0;
        bool enabled = false;
    };
    StageBinding stageBindings_[16];
    // Units whose coordinate generation the draw being set up turned on.
    uint32_t generatingUnits_ = 0;
    // The texture a stage binds: its own, or the default one.
    TvrDirect3DTexture* AppliedTexture(uint32_t stage);
    TvrDirect3DTexture* DefaultStageTexture();
    uint32_t diffuseUseMask_ = 0;
    bool colourSum_ = false;
    // The draw's diffuse and specular arrays trade places.
    bool exchangeColours_ = false;
    bool pixelShaderActive_ = false;
    // Set while a vertex shader is bound.
    bool vertexShaderSet_ = false;
    // Draws go through the vertex program rather than the fixed-function path.
    bool useProgrammablePath_ = false;

    // Fog emulation: 0 none, 1 exponential, 2 exponential squared, 3 linear.
    uint32_t fogPath_ = 0;
    GLuint fogTexture_ = 0;
    uint32_t fogTexels_[256] = {};
    float fogFactors_[256] = {};

    // Scratch arrays of the vertex preparation, one per stream.
    std::vector<uint8_t> conversionBuffers_[8];
    // The fixed-function path's converted copy of buffer-object vertices.
    std::vector<uint8_t> stagedVertices_;

    // Shader objects bound to the device (implementation parts, no reference).
    TvrDirect3DVertexShader* vertexShader_ = nullptr;
    TvrDirect3DPixelShader* pixelShader_ = nullptr;
    // One more than the highest constant register written since construction.
    std::vector<uint32_t> vertexConstantSerials_ = std::vector<uint32_t>(256);
    std::vector<uint32_t> pixelConstantSerials_ = std::vector<uint32_t>(256);
    uint32_t constantSerial_ = 0;
    uint32_t vertexConstantsHighWater_ = 0;
    uint32_t pixelConstantsHighWater_ = 0;

public:
    // Shader constants as the shaders upload them: four floats a register.
    const float* GetVertexConstants() const { return vertexConstants_.data(); }
    // Per register, the serial of the write that set it last (0 never written).
    const uint32_t* GetVertexConstantSerials() const { return vertexConstantSerials_.data(); }
    const uint32_t* GetPixelConstantSerials() const { return pixelConstantSerials_.data(); }
    uint32_t GetConstantSerial() const { return constantSerial_; }
    const float* GetPixelConstants() const { return pixelConstants_.data(); }
    uint32_t GetVertexConstantRegisters() const { return uint32_t(vertexConstants_.size() / 4); }
    uint32_t GetPixelConstantRegisters() const { return uint32_t(pixelConstants_.size() / 4); }
    uint32_t GetVertexConstantsHighWater() const { return vertexConstantsHighWater_; }
    uint32_t GetPixelConstantsHighWater() const { return pixelConstantsHighWater_; }
    // The texture set on a stage (not the default one a stage may draw with).
    TvrDirect3DTexture* GetStageTexture(uint32_t stage) const { return stage < 16 ? stageTextures_[stage] : nullptr; }

protected:

    // Contexts this device created and destroys.
    std::vector<COpenGLContext*> ownedContexts_;
};

// The published device interface: slots 2-4 follow Pellum::IUnknown
// (AddRef, Release, QueryInterface), then the methods in published order.
class IDirect3DDevice9 : public Pellum::IUnknown {
public:
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual UINT GetAvailableTextureMem() = 0;
    virtual HRESULT EvictManagedResources() = 0;
    virtual HRESULT GetDirect3D(IDirect3D9** out) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) = 0;
    virtual HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) = 0;
    virtual HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* surface) = 0;
    virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
    virtual BOOL ShowCursor(BOOL show) = 0;
    virtual HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** out) = 0;
    virtual HRESULT GetSwapChain(UINT swapChain, IDirect3DSwapChain9** out) = 0;
    virtual UINT GetNumberOfSwapChains() = 0;
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirtyRegion) = 0;
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, IDirect3DSurface9** out) = 0;
    virtual HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status) = 0;
    virtual HRESULT SetDialogBoxMode(BOOL enable) = 0;
    virtual void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) = 0;
    virtual void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) = 0;
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool,
                                  IDirect3DTexture9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                        D3DFORMAT format, DWORD pool, IDirect3DVolumeTexture9** out,
                                        HANDLE* shared) = 0;
    virtual HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool,
                                      IDirect3DCubeTexture9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool, IDirect3DVertexBuffer9** out,
                                       HANDLE* shared) = 0;
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, DWORD pool,
                                      IDirect3DIndexBuffer9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, DWORD multiSample, DWORD quality,
                                       BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) = 0;
    virtual HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, DWORD multiSample,
                                              DWORD quality, BOOL discard, IDirect3DSurface9** out,
                                              HANDLE* shared) = 0;
    virtual HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                  const POINT* destinationPoint) = 0;
    virtual HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) = 0;
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;
    virtual HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destination) = 0;
    virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                                const RECT* destinationRect, DWORD filter) = 0;
    virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, DWORD colour) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, DWORD pool,
                                                IDirect3DSurface9** out, HANDLE* shared) = 0;
    virtual HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) = 0;
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour, float z, DWORD stencil) = 0;
    virtual HRESULT SetTransform(DWORD state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(DWORD state, D3DMATRIX* matrix) = 0;
    virtual HRESULT MultiplyTransform(DWORD state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    virtual HRESULT SetClipPlane(DWORD index, const float* plane) = 0;
    virtual HRESULT GetClipPlane(DWORD index, float* plane) = 0;
    virtual HRESULT SetRenderState(DWORD state, DWORD value) = 0;
    virtual HRESULT GetRenderState(DWORD state, DWORD* value) = 0;
    virtual HRESULT CreateStateBlock(DWORD type, IDirect3DStateBlock9** out) = 0;
    virtual HRESULT BeginStateBlock() = 0;
    virtual HRESULT EndStateBlock(IDirect3DStateBlock9** out) = 0;
    virtual HRESULT SetClipStatus(const D3DCLIPSTATUS9* status) = 0;
    virtual HRESULT GetClipStatus(D3DCLIPSTATUS9* status) = 0;
    virtual HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** out) = 0;
    virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) = 0;
    virtual HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, DWORD type, DWORD* value) = 0;
    virtual HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) = 0;
    virtual HRESULT ValidateDevice(DWORD* passes) = 0;
    virtual HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) = 0;
    virtual HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) = 0;
    virtual HRESULT SetCurrentTexturePalette(UINT palette) = 0;
    virtual HRESULT GetCurrentTexturePalette(UINT* palette) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;
    virtual HRESULT SetSoftwareVertexProcessing(BOOL software) = 0;
    virtual BOOL GetSoftwareVertexProcessing() = 0;
    virtual HRESULT SetNPatchMode(float segments) = 0;
    virtual float GetNPatchMode() = 0;
    virtual HRESULT DrawPrimitive(DWORD type, UINT start, UINT count) = 0;
    virtual HRESULT DrawIndexedPrimitive(DWORD type, INT baseVertex, UINT minIndex, UINT vertices, UINT startIndex,
                                         UINT count) = 0;
    virtual HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(DWORD type, UINT minIndex, UINT vertices, UINT count, const void* indices,
                                           D3DFORMAT indexFormat, const void* data, UINT stride) = 0;
    virtual HRESULT ProcessVertices(UINT sourceStart, UINT destinationIndex, UINT count,
                                    IDirect3DVertexBuffer9* destination, IDirect3DVertexDeclaration9* declaration,
                                    DWORD flags) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** out) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    virtual HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** out) = 0;
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    virtual HRESULT CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** out) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT GetVertexShader(IDirect3DVertexShader9** out) = 0;
    virtual HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) = 0;
    virtual HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) = 0;
    virtual HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) = 0;
    virtual HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT count) = 0;
    virtual HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
    virtual HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) = 0;
    virtual HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) = 0;
    virtual HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride) = 0;
    virtual HRESULT SetStreamSourceFreq(UINT stream, UINT setting) = 0;
    virtual HRESULT GetStreamSourceFreq(UINT stream, UINT* setting) = 0;
    virtual HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) = 0;
    virtual HRESULT GetIndices(IDirect3DIndexBuffer9** out) = 0;
    virtual HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** out) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT GetPixelShader(IDirect3DPixelShader9** out) = 0;
    virtual HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) = 0;
    virtual HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) = 0;
    virtual HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) = 0;
    virtual HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT count) = 0;
    virtual HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) = 0;
    virtual HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) = 0;
    virtual HRESULT DrawRectPatch(UINT handle, const float* segments, const D3DRECTPATCH_INFO* info) = 0;
    virtual HRESULT DrawTriPatch(UINT handle, const float* segments, const D3DTRIPATCH_INFO* info) = 0;
    virtual HRESULT DeletePatch(UINT handle) = 0;
    virtual HRESULT CreateQuery(DWORD type, IDirect3DQuery9** out) = 0;
};

// The device the factory hands out.
class TvrDirect3DDevice9 : public TvrDirect3DDevice, public IDirect3DDevice9 {
public:
    explicit TvrDirect3DDevice9(TvrDirect3D9* factory);
    ~TvrDirect3DDevice9() override;

    HRESULT Initialise(UINT adapter, DWORD deviceType, SDL_Window* window, DWORD flags,
                       D3DPRESENT_PARAMETERS* parameters, bool keepState);
    const D3DPRESENT_PARAMETERS& GetPresentationParameters() const { return parameters_; }
    TvrDirect3DSurface9* GetBackBufferSurface() const { return backBuffer_; }
    TvrDirect3DSurface9* GetColourTarget(unsigned index) const { return index < 4 ? targets_[index] : nullptr; }
    void SetColourTargetSlot(unsigned index, TvrDirect3DSurface9* surface);
    void ReapplyRenderStates(bool keepState);
    void ReapplyTextureStageStates(bool keepState);
    void SetSamplerDefaults();
    void SetDisplayMode(const CDisplayRef& display, const D3DPRESENT_PARAMETERS& p);
    // Copies the source's dirty levels into the same levels of the destination.
    bool UpdateTextureBase(TvrDirect3DTexture* source, TvrDirect3DTexture* destination);
    void ForgetVertexDeclaration(const void* declaration)
    {
        if (declaration_ == declaration)
            declaration_ = nullptr;
    }

    // Base operations.
    ULONG AddRef() override { return TvrDirect3DDevice::AddRef(); }
    ULONG Release() override;
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DDevice::QueryInterface(iid, out); }
    Pellum::IUnknown* CreateDefaultTexture() override;
    ULONG CountHeldObjects() override;
    ULONG ReleaseBoundTextures() override;
    ULONG CountBoundDeviceReferences() const;
    void GetOwnSurfaces(TvrDirect3DSurface9* out[2]) const override;
    void TakeOwnSurfaces(TvrDirect3DSurface9* out[2]) override;

    HRESULT TestCooperativeLevel() override { return D3D_OK; }
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override { return D3D_OK; }
    HRESULT GetDirect3D(IDirect3D9** out) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* surface) override;
    void SetCursorPosition(int, int, DWORD) override {}
    BOOL ShowCursor(BOOL show) override;
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain9**) override { return D3DERR_INVALIDCALL; }
    HRESULT GetSwapChain(UINT, IDirect3DSwapChain9**) override { return D3DERR_INVALIDCALL; }
    UINT GetNumberOfSwapChains() override { return 0; }
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirtyRegion) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, IDirect3DSurface9** out) override;
    HRESULT GetRasterStatus(UINT, D3DRASTER_STATUS*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetDialogBoxMode(BOOL) override { return D3DERR_INVALIDCALL; }
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool,
                          IDirect3DTexture9** out, HANDLE* shared) override;
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format,
                                DWORD pool, IDirect3DVolumeTexture9** out, HANDLE* shared) override;
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool,
                              IDirect3DCubeTexture9** out, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool, IDirect3DVertexBuffer9** out,
                               HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DIndexBuffer9** out,
                              HANDLE* shared) override;
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, DWORD multiSample, DWORD quality,
                               BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, DWORD multiSample, DWORD quality,
                                      BOOL discard, IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                          const POINT* destinationPoint) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT GetFrontBufferData(UINT, IDirect3DSurface9*) override { return D3DERR_INVALIDCALL; }
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination,
                        const RECT* destinationRect, DWORD filter) override;
    HRESULT ColorFill(IDirect3DSurface9*, const RECT*, DWORD) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, DWORD pool,
                                        IDirect3DSurface9** out, HANDLE* shared) override;
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour, float z, DWORD stencil) override;
    HRESULT SetTransform(DWORD state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(DWORD state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(DWORD, const D3DMATRIX*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD, D3DLIGHT9*) override { return D3DERR_INVALIDCALL; }
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD, BOOL*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetClipPlane(DWORD index, const float* plane) override;
    HRESULT GetClipPlane(DWORD, float*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetRenderState(DWORD state, DWORD value) override;
    HRESULT GetRenderState(DWORD state, DWORD* value) override;
    HRESULT CreateStateBlock(DWORD, IDirect3DStateBlock9**) override { return D3D_OK; }
    HRESULT BeginStateBlock() override { return D3D_OK; }
    HRESULT EndStateBlock(IDirect3DStateBlock9**) override { return D3D_OK; }
    HRESULT SetClipStatus(const D3DCLIPSTATUS9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetClipStatus(D3DCLIPSTATUS9*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** out) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, DWORD type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) override;
    HRESULT ValidateDevice(DWORD* passes) override;
    HRESULT SetPaletteEntries(UINT, const PALETTEENTRY*) override { return D3DERR_INVALIDCALL; }
    HRESULT GetPaletteEntries(UINT, PALETTEENTRY*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetCurrentTexturePalette(UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT GetCurrentTexturePalette(UINT*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetSoftwareVertexProcessing(BOOL software) override { return software ? D3DERR_INVALIDCALL : D3D_OK; }
    BOOL GetSoftwareVertexProcessing() override { return FALSE; }
    HRESULT SetNPatchMode(float) override { return D3DERR_INVALIDCALL; }
    float GetNPatchMode() override { return 0.0f; }
    HRESULT DrawPrimitive(DWORD type, UINT start, UINT count) override;
    HRESULT DrawIndexedPrimitive(DWORD type, INT baseVertex, UINT minIndex, UINT vertices, UINT startIndex,
                                 UINT count) override;
    HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(DWORD type, UINT minIndex, UINT vertices, UINT count, const void* indices,
                                   D3DFORMAT indexFormat, const void* data, UINT stride) override;
    HRESULT ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer9*, IDirect3DVertexDeclaration9*, DWORD) override
    {
        return D3DERR_INVALIDCALL;
    }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** out) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** out) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** out) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT, float*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT SetVertexShaderConstantI(UINT, const int*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT GetVertexShaderConstantI(UINT, int*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT SetVertexShaderConstantB(UINT, const BOOL*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT GetVertexShaderConstantB(UINT, BOOL*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride) override;
    HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override;
    HRESULT GetStreamSourceFreq(UINT, UINT*) override { return D3DERR_INVALIDCALL; }
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** out) override;
    HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** out) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** out) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT, float*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT SetPixelShaderConstantI(UINT, const int*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT GetPixelShaderConstantI(UINT, int*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT SetPixelShaderConstantB(UINT, const BOOL*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT GetPixelShaderConstantB(UINT, BOOL*, UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) override { return D3DERR_INVALIDCALL; }
    HRESULT DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) override { return D3DERR_INVALIDCALL; }
    HRESULT DeletePatch(UINT) override { return D3DERR_INVALIDCALL; }
    HRESULT CreateQuery(DWORD type, IDirect3DQuery9** out) override;

    // Material the device last handed to OpenGL.
    float glMaterial_[4][4] = {};
    int glShininess_ = 0;

private:
    TvrDirect3D9* factory_ = nullptr;
    D3DPRESENT_PARAMETERS parameters_ = {};
    D3DCAPS9 caps_ = {};
    RECT scissor_ = {};
    CCursor* cursor_ = nullptr;
    TvrDirect3DSurface9* cursorSurface_ = nullptr;
    bool cursorShown_ = true;
    // The back buffer's size, format and rate equal the last ones.
    bool modeUnchanged_ = false;
    D3DMATERIAL9 material_ = {};
    TvrDirect3DSurface9* targets_[4] = {};
    // Each holds a reference of the device's own, from Initialise until the
    // next Initialise or the device's last release, whatever the slots hold.
    TvrDirect3DSurface9* backBuffer_ = nullptr;
    TvrDirect3DSurface9* autoDepthStencil_ = nullptr;
    uint32_t viewportMode_ = 0;
    bool modelviewChanged_ = false;
    bool projectionChanged_ = false;
    DWORD fvf_ = 0;
    IDirect3DVertexDeclaration9* declaration_ = nullptr;
    // The declaration's implementation, cast once when it is set.
    TvrDirect3DVertexDeclaration9* declarationObject_ = nullptr;
    uint32_t vertexAttributeCount_ = 0;
    DWORD lastFVF_ = 0;
    // The declaration is held without a reference, so only what the flag
    // rule needs is read from it, once, when it is set.
    bool declarationPreTransformed_ = false;
    // Per stream: the frequency word and the instancing counts the programmable path reads.
    struct StreamFrequency {
        UINT setting = 1;
        UINT indexedDataCount = 0;
        UINT instanceDataCount = 0;
    } streamFrequencies_[8];
    void UpdateProgrammablePath();
    // The derived FVF code of the declaration set last.
    DWORD declarationFVF_ = 0;
    DWORD DrawFVF() const { return declaration_ ? declarationFVF_ : fvf_; }
    // The declaration's position is four floats (XYZW) rather than the three its code says.
    bool declarationFourFloatPosition_ = false;
    bool DrawWidePosition(DWORD fvf) const
    {
        return declaration_ && declarationFourFloatPosition_ && !(fvf & 0x4) && fvf == declarationFVF_;
    }
    // The bytes of one vertex's layout as the fixed-function path reads it.
    uint32_t DrawLayoutSize(DWORD fvf) const;
    // Indices narrowed from 32 to 16 bits for the fixed-function path.
    // The vertex buffer a programmable client-memory draw made for stream 0.
    IDirect3DVertexBuffer9* temporaryVertexBuffer_ = nullptr;

    // One draw as the dispatchers hand it to the fixed-function path.
    struct DrawRecord {
        DWORD type = 0;
        GLenum mode = 0;
        uint32_t vertexCount = 0;
        // A pointer, or an offset into the bound array buffer.
        const uint8_t* data = nullptr;
        DWORD fvf = 0;
        uint32_t stride = 0;
        // One byte per vertex, or null for all.
        const uint8_t* used = nullptr;
        uint32_t indexCount = 0;
        // A pointer, or an offset into the bound element-array buffer.
        const void* indices = nullptr;
        uint32_t startVertex = 0;
        GLenum indexType = GL_UNSIGNED_SHORT;
        // The stream-0 buffer the vertices are in when drawn through buffer
        // objects; null for client memory.
        TvrDirect3DVertexBuffer* buffer = nullptr;
        // The position has four components without being pre-transformed.
        bool widePosition = false;
    };
    // Which of the three dispatchers chooses the handler.
    enum class DrawKind { NonIndexed, IndexedClient, IndexedBuffer };

    void SetUpDraw(DrawRecord& record);
    HRESULT DispatchNonIndexed(DWORD type, DWORD fvf, uint32_t vertexCount, const uint8_t* data,
                               uint32_t startVertex, uint32_t stride, TvrDirect3DVertexBuffer* buffer);
    HRESULT DispatchIndexedClient(DWORD type, DWORD fvf, uint32_t vertexCount, const uint8_t* data,
                                  uint32_t startVertex, uint32_t stride, uint32_t indexCount, const void* indices,
                                  GLenum indexType);
    HRESULT DispatchIndexedBuffer(DWORD type, uint32_t vertexCount, uint32_t firstVertex, uint32_t stride,
                                  uint32_t indexCount, uint32_t minIndex, const void* indexBase, GLenum indexType);
    // D3DERR_INVALIDCALL for a vertex type the arrays cannot draw.
    HRESULT RunHandler(DrawKind kind, DrawRecord& record);
    bool StageBufferVertices(TvrDirect3DBuffer& buffer, const DrawRecord& record, const uint8_t* position);
    bool DrawConvertsVertices(DWORD fvf) const;
    bool ColoursDrawnAsBGRA() const;
    std::set<DWORD> refusedVertexTypes_;
    void SetUpArraysAndDraw(DrawRecord& record, GLenum mode, bool preTransformed, uint8_t* position,
                            uint8_t* normal, uint8_t* coordinates, uint8_t* diffuse, uint8_t* specular);
    bool MakeTemporaryVertexBuffer(const void* data, uint32_t stride, uint32_t count);
    void ReleaseTemporaryVertexBuffer();

public:
    // Prepares a draw's vertices in conversion buffer `buffer`: the
    // used-vertex mask, a copy of the vertices (PreserveVertexState) and
    // rebased or generated 16-bit indices. Every index is checked against the
    // vertex count. False skips the draw.
    bool PrepareRecord(DrawRecord& record, uint8_t* data, uint32_t vertexCount, uint32_t startVertex,
                       uint32_t stride, uint32_t indexCount, uint32_t minIndex, const void* indices,
                       GLenum indexType);
    bool PrepareVertices(unsigned buffer, DWORD fvf, uint32_t& stride, const uint8_t*& used, uint32_t& vertexCount,
                         uint32_t& startVertex, uint8_t*& data, uint32_t indexCount, uint32_t minIndex,
                         const void*& indices, GLenum& indexType);
    // The stored light record, or null for a light never set.
    const D3DLIGHT9* GetStoredLight(DWORD index) const
    {
        return index < lightCount_ && lightSet_[index] ? &lights_[index] : nullptr;
    }

private:
    // The programmable path: vertices reach the vertex program through the
    // declaration and the stream bindings.
    HRESULT DrawProgrammable(DWORD type, DWORD fvf, uint32_t vertexCount, const uint8_t* data, uint32_t startVertex);
    void DrawIndexedProgrammable(GLenum mode, uint32_t vertexCount, uint32_t firstVertex, uint32_t indexCount,
                                 int32_t baseVertex, const void* indices, GLenum indexType);
    bool SetUpVertexProgram(bool& draw, uint32_t vertexCount, uint32_t& firstVertex, uint32_t indexCount,
                            int32_t baseVertex, const void*& indices, GLenum& indexType, uint32_t& instances);
    void SetUpFragmentProgram();
    bool SetUpVertexAttributes(int32_t baseVertex, uint32_t& firstVertex, uint32_t indexCount, uint32_t vertexCount,
                               const void*& indices, GLenum& indexType, uint32_t& instances);
    void CleanUpProgrammableDraw();
    // Locks or binds every buffer of the draw; each lock is recorded once,
    // so nested locks of one buffer are each undone.
    std::vector<TvrDirect3DVertexBuffer*> drawBuffers_;
    // 32-bit indices narrowed for the vertex preparation.

public:
    // The keys the shaders choose their program variants by: 3 bits a
    // sampler for its texture type, and a bit a sampler reading a
    // framebuffer-object texture.
    uint64_t GetSamplerKey() const;
    uint32_t GetFramebufferTextureMask() const;
    // The device stops using a shader that is being destroyed.
    void ForgetShader(const void* shader);

private:
    friend struct TvrProgrammableDrawProbe;
};

// Vertices a draw of `count` primitives of a Direct3D type takes; 0 for an unknown type.
uint32_t TvrVertexCountForPrimitives(DWORD type, uint32_t count);
// Bytes per vertex of an FVF code's published layout, with each coordinate
// set's own size (0x1003D2 gives 60); 0 without position bits.
uint32_t TvrFVFLayoutSize(DWORD fvf);
// The size a stride of 0 stands for: every coordinate set counted as two
// floats, never 0.
using ::TvrFVFVertexSize;
// Whether the fixed-function path draws an FVF code for a primitive type;
// `kind` 0 non-indexed, 1 indexed from client memory, 2 indexed from buffers.
bool TvrFixedFunctionAccepts(unsigned kind, DWORD type, DWORD fvf);

// The device behind an interface pointer, or null for another object.
TvrDirect3DDevice9* TvrDeviceFromInterface(IDirect3DDevice9* device);

} // namespace Tevra
