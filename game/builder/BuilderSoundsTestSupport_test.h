#pragma once

// The builder's sounds on the game's real sound system: each id the builder
// plays has a resident sample of its own, and the ids heard read back in the
// order they started, like a list the test can clear and compare.

#include "game/sound/GameSoundsScope_test.h"

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace buildertest {

class BuilderSounds {
public:
    BuilderSounds()
        : scope_({15, 32, 54, 55, 68, 69, 70, 71, 153, 267, 268, 271, 272, 273, 274, 275, 276, 277, 278})
    {
    }
    BuilderSounds(const BuilderSounds&) = delete;
    BuilderSounds& operator=(const BuilderSounds&) = delete;

    bool ok() const { return scope_.ok(); }
    // The ids heard since the last clear, in the order they started (-1: a
    // sample that is no builder id's).
    const std::vector<int32_t>& Heard() const
    {
        for (const std::string& name : scope_.TakeStarted())
            heard_.push_back(name.rfind("sfx", 0) == 0 && name != "sfxnone" ? std::atoi(name.c_str() + 3) : -1);
        return heard_;
    }
    void clear()
    {
        Heard();
        heard_.clear();
    }
    bool empty() const { return Heard().empty(); }
    size_t size() const { return Heard().size(); }
    int32_t front() const { return Heard().front(); }
    int32_t back() const { return Heard().back(); }
    int32_t operator[](size_t i) const { return Heard()[i]; }

    friend bool operator==(const BuilderSounds& a, const std::vector<int32_t>& b) { return a.Heard() == b; }
    friend void PrintTo(const BuilderSounds& s, std::ostream* os)
    {
        *os << "{";
        for (size_t i = 0; i < s.Heard().size(); ++i)
            *os << (i ? ", " : " ") << s.Heard()[i];
        *os << " }";
    }

private:
    mutable game::test::GameSounds scope_;
    mutable std::vector<int32_t> heard_;
};

} // namespace buildertest
