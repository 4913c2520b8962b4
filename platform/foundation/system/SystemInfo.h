#pragma once

#include "platform/foundation/strings/CString.h"

#include <cstdint>

// What the program learns of the machine and the system, functions of system
// frameworks by name, shell commands, resource files, and the framework's
// language numbers.

// System queries; 0 or false when the system cannot answer.
int32_t GetGestaltValue(uint32_t selector);
// The system version as BCD (0x1068 for 10.6.8); 0 when it cannot be asked.
uint32_t GetSystemVersion();
// Pins the version GetSystemVersion answers (tests of version rules); 0 asks
// the system again.
void SetSystemVersion(uint32_t bcdVersion);
bool IsMacOSX();
CString GetSystemVersionString();
// "%x.%x.%x" of major (bits 8-15), minor (4-7) and release (0-3); "%x.%x"
// when the release digit is 0.
CString GetVersionString(uint32_t bcdVersion);
uint64_t GetPhysicalMemorySize();
// The number of processors; 0 when it cannot be asked.
int GetProcessorCount();
// Processor clock in MHz.
int32_t GetProcessorSpeed();
uint32_t GetQuickTimeVersion();
bool IsQuickTime5();
bool IsInClassicEnvironment();
bool IsClassicActive();
bool IsAquaMenuLayout();

// Frameworks: the host layer's stand-ins, registered by framework file name.
using FrameworkBundle = const void*;
using FrameworkFunctionPtr = void (*)();
// 0 with the bundle handed out; -4960 when the framework is not available.
OSStatus LoadSystemFramework(const CString& frameworkName, FrameworkBundle* bundle);
FrameworkFunctionPtr GetFrameworkFunction(const CString& framework, const CString& function);
FrameworkFunctionPtr GetFrameworkFunctionCF(CFStringRef framework, CFStringRef function);
// Null unless the name, in small letters, holds ".framework" after its first character.
FrameworkFunctionPtr GetFrameworkFunctionIfAvailable(const CString& framework, const CString& function);

// Runs a fixed command text with /bin/sh -c and returns what it wrote to its
// standard output, read as Mac Roman text. Output is cut at 16 MiB and the
// command ended after 120 seconds; either is logged. Outside text placed in
// a command must pass through QuoteShellArgument.
CString RunShellCommand(const CString& command);
// One shell word holding the text exactly (UTF-8), whatever it contains.
CString QuoteShellArgument(const CString& text);

// Opens an HFS path's resource file read-only; its reference number, or -1.
int16_t OpenResourceFileAtPath(const CString& hfsPath);
// The main bundle's resource map, opened on the first call and kept.
int16_t GetMainBundleResourceMap();

// Language numbers: 0 unknown, 1 English (US), 2 English (UK), 3 and 4
// Chinese simplified and traditional, then the two-letter ISO 639 codes in
// alphabetical order from 5 ("aa") to 142 ("zu").
int GetLanguageForName(const CString& name);
// Mac OS language codes 0-94; 0 for any other code.
int GetLanguageForMacLanguageCode(int code);
// The user's language from the locale (LC_ALL, LC_MESSAGES, LANG), through
// the name table; 1 (English) when none is set or known.
int GetUserLanguage();

// The application's version resource ('vers').
class CVersionInfo {
public:
    CVersionInfo();
    explicit CVersionInfo(int16_t resourceIndex);
    virtual ~CVersionInfo();

    // Index 0 means the first 'vers' resource, or the second when there is
    // no first. Without a (well-formed) resource the record is unchanged.
    void Load(int16_t resourceIndex);

    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t fixLevel = 0;
    uint16_t stage = 0;
    uint16_t nonRelease = 0;
    uint16_t region = 0;
    CString stageName;  // "Development", "Alpha", "Beta" or "Release"
};
