/*
 * Exercises the evaluation, drawing, detail levels and attachments of character instances against
 * a fake engine that records calls instead of rendering. The fakes are captureless lambdas in
 * constant service tables, so they reach the running test only through gEngine and gObjects, which
 * the fixture points at its own members before a test and clears afterwards. A test sets inputs on
 * the fake engine, calls the CharInst or CharAttachmentInst functions, and checks the recorded
 * draws, counters and instance fields. Resources are plain addresses that the fakes only compare
 * with null, so the address of an int passes as a loaded model or animation.
 */
#include "gameapi/charsys/CharInstDraw.h"

#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using charsys::test::CharWorld;

namespace {

// ---- a recording engine --------------------------------------------------------

struct Draw {
    const ResourceRef* model;
    int32_t pass;
    bool velocity;
    uint8_t shadowOff;
};
// Holds both the inputs a test sets (frame, view, culling, chain length, joints) and the record of
// what the services were asked to do. The default chain of 2 makes 0 and 1 the valid detail
// levels.
struct Engine {
    uint32_t frame = 5;
    int32_t view = 1;
    uint8_t mainView = 0;
    uint8_t velocity = 1;
    bool culled = false;
    int32_t chain = 2;
    int32_t joints = 4;
    int32_t selectedLod = 0;
    std::vector<uint16_t> remap;
    int32_t firstSceneJoints = 4;
    int32_t samplings = 0;
    int32_t builds = 0;
    int32_t restPoses = 0;
    std::vector<Draw> draws;
    std::vector<std::pair<int32_t, float>> params;
    std::vector<uint8_t> lastMask;
    int32_t blendShapes = 0;
    std::vector<float> blendFrames; // frames the blend shapes were sampled at
    std::vector<std::unique_ptr<uint8_t[]>> scratch;
    int anim = 0;
    int context = 0;
    // Compared by address in the animation service: the one reference that reports 21 frames
    // instead of 11.
    const ResourceRef* blendShapeRef = nullptr;
    float cameraDistance = 1.0f;
    std::vector<std::string> lighting; // "begin" / "end" / "draw", in order
} * gEngine = nullptr;

// Filled by position, so the entries must stay in the member order of CharSysRenderServices; a
// member added in the middle of that struct needs an entry at the same place here. The skeleton
// sampler returns 1, which is what leads an evaluation to buildJoints instead of restPose. The
// node, override, joint selection and locator services are null, and one test draws an override
// pass with them like that.
const CharSysRenderServices kEngine = {
    [](const ResourceRef*, int32_t lod, CharSysSceneInfo* out) {
        out->jointCount = gEngine->joints;
        // Level 0 is the first scene itself and needs no remap; a detail level gets one only if
        // the test filled the vector.
        out->remap = lod > 0 && !gEngine->remap.empty() ? gEngine->remap.data() : nullptr;
        out->firstSceneJointCount = gEngine->firstSceneJoints;
        out->boundsMin[0] = -1;
        out->boundsMax[0] = 1;
        out->chainLength = gEngine->chain;
        out->layerCount = 3;
        out->blendShapeCount = gEngine->blendShapes;
        return true;
    },
    [](const ResourceRef*, const float*) { return gEngine->selectedLod; },
    [] { return gEngine->frame; },
    [] { return gEngine->view; },
    [] { return gEngine->mainView; },
    [] { return gEngine->velocity; },
    [](const float*, float) { return gEngine->culled; },
    [](const float*) { return gEngine->cameraDistance; },
    [](const ResourceRef*, int32_t, CharInst*, int32_t count, const uint8_t* mask) -> void* {
        ++gEngine->samplings;
        gEngine->lastMask.assign(mask, mask + count);
        return &gEngine->context;
    },
    [](void*, const CharAnimState*, const void*, float, float) -> int32_t { return 1; },
    [](const CharAnimState*, const void*, float frame, float, float**, int32_t, const uint16_t*) {
        gEngine->blendFrames.push_back(frame);
    },
    [](void*, const uint8_t*, float*, int32_t) { ++gEngine->builds; },
    [](const ResourceRef*, int32_t, float*, int32_t) { ++gEngine->restPoses; },
    [](void*) {},
    [](const ResourceRef* r, int32_t* frames) -> const void* {
        if (frames) // skeleton animations of 11 frames, blend-shape ones of 21
            *frames = r == gEngine->blendShapeRef ? 21 : 11;
        return r->resource ? &gEngine->anim : nullptr;
    },
    [](const CharSysModelDraw* d) -> int32_t {
        // Only the presence of a previous world matrix is kept, which is how the velocity test
        // tells a draw with motion from one without.
        gEngine->draws.push_back({d->model, d->pass, d->prevWorld != nullptr, d->shadowOff});
        return 1;
    },
    [](int32_t mode, float value) { gEngine->params.push_back({mode, value}); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](uint32_t bytes) -> void* {
        // Each block lives as long as the fake engine, so pointers handed out during an evaluation
        // can still be read by the checks after it. The memory is not cleared.
        gEngine->scratch.emplace_back(new uint8_t[bytes]);
        return gEngine->scratch.back().get();
    },
    [](const float*) {
        // True tells the caller that the lights were replaced, so a matching end call is due.
        gEngine->lighting.push_back("begin");
        return true;
    },
    [] { gEngine->lighting.push_back("end"); },
    nullptr,
};

// Level objects that only count what happens to them.
struct Objects {
    int32_t made = 0;
    int32_t destroyed = 0;
    int32_t drawn = 0;
    // Starts at -1 so that a draw at level 0 can be told from no draw.
    int32_t lastLod = -1;
    std::vector<float> switchDistances;
} * gObjects = nullptr;
// Its address is the handle for every object made; the fakes never look at what it holds.
int gObject = 0;

const CharSysObjectServices kObjects = {
    [](const CharAttachment*, void*) -> void* {
        ++gObjects->made;
        return &gObject;
    },
    nullptr,
    nullptr,
    [](void*, const float*, uint8_t, int32_t lod, uint8_t) {
        ++gObjects->drawn;
        // The draw is logged in the same list as the lighting calls, so one sequence shows whether
        // it fell between begin and end.
        gObjects->lastLod = lod;
        if (gEngine)
            gEngine->lighting.push_back("draw");
    },
    [](void*) { ++gObjects->destroyed; },
    [](void*, float* distances, int32_t capacity, float* centre) -> int32_t {
        // The array belongs to the caller, so no more than its capacity is written, and the
        // returned count is what was written, not what the test set.
        const int32_t n = std::min(int32_t(gObjects->switchDistances.size()), capacity);
        std::copy(gObjects->switchDistances.begin(), gObjects->switchDistances.begin() + n, distances);
        centre[0] = centre[1] = centre[2] = 0;
        return n;
    },
};

// Installs the two fake service tables around each test and owns the world, the fake state and the
// attachment definitions the tests use.
class Drawing : public ::testing::Test {
protected:
    void SetUp() override
    {
        gEngine = &engine;
        gObjects = &objects;
        previous = CharSys_SetRenderServices(&kEngine);
        previousObjects = CharSys_SetObjectServices(&kObjects);
        world.definition.model.resource = &model;
    }
    // The order matters: releasing an instance can destroy its attachment objects, which goes
    // through kObjects and gObjects, so both must still be in place. Only then are the previous
    // tables restored and the globals cleared.
    void TearDown() override
    {
        for (CharInst* i : world.instances)
            CharInst_Release(i);
        // The pointers are dropped because the instances behind them have just been released.
        world.instances.clear();
        // attachmentDefs is declared after world and so is destroyed before it; unlinking here
        // keeps the definition's list from pointing at freed attachments when the world goes.
        while (CharAttachment* a = world.definition.attachments.first)
            world.definition.attachments.Remove(a);
        CharSys_SetRenderServices(previous);
        CharSys_SetObjectServices(previousObjects);
        gEngine = nullptr;
        gObjects = nullptr;
    }
    // Call it before NewInstance, since an instance fills its attachment slots from this list when
    // it is made. A locator of -1 attaches nothing, and a layer of -1 ties the attachment to no
    // single layer.
    CharAttachment* AddAttachment(int32_t point, int32_t type, int32_t locator, int32_t layer)
    {
        attachmentDefs.push_back(std::make_unique<CharAttachment>());
        CharAttachment* a = attachmentDefs.back().get();
        a->index = point;
        a->type = type;
        a->locator = locator;
        a->layer = layer;
        world.definition.attachments.Append(a);
        return a;
    }
    // Matches on the address of the definition's own reference, so draws of attachment models are
    // not counted.
    int32_t Passes(int32_t pass) const
    {
        int32_t n = 0;
        for (const Draw& d : engine.draws)
            n += d.model == &world.definition.model && d.pass == pass;
        return n;
    }

    Engine engine;
    Objects objects;
    int model = 0;
    CharWorld world;
    std::vector<std::unique_ptr<CharAttachment>> attachmentDefs;
    const CharSysRenderServices* previous = nullptr;
    const CharSysObjectServices* previousObjects = nullptr;
};

TEST_F(Drawing, TwoDrawsInOneFrameEvaluateOnce)
{
    world.Add({.action = 1})->animation.resource = &model;
    CharInst* inst = world.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    // Making the instance already evaluated it in this frame, so without the step the first draw
    // would reuse that pose and sample nothing.
    ++engine.frame;
    const int32_t before = engine.samplings;
    EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, nullptr), 1);
    // Another view in the same frame must reuse the pose: the counter stays at one more than
    // before.
    engine.view = 2;
    EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(engine.samplings, before + 1);
    EXPECT_EQ(engine.builds, 1); // the state sampled its skeleton
    EXPECT_EQ(inst->jointCount, 4u);
    EXPECT_EQ(inst->pose, inst->jointMatrices);
    ++engine.frame;
    CharInst_Draw(inst, nullptr, nullptr, nullptr);
    EXPECT_EQ(engine.samplings, before + 2);
    world.entries[0]->animation.resource = nullptr;
}

TEST_F(Drawing, BlendShapesAreSampledOnlyWithABlendShapeAnimationAndStretchToTheSkeletons)
{
    engine.blendShapes = 4;
    CharAnimEntry* plain = world.Add({.action = 1});
    plain->animation.resource = &model;
    CharAnimEntry* faces = world.Add({.action = 2});
    faces->animation.resource = &model;
    faces->blendShape.resource = &model;
    engine.blendShapeRef = &faces->blendShape;
    CharInst* inst = world.NewInstance();
    CharInst_PlayAction(inst, 1, 0, 0);
    CharInst_Evaluate(inst);
    EXPECT_EQ(inst->blendShapeBuffers, nullptr);
    CharInst_PlayAction(inst, 2, CHARINST_PLAY_RESTART, 0);
    // Set by hand because evaluation samples at the state's current frame. Calling
    // CharInst_Evaluate directly samples again even though the engine's frame has not moved, and
    // blendFrames ends with a single entry because the plain action added none.
    inst->stateHead->frame = 6.0f;
    inst->stateHead->stretchBlendShapes = 1;
    CharInst_Evaluate(inst);
    ASSERT_NE(inst->blendShapeBuffers, nullptr);
    EXPECT_EQ(reinterpret_cast<uint32_t*>(inst->blendShapeBuffers[0])[1], 4u); // the weight count
    // Frame 6 of 11 maps to (6 - 1) / 10 x 20 + 1 of 21.
    EXPECT_EQ(engine.blendFrames, (std::vector<float>{11.0f}));
    for (auto& e : world.entries)
        e->animation.resource = e->blendShape.resource = nullptr;
}

TEST_F(Drawing, WithoutSampledAnimationTheRestPoseIsBuilt)
{
    CharInst* inst = world.NewInstance(); // evaluated once by its reset, nothing queued
    EXPECT_EQ(engine.restPoses, 1);
    EXPECT_EQ(engine.builds, 0);
    EXPECT_EQ(inst->evaluated, 1);
}

TEST_F(Drawing, TheJointMaskFollowsTheRemapAndTheEvaluatedJoints)
{
    CharInst* inst = world.NewInstance();
    // Each word holds 64 joints, so this one covers joints 0 to 63 of the first scene and leaves
    // out only joint 2.
    world.definition.evaluatedJoints[0] = ~0ull & ~(1ull << 2);
    CharSysSceneInfo scene;
    const uint16_t remap[] = {300, 2, 500, 1};
    scene.jointCount = 4;
    scene.remap = remap;
    // Lies between 300 and 500, so the remap holds one joint the first scene has but the masks do
    // not cover, and one the first scene does not have at all.
    scene.firstSceneJointCount = 400;
    uint8_t mask[4];
    EXPECT_EQ(CharInst_BuildJointMask(inst, scene, mask), 2);
    // 300: below the first scene's count but outside the masks; 2: its bit is
    // clear; 500: beyond the first scene; 1: its bit is set.
    EXPECT_EQ(std::vector<uint8_t>(mask, mask + 4), (std::vector<uint8_t>{0, 0, 1, 1}));
    // Without a remap at a detail level every joint is evaluated.
    scene.remap = nullptr;
    inst->lod = 1;
    EXPECT_EQ(CharInst_BuildJointMask(inst, scene, mask), 4);
}

TEST_F(Drawing, LevelsOfDetailAreClampedToTheChain)
{
    CharInst* inst = world.NewInstance();
    struct Case {
        int32_t forced, selected, maxLod, minLod, expected;
    };
    // A forced level of -1 leaves the choice to the engine, and 0x7fffffff and -1 are bounds that
    // restrict nothing. With two levels, forced 3 and selected 5 both end at 1, and selected -4
    // ends at 0. Selected 1 is held to 0 by the maximum, and the minimum of 1 raises even a forced
    // 0.
    for (const Case& c : {Case{3, 0, 0x7fffffff, -1, 1}, Case{-1, 5, 0x7fffffff, -1, 1}, Case{-1, 1, 0, -1, 0},
                          Case{0, 0, 0x7fffffff, 1, 1}, Case{-1, -4, 0x7fffffff, -1, 0}}) {
        inst->forcedLod = c.forced;
        engine.selectedLod = c.selected;
        inst->maxLod = c.maxLod;
        inst->minLod = c.minLod;
        CharInst_UpdateLod(inst);
        EXPECT_EQ(inst->lod, c.expected) << c.forced << " " << c.selected;
    }
}

TEST_F(Drawing, TranslucentInstancesDrawADepthPassFirst)
{
    CharInst* inst = world.NewInstance();
    // The two values sit on either side of the limit: 0.98 still counts as translucent, 0.99 as
    // opaque.
    for (auto [alpha, depth] : {std::pair{0.98f, 1}, std::pair{0.99f, 0}}) {
        engine.draws.clear();
        engine.params.clear();
        EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, &alpha), 1);
        EXPECT_EQ(Passes(0), depth) << alpha;
        EXPECT_EQ(Passes(1), 1) << alpha;
        // The whole list is compared, so the order of the calls is fixed too: mode 2, then mode 1
        // with the alpha itself, and mode 0 with 0 last. An opaque draw must leave the parameters
        // untouched.
        if (depth)
            EXPECT_EQ(engine.params, (std::vector<std::pair<int32_t, float>>{{2, 0.01f}, {1, 0.98f}, {0, 0.0f}}));
        else
            EXPECT_TRUE(engine.params.empty());
    }
    // An override pass only for opaque instances.
    const float o[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The loop's draws are cleared first; the null alpha below makes the instance opaque.
    engine.draws.clear();
    CharInst_Draw(inst, nullptr, o, nullptr);
    EXPECT_EQ(Passes(2), 1);
}

TEST_F(Drawing, CulledInstancesDrawNothingUnlessZoneCullingIsOff)
{
    CharInst* inst = world.NewInstance();
    engine.culled = true;
    EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(engine.draws.empty());
    // The fake still reports the sphere as culled, so only this flag lets the draw through.
    inst->noZoneCull = 1;
    EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, nullptr), 1);
    // The fake scene service succeeds even without a resource, so the 0 has to come from the
    // instance code looking at the model itself.
    world.definition.model.resource = nullptr;
    EXPECT_EQ(CharInst_Draw(inst, nullptr, nullptr, nullptr), 0);
}

TEST_F(Drawing, VelocityNeedsTheLastFramesDrawAndNoRestart)
{
    world.Add({.action = 1});
    world.Add({.action = 2});
    CharInst* inst = world.NewInstance();
    // Plays one whole frame: steps the counter, draws once and tells whether the first recorded
    // draw had a previous matrix. at() throws when nothing was drawn, so a missing draw fails the
    // test instead of reading past the end.
    auto frameDraw = [&] {
        ++engine.frame;
        engine.draws.clear();
        CharInst_Draw(inst, nullptr, nullptr, nullptr);
        return engine.draws.at(0).velocity;
    };
    EXPECT_FALSE(frameDraw()); // not drawn the frame before
    EXPECT_FALSE(frameDraw()); // the previous matrices are only kept now
    EXPECT_TRUE(frameDraw());
    // A restart breaks the motion for one frame only; the draw after it has velocity again.
    CharInst_PlayAction(inst, 1, CHARINST_PLAY_RESTART, 0);
    EXPECT_FALSE(frameDraw());
    EXPECT_TRUE(frameDraw());
    // The frame before was drawn and nothing restarted, so the main view alone turns velocity off
    // here.
    engine.mainView = 1;
    EXPECT_FALSE(frameDraw());
}

TEST_F(Drawing, AttachmentsOnALayerDrawOnlyWhileItsBitIsSet)
{
    AddAttachment(2, 0, 0, 3);
    CharInst* inst = world.NewInstance();
    ASSERT_EQ(inst->attachments.count, 1);
    // Layer 3 is bit 1 << 3 = 0x8. 0x1 lacks it and draws nothing; 0x9 has it, so the total of 1
    // further down comes from the second draw alone.
    inst->layerMask = 0x1;
    CharInst_Draw(inst, nullptr, nullptr, nullptr);
    EXPECT_EQ(objects.drawn, 0);
    inst->layerMask = 0x9;
    CharInst_Draw(inst, nullptr, nullptr, nullptr);
    EXPECT_EQ(objects.drawn, 1);
}

TEST_F(Drawing, ALaterAttachmentOnOnePointReplacesTheEarlierOne)
{
    AddAttachment(4, 0, 0, -1);
    AddAttachment(4, 1, 1, -1)->model.resource = &model;
    AddAttachment(5, 0, -1, -1); // no locator: nothing
    AddAttachment(12, 0, 0, -1); // no such point
    CharInst* inst = world.NewInstance();
    EXPECT_EQ(inst->attachments.count, 1);
    ASSERT_NE(inst->attachmentSlots[4], nullptr);
    EXPECT_EQ(inst->attachmentSlots[4]->kind, 1);
    // Without a layer of its own the model attachment gets one bit for each layer of its scene;
    // the fake reports three, hence 0x7.
    EXPECT_EQ(inst->attachmentSlots[4]->layerMask, 0x7u);
    EXPECT_EQ(inst->attachmentSlots[5], nullptr);
    EXPECT_EQ(objects.destroyed, 1); // the replaced object copy
    world.definition.attachments.first->next->model.resource = nullptr;
}

TEST_F(Drawing, AttachmentTriggersAttachDetachAndRestore)
{
    // Has to come before gCharTriggerAttachment is used; DestroyAll at the end undoes it.
    CharAnimTriggers_RegisterBuiltIn(nullptr, nullptr);
    CharAttachment* own = AddAttachment(1, 0, 0, -1);
    // The table is indexed by attachment point, and the restore mode finds the definition's own
    // attachment for point 1 through it.
    world.definition.attachmentTable.assign(9, nullptr);
    world.definition.attachmentTable[1] = own;
    CharInst* inst = world.NewInstance();
    ASSERT_NE(inst->attachmentSlots[1], nullptr);
    CharTriggerAttachmentData data;
    data.attachment.index = 1;
    data.attachment.type = 0;
    data.attachment.locator = 2;
    CharAnimTrigger trigger;
    trigger.type = gCharTriggerAttachment;
    // The trigger holds the address of data, so each change of mode below takes effect at the next
    // fire without building a new trigger.
    trigger.triggerData.object = &data;
    CharAnimTriggerCBData context;
    context.instance = inst;
    context.trigger = &trigger;
    // Mode 1 detaches what is on the point, mode 0 attaches what the trigger's data describes, and
    // mode 2 puts the definition's attachment back.
    data.mode = 1;
    gCharTriggerAttachment->fire(&context);
    EXPECT_EQ(inst->attachmentSlots[1], nullptr);
    data.mode = 0;
    gCharTriggerAttachment->fire(&context);
    ASSERT_NE(inst->attachmentSlots[1], nullptr);
    EXPECT_EQ(inst->attachmentSlots[1]->locator, 2);
    data.mode = 2;
    gCharTriggerAttachment->fire(&context);
    ASSERT_NE(inst->attachmentSlots[1], nullptr);
    EXPECT_EQ(inst->attachmentSlots[1]->locator, 0); // the definition's own
    // With no locator the definition has nothing to put back, so restoring still removes the
    // current attachment and leaves the slot empty.
    own->locator = -1;
    gCharTriggerAttachment->fire(&context);
    EXPECT_EQ(inst->attachmentSlots[1], nullptr);
    EXPECT_EQ(inst->attachments.count, 0);
    CharAnimTriggers_DestroyAll();
}

} // namespace

namespace {

TEST_F(Drawing, AnObjectAttachmentWalksItsOwnSwitchDistancesFromTheCurrentLevel)
{
    objects.switchDistances = {30, 20, 10, 5}; // four levels
    AddAttachment(2, 0, 0, -1);
    CharInst* inst = world.NewInstance();
    ASSERT_EQ(inst->attachments.count, 1);
    CharAttachmentInst* a = inst->attachmentSlots[2];
    ASSERT_NE(a, nullptr);
    inst->forcedLod = -1;
    struct Case {
        float distance;
        int32_t lod;
    };
    // The level is the number of switch distances greater than the camera's, capped at the last
    // level: none exceeds 40, only 30 exceeds 25, 30 and 20 exceed 15, and all four exceed 1,
    // which is held to 3. Level 3 also shows that the two-level model chain of the fake engine
    // does not limit an object attachment.
    for (const Case c : {Case{40, 0}, Case{25, 1}, Case{15, 2}, Case{1, 3}}) {
        engine.cameraDistance = c.distance;
        CharAttachmentInst_UpdateLod(a);
        EXPECT_EQ(a->lod, c.lod) << c.distance;
    }
    // The camera is still at distance 1, which gave level 3 before; the instance's maximum now
    // holds it to 1.
    inst->maxLod = 1; // the character's bounds still hold
    CharAttachmentInst_UpdateLod(a);
    EXPECT_EQ(a->lod, 1);
    inst->maxLod = 0x7fffffff;
    inst->forcedLod = 2; // a forced level is taken as it is
    // Distance 40 would choose level 0, so a result of 2 can only come from the forced level.
    engine.cameraDistance = 40;
    CharAttachmentInst_UpdateLod(a);
    EXPECT_EQ(a->lod, 2);
    CharAttachmentInst_Draw(a, ~0u, nullptr, nullptr, 0, 0);
    EXPECT_EQ(objects.lastLod, 2);
}

TEST_F(Drawing, OwnLightingWrapsTheAttachmentsDrawWhenAskedForOrOverridden)
{
    AddAttachment(2, 0, 0, -1);
    CharInst* inst = world.NewInstance();
    CharAttachmentInst* a = inst->attachmentSlots[2];
    ASSERT_NE(a, nullptr);
    CharAttachmentInst_Draw(a, ~0u, nullptr, nullptr, 0, 0);
    EXPECT_EQ(engine.lighting, (std::vector<std::string>{"draw"}));
    engine.lighting.clear();
    // From here on the attachment asks for its own lights, and the null override in the next call
    // leaves that decision to this field.
    a->ownLighting = 1;
    CharAttachmentInst_Draw(a, ~0u, nullptr, nullptr, 0, 0);
    EXPECT_EQ(engine.lighting, (std::vector<std::string>{"begin", "draw", "end"}));
    engine.lighting.clear();
    // A non-null pointer replaces the field for this call: ownLighting is still 1, yet neither
    // begin nor end is logged.
    const uint8_t off = 0;
    CharAttachmentInst_Draw(a, ~0u, nullptr, &off, 0, 0);
    EXPECT_EQ(engine.lighting, (std::vector<std::string>{"draw"})) << "the override wins";
}

} // namespace
