// Particle effects of a scene animation on the real particle system, and the
// eye controller's look and blink.
#include "gameapi/cutscene/SceneAnimEffects.h"

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// One particle type of ten particles a second; the effect matrix stands at
// (1, 2, 3).
class SceneEffectsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fixture's members are built before SetUp runs, so scope_ is already in place when
        // this type is created, and it is destroyed after TearDown.
        ParticleType* t = Particles_CreateType();
        ASSERT_NE(t, nullptr);
        // Negative rates are read against this count: a rate of -0.5 means 0.5 x 10 = 5 particles
        // a second.
        t->emissionCount = 10;
        type_ = uint16_t(Particles_TypeIndex(t));
    }
    // The emitters of the type in use now.
    std::vector<int32_t> Emitters() const
    {
        std::vector<int32_t> out;
        // The walk ends at the first index for which Particles_EmitterAt answers null, so free
        // emitters before that point are stepped over by the inUse test and do not end it.
        for (int32_t i = 0; Particles_EmitterAt(i); ++i)
            if (Particles_EmitterAt(i)->inUse && Particles_EmitterAt(i)->type == type_)
                out.push_back(i);
        return out;
    }
    // The burst emitter the type's plain emissions went to, or null.
    const ParticleEmitter* Burst() const { return Particles_EmitterAt(Particles_TypeAt(type_)->burstEmitters[0]); }
    ParticleSystemScope scope_;
    uint16_t type_ = 0;
    // The translation sits in elements 12 to 14, which is why the cases compare positions with 1,
    // 2 and 3 and move the effect by changing element 13.
    const float m_[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
};

TEST_F(SceneEffectsTest, OneShotFiresOnceWhileTheRateStaysUpAndAgainAfterItFell)
{
    SceneAnimEffectState s;
    // All three rates count as up, so the first call fires and the other two find the state
    // already set. A rise from 0.5 to 2.0 is not a new start.
    for (float rate : {0.5f, 0.5f, 2.0f})
        SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, type_, rate, 1.0f, m_, 0);
    ASSERT_EQ(Emitters().size(), 1u);
    const ParticleEmitter* e = Particles_EmitterAt(Emitters()[0]);
    EXPECT_EQ(e->position[0], 1.0f);
    EXPECT_EQ(e->position[2], 3.0f);
    EXPECT_EQ(e->state, PARTICLE_EMITTER_ON);
    // A rate of 0.1 counts as fallen and arms the effect again, so the 0.5 that follows fires a
    // second emitter beside the first.
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, type_, 0.1f, 1.0f, m_, 0);
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, type_, 0.5f, 1.0f, m_, 0);
    EXPECT_EQ(Emitters().size(), 2u);
    // Frozen and typeless effects do nothing.
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, type_, 0.0f, 1.0f, m_, 1);
    SceneAnim_EvalParticleEffect(&s, kSceneEffectOneShot, 0xFFFF, 0.0f, 1.0f, m_, 0);
    // Both calls above pass a rate of 0, which would arm the effect again if it were looked at.
    // The state still being 1 shows that the frozen flag and the type 0xFFFF return before the
    // rate matters.
    EXPECT_EQ(s.state, 1);
}

TEST_F(SceneEffectsTest, PersistentEmittersFollowAndAreReleasedAndPlainOnesEmitAShareOfTheCount)
{
    SceneAnimEffectState s;
    SceneAnim_EvalParticleEffect(&s, kSceneEffectPersistent, type_, 1.0f, 1.0f, m_, 0);
    ASSERT_GE(s.handle, 0);
    // The state's handle is the emitter's index, so the list of used emitters must hold exactly
    // that one number.
    EXPECT_EQ(Emitters(), std::vector<int32_t>{s.handle});
    EXPECT_EQ(Particles_EmitterAt(s.handle)->position[1], 2.0f);
    float moved[16];
    std::copy(m_, m_ + 16, moved);
    moved[13] = 7.0f;
    // Kept aside because the next call could replace s.handle. Comparing with the old value proves
    // that the same emitter was moved from y 2 to y 7.
    const int32_t handle = s.handle;
    SceneAnim_EvalParticleEffect(&s, kSceneEffectPersistent, type_, 1.0f, 1.0f, moved, 0);
    EXPECT_EQ(s.handle, handle) << "one emitter, moved";
    EXPECT_EQ(Particles_EmitterAt(s.handle)->position[1], 7.0f);
    // The rate 0.05 is low enough to count as off: the emitter goes back to the system and the
    // handle returns to -1, so the state no longer refers to an emitter that may be reused.
    SceneAnim_EvalParticleEffect(&s, kSceneEffectPersistent, type_, 0.05f, 1.0f, m_, 0);
    EXPECT_EQ(s.handle, -1);
    EXPECT_TRUE(Emitters().empty()) << "released";
    SceneAnim_EvalParticleEffect(&s, 0, type_, -0.05f, 1.0f, m_, 0); // -0.05 x 10 = 0.5
    EXPECT_TRUE(Emitters().empty()) << "half a particle a second makes none";
    RySetParticleTimeStep(1.0f); // a second's frame: five particles
    SceneAnim_EvalParticleEffect(&s, 0, type_, -0.5f, 1.0f, m_, 0); // 5 a second
    // Plain emissions leave no handle in the state. They go to the type's shared burst emitter, so
    // the result has to be read through the type.
    const ParticleEmitter* burst = Particles_EmitterAt(Particles_TypeAt(type_)->burstEmitters[0]);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->spawnOrigin[0], 1.0f);
    EXPECT_EQ(burst->spawnOrigin[2], 3.0f);
}

TEST(EyeControllerTest, LookClampsAndBlinkFollowsTheStepDelta)
{
    // Both values lie beyond their limits. x stops at 0.24, and y, given as 0.5, comes back as
    // about 0.0043, so there is hardly any room in the positive y direction here.
    float x = 0.3f, y = 0.5f;
    EyeController_ClampLook(&x, &y);
    EXPECT_FLOAT_EQ(x, 0.24f);
    EXPECT_NEAR(y, 0.0043f, 0.0005f);
    // With x at 0 the negative side of y is tested: -1 is held to -0.18, a much wider limit than
    // the positive one above.
    x = 0.0f;
    y = -1.0f;
    EyeController_ClampLook(&x, &y);
    EXPECT_NEAR(y, -0.18f, 1e-5f);

    EyeController e;
    // A step of a full second is more than the lid needs, so blink stops at its upper bound 3 and
    // does not run past it. The eyelid frame follows the same value.
    EyeController_Evaluate(&e, 0, 0, 1, 1.0f);
    EXPECT_FLOAT_EQ(e.blink, 3.0f);
    EXPECT_EQ(e.eyelidFrame, 3);
    EyeController_Evaluate(&e, 0, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(e.blink, 0.0f);
    int closing = 0, opening = 0;
    // The bound of 20 steps ends the loop even if blink never reaches 3, so a failure shows up as
    // a wrong count and not as a hang.
    while (e.blink < 3.0f && closing < 20) {
        EyeController_Evaluate(&e, 0, 0, 1, 0.05f);
        ++closing;
    }
    while (e.blink > 0.0f && opening < 20) {
        EyeController_Evaluate(&e, 0, 0, 0, 0.05f);
        ++opening;
    }
    // Closing is faster than opening. Two steps of 0.05 cover the distance of 3, at least 1.5 a
    // step on average, while opening needs six, about 0.5 a step.
    EXPECT_EQ(closing, 2);
    EXPECT_EQ(opening, 6);
    // The iris moves an eighth of the way each time.
    EyeController f;
    // 0.16 / 8 = 0.02. The step delta is 0 and the iris still moves, so this easing counts calls
    // and not time.
    EyeController_Evaluate(&f, 0.16f, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(f.iris[0], 0.02f);
}

} // namespace

#include "gameapi/cutscene/CutsceneAnimation.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/effects/objects/VfxBeams.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <string>

namespace {

// Does nothing; it exists so that the script's "Callback Mark" lines have a function to name.
void Mark(void*, float) {}
int32_t OneCallback() { return 1; }
// The index is ignored because OneCallback reports a single callback.
void GetCallback(int32_t, const char** name, EffectCallbackFn* function)
{
    *name = "Mark";
    *function = Mark;
}
int32_t NoParams() { return 0; }
// Leaves its outputs untouched, since NoParams reports that there is no parameter to ask for.
void GetParam(int32_t, const char**, int32_t*) {}

// An emission track whose rate and variant the case sets.
float gRate = 0.0f;
// The variant 1.0: the particle type at its own scale.
float Channel(const CutObjectAnim*, int32_t channel, float) { return channel == 0 ? gRate : 1.0f; }

// Kept at namespace scope because the table's evaluate entry is a lambda without captures and
// cannot reach the fixture. SetUp empties it for each case.
std::vector<std::string> gCalls;

// A scene animation's effects through the dispatch by type: particles against
// the particle system, callbacks of the type table, and effect sets
// started, moved and stopped in a real placed-effect thing.
class SceneEffectDispatchTest : public SceneEffectsTest {
protected:
    void SetUp() override
    {
        // Must come first: it creates the particle type whose index goes into types_[0] below.
        SceneEffectsTest::SetUp();
        RySetParticleTimeStep(1.0f); // a second's frame: plain effects emit their rate
        gCalls.clear();
        gRate = 1.0f;
        BeamDefinitions_Release();
        EffectScript_Init(false);
        ASSERT_NE(gEffectScripts, nullptr);
        // The script text loaded next names the callback Mark, which these hooks supply.
        gEffectScripts->hooks = {NoParams, OneCallback, GetParam, GetCallback};
        std::string text = "Begin Glow\nCallback Mark 0\nWaitUntil 5\nCallback Mark 1\nEnd\n";
        EffectScriptTest_LoadText(text);
        thing_ = new VfxThing(&container_);
        thing_->set = VfxSet_Create();
        gSceneAnimEffectVfx = thing_;

        emission_.channel = Channel;
        // The second value is an id whose meaning depends on the kind: the particle type's index
        // for particles and the index into the effect-type table for callbacks.
        types_[0] = {kSceneEffectParticles, type_};
        types_[1] = {kSceneEffectCallback, 1};
        types_[2] = {kSceneEffectSet, 0};
        types_[3] = {kSceneEffectEyes, 0};
        for (int i = 0; i < 4; ++i) {
            // Effect i has type i, so each effect picks the entry of types_ at its own position.
            // They share one emission track, so gRate drives them all.
            effects_[i] = SceneAnimEffect{nullptr, {0, 0, 0}, &emission_, 0, uint8_t(i)};
        }
        effects_[2].flags = kSceneEffectOffset;
        // One unit up in y, so a set started at a node with y 0 must stand at y 1.
        effects_[2].offset[1] = 1.0f;
        list_ = {effects_, 4, types_, 4};
        // Entry 0 stays empty and types_[1] has id 1, so a logged call proves that the id chose
        // the entry. A null matrix is logged as x -1.
        entries_[1].evaluate = [](CutScenePlayer*, const SceneAnimEffectList*, SceneAnimEffectState*,
                                  const SceneAnimEffect* e, float t, const float* m, int32_t frozen) {
            gCalls.push_back("callback " + std::to_string(e->type) + " at " + std::to_string(int(t)) + " x " +
                             std::to_string(m ? int(m[12]) : -1) + (frozen ? " frozen" : ""));
        };
        gSceneAnimEffectTable = {entries_, 2};
    }
    void TearDown() override
    {
        // The table and the global effect-set pointer refer to this fixture's members, so both are
        // cleared before those go away. thing_ is deleted here, while container_, whose address it
        // was given, still exists.
        gSceneAnimEffectTable = {};
        gSceneAnimEffectVfx = nullptr;
        delete thing_;
        EffectScript_Release();
        BeamDefinitions_Release();
        SceneEffectsTest::TearDown();
    }
    // An identity matrix moved along x, so a single number identifies the node in the
    // expectations.
    static void At(float* m, float x)
    {
        std::memcpy(m, RyMtxIdentity, 16 * sizeof(float));
        m[12] = x;
    }

    LevelContainer container_{"effects", nullptr};
    VfxThing* thing_ = nullptr;
    CutObjectAnim emission_;
    SceneAnimEffectType types_[4];
    SceneAnimEffect effects_[4];
    SceneAnimEffectList list_{};
    SceneAnimEffectTypeEntry entries_[2] = {};
    SceneAnimEffectState states_[4];
};

TEST_F(SceneEffectDispatchTest, EachTypeGoesToItsOwnKindAndUnknownOrEyeTypesDoNothing)
{
    float node[16];
    At(node, 4.0f);
    for (int i = 0; i < 4; ++i)
        SceneAnim_EvalEffect(nullptr, &list_, &states_[i], &effects_[i], 7.0f, node, 0);
    EXPECT_NE(Burst(), nullptr) << "particles emit at their rate";
    // The emitter is detached so that Burst() is null again. Without this the later check that
    // nothing was emitted would see the emitter left by the first round.
    int16_t burst = Particles_TypeAt(type_)->burstEmitters[0];
    Particles_DetachEmitter(&burst);
    ASSERT_EQ(Burst(), nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"callback 1 at 7 x 4"}));
    EXPECT_NE(states_[2].handle, -1) << "the effect set started";
    EXPECT_EQ(states_[3].handle, -1) << "the eye controller has no controller record here";

    SceneAnimEffect unknown = effects_[0];
    unknown.type = 9; // past the type list
    SceneAnim_EvalEffect(nullptr, &list_, &states_[0], &unknown, 7.0f, node, 0);
    // Two ways of having no target: an id that means no type, and an id of 5 against a table of
    // two entries. Neither may emit or add to gCalls.
    types_[0].id = kSceneEffectNoType;
    types_[1].id = 5; // past the table
    SceneAnim_EvalEffect(nullptr, &list_, &states_[0], &effects_[0], 7.0f, node, 0);
    SceneAnim_EvalEffect(nullptr, &list_, &states_[1], &effects_[1], 7.0f, node, 0);
    EXPECT_EQ(Burst(), nullptr);
    EXPECT_EQ(gCalls.size(), 1u);
    types_[1].id = 1;
    // Particles and effect sets ignore a frozen evaluation, but a callback is still called and
    // gets the frozen flag and the null matrix passed on.
    SceneAnim_EvalEffect(nullptr, &list_, &states_[1], &effects_[1], 8.0f, nullptr, 1);
    EXPECT_EQ(gCalls.back(), "callback 1 at 8 x -1 frozen") << "a callback hears every evaluation";
}

TEST_F(SceneEffectDispatchTest, AnEffectSetStartsFollowsItsMatrixIsDroppedWhenGoneAndStopsWhenTheRateFalls)
{
    SceneAnimEffectState& s = states_[2];
    const SceneAnimEffect& e = effects_[2];
    float node[16];
    At(node, 4.0f);
    SceneAnim_EvalEffect(nullptr, &list_, &s, &e, 1.0f, node, 0);
    const int32_t first = s.handle;
    // The state keeps a handle and not a pointer, so the instance has to be looked up in the set
    // each time.
    VfxInstance* i = VfxInstance_Find(thing_->set, first);
    ASSERT_NE(i, nullptr);
    EXPECT_FLOAT_EQ(i->matrix[12], 4.0f);
    EXPECT_FLOAT_EQ(i->matrix[13], 1.0f) << "its offset, then the node";

    At(node, 6.0f);
    // The moved bit is cleared by hand so that finding it set afterwards proves that the second
    // evaluation wrote the new matrix.
    i->state &= ~kVfxMoved;
    SceneAnim_EvalEffect(nullptr, &list_, &s, &e, 2.0f, node, 0);
    EXPECT_EQ(s.handle, first) << "a running set is moved, not started again";
    EXPECT_FLOAT_EQ(i->matrix[12], 6.0f);
    EXPECT_TRUE(i->state & kVfxMoved);

    SceneAnim_EvalEffect(nullptr, &list_, &s, &e, 3.0f, node, 1);
    EXPECT_EQ(s.handle, first) << "frozen: nothing";

    // Frees the slot behind the state's back, leaving s.handle stale. The next evaluation must
    // notice this, and the new handle must differ from the old one even if the same slot is used
    // again.
    VfxInstance_Reset(i); // the slot let it go
    SceneAnim_EvalEffect(nullptr, &list_, &s, &e, 3.0f, node, 0);
    ASSERT_NE(s.handle, -1);
    EXPECT_NE(s.handle, first) << "a handle no slot holds is dropped and started afresh";

    const int32_t second = s.handle;
    // A rate of -0.1 counts as fallen for an effect set: the instance is stopped and the handle
    // goes back to -1.
    gRate = -0.1f;
    SceneAnim_EvalEffect(nullptr, &list_, &s, &e, 4.0f, node, 0);
    EXPECT_EQ(s.handle, -1);
    EXPECT_EQ(VfxInstance_Find(thing_->set, second), nullptr) << "stopped";

    gRate = 1.0f;
    // The rate is up again, so the missing thing is the one reason left for nothing to start.
    gSceneAnimEffectVfx = nullptr;
    SceneAnim_EvalEffect(nullptr, &list_, &s, &e, 5.0f, node, 0);
    EXPECT_EQ(s.handle, -1) << "without the framework's effect set nothing starts";
}

TEST_F(SceneEffectDispatchTest, ANodeEvaluatesItsOwnEffectsAndTheSceneItsFreeOnes)
{
    SceneAnimInstance p;
    // The case fills in just the fields it needs, so the others must read as null or zero.
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    SceneAnimNode nodes[1] = {};
    // The node owns the range that starts at effect 1 and is one long. Effect 0 lies outside it
    // although it is marked as attached, so neither the node's pass nor the free pass may run it.
    nodes[0].firstEffect = 1;
    nodes[0].effectCount = 1;
    p.nodes = nodes;
    p.nodeCount = 1;
    p.sceneEffects = &list_;
    p.sceneEffectStates = states_;
    effects_[0].flags |= kSceneEffectOnNode; // the node's neighbour, not free
    effects_[1].flags |= kSceneEffectOnNode;
    float m[16];
    At(m, 2.0f);
    SceneAnim_EvalInstanceEffects(&p, 0, 3.0f, m, 0);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"callback 1 at 3 x 2"}));
    EXPECT_EQ(Burst(), nullptr);
    gCalls.clear();
    // Index -1 selects the free effects, those without the on-node flag: here the effect set and
    // the eyes. A null matrix does not keep the set from starting.
    SceneAnim_EvalInstanceEffects(&p, -1, 3.0f, nullptr, 0);
    EXPECT_TRUE(gCalls.empty()) << "attached effects are not free";
    EXPECT_NE(states_[2].handle, -1) << "the free effect set ran";
    // From effect 1 a count of 40 would run to 41 in a list of 4. The second call asks for node 3
    // of a scene with one node. Both must simply return.
    nodes[0].effectCount = 40; // past the list: held to it
    SceneAnim_EvalInstanceEffects(&p, 0, 3.0f, m, 0);
    SceneAnim_EvalInstanceEffects(&p, 3, 3.0f, m, 0);

    // The nodes' evaluation runs a visible animated node's effects at its matrix.
    gCalls.clear();
    // The range is one effect long again, so the node's evaluation must log exactly one call, at
    // the x of the node's own matrix.
    nodes[0].effectCount = 1;
    nodes[0].flags = kSceneNodeAnimated;
    At(nodes[0].matrix, 2.0f);
    SceneAnimNodeState nodeStates[1] = {};
    nodeStates[0].visible = 1;
    p.nodeStates = nodeStates;
    SceneAnim_EvalNodes(&p, 0, 0, 3.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"callback 1 at 3 x 2"}));
}

TEST_F(SceneEffectDispatchTest, StartsFinishesAndResetsPutEveryEffectBackToItsStartState)
{
    SceneAnimInstance p;
    std::memset(static_cast<void*>(&p), 0, sizeof p);
    // Links p into the global instance list with 11 frames at 30 a second and sets its time to 1.
    SceneAnim_Create(&p, 11.0f, 30.0f);
    p.sceneEffects = &list_;
    p.sceneEffectStates = states_;
    // A persistent effect holds its emitter through a handle, which gives the cases something to
    // see released.
    effects_[0].flags |= kSceneEffectPersistent;
    // Static so that the lambda below, which has no captures and fits the table's function
    // pointer, can use it.
    static std::vector<int32_t> starts;
    starts.clear();
    entries_[1].start = [](CutScenePlayer*, const SceneAnimEffectList*, SceneAnimEffectState* s,
                           const SceneAnimEffect* e, float t, const float*, int32_t) {
        starts.push_back(e->type);
        // Survives because the reset clears the effect states first and calls the start entries
        // afterwards. In the other order the 7 would be wiped.
        s->state = 7; // what the type's start leaves
        EXPECT_FLOAT_EQ(t, 1.0f);
    };
    struct Case {
        const char* what;
        void (*run)(SceneAnimInstance*);
        bool typeStarts;
    } cases[] = {
        {"start", [](SceneAnimInstance* i) { SceneAnim_Start(i, 1.0f); }, false},
        {"finish", [](SceneAnimInstance* i) { SceneAnim_Finish(i); }, false},
        {"rewind", [](SceneAnimInstance* i) { SceneAnim_Rewind(i); }, false},
        {"reset", [](SceneAnimInstance* i) { SceneAnim_Reset(i); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        starts.clear();
        float node[16];
        At(node, 1.0f);
        // Runs before every case so that each operation finds a live emitter and a live effect set
        // to give back. The eye effect is left out.
        for (int i = 0; i < 3; ++i)
            SceneAnim_EvalEffect(&p, &list_, &states_[i], &effects_[i], 1.0f, node, 0);
        const int32_t emitter = states_[0].handle;
        ASSERT_GE(emitter, 0) << "the persistent emitter runs";
        const int32_t set = states_[2].handle;
        ASSERT_NE(set, -1);
        c.run(&p);
        EXPECT_FALSE(Particles_EmitterAt(emitter)->inUse) << "the emitter given back";
        EXPECT_EQ(VfxInstance_Find(thing_->set, set), nullptr) << "the effect set stopped";
        EXPECT_EQ(states_[0].handle, -1);
        EXPECT_EQ(states_[2].handle, -1);
        EXPECT_EQ(states_[1].state, c.typeStarts ? 7 : 0);
        // A reset logs one start although the list has four effects, because the callback type
        // alone has a start entry.
        EXPECT_EQ(starts, c.typeStarts ? std::vector<int32_t>{1} : std::vector<int32_t>{});
    }
    // p is a local that SceneAnim_Create linked into the global list, so the list must be emptied
    // before p goes out of scope.
    SceneAnim_ClearAll();
}

} // namespace
