#pragma once

#include "Tevra/Source/Direct3D/COpenGLText.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"
#include "platform/foundation/strings/CString.h"

#include <cstdint>

// The process-wide performance overlay: counts what the device draws and
// writes the figures into a corner of the target at the end of each frame.
class COpenGLProfiler {
public:
    COpenGLProfiler();
    virtual ~COpenGLProfiler();
    COpenGLProfiler(const COpenGLProfiler&) = delete;
    COpenGLProfiler& operator=(const COpenGLProfiler&) = delete;

    static COpenGLProfiler& Get();

    void SetEnabled(bool enabled) { enabled_ = enabled; }
    void SetFull(bool full) { full_ = full; }
    void SetCorner(uint32_t corner) { corner_ = corner; }
    void SetColour(uint32_t colour) { colour_ = colour; }
    void SetFontName(const CString& name) { fontName_ = name; }
    void SetFontSize(uint32_t size) { fontSize_ = size; }
    bool IsEnabled() const { return enabled_; }

    void SetTargetSize(uint32_t width, uint32_t height);
    void CountPrimitives(GLenum mode, uint32_t count);
    void EndFrame();

    struct Figures {
        uint32_t millisecondsPerFrame;
        float framesPerSecond;
        uint32_t draws, vertices, points, lines, triangles;
    };
    const Figures& GetFigures() const { return figures_; }
    // Where the first line goes for the current corner and line metrics.
    void GetOrigin(uint32_t lineHeight, uint32_t charWidth, float* x, float* y) const;
    COpenGLText& GetText() { return text_; }
    // Back to the state of a new process.
    void ResetForTesting();

private:
    void Update(double now);
    void Draw();

    bool enabled_ = false;
    bool full_ = false;
    bool textPrepared_ = false;
    uint32_t corner_ = 0;
    uint32_t targetWidth_ = 0;
    uint32_t targetHeight_ = 0;
    uint32_t colour_ = 0xFF0000FF;
    CString fontName_;
    uint32_t fontSize_ = 12;
    double lastUpdate_ = 0.0;
    uint32_t frames_ = 0;
    uint32_t draws_ = 0, vertices_ = 0, points_ = 0, lines_ = 0, triangles_ = 0;
    Figures figures_ = {};
    COpenGLText text_;
};
