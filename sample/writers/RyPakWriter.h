#pragma once

// Writes a version-0 pak: the header (magic, entry count, total size), one
// 28-byte directory record per entry (name offset, data offset, size; the
// other words 0), the names, then each entry's data on a 16-byte boundary.
// Every word is little-endian.

#include "ry2api/rycore/ryfile/rypakfile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ry::test {

inline std::string PakFile(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string s(12 + entries.size() * RY_PAK_ENTRY_SIZE, '\0');
    auto put = [&s](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char(v >> (8 * i));
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        put(12 + RY_PAK_ENTRY_SIZE * i, uint32_t(s.size()));
        s += entries[i].first;
        s.push_back('\0');
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        s.resize((s.size() + 15) / 16 * 16, '\0');
        put(12 + RY_PAK_ENTRY_SIZE * i + 4, uint32_t(s.size()));
        put(12 + RY_PAK_ENTRY_SIZE * i + 8, uint32_t(entries[i].second.size()));
        s += entries[i].second;
    }
    put(0, 0x12345678u);
    put(4, uint32_t(entries.size()));
    put(8, uint32_t(s.size()));
    return s;
}

} // namespace ry::test
