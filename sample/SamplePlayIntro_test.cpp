// The intro movie the start-up plays before the press-start page, as the
// play probe saw it from inside the movie's own loop: each frame's picture as
// the player put it into the texture it draws.
#include "sample/SampleMovie.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

} // namespace

// The legal page's logo movie is the set's intro movie: its first three
// colour steps come in order, every frame one of them, with its sound
// started; a key pressed in the third step ends it on the next frame, and the
// press-start page (4) is the front end's next page.
TEST(SamplePlay, TheIntroMovieShowsItsStepsInOrderWithItsSoundAndAKeySkipsItToThePressStartPage)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string seen = run.Saw("intro movie");
    ASSERT_NE(seen, "missing") << "the movie never played\n" << run.output;
    EXPECT_EQ(seen, "steps 0 1 2 sound started odd frames 0");
    int frames = -1, total = -1, after = -1;
    ASSERT_EQ(std::sscanf(run.Saw("intro movie skip").c_str(), "frames %d of %d, %d after the key", &frames, &total,
                          &after),
              3)
        << run.output;
    EXPECT_EQ(total, sample::kIntroFrames);
    EXPECT_LT(frames, sample::kIntroFrames) << "the key ended it before its end";
    EXPECT_LE(after, 1);
    EXPECT_EQ(run.Saw("after intro movie"), "page 4");
}
