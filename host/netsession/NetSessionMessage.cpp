/*
 * Builds and frees session messages as single heap blocks, header and body together, so one free
 * releases both.
 */
#include "host/netsession/NetSessionMessage.h"

#include <cstdlib>
#include <cstring>

namespace host::netsession {

namespace {

void Store(uint8_t* message, size_t at, uint32_t value)
{
    std::memcpy(message + at, &value, sizeof value);
}

} // namespace

uint8_t* AllocateMessage(uint32_t totalLength, int32_t code, int32_t from, int32_t to)
{
    if (totalLength < kMessageHeaderSize)
        return nullptr;
    // Zeroing covers the body and header bytes 0-3 and 16-23, which none of the stores below
    // write.
    auto* message = static_cast<uint8_t*>(std::calloc(1, totalLength));
    if (!message)
        return nullptr;
    Store(message, kMessageCodeAt, uint32_t(code));
    Store(message, kMessageFromAt, uint32_t(from));
    Store(message, kMessageToAt, uint32_t(to));
    Store(message, kMessageLengthAt, totalLength);
    return message;
}

void ReleaseMessage(Game*, uint8_t* message)
{
    std::free(message);
}

} // namespace host::netsession
