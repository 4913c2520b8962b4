// The part pool: record choice and recycling, bounces and rest, ends,
// lights, the release of a timed-effect slot's parts, and timed effects
// throwing parts through the update.
#include "gameapi/effects/objects/part/Parts.h"

#include "gameapi/effects/objects/part/PartSweep.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"
#include "gameapi/lights/DynamicLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Creates parts in a small pool, steps or draws them, then checks their flags, their positions and
// a log of the callbacks that ran. The three hooks append words to one shared vector, so a test
// compares both which callbacks ran and in what order. The code under test works on global state:
// the fixtures save the part pool, module, sweep and light globals, give each test a fresh setup,
// and put the globals back afterwards. Tests that change other globals restore those themselves.
std::vector<std::string> gCalls;
void OnRecycle(EffectPart*) { gCalls.push_back("recycle"); }
// The reason is part of the logged word, so an end with reason 6 reads "end6".
void OnEnd(EffectPart*, int32_t reason) { gCalls.push_back("end" + std::to_string(reason)); }
void OnRest(EffectPart*) { gCalls.push_back("rest"); }


// Holds the pool's backing memory as a member, which outlives TearDown, so the pool's pointers
// stay good until the saved pool is back.
class PartsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedPool_ = effectParts;
        savedModule_ = partModule;
        savedSweep_ = partSweep;
        effectParts = EffectPartPool{};
        Init(8);
        // Parts meet the ground through this hook. Init does not set it, so tests that call Init
        // again rely on it staying in place. The tests below take the ground to be at height 0.
        partSweep.cast = partest::GroundCast;
        gCalls.clear();
    }
    void TearDown() override
    {
        // No copy of timedFx is saved, so it is emptied here. Tests write scenes, slot words and
        // instances into it that would otherwise reach the next test.
        TimedFx_Reset();
        effectParts = savedPool_;
        partModule = savedModule_;
        partSweep = savedSweep_;
    }
    // May be called again inside a test for another pool size. The memory is reassigned, so part
    // pointers from the earlier pool must not be used afterwards.
    void Init(int32_t count)
    {
        memory_.assign(sizeof(EffectPart) * size_t(count) + 16, 0);
        uint8_t* bump = memory_.data();
        Parts_Init(count, &bump, memory_.data() + memory_.size(), 0);
        // Parts_Init moves bump past what it took, which must stay inside the buffer. A failed
        // ASSERT leaves this helper but not the test that called it.
        ASSERT_LE(bump, memory_.data() + memory_.size());
    }
    // Gives a part with all three hooks and no gravity, so its speed stays at vy until it hits
    // something. The result is null when the pool has no record to give.
    EffectPart* Make(float y, float vy, uint32_t flags = 0, float bounce = 0.75f)
    {
        const float at[3] = {0.0f, y, 0.0f};
        const float v[3] = {0.0f, vy, 0.0f};
        PartDesc d = partModule.defaults;
        // The description only points at these local arrays, so it is good for the Part_Create
        // call below and no longer.
        d.position = at;
        d.velocity = v;
        d.flags = flags;
        d.bounce = bounce;
        d.gravity = 0.0f;
        d.callbacks.onRecycle = OnRecycle;
        d.callbacks.onEnd = OnEnd;
        d.callbacks.onRest = OnRest;
        return Part_Create(&d, 0);
    }
    int32_t LiveParts() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < effectParts.count; ++i)
            n += (effectParts.parts[i].flags & PART_STATE_LIVE) != 0;
        return n;
    }
    std::vector<uint8_t> memory_;
    EffectPartPool savedPool_;
    PartModuleState savedModule_;
    PartSweepSettings savedSweep_;
};

TEST_F(PartsTest, AFullPoolRecyclesOnlyARecyclablePart)
{
    Init(3);
    std::vector<EffectPart*> parts;
    for (int i = 0; i < 3; ++i)
        parts.push_back(Make(5.0f, 0.0f, PART_NEVER_RECYCLE));
    EXPECT_EQ(Make(5.0f, 0.0f), nullptr);
    EXPECT_TRUE(gCalls.empty());

    // Now one record of the three may be reused, so the next part has to land in exactly that one.
    // The old occupant hears of its recycling first and its end second.
    parts[1]->partFlags &= ~PART_NEVER_RECYCLE;
    EffectPart* again = Make(7.0f, 0.0f, PART_NEVER_RECYCLE);
    EXPECT_EQ(again, parts[1]);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"recycle", "end0"}));
    EXPECT_FLOAT_EQ(again->position[1], 7.0f);

    // The second flag word's keep bit also keeps a part from recycling.
    again->collisionMask |= PART_KEEP;
    EXPECT_EQ(Make(5.0f, 0.0f), nullptr);
}

TEST_F(PartsTest, ModelsAreCheckedAndAPositionGivesTheIdentity)
{
    const float at[3] = {1.0f, 2.0f, 3.0f};
    const float v[3] = {0.0f, 0.0f, 0.0f};
    PartDesc d = partModule.defaults;
    d.position = at;
    d.velocity = v;
    // 9998 marks an object name that no scene answered, while 9999 below means no model was
    // wanted. The first is refused and the second makes a part.
    for (int32_t index : {5, 9998}) {
        d.modelIndex = index;
        EXPECT_EQ(Part_Create(&d, 0), nullptr) << index;
    }
    d.modelIndex = 9999;
    EffectPart* p = Part_Create(&d, 0);
    ASSERT_NE(p, nullptr);
    const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    // Compares the first three rows bit by bit, so even a negative zero would fail. The position
    // sits in the last row, which is why element 13 holds the height 2.
    EXPECT_EQ(std::memcmp(p->matrix, identity, sizeof identity), 0);
    EXPECT_FLOAT_EQ(p->matrix[13], 2.0f);
    EXPECT_FLOAT_EQ(p->radiusB, 0.1f / 60.0f / 0.5f); // the size starts small
    d.velocity = nullptr;
    EXPECT_EQ(Part_Create(&d, 0), nullptr);
}

TEST_F(PartsTest, ASlowBounceRestsInTheSameUpdate)
{
    // With a bounce of 0.5 the slow part would leave the ground at 0.25 and the fast one at 2.5.
    // The slow one must rest instead.
    const struct {
        float vy;
        bool rests;
    } cases[] = {{-0.5f, true}, {-5.0f, false}};
    for (const auto& c : cases) {
        Init(8);
        gCalls.clear();
        EffectPart* p = Make(0.3f, c.vy, 0, 0.5f);
        ASSERT_NE(p, nullptr);
        bool bounced = false;
        // At speed 0.5 the part falls about 0.0167 a step, so 0.3 takes some 18 steps and 60 leave
        // ample room.
        for (int f = 0; f < 60 && !bounced; ++f) {
            Parts_Update(1.0f / 30.0f);
            // Stops at the very update that turned the part round, so a rest that came one update
            // later would fail the check below.
            bounced = p->velocity[1] > 0.0f || (p->flags & PART_STATE_REST);
        }
        ASSERT_TRUE(bounced) << c.vy;
        EXPECT_EQ((p->flags & PART_STATE_REST) != 0, c.rests) << c.vy;
        EXPECT_GE(p->position[1], 0.0f) << c.vy;
        if (c.rests) {
            EXPECT_EQ(gCalls, (std::vector<std::string>{"rest"}));
            EXPECT_LT(p->velocity[0] * p->velocity[0] + p->velocity[1] * p->velocity[1], 0.1f);
        }
    }
    // Flag 0 ends a part that comes to rest.
    Init(8);
    gCalls.clear();
    EffectPart* p = Make(0.3f, -0.5f, PART_END_AT_REST, 0.5f);
    for (int f = 0; f < 60 && (p->flags & PART_STATE_LIVE); ++f)
        Parts_Update(1.0f / 30.0f);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"rest", "end0"}));
}

TEST_F(PartsTest, SilentEndsKeepTheBodyAndEndedPartsStayEnded)
{
    PartPhysicsObject bodyA{nullptr}, bodyB{nullptr};
    EffectPart* a = Make(5.0f, 0.0f);
    EffectPart* b = Make(5.0f, 0.0f);
    a->physics = &bodyA;
    b->physics = &bodyB;
    // A silent kill still reports its end, as "end6", but leaves the body attached. The ordinary
    // kill below detaches it.
    Part_Kill(a, PART_KILL_SILENT);
    EXPECT_EQ(a->physics, &bodyA);
    Part_Kill(b, 1);
    EXPECT_EQ(b->physics, nullptr);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"end6", "end1"}));
    // Neither an already ended part nor a null one may log anything, so the count stays at two.
    Part_Kill(a, 0);
    Part_Kill(nullptr, 0);
    EXPECT_EQ(gCalls.size(), 2u);
    // The body is a local of this test, so the part must not keep pointing at it.
    a->physics = nullptr;
}

TEST_F(PartsTest, LifeAndFallOutEndParts)
{
    EffectPart* p = Make(5.0f, 0.0f, PART_NO_COLLISION);
    // Three steps of 0.1 pass 0.25 on the third, after 0.05 is left at the second.
    p->lifeLeft = p->lifeTotal = 0.25f;
    for (int f = 0; f < 3; ++f)
        Parts_Update(0.1f);
    EXPECT_FALSE(p->flags & PART_STATE_LIVE);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"end0"}));

    EffectPart* q = Make(5.0f, -10.0f, PART_NO_COLLISION);
    // One step of 0.5 at speed -10 takes the part from 5 to 0, below the limit of 1.
    q->killHeight = 1.0f;
    Parts_Update(0.5f);
    EXPECT_TRUE(q->flags & PART_STATE_FELL);
}

class PartLightsTest : public PartsTest {
protected:
    void SetUp() override
    {
        // The base setup comes first because it builds the pool and module state that the light
        // owner is then written into.
        PartsTest::SetUp();
        savedLights_ = dynamicLights;
        dynamicLights = DynamicLightPool{};
        lightMemory_.assign(64 * 1024, 0);
        ASSERT_GT(DynamicLights_CreatePool(lightMemory_.data(), uint32_t(lightMemory_.size()), 8), 0);
        set_ = LightSet{};
        // Key 77 sits at index 2, so a lookup that took the key for an index would miss it.
        set_.definitions[2].inUse = 1;
        set_.definitions[2].key = 77;
        set_.definitions[2].light.colour[0] = 0.5f;
        partModule.lightOwner = &set_;
    }
    void TearDown() override
    {
        // Lights are freed while dynamicLights still describes this test's pool, before the saved
        // one replaces it.
        DynamicLights_FreeAll();
        dynamicLights = savedLights_;
        PartsTest::TearDown();
    }
    // The part keeps writing through the light pointer: an index at creation and -1 when killed.
    // The caller's variable must therefore outlive the part.
    EffectPart* MakeLit(int32_t* light, uint32_t flags)
    {
        const float at[3] = {1.0f, 2.0f, 3.0f};
        const float v[3] = {0.0f, 0.0f, 0.0f};
        PartDesc d = partModule.defaults;
        d.position = at;
        d.velocity = v;
        d.flags = PART_MAKE_LIGHT | PART_NO_COLLISION | flags;
        d.gravity = 0.0f;
        d.light = light;
        d.lightTemplate = 77;
        return Part_Create(&d, 0);
    }
    DynamicLightPool savedLights_;
    std::vector<uint8_t> lightMemory_;
    LightSet set_;
};

TEST_F(PartLightsTest, AHiddenPartsLightIsMovedFarAway)
{
    int32_t light = -1;
    EffectPart* p = MakeLit(&light, PART_HIDDEN);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(light, -1);
    EXPECT_FLOAT_EQ(DynamicLight_Get(light)->colour[0], 0.5f);
    Parts_Update(0.1f);
    EXPECT_FLOAT_EQ(DynamicLight_Get(light)->position[0], 10000.0f);
    EXPECT_FLOAT_EQ(DynamicLight_Get(light)->position[2], 10000.0f);
    p->partFlags &= ~PART_HIDDEN;
    Parts_Update(0.1f);
    EXPECT_FLOAT_EQ(DynamicLight_Get(light)->position[1], 2.0f);
    Part_Kill(p, 0);
    EXPECT_EQ(light, -1);
}

TEST_F(PartLightsTest, ALightIndexInUseOnEntryIsFatal)
{
    // This style runs the death statement in a freshly started copy of the test program, which is
    // sound even when other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    int32_t light = 3;
    EXPECT_DEATH(MakeLit(&light, 0), "\\*\\(ap->light\\) == -1");
}

TEST_F(PartsTest, ReleasingASlotEndsItsScenesPartsWithoutCallbacks)
{
    // Made-up addresses that serve as identities, so nothing on the release path may read through
    // them.
    RyGScene* level = reinterpret_cast<RyGScene*>(uintptr_t(0x1000));
    RyGScene* other = reinterpret_cast<RyGScene*>(uintptr_t(0x2000));
    timedFx.scenes[0] = {level, 1};
    timedFx.scenes[1] = {other, 2};
    timedFx.slotWords[1] = 1;
    EffectPart* shown = Make(5.0f, 0.0f);
    EffectPart* elsewhere = Make(5.0f, 0.0f);
    EffectPart* plain = Make(5.0f, 0.0f);
    shown->special.scene = level;
    shown->specialRef = &shown->special;
    shown->collisionMask |= PART_KEEP;
    PartPhysicsObject body{nullptr};
    shown->physics = &body;
    elsewhere->special.scene = other;
    elsewhere->specialRef = &elsewhere->special;
    // Group 1 owns the first scene, so just the part showing that scene's object ends. One part
    // shows a scene of slot 2 and one shows no object, and both live on.
    Parts_ClearGroup(1);
    EXPECT_FALSE(shown->flags & PART_STATE_LIVE);
    EXPECT_EQ(shown->specialRef, nullptr);
    EXPECT_EQ(shown->physics, nullptr); // even with the keep bit
    EXPECT_TRUE(elsewhere->flags & PART_STATE_LIVE);
    EXPECT_TRUE(plain->flags & PART_STATE_LIVE);
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(timedFx.scenes[0].scene, nullptr);
    EXPECT_EQ(timedFx.slotWords[1], 0u);
}

TEST_F(PartsTest, TimedEffectsThrowPartsThatFallAndRest)
{
    partest::DefineFountain();
    const float at[3] = {0.0f, 1.0f, 0.0f};
    ASSERT_GE(TimedFx_Start(0, at, 1), 0);
    for (int f = 0; f < 10; ++f)
        Parts_Update(1.0f / 30.0f);
    const int32_t thrown = LiveParts();
    EXPECT_GE(thrown, 3);
    EXPECT_LE(thrown, 5);
    EXPECT_EQ(timedFx.instanceCount, 1); // its pause has not ended yet
    // Eight seconds give each thrown part time to land. The count must still equal the earlier
    // one, so no part may have been lost or added meanwhile.
    for (int f = 0; f < 240; ++f)
        Parts_Update(1.0f / 30.0f);
    int32_t resting = 0;
    for (int32_t i = 0; i < effectParts.count; ++i) {
        const EffectPart& p = effectParts.parts[i];
        if (!(p.flags & PART_STATE_LIVE))
            continue;
        resting += (p.flags & PART_STATE_REST) != 0;
        EXPECT_GE(p.position[1], -1e-4f); // on the ground
        EXPECT_LT(p.position[1], 0.5f);
    }
    EXPECT_EQ(resting, thrown);
    Parts_ClearGroup(0);
    EXPECT_EQ(timedFx.instanceCount, 0);
    EXPECT_EQ(timedFx.defCount, 0);
}

float gDrawnOpacity = 0.0f;
bool DrawSeen(EffectPart*, const float*, float opacity)
{
    gDrawnOpacity = opacity;
    return true;
}

TEST_F(PartsTest, TheDrawPassEndsPartsWithoutAModelUnlessPaused)
{
    EffectPart* plain = Make(5.0f, 0.0f);
    EffectPart* tracked = Make(5.0f, 0.0f, PART_TRACK_VISIBILITY);
    EffectPart* modelled = Make(5.0f, 0.0f);
    // A set reference is what makes this part count as having a model. DrawSeen takes the draw
    // call and does not read the object.
    modelled->specialRef = &modelled->special;
    modelled->fadeOut = 1.0f;
    modelled->lifeLeft = 0.5f;
    modelled->lifeTotal = 2.0f;
    const PartDrawModel saved = partDrawModel;
    partDrawModel = DrawSeen;
    Parts_Draw(1, 1);
    EXPECT_TRUE(plain->flags & PART_STATE_LIVE); // paused
    // Half a second is left of a one-second fade out, which gives 0.5 whatever the total life.
    EXPECT_FLOAT_EQ(gDrawnOpacity, 0.5f);
    Parts_Draw(0, 2);
    EXPECT_FALSE(plain->flags & PART_STATE_LIVE);
    EXPECT_TRUE(tracked->flags & PART_STATE_LIVE);
    EXPECT_TRUE(modelled->flags & PART_STATE_LIVE);
    tracked->flags |= PART_STATE_FELL;
    Parts_Draw(0, 3);
    EXPECT_FALSE(tracked->flags & PART_STATE_LIVE);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"end0", "end0"}));
    // The fixture does not save this hook. The test uses EXPECT throughout, so a failed check
    // still reaches this line.
    partDrawModel = saved;
    modelled->specialRef = nullptr;
}

TEST_F(PartsTest, TheParticleFrameStepMovesThePartsOncePerFrame)
{
    const float savedStep = RyGetParticleTimeStep();
    const uint8_t savedStepped = particleSystem.stepped;
    const uint32_t savedLast = particleSystem.lastFrame;
    RySetParticleTimeStep(0.5f);
    EffectPart* p = Make(5.0f, -2.0f, PART_NO_COLLISION);
    // One past the last frame seen, so the first call counts as new.
    const uint32_t frame = particleSystem.lastFrame + 1;
    Particles_UpdateOncePerFrame(0, frame);
    Particles_UpdateOncePerFrame(0, frame); // the same frame again: no step
    // One step of 0.5 at speed -2 moves the part from 5 to 4. A second step would have given 3.
    EXPECT_FLOAT_EQ(p->position[1], 4.0f);
    Particles_UpdateOncePerFrame(1, frame + 1); // paused: the parts get no time
    EXPECT_FLOAT_EQ(p->position[1], 4.0f);
    particleSystem.stepped = savedStepped;
    particleSystem.lastFrame = savedLast;
    RySetParticleTimeStep(savedStep);
}

} // namespace
