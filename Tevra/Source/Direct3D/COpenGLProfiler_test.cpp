/*
 * Tests the overlay's counting, per-frame averaging, corner placement and text drawing against a
 * real OpenGL context. Time comes from a hand-moved clock, so the expected rates are exact. In the
 * counting tests an opening EndFrame starts the measuring interval, then primitives are counted,
 * the clock is moved on and a later EndFrame brings the figures up to date for reading. The last
 * test leaves the profiler out and checks the text class by reading pixels back.
 */
#include "Tevra/Source/Direct3D/COpenGLProfiler.h"

#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "host/events/EventLoop.h"

#include <SDL.h>

namespace {

// Seconds, as TestClock reports them; a test adds to it to let time pass.
double g_now = 0.0;
double TestClock()
{
    return g_now;
}

// Each test gets its own profiler_ instead of the process-wide one, so counts and settings do not
// carry over between tests.
class ProfilerTest : public d3dtest::GLContextTest {
protected:
    void SetUp() override
    {
        GLContextTest::SetUp();
        host::events::SetEventClock(TestClock);
        g_now = 100.0;
        profiler_.SetTargetSize(64, 64);
    }
    void TearDown() override
    {
        // Takes TestClock out again, so that code running after this test does not read the frozen
        // g_now.
        host::events::SetEventClock(nullptr);
        GLContextTest::TearDown();
    }
    COpenGLProfiler profiler_;
};

// Strips and fans share vertices while separate primitives do not: a strip of 4 gives 4 - 2 = 2
// triangles, a line strip of 5 gives 4 lines, and 5 vertices of GL_LINES give 2 with the odd one
// dropped. GL_QUADS adds to draws and vertices but to no primitive kind.
TEST_F(ProfilerTest, CountsPrimitivesByMode)
{
    struct Case {
        GLenum mode;
        uint32_t count;
        uint32_t points, lines, triangles;
    };
    const Case cases[] = {{GL_TRIANGLE_STRIP, 4, 0, 0, 2}, {GL_LINE_STRIP, 5, 0, 4, 0}, {GL_LINES, 5, 0, 2, 0},
                          {GL_POINTS, 3, 3, 0, 0},         {GL_TRIANGLE_FAN, 5, 0, 0, 3}, {GL_QUADS, 8, 0, 0, 0}};
    profiler_.SetEnabled(true);
    for (const Case& c : cases) {
        // The reset also switches counting off, hence the SetEnabled that follows it.
        profiler_.ResetForTesting();
        profiler_.SetEnabled(true);
        profiler_.EndFrame();  // starts the clock
        profiler_.CountPrimitives(c.mode, c.count);
        // One frame lasting two seconds: long enough for new figures, and with a single frame the
        // averages equal the totals.
        g_now += 2.0;
        profiler_.EndFrame();
        const COpenGLProfiler::Figures& f = profiler_.GetFigures();
        EXPECT_EQ(f.draws, 1u) << c.mode;
        EXPECT_EQ(f.vertices, c.count) << c.mode;
        EXPECT_EQ(f.points, c.points) << c.mode;
        EXPECT_EQ(f.lines, c.lines) << c.mode;
        EXPECT_EQ(f.triangles, c.triangles) << c.mode;
    }
}

// Two frames in 0.5 + 0.75 = 1.25 seconds give 2 / 1.25 = 1.6 frames per second and 625 ms a
// frame. The 30 draws of 6 vertices average to 15 draws, 180 / 2 = 90 vertices and 60 / 2 = 30
// triangles.
TEST_F(ProfilerTest, PerFrameFiguresAfterTheFirstSecond)
{
    profiler_.SetEnabled(true);
    profiler_.SetFull(true);
    profiler_.EndFrame();
    EXPECT_EQ(profiler_.GetFigures().framesPerSecond, 0.0f) << "the first update only starts the clock";
    for (int i = 0; i < 30; ++i)
        profiler_.CountPrimitives(GL_TRIANGLES, 6);
    g_now += 0.5;
    profiler_.EndFrame();
    g_now += 0.75;
    profiler_.EndFrame();
    const COpenGLProfiler::Figures& f = profiler_.GetFigures();
    EXPECT_EQ(f.draws, 15u);
    EXPECT_EQ(f.vertices, 90u);
    EXPECT_EQ(f.triangles, 30u);
    EXPECT_EQ(f.framesPerSecond, 1.6f);
    EXPECT_EQ(f.millisecondsPerFrame, 625u);
}

// The draw made while disabled must not surface in the first figures published after enabling.
TEST_F(ProfilerTest, DisabledCountsNothing)
{
    profiler_.CountPrimitives(GL_TRIANGLES, 6);
    profiler_.EndFrame();
    g_now += 2.0;
    profiler_.SetEnabled(true);
    profiler_.EndFrame();
    g_now += 2.0;
    profiler_.EndFrame();
    EXPECT_EQ(profiler_.GetFigures().draws, 0u);
}

TEST_F(ProfilerTest, CornersPlaceTheBlock)
{
    profiler_.SetTargetSize(640, 480);
    struct Case {
        uint32_t corner;
        bool full;
        float x, y;
    };
    const Case cases[] = {{0, false, 5, 14},         {1, false, 640 - 19 * 7, 14}, {2, false, 5, 480 - 42},
                          {3, true, 640 - 133, 340}, {9, true, 5, 14}};
    for (const Case& c : cases) {
        profiler_.SetCorner(c.corner);
        profiler_.SetFull(c.full);
        float x = 0, y = 0;
        profiler_.GetOrigin(14, 7, &x, &y);
        EXPECT_EQ(x, c.x) << c.corner;
        EXPECT_EQ(y, c.y) << c.corner;
    }
}

TEST_F(ProfilerTest, AtlasLayoutAndDrawnText)
{
    COpenGLText text;
    text.SetSize(64, 64);
    text.SetViewSize(64, 64);
    text.SetFont(CString("Monaco"), 12, 0x00FF00FF);
    text.Build();
    ASSERT_GT(text.GetLineHeightPart(), 0.0f);
    const float row = text.GetLineHeightPart();
    // 16 glyphs a row, 4 pixels apart; the next row one row height down.
    EXPECT_EQ(text.GetGlyph(0).x0, 0.0f);
    EXPECT_EQ(text.GetGlyph(1).x0, text.GetGlyph(0).x1 + 4.0f);
    EXPECT_EQ(text.GetGlyph(16).x0, 0.0f);
    EXPECT_EQ(text.GetGlyph(16).y, text.GetGlyph(0).y + row);
    EXPECT_EQ(text.GetAtlasHeight(), uint32_t(16 * row));
    EXPECT_GT(text.GetCharWidth(), 0u);
    EXPECT_EQ(text.GetLineHeight(), uint32_t(row));
    // Code 202 and control codes are spaces; codes above 127 have glyphs.
    EXPECT_EQ(TvrBitmapFontGlyph(202), nullptr);
    EXPECT_EQ(TvrBitmapFontGlyph(10), nullptr);
    EXPECT_NE(TvrBitmapFontGlyph(200), nullptr);
    EXPECT_NE(TvrBitmapFontGlyph('F'), nullptr);

    GLCalls().ClearColor(0, 0, 0, 1);
    GLCalls().Clear(GL_COLOR_BUFFER_BIT);
    // An unusual blend function, so that the check below can tell a restored state from one that
    // the drawing left behind.
    GLCalls().BlendFunc(GL_ONE, GL_SRC_COLOR);
    text.Print(0, 0, "%s", "FPS 88");
    // The blend function the drawing used is put back, like the switches.
    GLint source = 0, destination = 0;
    GLCalls().GetIntegerv(GL_BLEND_SRC_RGB, &source);
    GLCalls().GetIntegerv(GL_BLEND_DST_RGB, &destination);
    EXPECT_EQ(GLenum(source), GLenum(GL_ONE));
    EXPECT_EQ(GLenum(destination), GLenum(GL_SRC_COLOR));
    std::vector<uint8_t> pixels(64 * 64 * 4);
    GLCalls().ReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // A lit pixel has strong green and little red, which rules out white. ReadPixels returns the
    // bottom row first, so the first text line lies in the highest values of y.
    int lit = 0, litTop = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (pixels[size_t(y * 64 + x) * 4 + 1] > 128 && pixels[size_t(y * 64 + x) * 4] < 64) {
                ++lit;
                litTop += y >= 64 - int(row) ? 1 : 0;
            }
    EXPECT_GT(lit, 20) << "the line is drawn in the text colour";
    EXPECT_EQ(lit, litTop) << "within the first line from the top";
}

} // namespace
