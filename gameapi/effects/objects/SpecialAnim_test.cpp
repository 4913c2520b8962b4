// Animated specials and the level's effect-link file.
#include "gameapi/effects/objects/ObjectEffects.h"

#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A scene object that records what the playback does to it.
class RecordingObject : public SpecialAnimObject {
public:
    void GetMatrix(float* out) override { std::memcpy(out, matrix, sizeof matrix); }
    void PlaceAt(const float* m, float dt, int32_t) override
    {
        // Kept so that a later GetMatrix returns where the object was last placed.
        std::memcpy(matrix, m, sizeof matrix);
        placeTimes.push_back(dt);
    }
    bool IsPresent() override { return present; }
    void SetStateByte(uint8_t s) override { states.push_back(s); }
    void SetAlpha(uint8_t a) override { alpha = a; }

    // Identity with a translation of 5 in element 14, which lets a test tell this matrix from a
    // plain identity.
    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    bool present = true;
    std::vector<float> placeTimes;
    std::vector<uint8_t> states;
    uint8_t alpha = 0;
};

// Puts the animator under test between two neighbours in one list, so that moving it touches links
// on both sides. The global services and effect links are replaced for each test and restored or
// reset afterwards.
class SpecialAnimUpdate : public testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gSpecialAnim;
        // Empty services mean no animation and no event track, so a test sees only the hooks it
        // sets itself.
        gSpecialAnim = SpecialAnimServices{};
        gSpecialAnim.sceneRate = [](RyGScene*) { return 30.0f; };
        ObjectEffects_Reset();
        state.speed = 1.0f;
        state.frameCount = 40;
        state.time = 1.0f;
        // Equal to time, so an update that does not advance counts as no change.
        state.lastPosedTime = 1.0f;
        state.flags = SPECIAL_ANIM_PLAYING;
        // The neighbours get no state; they only hold places in the list.
        for (SpecialAnimator* a : {&first, &animator, &last}) {
            a->active = 1;
            a->owner = &list;
            SpecialAnimatorList_Append(&list, a);
        }
        animator.state = &state;
        animator.object = &object;
        animator.special = &special;
    }
    void TearDown() override
    {
        gSpecialAnim = saved_;
        ObjectEffects_Reset();
    }
    SpecialAnimState state{};
    RySpecial special{};
    RecordingObject object;
    SpecialAnimatorList list;
    SpecialAnimator first, animator, last;

private:
    SpecialAnimServices saved_{};
};

TEST_F(SpecialAnimUpdate, TheSceneRateAdvancesTheTimeAndMarksTheChange)
{
    SpecialAnim_Update(&animator, 0.1f); // 3 frames at 30 a second
    EXPECT_FLOAT_EQ(state.time, 4.0f);
    EXPECT_FLOAT_EQ(state.lastPosedTime, 4.0f);
    EXPECT_FLOAT_EQ(animator.previousTime, 1.0f);
    EXPECT_TRUE(state.flags & SPECIAL_ANIM_CHANGED);
    EXPECT_EQ(animator.active, 1);
    EXPECT_TRUE(object.placeTimes.empty()); // no animation: the object is not moved

    gSpecialAnim.globalRate = 60.0f; // a global rate wins over the scene's
    // 60 a second for 0.1 seconds is 6 frames, taking the time from 4 to 10.
    SpecialAnim_Update(&animator, 0.1f);
    EXPECT_FLOAT_EQ(state.time, 10.0f);
}

TEST_F(SpecialAnimUpdate, TheEventTrackHandsItsNewStateToTheObject)
{
    // Only its address matters: the update skips a null track, and the stub ignores the pointer.
    int track = 0;
    animator.eventTrack = &track;
    // Reports a change from time 5 on, so the first update (time 4) hands nothing over and the
    // second (time 7) does.
    gSpecialAnim.runEventTrack = [](void*, float time, uint8_t* s) {
        if (time < 5.0f)
            return false;
        *s = 7;
        return true;
    };
    SpecialAnim_Update(&animator, 0.1f); // time 4: nothing new
    EXPECT_TRUE(object.states.empty());
    SpecialAnim_Update(&animator, 0.1f); // time 7
    ASSERT_EQ(object.states.size(), 1u);
    EXPECT_EQ(object.states[0], 7);
    EXPECT_EQ(animator.trackState, 7);
    // No new time, no track run.
    state.flags &= ~SPECIAL_ANIM_PLAYING;
    // With playback off and both times equal, the update finds nothing new to pose and skips the
    // track.
    state.lastPosedTime = state.time;
    SpecialAnim_Update(&animator, 0.1f);
    EXPECT_EQ(object.states.size(), 1u);
}

TEST_F(SpecialAnimUpdate, AStoppedAnimationGoesInactiveToTheEndOfItsOwnersList)
{
    // Three more frames would reach 42, beyond the 40 frames, so the time is held at 40 and the
    // playing flag drops.
    state.time = 39.0f; // not looping: stops at frame 40
    SpecialAnim_Update(&animator, 0.1f);
    EXPECT_FALSE(state.flags & SPECIAL_ANIM_PLAYING);
    EXPECT_FLOAT_EQ(state.time, 40.0f);
    EXPECT_EQ(animator.active, 0);
    // The order goes from first, animator, last to first, last, animator; both neighbours must
    // have been relinked.
    EXPECT_EQ(list.last, &animator);
    EXPECT_EQ(list.first, &first);
    EXPECT_EQ(first.next, &last);
    EXPECT_EQ(last.next, &animator);
    // Placed again at its own matrix with time 0.
    ASSERT_EQ(object.placeTimes.size(), 1u);
    // There is no animation to pose, so the single placement comes from the stop itself.
    EXPECT_EQ(object.placeTimes[0], 0.0f);
    EXPECT_FLOAT_EQ(object.matrix[14], 5.0f);
}

TEST_F(SpecialAnimUpdate, ADisabledSpecialStopsWithoutAdvancing)
{
    // The disabled check comes before the advance and returns early, so the time stays at 1 and
    // the closing placement is skipped too.
    special.flags = SPECIAL_DISABLED;
    SpecialAnim_Update(&animator, 0.1f);
    EXPECT_FLOAT_EQ(state.time, 1.0f);
    EXPECT_EQ(animator.active, 0);
    EXPECT_EQ(list.last, &animator);
    EXPECT_TRUE(object.placeTimes.empty());
}

TEST_F(SpecialAnimUpdate, ALinkOfAnotherSpecialIsForgotten)
{
    animator.linkIndex = 5;
    RySpecial other{};
    // An index of 0 marks the link as in use, since free links hold -1. Link 5 then belongs to
    // another special, so the animator must drop it, while link 6 names its own special and is
    // kept.
    objectEffects.links[5].objectIndex = 0;
    objectEffects.links[5].special = &other;
    SpecialAnim_Update(&animator, 0.1f);
    EXPECT_EQ(animator.linkIndex, -1);
    objectEffects.links[6].objectIndex = 0;
    objectEffects.links[6].special = &special;
    animator.linkIndex = 6;
    SpecialAnim_Update(&animator, 0.1f);
    EXPECT_EQ(animator.linkIndex, 6);
}

// ---- the effect-link file -------------------------------------------------

struct LinkBytes {
    // The record bytes in file order. Each call appends one field in the machine's byte order and
    // returns the builder, so calls can be chained.
    std::string b;
    LinkBytes& i32(int32_t v)
    {
        b.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    LinkBytes& f32(float v)
    {
        b.append(reinterpret_cast<const char*>(&v), 4);
        return *this;
    }
    LinkBytes& i16(int16_t v)
    {
        b.append(reinterpret_cast<const char*>(&v), 2);
        return *this;
    }
    LinkBytes& name(const char* n)
    {
        std::string s(n);
        // Pads short names with zeros and cuts long ones to 16 bytes; a name of exactly 16
        // characters gets no terminator.
        s.resize(16, '\0');
        b += s;
        return *this;
    }
    LinkBytes& bytes(uint8_t a, uint8_t c)
    {
        b += char(a);
        b += char(c);
        return *this;
    }
};

// One record: index, particle and sound counts, action, the first particle
// entry named, the other fields filled with marks the reader must not keep.
LinkBytes Link(int32_t index, int32_t particles, int32_t sounds, int8_t slot, const char* particle,
               const char* sound = "")
{
    LinkBytes w;
    // The eight head words: index, a filler for the special pointer, particle count, sound count,
    // action, trigger slot, radius and the carried value.
    w.i32(index).i32(0x7777).i32(particles).i32(sounds).i32(2).i32(4).f32(6.5f).i32(9);
    for (int i = 0; i < 8; ++i)
        w.name(i == 0 ? particle : "");
    for (int i = 0; i < 8; ++i)
        w.i32(55); // types: run-time
    for (int i = 0; i < 8; ++i)
        w.i32(i == 0 ? 20 : 0);
    for (int i = 0; i < 8; ++i)
        w.i32(i == 0 ? 1 : 0);
    for (int i = 0; i < 8; ++i)
        w.i32(77); // emitters: run-time
    // Eight offsets of three floats each, so element 1 is the y of the first offset.
    for (int i = 0; i < 24; ++i)
        w.f32(i == 1 ? 0.5f : 0.0f);
    // The z angles come before the y angles. Opposite signs make a swap of the two blocks show in
    // the test.
    for (int i = 0; i < 8; ++i)
        w.i16(i == 0 ? 0x4000 : 0);
    for (int i = 0; i < 8; ++i)
        w.i16(i == 0 ? -0x2000 : 0);
    w.f32(3.0f);
    for (int i = 0; i < 8; ++i)
        w.name(i == 0 ? sound : "");
    for (int i = 0; i < 8; ++i)
        w.i32(12); // samples: resolved by name
    for (int i = 0; i < 8; ++i)
        w.i32(1);
    for (int i = 0; i < 8; ++i)
        w.f32(2.0f);
    for (int i = 0; i < 24; ++i)
        w.f32(1.0f);
    // The scene slot, then the scene kind 2. A slot of -1 is written as the byte 0xFF.
    w.bytes(uint8_t(slot), 2);
    return w;
}

class EffectLinkFile : public testing::Test {
protected:
    void SetUp() override { ObjectEffects_Reset(); }
    void TearDown() override { ObjectEffects_Reset(); }
    // Reads links from memory through the buffered file layer. It returns -2 if the open fails,
    // which keeps that case apart from the reader's own -1.
    int32_t ReadMemory(std::string bytes)
    {
        // Held in a member because the file layer gets only a pointer to the bytes, which must
        // stay valid while it reads.
        memory_ = bytes;
        BufferedDataFile_SetSource(BDF_SOURCE_MEMORY);
        BufferedDataFile_SetMemoryPointer(memory_.data(), uint32_t(memory_.size()));
        if (!BufferedDataFile_Open("links", 0))
            return -2;
        const int32_t n = ObjectEffects_ReadLinks(nullptr);
        BufferedDataFile_Close();
        // Back to real files, which the level load test needs.
        BufferedDataFile_SetSource(BDF_SOURCE_FILE);
        return n;
    }

private:
    std::string memory_;
};

TEST_F(EffectLinkFile, RecordsAreReadFieldByFieldAndRunTimeWordsStartEmpty)
{
    const std::string one = Link(3, 1, 1, 4, "SmokeSixteenChr!", "creak").b;
    // The builder must match the reader's record size exactly, or each later record would be read
    // from a shifted start.
    ASSERT_EQ(one.size(), size_t(OBJECT_EFFECT_LINK_BYTES));
    // Three records but a result of 2: the one with index -1 is not counted, yet it still takes up
    // links[1], so the third lands in links[2].
    EXPECT_EQ(ReadMemory(one + Link(-1, 0, 0, 0, "").b + Link(8, 2, 0, 1, "Sparks").b), 2);
    const ObjectEffectLink& l = objectEffects.links[0];
    EXPECT_EQ(l.objectIndex, 3);
    EXPECT_EQ(l.special, nullptr);
    EXPECT_EQ(l.particleCount, 1);
    EXPECT_EQ(l.action, 2);
    EXPECT_EQ(l.triggerSlot, 4);
    EXPECT_FLOAT_EQ(l.radius, 6.5f);
    EXPECT_EQ(l.carried, 9);
    // Compared by length because this name fills its field and has no terminator.
    EXPECT_EQ(std::string(l.particleNames[0], 16), "SmokeSixteenChr!"); // all 16 bytes a name
    // The file held 55 here and 77 for the emitter; both are replaced by -1, since these are
    // run-time values.
    EXPECT_EQ(l.particleTypes[0], -1);
    EXPECT_EQ(l.emitters[0], -1);
    EXPECT_EQ(l.particleRates[0], 20);
    EXPECT_EQ(l.whilePlaying[0], 1);
    EXPECT_FLOAT_EQ(l.offsets[0][1], 0.5f);
    EXPECT_EQ(l.angleZ[0], 0x4000);
    EXPECT_EQ(l.angleY[0], -0x2000);
    EXPECT_FLOAT_EQ(l.lastAnimTime, 3.0f);
    EXPECT_STREQ(l.soundNames[0], "creak");
    EXPECT_EQ(l.soundSamples[0], -1); // no sound system: unresolved, dropped by the update
    EXPECT_EQ(l.soundModes[0], 1);
    EXPECT_FLOAT_EQ(l.soundTimes[0], 2.0f);
    EXPECT_FLOAT_EQ(l.soundOffsets[7][2], 1.0f);
    EXPECT_EQ(l.sceneSlot, 4);
    EXPECT_EQ(l.sceneKind, 2);
    EXPECT_EQ(objectEffects.links[1].objectIndex, -1);
    EXPECT_EQ(objectEffects.links[2].objectIndex, 8);
    EXPECT_STREQ(objectEffects.links[2].particleNames[0], "Sparks");
}

TEST_F(EffectLinkFile, BadRecordsStayFreeAndACutRecordEndsTheRead)
{
    // Each case breaks one limit: at most eight particles, no negative count, a scene slot from 0
    // to 7, and no index below -1.
    const struct {
        const char* name;
        int32_t index, particles, sounds;
        int8_t slot;
    } bad[] = {{"nine particles", 1, 9, 0, 0}, {"negative sounds", 1, 0, -1, 0},
               {"scene slot 8", 1, 0, 0, 8},  {"scene slot -1", 1, 0, 0, -1},
               {"index -2", -2, 0, 0, 0}};
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        const std::string good = Link(5, 1, 0, 0, "Smoke").b;
        // The good record behind the bad one shows that the reader skips a refused record whole
        // and goes on at the next.
        EXPECT_EQ(ReadMemory(Link(c.index, c.particles, c.sounds, c.slot, "Smoke").b + good), 1);
        EXPECT_EQ(objectEffects.links[0].objectIndex, -1);
        EXPECT_EQ(objectEffects.links[0].particleCount, 0);
        EXPECT_EQ(objectEffects.links[1].objectIndex, 5);
    }
    const std::string two = Link(5, 1, 0, 0, "Smoke").b + Link(6, 1, 0, 0, "Smoke").b;
    // One byte short, the second record is not kept. links[1] held index 5 from the loop above, so
    // the -1 also shows that old entries do not survive a new read.
    EXPECT_EQ(ReadMemory(two.substr(0, two.size() - 1)), 1);
    EXPECT_EQ(objectEffects.links[1].objectIndex, -1);
    // More than 64 records: the surplus is not read.
    std::string many;
    for (int i = 0; i < 65; ++i)
        many += Link(i, 0, 0, 0, "").b;
    // There are 64 links, so the 65th record is left out of the count.
    EXPECT_EQ(ReadMemory(many), 64);
    // An empty source opens normally and gives 0 records, unlike the -1 for having no file open.
    EXPECT_EQ(ReadMemory(""), 0);
    EXPECT_EQ(ObjectEffects_ReadLinks(nullptr), -1); // no file open
}

TEST_F(EffectLinkFile, TheLevelLoadRegistersItsScenesAndReadsARealFile)
{
    ry::test::FileLayerRoot root;
    root.Write("levels\\yard\\yard.lnk", Link(0, 1, 0, 2, "Smoke").b);
    RyGScene kind1, kind2;
    ObjectEffectsLevelData level;
    level.path = "levels\\yard\\yard.lnk";
    // The first index is the scene kind less one, the second the slot. The two scenes use
    // different slots so that a mix-up of kinds or slots would show.
    level.scenes[0][2] = &kind1;
    level.scenes[1][5] = &kind2;
    EXPECT_EQ(ObjectEffects_Load(&level), 1);
    EXPECT_EQ(objectEffects.links[0].sceneSlot, 2);
    EXPECT_EQ(objectEffects.scenes[0][2], &kind1);
    EXPECT_EQ(objectEffects.scenes[1][5], &kind2);
    // The loaded marks go by slot alone, so a scene of either kind sets the mark.
    EXPECT_EQ(objectEffects.loaded[2], 1);
    EXPECT_EQ(objectEffects.loaded[5], 1);
    EXPECT_EQ(objectEffects.loaded[0], 0);
    // A missing file and a null level both give -1, not a count of 0.
    level.path = "levels\\yard\\none.lnk";
    EXPECT_EQ(ObjectEffects_Load(&level), -1);
    EXPECT_EQ(ObjectEffects_Load(nullptr), -1);
}

} // namespace
