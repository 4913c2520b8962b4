/*
 * Translates a raw session-library message into a type, sender, addressee, length and body
 * pointer. The CNSpMessage constructor reads the header words, switches on the code and finishes
 * every path through Set, which keeps the data pointer without copying. Event bodies live in
 * fReply inside the record; an application body is usable only until the received message is
 * released.
 */
#include "platform/foundation/network/CNetworkMessage.h"

#include <algorithm>
#include <cstring>

namespace ns = host::netsession;

namespace {

UInt32 Load(const uint8_t* message, size_t at)
{
    UInt32 value;
    // The position need not be aligned for a UInt32, so the bytes are copied rather than read
    // through a cast pointer.
    std::memcpy(&value, message + at, sizeof value);
    return value;
}

} // namespace

void CNetworkMessage::Set(SInt32 type, SInt32 from, SInt32 to, UInt32 length, const void* data)
{
    fType = type;
    fFrom = from;
    fTo = to;
    fLength = length;
    fData = data;
}

CNSpMessage::CNSpMessage(ns::Game* game, uint8_t* message, bool release)
    : fGame(game), fMessage(message), fRelease(release)
{
    const UInt32 code = Load(message, ns::kMessageCodeAt);
    const SInt32 from = SInt32(Load(message, ns::kMessageFromAt));
    const SInt32 to = SInt32(Load(message, ns::kMessageToAt));
    // A stated length below the header size is raised to it, so the subtraction cannot wrap: 10
    // gives a body of 0.
    const UInt32 total = std::max<UInt32>(Load(message, ns::kMessageLengthAt), ns::kMessageHeaderSize);
    const UInt32 body = total - ns::kMessageHeaderSize;
    // The first body word of the player events, 0 when the body is too short.
    const UInt32 firstWord = body >= 8 ? Load(message, ns::kMessageHeaderSize + 4) : 0;

    switch (code) {
    case ns::kMessageJoinApproved:
        Set(kNetMessageJoinApproved, from, to, 0, nullptr);
        return;
    case ns::kMessageJoinDenied:
        Set(kNetMessageJoinDenied, from, to, 0, nullptr);
        return;
    case ns::kMessagePlayerJoined:
        std::memcpy(fReply, &firstWord, 4);
        Set(kNetMessagePlayerJoined, from, to, 4, fReply);
        return;
    case ns::kMessagePlayerLeft:
        std::memcpy(fReply, &firstWord, 4); // the reason word stays 0
        Set(kNetMessagePlayerLeft, from, to, 8, fReply);
        return;
    case ns::kMessageGameTerminated:
        Set(kNetMessageGameTerminated, from, to, 0, nullptr);
        return;
    case ns::kMessageJoinReply: {
        const UInt32 count = body >= 4 ? Load(message, ns::kMessageHeaderSize) : 0;
        std::memcpy(fReply, &count, 4);
        const UInt32 available = body >= 4 ? body - 4 : 0;
        // The smallest limit wins: a count of 500 with 2 bytes present copies 2, and the rest of
        // fReply stays zero.
        std::memcpy(fReply + 4, message + ns::kMessageHeaderSize + 4, std::min({count, kNetJoinReplyMax, available}));
        Set(kNetMessageJoinReply, from, to, sizeof fReply, fReply);
        return;
    }
    default:
        break;
    }
    // Read as signed, a code such as 0x80000001 is negative, so it lands here together with 0 to
    // 999.
    if (SInt32(code) < kNetMessageFirstApplication)
        Set(kNetMessageInternal, from, to, 0, nullptr);
    else
        Set(SInt32(code), from, to, body, message + ns::kMessageHeaderSize);
}

CNSpMessage::~CNSpMessage()
{
    if (fRelease)
        ns::ReleaseMessage(fGame, fMessage);
}
