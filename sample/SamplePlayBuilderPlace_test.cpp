// The builder's brick placed in play, as the play probe saw it: the props
// character's triangle opens the palette, the bricks page gives the brick,
// and circle puts it down, snapped to the grid, where a frame read back shows
// it.
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

constexpr int kStudOrigin = 160; // the grid's cell of the origin

} // namespace

// Triangle going down opens the palette wheel of the props character (state
// 13) with its eight entries; stepping to the bricks entry and pressing cross
// opens the palette page (state 2) of the bricks menu, the brick's, with its
// back and select prompts; cross there takes the brick, and the carrying
// state (17) offers to cancel or put it down.
TEST(SamplePlay, TheBuildersTriangleOpensThePaletteAndItsBricksPage)
{
    const PlayRun& run = SamplePlayRun();
    int state = -1, entries = -1;
    ASSERT_EQ(std::sscanf(run.Saw("builder palette").c_str(), "state %d entries %d", &state, &entries), 2)
        << run.output;
    EXPECT_EQ(state, 13) << "the palette wheel";
    EXPECT_EQ(entries, 8);
    int menu = -1;
    char back[16] = {}, select[16] = {};
    ASSERT_EQ(std::sscanf(run.Saw("builder page").c_str(), "state %d menu %d prompts %15s %15s", &state, &menu, back,
                          select),
              4)
        << run.output;
    EXPECT_EQ(state, 2) << "the palette page";
    EXPECT_EQ(menu, 6) << "the bricks page, where the brick's piece line puts it";
    EXPECT_STREQ(back, "Back");
    EXPECT_STREQ(select, "Select");
    char prompts[64] = {};
    ASSERT_EQ(std::sscanf(run.Saw("builder carry").c_str(), "state %d prompts %63[^\n]", &state, prompts), 2)
        << run.output;
    EXPECT_EQ(state, 17) << "carrying";
    EXPECT_STREQ(prompts, "Cancel/Put down");
}

// The brick taken from the page and put down: a new gizmo of the brick's
// piece, snapped to the stud grid (its position a whole number of studs,
// its grid cell the one its position names), resting on whole plates, with
// the two-by-two footprint its base map gives about that cell.
TEST(SamplePlay, ThePlacedBrickSnapsToTheGrid)
{
    const PlayRun& run = SamplePlayRun();
    char gizmo[32] = {}, piece[32] = {};
    int cellX = -1, cellZ = -1, level = -1, minX = 0, maxX = 0, minZ = 0, maxZ = 0;
    float x = 0, y = 0, z = 0, studsX = 0.5f, studsZ = 0.5f, plates = 0.5f;
    ASSERT_EQ(std::sscanf(run.Saw("builder place").c_str(),
                          "gizmo %31s piece %31s cell %d %d level %d at %f %f %f studs %f %f plates %f "
                          "extent %d %d %d %d",
                          gizmo, piece, &cellX, &cellZ, &level, &x, &y, &z, &studsX, &studsZ, &plates, &minX, &maxX,
                          &minZ, &maxZ),
              15)
        << run.output;
    EXPECT_STREQ(piece, "brick2x2");
    EXPECT_NE(std::string(gizmo), "brick2x2") << "an instance, not the palette's template";
    EXPECT_NEAR(studsX, std::round(studsX), 1e-3f) << "on the stud grid";
    EXPECT_NEAR(studsZ, std::round(studsZ), 1e-3f);
    EXPECT_EQ(cellX, kStudOrigin + int(std::lround(studsX)));
    EXPECT_EQ(cellZ, kStudOrigin + int(std::lround(studsZ)));
    EXPECT_NEAR(plates, std::round(plates), 1e-3f) << "resting on whole plates";
    EXPECT_EQ(level, int(std::lround(plates)));
    EXPECT_EQ(minX, cellX - 1);
    EXPECT_EQ(maxX, cellX);
    EXPECT_EQ(minZ, cellZ - 1);
    EXPECT_EQ(maxZ, cellZ);
}

// A frame read back after the placing shows the brick's red where the top of
// the placed brick projects, inside the patch of red the brick draws.
TEST(SamplePlay, ThePlacedBrickIsDrawnWhereItStands)
{
    const PlayRun& run = SamplePlayRun();
    unsigned px = 0, py = 0, colour = 0;
    char red[8] = {};
    int count = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0, w = 0, h = 0;
    ASSERT_EQ(std::sscanf(run.Saw("builder brick frame").c_str(),
                          "at %u %u colour %x red %7s all %d pixels from %d %d to %d %d of %d %d", &px, &py, &colour,
                          red, &count, &x0, &y0, &x1, &y1, &w, &h),
              11)
        << run.output;
    EXPECT_STREQ(red, "yes") << std::hex << colour;
    EXPECT_GT(count, 100) << "the brick covers a patch of the picture";
    EXPECT_LT(count, w * h / 50) << "and nothing else is its red";
    EXPECT_GE(int(px), x0);
    EXPECT_LE(int(px), x1);
    EXPECT_GE(int(py), y0);
    EXPECT_LE(int(py), y1);
}

// The plates-only character's triangle opens the base-plate wheel, whose blank
// plates open their page (menu 16); the plate taken there and put down lies at
// the middle of the plate cell the player stood on, not at the point in front
// of it where the other pieces go, on the plate grid's level, and the cell is
// marked as holding a plate.
TEST(SamplePlay, TheCarriedBasePlateSnapsToThePlateCellUnderThePlayer)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.Saw("base plate character"), "from kubo_bricks to kubo_plates") << run.output;
    int menu = -1;
    ASSERT_EQ(std::sscanf(run.Saw("base plate page").c_str(), "menu %d", &menu), 1) << run.output;
    EXPECT_EQ(menu, 16) << "the blank plates";
    char piece[32] = {};
    unsigned cls = 0;
    float at[3] = {}, carrier[3] = {}, size = 0;
    int plateX = -1, plateZ = -1, cellX = -2, cellZ = -2, marked = -1;
    ASSERT_EQ(std::sscanf(run.Saw("base plate placed").c_str(),
                          "piece %31s class %u at %f %f %f carrier %f %f %f plate %d %d cell %d %d marked %d size %f",
                          piece, &cls, &at[0], &at[1], &at[2], &carrier[0], &carrier[1], &carrier[2], &plateX, &plateZ,
                          &cellX, &cellZ, &marked, &size),
              14)
        << run.output;
    EXPECT_STREQ(piece, "plate32");
    EXPECT_EQ(cls, 0x1u) << "the base plates' class";
    ASSERT_GT(size, 0.0f);
    EXPECT_NEAR(at[0], (std::floor(carrier[0] / size) + 0.5f) * size, 1e-3f) << "the middle of the carrier's cell";
    EXPECT_NEAR(at[2], (std::floor(carrier[2] / size) + 0.5f) * size, 1e-3f);
    EXPECT_GT(std::hypot(at[0] - carrier[0], at[2] - carrier[2]), 0.1f) << "moved by the snap";
    EXPECT_EQ(plateX, cellX);
    EXPECT_EQ(plateZ, cellZ);
    EXPECT_EQ(marked, 1) << "the cell holds a plate";
}
