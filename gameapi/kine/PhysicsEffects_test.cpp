// Contact sounds placed into the physics effects' playing slots through the real player.
#include "gameapi/kine/PhysicsEffects.h"

#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Tests write requests straight into the first half of the slot array and let
// PhysicsEffects_UpdateSounds move them to the playing half. The effects object is new for each
// test, so all slots start empty and the time starts at 0.
class ContactSoundTest : public ry::test::SoundPlayerTest {
protected:
    PhysicsEffectSlot Request(const char* name, float intensity, uintptr_t contact, uint8_t countdown = 0,
                              uint8_t continuous = 0)
    {
        // Position stays at the origin and both factors at 1 unless a test changes them
        // afterwards.
        PhysicsEffectSlot r;
        r.sound = Index(name);
        r.intensity = intensity;
        r.contact = contact;
        r.countdown = countdown;
        r.continuous = continuous;
        return r;
    }
    // Fills the playing slots with live sounds of the given intensities.
    void Occupy(std::initializer_list<float> intensities)
    {
        // Request slot 0 is reused for each sound, so the update inside the loop must place it
        // before the next one overwrites it. The contacts 1000, 1001 and so on differ, which keeps
        // a request from being taken as a refresh of an earlier sound. A step of 0 leaves the time
        // unchanged.
        int i = 0;
        for (float intensity : intensities) {
            effects_.Requests()[0] = Request("loop", intensity, 1000 + i);
            PhysicsEffects_UpdateSounds(&effects_, 0.0f);
            ++i;
        }
    }

    PhysicsEffects effects_;
};

TEST_F(ContactSoundTest, TheLoudestRequestsTakeTheFreeSlotsAndTheRestWait)
{
    // One sound at 9, louder than all requests to come, leaves seven slots free and is itself not
    // disturbed.
    Occupy({9.0f});
    // Eight requests, seven free slots; intensity i + 1, the quietest waits.
    for (int i = 0; i < 8; ++i)
        effects_.Requests()[i] = Request("hit", float(i + 1), uintptr_t(i + 1), 2);
    PhysicsEffects_UpdateSounds(&effects_, 1.0f / 60.0f);
    // A multiset compares the intensities without regard to which slot each one landed in.
    std::multiset<float> playing;
    for (int i = 0; i < 8; ++i)
        playing.insert(effects_.Playing()[i].intensity);
    EXPECT_EQ(playing, (std::multiset<float>{2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(effects_.Requests()[0].sound, Index("hit"));
    EXPECT_EQ(effects_.Requests()[0].countdown, 1);
    EXPECT_FLOAT_EQ(effects_.time, 1.0f / 60.0f);
}

TEST_F(ContactSoundTest, AnOngoingContactRefreshesItsOwnVoice)
{
    effects_.Requests()[0] = Request("loop", 1.0f, 77, 0, 1);
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    ASSERT_EQ(manager_->count, 1);
    SoundObject* object = manager_->first;
    // Same sound and same contact, but in request slot 3 instead of 0: the match rests on the
    // contact, not on the slot number.
    PhysicsEffectSlot again = Request("loop", 1.0f, 77, 0, 1);
    again.position[0] = 4.0f;
    again.volumeFactor = 0.5f;
    effects_.Requests()[3] = again;
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    EXPECT_EQ(manager_->count, 1);
    // Elements 12 to 14 of the matrix hold the translation, so this is the new x position.
    EXPECT_EQ(object->matrix[12], 4.0f);
    // The volume factor of 0.5 shows here as half of 16383 with the fraction dropped.
    EXPECT_EQ(object->currentVolume, 8191);
    EXPECT_EQ(effects_.Requests()[3].sound, -1);
}

TEST_F(ContactSoundTest, ALouderRequestCutsTheQuietestSoundWhenEverySlotIsBusy)
{
    // Sounds land in the slots in the order given, so playing slot 2 holds the quietest, 2.
    Occupy({5, 6, 2, 7, 8, 3, 9, 4});
    // A request that may wait one frame (one without a countdown is dropped
    // before the cut is considered).
    effects_.Requests()[5] = Request("hit", 10.0f, 5, 1);
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    // The cut uses the request up: it is cleared here, and slot 2 later turns out empty and does
    // not hold "hit".
    EXPECT_EQ(effects_.Requests()[5].sound, -1);
    // The quietest slot (intensity 2) was cut and marked louder than the request.
    EXPECT_FLOAT_EQ(effects_.Playing()[2].intensity, 10.1f);
    // Only one sound should be stopped; the others in the player's list go on.
    SoundObject* cut = nullptr;
    for (SoundObject* o = manager_->first; o; o = o->next)
        if (o->state == kSoundStopped)
            cut = o;
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->keepAlive, 0);
    // The cut sound goes with the next frame; its slot is then free.
    manager_->RunFrame(0.0f, false);
    manager_->RunFrame(0.0f, false);
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    EXPECT_EQ(effects_.Playing()[2].sound, -1);
}

TEST_F(ContactSoundTest, OfTwoEqualRequestsTheLowerNumberedGoesFirst)
{
    // Seven sounds leave playing slot 7 as the only free one.
    Occupy({5, 5, 5, 5, 5, 5, 5});
    // The higher slot is written first to show that the slot number decides a tie, not the order
    // of writing. The countdown of 1 lets the loser still be there after the update.
    effects_.Requests()[4] = Request("far", 3.0f, 4, 1);
    effects_.Requests()[2] = Request("hit", 3.0f, 2, 1);
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    EXPECT_EQ(effects_.Playing()[7].sound, Index("hit"));
    EXPECT_EQ(effects_.Requests()[4].sound, Index("far"));
}

TEST(ContactSounds, QuietTimeFadeInAndTheWeakestSlot)
{
    PhysicsEffects e;
    e.active = 1;
    // With the defaults of 2 seconds quiet and 1 second fade-in, time 2.5 is halfway through the
    // fade, so 0.8 becomes 0.4. From 3.0 on the intensity passes unchanged.
    const struct {
        float time, want;
    } timing[] = {{1.9f, -1.0f}, {2.0f, 0.0f}, {2.5f, 0.4f}, {3.0f, 0.8f}, {10.0f, 0.8f}};
    for (const auto& t : timing) {
        e.time = t.time;
        EXPECT_FLOAT_EQ(PhysicsEffects_TimedIntensity(&e, 0.8f), t.want) << t.time;
    }
    e.active = 0;
    EXPECT_LT(PhysicsEffects_TimedIntensity(&e, 0.8f), 0.0f);

    const float at[3] = {1, 2, 3};
    // Fills the eight request slots with 0.50 to 0.57, which makes slot 0 the weakest.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(PhysicsEffects_Record(&e, 10 + i, 0.5f + 0.01f * float(i), at, uintptr_t(i), PHYSICS_EFFECT_IMPACT),
                  1);
    EXPECT_EQ(PhysicsEffects_Record(&e, 30, 0.4f, at, 99, PHYSICS_EFFECT_IMPACT), 0); // weaker than all eight
    EXPECT_EQ(PhysicsEffects_Record(&e, 31, 0.5f, at, 99, PHYSICS_EFFECT_IMPACT), 1); // equal: replaces the first
    EXPECT_EQ(e.slots[0].sound, 31);
    EXPECT_FLOAT_EQ(e.slots[0].position[2], 3.0f);
    EXPECT_EQ(PhysicsEffects_Record(&e, -1, 1.0f, at, 5, PHYSICS_EFFECT_IMPACT), 0);
    EXPECT_EQ(PhysicsEffects_Record(&e, 40, 0.05f, at, 5, PHYSICS_EFFECT_IMPACT), 0);

    // A sound playing for a contact: a slide of it is recorded, an impact not.
    PhysicsEffects f;
    // Only the slot's fields are set, no voice is started: recording looks at the sound and
    // contact alone here.
    f.Playing()[0].sound = 7;
    f.Playing()[0].contact = 42;
    EXPECT_EQ(PhysicsEffects_Record(&f, 7, 0.9f, at, 42, PHYSICS_EFFECT_IMPACT), 0);
    EXPECT_EQ(PhysicsEffects_Record(&f, 7, 0.9f, at, 42, PHYSICS_EFFECT_SLIDE), 1);
    EXPECT_EQ(f.slots[0].continuous, 1);
    EXPECT_EQ(PhysicsEffects_Record(&f, 7, 0.9f, at, 42, PHYSICS_EFFECT_SLIDE), 0); // now pending
}

TEST(ContactSounds, ResponseCurves)
{
    // Half the reference speed gives 0.5. The curve only comes near 0 and 1 at its ends, hence the
    // loose bounds, while a reference speed of 0 gives exactly 0.
    EXPECT_FLOAT_EQ(PhysicsEffects_ImpactResponse(0.075f, 0.15f), 0.5f);
    EXPECT_GT(PhysicsEffects_ImpactResponse(1.0f, 0.15f), 0.99f);
    EXPECT_LT(PhysicsEffects_ImpactResponse(0.0f, 0.15f), 0.02f);
    EXPECT_EQ(PhysicsEffects_ImpactResponse(1.0f, 0.0f), 0.0f);
    // 0.2 is a floor, not an offset: a speed of 0.75 gives 0.6 at scale 1 and still 0.2 at scale
    // 0.1. The top is held at 1.
    EXPECT_FLOAT_EQ(PhysicsEffects_SlideVolume(0.0f, 1.0f), 0.2f);
    EXPECT_FLOAT_EQ(PhysicsEffects_SlideVolume(0.75f, 1.0f), 0.6f);
    EXPECT_FLOAT_EQ(PhysicsEffects_SlideVolume(3.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(PhysicsEffects_SlideVolume(0.75f, 0.1f), 0.2f);
}

} // namespace
