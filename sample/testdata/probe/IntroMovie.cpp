// The intro movie the start-up plays before the press-start page. Each of its
// frames is read back from the window after it is drawn and before it is
// shown; once its first colour steps have come in order with its sound
// started, a key skips the rest. The game's next frames report it.
#include "sample/testdata/probe/Probe.h"

#include "host/sound/SoundManager.h"
#include "platform/media/movies/MoviePlayback.h"
#include "platform/media/movies/MovieState.h"
#include "sample/SampleMovie.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <iterator>

namespace probe {
namespace {

// Frames shown before the key is pressed: into the movie's third step.
constexpr uint32_t kFramesBeforeSkip = 2 * sample::kIntroStepFrames + 2;

struct Intro {
    std::vector<int> steps;  // the colour steps in the order first seen
    uint32_t frames = 0;     // frames drawn
    uint32_t strange = 0;    // frames of no step's colour
    bool sound = false;
    bool pressed = false;
    bool released = false;
    bool reported = false;
    uint32_t framesAtPress = 0;
    bool pageSeen = false;
    int32_t pageDuring = -1;
};
Intro gIntro;

int StepOf(const uint8_t* rgb)
{
    for (size_t i = 0; i < std::size(sample::kIntroColours); ++i) {
        const sample::IntroColour& c = sample::kIntroColours[i];
        if (std::abs(rgb[0] - c.r) <= 24 && std::abs(rgb[1] - c.g) <= 24 && std::abs(rgb[2] - c.b) <= 24)
            return int(i);
    }
    return -1;
}

// Runs inside the movie's loop with its OpenGL context current.
void MovieFrameDrawn(UInt32, void*)
{
    ++gIntro.frames;
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    uint8_t rgba[4] = {};
    // The device reads its frames back through a pack buffer: the pixel is
    // read into memory, the device's pack state put back after.
    static const auto bindBuffer = reinterpret_cast<void (*)(GLenum, GLuint)>(SDL_GL_GetProcAddress("glBindBuffer"));
    GLint packBuffer = 0, packAlignment = 4, packRowLength = 0, packSkipPixels = 0, packSkipRows = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &packSkipPixels);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &packSkipRows);
    if (bindBuffer)
        bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(viewport[0] + viewport[2] / 2, viewport[1] + viewport[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    glPixelStorei(GL_PACK_SKIP_PIXELS, packSkipPixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, packSkipRows);
    if (bindBuffer)
        bindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    const int step = StepOf(rgba);
    if (step < 0)
        ++gIntro.strange;
    else if (gIntro.steps.empty() || gIntro.steps.back() != step)
        gIntro.steps.push_back(step);
    host::sound::ChannelState sound{};
    if (SndChannel* channel = movies::GetMovieSoundChannel(GetMovieInWindow()))
        if (host::sound::GetChannelState(channel, &sound) && (sound.sounding || sound.queued > 0))
            gIntro.sound = true;
    if (!gIntro.pressed && gIntro.frames >= kFramesBeforeSkip) {
        Key(SDL_SCANCODE_F8, SDLK_F8, true);
        gIntro.pressed = true;
        gIntro.framesAtPress = gIntro.frames;
    }
}

const bool gWatching = [] {
    SetMovieFrameDrawnProc(&MovieFrameDrawn, nullptr);
    return true;
}();

} // namespace

void IntroMovieFrame(int32_t page)
{
    if (gIntro.pressed && !gIntro.released) {
        Key(SDL_SCANCODE_F8, SDLK_F8, false);
        gIntro.released = true;
    }
    if (gIntro.reported || gIntro.frames == 0)
        return;
    // The page up while the movie played, then the next one.
    if (!gIntro.pageSeen) {
        gIntro.pageSeen = true;
        gIntro.pageDuring = page;
        return;
    }
    if (page == gIntro.pageDuring)
        return;
    gIntro.reported = true;
    std::string steps;
    for (int s : gIntro.steps)
        steps += (steps.empty() ? "" : " ") + std::to_string(s);
    Saw("intro movie", "steps " + steps + " sound " + (gIntro.sound ? "started" : "silent") + " odd frames " +
                           std::to_string(gIntro.strange));
    // The movie's loop sees the key after the frame that pressed it.
    Saw("intro movie skip", !gIntro.pressed ? "no key"
                            : "frames " + std::to_string(gIntro.frames) + " of " + std::to_string(sample::kIntroFrames) +
                                  ", " + std::to_string(gIntro.frames - gIntro.framesAtPress) + " after the key");
    Saw("after intro movie", "page " + std::to_string(page));
    (void)gWatching;
}

} // namespace probe
