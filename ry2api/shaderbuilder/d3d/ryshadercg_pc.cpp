/*
 * Turns generated shader text into program text in a D3DX buffer, and reads a constant table from
 * that same text. RyCompileShaderCg clears the outputs, guards the caller's OpenGL context and
 * hands over to Compile. Compile makes a private Cg context, tries the latest profile of the
 * stage, then a fallback, and copies the result out before the program goes.
 * RyConstantTableFromProgram needs only the text, so it works without a compile.
 */
#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrCGUtilities.h"
#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"
#include "host/cg/EngineDialect.h"
#include "host/cg/ShaderCompiler.h"
#include "host/gl/GLContext.h"
#include "ry2api/ry3d/ryshadersystem.h"

#include <cstring>
#include <string>

namespace {

// The OpenGL capabilities that would allow the later program profiles.
constexpr unsigned kCapVertexProgram3Profile = 0x24;
constexpr unsigned kCapFragmentProgram2Profile = 0x26;

// The calling thread's context, made current again when the compile ends.
class ContextRestore {
public:
    ContextRestore() : previous_(host::gl::GLContext::Current()) {}
    ~ContextRestore()
    {
        // With no context current at the start there is nothing to bring back, and an unchanged
        // one needs no switch.
        if (previous_ && host::gl::GLContext::Current() != previous_)
            previous_->MakeCurrent();
    }

private:
    host::gl::GLContext* previous_;
};

// The early error returns do not write to the outputs, so the caller must have set them to null
// first.
int32_t Compile(const char* source, const char* entry, const char* profile, Tevra::ID3DXBuffer** code,
                Tevra::ID3DXConstantTable** constants)
{
    if (!profile || !source || !code)
        return RY_D3DXERR_INVALIDDATA;
    // The second character is read only after a 'p', so an empty profile stays in bounds and
    // counts as vertex; "ps_2_0" gives fragment.
    const bool fragment = profile[0] == 'p' && profile[1] == 's';
    const host::cg::Stage stage = fragment ? host::cg::Stage::Fragment : host::cg::Stage::Vertex;
    host::cg::Profile latest = host::cg::LatestProfile(stage);
    if (latest == host::cg::Profile::Unknown)
        return RY_D3DXERR_INVALIDDATA;

    host::cg::Context* context = host::cg::CreateContext();
    if (!context)
        return RY_D3DXERR_INVALIDDATA;
    host::cg::SetDeferredParameterSetting(context);

    // The requested profile sets the stage and these options, not the target: vs_2_0 and vs_3_0
    // both compile for the latest vertex profile.
    const host::cg::EngineCompileOptions compileOptions(profile);
    const char* const* options = compileOptions.Get();
    const std::string text = host::cg::EngineProgramText(std::string(), source);

    host::cg::Program* program = host::cg::CreateProgram(context, text.c_str(), latest, entry, options);
    // A program object can exist without having compiled, so both are checked.
    if (!program || !host::cg::IsProgramCompiled(program)) {
        host::cg::DestroyProgram(program);
        program = nullptr;
        // The later profiles, where the renderer offers them. The capability
        // table fills itself from the current context on its first use, so
        // it is only asked with one current (no private context is made).
        const bool canAsk = host::gl::GLContext::Current() != nullptr;
        // For example, ArbFp1 with a context current and the capability present becomes Fp40;
        // without either, ArbFp1 is tried a second time.
        host::cg::Profile fallback = host::cg::LatestProfile(stage);
        if (fallback == host::cg::Profile::ArbFp1 && canAsk && GLCapsGet(kCapFragmentProgram2Profile))
            fallback = host::cg::Profile::Fp40;
        else if (fallback == host::cg::Profile::ArbVp1 && canAsk && GLCapsGet(kCapVertexProgram3Profile))
            fallback = host::cg::Profile::Vp40;
        program = host::cg::CreateProgram(context, text.c_str(), fallback, entry, options);
        if (!program || !host::cg::IsProgramCompiled(program)) {
            (void)host::cg::LastErrorString();   // not reported
            host::cg::DestroyProgram(program);
            host::cg::DestroyContext(context);
            return RY_D3DXERR_INVALIDDATA;
        }
    }

    // Stays an error unless the text is not empty, the buffer is made and any requested table is
    // built.
    int32_t result = RY_D3DXERR_INVALIDDATA;
    const char* compiled = host::cg::ProgramText(program);
    if (compiled && *compiled) {
        // The terminating zero is counted and copied, because the table reader below takes the
        // buffer as a C string.
        const size_t size = std::strlen(compiled) + 1;
        Tevra::ID3DXBuffer* buffer = nullptr;
        if (size <= 0x7fffffffu && Tevra::D3DXCreateBuffer(DWORD(size), &buffer) == 0 && buffer) {
            // Copied while the program that supplied the text still exists; it is destroyed below.
            std::memcpy(buffer->GetBufferPointer(), compiled, size);
            result = 0;
            if (constants) {
                result = RyConstantTableFromProgram(static_cast<const char*>(buffer->GetBufferPointer()), constants);
                if (result != 0)
                    *constants = nullptr;
            }
            // The caller gets both the code and the requested table or neither, so a table failure
            // gives the buffer back here.
            if (result == 0) {
                *code = buffer;
            } else {
                buffer->Release();
            }
        }
    }
    host::cg::DestroyProgram(program);
    host::cg::DestroyContext(context);
    return result;
}

}  // namespace

int32_t RyCompileShaderCg(const char* source, uint32_t length, const void* defines, void* include, const char* entry,
                          const char* profile, uint32_t flags, Tevra::ID3DXBuffer** code, Tevra::ID3DXBuffer** errors,
                          Tevra::ID3DXConstantTable** constants)
{
    (void)length;
    (void)defines;
    (void)include;
    (void)flags;
    (void)errors;
    if (code)
        *code = nullptr;
    if (constants)
        *constants = nullptr;
    // Its destructor runs after Compile has returned, so error returns restore the context too.
    ContextRestore restore;
    return Compile(source, entry, profile, code, constants);
}

int32_t RyConstantTableFromProgram(const char* text, Tevra::ID3DXConstantTable** table)
{
    if (!text || !table)
        return RY_D3DXERR_INVALIDDATA;
    auto* utilities = new Tevra::TvrCGUtilities(text);
    auto* constants = new Tevra::TvrD3DXConstantTable();
    utilities->BuildConstantTable(constants);
    // This reference goes to the caller, who ends it with Release.
    constants->AddRef();
    *table = constants;
    delete utilities;
    return 0;
}

void RyShaderCompilerStart()
{
    host::cg::StartFrontEnd();
}

const char* RyShaderCompilerVersion()
{
    return host::cg::VersionText();
}
