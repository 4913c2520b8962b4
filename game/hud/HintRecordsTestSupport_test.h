#pragma once

// The game's hint system with records of a test's own rows: built in an arena of
// the scope's, set up with no draw; the hints as they were come back when it goes.

#include "game/hud/Hints.h"

#include <cstdint>
#include <vector>

namespace game::test {

class HintRecords {
public:
    HintRecords(int32_t count, const HintPromptRow* rows, int32_t doneWords = 4) : kept_(gHints)
    {
        gHints = HintSystem{};
        done_.assign(size_t(doneWords), 0);
        uint8_t* cursor = arena_.data();
        records_ = Hint_BuildRecords(&cursor, count, rows);
        Hint_Setup(nullptr, done_.data(), doneWords);
    }
    ~HintRecords() { gHints = kept_; }
    HintRecords(const HintRecords&) = delete;
    HintRecords& operator=(const HintRecords&) = delete;

    HintRecord* records() const { return records_; }

private:
    const HintSystem kept_;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(4096, 0);
    std::vector<uint32_t> done_;
    HintRecord* records_ = nullptr;
};

} // namespace game::test
