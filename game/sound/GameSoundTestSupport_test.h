#pragma once

// The game's sounds on the framework's real sound thing: game sound ids
// mapped to the resident samples of the sound player test, and the voices
// they start counted per sample. The ids' samples come back afterwards.

#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <map>

class GameSoundTest : public ry::test::SoundPlayerTest {
protected:
    void TearDown() override
    {
        for (const auto& [id, sample] : kept_)
            gGameSfx.samples[id] = sample;
        kept_.clear();
        SoundPlayerTest::TearDown();
    }
    // The game sound id plays the named sample from now on.
    void MapSound(int32_t id, const char* name)
    {
        kept_.emplace(id, gGameSfx.samples[id]);
        gGameSfx.samples[id] = int16_t(Index(name));
    }

private:
    std::map<int32_t, int16_t> kept_;
};

// The same sound system beside a test of another fixture: built and torn down
// with the object, asked which samples were started.
class GameSoundBeside : public GameSoundTest {
public:
    GameSoundBeside() { SetUp(); }
    ~GameSoundBeside() override { TearDown(); }
    using GameSoundTest::Busy;
    using GameSoundTest::Index;
    using GameSoundTest::MapSound;
    using GameSoundTest::Voices;
    void TestBody() override {}
};
