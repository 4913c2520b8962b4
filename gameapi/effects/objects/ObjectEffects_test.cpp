// Effect links of scene objects: the animation time rule, the drive
// actions, entry removal and the per-frame update over a scene's special.
#include "gameapi/effects/objects/ObjectEffects.h"

#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/ry3d/ryanimlocator.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SpecialAnim, TheTimeRuleWrapsHoldsReversesAndDelays)
{
    // Each case has 40 frames at speed 1. Looping takes off 39, the span from frame 1 to 40: 42.5
    // gives 3.5. Reversed shows 41 - 10 = 31 and leaves the time alone. A hold of 10 lasts until
    // 50, so 45 still plays and 45 + 5 stops at 40. A delay of 5 shows 0 at 1 + 2 = 3; at 4 + 2 =
    // 6 it is over, and 6 - 5 + 1 gives frame 2.
    const struct {
        const char* name;
        uint32_t flags;
        float time, hold, delay, frames;
        float shown, timeAfter;
        bool playing;
    } cases[] = {
        {"looping wraps", SPECIAL_ANIM_LOOPING, 42.5f, 0.0f, 0.0f, 0.0f, 3.5f, 3.5f, true},
        {"reversed", SPECIAL_ANIM_REVERSED, 10.0f, 0.0f, 0.0f, 0.0f, 31.0f, 10.0f, true},
        {"held frame", 0, 45.0f, 10.0f, 0.0f, 0.0f, 40.0f, 45.0f, true},
        {"hold over", 0, 45.0f, 10.0f, 0.0f, 5.0f, 40.0f, 40.0f, false},
        {"before frame 1", 0, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, false},
        {"delayed", SPECIAL_ANIM_DELAYED, 1.0f, 0.0f, 5.0f, 2.0f, 0.0f, 3.0f, true},
        {"delay over", SPECIAL_ANIM_DELAYED, 4.0f, 0.0f, 5.0f, 2.0f, 2.0f, 2.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpecialAnimState s{};
        s.speed = 1.0f;
        s.frameCount = 40;
        s.flags = SPECIAL_ANIM_PLAYING | c.flags;
        s.time = c.time;
        s.holdFrames = c.hold;
        s.startDelay = c.delay;
        EXPECT_FLOAT_EQ(SpecialAnim_Advance(&s, c.frames), c.shown);
        EXPECT_FLOAT_EQ(s.time, c.timeAfter);
        EXPECT_EQ((s.flags & SPECIAL_ANIM_PLAYING) != 0, c.playing);
    }
    // With neither the playing bit nor a speed set, the 3 frames leave the time at 7.
    SpecialAnimState stopped{};
    stopped.time = 7.0f;
    EXPECT_FLOAT_EQ(SpecialAnim_Advance(&stopped, 3.0f), 7.0f);
}

TEST(ObjectEffectLinks, DriveActionsFollowTheTriggerAndTheDistance)
{
    // The triggers live in the global table that other tests also use, so it is cleared before and
    // after.
    ObjectEffects_Reset();
    ObjectEffectLink link;
    link.triggerSlot = 3;
    link.radius = 5.0f;
    SpecialAnimState s{};
    s.speed = 1.0f;
    s.frameCount = 40;

    // Action 1 plays while its trigger is on. The time is set to 12 in between to show that
    // stopping does not rewind.
    link.action = 1;
    objectEffects.triggers[3] = 1;
    ObjectEffects_ApplyAction(link, &s, 0.0f);
    EXPECT_TRUE(s.flags & SPECIAL_ANIM_PLAYING);
    s.time = 12.0f;
    objectEffects.triggers[3] = 0;
    ObjectEffects_ApplyAction(link, &s, 0.0f);
    EXPECT_FALSE(s.flags & SPECIAL_ANIM_PLAYING);
    EXPECT_FLOAT_EQ(s.time, 12.0f); // stopped at once, the time kept

    // Action 2 restarts from frame 1 only once the animation has stopped.
    link.action = 2;
    // The step above left the animation stopped at 12, which is what lets action 2 restart it. The
    // exact flag comparison also proves that the reversed and looping bits are dropped. With the
    // trigger still on, the second call finds it playing and must leave 20 alone.
    objectEffects.triggers[3] = 1;
    s.flags |= SPECIAL_ANIM_REVERSED | SPECIAL_ANIM_LOOPING;
    ObjectEffects_ApplyAction(link, &s, 0.0f);
    EXPECT_FLOAT_EQ(s.time, 1.0f);
    EXPECT_EQ(s.flags, SPECIAL_ANIM_PLAYING);
    s.time = 20.0f;
    ObjectEffects_ApplyAction(link, &s, 0.0f);
    EXPECT_FLOAT_EQ(s.time, 20.0f);

    // The distance is passed in directly, so no reference point is needed. With a radius of 5, a
    // distance of 6 stops the animation and 4 starts it.
    link.action = 4;
    ObjectEffects_ApplyAction(link, &s, 6.0f);
    EXPECT_FALSE(s.flags & SPECIAL_ANIM_PLAYING);
    ObjectEffects_ApplyAction(link, &s, 4.0f);
    EXPECT_TRUE(s.flags & SPECIAL_ANIM_PLAYING);
    // Action 10 rewinds to frame 1 and stops, whatever was playing before.
    link.action = 10;
    ObjectEffects_ApplyAction(link, &s, 0.0f);
    EXPECT_FLOAT_EQ(s.time, 1.0f);
    EXPECT_FALSE(s.flags & SPECIAL_ANIM_PLAYING);
    link.triggerSlot = -1; // no trigger reads as off
    // With its trigger off, action 3 leaves the looping bit set but does not play.
    link.action = 3;
    ObjectEffects_ApplyAction(link, &s, 0.0f);
    EXPECT_EQ(s.flags, SPECIAL_ANIM_LOOPING);
    ObjectEffects_Reset();
}

TEST(ObjectEffectLinks, RemovingAnEntryMovesTheLaterOnesDown)
{
    // Every array gets its own number range, so one that the removal forgets to shift shows up as
    // a wrong value: entry 2 carries 12, 22, 32, 102 and 202.
    ObjectEffectLink link;
    link.particleCount = 3;
    for (int i = 0; i < 3; ++i) {
        link.particleNames[i][0] = char('a' + i);
        link.particleTypes[i] = 10 + i;
        link.particleRates[i] = 20 + i;
        link.whilePlaying[i] = i;
        link.emitters[i] = 30 + i;
        link.offsets[i][1] = float(i);
        link.angleZ[i] = int16_t(100 + i);
        link.angleY[i] = int16_t(200 + i);
    }
    // Removing the middle entry checks both sides: entry 0 stays, and entry 2 moves to slot 1.
    ObjectEffects_RemoveParticle(&link, 1);
    EXPECT_EQ(link.particleCount, 2);
    EXPECT_EQ(link.particleNames[1][0], 'c');
    EXPECT_EQ(link.particleTypes[1], 12);
    EXPECT_EQ(link.particleRates[1], 22);
    EXPECT_EQ(link.whilePlaying[1], 2);
    EXPECT_EQ(link.emitters[1], 32);
    EXPECT_EQ(link.offsets[1][1], 2.0f);
    EXPECT_EQ(link.angleZ[1], 102);
    EXPECT_EQ(link.angleY[1], 202);
    // Were 32 left here as well, two slots would name the same emitter.
    EXPECT_EQ(link.emitters[2], -1); // the slot that fell free
    EXPECT_EQ(link.particleNames[0][0], 'a');
}

TEST(ObjectEffectLinks, TheUpdateDrivesALoadedScenesSpecialAndDropsUnknownTypes)
{
    ObjectEffects_Reset();
    RySpecial special{};
    for (int r = 0; r < 4; ++r)
        special.matrix.m[r][r] = 1.0f;
    special.namePtr = "Brazier";
    special.instance = -1;
    special.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
    SpecialAnimState state{};
    state.speed = 1.0f;
    state.frameCount = 40;
    state.time = 6.0f;
    // The playing bit is left clear so that the update has to set it. With the mirror bit and a
    // time of 6, the last animation time is expected as -6.
    state.flags = SPECIAL_ANIM_MIRROR;
    special.linkPtr = &state;
    RySceneDisplay display{};
    display.specialCount = 1;
    display.specials = &special;
    RyGScene scene;
    scene.displayRecord = &display;

    // A reference into the global table, so the checks below see what the update writes. Its index
    // 2 is the link index passed to ObjectEffects_UpdateForObject.
    ObjectEffectLink& link = objectEffects.links[2];
    link.objectIndex = 0;
    link.sceneSlot = 1;
    // Kind 2 selects the second table, so with slot 1 the scene belongs in scenes[1][1] and its
    // flag is loaded[1].
    link.sceneKind = 2;
    link.action = 11;
    // The second entry keeps an empty name: it must survive while the unknown name is dropped.
    link.particleCount = 2;
    std::strcpy(link.particleNames[0], "NoSuchSmoke");
    link.soundCount = 3;
    std::strcpy(link.soundNames[0], "creak");
    std::strcpy(link.soundNames[1], "missing");
    std::strcpy(link.soundNames[2], "hum");
    // The middle sound keeps the default sample -1 and has to go. The third then moves to slot 1
    // with its name, sample 6 and time 2.5.
    link.soundSamples[0] = 4;
    link.soundSamples[2] = 6;
    link.soundTimes[2] = 2.5f;
    objectEffects.scenes[1][1] = &scene;

    ObjectEffects_Update(0.1f); // the scene is not loaded yet
    EXPECT_EQ(state.flags & SPECIAL_ANIM_PLAYING, 0u);
    EXPECT_EQ(link.particleCount, 2);

    objectEffects.loaded[1] = 1;
    ObjectEffects_Update(0.1f);
    EXPECT_TRUE(state.flags & SPECIAL_ANIM_PLAYING);
    EXPECT_EQ(link.special, &special);
    EXPECT_EQ(link.particleCount, 1); // the unknown name went; the empty entry stays
    EXPECT_FLOAT_EQ(link.lastAnimTime, -6.0f);
    ASSERT_EQ(link.soundCount, 2); // the sound naming no sample went
    EXPECT_STREQ(link.soundNames[1], "hum");
    EXPECT_EQ(link.soundSamples[1], 6);
    EXPECT_FLOAT_EQ(link.soundTimes[1], 2.5f);

    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(ObjectEffects_UpdateForObject(2, &special, identity, &state, 0.1f), 1);
    RySpecial other{};
    EXPECT_EQ(ObjectEffects_UpdateForObject(2, &other, identity, &state, 0.1f), -1);
    // Valid link indices end at 63, so 64 is the first one refused.
    EXPECT_EQ(ObjectEffects_UpdateForObject(64, &special, identity, &state, 0.1f), -1);
    // The table holds pointers to this test's local scene and special, which must not outlive it.
    ObjectEffects_Reset();
}

// A special that follows an animated locator is where the locator has put
// it, not at its own placement: the link's running emitter is placed at the
// locator's world matrix, and follows it as it moves.
TEST(ObjectEffectLinks, ALinksEmitterFollowsItsSpecialsAnimatedLocator)
{
    ParticleSystemScope scope;
    ptltest::TypeFields glow;
    glow.name = "Glow";
    std::vector<uint8_t> bytes = ptltest::File(51, {glow}, -1, 0).b;
    BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
    // The reader is given a bare pointer, so the vector has to stay alive and unchanged until the
    // file is closed.
    BufferedDataFile_SetMemoryPointer(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(BufferedDataFile_Open("ptl", 0));
    Particles_ReadTypeStream(2, nullptr);
    BufferedDataFile_Close();
    // The source setting is shared, so it goes back to files for whatever opens data next.
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    ASSERT_GE(Particles_FindType("Glow"), 1);

    ObjectEffects_Reset();
    RySpecial special{};
    for (int r = 0; r < 4; ++r)
        special.matrix.m[r][r] = 1.0f;
    // The x of 1 differs from both locator positions used below, so an emitter placed by the
    // special's own matrix fails the test.
    special.matrix.m[3][0] = 1.0f; // placed at (1, 0, 0)
    special.instance = -1;
    special.flags = RY_SPECIAL_VISIBLE;
    RyAnimLocator locator{};
    for (int r = 0; r < 4; ++r)
        locator.world.m[r][r] = 1.0f;
    special.linkPtr = &locator;
    RySceneDisplay display{};
    display.specialCount = 1;
    display.specials = &special;
    RyGScene scene;
    scene.displayRecord = &display;
    objectEffects.scenes[0][0] = &scene;
    objectEffects.loaded[0] = 1;
    ObjectEffectLink& link = objectEffects.links[0];
    link.objectIndex = 0;
    link.sceneKind = 1;
    link.particleCount = 1;
    std::strcpy(link.particleNames[0], "Glow");
    link.offsets[0][1] = 0.5f; // above the special

    ObjectEffects_Update(0.1f); // the type is found; the entry runs from the next frame
    // Two positions show that the emitter is moved, not just placed once. The locator has no
    // rotation, so its translation and the offset simply add: (4, 0, 2) and (0, 0.5, 0) give (4,
    // 0.5, 2).
    for (const float x : {4.0f, -3.0f}) {
        locator.world.m[3][0] = x;
        locator.world.m[3][2] = 2.0f;
        ObjectEffects_Update(0.1f);
        // Stops the test before -1 could index the emitter array.
        ASSERT_NE(link.emitters[0], -1);
        const ParticleEmitter& e = particleModule.emitters[link.emitters[0]];
        EXPECT_FLOAT_EQ(e.position[0], x);
        EXPECT_FLOAT_EQ(e.position[1], 0.5f);
        EXPECT_FLOAT_EQ(e.position[2], 2.0f);
    }
    ObjectEffects_Reset();
}

} // namespace
