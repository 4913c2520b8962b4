/*
 * Checks the scene update with samplers that record the times they are asked for, so no real curve
 * or joint data is needed. The fixture wires one special, one locator of 30 frames and one view
 * into a scene; each test sets the locator's time and flags, runs RySceneUpdate and looks at the
 * recorded times, the flags and the matrices. Texture animation is tested on sets built by hand
 * and passed straight to RyTexAnimUpdate. The samplers are global, so they are swapped in before
 * each test and put back after it.
 */
#include "ry2api/ry3d/rysceneupdate.h"

#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/rytexanimset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Recording samplers: the joint sampler poses the matrix at the time asked
// and gives the opacity set here; the curve sampler returns the time.
struct Recorder {
    std::vector<float> jointTimes;
    std::vector<float> curveTimes;
    float opacity = 1.0f;
};
// The samplers are plain function pointers without a context argument, so they reach the running
// test's recorder through this pointer.
Recorder* g_rec = nullptr;

// Writes an identity matrix, whose diagonal is every fifth element, and puts the time into the x
// translation, so a matrix shows which frame it was posed at.
void Joint(RySceneAnimView*, int32_t, float time, float* m, float* opacity)
{
    g_rec->jointTimes.push_back(time);
    for (int i = 0; i < 16; ++i)
        m[i] = i % 5 == 0 ? 1.0f : 0.0f;
    m[12] = time;
    *opacity = g_rec->opacity;
}

void Curve(RyAnimCurveSet*, int32_t, float t, float* out)
{
    g_rec->curveTimes.push_back(t);
    // The added half tells integer channels from float ones: at time 3 the first store 3 and the
    // second 3.5.
    out[0] = t + 0.5f;
    out[1] = out[2] = out[3] = 0.0f;
}

class SceneUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_rec = &rec_;
        // Saved before the doubles go in, so that TearDown can restore the real samplers.
        saved_ = rySceneUpdateSamplers;
        rySceneUpdateSamplers = {Joint, Curve};
        RySetTimeScale(0.0f);
        RySetLocatorAnimation(1);
        // An offset of 100 is easy to tell from the frame number that the joint double writes to
        // the same element.
        special_.matrix.m[3][0] = 100.0f;
        special_.flags = RY_SPECIAL_VISIBLE;
        display_.specialCount = 1;
        display_.specials = &special_;
        scene_.displayRecord = &display_;
        // Below version 6 the scene's own rate word is not consulted, so the global rate applies.
        scene_.version = 4;
        set_.locators.data = &locator_;
        set_.locators.count = 1;
        scene_.locatorAnims = &set_;
        // The view only has to be non-null to count as a player; the doubles do not look at it.
        views_[0] = reinterpret_cast<RySceneAnimView*>(&rec_);
        scene_.curveSetViews = views_;
        scene_.curveSetCount = 1;
        locator_.frameCount = 30;
        locator_.speed = 1.0f;
        locator_.specialIndex = 0;
        locator_.playerIndex = 0;
        locator_.flags = RY_LOCATOR_PLAYING;
        // No pose lies below frame 1 here, so the first update is sure to sample.
        locator_.lastPosedTime = -1.0f;
    }
    void TearDown() override
    {
        rySceneUpdateSamplers = saved_;
        g_rec = nullptr;
    }
    Recorder rec_;
    RySceneUpdateSamplers saved_{};
    RyGScene scene_;
    RySceneDisplay display_{};
    RySpecial special_{};
    RyLocatorAnimSet set_;
    RyAnimLocator locator_{};
    RySceneAnimView* views_[1] = {};
};

TEST_F(SceneUpdate, LocatorTimeStopsWrapsHoldsAndReverses)
{
    // The step goes into the locator's speed and dt is 1. Past the hold, 40.5 + 1 = 41.5 loses one
    // round of 39 frames and gives 2.5. Below the start, 1.5 - 1 = 0.5 gains 29 and gives 29.5. In
    // reverse, time 5 poses 30 + 1 - 5 = 26.
    struct Case {
        const char* what;
        float time, hold, step;
        uint32_t flags;
        float timeAfter, pose;
        bool playing;
    } cases[] = {
        {"stops at the end", 29.5f, 0, 1.0f, 0, 30.0f, 30.0f, false},
        {"loops past the hold", 40.5f, 10, 1.0f, RY_LOCATOR_LOOP, 2.5f, 2.5f, true},
        {"holds the last frame", 32.0f, 10, 1.0f, 0, 33.0f, 30.0f, true},
        {"reverse", 4.0f, 0, 1.0f, RY_LOCATOR_REVERSE, 5.0f, 26.0f, true},
        {"stops at the start", 1.5f, 0, -1.0f, 0, 1.0f, 1.0f, false},
        {"loops below the start", 1.5f, 0, -1.0f, RY_LOCATOR_LOOP, 29.5f, 29.5f, true},
    };
    for (const Case& c : cases) {
        locator_.time = c.time;
        locator_.holdFrames = c.hold;
        locator_.speed = c.step;
        locator_.flags = RY_LOCATOR_PLAYING | c.flags;
        // Forgets the previous case's pose, so that an equal one is sampled again.
        locator_.lastPosedTime = -1.0f;
        rec_.jointTimes.clear();
        RySceneUpdate(&scene_, 1.0f);
        EXPECT_FLOAT_EQ(locator_.time, c.timeAfter) << c.what;
        EXPECT_EQ((locator_.flags & RY_LOCATOR_PLAYING) != 0, c.playing) << c.what;
        // Each update samples the joint exactly once.
        ASSERT_EQ(rec_.jointTimes.size(), 1u) << c.what;
        EXPECT_FLOAT_EQ(rec_.jointTimes[0], c.pose) << c.what;
        EXPECT_FLOAT_EQ(locator_.lastPosedTime, c.pose) << c.what;
        // The world matrix is the local one moved by the special's translation.
        EXPECT_FLOAT_EQ(locator_.world.m[3][0], c.pose + 100.0f) << c.what;
    }
}

TEST_F(SceneUpdate, OpacityFrozenDelayRatesAndFollow)
{
    rec_.opacity = 0.5f;
    locator_.time = 3.0f;
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_NE(special_.flags & RY_SPECIAL_OPACITY, 0u);
    // 0.5 * 255 = 127.5 is cut to 127.
    EXPECT_EQ((special_.flags >> 17) & 0xFF, 127u);
    rec_.opacity = 1.0f;
    // The time moves from 4 to 5, so the pose is sampled anew and the opacity of 1 clears the
    // flag.
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_EQ(special_.flags & RY_SPECIAL_OPACITY, 0u);

    // The same pose again samples nothing.
    locator_.flags &= ~RY_LOCATOR_PLAYING;
    // The locator now rests at 5, the frame it was last posed at.
    rec_.jointTimes.clear();
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_TRUE(rec_.jointTimes.empty());

    special_.flags |= RY_SPECIAL_FROZEN;
    locator_.flags |= RY_LOCATOR_PLAYING;
    const float before = locator_.time;
    // The locator is playing, so only the frozen flag can keep its time still.
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_EQ(locator_.time, before);
    special_.flags &= ~RY_SPECIAL_FROZEN;

    // A pending start delay holds the pose until the time reaches it.
    locator_.time = 0.0f;
    locator_.startDelay = 5.0f;
    locator_.flags = RY_LOCATOR_PLAYING | RY_LOCATOR_DELAY;
    rec_.jointTimes.clear();
    // Time 2 is short of the delay of 5: the time counts, but nothing is posed.
    RySceneUpdate(&scene_, 2.0f);
    EXPECT_TRUE(rec_.jointTimes.empty());
    RySceneUpdate(&scene_, 4.0f);
    EXPECT_FLOAT_EQ(locator_.time, 2.0f); // 6 - (5 - 1)
    EXPECT_EQ(locator_.flags & RY_LOCATOR_DELAY, 0u);

    // The scene's own rate from version 6, and the time-scale override for locators.
    float rate = 2.0f;
    // The rate is stored as the bits of a float, so it is copied in byte by byte.
    std::memcpy(&scene_.tanbWord, &rate, 4);
    scene_.version = 6;
    locator_.time = 2.0f;
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_FLOAT_EQ(locator_.time, 4.0f);
    RySetTimeScale(0.5f);
    // The scale takes the place of the rate 2: 4 + 0.5 = 4.5, not 5.
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_FLOAT_EQ(locator_.time, 4.5f);
    RySetTimeScale(0.0f);

    locator_.flags |= RY_LOCATOR_FOLLOW;
    RySceneUpdate(&scene_, 1.0f);
    // Following takes the special's matrix as it is. Without the flag the frame number would be
    // added to the 100.
    EXPECT_EQ(locator_.world.m[3][0], 100.0f);

    // Turning the switch off stops the locator's time, not just its pose.
    RySetLocatorAnimation(0);
    const float t = locator_.time;
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_EQ(locator_.time, t);
    RySetLocatorAnimation(1);
}

TEST_F(SceneUpdate, VisibilityTrackShowsAndHidesTheSpecial)
{
    // The track shows the special at frame 1 and hides it at frame 10.
    float times[2] = {1.0f, 10.0f};
    uint8_t values[2] = {1, 0};
    RyVisibilityTrack track;
    track.times.data = times;
    track.times.count = 2;
    track.values.data = values;
    track.values.count = 2;
    set_.tracks.data = &track;
    set_.tracks.count = 1;
    locator_.visibilityTrack = 1;
    // Without a player no joint is sampled, so the visibility can only come from the track.
    locator_.playerIndex = 0xFFFF;
    special_.flags = 0; // not live: the track alone keeps it updating
    locator_.time = 9.0f;
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_EQ(special_.flags & RY_SPECIAL_VISIBLE, 0u); // key 10 hides; the cursor's old key was 1
    // Stepping back to frame 2 lies between the two keys, so the cursor has to return to the first
    // one.
    locator_.time = 1.0f;
    locator_.flags |= RY_LOCATOR_PLAYING;
    RySceneUpdate(&scene_, 1.0f);
    EXPECT_NE(special_.flags & RY_SPECIAL_VISIBLE, 0u);
}

TEST_F(SceneUpdate, TextureChannelsLoopStopAndForce)
{
    // Three channels for three endings: the first loops forward, the second has no loop and stops,
    // the third starts at 30 and loops backward. Type 11 makes the third a float channel.
    RyTexAnimChannel channels[3] = {};
    channels[0].length = 8;
    channels[0].flags = 1;
    channels[0].active = 1;
    channels[1].length = 8;
    channels[1].active = 1;
    channels[2].length = 8;
    channels[2].flags = 2;
    channels[2].start = 30;
    channels[2].active = 1;
    channels[2].type = 11;
    RyTexAnimEntry entry{};
    entry.channelCount = 3;
    entry.channels = channels;
    // One step of 1 brings the time to 19, which is 19 - 16 = 3 in the first channel, and past the
    // end, so held at 8, in the second.
    entry.time = 18.0f;
    RyTexAnimSet set{4, 1, &entry, nullptr, nullptr, nullptr};
    // Force is passed but has no effect without an override set.
    RyTexAnimUpdate(&set, nullptr, 1.0f, true);
    ASSERT_EQ(rec_.curveTimes.size(), 3u);
    EXPECT_FLOAT_EQ(rec_.curveTimes[0], 3.0f);
    EXPECT_FLOAT_EQ(rec_.curveTimes[1], 8.0f);
    EXPECT_FLOAT_EQ(rec_.curveTimes[2], 5.0f); // 19 - 30 = -11 wraps to 5
    EXPECT_EQ(channels[0].active, 1);
    // The channel was sampled at its end once and then went to rest.
    EXPECT_EQ(channels[1].active, 0);
    EXPECT_EQ(channels[0].value.i, 3);
    EXPECT_FLOAT_EQ(channels[2].value.f, 5.5f);
    EXPECT_EQ(entry.dirty, 1);

    // dt 0 changes no channel, even with force in driving mode.
    rec_.curveTimes.clear();
    for (RyTexAnimChannel& c : channels)
        c.changed = 0;
    // The copy shares the channel array with the first entry, so checking channels[0] also covers
    // the driver's channel.
    RyTexAnimEntry driver = entry;
    driver.paired = &entry;
    RyTexAnimSet over{4, 1, &driver, nullptr, nullptr, nullptr};
    RyTexAnimUpdate(&set, &over, 0.0f, true);
    EXPECT_TRUE(rec_.curveTimes.empty());
    EXPECT_EQ(channels[0].changed, 0);
    // Being driven is marked even when no channel changed, and the dirty mark left by the first
    // update is taken back.
    EXPECT_EQ(entry.driven, 1);
    EXPECT_EQ(entry.dirty, 0);

    // A driven entry is left alone by its own set; version 3 sets are ignored.
    RyTexAnimUpdate(&set, nullptr, 1.0f, false);
    EXPECT_TRUE(rec_.curveTimes.empty());
    // The version alone stops this set: its entry is neither driven nor held.
    RyTexAnimSet old{3, 1, &driver, nullptr, nullptr, nullptr};
    RyTexAnimUpdate(&old, nullptr, 1.0f, false);
    EXPECT_TRUE(rec_.curveTimes.empty());
}

// A rail's animation is read at any frame without moving the locator itself.
TEST_F(SceneUpdate, ASpecialsAnimationIsEvaluatedAtAnyFrame)
{
    // The evaluation starts from the special and finds its locator through this link.
    special_.linkPtr = &locator_;
    const RyHSpecial h{&scene_, &special_};
    locator_.time = 3.0f;
    float out[16] = {};
    ASSERT_EQ(RySpecialEvalAnimMatrix(&h, 7.5f, out, 1), 1);
    // The double puts 7.5 into the x translation, and the special's 100 is added on request.
    EXPECT_FLOAT_EQ(out[12], 107.5f) << "the pose at 7.5 and the special's offset";
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    ASSERT_EQ(RySpecialEvalAnimMatrix(&h, 2.0f, out, 0), 1);
    EXPECT_FLOAT_EQ(out[12], 2.0f);
    // Both evaluations left the locator's own time alone.
    EXPECT_FLOAT_EQ(locator_.time, 3.0f);
    locator_.playerIndex = 0xFFFF;
    EXPECT_EQ(RySpecialEvalAnimMatrix(&h, 2.0f, out, 0), 0) << "a locator without an animation";
    // With the player restored, the missing link is the only reason left for the 0.
    locator_.playerIndex = 0;
    special_.linkPtr = nullptr;
    EXPECT_EQ(RySpecialEvalAnimMatrix(&h, 2.0f, out, 0), 0) << "no linked locator";
}

} // namespace
