#pragma once

// The sound system's sample table with the cue samples the cutscene tests'
// scripts name: "s0" to "s15" at their own numbers, so "play_sfx s7" cues
// sample 7. It stands in as the game's sound system while it lives.

#include "gameapi/sound/SfxTestSupport_test.h"

#include <memory>

namespace game::test {

class CueSamples {
public:
    CueSamples()
        : sound_(ry::test::SampleTableOf({"s0", "s1", "s2", "s3", "s4", "s5", "s6", "s7", "s8", "s9", "s10", "s11",
                                          "s12", "s13", "s14", "s15"})),
          saved_(gSoundSystem)
    {
        gSoundSystem = sound_.get();
    }
    ~CueSamples() { gSoundSystem = saved_; }
    CueSamples(const CueSamples&) = delete;
    CueSamples& operator=(const CueSamples&) = delete;

private:
    std::unique_ptr<SoundInterface> sound_;
    SoundInterface* saved_;
};

} // namespace game::test
