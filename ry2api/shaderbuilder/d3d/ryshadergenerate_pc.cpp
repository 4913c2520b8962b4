/*
 * Drives the HLSL shader builder that a manager owns. Set-up must run first: it creates the two
 * text buffers and has the builder parse the source, and each later generation refills the same
 * buffers. The text handed out points into those buffers, so it must be used before the next
 * generation or the manager's destruction.
 */
#include "ry2api/shaderbuilder/d3d/ryshadergenerate_pc.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/shaderbuilder/ShaderBuilderGen.h"
#include "ry2api/shaderbuilder/ShaderText.h"

namespace {

// 70 * 1024 bytes, given to each of the two buffers.
constexpr int32_t kSourceBytes = 71680;

} // namespace

template <> RyShaderManager<RyShaderObjectPC>::~RyShaderManager()
{
    delete builder;
    builder = nullptr;
    StringBufferDestroy(&vertexSource);
    StringBufferDestroy(&pixelSource);
}

void RyShaderBuilderSetUp(RyShaderManagerPC* manager, const char* source, uint32_t length)
{
    if (!manager)
        return;
    StringBufferCreate(&manager->vertexSource, kSourceBytes);
    StringBufferCreate(&manager->pixelSource, kSourceBytes);
    ShaderBuilderGen* builder = new HLSLShaderBuilder(0, 1);
    manager->builder = builder;
    builder->SetOutputFolder("C:\\genShaders");
    builder->SetSearchPaths("./shaders;../ry2api/shaderBuilder;C:\\projects\\ry2api\\shaderBuilder");
    // A null source is parsed as empty text with length 0, whatever length was passed.
    builder->Parse(source ? source : "", source ? int32_t(length) : 0);
    builder->SetReducedOutput(0);
    builder->SetShaderModel(ryShaderLevel, 8, 2);
    builder->AddUniformArrayLimit("skinMatrix", 24);
    builder->AddUniformArrayLimit("blendShapes", 8);
    builder->SetReducedOutput(0);
    builder->SetVertexFetchSupport(0);
}

int32_t RyShaderBuilderLevel(const RyShaderManagerPC* manager)
{
    return manager && manager->builder ? manager->builder->interpretor.level : ryShaderLevel;
}

bool RyShaderBuilderReducedOutput(const RyShaderManagerPC* manager)
{
    return manager && manager->builder && manager->builder->interpretor.reducedOutput;
}

bool RyShaderGenerateSources(RyShaderManagerPC* manager, const ShaderMtlDescFilter& filter, uint8_t,
                             RyShaderSources* out)
{
    *out = {};
    if (!manager || !manager->builder || !manager->builder->graph)
        return false;
    // Both lengths restart at 0, so a stage that gets no text reads as absent below instead of
    // showing the previous request's text.
    manager->vertexSource.length = 0;
    manager->pixelSource.length = 0;
    ShaderBuilderGen::Generate(manager->builder, &filter, &manager->vertexSource, &manager->pixelSource);
    if (manager->vertexSource.length > 0) {
        out->vertexText = manager->vertexSource.buffer;
        out->vertexLength = manager->vertexSource.length;
    }
    if (manager->pixelSource.length > 0) {
        out->pixelText = manager->pixelSource.buffer;
        out->pixelLength = manager->pixelSource.length;
    }
    // Vertex text alone decides success; a request without pixel text still returns true.
    return out->vertexText != nullptr;
}
