// The translator context, its support routines and the translation of a
// whole program.

#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShaderUtils.h"
#include "platform/foundation/system/TAssert.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Tevra {

namespace {

const char kLogSource[] = "Tevra/Source/Direct3D/TvrDirect3DShaderUtils";

// Null selects D3DXGetShaderConstantTable; TvrSetConstantTableSource can put another source in its
// place.
TvrConstantTableSource g_constantTableSource = nullptr;

// Clears the result first, so callers find null when the source fails without setting it.
HRESULT GetConstantTable(const uint32_t* code, ID3DXConstantTable** table)
{
    *table = nullptr;
    return (g_constantTableSource ? g_constantTableSource : &D3DXGetShaderConstantTable)(code, table);
}

struct ComparisonRow {
    const char* listingName;
    uint32_t code;
    const char* arbName;
};

const ComparisonRow kComparisons[] = {
    {"gt", 1, "GT"}, {"eq", 2, "EQ"}, {"ge", 3, "GE"}, {"lt", 4, "LT"}, {"ne", 5, "NE"}, {"le", 6, "LE"}, {nullptr, 0, nullptr},
};

} // namespace

// Text beyond 2047 characters is cut off, so lists that can grow long are joined as std::string
// and their short parts come through here. A formatting error gives an empty string.
std::string FormatString(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    const int written = vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (written < 0)
        return {};
    return std::string(buffer);
}

void TvrSetConstantTableSource(TvrConstantTableSource source) { g_constantTableSource = source; }

std::string FormatVertexAttribDecl(const TvrVertexInput& input)
{
    return FormatString("ATTRIB v%d = vertex.attrib[%d];\n", int(input.reg), int(input.reg));
}

// The use table starts zeroed, but outputCoordIndex holds no defined values until Translate fills
// it with -1.
TvrARBTranslator::TvrARBTranslator()
    : registerUse(new uint8_t[kTvrRegisterTypes][kTvrRegisterNumbers]()),
      outputCoordIndex(new int32_t[kTvrRegisterNumbers])
{
    Reset();
}

TvrARBTranslator::~TvrARBTranslator() = default;

// Clears what Translate leaves alone: header, declarations, options, register ranges and vertex
// inputs would otherwise carry over into the next program. It also reads the two capability flags,
// which then stay fixed until the next Reset.
void TvrARBTranslator::Reset()
{
    versionToken = 0;
    major = 0;
    minor = 0;
    isPixel = false;
    isVertex = false;
    hasVertexProgram3 = GLCapsGet(kGLCapVertexProgram3) != 0;
    hasFragmentProgram2 = GLCapsGet(kGLCapFragmentProgram2) != 0;
    header.clear();
    parameterComments.clear();
    declarations.clear();
    options.clear();
    registerRanges.clear();
    vertexInputs.clear();
    needsCoordConstants = false;
    flags = 0;
}

// Notes the problem and returns, so translation goes on and can gather further messages. Translate
// gives null at the end because errorFlag is set.
void TvrARBTranslator::RecordError(const std::string& message)
{
    errorFlag = true;
    errorText += message;
    errorText += "\n";
}

// Logs all messages so far and a listing of what the reader holds. It does not end the translation
// itself, so the callers return null after it.
void TvrARBTranslator::Fatal(const std::string& message)
{
    RecordError(message);
    TAssert::LogMessage(kLogSource, __LINE__, "ARB translation errors:\n%s", errorText.c_str());
    const std::string listing = FormatShaderListing(reader);
    TAssert::LogMessage(kLogSource, __LINE__, "D3D source:\n%s", listing.c_str());
}

// A read past the end gives the end token and sets overrun_, which stays set until the next
// Translate. Operand code can thus parse on without bounds checks of its own, and the main loop
// stops after the instruction.
uint32_t TvrARBTranslator::TokenAt(uint32_t pos)
{
    if (pos < reader.tokens.size())
        return reader.tokens[pos];
    overrun_ = true;
    return kTvrShaderEndToken;
}

void TvrARBTranslator::WidenRange(uint32_t type, uint32_t number)
{
    auto it = registerRanges.find(type);
    // A new range starts inverted, from 2049 to -1, outside any 11-bit register number, so the
    // first number sets both ends. Marking 5 and then 2 gives 2 to 5.
    if (it == registerRanges.end())
        it = registerRanges.emplace(type, TvrRegisterRange{2049, -1}).first;
    if (int32_t(number) < it->second.lowest)
        it->second.lowest = int32_t(number);
    if (int32_t(number) > it->second.highest)
        it->second.highest = int32_t(number);
}

// Keeps an existing mark, so a constant marked 128 by its definition is not added to the range.
// The mark 16 lies above the four write-mask bits and can't be mistaken for a component. Constants
// at or above mMaxSupportedConst are skipped without an error here.
void TvrARBTranslator::MarkRegisterUsed(uint32_t type, uint32_t number)
{
    if (type >= kTvrRegisterTypes || number >= kTvrRegisterNumbers)
        return;
    if (type == 2 && number >= mMaxSupportedConst)
        return;
    if (registerUse[type][number])
        return;
    registerUse[type][number] = 16;
    WidenRange(type, number);
}

// A relative read does not show which constants it reaches, so the float registers listed in the
// constant table are all marked. False means that the list is missing or incomplete, and
// FinishProgram then marks the whole constant range instead, up to 256.
bool TvrARBTranslator::MarkAddressedConstantsUsed(const uint32_t* code)
{
    ID3DXConstantTable* table = nullptr;
    if (GetConstantTable(code, &table) < 0 || !table)
        return false;
    bool ok = true;
    D3DXCONSTANTTABLE_DESC desc{};
    if (table->GetDesc(&desc) < 0) {
        ok = false;
    } else {
        for (UINT i = 0; i < desc.Constants; ++i) {
            D3DXHANDLE handle = table->GetConstant(nullptr, i);
            if (!handle)
                continue;
            D3DXCONSTANT_DESC constant{};
            UINT count = 1;
            if (table->GetConstantDesc(handle, &constant, &count) < 0) {
                ok = false;
                break;
            }
            // The other register sets number their own registers, not c registers. Index 4 with
            // count 3 marks c4, c5 and c6.
            if (constant.RegisterSet == D3DXRS_FLOAT4)
                for (UINT r = constant.RegisterIndex; r < constant.RegisterIndex + constant.RegisterCount && r < kTvrRegisterNumbers; ++r)
                    MarkRegisterUsed(2, r);
        }
    }
    // Reached after a failed description too, since the failures above just clear ok; returning
    // there would leak the table.
    table->Release();
    return ok;
}

// Flips the y of a coordinate and replaces the coordinate string with the name of the temporary
// holding the result. Samplers without their flag bit keep the string as it was.
void TvrARBTranslator::EmitTexCoordScale(uint32_t sampler, std::string& coordinate, bool projective)
{
    if (sampler >= 16 || !((flags >> sampler) & 1))
        return;
    const std::string old = coordinate;
    coordinate = FormatString("rTexCoord%u", sampler);
    AddTemp(coordinate.c_str());
    const char* n = coordinate.c_str();
    // The wyww of the constants is 1, -1, 1, 1. In the projective case y becomes w - y, so the
    // later division by w yields 1 - y/w.
    if (projective) {
        body += FormatString("MUL %s, %s, cTexCoordConsts.wyww;\n", n, old.c_str());
        body += FormatString("ADD %s.y, %s, %s.w;\n", n, n, n);
    } else {
        // Adding zwzz, which is 0, 1, 0, 0, turns y into 1 - y in one step: 0.25 becomes 0.75.
        body += FormatString("MAD %s, %s, cTexCoordConsts.wyww, cTexCoordConsts.zwzz;\n", n, old.c_str());
    }
    needsCoordConstants = true;
}

// Picks the texture kind for one sampler from a 48-bit list with three bits each; sampler 2 uses
// bits 6-8. The choice is written to kinds, and mask gets the whole field, which records the
// sampler as used. An index out of range records an error and returns 1, so the caller still has a
// kind to go on with.
uint32_t TvrARBTranslator::ResolveSamplerTarget(uint32_t sampler, uint32_t low, uint32_t high, uint32_t defaultKind,
                                                uint64_t& kinds, uint64_t& mask)
{
    if (isPixel && sampler > 15) {
        RecordError(FormatString("Pixel shader accessing stage %d, which exceeds kMaxSamplerUnits", int(sampler)));
        return 1;
    }
    if (!isPixel && sampler > 7) {
        RecordError(FormatString("Vertex shader accessing stage %d, which exceeds kMaxTextureCoordUnits", int(sampler)));
        return 1;
    }
    const uint64_t requested = uint64_t(low) | (uint64_t(high) << 32);
    uint32_t k = uint32_t(requested >> (3 * sampler)) & 7;
    // 7 means no request and takes the default. If that leaves 0, pixel shaders use 1 and vertex
    // shaders keep 0.
    if (k == 7)
        k = defaultKind;
    if (k == 0)
        k = isPixel ? 1 : 0;
    const uint64_t field = uint64_t(7) << (3 * sampler);
    // The old field is cleared first; resolving a sampler twice with kinds 1 and 2 would otherwise
    // leave 3.
    kinds = (kinds & ~field) | ((uint64_t(k) & 7) << (3 * sampler));
    mask |= field;
    return k;
}

// Lists the constants as # comment lines, which have no effect on the program. Without a constant
// table nothing is added.
void TvrARBTranslator::AppendParameterComments(const uint32_t* code)
{
    ID3DXConstantTable* table = nullptr;
    if (GetConstantTable(code, &table) < 0 || !table)
        return;
    parameterComments += "\n# Parameters:\n#\n";
    D3DXCONSTANTTABLE_DESC desc{};
    if (table->GetDesc(&desc) >= 0) {
        for (UINT i = 0; i < desc.Constants; ++i) {
            D3DXHANDLE handle = table->GetConstant(nullptr, i);
            if (!handle)
                continue;
            D3DXCONSTANT_DESC constant{};
            UINT count = 1;
            if (table->GetConstantDesc(handle, &constant, &count) < 0)
                break;
            static const char* const kSetNames[] = {"bool ", "int4 ", "float4 ", "sampler "};
            static const char* const kRegisterFormats[] = {"b%d", "i%d", "c[%d]", "s%d"};
            // Guards the index into both arrays, which have four entries.
            const bool known = constant.RegisterSet <= 3;
            parameterComments += "# ";
            parameterComments += known ? kSetNames[constant.RegisterSet] : "unknown ";
            parameterComments += constant.Name ? constant.Name : "";
            parameterComments += " ";
            if (known)
                parameterComments += FormatString(kRegisterFormats[constant.RegisterSet], int(constant.RegisterIndex));
            parameterComments += FormatString(", register count: %d\n", int(constant.RegisterCount));
        }
    }
    parameterComments += "\n";
    table->Release();
}

std::string TvrARBTranslator::ComparisonName(uint32_t code)
{
    for (const ComparisonRow* row = kComparisons; row->listingName; ++row)
        if (row->code == code)
            return row->arbName;
    RecordError("Unknown comparison operator!");
    return {};
}

void TvrARBTranslator::AddTemp(const char* name) { temporaries.insert(name); }
void TvrARBTranslator::AddOption(const char* name) { options.insert(name); }

// Uses a new translator for each call, so nothing carries over between programs.
char* TranslateShaderToARB(const uint32_t* code, uint32_t flags, TvrSamplerKinds* kinds, TvrARBShaderInfo* info,
                           const char* comment1, const char* comment2, size_t codeBytes)
{
    TvrARBTranslator translator;
    return translator.Translate(code, flags, kinds, info, comment1, comment2, codeBytes);
}

// Checks the program, walks its tokens once to fill body and the use marks, then lets
// FinishProgram write the declarations those marks call for. Any error gives null, and info and
// kinds are written on success only. kinds carries requests in and the chosen kinds out. The low
// bits of translationFlags select the coordinates to rescale by index, and bits 16-17 hold the fog
// mode.
char* TvrARBTranslator::Translate(const uint32_t* code, uint32_t translationFlags, TvrSamplerKinds* kinds,
                                  TvrARBShaderInfo* info, const char* comment1, const char* comment2, size_t codeBytes)
{
    errorFlag = false;
    errorText.clear();
    addressComponent = -1;
    addressBase = 0;
    overrun_ = false;
    if (!code) {
        Fatal("No binary");
        return nullptr;
    }
    definedConstants_.clear();
    reader.Load(code, codeBytes);
    flags = translationFlags;
    // Must come before code[0] is read below. Load has already run, but it checks the length
    // itself.
    if (codeBytes < 4) {
        Fatal("Binary data is shorter than a version token");
        return nullptr;
    }
    if (!TvrIsShaderVersion(code[0])) {
        Fatal(FormatString("Binary data starts with 0x%08x, not a recognizable version opcode", code[0]));
        return nullptr;
    }
    // The first token is known to be a version here, so empty tokens mean that the walk found no
    // end token in bounds.
    if (reader.tokens.empty()) {
        Fatal("Shader byte code runs past its end without an end token");
        return nullptr;
    }

    // With no list given, all 48 bits are set, so each sampler asks for kind 7 and takes its
    // default.
    requestedKinds_ = kinds ? (uint64_t(kinds->low) | (uint64_t(kinds->high) << 32)) : 0xFFFFFFFFFFFFull;
    resolvedKinds_ = 0;
    usedSamplers_ = 0;
    std::memset(registerUse.get(), 0, kTvrRegisterTypes * kTvrRegisterNumbers);
    // -1 stands for not assigned, since 0 is a valid register.
    for (int32_t& t : texCoordOutput)
        t = -1;
    for (size_t i = 0; i < kTvrRegisterNumbers; ++i)
        outputCoordIndex[i] = -1;
    positionOutput = -1;
    temporaries.clear();
    body.clear();
    pre_.clear();
    instruction_.clear();
    post_.clear();
    ifDepth_ = 0;
    sincosDeclared_ = false;
    fogOption_ = false;

    uint32_t pos = 0;
    for (;;) {
        const uint32_t token = TokenAt(pos);
        if (token == kTvrShaderEndToken)
            break;
        // The first token lands here, so kind, version and constant limit are set before the first
        // instruction needs them.
        if (TvrIsShaderVersion(token)) {
            versionToken = token;
            major = (token >> 8) & 0xFF;
            minor = token & 0xFF;
            isPixel = (token >> 16) & 1;
            isVertex = !isPixel;
            mMaxSupportedConst = uint32_t(GLCapsGetInt(isPixel ? 10 : 9));
            const char* kind = isPixel ? "ps" : "vs";
            if ((major == 3 && minor != 0) || major > 3) {
                Fatal(FormatString("%s_%d_%d not supported for ARB", kind, int(major), int(minor)));
                return nullptr;
            }
            if (isPixel) {
                header += "!!ARBfp1.0\n";
                // 0 means no fog, and 1 to 3 index the option names below. Version 3 programs get
                // no fog option.
                const uint32_t fog = (flags >> 16) & 3;
                if (major < 3 && fog) {
                    static const char* const kFogOptions[] = {nullptr, "ARB_fog_exp", "ARB_fog_exp2", "ARB_fog_linear"};
                    AddOption(kFogOptions[fog]);
                    fogOption_ = true;
                }
            } else {
                header += "!!ARBvp1.0\n";
            }
            declarations += FormatString("\n# %s_%d_%d\n", kind, int(major), int(minor));
            if (comment1 && *comment1)
                declarations += FormatString("# %s\n", comment1);
            if (comment2 && *comment2)
                declarations += FormatString("# %s\n", comment2);
            declarations += "\n";
            ++pos;
            continue;
        }
        if ((token & 0xFFFF) == kTvrShaderCommentOpcode) {
            // 0x0002FFFE advances by three: the comment token and its two words.
            pos += 1 + ((token >> 16) & 0x7FFF);
            continue;
        }
        pre_.clear();
        instruction_.clear();
        post_.clear();
        ++pos;
        const bool hasLength = major >= 2;
        // Taken after pos has moved past the opcode: a length of 3 on the token at 10 expects 14.
        const uint32_t expectedEnd = pos + ((token >> 24) & 0xF);
        if (!TranslateInstruction(token, pos))
            return nullptr;
        // Tested before the length, so that an overrun is reported as such and not as a mismatch.
        if (overrun_)
            break;
        if (hasLength && pos != expectedEnd) {
            RecordError("Shader instruction length mismatch");
            // Goes on where the length field puts the next instruction, so one bad instruction
            // does not garble the reading of the rest.
            pos = expectedEnd;
        }
    }
    if (overrun_) {
        Fatal("Shader instruction runs past the end of the program");
        return nullptr;
    }
    if (errorFlag)
        return nullptr;

    // The declarations depend on the use marks and written components, which are complete once the
    // walk is done.
    FinishProgram();
    if (errorFlag)
        return nullptr;

    // ARB programs need their OPTION lines before the other statements, so the options collected
    // during the walk are placed right behind the header.
    std::string text = header;
    for (const std::string& option : options)
        text += "OPTION " + option + ";\n";
    text += declarations;
    AppendParameterComments(reader.tokens.data());
    text += parameterComments;
    text += body;

    // Allocated with new[], terminator included; the caller owns it and must free it with
    // delete[].
    char* result = new char[text.size() + 1];
    std::memcpy(result, text.c_str(), text.size() + 1);
    if (info) {
        info->writesFog = Use(4, 1) ? 1 : 0;
        info->writesSecondaryColor = Use(5, 1) ? 1 : 0;
        info->fogOption = fogOption_ ? 1 : 0;
        info->usedSamplerMaskLow = uint32_t(usedSamplers_);
        info->usedSamplerMaskHigh = uint32_t(usedSamplers_ >> 32);
        info->reserved = 0;
        // -1 in both fields means that no constant range was recorded.
        info->lowestConstant = -1;
        info->highestConstant = -1;
        auto it = registerRanges.find(2);
        if (it != registerRanges.end() && it->second.highest >= it->second.lowest) {
            info->lowestConstant = it->second.lowest;
            info->highestConstant = it->second.highest;
        }
    }
    if (kinds) {
        // Samplers that were not resolved come back as 0, whatever was requested for them.
        kinds->low = uint32_t(resolvedKinds_);
        kinds->high = uint32_t(resolvedKinds_ >> 32);
    }
    return result;
}

// The order matters: steps that mark constants, add temporaries or set needsCoordConstants must
// run before the declaration that lists them. Text added to body here runs after the shader's own
// instructions.
void TvrARBTranslator::FinishProgram()
{
    std::string& d = declarations;
    std::string& b = body;
    if (isPixel && major < 3) {
        if (Use(1, 0))
            d += "ATTRIB v0 = fragment.color.primary;\n";
        if (Use(1, 1))
            d += "ATTRIB v1 = fragment.color.secondary;\n";
    }
    if (isVertex)
        for (const auto& entry : vertexInputs)
            d += FormatVertexAttribDecl(entry.second);

    // Below version 3 coordinate t lives in register t. In version 3 texCoordOutput gives the
    // register, or -1 if there is none.
    auto outputOf = [&](int t) -> int32_t { return major < 3 ? t : texCoordOutput[t]; };
    const char* outName = major < 3 ? "oT" : "o";
    if (isVertex) {
        for (int t = 0; t < 8; ++t) {
            const int32_t reg = outputOf(t);
            if (reg < 0 || !Use(6, reg) || !((flags >> t) & 1))
                continue;
            d += FormatString("PARAM tex_factor%d = program.env[%d];\n", t, t);
            AddTemp(FormatString("rTexCoord%d", t).c_str());
            const std::string out = FormatString("%s%d", outName, reg);
            // When the shader wrote w, y becomes w - y, which divides out to 1 - y/w. Otherwise y
            // is scaled by the factor's z and shifted by its w.
            if (Use(6, reg) & 8)
                b += FormatString("ADD rTexCoord%d.y, -rTexCoord%d.y, rTexCoord%d.w;\n", t, t, t);
            else
                b += FormatString("MAD rTexCoord%d.y, rTexCoord%d.y, tex_factor%d.z, tex_factor%d.w;\n", t, t, t, t);
            b += FormatString("MUL %s.x, tex_factor%d.x, rTexCoord%d.x;\n", out.c_str(), t, t);
            b += FormatString("MUL %s.y, tex_factor%d.y, rTexCoord%d.y;\n", out.c_str(), t, t);
            // r and q pass on unchanged (q is the fixed pipeline's divisor).
            b += FormatString("MOV %s.zw, rTexCoord%d;\n", out.c_str(), t);
        }
    }
    if (isPixel && major < 3)
        for (int t = 0; t < 8; ++t)
            if (Use(3, t))
                d += FormatString("ATTRIB T%d = fragment.texcoord[%d];\n", t, t);
    auto usedList = [&](uint32_t type, const char* prefix, int limit) {
        std::string names;
        for (int n = 0; n < limit; ++n)
            if (Use(type, n)) {
                if (!names.empty())
                    names += ", ";
                names += FormatString("%s%d", prefix, n);
            }
        return names;
    };
    // Versions 1.0 to 1.3 use t names beside the T attributes. Attributes can't be written, so the
    // t registers are declared as temporaries.
    if (isPixel && major == 1 && minor < 4) {
        const std::string t = usedList(3, "t", 8);
        if (!t.empty())
            d += "TEMP " + t + ";\n";
    }
    {
        const std::string r = usedList(0, "r", int(kTvrRegisterNumbers));
        if (!r.empty())
            d += "TEMP " + r + ";\n";
    }
    if (isVertex)
        for (int n = 0; n < 4; ++n)
            if (Use(3, n))
                d += FormatString("ADDRESS a%d;\n", n);
    for (int t = 0; t < 8; ++t) {
        const int32_t reg = outputOf(t);
        if (!isVertex || reg < 0 || !Use(6, reg))
            continue;
        if (major < 3)
            d += FormatString("OUTPUT oT%d = result.texcoord[%d];\n", t, t);
        // Unwritten z and w get 0 and 1 from cTexCoordConsts: a mask of 3 gives MOV oT0.zw,
        // cTexCoordConsts. This has to follow the rescaling above, whose own MOV copies z and w
        // from a temporary that the shader did not fill there.
        const uint8_t written = Use(6, reg);
        if ((written & 0xC) != 0xC) {
            needsCoordConstants = true;
            b += FormatString("MOV %s%d.", outName, reg);
            if (!(written & 4))
                b += "z";
            if (!(written & 8))
                b += "w";
            b += ", cTexCoordConsts;\n";
        }
    }
    if (needsCoordConstants)
        d += "PARAM cTexCoordConsts = { 1.0, -1.0, 0.0, 1.0 };\n";
    if (major < 3 && isVertex) {
        if (Use(5, 0))
            d += "OUTPUT oD0 = result.color.primary;\n";
        if (Use(5, 1))
            d += "OUTPUT oD1 = result.color.secondary;\n";
        // A result register can't be read back, and the end of the program may still change z, so
        // the position goes to a temporary first. 255 stands for oPos; other values number an o
        // register.
        if (Use(4, 0)) {
            positionOutput = 255;
            d += "TEMP oPos; # result.position;\n";
        }
        if (Use(4, 1))
            d += "OUTPUT oFog = result.fogcoord;\n";
        if (Use(4, 2))
            d += "OUTPUT oPts = result.pointsize;\n";
    }
    if (isPixel) {
        if (Use(8, 0))
            d += "OUTPUT oC0 = result.color;\n";
        if (Use(9, 0))
            d += "OUTPUT oDepth = result.depth;\n";
        const int32_t drawBuffers = GLCapsGetInt(kGLLimitMaxDrawBuffers);
        for (int n = 1; n < 8; ++n) {
            if (!Use(8, n))
                continue;
            if (n < drawBuffers) {
                AddOption("ARB_draw_buffers");
                d += FormatString("OUTPUT oC%d = result.color[%d];\n", n, n);
            } else {
                // Outputs beyond the draw buffer limit become temporaries: the instructions that
                // write them stay valid and the values are dropped.
                d += FormatString("TEMP oC%d;\n", n);
            }
        }
    }
    const bool relative = isVertex && Use(3, 0);
    if (relative && !MarkAddressedConstantsUsed(reader.tokens.data())) {
        // Without a table every constant register of the device may be reached.
        const uint32_t last = mMaxSupportedConst < 256 ? mMaxSupportedConst : 256;
        for (uint32_t n = 0; n < last; ++n)
            MarkRegisterUsed(2, n);
    }
    auto constants = registerRanges.find(2);
    if (constants != registerRanges.end() && constants->second.highest >= constants->second.lowest) {
        const int highest = constants->second.highest;
        std::string pieces;
        // Relative reads index c directly, so constants defined in the program must sit at their
        // own numbers between the supplied ones. With c2 defined and a highest of 5 the pieces are
        // program.local[0..1], the text of c2, and program.local[3..5].
        if (relative) {
            // Relative reads see the program's own constants at their index.
            int start = 0;
            for (int n = 0; n <= highest; ++n) {
                auto defined = definedConstants_.find(uint32_t(n));
                if (defined == definedConstants_.end())
                    continue;
                // Two defined constants in a row leave no gap, and then no range is written
                // between them.
                if (n > start)
                    pieces += FormatString("program.local[%d..%d], ", start, n - 1);
                pieces += defined->second + ", ";
                start = n + 1;
            }
            if (!pieces.empty()) {
                // If the highest constant is itself defined, no range follows and the trailing
                // comma and space are cut off instead.
                if (start <= highest)
                    pieces += FormatString("program.local[%d..%d]", start, highest);
                else
                    pieces.resize(pieces.size() - 2);
            }
        }
        // A highest of 5 declares c[6] over program.local[0..5]. The array starts at 0 even when
        // the lowest constant used is higher, so each index keeps its meaning.
        if (pieces.empty())
            d += FormatString("PARAM c[%d] = { program.local[0..%d] };\n", highest + 1, highest);
        else
            d += FormatString("PARAM c[%d] = { ", highest + 1) + pieces + " };\n";
    }
    if (!temporaries.empty()) {
        std::string names;
        for (const std::string& name : temporaries) {
            if (!names.empty())
                names += ", ";
            names += name;
        }
        d += "TEMP " + names + ";\n";
    }
    // Version 1 pixel shaders leave their color in r0 and have no output register for it.
    if (isPixel && major < 2)
        b += "MOV result.color, r0;\n";
    if (positionOutput != -1) {
        const std::string name = positionOutput == 255 ? std::string("oPos") : FormatString("o%d", positionOutput);
        const char* n = name.c_str();
        // Direct3D clip depth runs from 0 to w and OpenGL's from -w to w. 2z - w maps z = 0 to -w
        // and z = w to w.
        if (TvrGetApplyBinaryDepthBias())
            b += FormatString("MAD %s.z, %s.z, 2.0, -%s.w;\n", n, n, n);
        b += FormatString("MOV result.position, %s;\n", n);
    }
    b += "END\n";
}

} // namespace Tevra
