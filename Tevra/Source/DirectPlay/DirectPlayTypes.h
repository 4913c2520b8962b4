#pragma once

// Result codes, identifiers and records shared by the DirectPlay 8 and
// DirectPlay 4 emulations. Records that hold pointers take their native
// sizes; the wire and advertisement records are byte layouts of fixed size.

#include "Pellum/IUnknown.h"

#include <cstddef>
#include <cstdint>

#include "host/cf/MacTypes.h"

// The Win32 layer's generic results as these objects return them (the
// Direct3D extension layer gives E_OUTOFMEMORY another value).
constexpr HRESULT DP_E_NOTIMPL = HRESULT(0x80000001);
constexpr HRESULT DP_E_OUTOFMEMORY = HRESULT(0x80000002);
constexpr HRESULT DP_E_INVALIDARG = HRESULT(0x80000003);
constexpr HRESULT DP_E_NOINTERFACE = HRESULT(0x80000004);

// DirectPlay 8 results.
constexpr HRESULT DPN_OK = 0;
constexpr HRESULT DPNSUCCESS_PENDING = 0x0015800E;
constexpr HRESULT DPNERR_BUFFERTOOSMALL = HRESULT(0x80158100);
constexpr HRESULT DPNERR_ALREADYCONNECTED = HRESULT(0x80158060);
constexpr HRESULT DPNERR_CANNOTCANCEL = HRESULT(0x80158110);
constexpr HRESULT DPNERR_CONNECTIONLOST = HRESULT(0x80158160);
constexpr HRESULT DPNERR_DOESNOTEXIST = HRESULT(0x80158180);
constexpr HRESULT DPNERR_HOSTREJECTEDCONNECTION = HRESULT(0x80158260);
constexpr HRESULT DPNERR_HOSTTERMINATEDSESSION = HRESULT(0x80158270);
constexpr HRESULT DPNERR_INVALIDHANDLE = HRESULT(0x80158360);
constexpr HRESULT DPNERR_INVALIDPLAYER = HRESULT(0x80158420);
constexpr HRESULT DPNERR_NOCONNECTION = HRESULT(0x80158480);

// DirectPlay 4 results (also returned by the DirectPlay 8 objects).
constexpr HRESULT DP_OK = 0;
constexpr HRESULT DPERR_BUFFERTOOSMALL = HRESULT(0x8877001E);
constexpr HRESULT DPERR_CANTCREATEPLAYER = HRESULT(0x8877003C);
constexpr HRESULT DPERR_CANTCREATESESSION = HRESULT(0x88770046);
constexpr HRESULT DPERR_INVALIDPLAYER = HRESULT(0x88770096);
constexpr HRESULT DPERR_NOMESSAGES = HRESULT(0x887700BE);
constexpr HRESULT DPERR_NONAMESERVERFOUND = HRESULT(0x887700C8);
constexpr HRESULT DPERR_UNAVAILABLE = HRESULT(0x887700FA);
constexpr HRESULT DPERR_USERCANCEL = HRESULT(0x88770118);
constexpr HRESULT DPERR_CANNOTCREATESERVER = HRESULT(0x88770122);
constexpr HRESULT DPERR_CONNECTIONLOST = HRESULT(0x88770168);
constexpr HRESULT DPERR_NOTHANDLED = HRESULT(0x88770190);

typedef DWORD DPNID;
// Async operations and receive buffers; a buffer handle names its message.
typedef uintptr_t DPNHANDLE;
typedef HRESULT (*PFNDPNMESSAGEHANDLER)(void* context, DWORD messageId, void* message);

enum : DWORD {
    DPN_MSGID_CONNECT_COMPLETE = 0xFFFF0005,
    DPN_MSGID_CREATE_PLAYER = 0xFFFF0007,
    DPN_MSGID_DESTROY_PLAYER = 0xFFFF0009,
    DPN_MSGID_ENUM_HOSTS_QUERY = 0xFFFF000A,
    DPN_MSGID_ENUM_HOSTS_RESPONSE = 0xFFFF000B,
    DPN_MSGID_INDICATE_CONNECT = 0xFFFF000E,
    DPN_MSGID_RECEIVE = 0xFFFF0011,
    DPN_MSGID_RETURN_BUFFER = 0xFFFF0013,
    DPN_MSGID_TERMINATE_SESSION = 0xFFFF0016,
};

enum : DWORD {
    DPNINFO_NAME = 1,
    DPNINFO_DATA = 2,
    DPNSEND_GUARANTEED = 0x8,
    DPNSEND_NOLOOPBACK = 0x20,
    DPNSEND_PRIORITY_LOW = 0x40,
    DPNSEND_PRIORITY_HIGH = 0x80,
};

// Address component data types.
enum : DWORD { DPNA_DATATYPE_STRING = 1, DPNA_DATATYPE_DWORD = 2 };

extern const GUID kTvrGuidNull;

namespace Tevra {
class IDirectPlay8Address;
}

struct DPN_APPLICATION_DESC {
    DWORD dwSize;
    DWORD dwFlags;
    GUID guidInstance;
    GUID guidApplication;
    DWORD dwMaxPlayers;
    DWORD dwCurrentPlayers;
    WCHAR* pwszSessionName;
    WCHAR* pwszPassword;
    void* pvReservedData;
    DWORD dwReservedDataSize;
    void* pvApplicationReservedData;
    DWORD dwApplicationReservedDataSize;
};

struct DPN_PLAYER_INFO {
    DWORD dwSize;
    DWORD dwInfoFlags;
    WCHAR* pwszName;
    void* pvData;
    DWORD dwDataSize;
    DWORD dwPlayerFlags;
};

struct DPN_BUFFER_DESC {
    DWORD dwBufferSize;
    BYTE* pBufferData;
};

// Pointer-free: 23 counters, 92 bytes.
struct DPN_CONNECTION_INFO {
    DWORD dwSize;
    DWORD dwRoundTripLatencyMS;
    DWORD dwThroughputBPS;
    DWORD dwPeakThroughputBPS;
    DWORD dwBytesSentGuaranteed;
    DWORD dwPacketsSentGuaranteed;
    DWORD dwBytesSentNonGuaranteed;
    DWORD dwPacketsSentNonGuaranteed;
    DWORD dwBytesRetried;
    DWORD dwPacketsRetried;
    DWORD dwBytesDropped;
    DWORD dwPacketsDropped;
    DWORD dwMessagesTransmittedHighPriority;
    DWORD dwMessagesTimedOutHighPriority;
    DWORD dwMessagesTransmittedNormalPriority;
    DWORD dwMessagesTimedOutNormalPriority;
    DWORD dwMessagesTransmittedLowPriority;
    DWORD dwMessagesTimedOutLowPriority;
    DWORD dwBytesReceivedGuaranteed;
    DWORD dwPacketsReceivedGuaranteed;
    DWORD dwBytesReceivedNonGuaranteed;
    DWORD dwPacketsReceivedNonGuaranteed;
    DWORD dwMessagesReceived;
};
static_assert(sizeof(DPN_CONNECTION_INFO) == 92);

struct DPNMSG_CREATE_PLAYER {
    DWORD dwSize;
    DPNID dpnidPlayer;
    void* pvPlayerContext;
};

struct DPNMSG_DESTROY_PLAYER {
    DWORD dwSize;
    DPNID dpnidPlayer;
    void* pvPlayerContext;
    DWORD dwReason;
};

struct DPNMSG_TERMINATE_SESSION {
    DWORD dwSize;
    HRESULT hResultCode;
    void* pvTerminateData;
    DWORD dwTerminateDataSize;
};

struct DPNMSG_RECEIVE {
    DWORD dwSize;
    DPNID dpnidSender;
    void* pvPlayerContext;
    BYTE* pReceiveData;
    DWORD dwReceiveDataSize;
    DPNHANDLE hBufferHandle;
};

struct DPNMSG_CONNECT_COMPLETE {
    DWORD dwSize;
    DPNHANDLE hAsyncOp;
    void* pvUserContext;
    HRESULT hResultCode;
    void* pvApplicationReplyData;
    DWORD dwApplicationReplyDataSize;
};

struct DPNMSG_ENUM_HOSTS_QUERY {
    DWORD dwSize;
    Tevra::IDirectPlay8Address* pAddressSender;
    Tevra::IDirectPlay8Address* pAddressDevice;
    void* pvReceivedData;
    DWORD dwReceivedDataSize;
    DWORD dwMaxResponseDataSize;
    void* pvResponseData;
    DWORD dwResponseDataSize;
    void* pvResponseContext;
};

struct DPNMSG_ENUM_HOSTS_RESPONSE {
    DWORD dwSize;
    Tevra::IDirectPlay8Address* pAddressSender;
    Tevra::IDirectPlay8Address* pAddressDevice;
    const DPN_APPLICATION_DESC* pApplicationDescription;
    void* pvResponseData;
    DWORD dwResponseDataSize;
    void* pvUserContext;
    DWORD dwRoundTripLatencyMS;
};

struct DPNMSG_INDICATE_CONNECT {
    DWORD dwSize;
    void* pvUserConnectData;
    DWORD dwUserConnectDataSize;
    void* pvReplyData;
    DWORD dwReplyDataSize;
    void* pvReplyContext;
    void* pvPlayerContext;
    Tevra::IDirectPlay8Address* pAddressPlayer;
    Tevra::IDirectPlay8Address* pAddressDevice;
};

struct DPNMSG_RETURN_BUFFER {
    DWORD dwSize;
    HRESULT hResultCode;
    void* pvBuffer;
    void* pvUserContext;
};

// The 344-byte session advertisement (application description) as fields;
// ToBytes/FromBytes give its byte layout in either order.
struct TvrSessionRecord {
    UInt32 flags = 0;
    GUID instance = {};
    GUID application = {};
    UInt32 maxPlayers = 0;
    UInt32 currentPlayers = 0;
    char16_t name[64] = {};
    char16_t password[32] = {};
    UInt32 appReservedSize = 0;
    UInt8 appReserved[32] = {};
    UInt32 responseSize = 0;
    UInt8 response[32] = {};
    UInt32 reservedSize = 0;
    UInt8 reserved[32] = {};
};
constexpr size_t kTvrSessionRecordSize = 344;
// bigEndian: the six words, the first three fields of each GUID and the text
// units are swapped; the GUIDs' last eight bytes and the data areas are not.
void TvrSessionRecordToBytes(const TvrSessionRecord& record, bool bigEndian, UInt8 out[kTvrSessionRecordSize]);
// False when fewer than 344 bytes are given; the data sizes are clamped to 32.
bool TvrSessionRecordFromBytes(const UInt8* bytes, size_t length, bool bigEndian, TvrSessionRecord* record);

// UTF-16 helpers: the length of a terminated text (at most max units).
size_t TvrWideLength(const char16_t* text, size_t max);
