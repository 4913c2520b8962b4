#pragma once

// Sound-trigger files in their little-endian layout, as a level's ".sfx" file
// holds them: a group per named special, its entries after all the groups.

#include "game/basics/LittleEndianBytes_test.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sfx_test {

using support_test::Put32;
using support_test::PutF;

struct EntrySpec {
    std::string sample;
    uint8_t flags;
    float frame;
    float windowEnd;
};
struct GroupSpec {
    std::string special;
    std::vector<EntrySpec> entries;
    uint8_t value = 0;
};

inline void PutText(std::string& out, const std::string& s)
{
    out.push_back(char(s.size()));
    out.push_back(char(s.size() >> 8));
    out += s;
}

// A sound-trigger file in its little-endian layout.
inline std::string SfxFile(int32_t version, const std::vector<GroupSpec>& groups)
{
    std::string out;
    Put32(out, uint32_t(version));
    Put32(out, uint32_t(groups.size()));
    Put32(out, 0);
    for (const GroupSpec& g : groups) {
        PutText(out, g.special);
        out.push_back(char(g.entries.size()));
        if (version >= 2)
            out.push_back(char(g.value));
    }
    for (const GroupSpec& g : groups)
        for (const EntrySpec& e : g.entries) {
            PutText(out, e.sample);
            out.push_back(char(e.flags));
            PutF(out, e.frame);
            PutF(out, e.windowEnd);
        }
    return out;
}

} // namespace sfx_test
