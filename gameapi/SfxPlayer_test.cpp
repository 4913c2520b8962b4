// The sound-effect player and sound objects in a real level container, over
// the engine's sample bank and the DirectSound emulation.
#include "gameapi/SfxPlayer.h"
#include "gameapi/SfxTestSupport_test.h"
#include "gameapi/SoundObject.h"

#include "gameapi/EdClassDefinitions.h"
#include "gameapi/EdClassRegistry.h"
#include "gameapi/GameFramework.h"
#include "gameapi/LevelContainer.h"
#include "gameapi/PhysicsEffects.h"
#include "ry2api/rysound3/rysamplebank.h"
#include "ry2api/rysound3/rysoundvoice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

using ry::test::Wav;

// Samples: "hit" (resident, a quarter second), "loop" (resident, looping,
// far 10), "far" (resident, far 10), "flat" (resident, force2d), "ghost"
// (never resident), "wobble" (pitch_rnd 0.2), "twelve" (many voices).
class PlayerTest : public ry::test::SoundThingTest {
protected:
    // The order matters: the base fixture creates sound_, the sample files must exist before
    // MakeResident loads them, and the table must be read before a sample can be found by name.
    // The level container is built last and becomes the current one.
    void SetUp() override
    {
        SoundThingTest::SetUp();
        // The sample "ghost" gets a table entry below but no file here, which is why the table
        // counts seven samples and only six are made resident.
        for (const char* name : {"hit", "loop", "far", "flat", "wobble", "twelve"})
            root_.Write(std::string("sfx/") + name + ".wav", Wav(Tone(5512)));
        Load("BasePath sfx\\\n"
             "Sample name hit fname hit.wav\n"
             "Sample name loop fname loop.wav loop far 10\n"
             "Sample name far fname far.wav far 10\n"
             "Sample name flat fname flat.wav force2d\n"
             "Sample name ghost fname ghost.wav\n"
             "Sample name wobble fname wobble.wav pitch_rnd 0.2\n"
             "Sample name twelve fname twelve.wav\n");
        ASSERT_EQ(sound_->sampleCount, 7);
        for (const char* name : {"hit", "loop", "far", "flat", "wobble", "twelve"})
            ASSERT_TRUE(MakeResident(name)) << name;
        container_ = LevelContainer_Create("Level", nullptr);
        ASSERT_NE(container_, nullptr);
        manager_ = new SoundObjectManager(container_);
        ASSERT_TRUE(LevelContainer_SetManager(container_, kManagerSoundObject, manager_));
        // The current container is a global, so the old one is kept for TearDown to put back.
        savedContainer_ = gCurrentLevelContainer;
        gCurrentLevelContainer = container_;
        gSfxSharedHandle = 0;
    }
    void TearDown() override
    {
        // The container lets go of the manager before the manager is deleted, so it is not left
        // pointing at a freed object. All of this runs while sound_ still exists, because the base
        // teardown destroys it.
        gCurrentLevelContainer = savedContainer_;
        LevelContainer_SetManager(container_, kManagerSoundObject, nullptr);
        delete manager_;
        delete container_;
        // Listeners are global too and hold a pointer to their position, so they are emptied to
        // keep one test's listener out of the next.
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
        SoundThingTest::TearDown();
    }
    // Builds a square wave, 20 frames high and 20 low, as 16-bit little-endian samples. At Wav's
    // default rate, 5512 frames last 5512 / 22050 = 0.25 seconds. The value 9000 is 0x2328 and is
    // stored as the bytes 0x28 and 0x23.
    static std::string Tone(size_t frames)
    {
        std::string s(frames * 2, '\0');
        for (size_t i = 0; i < frames; ++i) {
            const int16_t v = int16_t((i % 40) < 20 ? 9000 : -9000);
            s[2 * i] = char(v & 0xFF);
            s[2 * i + 1] = char((v >> 8) & 0xFF);
        }
        return s;
    }
    int32_t Index(const char* name) { return Sfx_FindSampleIndex(sound_.get(), name); }
    // Without a handle argument the shared handle is used, so each call asks for a new voice. The
    // closing 8 is the keepAlive count that a refresh gives back to the object.
    void Play(const char* name, const float* position = nullptr, uint32_t* handle = &gSfxSharedHandle,
              float volume = 1.0f)
    {
        Sfx_Play(sound_.get(), Index(name), position, handle, volume, 1.0f, -1, 0, 8);
    }
    int32_t Busy() const
    {
        // A slot counts as busy while it points to an object, whatever state that object is in.
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound_->voices)
            n += slot.object != nullptr;
        return n;
    }
    // A listener at the origin.
    void Listen()
    {
        // Static, because the listener keeps this pointer after the method has returned.
        static const float at[6] = {0, 0, 1, 0, 0, 0};
        rySoundListeners[0] = {at, 0, 0, 1};
    }

    LevelContainer* container_ = nullptr;
    LevelContainer* savedContainer_ = nullptr;
    SoundObjectManager* manager_ = nullptr;
};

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
    // The object is released and deleted by hand so that the effect of its destructor on the
    // global can be checked.
    SoundInterface* raw = sound_.release();
    delete raw;
    EXPECT_EQ(gSoundSystem, nullptr);
    // A fresh sound thing takes the place of the deleted one, so the fixture has one again for the
    // teardown.
    sound_ = std::make_unique<SoundInterface>();
}

TEST_F(PlayerTest, RefusalsLeaveTheHandleAndTheVoicesAsTheyWere)
{
    // A recognisable value, so that any write to the handle by a refused play would show.
    uint32_t handle = 0x12345;
    Sfx_Play(sound_.get(), kSfxMaxSamples, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
    Sfx_Play(sound_.get(), -1, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8);
    Sfx_Play(sound_.get(), 100, nullptr, &handle, 1.0f, 1.0f, -1, 0, 8); // beyond the table
    EXPECT_EQ(handle, 0x12345u);
    EXPECT_EQ(Busy(), 0);
    EXPECT_EQ(manager_->count, 0);
}

TEST_F(PlayerTest, ASampleHasAtMostNineVoices)
{
    // These plays go through the shared handle, so none of them refreshes an earlier voice and
    // each takes a slot of its own until the limit refuses the tenth.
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
    Play("hit");
    Play("hit");
    EXPECT_EQ(manager_->count, 2);

    uint32_t handle = 0;
    Play("loop", nullptr, &handle, 0.5f);
    ASSERT_NE(SfxHandle_Generation(handle), 0u);
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    // The sample's volume is 16383, and half of it, 8191.5, is cut to 8191. The refresh below
    // gives 4095.75, cut to 4095.
    EXPECT_EQ(object->currentVolume, 8191);
    // Lowered by hand so that the refresh can be seen to raise it to 8 again.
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
        // Two offsets on opposite sides have a negative product. A zero offset has no side, so
        // pairs containing one are skipped.
        if (i > 0 && previous != 0.0f && offset != 0.0f) {
            EXPECT_LT(previous * offset, 0.0f) << i;
        }
        previous = offset;
        manager_->RunFrame(0.0f, false);
    }
}

TEST_F(PlayerTest, DistanceCullsOneShotsButNotLoops)
{
    Listen();
    // Ten times the far distance of 10 that both samples have, so only the loop flag separates the
    // two results. The nearer point at 3 lies within range.
    const float distant[3] = {100, 0, 0};
    Play("far", distant);
    EXPECT_EQ(manager_->count, 0);
    Play("loop", distant);
    EXPECT_EQ(manager_->count, 1);
    const float near[3] = {3, 0, 0};
    Play("far", near);
    EXPECT_EQ(manager_->count, 2);
    // Without a listener the sound plays without a position.
    for (RySoundListener& l : rySoundListeners)
        l = {nullptr, 0, 0, 1};
    Play("far", distant);
    ASSERT_EQ(manager_->count, 3);
    // New objects go to the end of the manager's list, so last is the sound just started.
    EXPECT_EQ(manager_->last->nonPositional, 1);
}

TEST_F(PlayerTest, AForce2DSamplePlaysWithoutPositionOrEnvironment)
{
    Listen();
    SoundLevelManager level;
    // Only the address of this local is compared; it stands for an environment without being one.
    int environment = 0;
    level.environment = &environment;
    sound_->levelManager = &level;
    const float at[3] = {1, 0, 0};
    Play("flat", at);
    Play("hit", at);
    // Both links are cut before the checks. The level is a local that sound_ must not keep, and
    // its destructor frees environment with RyMemFree, which must not be given the address of a
    // stack variable.
    sound_->levelManager = nullptr;
    level.environment = nullptr;
    ASSERT_EQ(manager_->count, 2);
    EXPECT_EQ(manager_->first->nonPositional, 1);
    EXPECT_EQ(manager_->first->environment, nullptr);
    EXPECT_EQ(manager_->last->nonPositional, 0);
    EXPECT_EQ(manager_->last->environment, &environment);
    // Element 12 of the matrix holds the x coordinate, here the 1 from the position passed in.
    EXPECT_EQ(manager_->last->matrix[12], 1.0f);
}

TEST_F(PlayerTest, LevelOverridesChangeTheWorkingCopyOnly)
{
    SoundLevelManager level;
    // Allocated with RyMemAlloc because the level takes ownership of the record and frees it with
    // RyMemFree.
    auto* o = static_cast<SoundLevelOverride*>(RyMemAlloc(0, sizeof(SoundLevelOverride), 8, "test"));
    *o = SoundLevelOverride{};
    o->sampleIndex = Index("hit");
    o->volume = 1000;
    o->loop = 1;
    // The mask names the fields that the override replaces; here those are the volume and the loop
    // flag.
    o->mask = kOverrideVolume | kOverrideLoop;
    level.AddOverride(o);
    sound_->levelManager = &level;
    uint32_t handle = 0;
    Play("hit", nullptr, &handle);
    // Detached before any assertion can leave the test, as the level is a local and goes out of
    // scope at that point.
    sound_->levelManager = nullptr;
    SoundObject* object = sound_->voices[SfxHandle_Slot(handle)].object;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->currentVolume, 1000);
    EXPECT_NE(object->sample.flags & kSfxLoop, 0u);
    // The table entry keeps its full volume and stays a one-shot, so the next level starts from
    // unchanged data.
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
    // Rendering moves the voice forward and RunFrame then notices that it has ended. The sound
    // lasts about 8 frames of 1/30 second; the limit of 60 keeps a voice that never ends from
    // hanging the test.
    for (int frame = 0; frame < 60 && manager_->count; ++frame) {
        Render(1.0 / 30.0);
        manager_->RunFrame(1.0f / 30.0f, false);
    }
    EXPECT_EQ(manager_->count, 0);
    EXPECT_EQ(Busy(), 0);
    // The handle still holds the old slot number, and the generation of 0 marks that slot as free.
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
    // Twenty frames are more than the keepAlive count of 8 would last, so the sound survives only
    // because it is refreshed before each frame.
    for (int frame = 0; frame < 20; ++frame) {
        Play("loop", nullptr, &handle);
        manager_->RunFrame(1.0f / 60.0f, false);
    }
    EXPECT_EQ(manager_->count, 1);
    EXPECT_EQ(object->state, kSoundPlaying);
    // Without refreshes the count of 8 runs out within these 12 frames. Nothing is rendered here,
    // so the end cannot come from the voice having played out.
    for (int frame = 0; frame < 12 && manager_->count; ++frame)
        manager_->RunFrame(1.0f / 60.0f, false);
    EXPECT_EQ(manager_->count, 0);
}

TEST_F(PlayerTest, ObjectsOfOneSceneSlotGoAndPausedObjectsStillDie)
{
    // The second number is the scene slot: 3 for the first object, and -1 for one that belongs to
    // no slot and must outlive DestroySceneSlot(3).
    EdCreationContext slot3{1, 3, 0}, global{1, -1, 0};
    // CreateObject returns a void pointer, which has to go back to Placeable before the cast down
    // to SoundObject. A direct cast would be wrong if Placeable did not lie at the object's start.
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
    // The true argument pauses the frame: c is still removed because it is marked for destruction,
    // while the countdown of b stays at 5 although a second is passed in.
    manager_->RunFrame(1.0f, true);
    EXPECT_EQ(manager_->count, 1);
    EXPECT_EQ(b->countdown, 5.0f);
}

TEST_F(PlayerTest, APlacedObjectRepeatsForEverWithItsDelay)
{
    EdCreationContext global{1, -1, 0};
    auto* object =
        static_cast<SoundObject*>(static_cast<Placeable*>(manager_->CreateObject(nullptr, 0, 0, 0, &global)));
    ASSERT_NE(object, nullptr);
    object->TakeSample(Sample("ghost")); // never resident: every start fails at once
    // A count of -1 means no limit on repeats.
    object->numRepeats = -1;
    object->repeatDelay = 0.5f;
    object->state = kSoundWaiting;
    std::set<int32_t> states;
    // Forty frames of 0.1 make 4 seconds, room for at most about eight delays of 0.5. Asking for
    // six allows for the frames spent between the states.
    for (int frame = 0; frame < 40; ++frame) {
        manager_->RunFrame(0.1f, false);
        states.insert(object->state);
    }
    EXPECT_EQ(manager_->count, 1);
    EXPECT_GE(object->repeatsDone, 6);
    // The playing state must not appear, since no start succeeds. Each failure leads to the
    // stopped state and, after the delay, back to waiting.
    EXPECT_EQ(states, (std::set<int32_t>{kSoundWaiting, kSoundStopped}));
    // With a count the object stops and stays.
    object->numRepeats = object->repeatsDone;
    for (int frame = 0; frame < 10; ++frame)
        manager_->RunFrame(0.1f, false);
    EXPECT_EQ(object->state, kSoundStopped);
    EXPECT_EQ(manager_->count, 1);
}

} // namespace

namespace {

// Adds a class registry with the SoundObject class to the player fixture, so that properties can
// be reached by name as well as through the object's fields.
class SoundClassTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ASSERT_TRUE(EdClassRegistry_Init(&registry_, 4, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry_);
        SoundObject_DefineClass(&registry_);
        record_ = EdClassRegistry_FindClass(&registry_, "SoundObject");
        ASSERT_NE(record_, nullptr);
    }
    void TearDown() override
    {
        // The next pointer is read before its property is deleted. The properties go first because
        // the list hangs from the record, which belongs to the registry freed below.
        for (EdRef* ref = record_->firstProperty; ref;) {
            EdRef* next = ref->next;
            delete ref;
            ref = next;
        }
        // The helper outlives the test, so its pointer to the record is cleared before the
        // registry goes.
        SoundHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry_);
        PlayerTest::TearDown();
    }
    // Walks the record's property list for an exact name. A missing name is reported as a failure
    // that shows the name looked for.
    EdRef* Property(const char* name)
    {
        for (EdRef* ref = record_->firstProperty; ref; ref = ref->next)
            if (std::strcmp(ref->name, name) == 0)
                return ref;
        ADD_FAILURE() << name;
        return nullptr;
    }

    EdClassRegistry registry_{};
    EdClassRecord* record_ = nullptr;
};

TEST_F(SoundClassTest, PropertiesReadAndWriteTheObject)
{
    std::vector<std::string> names;
    for (EdRef* ref = record_->firstProperty; ref; ref = ref->next)
        names.push_back(ref->name);
    // The list keeps the order of definition, so adding or moving a property changes this
    // expectation.
    EXPECT_EQ(names, (std::vector<std::string>{"Sfx", "Falloff", "InitVolume", "NumRepeats", "StartDelay",
                                               "RepeatDelay", "StateAtInit", "State"}));
    // State belongs to the running object and is left out of saving, unlike StateAtInit, which
    // says where it begins.
    EXPECT_FALSE(Property("State")->IsSaved());
    EXPECT_EQ(SoundHelper_Get()->classRecord, record_);

    EdCreationContext global{1, -1, 0};
    void* object = manager_->CreateObject(nullptr, 0, 0, 0, &global);
    SoundObject* sound = static_cast<SoundObject*>(static_cast<Placeable*>(object));
    ASSERT_NE(sound, nullptr);
    // An unknown sample changes nothing; a known one is taken whole.
    EXPECT_EQ(Property("Sfx")->SetValue(object, ED_TYPE_STRING, "nothing", 32), 0);
    EXPECT_EQ(sound->initVolume, 16434);
    // Upper case on purpose: the lookup ignores case, and the name read back below is the table's
    // own spelling.
    ASSERT_EQ(Property("Sfx")->SetValue(object, ED_TYPE_STRING, "LOOP", 32), 1);
    EXPECT_EQ(sound->initVolume, 16383);
    EXPECT_NE(sound->sample.flags & kSfxLoop, 0u);
    char name[32] = {};
    Property("Sfx")->GetValue(object, ED_TYPE_STRING, name, sizeof name);
    EXPECT_STREQ(name, "loop");

    const int32_t inactive = 0, inverse = 0;
    Property("StateAtInit")->SetValue(object, ED_TYPE_INT, &inactive, 4);
    Property("Falloff")->SetValue(object, ED_TYPE_INT, &inverse, 4);
    EXPECT_EQ(sound->stateAtInit, 0);
    EXPECT_EQ(sound->sample.falloff.mode, kSfxFalloffInverseSquare);
    // StateAtInit takes effect on a reset, so the reset has to come before State is read.
    sound->ResetState();
    int32_t state = -1;
    Property("State")->GetValue(object, ED_TYPE_INT, &state, 4);
    EXPECT_EQ(state, 0);
    const int32_t repeats = -1;
    Property("NumRepeats")->SetValue(object, ED_TYPE_INT, &repeats, 4);
    EXPECT_EQ(sound->numRepeats, -1);
}

} // namespace

namespace {

class ContactSoundTest : public PlayerTest {
protected:
    // The contact number tells whether a request belongs to a sound already playing, and the
    // countdown is the number of updates it may wait for a slot.
    PhysicsEffectSlot Request(const char* name, float intensity, uintptr_t contact, uint8_t countdown = 0,
                              uint8_t continuous = 0)
    {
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
        int i = 0;
        for (float intensity : intensities) {
            // One request per update, so each sound takes the next free slot and the slot order
            // follows the list. The contacts from 1000 up all differ, so none refreshes another,
            // and looping samples do not end by themselves.
            effects_.Requests()[0] = Request("loop", intensity, 1000 + i);
            PhysicsEffects_UpdateSounds(&effects_, 0.0f);
            ++i;
        }
    }

    PhysicsEffects effects_;
};

TEST_F(ContactSoundTest, TheLoudestRequestsTakeTheFreeSlotsAndTheRestWait)
{
    Occupy({9.0f});
    // Eight requests, seven free slots; intensity i + 1, the quietest waits.
    for (int i = 0; i < 8; ++i)
        effects_.Requests()[i] = Request("hit", float(i + 1), uintptr_t(i + 1), 2);
    PhysicsEffects_UpdateSounds(&effects_, 1.0f / 60.0f);
    std::multiset<float> playing;
    for (int i = 0; i < 8; ++i)
        playing.insert(effects_.Playing()[i].intensity);
    // The 9 was there before, and the requests from 8 down to 2 fill the seven free slots. The
    // request of intensity 1 remains, its countdown gone from 2 to 1.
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
    PhysicsEffectSlot again = Request("loop", 1.0f, 77, 0, 1);
    again.position[0] = 4.0f;
    again.volumeFactor = 0.5f;
    // Placed at another index than the first request, so the match has to come from the contact
    // and not from the position in the array.
    effects_.Requests()[3] = again;
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    EXPECT_EQ(manager_->count, 1);
    EXPECT_EQ(object->matrix[12], 4.0f);
    EXPECT_EQ(object->currentVolume, 8191);
    // A request that has been served is emptied by setting its sound to -1.
    EXPECT_EQ(effects_.Requests()[3].sound, -1);
}

TEST_F(ContactSoundTest, ALouderRequestCutsTheQuietestSoundWhenEverySlotIsBusy)
{
    // The quietest sound sits in the middle, at index 2, so neither the first nor the last slot
    // can be picked by chance.
    Occupy({5, 6, 2, 7, 8, 3, 9, 4});
    // A request that may wait one frame (one without a countdown is dropped
    // before the cut is considered).
    effects_.Requests()[5] = Request("hit", 10.0f, 5, 1);
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    EXPECT_EQ(effects_.Requests()[5].sound, -1);
    // The quietest slot (intensity 2) was cut and marked louder than the request.
    EXPECT_FLOAT_EQ(effects_.Playing()[2].intensity, 10.1f);
    SoundObject* cut = nullptr;
    // The playing slot does not give the object directly, so the cut sound is found by its stopped
    // state.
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
    // Seven sounds leave only slot 7 free, so just one of the two equal requests can start.
    Occupy({5, 5, 5, 5, 5, 5, 5});
    // The higher index is filled first, so that the order of writing cannot explain the result.
    effects_.Requests()[4] = Request("far", 3.0f, 4, 1);
    effects_.Requests()[2] = Request("hit", 3.0f, 2, 1);
    PhysicsEffects_UpdateSounds(&effects_, 0.0f);
    EXPECT_EQ(effects_.Playing()[7].sound, Index("hit"));
    EXPECT_EQ(effects_.Requests()[4].sound, Index("far"));
}

} // namespace
