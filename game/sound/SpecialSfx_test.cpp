/*
 * Drives the ".sfx" trigger code from file bytes to sounding voices. A test builds a file, loads
 * it into a slot from a bump buffer, creates specials over a small three-name scene, binds them to
 * the world and then steps animation times. Each step marks the running voices, runs one trigger
 * update and adds what started or was refreshed to a list, which the tests compare by sample index
 * and time. Slots and usage marks are globals, so each test must hand them back before the next
 * one runs. Objects are created before binding in every test that expects bindings.
 */
#include "game/sound/SpecialSfx.h"
#include "game/sound/SoundTriggerFileTestSupport_test.h"

#include "game/levels/GameWorld.h"
#include "game/basics/LittleEndianBytes_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "tools/testmain/TestSupport.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using sfx_test::EntrySpec;
using sfx_test::GroupSpec;
using sfx_test::SfxFile;

// One sample heard during one update. The time is the animation time last given to Frame, not a
// clock, so updates run directly repeat the earlier value.
struct Played {
    uint16_t sample;
    float time;
};

// The triggers play through the framework's real sound thing; a play shows
// as a voice started or a running voice refreshed.
class SpecialSfxTest : public ry::test::SoundLevelTest {
protected:
    void SetUp() override
    {
        SoundLevelTest::SetUp();
        for (const char* name : {"door_open", "hum_loop", "clank"})
            root_.Write(std::string("sfx/") + name + ".wav", ry::test::Wav(std::string(2048, '\x10')));
        // The order of the Sample lines fixes the indices the tests expect: door_open 0, hum_loop
        // 1, clank 2. Only hum_loop carries the loop flag, which makes its entries sustained.
        SoundThingTest::Load("BasePath sfx\\\n"
                             "Sample name door_open fname door_open.wav\n"
                             "Sample name hum_loop fname hum_loop.wav loop\n"
                             "Sample name clank fname clank.wav\n");
        ASSERT_EQ(sound_->sampleCount, 3);
        for (const char* name : {"door_open", "hum_loop", "clank"})
            ASSERT_TRUE(MakeResident(name)) << name;
        // The name list must be complete before its c_str pointers are taken below, since growing
        // it later could move the strings and leave the specials with dangling names.
        names_ = {"lift", "lamp", "gate"};
        specials_.resize(names_.size());
        for (size_t i = 0; i < names_.size(); ++i)
            specials_[i].namePtr = names_[i].c_str();
        display_.specials = specials_.data();
        display_.specialCount = uint32_t(specials_.size());
        scene_.displayRecord = &display_;
        buffer_.assign(1 << 20, 0); // room for all 32 slots
        cursor_ = buffer_.data();
        // One past the last usable byte. The loader gets the address of both pointers, so the
        // cursor advances across loads within a test.
        end_ = buffer_.data() + buffer_.size();
        SpecialSystem_Init(&system_);
        world_.specialSystem = &system_;
    }
    // Bindings go first because they point at both groups and specials, then the slots that hold
    // the groups, then the specials themselves. The base class tears down the sound side last.
    void TearDown() override
    {
        SpecialSfx_FreeBindings(&world_);
        for (int32_t i = 0; i < kSpecialSfxSlots; ++i)
            if (gSpecialSfxUsed[i]) {
                // FreeSlotOf clears the pointer it is given, so it gets a local one; the table
                // holds slots, not pointers to them.
                SpecialSfxSlot* s = &gSpecialSfxSlots[i];
                SpecialSfx_FreeSlotOf(&s);
            }
        SpecialSystem_DeleteAll(&system_); // with their objects and animations
        SoundLevelTest::TearDown();
    }

    // The extension is added for writing only, as the loader takes the base name without it.
    // Repeated loads overwrite the same path but each successful one takes a new slot.
    SpecialSfxSlot* Load(const std::string& bytes, const char* base = "levels\\test\\test")
    {
        root_.Write(std::string(base) + ".sfx", bytes);
        return SpecialSfx_LoadFile(base, &world_, &scene_, &cursor_, &end_);
    }
    // A special over the scene's named special, animated with the frame count given.
    KuboSpecial* Special(int32_t index, int32_t frames)
    {
        // The handle pairs the scene with one of its specials; bindings are matched through it, so
        // two objects made with the same index share a group.
        RyHSpecial handle{&scene_, &specials_[size_t(index)]};
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->drawn.special = handle;
        object->SetVisible(1);
        // A count of 0 leaves the object without an animation, which is the static case. Such an
        // object must not be passed to Frame, which dereferences the animation.
        if (frames > 0) {
            object->anim = new SceneObjectAnim;
            object->anim->frameCount = frames;
            object->anim->time = 1.0f;
            object->anim->speed = 1.0f;
        }
        KuboSpecial* s = new KuboSpecial(object);
        s->system = &system_;
        // The system's list takes the special over, and TearDown deletes it from there unless a
        // test removes it earlier.
        system_.specials.Append(s);
        return s;
    }
    // One frame at the time, with the animation playing or not.
    void Frame(KuboSpecial* s, float time, bool playing, float speed = 1.0f)
    {
        SceneObjectAnim* a = s->object->anim;
        a->time = time;
        a->speed = speed;
        // Changes only the playing bit and keeps the other animation flags as the trigger code
        // left them.
        a->flags = playing ? (a->flags | kAnimPlaying) : (a->flags & ~kAnimPlaying);
        now_ = time;
        Update();
    }
    // One trigger update, recording the samples it played.
    void Update()
    {
        // A refresh puts the keep-alive count back, so a mark shows it.
        constexpr int32_t kUntouched = -7;
        // Read before the update so that voices started during it can be told from older ones.
        const uint16_t generation = sound_->generation;
        for (SfxVoiceSlot& slot : sound_->voices)
            if (slot.object)
                slot.object->keepAlive = kUntouched;
        SpecialSfx_Update(&world_);
        // A voice counts if its mark was overwritten or if its generation is not older than the
        // saved one. The 16-bit signed difference survives wraparound: 65535 before and 0 after
        // gives 1, which is still newer.
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object && (slot.object->keepAlive != kUntouched || int16_t(slot.generation - generation) >= 0))
                played_.push_back({uint16_t(slot.object->sampleAsked), now_});
    }

    std::vector<std::string> names_;
    std::vector<RySpecial> specials_;
    RySceneDisplay display_{};
    RyGScene scene_;
    std::vector<uint8_t> buffer_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    SpecialSystem system_;
    WorldInfo world_;
    std::vector<Played> played_;
    float now_ = 0.0f;
};

// Covers the loaded layout: group value, resolved special, entry chain and the handling of names
// that match nothing.
TEST_F(SpecialSfxTest, ReadsGroupsAndChainsTheirEntries)
{
    SpecialSfxSlot* slot = Load(SfxFile(5, {{"lift", {{"door_open", 0x04, 10, 0}, {"hum_loop", 0x04, 20, 40}}, 0x3A},
                                            {"lamp", {}},
                                            {"nothing_here", {{"missing", 0x44, 1, 2}}}}));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->owner, &world_);
    EXPECT_EQ(slot->groupCount, 3);
    EXPECT_EQ(slot->entryCount, 3);
    // Only the low four bits of the file's value are kept, so 0x3A becomes 0x0A.
    EXPECT_EQ(slot->groups[0].value, 0x0A);
    EXPECT_EQ(slot->groups[0].special.special, &specials_[0]);
    ASSERT_NE(slot->groups[0].firstEntry, nullptr);
    EXPECT_EQ(slot->groups[0].firstEntry->sample, 0);
    // The loop flag of the sample decides "sustained", not the file's bit.
    EXPECT_FALSE(slot->groups[0].firstEntry->flags & kSfxEntrySustained);
    const SpecialSfxEntry* hum = slot->groups[0].firstEntry->next;
    ASSERT_NE(hum, nullptr);
    EXPECT_TRUE(hum->flags & kSfxEntrySustained);
    EXPECT_EQ(hum->next, nullptr);
    // The empty group takes no entries; the next group still gets its own.
    EXPECT_EQ(slot->groups[1].firstEntry, nullptr);
    const SpecialSfxEntry* missing = slot->groups[2].firstEntry;
    // Entries of all groups share one array: lift takes 0 and 1, lamp takes none, so the third
    // group starts at 2.
    ASSERT_EQ(missing, &slot->entries[2]);
    EXPECT_FALSE(RySpecialIsValid(&slot->groups[2].special));
    EXPECT_EQ(missing->sample, kSpecialSfxNoSample);
    // The file's flags 0x44 do not include the sustained bit 0x02, yet an entry without a sample
    // is loaded as sustained.
    EXPECT_TRUE(missing->flags & kSfxEntrySustained);
    EXPECT_TRUE(missing->flags & kSfxEntryMissing);
    EXPECT_STREQ(missing->name, "missing");
}

// A rejected file must leave no trace: no slot in use and no bump storage consumed, whichever
// stage of reading fails.
TEST_F(SpecialSfxTest, MalformedFilesGiveNoSlotAndPutTheCursorBack)
{
    const std::string good = SfxFile(5, {{"lift", {{"door_open", 0x04, 10, 0}}}});
    std::string negative = good;
    // 0x80 sets the sign bit in the length's top byte; 0x7F below keeps it positive but far larger
    // than the file.
    negative[13] = char(0x80); // the special name's length becomes negative
    std::string overLong = good;
    overLong[13] = char(0x7F);
    // One group more than the limit of 160, with no entries, so only the group limit is exceeded.
    std::vector<GroupSpec> many(161, GroupSpec{"lift", {}});
    // Three groups of 110 make 330 entries against a limit of 320, while the group count stays
    // well inside its own limit.
    std::vector<GroupSpec> crowded(3, GroupSpec{"lift", std::vector<EntrySpec>(110, {"clank", 0x04, 1, 1})});
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"version 6", SfxFile(6, {{"lift", {}}})},
        {"negative version", SfxFile(-1, {})},
        {"negative length", negative},
        {"over-long length", overLong},
        {"cut short", good.substr(0, good.size() - 2)},
        {"161 groups", SfxFile(5, many)},
        {"330 entries", SfxFile(5, crowded)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        uint8_t* before = cursor_;
        EXPECT_EQ(Load(c.bytes), nullptr) << c.what;
        EXPECT_EQ(cursor_, before) << c.what;
        for (uint32_t used : gSpecialSfxUsed)
            EXPECT_EQ(used, 0u) << c.what;
    }
    EXPECT_EQ(SpecialSfx_LoadFile("levels\\test\\absent", &world_, &scene_, &cursor_, &end_), nullptr);
    EXPECT_EQ(SpecialSfx_LoadFile("levels\\test\\test", &world_, nullptr, &cursor_, &end_), nullptr);
}

// Fills all 32 slots from one file, then checks that a further load fails without moving the
// cursor.
TEST_F(SpecialSfxTest, The33rdFileGetsNoSlot)
{
    const std::string file = SfxFile(1, {{"lift", {{"clank", 0x04, 1, 1}}}});
    for (int32_t i = 0; i < kSpecialSfxSlots; ++i)
        ASSERT_NE(Load(file), nullptr) << i;
    uint8_t* before = cursor_;
    EXPECT_EQ(Load(file), nullptr);
    EXPECT_EQ(cursor_, before);
    // Every slot was loaded with this world as owner, so one call releases all 32.
    SpecialSfx_FreeOwnerSlots(&world_);
    for (uint32_t used : gSpecialSfxUsed)
        EXPECT_EQ(used, 0u);
    // A freed slot is recognisable by index -1.
    EXPECT_EQ(gSpecialSfxSlots[0].slotIndex, -1);
}

// File frames count from 0 and animation times from 1, so an entry at frame 10 fires at time 11.
// Half-frame steps show that crossing the point sounds it once, not on each later update.
TEST_F(SpecialSfxTest, ForwardEntryPlaysOnceWhenTheTimeReachesElevenAndAgainNextRun)
{
    world_.sfxSlot = Load(SfxFile(3, {{"lift", {{"door_open", 0x04, 10, 0}}}}));
    ASSERT_NE(world_.sfxSlot, nullptr);
    KuboSpecial* lift = Special(0, 30);
    SpecialSfx_BindAndPrime(&world_);
    ASSERT_EQ(world_.sfxBindingCount, 1);
    EXPECT_TRUE(world_.sfxSlot->entries[0].flags & kSfxEntryBound);
    for (float t = 1.0f; t <= 30.0f; t += 0.5f)
        Frame(lift, t, true);
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].time, 11.0f);
    // Stopped at its end for two frames: the reset case puts the last time to 0.
    Frame(lift, 30.0f, false);
    Frame(lift, 30.0f, false);
    played_.clear();
    for (float t = 1.0f; t <= 12.0f; t += 1.0f)
        Frame(lift, t, true);
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].time, 11.0f);
}

// The two entries have opposite directions, so each step also proves that the other entry stays
// quiet.
TEST_F(SpecialSfxTest, BackwardAndFrameZeroEntries)
{
    world_.sfxSlot = Load(SfxFile(3, {{"lift", {{"clank", 0x08, 30, 0}, {"door_open", 0x04, 0, 0}}}}));
    KuboSpecial* lift = Special(0, 30);
    // Plain Bind is used here because the frame 0 entry needs a last time of 0 to fire.
    SpecialSfx_Bind(&world_);
    // Frame 0, forwards: fires while the last time is 0, before the time reaches 1.
    Frame(lift, 0.5f, true);
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].sample, 0);
    played_.clear();
    // Backwards from the end over an entry at frame F: plays at the start of the run.
    world_.sfxFirst->lastTimes[0] = world_.sfxFirst->lastTimes[1] = 30.0f;
    // The negative speed is what makes the run backwards. Clank at frame 30 plays, while the
    // forwards-only door_open does not.
    Frame(lift, 30.0f, true, -1.0f);
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].sample, 2);
}

// The window 20 to 40 sounds at times 21 through 40, which is 20 updates; times 20 and 41 are
// already outside.
TEST_F(SpecialSfxTest, SustainedEntryPlaysEveryFrameInsideItsWindow)
{
    world_.sfxSlot = Load(SfxFile(3, {{"lift", {{"hum_loop", 0x04, 20, 40}}}}));
    KuboSpecial* lift = Special(0, 60);
    SpecialSfx_BindAndPrime(&world_);
    std::vector<float> times;
    for (float t = 15.0f; t <= 45.0f; t += 1.0f) {
        Frame(lift, t, true);
        if (!played_.empty() && played_.back().time == t)
            times.push_back(t);
    }
    ASSERT_EQ(times.size(), 20u);
    EXPECT_EQ(times.front(), 21.0f);
    EXPECT_EQ(times.back(), 40.0f);
    // Running backwards, a forwards-only sustained entry stays quiet.
    played_.clear();
    // Time 30 lies inside the window, so only the direction can keep the entry quiet.
    Frame(lift, 30.0f, true, -1.0f);
    EXPECT_TRUE(played_.empty());
}

// An object without an animation is driven by visibility. The 0x10 bit selects the visible state
// and its absence the hidden one, so hum_loop sounds while the lamp is on and clank once it is
// off. Door_open lacks 0x20 and is silent in both states.
TEST_F(SpecialSfxTest, StaticObjectsPlayByTheirOnState)
{
    world_.sfxSlot = Load(SfxFile(3, {{"lamp", {{"hum_loop", 0x10 | 0x20, 0, 0}, {"clank", 0x20, 0, 0},
                                               {"door_open", 0x10, 0, 0}}}}));
    KuboSpecial* lamp = Special(1, 0);
    SpecialSfx_BindAndPrime(&world_);
    Update();
    Update();
    // On: only the level-scene entry with 0x10, every frame; 0x20 is needed without an origin.
    ASSERT_EQ(played_.size(), 2u);
    EXPECT_EQ(played_[0].sample, 1);
    EXPECT_EQ(played_[1].sample, 1);
    played_.clear();
    lamp->object->SetVisible(0);
    Update();
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].sample, 2);
}

TEST_F(SpecialSfxTest, CollectsBoundSamplesAndDropsDeadBindings)
{
    world_.sfxSlot = Load(SfxFile(5, {{"lift", {{"door_open", 0x04, 1, 1}, {"nope", 0x04, 1, 1}}},
                                      {"gate", {{"clank", 0x04, 1, 1}}}}));
    KuboSpecial* lift = Special(0, 10);
    Special(0, 10); // a second object of the same special: a second binding
    SpecialSfx_Bind(&world_);
    // Both bindings come from the lift group, one per object. The gate group has no object in the
    // world and gets none.
    EXPECT_EQ(world_.sfxBindingCount, 2);
    int32_t list[kSpecialSfxCollectMax];
    int32_t count = 0;
    SpecialSfx_CollectSamples(&world_, list, &count);
    // Two bindings name door_open, but it is listed once.
    ASSERT_EQ(count, 1); // the gate group is unbound, the missing sample not listed
    EXPECT_EQ(list[0], 0);
    // Emptying the handle is enough to make a binding dead, although the object itself still
    // exists.
    lift->object->drawn.special = RyHSpecial{};
    SpecialSfx_DropDeadBindings(&world_);
    EXPECT_EQ(world_.sfxBindingCount, 1);
    // With one binding left, both list ends must point to it.
    EXPECT_EQ(world_.sfxFirst, world_.sfxLast);
    SpecialSfx_FreeBindings(&world_);
    EXPECT_EQ(world_.sfxFirst, nullptr);
    EXPECT_EQ(world_.sfxBindingCount, 0);
}


// Specials that go in play take their triggers with them: an instance given
// back by its last owner, and an object destroyed from outside its special.
// The next update reads neither; the lift's own trigger stays and plays.
TEST_F(SpecialSfxTest, SpecialsGoneInPlayLoseTheirTriggers)
{
    ry::test::KeptGlobals kept;
    kept(gCurrentWorld, &world_);
    // Matches the 3 that Special passes to the SceneObject constructor.
    kept(gSpecialSceneClass, 3);
    // Flags 0x10 with 0x20 make both entries sound on every update while visible, so a leftover
    // binding would be heard.
    world_.sfxSlot = Load(SfxFile(5, {{"lift", {{"clank", 0x10 | 0x20, 0, 0}}},
                                      {"lamp", {{"hum_loop", 0x10 | 0x20, 0, 0}}}}));
    ASSERT_NE(world_.sfxSlot, nullptr);
    KuboSpecial* lift = Special(0, 0);
    KuboSpecial* lamp = Special(1, 0);
    KuboSpecial* copy = SpecialSystem_GetInstance(&system_, lift, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->IsInstanceObject());
    SpecialSfx_BindAndPrime(&world_);
    auto bound = [&] {
        std::vector<KuboSpecial*> out;
        for (SpecialSfxBinding* b = world_.sfxFirst; b; b = b->next)
            out.push_back(b->object);
        return out;
    };
    // The order follows the specials rather than the file's groups, which would have put the copy
    // directly after the lift it shares a group with.
    ASSERT_EQ(bound(), (std::vector<KuboSpecial*>{lift, lamp, copy}));

    copy->ReleaseInstance();
    EXPECT_EQ(bound(), (std::vector<KuboSpecial*>{lift, lamp}));
    Update();

    SceneObject* lampObject = lamp->object;
    // The event is delivered by hand while the object is still alive; the delete comes after the
    // handler has run.
    FrameworkEventDestroyData destroyed;
    destroyed.object = static_cast<Placeable*>(lampObject);
    Specials_OnObjectDestroyed(&destroyed);
    delete lampObject; // the test destroyed it from outside
    EXPECT_EQ(bound(), (std::vector<KuboSpecial*>{lift}));
    EXPECT_EQ(world_.sfxBindingCount, 1);
    // Drops what the earlier update recorded while the lamp was still bound.
    played_.clear();
    Update();
    ASSERT_EQ(played_.size(), 1u);
    EXPECT_EQ(played_[0].sample, 2); // the lift's clank
}

} // namespace
