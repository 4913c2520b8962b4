/*
 * Stands in for a Direct3D 9 device by turning method calls into a list of names and arguments
 * that a test can query. Each device method appends a Call through Record, and those returning
 * HRESULT then take their result from Answer, which looks the method name up in answers. Tests
 * fill answers before running the code under test, then read calls directly or through Count,
 * Named and LastRenderState. No device state is modelled: getters do not reflect earlier setters,
 * and out parameters are left as the caller set them. The list has no lock, so use the device from
 * one thread at a time.
 */
#pragma once

// A device that records every call made to it, for tests that count or
// inspect the calls the render core makes. Every call answers D3D_OK (or the
// answer set for its name) and creates nothing.

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace rytest {

using namespace Tevra;

// One argument in a form that compares easily. Integers and pointers go into u and floats into f;
// the field not used stays zero, so a reader must know which kind a position holds.
struct Arg {
    uint64_t u = 0;
    float f = 0.0f;
    // Signed values are sign-extended by the cast at the call: -1 is stored as 0xFFFFFFFFFFFFFFFF,
    // so compare with uint64_t(-1) and not with 0xFFFFFFFF.
    static Arg U(uint64_t v) { Arg a; a.u = v; return a; }
    static Arg F(float v) { Arg a; a.f = v; return a; }
    // Keeps the address only. What it points at may have changed or gone by the time a test looks,
    // so do not cast it back and read through it unless the object is known to live. Null is
    // stored as 0.
    template <typename T> static Arg P(T* p) { Arg a; a.u = uint64_t(reinterpret_cast<uintptr_t>(p)); return a; }
    template <typename T> static Arg P(const T* p) { Arg a; a.u = uint64_t(reinterpret_cast<uintptr_t>(p)); return a; }
};

// One recorded call. The name is the bare method name, and args follow the parameter order of that
// method, so args[0] is its first parameter.
struct Call {
    std::string name;
    std::vector<Arg> args;
    // A copy, four floats per register, which stays valid after the caller reuses its buffer.
    // Empty for other calls and when the data pointer was null.
    std::vector<float> floats; // constant data of the constant setters
};

// Calls are logged before the answer is looked up, so a call told to fail still appears in the
// list. AddRef and Release are not overridden here, and reference counting leaves no entries.
class RecordingDevice : public IDirect3DDevice9 {
public:
    // Takes a reference of its own, so balanced AddRef and Release pairs from the code under test
    // leave the count one above its starting value.
    RecordingDevice() { AddRef(); }
    // In call order, oldest first. It grows until Clear() is called, and growth can move the
    // entries, so do not hold a reference to one across further device calls.
    std::vector<Call> calls;
    // Keyed by exact method name; an entry applies to each later call of that name until it is
    // removed. It has no effect on methods that do not return HRESULT.
    std::map<std::string, HRESULT> answers;

    // Forgets the calls but keeps answers, so a test can drop the setup calls and count from here.
    // This is a separate overload from the six-argument device Clear, which adds an entry.
    void Clear() { calls.clear(); }
    // The match is on the whole name: "DrawPrimitive" does not count DrawPrimitiveUP or
    // DrawIndexedPrimitive. Calls that were answered with an error are counted too.
    size_t Count(const std::string& name) const
    {
        size_t n = 0;
        for (const Call& c : calls)
            n += c.name == name;
        return n;
    }
    // Calls of one name whose first argument is a.
    size_t Count(const std::string& name, uint64_t a) const
    {
        size_t n = 0;
        for (const Call& c : calls)
            n += c.name == name && !c.args.empty() && c.args[0].u == a;
        return n;
    }
    // Returns copies in call order, which stay valid after Clear() or further recording.
    std::vector<Call> Named(const std::string& name) const
    {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    // The last value set for a render state, or def when none was set.
    uint64_t LastRenderState(DWORD state, uint64_t def = ~0ull) const
    {
        uint64_t v = def;
        // Indexing without a size check holds because SetRenderState records two arguments on each
        // call.
        for (const Call& c : calls)
            if (c.name == "SetRenderState" && c.args[0].u == state)
                v = c.args[1].u;
        return v;
    }

    // The usual place to play a lost device: put the wanted error under this name in answers, and
    // remove it to let the device recover.
    HRESULT TestCooperativeLevel() override
    { Record("TestCooperativeLevel", {}); return Answer("TestCooperativeLevel"); }
    // Returns 0 whatever answers holds, so code that sizes its work by free texture memory sees
    // none.
    UINT GetAvailableTextureMem() override
    { Record("GetAvailableTextureMem", {}); return 0; }
    HRESULT EvictManagedResources() override
    { Record("EvictManagedResources", {}); return Answer("EvictManagedResources"); }
    // Adds no reference and writes no pointer. With the default D3D_OK a caller that starts from
    // null still has null afterwards; this holds for the other methods with an out parameter as
    // well.
    HRESULT GetDirect3D(IDirect3D9** out) override
    { Record("GetDirect3D", {Arg::P(out)}); return Answer("GetDirect3D"); }
    // The caps structure is not filled, so the caller reads back what it put there.
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override
    { Record("GetDeviceCaps", {Arg::P(caps)}); return Answer("GetDeviceCaps"); }
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override
    { Record("GetDisplayMode", {Arg::U(uint64_t(swapChain)), Arg::P(mode)}); return Answer("GetDisplayMode"); }
    HRESULT GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* parameters) override
    { Record("GetCreationParameters", {Arg::P(parameters)}); return Answer("GetCreationParameters"); }
    HRESULT SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* surface) override
    { Record("SetCursorProperties", {Arg::U(uint64_t(x)), Arg::U(uint64_t(y)), Arg::P(surface)}); return Answer("SetCursorProperties"); }
    // Coordinates are signed, so a position left of or above the origin is recorded sign-extended.
    // There is no result to set.
    void SetCursorPosition(int x, int y, DWORD flags) override
    { Record("SetCursorPosition", {Arg::U(uint64_t(x)), Arg::U(uint64_t(y)), Arg::U(uint64_t(flags))}); }
    // Returns 0 on each call and does not track the previous visibility as a real device would.
    BOOL ShowCursor(BOOL show) override
    { Record("ShowCursor", {Arg::U(uint64_t(show))}); return 0; }
    HRESULT CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* parameters, IDirect3DSwapChain9** out) override
    { Record("CreateAdditionalSwapChain", {Arg::P(parameters), Arg::P(out)}); return Answer("CreateAdditionalSwapChain"); }
    HRESULT GetSwapChain(UINT swapChain, IDirect3DSwapChain9** out) override
    { Record("GetSwapChain", {Arg::U(uint64_t(swapChain)), Arg::P(out)}); return Answer("GetSwapChain"); }
    // Reports zero swap chains, so a loop over them does not run.
    UINT GetNumberOfSwapChains() override
    { Record("GetNumberOfSwapChains", {}); return 0; }
    // Leaves calls and answers alone, so entries from before and after a reset sit in one list.
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override
    { Record("Reset", {Arg::P(parameters)}); return Answer("Reset"); }
    // Null arguments are stored as 0, so Count("Present", 0) gives the presents that passed no
    // source rectangle.
    HRESULT Present(const RECT* source, const RECT* destination, HWND window, const void* dirtyRegion) override
    { Record("Present", {Arg::P(source), Arg::P(destination), Arg::P(window), Arg::P(dirtyRegion)}); return Answer("Present"); }
    HRESULT GetBackBuffer(UINT swapChain, UINT index, DWORD type, IDirect3DSurface9** out) override
    { Record("GetBackBuffer", {Arg::U(uint64_t(swapChain)), Arg::U(uint64_t(index)), Arg::U(uint64_t(type)), Arg::P(out)}); return Answer("GetBackBuffer"); }
    HRESULT GetRasterStatus(UINT swapChain, D3DRASTER_STATUS* status) override
    { Record("GetRasterStatus", {Arg::U(uint64_t(swapChain)), Arg::P(status)}); return Answer("GetRasterStatus"); }
    HRESULT SetDialogBoxMode(BOOL enable) override
    { Record("SetDialogBoxMode", {Arg::U(uint64_t(enable))}); return Answer("SetDialogBoxMode"); }
    void SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override
    { Record("SetGammaRamp", {Arg::U(uint64_t(swapChain)), Arg::U(uint64_t(flags)), Arg::P(ramp)}); }
    // The ramp is left unwritten, even after SetGammaRamp.
    void GetGammaRamp(UINT swapChain, D3DGAMMARAMP* ramp) override
    { Record("GetGammaRamp", {Arg::U(uint64_t(swapChain)), Arg::P(ramp)}); }
    // Format is args[4], pool args[5] and the out pointer args[6]. The first argument is the
    // width, so Count("CreateTexture", 256) gives the requests for textures 256 wide.
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DTexture9** out, HANDLE* shared) override
    { Record("CreateTexture", {Arg::U(uint64_t(width)), Arg::U(uint64_t(height)), Arg::U(uint64_t(levels)), Arg::U(uint64_t(usage)), Arg::U(uint64_t(format)), Arg::U(uint64_t(pool)), Arg::P(out), Arg::P(shared)}); return Answer("CreateTexture"); }
    // The extra depth argument shifts the later ones: format is args[5] and pool args[6], one
    // further than in CreateTexture.
    HRESULT CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DVolumeTexture9** out, HANDLE* shared) override
    { Record("CreateVolumeTexture", {Arg::U(uint64_t(width)), Arg::U(uint64_t(height)), Arg::U(uint64_t(depth)), Arg::U(uint64_t(levels)), Arg::U(uint64_t(usage)), Arg::U(uint64_t(format)), Arg::U(uint64_t(pool)), Arg::P(out), Arg::P(shared)}); return Answer("CreateVolumeTexture"); }
    // One edge replaces width and height, so format is args[3] and pool args[4].
    HRESULT CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DCubeTexture9** out, HANDLE* shared) override
    { Record("CreateCubeTexture", {Arg::U(uint64_t(edge)), Arg::U(uint64_t(levels)), Arg::U(uint64_t(usage)), Arg::U(uint64_t(format)), Arg::U(uint64_t(pool)), Arg::P(out), Arg::P(shared)}); return Answer("CreateCubeTexture"); }
    // args[2] is the vertex format code here, while CreateIndexBuffer has its index format in the
    // same place.
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool, IDirect3DVertexBuffer9** out, HANDLE* shared) override
    { Record("CreateVertexBuffer", {Arg::U(uint64_t(length)), Arg::U(uint64_t(usage)), Arg::U(uint64_t(fvf)), Arg::U(uint64_t(pool)), Arg::P(out), Arg::P(shared)}); return Answer("CreateVertexBuffer"); }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DIndexBuffer9** out, HANDLE* shared) override
    { Record("CreateIndexBuffer", {Arg::U(uint64_t(length)), Arg::U(uint64_t(usage)), Arg::U(uint64_t(format)), Arg::U(uint64_t(pool)), Arg::P(out), Arg::P(shared)}); return Answer("CreateIndexBuffer"); }
    // CreateDepthStencilSurface has the same layout, with discard at args[5] where this has
    // lockable.
    HRESULT CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, DWORD multiSample, DWORD quality, BOOL lockable, IDirect3DSurface9** out, HANDLE* shared) override
    { Record("CreateRenderTarget", {Arg::U(uint64_t(width)), Arg::U(uint64_t(height)), Arg::U(uint64_t(format)), Arg::U(uint64_t(multiSample)), Arg::U(uint64_t(quality)), Arg::U(uint64_t(lockable)), Arg::P(out), Arg::P(shared)}); return Answer("CreateRenderTarget"); }
    HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, DWORD multiSample, DWORD quality, BOOL discard, IDirect3DSurface9** out, HANDLE* shared) override
    { Record("CreateDepthStencilSurface", {Arg::U(uint64_t(width)), Arg::U(uint64_t(height)), Arg::U(uint64_t(format)), Arg::U(uint64_t(multiSample)), Arg::U(uint64_t(quality)), Arg::U(uint64_t(discard)), Arg::P(out), Arg::P(shared)}); return Answer("CreateDepthStencilSurface"); }
    // The rectangle and point are kept as addresses, so only their presence or absence can be
    // checked later.
    HRESULT UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination, const POINT* destinationPoint) override
    { Record("UpdateSurface", {Arg::P(source), Arg::P(sourceRect), Arg::P(destination), Arg::P(destinationPoint)}); return Answer("UpdateSurface"); }
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination) override
    { Record("UpdateTexture", {Arg::P(source), Arg::P(destination)}); return Answer("UpdateTexture"); }
    // Copies no pixels; the destination surface keeps its contents, although the default answer is
    // success.
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override
    { Record("GetRenderTargetData", {Arg::P(renderTarget), Arg::P(destination)}); return Answer("GetRenderTargetData"); }
    HRESULT GetFrontBufferData(UINT swapChain, IDirect3DSurface9* destination) override
    { Record("GetFrontBufferData", {Arg::U(uint64_t(swapChain)), Arg::P(destination)}); return Answer("GetFrontBufferData"); }
    // The filter is args[4], after the two surface and rectangle pairs.
    HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect, IDirect3DSurface9* destination, const RECT* destinationRect, DWORD filter) override
    { Record("StretchRect", {Arg::P(source), Arg::P(sourceRect), Arg::P(destination), Arg::P(destinationRect), Arg::U(uint64_t(filter))}); return Answer("StretchRect"); }
    HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, DWORD colour) override
    { Record("ColorFill", {Arg::P(surface), Arg::P(rect), Arg::U(uint64_t(colour))}); return Answer("ColorFill"); }
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, DWORD pool, IDirect3DSurface9** out, HANDLE* shared) override
    { Record("CreateOffscreenPlainSurface", {Arg::U(uint64_t(width)), Arg::U(uint64_t(height)), Arg::U(uint64_t(format)), Arg::U(uint64_t(pool)), Arg::P(out), Arg::P(shared)}); return Answer("CreateOffscreenPlainSurface"); }
    // The first argument is the target index, so Count("SetRenderTarget", 0) gives the changes of
    // the main target. The surface is not referenced, only its address is noted.
    HRESULT SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override
    { Record("SetRenderTarget", {Arg::U(uint64_t(index)), Arg::P(surface)}); return Answer("SetRenderTarget"); }
    // Does not return the surface last set. Code that saves a target and restores it later will
    // restore whatever its own pointer held at the start.
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** out) override
    { Record("GetRenderTarget", {Arg::U(uint64_t(index)), Arg::P(out)}); return Answer("GetRenderTarget"); }
    // Unbinding passes null, so Count("SetDepthStencilSurface", 0) gives the unbinds.
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override
    { Record("SetDepthStencilSurface", {Arg::P(surface)}); return Answer("SetDepthStencilSurface"); }
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** out) override
    { Record("GetDepthStencilSurface", {Arg::P(out)}); return Answer("GetDepthStencilSurface"); }
    // Pairing with EndScene is not enforced. A test can compare the two counts, or walk calls to
    // check the order.
    HRESULT BeginScene() override
    { Record("BeginScene", {}); return Answer("BeginScene"); }
    HRESULT EndScene() override
    { Record("EndScene", {}); return Answer("EndScene"); }
    // z is the one float here and is read as args[4].f; the other arguments are in u. The colour
    // is args[3].u.
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour, float z, DWORD stencil) override
    { Record("Clear", {Arg::U(uint64_t(count)), Arg::P(rects), Arg::U(uint64_t(flags)), Arg::U(uint64_t(colour)), Arg::F(z), Arg::U(uint64_t(stencil))}); return Answer("Clear"); }
    // Records the matrix address and not its sixteen values, so tests cannot read the transform
    // from the call.
    HRESULT SetTransform(DWORD state, const D3DMATRIX* matrix) override
    { Record("SetTransform", {Arg::U(uint64_t(state)), Arg::P(matrix)}); return Answer("SetTransform"); }
    HRESULT GetTransform(DWORD state, D3DMATRIX* matrix) override
    { Record("GetTransform", {Arg::U(uint64_t(state)), Arg::P(matrix)}); return Answer("GetTransform"); }
    HRESULT MultiplyTransform(DWORD state, const D3DMATRIX* matrix) override
    { Record("MultiplyTransform", {Arg::U(uint64_t(state)), Arg::P(matrix)}); return Answer("MultiplyTransform"); }
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override
    { Record("SetViewport", {Arg::P(viewport)}); return Answer("SetViewport"); }
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override
    { Record("GetViewport", {Arg::P(viewport)}); return Answer("GetViewport"); }
    HRESULT SetMaterial(const D3DMATERIAL9* material) override
    { Record("SetMaterial", {Arg::P(material)}); return Answer("SetMaterial"); }
    HRESULT GetMaterial(D3DMATERIAL9* material) override
    { Record("GetMaterial", {Arg::P(material)}); return Answer("GetMaterial"); }
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override
    { Record("SetLight", {Arg::U(uint64_t(index)), Arg::P(light)}); return Answer("SetLight"); }
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override
    { Record("GetLight", {Arg::U(uint64_t(index)), Arg::P(light)}); return Answer("GetLight"); }
    HRESULT LightEnable(DWORD index, BOOL enable) override
    { Record("LightEnable", {Arg::U(uint64_t(index)), Arg::U(uint64_t(enable))}); return Answer("LightEnable"); }
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override
    { Record("GetLightEnable", {Arg::U(uint64_t(index)), Arg::P(enable)}); return Answer("GetLightEnable"); }
    HRESULT SetClipPlane(DWORD index, const float* plane) override
    { Record("SetClipPlane", {Arg::U(uint64_t(index)), Arg::P(plane)}); return Answer("SetClipPlane"); }
    HRESULT GetClipPlane(DWORD index, float* plane) override
    { Record("GetClipPlane", {Arg::U(uint64_t(index)), Arg::P(plane)}); return Answer("GetClipPlane"); }
    // LastRenderState relies on this layout, state first and value second. A state that carries a
    // float arrives as its bit pattern, so 1.0f is recorded as 0x3F800000.
    HRESULT SetRenderState(DWORD state, DWORD value) override
    { Record("SetRenderState", {Arg::U(uint64_t(state)), Arg::U(uint64_t(value))}); return Answer("SetRenderState"); }
    // Leaves the value unwritten even when the state was set before; tests use LastRenderState for
    // that.
    HRESULT GetRenderState(DWORD state, DWORD* value) override
    { Record("GetRenderState", {Arg::U(uint64_t(state)), Arg::P(value)}); return Answer("GetRenderState"); }
    HRESULT CreateStateBlock(DWORD type, IDirect3DStateBlock9** out) override
    { Record("CreateStateBlock", {Arg::U(uint64_t(type)), Arg::P(out)}); return Answer("CreateStateBlock"); }
    // Recording of a state block is not modelled. Setters called before EndStateBlock are logged
    // like any others, and EndStateBlock yields no block.
    HRESULT BeginStateBlock() override
    { Record("BeginStateBlock", {}); return Answer("BeginStateBlock"); }
    HRESULT EndStateBlock(IDirect3DStateBlock9** out) override
    { Record("EndStateBlock", {Arg::P(out)}); return Answer("EndStateBlock"); }
    HRESULT SetClipStatus(const D3DCLIPSTATUS9* status) override
    { Record("SetClipStatus", {Arg::P(status)}); return Answer("SetClipStatus"); }
    HRESULT GetClipStatus(D3DCLIPSTATUS9* status) override
    { Record("GetClipStatus", {Arg::P(status)}); return Answer("GetClipStatus"); }
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** out) override
    { Record("GetTexture", {Arg::U(uint64_t(stage)), Arg::P(out)}); return Answer("GetTexture"); }
    // Stage is args[0] and the texture address args[1], where 0 means the stage was unbound. The
    // texture gains no reference.
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override
    { Record("SetTexture", {Arg::U(uint64_t(stage)), Arg::P(texture)}); return Answer("SetTexture"); }
    HRESULT GetTextureStageState(DWORD stage, DWORD type, DWORD* value) override
    { Record("GetTextureStageState", {Arg::U(uint64_t(stage)), Arg::U(uint64_t(type)), Arg::P(value)}); return Answer("GetTextureStageState"); }
    // Filtering by first argument selects the stage; to select one state, also check args[1] in
    // the result of Named.
    HRESULT SetTextureStageState(DWORD stage, DWORD type, DWORD value) override
    { Record("SetTextureStageState", {Arg::U(uint64_t(stage)), Arg::U(uint64_t(type)), Arg::U(uint64_t(value))}); return Answer("SetTextureStageState"); }
    HRESULT GetSamplerState(DWORD sampler, DWORD type, DWORD* value) override
    { Record("GetSamplerState", {Arg::U(uint64_t(sampler)), Arg::U(uint64_t(type)), Arg::P(value)}); return Answer("GetSamplerState"); }
    // Same layout as SetTextureStageState, with the sampler first, the state type second and the
    // value third.
    HRESULT SetSamplerState(DWORD sampler, DWORD type, DWORD value) override
    { Record("SetSamplerState", {Arg::U(uint64_t(sampler)), Arg::U(uint64_t(type)), Arg::U(uint64_t(value))}); return Answer("SetSamplerState"); }
    // The pass count is not written, although the default answer is success.
    HRESULT ValidateDevice(DWORD* passes) override
    { Record("ValidateDevice", {Arg::P(passes)}); return Answer("ValidateDevice"); }
    HRESULT SetPaletteEntries(UINT palette, const PALETTEENTRY* entries) override
    { Record("SetPaletteEntries", {Arg::U(uint64_t(palette)), Arg::P(entries)}); return Answer("SetPaletteEntries"); }
    HRESULT GetPaletteEntries(UINT palette, PALETTEENTRY* entries) override
    { Record("GetPaletteEntries", {Arg::U(uint64_t(palette)), Arg::P(entries)}); return Answer("GetPaletteEntries"); }
    HRESULT SetCurrentTexturePalette(UINT palette) override
    { Record("SetCurrentTexturePalette", {Arg::U(uint64_t(palette))}); return Answer("SetCurrentTexturePalette"); }
    HRESULT GetCurrentTexturePalette(UINT* palette) override
    { Record("GetCurrentTexturePalette", {Arg::P(palette)}); return Answer("GetCurrentTexturePalette"); }
    // Only the address of the rectangle is kept, so its edges cannot be read from the call.
    HRESULT SetScissorRect(const RECT* rect) override
    { Record("SetScissorRect", {Arg::P(rect)}); return Answer("SetScissorRect"); }
    HRESULT GetScissorRect(RECT* rect) override
    { Record("GetScissorRect", {Arg::P(rect)}); return Answer("GetScissorRect"); }
    HRESULT SetSoftwareVertexProcessing(BOOL software) override
    { Record("SetSoftwareVertexProcessing", {Arg::U(uint64_t(software))}); return Answer("SetSoftwareVertexProcessing"); }
    // Returns 0 even after SetSoftwareVertexProcessing was called with a nonzero value.
    BOOL GetSoftwareVertexProcessing() override
    { Record("GetSoftwareVertexProcessing", {}); return 0; }
    // The argument is a float, read as args[0].f. Count with a second argument cannot tell values
    // apart here, since u is 0 for each of them.
    HRESULT SetNPatchMode(float segments) override
    { Record("SetNPatchMode", {Arg::F(segments)}); return Answer("SetNPatchMode"); }
    float GetNPatchMode() override
    { Record("GetNPatchMode", {}); return 0.0f; }
    // The four draw methods are recorded under four names, so a total number of draws is the sum
    // of their counts. With the primitive type first, Count("DrawPrimitive", 4) gives the
    // triangle-list draws.
    HRESULT DrawPrimitive(DWORD type, UINT start, UINT count) override
    { Record("DrawPrimitive", {Arg::U(uint64_t(type)), Arg::U(uint64_t(start)), Arg::U(uint64_t(count))}); return Answer("DrawPrimitive"); }
    // The base vertex is signed: -2 is recorded as 0xFFFFFFFFFFFFFFFE. The primitive count is
    // args[5], not args[2] as in DrawPrimitive.
    HRESULT DrawIndexedPrimitive(DWORD type, INT baseVertex, UINT minIndex, UINT vertices, UINT startIndex, UINT count) override
    { Record("DrawIndexedPrimitive", {Arg::U(uint64_t(type)), Arg::U(uint64_t(baseVertex)), Arg::U(uint64_t(minIndex)), Arg::U(uint64_t(vertices)), Arg::U(uint64_t(startIndex)), Arg::U(uint64_t(count))}); return Answer("DrawIndexedPrimitive"); }
    // Vertices are not copied. Such data is often a temporary of the caller, so treat args[2] as
    // an address to compare and not to read.
    HRESULT DrawPrimitiveUP(DWORD type, UINT count, const void* data, UINT stride) override
    { Record("DrawPrimitiveUP", {Arg::U(uint64_t(type)), Arg::U(uint64_t(count)), Arg::P(data), Arg::U(uint64_t(stride))}); return Answer("DrawPrimitiveUP"); }
    HRESULT DrawIndexedPrimitiveUP(DWORD type, UINT minIndex, UINT vertices, UINT count, const void* indices, D3DFORMAT indexFormat, const void* data, UINT stride) override
    { Record("DrawIndexedPrimitiveUP", {Arg::U(uint64_t(type)), Arg::U(uint64_t(minIndex)), Arg::U(uint64_t(vertices)), Arg::U(uint64_t(count)), Arg::P(indices), Arg::U(uint64_t(indexFormat)), Arg::P(data), Arg::U(uint64_t(stride))}); return Answer("DrawIndexedPrimitiveUP"); }
    // Transforms nothing; the destination buffer is left as it was.
    HRESULT ProcessVertices(UINT sourceStart, UINT destinationIndex, UINT count, IDirect3DVertexBuffer9* destination, IDirect3DVertexDeclaration9* declaration, DWORD flags) override
    { Record("ProcessVertices", {Arg::U(uint64_t(sourceStart)), Arg::U(uint64_t(destinationIndex)), Arg::U(uint64_t(count)), Arg::P(destination), Arg::P(declaration), Arg::U(uint64_t(flags))}); return Answer("ProcessVertices"); }
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements, IDirect3DVertexDeclaration9** out) override
    { Record("CreateVertexDeclaration", {Arg::P(elements), Arg::P(out)}); return Answer("CreateVertexDeclaration"); }
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override
    { Record("SetVertexDeclaration", {Arg::P(declaration)}); return Answer("SetVertexDeclaration"); }
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** out) override
    { Record("GetVertexDeclaration", {Arg::P(out)}); return Answer("GetVertexDeclaration"); }
    HRESULT SetFVF(DWORD fvf) override
    { Record("SetFVF", {Arg::U(uint64_t(fvf))}); return Answer("SetFVF"); }
    HRESULT GetFVF(DWORD* fvf) override
    { Record("GetFVF", {Arg::P(fvf)}); return Answer("GetFVF"); }
    // Keeps the address of the code, not the code, and yields no shader. Callers that go on to set
    // the result pass whatever their own pointer held.
    HRESULT CreateVertexShader(const DWORD* code, IDirect3DVertexShader9** out) override
    { Record("CreateVertexShader", {Arg::P(code), Arg::P(out)}); return Answer("CreateVertexShader"); }
    // Null, which selects the fixed-function pipeline in Direct3D 9, is recorded as 0, so
    // Count("SetVertexShader", 0) gives those switches.
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override
    { Record("SetVertexShader", {Arg::P(shader)}); return Answer("SetVertexShader"); }
    HRESULT GetVertexShader(IDirect3DVertexShader9** out) override
    { Record("GetVertexShader", {Arg::P(out)}); return Answer("GetVertexShader"); }
    // Besides the address it copies the data, count times four floats: a call with start 4 and
    // count 2 stores eight, and register 5 begins at floats[4]. Record must come first, because
    // RecordFloats writes into the newest entry.
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override
    { Record("SetVertexShaderConstantF", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); RecordFloats(data, size_t(count) * 4); return Answer("SetVertexShaderConstantF"); }
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override
    { Record("GetVertexShaderConstantF", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("GetVertexShaderConstantF"); }
    // Integer and boolean constants are recorded by address only; floats stays empty for them.
    HRESULT SetVertexShaderConstantI(UINT start, const int* data, UINT count) override
    { Record("SetVertexShaderConstantI", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("SetVertexShaderConstantI"); }
    HRESULT GetVertexShaderConstantI(UINT start, int* data, UINT count) override
    { Record("GetVertexShaderConstantI", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("GetVertexShaderConstantI"); }
    HRESULT SetVertexShaderConstantB(UINT start, const BOOL* data, UINT count) override
    { Record("SetVertexShaderConstantB", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("SetVertexShaderConstantB"); }
    HRESULT GetVertexShaderConstantB(UINT start, BOOL* data, UINT count) override
    { Record("GetVertexShaderConstantB", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("GetVertexShaderConstantB"); }
    // The stream number is first, so Count("SetStreamSource", 0) gives the changes of stream 0.
    // Offset is args[2] and stride args[3].
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override
    { Record("SetStreamSource", {Arg::U(uint64_t(stream)), Arg::P(buffer), Arg::U(uint64_t(offset)), Arg::U(uint64_t(stride))}); return Answer("SetStreamSource"); }
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** out, UINT* offset, UINT* stride) override
    { Record("GetStreamSource", {Arg::U(uint64_t(stream)), Arg::P(out), Arg::P(offset), Arg::P(stride)}); return Answer("GetStreamSource"); }
    // The setting is stored whole; any flag bits the caller combined with a count are still in
    // args[1].
    HRESULT SetStreamSourceFreq(UINT stream, UINT setting) override
    { Record("SetStreamSourceFreq", {Arg::U(uint64_t(stream)), Arg::U(uint64_t(setting))}); return Answer("SetStreamSourceFreq"); }
    HRESULT GetStreamSourceFreq(UINT stream, UINT* setting) override
    { Record("GetStreamSourceFreq", {Arg::U(uint64_t(stream)), Arg::P(setting)}); return Answer("GetStreamSourceFreq"); }
    HRESULT SetIndices(IDirect3DIndexBuffer9* buffer) override
    { Record("SetIndices", {Arg::P(buffer)}); return Answer("SetIndices"); }
    HRESULT GetIndices(IDirect3DIndexBuffer9** out) override
    { Record("GetIndices", {Arg::P(out)}); return Answer("GetIndices"); }
    HRESULT CreatePixelShader(const DWORD* code, IDirect3DPixelShader9** out) override
    { Record("CreatePixelShader", {Arg::P(code), Arg::P(out)}); return Answer("CreatePixelShader"); }
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override
    { Record("SetPixelShader", {Arg::P(shader)}); return Answer("SetPixelShader"); }
    HRESULT GetPixelShader(IDirect3DPixelShader9** out) override
    { Record("GetPixelShader", {Arg::P(out)}); return Answer("GetPixelShader"); }
    // Copies the values as the vertex version does, under its own name, so the two register sets
    // are told apart by the call name.
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override
    { Record("SetPixelShaderConstantF", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); RecordFloats(data, size_t(count) * 4); return Answer("SetPixelShaderConstantF"); }
    // Leaves data unwritten; values set earlier are found in floats of the recorded set calls.
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override
    { Record("GetPixelShaderConstantF", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("GetPixelShaderConstantF"); }
    HRESULT SetPixelShaderConstantI(UINT start, const int* data, UINT count) override
    { Record("SetPixelShaderConstantI", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("SetPixelShaderConstantI"); }
    HRESULT GetPixelShaderConstantI(UINT start, int* data, UINT count) override
    { Record("GetPixelShaderConstantI", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("GetPixelShaderConstantI"); }
    HRESULT SetPixelShaderConstantB(UINT start, const BOOL* data, UINT count) override
    { Record("SetPixelShaderConstantB", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("SetPixelShaderConstantB"); }
    HRESULT GetPixelShaderConstantB(UINT start, BOOL* data, UINT count) override
    { Record("GetPixelShaderConstantB", {Arg::U(uint64_t(start)), Arg::P(data), Arg::U(uint64_t(count))}); return Answer("GetPixelShaderConstantB"); }
    HRESULT DrawRectPatch(UINT handle, const float* segments, const D3DRECTPATCH_INFO* info) override
    { Record("DrawRectPatch", {Arg::U(uint64_t(handle)), Arg::P(segments), Arg::P(info)}); return Answer("DrawRectPatch"); }
    HRESULT DrawTriPatch(UINT handle, const float* segments, const D3DTRIPATCH_INFO* info) override
    { Record("DrawTriPatch", {Arg::U(uint64_t(handle)), Arg::P(segments), Arg::P(info)}); return Answer("DrawTriPatch"); }
    HRESULT DeletePatch(UINT handle) override
    { Record("DeletePatch", {Arg::U(uint64_t(handle))}); return Answer("DeletePatch"); }
    // Yields no query object. Direct3D 9 callers may pass a null out pointer just to ask whether a
    // type is supported; such a call shows 0 in args[1], and an error under this name in answers
    // makes the type look unsupported.
    HRESULT CreateQuery(DWORD type, IDirect3DQuery9** out) override
    { Record("CreateQuery", {Arg::U(uint64_t(type)), Arg::P(out)}); return Answer("CreateQuery"); }

private:
    // Appends one entry with floats empty. The name must be the same text that the method hands to
    // Answer, or counts and answers would disagree.
    void Record(const char* name, std::vector<Arg> args) { calls.push_back(Call{name, std::move(args), {}}); }
    // Attaches a copy of the data to the last entry, so it must directly follow the Record of the
    // same call. Null data is accepted and leaves floats empty.
    void RecordFloats(const float* data, size_t count)
    {
        if (data)
            calls.back().floats.assign(data, data + count);
    }
    // Uses find rather than the index operator, so a lookup adds no entry to answers and the
    // method can stay const. A name without an entry gives D3D_OK.
    HRESULT Answer(const char* name) const
    {
        auto it = answers.find(name);
        return it == answers.end() ? D3D_OK : it->second;
    }
};

} // namespace rytest
