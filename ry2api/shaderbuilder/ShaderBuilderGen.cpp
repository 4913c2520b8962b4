/*
 * Turns a parsed shader description into the vertex and pixel source texts of one material. Search
 * paths must be set before Parse, which builds the node graph in the builder's arena; the shader
 * model and a graph must be in place before Generate. Generate holds the builder's lock while it
 * clears the interpreter's symbols, writes the preamble, runs the graph without output to collect
 * what is used, and then runs it once per requested stage to write text. The interpreter's state
 * belongs to one builder, whereas the uniform table that sizes the reserve line is shared by the
 * whole process.
 */
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <cstdio>
#include <cstring>

RyShaderPreambleInputs ryShaderPreambleInputs;

namespace {

// Holds the builder's lock for one generation.
class LockScope {
public:
    // An id of 0 or below means that there is no section, and both ends of the scope then do
    // nothing.
    explicit LockScope(int32_t id) : id_(id)
    {
        if (id_ > 0)
            RyCriticalSectionEnter(id_, 1);
    }
    ~LockScope()
    {
        if (id_ > 0)
            RyCriticalSectionLeave(id_);
    }

private:
    int32_t id_;
};

// Finds the last constant register taken by records of one stage. A negative register marks a
// record without one, and a record at register 39 with a count of 4 reaches 42. With no match the
// answer is -1, which the caller turns into a reserve of 0.
int32_t HighestRegister(int32_t scopeBit, bool vertex)
{
    int32_t highest = -1;
    for (const RyUniformRecord& r : ryUniformTable) {
        const int32_t reg = vertex ? r.vertexRegister : r.pixelRegister;
        if ((r.scope & scopeBit) && reg >= 0 && reg + r.registerCount - 1 > highest)
            highest = reg + r.registerCount - 1;
    }
    return highest;
}

} // namespace

ShaderBuilderGen::ShaderBuilderGen(int32_t, int32_t namingMode) : interpretor(namingMode)
{
    StringBufferCreate(&source, SHADER_SOURCE_BYTES);
    graphArena.Create(SHADER_GRAPH_ARENA_BYTES, "graph arena");
    UniformTableInit();
    // With every section taken the id names a shared one, which is not ours to destroy.
    ownsLock_ = RyCriticalSectionsInUse() < RY_CRITICAL_SECTION_COUNT;
    // The count is checked before this call, so that the section taken here is not counted against
    // itself.
    lock = RyCriticalSectionCreate();
}

ShaderBuilderGen::~ShaderBuilderGen()
{
    // The graph lives in the arena, so the pointer is dropped before the memory goes.
    graph = nullptr;
    graphArena.Destroy();
    StringBufferDestroy(&source);
    if (lock > 0 && ownsLock_)
        RyCriticalSectionDestroy(lock);
}

// Text longer than 255 characters is cut, and the result stays terminated.
void ShaderBuilderGen::SetSearchPaths(const char* text) { std::snprintf(searchPaths, sizeof searchPaths, "%s", text); }

void ShaderBuilderGen::SetOutputFolder(const char* text)
{
    std::snprintf(outputFolder, sizeof outputFolder, "%s", text);
}

void ShaderBuilderGen::SetShaderModel(int32_t level, int32_t texcoordInterpolators, int32_t colourInterpolators)
{
    interpretor.level = level;
    interpretor.texcoordInterpolators = texcoordInterpolators;
    interpretor.colourInterpolators = colourInterpolators;
    // Only naming mode 0 from level 3 up gets the suffix; mode 0 at level 2 and mode 1 at all
    // levels get an empty one.
    interpretor.centroidSuffix = interpretor.namingMode == 0 && level >= 3 ? "_centroid" : "";
}

void ShaderBuilderGen::SetReducedOutput(uint8_t flag) { interpretor.reducedOutput = flag; }

void ShaderBuilderGen::SetVertexFetchSupport(uint8_t flag) { interpretor.vertexFetchSupport = flag; }

void ShaderBuilderGen::WritePreambleForDesc(const RYMTLDESC* desc, PreInterpretor* interp)
{
    RYMTL neutral{};
    const ShaderMtlDescFilter filter(desc, &neutral, 0, 0);
    // The qualified name bypasses virtual dispatch, so this writes the base symbols without those
    // of a derived builder.
    ShaderBuilderGen::WritePreamble(&filter, interp);
}

void HLSLShaderBuilder::WritePreambleForDesc(const RYMTLDESC* desc, PreInterpretor* interp)
{
    RYMTL neutral{};
    const ShaderMtlDescFilter filter(desc, &neutral, 0, 0);
    // Unqualified, so the symbols added by the override below are included.
    WritePreamble(&filter, interp);
}

void HLSLShaderBuilder::WritePreamble(const ShaderMtlDescFilter* filter, PreInterpretor* interp)
{
    // The base symbols go first, which leaves COLOR_FACTOR as the last shown define ahead of the
    // reserve line.
    ShaderBuilderGen::WritePreamble(filter, interp);
    interp->Define("_WINPC", nullptr, 0);
    interp->Define("BUILD_VERTEX_SHADER", nullptr, 0);
    interp->Define("BUILD_PIXEL_SHADER", nullptr, 0);
    interp->Define("HLSL_LANGUAGE", nullptr, 0);
    // The last argument of 1 makes the define part of the written text; those above pass 0 and
    // merely steer conditions.
    interp->Define("COLOR_FACTOR", "2.0", 1);
}

PreNode* ShaderBuilderGen::ParseSource(ShaderBuilderGen* builder, const char* text, int32_t length,
                                       StringBuffer* buffer, int32_t reserve, RyBumpArena* arena)
{
    // A negative length asks for the length of a terminated string.
    if (length < 0)
        length = static_cast<int32_t>(std::strlen(text));
    // Compared by subtraction, since length + reserve could itself overflow.
    if (reserve < 0 || length > INT32_MAX / 2 - reserve)
        RyAssertFail("ShaderBuilderGen", __LINE__, "length + reserve fits the source buffer");
    buffer->length = 0;
    StringBufferReserve(buffer, length + reserve);
    buffer->length = length + reserve;
    std::memset(buffer->buffer, ' ', static_cast<size_t>(reserve));
    // Breaks the blank reserve into lines of 100 characters: 76800 bytes get 768 line ends.
    for (int32_t at = 0; at < reserve; at += 100)
        buffer->buffer[at] = '\n';
    std::memcpy(buffer->buffer + reserve, text, static_cast<size_t>(length));

    GraphBuilder graphBuilder;
    std::memcpy(graphBuilder.searchPaths, builder->searchPaths, sizeof graphBuilder.searchPaths);
    // The raw copy may have ended without a zero, so one is forced.
    graphBuilder.searchPaths[sizeof graphBuilder.searchPaths - 1] = 0;
    // Registered before Build, which resolves includes by these names.
    for (int32_t i = 0; i < ryEmbeddedShaderIncludeCount; ++i) {
        const RyEmbeddedShaderFile& file = ryEmbeddedShaderIncludes[i];
        graphBuilder.sources.Add(file.name, file.text, file.length);
    }
    return graphBuilder.Build(buffer, reserve, true, arena, "shader source");
}

void ShaderBuilderGen::Parse(const char* text, int32_t length)
{
    graph = ParseSource(this, text, length, &source, SHADER_SOURCE_RESERVE, &graphArena);
}

void ShaderBuilderGen::Generate(ShaderBuilderGen* builder, const ShaderMtlDescFilter* filter, StringBuffer* vertexOut,
                                StringBuffer* pixelOut)
{
    LockScope scope(builder->lock);
    if (!builder->graph)
        RyAssertFail("ShaderBuilderGen", __LINE__, "shaderGraph");
    if (!filter)
        RyAssertFail("ShaderBuilderGen", __LINE__, "descFilter");
    PreInterpretor& in = builder->interpretor;
    // Counts left from the previous material would declare variables that this one does not use.
    for (int32_t i = 0; i < in.variablesCount; ++i)
        in.variables[i]->useCount = 0;
    in.ResetSymbols();
    in.hideDefines = 0;

    builder->WritePreamble(filter, &in);
    // A use can stand behind the anchor that writes its declaration, so uses are collected in runs
    // without output before any text is written.
    for (int pass = 0; pass < 3; ++pass)
        in.Run(builder->graph, nullptr);
    in.Define("_SHADERBUILDER_DEBUG", nullptr, 0);

    const auto stageText = [&](StringBuffer* out, int32_t stage) {
        const int32_t highest = HighestRegister(stage == 0 ? 1 : 2, stage == 0);
        out->length = 0;
        in.stage = stage;
        in.WriteDefines(out);
        // Covers c0 up to the highest register of the stage: 250 gives reserve[251], and -1 gives
        // reserve[0].
        StringBufferAppendf(out, "uniform float4 reserve[%d] : c0;\r\n", highest + 1);
        in.Run(builder->graph, out);
        // Ends the text with a single zero that counts towards length, and adds none if the run
        // already wrote one.
        if (out->length == 0 || out->buffer[out->length - 1] != 0)
            out->AppendChar(0);
    };
    if (vertexOut)
        stageText(vertexOut, 0);
    if (pixelOut)
        stageText(pixelOut, 1);
}
