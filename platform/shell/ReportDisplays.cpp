/*
 * Writes the display section of the report: for each active screen its identifier, bounds,
 * renderer abilities and OpenGL strings and limits. AddDisplayInfo loops over the devices,
 * DescribeDisplay joins the parts, QueryRendererInfo fills records and the Format and Describe
 * functions turn them into aligned text. OpenGL can be queried only while a context is current, so
 * both query paths make one current, read, and then give it up. Failures become lines of text or
 * empty values, so the report continues with the next part.
 */
#include "platform/shell/CReportGenerator.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "Tevra/Source/Direct3D/GLRenderer.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "host/display/Display.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/display/DisplayManager.h"

#include <memory>
#include <string>

namespace {

struct BitName {
    // A bit position, not a mask: DescribeBits shifts 1 by it.
    UInt32 bit;
    const char* name;
};

// Names are printed in table order, so entries must stay sorted by position for the output to run
// from the lowest bit up.
const BitName kSizeBits[] = {
    {0, "AGL_0_BIT"},   {1, "AGL_1_BIT"},   {2, "AGL_2_BIT"},   {3, "AGL_3_BIT"},   {4, "AGL_4_BIT"},
    {5, "AGL_5_BIT"},   {6, "AGL_6_BIT"},   {7, "AGL_8_BIT"},   {8, "AGL_10_BIT"},  {9, "AGL_12_BIT"},
    {10, "AGL_16_BIT"}, {11, "AGL_24_BIT"}, {12, "AGL_32_BIT"}, {13, "AGL_48_BIT"}, {14, "AGL_64_BIT"},
    {15, "AGL_96_BIT"}, {16, "AGL_128_BIT"},
};

// Positions 24 to 28 have no entry, so such bits appear only in the hexadecimal value.
const BitName kColorBits[] = {
    {0, "AGL_RGB8_BIT"},          {1, "AGL_RGB8_A8_BIT"},        {2, "AGL_BGR233_BIT"},
    {3, "AGL_BGR233_A8_BIT"},     {4, "AGL_RGB332_BIT"},         {5, "AGL_RGB332_A8_BIT"},
    {6, "AGL_RGB444_BIT"},        {7, "AGL_ARGB4444_BIT"},       {8, "AGL_RGB444_A8_BIT"},
    {9, "AGL_RGB555_BIT"},        {10, "AGL_ARGB1555_BIT"},      {11, "AGL_RGB555_A8_BIT"},
    {12, "AGL_RGB565_BIT"},       {13, "AGL_RGB565_A8_BIT"},     {14, "AGL_RGB888_BIT"},
    {15, "AGL_ARGB8888_BIT"},     {16, "AGL_RGB888_A8_BIT"},     {17, "AGL_RGB101010_BIT"},
    {18, "AGL_ARGB2101010_BIT"},  {19, "AGL_RGB101010_A8_BIT"},  {20, "AGL_RGB121212_BIT"},
    {21, "AGL_ARGB12121212_BIT"}, {22, "AGL_RGB161616_BIT"},     {23, "AGL_ARGB16161616_BIT"},
    {29, "AGL_INDEX8_BIT"},       {30, "AGL_INDEX16_BIT"},
};

const BitName kBufferBits[] = {
    {0, "AGL_MONOSCOPIC_BIT"},
    {1, "AGL_STEREOSCOPIC_BIT"},
    {2, "AGL_SINGLEBUFFER_BIT"},
    {3, "AGL_DOUBLEBUFFER_BIT"},
};

template <size_t N>
CString DescribeBits(UInt32 mask, const BitName (&names)[N])
{
    CString text;
    // Bits without a table entry are skipped silently. For 0x1400, positions 10 and 12 are set, so
    // kSizeBits gives AGL_16_BIT and AGL_32_BIT. The 28 spaces put the names under the value
    // column of FormatRendererInfo.
    for (const BitName& entry : names)
        if (mask & (1u << entry.bit))
            text += CString("                            ") + CString(entry.name) + CString("\n");
    return text;
}

// The format must hold exactly one %d, since a single int is passed.
CString Formatted(const char* format, int value)
{
    CString text;
    text.Format(format, value);
    return text;
}

// Meant for one %u or %X, so values with the top bit set do not print as negative.
CString FormattedUnsigned(const char* format, unsigned value)
{
    CString text;
    text.Format(format, value);
    return text;
}

CString Hex(const char* label, UInt32 value)
{
    return CString(label) + FormattedUnsigned("0x%X\n", value);
}

CString Flag(const char* label, bool value)
{
    return CString(label) + CString(value ? "GL_TRUE\n" : "GL_FALSE\n");
}

CString GLText(GLenum name)
{
    // Both a missing entry point and a null answer from OpenGL end as an empty string, which
    // leaves the heading in the report with nothing under it.
    const GLubyte* text = GLCalls().GetString ? GLCalls().GetString(name) : nullptr;
    return text ? CString(reinterpret_cast<const char*>(text), -1, kCFStringEncodingUTF8) : CString();
}

// The depth or stencil sizes for which a pixel format can be made, as mode
// bits; AGL_0_BIT (a format without the buffer) is always offered.
UInt32 OfferedSizes(bool stencil, std::initializer_list<std::pair<int, UInt32>> sizes)
{
    UInt32 modes = 1;
    for (const auto& size : sizes) {
        // A new request for each size keeps the tests independent, and only one of depth or
        // stencil is set. If the 8-bit stencil request succeeds, the result is 0x1 | 0x80 = 0x81.
        host::gl::PixelFormatRequest request;
        request.accelerated = true;
        request.redBits = request.greenBits = request.blueBits = 8;
        (stencil ? request.stencilBits : request.depthBits) = size.first;
        // Only the existence of a format matters here; the returned owner is a temporary and frees
        // it at once.
        if (host::gl::PixelFormat::Choose(request))
            modes |= size.second;
    }
    return modes;
}

} // namespace

CString DescribeAGLSizeBits(UInt32 mask)
{
    return DescribeBits(mask, kSizeBits);
}

CString DescribeAGLColorBits(UInt32 mask)
{
    return DescribeBits(mask, kColorBits);
}

CString DescribeAGLBufferBits(UInt32 mask)
{
    return DescribeBits(mask, kBufferBits);
}

std::vector<GDHandle> GetActiveScreenDevices()
{
    std::vector<GDHandle> devices;
    for (uint32_t id : host::display::GetBackend().GetDisplays())
        if (GDHandle device = CDisplayRef::DeviceForID(id))
            devices.push_back(device);
    return devices;
}

SInt32 CountActiveDisplays()
{
    return SInt32(GetActiveScreenDevices().size());
}

// Lays out a 16-byte record of one 32-bit and two 16-bit fields, each low byte first, then eight
// zero bytes. For 0x04272040 the halves 0x0427 and 0x2040 become 27 04 and 40 20, so the text is
// 64696d6427044020 and sixteen zeros. Shifting the bytes out makes the result independent of the
// machine's byte order.
CString FormatDisplayGUID(UInt32 displayID)
{
    UInt8 bytes[16] = {};
    const UInt32 data1 = 0x646D6964;
    const UInt16 data2 = UInt16(displayID >> 16), data3 = UInt16(displayID & 0xFFFF);
    for (int i = 0; i < 4; ++i)
        bytes[i] = UInt8(data1 >> (8 * i));
    bytes[4] = UInt8(data2);
    bytes[5] = UInt8(data2 >> 8);
    bytes[6] = UInt8(data3);
    bytes[7] = UInt8(data3 >> 8);
    std::string digits;
    static const char kHex[] = "0123456789abcdef";
    for (UInt8 b : bytes) {
        digits += kHex[b >> 4];
        digits += kHex[b & 0xF];
    }
    return CString(digits.c_str());
}

CString FormatDisplayBounds(const Rect& bounds)
{
    CString text, line;
    // Corners print vertical before horizontal, but the size line prints width before height. Top
    // -100, left 1440, bottom 668 and right 2464 give w/h [1024, 768].
    line.Format("Bounds:     t/l:    [%d, %d]\n", int(bounds.top), int(bounds.left));
    text += line;
    line.Format("            b/r:    [%d, %d]\n", int(bounds.bottom), int(bounds.right));
    text += line;
    line.Format("            w/h:    [%d, %d]\n", int(bounds.right - bounds.left), int(bounds.bottom - bounds.top));
    text += line;
    return text;
}

// Replaces the contents of out, so it is empty whenever false is returned. A null device fails
// before any context is touched.
bool QueryRendererInfo(GDHandle device, std::vector<ReportRendererInfo>& out)
{
    out.clear();
    const CDisplayRef display(device);
    if (!device || !GLMakeDisplayContextCurrent(display))
        return false;
    // These stay 0 if the entry point is missing or the context rejects the query, since a failed
    // glGetIntegerv leaves its output alone.
    GLint accumBits = 0, auxBuffers = 0;
    if (GLCalls().GetIntegerv) {
        GLCalls().GetIntegerv(GL_ACCUM_RED_BITS, &accumBits);
        GLCalls().GetIntegerv(GL_AUX_BUFFERS, &auxBuffers);
    }
    // Errors belong to the current context, so they must be drained before the switch ends.
    // Otherwise a rejected query would surface at some later error check.
    GLDrainErrors();
    GLEndDisplayContextSwitch();

    // One renderer per display: the OpenGL the context runs on.
    ReportRendererInfo info;
    info.rendererID = GetRendererID(display);
    // These flags are fixed values, not answers from the driver. Fields not assigned in this
    // function, such as robust and multiScreen, keep the defaults of ReportRendererInfo.
    info.offscreen = true;
    info.fullScreen = true;
    info.window = true;
    info.accelerated = true;
    info.mpSafe = true;
    info.compliant = true;
    info.bufferModes = 0x1 | 0x8; // monoscopic, double-buffered
    info.colorModes = 0x8000;     // ARGB8888
    // 0x8000 is position 15, AGL_ARGB8888_BIT in kColorBits. Fewer than 8 red bits count as no
    // accumulation buffer.
    info.accumModes = accumBits >= 8 ? 0x8000 : 0;
    // The masks must match the positions in kSizeBits: 0x800 is position 11, the 24-bit entry, and
    // 0x80 below is position 7, the 8-bit one.
    info.depthModes = OfferedSizes(false, {{16, kAGL16Bit}, {24, 0x800}, {32, kAGL32Bit}});
    info.stencilModes = OfferedSizes(true, {{8, 0x80}});
    info.maxAuxBuffers = auxBuffers;
    info.videoMemory = GetDisplayVideoMemory(display);
    info.textureMemory = GetDisplayTextureMemory(display);
    out.push_back(info);
    return true;
}

// The number is printed as given, so callers count from 1. Every mode mask appears in hexadecimal
// with its known names on the lines below, and the block ends with a blank line that separates it
// from the next.
CString FormatRendererInfo(SInt32 number, const ReportRendererInfo& r)
{
    CString text = Formatted("Renderer #%d:\n\n", number);
    text += Hex("    AGL_RENDERER_ID         ", r.rendererID);
    text += Flag("    AGL_OFFSCREEN           ", r.offscreen);
    text += Flag("    AGL_FULLSCREEN          ", r.fullScreen);
    text += Flag("    AGL_WINDOW              ", r.window);
    text += Flag("    AGL_ACCELERATED         ", r.accelerated);
    text += Flag("    AGL_ROBUST              ", r.robust);
    text += Flag("    AGL_BACKING_STORE       ", r.backingStore);
    text += Flag("    AGL_MP_SAFE             ", r.mpSafe);
    text += Flag("    AGL_COMPLIANT           ", r.compliant);
    text += Flag("    AGL_MULTISCREEN         ", r.multiScreen);
    text += Hex("    AGL_BUFFER_MODES        ", r.bufferModes) + DescribeAGLBufferBits(r.bufferModes);
    text += Formatted("    AGL_MIN_LEVEL           %d\n", r.minLevel);
    text += Formatted("    AGL_MAX_LEVEL           %d\n", r.maxLevel);
    text += Hex("    AGL_COLOR_MODES         ", r.colorModes) + DescribeAGLColorBits(r.colorModes);
    text += Hex("    AGL_ACCUM_MODES         ", r.accumModes) + DescribeAGLColorBits(r.accumModes);
    text += Hex("    AGL_DEPTH_MODES         ", r.depthModes) + DescribeAGLSizeBits(r.depthModes);
    text += Hex("    AGL_STENCIL_MODES       ", r.stencilModes) + DescribeAGLSizeBits(r.stencilModes);
    text += Formatted("    AGL_MAX_AUX_BUFFERS     %d\n", r.maxAuxBuffers);
    // Memory sizes are unsigned counts of bytes.
    text += FormattedUnsigned("    AGL_VIDEO_MEMORY        %u\n", r.videoMemory);
    text += FormattedUnsigned("    AGL_TEXTURE_MEMORY      %u\n\n", r.textureMemory);
    return text;
}

bool IsValidRendererList(const std::vector<ReportRendererInfo>& renderers)
{
    for (const ReportRendererInfo& r : renderers)
        if (r.accelerated && (r.depthModes & (kAGL16Bit | kAGL32Bit)))
            return true;
    return false;
}

CString DescribeRenderers(GDHandle device)
{
    CString text("Renderers:\n\n");
    std::vector<ReportRendererInfo> renderers;
    // A failed query and an empty list give the same message. DescribeDisplay has already run its
    // own query by then; the two share no result.
    if (!QueryRendererInfo(device, renderers) || renderers.empty()) {
        text += CString("Could not query renderer info.\n\n");
        return text;
    }
    for (size_t i = 0; i < renderers.size(); ++i)
        text += FormatRendererInfo(SInt32(i + 1), renderers[i]);
    return text;
}

// Creates a context of its own for the queries and returns the text gathered so far at the first
// step that fails.
CString DescribeOpenGL(GDHandle device, UInt32 systemVersion)
{
    (void)device; // contexts here are not bound to one display
    CString text("OpenGL:\n\n");
    host::gl::PixelFormatRequest request;
    request.accelerated = true;
    request.redBits = request.greenBits = request.blueBits = 8;
    std::unique_ptr<host::gl::PixelFormat> format = host::gl::PixelFormat::Choose(request);
    if (!format) {
        text += CString("Could not get pixel format for device; trying again with no device.\n");
        format = host::gl::PixelFormat::Choose(request);
        if (!format) {
            text += CString("Could not get pixel format.\n\n");
            return text;
        }
    }
    std::unique_ptr<host::gl::GLContext> context = host::gl::GLContext::Create(*format, nullptr);
    format.reset();
    if (!context) {
        text += CString("Could not create context.\n\n");
        return text;
    }
    auto wrapper = std::make_unique<COpenGLContext>(CDisplayRef(device));
    // release() ends the unique_ptr's ownership, so from here on the wrapper is what holds the
    // context.
    wrapper->SetAGLContext(context.release());
    if (!SetCurrentGLContext(wrapper.get())) {
        text += CString("Could not set context.\n\n");
        return text;
    }

    // glGetString needs a current context, so these lines must come after SetCurrentGLContext.
    text += CString("GL_VENDOR:\n") + GLText(GL_VENDOR);
    text += CString("\n\nGL_RENDERER:\n") + GLText(GL_RENDERER);
    text += CString("\n\nGL_VERSION:\n") + GLText(GL_VERSION);
    text += CString("\n\nGL_EXTENSIONS:\n") + GLText(GL_EXTENSIONS) + CString("\n\n");

    // The version affects only what is printed: 0x1010 ends with the single line, while 0x1068
    // goes on to the limits.
    if (systemVersion < 0x1020) {
        text += CString("No vertex program support.\n\n");
    } else {
        text += CString("Vertex programs supported.\n\n");
        GLint attribs = 0;
        if (GLCalls().GetIntegerv)
            GLCalls().GetIntegerv(GL_MAX_VERTEX_ATTRIBS_ARB, &attribs);
        text += Formatted("    GL_MAX_VERTEX_ATTRIBS_ARB                   %d\n", attribs);
        struct Limit {
            GLenum name;
            const char* line;
        };
        // Each line is itself a format string for Formatted, so it needs exactly one %d. The
        // padding keeps the numbers in one column.
        static const Limit kLimits[] = {
            {GL_MAX_PROGRAM_INSTRUCTIONS_ARB, "    GL_MAX_PROGRAM_INSTRUCTIONS_ARB             %d\n"},
            {GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB, "    GL_MAX_PROGRAM_NATIVE_INSTRUCTIONS_ARB      %d\n"},
            {GL_MAX_PROGRAM_TEMPORARIES_ARB, "    GL_MAX_PROGRAM_TEMPORARIES_ARB              %d\n"},
            {GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB, "    GL_MAX_PROGRAM_NATIVE_TEMPORARIES_ARB       %d\n"},
            {GL_MAX_PROGRAM_PARAMETERS_ARB, "    GL_MAX_PROGRAM_PARAMETERS_ARB               %d\n"},
            {GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB, "    GL_MAX_PROGRAM_NATIVE_PARAMETERS_ARB        %d\n"},
            {GL_MAX_PROGRAM_ATTRIBS_ARB, "    GL_MAX_PROGRAM_ATTRIBS_ARB                  %d\n"},
            {GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB, "    GL_MAX_PROGRAM_NATIVE_ATTRIBS_ARB           %d\n"},
            {GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB, "    GL_MAX_PROGRAM_ADDRESS_REGISTERS_ARB        %d\n"},
            {GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB, "    GL_MAX_PROGRAM_NATIVE_ADDRESS_REGISTERS_ARB %d\n"},
            {GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB, "    GL_MAX_PROGRAM_LOCAL_PARAMETERS_ARB         %d\n"},
            {GL_MAX_PROGRAM_ENV_PARAMETERS_ARB, "    GL_MAX_PROGRAM_ENV_PARAMETERS_ARB           %d\n"},
        };
        for (const Limit& limit : kLimits) {
            // Reset for each limit, so a missing entry point or a rejected name prints 0 and not
            // the value of the limit before it.
            GLint value = 0;
            if (GLCalls().GetProgramivARB)
                GLCalls().GetProgramivARB(GL_VERTEX_PROGRAM_ARB, limit.name, &value);
            text += Formatted(limit.line, value);
        }
        text += CString("\n");
        // Some contexts reject some of these names, so their errors are cleared while this context
        // is still current.
        GLDrainErrors();
    }
    // Must run before the return, because the wrapper is destroyed there and must not still be the
    // current context.
    SetCurrentGLContext(nullptr);
    return text;
}

// Accepts a null device: the renderer query then fails, and the text says Valid: No along with the
// failure message.
CString DescribeDisplay(GDHandle device)
{
    const CDisplayRef display(device);
    CString text = CString("Display GUID:        ") + FormatDisplayGUID(display.GetDisplayID()) + CString("\n");
    text += FormatDisplayBounds(display.GetRect());
    std::vector<ReportRendererInfo> renderers;
    // The list is judged only after a successful query.
    const bool valid = QueryRendererInfo(device, renderers) && IsValidRendererList(renderers);
    text += CString("Valid:              ") + CString(valid ? "Yes" : "No") + CString("\n");
    text += CString("Main:               ") + CString(display.IsMainDisplay() ? "Yes" : "No") + CString("\n\n");
    text += DescribeRenderers(device);
    text += DescribeOpenGL(device, GetSystemVersion());
    return text;
}

void CReportGenerator::AddDisplayInfo()
{
    // Taken once, so the total in every heading agrees with the loop even though events are pumped
    // between displays.
    const std::vector<GDHandle> devices = GetActiveScreenDevices();
    const SInt32 count = SInt32(devices.size());
    CString text("Display Info:\n");
    text += Formatted("%d devices available.\n", count);
    for (SInt32 i = 0; i < count; ++i) {
        CString heading;
        heading.Format("Information for device #%d of %d:\n", int(i + 1), int(count));
        text += ReportDividerLine() + heading + ReportDividerLine();
        text += DescribeDisplay(devices[size_t(i)]);
        PumpReportEvents();
    }
    text += ReportSectionEndLine();
    // The section is added in one step at the end, so events pumped during the loop run while
    // fText still lacks it.
    fText += text;
}
