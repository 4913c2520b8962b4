// The script's sound action on the real character pool, heard through a
// recording sound service.

#include "game/aiscript/AIGameSoundActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/characters/CharacterPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Heard {
    std::string name;
    float startDelay, repeatDelay;
    int32_t repeats;
    float at[3];
};
std::vector<Heard> gHeard;

class AIGameSoundActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptSound_ = gAIGameSound;
        keptInstances_ = gCharacterInstances;
        keptCount_ = gCharacterCount;
        gHeard.clear();
        gAIGameSound.playNamedRepeat = [](const char* name, int32_t, float start, int32_t repeats, float delay,
                                          const float* at) {
            gHeard.push_back({name, start, delay, repeats, {at[0], at[1], at[2]}});
        };
        pool_ = CharacterPool_Create(nullptr);
        gCharacterInstances = pool_->instances;
        self_ = CharacterPool_Alloc(pool_);
        self_->stateFlags = kCharInUse | kCharActive;
        self_->centre[0] = 1.0f;
        self_->centre[1] = 2.0f;
        self_->centre[2] = 3.0f;
        gCharacterCount = self_->index + 1;
    }
    void TearDown() override
    {
        CharacterPool_Destroy(pool_);
        gCharacterInstances = keptInstances_;
        gCharacterCount = keptCount_;
        gAIGameSound = keptSound_;
    }
    void Play(std::vector<std::string> words, AICreature* creature)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        EXPECT_EQ(AIAct_PlaySfx(nullptr, nullptr, creature, argv.data(), int32_t(argv.size()), 1), 1);
    }

    AIGameSoundServices keptSound_;
    CharacterInstance* keptInstances_ = nullptr;
    int32_t keptCount_ = 0;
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

} // namespace
