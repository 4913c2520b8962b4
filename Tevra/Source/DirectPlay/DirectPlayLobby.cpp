/*
 * Copies the launcher's record into a lobby object at construction and serves later calls from
 * that copy. The constructor builds the session, name and address texts, and FillTexts points the
 * DirectPlay structures at them. GetConnectionSettings hands those structures out, while ConnectEx
 * uses the same data to open a session on a new DirectPlay object. CreateCompoundAddress does not
 * depend on the launch and can be called without one. ImpDirectPlayLobby is the reference-counted
 * shell that forwards to this state.
 */
#include "Tevra/Source/DirectPlay/DirectPlayLobby.h"

#include "Pellum/Win32Registry.h"
#include "Tevra/Source/DirectPlay/LobbyLaunch.h"
#include "platform/foundation/network/NetworkAddresses.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// A namespace-scope const has internal linkage by default, so these definitions are visible to
// other sources only because the header declares them extern first.
const GUID DPAID_INet = {0xC4A54DA0, 0xE0AF, 0x11CF, {0x9C, 0x4E, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E}};
const GUID DPAID_INetPort = {0xE4524541, 0x8EA5, 0x11D1, {0x8A, 0x96, 0x00, 0x60, 0x97, 0xB0, 0x14, 0x11}};
const GUID DPAID_ServiceProvider = {0x07D916C0, 0xE0AF, 0x11CF, {0x9C, 0x4E, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E}};

namespace Tevra {

namespace {

// Ids 2 and 3 select UTF-16 texts, while 3A and anything else gets single-byte texts.
const GUID kIDirectPlayLobby2 = {0x0194C220, 0xA303, 0x11D0, {0x9C, 0x4F, 0x00, 0xA0, 0xC9, 0x05, 0x42, 0x5E}};
const GUID kIDirectPlayLobby3 = {0x2DB72490, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kIDirectPlayLobby3A = {0x2DB72491, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
constexpr UInt16 kDefaultPort = 2302;
constexpr DWORD kAllContexts = 0x17;

// Widens one character at a time into one UTF-16 unit each, with no decoding of multi-byte
// sequences.
std::u16string Wide(const CString& text)
{
    std::u16string s;
    for (UInt32 i = 0; i < text.GetLength(); ++i)
        s.push_back(text.GetCharAt(i));
    return s;
}

CString LocalAddressText()
{
    return FormatIPv4Address(GetLocalIPv4Address());
}

CString AddressText(const CString& host, UInt16 port)
{
    char text[64];
    // The longest result, ":65535", takes seven bytes with its terminator; the host is not
    // formatted here, so its length cannot overflow the buffer.
    std::snprintf(text, sizeof text, ":%d", int(port));
    CString out(host);
    out += CString(text);
    return out;
}

} // namespace

// The record is read once, so a launch record set later affects only lobbies made after it.
TvrDirectPlayLobby::TvrDirectPlayLobby(const GUID& id)
    : fWide(id == kIDirectPlayLobby2 || id == kIDirectPlayLobby3)
{
    const TvrLaunchInfo launch = GetLobbyLaunchRecord();
    fHost = launch.isHost != 0;
    // A negative count becomes 0; converted directly, -1 would turn into 4294967295 players.
    fMaxPlayers = UInt32(std::max<SInt32>(launch.maxPlayers, 0));
    fTitle = launch.gameTitle;
    fPlayerName = launch.playerName;
    fHostAddress = launch.hostAddress.IsEmpty() ? LocalAddressText() : launch.hostAddress;
    fPort = launch.port;
    // A non-empty player name is the sole sign of a launch; a host address or port alone does not
    // count.
    fLaunched = !fPlayerName.IsEmpty();
    fAddressText = AddressText(fHostAddress, fPort);

    fSession.dwSize = sizeof fSession;
    fSession.dwMaxPlayers = fMaxPlayers;
    RegQuery16Bytes(HKEY_CURRENT_USER, "Software\\Tevra\\DirectPlay\\Config", "LobbyGUID", &fSession.guidApplication);
    fName.dwSize = sizeof fName;
    fWideTitle = Wide(fTitle);
    fWideName = Wide(fPlayerName);
    fNarrowTitle = fTitle.GetStdString();
    fNarrowName = fPlayerName.GetStdString();
    fNarrowAddress = fAddressText.GetStdString();
    // This must come after the wide and narrow strings are filled, because it stores pointers into
    // their buffers. Changing one of those strings later could leave fSession or fName dangling.
    FillTexts(&fSession, &fName, fWide);
}

// Only the pointers of the chosen form are set, and they point into this object's strings, so the
// structures must not be used after the lobby is gone.
void TvrDirectPlayLobby::FillTexts(DPSESSIONDESC2* session, DPNAME* name, bool wide)
{
    if (wide) {
        session->lpszSessionName = reinterpret_cast<WCHAR*>(fWideTitle.data());
        name->lpszShortName = reinterpret_cast<WCHAR*>(fWideName.data());
    } else {
        session->lpszSessionNameA = fNarrowTitle.data();
        name->lpszShortNameA = fNarrowName.data();
    }
}

HRESULT TvrDirectPlayLobby::GetConnectionSettings(void* buffer, DWORD* size)
{
    if (!fLaunched)
        return DPERR_UNAVAILABLE;
    if (!size)
        return DP_E_INVALIDARG;
    // The caller's size is saved before being overwritten with the required one, so that even a
    // refused call tells the caller how much to allocate.
    const DWORD given = *size;
    *size = sizeof(DPLCONNECTION);
    if (!buffer || given < sizeof(DPLCONNECTION))
        return DPERR_BUFFERTOOSMALL;
    auto* c = static_cast<DPLCONNECTION*>(buffer);
    std::memset(c, 0, sizeof *c);
    c->dwSize = sizeof *c;
    c->dwFlags = fHost ? DPLCONNECTION_CREATESESSION : DPLCONNECTION_JOINSESSION;
    // The buffer receives pointers to this lobby's own members rather than copies, so they stay
    // valid only as long as the lobby does.
    c->lpSessionDesc = &fSession;
    c->lpPlayerName = &fName;
    c->guidSP = DPSPGUID_TCPIP;
    c->lpAddress = fNarrowAddress.data();
    c->dwAddressSize = DWORD(fNarrowAddress.size() + 1);
    return DP_OK;
}

HRESULT TvrDirectPlayLobby::ConnectEx(const GUID& iid, void** out)
{
    if (!fLaunched)
        return DPERR_UNAVAILABLE;
    if (!out)
        return DP_E_INVALIDARG;
    *out = nullptr;
    void* made = nullptr;
    // The interface id doubles as the class id, so a creator must be registered under the very id
    // the caller asks for.
    HRESULT r = CoCreateInstance(iid, nullptr, kAllContexts, iid, &made);
    if (r != 0)
        return r;
    auto* unknown = static_cast<Pellum::IUnknown*>(made);
    // Initialization and opening need the concrete class; an object of another kind is released
    // and reported as a missing interface.
    auto* dp = dynamic_cast<ImpDirectPlay*>(unknown);
    if (!dp) {
        if (unknown)
            unknown->Release();
        return DP_E_NOINTERFACE;
    }
    r = dp->InitializeConnection(fNarrowAddress.data(), 0);
    if (r == DP_OK) {
        // The texts in the form the session object reads.
        DPSESSIONDESC2 session = fSession;
        DPNAME name = fName;
        // The new object's text form can differ from the lobby's, so the pointers are set again on
        // copies. Working on fSession and fName directly would change what GetConnectionSettings
        // hands out.
        FillTexts(&session, &name, dp->Implementation().IsWide());
        r = dp->Open(&session, fHost ? DPOPEN_CREATE : DPOPEN_JOIN);
    }
    if (r != DP_OK) {
        // Gives back the reference from creation; *out is still null at this point, so the caller
        // has nothing to release.
        dp->Release();
        return r;
    }
    *out = dp;
    return DP_OK;
}

HRESULT TvrDirectPlayLobby::CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count,
                                                  void* address, DWORD* size)
{
    // A null element list is accepted when the count is 0, and gives the local address with the
    // default port.
    if (!size || (count && !elements))
        return DP_E_INVALIDARG;
    CString host = LocalAddressText();
    UInt16 port = kDefaultPort;
    // Elements are applied in order, so a later host or port replaces an earlier one, and other
    // data types are skipped.
    for (DWORD i = 0; i < count; ++i) {
        const DPCOMPOUNDADDRESSELEMENT& e = elements[i];
        if (e.guidDataType == DPAID_INet) {
            const char* text = static_cast<const char*>(e.lpData);
            // The data need not be terminated: the scan stops at the first zero byte or at
            // dwDataSize. An empty text leaves the previous host in place.
            const size_t n = text ? strnlen(text, e.dwDataSize) : 0;
            if (n)
                host = CString(text, int(n));
        } else if (e.guidDataType == DPAID_INetPort) {
            if (e.lpData && e.dwDataSize >= 2)
                std::memcpy(&port, e.lpData, 2);
        }
    }
    const std::string text = AddressText(host, port).GetStdString();
    const DWORD given = *size;
    *size = DWORD(text.size() + 1);
    if (!address || given < *size)
        return DPERR_BUFFERTOOSMALL;
    std::memcpy(address, text.c_str(), text.size() + 1);
    return DP_OK;
}

ImpDirectPlayLobby::ImpDirectPlayLobby(const GUID& id) : fImp(new TvrDirectPlayLobby(id)) {}

ImpDirectPlayLobby::~ImpDirectPlayLobby()
{
    delete fImp;
}

// Answers with a separate new lobby holding one reference for the caller, which reads the launch
// record afresh and takes its text form from iid.
HRESULT ImpDirectPlayLobby::QueryInterface(REFIID iid, void** out)
{
    if (!out)
        return DP_E_INVALIDARG;
    if (iid == kIDirectPlayLobby3A || iid == kIDirectPlayLobby3) {
        auto* lobby = new ImpDirectPlayLobby(iid);
        lobby->AddRef();
        *out = lobby;
        return DP_OK;
    }
    *out = nullptr;
    return DP_E_NOTIMPL;
}

HRESULT ImpDirectPlayLobby::CreateAddress(const GUID& sp, const GUID& dataType, const void* data, DWORD dataSize,
                                          void* address, DWORD* size)
{
    // The casts only satisfy the element's non-const pointer; CreateCompoundAddress just reads the
    // data. It skips the service provider element, so sp does not influence the text.
    DPCOMPOUNDADDRESSELEMENT elements[2] = {{DPAID_ServiceProvider, sizeof(GUID), const_cast<GUID*>(&sp)},
                                            {dataType, dataSize, const_cast<void*>(data)}};
    return fImp->CreateCompoundAddress(elements, data && dataSize ? 2 : 1, address, size);
}

// Reports the whole address in a single call as one DPAID_INet element, without parsing it; the
// callback's result is ignored.
HRESULT ImpDirectPlayLobby::EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, DWORD size,
                                        void* context)
{
    if (callback)
        callback(DPAID_INet, size, address, context);
    return DP_OK;
}

} // namespace Tevra
