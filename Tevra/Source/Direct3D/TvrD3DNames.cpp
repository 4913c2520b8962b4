/*
 * Turns numeric Direct3D enumeration values into their names as text, with a readable fallback for
 * values it does not know. Enumerations whose values run without gaps are kept as plain lists,
 * where the position gives the value; render states have gaps and are kept as value and name
 * pairs. Each public function hands its own table and fallback format to one of two lookups, and
 * both end in the same fallback when nothing matches. The tables are constant and no state is kept
 * between calls, so the functions can be called in any order.
 */
#include "Tevra/Source/Direct3D/TvrD3DNames.h"

namespace Tevra {

namespace {

// Used where the values are too scattered for a list indexed by position.
struct NamedValue {
    uint32_t value;
    const char* name;
};

// The format must hold exactly one conversion that takes an unsigned int, as the %X in the
// callers' strings does. Negative values are printed as their 32-bit pattern, so -1 comes out as
// 0xFFFFFFFF.
CString Fallback(const char* format, int32_t value)
{
    CString text;
    text.Format(format, unsigned(uint32_t(value)));
    return text;
}

// Looks up by position, where first is the value that names[0] stands for. With first = 1 and six
// names, 6 gives names[5], while 0 and 7 go to the fallback.
CString FromList(const char* const* names, size_t count, uint32_t first, int32_t value, const char* fallback)
{
    // As unsigned, a negative value becomes a very large one and fails the range test below, so it
    // needs no check of its own.
    const uint32_t v = uint32_t(value);
    if (v >= first && v - first < count)
        return CString(names[v - first]);
    return Fallback(fallback, value);
}

// Searches from the front and returns the first match, so the order of the entries does not affect
// the result as long as no value is listed twice.
CString FromTable(const NamedValue* table, size_t count, int32_t value, const char* fallback)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].value == uint32_t(value))
            return CString(table[i].name);
    return Fallback(fallback, value);
}

// Taking the array by reference lets the compiler supply the length, so a table can grow without a
// count to update. Passing a bare pointer does not compile.
template <size_t N>
constexpr size_t Count(const char* const (&)[N]) { return N; }
template <size_t N>
constexpr size_t Count(const NamedValue (&)[N]) { return N; }

// The position is the value, counted from 0: 5 gives D3DXPT_TEXTURE and 18, the last,
// D3DXPT_VERTEXFRAGMENT. An entry added or removed in the middle would shift the name of each
// value after it. The same holds for the lists below.
const char* const kParameterTypes[] = {
    "D3DXPT_VOID", "D3DXPT_BOOL", "D3DXPT_INT", "D3DXPT_FLOAT", "D3DXPT_STRING", "D3DXPT_TEXTURE",
    "D3DXPT_TEXTURE1D", "D3DXPT_TEXTURE2D", "D3DXPT_TEXTURE3D", "D3DXPT_TEXTURECUBE", "D3DXPT_SAMPLER",
    "D3DXPT_SAMPLER1D", "D3DXPT_SAMPLER2D", "D3DXPT_SAMPLER3D", "D3DXPT_SAMPLERCUBE", "D3DXPT_PIXELSHADER",
    "D3DXPT_VERTEXSHADER", "D3DXPT_PIXELFRAGMENT", "D3DXPT_VERTEXFRAGMENT",
};

const char* const kParameterClasses[] = {
    "D3DXPC_SCALAR", "D3DXPC_VECTOR", "D3DXPC_MATRIX_ROWS", "D3DXPC_MATRIX_COLUMNS", "D3DXPC_OBJECT", "D3DXPC_STRUCT",
};

const char* const kRegisterSets[] = {"D3DXRS_BOOL", "D3DXRS_INT4", "D3DXRS_FLOAT4", "D3DXRS_SAMPLER"};

// Covers 0 to 17. The unused marker is an ordinary entry at 17, and 18 yields "Unknown decl type
// 0x12".
const char* const kDeclTypes[] = {
    "TVRDECLTYPE_FLOAT1", "TVRDECLTYPE_FLOAT2", "TVRDECLTYPE_FLOAT3", "TVRDECLTYPE_FLOAT4", "TVRDECLTYPE_D3DCOLOR",
    "TVRDECLTYPE_UBYTE4", "TVRDECLTYPE_SHORT2", "TVRDECLTYPE_SHORT4", "TVRDECLTYPE_UBYTE4N", "TVRDECLTYPE_SHORT2N",
    "TVRDECLTYPE_SHORT4N", "TVRDECLTYPE_USHORT2N", "TVRDECLTYPE_USHORT4N", "TVRDECLTYPE_UDEC3", "TVRDECLTYPE_DEC3N",
    "TVRDECLTYPE_FLOAT16_2", "TVRDECLTYPE_FLOAT16_4", "TVRDECLTYPE_UNUSED",
};

const char* const kDeclMethods[] = {
    "TVRDECLMETHOD_DEFAULT", "TVRDECLMETHOD_PARTIALU", "TVRDECLMETHOD_PARTIALV", "TVRDECLMETHOD_CROSSUV",
    "TVRDECLMETHOD_UV", "TVRDECLMETHOD_LOOKUP", "TVRDECLMETHOD_LOOKUPPRESAMPLED",
};

// Covers 0 to 13, so 5 is the texture coordinate usage and 10 the colour usage.
const char* const kDeclUsages[] = {
    "TVRDECLUSAGE_POSITION", "TVRDECLUSAGE_BLENDWEIGHT", "TVRDECLUSAGE_BLENDINDICES", "TVRDECLUSAGE_NORMAL",
    "TVRDECLUSAGE_PSIZE", "TVRDECLUSAGE_TEXCOORD", "TVRDECLUSAGE_TANGENT", "TVRDECLUSAGE_BINORMAL",
    "TVRDECLUSAGE_TESSFACTOR", "TVRDECLUSAGE_POSITIONT", "TVRDECLUSAGE_COLOR", "TVRDECLUSAGE_FOG",
    "TVRDECLUSAGE_DEPTH", "TVRDECLUSAGE_SAMPLE",
};

// This enumeration starts at 1, so position 0 stands for value 1. The offset is not stored here
// but passed by TvrPrimitiveTypeName, and the two have to agree.
const char* const kPrimitiveTypes[] = {
    "D3DPT_POINTLIST", "D3DPT_LINELIST", "D3DPT_LINESTRIP", "D3DPT_TRIANGLELIST", "D3DPT_TRIANGLESTRIP", "D3DPT_TRIANGLEFAN",
};

// Also counted from 1: value 5 is at position 4, the magnification filter, and 13 is the last one
// known.
const char* const kSamplerStates[] = {
    "TVRSAMP_ADDRESSU", "TVRSAMP_ADDRESSV", "TVRSAMP_ADDRESSW", "TVRSAMP_BORDERCOLOR", "TVRSAMP_MAGFILTER",
    "TVRSAMP_MINFILTER", "TVRSAMP_MIPFILTER", "TVRSAMP_MIPMAPLODBIAS", "TVRSAMP_MAXMIPLEVEL", "TVRSAMP_MAXANISOTROPY",
    "TVRSAMP_SRGBTEXTURE", "TVRSAMP_ELEMENTINDEX", "TVRSAMP_DMAPOFFSET",
};

// The values jump, for instance from 10 to 14 and from 60 to 128, so each name carries its number.
// A value in a gap, such as 11, is reported as "Unknown render state 0xB".
const NamedValue kRenderStates[] = {
    {7, "TVRRS_ZENABLE"}, {8, "TVRRS_FILLMODE"}, {9, "TVRRS_SHADEMODE"}, {10, "TVRRS_LINEPATTERN"},
    {14, "TVRRS_ZWRITEENABLE"}, {15, "TVRRS_ALPHATESTENABLE"}, {16, "TVRRS_LASTPIXEL"}, {19, "TVRRS_SRCBLEND"},
    {20, "TVRRS_DESTBLEND"}, {22, "TVRRS_CULLMODE"}, {23, "TVRRS_ZFUNC"}, {24, "TVRRS_ALPHAREF"},
    {25, "TVRRS_ALPHAFUNC"}, {26, "TVRRS_DITHERENABLE"}, {27, "TVRRS_ALPHABLENDENABLE"}, {28, "TVRRS_FOGENABLE"},
    {29, "TVRRS_SPECULARENABLE"}, {30, "TVRRS_ZVISIBLE"}, {34, "TVRRS_FOGCOLOR"}, {35, "TVRRS_FOGTABLEMODE"},
    {36, "TVRRS_FOGSTART"}, {37, "TVRRS_FOGEND"}, {38, "TVRRS_FOGDENSITY"}, {40, "TVRRS_EDGEANTIALIAS"},
    {47, "TVRRS_ZBIAS"}, {48, "TVRRS_RANGEFOGENABLE"}, {52, "TVRRS_STENCILENABLE"}, {53, "TVRRS_STENCILFAIL"},
    {54, "TVRRS_STENCILZFAIL"}, {55, "TVRRS_STENCILPASS"}, {56, "TVRRS_STENCILFUNC"}, {57, "TVRRS_STENCILREF"},
    {58, "TVRRS_STENCILMASK"}, {59, "TVRRS_STENCILWRITEMASK"}, {60, "TVRRS_TEXTUREFACTOR"},
    {128, "TVRRS_WRAP0"}, {129, "TVRRS_WRAP1"}, {130, "TVRRS_WRAP2"}, {131, "TVRRS_WRAP3"},
    {132, "TVRRS_WRAP4"}, {133, "TVRRS_WRAP5"}, {134, "TVRRS_WRAP6"}, {135, "TVRRS_WRAP7"},
    {136, "TVRRS_CLIPPING"}, {137, "TVRRS_LIGHTING"}, {139, "TVRRS_AMBIENT"}, {140, "TVRRS_FOGVERTEXMODE"},
    {141, "TVRRS_COLORVERTEX"}, {142, "TVRRS_LOCALVIEWER"}, {143, "TVRRS_NORMALIZENORMALS"},
    {145, "TVRRS_DIFFUSEMATERIALSOURCE"}, {146, "TVRRS_SPECULARMATERIALSOURCE"}, {147, "TVRRS_AMBIENTMATERIALSOURCE"},
    {148, "TVRRS_EMISSIVEMATERIALSOURCE"}, {151, "TVRRS_VERTEXBLEND"}, {152, "TVRRS_CLIPPLANEENABLE"},
    {153, "TVRRS_SOFTWAREVERTEXPROCESSING"}, {154, "TVRRS_POINTSIZE"}, {155, "TVRRS_POINTSIZE_MIN"},
    {156, "TVRRS_POINTSPRITEENABLE"}, {157, "TVRRS_POINTSCALEENABLE"}, {158, "TVRRS_POINTSCALE_A"},
    {159, "TVRRS_POINTSCALE_B"}, {160, "TVRRS_POINTSCALE_C"}, {161, "TVRRS_MULTISAMPLEANTIALIAS"},
    {162, "TVRRS_MULTISAMPLEMASK"}, {163, "TVRRS_PATCHEDGESTYLE"}, {164, "TVRRS_PATCHSEGMENTS"},
    {165, "TVRRS_DEBUGMONITORTOKEN"}, {166, "TVRRS_POINTSIZE_MAX"}, {167, "TVRRS_INDEXEDVERTEXBLENDENABLE"},
    {168, "TVRRS_COLORWRITEENABLE"}, {170, "TVRRS_TWEENFACTOR"}, {171, "TVRRS_BLENDOP"},
    {172, "TVRRS_POSITIONDEGREE"}, {173, "TVRRS_NORMALDEGREE"}, {174, "TVRRS_SCISSORTESTENABLE"},
    {175, "TVRRS_SLOPESCALEDEPTHBIAS"}, {176, "TVRRS_ANTIALIASEDLINEENABLE"}, {178, "TVRRS_MINTESSELLATIONLEVEL"},
    {179, "TVRRS_MAXTESSELLATIONLEVEL"}, {180, "TVRRS_ADAPTIVETESS_X"}, {181, "TVRRS_ADAPTIVETESS_Y"},
    {182, "TVRRS_ADAPTIVETESS_Z"}, {183, "TVRRS_ADAPTIVETESS_W"}, {184, "TVRRS_ENABLEADAPTIVETESSELLATION"},
    {185, "TVRRS_TWOSIDEDSTENCILMODE"}, {186, "TVRRS_CCW_STENCILFAIL"}, {187, "TVRRS_CCW_STENCILZFAIL"},
    {188, "TVRRS_CCW_STENCILPASS"}, {189, "TVRRS_CCW_STENCILFUNC"}, {190, "TVRRS_COLORWRITEENABLE1"},
    {191, "TVRRS_COLORWRITEENABLE2"}, {192, "TVRRS_COLORWRITEENABLE3"}, {193, "TVRRS_BLENDFACTOR"},
    {194, "TVRRS_SRGBWRITEENABLE"}, {195, "TVRRS_DEPTHBIAS"}, {198, "TVRRS_WRAP8"}, {199, "TVRRS_WRAP9"},
    {200, "TVRRS_WRAP10"}, {201, "TVRRS_WRAP11"}, {202, "TVRRS_WRAP12"}, {203, "TVRRS_WRAP13"},
    {204, "TVRRS_WRAP14"}, {205, "TVRRS_WRAP15"}, {206, "TVRRS_SEPARATEALPHABLENDENABLE"},
    {207, "TVRRS_SRCBLENDALPHA"}, {208, "TVRRS_DESTBLENDALPHA"}, {209, "TVRRS_BLENDOPALPHA"},
};

} // namespace

// The 0 is the value of the list's first entry. The caller gets text for any input, never an empty
// result to check for.
CString TvrParameterTypeName(int32_t value)
{
    return FromList(kParameterTypes, Count(kParameterTypes), 0, value, "Unknown parameter type 0x%X");
}

CString TvrParameterClassName(int32_t value)
{
    return FromList(kParameterClasses, Count(kParameterClasses), 0, value, "Unknown parameter class 0x%X");
}

CString TvrRegisterSetName(int32_t value)
{
    return FromList(kRegisterSets, Count(kRegisterSets), 0, value, "Unknown register set 0x%X");
}

CString TvrDeclTypeName(int32_t value)
{
    return FromList(kDeclTypes, Count(kDeclTypes), 0, value, "Unknown decl type 0x%X");
}

CString TvrDeclMethodName(int32_t value)
{
    return FromList(kDeclMethods, Count(kDeclMethods), 0, value, "Unknown decl method 0x%X");
}

CString TvrDeclUsageName(int32_t value)
{
    return FromList(kDeclUsages, Count(kDeclUsages), 0, value, "Unknown decl usage 0x%X");
}

CString TvrPrimitiveTypeName(int32_t value)
{
    // Starts at 1, so 4 gives D3DPT_TRIANGLELIST and 0 is reported as unknown.
    return FromList(kPrimitiveTypes, Count(kPrimitiveTypes), 1, value, "Unknown primitive type 0x%X");
}

CString TvrSamplerStateName(int32_t value)
{
    // Starts at 1 like the primitive types. Passing 0 here would return the name of the following
    // state for each value.
    return FromList(kSamplerStates, Count(kSamplerStates), 1, value, "Unknown sampler state 0x%X");
}

CString TvrRenderStateName(int32_t value)
{
    // The one lookup that goes by pairs: 27 is found by comparing values and gives
    // TVRRS_ALPHABLENDENABLE.
    return FromTable(kRenderStates, Count(kRenderStates), value, "Unknown render state 0x%X");
}

} // namespace Tevra
