// The intro movie as the window shows it: the centre colour of each picture
// the movie player draws, read from the window's back buffer before the swap.
// When the movie's fourth colour first shows, a key is pressed: the movie is
// to end at once, its last colour never drawn, and the start-up to go on to
// the press-start page.
#include "sample/testdata/probe/Probe.h"

#include "platform/media/movies/MoviePlayback.h"
#include "sample/SampleMovie.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace probe {
namespace {

// The colour step whose first picture presses the key.
constexpr size_t kSkipStep = 3;

struct Picture {
    uint8_t rgb[3];
};
std::vector<Picture> gPictures;
size_t gKeyAt = 0;  // pictures drawn when the key went down; 0 before
bool gReported = false;

bool Shows(const Picture& p, const sample::IntroColour& c)
{
    return std::abs(p.rgb[0] - c.r) <= 24 && std::abs(p.rgb[1] - c.g) <= 24 && std::abs(p.rgb[2] - c.b) <= 24;
}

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
    if (gKeyAt == 0 && Shows(gPictures.back(), sample::kIntroColours[kSkipStep])) {
        gKeyAt = gPictures.size();
        Key(SDL_SCANCODE_K, SDLK_k, true);
    }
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
    if (gKeyAt)
        Key(SDL_SCANCODE_K, SDLK_k, false);
    std::string text = "pictures " + std::to_string(gPictures.size()) + " key at " + std::to_string(gKeyAt) +
                       " colours";
    for (const Picture& p : gPictures) {
        char one[16];
        std::snprintf(one, sizeof one, " %02x%02x%02x", p.rgb[0], p.rgb[1], p.rgb[2]);
        text += one;
    }
    Saw("intro movie", text);
}

} // namespace probe
