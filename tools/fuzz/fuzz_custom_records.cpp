// The custom character records of a save data block over arbitrary bytes:
// each record read field by field, then the block tidied in place.
#include "game/front-end/CustomRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Checks the records in two ways: each is first decoded from the untouched input, then a copy of
// the whole records is tidied and read back through the getters.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace CustomLayout;
    if (size > kAllBytes * 2)
        return 0;
    // The last step may cover a partial record. With two and a half records of input, the third
    // read must return false yet still leave terminated strings and a mode from 0 to 2.
    for (size_t at = 0; at < size; at += kRecordBytes) {
        CustomCharacterRecord record;
        const bool whole = CustomRecord_Read(data + at, size - at, &record);
        if (whole != (size - at >= kRecordBytes))
            __builtin_trap();
        for (const auto& part : record.parts)
            if (std::memchr(part, 0, sizeof part) == nullptr)
                __builtin_trap();
        if (!std::memchr(record.name, 0, sizeof record.name) || record.mode < 0 || record.mode > 2)
            __builtin_trap();
    }
    const size_t count = size / kRecordBytes;
    std::vector<uint8_t> block(data, data + count * kRecordBytes);
    CustomRecords_Tidy(block.data(), static_cast<int32_t>(count));
    for (size_t s = 0; s < count; ++s) {
        const uint8_t* r = block.data() + s * kRecordBytes;
        // Eight bytes larger than a part, so an overlong part shows up in the length check instead
        // of being cut to fit by the buffer size.
        char text[kPartBytes + 8];
        for (int32_t k = 0; k < static_cast<int32_t>(kPartSlots); ++k) {
            CustomRecord_GetPart(r, k, text, sizeof text);
            if (std::strlen(text) >= kPartBytes)
                __builtin_trap();
        }
        CustomRecord_GetName(r, text, sizeof text);
        if (std::strlen(text) >= kNameBytes || CustomRecord_GetMode(r) > 2)
            __builtin_trap();
    }
    return 0;
}
