// The arena played after the sample level: its graph and spawner, the
// prowler's patrol, chase and attack, as the play probe saw them.
#include "sample/SampleArena.h"
#include "sample/SampleArenaCaster.h"
#include "sample/SampleCharacter.h"
#include "sample/SampleSpellBolt.h"
#include "sample/SampleData.h"
#include "sample/SampleHudRow_test.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

using ry::test::PlayRun;
using ry::test::SamplePlayRun;
using namespace sample_test;

} // namespace

// After the sample level, the level list's second level, the arena, is asked
// for with the game's level change: it loads and plays with its editor data's
// navigation graph and spawner, and the player's pad drives the walker there
// as in the first level (its pad slot is the first again).
TEST(SamplePlay, TheArenaPlaysAfterTheSampleLevelWithItsGraphAndSpawnerAndThePadDrivesTheWalker)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.Saw("budget"), "missing") << run.output;
    int level = -1, cells = -1, spawners = -1;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("arena").c_str(), "level %d cells %d spawners %d player %f %f %f", &level, &cells,
                          &spawners, &x, &y, &z),
              6)
        << run.output;
    EXPECT_EQ(level, sample::SampleData_LevelIndex("arena"));
    EXPECT_EQ(cells, 6) << "the graph's cells round the wall and on the step";
    EXPECT_EQ(spawners, 2) << "the prowler's and the caster's";
    EXPECT_NEAR(x, 0.0f, 0.25f) << "at the arena's start";
    EXPECT_NEAR(z, -6.0f, 0.25f);
    // Held forward, the stick walks the walker from its start to the wall.
    ASSERT_EQ(std::sscanf(run.Saw("approach").c_str(), "%f %f %f", &x, &y, &z), 3) << run.output;
    EXPECT_GT(z, -2.0f);
    EXPECT_LT(z, -0.3f) << "short of the wall";
}

// The spawner makes the prowler of its type at its post on the level's
// start, with a brain standing in its cell of the level's graph and the
// prowler's script running in the character's own script instance; with the
// walker at the level's start, beyond its sight, the script keeps it in its
// first state.
TEST(SamplePlay, TheArenasSpawnerMakesTheProwlerAtItsPostWithItsScriptAndItsBrainOnTheGraph)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    char script[32] = {}, state[32] = {}, brain[8] = {};
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("prowler").c_str(), "at %f %f %f script %31s state %31s brain %7s", &x, &y, &z, script,
                          state, brain),
              6)
        << run.output;
    EXPECT_STREQ(script, "prowler");
    EXPECT_STREQ(state, "Base") << "the walker is out of its sight";
    EXPECT_STREQ(brain, "yes");
    EXPECT_NEAR(x, -3.0f, 0.25f) << "at its spawner's post";
    EXPECT_NEAR(z, 5.0f, 0.25f);
    EXPECT_EQ(run.Saw("chase cells").substr(0, 1), "3") << "its brain stands in the cell of its side of the wall";
}

// The prowler walks its patrol path along its side of the wall until the
// walker, come up to the wall, is within its sight; then it chases the walker
// over the level's graph: from its own cell round one end of the wall (the
// cell at the west or the east end) into the walker's cell, and within reach
// its script turns to attacking it and presses its attack button.
TEST(SamplePlay, TheProwlerPatrolsThenChasesTheWalkerRoundTheWallOverTheGraphAndTurnsToAttack)
{
    const PlayRun& run = SamplePlayRun();
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    float from = 0, to = 0;
    ASSERT_EQ(std::sscanf(run.Saw("patrol").c_str(), "x %f to %f", &from, &to), 2) << run.output;
    EXPECT_GT(to - from, 3.0f) << "along the patrol path between its two points";
    EXPECT_NE(run.Saw("patrol").find("state Base"), std::string::npos) << run.output;

    const std::string cells = run.Saw("chase cells");
    EXPECT_TRUE(cells == "3 1 0" || cells == "3 2 0") << "its cell, one end of the wall, the walker's: " << cells;
    EXPECT_NE((" " + run.Saw("chase states") + " ").find(" Chase "), std::string::npos) << run.output;
    float closest = 0;
    ASSERT_EQ(std::sscanf(run.Saw("chase").c_str(), "closest %f", &closest), 1) << run.output;
    EXPECT_LT(closest, 2.0f) << "it reached the walker";
    // Within reach it presses the attack button, as a player's pad would.
    const std::string attack = run.Saw("attack");
    EXPECT_NE(attack.find("pressed yes"), std::string::npos) << attack;
    EXPECT_NE((" " + attack + " ").find(" Attack"), std::string::npos) << attack;
}

// The prowler's punch reaches the walker standing within its reach and lands:
// the walker loses a heart.
TEST(SamplePlay, TheProwlersPunchLandsAndTheWalkerLosesAHeart)
{
    const PlayRun& run = SamplePlayRun();
    int before = -1, after = -1;
    ASSERT_EQ(std::sscanf(run.Saw("attack").c_str(), "hearts %d to %d", &before, &after), 2) << run.output;
    EXPECT_GT(before, 0);
    EXPECT_EQ(after, before - 1) << "one blow, one heart";
}

// A hit slides the HUD in: the walker's row holds its icon at the corner and
// a heart for each of its hit points at the places the row puts them, the
// lost ones faint, as the window shows it; after its respawn the row is full.
TEST(SamplePlay, TheHudShowsTheWalkersIconAndHeartRowAfterTheHitAndAfterTheRespawn)
{
    const PlayRun& run = SamplePlayRun();
    for (const char* when : {"hud row after the hit", "hud row after the respawn"}) {
        const HeartRow row = ReadHeartRow(run.Saw(when));
        ASSERT_GT(row.of, 0) << when << ": " << run.Saw(when);
        EXPECT_TRUE(IconColour(row.icon)) << when << ", the walker's icon at its corner: " << run.Saw(when);
        ASSERT_EQ(int(row.hearts.size()), row.of) << run.Saw(when);
        for (int i = 0; i < row.of; ++i)
            EXPECT_TRUE(HeartColour(row.hearts[size_t(i)])) << when << " heart " << i << ": " << run.Saw(when);
        EXPECT_FALSE(HeartColour(row.past)) << when << ", one past the row: " << run.Saw(when);
    }
    // A lost heart is drawn at half its alpha: fainter than the full ones,
    // which come first. The shot may be a blow older than the hit points
    // printed with it, so it holds at least that many full hearts.
    auto fullHearts = [](const HeartRow& row) {
        int full = 0;
        while (full < int(row.hearts.size()) &&
               (row.hearts[size_t(full)] >> 16 & 0xFF) * 10 >= (row.hearts[0] >> 16 & 0xFF) * 9)
            ++full;
        for (size_t i = size_t(full); i < row.hearts.size(); ++i)
            EXPECT_LT((row.hearts[i] >> 16 & 0xFF) * 4, (row.hearts[0] >> 16 & 0xFF) * 3) << "faint after the full " << i;
        return full;
    };
    const HeartRow hit = ReadHeartRow(run.Saw("hud row after the hit"));
    EXPECT_LT(hit.hitPoints, hit.of);
    const int full = fullHearts(hit);
    EXPECT_GE(full, hit.hitPoints) << run.Saw("hud row after the hit");
    EXPECT_LT(full, hit.of) << "the lost heart shows faint: " << run.Saw("hud row after the hit");
    const HeartRow back = ReadHeartRow(run.Saw("hud row after the respawn"));
    EXPECT_EQ(back.hitPoints, back.of) << "restored";
    EXPECT_EQ(fullHearts(back), back.of) << "every heart full again: " << run.Saw("hud row after the respawn");
}

// The walker stands while the prowler's blows take its hearts; killed, it
// stays in play and comes back at the level's respawn point, its start, with
// its hearts restored.
TEST(SamplePlay, TheWalkerKilledByTheProwlerRespawnsAtItsStartWithItsHeartsRestored)
{
    const PlayRun& run = SamplePlayRun();
    int hearts = -1, of = -1;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("respawn").c_str(), "hearts %d of %d at %f %f %f", &hearts, &of, &x, &y, &z), 5)
        << run.output;
    EXPECT_GT(of, 0);
    EXPECT_EQ(hearts, of);
    EXPECT_NEAR(x, 0.0f, 0.25f) << "at the arena's start";
    EXPECT_NEAR(z, -6.0f, 0.25f);
    EXPECT_EQ(run.Saw("killed"), "missing") << "the walker's record stays in play";
}

// Up on the step, the walker goes up to the prowler and punches it with the
// pad's attack button: each blow of its punch chain lands, takes one of the
// three hearts the walker's spell bolt left it and pushes it away from the
// walker, and the third kills it.
TEST(SamplePlay, TheWalkersPunchesKnockTheProwlerBackAndKillItInThreeBlows)
{
    const PlayRun& run = SamplePlayRun();
    int hearts = -1, blows = -1;
    char punched[8] = {}, flashed[8] = {}, died[8] = {};
    float knocked = 0;
    ASSERT_EQ(std::sscanf(run.Saw("fight").c_str(), "prowler hearts %d blows %d punched %7s flashed %7s knocked %f died %7s",
                          &hearts, &blows, punched, flashed, &knocked, died),
              6)
        << run.output;
    EXPECT_STREQ(punched, "yes") << "the walker's punch action ran";
    EXPECT_EQ(blows, 3);
    EXPECT_EQ(hearts, 0);
    EXPECT_GT(knocked, 0.5f) << "pushed away from the walker by a blow";
    EXPECT_STREQ(died, "yes");
}

// The first blow flashes the prowler: its hit flash starts at its full length
// and runs down while the walker goes on, and in the frame read back the
// prowler, about where the player's view puts it, is drawn red, its violet
// gone.
TEST(SamplePlay, TheWalkersBlowFlashesTheProwlerRedInThePicture)
{
    const PlayRun& run = SamplePlayRun();
    float start = -1.0f, later = -1.0f;
    unsigned x = 0, y = 0, pixel = 0;
    int violet = -1, red = -1;
    ASSERT_EQ(std::sscanf(run.Saw("flash").c_str(), "hit time %f then %f picture at %u %u pixel %x violet %d red %d",
                          &start, &later, &x, &y, &pixel, &violet, &red),
              7)
        << run.output;
    EXPECT_GT(start, 0.3f) << "just after the blow";
    EXPECT_LE(later, start) << "running down";
    // The walker may stand between the camera and the prowler as it punches:
    // where the prowler shows, it shows red.
    if (red + violet > 0) {
        EXPECT_GT(red, 100) << run.Saw("flash");
        EXPECT_EQ(violet, 0) << run.Saw("flash");
    }
    EXPECT_NE(run.Saw("fight").find("flashed yes"), std::string::npos) << run.Saw("fight");
}

// The walker's punches go through its punch chain: the chain's first, second
// and third blows (the rows punch1_1, punch1_2 and punch1_3 of the game's
// animation names, 83, 87 and 88) play in turn.
TEST(SamplePlay, TheWalkersPunchesStepThroughItsPunchChain)
{
    const PlayRun& run = SamplePlayRun();
    const std::string combo = run.Saw("combo");
    EXPECT_NE((combo + " ").find(" 83 87 88 "), std::string::npos) << combo;
}

// After its respawn the walker runs round the wall and jumps onto the step
// away from the link's landing; the prowler's route after it goes over the
// graph to the floor before the step, whose top only the graph's jump link
// reaches, and at the link it jumps: it rises above the floor, in its state
// and in the picture, where it is drawn at the point the player's view puts
// it, above the floor under it.
TEST(SamplePlay, TheWalkerClimbsTheStepAndTheProwlerJumpsAtTheGraphsJumpLink)
{
    const PlayRun& run = SamplePlayRun();
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("climb").c_str(), "on the step at %f %f %f", &x, &y, &z), 3) << run.output;
    EXPECT_GT(y, 0.45f) << "on the step's top";
    EXPECT_NE((" " + run.Saw("link cells") + " ").find(" 4 "), std::string::npos) << "the floor before the step";
    EXPECT_EQ(run.Saw("link route"), "5") << "from there its route leads over the link onto the step's top";
    const std::string jump = run.Saw("link jump");
    EXPECT_EQ(jump.rfind("up jumped yes", 0), 0u) << jump;
    const size_t at = jump.find("highest ");
    ASSERT_NE(at, std::string::npos) << run.output;
    float highest = 0;
    int route = -1;
    ASSERT_EQ(std::sscanf(jump.c_str() + at, "highest %f route %d", &highest, &route), 2) << jump;
    EXPECT_GT(highest, 0.3f) << "it jumped: " << jump;
    EXPECT_GE(route, 1) << "its route holds the link";
    float height = 0, overX = 0, overZ = 0;
    int lowest = -1, floor = -1, violet = -1;
    unsigned px = 0, py = 0, pixel = 0;
    ASSERT_EQ(std::sscanf(run.Saw("link picture").c_str(),
                          "height %f lowest violet row %d floor row %d over %f %f at %u %u pixel %x violet %d", &height,
                          &lowest, &floor, &overX, &overZ, &px, &py, &pixel, &violet),
              9)
        << run.output;
    EXPECT_GT(height, 0.2f);
    EXPECT_GT(violet, 100) << "drawn where it is";
    EXPECT_GE(lowest, 0);
    EXPECT_LT(lowest, floor) << "above the floor under it";
}

namespace {

// The point the prowler leaves the floor from: the link's start, at the
// floor's cell middle, moved its start radius towards the landing.
void TakeOffPoint(float* out)
{
    const auto& from = sample::kArenaCells[sample::kArenaJumpUp[0]];
    const auto& to = sample::kArenaCells[sample::kArenaJumpUp[1]];
    const float sx = 0.5f * (from[0] + from[2]), sz = 0.5f * (from[1] + from[3]);
    const float dx = 0.5f * (to[0] + to[2]) - sx, dz = 0.5f * (to[1] + to[3]) - sz;
    const float run = std::hypot(dx, dz);
    out[0] = sx + dx / run * 0.5f;
    out[1] = sz + dz / run * 0.5f;
}

bool OnTheStepsTop(float x, float z)
{
    const auto& top = sample::kArenaCells[sample::kArenaJumpUp[1]];
    return x > top[0] && x < top[2] && z > top[1] && z < top[3];
}

} // namespace

// The prowler's jump crosses the link: it leaves the floor at the link's
// take-off point, goes over in the air (read back at the top of its flight,
// part of the way across) and comes down standing on the step's top, in the
// step's cell; standing there it is drawn where the player's view puts it.
TEST(SamplePlay, TheProwlersJumpTakesOffAtTheLinkCrossesInTheAirAndLandsOnTheStep)
{
    const PlayRun& run = SamplePlayRun();
    float off[3] = {}, down[3] = {};
    int cell = -1, ground = -1, frames = -1;
    ASSERT_EQ(std::sscanf(run.Saw("link flight").c_str(),
                          "took off at %f %f %f landed at %f %f %f cell %d on ground %d frames %d", &off[0], &off[1],
                          &off[2], &down[0], &down[1], &down[2], &cell, &ground, &frames),
              9)
        << run.Saw("link flight") << "\n" << run.output;
    float takeOff[2] = {};
    TakeOffPoint(takeOff);
    EXPECT_LT(std::hypot(off[0] - takeOff[0], off[2] - takeOff[1]), 0.5f) << "from the link's take-off point";
    EXPECT_NEAR(off[1], 0.0f, 0.05f) << "off the floor";
    const float step = 2.0f * sample::kArenaStep[1];
    EXPECT_NEAR(down[1], step, 0.08f) << "down on the step's top";
    EXPECT_TRUE(OnTheStepsTop(down[0], down[2])) << run.Saw("link flight");
    EXPECT_EQ(cell, sample::kArenaJumpUp[1]);
    EXPECT_NE(ground, 0) << "standing";
    EXPECT_GT(frames, 10) << "a flight, not a step up";
    const float across = std::hypot(down[0] - off[0], down[2] - off[2]);
    EXPECT_GT(across, 1.0f) << "over, not straight up at the take-off";

    // The top of the flight lies on the way over.
    float height = 0, overX = 0, overZ = 0;
    const std::string air = run.Saw("link picture");
    const size_t h = air.find("height ");
    ASSERT_NE(h, std::string::npos) << air;
    ASSERT_EQ(std::sscanf(air.c_str() + h, "height %f", &height), 1) << air;
    const size_t o = air.find(" over ");
    ASSERT_NE(o, std::string::npos) << air;
    ASSERT_EQ(std::sscanf(air.c_str() + o, " over %f %f", &overX, &overZ), 2) << air;
    EXPECT_GT(height, step) << "above the step's top";
    const float part = std::hypot(overX - off[0], overZ - off[2]);
    EXPECT_GT(part, 0.3f) << air;
    EXPECT_LT(part, across + 0.3f) << air;

    float sx = 0, sy = 0, sz = 0;
    unsigned px = 0, py = 0, pixel = 0;
    int violet = -1, red = -1;
    ASSERT_EQ(std::sscanf(run.Saw("link landing picture").c_str(), "standing at %f %f %f at %u %u pixel %x violet %d red %d",
                          &sx, &sy, &sz, &px, &py, &pixel, &violet, &red),
              8)
        << run.output;
    EXPECT_TRUE(OnTheStepsTop(sx, sz));
    EXPECT_GT(violet, 1000) << "drawn where it stands: " << run.Saw("link landing picture");
    EXPECT_EQ(red, 0);
}

// As the prowler closes in on the walker on its side of the wall, both before
// the wall as the camera looks, it is drawn in front of the wall: about the
// point its middle projects to the picture is its violet, the wall's face
// just behind it low down is hidden by it, and above its head the wall shows.
TEST(SamplePlay, TheChasingProwlerIsDrawnInFrontOfTheWall)
{
    const PlayRun& run = SamplePlayRun();
    char low[16] = {}, high[16] = {};
    unsigned px = 0, py = 0, pixel = 0;
    int violet = -1;
    ASSERT_EQ(std::sscanf(run.Saw("wall picture").c_str(), "wall low %15s high %15s at %u %u pixel %x violet %d", low,
                          high, &px, &py, &pixel, &violet),
              6)
        << run.output;
    EXPECT_GT(violet, 1000) << run.Saw("wall picture");
    EXPECT_STREQ(low, "violet") << "the prowler hides the wall behind it: " << run.Saw("wall picture");
    EXPECT_STREQ(high, "grey") << "the wall shows above its head: " << run.Saw("wall picture");
}

// Back at its start after its death, the walker turns to the prowler and
// presses the action button: the Shoot action starts at once, and its
// animation's key frame, not the press, releases the spell bolt, from the
// walker's middle at half its height (it has no hand locator); the bolt
// meets the prowler and takes the bolt's damage from its hearts, and the
// prowler flashes as a punch makes it. The walker's attack button, which
// punches, had no part in it.
TEST(SamplePlay, TheWalkersSpellBoltLeavesAtItsKeyFrameAndTakesAHeartFromTheProwler)
{
    const PlayRun& run = SamplePlayRun();
    int started = -1, released = -1, key = -1;
    float frame = -1.0f;
    ASSERT_EQ(std::sscanf(run.Saw("spell cast").c_str(),
                          "started %d released %d frames after the press at animation frame %f key %d", &started,
                          &released, &frame, &key),
              4)
        << run.output;
    EXPECT_EQ(key, sample::kShootReleaseFrame);
    EXPECT_GE(started, 0);
    EXPECT_LE(started, 3) << "the press starts the Shoot action";
    EXPECT_GE(released, started + 10) << "the key frame releases the bolt, some frames into the animation";
    EXPECT_GE(frame, float(key)) << "released on its key frame";
    EXPECT_LT(frame, float(key) + 1.5f) << "and not later";

    float from[3], walker[3], ahead = 9, aside = 9, up = 9, flew = 0;
    int frames = 0;
    ASSERT_EQ(std::sscanf(run.Saw("spell bolt").c_str(),
                          "from %f %f %f walker %f %f %f ahead %f aside %f up %f flew %f frames %d", &from[0], &from[1],
                          &from[2], &walker[0], &walker[1], &walker[2], &ahead, &aside, &up, &flew, &frames),
              11)
        << run.output;
    EXPECT_LT(std::fabs(ahead), 0.35f) << run.Saw("spell bolt");
    EXPECT_LT(std::fabs(aside), 0.35f) << run.Saw("spell bolt");
    EXPECT_NEAR(up, 0.5f, 0.1f) << "half the walker's height: " << run.Saw("spell bolt");
    // The prowler is often at the walker by then and the bolt meets it as it
    // sets out; its flight is the caster's bolt's to show.
    EXPECT_GE(flew, 0.0f) << run.Saw("spell bolt");
    EXPECT_LT(flew, 12.0f) << "it ended on the prowler, not at its range: " << run.Saw("spell bolt");

    int before = -1, after = -1;
    char flashed[8] = {}, punched[8] = {};
    float knocked = 0;
    ASSERT_EQ(std::sscanf(run.Saw("spell hit").c_str(), "prowler hearts %d to %d flashed %7s knocked %f punched %7s",
                          &before, &after, flashed, &knocked, punched),
              5)
        << run.output;
    EXPECT_EQ(after, before - sample::kSpellBoltDamage) << run.Saw("spell hit");
    EXPECT_STREQ(flashed, "yes");
    EXPECT_STREQ(punched, "no") << "the bolt took it, not a blow";
}

// The caster stands in its corner through the prowler's walk without casting;
// once the walker comes within its sight it turns to it and casts: the bolt
// is the caster's own, of the spell type, from its middle at half its height
// on its animation's key frame, and it takes the bolt's damage from the
// walker's hearts.
TEST(SamplePlay, TheCasterCastsOnlyOnceTheWalkerComesAndItsBoltTakesAHeartFromTheWalker)
{
    const PlayRun& run = SamplePlayRun();
    char script[32] = {}, state[32] = {};
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("caster").c_str(), "at %f %f %f script %31s state %31s", &x, &y, &z, script, state), 5)
        << run.output;
    EXPECT_NEAR(x, sample::kArenaCaster[0], 0.25f);
    EXPECT_NEAR(z, sample::kArenaCaster[2], 0.25f);
    EXPECT_STREQ(script, sample::kArenaCasterScript);
    EXPECT_STREQ(state, "Base");
    EXPECT_EQ(run.Saw("caster before"), "state Base bolts 0") << "it kept out of the prowler's walk";

    const std::string cast = run.Saw("caster cast");
    EXPECT_NE((" " + cast + " ").find(" Cast "), std::string::npos) << cast;
    int shootFrames = 0;
    ASSERT_NE(cast.find("shoot frames "), std::string::npos) << run.output;
    EXPECT_GT(std::sscanf(cast.c_str() + cast.find("shoot frames "), "shoot frames %d", &shootFrames), 0);
    EXPECT_GT(shootFrames, 0) << "it played its Shoot action: " << cast;

    char owner[16] = {};
    int type = -1;
    float from[3], at[3], off = 9, up = 9, frame = -1;
    ASSERT_EQ(std::sscanf(run.Saw("caster bolt").c_str(),
                          "owner %15s type %d from %f %f %f caster %f %f %f off %f up %f at animation frame %f", owner,
                          &type, &from[0], &from[1], &from[2], &at[0], &at[1], &at[2], &off, &up, &frame),
              11)
        << run.output;
    EXPECT_STREQ(owner, "caster");
    EXPECT_GE(type, 0);
    EXPECT_LT(off, 0.35f) << run.Saw("caster bolt");
    EXPECT_NEAR(up, 0.7f, 0.1f) << "half the caster's height: " << run.Saw("caster bolt");
    EXPECT_GE(frame, float(sample::kShootReleaseFrame)) << run.Saw("caster bolt");

    int before = -1, after = -1;
    ASSERT_EQ(std::sscanf(run.Saw("caster hit").c_str(), "walker hearts %d to %d", &before, &after), 2) << run.output;
    EXPECT_GT(before, 0);
    EXPECT_EQ(after, before - sample::kSpellBoltDamage) << run.Saw("caster hit");
}

// A frame read back while the caster's bolt flies shows it drawn where its
// position projects: the pixel there is the bolt's orange, and the picture's
// orange is all about that point.
TEST(SamplePlay, TheCastersBoltIsDrawnWhereItsPositionProjects)
{
    const PlayRun& run = SamplePlayRun();
    unsigned px = 0, py = 0, pixel = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int nearest = -1, about = -1, all = -1;
    ASSERT_EQ(std::sscanf(run.Saw("bolt picture").c_str(),
                          "at %u %u pixel %x nearest orange %d orange %d orange in all %d pixels from %u %u to %u %u",
                          &px, &py, &pixel, &nearest, &about, &all, &x0, &y0, &x1, &y1),
              10)
        << run.output;
    EXPECT_GE(nearest, 0) << run.Saw("bolt picture");
    EXPECT_LE(nearest, 3) << "drawn at the point it projects to: " << run.Saw("bolt picture");
    EXPECT_GT(about, 50) << run.Saw("bolt picture");
    EXPECT_EQ(about, all) << "no orange elsewhere: " << run.Saw("bolt picture");
    EXPECT_LE(x0, px + 24);
    EXPECT_GE(x1 + 24, px);
    EXPECT_LE(y0, py + 24);
    EXPECT_GE(y1 + 24, py);
}
