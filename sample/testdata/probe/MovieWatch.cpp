// The intro movie as the window shows it and as it sounds: the centre colour
// of each picture the movie player draws, read from the window's back buffer
// before the swap, and the game's sound output as the disk audio driver
// writes it (SDL_DISKAUDIOFILE). From the movie's fourth colour on, once its
// tone is heard (or at the last colour but one), a key is pressed: the movie
// is to end at once, its last colour never drawn, and the start-up to go on
// to the press-start page.
#include "sample/testdata/probe/Probe.h"

#include "platform/media/movies/MoviePlayback.h"
#include "sample/SampleMovie.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace probe {
namespace {

// The first colour step that may press the key.
constexpr size_t kSkipStep = 3;
// A sample this far from silence is loud; a tone shorter than kHeardFrames
// loud frames (at the output's 44.1 kHz) is not yet heard.
constexpr int kLoud = 1000;
constexpr size_t kHeardFrames = 4410;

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

// The step a picture shows, -1 for none.
int StepOf(const Picture& p)
{
    for (size_t i = 0; i < std::size(sample::kIntroColours); ++i)
        if (Shows(p, sample::kIntroColours[i]))
            return int(i);
    return -1;
}

// The output so far (left channel of 16-bit stereo): its loud frames, the
// span from the first to the last, and the rises from below -kLoud to above
// kLoud within it, which give a tone's pitch.
struct Heard {
    size_t loudFrames = 0;
    size_t first = 0, last = 0;
    size_t rises = 0;
};

Heard Listen()
{
    Heard heard;
    const char* path = std::getenv("SDL_DISKAUDIOFILE");
    FILE* f = path ? std::fopen(path, "rb") : nullptr;
    if (!f)
        return heard;
    int16_t frame[2];
    bool low = false;
    for (size_t at = 0; std::fread(frame, sizeof frame, 1, f) == 1; ++at) {
        if (std::abs(frame[0]) > kLoud) {
            if (heard.loudFrames++ == 0)
                heard.first = at;
            heard.last = at;
        }
        if (frame[0] < -kLoud)
            low = true;
        else if (frame[0] > kLoud && low) {
            low = false;
            ++heard.rises;
        }
    }
    std::fclose(f);
    return heard;
}

Heard gHeard;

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
    const int step = StepOf(gPictures.back());
    if (gKeyAt != 0 || step < int(kSkipStep))
        return;
    gHeard = Listen();
    if (gHeard.loudFrames >= kHeardFrames || step + 2 >= int(std::size(sample::kIntroColours))) {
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
    // Loud output for so many frames, at a pitch of rises per second of its span.
    const double seconds = double(gHeard.last - gHeard.first) / 44100.0;
    Saw("intro movie sound", "loud frames " + std::to_string(gHeard.loudFrames) + " pitch " +
                                 std::to_string(seconds > 0 ? int(gHeard.rises / seconds + 0.5) : 0));
}

} // namespace probe
