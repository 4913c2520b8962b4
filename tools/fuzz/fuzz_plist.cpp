// Property lists, XML or binary.
#include "host/cf/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Parses the raw input as a property list and discards both the value and the error text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::cf::PlistValue value;
    std::string error;
    host::cf::ParsePropertyList(data, size, value, &error);
    return 0;
}
