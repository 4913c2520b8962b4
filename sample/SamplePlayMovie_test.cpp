// The start-up's logo movie as the window shows it and as it sounds: the play
// probe read the centre of each picture the movie player drew, before its
// swap, and the game's sound output; it pressed a key from the movie's fourth
// colour on, once the tone was heard, and printed the pictures and what it
// heard when the press-start page first showed.
#include "sample/SampleMovie.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// The encoder's rounding and the colour conversion both ways stay within this
// per channel.
constexpr int kTolerance = 24;

// "pictures <n> key at <k> colours rrggbb ..." (k pictures drawn when the key
// went down, 0 for none); false when the line is not of that form.
bool ReadPictures(const std::string& text, size_t* keyAt, std::vector<unsigned>* colours)
{
    std::istringstream in(text);
    std::string word, at;
    size_t count = 0;
    if (!(in >> word) || word != "pictures" || !(in >> count) || !(in >> word >> at) || word != "key" || at != "at" ||
        !(in >> *keyAt) || !(in >> word) || word != "colours")
        return false;
    for (std::string hex; in >> hex;) {
        if (hex.size() != 6)
            return false;
        colours->push_back(unsigned(std::strtoul(hex.c_str(), nullptr, 16)));
    }
    return colours->size() == count;
}

// The colour step a picture shows, or -1 when it is none of them.
int StepOf(unsigned rgb)
{
    for (size_t i = 0; i < std::size(sample::kIntroColours); ++i) {
        const sample::IntroColour& c = sample::kIntroColours[i];
        if (std::abs(int(rgb >> 16 & 0xFF) - c.r) <= kTolerance && std::abs(int(rgb >> 8 & 0xFF) - c.g) <= kTolerance &&
            std::abs(int(rgb & 0xFF) - c.b) <= kTolerance)
            return int(i);
    }
    return -1;
}

// The first colour step that may press the key.
constexpr int kSkipStep = 3;

// The movie plays on the real clock, so a loaded machine may drop pictures:
// every picture drawn shows one of the movie's colours, the colours come in
// the movie's order, and most of the steps before the key are seen. The line
// is printed when the press-start page first shows and holds only pictures
// drawn before it.
TEST(SamplePlay, TheIntroMoviesPicturesReachTheWindowInOrderBeforeThePressStartPage)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("intro movie");
    size_t keyAt = 0;
    std::vector<unsigned> colours;
    ASSERT_TRUE(ReadPictures(line, &keyAt, &colours)) << line << "\n" << run.output;
    ASSERT_FALSE(colours.empty()) << "the movie drew no picture before the press-start page";
    EXPECT_LE(colours.size(), size_t(sample::kIntroFrames)) << line;

    std::set<int> seen;
    int last = 0;
    for (size_t i = 0; i < colours.size(); ++i) {
        const int step = StepOf(colours[i]);
        ASSERT_GE(step, 0) << "picture " << i << " shows none of the movie's colours: " << line;
        EXPECT_GE(step, last) << "picture " << i << " goes back a step: " << line;
        last = step;
        seen.insert(step);
    }
    EXPECT_GT(seen.size() * 2, size_t(kSkipStep + 1)) << "most of the steps up to the key are seen: " << line;
}

// A key pressed during the movie ends it at once: at most the picture already
// decoded follows, the movie's last colour is never drawn, and the start-up
// goes on to the press-start page (where the line is printed).
TEST(SamplePlay, AKeyDuringTheIntroMovieEndsItAtOnce)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("intro movie");
    size_t keyAt = 0;
    std::vector<unsigned> colours;
    ASSERT_TRUE(ReadPictures(line, &keyAt, &colours)) << line << "\n" << run.output;
    ASSERT_GT(keyAt, 0u) << "the movie's fourth colour never showed, so no key was pressed: " << line;
    EXPECT_GE(StepOf(colours[keyAt - 1]), kSkipStep) << line;
    EXPECT_LE(colours.size(), keyAt + 1) << "the movie went on after the key: " << line;
    for (unsigned rgb : colours)
        EXPECT_NE(StepOf(rgb), int(std::size(sample::kIntroColours)) - 1) << "the movie's last colour was drawn: " << line;
}

// The movie's tone reaches the game's sound output while its pictures show:
// loud for at least a tenth of a second, at the tone's pitch.
TEST(SamplePlay, TheIntroMoviesToneIsHeardWhileItPlays)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("intro movie sound");
    size_t loud = 0;
    int pitch = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "loud frames %zu pitch %d", &loud, &pitch), 2) << line << "\n" << run.output;
    EXPECT_GE(loud, 4410u) << "the movie's sound was not heard before the key: " << line;
    EXPECT_NEAR(pitch, sample::kIntroToneHz, sample::kIntroToneHz * 0.05) << line;
}

} // namespace
