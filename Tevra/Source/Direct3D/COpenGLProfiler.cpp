/*
 * Counts draw calls and primitives while enabled, turns the sums into per-frame averages about
 * once a second, and prints them as text in a corner of the target. CountPrimitives feeds the sums
 * for each draw, and EndFrame closes a frame, refreshes the figures when due and draws them.
 * Between refreshes the last averages stay on screen.
 */
#include "Tevra/Source/Direct3D/COpenGLProfiler.h"

#include "host/events/EventLoop.h"

#include <algorithm>

namespace {

uint32_t ClampToWord(double value)
{
    // Converting a double outside the target range to an unsigned integer is undefined in C++, so
    // the value is limited first.
    return uint32_t(std::clamp(value, 0.0, 4294967295.0));
}

} // namespace

COpenGLProfiler::COpenGLProfiler() : fontName_("Monaco") {}

COpenGLProfiler::~COpenGLProfiler() = default;

COpenGLProfiler& COpenGLProfiler::Get()
{
    // Built on the first call and shared by all callers.
    static COpenGLProfiler profiler;
    return profiler;
}

void COpenGLProfiler::SetTargetSize(uint32_t width, uint32_t height)
{
    // The size is kept here as well because GetOrigin measures the right and bottom corners from
    // it.
    targetWidth_ = width;
    targetHeight_ = height;
    text_.SetSize(width, height);
}

void COpenGLProfiler::CountPrimitives(GLenum mode, uint32_t count)
{
    if (!enabled_)
        return;
    ++draws_;
    vertices_ += count;
    switch (mode) {
    case GL_POINTS:
        points_ += count;
        break;
    case GL_LINES:
        lines_ += count / 2;
        break;
    case GL_LINE_STRIP:
        // The count is unsigned, so subtracting from 0 would wrap to a huge number.
        lines_ += count ? count - 1 : 0;
        break;
    case GL_TRIANGLES:
        triangles_ += count / 3;
        break;
    case GL_TRIANGLE_STRIP:
    case GL_TRIANGLE_FAN:
        // Each vertex after the first two adds a triangle: 10 vertices give 8, and 0 or 1 give
        // none.
        triangles_ += count >= 2 ? count - 2 : 0;
        break;
    default:
        // Other modes still count as a draw and add their vertices, but no primitives.
        break;
    }
}

void COpenGLProfiler::EndFrame()
{
    if (!enabled_)
        return;
    ++frames_;
    const double now = host::events::GetCurrentEventTime();
    if (now - lastUpdate_ > 1.0)
        Update(now);
    Draw();
}

void COpenGLProfiler::Update(double now)
{
    // With no earlier update there is no interval to measure, so the first call only starts one.
    // For 50 frames in 1.25 seconds with 5000 draws, the figures are 25 ms, 40 FPS and 100 draws.
    if (lastUpdate_ != 0.0 && frames_) {
        const double dt = now - lastUpdate_;
        const double perFrame = 1.0 / double(frames_);
        figures_.millisecondsPerFrame = ClampToWord(dt * 1000.0 / double(frames_));
        figures_.framesPerSecond = float(double(frames_) / dt);
        figures_.draws = ClampToWord(draws_ * perFrame);
        figures_.vertices = ClampToWord(vertices_ * perFrame);
        figures_.points = ClampToWord(points_ * perFrame);
        figures_.lines = ClampToWord(lines_ * perFrame);
        figures_.triangles = ClampToWord(triangles_ * perFrame);
    }
    lastUpdate_ = now;
    frames_ = draws_ = vertices_ = points_ = lines_ = triangles_ = 0;
}

void COpenGLProfiler::GetOrigin(uint32_t lineHeight, uint32_t charWidth, float* x, float* y) const
{
    const float lh = float(lineHeight);
    // Reserves 10 lines in full mode and 3 otherwise. With a height of 480 and 16-pixel lines, the
    // bottom corners start at 320 or 432.
    const float block = (full_ ? 10.0f : 3.0f) * lh;
    const float right = float(targetWidth_) - 19.0f * float(charWidth);
    switch (corner_) {
    case 1:
        *x = right, *y = lh;
        break;
    case 2:
        *x = 5.0f, *y = float(targetHeight_) - block;
        break;
    case 3:
        *x = right, *y = float(targetHeight_) - block;
        break;
    default:
        *x = 5.0f, *y = lh;
        break;
    }
}

void COpenGLProfiler::Draw()
{
    if (!textPrepared_) {
        // The font is handed over once; clearing textPrepared_ makes the next Draw do it again.
        text_.SetFont(fontName_, int32_t(fontSize_), colour_);
        textPrepared_ = true;
    }
    text_.EnsureBuilt();
    const uint32_t lh = text_.GetLineHeight();
    float x = 0, y = 0;
    GetOrigin(lh, text_.GetCharWidth(), &x, &y);
    const float step = float(lh);
    text_.Print(x, y, "      FPS: %.2f", double(figures_.framesPerSecond));
    text_.Print(x, y + step, "     Time: %d ms", int(figures_.millisecondsPerFrame));
    if (!full_)
        return;
    text_.Print(x, y + 3 * step, "    Prims: %d", int(figures_.draws));
    text_.Print(x, y + 4 * step, " Vertices: %d", int(figures_.vertices));
    // Whole-number division of the averages, guarded against zero draws: 1000 vertices over 3
    // draws shows 333.
    text_.Print(x, y + 5 * step, "  V per P: %d", figures_.draws ? int(figures_.vertices / figures_.draws) : 0);
    text_.Print(x, y + 6 * step, "   Points: %d", int(figures_.points));
    text_.Print(x, y + 7 * step, "    Lines: %d", int(figures_.lines));
    text_.Print(x, y + 8 * step, "Triangles: %d", int(figures_.triangles));
}

void COpenGLProfiler::ResetForTesting()
{
    enabled_ = full_ = textPrepared_ = false;
    corner_ = 0;
    colour_ = 0xFF0000FF;
    fontName_ = CString("Monaco");
    fontSize_ = 12;
    // Zero marks that no interval is running, so the next Update starts one without computing
    // figures.
    lastUpdate_ = 0.0;
    frames_ = draws_ = vertices_ = points_ = lines_ = triangles_ = 0;
    figures_ = {};
}
