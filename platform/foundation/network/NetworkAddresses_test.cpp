/*
 * Checks the address conversions, the reachability decision and the opening of web addresses. The
 * reachability tests install ProbeAnswer, whose static fields set the reply and count the calls.
 * OpenURLTest puts a script in front on PATH and compares what it wrote with the address passed
 * in. Both fixtures change process-wide state, so their TearDown puts back the probe, PATH and
 * DISPLAY.
 */
#include "platform/foundation/network/NetworkAddresses.h"

#include "platform/foundation/files/FilesTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

TEST(NetworkAddresses, DottedTextBothWays)
{
    EXPECT_EQ(FormatIPAddress(0xC0A80102).GetStdString(), "192.168.1.2");
    EXPECT_EQ(FormatIPAddress(0).GetStdString(), "0.0.0.0");
    EXPECT_EQ(FormatIPAddress(0xFFFFFFFF).GetStdString(), "255.255.255.255");
    const struct {
        const char* text;
        UInt32 address;
    } cases[] = {
        {"192.168.1.2", 0xC0A80102}, {"10.1", 0x0A010000}, {"10", 0x0A000000},   {"1.2.3.4.5", 0x01020304},
        {"1.2.3.256", 0},            {"300.1.1.1", 0},     {"", 0},              {"host.example", 0},
        {"255.255.255.255", 0xFFFFFFFF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseIPAddress(CString(c.text), false), c.address) << c.text;
}

TEST(NetworkAddresses, HardwareAddressIsLowerCaseHexWithLeadingZeros)
{
    // The bytes 0x0a, 0x00 and 0x01 would lose a digit without padding; 0x1B and 0xC2 show that
    // letters come out in lower case.
    const UInt8 bytes[6] = {0x0a, 0x1B, 0xff, 0x00, 0x01, 0xC2};
    EXPECT_EQ(FormatMACAddress(bytes).GetStdString(), "0a:1b:ff:00:01:c2");
}

TEST(NetworkAddresses, ResolvingNamesAndDottedText)
{
    EXPECT_EQ(ParseIPAddress(CString("localhost"), true), 0x7F000001u);
    EXPECT_EQ(ResolveIPv4Address(CString("127.0.0.2")), 0x7F000002u);
    // The "invalid" top-level domain is reserved, so no real host should ever answer to this name.
    EXPECT_EQ(ParseIPAddress(CString("no-such-host.invalid"), true), 0u);
    EXPECT_EQ(ParseIPAddress(CString(""), true), 0u);
}

// The state is static because a ReachabilityProbe is a plain function pointer and cannot carry an
// object. SetUp resets only the counter, so a test has to set flags and ok before it asks.
struct ProbeAnswer {
    static inline int calls;
    static inline UInt32 flags;
    static inline bool ok;
    static bool Probe(const char*, UInt32* out)
    {
        ++calls;
        *out = flags;
        return ok;
    }
};

class Reachability : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProbeAnswer::calls = 0;
        previous_ = SetReachabilityProbe(ProbeAnswer::Probe);
    }
    void TearDown() override
    {
        SetReachabilityProbe(previous_);
        // Removed here too, so that a switch left by a test cannot turn the network off for later
        // ones.
        std::filesystem::remove(Switch());
    }
    static std::filesystem::path Switch() { return ry::test::FilesRoot() / "Apps/ForceNoNetwork"; }
    ReachabilityProbe previous_ = nullptr;
};

TEST_F(Reachability, FlagsDecide)
{
    // The three questions share one decision, so each row is put to all of them. Reachable
    // together with connection required, 2 | 4 = 6, is refused, and a failed probe outweighs a
    // flag that says reachable.
    const struct {
        UInt32 flags;
        bool ok, reachable;
    } cases[] = {
        {kReachabilityReachable, true, true},
        {kReachabilityReachable | kReachabilityConnectionRequired, true, false},
        {kReachabilityConnectionRequired, true, false},
        {0, true, false},
        {kReachabilityReachable, false, false}, // the probe itself failed
    };
    for (const auto& c : cases) {
        ProbeAnswer::flags = c.flags;
        ProbeAnswer::ok = c.ok;
        EXPECT_EQ(IsHostReachable(CString("host.example")), c.reachable) << c.flags << " " << c.ok;
        EXPECT_EQ(IsInternetReachable(), c.reachable);
        EXPECT_EQ(IsNetworkAvailable(1), c.reachable);
    }
    EXPECT_FALSE(IsNetworkAvailable(2));
    EXPECT_FALSE(IsHostReachable(CString("")));
}

TEST_F(Reachability, SwitchFileMeansNoNetworkWithoutAsking)
{
    ProbeAnswer::flags = kReachabilityReachable;
    ProbeAnswer::ok = true;
    // The stream is a temporary, so the file exists and is closed when this statement ends. It
    // stays empty, since only its existence counts.
    std::ofstream(Switch()) << "";
    EXPECT_FALSE(IsHostReachable(CString("host.example")));
    EXPECT_FALSE(IsInternetReachable());
    EXPECT_FALSE(IsNetworkAvailable(1));
    // No calls at all shows that the switch is checked before the probe is asked.
    EXPECT_EQ(ProbeAnswer::calls, 0);
    // The interface is still reported.
    EXPECT_EQ(IsNetworkAvailable(0), GetInterfaceAddress(-1) != 0);
    std::filesystem::remove(Switch());
    EXPECT_TRUE(IsHostReachable(CString("host.example")));
    EXPECT_EQ(ProbeAnswer::calls, 1);
}

TEST_F(Reachability, TheSystemAnswerForTheLoopbackAndTheSetHost)
{
    // Null selects the system probe, so real look-ups follow; TearDown still restores the probe
    // saved by SetUp.
    SetReachabilityProbe(nullptr);
    EXPECT_TRUE(IsHostReachable(CString("localhost")));
    EXPECT_FALSE(IsHostReachable(CString("no-such-host.invalid")));
    // The fixture does not save this process-wide host, so the test puts it back itself.
    const CString host = GetInternetReachabilityHost();
    SetInternetReachabilityHost(CString("127.0.0.1"));
    EXPECT_TRUE(IsInternetReachable());
    SetInternetReachabilityHost(host);
}

// A stand-in opener on PATH that writes its arguments, one per line.
class OpenURLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bin_ = ry::test::FilesRoot() / "opener-bin";
        std::filesystem::create_directories(bin_);
        out_ = ry::test::FilesRoot() / "opened.txt";
        std::filesystem::remove(out_);
        const std::filesystem::path opener = bin_ / "xdg-open";
        // The script writes to a ".part" file and renames it when done, so a reader waiting for
        // the final name cannot see half the output.
        std::ofstream(opener) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out_.string()
                              << ".part'\nmv '" << out_.string() << ".part' '" << out_.string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        // Copied into a string, because a later setenv may invalidate the pointer from getenv.
        path_ = path ? path : "";
        const char* display = std::getenv("DISPLAY");
        display_ = display ? display : "";
        // The script's folder comes first, so a search along PATH finds it ahead of an installed
        // opener.
        setenv("PATH", (bin_.string() + ":" + path_).c_str(), 1);
    }
    void TearDown() override
    {
        setenv("PATH", path_.c_str(), 1);
        // An empty saved value stands for a variable that was not set.
        if (display_.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display_.c_str(), 1);
    }
    std::string WaitForOpened()
    {
        // The opener may still be running when OpenURL returns. 500 tries of 10 ms wait about five
        // seconds; if the file never appears, the result is an empty string.
        for (int i = 0; i < 500 && !std::filesystem::exists(out_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::filesystem::path bin_, out_;
    std::string path_, display_;
};

TEST_F(OpenURLTest, TheAddressIsTheOpenersOnlyArgument)
{
    setenv("DISPLAY", ":99", 1);
    // A shell would split or expand the space, the semicolon, the $(id) and the quotes. Getting
    // them back unchanged on one line shows that the address travelled as a single argument.
    const char* address = "http://example.invalid/a b?q=1;touch x&y=$(id)'\"";
    EXPECT_EQ(OpenURL(CString(address)), noErr);
    EXPECT_EQ(WaitForOpened(), std::string(address) + "\n");
}

TEST_F(OpenURLTest, EmptyAddressOrNoDesktop)
{
    setenv("DISPLAY", ":99", 1);
    EXPECT_EQ(OpenURL(CString("")), paramErr);
    EXPECT_EQ(LaunchURL(CString("")), paramErr);
    unsetenv("DISPLAY");
    // Such a session can count as a desktop even without DISPLAY, so the failure expected below
    // could not be relied on.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        GTEST_SKIP() << "a Wayland session is present";
    EXPECT_EQ(OpenURL(CString("http://example.invalid/")), memFullErr);
    EXPECT_FALSE(std::filesystem::exists(out_));
}

} // namespace
