/*
 * Answers system queries by four-character selector from Linux sources, and keeps a process-wide
 * table of functions found by framework and function name. Gestalt switches on the selector and
 * asks the memory, processor count and clock helpers, each of which has a fallback for a source
 * that gives nothing. The registration constants near the end fill the table during static
 * initialisation; later lookups share it under its mutex.
 */
#include "host/system/Gestalt.h"

#include <cmath>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace host::system {
namespace {

// Packs four characters with the first in the top byte: "sysv" gives 0x73797376. Going through
// uint8_t stops a negative char from spreading its sign bits, and constexpr lets the result serve
// as a case label.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

int32_t ReadCpuInfoMHz()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("cpu MHz", 0) != 0)
            continue;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const double mhz = std::strtod(line.c_str() + colon + 1, nullptr);
        // The first plausible line wins: "cpu MHz : 2394.454" gives 2394. Text that is no number
        // parses as 0 and is skipped, and the upper bound keeps the rounding inside int32_t.
        if (mhz >= 1.0 && mhz < 1e6)
            return int32_t(std::lround(mhz));
    }
    return 0;
}

int32_t ReadCpuFreqMHz()
{
    std::ifstream in("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
    long long khz = 0;
    // The kernel gives kHz, so 3600000 becomes 3600; anything below 1000 would round down to 0
    // MHz.
    if (in >> khz && khz >= 1000 && khz < 1000000000LL)
        return int32_t(khz / 1000);
    return 0;
}

struct Registry {
    std::mutex lock;
    std::map<std::pair<std::string, std::string>, FrameworkFunction> functions;
};

Registry& TheRegistry()
{
    // Built on first use, so a registration running in another object's static initialisation
    // finds a constructed table.
    static Registry registry;
    return registry;
}

} // namespace

uint64_t PhysicalMemoryBytes()
{
    std::ifstream in("/proc/meminfo");
    std::string key;
    unsigned long long kb = 0;
    std::string unit;
    // Each line is read as three words: key, number, unit. The number is in units of 1024 bytes.
    while (in >> key >> kb >> unit)
        if (key == "MemTotal:")
            return uint64_t(kb) * 1024;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) : 0;
}

int ProcessorCount()
{
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? int(n) : 1;
}

int32_t ProcessorMHz()
{
    // Measured once and then kept, so later calls give the same figure and read no files.
    static const int32_t mhz = [] {
        int32_t v = ReadCpuInfoMHz();
        if (v == 0)
            v = ReadCpuFreqMHz();
        return v ? v : kFallbackProcessorMHz;
    }();
    return mhz;
}

int Gestalt(uint32_t selector, int32_t* response)
{
    int32_t value = 0;
    switch (selector) {
    case Code("sysv"): value = kSystemVersion; break;
    case Code("sys1"): value = 10; break;
    case Code("sys2"): value = 6; break;
    case Code("sys3"): value = 8; break;
    case Code("qtim"): value = kQuickTimeVersion; break;
    case Code("mclk"): value = ProcessorMHz(); break;
    case Code("cpus"): value = ProcessorCount(); break;
    case Code("ram "):
    case Code("lram"): {
        const uint64_t bytes = PhysicalMemoryBytes();
        // The answer is a signed 32-bit number: 8 GiB would not fit and is reported as 0x7FFFFFFF.
        value = bytes > 0x7FFFFFFFu ? 0x7FFFFFFF : int32_t(bytes);
        break;
    }
    case Code("bbox"): value = 0; break;
    case Code("menu"): value = 2; break;
    default: return kGestaltUndefSelector;
    }
    // A null response is allowed and just tests whether the selector is known.
    if (response)
        *response = value;
    return 0;
}

void RegisterFrameworkFunction(const std::string& framework, const std::string& name, FrameworkFunction fn)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // A second registration under the same pair replaces the first.
    r.functions[{framework, name}] = fn;
}

FrameworkFunction FindFrameworkFunction(const std::string& framework, const std::string& name)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    auto it = r.functions.find({framework, name});
    return it == r.functions.end() ? nullptr : it->second;
}

bool HasFramework(const std::string& framework)
{
    Registry& r = TheRegistry();
    std::lock_guard<std::mutex> hold(r.lock);
    // Keys sort by framework and then by name, so the pair with an empty name comes before every
    // other entry of that framework. The first key at or after it tells whether there is one.
    auto it = r.functions.lower_bound({framework, std::string()});
    return it != r.functions.end() && it->first.first == framework;
}

namespace {

// The power manager's activity report: nothing to tell on Linux.
int16_t UpdateSystemActivity(uint8_t)
{
    return 0;
}

} // namespace

// Stand-ins of this file; they live in the same object as the registry, so
// they are registered whenever the registry is linked in.
const FrameworkFunctionRegistration kOpen("System.framework", "open", reinterpret_cast<FrameworkFunction>(&::open));
const FrameworkFunctionRegistration kClose("System.framework", "close", reinterpret_cast<FrameworkFunction>(&::close));
const FrameworkFunctionRegistration kMmap("System.framework", "mmap", reinterpret_cast<FrameworkFunction>(&::mmap));
const FrameworkFunctionRegistration kMunmap("System.framework", "munmap", reinterpret_cast<FrameworkFunction>(&::munmap));
const FrameworkFunctionRegistration kMsync("System.framework", "msync", reinterpret_cast<FrameworkFunction>(&::msync));
// The table holds all functions under one plain type; a caller must cast back to the true
// signature before calling.
const FrameworkFunctionRegistration kUpdateSystemActivity(
    "CoreServices.framework", "UpdateSystemActivity", reinterpret_cast<FrameworkFunction>(&UpdateSystemActivity));

} // namespace host::system

namespace host::system {

uint32_t TickCount()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole seconds and the rest are converted apart in 64 bits: 2.5 s gives 120 + 30 = 150. The
    // 32-bit result wraps after about 828 days, so compare ticks by unsigned difference.
    return uint32_t(uint64_t(ts.tv_sec) * 60 + uint64_t(ts.tv_nsec) * 60 / 1000000000);
}

} // namespace host::system
