/*
 * Tests the display section and the system properties, partly with fixed values and partly on the
 * running machine. Formatting tests compare complete text, while the live tests look for markers
 * because drivers differ. TwoDisplays and ScopedDisplayModule replace global display state, which
 * must be put back before the next test runs.
 */
#include "platform/shell/CReportGenerator.h"
#include "platform/shell/CSystemProperties.h"

#include "host/display/Display.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const CString& text)
{
    return text.GetStdString(kCFStringEncodingMacRoman);
}

// Has to match the indentation that DescribeBits writes before each name.
const std::string kPad(28, ' ');

TEST(ReportDisplays, IdentifierRecordInMemoryOrder)
{
    EXPECT_EQ(Bytes(FormatDisplayGUID(0x04272040)), "64696d6427044020" + std::string(16, '0'));
    // The upper half of 1 is 0 and the lower half is 1, so the fields print as 0000 and 0100, low
    // byte first.
    EXPECT_EQ(Bytes(FormatDisplayGUID(1)), "64696d6400000100" + std::string(16, '0'));
}

TEST(ReportDisplays, BoundsLines)
{
    EXPECT_EQ(Bytes(FormatDisplayBounds(Rect{0, 0, 900, 1440})), "Bounds:     t/l:    [0, 0]\n"
                                                                 "            b/r:    [900, 1440]\n"
                                                                 "            w/h:    [1440, 900]\n");
    // A display above and to the right of the main one has a negative top, and the height is still
    // 668 + 100 = 768.
    EXPECT_EQ(Bytes(FormatDisplayBounds(Rect{-100, 1440, 668, 2464})), "Bounds:     t/l:    [-100, 1440]\n"
                                                                       "            b/r:    [668, 2464]\n"
                                                                       "            w/h:    [1024, 768]\n");
}

TEST(ReportDisplays, ModeBitNamesLowestFirst)
{
    EXPECT_EQ(Bytes(DescribeAGLSizeBits(0x1400)), kPad + "AGL_16_BIT\n" + kPad + "AGL_32_BIT\n");
    // 0x20000 is position 17, one past the last size name, so it adds no line.
    EXPECT_EQ(Bytes(DescribeAGLSizeBits(0x1 | 0x80 | 0x10000 | 0x20000)),
              kPad + "AGL_0_BIT\n" + kPad + "AGL_8_BIT\n" + kPad + "AGL_128_BIT\n");
    // The set positions are 15, 23, 29, 30 and 24; the last falls in the unnamed gap.
    EXPECT_EQ(Bytes(DescribeAGLColorBits(0x8000 | 0x800000 | 0x20000000 | 0x40000000 | 0x1000000)),
              kPad + "AGL_ARGB8888_BIT\n" + kPad + "AGL_ARGB16161616_BIT\n" + kPad + "AGL_INDEX8_BIT\n" + kPad +
                  "AGL_INDEX16_BIT\n");
    // Positions 25 to 28 cover the rest of the gap, so nothing is printed.
    EXPECT_EQ(Bytes(DescribeAGLColorBits(0x1E000000)), "");
    EXPECT_EQ(Bytes(DescribeAGLBufferBits(0xD)),
              kPad + "AGL_MONOSCOPIC_BIT\n" + kPad + "AGL_SINGLEBUFFER_BIT\n" + kPad + "AGL_DOUBLEBUFFER_BIT\n");
}

TEST(ReportDisplays, RendererBlockHasEveryLineInOrder)
{
    // Fields left unset here print as GL_FALSE or 0x0, so the expected text also fixes the
    // record's defaults.
    ReportRendererInfo r;
    r.rendererID = 0x20200;
    r.accelerated = true;
    r.window = true;
    r.bufferModes = 0x8;
    r.colorModes = 0x1000000; // no known bit
    r.depthModes = 0x400;
    r.stencilModes = 0x80;
    r.minLevel = -1;
    r.maxLevel = 2;
    r.maxAuxBuffers = 4;
    // 2415919104 is above the signed 32-bit limit of 2147483647. Printed with %d it would come out
    // as -1879048192.
    r.videoMemory = 0x90000000u;
    r.textureMemory = 268435456;
    const std::string expected = "Renderer #2:\n\n"
                                 "    AGL_RENDERER_ID         0x20200\n"
                                 "    AGL_OFFSCREEN           GL_FALSE\n"
                                 "    AGL_FULLSCREEN          GL_FALSE\n"
                                 "    AGL_WINDOW              GL_TRUE\n"
                                 "    AGL_ACCELERATED         GL_TRUE\n"
                                 "    AGL_ROBUST              GL_FALSE\n"
                                 "    AGL_BACKING_STORE       GL_FALSE\n"
                                 "    AGL_MP_SAFE             GL_FALSE\n"
                                 "    AGL_COMPLIANT           GL_FALSE\n"
                                 "    AGL_MULTISCREEN         GL_FALSE\n"
                                 "    AGL_BUFFER_MODES        0x8\n" +
                                 kPad + "AGL_DOUBLEBUFFER_BIT\n" +
                                 "    AGL_MIN_LEVEL           -1\n"
                                 "    AGL_MAX_LEVEL           2\n"
                                 "    AGL_COLOR_MODES         0x1000000\n"
                                 "    AGL_ACCUM_MODES         0x0\n"
                                 "    AGL_DEPTH_MODES         0x400\n" +
                                 kPad + "AGL_16_BIT\n" + "    AGL_STENCIL_MODES       0x80\n" + kPad + "AGL_8_BIT\n" +
                                 "    AGL_MAX_AUX_BUFFERS     4\n"
                                 "    AGL_VIDEO_MEMORY        2415919104\n"
                                 "    AGL_TEXTURE_MEMORY      268435456\n\n";
    EXPECT_EQ(Bytes(FormatRendererInfo(2, r)), expected);
}

TEST(ReportDisplays, ValidNeedsAnAcceleratedRendererWithA16Or32BitDepth)
{
    ReportRendererInfo plain, deep;
    plain.accelerated = true;
    plain.depthModes = 0x800; // 24 bits only
    deep.depthModes = 0x1000;
    EXPECT_FALSE(IsValidRendererList({}));
    // Each record meets only one of the two conditions, which shows that they are not combined
    // across renderers.
    EXPECT_FALSE(IsValidRendererList({plain, deep}));
    deep.accelerated = true;
    EXPECT_TRUE(IsValidRendererList({plain, deep}));
}

TEST(ReportDisplays, DeviceWithoutRenderersSaysSo)
{
    EXPECT_EQ(Bytes(DescribeRenderers(nullptr)), "Renderers:\n\nCould not query renderer info.\n\n");
    // Starts with one element, so the empty list afterwards proves that a failed query clears its
    // output.
    std::vector<ReportRendererInfo> renderers(1);
    EXPECT_FALSE(QueryRendererInfo(nullptr, renderers));
    EXPECT_TRUE(renderers.empty());
    const std::string text = Bytes(DescribeDisplay(nullptr));
    EXPECT_NE(text.find("Valid:              No\nMain:               No\n\n"), std::string::npos) << text;
}

TEST(ReportDisplays, OpenGLBlockReadsTheRealContext)
{
    const std::vector<GDHandle> devices = GetActiveScreenDevices();
    ASSERT_FALSE(devices.empty());
    const std::string text = Bytes(DescribeOpenGL(devices[0], 0x1068));
    // Every failure message of DescribeOpenGL begins with these words, so this one search rules
    // them all out before the details are checked.
    ASSERT_EQ(text.find("Could not"), std::string::npos) << text;
    for (const char* line : {"OpenGL:\n\nGL_VENDOR:\n", "\n\nGL_RENDERER:\n", "\n\nGL_VERSION:\n",
                             "\n\nGL_EXTENSIONS:\n", "Vertex programs supported.\n\n",
                             "    GL_MAX_VERTEX_ATTRIBS_ARB                   ",
                             "    GL_MAX_PROGRAM_ENV_PARAMETERS_ARB           "})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // Ties the test to a Mesa driver; other OpenGL drivers would fail here.
    EXPECT_NE(text.find("Mesa"), std::string::npos);
    EXPECT_NE(text.find("GL_ARB_vertex_program"), std::string::npos);
    // A 0 would mean that the limit query never wrote its result.
    EXPECT_EQ(text.find("    GL_MAX_PROGRAM_INSTRUCTIONS_ARB             0\n"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 2), "\n\n");

    // Same device, older version: the strings are still read, but no limit may appear.
    const std::string old = Bytes(DescribeOpenGL(devices[0], 0x1010));
    EXPECT_NE(old.find("\n\nNo vertex program support.\n\n"), std::string::npos);
    EXPECT_EQ(old.find("GL_MAX_"), std::string::npos);
}

TEST(ReportDisplays, DisplayDescriptionOnTheRealDisplay)
{
    const std::vector<GDHandle> devices = GetActiveScreenDevices();
    ASSERT_FALSE(devices.empty());
    const std::string text = Bytes(DescribeDisplay(devices[0]));
    EXPECT_EQ(text.substr(0, 21), "Display GUID:        ");
    EXPECT_NE(text.find("Valid:              Yes\n"), std::string::npos) << text;
    // Expects the first listed device to be the main display, with its renderer numbered from 1.
    EXPECT_NE(text.find("Main:               Yes\n\nRenderers:\n\nRenderer #1:\n\n"), std::string::npos) << text;
    EXPECT_NE(text.find("    AGL_ACCELERATED         GL_TRUE\n"), std::string::npos);
    EXPECT_NE(text.find(kPad + "AGL_ARGB8888_BIT\n"), std::string::npos);
    EXPECT_NE(text.find("OpenGL:\n\n"), std::string::npos);
}

// Two displays side by side.
class TwoDisplays : public host::display::DisplayBackend {
public:
    std::vector<uint32_t> GetDisplays() override { return {1, 2}; }
    bool GetBounds(uint32_t display, Rect& bounds) override
    {
        // The second display begins at x 1440, where the first one ends, and measures 1024 by 768.
        // Ids other than 1 and 2 also get these bounds, but with a false result.
        bounds = display == 1 ? Rect{0, 0, 900, 1440} : Rect{0, 1440, 768, 2464};
        return display == 1 || display == 2;
    }
    // The remaining calls report nothing or failure, as the test needs only ids and bounds.
    std::vector<host::display::Mode> GetModes(uint32_t) override { return {}; }
    bool GetCurrentMode(uint32_t, host::display::Mode&) override { return false; }
    bool Capture(uint32_t, bool) override { return false; }
    void ReleaseAll() override {}
    bool SwitchToMode(uint32_t, const host::display::Mode&) override { return false; }
    int GetGamma(uint32_t, host::display::GammaRamp&) override { return -1; }
    int SetGamma(uint32_t, const host::display::GammaRamp&) override { return -1; }
    bool Fade(double, float, float, bool) override { return false; }
};

TEST(ReportDisplays, EveryDisplayGetsItsHeading)
{
    TwoDisplays backend;
    host::display::SetBackend(&backend);
    EXPECT_EQ(CountActiveDisplays(), 2);
    CReportGenerator report(CString("Game"));
    report.AddDisplayInfo();
    // The backend is a local object, so the global pointer must be cleared before it goes out of
    // scope. Doing it ahead of the ASSERT lines matters, since they return from the test on
    // failure.
    host::display::SetBackend(nullptr);
    const std::string text = Bytes(report.GetText());
    const std::string divider = std::string(75, '-') + "\n\n";
    // rfind with position 0 can match only at the start, so this checks the beginning of the text.
    EXPECT_EQ(text.rfind("Display Info:\n2 devices available.\n" + divider, 0), 0u);
    const size_t first = text.find(divider + "Information for device #1 of 2:\n" + divider + "Display GUID:");
    const size_t second = text.find(divider + "Information for device #2 of 2:\n" + divider + "Display GUID:");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // Searching from the second heading keeps the first display from satisfying these checks.
    EXPECT_NE(text.find("            w/h:    [1024, 768]\n", second), std::string::npos);
    EXPECT_NE(text.find("Main:               No\n", second), std::string::npos);
    // The last 77 characters are 75 asterisks and two newlines.
    EXPECT_EQ(text.substr(text.size() - 77), std::string(75, '*') + "\n\n");
}

// ---- System properties

// The game's display module on the main display, as start-up leaves it.
class ScopedDisplayModule {
public:
    ScopedDisplayModule()
    {
        // The module must be registered under its number before that number can be selected, and
        // selected before GetCurrentModule can return it for Initialise.
        CDisplayManager::AddModule(2, new CDMModuleCG());
        CDisplayManager::SetCurrentModule(2);
        CDisplayManager::GetCurrentModule()->Initialise(CDisplayRef::MainDisplay());
    }
    // Runs even when an ASSERT leaves the test early, so the module does not carry over into later
    // tests.
    ~ScopedDisplayModule() { CDisplayManager::ResetForTesting(); }
};

TEST(SystemProperties, KeysInOrderFromThisMachine)
{
    // Declared before the properties so that the module is in place while they are built.
    ScopedDisplayModule module;
    const CSystemProperties properties;
    const std::string text = Bytes(properties.Describe());
    // The combined version holds one byte per part: 10 * 65536 + 6 * 256 + 8 = 656904.
    const char* keys[] = {"CPU_cores=", "CPU_speed_MHz=", "OS_version_bug_fix=8; ", "OS_version_combined=656904; ",
                          "OS_version_major=10; ", "OS_version_minor=6; ", "OpenGL_max_texture_units=",
                          "OpenGL_version_combined=", "OpenGL_version_major=", "OpenGL_version_minor=", "RAM=",
                          "VRAM=", "\nString properties: OpenGL_renderer=", "; OpenGL_vendor=", "\nFlags: GL_"};
    size_t at = 0;
    for (const char* key : keys) {
        // Each search starts at the previous hit, so the keys must occur in this order.
        const size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << "\n" << text.substr(0, 600);
        at = found;
    }
    EXPECT_EQ(text.rfind("Number properties: CPU_cores=", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 3), "; \n");
    const unsigned version = unsigned(properties.GetNumberProperties().at(CString("OpenGL_version_combined")));
    EXPECT_GE(version, 0x210u);
    // The major version sits above the low eight bits: 0x210 >> 8 is 2.
    EXPECT_EQ(properties.GetNumberProperties().at(CString("OpenGL_version_major")), version >> 8);
}

TEST(SystemProperties, ValuesAboveOneGibibyteShowInGi)
{
    CSystemProperties properties;
    // Drops what the constructor gathered, leaving only the values set below in the expected text.
    properties.Clear();
    // The limit is strict: exactly 1073741824 prints in full, and one more prints as 1Gi.
    // Fractions are cut off, so one and a half gibibytes also show as 1Gi.
    const std::pair<UInt64, const char*> cases[] = {
        {4294967296ull, "RAM=4Gi; "},     {1610612736ull, "RAM=1Gi; "}, {1073741824ull, "RAM=1073741824; "},
        {1073741825ull, "RAM=1Gi; "},     {268435456ull, "RAM=268435456; "}, {0, "RAM=0; "},
    };
    for (const auto& [value, shown] : cases) {
        // Setting the same key again replaces its value, so each round prints a single RAM entry.
        properties.SetNumberProperty(CString("RAM"), value);
        EXPECT_EQ(Bytes(properties.Describe()),
                  std::string("Number properties: ") + shown + "\nString properties: \nFlags: \n");
    }
}

TEST(SystemProperties, CollectionsSortLiterally)
{
    CSystemProperties properties;
    properties.Clear();
    // Keys go in out of order on purpose of the comparison: capital B (0x42) sorts before small b
    // (0x62), and B before the longer B_.
    properties.SetNumberProperty(CString("b"), 2);
    properties.SetNumberProperty(CString("B_"), 1);
    properties.SetNumberProperty(CString("B"), 3);
    properties.SetNumberProperty(CString("b"), 5); // replaces
    properties.SetStringProperty(CString("OpenGL_vendor"), CString("V"));
    properties.SetStringProperty(CString("OpenGL_renderer"), CString("R"));
    properties.AddFlag("GL_b");
    properties.AddFlag("GL_a");
    // GL_ is a prefix of the other two flags, so it comes first although it was added last.
    properties.AddFlag("GL_");
    EXPECT_EQ(Bytes(properties.Describe()), "Number properties: B=3; B_=1; b=5; \n"
                                            "String properties: OpenGL_renderer=R; OpenGL_vendor=V; \n"
                                            "Flags: GL_; GL_a; GL_b; \n");
}

} // namespace
