// The sample level played in the application: the front end, the walker, the
// door and the platform, the HUD, the pause page and the start-up's tables, as
// the play probe saw them (sample/SamplePlayRun_test.h).
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

TEST(SamplePlay, TheGameBootsThroughTheFrontEndIntoPlayOfTheSampleLevel)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    // Everything the set exercises is built: no call on the way waits for a subsystem.
    EXPECT_EQ(run.output.find("pending: "), std::string::npos) << run.output;
    // The front end: the press-start page (4); the pad's A there joins it and
    // the start-up save check (14-16) opens the main menu (5), with its three
    // items (a new game, loading a saved one, quitting); its first, "NewGame",
    // goes through the save check again to the
    // slot list (23), the slot's confirmation (24), the save (26, 27) and its
    // notice (28), and the flow leaves the system menu (0) for the level.
    EXPECT_EQ(run.Saw("main menu"), "entries 3 new game shown load game shown port 0") << run.output;
    EXPECT_EQ(run.Saw("front end"), "-1 3 0 4 14 15 16 5 14 15 16 23 24 26 27 28 0") << run.output;
    // The world holds the sample level, loaded and started, in play mode.
    EXPECT_EQ(run.Saw("level"), "0") << run.output;
    const std::string modes = " " + run.Saw("modes");
    EXPECT_NE(modes.find(" 0 "), std::string::npos) << modes;
    EXPECT_NE(modes.find(" 12 "), std::string::npos) << modes;
    // The player character, made from the walker's files, stands at the
    // level's start point once it has dropped in (the second character, who
    // starts beside it and walks off towards the door, may nudge it by less
    // than its radius).
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("player").c_str(), "%f %f %f", &x, &y, &z), 3) << run.output;
    EXPECT_NEAR(x, 0.0f, 0.01f);
    EXPECT_NEAR(y, 0.0f, 0.01f);
    EXPECT_NEAR(z, -6.0f, 0.25f);
    // Its entries resolve through the game's animation-name table: standing,
    // it plays its "idle" entry (row 1).
    EXPECT_EQ(run.Saw("animation"), "1 idle") << run.output;
    // The level has no camera data: the plain camera stands above and behind
    // the first player start, looking towards the origin (down along +z).
    float eye[3] = {}, forward[3] = {};
    ASSERT_EQ(std::sscanf(run.Saw("camera").c_str(), "%f %f %f facing %f %f %f", &eye[0], &eye[1], &eye[2],
                          &forward[0], &forward[1], &forward[2]),
              6)
        << run.output;
    EXPECT_NEAR(eye[0], x, 0.01f);
    EXPECT_GT(eye[1], y + 1.0f) << "above the player";
    EXPECT_LT(eye[2], z - 1.0f) << "behind the player";
    EXPECT_LT(forward[1], 0.0f) << "looking down on the floor";
    EXPECT_GT(forward[2], 0.0f);
    // A frame drawn after the level started, read back from the device: the
    // floor's projected area as the drawing view's camera sees it.
    int floorDrawn = -1, floorPixels = -1, drawn = -1;
    unsigned all = 0, clear = 0;
    ASSERT_EQ(std::sscanf(run.Saw("picture").c_str(), "%d of %d floor pixels, %d of %u in all, clear=%x", &floorDrawn,
                          &floorPixels, &drawn, &all, &clear),
              5)
        << run.output;
    EXPECT_GT(all, 0u);
    EXPECT_GT(floorPixels, int(all / 4)) << "the floor fills the lower part of the view";
    EXPECT_GT(floorDrawn, 0) << "something is drawn over the floor's area";
    EXPECT_LE(floorDrawn, floorPixels);
    // The floor itself is drawn, not only the walker standing on it.
    EXPECT_GT(floorDrawn, floorPixels / 2) << "most of the floor's area differs from the clear colour";
    // The walker's model stands where the walker is, drawn in its own
    // colour (0x50A050: green twice red and blue, red and blue alike) as the
    // lights leave it, neither washed out to white nor left out (the floor
    // behind it has more red than blue).
    unsigned walker = 0;
    ASSERT_EQ(std::sscanf(run.Saw("walker pixel").c_str(), "%x", &walker), 1) << run.output;
    const int red = int(walker >> 16 & 0xFF), green = int(walker >> 8 & 0xFF), blue = int(walker & 0xFF);
    EXPECT_GE(green, 2 * std::max(red, blue)) << std::hex << walker;
    EXPECT_LE(std::abs(red - blue), 8) << std::hex << walker;
    EXPECT_GT(green, 0x10) << std::hex << walker;
    // The level's lighting data gives its lighting slot the lamp and the fill,
    // and the frame's lighting captured them at the camera into the light
    // state drawing code reads.
    int slot = -1, inSet = -1;
    char captured[16] = {};
    float colour[3] = {}, ambient = 0.0f;
    ASSERT_EQ(std::sscanf(run.Saw("lights").c_str(), "slot %d, %d in the set, %15[a-z ], colour %f %f %f, ambient %f",
                          &slot, &inSet, captured, &colour[0], &colour[1], &colour[2], &ambient),
              7)
        << run.output;
    EXPECT_GE(slot, 0);
    EXPECT_EQ(inSet, 2);
    EXPECT_STREQ(captured, "captured");
    EXPECT_NEAR(colour[1], 0.9f, 1e-3f) << "the lamp's colour";
    EXPECT_NEAR(ambient, 0.3f, 1e-3f) << "the fill's colour";
}

// The walker's blob shadow lies on the floor under it, in the frame read
// back from the device: the floor beside its feet, inside the shadow's reach
// (0.6 from its middle, past its model's sides at 0.3), is darker the nearer
// it is, and the floor beyond the shadow is evenly lit on both sides.
// The main menu's new game starts from cleared save data: the game state byte
// a new game gives and the level entries' unset words.
TEST(SamplePlay, ChoosingNewGameInTheMainMenuClearsTheSaveData)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("new game save data"), "state 0 then 5 level words 65535") << run.output;
}

TEST(SamplePlay, TheWalkersShadowDarkensTheFloorBesideItsFeet)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int near[2] = {}, middle[2] = {}, beyond[2] = {}, far[2] = {};
    ASSERT_EQ(std::sscanf(run.Saw("floor by the feet").c_str(), "%d %d / %d %d / %d %d / %d %d", &near[0], &near[1],
                          &middle[0], &middle[1], &beyond[0], &beyond[1], &far[0], &far[1]),
              8)
        << run.output;
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side ? "right" : "left");
        EXPECT_GT(far[side], 60) << "the lit floor";
        EXPECT_NEAR(beyond[side], far[side], 6) << "no shadow past its reach";
        EXPECT_LT(middle[side], far[side] - 12) << run.Saw("floor by the feet");
        EXPECT_LT(near[side], middle[side] - 12) << "darker towards the middle: " << run.Saw("floor by the feet");
    }
}

// The walker under a pad plugged in during play: its A button joins it to
// port 0; its stick held forward (away from the camera, +z) asks for speed
// and heads the walker's velocity that way; released, the walker stops.
TEST(SamplePlay, APadJoinsPortZeroAndItsHeldStickDrivesTheWalker)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    int slot = -1;
    ASSERT_EQ(std::sscanf(run.Saw("joined").c_str(), "%d", &slot), 1) << run.output;
    EXPECT_EQ(run.Saw("pad"), "connected") << run.output;
    EXPECT_EQ(slot, 0) << "the pad's device slot";
    float stick = 0, v[3] = {};
    int animation = -1;
    ASSERT_EQ(std::sscanf(run.Saw("held").c_str(), "stick %f velocity %f %f %f animation %d", &stick, &v[0], &v[1],
                          &v[2], &animation),
              5)
        << run.output;
    EXPECT_GT(stick, 0.0f) << "the held stick asks for speed";
    EXPECT_GT(v[2], 1.0f) << "heading away from the camera";
    EXPECT_LT(std::fabs(v[0]), 0.2f * v[2]);
    const float heldSpeed = std::hypot(v[0], v[2]);
    ASSERT_EQ(std::sscanf(run.Saw("released").c_str(), "stick %f velocity %f %f %f animation %d", &stick, &v[0],
                          &v[1], &v[2], &animation),
              5)
        << run.output;
    EXPECT_EQ(stick, 0.0f);
    EXPECT_LT(std::hypot(v[0], v[2]), 0.25f * heldSpeed) << "released, the walker slows towards a stop";
}

// The walk on the level's floor: the level's physics file holds the walker
// up, so with the stick held forward it walks away from the camera
// along the floor, playing its walk entry (row 0), and released it stands
// still again in its idle entry.
TEST(SamplePlay, TheHeldStickWalksTheWalkerAlongTheFloorAndReleasedItStandsIdle)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    // The level's physics scene holds the physics file's bodies (the floor, the two boxes and the top the
    // platform clones its own from), the platform's own top, the walker's body and the collision queries.
    EXPECT_EQ(run.Saw("physics").rfind("scene yes", 0), 0u) << run.output;
    EXPECT_NE(run.Saw("physics").find("bodies 5 walker in collision level"), std::string::npos) << run.output;
    float from[3] = {}, to[3] = {};
    int walkFrames = -1;
    ASSERT_EQ(std::sscanf(run.Saw("walk").c_str(), "from %f %f %f to %f %f %f walk-frames %d", &from[0], &from[1],
                          &from[2], &to[0], &to[1], &to[2], &walkFrames),
              7)
        << run.output;
    const float dz = to[2] - from[2];
    EXPECT_GT(dz, 0.5f) << "walked away from the camera";
    EXPECT_LT(std::fabs(to[0] - from[0]), 0.2f * dz) << "along the stick's direction";
    EXPECT_NEAR(to[1], 0.0f, 0.05f) << "on the floor";
    EXPECT_GT(walkFrames, 10) << "playing its walk entry";
    float stick = 0, v[3] = {};
    int animation = -1;
    ASSERT_EQ(std::sscanf(run.Saw("held").c_str(), "stick %f velocity %f %f %f animation %d", &stick, &v[0], &v[1],
                          &v[2], &animation),
              5)
        << run.output;
    EXPECT_EQ(animation, 0) << "the walk entry while held";
    // 60 to 90 frames after release: standing, idle, on the floor.
    float moved = -1;
    char name[32] = {};
    ASSERT_EQ(std::sscanf(run.Saw("stop").c_str(), "moved %f animation %d %31s", &moved, &animation, name), 3)
        << run.output;
    EXPECT_LT(moved, 0.1f) << "standing still";
    EXPECT_EQ(animation, 1);
    EXPECT_STREQ(name, "idle");
    float at[3] = {};
    ASSERT_EQ(std::sscanf(run.Saw("released").c_str(), "stick %f velocity %f %f %f animation %d at %f %f %f", &stick,
                          &v[0], &v[1], &v[2], &animation, &at[0], &at[1], &at[2]),
              8)
        << run.output;
    EXPECT_NEAR(at[1], 0.0f, 0.05f);
}

// The door: walking on into the door's rectangle uses it (its "was used"
// byte becomes 1), and the door, whose flag 0x20 names this level, moves
// the character that went through to its first entry.
TEST(SamplePlay, WalkingIntoTheDoorUsesItAndMovesTheWalkerToItsEntry)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    int used = 0;
    float entry[3] = {};
    ASSERT_EQ(std::sscanf(run.Saw("door").c_str(), "used %d entry %f %f %f", &used, &entry[0], &entry[1], &entry[2]), 4)
        << run.output;
    EXPECT_EQ(used, 1);
    EXPECT_EQ(entry[0], 5.0f);
    EXPECT_EQ(entry[2], -3.0f);
    // One of the players' characters stands at the entry.
    bool atEntry = false;
    std::istringstream players(run.Saw("after door"));
    for (std::string one; std::getline(players, one, '/');) {
        float p[3] = {};
        if (std::sscanf(one.c_str(), "%f %f %f", &p[0], &p[1], &p[2]) == 3)
            atEntry |= std::hypot(p[0] - entry[0], p[2] - entry[2]) < 0.1f && std::fabs(p[1] - entry[1]) < 0.1f;
    }
    EXPECT_TRUE(atEntry) << run.Saw("after door");
}

// The area names one player character; the game's two player slots both
// hold it. The pad joined on port 0 drives the first only: the second
// stays computer-driven, reads no pad and stands while the first walks.
TEST(SamplePlay, ThePadOnPortZeroDrivesTheFirstPlayerOnly)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    int joined = -1;
    ASSERT_EQ(std::sscanf(run.Saw("joined").c_str(), "%d", &joined), 1) << run.output;
    int controlled[2] = {-1, -1}, pad[2] = {-1, -1}, record[2] = {-2, -2};
    ASSERT_EQ(std::sscanf(run.Saw("pads").c_str(), "player %d pad %d record %d / player %d pad %d record %d",
                          &controlled[0], &pad[0], &record[0], &controlled[1], &pad[1], &record[1]),
              6)
        << run.output;
    EXPECT_EQ(controlled[0], 1);
    EXPECT_EQ(pad[0], 0) << "the first player reads port 0's slot";
    EXPECT_EQ(record[0], joined) << "which reads the pad joined there";
    EXPECT_EQ(controlled[1], 0) << "the second player is computer-driven";
    EXPECT_NE(pad[1], pad[0]);
    EXPECT_EQ(record[1], -1) << "and reads no pad";
    float stick = -1, v[3] = {};
    int animation = -1;
    ASSERT_EQ(std::sscanf(run.Saw("second held").c_str(), "stick %f velocity %f %f %f animation %d", &stick, &v[0],
                          &v[1], &v[2], &animation),
              5)
        << run.output;
    EXPECT_EQ(stick, 0.0f);
    EXPECT_LT(std::hypot(v[0], v[2]), 0.1f) << "standing while the first player walks";
}

// The platform as the level loads it: "platform_a" of height 4 on the floor,
// every piece model its column needs named in the level's scene, and its
// "Height" property, raised by two steps, puts the top 6 steps up.
TEST(SamplePlay, ThePlatformsHeightPropertyRaisesWhereItsTopStands)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    constexpr float kStep = 0.09144f;
    const struct {
        const char* what;
        int height;
    } cases[] = {{"platform", 4}, {"raised", 6}};
    for (const auto& k : cases) {
        int height = -1, named = -1;
        float base[3] = {}, top[3] = {};
        ASSERT_EQ(std::sscanf(run.Saw(k.what).c_str(), "height %d base %f %f %f top %f %f %f named %d", &height,
                              &base[0], &base[1], &base[2], &top[0], &top[1], &top[2], &named),
                  8)
            << k.what << "\n" << run.output;
        EXPECT_EQ(height, k.height) << k.what;
        EXPECT_NEAR(base[0], 5.0f, 0.01f) << k.what;
        EXPECT_NEAR(base[1], 0.0f, 0.01f) << k.what;
        EXPECT_NEAR(top[1], base[1] + float(k.height) * kStep, 0.006f) << k.what;
        EXPECT_EQ(named, 5) << k.what << ": the top and the four column pieces";
    }
}

// The jump and the ride: out of the door the walker walks on and jumps onto
// the platform's top, and stands on the top's body at the base plus the
// height in steps; the platform's "Height" raised by two steps lifts the top
// at the next late update and the walker standing on it with it.
TEST(SamplePlay, TheWalkerJumpsOntoThePlatformsTopAndIsCarriedUpWhenItsHeightIsRaised)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    constexpr float kStep = 0.09144f;
    const struct {
        const char* what;
        int height;
    } cases[] = {{"on top", 4}, {"ridden", 6}};
    for (const auto& k : cases) {
        float at[3] = {}, top = 0.0f;
        int height = -1, ground = -1;
        char standing[8] = {};
        ASSERT_EQ(std::sscanf(run.Saw(k.what).c_str(), "at %f %f %f top %f height %d standing %7s ground %d", &at[0],
                              &at[1], &at[2], &top, &height, standing, &ground),
                  7)
            << k.what << "\n" << run.output;
        EXPECT_EQ(height, k.height) << k.what;
        EXPECT_NEAR(top, float(k.height) * kStep, 0.006f) << k.what << ": the top at the base plus the height";
        EXPECT_STREQ(standing, "yes") << k.what << ": on the top's body";
        EXPECT_EQ(ground & 1, 1) << k.what << ": on the ground (bit 1 also says near it)";
        EXPECT_NEAR(at[1], top, 0.03f) << k.what << ": the walker's feet on the top";
        EXPECT_NEAR(at[0], 5.0f, 0.5f) << k.what;
        EXPECT_NEAR(at[2], 0.0f, 0.5f) << k.what;
    }
}

// The start-up on the sample set fills every entry of the game's tables that
// is not marked optional. The start-up also makes the progress store over the
// save data's story region and the animation cache, which each level start
// gives its arena.
TEST(SamplePlay, AfterTheStartUpNoRequiredEntryIsEmpty)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("empty entries"), "none");
    EXPECT_GT(std::atoi(run.Saw("table entries").c_str()), 100) << run.Saw("table entries");
    EXPECT_EQ(run.Saw("progress store"), "story 327680") << "the save data's story region";
    EXPECT_EQ(run.Saw("anim cache"), "made");
    EXPECT_GT(std::atoi(run.Saw("shader cache files").c_str()), 0) << "the compiled shaders are kept for the next start";
    EXPECT_EQ(run.Saw("anim arena"), "819200") << "the level's arena";
#ifndef NDEBUG
    // The debug build would name each one at start-up.
    EXPECT_EQ(run.output.find("is empty after the start-up"), std::string::npos) << run.output;
#endif
}

// The in-game panel is made with the framework and updated every frame of
// play: its slower icon spin turns at 90 degrees a second, so 59 frames of a
// sixtieth of a second turn it 88.5 degrees.
TEST(SamplePlay, TheInGamePanelIsUpdatedEveryFrameOfPlay)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    float first = -1.0f, later = -1.0f;
    ASSERT_EQ(std::sscanf(run.Saw("panel").c_str(), "made spin %f", &first), 1) << run.output;
    ASSERT_EQ(std::sscanf(run.Saw("panel later").c_str(), "made spin %f", &later), 1) << run.output;
    EXPECT_NEAR(std::fmod(later - first + 360.0f, 360.0f), 88.5f, 0.1f);
}

// The HUD and the screen transitions are drawn on the screen over the level,
// as the device's frame shows them: the stud counter, shown as the game shows
// it, lights its amber at the top of the screen, centred; a covering fade, the
// plain one and the standard black cross-fade, leaves no pixel of the level,
// to the screen's edges.
TEST(SamplePlay, TheHudsStudCounterAndACoveringFadeAreDrawnOnTheScreenOverTheLevel)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    struct Pixels {
        int count = -1, box[4] = {}, width = 0, height = 0;
    };
    auto read = [&](const char* what) {
        Pixels p;
        std::sscanf(run.Saw(what).c_str(), "%d pixels from %d %d to %d %d of %d %d", &p.count, &p.box[0], &p.box[1],
                    &p.box[2], &p.box[3], &p.width, &p.height);
        return p;
    };
    const auto studs = read("hud studs");
    ASSERT_GT(studs.count, 10) << run.Saw("hud studs") << "\n" << run.output;
    EXPECT_LT(std::abs((studs.box[0] + studs.box[2]) / 2 - studs.width / 2), studs.width / 40)
        << "the counter is centred: " << run.Saw("hud studs");
    EXPECT_LT(studs.box[3], studs.height / 5) << "at the top of the screen: " << run.Saw("hud studs");
    EXPECT_GT(studs.box[1], 0) << run.Saw("hud studs");
    EXPECT_LT(studs.box[2] - studs.box[0], studs.width / 10) << "one small number: " << run.Saw("hud studs");
    for (const char* fade : {"faded", "faded black cross"}) {
        const auto faded = read(fade);
        ASSERT_GT(faded.width, 0) << fade << ": " << run.Saw(fade) << "\n" << run.output;
        EXPECT_EQ(faded.count, 0) << fade << ": pixels the covering fade left: " << run.Saw(fade);
    }
}

// Escape on the keyboard in play, pressed and let go, pauses the game and
// opens the pause page over the frozen level: its entries' texts from the
// game's text table, drawn in the menu's colours in the middle of the
// screen, where the level showed none. Escape again resumes play and the
// page is gone.
TEST(SamplePlay, EscapeInPlayOpensThePausePageAndEscapeAgainResumes)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    EXPECT_EQ(run.Saw("paused"), "menus 1: Resume / Options / Extras / Quit story") << run.output;
    int onPage = -1, inPlay = -1, after = -1;
    ASSERT_EQ(std::sscanf(run.Saw("pause page").c_str(), "menu text %d in play %d", &onPage, &inPlay), 2)
        << run.output;
    EXPECT_EQ(inPlay, 0) << "the level has none of the menu's colours in the middle";
    EXPECT_GT(onPage, 100) << "the page's entries are drawn over the frozen level";
    // Behind the page the frozen frame is the play frame the right way up:
    // the uncovered top and bottom bands follow the play frame's rows.
    int upright = 0, upsideDown = 0;
    ASSERT_EQ(std::sscanf(run.Saw("frozen frame").c_str(), "upright %d upside down %d", &upright, &upsideDown), 2)
        << run.output;
    EXPECT_GT(upright, 80) << run.Saw("frozen frame");
    EXPECT_GT(upright, upsideDown + 20) << run.Saw("frozen frame");
    EXPECT_EQ(run.Saw("resumed"), "menus 0") << run.output;
    ASSERT_EQ(std::sscanf(run.Saw("after the pause").c_str(), "menu text %d", &after), 1) << run.output;
    EXPECT_EQ(after, 0) << "back in play, the page is gone";
}

// A silver coin lies beside the start: its model, a row of the game's things
// list loaded from the things scene, is drawn where it lies, and the walker
// put onto it takes it and its ten studs are counted to the player.
TEST(SamplePlay, ThePlacedCoinIsDrawnInTheLevelAndTheWalkerTakesItsStuds)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int count = -1;
    unsigned box[4] = {}, size[2] = {};
    std::sscanf(run.Saw("coin pixels").c_str(), "%d pixels from %u %u to %u %u of %u %u", &count, &box[0], &box[1],
                &box[2], &box[3], &size[0], &size[1]);
    ASSERT_GT(count, 20) << run.Saw("coin pixels") << "\n" << run.Saw("coin") << "\n" << run.output;
    EXPECT_LT(box[2] - box[0], size[0] / 4) << "one small model: " << run.Saw("coin pixels");
    unsigned at[2] = {};
    ASSERT_EQ(std::sscanf(run.Saw("coin at").c_str(), "%u %u", &at[0], &at[1]), 2) << run.Saw("coin at");
    EXPECT_TRUE(at[0] >= box[0] && at[0] <= box[2] && at[1] >= box[1] && at[1] <= box[3])
        << "drawn where it lies: " << run.Saw("coin at") << " / " << run.Saw("coin pixels");
    EXPECT_EQ(run.Saw("coin taken"), "collected studs 10") << run.output;
}

// The start-up reads the game's effect slot table: a slot the file does not
// name holds no effect (a slot left as zero would name particle type 0). It
// also gives every level's effect table the game's six effect names.
TEST(SamplePlay, TheStartUpReadsTheEffectSlotTableAndNamesTheGamesLevelEffects)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("empty effect slots"), "201") << run.output;
    EXPECT_EQ(run.Saw("game effect names"), "6") << run.output;
}

} // namespace

// Each frame of play poses the moved characters: the standing walker is
// posed when the frame's draw state takes its request.
TEST(SamplePlay, EachFrameOfPlayPosesTheCharacters)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("pose"), "posed");
}

// The level's load gives it its pool of sixteen ice shells, all free at the start.
TEST(SamplePlay, TheLevelsLoadMakesItsPoolOfIceShells)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("ice shells"), "16 free 16") << run.output;
}

// The start-up sets up the placed detonator table in the permanent region
// with the game's four types, the second the walking bomb.
TEST(SamplePlay, TheStartUpSetsUpThePlacedDetonatorTableWithTheGamesFourTypes)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("detonators"), "records 12 types 4 Detonator") << run.output;
}

// A walker with the standard detonator taps the action button in play: the
// detonator is put down under its feet, and once its fuse has burnt down
// (10.7 s) it goes off and leaves its blast where it lay.
TEST(SamplePlay, AWalkersTappedDetonatorIsPutDownAndGoesOffWhenItsFuseHasBurntDown)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    float fromFeet = -1.0f;
    unsigned type = 99;
    ASSERT_EQ(std::sscanf(run.Saw("detonator placed").c_str(), "type %u from the feet %f", &type, &fromFeet), 2)
        << run.output;
    EXPECT_EQ(type, 0u);
    EXPECT_LT(fromFeet, 0.3f) << run.Saw("detonator placed");
    float seconds = 0.0f;
    unsigned options = 0;
    char where[32] = {};
    ASSERT_EQ(std::sscanf(run.Saw("detonator blast").c_str(), "went off after %f s blast %x %31[^\n]", &seconds, &options,
                          where),
              3)
        << run.Saw("detonator blast") << "\n"
        << run.output;
    EXPECT_NEAR(seconds, 10.7f, 0.1f);
    EXPECT_EQ(options, 0x4061u);
    EXPECT_STREQ(where, "where it lay");
}

// The level start gives the world the progress record its level keeps in the
// game progress.
TEST(SamplePlay, TheLevelStartGivesTheWorldItsLevelsProgressRecord)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("progress record"), "the level's own") << run.output;
}

// The cameras see the players: the first is where the walker stands.
TEST(SamplePlay, TheCamerasSeeThePlayerWhereItStands)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    int count = 0;
    float at[3] = {}, stood[3] = {};
    ASSERT_EQ(std::sscanf(run.Saw("camera players").c_str(), "%d, the first at %f %f %f", &count, &at[0], &at[1],
                          &at[2]),
              4)
        << run.Saw("camera players") << "\n"
        << run.output;
    EXPECT_GE(count, 1);
    ASSERT_EQ(std::sscanf(run.Saw("player").c_str(), "%f %f %f", &stood[0], &stood[1], &stood[2]), 3);
    for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(at[a], stood[a], 0.3f) << "axis " << a;
}

// Each frame's action update runs the player's spell-mode step: in spell mode 3 with its wand
// light lit, the walker's casts light up (its light flag is set).
TEST(SamplePlay, ThePlayersSpellModeStepLightsItsCastInTheWandLightMode)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("spell light"), "lit") << run.output;
}

// The start-up fills the social actions' ids: a shrug started on the standing
// walker is the Shrug action, and each frame's action update counts it down.
TEST(SamplePlay, AShrugStartedInPlayIsTheShrugActionAndRunsDown)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("shrug"), "Shrug counting down") << run.output;
}

// The start-up binds the Choose action; each frame's action update runs it: once the choose
// button is up the wheel closes onto the first usable sector and the action ends.
TEST(SamplePlay, TheChooseActionClosesTheWheelOntoAUsableSector)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("choose"), "Choose closed on 5, idle bound") << run.output;
}

// The pause's controller page runs the game's controls overlay: pushed over
// the pause page it opens the overlay, and once the overlay has closed the
// page goes and the pause page is back on top.
TEST(SamplePlay, TheControllerPageOpensTheControlsOverlayAndClosesWithIt)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    EXPECT_EQ(run.Saw("controller page"), "page 39 overlay 1") << run.output;
    EXPECT_EQ(run.Saw("controller page closed"), "back on page 2") << run.output;
}

// The permanent data load sets up the footprint ring the characters' update runs.
TEST(SamplePlay, ThePermanentLoadSetsUpTheFootprintRing)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("footprints"), "ring set up") << run.output;
}

// The permanent-data load resolves the named type ids once the character list
// is read: a name the list lacks leaves -1, so no id names the first type.
TEST(SamplePlay, ThePermanentLoadLeavesNoNamedTypeIdOnTheFirstType)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("named types"), "none resolved") << run.output;
}
