// Shader description sources: the bytes are parsed into a preprocessor graph
// (with the built-in includes registered), and the graph is walked three
// times silently and once per stage into text, as a generation does. A source
// that breaks the language's rules must stop through the fatal handler, which
// here returns to the target instead of ending the process.
#include "ry2api/rycore/ryassert.h"
#include "ry2api/shaderbuilder/GraphBuilder.h"
#include "ry2api/shaderbuilder/PreInterpretor.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

struct Stopped {};

[[noreturn]] void Stop(const char*) { throw Stopped{}; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    static const bool once = [] {
        UniformTableInitAt(6);
        return true;
    }();
    (void)once;
    RyFatalHandler previous = RySetFatalHandler(Stop);
    try {
        RyBumpArena arena;
        arena.Create(1u << 20, "graph arena");
        struct ArenaGuard {
            RyBumpArena& a;
            ~ArenaGuard() { a.Destroy(); }
        } guard{arena};
        StringBuffer text{};
        StringBufferCreate(&text, static_cast<int32_t>(size) + 1);
        struct TextGuard {
            StringBuffer& t;
            ~TextGuard() { StringBufferDestroy(&t); }
        } textGuard{text};
        StringBufferAppendChecked(&text, reinterpret_cast<const char*>(data), size);

        PreNode* graph = nullptr;
        {
            GraphBuilder builder;
            std::snprintf(builder.searchPaths, sizeof builder.searchPaths, "no_such_shader_folder");
            for (int32_t i = 0; i < ryEmbeddedShaderIncludeCount; ++i)
                builder.sources.Add(ryEmbeddedShaderIncludes[i].name, ryEmbeddedShaderIncludes[i].text,
                                    ryEmbeddedShaderIncludes[i].length);
            graph = builder.Build(&text, 0, true, &arena, "fuzz.fx");
        }
        PreInterpretor in(static_cast<int32_t>(size & 1));
        in.AddUniformArrayLimit("skinMatrix", 24);
        in.level = 2 + static_cast<int32_t>(size % 5);
        in.Define("LAYER0_UVSET", "varying_uvSet0", 1);
        in.Define("RENDER_TARGET_COUNT", "1", 1);
        for (int pass = 0; pass < 3; ++pass)
            in.Run(graph, nullptr);
        in.Define("_SHADERBUILDER_DEBUG", nullptr, 0);
        StringBuffer out{};
        StringBufferCreate(&out, 256);
        struct OutGuard {
            StringBuffer& o;
            ~OutGuard() { StringBufferDestroy(&o); }
        } outGuard{out};
        for (int32_t stage = 0; stage < 2; ++stage) {
            out.length = 0;
            in.stage = stage;
            in.WriteDefines(&out);
            in.Run(graph, &out);
        }
    } catch (const Stopped&) {
    }
    RySetFatalHandler(previous);
    return 0;
}
