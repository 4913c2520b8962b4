// Settings initialisation, the version record and the software-update feed.
#include "platform/shell/CMacGame.h"

#include "Pellum/Win32Registry.h"
#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/settings/CRegistry.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/foundation/strings/CData.h"
#include "platform/shell/DisplaySettings.h"

namespace {

// 0 until a non-zero build number was read.
UInt32 gDataBuildNumber = 0;

// Returns null when there is no game object yet or when the game names no key, so callers have to
// test the result before using it as a registry path.
const char* SetupKey()
{
    CMacGame* game = CMacGame::GetInstance();
    const char* key = game ? game->GetStringProperty(FourCharCodeOf("regk")) : nullptr;
    return key;
}

} // namespace

// Packs the first four bytes of the 'vers' resource with ID 1, lowest byte first: 02 15 80 00
// gives 0x00801502. A missing resource or one shorter than four bytes gives 0. Longer data is
// accepted and the rest ignored.
UInt32 GetRunningGameVersion()
{
    host::rsrc::OpenMainBundleResourceMap();
    const auto version = host::rsrc::GetResource(host::rsrc::MakeType("vers"), 1);
    if (!version || version->data.size() < 4)
        return 0;
    const std::vector<uint8_t>& bytes = version->data;
    return UInt32(bytes[0]) | UInt32(bytes[1]) << 8 | UInt32(bytes[2]) << 16 | UInt32(bytes[3]) << 24;
}

UInt32 GetGameSelected()
{
    const char* key = SetupKey();
    return key ? RegGetDWORD(HKEY_CURRENT_USER, key, "GameSelected") : 0;
}

void SetGameSelected(UInt32 value)
{
    // Without a setup key the value is dropped silently, just as GetGameSelected then answers 0.
    if (const char* key = SetupKey())
        RegWriteDWORD(HKEY_CURRENT_USER, key, "GameSelected", value);
}

// Appends up to three entries to lines: the first line, the second line, and everything after that
// as one entry. Entries are trimmed, and a prefix wraps them, so " 42 \n" with prefix "Build"
// gives "Build (42)". What the vector already holds is kept.
void CMacGame::ReadBuildTagFile(const CFile& file, std::vector<CString>& lines, const CString& prefix)
{
    CFile source(file);
    if (!source.Exists())
        return;
    const CString text = source.ReadString(GetDefaultStringEncoding());
    if (text.IsEmpty())
        return;
    const bool decorated = prefix.IsNotEmpty();
    auto add = [&](const CString& line) {
        CString trimmed = line;
        trimmed.Trim(CString(" \t\r\n"));
        CString entry = prefix;
        if (decorated)
            entry += CString(" (");
        entry += trimmed;
        if (decorated)
            entry += CString(")");
        lines.push_back(entry);
    };
    const CString lineFeed("\n");
    const SInt32 first = text.Find(lineFeed);
    // Covers both a text without a line feed (negative) and one that starts with a line feed (0).
    // A tag file holding just "1172" therefore yields nothing; the first line has to be ended.
    if (first <= 0)
        return;
    add(text.Left(UInt32(first)));
    const SInt32 second = text.Find(lineFeed, UInt32(first) + 1);
    if (second < 0)
        return;
    add(CString(text, UInt32(first) + 1, UInt32(second - first - 1)));
    // The remainder is not split further: after two lines, "third\nfourth\n" becomes the single
    // entry "third\nfourth". The length test avoids an empty third entry when the second line feed
    // ends the text.
    if (UInt32(second) + 1 < text.GetLength())
        add(CString(text, UInt32(second) + 1));
}

std::vector<CString> CMacGame::GetPreferencesFiles()
{
    std::vector<CString> files;
    CString support = GetSupportFolder(CString(), false).GetPath(kCFURLHFSPathStyle);
    // The file name is appended directly, so the HFS folder path must already end in its colon
    // separator.
    support += CString("Preferences Data");
    files.push_back(support);
    CString preferences = GetPreferencesFolder().GetPath(kCFURLHFSPathStyle);
    preferences += CString("TarskConfig:");
    preferences += CString("Preferences Data");
    files.push_back(preferences);
    return files;
}

CString CMacGame::GetUpdateFeedName()
{
    const SInt32 delivery = GetDeliveryType();
    // Type 2 has no feed, and this test comes before the demo one, so a demo of type 2 gets an
    // empty name too.
    if (delivery == 2)
        return CString();
    CString address = GetUpdateFeedBase();
    // The demo property wins over the delivery type. A type matched by no branch, such as 5, adds
    // nothing and leaves just ".xml" after the base.
    if (GetIntProperty(FourCharCodeOf("demo")) != 0)
        address += CString("demo");
    else if (delivery == 1)
        address += CString("drm");
    else if (delivery == 0 || delivery == 3 || delivery == 4)
        address += CString("dvd");
    address += CString(".xml");
    address.MakeLower();
    return address;
}

// Fills gaps in the live settings from the defaults file, then detects a version change and
// refreshes the stored feed from that. A failed load does not cut the later steps short; its error
// is returned at the end.
OSStatus CMacGame::MergeDefaultSettings()
{
    OSStatus loadError = noErr;
    if (const char* defaults = GetStringProperty(FourCharCodeOf("dreg"))) {
        const CFile file = CMacFilePath(CString(defaults), 1).ToFile();
        if (file.IsFile()) {
            CRegistry loaded;
            loaded.SetSaveEnabled(false);
            loadError = loaded.LoadFile(file);
            CRegistryKey* live = ResolveRegistryHandle(nullptr);
            // Merging waits for an error-free load, so a half-read file changes nothing. With
            // false, values already in the live tree win and only missing ones are added.
            if (loadError == noErr && loaded.GetRootKey() && live)
                live->Merge(*loaded.GetRootKey(), false);
        }
    }

    RegWriteBool(HKEY_CURRENT_USER, kPellumConfigKey, "RemapWinVirtKeysByLocale",
                 GetIntProperty(FourCharCodeOf("rwvk")) != 0);

    const char* key = GetStringProperty(FourCharCodeOf("regk"));
    DWORD stored = 0;
    // A missing record counts as a change, which makes a first start behave like an update. The
    // new version is not stored here but later, by WriteGameVersion.
    if (!RegQueryDWORD(HKEY_CURRENT_USER, key, "GameVersion", &stored) || stored != GetRunningGameVersion())
        fVersionChanged = true;

    CString feed;
    RegQueryString(HKEY_CURRENT_USER, key, kUpdateFeedSetting, feed);
    // An empty feed is worked out again on each start, so a stored empty value for delivery type 2
    // does not stick once the type changes.
    if (fVersionChanged || feed.IsEmpty()) {
        feed = GetUpdateFeedName();
        RegWriteString(HKEY_CURRENT_USER, key, kUpdateFeedSetting, feed);
    }
    return OSStatus(SInt16(loadError));
}

void CMacGame::WriteGameVersion()
{
    RegWriteDWORD(HKEY_CURRENT_USER, GetStringProperty(FourCharCodeOf("regk")), "GameVersion", GetRunningGameVersion());
}

UInt32 CMacGame::GetDataBuildNumber()
{
    // Only a non-zero number is remembered. While the tag is missing or reads as 0, each call
    // looks at the file again, so a tag that appears later is still picked up.
    if (gDataBuildNumber != 0)
        return gDataBuildNumber;
    const char* tag = GetStringProperty(FourCharCodeOf("dbtf"));
    const CFile file = CMacFilePath(CString(tag ? tag : ""), 1).ToFile();
    if (file.Exists()) {
        std::vector<CString> lines;
        ReadBuildTagFile(file, lines, CString());
        if (!lines.empty())
            gDataBuildNumber = lines.front().GetUIntValue();
    }
    return gDataBuildNumber;
}

bool CMacGame::IsBuildWithinLimit()
{
    // An unread build number is 0 and passes whatever the limit is, while a limit of 0 turns down
    // every non-zero build.
    return GetDataBuildNumber() <= UInt32(GetIntProperty(FourCharCodeOf("drlc")));
}
