/*
 * Formats and parses IPv4 addresses, looks up interface addresses and judges whether a host can be
 * reached. Addresses are held in host order and converted where they enter or leave a socket
 * structure. Reachability questions end in IsHostReachable, which looks for the switch file first,
 * then asks the installed probe or SystemProbe and reads the flags. One mutex guards the probe and
 * the internet host.
 */
#include "platform/foundation/network/NetworkAddresses.h"

#include "host/system/Spawn.h"
#include "platform/foundation/files/BundleFiles.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

constexpr auto kResolveTimeout = std::chrono::seconds(3);

std::mutex gLock;
CString gInternetHost("www.example.com");
ReachabilityProbe gProbe = nullptr;

// The first IPv4 address of a name or dotted text, in host order.
bool ResolveFirst(const std::string& name, UInt32* address)
{
    addrinfo hints{};
    // Limiting the answer to IPv4 is what makes the sockaddr_in cast below valid.
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (name.empty() || getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    *address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    freeaddrinfo(found);
    return true;
}

// Name look-ups have no time-out of their own: a late answer is dropped.
bool ResolveWithTimeout(const std::string& name, UInt32* address)
{
    // The promise is shared because the detached thread may still be resolving after the caller
    // has given up; its copy of the pointer keeps the promise alive until set_value has run. The
    // name is captured by value for the same reason.
    auto result = std::make_shared<std::promise<UInt32>>();
    std::future<UInt32> answer = result->get_future();
    std::thread([name, result] {
        UInt32 found = 0;
        result->set_value(ResolveFirst(name, &found) ? found : 0);
    }).detach();
    if (answer.wait_for(kResolveTimeout) != std::future_status::ready)
        return false;
    *address = answer.get();
    return *address != 0;
}

// Reachable when the name resolves and the kernel has a route to it; a
// datagram socket's connect sends nothing.
bool SystemProbe(const char* hostName, UInt32* flags)
{
    *flags = 0;
    UInt32 address = 0;
    // An unresolved name is an answer, not a failed probe: the result is true with no flags set.
    // False is left for the case where no socket can be made.
    if (!ResolveWithTimeout(hostName, &address))
        return true;
    const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return false;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    to.sin_addr.s_addr = htonl(address);
    if (connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0)
        *flags |= kReachabilityReachable;
    close(s);
    return true;
}

// The switch lies beside the application, where a partial path names it.
bool NetworkSwitchedOff()
{
    return GetFileBesideApplication(CString("ForceNoNetwork")).Exists();
}

} // namespace

CString FormatMACAddress(const UInt8 bytes[6])
{
    // Six pairs of digits and five colons make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", bytes[0], bytes[1], bytes[2], bytes[3],
                  bytes[4], bytes[5]);
    return CString(text);
}

CString FormatIPAddress(UInt32 address)
{
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return CString(text);
}

UInt32 ParseIPAddress(const CString& text, bool resolve)
{
    const std::string s = text.GetStdString();
    if (resolve) {
        UInt32 address = 0;
        return ResolveWithTimeout(s, &address) ? address : 0;
    }
    // Up to four dotted decimal parts; what follows the last one is ignored.
    UInt32 address = 0;
    size_t at = 0;
    for (int part = 0; part < 4; ++part) {
        if (at >= s.size() || s[at] < '0' || s[at] > '9')
            break;
        UInt32 value = 0;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            value = value * 10 + UInt32(s[at++] - '0');
            // Checking after each digit stops a long run of digits before it can overflow. One
            // part that is too large voids the whole address, including the parts already read.
            if (value > 255)
                return 0;
        }
        // The first part goes into the high byte: "10.1" gives 10 << 24 | 1 << 16, which is
        // 0x0A010000.
        address |= value << (24 - 8 * part);
        if (at >= s.size() || s[at] != '.')
            break;
        ++at;
    }
    return address;
}

UInt32 GetInterfaceAddress(SInt32 interfaceIndex)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    UInt32 found = 0;
    SInt32 index = 0;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET)
            continue;
        const UInt32 address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        // A negative index takes the first address that is up and not loopback. Other indexes
        // count IPv4 entries from 0 without looking at those flags, so the loopback has an index
        // as well, and an interface with two IPv4 addresses takes up two.
        if (interfaceIndex < 0) {
            if ((i->ifa_flags & IFF_UP) && !(i->ifa_flags & IFF_LOOPBACK)) {
                found = address;
                break;
            }
        } else if (index++ == interfaceIndex) {
            found = address;
            break;
        }
    }
    freeifaddrs(list);
    return found;
}

bool IsHostReachable(const CString& hostName)
{
    if (NetworkSwitchedOff())
        return false;
    ReachabilityProbe probe;
    {
        // The lock covers only the copying of the pointer. The probe runs without it, since a name
        // look-up can take seconds and would hold up the other users of the lock.
        std::lock_guard<std::mutex> held(gLock);
        probe = gProbe ? gProbe : SystemProbe;
    }
    UInt32 flags = 0;
    const std::string name = hostName.GetStdString();
    if (name.empty() || !probe(name.c_str(), &flags))
        return false;
    return (flags & kReachabilityReachable) && !(flags & kReachabilityConnectionRequired);
}

void SetInternetReachabilityHost(const CString& hostName)
{
    std::lock_guard<std::mutex> held(gLock);
    gInternetHost = hostName;
}

CString GetInternetReachabilityHost()
{
    std::lock_guard<std::mutex> held(gLock);
    return gInternetHost;
}

bool IsInternetReachable()
{
    return IsHostReachable(GetInternetReachabilityHost());
}

bool IsNetworkAvailable(SInt32 level)
{
    if (level == 0)
        return GetInterfaceAddress(-1) != 0;
    if (level == 1)
        return IsInternetReachable();
    return false;
}

OSErr OpenURL(const CString& address)
{
    if (address.IsEmpty())
        return paramErr;
    // The session is checked first, so without a desktop no opener is started; both failures give
    // the same code.
    if (!host::system::HasDesktopSession() || !host::system::OpenWithDesktop(address.GetStdString()))
        return memFullErr;
    return noErr;
}

// Returns the former probe so that a caller can put it back; null stands for the system's own
// answer in both directions.
ReachabilityProbe SetReachabilityProbe(ReachabilityProbe probe)
{
    std::lock_guard<std::mutex> held(gLock);
    const ReachabilityProbe previous = gProbe;
    gProbe = probe;
    return previous;
}
