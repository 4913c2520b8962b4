// The language lists, the preferred localisation, changing the language and
// the text encodings.
#include "platform/shell/CMacGame.h"

#include "Pellum/Win32Registry.h"
#include "Pellum/Win32System.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/system/LocalizedStrings.h"
#include "platform/foundation/system/SystemInfo.h"
#include "platform/media/options/OptionsSupport.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// SetLanguage stores this value as it stands and turns it into a real index only afterwards, so
// the registry keeps the wish to follow the system rather than the language it led to.
constexpr SInt32 kFollowSystemLanguage = 999;
constexpr uint16_t kJapanRegion = 14;

bool IsJapaneseOnlyBuild()
{
    CVersionInfo version(1);
    return version.region == kJapanRegion;
}

// A null "regk" answer becomes an empty string, so the registry calls get a valid C string.
const char* SetupKeyOf(CMacGame& game)
{
    const char* key = game.GetStringProperty(FourCharCodeOf("regk"));
    return key ? key : "";
}

std::string CodeOfLocalisation(const std::string& name);

// The bundle's localisations: the names of its ".lproj" folders, sorted.
std::vector<std::string> BundleLocalisations()
{
    std::vector<std::string> names;
    const CFile resources = GetBundleResourcesFolder();
    if (!resources.IsValid())
        return names;
    std::error_code error;
    const std::filesystem::path folder(resources.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8));
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // The length test keeps out a folder named just ".lproj", which would give an empty name.
        // "French.lproj" gives "French".
        if (entry.is_directory(error) && name.size() > 6 && name.compare(name.size() - 6, 6, ".lproj") == 0)
            names.push_back(name.substr(0, name.size() - 6));
    }
    // Directory order is unspecified; sorting makes the fallback in GetPreferredLanguage, the
    // first name, the same on each run.
    std::sort(names.begin(), names.end());
    return names;
}

// The user's languages, most preferred first, as lower-case codes ("fr").
std::vector<std::string> PreferredLanguageCodes()
{
    std::vector<std::string> codes;
    // Cuts a locale down to its language: "fr_FR.UTF-8" becomes "fr". "C" and "POSIX" name no
    // language and are dropped, as are empty values.
    auto add = [&](std::string value) {
        const size_t cut = value.find_first_of("_.@-");
        if (cut != std::string::npos)
            value.resize(cut);
        for (char& c : value)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (!value.empty() && value != "c" && value != "posix")
            codes.push_back(value);
    };
    // The languages chosen in the options dialog come before the system's.
    for (const CString& language : GetAppleLanguagesPreference())
        add(CodeOfLocalisation(language.GetStdString(kCFStringEncodingUTF8)));
    if (const char* list = std::getenv("LANGUAGE")) {
        std::string text(list);
        size_t start = 0;
        // The list is separated by colons: "de:fr" adds "de", then "fr". The test allows start to
        // equal the size, so a trailing colon gives one last empty piece, which add drops.
        while (start <= text.size()) {
            const size_t end = text.find(':', start);
            add(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
    }
    // These are in the POSIX order of precedence, the overriding variable first.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* value = std::getenv(variable))
            add(value);
    // English is the last resort. It may already be in the list, which does no harm because the
    // search stops at the first match.
    codes.push_back("en");
    return codes;
}

// The two-letter code of a localisation folder name ("French", "fr", "fr_FR").
std::string CodeOfLocalisation(const std::string& name)
{
    // Full names need this table; other names are cut at the region, so "pt_BR" gives "pt" and
    // "French" gives "fr".
    static const std::pair<const char*, const char*> kNames[] = {
        {"english", "en"}, {"french", "fr"},   {"german", "de"},    {"italian", "it"}, {"spanish", "es"},
        {"dutch", "nl"},   {"japanese", "ja"}, {"swedish", "sv"},   {"danish", "da"},  {"norwegian", "no"},
        {"finnish", "fi"}, {"polish", "pl"},   {"portuguese", "pt"}, {"russian", "ru"}, {"korean", "ko"},
    };
    std::string lower;
    for (char c : name)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& entry : kNames)
        if (lower == entry.first)
            return entry.second;
    const size_t cut = lower.find_first_of("_-");
    return cut == std::string::npos ? lower : lower.substr(0, cut);
}

} // namespace

CString CMacGame::GetLanguageName(SInt32 index)
{
    // Indices count from 0 and the string rows from 1: index 0 reads row 1.
    return GetIndexedString(kStringsLangNames, index + 1);
}

CString CMacGame::GetLanguageDisplayName(SInt32 index)
{
    return GetIndexedString(kStringsLangNamesLoc, index + 1);
}

SInt32 CMacGame::FindLanguageIndex(const CString& name)
{
    // The list has no stored length; the first empty row ends it, so the rows must follow each
    // other without a gap.
    for (SInt32 i = 0;; ++i) {
        const CString row = GetLanguageName(i);
        if (row.IsEmpty())
            return -1;
        if (row == name)
            return i;
    }
}

// Returns an index written as text, not a name. Without localisations it is "0"; when the chosen
// folder name is not in the language list it is "-1".
CString CMacGame::GetPreferredLanguage(bool)
{
    const std::vector<std::string> localisations = BundleLocalisations();
    if (localisations.empty())
        return CString("0");
    // The first localisation that matches the user's languages, in their order.
    std::string chosen = localisations.front();
    bool found = false;
    // The user's codes are the outer loop, so their order beats the alphabetical one: with English
    // and French folders and the codes "fr", "en", French is chosen.
    for (const std::string& code : PreferredLanguageCodes()) {
        for (const std::string& name : localisations)
            if (CodeOfLocalisation(name) == code) {
                chosen = name;
                found = true;
                break;
            }
        if (found)
            break;
    }
    CString text;
    text.Format("%d", int(FindLanguageIndex(CString(chosen.c_str(), -1, kCFStringEncodingUTF8))));
    return text;
}

// The resource file is closed before the language changes and the extra resources are opened after
// it. The setting is saved before OnLanguageChanged, so code called from there can already read
// the new value.
void CMacGame::SetLanguage(const CString& index)
{
    if (IsJapaneseOnlyBuild())
        return;
    SInt32 language = index.GetIntValue();
    CloseResourceFile();
    RegWriteDWORD(HKEY_CURRENT_USER, SetupKeyOf(*this), "Language", DWORD(language));
    RegSaveAndCloseAll();
    OnLanguageChanged();
    if (language == kFollowSystemLanguage)
        language = GetPreferredLanguage(true).GetIntValue();
    const LANGID identifier = GetLangIDForLanguage(GetLanguageForMacLanguageCode(language));
    // The identifier is stored low byte first: 0x040C becomes the bytes 0C 04.
    const UInt8 bytes[2] = {UInt8(identifier & 0xFF), UInt8(identifier >> 8)};
    RegWriteData(HKEY_CURRENT_USER, "Software\\Pellum\\Config", "WinLANGID", bytes, 2, REG_BINARY);
    OpenExtraResources();
}

OSStatus CMacGame::InitLanguage()
{
    const SInt32 encoding = GetIntProperty(FourCharCodeOf("texo"));
    // GetIntProperty answers -1 for "texo" outside the Japanese region, and the default encoding
    // then stays as it is.
    if (encoding != -1)
        SetDefaultStringEncoding(CFStringEncoding(encoding));
    if (IsJapaneseOnlyBuild())
        SetResourceStringEncoding(kCFStringEncodingMacJapanese);
    return noErr;
}
