#include "platform/media/options/OptionsSupport.h"

#include "Pellum/Win32Registry.h"
#include "platform/shell/CMacGame.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/shell/ProcessUtilities.h"

#include <cstring>
#include <string>

CString StartupText(SInt32 index)
{
    return GetIndexedString(kStringsStartup, index);
}

const char* OptionsSettingsKey()
{
    CMacGame* shell = CMacGame::GetInstance();
    const char* key = shell ? shell->GetStringProperty(FourCharCodeOf("regk")) : nullptr;
    return key ? key : "";
}

CString OptionsSettingsKeyText()
{
    return CString(OptionsSettingsKey());
}

bool ReadSettingBool(const char* key, const char* name, bool fallback)
{
    bool value = fallback;
    RegQueryBool(HKEY_CURRENT_USER, key, name, &value);
    return value;
}

UInt32 ReadSettingDWORD(const char* key, const char* name, UInt32 fallback)
{
    DWORD value = 0;
    return RegQueryDWORD(HKEY_CURRENT_USER, key, name, &value) ? value : fallback;
}

bool ReadSettingBytes(const char* key, const char* name, void* out, size_t size)
{
    // One byte more than wanted tells a longer value from an exact one.
    std::vector<UInt8> buffer(size + 1);
    DWORD got = DWORD(buffer.size());
    if (!RegQueryData(HKEY_CURRENT_USER, key, name, buffer.data(), &got) || got != size)
        return false;
    std::memcpy(out, buffer.data(), size);
    return true;
}

CString ReadSettingString(const char* key, const char* name)
{
    CString value;
    RegQueryString(HKEY_CURRENT_USER, key, name, value);
    return value;
}

void WriteSettingBool(const char* key, const char* name, bool value)
{
    RegWriteBool(HKEY_CURRENT_USER, key, name, value);
}

void WriteSettingDWORD(const char* key, const char* name, UInt32 value)
{
    RegWriteDWORD(HKEY_CURRENT_USER, key, name, value);
}

void WriteSettingString(const char* key, const char* name, const CString& value)
{
    RegWriteString(HKEY_CURRENT_USER, key, name, value);
}

void WriteSettingBytes(const char* key, const char* name, const void* data, size_t size)
{
    RegWriteData(HKEY_CURRENT_USER, key, name, data, DWORD(size), REG_BINARY);
}

void DeleteSetting(const char* key, const char* name)
{
    HKEY open = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, 0, &open) == 0 && open) {
        RegDeleteValueA(open, name);
        RegCloseKey(open);
    }
}

CString LimitLength(const CString& text, SInt32 maximum)
{
    if (maximum < 0 || text.GetLength() <= UInt32(maximum))
        return text;
    return text.Left(UInt32(maximum));
}

namespace {

std::string UTF8(const CString& text)
{
    return text.GetStdString(kCFStringEncodingUTF8);
}

CString FromUTF8(const std::string& text)
{
    return CString(text.c_str(), -1, kCFStringEncodingUTF8);
}

// The first occurrence at or after from replaced; from moves past the insertion.
bool ReplaceOnce(std::string& text, const std::string& find, const std::string& replacement, size_t& from)
{
    const size_t at = text.find(find, from);
    if (at == std::string::npos)
        return false;
    text.replace(at, find.size(), replacement);
    from = at + replacement.size();
    return true;
}

} // namespace

CString InsertText(const CString& pattern, const CString& first, const CString& second)
{
    std::string text = UTF8(pattern);
    size_t from = 0;
    // Searching on after each insertion leaves a "%s" inside the inserted text as it is.
    if (ReplaceOnce(text, "%s", UTF8(first), from))
        ReplaceOnce(text, "%s", UTF8(second), from);
    return FromUTF8(text);
}

CString InsertNumber(const CString& pattern, long number)
{
    std::string text = UTF8(pattern);
    size_t from = 0;
    for (const char* marker : {"%ld", "%lu", "%d", "%i", "%u"}) {
        if (ReplaceOnce(text, marker, std::to_string(number), from))
            break;
    }
    return FromUTF8(text);
}

std::vector<CString> SplitArguments(const CString& text)
{
    std::vector<CString> arguments;
    const std::string utf8 = UTF8(text);
    size_t start = 0;
    while (start <= utf8.size()) {
        size_t end = utf8.find(' ', start);
        if (end == std::string::npos)
            end = utf8.size();
        if (end > start)
            arguments.push_back(FromUTF8(utf8.substr(start, end - start)));
        start = end + 1;
    }
    return arguments;
}

CString JoinArguments(const std::vector<CString>& arguments)
{
    CString joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i)
            joined += CString(" ");
        joined += arguments[i];
    }
    return joined;
}

namespace {

RelaunchHook gRelaunchHook = nullptr;

} // namespace

void SetRelaunchHook(RelaunchHook hook)
{
    gRelaunchHook = hook;
}

void RelaunchAfter(UInt32 seconds)
{
    if (gRelaunchHook)
        gRelaunchHook(seconds);
    else
        RelaunchApplication(seconds);
}

namespace {

OptionsAlertHook gAlertHook = nullptr;

} // namespace

void SetOptionsAlertHook(OptionsAlertHook hook)
{
    gAlertHook = hook;
}

SInt16 ShowOptionsAlert(SInt32 code)
{
    if (gAlertHook)
        return gAlertHook(code);
    CMacGame* shell = CMacGame::GetInstance();
    return shell ? shell->ShowAlert(code, CString(), CString()) : 0;
}

namespace {

OptionsURLHook gURLHook = nullptr;

} // namespace

void SetOptionsURLHook(OptionsURLHook hook)
{
    gURLHook = hook;
}

void OpenOptionsURL(const CString& url)
{
    if (gURLHook)
        gURLHook(url);
    else
        LaunchURL(url);
}
