// The sound-effect player and sound objects in a real level container, over
// the engine's sample bank and the DirectSound emulation.
#include "gameapi/sound/SfxPlayer.h"

#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/sound/SoundObject.h"
#include "ry2api/rysound3/rysamplebank.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using PlayerTest = ry::test::SoundPlayerTest;

// Reads the starting values off a fresh sound thing and a bare sound object, then takes the sound
// thing down to show that its destructor clears gSoundSystem.
TEST_F(PlayerTest, TheSoundThingStartsWithoutALevelAndWithTheDefaultFalloff)
{
    EXPECT_EQ(gSoundSystem, sound_.get());
    EXPECT_EQ(sound_->levelManager, nullptr);
    EXPECT_EQ(sound_->effectsVolume, 1.0f);
    SoundObject object(nullptr);
    EXPECT_EQ(object.sample.falloff.nearDist, 2.0f);
    EXPECT_EQ(object.sample.falloff.farDist, 10.0f);
    EXPECT_EQ(object.sample.falloff.mode, kSfxFalloffLinear);
    EXPECT_EQ(object.initVolume, 16434);
    EXPECT_EQ(object.state, kSoundWaiting);
    // Releasing first leaves sound_ empty, so the object is deleted once. A fresh one is put back
    // below, which leaves the fixture holding a live sound thing at teardown.
    SoundInterface* raw = sound_.release();
    delete raw;
    EXPECT_EQ(gSoundSystem, nullptr);
    sound_ = std::make_unique<SoundInterface>();
}

TEST_F(PlayerTest, RefusalsLeaveTheHandleAndTheVoicesAsTheyWere)
{
    // The value reads as slot 0x2345 with generation 1. It is neither zero nor a handle from a
    // play, so both a clear and a write would show.
    uint32_t handle = 0x12345;
    // The first index past the capacity, one below zero and one within the capacity but past the
    // records read cover the three ways an index can miss the table.
    Sfx_Play(sound_.get(), kSfxMaxSamples, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
    Sfx_Play(sound_.get(), -1, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
    Sfx_Play(sound_.get(), 100, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8); // beyond the table
    EXPECT_EQ(handle, 0x12345u);
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(manager_->count, 0);
}

TEST_F(PlayerTest, ASampleHasAtMostNineVoices)
{
    // No frame runs between these plays, so no voice can end and give back its slot. Ten voices
    // are far below the 128 slots, so the refusal comes from the limit on one sample.
    for (int i = 0; i < 9; ++i)
        Play("twelve");
    EXPECT_EQ(Busy(), 9);
    Play("twelve");
    EXPECT_EQ(Busy(), 9);
    // Another sample still starts.
    Play("hit");
    EXPECT_EQ(Busy(), 10);
}

TEST_F(PlayerTest, TheSharedHandleAlwaysStartsANewVoiceAndAHandleRefreshesItsOwn)
{
    // These two plays pass no handle of their own and give two objects. The two plays through one
    // handle further down add a single object, hence the count of three.
    Play("hit");
    Play("hit");
    EXPECT_EQ(manager_->count, 2);

    // A zero handle has generation 0 and names no live voice, so the first play starts one and
    // writes its handle back here.
    uint32_t handle = 0;
    Play("loop", nullptr, &handle, 0.5f);
    ASSERT_NE(SfxHandle_Generation(handle), 0u);
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    // A full volume of 16383 times 0.5 is 8191.5, cut to 8191. The refresh with 0.25 gives
    // 4095.75, cut to 4095, on the same object.
    EXPECT_EQ(object->currentVolume, 8191);
    // Lowered by hand so that the refresh has something to restore; without this the later check
    // for 8 would pass even if the second play left the count alone.
    object->keepAlive = 2;
    Play("loop", nullptr, &handle, 0.25f);
    EXPECT_EQ(manager_->count, 3);
    EXPECT_EQ(object->currentVolume, 4095);
    EXPECT_EQ(object->keepAlive, 8);
}

TEST_F(PlayerTest, ConsecutivePlaysLeanToOppositeSides)
{
    float previous = 0.0f;
    for (int i = 0; i < 6; ++i) {
        Play("wobble");
        const float offset = sound_->samples[Index("wobble")].lastRandomOffset;
        // A product below zero means the two offsets have opposite signs. The first round has no
        // predecessor and a zero offset has no side, so both are left out.
        if (i > 0 && previous != 0.0f && offset != 0.0f) {
            EXPECT_LT(previous * offset, 0.0f) << i;
        }
        previous = offset;
        manager_->RunFrame(0.0f, false);
    }
}

TEST_F(PlayerTest, DistanceCullsOneShotsButNotLoops)
{
    // Culling needs a distance to measure, so a listener is set up before the first play.
    Listen();
    const float distant[3] = {100, 0, 0};
    Play("far", distant);
    EXPECT_EQ(manager_->count, 0);
    // At the same distance that kept the one-shot from starting, the looped sample still gets its
    // object.
    Play("loop", distant);
    EXPECT_EQ(manager_->count, 1);
    const float near[3] = {3, 0, 0};
    Play("far", near);
    EXPECT_EQ(manager_->count, 2);
    // Without a listener the sound plays without a position.
    for (RySoundListener& l : rySoundListeners)
        l = {nullptr, 0, 0, 1};
    // This play was refused at the start of the test. With no listener there is no distance to
    // cull by, so it starts and is marked as having no position.
    Play("far", distant);
    ASSERT_EQ(manager_->count, 3);
    EXPECT_EQ(manager_->last->nonPositional, 1);
}

TEST_F(PlayerTest, AForce2DSamplePlaysWithoutPositionOrEnvironment)
{
    Listen();
    SoundLevelManager level;
    int environment = 0;
    level.environment = &environment;
    sound_->levelManager = &level;
    const float at[3] = {1, 0, 0};
    Play("flat", at);
    Play("hit", at);
    // The level is a local, and a failing ASSERT returns at once. The pointer is therefore taken
    // back before the checks, or the sound thing could be left pointing at a dead level.
    sound_->levelManager = nullptr;
    level.environment = nullptr;
    ASSERT_EQ(manager_->count, 2);
    // The list keeps the order of creation: first is the "flat" object and last is the "hit"
    // object.
    EXPECT_EQ(manager_->first->nonPositional, 1);
    EXPECT_EQ(manager_->first->environment, nullptr);
    EXPECT_EQ(manager_->last->nonPositional, 0);
    EXPECT_EQ(manager_->last->environment, &environment);
    // Element 12 of the matrix holds the x of the position, which is 1 here.
    EXPECT_EQ(manager_->last->matrix[12], 1.0f);
}

TEST_F(PlayerTest, LevelOverridesChangeTheWorkingCopyOnly)
{
    SoundLevelManager level;
    auto* o = static_cast<SoundLevelOverride*>(RyMemAlloc(0, sizeof(SoundLevelOverride), 8, "test"));
    *o = SoundLevelOverride{};
    o->sampleIndex = Index("hit");
    o->volume = 1000;
    o->loop = 1;
    // The mask carries one bit for each of the two override fields filled in above.
    o->mask = kOverrideVolume | kOverrideLoop;
    level.AddOverride(o);
    sound_->levelManager = &level;
    uint32_t handle = 0;
    Play("hit", nullptr, &handle);
    sound_->levelManager = nullptr;
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->currentVolume, 1000);
    EXPECT_NE(object->sample.flags & kSfxLoop, 0u);
    // The table record still has its full volume and no loop flag, so a play without this level
    // gets the sample as it was read.
    EXPECT_EQ(Sample("hit").volume, 16383);
    EXPECT_EQ(Sample("hit").flags & kSfxLoop, 0u);
}

// The whole road: the effect starts a real voice, the manager watches it
// end, destroys the object and frees its slot.
TEST_F(PlayerTest, AOneShotPlaysToItsEndAndIsDestroyed)
{
    uint32_t handle = 0;
    Play("hit", nullptr, &handle);
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->state, kSoundPlaying);
    ASSERT_GE(object->voice, 0);
    EXPECT_TRUE(RyVoiceIsPlaying(object->voice));
    // Sixty frames of a thirtieth of a second give the effect two seconds to end. Rendering comes
    // first in each frame, so the manager sees a voice that has already advanced by the same time.
    for (int frame = 0; frame < 60 && manager_->count; ++frame) {
        Render(1.0 / 30.0);
        manager_->RunFrame(1.0f / 30.0f, false);
    }
    EXPECT_EQ(manager_->count, 0);
    EXPECT_EQ(Busy(), 0);
    // Generation 0 marks the slot as free, so the handle still held here no longer matches it.
    EXPECT_EQ(sound_->voices[SfxHandle_Slot(handle)].generation, 0);
}

TEST_F(PlayerTest, ALoopStopsWhenItsOwnerStopsRefreshingIt)
{
    // The very first voice of the sound thing too can be refreshed.
    uint32_t handle = 0;
    Play("loop", nullptr, &handle);
    EXPECT_NE(SfxHandle_Generation(handle), 0u);
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    // Twenty frames are more than the eight a play keeps a voice alive for, so the loop survives
    // because it is refreshed before each frame.
    for (int frame = 0; frame < 20; ++frame) {
        Play("loop", nullptr, &handle);
        manager_->RunFrame(1.0f / 60.0f, false);
    }
    EXPECT_EQ(manager_->count, 1);
    EXPECT_EQ(object->state, kSoundPlaying);
    // Without refreshes the keep-alive count of eight runs out within these twelve frames, and the
    // object leaves.
    for (int frame = 0; frame < 12 && manager_->count; ++frame)
        manager_->RunFrame(1.0f / 60.0f, false);
    EXPECT_EQ(manager_->count, 0);
}

TEST_F(PlayerTest, AStoppedLoopGoesAtOnceWhileItsOwnerStillRefreshesIt)
{
    uint32_t handle = 0;
    Play("loop", nullptr, &handle);
    manager_->RunFrame(1.0f / 60.0f, false);
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->state, kSoundPlaying);
    // The stop clears the handle, so a copy is kept to try later as a stale one.
    const uint32_t stopped = handle;
    Sfx_VoiceStop(sound_.get(), &handle);
    EXPECT_EQ(handle, 0u);
    EXPECT_EQ(object->voice, -1);
    // Three frames are fewer than the eight of the keep-alive count, so the object goes because of
    // the stop and not because its time ran out.
    for (int frame = 0; frame < 3 && manager_->count; ++frame)
        manager_->RunFrame(1.0f / 60.0f, false);
    EXPECT_EQ(manager_->count, 0);
    EXPECT_EQ(Busy(), 0);
    // A stale handle and no handle change nothing.
    uint32_t stale = stopped;
    Sfx_VoiceStop(sound_.get(), &stale);
    EXPECT_EQ(stale, 0u);
    Sfx_VoiceStop(sound_.get(), nullptr);
    Sfx_VoiceStop(nullptr, &stale);
}

TEST_F(PlayerTest, ObjectsOfOneSceneSlotGoAndPausedObjectsStillDie)
{
    // The second value is the scene slot: 3 for the first context, and -1 for objects that belong
    // to no slot and outlive the removal of slot 3.
    EdCreationContext slot3{1, 3, 0}, global{1, -1, 0};
    auto* a = static_cast<SoundObject*>(static_cast<Placeable*>(manager_->CreateObject(nullptr, 0, 0, 0, &slot3)));
    auto* b = static_cast<SoundObject*>(static_cast<Placeable*>(manager_->CreateObject(nullptr, 0, 0, 0, &global)));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Without a sample nothing played.
    EXPECT_EQ(b->voice, -1);
    EXPECT_EQ(b->initVolume, 16434);
    manager_->DestroySceneSlot(3);
    EXPECT_EQ(manager_->count, 1);
    EXPECT_EQ(manager_->first, b);

    b->state = kSoundWaiting;
    b->countdown = 5.0f;
    auto* c = static_cast<SoundObject*>(static_cast<Placeable*>(manager_->CreateObject(nullptr, 0, 0, 0, &global)));
    c->state = kSoundDestroy;
    // This is a paused frame of one second. The waiting object's countdown stays at 5, while the
    // object in the destroy state is still removed.
    manager_->RunFrame(1.0f, true);
    EXPECT_EQ(manager_->count, 1);
    EXPECT_EQ(b->countdown, 5.0f);

    // Everything of the current container goes, whatever its slot and state,
    // but only while there is a sound system.
    ASSERT_NE(manager_->CreateObject(nullptr, 0, 0, 0, &slot3), nullptr);
    // With no sound system the call leaves both objects in place, b and the new one in slot 3. The
    // pointer is restored before the call that empties the container.
    gSoundSystem = nullptr;
    SoundObjects_DestroyAll();
    gSoundSystem = sound_.get();
    EXPECT_EQ(manager_->count, 2);
    SoundObjects_DestroyAll();
    EXPECT_EQ(manager_->count, 0);
    EXPECT_EQ(manager_->first, nullptr);
}

TEST_F(PlayerTest, APlacedObjectRepeatsForEverWithItsDelay)
{
    EdCreationContext global{1, -1, 0};
    auto* object =
        static_cast<SoundObject*>(static_cast<Placeable*>(manager_->CreateObject(nullptr, 0, 0, 0, &global)));
    ASSERT_NE(object, nullptr);
    object->TakeSample(Sample("ghost")); // never resident: every start fails at once
    object->numRepeats = -1;
    object->repeatDelay = 0.5f;
    object->state = kSoundWaiting;
    // Collects each state seen after a frame. As no start succeeds, the object is seen waiting or
    // stopped and never playing.
    std::set<int32_t> states;
    for (int frame = 0; frame < 40; ++frame) {
        manager_->RunFrame(0.1f, false);
        states.insert(object->state);
    }
    EXPECT_EQ(manager_->count, 1);
    // Forty frames of 0.1 seconds make four seconds, which is room for about eight delays of half
    // a second; six leaves slack for frames spent changing state.
    EXPECT_GE(object->repeatsDone, 6);
    EXPECT_EQ(states, (std::set<int32_t>{kSoundWaiting, kSoundStopped}));
    // With a count the object stops and stays.
    object->numRepeats = object->repeatsDone;
    for (int frame = 0; frame < 10; ++frame)
        manager_->RunFrame(0.1f, false);
    EXPECT_EQ(object->state, kSoundStopped);
    EXPECT_EQ(manager_->count, 1);
}

} // namespace
