/*
 * Answers questions about the system, its frameworks, the user's language and the program's
 * version resource. Most system facts come from Gestalt selectors through GetGestaltValue, and the
 * system version is cached in an atomic that SetSystemVersion can override. Framework lookups
 * first go through LoadSystemFramework, which keeps one handle per name. Languages are small
 * numbers, found from names, Mac language codes or the locale variables.
 */
#include "platform/foundation/system/SystemInfo.h"

#include "host/rsrc/ResourceFile.h"
#include "host/system/Gestalt.h"
#include "host/system/ShellCommand.h"
#include "platform/foundation/system/CDebugLog.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

// Packs four characters into a selector, first character highest, so "sysv" gives 0x73797376. The
// array type accepts only four-character literals, and the casts keep negative char values from
// spilling into the higher bytes.
constexpr uint32_t Code(const char (&c)[5])
{
    return (uint32_t(uint8_t(c[0])) << 24) | (uint32_t(uint8_t(c[1])) << 16) |
           (uint32_t(uint8_t(c[2])) << 8) | uint32_t(uint8_t(c[3]));
}

constexpr OSStatus kCoreFoundationUnknownErr = -4960;

// The two-letter codes in language-number order, from 5 on.
const char* const kIsoCodes[] = {
    "aa", "ab", "af", "am", "ar", "as", "ay", "az", "ba", "be", "bg", "bh", "bi", "bn", "bo", "br",
    "ca", "co", "cs", "cy", "da", "de", "dz", "el", "eo", "es", "et", "eu", "fa", "fi", "fj", "fo",
    "fr", "fy", "ga", "gd", "gl", "gn", "gu", "ha", "he", "hi", "hr", "hu", "hy", "ia", "id", "ie",
    "ik", "is", "it", "iu", "ja", "jw", "ka", "kk", "kl", "km", "kn", "ko", "ks", "ku", "ky", "la",
    "ln", "lo", "lt", "lv", "mg", "mi", "mk", "ml", "mn", "mo", "mr", "ms", "mt", "my", "na", "ne",
    "nl", "no", "oc", "om", "or", "pa", "pl", "ps", "pt", "qu", "rm", "rn", "ro", "ru", "rw", "sa",
    "sd", "sg", "sh", "si", "sk", "sl", "sm", "sn", "so", "sq", "sr", "ss", "st", "su", "sv", "sw",
    "ta", "te", "tg", "th", "ti", "tk", "tl", "tn", "to", "tr", "ts", "tt", "tw", "ug", "uk", "ur",
    "uz", "vi", "vo", "wo", "xh", "yi", "yo", "za", "zh", "zu",
};
// A code's number is its position plus 5, so "aa" is 5 and "zu" is 142. Inserting or removing an
// entry would shift the numbers after it, which the other tables rely on.
static_assert(sizeof kIsoCodes / sizeof kIsoCodes[0] == 138);

const struct {
    const char* name;
    int language;
} kNamedLanguages[] = {
    {"en", 1}, {"English", 1}, {"en_US", 1}, {"en_GB", 2}, {"zh_CN", 3}, {"zh_TW", 4},
    {"Dutch", 85}, {"French", 37}, {"German", 26}, {"Italian", 55}, {"Japanese", 57}, {"Spanish", 30},
};

// Indexed by Mac language code, with 0 where there is no match. Code 1 gives 37, the number of
// "fr" above.
const int kMacLanguageCodes[95] = {
    2,   37,  26,  55,  85,  115, 30,  25,  93,  86,  45,  57,  9,   34,  28,  54,  81,  126, 47,
    3,   132, 46,  120, 64,  71,  91,  48,  31,  0,   0,   0,   0,   98,  3,   0,   39,  110, 97,
    23,  105, 106, 138, 111, 75,  15,  131, 14,  133, 60,  12,  0,   49,  59,  0,   67,  0,   122,
    77,  0,   92,  66,  65,  101, 19,  84,  100, 79,  18,  10,  43,  90,  89,  76,  63,  117, 118,
    104, 82,  0,   0,   134, 51,  123, 80,  0,   8,   121, 0,   109, 116, 0,   0,   0,   73,  29,
};

// Keys compared exactly and case-sensitively; built on the first lookup.
const std::map<std::string, int>& LanguageNames()
{
    // A local static is initialised once even when several threads arrive together, and the map is
    // only read afterwards, so lookups need no lock.
    static const std::map<std::string, int> names = [] {
        std::map<std::string, int> m;
        int number = 5;
        for (const char* code : kIsoCodes)
            m[code] = number++;
        for (const auto& entry : kNamedLanguages)
            m[entry.name] = entry.language;
        return m;
    }();
    return names;
}

// 0 means not read yet.
std::atomic<uint32_t> g_systemVersion{0};



} // namespace

// A failed query gives 0, which callers cannot tell from a real answer of 0.
int32_t GetGestaltValue(uint32_t selector)
{
    int32_t response = 0;
    return host::system::Gestalt(selector, &response) == 0 ? response : 0;
}

uint32_t GetSystemVersion()
{
    // Relaxed order is enough because no other data depends on this value. Two threads may both
    // ask Gestalt at first, and a failed query is not cached, so the next call asks again.
    uint32_t version = g_systemVersion.load(std::memory_order_relaxed);
    if (version == 0) {
        version = uint32_t(GetGestaltValue(Code("sysv")));
        g_systemVersion.store(version, std::memory_order_relaxed);
    }
    return version;
}

void SetSystemVersion(uint32_t bcdVersion)
{
    // A nonzero value replaces the system's answer for later calls, while 0 makes the next one ask
    // Gestalt again.
    g_systemVersion.store(bcdVersion, std::memory_order_relaxed);
}

bool IsMacOSX()
{
    // The version is binary-coded decimal, so 0x1000 stands for 10.0.0.
    return GetSystemVersion() >= 0x1000;
}

CString GetSystemVersionString()
{
    return GetVersionString(GetSystemVersion());
}

CString GetVersionString(uint32_t bcd)
{
    // Every hex digit is one decimal digit, so printing with %x gives the right text without
    // conversion: 0x1045 becomes "10.4.5", and 0x0920 becomes "9.2" because a zero release is left
    // out.
    const unsigned major = (bcd >> 8) & 0xFF;
    const unsigned minor = (bcd >> 4) & 0xF;
    const unsigned release = bcd & 0xF;
    CString text;
    if (release == 0)
        text.Format("%x.%x", major, minor);
    else
        text.Format("%x.%x.%x", major, minor, release);
    return text;
}

uint64_t GetPhysicalMemorySize()
{
    return host::system::PhysicalMemoryBytes();
}

int GetProcessorCount()
{
    return host::system::ProcessorCount();
}

int32_t GetProcessorSpeed()
{
    return GetGestaltValue(Code("mclk"));
}

uint32_t GetQuickTimeVersion()
{
    // The upper half holds the version proper, so 0x05028000 gives 0x0502, whose high byte is the
    // major number 5.
    return uint32_t(GetGestaltValue(Code("qtim"))) >> 16;
}

bool IsQuickTime5()
{
    const uint32_t v = GetQuickTimeVersion();
    return v != 0 && (v >> 8) == 5;
}

bool IsInClassicEnvironment()
{
    return (GetGestaltValue(Code("bbox")) & 1) != 0;
}

bool IsClassicActive()
{
    return false;
}

bool IsAquaMenuLayout()
{
    return (GetGestaltValue(Code("menu")) & 2) != 0;
}

OSStatus LoadSystemFramework(const CString& frameworkName, FrameworkBundle* bundle)
{
    const std::string name = frameworkName.GetStdString(kCFStringEncodingUTF8);
    if (!host::system::HasFramework(name))
        return kCoreFoundationUnknownErr;
    // The bundle is the registry's name for it; it stays "loaded" for the run.
    static std::mutex lock;
    // The address of the map's value serves as the handle. Map nodes do not move when others are
    // added, so handles stay valid, and asking for the same name again yields the same one.
    static std::map<std::string, int> bundles;
    std::lock_guard<std::mutex> hold(lock);
    auto it = bundles.emplace(name, 0).first;
    if (bundle)
        *bundle = &it->second;
    return 0;
}

FrameworkFunctionPtr GetFrameworkFunction(const CString& framework, const CString& function)
{
    // An unknown framework ends here with null, before any function is looked up.
    if (LoadSystemFramework(framework, nullptr) != 0)
        return nullptr;
    return host::system::FindFrameworkFunction(framework.GetStdString(kCFStringEncodingUTF8),
                                               function.GetStdString(kCFStringEncodingUTF8));
}

FrameworkFunctionPtr GetFrameworkFunctionCF(CFStringRef framework, CFStringRef function)
{
    return GetFrameworkFunction(CString(framework, false), CString(function, false));
}

FrameworkFunctionPtr GetFrameworkFunctionIfAvailable(const CString& framework, const CString& function)
{
    if (!IsMacOSX() || IsInClassicEnvironment())
        return nullptr;
    // The suffix is found in any case, but the name is passed on as given. "Carbon.framework"
    // gives position 6; position 0 would mean that no name stands before the suffix, and is
    // refused.
    const SInt32 at = framework.ToLower().Find(CString(".framework"));
    if (at < 1)
        return nullptr;
    return GetFrameworkFunction(framework, function);
}

CString RunShellCommand(const CString& command)
{
    // A cut or timed-out command is only logged, and the caller still receives whatever output was
    // collected.
    const host::system::CommandResult result =
        host::system::RunCommand(command.GetStdString(kCFStringEncodingUTF8));
    if (result.truncated)
        CDebugLog::GetInstance()->Log("RunShellCommand", kLogWarning, "output of '%s' cut at %zu bytes",
                                      command.GetUTF8(), result.output.size());
    if (result.timedOut)
        CDebugLog::GetInstance()->Log("RunShellCommand", kLogWarning, "'%s' timed out", command.GetUTF8());
    // The command is sent as UTF-8 but its output is decoded as Mac Roman, with the length passed
    // explicitly.
    return CString(result.output.c_str(), int(result.output.size()), kCFStringEncodingMacRoman);
}

CString QuoteShellArgument(const CString& text)
{
    const std::string quoted = host::system::ShellQuote(text.GetStdString(kCFStringEncodingUTF8));
    return CString(quoted.c_str(), int(quoted.size()), kCFStringEncodingUTF8);
}

// Tries the whole name first and then its first two characters, so "fr_CA" falls back to "fr" and
// gives 37, while "zh_TW" matches whole and gives 4. Case counts: "Swedish" shortens to "Sw",
// which is no key, and gives 0.
int GetLanguageForName(const CString& name)
{
    const auto& names = LanguageNames();
    const std::string text = name.GetStdString(kCFStringEncodingUTF8);
    auto it = names.find(text);
    if (it != names.end())
        return it->second;
    if (name.GetLength() >= 2) {
        it = names.find(CString(name, 0, 2).GetStdString(kCFStringEncodingUTF8));
        if (it != names.end())
            return it->second;
    }
    return 0;
}

int GetLanguageForMacLanguageCode(int code)
{
    return code >= 0 && code < 95 ? kMacLanguageCodes[code] : 0;
}

int GetUserLanguage()
{
    // The first variable that is set and not empty decides, so LC_ALL outranks LANG.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value)
            continue;
        std::string locale = value;
        locale = locale.substr(0, locale.find_first_of(".@"));  // "fr_CA.UTF-8" gives "fr_CA"
        if (locale == "C" || locale == "POSIX")
            return 1;
        const int language = GetLanguageForName(CString(locale.c_str(), -1, kCFStringEncodingUTF8));
        // An unrecognised locale gives 1, the number of "en", without trying the remaining
        // variables.
        return language ? language : 1;
    }
    return 1;
}

CVersionInfo::CVersionInfo() = default;

CVersionInfo::CVersionInfo(int16_t resourceIndex)
{
    Load(resourceIndex);
}

CVersionInfo::~CVersionInfo() = default;

void CVersionInfo::Load(int16_t resourceIndex)
{
    const host::rsrc::ResType kVers = host::rsrc::MakeType("vers");
    std::shared_ptr<const host::rsrc::Resource> r;
    // Index 0 means the first version resource, or the second if there is no first. Any other
    // index is tried alone.
    if (resourceIndex == 0) {
        r = host::rsrc::GetIndResource(kVers, 1);
        if (!r)
            r = host::rsrc::GetIndResource(kVers, 2);
    } else {
        r = host::rsrc::GetIndResource(kVers, resourceIndex);
    }
    // Six bytes are read below, so a missing or shorter resource leaves the fields as they were.
    if (!r || r->data.size() < 6)
        return;
    const std::vector<uint8_t>& d = r->data;
    majorVersion = d[0];
    // One byte carries two digits: 0x21 gives minor version 2 and fix level 1. The major version
    // keeps its byte undivided.
    minorVersion = d[1] >> 4;
    fixLevel = d[1] & 0xF;
    stage = d[2];
    nonRelease = d[3];
    region = uint16_t((d[4] << 8) | d[5]);  // big-endian, as the resource stores it
    // Any stage value not listed counts as a release.
    switch (stage) {
    case 0x20: stageName = CString("Development"); break;
    case 0x40: stageName = CString("Alpha"); break;
    case 0x60: stageName = CString("Beta"); break;
    default: stageName = CString("Release"); break;
    }
}
