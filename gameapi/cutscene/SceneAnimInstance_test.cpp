// Scene animation instances: the time rules of the step, finishing, chains,
// the once-a-frame step of all instances and the blend pool's compaction.
#include "gameapi/cutscene/SceneAnimInstance.h"

#include "gameapi/cutscene/CutSceneImage_test.h"

#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A scene whose actors tell, after a step, whether it was evaluated and at
// which frame: the witness is shown throughout, the marker only from frames
// 2 and 17 up to the next whole frame.
class MarkedScene {
public:
    // Track 0 belongs to the witness and track 1 to the marker, in the order the actors are added.
    // The marker's second window, 17 to 18, lets a scene of 20 frames tell reverse evaluation at
    // time 3 (20 - 3 = 17, marker shown) from forward evaluation at 3 (marker hidden).
    MarkedScene()
    {
        using Key = cu2test::Cu2::ActorKey;
        auto shown = [](float frame, uint8_t show) { return Key{frame, 0, 0, 0, 0, show, 0, 1, 0, 1, 1, 0}; };
        cu2test::Cu2 image(12);
        image.Actors({{"witness", CU2_ACTOR_INITIAL}, {"marker", CU2_ACTOR_INITIAL}});
        image.ActorTracks(0, {shown(1.0f, 1)});
        image.ActorTracks(1, {shown(1.0f, 0), shown(2.0f, 1), shown(3.0f, 0), shown(17.0f, 1), shown(18.0f, 0)});
        // bytes_ is a member and is destroyed only after the destructor's body has released data_,
        // so the image outlives the data whether or not the loader keeps pointers into it.
        bytes_ = image.bytes;
        data_ = CutScene_FromImage(bytes_.data(), uint32_t(bytes_.size()), nullptr, nullptr, 1);
    }
    ~MarkedScene() { CutScene_ReleaseData(data_); }
    // A copy would release the same data_ a second time.
    MarkedScene(const MarkedScene&) = delete;
    MarkedScene& operator=(const MarkedScene&) = delete;
    // The instance only borrows the data and the actor array, so the scene must outlive its steps.
    // Several instances can share one scene as long as only one of them is stepped between two
    // calls of Evaluated.
    void PlayOn(SceneAnimInstance* p)
    {
        p->base = data_;
        p->actors = actors_;
    }
    // Whether the last step evaluated the scene; clears the witness for the next.
    bool Evaluated()
    {
        // The whole flag is zeroed after reading, so a set bit 0 at the next call can only come
        // from a later evaluation.
        const bool was = actors_[0].flag & 1u;
        actors_[0].flag = 0;
        return was;
    }
    // The marker is not cleared between steps, so this tells about the last evaluation, not the
    // last step; check Evaluated first.
    bool AtMarkedFrame() const { return actors_[1].flag & 1u; }
    CutSceneData* data() const { return data_; }

private:
    std::vector<uint8_t> bytes_;
    CutSceneData* data_ = nullptr;
    CutSceneActorInstance actors_[2] = {};
};

// Tests share the global list of instances and the blend pool, so the fixture empties the list
// before and after each test and the pool after it.
class SceneAnimTest : public ::testing::Test {
protected:
    void SetUp() override { SceneAnim_ClearAll(); }
    // TearDown runs before store_ is destroyed, so the list is emptied while its instances still
    // exist.
    void TearDown() override
    {
        SceneAnim_ClearAll();
        CutScene_ResetBlendPool();
    }
    // Gives a zeroed, created and already started instance that store_ owns. A test that needs a
    // dormant one has to stop it afterwards.
    SceneAnimInstance* Make(float frames, float speed)
    {
        // Each instance has its own allocation, so pointers handed out, and links between
        // instances, stay valid when the vector grows.
        auto& p = store_.emplace_back(std::make_unique<SceneAnimInstance>());
        std::memset(p.get(), 0, sizeof *p);
        SceneAnim_Create(p.get(), frames, 30.0f);
        p->speed = speed;
        SceneAnim_Start(p.get(), 1.0f);
        return p.get();
    }
    std::vector<std::unique_ptr<SceneAnimInstance>> store_;
};

TEST_F(SceneAnimTest, FirstStepKeepsFrameOneAndTheEndIsReachedEighteenStepsLater)
{
    // The first step leaves 1.0 and 17 more at speed 0.5 give 1 + 8.5 = 9.5, still short of the
    // end at 11 - 1 = 10.
    SceneAnimInstance* p = Make(11.0f, 0.5f);
    SceneAnim_Update(p, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(p->time, 1.0f);
    EXPECT_TRUE(p->state & kSceneAnimStarted);
    for (int i = 0; i < 17; ++i)
        SceneAnim_Update(p, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(p->time, 9.5f);
    EXPECT_TRUE(p->state & kSceneAnimAnimating);
    SceneAnim_Update(p, 0, 0, 1.0f); // the 18th reaches 10.0, the last playable frame
    // Finishing does not leave the time at the 10.0 just reached but moves it to the frame count,
    // 11.
    EXPECT_FLOAT_EQ(p->time, 11.0f);
    EXPECT_FALSE(p->state & kSceneAnimAnimating);
    EXPECT_TRUE(p->state & kSceneAnimEnded);
}

TEST_F(SceneAnimTest, PingPongWithTwoRepeatsRunsForwardBackTwiceThenEnds)
{
    SceneAnimInstance* p = Make(5.0f, 1.0f); // frames 1..4
    p->state |= kSceneAnimPingPong;
    // One repeat covers a run forward and a run back, so two repeats give four runs.
    SceneAnim_SetRepeats(p, 2);
    std::string runs;
    float last = p->time;
    // The cap of 40 turns an animation that never ends into a failed check below instead of an
    // endless loop.
    for (int i = 0; i < 40 && (p->state & kSceneAnimAnimating); ++i) {
        SceneAnim_Update(p, 0, 0, 1.0f);
        // An unchanged time, as after the first step, gives 0 and adds no letter. Further steps in
        // the same direction add none either, so each letter stands for a whole run.
        const char dir = p->time > last ? 'f' : p->time < last ? 'b' : 0;
        if (dir && (runs.empty() || runs.back() != dir))
            runs += dir;
        last = p->time;
    }
    EXPECT_EQ(runs, "fbfb");
    EXPECT_FALSE(p->state & kSceneAnimAnimating);
    EXPECT_FLOAT_EQ(p->time, 1.0f); // rewound without a chain
}

TEST_F(SceneAnimTest, HoldingRepeatingAndChainingAtTheEnd)
{
    SceneAnimInstance* hold = Make(5.0f, 1.0f);
    hold->mode |= kSceneAnimHoldAtEnd;
    SceneAnimInstance* loop = Make(5.0f, 1.5f);
    loop->state |= kSceneAnimRepeat;
    SceneAnimInstance* first = Make(5.0f, 1.0f);
    SceneAnimInstance* second = Make(9.0f, 1.0f);
    // Make has started it, so it is stopped again: the loop below does not step it directly, and
    // only the chain may set it going.
    SceneAnim_Stop(second);
    first->chained = second;
    // A lambda without captures can change a local variable only if that is static. It is reset by
    // hand because it would keep its count if the test ran again in the same process.
    static int ended;
    ended = 0;
    first->endCallback = [](CutScenePlayer*) { ++ended; };
    for (int i = 0; i < 4; ++i)
        for (SceneAnimInstance* p : {hold, loop, first})
            SceneAnim_Update(p, 0, 0, 1.0f);
    // 1 (first step), 2, 3, 4: the hold stays at frame 4, animating and ended.
    EXPECT_FLOAT_EQ(hold->time, 4.0f);
    EXPECT_TRUE(hold->state & kSceneAnimAnimating);
    EXPECT_TRUE(hold->state & kSceneAnimEnded);
    // 1, 2.5, 4.0 reaches the end: restart at 1.0; then 2.5.
    EXPECT_FLOAT_EQ(loop->time, 2.5f);
    EXPECT_TRUE(loop->state & kSceneAnimAnimating);
    // The chain: the first finished, the second started and stepped once.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(first->state & kSceneAnimEnded);
    EXPECT_FALSE(first->state & kSceneAnimAnimating);
    // The link is used up when it is followed.
    EXPECT_EQ(first->chained, nullptr);
    EXPECT_TRUE(second->state & kSceneAnimAnimating);
    EXPECT_TRUE(second->state & kSceneAnimStarted);
}

TEST_F(SceneAnimTest, PausedAndFrozenStepsKeepTimeButEvaluate)
{
    MarkedScene scene;
    ASSERT_NE(scene.data(), nullptr);
    SceneAnimInstance* p = Make(20.0f, 1.0f);
    scene.PlayOn(p);
    struct Step {
        const char* what;
        uint32_t set, clear;
        int32_t frozen;
        float time;
        bool marked; // evaluated at frame 2 or 17
    } steps[] = {
        {"the first step keeps frame 1", 0, 0, 0, 1.0f, false},
        {"a plain step", 0, 0, 0, 2.0f, true},
        {"paused", kSceneAnimPaused, 0, 0, 2.0f, true},
        {"frozen", 0, kSceneAnimPaused, 1, 2.0f, true},
        {"reverse evaluation reads frame 20 - 3", kSceneAnimReverseEval, 0, 0, 3.0f, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // One instance goes through all the rows, so time and state carry over. The pause set in
        // the third row must be cleared in the fourth, or that row would not show the effect of
        // frozen alone.
        p->state = (p->state | s.set) & ~s.clear;
        SceneAnim_Update(p, s.frozen, 0, 1.0f);
        EXPECT_FLOAT_EQ(p->time, s.time);
        // The paused and frozen rows still expect an evaluation, at the time where the clock
        // stands: 2.0, with the marker shown.
        EXPECT_TRUE(scene.Evaluated());
        EXPECT_EQ(scene.AtMarkedFrame(), s.marked);
    }
}

TEST_F(SceneAnimTest, AllInstancesStepOnceAFrameAndTheStampSkipsZero)
{
    // Made first, so later in the list than the instance that chains to it.
    SceneAnimInstance* chained = Make(50.0f, 1.0f);
    // Stopped so that the first pass leaves it alone; it starts when the other instance ends.
    SceneAnim_Stop(chained);
    SceneAnimInstance* a = Make(3.0f, 1.0f);
    a->chained = chained;
    SceneAnim_UpdateAll(0, 0, 1.0f); // first step of a
    SceneAnim_UpdateAll(0, 0, 1.0f); // a reaches 2.0, its end: the chain starts and is stepped
    EXPECT_TRUE(a->state & kSceneAnimEnded);
    EXPECT_TRUE(chained->state & kSceneAnimStarted);
    // Reached again later in the same pass, it was not stepped twice.
    EXPECT_FLOAT_EQ(chained->time, 1.0f);
    // The chained instance spent its first step, which keeps frame 1, in the pass that started it,
    // so this pass moves it to 2.
    SceneAnim_UpdateAll(0, 0, 1.0f);
    EXPECT_FLOAT_EQ(chained->time, 2.0f);
    // The stamp after 255 is 1, not 0, and the pass that wraps must still step the instance
    // exactly once, from 2 to 3.
    gSceneAnimFrameStamp = 255;
    SceneAnim_UpdateAll(0, 0, 1.0f);
    EXPECT_EQ(gSceneAnimFrameStamp, 1u);
    EXPECT_FLOAT_EQ(chained->time, 3.0f);
    // Destroying the entry in front must unlink it and leave the chained instance alone in the
    // list; the memory still belongs to store_.
    SceneAnim_Destroy(a);
    EXPECT_EQ(SceneAnim_First(), chained);
    EXPECT_EQ(chained->next, nullptr);
}

TEST_F(SceneAnimTest, FreeingBlendSlotZeroMovesTheLaterMapsDown)
{
    // The three scenes use overlapping tails of one camera array, so their maps have 3, 2 and 1
    // entries. The scene with b and c finds them at indices 1 and 2 of the source, which gives the
    // map {1, 2} checked below.
    CutSceneCamera cams[3] = {{nullptr, "a", nullptr}, {nullptr, "b", nullptr}, {nullptr, "c", nullptr}};
    CutSceneData three{}, two{}, one{};
    three.cameras = cams;
    three.cameraCount = 3;
    two.cameras = cams + 1;
    two.cameraCount = 2;
    one.cameras = cams + 2;
    one.cameraCount = 1;
    SceneAnimInstance* from = Make(10.0f, 1.0f);
    from->current = from->base = &three;
    SceneAnimInstance* t[3];
    CutSceneData* data[3] = {&three, &two, &one};
    for (int i = 0; i < 3; ++i) {
        t[i] = Make(10.0f, 1.0f);
        t[i]->current = t[i]->base = data[i];
        ASSERT_EQ(SceneAnim_StartBlend(from, t[i], 1.0f), 1);
        EXPECT_EQ(t[i]->blendSlot, i);
    }
    // The maps are copied out because freeing slot 0 moves their bytes.
    const std::vector<uint8_t> slot1(CutScene_GetBlendMap(1), CutScene_GetBlendMap(1) + 2);
    const std::vector<uint8_t> slot2(CutScene_GetBlendMap(2), CutScene_GetBlendMap(2) + 1);
    EXPECT_EQ(slot1, (std::vector<uint8_t>{1, 2}));
    SceneAnim_FreeBlendSlot(t[0]);
    EXPECT_EQ(t[0]->blendSlot, 255);
    EXPECT_EQ(t[0]->blendSource, nullptr);
    EXPECT_EQ(CutScene_GetBlendMap(0), nullptr);
    // Slot 1 now starts where slot 0 did, slot 2 right after it.
    EXPECT_EQ(CutScene_GetBlendMap(1), CutScene_GetBlendMap(2) - 2);
    // Slots keep their numbers while their bytes move, so the other instances need no new slot,
    // but a map pointer fetched before the free must not be used after it.
    EXPECT_EQ(std::vector<uint8_t>(CutScene_GetBlendMap(1), CutScene_GetBlendMap(1) + 2), slot1);
    EXPECT_EQ(std::vector<uint8_t>(CutScene_GetBlendMap(2), CutScene_GetBlendMap(2) + 1), slot2);
    // An instance without a slot only has its fields reset.
    t[0]->blendSlot = 9;
    SceneAnim_FreeBlendSlot(t[0]);
    EXPECT_EQ(t[0]->blendSlot, 255);
}

TEST_F(SceneAnimTest, AnInstanceOutOfViewOrBeyondItsCullDistanceNeitherAdvancesNorEvaluates)
{
    // The engine's camera at the origin looking along +z: 90 degrees, near 1, far 100.
    const RYCAMERA saved = ryFrameState.currentCamera;
    RYCAMERA& cam = ryFrameState.currentCamera;
    ry::test::LookAlongZ(cam);
    MarkedScene scene;
    ASSERT_NE(scene.data(), nullptr);

    struct Case {
        const char* what;
        uint32_t cull;
        float centreZ, distance;
        float boxZ[2];
        bool placedBehind;
        bool inView;
    } cases[] = {
        {"no culling asked", 0, 500.0f, 1.0f, {-20, -10}, false, true},
        {"within its distance", kSceneAnimCullDistance, 10.0f, 20.0f, {0, 0}, false, true},
        {"beyond its distance", kSceneAnimCullDistance, 30.0f, 20.0f, {0, 0}, false, false},
        {"its box in view", kSceneAnimCullView, 0.0f, 0.0f, {10, 12}, false, true},
        {"its box behind the camera", kSceneAnimCullView, 0.0f, 0.0f, {-20, -10}, false, false},
        {"a box in view placed behind the camera", kSceneAnimCullView, 0.0f, 0.0f, {10, 12}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case takes a new instance because the counts below rely on its first step keeping
        // frame 1.
        SceneAnimInstance* p = Make(11.0f, 1.0f);
        // The first case has a centre beyond its distance and a box behind the camera, yet stays
        // in view: neither is looked at unless its cull bit is set.
        p->state |= c.cull;
        p->centre[2] = c.centreZ;
        p->cullDistance = c.distance;
        const float box[6] = {-1, -1, c.boxZ[0], 1, 1, c.boxZ[1]};
        std::memcpy(p->box, box, sizeof box);
        if (c.placedBehind) {
            std::memset(p->origin, 0, sizeof p->origin);
            // An identity matrix with -50 along z moves the box from 10..12 to -40..-38, behind
            // the camera.
            p->origin[0] = p->origin[5] = p->origin[10] = p->origin[15] = 1.0f;
            p->origin[14] = -50.0f;
            p->state |= kSceneAnimPlaced;
        }
        scene.PlayOn(p);
        // Drops any earlier witness, so that the count starts from nothing.
        scene.Evaluated();
        int evaluations = 0;
        SceneAnim_Update(p, 0, 0, 1.0f); // the first step keeps frame 1
        evaluations += scene.Evaluated();
        SceneAnim_Update(p, 0, 0, 1.0f);
        evaluations += scene.Evaluated();
        EXPECT_EQ((p->state & kSceneAnimInView) != 0, c.inView);
        // In view, the second step reaches 2 and both steps evaluate; out of view, the time stays
        // at 1 and neither does.
        EXPECT_FLOAT_EQ(p->time, c.inView ? 2.0f : 1.0f);
        EXPECT_EQ(evaluations, c.inView ? 2 : 0);
    }
    // The camera is shared state, so it is put back for later tests.
    ryFrameState.currentCamera = saved;
}

TEST_F(SceneAnimTest, TheTextureAnimationsRunWithTheClockBackwardsUnderReverseEvaluationAndStillWhenFrozen)
{
    RyTexAnimEntry entry{};
    RyTexAnimSet set{};
    set.version = RY_TEX_ANIM_SET_VERSION;
    set.count = 1;
    set.entries = &entry;
    // At speed 2 the textures' advance per step differs from the number of steps, so the two
    // cannot be confused.
    SceneAnimInstance* p = Make(20.0f, 2.0f);
    p->texAnims = &set;
    SceneAnim_Update(p, 0, 0, 1.0f); // the first step keeps frame 1
    EXPECT_FLOAT_EQ(entry.time, 0.0f);
    SceneAnim_Update(p, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(entry.time, 2.0f);
    EXPECT_FLOAT_EQ(gSceneAnimOutputs.lastTexAnimAdvance, 2.0f);
    SceneAnim_Update(p, 1, 0, 1.0f);
    EXPECT_FLOAT_EQ(entry.time, 2.0f) << "frozen: the clock and the textures stand";
    // Only the texture advance changes sign, taking the entry from 2 back to 0; the instance's own
    // time still runs forward under this flag.
    p->state |= kSceneAnimReverseEval;
    SceneAnim_Update(p, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(entry.time, 0.0f);
    EXPECT_FLOAT_EQ(gSceneAnimOutputs.lastTexAnimAdvance, -2.0f);
}

} // namespace

namespace {

// Becoming the current animation moves the framework's stream mode only
// among the three animation modes: to 13 for mode 13, else to 11.
TEST_F(SceneAnimTest, BecomingCurrentMovesTheStreamModeOnlyAmongTheAnimationModes)
{
    ry::test::FrameworkGlobalsKept kept;
    auto framework = std::make_unique<GameFramework>();
    gGameFramework = framework.get();
    SceneAnimInstance* a = Make(11.0f, 1.0f);
    // The first four rows start within 11 to 13 and follow the mode; 0, 5 and 14 lie outside and
    // stay as they are.
    const struct {
        int32_t before, mode, after;
    } cases[] = {{11, 13, 13}, {12, 11, 11}, {13, 11, 11}, {12, 13, 13}, {0, 13, 0}, {5, 11, 5}, {14, 13, 14}};
    for (const auto& c : cases) {
        // From the second row on the instance is already current, so the stream mode must move
        // even when the pointer does not change.
        framework->streamMode = c.before;
        SceneAnim_SetCurrent(a, c.mode);
        EXPECT_EQ(framework->streamMode, c.after) << c.before << " " << c.mode;
        EXPECT_EQ(SceneAnim_GetCurrent(), a);
    }
    // Clears the global before the framework is destroyed and sets up the case without one.
    gGameFramework = nullptr;
    SceneAnim_SetCurrent(nullptr, 13);
    EXPECT_EQ(SceneAnim_GetCurrent(), nullptr) << "without a framework only the pointer";
}

} // namespace
