/*
 * Collects the abilities of the current OpenGL context into one process-wide table of flags,
 * integers and floats that callers read by index. GLCapsFill does the work and asks its questions
 * through a GLCapsSource, so the answers can come from a live context or be supplied by the
 * caller. The getters fill the table on first use, so a context should be current by then.
 * Switching contexts does not refresh it; that takes another GLCapsInit.
 */
#include "Tevra/Source/Direct3D/GLCaps.h"

#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include <cstdio>

namespace {

GLCapsTable g_table;
// Tells an unfilled table from one whose answers are all 0.
bool g_filled = false;

// The index is the slot in the flag table and is independent of the position in the list, which
// sets only the order of testing.
struct Extension {
    unsigned index;
    const char* name;
    const char* fallback;   // tested only when the first name is absent
};

// In the order they are tested.
constexpr Extension kExtensions[] = {
    {0, "GL_EXT_fog_coord", nullptr},
    {1, "GL_EXT_secondary_color", nullptr},
    {2, "GL_APPLE_packed_pixels", nullptr},
    {3, "GL_ARB_multitexture", nullptr},
    {4, "GL_ARB_multisample", nullptr},
    {5, "GL_ARB_texture_env_combine", "GL_EXT_texture_env_combine"},
    {6, "GL_ARB_texture_env_dot3", nullptr},
    {7, "GL_ATI_texture_env_combine3", nullptr},
    {8, "GL_ARB_texture_mirrored_repeat", nullptr},
    {9, "GL_EXT_texture_filter_anisotropic", nullptr},
    {10, "GL_EXT_texture_lod_bias", nullptr},
    {50, "GL_EXT_blend_equation_separate", nullptr},
    {51, "GL_EXT_blend_func_separate", nullptr},
    {33, "GL_EXT_depth_bounds_test", nullptr},
    {34, "GL_ARB_color_buffer_float", nullptr},
    {31, "GL_APPLE_vertex_array_range", nullptr},
    {24, "GL_ARB_vertex_buffer_object", nullptr},
    {25, "GL_ARB_pixel_buffer_object", nullptr},
    {26, "GL_APPLE_flush_buffer_range", nullptr},
    {42, "GL_EXT_vertex_array_bgra", nullptr},
    {43, "GL_ARB_half_float_vertex", nullptr},
    {44, "GL_EXT_provoking_vertex", nullptr},
    {45, "GL_ARB_instanced_arrays", nullptr},
    {30, "GL_EXT_gpu_program_parameters", nullptr},
    {11, "GL_ARB_vertex_program", nullptr},
    {35, "GL_NV_vertex_program2_option", nullptr},
    {36, "GL_NV_vertex_program3", nullptr},
    {12, "GL_ARB_fragment_program", nullptr},
    {37, "GL_NV_fragment_program_option", nullptr},
    {38, "GL_NV_fragment_program2", nullptr},
    {39, "GL_ARB_fragment_program_shadow", nullptr},
    {13, "GL_ARB_shading_language_100", nullptr},
    {14, "GL_EXT_gpu_shader4", nullptr},
    {15, "GL_ARB_texture_cube_map", nullptr},
    {32, "GL_EXT_texture_compression_s3tc", nullptr},
    {16, "GL_ARB_texture_rectangle", "GL_EXT_texture_rectangle"},
    {17, "GL_ARB_texture_non_power_of_two", nullptr},
    {18, "GL_ARB_texture_float", nullptr},
    {40, "GL_ARB_texture_rg", nullptr},
    {41, "GL_EXT_texture_sRGB", nullptr},
    {22, "GL_ARB_framebuffer_object", nullptr},
    {19, "GL_EXT_framebuffer_object", nullptr},
    {20, "GL_EXT_framebuffer_blit", nullptr},
    {21, "GL_EXT_framebuffer_multisample", nullptr},
    {23, "GL_EXT_packed_depth_stencil", nullptr},
    {27, "GL_ARB_occlusion_query", nullptr},
    {28, "GL_ARB_draw_buffers", nullptr},
    {29, "GL_EXT_draw_buffers2", nullptr},
    {46, "GL_EXT_stencil_wrap", nullptr},
    {48, "GL_ATI_separate_stencil", nullptr},
    {49, "GL_EXT_stencil_two_side", nullptr},
};

// List position decides the integer slot. GLCapsFill walks these lists with literal counts and
// offsets, so adding an entry means changing the loop and every later slot.
constexpr unsigned kIntegerQueries[] = {
    GL_MAX_LIGHTS, GL_MAX_CLIP_PLANES, GL_MAX_DRAW_BUFFERS_ARB, GL_MAX_TEXTURE_SIZE,
    GL_MAX_3D_TEXTURE_SIZE, GL_MAX_TEXTURE_LOD_BIAS, GL_MAX_TEXTURE_UNITS_ARB,
};
constexpr unsigned kProgramQueries[] = {
    GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB,
    GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB, GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB,
};
constexpr unsigned kLaterIntegerQueries[] = {
    GL_MAX_VERTEX_ATTRIBS_ARB, GL_MAX_TEXTURE_COORDS_ARB, GL_MAX_TEXTURE_IMAGE_UNITS_ARB,
    GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS_ARB,
};
constexpr unsigned kShaderIntegerQueries[] = {
    GL_MAX_VARYING_FLOATS_ARB, GL_MAX_VERTEX_UNIFORM_COMPONENTS_ARB, GL_MAX_FRAGMENT_UNIFORM_COMPONENTS_ARB,
};

void SetFlag(GLCapsTable& table, unsigned index, bool value)
{
    table.flags[index] = value ? 1 : 0;
}

// The current context's answers; a rejected query leaves 0 and its error is drained.
GLCapsSource ProcessSource()
{
    GLCapsSource source;
    // The functions hold no context of their own; each asks whichever one is current when it is
    // called.
    source.extension = [](const char* name) { return GLIsExtensionSupported(name); };
    source.version = [] { return GLGetVersion(); };
    source.integer = [](unsigned name) {
        // OpenGL leaves the output alone when it rejects a query, so this initial value is what
        // the caller then gets.
        GLint value = 0;
        GLCalls().GetIntegerv(name, &value);
        CheckGLError();
        GLDrainErrors();
        return int32_t(value);
    };
    source.program = [](unsigned target, unsigned name) {
        GLint value = 0;
        GLCalls().GetProgramivARB(target, name, &value);
        CheckGLError();
        GLDrainErrors();
        return int32_t(value);
    };
    source.floating = [](unsigned name) {
        GLfloat value = 0.0f;
        GLCalls().GetFloatv(name, &value);
        CheckGLError();
        GLDrainErrors();
        return float(value);
    };
    source.string = [](unsigned name) {
        const GLubyte* text = GLCalls().GetString(name);
        CheckGLError();
        GLDrainErrors();
        return reinterpret_cast<const char*>(text);
    };
    return source;
}

} // namespace

void GLCapsFill(GLCapsTable& table, const GLCapsSource& source)
{
    // Clearing first keeps answers of an earlier fill out of entries that are skipped below.
    table = GLCapsTable{};

    for (const Extension& extension : kExtensions) {
        bool present = source.extension(extension.name);
        if (!present && extension.fallback)
            present = source.extension(extension.fallback);
        // Flag 22, the ARB framebuffer extension, stands in for the three EXT ones. A context that
        // lists only the ARB name still gets 19, 20 and 21 set. This works because 22 comes before
        // them in kExtensions; moving it behind them would break it.
        if (extension.index >= 19 && extension.index <= 21)
            present = present || table.flags[22];
        SetFlag(table, extension.index, present);
        // Flag 47 has no extension name and follows from the version alone: 0x1FF fails and 0x200
        // passes.
        if (extension.index == 46)
            SetFlag(table, 47, source.version() > 0x1FF);
    }

    // A nonzero call depth sets both flags even if the names were absent. It has to run after the
    // loop, which would otherwise overwrite them.
    if (source.program(GL_VERTEX_PROGRAM_ARB, GL_MAX_PROGRAM_CALL_DEPTH_NV) != 0)
        table.flags[35] = table.flags[36] = 1;
    if (source.program(GL_FRAGMENT_PROGRAM_ARB, GL_MAX_PROGRAM_CALL_DEPTH_NV) != 0)
        table.flags[37] = table.flags[38] = 1;

    for (unsigned i = 0; i < 7; ++i)
        table.ints[i] = source.integer(kIntegerQueries[i]);
    // Slot 0 of the floats is kept for the shading language version.
    table.floats[1] = source.floating(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT);
    for (unsigned i = 0; i < 4; ++i) {
        // Vertex and fragment answers alternate: vertex limits take 7, 9, 11 and 13, fragment
        // limits 8, 10, 12 and 14, so the next list starts at 15.
        table.ints[7 + 2 * i] = source.program(GL_VERTEX_PROGRAM_ARB, kProgramQueries[i]);
        table.ints[8 + 2 * i] = source.program(GL_FRAGMENT_PROGRAM_ARB, kProgramQueries[i]);
    }
    for (unsigned i = 0; i < 4; ++i)
        table.ints[15 + i] = source.integer(kLaterIntegerQueries[i]);

    // Without flag 13, float 0 and integers 19 to 21 stay 0.
    if (table.flags[13]) {
        // No version string leaves the float at 0.
        const char* text = source.string(GL_SHADING_LANGUAGE_VERSION_ARB);
        float version = 0.0f;
        // Reads just the leading number, so "1.20 build 7" yields 1.2. Text that does not start
        // with a number leaves the entry at 0.
        if (text && std::sscanf(text, "%f", &version) == 1)
            table.floats[0] = version;
        for (unsigned i = 0; i < 3; ++i)
            table.ints[19 + i] = source.integer(kShaderIntegerQueries[i]);
    }
}

void GLCapsInit()
{
    GLCapsTable table;
    GLCapsFill(table, ProcessSource());
    // The shared table is replaced only after the local one is complete. Calling this again
    // discards values stored by GLCapsSet.
    g_table = table;
    g_filled = true;
}

uint8_t GLCapsGet(unsigned index)
{
    if (!g_filled)
        GLCapsInit();
    // An index outside the table reads as 0, the same as an absent feature.
    return index < kGLCapsFlagCount ? g_table.flags[index] : 0;
}

int32_t GLCapsGetInt(unsigned index)
{
    if (!g_filled)
        GLCapsInit();
    return index < kGLCapsIntCount ? g_table.ints[index] : 0;
}

float GLCapsGetFloat(unsigned index)
{
    if (!g_filled)
        GLCapsInit();
    return index < kGLCapsFloatCount ? g_table.floats[index] : 0.0f;
}

// Overrides one flag until the next fill. The value is stored as given, not reduced to 0 or 1, and
// an index outside the table is ignored.
void GLCapsSet(unsigned index, uint8_t value)
{
    // Filling comes first because the first getter would otherwise fill the table and wipe out the
    // override.
    if (!g_filled)
        GLCapsInit();
    if (index < kGLCapsFlagCount)
        g_table.flags[index] = value;
}

// Drops overrides as well as answers, so the next getter queries the context that is current then.
void GLCapsResetForTesting()
{
    g_table = GLCapsTable{};
    g_filled = false;
}
