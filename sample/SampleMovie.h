#pragma once

// The intro movie the game plays at start-up, before the press-start page:
// a few seconds of solid colours that change in steps, with a tone, encoded
// with FFmpeg's own encoders as an MPEG-4 file (MPEG-4 video, AAC sound).

#include "sample/SampleData.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sample {

// Where the game's start-up looks for its logo movie.
inline constexpr const char* kIntroMoviePath = "Movies\\orvex.m4v";

struct IntroColour {
    uint8_t r, g, b;
};
// The movie's colour steps in order, each shown for kIntroStepFrames frames
// at kIntroFramesPerSecond.
inline constexpr IntroColour kIntroColours[] = {
    {220, 40, 40}, {40, 200, 60}, {40, 60, 220}, {230, 210, 40}, {200, 60, 200},
};
inline constexpr int kIntroWidth = 64, kIntroHeight = 48;
inline constexpr int kIntroFramesPerSecond = 10, kIntroStepFrames = 5;
inline constexpr int kIntroFrames = kIntroStepFrames * int(std::size(kIntroColours));
inline constexpr double kIntroToneHz = 440.0;

// The movie's bytes; false, with the reason in error, when FFmpeg lacks the
// muxer or an encoder or refuses them.
bool SampleMovie_Bytes(std::string* bytes, std::string* error);

// Adds the movie to the set's files; a movie that cannot be made is left out
// with its message in error.
void SampleMovie_MemoryFiles(std::vector<SampleFile>* files, std::string* error);

} // namespace sample
