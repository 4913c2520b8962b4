// The pause in the sample level, played again after the other levels: the
// pad's Start and the keyboard's pause keys open the pause page and close it
// again, and the level clock and the area challenge clock run in play and
// stand under the page, as the play probe saw them.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// A second of the probe's frames, and its frame steps summed (a fixed sixtieth of a second each).
constexpr unsigned kSpanFrames = 60;
constexpr float kSpanSeconds = 1.0f;

// How far the clocks moved over a span of frames, as the probe printed it.
struct ClocksMoved {
    unsigned frames = 0;
    float steps = -1, level = -1, challenge = -1, pause = -1;
};
bool ReadClocks(const std::string& line, ClocksMoved* c)
{
    return std::sscanf(line.c_str(), "frames %u steps %f level %f challenge %f pause %f", &c->frames, &c->steps,
                       &c->level, &c->challenge, &c->pause) == 5;
}

// Over a span the game ran in, the level and challenge clocks moved by the
// span's frame steps and the pause clock stood; under the pause page the
// reverse.
void ExpectSpan(const PlayRun& run, const std::string& span, bool playing)
{
    SCOPED_TRACE(span);
    ClocksMoved moved;
    ASSERT_TRUE(ReadClocks(run.Saw(span), &moved)) << run.Saw(span) << "\n" << run.output;
    EXPECT_EQ(moved.frames, kSpanFrames);
    EXPECT_NEAR(moved.steps, kSpanSeconds, 0.001f) << "the game's frame step is a sixtieth of a second";
    const float game = playing ? moved.steps : 0.0f;
    EXPECT_NEAR(moved.level, game, 0.001f) << "level clock";
    EXPECT_NEAR(moved.challenge, game, 0.001f) << "challenge clock";
    EXPECT_NEAR(moved.pause, moved.steps - game, 0.001f) << "pause clock";
}

// A line of menu text found in a frame read back.
struct TextLine {
    bool current = false;
    unsigned top = 0, bottom = 0, left = 0, right = 0;
};
// "<n> lines of <width> <height>: current|other rows a-b columns c-d; ..."
bool ReadLines(const std::string& text, unsigned* width, unsigned* height, std::vector<TextLine>* lines)
{
    unsigned n = 0;
    int used = 0;
    if (std::sscanf(text.c_str(), "%u lines of %u %u:%n", &n, width, height, &used) != 3)
        return false;
    const char* at = text.c_str() + used;
    for (unsigned i = 0; i < n; ++i) {
        char kind[8] = {};
        TextLine l;
        if (std::sscanf(at, " %7s rows %u-%u columns %u-%u;%n", kind, &l.top, &l.bottom, &l.left, &l.right, &used) != 5)
            return false;
        l.current = std::string(kind) == "current";
        lines->push_back(l);
        at += used;
    }
    return true;
}

} // namespace

// Back in the sample level, an area of the episode, in a challenge the walk
// began: the level clock started again with the level, and over a second of
// play frames the level clock and the area challenge clock each move by the
// frames' steps, a second, while the pause clock stands.
TEST(SamplePlay, TheLevelClockStartsWithTheLevelAndItAndTheChallengeClockMoveByTheFrameStepsOfPlay)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("pause walk"), "level sample level clock 1 challenge area 1 challenge 1 keyboard port -1")
        << "the episode's level runs the level clock; the pad, plugged in, leaves no keyboard slot\n"
        << run.output;
    // The level change set the clock the workshop left back to nought: by
    // the time the level plays it has counted less than the frames since.
    float atStart = -1, since = -1, before = -1;
    ASSERT_EQ(std::sscanf(run.Saw("level clock at the start").c_str(), "%f after %f from %f", &atStart, &since, &before),
              3)
        << run.Saw("level clock at the start");
    EXPECT_GT(before, since) << "the workshop's walk ran the clock longer than the level change takes";
    EXPECT_GE(atStart, 0.0f);
    EXPECT_LT(atStart, since) << run.Saw("level clock at the start");
    ExpectSpan(run, "clocks over play", true);
}

// The pad's Start in play pauses the game and opens the pause page: its
// lines, the cursor on the first, and the same four lines read back from the
// frame in the middle of the screen, centred, the first in the current
// line's colour, each as wide as the font measures its words (one scale for
// all four). The level and challenge clocks stand under the page while the
// pause clock runs. Start again closes the page: the clocks run again and
// the frame shows no menu text.
TEST(SamplePlay, ThePadsStartOpensThePausePageThatStopsTheClocksAndStartAgainResumes)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("start paused"), "menus 1 row 0: Resume / Options / Extras / Quit story") << run.output;

    float words[4] = {};
    ASSERT_EQ(std::sscanf(run.Saw("start pause words").c_str(), "%f %f %f %f", &words[0], &words[1], &words[2],
                          &words[3]),
              4)
        << run.Saw("start pause words");
    unsigned width = 0, height = 0;
    std::vector<TextLine> lines;
    ASSERT_TRUE(ReadLines(run.Saw("start pause page"), &width, &height, &lines)) << run.Saw("start pause page");
    ASSERT_EQ(lines.size(), 4u) << "a line a row of the page: " << run.Saw("start pause page");
    double scale = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        scale += (lines[i].right - lines[i].left + 1) / double(words[i]) / double(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].current, i == 0) << "the cursor's row is drawn in the current line's colour";
        const unsigned middle = (lines[i].left + lines[i].right) / 2;
        EXPECT_NEAR(double(middle), width / 2.0, width / 50.0) << "the page's lines are centred";
        if (i > 0) {
            EXPECT_GT(lines[i].top, lines[i - 1].bottom) << "in the page's order, top to bottom";
        }
        EXPECT_NEAR((lines[i].right - lines[i].left + 1) / double(words[i]), scale, scale * 0.1)
            << "the line is as wide as its words: " << run.Saw("start pause words");
    }
    ExpectSpan(run, "clocks under start's pause", false);

    EXPECT_EQ(run.Saw("start resumed"), "menus 0") << run.output;
    ExpectSpan(run, "clocks after start's resume", true);
    lines.clear();
    ASSERT_TRUE(ReadLines(run.Saw("after start's resume"), &width, &height, &lines)) << run.Saw("after start's resume");
    EXPECT_TRUE(lines.empty()) << run.Saw("after start's resume");
}

// Over the options page, opened from the pause page's second line, the pad's
// Start resumes play at once: both pages go.
TEST(SamplePlay, ThePadsStartResumesPlayFromTheOptionsPageOverThePausePage)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("options over the pause"), "page 4 menus 2") << run.output;
    EXPECT_EQ(run.Saw("start on the options page"), "resumed, menus 0 menu 0") << run.output;
}

// With the pad plugged in no keyboard slot plays, and each of the keyboard's
// pause keys does what the pad's Start does: it opens the pause page, the
// level and challenge clocks stand under it, and the key again resumes play.
TEST(SamplePlay, TheKeyboardsPauseKeysPauseAndResumeAsStartDoes)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    for (const std::string key : {"escape", "backspace"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(run.Saw("paused by " + key), "menus 1 row 0: Resume / Options / Extras / Quit story") << run.output;
        ExpectSpan(run, "clocks under the pause of " + key, false);
        EXPECT_EQ(run.Saw("resumed by " + key), "menus 0") << run.output;
        ExpectSpan(run, "clocks after the resume of " + key, true);
    }
}
