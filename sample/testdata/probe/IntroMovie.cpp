// The intro movie the start-up plays before the press-start page. After each
// of its frames is drawn, the picture the player put into its texture is read
// back; once the movie is into its third colour step, a key skips the rest.
// The game's next frames report what was seen.
#include "sample/testdata/probe/Probe.h"

#include "host/sound/SoundManager.h"
#include "platform/media/movies/MoviePlayback.h"
#include "platform/media/movies/MovieState.h"
#include "sample/SampleMovie.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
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

// The colour at the middle of the picture the player last put into its
// texture (bound while the movie plays), in 4:2:2 YCbCr or BGRA as it chose.
bool TextureMiddle(uint8_t rgb[3])
{
    GLint width = 0, height = 0, format = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_HEIGHT, &height);
    glGetTexLevelParameteriv(GL_TEXTURE_RECTANGLE_ARB, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    if (width <= 0 || height <= 0)
        return false;
    static const auto bindBuffer = reinterpret_cast<void (*)(GLenum, GLuint)>(SDL_GL_GetProcAddress("glBindBuffer"));
    GLint packBuffer = 0, packAlignment = 4, packRowLength = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &packRowLength);
    if (bindBuffer)
        bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    const bool ycbcr = format == 0x8757; // GL_YCBCR_MESA
    std::vector<uint8_t> texels(size_t(width) * size_t(height) * 4);
    if (ycbcr)
        glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, 0x8757, 0x85BA, texels.data()); // GL_UNSIGNED_SHORT_8_8_MESA
    else
        glGetTexImage(GL_TEXTURE_RECTANGLE_ARB, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    if (bindBuffer)
        bindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(packBuffer));
    // The movie's own picture is the texture's left part (its rows are padded).
    const int x = (sample::kIntroWidth / 2) & ~1, y = sample::kIntroHeight / 2;
    if (ycbcr) {
        // Cb Y0 Cr Y1, BT.601 limited range.
        const uint8_t* p = &texels[(size_t(y) * size_t(width) + size_t(x)) * 2];
        const double luma = 1.164 * (p[1] - 16), cb = p[0] - 128.0, cr = p[2] - 128.0;
        const double r = luma + 1.596 * cr, g = luma - 0.392 * cb - 0.813 * cr, b = luma + 2.017 * cb;
        rgb[0] = uint8_t(std::clamp(r, 0.0, 255.0));
        rgb[1] = uint8_t(std::clamp(g, 0.0, 255.0));
        rgb[2] = uint8_t(std::clamp(b, 0.0, 255.0));
    } else {
        const uint8_t* p = &texels[(size_t(y) * size_t(width) + size_t(x)) * 4];
        rgb[0] = p[2];
        rgb[1] = p[1];
        rgb[2] = p[0];
    }
    return true;
}

// Runs inside the movie's loop with its OpenGL context current, after each
// frame is drawn and before it is shown.
void MovieFrameDrawn(UInt32, void*)
{
    ++gIntro.frames;
    uint8_t rgb[3] = {};
    const int step = TextureMiddle(rgb) ? StepOf(rgb) : -1;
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
