// Camera actions on a real game camera standing in as the default one.

#include "game/aiscript/AIGameHandlers.h"
#include "game/camera/GameCamera.h"
#include "game/basics/GameRandom.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Swaps the global default camera for a local one, so each test can read back the fields the
// actions wrote.
class AIGameCameraActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Starts from an all-zero camera, so a field that an action leaves alone reads as 0.
        std::memset(&camera, 0, sizeof camera);
        kept_ = gGameCamDefault;
        gGameCamDefault = &camera;
        // The judder action draws from the shared random seed, so it is saved here and put back in
        // TearDown for the sake of later tests.
        keptSeed_ = Game_RandomSeed.load();
    }
    void TearDown() override
    {
        gGameCamDefault = kept_;
        Game_RandomSeed.store(keptSeed_);
    }
    // Takes the words by value because the actions want writable char pointers. System, instance
    // and creature are null, so only plain numbers are suitable as values here.
    int32_t Run(int32_t (*action)(RY_AIACT_ARGS), std::vector<std::string> words, int32_t first = 1)
    {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        return action(nullptr, nullptr, nullptr, argv.data(), static_cast<int32_t>(argv.size()), first);
    }

    GameCamera camera;
    GameCamera* kept_ = nullptr;
    uint32_t keptSeed_ = 0;
};

TEST_F(AIGameCameraActions, ShakeValuesAreCapped)
{
    // The rows cover no words (the defaults), values above the caps and values below them.
    struct Case {
        std::vector<std::string> words;
        float mul, time, speed;
    } cases[] = {
        {{}, 1.0f, 0.0f, 1.0f},
        {{"mul=3", "time=5", "speed=9"}, 1.5f, 2.0f, 1.5f},
        {{"mul=0.5", "time=1.25", "speed=0.25"}, 0.5f, 1.25f, 0.25f},
    };
    for (Case& c : cases) {
        EXPECT_EQ(Run(AIAct_CameraShake, c.words), 1);
        EXPECT_FLOAT_EQ(camera.shakeStrength, c.mul);
        EXPECT_FLOAT_EQ(camera.shakeTimeLeft, c.time);
        EXPECT_FLOAT_EQ(camera.shakeSpeed, c.speed);
        EXPECT_FLOAT_EQ(camera.shakeAmplitude, 0.0f) << "no restart";
    }
    // The strength 0.5 is left from the last case above, so finding it unchanged shows that
    // "mul=0.2" was not read on a later call.
    EXPECT_EQ(Run(AIAct_CameraShake, {"mul=0.2"}, 0), 1);
    EXPECT_FLOAT_EQ(camera.shakeStrength, 0.5f) << "only the first call acts";
}

TEST_F(AIGameCameraActions, JudderAxesAndTheRollsSign)
{
    // The camera keeps size and sign apart: "time=-0.4" is expected as amplitude 0.4 with sign 1.
    struct Case {
        std::vector<std::string> words;
        float amplitude;
        uint8_t axis, sign;
    } cases[] = {
        {{}, 0.1f, 0, 0},
        {{"axis=y", "time=0.3"}, 0.3f, 1, 0},
        {{"AXIS=X", "time=-0.4"}, 0.4f, 0, 1},
    };
    for (Case& c : cases) {
        // Cleared so that the value checked comes from this case's jolt and not from the one
        // before.
        camera.joltAmplitude = 0.0f;
        EXPECT_EQ(Run(AIAct_JudderGameCamera, c.words), 1);
        EXPECT_FLOAT_EQ(camera.joltAmplitude, c.amplitude);
        EXPECT_EQ(camera.joltAxis, c.axis);
        EXPECT_EQ(camera.joltSign, c.sign);
    }
    int32_t negative = 0;
    // A fixed seed makes the thousand draws the same on each run.
    Game_RandomSeed.store(1);
    for (int32_t i = 0; i < 1000; ++i) {
        camera.joltAmplitude = 0.0f;
        Run(AIAct_JudderGameCamera, {"axis=z", "time=0.5"});
        EXPECT_EQ(camera.joltAxis, 2);
        negative += camera.joltSign;
    }
    // The sign is flipped for about half of the draws, so roughly 500 of 1000 are expected, with a
    // margin of 100 on both sides.
    EXPECT_GT(negative, 400);
    EXPECT_LT(negative, 600);
}

} // namespace
