#pragma once

// The shader builder: the parsed shader description, and the generation of
// one material's vertex and pixel source texts from it.

#include "ry2api/shaderbuilder/GraphBuilder.h"
#include "ry2api/shaderbuilder/PreInterpretor.h"
#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"

#include <cstdint>

constexpr int32_t SHADER_SOURCE_RESERVE = 76800;
constexpr int32_t SHADER_SOURCE_BYTES = 353280;
// The parsed graph's arena: twice the 32-bit size, for the wider pointers in nodes.
constexpr uint32_t SHADER_GRAPH_ARENA_BYTES = 2 * 389120;

class ShaderBuilderGen {
public:
    ShaderBuilderGen(int32_t uniformArgument, int32_t namingMode);
    virtual ~ShaderBuilderGen();
    ShaderBuilderGen(const ShaderBuilderGen&) = delete;
    ShaderBuilderGen& operator=(const ShaderBuilderGen&) = delete;

    virtual void SetSearchPaths(const char* text);
    virtual void SetOutputFolder(const char* text);
    virtual void SetShaderModel(int32_t level, int32_t texcoordInterpolators, int32_t colourInterpolators);
    virtual void SetReducedOutput(uint8_t flag);
    virtual void SetVertexFetchSupport(uint8_t flag);
    // Defines the preamble symbols of a filtered request.
    virtual void WritePreamble(const ShaderMtlDescFilter* filter, PreInterpretor* interpretor);
    // The preamble of a description alone, over a neutral material.
    virtual void WritePreambleForDesc(const RYMTLDESC* desc, PreInterpretor* interpretor);

    // Copies text behind the reserve of buffer, registers the embedded
    // includes and builds the graph in arena; the first node.
    static PreNode* ParseSource(ShaderBuilderGen* builder, const char* text, int32_t length, StringBuffer* buffer,
                                int32_t reserve, RyBumpArena* arena);
    // Parses the text into this builder's graph.
    void Parse(const char* text, int32_t length);
    // Generates the vertex and pixel texts of a request; either output may be null.
    static void Generate(ShaderBuilderGen* builder, const ShaderMtlDescFilter* filter, StringBuffer* vertexOut,
                         StringBuffer* pixelOut);
    void AddUniformArrayLimit(const char* name, int32_t limit) { interpretor.AddUniformArrayLimit(name, limit); }

    char outputFolder[256] = {};
    char searchPaths[256] = {};
    PreNode* graph = nullptr;
    PreInterpretor interpretor;
    StringBuffer source;
    RyBumpArena graphArena;
    int32_t lock = 0;

private:
    bool ownsLock_ = false;
};

class HLSLShaderBuilder : public ShaderBuilderGen {
public:
    using ShaderBuilderGen::ShaderBuilderGen;
    ~HLSLShaderBuilder() override = default;
    void WritePreamble(const ShaderMtlDescFilter* filter, PreInterpretor* interpretor) override;
    void WritePreambleForDesc(const RYMTLDESC* desc, PreInterpretor* interpretor) override;
};

// Render-core and device values the preamble reads.
struct RyShaderPreambleInputs {
    uint8_t animatedTextureOption = 0;
    uint8_t directionalLightmapOption = 0;
    uint8_t lightmapToDiffuseOption = 0;
    uint8_t depthBothOption = 0;
    // 0 none, 1 from colour, 2 packed into ARGB, 3 float.
    uint8_t sceneDepthFormat = 0;
    uint8_t shadowDepthFormat = 0;
};
extern RyShaderPreambleInputs ryShaderPreambleInputs;

// The embedded include files, registered by name before every parse.
struct RyEmbeddedShaderFile {
    const char* name;
    const char* text; // null: a single newline
    int32_t length;
};
extern const RyEmbeddedShaderFile ryEmbeddedShaderIncludes[];
extern const int32_t ryEmbeddedShaderIncludeCount;
// The main shader source handed to the shader manager at start-up.
extern const char* const RyEmbeddedShaderSource;
extern const int32_t RyEmbeddedShaderSourceLength;
