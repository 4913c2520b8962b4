// The intro movie as the window shows it: the centre colour of each picture
// the movie player draws, read from the back buffer before the swap.
#include "sample/testdata/probe/Probe.h"

#include "platform/media/movies/MoviePlayback.h"

#include <GL/gl.h>

#include <cstdio>
#include <vector>

namespace probe {
namespace {

struct Picture {
    uint8_t rgb[3];
};
std::vector<Picture> gPictures;
bool gReported = false;

void PictureDrawn(UInt32, void*)
{
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint readBuffer = GL_BACK;
    glGetIntegerv(GL_READ_BUFFER, &readBuffer);
    glReadBuffer(GL_BACK);
    uint8_t pixel[4] = {};
    glReadPixels(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glReadBuffer(GLenum(readBuffer));
    gPictures.push_back({{pixel[0], pixel[1], pixel[2]}});
}

// Installed before the game starts, so the start-up's movie is watched.
const bool gInstalled = [] {
    SetMovieFrameDrawnProc(&PictureDrawn, nullptr);
    return true;
}();

} // namespace

void MovieWatchPressStart()
{
    if (gReported)
        return;
    gReported = true;
    SetMovieFrameDrawnProc(nullptr, nullptr);
    std::string text = "pictures " + std::to_string(gPictures.size()) + " colours";
    for (const Picture& p : gPictures) {
        char one[16];
        std::snprintf(one, sizeof one, " %02x%02x%02x", p.rgb[0], p.rgb[1], p.rgb[2]);
        text += one;
    }
    Saw("intro movie", text);
}

} // namespace probe
