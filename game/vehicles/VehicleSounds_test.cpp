/*
 * Runs the vehicle sound functions against a test sound system and reads back which voices they
 * started, at what volume and pitch. The fixture gives each game sound a sample of its own, so a
 * voice can be traced to the sound id that asked for it, and swaps the global level, frame time
 * and sample table for test values. Each test sets fields of the instance, calls one function or
 * the whole update, and looks for voices by sample name. Forget separates the steps, so that only
 * voices started later are found.
 */
#include "game/controls/GamePads.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharList.h"
#include "game/levels/LevelTable.h"
#include "game/levels/GameWorld.h"

#include "game/characters/CharacterInstance.h"
#include "game/basics/GameMaths.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The game sounds the vehicle code plays, each a sample of its own: "g<id>".
constexpr int32_t kGameSounds[] = {196, 205, 206, 207, 208, 209, 210, 211, 212, 213, 214, 215};
// The first four names serve the character's sound set; the others follow the ids, as in "g196".
std::vector<std::string> SampleNames()
{
    std::vector<std::string> names = {"idle", "rev", "horn", "start"};
    for (int32_t id : kGameSounds)
        names.push_back("g" + std::to_string(id));
    return names;
}

// Holds one vehicle with its driver, sound set, pad and level. The globals point at these members
// during a test, which is why the old values are kept beside them.
class VehicleSoundsTest : public ::testing::Test {
protected:
    std::unique_ptr<VehicleInstance> vi = std::make_unique<VehicleInstance>();
    CharacterInstance c;
    uint16_t soundSet[24] = {};
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad; // the character's pad record, not valid until a test says
    LevelRecord level;
    LevelRecord* keptLevels = nullptr;
    int32_t keptLevelCount = 0, keptLevelIndex = -1;
    float savedDt = 0.0f;
    // The game's sound system, the voices the vehicle starts read back from it.
    std::unique_ptr<ry::test::SoundScope> sounds;
    int16_t keptGameSounds[std::size(kGameSounds)] = {};

    void SetUp() override
    {
        // Must come first: Sample looks names up in this scope, and both the sample table and the
        // sound set below are filled with its results.
        sounds = std::make_unique<ry::test::SoundScope>(SampleNames());
        ASSERT_TRUE(sounds->ok());
        for (size_t i = 0; i < std::size(kGameSounds); ++i) {
            // The old index is kept before the slot is overwritten, for TearDown to put back.
            keptGameSounds[i] = gGameSfx.samples[kGameSounds[i]];
            gGameSfx.samples[kGameSounds[i]] = int16_t(Sample(("g" + std::to_string(kGameSounds[i])).c_str()));
        }
        savedDt = Game_FrameTime;
        Game_FrameTime = 0.05f;
        // The engine fraction's smoothing uses factors built from the frame time, so they are
        // rebuilt to match the new 0.05 s.
        Vehicle_BuildFrameFactors(0.05f);
        // The current level, its first flag word clear.
        keptLevels = gLevels;
        keptLevelCount = gLevelCount;
        keptLevelIndex = gCurrentLevelIndex;
        level = LevelRecord{};
        gLevels = &level;
        gLevelCount = 1;
        gCurrentLevelIndex = 0;
        // The definition's sound set: an idle loop and a rev loop, no horn of its own.
        std::fill(std::begin(soundSet), std::end(soundSet), uint16_t(0xFFFF));
        // Entries left at 0xFFFF read as -1 in an int16_t, which the vehicle code takes as no
        // sound.
        soundSet[8] = uint16_t(Sample("idle"));
        soundSet[6] = uint16_t(Sample("rev"));
        params.sounds = soundSet;
        entry.params = &params;
        c.entry = &entry;
        c.typeBlock.control = &pad;
        vi->character = &c;
        // With this top speed a forward speed of 20 is a raw fraction of exactly 1.
        vi->baseTopSpeed = 20.0f;
    }
    void TearDown() override
    {
        // The level pointer refers to a member of the fixture and would dangle once the test
        // object is gone.
        gLevels = keptLevels;
        gLevelCount = keptLevelCount;
        gCurrentLevelIndex = keptLevelIndex;
        Game_FrameTime = savedDt;
        for (size_t i = 0; i < std::size(kGameSounds); ++i)
            gGameSfx.samples[kGameSounds[i]] = keptGameSounds[i];
        sounds.reset();
    }
    int32_t Sample(const char* name) const { return sounds->Index(name); }
    // The voice playing the named sample and not stopped (null none).
    const SoundObject* Played(const char* name) const { return Voice(name, false); }
    const SoundObject* Stopped(const char* name) const { return Voice(name, true); }
    // Looks through the voice slots for the first object asked to play the sample whose stopped
    // state matches, so a voice that was stopped can be told from one that never started.
    const SoundObject* Voice(const char* name, bool stopped) const
    {
        const int32_t sample = Sample(name);
        for (const SfxVoiceSlot& slot : sounds->sound()->voices)
            if (slot.object && slot.object->sampleAsked == sample && (slot.object->state == kSoundStopped) == stopped)
                return slot.object;
        return nullptr;
    }
    // Every voice let go: what plays after was started after.
    void Forget() { sounds->TakeStarted(); }
    // A stopped voice still holds its object and counts as sound here, so tests call Forget before
    // they expect silence.
    bool Silent() const
    {
        for (const SfxVoiceSlot& slot : sounds->sound()->voices)
            if (slot.object)
                return false;
        return true;
    }
};

TEST_F(VehicleSoundsTest, TheEngineIdlesStandingAndRevsAtFullFraction)
{
    // Speed and fraction are 0, so the idle has its full 0.5 at the lowest pitch 0.8, while the
    // rev's volume is 0 and no voice is started for it.
    Vehicle_PlayEngineSound(vi.get());
    ASSERT_NE(Played("idle"), nullptr);
    EXPECT_FLOAT_EQ(Played("idle")->volumeFactor, 0.5f);
    EXPECT_FLOAT_EQ(Played("idle")->currentPitch, 0.8f);
    EXPECT_EQ(Played("rev"), nullptr) << "rev silent";

    Forget();
    vi->type = VEHICLE_BOAT;
    vi->forwardSpeed = 20.0f;
    // The fraction starts at its target, so smoothing changes nothing and a single call gives the
    // end values: volume 0.5 + 0.5 and pitch 0.5 + 0.75.
    vi->engineFraction = 1.0f;
    Vehicle_PlayEngineSound(vi.get());
    EXPECT_EQ(Played("idle"), nullptr) << "idle silent";
    ASSERT_NE(Played("rev"), nullptr);
    EXPECT_FLOAT_EQ(Played("rev")->volumeFactor, 1.0f);
    EXPECT_FLOAT_EQ(Played("rev")->currentPitch, 1.25f);

    Forget();
    // Bit 6 lies in the level mask 0x4E0 that silences engine loops. Speed and fraction stay as
    // they were, so the flag alone causes the silence.
    level.flags = 1u << 6;
    Vehicle_PlayEngineSound(vi.get());
    EXPECT_TRUE(Silent()) << "no engine loop in such a level";
}

TEST_F(VehicleSoundsTest, ANewSurfaceStopsTheSkidBeforeItsOwnStarts)
{
    vi->wheelSkid = 0.8f;
    // Equal kinds mean no surface change, so the first call only starts a skid. Kind 9 belongs to
    // sound 207.
    vi->surfaceKind = vi->previousSurfaceKind = 9;
    Vehicle_PlaySkidSound(vi.get());
    const SoundObject* skid = Played("g207");
    ASSERT_NE(skid, nullptr);
    // 0.8 squared is 0.64, and the pitch is 1 + 0.25 x 0.8 = 1.2.
    EXPECT_FLOAT_EQ(skid->volumeFactor, 0.64f);
    EXPECT_FLOAT_EQ(skid->currentPitch, 1.2f);
    // Kind 4 belongs to sound 206. The previous kind is still 9, and that difference is what makes
    // the call stop the old voice.
    vi->surfaceKind = 4;
    Vehicle_PlaySkidSound(vi.get());
    EXPECT_NE(Stopped("g207"), nullptr);
    EXPECT_EQ(Played("g207"), nullptr);
    EXPECT_NE(Played("g206"), nullptr) << "started after the stop, on the same voice slot";
    Forget();
    vi->wheelSkid = 0.1f;
    // The sound function does not update the previous kind, so the test does. A skid of 0.1 is
    // below the 0.2 threshold and starts nothing.
    vi->previousSurfaceKind = 4;
    Vehicle_PlaySkidSound(vi.get());
    EXPECT_TRUE(Silent());
}

TEST_F(VehicleSoundsTest, ImpactsSoundByStrengthAndNotTwiceWithinTheCooldown)
{
    struct Case {
        float speed;
        float volume; // < 0: nothing
    };
    // 4.2 is the speed that just reaches full volume, 2.2 lies halfway, and 0.19 falls just short
    // of the 0.2 an impact needs.
    for (const Case& k : {Case{4.2f, 1.0f}, Case{2.2f, 0.5f}, Case{0.19f, -1.0f}}) {
        Forget();
        // Cleared for each case, or the cooldown left by the previous one would swallow the hit.
        vi->impactCooldown = 0.0f;
        vi->contactCount = 1;
        vi->strongestContact = 0;
        vi->contacts[0].impactSpeed = k.speed;
        Vehicle_UpdateSounds(vi.get());
        const SoundObject* e = Played("g196");
        if (k.volume < 0.0f) {
            EXPECT_EQ(e, nullptr);
            // No sound means no cooldown was started either, so the second-hit check does not
            // apply.
            continue;
        }
        ASSERT_NE(e, nullptr) << k.speed;
        EXPECT_FLOAT_EQ(e->volumeFactor, k.volume);
        // 0.1 s later a second hit is silent.
        Forget();
        // Hard enough for full volume, so only the cooldown can keep it silent.
        vi->contacts[0].impactSpeed = 5.0f;
        // Two frames of 0.05 s bring the cooldown from 0.2 to about 0.1, still above 0 when each
        // frame tests it.
        Vehicle_UpdateSounds(vi.get());
        Vehicle_UpdateSounds(vi.get());
        EXPECT_EQ(Played("g196"), nullptr);
    }
}

// The type's model keeps no sound record, so a vehicle without a horn of its
// own sounds none, even pressed and permitted, and its cooldown never starts.
TEST_F(VehicleSoundsTest, AVehicleWithoutAHornOfItsOwnSoundsNone)
{
    vi->flags = VEHICLE_PLAYER_DRIVEN;
    pad.valid = 1;
    // The horn bit is asked for on a valid pad, which rules out a missing button press as the
    // cause of the silence.
    pad.requested = 0x80;
    // Run once with the permission bit 0x20 and once without, since the outcome must not depend on
    // it.
    for (uint32_t allowed : {0x20u, 0u}) {
        vi->secondFlags = allowed;
        Forget();
        Vehicle_PlayHorn(vi.get());
        EXPECT_TRUE(Silent()) << allowed;
        // A started horn would have set 0.5, and the countdown runs only above 0, so exactly 0
        // shows that neither happened.
        EXPECT_EQ(vi->hornCooldown, 0.0f) << allowed;
    }
}

TEST_F(VehicleSoundsTest, TheEventAndStartSoundsPlayOnce)
{
    soundSet[7] = uint16_t(Sample("start")); // the start sound
    vi->secondFlags = 0x10;
    // Driven now and without the "was driven" flag: the change that asks for the start sound.
    vi->flags = VEHICLE_PLAYER_DRIVEN;
    Vehicle_UpdateSounds(vi.get());
    EXPECT_NE(Played("g215"), nullptr);
    EXPECT_NE(Played("start"), nullptr);
    // The update clears the request bit itself; the second frame relies on that.
    EXPECT_EQ(vi->secondFlags & 0x10u, 0u);
    Forget();
    // Set by hand, as the sound update only reads this flag. Without it the second frame would
    // count as another takeover.
    vi->flags |= VEHICLE_WAS_PLAYER_DRIVEN;
    Vehicle_UpdateSounds(vi.get());
    EXPECT_EQ(Played("g215"), nullptr);
    EXPECT_EQ(Played("start"), nullptr);
}

} // namespace
