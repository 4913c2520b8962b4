// The courtyard's opening cutscene, played before the courtyard's own walk:
// at the level's first start its camera track drives the game's view and its
// actor walks across the yard, as frames read back at two times of the track
// show, the yard's floor lit in them; the request button shows the skip
// prompt and the confirm button ends the cutscene at once; play then goes on
// with the player's camera, the cutscene counted as played (it is the level's
// intro, played once).
#include "sample/SampleCutscene.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// One "cutscene first" or "cutscene second" line.
struct Shot {
    float frame = 0, mismatch = 0, actionFrame = 0;
    int actionSteps = -1;
    int camera = 0, targetX = 0, targetY = 0, flameNear = -1, actorNear = -1, action = -1;
    unsigned width = 0, height = 0, flameX = 0, flameY = 0, flamePixel = 0, actorX = 0, actorY = 0, actorPixel = 0;
};

bool Read(const std::string& line, Shot* s)
{
    return std::sscanf(line.c_str(),
                       "frame %f camera %d view mismatch %f target at %d %d of %u %u flame %u %u %x near %d actor %u "
                       "%u %x near %d action %d action frame %f steps %d",
                       &s->frame, &s->camera, &s->mismatch, &s->targetX, &s->targetY, &s->width, &s->height,
                       &s->flameX, &s->flameY, &s->flamePixel, &s->flameNear, &s->actorX, &s->actorY, &s->actorPixel,
                       &s->actorNear, &s->action, &s->actionFrame, &s->actionSteps) == 18;
}

// How close to a point the colour looked for must lie (pixels): the walker's
// walking pose leaves gaps in its box about its middle.
constexpr int kNearEnough = 20;

} // namespace

// The level's first start asks for its intro from the cutscene table: the
// scene written by the writer loads with its camera and its actor, as many
// frames as its tracks run, and the game's skip prompt text.
TEST(SamplePlay, TheCourtyardsFirstStartPlaysItsOpeningCutscene)
{
    const PlayRun& run = SamplePlayRun();
    char name[64] = {}, skip[64] = {};
    float frames = 0;
    unsigned actors = 0, cameras = 0;
    ASSERT_EQ(std::sscanf(run.Saw("cutscene").c_str(), "%63s started frames %f actors %u cameras %u skip text %63s",
                          name, &frames, &actors, &cameras, skip),
              5)
        << run.Saw("cutscene") << "\n" << run.output;
    EXPECT_STREQ(name, sample::kCourtyardCutsceneName);
    EXPECT_FLOAT_EQ(frames, sample::kCutsceneLastFrame + 1.0f) << "the last key is the last playable frame";
    EXPECT_EQ(actors, 1u);
    EXPECT_EQ(cameras, 1u);
    EXPECT_STREQ(skip, "Skip");
}

// Two frames read back with the cutscene's clock held at two times of its
// track: the view is the track's camera at that time (its matrix times the
// view-projection leaves a bare projection, and the point it looks at is the
// picture's middle), the torch's flame is drawn where the view puts the torch,
// and the walker, playing its walk, is drawn where its track puts it: across
// the picture from one shot to the other, the camera panning one way and the
// walker going the other.
TEST(SamplePlay, TheOpeningCutscenesFramesFollowItsCameraTrackAndItsActorWalks)
{
    const PlayRun& run = SamplePlayRun();
    Shot first, second;
    ASSERT_TRUE(Read(run.Saw("cutscene first"), &first)) << run.Saw("cutscene first") << "\n" << run.output;
    ASSERT_TRUE(Read(run.Saw("cutscene second"), &second)) << run.Saw("cutscene second");
    EXPECT_LT(first.frame, second.frame);
    for (const Shot* s : {&first, &second}) {
        const std::string line = run.Saw(s == &first ? "cutscene first" : "cutscene second");
        EXPECT_EQ(s->camera, 1) << "the cutscene's camera is the current one: " << line;
        EXPECT_LT(s->mismatch, 1e-3f) << "the view is the track's camera at frame " << s->frame << ": " << line;
        EXPECT_LE(std::abs(s->targetX - int(s->width / 2)), 2) << line;
        EXPECT_LE(std::abs(s->targetY - int(s->height / 2)), 2) << line;
        EXPECT_EQ(s->flameNear, 0) << "the flame at the torch's pixel: " << line;
        EXPECT_GE(s->actorNear, 0) << "the walker about its track's place: " << line;
        EXPECT_LE(s->actorNear, kNearEnough) << line;
        EXPECT_EQ(s->action, sample::kCutsceneActorAction) << "the walker plays its walk: " << line;
    }
    // The walker goes from the right of the picture to its left.
    EXPECT_GT(first.actorX, second.actorX + 300) << run.Saw("cutscene first") << "\n" << run.Saw("cutscene second");
    EXPECT_GT(second.actionSteps, first.actionSteps) << "its walk runs on";
}

// In both frames a point of the yard's floor, clear of the torch and the
// walker, shows the floor's blue-grey, lit: neither the black the frame is
// cleared to (a floor not drawn) nor the black of a floor drawn without light.
TEST(SamplePlay, TheOpeningCutscenesFramesShowTheYardsFloorLit)
{
    const PlayRun& run = SamplePlayRun();
    for (const char* what : {"cutscene first", "cutscene second"}) {
        const std::string line = run.Saw(what);
        SCOPED_TRACE(line);
        const size_t at = line.find(" floor ");
        ASSERT_NE(at, std::string::npos) << run.output;
        unsigned x = 0, y = 0, pixel = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + at, " floor %u %u %x", &x, &y, &pixel), 3) << "the point is in the picture";
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        EXPECT_GE(b, 8) << "lit, not black";
        EXPECT_GT(b, r) << "the flagstone's blue-grey";
        EXPECT_GE(g, r);
        EXPECT_GE(b, g);
    }
}

// A press of the request button (Cross) shows the "Skip" prompt in the
// picture's lower right, where the first shot had no letters; a press of the
// confirm button (Triangle) while the prompt is fully in ends the cutscene:
// the press reaches the game the frame after it is made and the next update
// finishes what the skip ended. The cutscene counts as played.
TEST(SamplePlay, TheSkipPromptShowsAndTheConfirmButtonEndsTheOpeningCutsceneAtOnce)
{
    const PlayRun& run = SamplePlayRun();
    float time = 0;
    int letters = 0, before = -1, ended = -1;
    ASSERT_EQ(std::sscanf(run.Saw("cutscene prompt").c_str(), "time %f corner letters %d before %d ended %d", &time,
                          &letters, &before, &ended),
              4)
        << run.Saw("cutscene prompt") << "\n" << run.output;
    EXPECT_GE(time, 0.3f);
    EXPECT_LE(time, 2.3f);
    EXPECT_GT(letters, 20) << "the prompt's letters";
    EXPECT_LT(before, 5) << "none before the prompt";
    EXPECT_EQ(ended, 0) << "the request alone skips nothing";
    int over = -1, played = -1;
    unsigned frames = 0;
    ASSERT_EQ(std::sscanf(run.Saw("cutscene skip").c_str(), "over %d after %u frames played %d", &over, &frames,
                          &played),
              3)
        << run.Saw("cutscene skip");
    EXPECT_EQ(over, 1);
    EXPECT_LE(frames, 4u) << "ended at once";
    EXPECT_EQ(played, 1);
}

// After the skip the level plays on: no cutscene or cutscene camera is left,
// the view is no longer the track's and the player's walker is in it; the
// courtyard's own walk, which follows, finds no cutscene playing.
TEST(SamplePlay, AfterTheSkipPlayGoesOnWithThePlayersView)
{
    const PlayRun& run = SamplePlayRun();
    int current = -1, camera = -1, near = -1;
    float mismatch = 0, x = 0, y = 0, z = 0;
    unsigned px = 0, py = 0, pixel = 0;
    ASSERT_EQ(std::sscanf(run.Saw("cutscene after").c_str(),
                          "current %d camera %d view mismatch %f player at %f %f %f walker %u %u %x near %d", &current,
                          &camera, &mismatch, &x, &y, &z, &px, &py, &pixel, &near),
              10)
        << run.Saw("cutscene after") << "\n" << run.output;
    EXPECT_EQ(current, 0);
    EXPECT_EQ(camera, 0);
    EXPECT_GT(mismatch, 0.1f) << "the player's camera, not the track's";
    EXPECT_EQ(near, 0) << "the walker at its own pixel: " << run.Saw("cutscene after");
    EXPECT_EQ(run.Saw("courtyard cutscene"), "none");
}

// The courtyard's second start, after a visit to the arena: its intro,
// played once, does not play again; the arena then plays again and the
// walker leaves it for the cellar, which plays in turn.
TEST(SamplePlay, TheCourtyardsSecondStartPlaysNoCutsceneAndTheLevelsAboutItPlay)
{
    const PlayRun& run = SamplePlayRun();
    unsigned frames = 1;
    int playing = -1, played = -1;
    ASSERT_EQ(std::sscanf(run.Saw("revisit courtyard").c_str(), "second start cutscene frames %u playing %d played %d",
                          &frames, &playing, &played),
              3)
        << run.Saw("revisit courtyard") << "\n" << run.output;
    EXPECT_EQ(frames, 0u) << "no frame of the second start had a cutscene playing";
    EXPECT_EQ(playing, 0) << "the start chose none";
    EXPECT_EQ(played, 1);
    EXPECT_EQ(run.Saw("revisit away"), "arena playing") << run.Saw("revisit");
    EXPECT_EQ(run.Saw("revisit arena"), "playing") << run.Saw("revisit");
    EXPECT_EQ(run.Saw("revisit cellar"), "playing") << run.Saw("revisit");
}
