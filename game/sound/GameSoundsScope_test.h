#pragma once

// The game's sounds on the framework's real sound thing, for tests built on
// another fixture: each game sound id given plays a resident sample of its
// own ("sfx<id>") over the engine's sound emulation, and the voices started
// tell which ids were played; named samples may stand beside them. Its files go below the test's data root (one of
// its own when the test has none). Everything it changes comes back when it
// goes.

#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game::test {

class GameSounds {
public:
    explicit GameSounds(std::initializer_list<int32_t> ids, std::initializer_list<const char*> named = {})
        : scope_(Names(ids, named))
    {
        for (int32_t id : ids) {
            const int32_t sample = scope_.Index(Name(id).c_str());
            kept_.emplace(id, gGameSfx.samples[id]);
            gGameSfx.samples[id] = int16_t(sample);
            ids_[sample] = id;
        }
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
    }
    ~GameSounds()
    {
        for (RySoundListener& l : rySoundListeners)
            l = {nullptr, 0, 0, 1};
        for (const auto& [id, sample] : kept_)
            gGameSfx.samples[id] = sample;
    }
    GameSounds(const GameSounds&) = delete;
    GameSounds& operator=(const GameSounds&) = delete;

    // Whether every sample was made resident.
    bool ok() const { return scope_.ok(); }
    // The game sound ids of the voices in use, in the order they started.
    std::vector<int32_t> Playing() const
    {
        std::vector<int32_t> out;
        for (const SfxVoiceSlot& slot : scope_.sound()->voices)
            if (slot.object)
                if (auto it = ids_.find(slot.object->sampleAsked); it != ids_.end())
                    out.push_back(it->second);
        return out;
    }
    // The samples started since the last call, in the order they started: an
    // id's as Name(id), a named one by its name. Their voices are let go, so a
    // long run never fills the voice slots.
    std::vector<std::string> TakeStarted() { return scope_.TakeStarted(); }
    static std::string Name(int32_t id) { return "sfx" + std::to_string(id); }
    // Where the voices of the game sound id stand, in the order they started.
    std::vector<std::vector<float>> PlayedAt(int32_t id) const
    {
        std::vector<std::vector<float>> out;
        for (const SfxVoiceSlot& slot : scope_.sound()->voices)
            if (slot.object)
                if (auto it = ids_.find(slot.object->sampleAsked); it != ids_.end() && it->second == id)
                    out.push_back({slot.object->matrix[12], slot.object->matrix[13], slot.object->matrix[14]});
        return out;
    }

    // The player masks the voices in use were started for, in the order they started.
    std::vector<uint32_t> PlayerMasks() const
    {
        std::vector<uint32_t> out;
        for (const SfxVoiceSlot& slot : scope_.sound()->voices)
            if (slot.object)
                out.push_back(slot.object->userWord);
        return out;
    }

private:
    // Sample 0 is no id's: a sound slot left at 0 is not taken for one.
    static std::vector<std::string> Names(std::initializer_list<int32_t> ids, std::initializer_list<const char*> named)
    {
        std::vector<std::string> names{"sfxnone"};
        for (int32_t id : ids)
            names.push_back(Name(id));
        names.insert(names.end(), named.begin(), named.end());
        return names;
    }

    ry::test::SoundScope scope_;
    std::map<int32_t, int16_t> kept_;
    std::map<int32_t, int32_t> ids_; // sample index -> game sound id
};

} // namespace game::test
