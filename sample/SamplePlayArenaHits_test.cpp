// What the arena's hits leave behind, as the play probe saw them: the
// prowler's flinch, the walker's bolt cast from afar at the caster and its
// picture, the caster stunned by the walker's punch, and the prowler brought
// back by its spawner after its death.
#include "game/characters/AnimationIds.h"
#include "sample/SampleArena.h"
#include "sample/SampleArenaCaster.h"
#include "sample/SampleSpellBolt.h"
#include "sample/SamplePlayRun_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>

using ry::test::PlayRun;
using ry::test::SamplePlayRun;

// The walker's spell bolt makes the prowler flinch: the hit puts it in the
// TakeHit action playing the bolt type's hit animation, in which it stands
// until the animation is over and it goes back to what it was doing. The
// walker's later blows, but the one that kills it, make it flinch the same
// way (its last bolt names the animation).
TEST(SamplePlay, TheWalkersBoltMakesTheProwlerFlinchUntilItsHitAnimationIsOver)
{
    const PlayRun& run = SamplePlayRun();
    int action = -2, takeHit = -1, animation = -2, bolts = -1, frames = -1;
    float pace = -1.0f;
    char over[8] = {};
    ASSERT_EQ(std::sscanf(run.Saw("spell reaction").c_str(),
                          "action %d take hit %d animation %d bolt's %d frames %d pace %f over %7s", &action, &takeHit,
                          &animation, &bolts, &frames, &pace, over),
              7)
        << run.output;
    EXPECT_GE(takeHit, 0);
    EXPECT_EQ(action, takeHit) << run.Saw("spell reaction");
    EXPECT_GE(bolts, 0) << "the bolt type names its hit animation";
    EXPECT_EQ(animation, bolts) << run.Saw("spell reaction");
    EXPECT_STREQ(over, "yes") << "the flinch ends: " << run.Saw("spell reaction");
    EXPECT_GT(frames, 10) << "it lasts its animation: " << run.Saw("spell reaction");
    EXPECT_LT(pace, 0.3f) << "it stands while it flinches: " << run.Saw("spell reaction");

    const std::string fight = run.Saw("fight");
    int blows = -1, reactions = -1;
    ASSERT_NE(fight.find("blows "), std::string::npos) << run.output;
    ASSERT_EQ(std::sscanf(fight.c_str() + fight.find("blows "), "blows %d", &blows), 1) << fight;
    ASSERT_NE(fight.find("reactions "), std::string::npos) << fight;
    ASSERT_EQ(std::sscanf(fight.c_str() + fight.find("reactions "), "reactions %d", &reactions), 1) << fight;
    EXPECT_EQ(reactions, blows - 1) << fight;
}

// From just beyond the caster's reach, the walker turns to the caster and
// casts: its bolt crosses the distance between them and takes the bolt's
// damage from the caster's hearts.
TEST(SamplePlay, TheWalkersBoltCrossesToTheFarCasterAndTakesItsHeart)
{
    const PlayRun& run = SamplePlayRun();
    int casts = -1, frames = -1;
    float from[3] = {}, distance = 0, flew = 0;
    ASSERT_EQ(std::sscanf(run.Saw("far cast").c_str(), "casts %d from %f %f %f distance %f flew %f frames %d", &casts,
                          &from[0], &from[1], &from[2], &distance, &flew, &frames),
              7)
        << run.output;
    EXPECT_GE(casts, 1);
    EXPECT_GT(distance, sample::kArenaCasterGiveUp - 0.5f) << "well away from the caster: " << run.Saw("far cast");
    EXPECT_GT(flew, distance - 1.5f) << "all the way to the caster: " << run.Saw("far cast");

    int before = -1, after = -1;
    ASSERT_EQ(std::sscanf(run.Saw("far hit").c_str(), "caster hearts %d to %d", &before, &after), 2) << run.output;
    EXPECT_GT(before, 0);
    EXPECT_EQ(after, before - sample::kSpellBoltDamage) << run.Saw("far hit");
}

// The walker's bolt on its way to the caster is drawn where its position
// projects in the frame read back, once the plain camera sees it past the
// wall's end.
TEST(SamplePlay, TheWalkersFarBoltIsDrawnWhereItsPositionProjects)
{
    const PlayRun& run = SamplePlayRun();
    const std::string picture = run.Saw("far bolt picture");
    unsigned px = 0, py = 0, pixel = 0, x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int nearest = -1, about = -1, all = -1;
    ASSERT_EQ(std::sscanf(picture.c_str(),
                          "at %u %u pixel %x nearest orange %d orange %d orange in all %d pixels from %u %u to %u %u",
                          &px, &py, &pixel, &nearest, &about, &all, &x0, &y0, &x1, &y1),
              10)
        << run.output;
    EXPECT_GE(nearest, 0) << picture;
    EXPECT_LE(nearest, 3) << "drawn at the point it projects to: " << picture;
    EXPECT_GT(about, 50) << picture;
    if (picture.find("caster bolt none") != std::string::npos) {
        EXPECT_EQ(about, all) << "no orange elsewhere: " << picture;
        EXPECT_LE(x0, px + 24);
        EXPECT_GE(x1 + 24, px);
        EXPECT_LE(y0, py + 24);
        EXPECT_GE(y1 + 24, py);
    }
}

// Punches stun those whose look has a stun: the walker's punch puts the
// caster in its reel without taking a heart. It turns to face the walker and
// slides straight back, away from it, at the reel's own speed (1.0 for a reel
// without one) until the reel is over; then it stands dazed in its stunned
// loop, and the stun ends.
TEST(SamplePlay, TheWalkersPunchStunsTheCasterWhichTurnsToItAndSlidesBack)
{
    const PlayRun& run = SamplePlayRun();
    const std::string stun = run.Saw("stun");
    int animation = -1, phase = -1, yaw = -1, toWalker = -1, before = -1, after = -1, presses = -1;
    float timer = 0, slide = 0;
    ASSERT_EQ(std::sscanf(stun.c_str(),
                          "animation %d phase %d timer %f slide %f yaw %d to the walker %d hearts %d to %d presses %d",
                          &animation, &phase, &timer, &slide, &yaw, &toWalker, &before, &after, &presses),
              9)
        << run.output;
    EXPECT_EQ(animation, kAnimStun) << stun;
    EXPECT_EQ(phase, 0) << "a reel, not a held stun: " << stun;
    EXPECT_GT(timer, 0.5f) << "as long as the reel: " << stun;
    EXPECT_FLOAT_EQ(slide, 1.0f) << stun;
    EXPECT_LT(std::abs(int(int16_t(uint16_t(yaw - toWalker)))), 600) << "facing the walker: " << stun;
    EXPECT_GT(before, 0);
    EXPECT_EQ(after, before) << "the stun takes no heart: " << stun;

    const std::string slid = run.Saw("stun slide");
    int reeled = -1, dazed = -1, dazedAnimation = -1, then = -2;
    float away = 0, aside = 0, from[3] = {};
    ASSERT_EQ(std::sscanf(slid.c_str(),
                          "reeled %d frames away %f aside %f from %f %f %f, dazed %d frames animation %d, then action %d",
                          &reeled, &away, &aside, &from[0], &from[1], &from[2], &dazed, &dazedAnimation, &then),
              9)
        << slid;
    EXPECT_GT(reeled, 10) << slid;
    EXPECT_GT(away, 0.5f) << "slid back from the walker: " << slid;
    EXPECT_LT(away, 2.0f) << slid;
    EXPECT_LT(aside, 0.2f * away) << "straight back: " << slid;
    EXPECT_GT(dazed, 10) << slid;
    EXPECT_EQ(dazedAnimation, kAnimStunned) << slid;
    EXPECT_EQ(then, -1) << "the stun over, it stands free: " << slid;
}

// The killing blow breaks the prowler's body apart into its model's pieces
// (the sample's model is one mesh: one piece): they fly out from where it
// stood, come down onto the floor and lie there a few seconds before they
// are gone.
TEST(SamplePlay, TheKilledProwlerBreaksIntoPiecesThatLandAndAreGone)
{
    const PlayRun& run = SamplePlayRun();
    const std::string line = run.Saw("prowler pieces");
    int pieces = -1, first = -1, landed = -1, gone = -1, frames = -1;
    float nearest = -1, farthest = -1, lowest = 0, highest = 0;
    ASSERT_EQ(std::sscanf(line.c_str(),
                          "pieces %d from frame %d nearest %f farthest %f landed %d between %f and %f gone at %d of %d",
                          &pieces, &first, &nearest, &farthest, &landed, &lowest, &highest, &gone, &frames),
              9)
        << run.output;
    EXPECT_GE(pieces, 1) << line;
    EXPECT_GE(first, 0) << "at its death: " << line;
    EXPECT_LT(first, 5) << line;
    EXPECT_LT(nearest, 1.0f) << "setting out from the body: " << line;
    EXPECT_GT(farthest, nearest) << "flying apart: " << line;
    EXPECT_EQ(landed, pieces) << "every piece came down: " << line;
    EXPECT_NEAR(lowest, 0.0f, 0.3f) << "on the floor: " << line;
    EXPECT_NEAR(highest, 0.0f, 0.3f) << line;
    EXPECT_GT(gone, first) << "gone some time after: " << line;
}

// Killed, the prowler leaves play (its record out of action) and waits out
// its spawner's delay; then the spawner brings it back at its post with its
// hearts full.
TEST(SamplePlay, TheDeadProwlerComesBackAtItsSpawnersPostWithFullHearts)
{
    const PlayRun& run = SamplePlayRun();
    const std::string after = run.Saw("prowler after death");
    EXPECT_NE(after.find("life 3"), std::string::npos) << "dying: " << after;
    EXPECT_NE(after.find("active 0 ai 1"), std::string::npos) << "out of play, waiting for its spawner: " << after;
    int frames = -1, hearts = -1, of = -1;
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(run.Saw("prowler back").c_str(), "after %d frames at %f %f %f hearts %d of %d", &frames, &x,
                          &y, &z, &hearts, &of),
              6)
        << run.Saw("prowler back") << "\n" << after;
    EXPECT_NEAR(x, sample::kArenaProwler[0], 0.3f) << "at its post";
    EXPECT_NEAR(z, sample::kArenaProwler[2], 0.3f);
    EXPECT_GT(of, 0);
    EXPECT_EQ(hearts, of) << "its hearts full again";
}
