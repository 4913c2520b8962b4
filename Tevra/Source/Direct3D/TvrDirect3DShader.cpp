/*
 * Loads Direct3D vertex and pixel shaders as OpenGL ARB programs, from either shader byte code or
 * ready-made program text. SetFunction copies the input and classifies it; Bind later picks or
 * builds the program for the current sampler kinds and flags. Byte code is translated once per
 * distinct key and the results are kept in a variant table, while plain text normally needs a
 * single program. UploadConstants must follow a successful bind, because program locals are stored
 * per program and `current` tells which one to bring up to date. GL calls go through the state
 * cache where one exists.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrCGUtilities.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace Tevra {

namespace {

// A null device, or one that is not a TvrDirect3DDevice9, is skipped.
void ForgetShader(TvrDirect3DDevice* device, const void* shader)
{
    if (auto* published = device ? dynamic_cast<TvrDirect3DDevice9*>(device) : nullptr)
        published->ForgetShader(shader);
}

// Zero means no program was made and is ignored, so callers need not check first.
void DeleteProgram(GLuint program)
{
    if (!program)
        return;
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->DeleteProgram(program);
    else
        GLCalls().DeleteProgramsARB(1, &program);
}

void BindProgramName(GLenum target, GLuint program)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->BindProgram(target, program);
    else
        GLCalls().BindProgramARB(target, program);
}

// Mesa 22 reads a word about nine instructions into a fragment program's
// instruction array when it sets up the program's samplers, so a shorter
// program makes it read past the array (a rare crash). Fragment programs are
// padded to kMinFragmentInstructions with moves the compiler drops: into a
// temporary the program declares (every temporary is dead at END), or into
// one of their own.
constexpr size_t kMinFragmentInstructions = 16;

// Returns the padded text, or an empty string when the text can be loaded as it is: it already has
// 16 instructions, or no END was found. A program with 3 instructions gets 13 moves in front of
// END.
std::string PadFragmentProgram(std::string_view text)
{
    static constexpr std::string_view kDeclarations[] = {"PARAM", "TEMP", "ATTRIB", "OUTPUT", "ADDRESS", "ALIAS",
                                                         "OPTION"};
    size_t instructions = 0;
    std::string temporary;
    std::string statement;
    // The header line ("!!ARBfp1.0") ends without a semicolon.
    for (size_t i = text.rfind("!!", 0) == 0 ? text.find('\n') : 0; i < text.size(); ++i) {
        // Comments are dropped before statements are split, otherwise a semicolon or keyword
        // inside one would distort the count. The index stops on the newline, which the loop then
        // steps over.
        if (text[i] == '#') {
            while (i < text.size() && text[i] != '\n')
                ++i;
            continue;
        }
        if (text[i] != ';') {
            statement += text[i];
            continue;
        }
        const size_t first = statement.find_first_not_of(" \t\r\n");
        const std::string_view word = first == std::string::npos ? std::string_view()
                                                                  : std::string_view(statement).substr(first);
        // Takes the first name of the first TEMP statement: "TEMP R0, R1" gives "R0". Later TEMP
        // statements fall to the next branch, where the declaration list keeps them from being
        // counted.
        if (word.rfind("TEMP", 0) == 0 && temporary.empty()) {
            const size_t name = word.find_first_not_of(" \t\r\n", 4);
            const size_t stop = word.find_first_of(" \t\r\n,", name);
            if (name != std::string_view::npos)
                temporary = word.substr(name, stop == std::string_view::npos ? stop : stop - name);
        } else if (!word.empty() &&
                   std::none_of(std::begin(kDeclarations), std::end(kDeclarations),
                                [&](std::string_view d) { return word.rfind(d, 0) == 0; })) {
            // Whatever does not begin with a declaration keyword counts as an instruction. END has
            // no semicolon, so it never completes a statement and is not counted.
            ++instructions;
        }
        statement.clear();
    }
    // The last END is the one that closes the program; an earlier match could be part of a name or
    // a comment.
    const size_t end = text.rfind("END");
    if (instructions >= kMinFragmentInstructions || end == std::string_view::npos)
        return {};
    std::string padded(text.substr(0, end));
    // A program without temporaries gets one declared ahead of the moves that write to it.
    if (temporary.empty()) {
        temporary = "tvrPad";
        padded += "TEMP tvrPad;\n";
    }
    for (size_t i = instructions; i < kMinFragmentInstructions; ++i)
        padded += "MOV " + temporary + ", {0, 0, 0, 0};\n";
    padded += text.substr(end);
    return padded;
}

void EnableTarget(GLenum target)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->SetEnable(target, true);
    else
        GLCalls().Enable(target);
}

// The label buffer must hold at least 512 bytes; longer text is cut and still terminated.
void CopyLabel(char* label, const char* text)
{
    std::snprintf(label, 512, "%s", text && text[0] ? text : "<none>");
}

// Applies the "#!tarsk:" option marker of hand-written text and rewrites
// the first "%swz" in place; the fixed-function flags it names.
uint32_t ApplyOptionMarker(char* text)
{
    uint32_t flags = 0;
    if (const char* marker = std::strstr(text, "#!tarsk:")) {
        // The marker is eight characters long, so reading starts right behind it and stops at the
        // first character other than '2' or 'f'. "#!tarsk:2f" sets both flags; the terminator also
        // ends the loop.
        for (const char* c = marker + 8;; ++c) {
            if (*c == '2')
                flags |= kTvrShaderOutputSecondaryColour;
            else if (*c == 'f')
                flags |= kTvrShaderOutputFog;
            else
                break;
        }
    }
    // Both strings are four characters, so the text keeps its length and nothing has to move.
    if (char* swizzle = std::strstr(text, "%swz"))
        std::memcpy(swizzle, "zyxw", 4);
    return flags;
}

// Program text starts with the ARB header; compared byte by byte so a short
// zero-terminated stream is never read past its end.
bool IsARBProgramText(const DWORD* function)
{
    return std::strncmp(reinterpret_cast<const char*>(function), "!!ARB", 5) == 0;
}

} // namespace

TvrARBShaderInfo TvrInitialShaderInfo()
{
    return TvrARBShaderInfo{0, 0, 0, 0xFFFFFFFFu, 0xFFFFu, 0, -1, -1};
}

// Builds the lookup key of a variant. Sampler kinds the shader does not use are masked out, so
// changing an unused texture does not cause another translation. Unless flips are kept, the flag
// bit of each sampler whose kind is 0 is cleared too: with flags 0x5, kind 0 on sampler 0 and kind
// 3 on sampler 2, the flags become 0x4. Flag bits from 16 up are left alone.
TvrShaderVariantKey TvrMakeVariantKey(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags,
                                      const TvrARBShaderInfo& info, bool keepFlips)
{
    TvrShaderVariantKey key{kindsLow & info.usedSamplerMaskLow, kindsHigh & info.usedSamplerMaskHigh, flags};
    if (keepFlips)
        return key;
    // Kinds take three bits per sampler, so sampler 10 occupies bits 30 to 32 and straddles the
    // two words; joining them lets one shift reach every sampler.
    const uint64_t kinds = uint64_t(key.kindsLow) | (uint64_t(key.kindsHigh) << 32);
    for (unsigned sampler = 0; sampler < 16; ++sampler)
        if (((kinds >> (3 * sampler)) & 7) == 0)
            key.flags &= ~(1u << sampler);
    return key;
}

// The labels are copied from the pending ones at construction and stay with the object through
// Clear, which lets later translations use them.
TvrShaderPrograms::TvrShaderPrograms(GLenum programTarget)
    : target(programTarget), current(variants.end()), info(TvrInitialShaderInfo())
{
    CopyLabel(label1, TvrGetPendingShaderLabel1());
    CopyLabel(label2, TvrGetPendingShaderLabel2());
}

TvrShaderPrograms::~TvrShaderPrograms() { Clear(); }

// Frees the GL programs and forgets the source, so that SetFunction can start over on the same
// object; also the whole of the destructor.
void TvrShaderPrograms::Clear()
{
    for (auto& entry : variants)
        DeleteProgram(entry.second.program);
    variants.clear();
    // `current` may have pointed at an entry that was just erased, so it has to be reset before
    // anything compares or follows it.
    current = variants.end();
    DeleteProgram(textProgram);
    textProgram = 0;
    byteCode.reset();
    byteCodeTokens = 0;
    text.reset();
    textSize = 0;
    loaded = failed = fromByteCode = cgText = 0;
    info = TvrInitialShaderInfo();
}

// Keeps a private copy of the tokens, because variants are translated from it long after the
// caller's buffer may be gone. A token count of 0 is a refusal and stores nothing.
bool TvrShaderPrograms::TakeByteCode(const DWORD* function)
{
    const size_t tokens = TvrShaderTokenCount(function);
    if (tokens == 0)
        return false;
    byteCode.reset(new uint32_t[tokens]);
    std::memcpy(byteCode.get(), function, tokens * 4);
    byteCodeTokens = tokens;
    fromByteCode = 1;
    return true;
}

void TvrShaderPrograms::TakeText(const char* programText)
{
    const size_t length = std::strlen(programText);
    text.reset(new char[length + 1]);
    std::memcpy(text.get(), programText, length + 1);
    // The size includes the terminator, which is why the users of the bare text subtract one.
    textSize = length + 1;
    cgText = IsCgProgramText(text.get()) ? 1 : 0;
}

// Runs the translator once without flags or sampler kinds and throws the text away. What remains
// is `info`, whose sampler masks shape the variant keys and whose constant range limits uploads. A
// false result means the byte code could not be translated.
bool TvrShaderPrograms::Survey()
{
    std::unique_ptr<char[]> translated(
        TranslateShaderToARB(byteCode.get(), 0, nullptr, &info, label1, label2, byteCodeTokens * 4));
    return translated != nullptr;
}

// Loads into whichever program is bound at the target, so the caller must bind first. Only
// fragment programs are padded.
bool TvrShaderPrograms::LoadProgramText(const char* programText, size_t length) const
{
    std::string padded;
    if (target == GL_FRAGMENT_PROGRAM_ARB)
        padded = PadFragmentProgram(std::string_view(programText, length));
    if (!padded.empty()) {
        programText = padded.data();
        length = padded.size();
    }
    // Errors left over from earlier calls are drained, otherwise GetError could blame this program
    // for them.
    GLDrainErrors();
    GLCalls().ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(length), programText);
    return GLCalls().GetError() == GL_NO_ERROR;
}

// Uses the one program made from unmodified text. It is loaded on the first bind, and the outcome
// is remembered in `loaded` or `failed`, so a text that was refused is not handed to the driver
// again at every draw.
bool TvrShaderPrograms::BindTextProgram()
{
    if (!text)
        return false;
    if (textProgram == 0)
        GLCalls().GenProgramsARB(1, &textProgram);
    BindProgramName(target, textProgram);
    // No variant is in use now; this sends UploadRange to `textUploaded` and makes the vertex
    // shader report the text program as current.
    current = variants.end();
    if (!loaded && !failed) {
        if (LoadProgramText(text.get(), textSize - 1))
            loaded = 1;
        else
            failed = 1;
    }
    // A text that failed to load is never drawn with.
    if (!loaded)
        BindProgramName(target, 0);
    return loaded != 0;
}

// Makes the right program current for a draw and returns false when there is none to draw with.
// Plain text goes to BindTextProgram. Byte code, Cg fragment text and vertex text with flipped
// outputs each need a program per key, which is looked up first and built on a miss.
bool TvrShaderPrograms::Bind(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags)
{
    const bool patched = cgText && target == GL_FRAGMENT_PROGRAM_ARB;
    // A vertex program text flips its outputs for render-target textures
    // that no fragment program reads; the clip-plane bits it ignores.
    const bool flippedText = !fromByteCode && target == GL_VERTEX_PROGRAM_ARB && (flags & 0xFF) != 0;
    // Dropping the ignored bits keeps them out of the key, so draws differing only in clip planes
    // share one program.
    if (flippedText)
        flags &= 0xFF;
    if (!fromByteCode && !patched && !flippedText)
        return BindTextProgram();

    // Vertex programs keep their flip bits: those name texture coordinate outputs to flip,
    // whatever the sampler kinds say.
    const TvrShaderVariantKey key =
        TvrMakeVariantKey(kindsLow, kindsHigh, flags, info, target == GL_VERTEX_PROGRAM_ARB);
    auto found = variants.find(key);
    if (found != variants.end()) {
        BindProgramName(target, found->second.program);
        current = found;
        loaded = 1;
        return true;
    }

    // The variant gets its own info, so the surveyed one, on which all keys are based, is not
    // overwritten.
    TvrARBShaderInfo fresh = TvrInitialShaderInfo();
    std::string variantText;
    if (patched) {
        TvrCGUtilities utilities(text.get());
        variantText = utilities.PatchFragmentProgram(key.flags);
    } else if (flippedText) {
        variantText = TvrFlipVertexProgramOutputs(std::string(text.get(), textSize - 1), key.flags);
    } else {
        TvrSamplerKinds kinds{key.kindsLow, key.kindsHigh};
        std::unique_ptr<char[]> translated(
            TranslateShaderToARB(byteCode.get(), key.flags, &kinds, &fresh, label1, label2, byteCodeTokens * 4));
        if (translated)
            variantText = translated.get();
    }
    if (variantText.empty())
        return loaded != 0;

    GLuint program = 0;
    GLCalls().GenProgramsARB(1, &program);
    BindProgramName(target, program);
    if (!LoadProgramText(variantText.c_str(), variantText.size())) {
        // A variant that does not load is not kept, whether or not an
        // earlier one loaded: the draw is refused rather than made with a
        // program that has no code.
        if (!loaded)
            failed = 1;
        // Unbound before it is deleted, so the target does not go on referring to the refused
        // program.
        BindProgramName(target, 0);
        DeleteProgram(program);
        return false;
    }
    loaded = 1;
    current = variants.emplace(key, TvrShaderVariant{program, fresh}).first;
    return true;
}

// Sends the constants changed since the last upload to the current program, grouping neighbours
// into runs. With serials {5, 9, 9, 3} and an earlier upload at 5, registers 1 and 2 go out as one
// run and 0 and 3 are skipped. A null `serials` sends the whole range; an empty range or null
// `constants` sends nothing.
void TvrShaderPrograms::UploadRange(const float* constants, const uint32_t* serials, uint32_t serial,
                                    uint32_t registers, int32_t first, int32_t last)
{
    // Program locals belong to the program: each variant remembers how far
    // it has been brought up.
    uint32_t& uploaded = current != variants.end() ? current->second.uploaded : textUploaded;
    const uint32_t since = uploaded;
    uploaded = serial;
    if (!constants || last < 0)
        return;
    first = std::max(first, 0);
    // Computed in 64 bits and signed, so that zero registers give -1 and an early return rather
    // than a huge unsigned limit.
    last = std::min<int64_t>(last, int64_t(registers) - 1);
    if (last < first)
        return;
    GLDispatch& gl = GLCalls();
    // The batched call needs both the reported capability and a resolved entry point; otherwise
    // each register of a run is sent on its own.
    const bool batch = GLCapsGet(kGLCapGPUProgramParameters) && gl.ProgramLocalParameters4fvEXT;
    for (int32_t r = first; r <= last;) {
        if (serials && serials[r] <= since) {
            ++r;
            continue;
        }
        int32_t end = r + 1;
        while (end <= last && !(serials && serials[end] <= since))
            ++end;
        const float* source = constants + size_t(r) * 4;
        if (batch) {
            gl.ProgramLocalParameters4fvEXT(target, GLuint(r), GLsizei(end - r), source);
        } else {
            for (int32_t i = r; i < end; ++i, source += 4)
                gl.ProgramLocalParameter4fvARB(target, GLuint(i), source);
        }
        r = end;
    }
}

TvrDirect3DVertexShader::TvrDirect3DVertexShader(TvrDirect3DDevice* device)
    : device_(device), programs_(GL_VERTEX_PROGRAM_ARB)
{
}

TvrDirect3DVertexShader::~TvrDirect3DVertexShader()
{
    // Runs before the members are destroyed, so the device reference is still held and the device
    // can be told to drop this shader.
    ForgetShader(device_.Get(), this);
}

// Replaces the shader's code and works out which extra outputs it writes and which inputs it
// declares. Earlier programs are released even when the new function is null or refused. Plain
// text is not compiled here, so an error in it only shows at the first bind.
bool TvrDirect3DVertexShader::SetFunction(const DWORD* function)
{
    programs_.Clear();
    fixedFunctionFlags_ = 0;
    shaderModel3_ = 0;
    if (!function)
        return false;
    bool ok = true;
    if (TvrIsVertexShaderVersion(function[0])) {
        if (!programs_.TakeByteCode(function))
            return false;
        // The major version is in the second byte: 0xFFFE0300 yields 3.
        shaderModel3_ = ((function[0] >> 8) & 0xFF) == 3 ? 1 : 0;
        // A failed survey does not end the function: declarations are still parsed, and the
        // failure is returned at the end.
        ok = programs_.Survey();
        if (programs_.info.writesFog)
            fixedFunctionFlags_ |= kTvrShaderOutputFog;
        if (programs_.info.writesSecondaryColor)
            fixedFunctionFlags_ |= kTvrShaderOutputSecondaryColour;
        ParseShaderDeclarations(reinterpret_cast<const DWORD*>(programs_.byteCode.get()), declarations_,
                                programs_.byteCodeTokens * 4);
    } else if (!IsARBProgramText(function)) {
        // Neither this stage's byte code nor program text (another stage's
        // code, a preshader, garbage): refused now rather than at the draw.
        return false;
    } else {
        programs_.TakeText(reinterpret_cast<const char*>(function));
        // Works on the private copy, since it rewrites the text in place. It assigns the flags, so
        // the Cg checks below must come afterwards to add theirs.
        fixedFunctionFlags_ = ApplyOptionMarker(programs_.text.get());
        if (programs_.cgText) {
            TvrCGUtilities utilities(programs_.text.get());
            if (utilities.WritesFog())
                fixedFunctionFlags_ |= kTvrShaderOutputFog;
            if (utilities.WritesSecondaryColour())
                fixedFunctionFlags_ |= kTvrShaderOutputSecondaryColour;
            shaderModel3_ = utilities.HasShaderModel3() ? 1 : 0;
        }
        ParseShaderDeclarations(reinterpret_cast<const DWORD*>(programs_.text.get()), declarations_,
                                programs_.textSize);
    }
    return ok;
}

// The semantics and registers are parallel lists, so the position of the first match selects the
// register. An input the shader does not declare gives -1.
int TvrDirect3DVertexShader::GetInputRegister(uint32_t usage, uint32_t usageIndex) const
{
    for (size_t i = 0; i < declarations_.inputSemantics.size(); ++i)
        if (declarations_.inputSemantics[i].usage == usage && declarations_.inputSemantics[i].usageIndex == usageIndex)
            return int(declarations_.inputRegisters[i]);
    return -1;
}

bool TvrDirect3DVertexShader::BindProgram(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags)
{
    return programs_.Bind(kindsLow, kindsHigh, flags);
}

namespace {

// Environment parameters are shared by all programs of the target, unlike program locals, so they
// are set again at each upload instead of being tracked per variant.
void SetEnvParameter(uint32_t index, const float* value)
{
    if (COpenGLStateCache* cache = GLGetStateCache())
        cache->SetProgramEnvParameter(GL_VERTEX_PROGRAM_ARB, index, value);
    else
        GLCalls().ProgramEnvParameter4fvARB(GL_VERTEX_PROGRAM_ARB, index, value);
}

} // namespace

// Call after BindProgram: constants go into the program bound at the target, and `current` decides
// which upload mark and flip bits apply.
void TvrDirect3DVertexShader::UploadConstants()
{
    EnableTarget(GL_VERTEX_PROGRAM_ARB);
    // Shader model 3 vertex colours are left unclamped; earlier models get the usual clamp.
    if (GLCapsGet(kGLCapColourBufferFloat))
        if (COpenGLStateCache* cache = GLGetStateCache())
            cache->SetClampVertexColor(shaderModel3_ ? GL_FALSE : GL_TRUE);
    TvrDirect3DDevice* device = GetShaderDevice();
    if (!device)
        return;
    // Byte code uploads only the constant range found by the survey. Text has no such range, so
    // everything up to the high-water mark is considered; a mark of 0 gives a last register of -1,
    // and nothing is sent.
    if (programs_.fromByteCode)
        programs_.UploadRange(device->GetVertexConstants(), device->GetVertexConstantSerials(),
                              device->GetConstantSerial(), device->GetVertexConstantRegisters(),
                              programs_.info.lowestConstant, programs_.info.highestConstant);
    else
        programs_.UploadRange(device->GetVertexConstants(), device->GetVertexConstantSerials(),
                              device->GetConstantSerial(), device->GetVertexConstantRegisters(), 0,
                              int32_t(device->GetVertexConstantsHighWater()) - 1);
    if (programs_.fromByteCode) {
        // A translated variant that flips the coordinates of output t reads
        // its scale and flip from environment parameter t: (s scale, t
        // scale, -1, 1), the scales the rectangle texture's size.
        if (programs_.current == programs_.variants.end())
            return;
        // Flags come from the bound variant's key, so they match what its code expects: 0x5 fills
        // environment parameters 0 and 2 only.
        const uint32_t flips = programs_.current->first.flags & 0xFF;
        for (uint32_t stage = 0; stage < 8; ++stage) {
            if (!(flips & (1u << stage)))
                continue;
            float factor[4] = {1.0f, 1.0f, -1.0f, 1.0f};
            const TvrDirect3DTexture* texture = device->GetStageTexture(stage);
            if (texture && texture->GetGLTarget() == GL_TEXTURE_RECTANGLE_ARB) {
                factor[0] = float(texture->GetWidth());
                factor[1] = float(texture->GetHeight());
            }
            SetEnvParameter(stage, factor);
        }
        return;
    }
    // Text programs scale rectangle-texture coordinates by the sizes in the
    // environment parameters.
    const uint32_t stages = std::min<uint32_t>(device->GetContextCaps().MaxSimultaneousTextures, 16);
    for (uint32_t stage = 0; stage < stages; ++stage) {
        // A scale of 1 leaves coordinates as they are for textures addressed from 0 to 1;
        // rectangle textures are addressed in texels and need the real size.
        float size[4] = {1.0f, 1.0f, 0.0f, 0.0f};
        const TvrDirect3DTexture* texture = device->GetStageTexture(stage);
        if (texture && texture->GetGLTarget() == GL_TEXTURE_RECTANGLE_ARB) {
            size[0] = float(texture->GetWidth());
            size[1] = float(texture->GetHeight());
        }
        SetEnvParameter(stage, size);
    }
}

// Text without a current variant reports its plain program, which is 0 before the first bind;
// otherwise the bound variant counts.
GLuint TvrDirect3DVertexShader::GetCurrentProgram() const
{
    if (!programs_.fromByteCode && programs_.current == programs_.variants.end())
        return programs_.textProgram;
    return programs_.current == programs_.variants.end() ? 0 : programs_.current->second.program;
}

TvrDirect3DPixelShader::TvrDirect3DPixelShader(TvrDirect3DDevice* device)
    : device_(device), programs_(GL_FRAGMENT_PROGRAM_ARB)
{
}

TvrDirect3DPixelShader::~TvrDirect3DPixelShader()
{
    ForgetShader(device_.Get(), this);
}

// Byte code must be copied and then pass the survey, in that order, as the survey reads the copy.
// Text is accepted on its header alone and compiled at the first bind.
bool TvrDirect3DPixelShader::SetFunction(const DWORD* function)
{
    programs_.Clear();
    if (!function)
        return false;
    if (!TvrIsPixelShaderVersion(function[0])) {
        if (!IsARBProgramText(function))
            return false;
        programs_.TakeText(reinterpret_cast<const char*>(function));
        return true;
    }
    return programs_.TakeByteCode(function) && programs_.Survey();
}

bool TvrDirect3DPixelShader::BindProgram(uint32_t kindsLow, uint32_t kindsHigh, uint32_t flags)
{
    return programs_.Bind(kindsLow, kindsHigh, flags);
}

// As in the vertex shader, the bind must come first. Only byte code can rely on a surveyed
// constant range; text of either sort is brought up to the high-water mark.
void TvrDirect3DPixelShader::UploadConstants()
{
    EnableTarget(GL_FRAGMENT_PROGRAM_ARB);
    TvrDirect3DDevice* device = GetShaderDevice();
    if (!device)
        return;
    if (programs_.fromByteCode && !programs_.cgText)
        programs_.UploadRange(device->GetPixelConstants(), device->GetPixelConstantSerials(),
                              device->GetConstantSerial(), device->GetPixelConstantRegisters(),
                              programs_.info.lowestConstant, programs_.info.highestConstant);
    else
        programs_.UploadRange(device->GetPixelConstants(), device->GetPixelConstantSerials(),
                              device->GetConstantSerial(), device->GetPixelConstantRegisters(), 0,
                              int32_t(device->GetPixelConstantsHighWater()) - 1);
}

// Cg text is drawn through patched variants, so it is looked up like byte code; only other text
// uses the single text program.
GLuint TvrDirect3DPixelShader::GetCurrentProgram() const
{
    if (!programs_.fromByteCode && !programs_.cgText)
        return programs_.textProgram;
    return programs_.current == programs_.variants.end() ? 0 : programs_.current->second.program;
}

// Without a device this returns D3DERR_INVALIDCALL and leaves the output untouched.
HRESULT TvrDirect3DVertexShader9::GetDevice(IDirect3DDevice9** device)
{
    return TvrResourceGetDevice(GetShaderDevice(), device);
}

HRESULT TvrDirect3DVertexShader9::GetFunction(void*, UINT* size)
{
    if (size)
        *size = 4;
    return D3D_OK;
}

HRESULT TvrDirect3DPixelShader9::GetDevice(IDirect3DDevice9** device)
{
    return TvrResourceGetDevice(GetShaderDevice(), device);
}

HRESULT TvrDirect3DPixelShader9::GetFunction(void*, UINT* size)
{
    if (size)
        *size = 4;
    return D3D_OK;
}

} // namespace Tevra
