#pragma once

// A character record whose definition has loaded animation entries, so the spell rules'
// animation questions are answered by the character-definition code itself.

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharRecords.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace spelltest {

class RecordAnims {
public:
    RecordAnims() { record_.definition = &definition_; }
    RecordAnims(const RecordAnims&) = delete;
    RecordAnims& operator=(const RecordAnims&) = delete;

    // The character plays its animations from this record.
    void Attach(CharacterInstance& c) { c.record = &record_; }
    // The animation becomes loaded, `seconds` long at 30 frames a second.
    void Add(int32_t animation, float seconds = 1.0f)
    {
        if (definition_.firstEntry.size() <= size_t(animation))
            definition_.firstEntry.resize(size_t(animation) + 1, 0xFFFF);
        auto e = std::make_unique<CharAnimEntry>();
        e->actionNumber = uint16_t(animation);
        e->framesPerSecond = 30;
        e->exitFrame = int16_t(std::lround(seconds * 30.0f) + 1);
        e->loaded = 1;
        definition_.firstEntry[size_t(animation)] = uint16_t(definition_.entryTable.size());
        definition_.entryTable.push_back(e.get());
        entries_.push_back(std::move(e));
    }
    void Clear()
    {
        definition_.firstEntry.clear();
        definition_.entryTable.clear();
        entries_.clear();
    }

private:
    CharDefinition definition_;
    CharRecord record_;
    std::vector<std::unique_ptr<CharAnimEntry>> entries_;
};

} // namespace spelltest
