// The script's sound action on the real character pool, heard through a
// recording sound service.

#include "game/aiscript/AIGameSoundActions.h"
#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/characters/CharacterPool.h"
#include "game/support/GameMaths.h"
#include "gameapi/ai/AIScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AIScriptHandlerFn = int32_t (*)(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);

struct Heard {
    std::string name;
    float startDelay, repeatDelay;
    int32_t repeats;
    float at[3];
};
std::vector<Heard> gHeard;
struct Renewed {
    int32_t index;
    float at[3];
    uint16_t params[2];
};
std::vector<Renewed> gRenewed;

class AIGameSoundActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptSound_ = gAIGameSound;
        gHeard.clear();
        gAIGameSound.playNamedRepeat = [](const char* name, int32_t, float start, int32_t repeats, float delay,
                                          const float* at) {
            gHeard.push_back({name, start, delay, repeats, {at[0], at[1], at[2]}});
        };
        gRenewed.clear();
        gAIGameSound.findSample = [](const char* name) { return std::string(name) == "hum" ? 7 : -1; };
        gAIGameSound.playSound = [](int32_t index, const float* at, uint16_t* params, int32_t, int32_t) {
            gRenewed.push_back({index, {at[0], at[1], at[2]}, {params[0], params[1]}});
            params[0] = 99; // the sound system may write the record back
        };
        keptFrameTime_ = Game_FrameTime;
        characters_.emplace();
        pool_ = characters_->pool;
        self_ = characters_->Add(nullptr, kCharInUse | kCharActive);
        self_->centre[0] = 1.0f;
        self_->centre[1] = 2.0f;
        self_->centre[2] = 3.0f;
    }
    void TearDown() override
    {
        characters_.reset();
        gAIGameSound = keptSound_;
        Game_FrameTime = keptFrameTime_;
    }
    // Calls the held-sound row until it is done; returns the calls made.
    int32_t Hold(std::vector<std::string> words, AICreature* creature, int32_t limit = 20)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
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
        EXPECT_EQ(AIAct_PlaySfx(nullptr, nullptr, creature, argv.data(), int32_t(argv.size()), 1), 1);
    }

    AIGameSoundServices keptSound_;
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
        int32_t repeats;
        float at[3];
    } cases[] = {
        {{"name=bell"}, nullptr, false, 0, {}}, // no character, no coordinates
        {{"name=bell", "x=4", "y=5"}, nullptr, false, 0, {}},
        {{"x=4", "y=5", "z=6"}, me, false, 0, {}}, // no name
        {{"name=bell"}, me, true, 0, {1, 2, 3}},
        {{"name=bell", "playcount=3"}, me, true, 2, {1, 2, 3}},
        {{"name=bell", "playcount=-2"}, me, true, 0, {1, 2, 3}},
        {{"name=bell", "x=4", "y=5", "z=6"}, me, true, 0, {4, 5, 6}},
        {{"name=bell", "repdelay=0.5", "startdelay=2"}, me, true, 0, {1, 2, 3}}, // not taken as "y="
    };
    for (Case& c : cases) {
        gHeard.clear();
        Play(c.words, c.creature);
        ASSERT_EQ(gHeard.size(), c.heard ? 1u : 0u) << c.words.back();
        if (!c.heard)
            continue;
        EXPECT_EQ(gHeard[0].name, "bell");
        EXPECT_EQ(gHeard[0].repeats, c.repeats);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(gHeard[0].at[k], c.at[k]) << c.words.back();
    }
    gHeard.clear();
    Play({"name=bell", "repdelay=0.5", "startdelay=2"}, me);
    ASSERT_EQ(gHeard.size(), 1u);
    EXPECT_FLOAT_EQ(gHeard[0].repeatDelay, 0.5f);
    EXPECT_FLOAT_EQ(gHeard[0].startDelay, 2.0f);
}

TEST_F(AIGameSoundActions, HeldSoundRenewsForItsTime)
{
    AICreature* me = &self_->ai.creature;
    Game_FrameTime = 0.5f;
    // Two seconds at half a second a frame: renewed on every call until done.
    EXPECT_EQ(Hold({"name=hum", "time=2"}, me), 5);
    ASSERT_EQ(gRenewed.size(), 5u);
    EXPECT_EQ(gRenewed[0].index, 7);
    EXPECT_FLOAT_EQ(gRenewed[0].at[2], 3.0f);
    EXPECT_EQ(gRenewed[0].params[0], 0) << "the parameter record is cleared when the line starts";
    EXPECT_EQ(gRenewed[1].params[0], 99) << "and kept between renewals";

    struct Case {
        std::vector<std::string> words;
        AICreature* creature;
        int32_t calls;
        size_t renewals;
    } cases[] = {
        {{"name=hum"}, me, 1, 1},                     // no time: once
        {{"name=quiet", "time=1"}, me, 3, 0},         // unknown: silent, but waits
        {{"name=hum", "time=1"}, nullptr, 3, 0},      // no place
        {{"name=hum", "x=4", "y=5", "z=6"}, nullptr, 1, 1},
    };
    for (Case& c : cases) {
        gRenewed.clear();
        EXPECT_EQ(Hold(c.words, c.creature), c.calls) << c.words[0];
        EXPECT_EQ(gRenewed.size(), c.renewals) << c.words[0];
    }
    EXPECT_FLOAT_EQ(gRenewed[0].at[1], 5.0f);
}

TEST_F(AIGameSoundActions, CharacterSoundsTakeTheLastNameOrNone)
{
    AICreature* me = &self_->ai.creature;
    auto run = [me](AIScriptHandlerFn row, std::vector<std::string> words, int32_t first = 1) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return row(nullptr, nullptr, me, argv.data(), int32_t(argv.size()), first);
    };
    EXPECT_EQ(run(AIAct_SetLoopingSfx, {"name=quiet", "name=hum"}), 1);
    EXPECT_EQ(uint16_t(self_->loopSound), 7);
    run(AIAct_SetLoopingSfx, {}, 0);
    EXPECT_EQ(uint16_t(self_->loopSound), 7) << "first call only";
    run(AIAct_SetLoopingSfx, {});
    EXPECT_EQ(uint16_t(self_->loopSound), 0xFFFF) << "no name clears it";
    run(AIAct_SetLoopingSfx, {"name=hum"});
    run(AIAct_SetLoopingSfx, {"name=quiet"});
    EXPECT_EQ(uint16_t(self_->loopSound), 0xFFFF) << "an unknown name gives none";

    run(AIAct_SetPunchSfxOverride, {"name=hum"});
    EXPECT_EQ(self_->punchSoundOverride, 7);
    run(AIAct_SetPunchSfxOverride, {"character=Nobody"});
    EXPECT_EQ(self_->punchSoundOverride, 7) << "a name not found leaves no target";
    run(AIAct_SetPunchSfxOverride, {});
    EXPECT_EQ(self_->punchSoundOverride, 0xFFFF);
}

} // namespace
