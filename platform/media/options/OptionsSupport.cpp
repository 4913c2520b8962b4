/*
 * Gives the options panels typed access to settings under HKEY_CURRENT_USER, edits their texts,
 * and routes relaunching, alerts and links through replaceable hooks. Callers pass the settings
 * key with each read or write, and the application's own key is asked from the shell on every
 * call. Text is converted to UTF-8 for searching and splitting and back again afterwards. The
 * hooks are process-wide pointers without locking, so set them before the dialog can use them. The
 * language preference is kept outside the settings store, in a property list of its own.
 */
#include "platform/media/options/OptionsSupport.h"

#include "Pellum/Win32Registry.h"
#include "host/cf/Bundle.h"
#include "host/cf/LocalizedStrings.h"
#include "host/cf/PropertyList.h"
#include "platform/shell/CMacGame.h"
#include "platform/foundation/network/NetworkAddresses.h"
#include "platform/shell/ProcessUtilities.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

CString StartupText(SInt32 index)
{
    return GetIndexedString(kStringsStartup, index);
}

const char* OptionsSettingsKey()
{
    CMacGame* shell = CMacGame::GetInstance();
    const char* key = shell ? shell->GetStringProperty(FourCharCodeOf("regk")) : nullptr;
    // Callers get a usable C string even when there is no shell or it has no such property.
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
    // The query's result decides, not the value, so a stored 0 is returned as 0 and not replaced
    // by the fallback.
    return RegQueryDWORD(HKEY_CURRENT_USER, key, name, &value) ? value : fallback;
}

bool ReadSettingBytes(const char* key, const char* name, void* out, size_t size)
{
    // One byte more than wanted tells a longer value from an exact one.
    std::vector<UInt8> buffer(size + 1);
    DWORD got = DWORD(buffer.size());
    // For size 8 the buffer holds 9 bytes: a 4-byte value gives got = 4 and is refused. On false,
    // out has not been touched.
    if (!RegQueryData(HKEY_CURRENT_USER, key, name, buffer.data(), &got) || got != size)
        return false;
    std::memcpy(out, buffer.data(), size);
    return true;
}

CString ReadSettingString(const char* key, const char* name)
{
    CString value;
    // The query's result is dropped, so the caller gets no sign of whether the value existed.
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
    // The type is REG_BINARY whatever the bytes mean; a reader has to know their size and layout.
    RegWriteData(HKEY_CURRENT_USER, key, name, data, DWORD(size), REG_BINARY);
}

void DeleteSetting(const char* key, const char* name)
{
    HKEY open = nullptr;
    // Opens the key rather than creating it, so deleting from an absent key leaves no empty key
    // behind.
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, 0, &open) == 0 && open) {
        RegDeleteValueA(open, name);
        RegCloseKey(open);
    }
}

CString LimitLength(const CString& text, SInt32 maximum)
{
    // A negative maximum means no limit, while 0 cuts the text to nothing.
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
    // For "a %s b" and "xy" the marker is at 2 and from becomes 4. When nothing is found, both
    // text and from stay as they were.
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
    // The order of this list decides, not the position in the text: "%d of %ld" with 5 becomes "%d
    // of 5". Just one marker is replaced, and the number is written as signed even for "%u".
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
        // Searching bytes is enough, as no multi-byte UTF-8 sequence contains a blank. For "a  b"
        // the pieces end at 1, 2 and 4; the middle one is empty and dropped, and start becomes 5,
        // past the size, which ends the loop.
        size_t end = utf8.find(' ', start);
        if (end == std::string::npos)
            end = utf8.size();
        if (end > start)
            arguments.push_back(FromUTF8(utf8.substr(start, end - start)));
        start = end + 1;
    }
    return arguments;
}

// Not an exact inverse of SplitArguments: runs of blanks come back as one, and an argument that
// contains a blank is split at the next pass.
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
    // The hook is looked up at each call, so a change applies from the next relaunch on.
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
    // Without a hook or a shell no alert appears and the result is 0.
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

namespace {

// An empty path means there is no shell or no support folder; both users of the path test for it
// before touching the disk.
std::filesystem::path PreferencesFile()
{
    CMacGame* shell = CMacGame::GetInstance();
    if (!shell)
        return std::filesystem::path();
    const CFile folder = shell->GetSupportFolder(CString(), true);
    const std::string path = folder.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8);
    if (path.empty())
        return std::filesystem::path();
    return std::filesystem::path(path) / "Preferences.plist";
}

// Works character by character, so the ampersands it adds are not escaped again. Quotes may stay
// as they are because the text is used only as element content, not in attributes.
std::string EscapeXML(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

void SetAppleLanguagesPreference(const std::vector<CString>& languages)
{
    std::vector<std::string> order;
    for (const CString& language : languages)
        order.push_back(UTF8(language));
    // Done before the path is checked, so the running process gets the new order even if no file
    // can be written.
    host::cf::SetPreferredLanguages(order);
    const std::filesystem::path file = PreferencesFile();
    if (file.empty())
        return;
    std::error_code error;
    if (order.empty()) {
        // With the error code, an already absent file raises no exception.
        std::filesystem::remove(file, error);
        return;
    }
    // The file is rewritten whole with this one key; any other key kept in it would be lost here,
    // and also by the removal above.
    std::ofstream out(file, std::ios::trunc);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>AppleLanguages</key><array>";
    for (const std::string& language : order)
        out << "<string>" << EscapeXML(language) << "</string>";
    out << "</array>\n</dict></plist>\n";
}

// A missing or unreadable file, a wrong root type and an absent key all give an empty list; items
// that are not strings are skipped.
std::vector<CString> GetAppleLanguagesPreference()
{
    std::vector<CString> languages;
    const std::filesystem::path file = PreferencesFile();
    host::cf::PlistValue list;
    if (file.empty() || !host::cf::ReadPropertyListFile(file.string(), list) ||
        !list.Is(host::cf::PlistValue::Type::Dictionary))
        return languages;
    const host::cf::PlistValue* array = list.Find("AppleLanguages");
    if (!array || !array->Is(host::cf::PlistValue::Type::Array))
        return languages;
    for (const host::cf::PlistValue& item : array->GetArray())
        if (item.Is(host::cf::PlistValue::Type::String))
            languages.push_back(FromUTF8(item.GetString()));
    return languages;
}

std::vector<CString> GetBundleLocalizations()
{
    std::vector<std::string> names;
    const host::cf::Bundle* bundle = host::cf::Bundle::Main();
    if (!bundle)
        return {};
    std::error_code error;
    // With the error code, a folder that cannot be opened gives no entries and so an empty result.
    for (const auto& entry : std::filesystem::directory_iterator(bundle->ResourcesPath(), error)) {
        const std::string name = entry.path().filename().string();
        // The suffix is 6 characters long; requiring more keeps the subtraction from wrapping and
        // rejects a bare ".lproj". "en.lproj" has 8, is compared from 2 and yields "en".
        if (entry.is_directory(error) && name.size() > 6 && name.compare(name.size() - 6, 6, ".lproj") == 0 &&
            name != "Base.lproj")
            names.push_back(name.substr(0, name.size() - 6));
    }
    // Directory iteration has no defined order, so sorting keeps the result the same from run to
    // run.
    std::sort(names.begin(), names.end());
    std::vector<CString> out;
    for (const std::string& name : names)
        out.push_back(FromUTF8(name));
    return out;
}
