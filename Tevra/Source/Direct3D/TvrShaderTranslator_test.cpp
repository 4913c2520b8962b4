/*
 * Feeds hand-assembled Direct3D shader tokens to the translator and checks the ARB text, the
 * sampler kinds and info it fills in, and the errors it records or logs when it refuses a program.
 * AcceptedPrograms supplies the same programs to two tests: one loads the translated text into
 * OpenGL, the other looks for expected fragments in it. Emitter skips Translate and calls the
 * operand routines on state set by hand, while TableDouble supplies constant tables through the
 * replaceable source. The depth bias switch and that source lie outside any translator, so the
 * fixture resets both around each test.
 */
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "platform/foundation/system/CDebugLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shadertest;
using namespace Tevra;

// Owns the text that TranslateShaderToARB hands to its caller; unique_ptr<char[]> releases it with
// the required delete[]. A failed translation reads as an empty string through str(), so a search
// for expected text fails instead of dereferencing null. A check that some text is absent would
// pass on that empty string, so it needs a check for present text beside it.
struct Text {
    std::unique_ptr<char[]> text;
    explicit operator bool() const { return text != nullptr; }
    std::string str() const { return text ? text.get() : ""; }
};

// Leaves out both label comments, so tests that compare whole programs see only what the tokens
// produce. With the default for bytes the reading is not bounded by a size, and the tokens must
// then hold their own end token.
Text Translate(const uint32_t* code, uint32_t flags = 0, TvrSamplerKinds* kinds = nullptr, TvrARBShaderInfo* info = nullptr,
               size_t bytes = kTvrShaderNoLength)
{
    return Text{std::unique_ptr<char[]>(TranslateShaderToARB(code, flags, kinds, info, nullptr, nullptr, bytes))};
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    // The search resumes one character after each hit and not after the whole match, so
    // overlapping occurrences would count separately. For the full declarations and options
    // searched here that makes no difference.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Loads program text into OpenGL; the error position (-1 when accepted) and
// whether it is under the native limits.
struct Compiled {
    // OpenGL reports -1 for an accepted program and a position from 0 up for a rejected one.
    // Starting at -2 keeps a query that never wrote its result from passing as acceptance.
    GLint errorPosition = -2;
    GLint native = 0;
    GLenum error = GL_NO_ERROR;
    std::string message;
};

// Loads the text into a temporary program object and reads the verdict while that object is still
// bound, since the native limits query speaks of the program bound to the target. The object is
// unbound and deleted before returning, so no program stays behind for the next case.
Compiled Compile(GLenum target, const std::string& text)
{
    Compiled result;
    GLuint name = 0;
    // OpenGL keeps errors until they are read. Draining the earlier ones first makes the error
    // read after ProgramStringARB belong to this program.
    while (GLCalls().GetError() != GL_NO_ERROR) {
    }
    GLCalls().GenProgramsARB(1, &name);
    GLCalls().BindProgramARB(target, name);
    GLCalls().ProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(text.size()), text.data());
    // Taken directly after the load, before the queries below could raise an error of their own.
    result.error = GLCalls().GetError();
    GLCalls().GetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &result.errorPosition);
    GLCalls().GetProgramivARB(target, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &result.native);
    // The string belongs to OpenGL and a later load may replace it, so it is copied into the
    // result. A null pointer becomes an empty message, because std::string cannot be built from
    // null.
    const GLubyte* message = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    result.message = message ? reinterpret_cast<const char*>(message) : "";
    GLCalls().BindProgramARB(target, 0);
    GLCalls().DeleteProgramsARB(1, &name);
    return result;
}

// The debug log as written to standard output.
class LogCapture {
public:
    // Turns on the console output of the log and starts collecting standard error. Google Test
    // allows one stderr capture at a time, so a LogCapture must be gone before the next is made;
    // the tests with loops therefore declare it inside the loop body.
    LogCapture()
    {
        CDebugLog::GetInstance()->SetOutputs(kLogConsole);
        testing::internal::CaptureStderr();
    }
    // Ends the capture when the test left without calling Take, for instance after a failed
    // ASSERT; otherwise the next capture could not start. The log outputs are set to 0 in either
    // case.
    ~LogCapture()
    {
        if (!taken_)
            testing::internal::GetCapturedStderr();
        CDebugLog::GetInstance()->SetOutputs(0);
    }
    // Ends the capture and returns what was collected. It can be called once per object, since the
    // capture no longer exists afterwards; taken_ tells the destructor so.
    std::string Take()
    {
        taken_ = true;
        return testing::internal::GetCapturedStderr();
    }

private:
    bool taken_ = false;
};

class ShaderTranslator : public d3dtest::GLContextTest {
protected:
    // The base class goes first so that the OpenGL context is set up before GLCapsInit runs. The
    // two calls after it put the depth bias on and select D3DXGetShaderConstantTable, the starting
    // point that the expected texts assume.
    void SetUp() override
    {
        GLContextTest::SetUp();
        GLCapsInit();
        TvrSetApplyBinaryDepthBias(1);
        TvrSetConstantTableSource(nullptr);
    }
    // Repeats the resets so that a test which switched the depth bias off or installed its own
    // table source, even one that stopped half way, does not affect what runs next.
    void TearDown() override
    {
        TvrSetApplyBinaryDepthBias(1);
        TvrSetConstantTableSource(nullptr);
        GLContextTest::TearDown();
    }
};

// ---- Programs Mesa must accept ----------------------------------------

struct AcceptedCase {
    // Names the case in failure messages and is also the key by which the text test finds a
    // program, so renaming a case means changing the matching text() call too.
    const char* name;
    std::vector<uint32_t> tokens;
    uint32_t flags;
};

// Builds one or more programs for each shader version, together covering many opcodes, modifiers
// and register types. Both tests that use the list depend on its exact tokens: changing a register
// or a constant here changes the strings that TextOfTheTranslatedPrograms expects.
std::vector<AcceptedCase> AcceptedPrograms()
{
    std::vector<AcceptedCase> cases;
    {
        // Combines relative addressing, a constant defined inside the program, a saturated
        // coordinate output and a fog write. The relative read of c4 matters most: it makes the
        // translator declare the whole constant array, with c8 placed inside it.
        Program p(VS(1, 1));
        p.Op(kDcl, {Usage(0), Dst(kInput, 0)})
            .Op(kDcl, {Usage(10), Dst(kInput, 1)})
            .Op(kDcl, {Usage(5), Dst(kInput, 2)})
            .Def(8, 0.5f, 2.0f, 0.0f, 1.0f)
            .Op(kM4x4, {Dst(kRastOut, 0), Src(kInput, 0), Src(kConst, 0)})
            .Op(kMov, {Dst(kAttrOut, 0), Src(kInput, 1)})
            .Op(kMov, {Dst(kAddr, 0, 1), Src(kConst, 8, kSwizzleX)})
            .Op(kMad, {Dst(kTexCrdOut, 0, 3, kSaturate), Src(kInput, 2), (Src(kConst, 4) | kRelative), Src(kConst, 8)})
            .Op(kRcp, {Dst(kTemp, 0, 1), Src(kConst, 8, kSwizzleY)})
            .Op(kRsq, {Dst(kTemp, 0, 2), Src(kConst, 8, kSwizzleY)})
            .Op(kExpp, {Dst(kTemp, 1), Src(kTemp, 0, kSwizzleX)})
            .Op(kLogp, {Dst(kTemp, 2), Src(kTemp, 0, kSwizzleX)})
            .Op(kLrp, {Dst(kTemp, 3), Src(kTemp, 0), Src(kTemp, 1), Src(kTemp, 2)})
            .Op(kM3x3, {Dst(kTemp, 4, 7), Src(kInput, 0), Src(kConst, 4)})
            .Op(kDst, {Dst(kTemp, 5), Src(kTemp, 3), Src(kTemp, 4)})
            .Op(kLit, {Dst(kTemp, 6), Src(kTemp, 5)})
            .Op(kMov, {Dst(kRastOut, 1, 1), Src(kTemp, 6, kSwizzleX)})
            .Op(kMov, {Dst(kAttrOut, 1), Src(kTemp, 6)});
        // This program is copied without its end token, which the next line adds to the copy. The
        // flipped case then copies the completed tokens; its temporary is fully built before
        // push_back can move the vector's elements.
        cases.push_back({"vs_1_1", p.tokens, 0});
        cases.back().tokens.push_back(kEnd);
        cases.push_back({"vs_1_1 flipped coordinates", cases.back().tokens, 1});
    }
    {
        // Two sincos instructions check that their shared constants are declared once. The
        // relative reads of c20 and c90 lie on either side of the largest offset that an ARB
        // address operand takes, so just the second needs a new base.
        Program p(VS(2, 0));
        p.Op(kDcl, {Usage(0), Dst(kInput, 0)})
            .Op(kDcl, {Usage(3), Dst(kInput, 1)})
            .Def(10, 0.5f, 0.25f, 1.0f, 0.0f)
            .Op(kDp4, {Dst(kRastOut, 0, 1), Src(kInput, 0), Src(kConst, 0)})
            .Op(kDp4, {Dst(kRastOut, 0, 2), Src(kInput, 0), Src(kConst, 1)})
            .Op(kDp4, {Dst(kRastOut, 0, 4), Src(kInput, 0), Src(kConst, 2)})
            .Op(kDp4, {Dst(kRastOut, 0, 8), Src(kInput, 0), Src(kConst, 3)})
            .Op(kNrm, {Dst(kTemp, 0, 7), Src(kInput, 1)})
            .Op(kSinCos, {Dst(kTemp, 1, 3), Src(kConst, 10, kSwizzleX), Src(kConst, 11), Src(kConst, 12)})
            .Op(kSinCos, {Dst(kTemp, 2, 3), Src(kConst, 10, kSwizzleY), Src(kConst, 11), Src(kConst, 12)})
            .Op(kMova, {Dst(kAddr, 0, 1), Src(kConst, 10, kSwizzleX)})
            .Op(kMov, {Dst(kTemp, 3), (Src(kConst, 20) | kRelative), Src(kAddr, 0, kSwizzleX)})
            .Op(kMov, {Dst(kTemp, 4), (Src(kConst, 90) | kRelative), Src(kAddr, 0, kSwizzleX)})
            .Op(kCrs, {Dst(kTemp, 5, 7), Src(kTemp, 0), Src(kTemp, 1)})
            .Op(kPow, {Dst(kTemp, 6), Src(kTemp, 0, kSwizzleX), Src(kTemp, 1, kSwizzleY)})
            .Op(kAbs, {Dst(kTemp, 7), Src(kTemp, 6)})
            .Op(kFrc, {Dst(kTemp, 7, 3), Src(kTemp, 5)})
            .Op(kAdd, {Dst(kTemp, 8), Src(kTemp, 3), Src(kTemp, 4)})
            .Op(kAdd, {Dst(kTemp, 8), Src(kTemp, 8), Src(kTemp, 7)})
            .Op(kMov, {Dst(kAttrOut, 0, 0xF, kSaturate), Src(kTemp, 8)})
            .Op(kMov, {Dst(kTexCrdOut, 1, 3), Src(kTemp, 2)});
        p.Finish();
        cases.push_back({"vs_2_0", p.tokens, 0});
    }
    {
        // Outputs are declared by usage here, so the register number says nothing about the role:
        // o3 is the position and o1 is coordinate 0. Coordinate 8 goes out in o4, and the ps_3_0
        // program below reads the same usage as an input.
        Program p(VS(3, 0));
        p.Op(kDcl, {Usage(0), Dst(kInput, 0)})
            .Op(kDcl, {Usage(5, 0), Dst(kInput, 1)})
            .Op(kDcl, {Usage(0), Dst(kOutput, 3)})
            .Op(kDcl, {Usage(5, 0), Dst(kOutput, 1)})
            .Op(kDcl, {Usage(10, 0), Dst(kOutput, 2)})
            .Op(kDcl, {Usage(5, 8), Dst(kOutput, 4)})
            .Op(kM4x4, {Dst(kOutput, 3), Src(kInput, 0), Src(kConst, 0)})
            .Op(kMov, {Dst(kOutput, 1, 3), Src(kInput, 1)})
            .Op(kSinCos, {Dst(kTemp, 0, 3), Src(kInput, 1, kSwizzleX)})
            .Op(kMov, {Dst(kOutput, 2), Src(kTemp, 0)})
            .Op(kMov, {Dst(kOutput, 4, 1), Src(kTemp, 0, kSwizzleX)});
        p.Finish();
        cases.push_back({"vs_3_0", p.tokens, 0});
        cases.push_back({"vs_3_0 flipped coordinate", p.tokens, 1});
    }
    {
        Program p(PS(1, 1));
        p.Op(kTex, {Dst(kTexture, 0)})
            .Op(kTex, {Dst(kTexture, 1)})
            .Op(kTexcoord, {Dst(kTexture, 2)})
            .Op(kTexkill, {Dst(kTexture, 3, 7)})
            .Op(kMul, {Dst(kTemp, 0), Src(kTexture, 0), Src(kInput, 0)})
            .Op(kMad, {Dst(kTemp, 0, 7, kSaturate), Src(kTexture, 1, 0xE4, 4), Src(kInput, 1), Src(kTemp, 0, 0xE4, 2)})
            .Op(kCnd, {Dst(kTemp, 1), Src(kTemp, 0, 0xFF), Src(kTemp, 0), Src(kTexture, 2)})
            .Op(kDp3, {Dst(kTemp, 1, 0xF, 0, 1), Src(kTemp, 1), Src(kTexture, 2, 0xE4, 1)})
            .Op(kLrp, {Dst(kTemp, 0, 8), Src(kTemp, 1), Src(kTemp, 0), Src(kInput, 0)});
        p.Finish();
        cases.push_back({"ps_1_1", p.tokens, 0});
        // The low bits of the flags select the texture coordinates to transform, bit 0 for
        // coordinate 0. The upper half selects the fog option: 3 gives ARB_fog_linear, and in a
        // later test 2 gives ARB_fog_exp2.
        cases.push_back({"ps_1_1 flipped, fog", p.tokens, 0x1 | (3u << 16)});
    }
    {
        // The order of the pad instructions is part of the test: two texm3x3pad on t1 and t2 must
        // be followed by the 3x3 instruction on t3, and one texm3x2pad by the 3x2 instruction on
        // the next register. FatalErrorsLogTheErrorsAndTheListing holds sequences that break this.
        Program p(PS(1, 3));
        p.Op(kTex, {Dst(kTexture, 0)})
            .Op(kTexm3x3pad, {Dst(kTexture, 1), Src(kTexture, 0, 0xE4, 4)})
            .Op(kTexm3x3pad, {Dst(kTexture, 2), Src(kTexture, 0, 0xE4, 4)})
            .Op(kTexm3x3vspec, {Dst(kTexture, 3), Src(kTexture, 0, 0xE4, 4)})
            .Op(kTexm3x2pad, {Dst(kTexture, 4), Src(kTexture, 0)})
            .Op(kTexm3x2tex, {Dst(kTexture, 5), Src(kTexture, 0)})
            .Op(kMul, {Dst(kTemp, 0), Src(kTexture, 3), Src(kTexture, 5)});
        p.Finish();
        cases.push_back({"ps_1_3", p.tokens, 0});
    }
    {
        // In this version tex reads its coordinate from a source operand, so the second look-up
        // can use r1, which texcoord wrote before it. The order of these instructions therefore
        // matters.
        Program p(PS(1, 4));
        p.Op(kTexcoord, {Dst(kTemp, 1, 7), Src(kTexture, 1)})
            .Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0)})
            .Op(kTex, {Dst(kTemp, 2), Src(kTemp, 1)})
            .Op(kCmp, {Dst(kTemp, 0), Src(kTemp, 1), Src(kTemp, 0), Src(kTemp, 2)})
            .Op(kCnd, {Dst(kTemp, 0), Src(kTemp, 1, 0xFF), Src(kTemp, 0), Src(kTemp, 2)});
        p.Finish();
        cases.push_back({"ps_1_4", p.tokens, 0});
    }
    {
        // Covers the three sampler types that a declaration can name, and leaves sampler 3
        // undeclared so that a default has to be chosen. The last argument of Op picks the look-up
        // form: 1 for projective and 2 for biased.
        Program p(PS(2, 0));
        p.Def(0, 0.5f, 0.25f, 2.0f, 1.0f)
            .Op(kDcl, {0x80000000u, Dst(kTexture, 0)})
            .Op(kDcl, {0x80000000u, Dst(kTexture, 1, 3)})
            .Op(kDcl, {0x80000000u, Dst(kInput, 0)})
            .Op(kDcl, {Usage(0, 0, 2), Dst(kSampler, 0)})
            .Op(kDcl, {Usage(0, 0, 3), Dst(kSampler, 1)})
            .Op(kDcl, {Usage(0, 0, 4), Dst(kSampler, 2)})
            .Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0), Src(kSampler, 0)})
            .Op(kTex, {Dst(kTemp, 1), Src(kTexture, 0), Src(kSampler, 1)})
            .Op(kTex, {Dst(kTemp, 2), Src(kTexture, 0), Src(kSampler, 2)}, 1)
            .Op(kTex, {Dst(kTemp, 3), Src(kTexture, 1), Src(kSampler, 0)}, 2)
            .Op(kTex, {Dst(kTemp, 4), Src(kTexture, 1), Src(kSampler, 3)}, 1)
            .Op(kTexkill, {Dst(kTemp, 0, 7)})
            .Op(kRcp, {Dst(kTemp, 5, 1), Src(kConst, 0, kSwizzleX)})
            .Op(kExpp, {Dst(kTemp, 5, 2), Src(kConst, 0, kSwizzleY)})
            .Op(kLogp, {Dst(kTemp, 5, 4), Src(kConst, 0, kSwizzleY)})
            .Op(kSinCos, {Dst(kTemp, 6, 3), Src(kTemp, 5, kSwizzleX), Src(kConst, 1), Src(kConst, 2)})
            .Op(kDp2add, {Dst(kTemp, 7), Src(kTemp, 0, 0xE4, 11), Src(kTemp, 1, 0xE4, 12), Src(kConst, 0, kSwizzleX, 1)})
            .Op(kCmp, {Dst(kTemp, 8), Src(kTemp, 7), Src(kTemp, 2), Src(kTemp, 3)})
            .Op(kLrp, {Dst(kTemp, 8), Src(kTemp, 8), Src(kTemp, 4), Src(kInput, 0)})
            .Op(kNrm, {Dst(kTemp, 9), Src(kTemp, 8)})
            .Op(kMad, {Dst(kColorOut, 0, 0xF, kSaturate), Src(kTemp, 9), Src(kTemp, 6, 0), Src(kConst, 3)})
            .Op(kMov, {Dst(kColorOut, 1), Src(kTemp, 8)});
        p.Finish();
        cases.push_back({"ps_2_0", p.tokens, 0});
        cases.push_back({"ps_2_0 flipped, fog", p.tokens, 0x3 | (1u << 16)});
    }
    {
        Program p(PS(3, 0));
        p.Op(kDcl, {Usage(5, 0), Dst(kInput, 0, 3)})
            .Op(kDcl, {Usage(10, 0), Dst(kInput, 1)})
            .Op(kDcl, {Usage(10, 1), Dst(kInput, 2)})
            .Op(kDcl, {Usage(11, 0), Dst(kInput, 3, 1)})
            .Op(kDcl, {Usage(5, 8), Dst(kInput, 4)})
            .Op(kDcl, {Usage(0, 0, 2), Dst(kSampler, 0)})
            .Op(kTex, {Dst(kTemp, 0), Src(kInput, 0), Src(kSampler, 0)})
            .Op(kMul, {Dst(kTemp, 0), Src(kTemp, 0), Src(kInput, 1)})
            .Op(kMad, {Dst(kTemp, 0), Src(kInput, 2), Src(kInput, 3, kSwizzleX), Src(kTemp, 0)})
            .Op(kAdd, {Dst(kColorOut, 0), Src(kTemp, 0), Src(kInput, 4)});
        p.Finish();
        cases.push_back({"ps_3_0", p.tokens, 0});
    }
    return cases;
}

// Loads each program into the renderer, which catches text that is plausible but not valid ARB
// assembly. The translator object is used directly, so that errorText can be shown when a
// translation fails.
TEST_F(ShaderTranslator, MesaAcceptsTheTranslatedPrograms)
{
    for (const AcceptedCase& c : AcceptedPrograms()) {
        SCOPED_TRACE(c.name);
        TvrARBTranslator translator;
        std::unique_ptr<char[]> text(translator.Translate(c.tokens.data(), c.flags, nullptr, nullptr, nullptr, nullptr));
        // An ASSERT and not an EXPECT, because the next step reads the text through the pointer.
        ASSERT_TRUE(text) << translator.errorText;
        const std::string program = text.get();
        const bool pixel = TvrIsPixelShaderVersion(c.tokens[0]);
        const Compiled compiled = Compile(pixel ? GL_FRAGMENT_PROGRAM_ARB : GL_VERTEX_PROGRAM_ARB, program);
        EXPECT_EQ(compiled.error, GLenum(GL_NO_ERROR)) << compiled.message << "\n" << program;
        EXPECT_EQ(compiled.errorPosition, -1) << compiled.message << "\n" << program;
        EXPECT_EQ(compiled.native, 1) << program;
    }
}

TEST_F(ShaderTranslator, TextOfTheTranslatedPrograms)
{
    const std::vector<AcceptedCase> cases = AcceptedPrograms();
    // Translates the named case afresh. An unknown name gives an empty string, so a mistyped name
    // makes the searches below fail.
    auto text = [&](const char* name) {
        for (const AcceptedCase& c : cases)
            if (std::string(c.name) == name)
                return Translate(c.tokens.data(), c.flags).str();
        return std::string();
    };
    const std::string vs11 = text("vs_1_1");
    // Inputs are generic attributes by register; a0 is loaded from rAddr.
    EXPECT_NE(vs11.find("ATTRIB v2 = vertex.attrib[2];\n"), std::string::npos);
    EXPECT_NE(vs11.find("MOV rAddr.x, c8.x;\n"), std::string::npos) << vs11;
    // The value written to a0 is kept in the ordinary temporary rAddr and copied to the address
    // register when it is needed. An ARB address register cannot be read by arithmetic, and the
    // shifted base for large offsets has to be computed from this value.
    EXPECT_NE(vs11.find("ARL a0.x, rAddr.x;\n"), std::string::npos);
    EXPECT_NE(vs11.find("c[a0.x + 4]"), std::string::npos);
    EXPECT_NE(vs11.find("ADDRESS a0;\n"), std::string::npos);
    // Saturate without NV_vertex_program3 clamps through rSAT.
    EXPECT_NE(vs11.find("MAD rSAT, v2, c[a0.x + 4], c8;\nMAX rSAT, rSAT, cTexCoordConsts.z;\nMIN oT0.xy, rSAT, cTexCoordConsts.w;\n"),
              std::string::npos) << vs11;
    // The shader wrote just x and y of the coordinate, so the rest is filled in. The components z
    // and w of cTexCoordConsts are the bounds of the clamp above, which makes them 0 and 1, the
    // usual values for an unwritten coordinate.
    EXPECT_NE(vs11.find("MOV oT0.zw, cTexCoordConsts;\n"), std::string::npos);
    EXPECT_NE(vs11.find("OUTPUT oT0 = result.texcoord[0];\n"), std::string::npos);
    EXPECT_NE(vs11.find("OUTPUT oFog = result.fogcoord;\n"), std::string::npos);
    // The position is gathered in a temporary because the depth step at the end has to read it,
    // and ARB result registers can only be written.
    EXPECT_NE(vs11.find("TEMP oPos; # result.position;\n"), std::string::npos);
    // Direct3D clips depth to 0..w and OpenGL to -w..w, and 2z - w converts one to the other: with
    // w = 4, z = 0 becomes -4, z = 2 becomes 0 and z = 4 stays 4. The step must come after the
    // last write to oPos.
    EXPECT_NE(vs11.find("MAD oPos.z, oPos.z, 2.0, -oPos.w;\nMOV result.position, oPos;\nEND\n"), std::string::npos);
    // Relative addressing without a constant table reaches every register,
    // with the program's own constant at its index.
    EXPECT_NE(vs11.find("PARAM c8 = { 0.500000, 2.000000, 0.000000, 1.000000 };\n"), std::string::npos);
    EXPECT_NE(vs11.find("PARAM c[256] = { program.local[0..7], { 0.500000, 2.000000, 0.000000, 1.000000 }, program.local[9..255] };\n"),
              std::string::npos) << vs11;

    const std::string flipped = text("vs_1_1 flipped coordinates");
    EXPECT_NE(flipped.find("PARAM tex_factor0 = program.env[0];\n"), std::string::npos);
    EXPECT_NE(flipped.find("MIN rTexCoord0.xy, rSAT"), std::string::npos) << flipped;
    // The clamped coordinate lands in rTexCoord0 and not in the output, because y is transformed
    // first and then x and y are scaled. Writing oT0 directly would leave nothing to read back for
    // these steps.
    EXPECT_NE(flipped.find("MAD rTexCoord0.y, rTexCoord0.y, tex_factor0.z, tex_factor0.w;\n"
                           "MUL oT0.x, tex_factor0.x, rTexCoord0.x;\nMUL oT0.y, tex_factor0.y, rTexCoord0.y;\n"),
              std::string::npos);

    const std::string vs20 = text("vs_2_0");
    // The program holds two sincos instructions, yet ARB text may not declare a name twice, so the
    // count has to be exactly one.
    EXPECT_EQ(Count(vs20, "PARAM scs0 = "), 1u);
    EXPECT_EQ(Count(vs20, "PARAM scs1 = "), 1u);
    // An offset in an ARB address operand must lie in -64..63. The read of c20 fits as it stands,
    // but 90 does not, so 90 is added to the address value first and a0 is reloaded from the sum.
    EXPECT_NE(vs20.find("ADD rAddrExtra, rAddr, 90;\nARL a0.x, rAddrExtra.x;\n"), std::string::npos) << vs20;
    EXPECT_NE(vs20.find("c[a0.x + 20]"), std::string::npos);

    const std::string vs30 = text("vs_3_0");
    EXPECT_NE(vs30.find("TEMP o3; # result.position\n"), std::string::npos);
    EXPECT_NE(vs30.find("OUTPUT o1 = result.texcoord[0];\n"), std::string::npos);
    // Coordinate 8 does not fit among the eight coordinates that the translator keeps in
    // texCoordOutput, and it travels in the fog coordinate instead.
    EXPECT_NE(vs30.find("OUTPUT o4 = result.fogcoord;\n"), std::string::npos);
    EXPECT_NE(vs30.find("MAD o3.z, o3.z, 2.0, -o3.w;\nMOV result.position, o3;\n"), std::string::npos);
    const std::string vs30f = text("vs_3_0 flipped coordinate");
    // The write to o1 is redirected because o1 was declared as coordinate 0 and bit 0 of the flags
    // is set. The scaled value reaches the real output in the line checked next.
    EXPECT_NE(vs30f.find("MOV rTexCoord0.xy, v1;\n"), std::string::npos) << vs30f;
    EXPECT_NE(vs30f.find("MUL o1.x, tex_factor0.x, rTexCoord0.x;\n"), std::string::npos);

    const std::string ps11 = text("ps_1_1");
    // The names differ by case alone: T0 is the interpolated coordinate and t0 the temporary that
    // receives the looked-up colour. Both are needed, since a fragment attribute cannot be
    // written.
    EXPECT_NE(ps11.find("TEX t0, T0, texture[0], 2D;\n"), std::string::npos) << ps11;
    EXPECT_NE(ps11.find("ATTRIB T0 = fragment.texcoord[0];\n"), std::string::npos);
    EXPECT_NE(ps11.find("TEMP t0, t1, t2, t3;\n"), std::string::npos);
    EXPECT_NE(ps11.find("KIL T3;\n"), std::string::npos);
    // In pixel shader 1.1 texcoord delivers the coordinate as a colour clamped to 0..1, hence the
    // saturating move.
    EXPECT_NE(ps11.find("MOV_SAT t2, T2;\n"), std::string::npos);
    // The cnd instruction picks its second source when the first exceeds 0.5. 0.5 - r0.a is
    // negative in just that case, so the choice can be made on a sign: an alpha of 0.75 gives
    // -0.25, and an alpha of 0.5 gives 0, which is not negative.
    EXPECT_NE(ps11.find("ADD rCND, - r0.a, 0.5;\n"), std::string::npos) << ps11;
    EXPECT_NE(ps11.find("MUL r1, r1, 2.0;\n"), std::string::npos) << ps11;
    // Pixel shaders 1.x have no output register; r0 at the end of the program is the colour. The
    // copy must therefore be the last instruction.
    EXPECT_NE(ps11.find("MOV result.color, r0;\nEND\n"), std::string::npos);
    const std::string ps11f = text("ps_1_1 flipped, fog");
    EXPECT_NE(ps11f.find("OPTION ARB_fog_linear;\n"), std::string::npos);
    // With z = 0 and w = 1 in the constants, the swizzles leave x, z and w as they are (times 1,
    // plus 0), and just y is changed, to y * cTexCoordConsts.y + 1. The look-up then has to read
    // rTexCoord0 and not T0.
    EXPECT_NE(ps11f.find("MAD rTexCoord0, T0, cTexCoordConsts.wyww, cTexCoordConsts.zwzz;\nTEX t0, rTexCoord0, texture[0], 2D;\n"),
              std::string::npos) << ps11f;

    const std::string ps20 = text("ps_2_0");
    EXPECT_NE(ps20.find("# dcl_cube s1\n"), std::string::npos);
    // The two spaces before T0 are expected: the operand emitter returns its text with a leading
    // space, and the look-up format adds its own. The check compares exact text, so changing
    // either spacing breaks it.
    EXPECT_NE(ps20.find("TEX r1,  T0, texture[1], CUBE;\n"), std::string::npos) << ps20;
    EXPECT_NE(ps20.find("TXP r2,  T0, texture[2], 3D;\n"), std::string::npos);
    EXPECT_NE(ps20.find("TXB r3,  T1, texture[0], 2D;\n"), std::string::npos);
    // A projective look-up on a colour sampler divides by w and compares nothing.
    EXPECT_NE(ps20.find("TXP r4,  T1, texture[3], 2D;\n"), std::string::npos) << ps20;
    // Kinds were not passed in, so no sampler is known to hold a depth texture, and even the
    // projective look-ups must not ask for a comparison.
    EXPECT_EQ(ps20.find("SHADOW"), std::string::npos);
    EXPECT_NE(ps20.find("KIL r0.xyzz;\n"), std::string::npos);
    EXPECT_NE(ps20.find("EX2 r5.y, c0.y;\n"), std::string::npos) << ps20;
    EXPECT_NE(ps20.find("LG2 r5.z, c0.y;\n"), std::string::npos);
    EXPECT_NE(ps20.find("OUTPUT oC1 = result.color[1];\n"), std::string::npos);
    EXPECT_NE(ps20.find("OPTION ARB_draw_buffers;\n"), std::string::npos);
}

TEST_F(ShaderTranslator, VersionAndEndGiveTheFrame)
{
    const uint32_t bare[] = {VS(1, 1), kEnd};
    TvrARBShaderInfo info{};
    std::unique_ptr<char[]> text(TranslateShaderToARB(bare, 0, nullptr, &info, "first label", ""));
    ASSERT_TRUE(text);
    // Compares the whole text, blank lines included, so any addition to the fixed frame of a
    // program shows here. The label given by the caller follows the version line as an ARB
    // comment.
    EXPECT_EQ(std::string(text.get()), "!!ARBvp1.0\n\n# vs_1_1\n# first label\n\nEND\n");
    // -1 means that the program uses no constant at all; 0 could not say this, because c0 is a
    // valid register.
    EXPECT_EQ(info.lowestConstant, -1);
    EXPECT_EQ(info.highestConstant, -1);
    // The second token is a comment whose upper half gives a length of one token. The value after
    // it must be skipped as data; read as an instruction, it would be an unknown opcode and the
    // translation would fail.
    const uint32_t ps[] = {PS(2, 0), 0x0001FFFE, 0x12345678, kEnd};
    EXPECT_EQ(Translate(ps).str(), "!!ARBfp1.0\n\n# ps_2_0\n\nEND\n");
}

TEST_F(ShaderTranslator, ConstantRangeAndInfo)
{
    Program p(VS(1, 1));
    p.Op(kAdd, {Dst(kRastOut, 0), Src(kConst, 10), Src(kConst, 12)}).Op(kMov, {Dst(kRastOut, 1, 1), Src(kConst, 11)});
    TvrARBShaderInfo info{};
    const std::string text = Translate(p.Finish(), 0, nullptr, &info).str();
    // The array begins at 0 although the lowest constant used is 10, so each constant keeps its
    // Direct3D number as its index. The size is the highest number plus one: 12 + 1 = 13.
    EXPECT_NE(text.find("PARAM c[13] = { program.local[0..12] };\n"), std::string::npos) << text;
    EXPECT_EQ(info.lowestConstant, 10);
    EXPECT_EQ(info.highestConstant, 12);
    EXPECT_EQ(info.writesFog, 1u);
    EXPECT_EQ(info.writesSecondaryColor, 0u);
    EXPECT_EQ(info.reserved, 0u);
}

TEST_F(ShaderTranslator, SamplerKindsAndInfo)
{
    Program p(PS(2, 0));
    // A declaration numbers the sampler types differently from TvrSamplerKinds: 3 is a cube here
    // and 4 a volume, while in the kinds 3 is the volume and 4 the cube. That is why sampler 3,
    // declared with 3, comes back as 4 in the result below.
    p.Op(kDcl, {Usage(0, 0, 3), Dst(kSampler, 3)})
        .Op(kDcl, {Usage(0, 0, 3), Dst(kSampler, 1)})
        .Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0), Src(kSampler, 3)})
        .Op(kTex, {Dst(kTemp, 1), Src(kTexture, 0), Src(kSampler, 1)})
        .Op(kMul, {Dst(kColorOut, 0), Src(kTemp, 0), Src(kTemp, 1)});
    // Sampler 1 asks for a rectangle: the declaration's cube does not apply.
    TvrSamplerKinds kinds{(0xFFFFFFFFu & ~(uint32_t(7) << 3)) | (2u << 3), 0xFFFF};
    TvrARBShaderInfo info{};
    const std::string text = Translate(p.Finish(), 1u << 16, &kinds, &info).str();
    EXPECT_NE(text.find("TEX r0,  T0, texture[3], CUBE;\n"), std::string::npos) << text;
    EXPECT_NE(text.find("TEX r1,  T0, texture[1], RECT;\n"), std::string::npos);
    EXPECT_EQ(text.find("# dcl_cube s1"), std::string::npos);
    // Kinds are read and then overwritten with the resolved values. Sampler 3 sits at bit 9 and
    // holds 4, sampler 1 at bit 3 and holds 2, giving 2048 + 16 = 2064. The unspecified fields (7)
    // of the unused samplers have been cleared to 0.
    EXPECT_EQ(kinds.low, (4u << 9) | (2u << 3));
    EXPECT_EQ(kinds.high, 0u);
    // The mask sets all three bits of a used sampler, so it can be applied directly to the packed
    // kinds: 7 at bit 9 and 7 at bit 3, or 3584 + 56.
    EXPECT_EQ(info.usedSamplerMaskLow, (7u << 9) | (7u << 3));
    EXPECT_EQ(info.fogOption, 1u);
}

TEST_F(ShaderTranslator, OptionsOnceAndSorted)
{
    // The shadow option needs this capability, so the test switches it on instead of relying on
    // the renderer to report it.
    GLCapsSet(kGLCapFragmentProgramShadow, 1);
    Program p(PS(2, 0));
    p.Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0), Src(kSampler, 0)}, 1)
        .Op(kMov, {Dst(kColorOut, 1), Src(kTemp, 0)})
        .Op(kTex, {Dst(kTemp, 1), Src(kTexture, 0), Src(kSampler, 0)}, 1)
        .Op(kMov, {Dst(kColorOut, 0), Src(kTemp, 1)});
    // Sampler 0 bound to a depth texture (kind 5): the projective look-ups compare.
    TvrSamplerKinds kinds{(0xFFFFFFFFu & ~7u) | 5u, 0xFFFF};
    const std::string text = Translate(p.Finish(), 2u << 16, &kinds).str();
    // Options are collected in a std::set, which drops repeats and sorts by name. The shader asks
    // for the shadow option twice, and its first request comes before the second colour output
    // that brings in ARB_draw_buffers, yet the text lists each option once and in alphabetical
    // order.
    const std::string expected = "!!ARBfp1.0\nOPTION ARB_draw_buffers;\nOPTION ARB_fog_exp2;\nOPTION ARB_fragment_program_shadow;\n\n";
    EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
    EXPECT_EQ(Count(text, "OPTION ARB_fragment_program_shadow;"), 1u);
    EXPECT_EQ(Count(text, "texture[0], SHADOW2D;"), 2u) << text;
}

TEST_F(ShaderTranslator, DepthBiasSwitch)
{
    Program p(VS(1, 1));
    p.Op(kMov, {Dst(kRastOut, 0), Src(kInput, 0)});
    p.Finish();
    // The switch is read from outside the translator, so it has to be set before the call. With it
    // off, the position is copied to the result without the 2z - w step; the fixture turns it on
    // again.
    TvrSetApplyBinaryDepthBias(0);
    const std::string off = Translate(p.tokens.data()).str();
    EXPECT_EQ(off.find("MAD oPos.z"), std::string::npos);
    EXPECT_NE(off.find("MOV oPos, v0;\nMOV result.position, oPos;\nEND\n"), std::string::npos) << off;
}

TEST_F(ShaderTranslator, ConstantDefinitionsKeepSmallValues)
{
    Program p(VS(1, 1));
    // Printed with six decimals, 5e-8 and 1e-7 would both become 0.000000 and the constant would
    // be lost. Such values are written with an exponent and nine significant digits, which is
    // enough to restore any float exactly.
    p.Def(0, 5e-8f, 0.5f, -2.0f, 1e-7f).Op(kMov, {Dst(kRastOut, 0), Src(kConst, 0)});
    const std::string text = Translate(p.Finish()).str();
    EXPECT_NE(text.find("PARAM c0 = { 5.00000006e-08, 0.500000, -2.000000, 1.00000001e-07 };\n"), std::string::npos) << text;
    EXPECT_EQ(Compile(GL_VERTEX_PROGRAM_ARB, text).errorPosition, -1);
}

// ---- Recorded errors ---------------------------------------------------

struct RecordedCase {
    const char* name;
    std::vector<uint32_t> tokens;
    const char* message;
};

// Covers the errors after which the translator carries on to the end of the program. Messages are
// compared as a whole, so an extra message, a missing one or a changed order fails. The translator
// object is used directly because errorText is not available through TranslateShaderToARB.
TEST_F(ShaderTranslator, RecordedErrorsRunToTheEndAndLogNothing)
{
    // Lets a case be written as a single expression. The tokens are returned by value because the
    // Program that holds them ends with the lambda.
    auto program = [](uint32_t version, auto build) {
        Program p(version);
        build(p);
        p.Finish();
        return p.tokens;
    };
    const RecordedCase cases[] = {
        {"else without if", program(PS(2, 0), [](Program& p) { p.Op(kElse, {}); }), "Encountered D3DSIO_ELSE with no matching IF\n"},
        {"endif without if", program(PS(2, 0), [](Program& p) { p.Op(kEndIf, {}); }), "Encountered D3DSIO_ENDIF with no matching IF\n"},
        {"length mismatch",
         {PS(2, 0), kMov | (3u << 24), Dst(kTemp, 0), Src(kTemp, 1), Src(kTemp, 2), kNop, kEnd},
         "Shader instruction length mismatch\n"},
        {"sampler 16", program(PS(2, 0), [](Program& p) { p.Op(kTex, {Dst(kTemp, 0), Src(kTexture, 0), Src(kSampler, 16)}); }),
         "Pixel shader accessing stage 16, which exceeds kMaxSamplerUnits\n"},
        {"vertex sampler 8", program(VS(3, 0), [](Program& p) { p.Op(kTexldl, {Dst(kTemp, 0), Src(kTemp, 0), Src(kSampler, 8)}); }),
         "TXL (VS) requires NV_vertex_program3\nVertex shader accessing stage 8, which exceeds kMaxTextureCoordUnits\n"},
        {"texldl", program(PS(3, 0), [](Program& p) { p.Op(kTexldl, {Dst(kTemp, 0), Src(kTemp, 0), Src(kSampler, 0)}); }),
         "TXL requires NV_fragment_program2\n"},
        {"unimplemented", program(VS(2, 0), [](Program& p) { p.Op(kCall, {Src(kConst, 0)}); }), "Unimplemented opocde 'call'\n"},
        {"unimplemented sm1", program(PS(1, 1), [](Program& p) { p.Op(kTexbem, {Dst(kTexture, 1), Src(kTexture, 0)}); }),
         "Unimplemented opocde 'texbem'\n"},
        {"comparison", program(PS(2, 0), [](Program& p) { p.Op(kIfc, {Src(kTemp, 0), Src(kTemp, 1)}, 0).Op(kEndIf, {}); }),
         "Unknown comparison operator!\nif_comp requires NV_fragment_program2\nendif requires NV_fragment_program2\n"},
        {"vPos", program(PS(3, 0), [](Program& p) { p.Op(kDcl, {0x80000000u, Dst(kMisc, 0)}); }), "DCL: vPos unsupported\n"},
        {"vFace", program(PS(3, 0), [](Program& p) { p.Op(kDcl, {0x80000000u, Dst(kMisc, 1)}); }),
         "DCL: Unsupported ps special input '1'\n"},
        {"input colour 2", program(PS(3, 0), [](Program& p) { p.Op(kDcl, {Usage(10, 2), Dst(kInput, 0)}); }),
         "DCL: Unsupported input 'color2'\n"},
        {"input fog 1", program(PS(3, 0), [](Program& p) { p.Op(kDcl, {Usage(11, 1), Dst(kInput, 0)}); }),
         "DCL: Unsupported input 'fog1'\n"},
        {"input normal", program(PS(3, 0), [](Program& p) { p.Op(kDcl, {Usage(3, 0), Dst(kInput, 0)}); }),
         "DCL: Unsupported input 'normal0'\n"},
        {"output normal", program(VS(3, 0), [](Program& p) { p.Op(kDcl, {Usage(3, 0), Dst(kOutput, 0)}); }),
         "DCL: Unsupported output 'normal0'\n"},
        {"declared temporary", program(VS(3, 0), [](Program& p) { p.Op(kDcl, {Usage(3, 0), Dst(kTemp, 0)}); }),
         "DCL: Unknown register type '0'\n"},
        {"sampler operand", program(PS(2, 0), [](Program& p) { p.Op(kMov, {Dst(kTemp, 0), Src(kSampler, 0)}); }),
         "Unsupported register type 's'\n"},
        {"complement", program(PS(1, 1), [](Program& p) { p.Op(kMov, {Dst(kTemp, 0), Src(kTemp, 1, 0xE4, 6)}); }),
         "Source register modifier D3DSPSM_COMP not implemented\n"},
        {"invalid operand", {VS(1, 1), kMov, 0x00000001, Src(kTemp, 0), kEnd}, "Invalid operand found\n"},
        {"rep without the option",
         program(PS(2, 0), [](Program& p) { p.Op(kRep, {Src(kConstInt, 0)}).Op(kEndRep, {}); }),
         "rep requires NV_fragment_program2\nendrep requires NV_fragment_program2\n"},
        {"if without the option",
         program(PS(2, 0),
                 [](Program& p) {
                     p.Op(kIfc, {Src(kTemp, 0, kSwizzleX), Src(kTemp, 1, kSwizzleX)}, 1).Op(kElse, {}).Op(kEndIf, {});
                 }),
         "if_comp requires NV_fragment_program2\nelse requires NV_fragment_program2\nendif requires NV_fragment_program2\n"},
        {"vertex loop",
         program(VS(2, 0), [](Program& p) { p.Op(kLoop, {Src(15, 0), Src(kConstInt, 0)}).Op(kBreak, {}).Op(kEndLoop, {}); }),
         "loop requires NV_fragment_program2\nbreak requires NV_fragment_program2\nendloop requires NV_fragment_program2\n"},
        {"derivative", program(PS(2, 0), [](Program& p) { p.Op(kDsx, {Dst(kTemp, 0), Src(kTemp, 1)}); }),
         "dsx requires NV_fragment_program2\n"},
    };
    for (const RecordedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // These values serve as markers: a failed translation must return null and leave the
        // caller's records untouched, so 1, 2 and 77 have to be found again afterwards.
        TvrSamplerKinds kinds{1, 2};
        TvrARBShaderInfo info{};
        info.reserved = 77;
        LogCapture log;
        TvrARBTranslator translator;
        std::unique_ptr<char[]> text(translator.Translate(c.tokens.data(), 0, &kinds, &info, nullptr, nullptr));
        EXPECT_EQ(text, nullptr);
        EXPECT_TRUE(translator.errorFlag);
        if (c.message) {
            EXPECT_EQ(translator.errorText, c.message);
        }
        EXPECT_EQ(log.Take(), "");
        EXPECT_EQ(kinds.low, 1u);
        EXPECT_EQ(kinds.high, 2u);
        EXPECT_EQ(info.reserved, 77u);
    }
}

TEST_F(ShaderTranslator, LengthMismatchResumesAtTheDeclaredEnd)
{
    // The mov claims four tokens; the fourth would be read as an instruction
    // otherwise. After it a valid move follows.
    const uint32_t code[] = {PS(2, 0), kMov | (4u << 24), Dst(kTemp, 0), Src(kTemp, 1), kElse, 0,
                             kMov | (2u << 24), Dst(kColorOut, 0), Src(kTemp, 0), kElse, kEnd};
    TvrARBTranslator translator;
    std::unique_ptr<char[]> text(translator.Translate(code, 0, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(text, nullptr);
    // The mov at index 1 claims four operands, so reading resumes at index 6. The else at index 4
    // lies inside the claimed range and is skipped; the one at index 9 is read as an instruction.
    // One else message therefore proves the resume point, and two would mean that reading
    // continued inside the mov.
    EXPECT_EQ(translator.errorText, "Shader instruction length mismatch\nEncountered D3DSIO_ELSE with no matching IF\n");
    EXPECT_NE(translator.body.find("MOV oC0, r0;\n"), std::string::npos) << translator.body;
}

// ---- Fatal errors ------------------------------------------------------

TEST_F(ShaderTranslator, FatalErrorsLogTheErrorsAndTheListing)
{
    // Closes the program and returns a copy of its tokens, for the cases built from instructions;
    // the others spell out raw tokens, because their version, opcode or missing end is the point
    // of the case.
    auto program = [](uint32_t version, auto build) {
        Program p(version);
        build(p);
        p.Finish();
        return p.tokens;
    };
    struct FatalCase {
        const char* name;
        std::vector<uint32_t> tokens;
        // Null in message or listing means that the text is not checked for that case; the two
        // headings of the log are required for all of them.
        const char* message;
        const char* listing;
    };
    const FatalCase cases[] = {
        {"first token", {0x12345678, kEnd}, "Binary data starts with 0x12345678, not a recognizable version opcode", ""},
        {"vs 3.1", {VS(3, 1), kEnd}, "vs_3_1 not supported for ARB", "vs_3_1\n"},
        {"ps 4.0", {PS(4, 0), kEnd}, "ps_4_0 not supported for ARB", "ps_4_0\n"},
        {"pads then add",
         program(PS(1, 1),
                 [](Program& p) {
                     p.Op(kTex, {Dst(kTexture, 0)})
                         .Op(kTexm3x3pad, {Dst(kTexture, 1), Src(kTexture, 0)})
                         .Op(kTexm3x3pad, {Dst(kTexture, 2), Src(kTexture, 0)})
                         .Op(kAdd, {Dst(kTemp, 0), Src(kTexture, 0), Src(kTexture, 1)});
                 }),
         "texm3x3pad must be followed by texm3x3, texm3x3spec, texm3x3vspec, or texm3x3tex", "texm3x3pad t1, t0\n"},
        {"pad repeated",
         program(PS(1, 1), [](Program& p) { p.Op(kTexm3x3pad, {Dst(kTexture, 1), Src(kTexture, 0)}).Op(kNop, {}); }),
         "texm3x3pad must be repeated", nullptr},
        {"3x2 usage",
         program(PS(1, 1),
                 [](Program& p) {
                     p.Op(kTexm3x2pad, {Dst(kTexture, 1), Src(kTexture, 0)}).Op(kTexm3x2tex, {Dst(kTexture, 3), Src(kTexture, 0)});
                 }),
         "illegal usage in tex3x2xxx", nullptr},
        {"3x3 mask",
         program(PS(1, 1),
                 [](Program& p) {
                     p.Op(kTexm3x3pad, {Dst(kTexture, 1), Src(kTexture, 0)})
                         .Comment({1, 2})
                         .Op(kTexm3x3pad, {Dst(kTexture, 2), Src(kTexture, 0)})
                         .Op(kTexm3x3tex, {Dst(kTexture, 3, 7), Src(kTexture, 0)});
                 }),
         "writemask not supported in texm3x3xxx", nullptr},
        {"spec eye", program(PS(1, 1),
                             [](Program& p) {
                                 p.Op(kTexm3x3pad, {Dst(kTexture, 1), Src(kTexture, 0)})
                                     .Op(kTexm3x3pad, {Dst(kTexture, 2), Src(kTexture, 0)})
                                     .Op(kTexm3x3spec, {Dst(kTexture, 3), Src(kTexture, 0), Src(kTemp, 0)});
                             }),
         "third parameter must be a constant register in texm3x3spec", nullptr},
        {"alone", program(PS(1, 1), [](Program& p) { p.Op(kTexm3x3tex, {Dst(kTexture, 1), Src(kTexture, 0)}); }),
         "D3DSIO_TEXM3x3TEX must be preceded by D3DSIO_TEXM3x3PAD", nullptr},
        {"unknown opcode", {VS(2, 0), 0x00000063, kEnd}, "Unknown opcode: 00000063", nullptr},
        {"cut short", {VS(1, 1), kMov, Dst(kTemp, 0)}, nullptr, nullptr},
    };
    for (const FatalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TvrSamplerKinds kinds{1, 2};
        TvrARBShaderInfo info{};
        info.reserved = 77;
        LogCapture log;
        // The size in bytes, four for each token. The case that is cut short has no end token, so
        // this bound is what stops the reading.
        const size_t bytes = c.tokens.size() * 4;
        std::unique_ptr<char[]> text(TranslateShaderToARB(c.tokens.data(), 0, &kinds, &info, nullptr, nullptr, bytes));
        const std::string out = log.Take();
        EXPECT_EQ(text, nullptr);
        EXPECT_NE(out.find("TvrDirect3DShaderUtils"), std::string::npos) << out;
        EXPECT_NE(out.find("ARB translation errors:\n"), std::string::npos) << out;
        if (c.message) {
            EXPECT_NE(out.find(std::string(c.message) + "\n"), std::string::npos) << out;
        }
        EXPECT_NE(out.find("D3D source:\n"), std::string::npos) << out;
        if (c.listing) {
            // The search starts at the heading of the listing, so the same words in the error part
            // above it cannot satisfy the check.
            EXPECT_NE(out.find(c.listing, out.find("D3D source:\n")), std::string::npos) << out;
        }
        EXPECT_EQ(kinds.low, 1u);
        EXPECT_EQ(kinds.high, 2u);
        EXPECT_EQ(info.reserved, 77u);
    }
    // The captures inside the loop have ended by now, so a new one can start. A null program is
    // refused with its own message before any token is read.
    LogCapture log;
    EXPECT_EQ(Translate(nullptr).text, nullptr);
    const std::string out = log.Take();
    EXPECT_NE(out.find("ARB translation errors:\nNo binary\n"), std::string::npos) << out;
}

// ---- Operand emitter ---------------------------------------------------

// A translator set up for one program, for calling the emitter directly.
struct Emitter {
    // Surrounds the operands with a version and an end token, loads them and fills in by hand the
    // members that the emitter reads, since Translate is never called here. A member that the
    // emitter comes to depend on has to be set here as well.
    explicit Emitter(uint32_t version, std::vector<uint32_t> operands, uint32_t maxConst = 256)
    {
        operands.insert(operands.begin(), version);
        operands.push_back(kEnd);
        t.reader.Load(operands.data());
        t.major = t.reader.major;
        t.minor = t.reader.minor;
        t.isPixel = t.reader.isPixel;
        t.isVertex = !t.isPixel;
        t.mMaxSupportedConst = maxConst;
        // -1 marks an output register that carries no texture coordinate. Left at 0, each output
        // would count as coordinate 0 and could be redirected.
        for (size_t i = 0; i < kTvrRegisterNumbers; ++i)
            t.outputCoordIndex[i] = -1;
        std::memset(t.registerUse.get(), 0, kTvrRegisterTypes * kTvrRegisterNumbers);
    }
    // Each call reads the next operand and moves pos past it, so the order of calls has to follow
    // the order of the operands. The index names the temporary used for a source modifier: index 2
    // gives rTemp2.
    std::string Source(uint32_t index = 1, bool scalar = false) { return t.FormatOperand(pos, pre, post, false, index, scalar, false, false); }
    std::string Destination() { return t.FormatOperand(pos, pre, post, false, 0, false, true, false); }
    TvrARBTranslator t;
    // Position 0 holds the version token, so the first operand is at 1.
    uint32_t pos = 1;
    std::string pre, post;
};

TEST_F(ShaderTranslator, OperandConstantsAndLimits)
{
    Emitter e(VS(1, 1), {Src(kConst, 5), Src(kConst, 300)});
    EXPECT_EQ(e.Source(), " c[5]");
    EXPECT_EQ(e.Source(), " c[300]");
    // Exceeding the limit is a recorded error: the operand text is still returned, and the failure
    // shows in errorText.
    EXPECT_EQ(e.t.errorText, "c[300] exceeds mMaxSupportedConst (256)\n");

    // Reading c5 as a definition makes it a constant of the program, and the later source operand
    // then uses the name c5. Without a definition the same register would be the array element
    // c[5], as in the case above.
    Emitter d(VS(1, 1), {Dst(kConst, 5), Src(kConst, 5)});
    EXPECT_EQ(d.t.FormatOperand(d.pos, d.pre, d.post, true, 0, false, true, false), " c5");
    EXPECT_EQ(d.Source(), " c5");
    EXPECT_FALSE(d.t.errorFlag);
}

TEST_F(ShaderTranslator, OperandSwizzlesModifiersAndSuffixes)
{
    // A swizzle holds two bits for each component, x lowest: 0x00 repeats x and is shortened to
    // .x, 0xE4 is the identity and is left out, and 0xA4 reads x, y, z, z. A scalar operand needs
    // exactly one component, so the identity becomes .x there.
    Emitter s(PS(2, 0), {Src(kTemp, 1, 0x00), Src(kTemp, 1), Src(kTemp, 1), Src(kTemp, 2, 0xA4), Src(kTemp, 3, 0xE4, 2)});
    EXPECT_EQ(s.Source(), " r1.x");
    EXPECT_EQ(s.Source(), " r1");
    EXPECT_EQ(s.Source(1, true), " r1.x");
    EXPECT_EQ(s.Source(), " r2.xyzz");
    EXPECT_EQ(s.Source(2), " rTemp2");
    // ARB operands have no modifier for subtracting 0.5, so the value is computed into a temporary
    // before the instruction. Its name has to be recorded as well, or the program would use rTemp2
    // without declaring it.
    EXPECT_EQ(s.pre, "ADD  rTemp2,  r3, -0.5;\n");
    EXPECT_EQ(s.t.temporaries.count("rTemp2"), 1u);

    Emitter p(PS(2, 0), {Dst(kTemp, 0, 7, kSaturate), Dst(kTemp, 1, 0xF, kSaturate, 1)});
    EXPECT_EQ(p.Destination(), "_SAT r0.xyz");
    EXPECT_EQ(p.Destination(), " r1");
    // The doubling is a second instruction after the main one, and the clamp has to move there
    // with it. With a result of 0.8, scaling and then clamping gives 1; clamping first would leave
    // 0.8 and then produce 1.6.
    EXPECT_EQ(p.post, "MUL_SAT r1, r1, 2.0;\n");

    Emitter v(VS(2, 0), {Dst(kTemp, 0, 7, kSaturate)});
    // Without NV_vertex_program3 a vertex program has no _SAT suffix, so none may appear in the
    // operand. With the capability, the suffix is used and the option that permits it is recorded.
    EXPECT_EQ(v.Destination(), " r0.xyz");
    EXPECT_TRUE(v.t.options.empty());
    Emitter v3(VS(2, 0), {Dst(kTemp, 0, 7, kSaturate)});
    v3.t.hasVertexProgram3 = true;
    EXPECT_EQ(v3.Destination(), "_SAT r0.xyz");
    EXPECT_EQ(v3.t.options.count("NV_vertex_program3"), 1u);
}

TEST_F(ShaderTranslator, OperandRelativeAddressing)
{
    // From shader model 2 on, a relative operand is followed by a second token that names the
    // address register, so each of the three reads takes two tokens.
    const uint32_t a0x = Src(kAddr, 0, 0x00);
    Emitter e(VS(2, 0), {(Src(kConst, 70) | kRelative), a0x, (Src(kConst, 71) | kRelative), a0x, (Src(kConst, 10) | kRelative), a0x});
    EXPECT_EQ(e.Source(), " c[a0.x + 0]");
    // 70 is above the largest offset of 63, so it becomes the new base: a0 is loaded with the
    // address plus 70 and the remaining offset is 70 - 70 = 0.
    EXPECT_EQ(e.pre, "ADD rAddrExtra, rAddr, 70;\nARL a0.x, rAddrExtra.x;\n");
    // Emptied so that the next checks see only what the following operands add.
    e.pre.clear();
    EXPECT_EQ(e.Source(), " c[a0.x + 1]");
    EXPECT_EQ(e.pre, "");
    // The base of 70 is kept for as long as the offsets fit: 71 - 70 = 1 and 10 - 70 = -60 both
    // lie in -64..63, so neither read loads a0 again.
    EXPECT_EQ(e.Source(), " c[a0.x - 60]");
    EXPECT_EQ(e.pre, "");
    // Three operands of two tokens each take pos from 1 to 7; skipping an address token would make
    // the next operand start in the wrong place.
    EXPECT_EQ(e.pos, 7u);

    // Shader model 1 reads no address token.
    Emitter v(VS(1, 1), {(Src(kConst, 2) | kRelative)});
    EXPECT_EQ(v.Source(), " c[a0.x + 2]");
    EXPECT_EQ(v.pre, "ARL a0.x, rAddr.x;\n");
}

TEST_F(ShaderTranslator, OperandRedirectedCoordinateOutput)
{
    Emitter e(VS(3, 0), {Dst(kOutput, 3, 3)});
    e.t.flags = 1;
    // Declares o3 as the carrier of coordinate 0. Together with bit 0 of the flags this sends the
    // write to rTexCoord0, so that it can be scaled later.
    e.t.outputCoordIndex[3] = 0;
    EXPECT_EQ(e.Destination(), " rTexCoord0.xy");
}

TEST_F(ShaderTranslator, MatrixMultiplyRows)
{
    Emitter e(VS(1, 1), {Dst(kTemp, 0), Src(kInput, 0), Src(kConst, 4)});
    e.t.EmitMatrixMultiply(kM4x3, e.pos);
    // The name gives the shape: m4x3 is three dot products of four components, one for each of x,
    // y and z. The matrix rows are consecutive constants, so c4 leads to c[5] and c[6] although
    // the tokens name only the first.
    EXPECT_EQ(e.t.body, "DP4 r0.x, v0, c[4];\nDP4 r0.y, v0, c[5];\nDP4 r0.z, v0, c[6];\n");
    EXPECT_EQ(e.pos, 4u);
}

TEST_F(ShaderTranslator, SupportRoutines)
{
    TvrARBTranslator t;
    t.mMaxSupportedConst = 8;
    std::memset(t.registerUse.get(), 0, kTvrRegisterTypes * kTvrRegisterNumbers);
    // The limit is exclusive: with 8 constants the valid numbers are 0 to 7, and constant 8 leaves
    // no range behind. The other register type then widens from 5 to 2..5, and the repeated call
    // changes nothing.
    t.MarkRegisterUsed(2, 8);
    EXPECT_TRUE(t.registerRanges.empty());
    t.MarkRegisterUsed(0, 5);
    t.MarkRegisterUsed(0, 2);
    t.MarkRegisterUsed(0, 2);
    EXPECT_EQ(t.registerRanges[0].lowest, 2);
    EXPECT_EQ(t.registerRanges[0].highest, 5);

    t.isPixel = true;
    uint64_t kinds = 0, mask = 0;
    EXPECT_EQ(t.ResolveSamplerTarget(15, 0xFFFFFFFFu, 0xFFFF, 0, kinds, mask), 1u);
    // Sampler 15 is the last one for a pixel shader and sits at bit 3 * 15 = 45, the top field of
    // the 48 bits in use. Sampler 16 still gets a target back, but an error is recorded.
    EXPECT_EQ(mask, uint64_t(7) << 45);
    EXPECT_EQ(t.ResolveSamplerTarget(16, 0xFFFFFFFFu, 0xFFFF, 0, kinds, mask), 1u);
    t.isPixel = false;
    // The same unspecified kind and default give 1 for a pixel shader and 0 for a vertex shader.
    // Sampler 7 is the highest that a vertex shader may use, so no message is added.
    EXPECT_EQ(t.ResolveSamplerTarget(7, 0xFFFFFFFFu, 0xFFFF, 0, kinds, mask), 0u);
    EXPECT_EQ(t.errorText, "Pixel shader accessing stage 16, which exceeds kMaxSamplerUnits\n");

    std::string coordinate = " T0";
    t.EmitTexCoordScale(16, coordinate, false);
    t.EmitTexCoordScale(0, coordinate, false);
    EXPECT_EQ(coordinate, " T0");
    EXPECT_TRUE(t.body.empty());
    t.flags = 1;
    t.EmitTexCoordScale(0, coordinate, true);
    // A projective look-up divides by w afterwards, so w is added in place of 1: (y * k + w) / w
    // equals (y / w) * k + 1, the result of the plain form. Adding 1 here would shift the
    // coordinate by 1 / w.
    EXPECT_EQ(t.body, "MUL rTexCoord0,  T0, cTexCoordConsts.wyww;\nADD rTexCoord0.y, rTexCoord0, rTexCoord0.w;\n");

    EXPECT_EQ(t.ComparisonName(4), "LT");
    EXPECT_EQ(t.ComparisonName(0), "");
    EXPECT_EQ(FormatString("%s", std::string(3000, 'a').c_str()).size(), 2047u);
    EXPECT_EQ(FormatVertexAttribDecl({3, 5, 0}), "ATTRIB v3 = vertex.attrib[3];\n");
    EXPECT_EQ(FormatWriteMask(Dst(kTemp, 0, 0)), ".");
    // 0xA4 is the swizzle xyzz. With the second argument set it is dropped entirely, while the
    // general swizzle formatting writes it out.
    EXPECT_EQ(FormatCoordSwizzle(Src(kTemp, 0, 0xA4), true), "");
}

// ---- Constant tables through a double -----------------------------------

class TableDouble : public TvrD3DXConstantTable {
public:
    // One constant as the table reports it. The register set decides the printed type and prefix:
    // 0 is a bool (b), 1 an int4 (i), 2 a float4 (c) and 3 a sampler (s).
    struct Entry {
        const char* name;
        uint32_t set, index, count;
    };
    std::vector<Entry> entries;
    LPCVOID GetBufferPointer() override { return nullptr; }
    DWORD GetBufferSize() override { return 0; }
    HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) override
    {
        *desc = {"test", 0, UINT(entries.size())};
        return D3D_OK;
    }
    HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) override
    {
        // The handle is an address within handles_, so its distance from the start is the index of
        // the entry. Only handles that GetConstant returned may be passed in.
        const Entry& e = entries[size_t(constant - handles_)];
        *desc = {};
        desc->Name = e.name;
        desc->RegisterSet = e.set;
        desc->RegisterIndex = e.index;
        desc->RegisterCount = e.count;
        *count = 1;
        return D3D_OK;
    }
    UINT GetSamplerIndex(D3DXHANDLE) override { return 0; }
    // Answers null past the last entry, and ignores the parent handle because the table holds no
    // nested constants.
    D3DXHANDLE GetConstant(D3DXHANDLE, UINT index) override { return index < entries.size() ? handles_ + index : nullptr; }
    D3DXHANDLE GetConstantByName(D3DXHANDLE, LPCSTR) override { return nullptr; }
    D3DXHANDLE GetConstantElement(D3DXHANDLE, UINT) override { return nullptr; }

private:
    // Provides distinct addresses to use as handles; the contents are never read. With 16
    // elements, the table can describe at most 16 constants.
    char handles_[16] = {};
};

TableDouble* g_table = nullptr;

// Has the signature of D3DXGetShaderConstantTable but ignores the byte code. While g_table is null
// it reports that no table is available.
HRESULT TableFromDouble(const DWORD*, ID3DXConstantTable** table)
{
    if (!g_table)
        return D3DERR_NOTAVAILABLE;
    // Passes out a reference of its own, following the COM rule that the receiver releases what it
    // is given.
    g_table->AddRef();
    *table = g_table;
    return D3D_OK;
}

TEST_F(ShaderTranslator, ConstantTableMarksAndComments)
{
    TableDouble* table = new TableDouble;
    // The reference held by the test keeps the table alive across both translations; it is given
    // back at the end.
    table->AddRef();
    table->entries = {{"World", 2, 4, 3}, {"Flags", 0, 1, 1}, {"Count", 1, 2, 1}, {"Base", 3, 0, 1}, {"Odd", 9, 0, 1}};
    g_table = table;
    TvrSetConstantTableSource(&TableFromDouble);
    Program p(VS(1, 1));
    p.Op(kMov, {Dst(kAddr, 0, 1), Src(kConst, 0)}).Op(kMov, {Dst(kRastOut, 0), (Src(kConst, 1) | kRelative)});
    TvrARBShaderInfo info{};
    const std::string text = Translate(p.Finish(), 0, nullptr, &info).str();
    // The table limits the reach of the relative read: World occupies c4 to c6, so the array ends
    // at 6 and has 7 elements. Without a table the same kind of access declares the whole array,
    // as in the vs_1_1 text.
    EXPECT_NE(text.find("PARAM c[7] = { program.local[0..6] };\n"), std::string::npos) << text;
    EXPECT_EQ(info.highestConstant, 6);
    EXPECT_NE(text.find("\n# Parameters:\n#\n# float4 World c[4], register count: 3\n# bool Flags b1, register count: 1\n"
                        "# int4 Count i2, register count: 1\n# sampler Base s0, register count: 1\n"
                        "# unknown Odd , register count: 1\n\n"),
              std::string::npos) << text;

    table->entries.clear();
    const uint32_t bare[] = {VS(1, 1), kEnd};
    // An empty table still produces the parameter heading, whereas the bare program in
    // VersionAndEndGiveTheFrame has none.
    EXPECT_EQ(Translate(bare).str(), "!!ARBvp1.0\n\n# vs_1_1\n\n\n# Parameters:\n#\n\nEND\n");
    // The pointer and the source are cleared before the reference is given up, so no later
    // translation can reach this table.
    g_table = nullptr;
    TvrSetConstantTableSource(nullptr);
    table->Release();
}

// ---- The NV branches ----------------------------------------------------

TEST_F(ShaderTranslator, MesaOffersNoNVOptions)
{
    EXPECT_EQ(GLCapsGet(kGLCapVertexProgram3), 0);
    EXPECT_EQ(GLCapsGet(kGLCapFragmentProgram2), 0);
}

TEST_F(ShaderTranslator, NVBranchesWhenTheRendererOffersThem)
{
    GLCapsSet(kGLCapVertexProgram3, 1);
    GLCapsSet(kGLCapFragmentProgram2, 1);
    Program ps(PS(2, 0));
    ps.Op(kIfc, {Src(kTemp, 0, kSwizzleX), Src(kTemp, 1, kSwizzleX)}, 1)
        .Op(kMov, {Dst(kTemp, 2, 0xF, 2), Src(kTemp, 0)})
        .Op(kElse, {})
        .Op(kMov, {Dst(kTemp, 2, 0xF, kSaturate | 2), Src(kTemp, 1)})
        .Op(kEndIf, {})
        .Op(kRep, {Src(kConstInt, 0)})
        .Op(kBreakc, {Src(kTemp, 0, kSwizzleX), Src(kTemp, 1, kSwizzleX)}, 4)
        .Op(kEndRep, {})
        .Op(kDsx, {Dst(kTemp, 3), Src(kTemp, 2)})
        .Op(kMov, {Dst(kColorOut, 0), Src(kTemp, 3)});
    const std::string p = Translate(ps.Finish()).str();
    EXPECT_NE(p.find("OPTION NV_fragment_program2;\n"), std::string::npos) << p;
    // A comparison is split in two: SUBC sets the condition code from r0.x - r1.x, and IF tests
    // its sign. Comparison 1 is GT, so the branch is taken when the difference is above 0; the
    // break below uses 4, which is LT.
    EXPECT_NE(p.find("SUBC rTempCond, r0.x, r1.x;\nIF GT.x;\n"), std::string::npos) << p;
    // Modifier 2 on the destination requests partial precision and gives the H suffix, which has
    // to stand before _SAT when both are present.
    EXPECT_NE(p.find("MOVH r2, r0;\nELSE;\nMOVH_SAT r2, r1;\nENDIF;\n"), std::string::npos) << p;
    EXPECT_NE(p.find("REP i0;\n"), std::string::npos);
    EXPECT_NE(p.find("SUBC rTempCond, r0.x, r1.x;\nBRK LT.x;\nENDREP;\n"), std::string::npos) << p;
    EXPECT_NE(p.find("DDX r3, r2;\n"), std::string::npos);

    Program vs(VS(2, 0));
    vs.Op(kSinCos, {Dst(kTemp, 0, 3), Src(kConst, 0, kSwizzleX), Src(kConst, 1), Src(kConst, 2)})
        .Op(kMov, {Dst(kRastOut, 0, 0xF, kSaturate), Src(kTemp, 0)});
    const std::string v = Translate(vs.Finish()).str();
    EXPECT_NE(v.find("OPTION NV_vertex_program3;\n"), std::string::npos) << v;
    // With the option, sine and cosine are single instructions, cosine in x and sine in y. The
    // series constants scs0 and scs1 of the plain version are then unnecessary, and their absence
    // is checked below.
    EXPECT_NE(v.find("COS rSCS0.x, c[0].x;\nSIN rSCS0.y, c[0].x;\nMOV r0.xy, rSCS0;\n"), std::string::npos) << v;
    EXPECT_NE(v.find("MOV_SAT oPos, r0;\n"), std::string::npos) << v;
    EXPECT_EQ(v.find("scs0"), std::string::npos);

    GLCapsSet(kGLCapVertexProgram3, 0);
    GLCapsSet(kGLCapFragmentProgram2, 0);
}

// ---- Reading outside data -----------------------------------------------

TEST_F(ShaderTranslator, BoundedReadingOfMalformedPrograms)
{
    // Each program lies at the very end of its allocation, so any read past
    // it shows under the address sanitizer.
    const std::vector<std::vector<uint32_t>> programs = {
        {VS(2, 0)},
        {VS(2, 0), 0x7FFFFFFE},
        {VS(2, 0), 0x0F000001, Dst(kTemp, 0)},
        {PS(1, 1), kTexm3x3pad, Dst(kTexture, 0)},
        {VS(1, 1), kDef, Dst(kConst, 0), 0},
        {VS(2, 0), kMov | (2u << 24), Dst(kTemp, 0), (Src(kConst, 0) | kRelative)},
        {PS(1, 4), kTex, Dst(kTemp, 0)},
        {VS(1, 1), kM4x4, Dst(kTemp, 0), Src(kInput, 0)},
    };
    for (const auto& tokens : programs) {
        // A vector may reserve more memory than it uses, which could hide a read past the end. An
        // array of exactly the needed size leaves no such room.
        std::unique_ptr<uint32_t[]> exact(new uint32_t[tokens.size()]);
        std::copy(tokens.begin(), tokens.end(), exact.get());
        LogCapture log;
        EXPECT_EQ(Translate(exact.get(), 0, nullptr, nullptr, tokens.size() * 4).text, nullptr);
        // The size routine has to agree with the translator: without an end token inside the bound
        // there is no size to report, and the answer is 0.
        EXPECT_EQ(TvrShaderByteSize(exact.get(), tokens.size() * 4), 0u);
    }
    // A program whose operands run into its end token is refused.
    const uint32_t shortOperands[] = {VS(1, 1), kMad, Dst(kTemp, 0), Src(kInput, 0), kEnd};
    LogCapture log;
    // mad needs a destination and three sources, but only one source is present, so its second
    // source would be the end token. The program must fail even though it does contain an end
    // token.
    EXPECT_EQ(Translate(shortOperands, 0, nullptr, nullptr, sizeof(shortOperands)).text, nullptr);
}

} // namespace
