#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include "ry2api/ry3d/rymaterial.h"

#include <cstdio>
#include <cstring>

uint32_t ryUniformVertexRegisterSpec[RY_UNIFORM_COUNT];

namespace {

struct UniformRow {
    const char* name;
    int32_t type;
    int32_t arrayCount;
    int32_t id;
    const char* semantic;
    uint8_t fixed;
    uint32_t registerSpec;
    int32_t updateClass;
};

constexpr uint32_t NONE = RY_UNIFORM_NO_REGISTER;
// A register spec: the level-6 register, and optional ones at levels 3-5 and at level 2.
constexpr uint32_t R(uint32_t at6, int at35 = -1, int at2 = -1)
{
    return (at6 & 0xFFu) | (at35 >= 0 ? 0x8000u | (uint32_t(at35) & 0x7Fu) << 8 : 0u) |
           (at2 >= 0 ? 0x800000u | (uint32_t(at2) & 0x7Fu) << 16 : 0u);
}

constexpr int32_t F = RY_STYPE_FLOAT, F2 = RY_STYPE_FLOAT2, F3 = RY_STYPE_FLOAT3, F4 = RY_STYPE_FLOAT4,
                  M3 = RY_STYPE_FLOAT3X3, M4 = RY_STYPE_FLOAT4X4, S2 = RY_STYPE_SAMPLER2D,
                  SC = RY_STYPE_SAMPLERCUBE, HK = RY_STYPE_HOOK;

const UniformRow kVertexRows[] = {
    {"viewProj", M4, -1, 20, "SEMANTIC_MTXVIEWPROJECTION", 1, R(0), 2},
    {"fog_params", F4, -1, 68, "SEMANTIC_FOG_PARAMS", 1, R(4), 1},
    {"vs_view", M4, -1, 19, "SEMANTIC_MTXVIEW", 1, R(5), 1},
    {"vs_viewInverseTranspose", HK, -1, 89, "SEMANTIC_VIEWINVERSETRANSPOSE", 1, R(5), 1},
    {"worldCamPos", F4, -1, 90, "SEMANTIC_WORLDCAMPOS", 1, R(9), 0},
    {"vs_projection_params", F4, -1, 69, "SEMANTIC_PROJECTION_PARAMS", 1, R(10), 1},
    {"vs_inverse_projection_xy", F4, -1, 143, "SEMANTIC_INVERSE_PROJECTION_XY", 1, R(54), 1},
    {"vs_frustum_params", F4, -1, 70, "SEMANTIC_FRUSTUM_PARAMS", 1, R(11), 1},
    {"ps2ShineMtx", M4, -1, 72, "SEMANTIC_MTXSHINEPS2", 1, R(13), 1},
    {"vs_screenSize", F4, -1, 63, "SEMANTIC_SCREENSIZE", 1, R(17), 1},
    {"uvOffset01", F4, -1, 65, "SEMANTIC_UVOFFSET01", 1, R(18), 0},
    {"vs_layer0_diffuse", F4, -1, 147, "SEMANTIC_DIFFUSECOLOR0_VS", 0, R(19), 0},
    {"bitangentFlip", F, -1, 10, "SEMANTIC_BINORMALFLIP", 0, R(20), 0},
    {"dappleLimit", F, -1, 81, "SEMANTIC_DAPPLELIMIT", 0, R(21), 0},
    {"vtf_kOffset", F, -1, 109, "SEMANTIC_KVTFOFFSET", 0, R(22), 0},
    {"vtf_kHeight", F, -1, 15, "SEMANTIC_KVTFHEIGHT", 0, R(23), 0},
    {"vs_incandescentGlow", F4, -1, 145, "SEMANTIC_INCANDESCENTGLOW_VS", 1, R(24), 0},
    {"vs_ambientColor", F4, -1, 146, "SEMANTIC_AMBIENTCOLOR_VS", 1, R(25), 0},
    {"uvOffset23", F4, -1, 66, "SEMANTIC_UVOFFSET23", 0, R(26), 0},
    {"fxAttributes", F4, -1, 79, "SEMANTIC_FXATTRIBUTES", 0, R(27), 0},
    {"wind_params", F4, -1, 87, "SEMANTIC_WIND_PARAMS", 0, R(28, -1, 12), 0},
    {"vs_fresnel_params", F4, -1, 148, "SEMANTIC_FRESNEL_PARAMS_VS", 0, R(250, -1, 58), 0},
    {"vs_lightParams", F4, 7, 3, "SEMANTIC_LIGHTPARAMS_VS", 1, R(28), 2},
    {"vs_lightColors", F4, 4, 34, "SEMANTIC_LIGHTCOLORS_VS", 1, R(28), 2},
    {"vs_sceneAmbientColor", F4, -1, 144, "SEMANTIC_SCENEAMBIENTCOLOR_VS", 1, R(12, -1, 28), 2},
    {"vs_lightColor0", F4, -1, 4, "SEMANTIC_COLORLIGHT0", 1, R(29), 2},
    {"vs_lightColor1", F4, -1, 5, "SEMANTIC_COLORLIGHT1", 1, R(30), 2},
    {"vs_lightColor2", F4, -1, 6, "SEMANTIC_COLORLIGHT2", 1, R(31), 2},
    {"vs_lightPosition0", F4, -1, 7, "SEMANTIC_DIRLIGHT0", 1, R(32), 2},
    {"vs_lightPosition1", F4, -1, 8, "SEMANTIC_DIRLIGHT1", 1, R(33), 2},
    {"vs_lightPosition2", F4, -1, 9, "SEMANTIC_DIRLIGHT2", 1, R(34), 2},
    {"lightRotationMtx", M4, -1, 76, "SEMANTIC_MTXLIGHTROTATION", 1, R(35), 1},
    {"worldParams", M4, 3, 85, "SEMANTIC_WORLDPARAMS", 1, R(39), 0},
    {"world", M4, -1, 18, "SEMANTIC_MTXWORLD", 1, R(39), 0},
    {"worldViewProj", M4, -1, 21, "SEMANTIC_MTXWORLDVIEWPROJECTION", 1, R(43), 0},
    {"worldView", M4, -1, 22, "SEMANTIC_MTXWORLDVIEW", 1, R(47), 0},
    {"worldViewInverseTranspose", HK, -1, 88, "SEMANTIC_WORLDVIEWINVERSETRANSPOSE", 1, R(47), 1},
    {"lightmapOffset", F4, -1, 96, "SEMANTIC_LIGHTMAP_OFFSET", 1, R(51), 2},
    {"kTint", F4, -1, 57, "SEMANTIC_KTINT", 1, R(52), 2},
    {"vs_lightingAdjust", F4, -1, 73, "SEMANTIC_LIGHTINGADJUST", 1, R(53), 2},
    {"lodLimit", F, -1, 80, "SEMANTIC_LODLIMIT", 0, R(55), 0},
    {"vs_fastBlendWeights", F2, -1, 108, "SEMANTIC_FASTBLENDWEIGHTS", 1, R(56), 2},
    {"vs_viewportScaleBias", F4, -1, 121, "SEMANTIC_VIEWPORT_SCALEBIAS", 1, R(57), 0},
    {"prevSkinMatrixOffset", F, -1, 142, "SEMANTIC_PREVSKINMATRIXOFFSET", 1, R(58), 0},
    {"blur_params", F4, -1, 139, "SEMANTIC_BLUR_PARAMS", 1, R(59), 1},
    {"projection", M4, -1, 136, "SEMANTIC_MTXPROJECTION", 1, R(60), 0},
    {"prevView", M4, -1, 137, "SEMANTIC_MTXPREVVIEW", 1, R(64), 0},
    {"prevWorld", M4, -1, 138, "SEMANTIC_MTXPREVWORLD", 1, R(68), 0},
    {"skinMatrix", M4, 24, 25, "SEMANTIC_SKINMATRIX", 0, R(72), 0},
    {"offsetTable", F4, 8, 77, "SEMANTIC_OFFSET_TABLE", 1, R(72), 0},
    {"vertexGroupStates", F4, 32, 78, "SEMANTIC_VERTEXGROUP_STATES", 1, R(80), 0},
    {"waterTable", F4, 32, 24, "SEMANTIC_MTXWATERTABLE", 0, R(72), 0},
    {"vertexFetch_sampler", S2, -1, 46, "SEMANTIC_TEXTUREVERTEXFETCH", 0, NONE, 0},
    {"wind_sampler", S2, -1, 86, "SEMANTIC_WIND_MAP", 0, NONE, 0},
};

const UniformRow kPixelRows[] = {
    {"fs_lightParams", F4, 7, 36, "SEMANTIC_LIGHTPARAMS_PS", 1, R(1, -1, 122), 1},
    {"fs_lightColors", F4, 4, 35, "SEMANTIC_LIGHTCOLORS_PS", 1, R(1, -1, 122), 1},
    {"sceneAmbientColor", F4, -1, 1, "SEMANTIC_SCENEAMBIENTCOLOR", 1, R(1, -1, 122), 2},
    {"lightColor0", F4, -1, 4, "SEMANTIC_COLORLIGHT0", 1, R(2, -1, 122), 2},
    {"lightColor1", F4, -1, 5, "SEMANTIC_COLORLIGHT1", 1, R(3, -1, 122), 2},
    {"lightColor2", F4, -1, 6, "SEMANTIC_COLORLIGHT2", 1, R(4, -1, 122), 2},
    {"lightPosition0", F4, -1, 7, "SEMANTIC_DIRLIGHT0", 1, R(5, -1, 122), 2},
    {"lightPosition1", F4, -1, 8, "SEMANTIC_DIRLIGHT1", 1, R(6, -1, 122), 2},
    {"lightPosition2", F4, -1, 9, "SEMANTIC_DIRLIGHT2", 1, R(7, -1, 122), 2},
    {"specLightData", F4, 6, 118, "SEMANTIC_SPEC_DATA", 1, R(8), 2},
    {"specLightColor0", F4, -1, 112, "SEMANTIC_SPEC_COLORLIGHT0", 1, R(8), 2},
    {"specLightColor1", F4, -1, 113, "SEMANTIC_SPEC_COLORLIGHT1", 1, R(9), 2},
    {"specLightColor2", F4, -1, 114, "SEMANTIC_SPEC_COLORLIGHT2", 1, R(10), 2},
    {"specLightPosition0", F4, -1, 115, "SEMANTIC_SPEC_DIRLIGHT0", 1, R(11), 2},
    {"specLightPosition1", F4, -1, 116, "SEMANTIC_SPEC_DIRLIGHT1", 1, R(12), 2},
    {"specLightPosition2", F4, -1, 117, "SEMANTIC_SPEC_DIRLIGHT2", 1, R(13), 2},
    {"fs_lightingAdjust", F4, -1, 73, "SEMANTIC_LIGHTINGADJUST", 1, R(33), 2},
    {"fs_screenSize", F4, -1, 63, "SEMANTIC_SCREENSIZE", 1, R(45), 1},
    {"time", F4, -1, 64, "SEMANTIC_TIME", 1, R(34), 1},
    {"exposure", F4, -1, 119, "SEMANTIC_EXPOSURE", 1, R(0), 1},
    {"fog_color", F4, -1, 67, "SEMANTIC_FOG_COLOR", 1, R(35, 10, 2), 2},
    {"fs_projection_params", F4, -1, 69, "SEMANTIC_PROJECTION_PARAMS", 1, R(36, 11), 1},
    {"fs_inverse_projection_xy", F4, -1, 143, "SEMANTIC_INVERSE_PROJECTION_XY", 1, R(71), 1},
    {"fs_frustum_params", F4, -1, 70, "SEMANTIC_FRUSTUM_PARAMS", 1, R(37), 1},
    {"fs_viewportScaleBias", F4, -1, 121, "SEMANTIC_VIEWPORT_SCALEBIAS", 1, R(70), 0},
    {"envRotation", M3, -1, 107, "SEMANTIC_MTXENVROTATION", 0, R(38, 12), 0},
    {"layer0_diffuse", F4, -1, 52, "SEMANTIC_DIFFUSECOLOR0", 0, NONE, 0},
    {"incandescentGlow", F4, -1, 2, "SEMANTIC_INCANDESCENTGLOW", 1, R(16, -1, 1), 0},
    {"layer1_diffuse", F4, -1, 53, "SEMANTIC_DIFFUSECOLOR1", 0, NONE, 0},
    {"specular_params", F4, -1, 13, "SEMANTIC_SPECULAR_PARAMS", 0, NONE, 0},
    {"fresnel_params", F4, -1, 120, "SEMANTIC_FRESNEL_PARAMS", 0, NONE, 0},
    {"surface_params", F4, -1, 11, "SEMANTIC_SURFACE_PARAMS", 0, NONE, 0},
    {"ambientColor", F4, -1, 0, "SEMANTIC_AMBIENTCOLOR", 1, R(15), 0},
    {"envmap_params", F4, -1, 14, "SEMANTIC_ENVMAP_PARAMS", 0, NONE, 0},
    {"surface_params2", F4, -1, 12, "SEMANTIC_SURFACE_PARAMS2", 0, NONE, 0},
    {"specular_specular", F3, -1, 58, "SEMANTIC_SPECULARCOLOR", 0, NONE, 0},
    {"layer2_diffuse", F4, -1, 54, "SEMANTIC_DIFFUSECOLOR2", 0, NONE, 0},
    {"layer3_diffuse", F4, -1, 55, "SEMANTIC_DIFFUSECOLOR3", 0, NONE, 0},
    {"diffenv_params", F4, -1, 91, "SEMANTIC_DIFFENV_PARAMS", 0, NONE, 0},
    {"refraction_color", F4, -1, 60, "SEMANTIC_REFRACTCOLOR", 0, NONE, 0},
    {"refraction_kIndex", F, -1, 61, "SEMANTIC_KREFRACTIVEINDEX", 0, NONE, 0},
    {"kubo_params", F4, -1, 71, "SEMANTIC_KUBO_PARAMS", 0, NONE, 0},
    {"specular2_specular", F3, -1, 59, "SEMANTIC_SPECULARCOLOR2", 0, NONE, 0},
    {"vtf_kNormal", F, -1, 16, "SEMANTIC_KVTFNORMAL", 0, NONE, 0},
    {"carpaint_params", F4, -1, 83, "SEMANTIC_CARPAINT_PARAMS", 0, NONE, 0},
    {"brdf_params", F4, -1, 17, "SEMANTIC_BRDF_PARAMS", 0, NONE, 0},
    {"carpaint_tints", F4, 4, 84, "SEMANTIC_CARPAINT_TINTS", 0, NONE, 0},
    {"fractal_params", F4, -1, 92, "SEMANTIC_FRACTAL_PARAMS", 0, NONE, 0},
    {"layer_kOpacities", F4, -1, 56, "SEMANTIC_KOPACITIES", 0, NONE, 0},
    {"perm_sampler", S2, -1, 93, "SEMANTIC_TEXTUREPERM", 0, NONE, 0},
    {"permgrad_sampler", S2, -1, 94, "SEMANTIC_TEXTUREPERMGRAD", 0, NONE, 0},
    {"texAnimMap_sampler", S2, -1, 97, "SEMANTIC_TEXTUREANIMMAP", 0, NONE, 0},
    {"texAnimCurves_sampler", S2, -1, 98, "SEMANTIC_TEXTUREANIMCURVES", 0, NONE, 0},
    {"layer0_sampler", S2, -1, 37, "SEMANTIC_TEXTUREDIFFUSEA", 0, NONE, 0},
    {"layer1_sampler", S2, -1, 38, "SEMANTIC_TEXTUREDIFFUSEB", 0, NONE, 0},
    {"layer2_sampler", S2, -1, 39, "SEMANTIC_TEXTUREDIFFUSEC", 0, NONE, 0},
    {"layer3_sampler", S2, -1, 40, "SEMANTIC_TEXTUREDIFFUSED", 0, NONE, 0},
    {"specular_sampler", S2, -1, 41, "SEMANTIC_TEXTURESPECULAR", 0, NONE, 0},
    {"specular2_sampler", S2, -1, 42, "SEMANTIC_TEXTURESPECULAR2", 0, NONE, 0},
    {"surface_sampler", S2, -1, 43, "SEMANTIC_TEXTUREBUMP", 0, NONE, 0},
    {"surface2_sampler", S2, -1, 44, "SEMANTIC_TEXTUREBUMP2", 0, NONE, 0},
    {"detailSurface_sampler", S2, -1, 45, "SEMANTIC_TEXTUREDETAILBUMP", 0, NONE, 0},
    {"ps2_shinemap_sampler", S2, -1, 49, "SEMANTIC_TEXTUREPS2SHINE", 0, NONE, 0},
    {"vtfNormal_sampler", S2, -1, 50, "SEMANTIC_TEXTUREVTFNORMAL", 0, NONE, 0},
    {"backBuffer_sampler", S2, -1, 62, "SEMANTIC_BACKBUFFER", 0, NONE, 0},
    {"diffenvmap_samplerCube", SC, -1, 82, "SEMANTIC_TEXTUREDIFFENVCUBE", 0, NONE, 0},
    {"envmap_samplerCube", SC, -1, 47, "SEMANTIC_TEXTUREENVCUBE", 0, NONE, 0},
    {"stencil_sampler", S2, -1, 140, "SEMANTIC_TEXTURESTENCIL", 0, NONE, 0},
    {"colour_sampler", S2, -1, 141, "SEMANTIC_TEXTURECOLOUR", 0, NONE, 0},
};

static_assert(sizeof kVertexRows / sizeof kVertexRows[0] == 54);
static_assert(sizeof kPixelRows / sizeof kPixelRows[0] == 69);

struct Keyword {
    const char* word;
    int32_t id;
};

const Keyword kSemantics[] = {
    {"default", 1},
    {"semantic_default", 1},
    {"semantic_position", 2},
    {"semantic_position1", 3},
    {"semantic_vpos", 4},
    {"semantic_normal", 5},
    {"semantic_tangent", 6},
    {"semantic_binormal", 7},
    {"semantic_bitangent", 7},
    {"semantic_tangent1", 8},
    {"semantic_colorx", 9},
    {"semantic_color0", 10},
    {"semantic_color1", 11},
    {"semantic_fog", 12},
    {"semantic_texcoordx", 13},
    {"strict", 13},
    {"semantic_texcoord0", 14},
    {"semantic_texcoord1", 15},
    {"semantic_texcoord2", 16},
    {"semantic_texcoord3", 17},
    {"semantic_texcoord4", 18},
    {"semantic_texcoord5", 19},
    {"semantic_texcoord6", 20},
    {"semantic_texcoord7", 21},
    {"semantic_blendIndices0", 22},
    {"semantic_blendWeight0", 23},
    {"semantic_index", 24},
};

const char* const kSemanticTexts[25] = {
    nullptr,     "DEFAULT",   "POSITION",  "POSITION1", "VPOS",      "NORMAL",        "TANGENT",
    "BINORMAL",  "TANGENT1",  "COLORX",    "COLOR0",    "COLOR1",    "FOG",           "TEXCOORDX",
    "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", nullptr,     nullptr,         "TEXCOORD6",
    "TEXCOORD7", "BLENDINDICES0", "BLENDWEIGHT0", "INDEX",
};

const char* const kAttributeTexts[25] = {
    nullptr,  nullptr, "ATTR0", "ATTR14", nullptr,  "ATTR1",  "ATTR3",  nullptr, "ATTR11",
    nullptr,  "ATTR2", "ATTR4", nullptr,  nullptr,  "ATTR5",  "ATTR7",  nullptr, nullptr,
    nullptr,  nullptr, "ATTR12", "ATTR13", "ATTR9", "ATTR10", nullptr,
};

const Keyword kTypes[] = {
    {"float", 1},     {"1", 1},          {"float1", 2},   {"float2", 3},      {"2", 3},
    {"float3", 4},    {"3", 4},          {"float4", 5},   {"4", 5},           {"float3x3", 6},
    {"float4x4", 7},  {"half", 8},       {"half1", 9},    {"half2", 10},      {"half3", 11},
    {"half4", 12},    {"half3x3", 13},   {"half4x4", 14}, {"bool", 15},       {"int", 16},
    {"sampler1D", 17}, {"sampler", 18},  {"sampler2D", 18}, {"sampler3D", 19}, {"samplerCUBE", 20},
    {"hook", 21},
};

const char* const kTypeNames[22] = {
    nullptr,   "float",   "float",     "float2",    "float3",      "float4", "float3x3", "float4x4",
    "half",    "half",    "half2",     "half3",     "half4",       "half3x3", "half4x4", "bool",
    "int",     "sampler1D", "sampler2D", "sampler3D", "samplerCUBE", "hook",
};

const int32_t kComponents[22] = {-1, 1, 1, 2, 3, 4, 9, 16, 1, 1, 2, 3, 4, 9, 16, 1, 1, -1, -1, -1, -1, -1};

bool Equal(const char* word, const char* token, int length)
{
    return static_cast<int>(std::strlen(word)) == length && std::memcmp(word, token, length) == 0;
}

void Copy(char (&out)[256], const char* text)
{
    std::snprintf(out, sizeof out, "%s", text ? text : "");
}

void CountRegisters(RyUniformRecord& r, const char* semantic)
{
    const int32_t n = r.arrayCount < 0 ? 1 : r.arrayCount;
    if (std::strcmp(semantic, "SEMANTIC_WORLDVIEWINVERSETRANSPOSE") == 0 ||
        std::strcmp(semantic, "SEMANTIC_VIEWINVERSETRANSPOSE") == 0) {
        r.registerCount = 4 * n;
        r.registersPerElement = 4;
        return;
    }
    switch (r.type) {
    case RY_STYPE_FLOAT: case RY_STYPE_FLOAT1: case RY_STYPE_HALF: case RY_STYPE_HALF1: case RY_STYPE_INT:
        r.registerCount = (4 * n + 15) / 16;
        r.registersPerElement = 1;
        break;
    case RY_STYPE_FLOAT2: case RY_STYPE_HALF2:
        r.registerCount = (8 * n + 15) / 16;
        r.registersPerElement = 1;
        break;
    case RY_STYPE_FLOAT3: case RY_STYPE_HALF3:
        r.registerCount = (12 * n + 15) / 16;
        r.registersPerElement = 1;
        break;
    case RY_STYPE_FLOAT4: case RY_STYPE_HALF4:
        r.registerCount = n;
        r.registersPerElement = 1;
        break;
    case RY_STYPE_FLOAT3X3: case RY_STYPE_HALF3X3:
        r.registerCount = (36 * n + 15) / 16;
        r.registersPerElement = 3;
        break;
    case RY_STYPE_FLOAT4X4: case RY_STYPE_HALF4X4:
        r.registerCount = 4 * n;
        r.registersPerElement = 4;
        break;
    case RY_STYPE_BOOL:
        r.registerCount = (n + 15) / 16;
        r.registersPerElement = 1;
        break;
    default:
        r.registerCount = 0;
        r.registersPerElement = 0;
        break;
    }
}

void ApplyRow(const UniformRow& row, bool pixel, int32_t level)
{
    if (row.id < 0 || row.id >= RY_UNIFORM_COUNT)
        return;
    RyUniformRecord& r = ryUniformTable[row.id];
    const int32_t scopeBefore = r.scope;
    const int32_t bit = pixel ? 2 : 1;
    Copy(pixel ? r.pixelName : r.vertexName, row.name);
    r.scope |= bit;
    const int32_t reg = RyUniformRegisterAt(row.registerSpec, level);
    if (pixel) {
        r.pixelRegister = reg;
        // ps_1_4 class pixel shaders have eight constant registers.
        if (level < 3 && reg > 7)
            r.scope &= ~bit;
    } else {
        r.vertexRegister = reg;
    }
    if (scopeBefore != 0)
        return;
    r.type = row.type;
    r.arrayCount = row.arrayCount;
    r.id = row.id;
    Copy(r.semantic, row.semantic);
    r.fixed = row.fixed;
    r.updateClass = row.updateClass;
    CountRegisters(r, r.semantic);
}

} // namespace

int32_t RyUniformRegisterAt(uint32_t spec, int32_t level)
{
    if (spec == RY_UNIFORM_NO_REGISTER)
        return -1;
    if (level == 2 && (spec & 0x800000u))
        return static_cast<int32_t>((spec >> 16) & 0x7Fu);
    if (level >= 3 && level <= 5 && (spec & 0x8000u))
        return static_cast<int32_t>((spec >> 8) & 0x7Fu);
    return static_cast<int32_t>(spec & 0xFFu);
}

void UniformTableInitAt(int32_t level)
{
    for (uint32_t& spec : ryUniformVertexRegisterSpec)
        spec = RY_UNIFORM_NO_REGISTER;
    for (const UniformRow& row : kVertexRows)
        if (row.id >= 0 && row.id < RY_UNIFORM_COUNT)
            ryUniformVertexRegisterSpec[row.id] = row.registerSpec;
    std::memset(ryUniformTable, 0, sizeof ryUniformTable);
    for (RyUniformRecord& r : ryUniformTable) {
        r.id = -1;
        r.vertexRegister = -1;
        r.pixelRegister = -1;
    }
    for (const UniformRow& row : kVertexRows)
        ApplyRow(row, false, level);
    for (const UniformRow& row : kPixelRows)
        ApplyRow(row, true, level);
}

void UniformTableInit() { UniformTableInitAt(ryShaderLevel); }

const RyUniformRecord* RyUniformFind(const char* name)
{
    for (const RyUniformRecord& r : ryUniformTable)
        if (r.pixelName[0] && std::strcmp(r.pixelName, name) == 0)
            return &r;
    for (const RyUniformRecord& r : ryUniformTable)
        if (r.vertexName[0] && std::strcmp(r.vertexName, name) == 0)
            return &r;
    return nullptr;
}

int32_t SemanticLookup(const char* token, int length)
{
    for (const Keyword& k : kSemantics)
        if (Equal(k.word, token, length))
            return k.id;
    return 0;
}

int32_t SemanticLookup(const char* token) { return SemanticLookup(token, static_cast<int>(std::strlen(token))); }

const char* RySemanticTextById(int32_t id) { return id >= 0 && id < 25 ? kSemanticTexts[id] : nullptr; }

const char* RyAttributeSemanticById(int32_t id) { return id >= 0 && id < 25 ? kAttributeTexts[id] : nullptr; }

int32_t RyShaderTypeLookup(const char* token, int length)
{
    for (const Keyword& k : kTypes)
        if (Equal(k.word, token, length))
            return k.id;
    return 0;
}

const char* RyShaderTypeName(int32_t type) { return type >= 1 && type <= 21 ? kTypeNames[type] : nullptr; }

int32_t RyShaderTypeComponents(int32_t type) { return type >= 1 && type <= 21 ? kComponents[type] : -1; }
