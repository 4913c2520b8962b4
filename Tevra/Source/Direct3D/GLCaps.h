#pragma once

#include <cstdint>
#include <functional>

// The process-wide table of what the OpenGL renderer offers: 52 capability
// flags, 22 integer limits and 2 float limits, filled once on first request.
constexpr unsigned kGLCapsFlagCount = 52;
constexpr unsigned kGLCapsIntCount = 22;
constexpr unsigned kGLCapsFloatCount = 2;

// Indices of the capability flags: extensions, and 47 for OpenGL 2.0 or later.
enum GLCapFlag : unsigned {
    kGLCapFogCoord = 0, kGLCapSecondaryColour = 1, kGLCapPackedPixels = 2, kGLCapMultitexture = 3,
    kGLCapMultisample = 4, kGLCapTextureEnvCombine = 5, kGLCapDotProduct3 = 6, kGLCapCombine3 = 7,
    kGLCapMirroredRepeat = 8, kGLCapAnisotropic = 9, kGLCapLODBias = 10, kGLCapVertexPrograms = 11,
    kGLCapFragmentPrograms = 12, kGLCapShadingLanguage = 13, kGLCapGPUShader4 = 14, kGLCapCubeMaps = 15,
    kGLCapRectangleTextures = 16, kGLCapNonPowerOfTwo = 17, kGLCapTextureFloat = 18, kGLCapFramebufferObject = 19,
    kGLCapFramebufferBlit = 20, kGLCapFramebufferMultisample = 21, kGLCapFramebufferObjectARB = 22,
    kGLCapPackedDepthStencil = 23, kGLCapVertexBufferObject = 24, kGLCapPixelBufferObject = 25,
    kGLCapFlushBufferRange = 26, kGLCapOcclusionQuery = 27, kGLCapDrawBuffers = 28, kGLCapDrawBuffers2 = 29,
    kGLCapGPUProgramParameters = 30, kGLCapVertexArrayRange = 31, kGLCapS3TC = 32, kGLCapDepthBounds = 33,
    kGLCapColourBufferFloat = 34, kGLCapVertexProgram2Option = 35, kGLCapVertexProgram3 = 36,
    kGLCapFragmentProgramOption = 37, kGLCapFragmentProgram2 = 38, kGLCapFragmentProgramShadow = 39,
    kGLCapTextureRG = 40, kGLCapTextureSRGB = 41, kGLCapVertexArrayBGRA = 42, kGLCapHalfFloatVertex = 43,
    kGLCapProvokingVertex = 44, kGLCapInstancedArrays = 45, kGLCapStencilWrap = 46, kGLCapSeparateStencil = 47,
    kGLCapATISeparateStencil = 48, kGLCapStencilTwoSide = 49, kGLCapBlendEquationSeparate = 50,
    kGLCapBlendFuncSeparate = 51,
};

// Indices of the integer limits the emulation reads.
enum GLCapLimit : unsigned {
    kGLLimitLights = 0, kGLLimitMaxDrawBuffers = 2, kGLLimitTextureSize = 3, kGLLimitTextureUnits = 6,
    kGLLimitVertexAttributes = 15, kGLLimitTextureCoordinates = 16, kGLLimitImageUnits = 17,
};

uint8_t GLCapsGet(unsigned index);
int32_t GLCapsGetInt(unsigned index);
float GLCapsGetFloat(unsigned index);
void GLCapsSet(unsigned index, uint8_t value);
void GLCapsInit();

struct GLCapsTable {
    uint8_t flags[kGLCapsFlagCount] = {};
    int32_t ints[kGLCapsIntCount] = {};
    float floats[kGLCapsFloatCount] = {};
};

// Where the table's answers come from; the process table uses the extension
// test and the current OpenGL context.
struct GLCapsSource {
    std::function<bool(const char*)> extension;
    std::function<unsigned()> version;
    std::function<int32_t(unsigned)> integer;                 // glGetIntegerv
    std::function<int32_t(unsigned, unsigned)> program;       // glGetProgramivARB(target, name)
    std::function<float(unsigned)> floating;                  // glGetFloatv
    std::function<const char*(unsigned)> string;              // glGetString
};

// Fills a table from a source, in the order the process table is filled.
void GLCapsFill(GLCapsTable& table, const GLCapsSource& source);

// Forgets the process table so the next request fills it again (tests only).
void GLCapsResetForTesting();
