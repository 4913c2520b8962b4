// The swarm's settings line and the pack configuration in object names,
// over arbitrary text: every line is read as a settings line and as a name.
#include "game/actions/SwarmManager.h"
#include "ry2api/rycore/ryparse.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Takes the input first line by line as settings, then whole as an object name that yields member
// types, a step and bracketed text. Any result outside its range aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 16))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    if (RyParser* p = RyParOpenMem("level.txt", text.data(), static_cast<uint32_t>(text.size()))) {
        while (RyParNextLine(p)) {
            VadadazSettings s;
            VadadazSettings_Read(p, &s);
            if (s.testMode > 2 || s.marchTest > 1)
                std::abort();
        }
        RyParClose(p);
    }
    VadadazMemberType types[kVadadazMemberTypes];
    // Marks types 0 and 8 as loaded; the others keep their default state.
    types[0].loaded = types[8].loaded = 1;
    // The copy adds the terminator that the raw input lacks. Through c_str() the name ends at its
    // first zero byte.
    const std::string name(reinterpret_cast<const char*>(data), size);
    VadadazTypeList list;
    VadadazPack_ParseMemberTypes(&list, types, name.c_str());
    if (list.count < 0 || list.count > 32)
        std::abort();
    for (int32_t i = 0; i < list.count; ++i)
        if (list.types[i] < 0 || list.types[i] >= kVadadazMemberTypes)
            std::abort();
    const float step = VadadazPackName_Step(name.c_str());
    // The negated test also catches NaN, which fails both comparisons. A step of 1 passes and 0
    // aborts.
    if (!(step > 0.0f && step <= 1.0f))
        std::abort();
    char out[32];
    for (const char* pair : {"[]", "{}"}) {
        // With the array filled with a non-zero byte, any zero found afterwards was written by the
        // call.
        std::memset(out, 0x5A, sizeof out);
        VadadazPackName_Between(name.c_str(), pair[0], pair[1], out);
        if (std::memchr(out, '\0', sizeof out) == nullptr)
            std::abort();
    }
    return 0;
}
