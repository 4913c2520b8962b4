// Beam definitions from their keywords, effect special references, light
// channels, bloom zones, the recording of contact sounds and segment points.
#include "gameapi/lights/EnvironmentEffects.h"

#include "gameapi/kine/PhysicsEffects.h"
#include "physics/ConvexGeom.h"
#include "physics/KineBodyState.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryparse.h"

#include "ry2api/rycore/ryrandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The text is taken by value, so text.data() is a writable buffer that lives until the parser is
// closed at the end of the call. A failed ASSERT_NE returns from this helper only; the calling
// test still goes on to its own checks.
void RunBeams(std::string text)
{
    RyParser* p = RyParOpenMem("beams", text.data(), uint32_t(text.size()));
    ASSERT_NE(p, nullptr);
    RyParRunCommands(p, beamCommands);
    RyParClose(p);
}

TEST(BeamDefinitions, DefaultsKeywordsAndReselection)
{
    // The definitions are one global list, so it is emptied first; an entry left by another test
    // would take the place of "Zap" at the head. The release at the end leaves it empty again.
    BeamDefinitions_Release();
    RunBeams("BEAM_FADEOUT 9\n" // no current beam: nothing
             "BEAM_BEGIN Zap\nBEAM_TYPE 2\nBEAM_DEVIATION 0.3\nBEAM_COLOUR 1 2 3 4\n"
             "BEAM_MATERIALSCENE fx\nBEAM_MATERIALSCENE fx2\nBEAM_END\n"
             "BEAM_BEGIN Ray\nBEAM_END\n"
             "BEAM_BEGIN zap\nBEAM_ENDWIDTH 0.7\nBEAM_END\n"
             "BEAM_TRACELENGTH 99\n");
    EffectBeamType* zap = beamDefinitions.first;
    ASSERT_NE(zap, nullptr);
    ASSERT_NE(zap->next, nullptr);
    EXPECT_EQ(zap->next->next, nullptr); // "zap" selected the first one again
    EXPECT_STREQ(zap->name, "Zap");
    EXPECT_EQ(zap->type, 2);
    EXPECT_FLOAT_EQ(zap->deviation, 0.3f);
    EXPECT_FLOAT_EQ(zap->endWidth, 0.7f); // kept its earlier fields
    // BEAM_FADEOUT 9 ran before any beam was current. It is dropped, not carried into the next
    // beam, which keeps the default of 0.01.
    EXPECT_FLOAT_EQ(zap->fadeOut, 0.01f);
    // The first component goes into the lowest byte, so "1 2 3 4" becomes 0x04030201.
    EXPECT_EQ(zap->colour, 0x04030201u);
    // A repeated keyword replaces the earlier value.
    EXPECT_STREQ(zap->materialScene, "fx2");
    const EffectBeamType* ray = zap->next;
    // Ray was given no keywords, so these are the defaults. Its trace length also shows that the
    // BEAM_TRACELENGTH 99 after the last BEAM_END did not land on it.
    EXPECT_EQ(ray->type, 1);
    EXPECT_FLOAT_EQ(ray->traceLength, 5.0f);
    EXPECT_EQ(ray->colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(ray->sineFrequency, 8.0f);
    BeamDefinitions_Release();
    EXPECT_EQ(beamDefinitions.first, nullptr);
}

TEST(VfxSpecialRefs, FindsAddsAndCountsInstances)
{
    RySpecial specials[2]{};
    specials[0].namePtr = "Torch";
    specials[1].namePtr = "Fire";
    RySceneDisplay display{};
    display.specials = specials;
    display.specialCount = 2;
    RyGScene scene;
    scene.displayRecord = &display;
    std::memset(&vfxSpecialRefs, 0, sizeof vfxSpecialRefs);
    // Set after the memset, which would have cleared the pointer. The special names are looked up
    // through this scene's display record.
    vfxSpecialRefs.scene = &scene;
    RyHSpecial* h = nullptr;
    int32_t* instance = nullptr;
    EXPECT_EQ(VfxDefs_FindOrAddSpecial("fire", &h, &instance), 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->special, &specials[1]);
    EXPECT_EQ(instance, &vfxSpecialRefs.instances[0]);
    RyHSpecial* again = nullptr;
    // Names match without regard to case. The second request gives back the same handle and 2
    // instead of 1, and the handle count stays at one.
    EXPECT_EQ(VfxDefs_FindOrAddSpecial("FIRE", &again, &instance), 2);
    EXPECT_EQ(again, h);
    EXPECT_EQ(vfxSpecialRefs.handleCount, 1);
    // Marks the instance table as full without filling it. The next request still finds its
    // special, but has no slot left to hand out, so the instance pointer comes back null.
    vfxSpecialRefs.instanceCount = VFX_SPECIAL_REFS;
    EXPECT_EQ(VfxDefs_FindOrAddSpecial("Torch", &h, &instance), 1); // the lookup result
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(VfxDefs_FindOrAddSpecial("Nothing", &h, &instance), 0);
    // The global still points at the scene on this test's stack, so it is cleared before that
    // scene goes away.
    std::memset(&vfxSpecialRefs, 0, sizeof vfxSpecialRefs);
}

// A live beam over a pool of nodes, from (0, 0, 0) to (length, 0, 0).
struct BeamFixture {
    // The node pool, system, definition and beam refer to each other by address, so a fixture must
    // not be copied and its vector must not be resized. The beam has no initializer of its own and
    // is cleared before its fields are set. A life of 10 outlasts the 0.1 steps of the tests,
    // unless a test shortens it.
    explicit BeamFixture(int32_t type, float length = 10.0f) : nodes(512)
    {
        BeamSystem_Init(&system, nodes.data(), int32_t(nodes.size()));
        def.type = type;
        std::memset(&beam, 0, sizeof beam);
        beam.system = &system;
        beam.definition = &def;
        beam.end[0] = length;
        beam.life = 10.0f;
        beam.targetAlpha = 1.0f;
    }
    // This body runs before any member is destroyed, so the nodes go back while the pool and its
    // free list still exist.
    ~BeamFixture() { Beam_ReleaseNodes(&beam); }
    // Lists the distances in list order. The cast from a list link to its node is right only while
    // the link sits at the very start of BeamNode.
    std::vector<float> Distances() const
    {
        std::vector<float> d;
        for (RyListNode* l = beam.nodes.first; l; l = l->next)
            d.push_back(reinterpret_cast<BeamNode*>(l)->distance);
        return d;
    }
    std::vector<BeamNode> nodes;
    BeamSystem system{};
    EffectBeamType def{};
    Beam beam;
};

TEST(Beams, StraightBeamsHoldTheirTwoEnds)
{
    BeamFixture f(1);
    for (int i = 0; i < 3; ++i) {
        f.beam.end[1] = float(i);
        ASSERT_EQ(Beam_Update(&f.beam, 0.1f), 1);
        ASSERT_EQ(f.beam.nodes.count, 2);
        const BeamNode* first = reinterpret_cast<BeamNode*>(f.beam.nodes.first);
        const BeamNode* last = reinterpret_cast<BeamNode*>(f.beam.nodes.last);
        EXPECT_EQ(first->distance, 0.0f);
        // Compared with the beam's own length and not with the fixture's 10, because raising the
        // end stretches the beam.
        EXPECT_FLOAT_EQ(last->distance, f.beam.length);
        EXPECT_FLOAT_EQ(last->point[1], float(i));
        EXPECT_EQ(last->point[3], 1.0f);
    }
    // 512 nodes less the 2 in use. Three updates with a moving end have therefore not drawn
    // further nodes out of the pool for good.
    EXPECT_EQ(f.system.freeNodes.count, 510);
    // Out of life, or without a definition, a beam ends.
    f.beam.life = 0.05f;
    // The step of 0.1 is longer than the 0.05 of life left. The update that uses up the life still
    // reports 1, and only the next one reports the end.
    EXPECT_EQ(Beam_Update(&f.beam, 0.1f), 1);
    EXPECT_EQ(Beam_Update(&f.beam, 0.1f), 0);
    // Life is given back so that the 0 below can come only from the missing definition.
    f.beam.life = 1.0f;
    f.beam.definition = nullptr;
    EXPECT_EQ(Beam_Update(&f.beam, 0.1f), 0);
}

TEST(Beams, JaggedSubdivisionIsBoundedAndCoarserFarFromTheCamera)
{
    // The camera is global state shared with other tests, so its position is kept here and put
    // back at the end. Nothing in between may leave the test early, which is why there is no
    // ASSERT there.
    const float saved[3] = {ryFrameState.currentCamera.world[12], ryFrameState.currentCamera.world[13],
                            ryFrameState.currentCamera.world[14]};
    // Updates a fresh jagged beam once, seen from x on the beam's own axis, and returns its node
    // count. It uses EXPECT because the ASSERT macros can't be used in a function that returns a
    // value.
    auto nodesWithCameraAt = [](float x, float length) {
        ryFrameState.currentCamera.world[12] = x;
        ryFrameState.currentCamera.world[13] = 0.0f;
        ryFrameState.currentCamera.world[14] = 0.0f;
        BeamFixture f(0, length);
        f.def.minSectionLength = 0.01f;
        f.def.maxSectionLength = 0.8f;
        f.def.deviation = 0.1f;
        EXPECT_EQ(Beam_Update(&f.beam, 0.1f), 1);
        EXPECT_LE(f.beam.subdivisions, BEAM_MAX_SUBDIVISIONS + 2 * BEAM_MAX_SUBDIVISIONS);
        return f.beam.nodes.count;
    };
    // The camera sits at the middle of a beam 100 long. Sections of 0.01 would take 10000 nodes,
    // so the limit on subdivisions must stop it: the two ends plus at most BEAM_MAX_SUBDIVISIONS.
    const int32_t nearLong = nodesWithCameraAt(50.0f, 100.0f);
    EXPECT_LE(nearLong, 2 + BEAM_MAX_SUBDIVISIONS);
    const int32_t nearShort = nodesWithCameraAt(2.0f, 4.0f);
    const int32_t farShort = nodesWithCameraAt(2000.0f, 4.0f);
    EXPECT_GT(nearShort, farShort);
    // A length of 4 in sections of at most 0.8 needs at least 5 of them. The bound of 16 leaves
    // room for uneven splitting, but is far below the 400 sections of the minimum length.
    EXPECT_LE(farShort, 16); // sections down to about the maximum section length only
    ryFrameState.currentCamera.world[12] = saved[0];
    ryFrameState.currentCamera.world[13] = saved[1];
    ryFrameState.currentCamera.world[14] = saved[2];
}

TEST(Beams, WaveNodesStepByTheMinimumSection)
{
    BeamFixture f(2, 10.0f);
    f.def.minSectionLength = 2.5f;
    f.def.deviation = 0.5f;
    ASSERT_EQ(Beam_Update(&f.beam, 0.1f), 1);
    // Four steps of 2.5 land exactly on the end of the beam, which has a node of its own as well,
    // hence 10.0 twice. Multiples of 2.5 are exact in a float, so whole vectors can be compared.
    const std::vector<float> want = {0.0f, 2.5f, 5.0f, 7.5f, 10.0f, 10.0f};
    EXPECT_EQ(f.Distances(), want);
    // A step of 0 adds nothing instead of looping.
    BeamFixture g(2, 10.0f);
    g.def.minSectionLength = 0.0f;
    ASSERT_EQ(Beam_Update(&g.beam, 0.1f), 1);
    // Only the two ends are left. Without a guard, a step of 0 would never reach the end of the
    // beam.
    EXPECT_EQ(g.beam.nodes.count, 2);
}

TEST(Beams, ATraceWithoutHistoryEndsWhenItFades)
{
    BeamFixture f(3, 0.0f);
    f.def.fadeOut = 1.0f;
    f.def.deviationCap = 1.0f;
    f.beam.life = 0.5f; // already fading, no trace step taken
    ASSERT_EQ(Beam_Update(&f.beam, 0.1f), 1);
    // Exactly 0 and not 0.4: with no trace history there is nothing to carry on, so the remaining
    // life is dropped at once. This update still returns 1 and the next one returns 0.
    EXPECT_EQ(f.beam.life, 0.0f);
    EXPECT_EQ(Beam_Update(&f.beam, 0.1f), 0);

    // A trace with history keeps going through its fade-out.
    BeamFixture g(3, 0.0f);
    g.def.fadeOut = 1.0f;
    g.def.deviationCap = 1.0f;
    g.beam.life = 0.5f;
    // The history is a distance of 2 covered in a time of 1, which makes a speed of 2.
    g.beam.lastTraceTime = 1.0f;
    g.beam.lastTraceDistance = 2.0f;
    g.beam.age = 1.5f;
    float p[3] = {0, 0, 0};
    // The nodes come from this fixture's own pool, because its destructor returns the whole list
    // there.
    BeamNode* a = BeamNode_Take(&g.system, p, 0.0f);
    BeamNode* b = BeamNode_Take(&g.system, p, 2.0f);
    RyListInsertAfter(&g.beam.nodes, &a->link, nullptr);
    RyListInsertAfter(&g.beam.nodes, &b->link, nullptr);
    ASSERT_EQ(Beam_Update(&g.beam, 0.1f), 1);
    // The age goes from 1.5 to 1.6, which is 0.6 past the last trace step. At a speed of 2 this
    // adds 1.2 to the 2.0 already covered, so 3.2.
    EXPECT_FLOAT_EQ(g.beam.traceDistance, 2.0f + 2.0f * 0.6f);
    // Life started at 0.5, yet ends at 0.9 and not 0.4: it is held at the fade-out time of 1.0
    // before the step of 0.1 is taken off.
    EXPECT_FLOAT_EQ(g.beam.life, 0.9f);
}

TEST(Beams, AlphaPhaseAndTheRestartedByte)
{
    BeamFixture f(1);
    f.def.fadeOut = 20.0f;
    f.def.textureScrollSpeed = 4.0f;
    f.beam.texturePhase = 0.9f;
    f.beam.restarted = 1;
    ASSERT_EQ(Beam_Update(&f.beam, 0.1f), 1);
    EXPECT_EQ(f.beam.restarted, 0);
    EXPECT_EQ(f.beam.smoothedAlpha, 0.0f); // not smoothed on a restart
    // 0.9 + 4.0 * 0.1 is 1.3, and the phase wraps to keep only the fraction.
    EXPECT_NEAR(f.beam.texturePhase, 0.3f, 1e-5f);
    ASSERT_EQ(Beam_Update(&f.beam, 0.1f), 1);
    // The first update left a life of 9.9, so with a fade-out of 20 the wanted alpha is 0.495. The
    // smoothing covers 0.7 of the way from 0, about 0.3465. The fade uses the life from before
    // this update's step is subtracted.
    EXPECT_NEAR(f.beam.smoothedAlpha, 0.7f * (9.9f / 20.0f), 1e-5f);
    EXPECT_FLOAT_EQ(f.beam.outputAlpha, f.beam.smoothedAlpha * f.beam.targetAlpha);
    // Only the direction of the axes matters here, not which way they point, so the signs are
    // removed.
    EXPECT_FLOAT_EQ(std::fabs(f.beam.axisA[1]), 1.0f); // across a beam along x: up and sideways
    EXPECT_FLOAT_EQ(std::fabs(f.beam.axisB[2]), 1.0f);
}

// Keeps a copy of the global channel settings around each test, so a test may change the weights
// or the group mask freely.
struct ChannelTest : ::testing::Test {
    void SetUp() override
    {
        saved = lightChannels;
    }
    void TearDown() override { lightChannels = saved; }
    // A has 1 and B has 0 in the first component, so current[0] reads directly as the share of A
    // in the result.
    static LightChannel Channel(int32_t mode)
    {
        LightChannel c{};
        c.mode = mode;
        c.a[0] = 1.0f;
        c.b[0] = 0.0f;
        return c;
    }
    LightChannelGlobals saved;
};

TEST_F(ChannelTest, FlickerWithoutRangesAlternatesAtItsMinima)
{
    LightChannel c = Channel(LIGHT_CHANNEL_FLICKER);
    c.onMin = 0.75f;
    c.offMin = 0.5f;
    // A positive timer means an on leg, so the channel starts with 0.75 s of on time left.
    c.timer = 0.75f;
    std::vector<float> seen;
    for (int i = 0; i < 10; ++i) {
        LightChannel_Update(&c, 0.25f);
        seen.push_back(c.current[0]);
    }
    // 0.75 s on (three updates), 0.5 s off (two), and again.
    const std::vector<float> want = {1, 1, 1, 0, 0, 1, 1, 1, 0, 0};
    // The update that uses up a leg still shows that leg's colour: the timer goes 0.75, 0.5, 0.25,
    // 0 and gives three ones. The times are exact binary fractions, so the legs end on the very
    // step and == is reliable.
    EXPECT_EQ(seen, want);
}

// With ranges each leg draws its length from the engine's generator: on legs in
// [onMin, onMin + onRange], off legs in [offMin, offMin + offRange], not all alike.
TEST_F(ChannelTest, FlickerLegsDrawTheirLengthsWithinTheirRanges)
{
    // A fixed seed makes every run draw the same lengths.
    RyRandSeed(12345);
    LightChannel c = Channel(LIGHT_CHANNEL_FLICKER);
    c.onMin = 1.0f;
    c.onRange = 2.0f;
    c.offMin = 0.5f;
    c.offRange = 1.0f;
    // As long as one step, so the first update already ends the opening leg and draws the next.
    c.timer = 0.01f;
    std::vector<float> on, off;
    for (int i = 0; i < 400; ++i) {
        // The sign of the timer tells the leg: positive for on, negative for off. A change of sign
        // marks a newly drawn leg, and its length is read before any later update shortens it.
        const bool wasOn = c.timer >= 0.0f;
        LightChannel_Update(&c, 0.01f);
        if (wasOn && c.timer < 0.0f)
            off.push_back(-c.timer);
        else if (!wasOn && c.timer > 0.0f)
            on.push_back(c.timer);
    }
    // Two of each are needed because on[1] is read below. The 400 updates cover 4 s, while the
    // second on leg begins only after an off, an on and another off leg, together 2 to 6 s.
    // Whether it is reached depends on the draws, so another seed may need more updates.
    ASSERT_GE(on.size(), 2u);
    ASSERT_GE(off.size(), 2u);
    for (float t : on) {
        EXPECT_GE(t, 1.0f);
        EXPECT_LE(t, 3.0f);
    }
    for (float t : off) {
        EXPECT_GE(t, 0.5f);
        EXPECT_LE(t, 1.5f);
    }
    EXPECT_NE(on[0], on[1]);
}

TEST_F(ChannelTest, FadeLegsAlternateAndRestartTheirTimers)
{
    LightChannel c = Channel(LIGHT_CHANNEL_FADE);
    // The sign of the duration gives the direction: positive runs from B to A, negative from A to
    // B. The timer counts up to its magnitude. Both minima are 1.0, so each new leg is 1 s long.
    c.fadeDuration = 1.0f;
    c.onMin = 1.0f;
    c.offMin = 1.0f;
    LightChannel_Update(&c, 0.5f);
    EXPECT_FLOAT_EQ(c.current[0], 0.5f); // from B toward A
    LightChannel_Update(&c, 0.5f);
    EXPECT_FLOAT_EQ(c.current[0], 1.0f);
    // The finished leg flips the sign and sets the timer back to 0, so the next update starts the
    // way back at once.
    EXPECT_FLOAT_EQ(c.fadeDuration, -1.0f);
    EXPECT_FLOAT_EQ(c.timer, 0.0f);
    LightChannel_Update(&c, 0.25f);
    EXPECT_FLOAT_EQ(c.current[0], 0.75f); // from A back toward B
    LightChannel_Update(&c, 0.75f);
    EXPECT_FLOAT_EQ(c.current[0], 0.0f);
    EXPECT_FLOAT_EQ(c.fadeDuration, 1.0f);
    LightChannel still = Channel(LIGHT_CHANNEL_FADE);
    LightChannel_Update(&still, 0.5f);
    // No fade duration was set on this channel: it holds A and has no leg to advance.
    EXPECT_FLOAT_EQ(still.current[0], 1.0f);
}

TEST_F(ChannelTest, PulseSteadySiblingsAndTheObjectWalk)
{
    LightChannel p = Channel(LIGHT_CHANNEL_PULSE);
    p.pulseRate = 2.0f;
    // Equal to the step, so the first update ends this leg and takes up a new rate and a new time.
    p.timer = 0.25f;
    p.onMin = 4.0f;
    p.offMin = 1.0f;
    LightChannel_Update(&p, 0.25f);
    // The colour is taken from the phase before it moves: phase 0 gives A, and only then does the
    // phase go to 2.0 * 0.25 = 0.5.
    EXPECT_FLOAT_EQ(p.current[0], 1.0f);
    EXPECT_FLOAT_EQ(p.pulsePhase, 0.5f);
    // The magnitude comes from onMin, with the sign turned round. The new timer of 1.0 comes from
    // offMin.
    EXPECT_FLOAT_EQ(p.pulseRate, -4.0f); // a new magnitude, the other way
    EXPECT_FLOAT_EQ(p.timer, 1.0f);
    LightChannel_Update(&p, 0.25f);
    EXPECT_FLOAT_EQ(p.current[0], 0.5f);
    // 0.5 - 4.0 * 0.25 would be -0.5; the phase stops at 0.
    EXPECT_FLOAT_EQ(p.pulsePhase, 0.0f);

    // A channel summed from a chain of siblings; a loop in the chain ends.
    LightChannel sib[LIGHT_CHANNELS]{};
    sib[0].direction[1] = 2.0f;
    sib[0].a[0] = 1.0f;
    sib[0].weightIndex = 1;
    sib[0].parent = 2;
    sib[2].direction[1] = 1.0f;
    sib[2].a[0] = 3.0f;
    sib[2].weightIndex = 0;
    sib[2].parent = 0; // back to 0
    const float weights[2] = {1.0f, 0.5f};
    // The global now points at a local array. TearDown restores the old pointer, so it does not
    // outlive the test.
    lightChannels.weights = weights;
    lightChannels.weightCount = 2;
    LightChannel child = Channel(5);
    child.parent = 0;
    child.siblings = sib;
    LightChannel_Update(&child, 0.1f);
    // The siblings' directions have lengths 2 and 1, yet the child's has length 1.
    EXPECT_FLOAT_EQ(child.direction[1], 1.0f);
    EXPECT_GT(child.a[0], 0.0f);
    // Mode 5 shows A as it is. The comparison is with the summed A, which has replaced the 1.0 set
    // by Channel.
    EXPECT_FLOAT_EQ(child.current[0], child.a[0]);

    // The object's walk stops at the first channel that is off and skips other groups.
    LightChannelObject o{};
    o.channels[0] = Channel(5);
    o.channels[1] = Channel(5);
    o.channels[1].groupMask = 2;
    o.channels[2] = Channel(LIGHT_CHANNEL_OFF);
    o.channels[3] = Channel(5);
    // Channel 1 carries the mask 2, which shares no bit with 1, so it is passed over.
    lightChannels.groupMask = 1;
    LightChannels_Update(&o, 0.1f);
    EXPECT_FLOAT_EQ(o.channels[0].current[0], 1.0f);
    EXPECT_FLOAT_EQ(o.channels[1].current[0], 0.0f);
    // Its A is 1.0, so a 0 here shows it was never updated: the walk ended at channel 2.
    EXPECT_FLOAT_EQ(o.channels[3].current[0], 0.0f);
    // The walk also leaves its time step in the shared settings.
    EXPECT_FLOAT_EQ(lightChannels.frameTime, 0.1f);
}

struct BloomTest : ::testing::Test {
    // Sets up defaults of 0.2, 1.0 and 0.8 and one zone at the origin with 2, 3 and 4. The running
    // values start from the cleared settings, while v only receives results and is left unset
    // until the first update.
    BloomTest()
    {
        std::memset(static_cast<void*>(&s), 0, sizeof s);
        s.bloom.minIntensity = 0.2f;
        s.bloom.bloomFactor = 1.0f;
        s.bloom.maxIntensity = 0.8f;
        s.approachRate = 1.0f;
        s.flareRate = 4.0f;
        s.flareThreshold = 0.5f;
        s.flareOvershoot = 0.5f;
        s.flareMax = 10.0f;
        s.flareMin = 0.0f;
        // The last two numbers are the inner radius and the width of the fade beyond it. The zone
        // is at full strength up to 1.0 and gone at 3.0.
        s.zones[0] = {1, {0, 0, 0}, {2.0f, 3.0f, 4.0f}, 1.0f, 2.0f};
    }
    BloomZoneSettings s;
    float v[3];
    void Update(const float* at, float dt) { BloomZones_Update(&s, &v[0], &v[1], &v[2], at, dt); }
};

TEST_F(BloomTest, NoZoneInReachMovesTowardTheDefaultsAndSnapJumps)
{
    const float away[3] = {100, 0, 0};
    Update(away, 0.1f);
    // The first and third values move by the approach rate, 1.0 * 0.1, whatever their targets of
    // 0.2 and 0.8.
    EXPECT_FLOAT_EQ(v[0], 0.1f);
    EXPECT_FLOAT_EQ(v[2], 0.1f);
    // The gap of 1.0 is over the threshold of 0.5, so this value flares instead: 4.0 * 0.1 = 0.4.
    EXPECT_FLOAT_EQ(v[1], 0.4f); // a flare toward 1.0 + overshoot, by the flare rate
    EXPECT_EQ(s.flareUp, 1u);
    s.snap = 1;
    Update(away, 0.1f);
    EXPECT_FLOAT_EQ(v[0], 0.2f);
    EXPECT_FLOAT_EQ(v[1], 1.0f);
    EXPECT_FLOAT_EQ(v[2], 0.8f);
    // A snap works once; it must be set again before each jump.
    EXPECT_EQ(s.snap, 0u);

    // Inside the inner radius the zone's values, in the fade range a blend.
    const float inside[3] = {0.5f, 0, 0}, fading[3] = {2.0f, 0, 0};
    s.snap = 1;
    Update(inside, 0.1f);
    EXPECT_FLOAT_EQ(v[0], 2.0f);
    s.snap = 1;
    Update(fading, 0.1f);
    // At a distance of 2.0 the point is 1.0 into a fade 2.0 wide, so the zone and the default
    // count half each.
    EXPECT_FLOAT_EQ(v[0], 0.5f * 2.0f + 0.5f * 0.2f);
    // Null settings are accepted by both calls, and the update then gives 0 for the second value.
    BloomZones_SetDefault(nullptr);
    BloomZones_Update(nullptr, &v[0], &v[1], &v[2], inside, 0.1f);
    EXPECT_EQ(v[1], 0.0f);
}

TEST_F(BloomTest, FlaresOvershootThenSettle)
{
    s.snap = 1;
    const float away[3] = {100, 0, 0}, inside[3] = {0, 0, 0};
    Update(away, 0.1f); // V2 at 1.0
    Update(inside, 0.1f);
    EXPECT_EQ(s.flareUp, 1u);
    // The jump from 1.0 to the zone's 3.0 is over the threshold and starts a flare, whose first
    // step is 4.0 * 0.1.
    EXPECT_FLOAT_EQ(v[1], 1.4f);
    // 2.1 is left at 0.4 a step, so six more updates suffice. The limit of 20 keeps a flare that
    // never ends from hanging the test.
    for (int i = 0; i < 20 && s.flareUp; ++i)
        Update(inside, 0.1f);
    EXPECT_FLOAT_EQ(v[1], 3.5f); // target 3 + overshoot
    EXPECT_EQ(s.settling, 1u);
    for (int i = 0; i < 20 && s.settling; ++i)
        Update(inside, 0.1f);
    EXPECT_FLOAT_EQ(v[1], 3.0f);
    EXPECT_EQ(s.settling, 0u);

    RyBloomParameters out;
    s.bloom.head.enabled = 1;
    // Applying runs an update of its own, so it takes the position and time as well. The values
    // have settled, so they stay the same and can be checked.
    BloomZones_Apply(&s, &out, inside, 0.1f);
    EXPECT_EQ(out.head.enabled, 1);
    EXPECT_FLOAT_EQ(out.bloomFactor, 3.0f);
    // Fields that zones don't drive are copied from the settings.
    EXPECT_FLOAT_EQ(out.endAngle, s.bloom.endAngle);
}

struct ContactFixture {
    // Only body a has a material and a state. The two points are chained from deep to shallow, at
    // x 0 and x 5, so the recorded position tells which one was used. The contact points into the
    // fixture itself, which therefore must not be copied.
    ContactFixture()
    {
        e.active = 1;
        e.time = 10.0f;
        metal.hardSound = 1;
        metal.softSound = 2;
        metal.slideSound = 3;
        metal.hardScale = 0.9f;
        metal.softScale = 0.3f;
        metal.slideScale = 0.8f;
        metal.hardSpeedThreshold = 1.0f;
        c.kind = 1;
        c.a = {&metal, nullptr, {0, 1, 0}, &fallingState};
        c.b = {nullptr, nullptr, {0, 0, 0}, nullptr};
        shallow = {nullptr, {5, 0, 0}, 0.1f, {0, 1, 0}};
        deep = {&shallow, {0, 0, 0}, 0.3f, {0, 1, 0}};
        c.points = &deep;
    }
    PhysicsEffects e;
    PhysicsMaterialEffects metal;
    KineBodyState fallingState;
    PhysicsContactPoint shallow, deep;
    PhysicsContactRecord c{};
};

TEST(ContactSounds, CollisionsImpactHardOrSoftAndSlide)
{
    // The hard threshold is 1.0: an approach at 2.0 plays sound 1, one at 0.5 plays sound 2.
    const struct {
        float vx, vy;
        int32_t sound; // recorded in the first pending slot, -1 none
        uint8_t continuous;
    } cases[] = {
        {0.0f, -2.0f, 1, 0},   // falling fast: hard
        {0.0f, -0.5f, 2, 0},   // falling slowly: soft
        {1.0f, 0.0f, 3, 1},    // along the surface: only the slide
        {0.2f, 0.0f, -1, 0},   // too slow to slide, no approach
    };
    for (const auto& k : cases) {
        // A new fixture for each case, so the first slot starts out empty, with sound -1.
        ContactFixture f;
        f.fallingState.velocity = KineVec(k.vx, k.vy, 0.0f, 0.0f);
        f.fallingState.position = KineVec(0, 1, 0);
        f.e.HandleContact(&f.c);
        EXPECT_EQ(f.e.slots[0].sound, k.sound) << k.vx << "," << k.vy;
        if (k.sound != -1) {
            EXPECT_EQ(f.e.slots[0].continuous, k.continuous);
            EXPECT_FLOAT_EQ(f.e.slots[0].position[0], 0.0f); // the deepest point
        }
    }
    // No material on either body, or no points: nothing.
    ContactFixture f;
    f.fallingState.velocity = KineVec(0, -2, 0, 0);
    f.c.a.material = nullptr;
    f.e.HandleContact(&f.c);
    EXPECT_EQ(f.e.slots[0].sound, -1);
    // The material is put back before the points are removed, so each refusal is tested alone.
    f.c.a.material = &f.metal;
    f.c.points = nullptr;
    f.e.HandleContact(&f.c);
    EXPECT_EQ(f.e.slots[0].sound, -1);
    // A kind with no handling: the call only has to return.
    f.c.kind = 7;
    f.e.HandleContact(&f.c);
}

TEST(ContactSounds, EntriesByVolumeAndDownwardSpeed)
{
    ContactFixture f;
    SphereGeom ball(0.5f);
    KineBodyState sinking;
    sinking.velocity = KineVec(0, -3, 0, 0);
    f.e.entryGain = 1.0f;
    f.c.kind = 2;
    f.c.begin = 1;
    // Body a keeps the material, while b supplies the geometry, the motion and the position where
    // the sound is recorded.
    f.c.b = {nullptr, &ball, {4, 5, 6}, &sinking};
    f.e.HandleContact(&f.c);
    ASSERT_EQ(f.e.slots[0].sound, 1);
    EXPECT_FLOAT_EQ(f.e.slots[0].position[2], 6.0f);
    // The volume is about 0.52, so the product is roughly 0.9 * 0.72 * 2.06 = 1.34, and the
    // intensity is held at 1.0. The speed of 3 is over the threshold, so the hard sound and its
    // scale are used.
    const float want = 0.9f * std::pow(ball.GetVolume(), 0.5f) * std::pow(3.0f, 0.66f);
    EXPECT_NEAR(f.e.slots[0].intensity, std::min(want, 1.0f), 1e-5f);

    // Rising out of the water, or a contact that is ending: nothing.
    ContactFixture g;
    g.e.entryGain = 1.0f;
    g.c.kind = 2;
    g.c.begin = 1;
    sinking.velocity = KineVec(0, 3, 0, 0);
    g.c.b = {nullptr, &ball, {0, 0, 0}, &sinking};
    g.e.HandleContact(&g.c);
    EXPECT_EQ(g.e.slots[0].sound, -1);
    // Sinking again, so that only the end flag can hold the sound back; begin is still set.
    sinking.velocity = KineVec(0, -3, 0, 0);
    g.c.end = 1;
    g.e.HandleContact(&g.c);
    EXPECT_EQ(g.e.slots[0].sound, -1);
}

TEST(SegmentPoints, OffsetsFractionsAndCatmullRom)
{
    SegmentRecord g{{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, 2.0f, {0, 0, 1}, 1.0f, 77};
    float out[4];
    SegmentPoint_Get(&g, out, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(out[0], 5.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.5f);
    uint16_t tag = 0;
    // The tag is both returned and written through the pointer. The point itself is random, so
    // only its range along the segment is checked.
    EXPECT_EQ(SegmentPoint_Random(&g, out, &tag), 77);
    EXPECT_EQ(tag, 77);
    EXPECT_GE(out[0], 0.0f);
    EXPECT_LE(out[0], 10.0f);

    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {2, 1, 0}, p3[3] = {3, 1, 0};
    // The curve runs from p1 at 0 to p2 at 1; p0 and p3 only shape it. The output needs room for
    // four floats, since the last is set to 1.
    Spline_CatmullRomPoint(out, p0, p1, p2, p3, 0.0f, 0);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f);
    Spline_CatmullRomPoint(out, p0, p1, p2, p3, 1.0f, 0);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    // A marker no result would give: halfway along, x would be 1.5. It shows that a last argument
    // of 1 leaves the output untouched.
    out[0] = -5.0f;
    Spline_CatmullRomPoint(out, p0, p1, p2, p3, 0.5f, 1);
    EXPECT_FLOAT_EQ(out[0], -5.0f);
}

} // namespace
