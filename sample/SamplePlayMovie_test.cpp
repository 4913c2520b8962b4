// The start-up's logo movie as the window shows it: the play probe read the
// centre of each picture the movie player drew, before its swap, and printed
// them when the press-start page first showed.
#include "sample/SampleMovie.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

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

// "pictures <n> colours rrggbb ..."; false when the line is not of that form.
bool ReadPictures(const std::string& text, std::vector<unsigned>* colours)
{
    std::istringstream in(text);
    std::string word;
    size_t count = 0;
    if (!(in >> word) || word != "pictures" || !(in >> count) || !(in >> word) || word != "colours")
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

// The movie plays on the real clock, so a loaded machine may drop pictures:
// every picture drawn shows one of the movie's colours, the colours come in
// the movie's order, and most of its steps are seen. The line is printed when
// the press-start page first shows and holds only pictures drawn before it.
TEST(SamplePlay, TheIntroMoviesPicturesReachTheWindowInOrderBeforeThePressStartPage)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("intro movie");
    std::vector<unsigned> colours;
    ASSERT_TRUE(ReadPictures(line, &colours)) << line << "\n" << run.output;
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
    EXPECT_GT(seen.size() * 2, std::size(sample::kIntroColours)) << "most of the movie's steps are seen: " << line;
}

} // namespace
