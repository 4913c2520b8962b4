#pragma once

// The real name tables the item-type reader looks names up in, filled from
// test text and emptied when the scope ends.

#include "game/chartypes/DefinedLocators.h"
#include "ry2api/rycore/ryparse.h"

#include <cstdint>
#include <string>
#include <utility>

namespace ry::items_test {

// The defined-locator names, one a line: a name's line number is its locator id.
class DefinedLocatorNames {
public:
    explicit DefinedLocatorNames(std::string lines) : text_(std::move(lines))
    {
        uint8_t* cursor = arena_;
        RyParser* p = RyParOpenMem("defined_locators.txt", text_.data(), uint32_t(text_.size()));
        DefinedLocators_Read(p, &cursor, arena_ + sizeof arena_);
        RyParCloseFile(p);
    }
    ~DefinedLocatorNames() { DefinedLocators_Clear(); }
    DefinedLocatorNames(const DefinedLocatorNames&) = delete;
    DefinedLocatorNames& operator=(const DefinedLocatorNames&) = delete;

private:
    std::string text_;
    uint8_t arena_[512] = {};
};

} // namespace ry::items_test
