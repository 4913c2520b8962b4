/*
 * Splits the lobby into a plain state class, TvrDirectPlayLobby, and a reference-counted interface
 * class, ImpDirectPlayLobby, that owns one and forwards to it. The forwarded calls are those for
 * connection settings, connecting and building addresses; most of the rest answer DP_E_NOTIMPL.
 * Structures handed to callers point into the state class, so a caller must keep the lobby
 * referenced while using them.
 */
#pragma once

// The DirectPlay lobby: the session a game launcher arranged, handed out as
// connection settings or opened on a DirectPlay 4 object, and address
// elements turned into the "host:port" text that object connects to.

#include "Tevra/Source/DirectPlay/DirectPlay4.h"
#include "platform/foundation/strings/CString.h"

#include <string>

// Filled by GetConnectionSettings in the caller's buffer. The pointers still refer to storage
// inside the lobby, so copying this structure does not extend their life.
struct DPLCONNECTION {
    DWORD dwSize;
    DWORD dwFlags;
    DPSESSIONDESC2* lpSessionDesc;
    DPNAME* lpPlayerName;
    GUID guidSP;
    void* lpAddress;
    // Counts the terminating zero byte of the address text.
    DWORD dwAddressSize;
};

// One typed piece of an address. The caller keeps ownership of lpData, which is read only during
// the call, up to dwDataSize bytes.
struct DPCOMPOUNDADDRESSELEMENT {
    GUID guidDataType;
    DWORD dwDataSize;
    void* lpData;
};

typedef BOOL (*LPDPENUMADDRESSCALLBACK)(const GUID& dataType, DWORD size, const void* data, void* context);

// GetConnectionSettings sets exactly one of these: create for the host, join for everyone else.
enum : DWORD { DPLCONNECTION_JOINSESSION = 1, DPLCONNECTION_CREATESESSION = 2 };

extern const GUID DPAID_INet;
extern const GUID DPAID_INetPort;
extern const GUID DPAID_ServiceProvider;

namespace Tevra {

// Holds a private copy of one launch record together with everything derived from it. Two lobbies
// made around different launches therefore stay independent.
class TvrDirectPlayLobby {
public:
    // The interface id chooses UTF-16 or single-byte texts.
    explicit TvrDirectPlayLobby(const GUID& id);
    virtual ~TvrDirectPlayLobby() = default;

    // While this is false, GetConnectionSettings and ConnectEx return DPERR_UNAVAILABLE before
    // looking at their arguments.
    bool IsLaunched() const { return fLaunched; }
    // On entry *size is the buffer's capacity, on return the size required. Calling with a null
    // buffer is the way to ask for the size.
    HRESULT GetConnectionSettings(void* buffer, DWORD* size);
    // On success *out carries a reference that the caller must release. Failures after the
    // argument checks leave it null.
    HRESULT ConnectEx(const GUID& iid, void** out);
    HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count, void* address,
                                  DWORD* size);
    const CString& GetAddressText() const { return fAddressText; }

private:
    void FillTexts(DPSESSIONDESC2* session, DPNAME* name, bool wide);

    // Chooses the text form of fSession and fName; ConnectEx follows the form of the object it
    // opens instead.
    bool fWide;
    bool fHost = false;
    UInt32 fMaxPlayers = 0;
    CString fTitle;
    CString fPlayerName;
    CString fHostAddress;
    UInt16 fPort = 0;
    CString fAddressText;
    // Its session name pointer, like the one in fName, refers to the strings at the end of this
    // class.
    DPSESSIONDESC2 fSession = {};
    DPNAME fName = {};
    bool fLaunched = false;
    // Storage of the handed-out texts.
    std::u16string fWideTitle, fWideName;
    // fNarrowAddress serves both text forms, since the address is handed out as single-byte text
    // even by a wide lobby.
    std::string fNarrowTitle, fNarrowName, fNarrowAddress;
};

// Callers reach these methods through the virtual table, so their order is part of the interface
// and must not change.
class IDirectPlayLobby : public Pellum::IUnknown {
public:
    virtual HRESULT Connect(DWORD flags, void** out, IUnknown* outer) = 0;
    virtual HRESULT CreateAddress(const GUID& sp, const GUID& dataType, const void* data, DWORD dataSize,
                                  void* address, DWORD* size) = 0;
    virtual HRESULT EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, DWORD size,
                                void* context) = 0;
    virtual HRESULT EnumAddressTypes(void* callback, const GUID& sp, void* context, DWORD flags) = 0;
    virtual HRESULT EnumLocalApplications(void* callback, void* context, DWORD flags) = 0;
    virtual HRESULT GetConnectionSettings(DWORD application, void* buffer, DWORD* size) = 0;
    virtual HRESULT ReceiveLobbyMessage(DWORD flags, DWORD application, DWORD* messageFlags, void* data,
                                        DWORD* size) = 0;
    virtual HRESULT RunApplication(DWORD flags, DWORD* application, DPLCONNECTION* connection, HANDLE event) = 0;
    virtual HRESULT SendLobbyMessage(DWORD flags, DWORD application, void* data, DWORD size) = 0;
    virtual HRESULT SetConnectionSettings(DWORD flags, DWORD application, DPLCONNECTION* connection) = 0;
    virtual HRESULT SetLobbyMessageEvent(DWORD flags, DWORD application, HANDLE event) = 0;
    virtual HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count, void* address,
                                          DWORD* size) = 0;
};

class IDirectPlayLobby3 : public IDirectPlayLobby {
public:
    virtual HRESULT ConnectEx(DWORD flags, REFIID iid, void** out, IUnknown* outer) = 0;
    virtual HRESULT RegisterApplication(DWORD flags, void* description) = 0;
    virtual HRESULT UnregisterApplication(DWORD flags, const GUID& application) = 0;
    virtual HRESULT WaitForConnectionSettings(DWORD flags) = 0;
};

// Starts without a reference, so whoever creates one must call AddRef before sharing it. The
// flags, application ids and outer objects passed in are ignored.
class ImpDirectPlayLobby : public IDirectPlayLobby3 {
public:
    explicit ImpDirectPlayLobby(const GUID& id);
    ~ImpDirectPlayLobby() override;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT Connect(DWORD, void**, IUnknown*) override { return DP_E_NOTIMPL; }
    HRESULT CreateAddress(const GUID& sp, const GUID& dataType, const void* data, DWORD dataSize, void* address,
                          DWORD* size) override;
    HRESULT EnumAddress(LPDPENUMADDRESSCALLBACK callback, const void* address, DWORD size, void* context) override;
    HRESULT EnumAddressTypes(void*, const GUID&, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT EnumLocalApplications(void*, void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetConnectionSettings(DWORD, void* buffer, DWORD* size) override
    {
        return fImp->GetConnectionSettings(buffer, size);
    }
    HRESULT ReceiveLobbyMessage(DWORD, DWORD, DWORD*, void*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT RunApplication(DWORD, DWORD*, DPLCONNECTION*, HANDLE) override { return DP_E_NOTIMPL; }
    HRESULT SendLobbyMessage(DWORD, DWORD, void*, DWORD) override { return DP_E_NOTIMPL; }
    // Reports success but stores nothing, even for a null connection; GetConnectionSettings keeps
    // answering from the launch record.
    HRESULT SetConnectionSettings(DWORD, DWORD, DPLCONNECTION*) override { return DP_OK; }
    HRESULT SetLobbyMessageEvent(DWORD, DWORD, HANDLE) override { return DP_E_NOTIMPL; }
    HRESULT CreateCompoundAddress(const DPCOMPOUNDADDRESSELEMENT* elements, DWORD count, void* address,
                                  DWORD* size) override
    {
        return fImp->CreateCompoundAddress(elements, count, address, size);
    }
    HRESULT ConnectEx(DWORD, REFIID iid, void** out, IUnknown*) override { return fImp->ConnectEx(iid, out); }
    HRESULT RegisterApplication(DWORD, void*) override { return DP_E_NOTIMPL; }
    HRESULT UnregisterApplication(DWORD, const GUID&) override { return DP_E_NOTIMPL; }
    HRESULT WaitForConnectionSettings(DWORD) override { return DP_E_NOTIMPL; }

    // The reference is valid only while this object lives.
    TvrDirectPlayLobby& Implementation() { return *fImp; }

private:
    // Owned: created in the constructor and deleted in the destructor.
    TvrDirectPlayLobby* fImp;
};

} // namespace Tevra
