// Strings files of a bundle: text in UTF-8 or UTF-16, or a property list.
#include "host/cf/LocalizedStrings.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::cf::StringTable table;
    std::string error;
    host::cf::ParseStringsFile(data, size, table, &error);
    return 0;
}
