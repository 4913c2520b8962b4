#pragma once

#include <cstdint>
#include <string>

// System queries answered the way the Mac's Gestalt selectors answer them,
// from Linux sources, and a registry of framework functions by name.

namespace host::system {

constexpr int kGestaltUndefSelector = -5551;  // gestaltUndefSelectorErr

// The system version reported to the program: a documented constant, so the
// version tests keep the behaviour of the system the program was made for.
constexpr int32_t kSystemVersion = 0x1068;         // 10.6.8, BCD
constexpr int32_t kQuickTimeVersion = 0x07688000;  // 7.6.8 in the high 16 bits
// Used when the kernel reports no processor clock.
constexpr int32_t kFallbackProcessorMHz = 2000;

// The answer table:
//   'sysv' kSystemVersion; 'sys1' 10, 'sys2' 6, 'sys3' 8 (its parts)
//   'qtim' kQuickTimeVersion
//   'mclk' processor clock in MHz: /proc/cpuinfo "cpu MHz", else
//          /sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq, else the fallback
//   'cpus' online processors (sysconf)
//   'ram ', 'lram' physical memory in bytes, capped at 0x7FFFFFFF
//   'bbox' 0 (never inside the Classic environment)
//   'menu' 2 (the Aqua menu layout: Quit in the application menu)
// Any other selector gives kGestaltUndefSelector and leaves *response alone.
int Gestalt(uint32_t selector, int32_t* response);

// Physical memory in bytes (/proc/meminfo MemTotal); 0 when unknown.
uint64_t PhysicalMemoryBytes();
// Online processors; at least 1.
int ProcessorCount();
// Processor clock in MHz as 'mclk' answers it.
int32_t ProcessorMHz();

// Framework functions. Stand-ins of the host layer register themselves under
// the framework file name ("CoreServices.framework") and function name.
// Registered here: "System.framework" open, close, mmap, munmap and msync
// (the C library's own), "CoreServices.framework" UpdateSystemActivity.
using FrameworkFunction = void (*)();
void RegisterFrameworkFunction(const std::string& framework, const std::string& name, FrameworkFunction fn);
// Null when the framework or the function is unknown.
FrameworkFunction FindFrameworkFunction(const std::string& framework, const std::string& name);
// True when at least one function is registered under the framework.
bool HasFramework(const std::string& framework);

// Registers a stand-in at static-initialisation time.
struct FrameworkFunctionRegistration {
    FrameworkFunctionRegistration(const char* framework, const char* name, FrameworkFunction fn)
    {
        RegisterFrameworkFunction(framework, name, fn);
    }
};

} // namespace host::system

namespace host::system {

// Ticks (1/60 second) since the system started, as the Mac's TickCount counts them.
uint32_t TickCount();

} // namespace host::system
