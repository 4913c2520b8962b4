/*
 * Runs the lobby through its public interface against launch records that the tests set
 * themselves. Launch writes the process-wide record and a Lobby built afterwards copies it, so
 * that order matters in each test. The cases cover refusal without a launcher, the contents of the
 * connection settings, address building, and a real host and joiner talking over loopback. The
 * fixture resets the shared launch record and discovery port after each test.
 */
#include "Tevra/Source/DirectPlay/DirectPlayLobby.h"
#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"
#include "Tevra/Source/DirectPlay/LobbyLaunch.h"

#include "Pellum/Win32Registry.h"
#include "host/fs/SpecialFolders.h"
#include "host/lan/LanDiscovery.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/network/NetworkAddresses.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

using namespace Tevra;

namespace {

const GUID kLobby3A = {0x2DB72491, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kLobby3 = {0x2DB72490, 0x652C, 0x11D1, {0xA7, 0xA8, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kDirectPlay4A = {0x0AB1C531, 0x4745, 0x11D1, {0xA7, 0xA1, 0x00, 0x00, 0xF8, 0x03, 0xAB, 0xFC}};
const GUID kGame = {0xFEEDF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};

// Holds one reference for the length of a scope. The factory returns the object without one, so
// AddRef here is what the Release in the destructor balances.
struct Lobby {
    ImpDirectPlayLobby* l;
    explicit Lobby(const GUID& id = kLobby3A) : l(static_cast<ImpDirectPlayLobby*>(TvrCreateDirectPlayLobby(id)))
    {
        l->AddRef();
    }
    ~Lobby() { l->Release(); }
    ImpDirectPlayLobby* operator->() { return l; }
};

// Must run before the Lobby is made, as the lobby reads the record only in its constructor. An
// empty player name stands for a game that no launcher started.
void Launch(bool host, const char* player, const char* address, UInt16 port)
{
    TvrLaunchInfo record;
    record.isHost = host;
    record.maxPlayers = 4;
    record.gameTitle = CString("Duel");
    record.playerName = CString(player);
    record.hostAddress = CString(address);
    record.port = port;
    SetLobbyLaunchRecord(record);
}

// Binding with port 0, left by the zeroed address, makes the system pick an unused port.
// getsockname then reads it back, and the socket is closed so that the hosted session can bind it.
UInt16 FreePort()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    close(s);
    return ntohs(a.sin_port);
}

// Has the shape RegisterClassCreator expects. It adds the reference CoCreateInstance's caller will
// own, and returns the IUnknown pointer itself, because ConnectEx casts the void pointer back to
// exactly that type.
void* MakeDirectPlay(const GUID* id)
{
    Pellum::IUnknown* made = TvrCreateDirectPlay(*id);
    made->AddRef();
    return made;
}

class DirectPlayLobby : public ::testing::Test {
protected:
    void SetUp() override { host::lan::SetDiscoveryPort(0); }
    void TearDown() override
    {
        // The record is process-wide, so a default one is put back to keep a launch from leaking
        // into the next test.
        SetLobbyLaunchRecord(TvrLaunchInfo());
        host::lan::SetDiscoveryPort(host::lan::kDefaultPort);
    }
};

TEST_F(DirectPlayLobby, AGameNotStartedByALauncherIsRefused)
{
    // The address and port are filled in, which shows that the missing player name alone causes
    // the refusal.
    Launch(false, "", "10.0.0.1", 2302);
    Lobby lobby;
    EXPECT_FALSE(lobby.l->Implementation().IsLaunched());
    DPLCONNECTION c;
    DWORD size = sizeof c;
    EXPECT_EQ(lobby->GetConnectionSettings(0, &c, &size), DPERR_UNAVAILABLE);
    void* out = &c;
    EXPECT_EQ(lobby->ConnectEx(0, kDirectPlay4A, &out, nullptr), DPERR_UNAVAILABLE);
    EXPECT_EQ(lobby->SetConnectionSettings(0, 0, nullptr), DP_OK);
    EXPECT_EQ(lobby->Connect(0, nullptr, nullptr), DP_E_NOTIMPL);
}

TEST_F(DirectPlayLobby, ConnectionSettingsFromTheLaunchRecord)
{
    // A settings store of the test's own, dropped afterwards.
    ASSERT_EQ(OpenRegistryFile("Tevra Play Tests:Registry.xml", host::fs::kUserDomain, host::fs::FourCC("asup")), 0);
    // Cleanup sits in a destructor because a failing ASSERT returns from the test early. Saving is
    // off while the store closes, so the test's values are not written out, and is then turned on
    // again for later users.
    struct Closer {
        ~Closer()
        {
            GetSharedRegistry().SetSaveEnabled(false);
            GetSharedRegistry().Close();
            GetSharedRegistry().SetSaveEnabled(true);
        }
    } closer;
    const UInt8* raw = reinterpret_cast<const UInt8*>(&kGame);
    // Has to precede the Lobby, whose constructor reads the 16 bytes of this value into
    // guidApplication.
    RegWriteData(HKEY_CURRENT_USER, "Software\\Tevra\\DirectPlay\\Config", "LobbyGUID", raw, 16, REG_BINARY);
    Launch(true, "Ann", "10.1.2.3", 4000);
    Lobby lobby;
    DPLCONNECTION c;
    // One byte short of the structure, the largest size that must still be refused.
    DWORD size = sizeof c - 1;
    EXPECT_EQ(lobby->GetConnectionSettings(0, &c, &size), DPERR_BUFFERTOOSMALL);
    EXPECT_EQ(size, sizeof c);
    size = 0;
    EXPECT_EQ(lobby->GetConnectionSettings(0, nullptr, &size), DPERR_BUFFERTOOSMALL);
    // Passes the size that the refused call just wrote, as a real caller would.
    ASSERT_EQ(lobby->GetConnectionSettings(0, &c, &size), DP_OK);
    EXPECT_EQ(c.dwSize, sizeof c);
    EXPECT_EQ(c.dwFlags, DWORD(DPLCONNECTION_CREATESESSION));
    EXPECT_EQ(c.guidSP, DPSPGUID_TCPIP);
    EXPECT_STREQ(static_cast<const char*>(c.lpAddress), "10.1.2.3:4000");
    EXPECT_EQ(c.dwAddressSize, 14u);
    EXPECT_EQ(c.lpSessionDesc->dwSize, sizeof(DPSESSIONDESC2));
    EXPECT_EQ(c.lpSessionDesc->dwMaxPlayers, 4u);
    EXPECT_EQ(c.lpSessionDesc->guidApplication, kGame);
    EXPECT_STREQ(c.lpSessionDesc->lpszSessionNameA, "Duel");
    EXPECT_EQ(c.lpPlayerName->dwSize, sizeof(DPNAME));
    EXPECT_STREQ(c.lpPlayerName->lpszShortNameA, "Ann");

    // The wide form hands out UTF-16 texts; a joiner's flags.
    Launch(false, "Bo", "", 4000);
    // Reads the second record, while the first lobby keeps its own copy of the host's launch.
    Lobby wide(kLobby3);
    ASSERT_EQ(wide->GetConnectionSettings(0, &c, &size), DP_OK);
    EXPECT_EQ(c.dwFlags, DWORD(DPLCONNECTION_JOINSESSION));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(c.lpPlayerName->lpszShortName)), u"Bo");
    // An empty host address is this machine's.
    EXPECT_EQ(std::string(static_cast<const char*>(c.lpAddress)),
              FormatIPv4Address(GetLocalIPv4Address()).GetStdString() + ":4000");

    void* other = nullptr;
    // The query makes a new lobby instead of returning the same one, hence the different pointer
    // and the count of exactly 1 to release.
    ASSERT_EQ(lobby->QueryInterface(kLobby3, &other), DP_OK);
    EXPECT_NE(other, lobby.l);
    EXPECT_EQ(static_cast<ImpDirectPlayLobby*>(other)->GetRefCount(), 1);
    static_cast<ImpDirectPlayLobby*>(other)->Release();
    // The pointer still holds the released lobby's address, so the null check that follows proves
    // that a refused query clears it.
    EXPECT_EQ(lobby->QueryInterface(kDirectPlay4A, &other), DP_E_NOTIMPL);
    EXPECT_EQ(other, nullptr);
}

TEST_F(DirectPlayLobby, AddressesFromElements)
{
    Lobby lobby;
    const std::string local = FormatIPv4Address(GetLocalIPv4Address()).GetStdString();
    const char host[] = "192.168.7.9";
    const UInt16 port = 6112;
    // Each case lists the elements and the text they must give. Sizes of host texts include the
    // terminator, so the "empty host" element of size 1 holds only a zero byte and falls back to
    // the local address.
    const struct {
        const char* what;
        std::vector<DPCOMPOUNDADDRESSELEMENT> elements;
        std::string text;
    } cases[] = {
        {"host only", {{DPAID_INet, sizeof host, const_cast<char*>(host)}}, "192.168.7.9:2302"},
        {"host and port",
         {{DPAID_ServiceProvider, 16, const_cast<GUID*>(&DPSPGUID_TCPIP)},
          {DPAID_INet, sizeof host, const_cast<char*>(host)},
          {DPAID_INetPort, 2, const_cast<UInt16*>(&port)}},
         "192.168.7.9:6112"},
        {"nothing", {}, local + ":2302"},
        {"empty host", {{DPAID_INet, 1, const_cast<char*>("")}}, local + ":2302"},
    };
    for (const auto& c : cases) {
        char text[64];
        DWORD size = 0;
        EXPECT_EQ(lobby->CreateCompoundAddress(c.elements.data(), DWORD(c.elements.size()), nullptr, &size),
                  DPERR_BUFFERTOOSMALL)
            << c.what;
        EXPECT_EQ(size, c.text.size() + 1) << c.what;
        size = sizeof text;
        ASSERT_EQ(lobby->CreateCompoundAddress(c.elements.data(), DWORD(c.elements.size()), text, &size), DP_OK)
            << c.what;
        EXPECT_EQ(std::string(text), c.text) << c.what;
    }
    char text[64];
    DWORD size = sizeof text;
    // On return size has dropped from 64 to the 17 bytes used, and that value is what the
    // enumeration below passes on.
    ASSERT_EQ(lobby->CreateAddress(DPSPGUID_TCPIP, DPAID_INet, host, sizeof host, text, &size), DP_OK);
    EXPECT_STREQ(text, "192.168.7.9:2302");

    // The callback is a plain function pointer, so the lambda cannot capture; it stores what it
    // saw through the context pointer.
    struct Seen {
        GUID type;
        DWORD size;
        const void* data;
    } seen = {};
    EXPECT_EQ(lobby->EnumAddress(
                  [](const GUID& type, DWORD n, const void* data, void* context) -> BOOL {
                      *static_cast<Seen*>(context) = {type, n, data};
                      return FALSE;
                  },
                  text, size, &seen),
              DP_OK);
    EXPECT_EQ(seen.type, DPAID_INet);
    EXPECT_EQ(seen.size, size);
    EXPECT_EQ(seen.data, text);
}

TEST_F(DirectPlayLobby, ConnectExHostsOnOneSideAndJoinsOnTheOther)
{
    // ConnectEx creates its object through CoCreateInstance using the interface id as class id, so
    // a creator has to be registered under this id first.
    RegisterClassCreator(&MakeDirectPlay, kDirectPlay4A);
    const UInt16 port = FreePort();
    Launch(true, "Ann", "127.0.0.1", port);
    Lobby hostLobby;
    void* hosted = nullptr;
    ASSERT_EQ(hostLobby->ConnectEx(0, kDirectPlay4A, &hosted, nullptr), DP_OK);
    auto* host = static_cast<ImpDirectPlay*>(hosted);
    EXPECT_EQ(host->Implementation().GetPort(), port);

    // Replaces the shared record; the hosted session is already open and hostLobby has its own
    // copy, so neither is affected.
    Launch(false, "Bo", "127.0.0.1", port);
    Lobby joinLobby;
    void* joined = nullptr;
    ASSERT_EQ(joinLobby->ConnectEx(0, kDirectPlay4A, &joined, nullptr), DP_OK);
    auto* joiner = static_cast<ImpDirectPlay*>(joined);
    EXPECT_GT(joiner->Implementation().GetOwnNetworkId(), 1);
    DPSESSIONDESC2 d;
    DWORD size = sizeof d;
    ASSERT_EQ(joiner->GetSessionDesc(&d, &size), DP_OK);
    EXPECT_STREQ(d.lpszSessionNameA, "Duel");
    EXPECT_EQ(d.dwMaxPlayers, 4u);
    // The joiner leaves first, then the host's release ends the session that the last check needs
    // gone.
    joiner->Release();
    host->Release();

    // Nothing hosts there any more: the join fails.
    void* none = &size;
    EXPECT_EQ(joinLobby->ConnectEx(0, kDirectPlay4A, &none, nullptr), DPERR_CANTCREATESESSION);
    EXPECT_EQ(none, nullptr);
}

} // namespace
