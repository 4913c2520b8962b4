// The script's sound actions on the real character pool, heard through the
// real sound player.

#include "game/aiscript/AIGameSoundActions.h"
#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

using AIScriptHandlerFn = int32_t (*)(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);

// Puts one character on a real pool beside the base class's sound player, so the script rows run
// against both and a test reads the outcome from the voice slots or the character's fields. SetUp
// swaps in the globals the rows work through and TearDown puts the old values back. Play runs a
// row that ends in one call, Hold one that spans several, and Playing finds the voices they left.
class AIGameSoundActions : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        savedSystem_ = gSoundSystem;
        gSoundSystem = sound_.get();
        Listen();
        keptFrameTime_ = Game_FrameTime;
        characters_.emplace();
        pool_ = characters_->pool;
        self_ = characters_->Add(nullptr, kCharInUse | kCharActive);
        // Three different coordinates, so that a swapped axis shows up in ExpectAt.
        self_->centre[0] = 1.0f;
        self_->centre[1] = 2.0f;
        self_->centre[2] = 3.0f;
    }
    void TearDown() override
    {
        // The pool goes while the test's player is still installed; the base class is torn down
        // last.
        characters_.reset();
        Game_FrameTime = keptFrameTime_;
        gSoundSystem = savedSystem_;
        SoundPlayerTest::TearDown();
    }
    // The sound objects playing the sample.
    std::vector<SoundObject*> Playing(const char* name) const
    {
        // Collected in slot order, which need not be the order in which the sounds started.
        std::vector<SoundObject*> found;
        for (const SfxVoiceSlot& slot : sound_->voices)
            if (slot.object && slot.object->sampleAsked == Sfx_FindSampleIndex(sound_.get(), name))
                found.push_back(slot.object);
        return found;
    }
    // Calls the held-sound row until it is done; returns the calls made.
    int32_t Hold(std::vector<std::string> words, AICreature* creature, int32_t limit = 20)
    {
        // The rows take writable char pointers, so the words come by value and argv points into
        // these strings, which must outlive the calls.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        // One instance serves every call, because a row that waits keeps its place in it; only
        // call 1 passes first = 1. The result is the number of the call that reported done, or -1
        // when the limit ran out.
        AIScriptInstance instance{};
        for (int32_t call = 1; call <= limit; ++call)
            if (AIAct_PlayLoopingSfx(nullptr, &instance, creature, argv.data(), int32_t(argv.size()), call == 1))
                return call;
        return -1;
    }
    void Play(std::vector<std::string> words, AICreature* creature)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        // The row must finish in its first call even when its words start no sound.
        EXPECT_EQ(AIAct_PlaySfx(nullptr, nullptr, creature, argv.data(), int32_t(argv.size()), 1), 1);
    }
    static void ExpectAt(const SoundObject* o, const float* at, const std::string& what)
    {
        // Elements 12 to 14 of the matrix hold the translation.
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(o->matrix[12 + k], at[k]) << what;
    }

    SoundInterface* savedSystem_ = nullptr;
    float keptFrameTime_ = 0.0f;
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterPool* pool_ = nullptr;
    CharacterInstance* self_ = nullptr;
};

TEST_F(AIGameSoundActions, PlaceAndRepeats)
{
    AICreature* me = &self_->ai.creature;
    struct Case {
        std::vector<std::string> words;
        AICreature* creature;
        bool heard;
        float repeats;
        float at[3];
    } cases[] = {
        {{"name=hit"}, nullptr, false, 0, {}}, // no character, no coordinates
        {{"name=hit", "x=4", "y=5"}, nullptr, false, 0, {}},
        {{"x=4", "y=5", "z=6"}, me, false, 0, {}}, // no name
        {{"name=ghost"}, me, false, 0, {}},        // a sample that does not load
        {{"name=hit"}, me, true, 0, {1, 2, 3}},
        {{"name=hit", "playcount=3"}, me, true, 2, {1, 2, 3}},
        {{"name=hit", "playcount=-2"}, me, true, 0, {1, 2, 3}},
        {{"name=hit", "x=4", "y=5", "z=6"}, me, true, 0, {4, 5, 6}},
    };
    for (Case& c : cases) {
        // Sounds of earlier cases may still be playing, so a case is judged by the difference: one
        // more "hit" when heard, the same number otherwise.
        const std::vector<SoundObject*> before = Playing("hit");
        Play(c.words, c.creature);
        const std::vector<SoundObject*> after = Playing("hit");
        ASSERT_EQ(after.size(), before.size() + (c.heard ? 1 : 0)) << c.words.back();
        if (!c.heard)
            continue;
        SoundObject* started = nullptr;
        for (SoundObject* o : after)
            if (std::find(before.begin(), before.end(), o) == before.end())
                started = o;
        ASSERT_NE(started, nullptr);
        // The first play is not a repeat: playcount=3 gives 2, while no playcount or a negative
        // one gives 0.
        EXPECT_EQ(started->voiceParams[0], c.repeats) << c.words.back();
        ExpectAt(started, c.at, c.words.back());
    }
    // "repdelay=" and "startdelay=" are not taken as "y=".
    const std::vector<SoundObject*> before = Playing("far");
    Play({"name=far", "repdelay=0.5", "startdelay=2"}, me);
    const std::vector<SoundObject*> after = Playing("far");
    ASSERT_EQ(after.size(), before.size() + 1);
    // The delay between repeats lands in voiceParams[1] and the delay before the first play in
    // voiceParams[2].
    EXPECT_FLOAT_EQ(after.back()->voiceParams[1], 0.5f);
    EXPECT_FLOAT_EQ(after.back()->voiceParams[2], 2.0f);
    ExpectAt(after.back(), self_->centre, "the character's centre");
}

TEST_F(AIGameSoundActions, HeldSoundRenewsItsOneVoiceForItsTime)
{
    AICreature* me = &self_->ai.creature;
    Game_FrameTime = 0.5f;
    // Two seconds at half a second a frame: renewed on every call until done.
    gAIGameLoopingSfxParams = 12345;
    // Two seconds at 0.5 a call make four steps, and the starting call comes on top: five. The
    // 12345 stands for a handle left over from an earlier line.
    EXPECT_EQ(Hold({"name=loop", "time=2"}, me), 5);
    ASSERT_EQ(Playing("loop").size(), 1u) << "the handle is cleared when the line starts; each renewal keeps its voice";
    const uint32_t held = gAIGameLoopingSfxParams;
    EXPECT_NE(held, 0u);
    ExpectAt(Playing("loop")[0], self_->centre, "at the character");

    // The call counts follow the same sum, so time=1 takes 1 / 0.5 + 1 = 3 calls whether or not a
    // voice starts.
    struct Case {
        std::vector<std::string> words;
        AICreature* creature;
        int32_t calls;
        size_t voices;
    } cases[] = {
        {{"name=hit"}, me, 1, 1},                  // no time: once
        {{"name=quiet", "time=1"}, me, 3, 0},      // unknown: silent, but waits
        {{"name=hit", "time=1"}, nullptr, 3, 0},   // no place
        {{"name=far", "x=4", "y=5", "z=6"}, nullptr, 1, 1},
    };
    for (Case& c : cases) {
        // Skips the five characters of "name=".
        const char* sample = c.words[0].c_str() + 5;
        const size_t before = Playing(sample).size();
        EXPECT_EQ(Hold(c.words, c.creature), c.calls) << c.words[0];
        EXPECT_EQ(Playing(sample).size() - before, c.voices) << c.words[0];
    }
    const float far[3] = {4, 5, 6};
    ExpectAt(Playing("far").back(), far, "at the coordinates");
}

TEST_F(AIGameSoundActions, CharacterSoundsTakeTheLastNameOrNone)
{
    AICreature* me = &self_->ai.creature;
    // Runs a row once for the test's character, as a first call unless told otherwise.
    auto run = [me](AIScriptHandlerFn row, std::vector<std::string> words, int32_t first = 1) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return row(nullptr, nullptr, me, argv.data(), int32_t(argv.size()), first);
    };
    EXPECT_EQ(run(AIAct_SetLoopingSfx, {"name=quiet", "name=loop"}), 1);
    // The cast reads the field as 16 unsigned bits, so that "no sound" compares as 0xFFFF.
    EXPECT_EQ(uint16_t(self_->loopSound), Index("loop"));
    run(AIAct_SetLoopingSfx, {}, 0);
    EXPECT_EQ(uint16_t(self_->loopSound), Index("loop")) << "first call only";
    run(AIAct_SetLoopingSfx, {});
    EXPECT_EQ(uint16_t(self_->loopSound), 0xFFFF) << "no name clears it";
    run(AIAct_SetLoopingSfx, {"name=loop"});
    run(AIAct_SetLoopingSfx, {"name=quiet"});
    EXPECT_EQ(uint16_t(self_->loopSound), 0xFFFF) << "an unknown name gives none";

    run(AIAct_SetPunchSfxOverride, {"name=loop"});
    EXPECT_EQ(self_->punchSoundOverride, Index("loop"));
    run(AIAct_SetPunchSfxOverride, {"character=Nobody"});
    EXPECT_EQ(self_->punchSoundOverride, Index("loop")) << "a name not found leaves no target";
    // With no words the calling character is the target and there is no name to take, so the
    // override is cleared.
    run(AIAct_SetPunchSfxOverride, {});
    EXPECT_EQ(self_->punchSoundOverride, 0xFFFF);
}

} // namespace
