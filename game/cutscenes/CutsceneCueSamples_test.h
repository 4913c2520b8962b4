#pragma once

// The sound system's sample table with the cue samples the cutscene tests'
// scripts name: "s0" to "s15" at their own numbers, so "play_sfx s7" cues
// sample 7. They are resident samples on the engine's sound emulation, and
// the voices they start tell which were played. It stands in as the game's
// sound system while it lives.

#include "gameapi/sound/SfxTestSupport_test.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game::test {

class CueSamples {
public:
    // Stream tracks, {game path, file bytes}, registered for the music player.
    explicit CueSamples(const std::vector<std::pair<std::string, std::string>>& streams = {})
        : scope_(Names(), streams)
    {
    }
    CueSamples(const CueSamples&) = delete;
    CueSamples& operator=(const CueSamples&) = delete;

    // Whether every sample was made resident.
    bool ok() const { return scope_.ok(); }
    // The sample numbers of the voices in use, in the order they started.
    std::vector<uint16_t> Played() const
    {
        std::vector<uint16_t> out;
        for (const SfxVoiceSlot& slot : scope_.sound()->voices)
            if (slot.object)
                out.push_back(uint16_t(slot.object->sampleAsked));
        return out;
    }

private:
    static std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (int i = 0; i < 16; ++i)
            names.push_back("s" + std::to_string(i));
        return names;
    }

    ry::test::SoundScope scope_;
};

} // namespace game::test
