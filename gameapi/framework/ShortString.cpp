/*
 * Builds length-prefixed strings on the engine heap. A block is never grown in place: Append fills
 * a new one from the old and the added bytes, then swaps the field's pointer. Create is an Append
 * to a null field.
 */
#include "gameapi/framework/ShortString.h"

#include "ry2api/rycore/rymemorymanager.h"

#include <algorithm>
#include <cstring>

int32_t ShortString_Length(const uint8_t* string)
{
    if (!string || string[0] < 2)
        return 0;
    return string[0] - 2;
}

const char* ShortString_Text(const uint8_t* string)
{
    return string ? reinterpret_cast<const char*>(string + 1) : "";
}

int ShortString_Append(uint8_t** field, const void* data, int32_t length, int trim)
{
    if (!field || !data || length <= 0)
        return 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (trim) {
        while (length > 0 && bytes[length - 1] == 0)
            --length;
        if (length == 0)
            return 0;
    }
    const int32_t present = ShortString_Length(*field);
    // The size byte must hold total + 2, and 253 + 2 is the most it can. With 250 characters
    // present and 10 to add, total is 253 and 3 bytes are copied.
    const int32_t total = std::min(present + length, kShortStringMax);
    if (total == present)
        return 0;
    auto* block = static_cast<uint8_t*>(RyMemAlloc(0, static_cast<uint32_t>(total) + 2, 4, "ShortString"));
    if (!block)
        return 0;
    block[0] = static_cast<uint8_t>(total + 2);
    if (present)
        std::memcpy(block + 1, *field + 1, static_cast<size_t>(present));
    std::memcpy(block + 1 + present, bytes, static_cast<size_t>(total - present));
    block[total + 1] = 0;
    // The old block goes last, once its characters are copied; a failed allocation has returned
    // earlier with the field untouched.
    if (*field)
        RyMemFree(0, *field);
    *field = block;
    return 1;
}

uint8_t* ShortString_Create(const char* text)
{
    uint8_t* string = nullptr;
    if (text)
        ShortString_Append(&string, text, static_cast<int32_t>(std::strlen(text)), 0);
    return string;
}

void ShortString_Free(uint8_t** field)
{
    if (field && *field) {
        RyMemFree(0, *field);
        *field = nullptr;
    }
}
