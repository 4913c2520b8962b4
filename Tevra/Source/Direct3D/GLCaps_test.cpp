/*
 * Checks the capability table at two levels. The first three tests call GLCapsFill on a local
 * table with a FakeRenderer as the source, so they make no OpenGL context and can state exact
 * answers. The GLCapsProcess tests go through the process-wide table with a real current context.
 * That table is filled on its first request and then kept, so the fixture forgets it both before
 * and after each test.
 */
#include "Tevra/Source/Direct3D/GLCaps.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace {

// A renderer described by its extension list and limits.
struct FakeRenderer {
    std::set<std::string> extensions;
    unsigned version = 0x210;
    int vertexCallDepth = 0;
    int fragmentCallDepth = 0;
    std::vector<std::string> strings;   // string names read

    // The lambdas hold this, so the source must not outlive the renderer; a field changed later
    // shows in the next fill, even through a source made earlier.
    GLCapsSource Source()
    {
        GLCapsSource source;
        source.extension = [this](const char* name) { return extensions.count(name) != 0; };
        source.version = [this] { return version; };
        // Answers with the low byte of the queried name, so a limit stored in the wrong slot shows
        // up as a wrong number.
        source.integer = [](unsigned name) { return int32_t(name & 0xFF); };
        source.program = [this](unsigned target, unsigned name) {
            // Call depth has its own answer per target; other program queries give 100 for the
            // vertex target and 200 otherwise, which tells the two groups of limits apart.
            if (name == GL_MAX_PROGRAM_CALL_DEPTH_NV)
                return int32_t(target == GL_VERTEX_PROGRAM_ARB ? vertexCallDepth : fragmentCallDepth);
            return int32_t(target == GL_VERTEX_PROGRAM_ARB ? 100 : 200);
        };
        source.floating = [](unsigned) { return 16.0f; };
        source.string = [this](unsigned name) {
            strings.push_back(std::to_string(name));
            return "1.20 vendor";
        };
        return source;
    }
};

TEST(GLCaps, FallbackNamesAndImpliedFramebufferEntries)
{
    struct Case {
        std::set<std::string> extensions;
        std::vector<unsigned> set;
        std::vector<unsigned> clear;
    };
    // The blit row expects 20 alone, while the ARB row expects 19 to 22 without listing an EXT
    // name. The last row also shows that version 2.1 by itself does not set entry 13.
    const Case cases[] = {
        {{"GL_EXT_texture_env_combine"}, {5}, {16}},
        {{"GL_EXT_texture_rectangle"}, {16}, {5}},
        {{"GL_ARB_framebuffer_object"}, {19, 20, 21, 22}, {}},
        {{"GL_EXT_framebuffer_blit"}, {20}, {19, 21, 22}},
        {{}, {}, {5, 16, 19, 20, 21, 22, 13}},
    };
    for (const Case& c : cases) {
        FakeRenderer renderer;
        renderer.extensions = c.extensions;
        GLCapsTable table;
        GLCapsFill(table, renderer.Source());
        for (unsigned index : c.set)
            EXPECT_EQ(table.flags[index], 1) << index;
        for (unsigned index : c.clear)
            EXPECT_EQ(table.flags[index], 0) << index;
    }
}

TEST(GLCaps, CallDepthForcesTheNVProgramEntriesPerTarget)
{
    FakeRenderer renderer;
    renderer.extensions = {"GL_NV_fragment_program_option"};
    // No vertex extension is listed, so 35 and 36 can come only from the nonzero depth. On the
    // fragment side a depth of zero neither sets 38 nor clears 37.
    renderer.vertexCallDepth = 4;
    renderer.fragmentCallDepth = 0;   // as when the query is rejected
    GLCapsTable table;
    GLCapsFill(table, renderer.Source());
    EXPECT_EQ(table.flags[35], 1);
    EXPECT_EQ(table.flags[36], 1);
    EXPECT_EQ(table.flags[37], 1) << "keeps its extension's answer";
    EXPECT_EQ(table.flags[38], 0);
}

TEST(GLCaps, LimitsAndTheShadingLanguageDependOnEntry13)
{
    FakeRenderer renderer;
    GLCapsTable table;
    GLCapsFill(table, renderer.Source());
    EXPECT_EQ(table.ints[0], int32_t(GL_MAX_LIGHTS & 0xFF));
    EXPECT_EQ(table.ints[7], 100);
    EXPECT_EQ(table.ints[8], 200);
    EXPECT_EQ(table.ints[18], int32_t(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB & 0xFF));
    EXPECT_EQ(table.floats[1], 16.0f);
    EXPECT_EQ(table.flags[47], 1) << "version 2.1";
    // Entry 13 is clear in this first fill, so the limits tied to the shading language keep their
    // zeros.
    for (unsigned i = 19; i < 22; ++i)
        EXPECT_EQ(table.ints[i], 0);
    EXPECT_EQ(table.floats[0], 0.0f);
    EXPECT_TRUE(renderer.strings.empty()) << "the version string is not read";

    renderer.extensions = {"GL_ARB_shading_language_100"};
    // 0x1FF is the last value below 0x200, where entry 47 begins. The same table is filled again,
    // so the entry has to go from 1 back to 0.
    renderer.version = 0x1FF;
    GLCapsFill(table, renderer.Source());
    EXPECT_EQ(table.flags[47], 0);
    // Only the leading number of "1.20 vendor" counts.
    EXPECT_FLOAT_EQ(table.floats[0], 1.2f);
    EXPECT_EQ(table.ints[19], int32_t(GL_MAX_VARYING_FLOATS_ARB & 0xFF));
    EXPECT_EQ(table.ints[21], int32_t(GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_ARB & 0xFF));
}

class GLCapsProcess : public testing::Test {
protected:
    void SetUp() override
    {
        GLCapsResetForTesting();
        context_.reset(d3dtest::MakeCurrentContext());
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(context_, nullptr);
    }
    void TearDown() override
    {
        // release() gives up the pointer, so the unique_ptr does not delete the context a second
        // time.
        GLDestroyContext(context_.release());
        GLCapsResetForTesting();
    }
    std::unique_ptr<COpenGLContext> context_;
};

TEST_F(GLCapsProcess, MatchesWhatLlvmpipeOffers)
{
    // The 45 indices here and the 7 below cover the 52 flags once each; a new flag belongs in one
    // of the two lists.
    const unsigned present[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                                24, 25, 27, 28, 29, 30, 32, 34, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51};
    const unsigned absent[] = {26, 31, 33, 35, 36, 37, 38};
    for (unsigned index : present)
        EXPECT_EQ(GLCapsGet(index), 1) << "entry " << index;
    for (unsigned index : absent)
        EXPECT_EQ(GLCapsGet(index), 0) << "entry " << index;

    EXPECT_GE(GLCapsGetInt(0), 8);          // lights
    EXPECT_GE(GLCapsGetInt(3), 2048);       // texture size
    EXPECT_EQ(GLCapsGetInt(6), 8);          // fixed-function units
    EXPECT_GT(GLCapsGetInt(7), 0);          // vertex program env parameters
    EXPECT_GT(GLCapsGetInt(14), 0);         // fragment native instructions
    EXPECT_EQ(GLCapsGetInt(15), 16);        // vertex attributes
    EXPECT_GT(GLCapsGetInt(20), 0);         // vertex uniforms
    EXPECT_FLOAT_EQ(GLCapsGetFloat(0), 4.5f);
    EXPECT_GE(GLCapsGetFloat(1), 2.0f);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "rejected queries leave no error";
}

TEST_F(GLCapsProcess, OutOfRangeIndexesReadAsZero)
{
    // 52, 22 and 2 are the three array sizes, so each is the first index past its array.
    EXPECT_EQ(GLCapsGet(52), 0);
    EXPECT_EQ(GLCapsGet(std::numeric_limits<unsigned>::max()), 0);
    EXPECT_EQ(GLCapsGetInt(22), 0);
    EXPECT_EQ(GLCapsGetFloat(2), 0.0f);
    GLCapsSet(52, 1);
    EXPECT_EQ(GLCapsGet(52), 0);
}

TEST_F(GLCapsProcess, ASetBeforeAnyReadFillsFirstAndSurvives)
{
    // Entry 24 is 1 on this renderer. If the set did not fill the table first, the read below
    // would fill it and bring the 1 back.
    GLCapsSet(24, 0);
    EXPECT_EQ(GLCapsGet(24), 0);
    EXPECT_EQ(GLCapsGet(25), 1) << "the rest of the table was filled";
    GLCapsSet(24, 1);
    EXPECT_EQ(GLCapsGet(24), 1);
}

} // namespace
