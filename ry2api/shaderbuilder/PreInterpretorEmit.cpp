// Declarations written at the anchor points of a generation: the vertex input
// structure, the vertex output structure with its interpolator packing, the
// two local-variable structures and the uniform declarations.

#include "ry2api/shaderbuilder/PreInterpretor.h"

#include "ry2api/rycore/ryassert.h"
#include "ry2api/shaderbuilder/ShaderUniformTable.h"

#include <cstdio>
#include <cstring>

namespace {

void Put(StringBuffer* out, const char* text) { StringBufferAppendChecked(out, text); }

// Fills up with spaces on the right. Text wider than the column is written whole and pushes the
// later columns along.
void Pad(StringBuffer* out, const char* text, size_t width)
{
    Put(out, text);
    for (size_t n = std::strlen(text); n < width; ++n)
        out->AppendChar(' ');
}

void RightAlign(StringBuffer* out, const char* text, size_t width)
{
    for (size_t n = std::strlen(text); n < width; ++n)
        out->AppendChar(' ');
    Put(out, text);
}

const char* TypeName(int32_t type)
{
    const char* name = RyShaderTypeName(type);
    if (!name)
        RyAssertFail("PreInterpretor", __LINE__, "0");
    return name;
}

bool IsUniform(int32_t kind) { return (kind & PRE_KIND_UNIFORM_BIT) != 0; }

// The row is the first component and the column the count minus one; null marks runs that would
// reach past w.
const char* const kSwizzles[4][4] = {
    {".x", ".xy", ".xyz", ".xyzw"},
    {".y", ".yz", ".yzw", nullptr},
    {".z", ".zw", nullptr, nullptr},
    {".w", nullptr, nullptr, nullptr},
};

// Swizzle(1, 2) gives ".yz", whereas Swizzle(2, 3) would need a fifth component and is fatal.
const char* Swizzle(int32_t start, int32_t count)
{
    if (start < 0 || start > 3 || count < 1 || count > 4 || !kSwizzles[start][count - 1])
        RyAssertFail("PreInterpretor", __LINE__, "0");
    return kSwizzles[start][count - 1];
}

} // namespace

// Writes the guard into the shader text and also enters it as a symbol, so conditions met later in
// the walk see it. It is entered as not shown, which keeps WriteDefines from printing it a second
// time.
void PreInterpretor::DefineGuard(StringBuffer* out, const PreDeclaration* d, bool tab)
{
    const char* guard = UseName(d);
    Put(out, tab ? "\t#define " : "#define ");
    Put(out, guard);
    Put(out, "\r\n");
    Define(guard, nullptr, 0);
}

// A count of 4 gives "[4] ", -2 takes the limit registered for the name, or 0 if there is none,
// and -1 gives an empty string. The text lives in the caller's buffer, so it stays valid within
// the same append call.
const char* PreInterpretor::ArrayText(const PreDeclaration* d, char* text, size_t size) const
{
    if (d->arrayCount >= 0)
        std::snprintf(text, size, "[%d] ", d->arrayCount);
    else if (d->arrayCount == -2)
        std::snprintf(text, size, "[%d] ", UniformArrayLimit(d->name));
    else
        text[0] = 0;
    return text;
}

void PreInterpretor::EmitVertexInput(StringBuffer* out)
{
    Put(out, "struct VertexInput { \r\n");
    for (int32_t i = 0; i < variablesCount; ++i) {
        const PreDeclaration* d = variables[i];
        // useCount is read as it stands when the walk reaches the anchor. A use further down the
        // graph therefore only shows up in a later run on the same object.
        if (d->kind != PRE_KIND_ATTRIBUTE || d->useCount <= 0)
            continue;
        DefineGuard(out, d, true);
        char array[24];
        StringBufferAppendf(out, "\t%s %s%s: %s;\r\n", TypeName(d->type), d->name, ArrayText(d, array, sizeof array),
                            SemanticText(d));
    }
    Put(out, "};\r\n");
}

void PreInterpretor::EmitVertexLocals(StringBuffer* out)
{
    bool any = false;
    // Looks for a used local first, because the structure and its variable are left out entirely
    // when there is none.
    for (int32_t i = 0; i < variablesCount; ++i)
        any |= variables[i]->kind == PRE_KIND_VS_LOCAL && variables[i]->useCount > 0;
    if (!any)
        return;
    Put(out, "struct VertexLocalVars\r\n{\r\n");
    for (int32_t i = 0; i < variablesCount; ++i) {
        const PreDeclaration* d = variables[i];
        if (d->kind == PRE_KIND_VS_LOCAL && d->useCount > 0)
            StringBufferAppendf(out, "\t%s m_%s;\r\n", TypeName(d->type), d->name);
    }
    Put(out, "};\r\nSTATIC VertexLocalVars vs_local_vars;\r\n");
    for (int32_t i = 0; i < variablesCount; ++i) {
        const PreDeclaration* d = variables[i];
        if (d->kind != PRE_KIND_VS_LOCAL || d->useCount <= 0)
            continue;
        DefineGuard(out, d, false);
        // For a used local a this writes "#define a vs_local_vars.m_a", letting shader code go on
        // using the plain name. The m_ prefix makes the member a different token from the macro.
        StringBufferAppendf(out, "#define %s vs_local_vars.m_%s\r\n", d->name, d->name);
    }
}

void PreInterpretor::EmitFragmentLocals(StringBuffer* out)
{
    bool any = false;
    for (int32_t i = 0; i < variablesCount; ++i)
        any |= variables[i]->kind == PRE_KIND_FS_LOCAL && variables[i]->useCount > 0;
    if (!any)
        return;
    Put(out, "struct FragmentLocalVars\r\n{\r\n");
    for (int32_t i = 0; i < variablesCount; ++i) {
        const PreDeclaration* d = variables[i];
        if (d->kind != PRE_KIND_FS_LOCAL || d->useCount <= 0)
            continue;
        char array[24];
        StringBufferAppendf(out, "\t%s m_%s%s", TypeName(d->type), d->name, ArrayText(d, array, sizeof array));
        // Id 1 stands for a member without a semantic; with any other id the colon and the text
        // are written.
        if (d->semanticId != 1) {
            Put(out, ":");
            Put(out, SemanticText(d));
        }
        Put(out, ";\r\n");
    }
    Put(out, "};\r\nSTATIC FragmentLocalVars fs_local_vars;\r\n");
    for (int32_t i = 0; i < variablesCount; ++i) {
        const PreDeclaration* d = variables[i];
        if (d->kind != PRE_KIND_FS_LOCAL || d->useCount <= 0)
            continue;
        DefineGuard(out, d, false);
        StringBufferAppendf(out, "#define %s fs_local_vars.m_%s\r\n", d->name, d->name);
    }
}

// Both sections are written for either stage, but a register and the "shared " prefix only go to
// uniforms that carry the bit of the current stage.
void PreInterpretor::EmitUniforms(StringBuffer* out)
{
    const int32_t stageBit = stage == 0 ? PRE_KIND_VERTEX_BIT : PRE_KIND_PIXEL_BIT;
    for (int section = 0; section < 2; ++section) {
        const int32_t sectionBit = section == 0 ? PRE_KIND_VERTEX_BIT : PRE_KIND_PIXEL_BIT;
        Put(out, section == 0 ? "// Vertex shader uniforms\n" : "// Pixel shader uniforms\n");
        for (int32_t i = 0; i < variablesCount; ++i) {
            const PreDeclaration* d = variables[i];
            if (!IsUniform(d->kind) || !(d->kind & sectionBit) || d->type == RY_STYPE_HOOK)
                continue;
            // Both bits of the mask must be set: 0x6020 & 0x4020 is 0x4020, so a uniform of kind
            // 0x6020 is shared.
            const bool shared = (d->kind & 0x4020) == 0x4020;
            // Shared uniforms are written whether used or not. Others need a use and a name that
            // is not a symbol, since a macro of the same name would replace it in the declaration.
            if (!shared && !(d->useCount > 0 && !Find(d->name)))
                continue;
            const bool ofStage = (d->kind & stageBit) != 0;
            char reg[32] = "";
            int32_t r = -1;
            if (ofStage) {
                r = stage == 0 ? d->vertexRegister : d->pixelRegister;
                // Registers in the uniform table take precedence over those in the declaration; a
                // negative one leaves the register text empty.
                if (const RyUniformRecord* record = RyUniformFind(d->name))
                    r = stage == 0 ? record->vertexRegister : record->pixelRegister;
                if (r >= 0 && level > 1)
                    std::snprintf(reg, sizeof reg, registerFormat, r);
                // ps_1_4 class pixel shaders have eight constant registers.
                if (level == 2 && stage == 1 && r >= 8)
                    continue;
            }
            Put(out, sharedPrefix && ofStage && shared ? "shared " : "       ");
            Put(out, "uniform ");
            Pad(out, TypeName(d->type), 12);
            RightAlign(out, d->name, 36);
            char array[24];
            Pad(out, ArrayText(d, array, sizeof array), 6);
            Put(out, colonSeparator ? ": " : "  ");
            RightAlign(out, uniformSemantics ? SemanticText(d) : "", 36);
            Put(out, reg);
            Put(out, ";\r\n");
        }
        Put(out, "\n\n\n");
    }
}

// Assigns varyings in two passes, with used[r] counting the components taken in each interpolator.
// The first serves fixed semantics and varyings that ask for an interpolator of their own; the
// second packs those with id 1 into the space left. The texcoord members come last, as their
// widths are known only then.
void PreInterpretor::EmitVertexOutput(StringBuffer* out)
{
    if (texcoordInterpolators >= TEXCOORDS_COUNT)
        RyAssertFail("PreInterpretor", __LINE__, "this->maxTexCoordCount < TEXCOORDS_COUNT");
    int32_t used[TEXCOORDS_COUNT] = {};
    int32_t colours = 0;
    Put(out, "struct VertexOutput { \r\n");

    for (int32_t i = 0; i < variablesCount; ++i) {
        const PreDeclaration* d = variables[i];
        if (d->kind != PRE_KIND_VARYING || d->useCount <= 0)
            continue;
        DefineGuard(out, d, true);
        int32_t id = d->semanticId;
        bool wrote = false;
        if (id == 9) {
            if (colours < colourInterpolators) {
                StringBufferAppendf(out, "\t#define %s vout._%s\r\n", d->name, d->name);
                StringBufferAppendf(out, "\t%s _%s: COLOR%d;\r\n", TypeName(d->type), d->name, colours++);
                wrote = true;
            } else {
                // Colours beyond colourInterpolators turn into id 13 and take a texcoord; with the
                // default of 2 that is the third used colour. The change must precede the checks
                // below, which act on id.
                id = 13;
            }
        }
        if (id == 2 || id == 3 || id == 4) {
            StringBufferAppendf(out, "\t#define %s vout._%s\r\n", d->name, d->name);
            StringBufferAppendf(out, "\tfloat4 _%s: %s;\r\n", d->name, id == 2 ? "POSITION" : id == 3 ? "POSITION1" : "VPOS");
            wrote = true;
        } else if (id == 12) {
            StringBufferAppendf(out, "\t#define %s vout._%s\r\n", d->name, d->name);
            StringBufferAppendf(out, "\tfloat _%s: FOG;\r\n", d->name);
            wrote = true;
        } else if (id == 13) {
            const int32_t c = RyShaderTypeComponents(d->type);
            int32_t r = 0;
            // Only an empty interpolator will do, so the varying starts at .x.
            while (r < texcoordInterpolators && used[r] != 0)
                ++r;
            if (r < texcoordInterpolators && c >= 1 && c <= 4) {
                // Books the real size only, so the second pass may still fill the rest: after a
                // float2, .zw is free.
                used[r] = c;
                StringBufferAppendf(out, "\t#define %s vout.texcoord%d%s\r\n", d->name, r, Swizzle(0, c));
                wrote = true;
            } else {
                RyAssertFail("PreInterpretor", __LINE__, "0");
            }
        }
        // Enters the varying's own name as a symbol without a value; the second pass gives its
        // varyings the register name as value.
        if (wrote)
            Define(d->name, nullptr, 0);
    }

    for (int32_t i = 0; i < variablesCount; ++i) {
        const PreDeclaration* d = variables[i];
        if (d->kind != PRE_KIND_VARYING || d->useCount <= 0 || d->semanticId != 1)
            continue;
        const int32_t c = RyShaderTypeComponents(d->type);
        if (c < 1 || c > 4)
            RyAssertFail("PreInterpretor", __LINE__, "0");
        int32_t r = 0;
        for (; r < TEXCOORDS_COUNT; ++r) {
            if (c == 4) {
                // Takes the first interpolator with enough room. For float2, float2, float this
                // gives texcoord0.xy, texcoord0.zw and texcoord1.x. At level 2 a smaller varying
                // may not fill the fourth component, so the same three get texcoord0.xy,
                // texcoord1.xy and texcoord0.z.
                if (used[r] == 0)
                    break;
            } else if (4 - used[r] >= c && !(level == 2 && used[r] + c == 4)) {
                break;
            }
        }
        if (r == TEXCOORDS_COUNT)
            RyAssertFail("PreInterpretor", __LINE__, "0");
        // Must be read before used[r] grows, because the old count is the first free component.
        const char* swizzle = Swizzle(used[r], c);
        used[r] += c;
        StringBufferAppendf(out, "\t#define %s vout.texcoord%d%s\r\n", d->name, r, swizzle);
        char regName[16];
        std::snprintf(regName, sizeof regName, "texcoord%d", r);
        // Define copies the text into the symbol arena, so the local buffer may go out of scope.
        Define(d->name, regName, 0);
    }

    for (int32_t r = 0; r < TEXCOORDS_COUNT; ++r) {
        if (used[r] == 0)
            continue;
        static const char* const widths[4] = {"float1", "float2", "float3", "float4"};
        // used[r] is between 1 and 4 here, so the index stays in range. Three components taken
        // give float3, but below level 3 the member is always float4.
        const char* width = level < 3 ? "float4" : widths[used[r] - 1];
        StringBufferAppendf(out, "\t%s texcoord%d: TEXCOORD%d%s;\r\n", width, r, r, centroidSuffix);
    }
    Put(out, "};\r\n");
}
