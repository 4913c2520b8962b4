#pragma once

// Little-endian values appended to a byte string, for tests that write
// binary file fixtures.

#include <cstdint>
#include <cstring>
#include <string>

namespace support_test {

inline void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char(v >> (8 * i)));
}
inline void PutF(std::string& out, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

} // namespace support_test
