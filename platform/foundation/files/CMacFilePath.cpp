/*
 * Turns path text with any mix of '/', '\\' and ':' into an HFS path and rewrites it by configured
 * tables. SetPath passes the text to Convert, which decides whether it needs the root folder in
 * front, cleans it with Normalise and hands it to Translate for the replacements. The static
 * setters fill one Configuration shared by all objects, so a change shows in later conversions,
 * not in paths already stored. Config() takes no lock, so the setters must not run while another
 * thread converts. Aliases are resolved later, when ToFile turns the stored text into a CFile.
 */
#include "platform/foundation/files/CMacFilePath.h"

#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/system/DiskImages.h"

#include <algorithm>
#include <string>

namespace {

constexpr size_t kInputLimit = 3071;   // units of input examined
constexpr size_t kOutputLimit = 4096;  // units of output
// Deeper paths are refused with an empty result, not shortened.
constexpr int kMaxComponents = 256;

// Base and known folders are stored as Normalise returns them with a trailing colon, the form
// FindFolderPrefix compares against. The redirect folders are stored without that colon, because
// the code that joins them to a remainder brings its own.
struct Configuration {
    CString root;
    std::vector<CString> volumes;
    std::vector<CString> baseFolders;
    std::vector<CString> knownFolders;
    std::vector<CString> verbatimFolders;
    std::vector<std::pair<CString, CString>> prefixes;
    CMacFilePath::NameMap nameMap;
    CMacFilePath::NameMap extensionMap;
    CMacFilePath::NameMap pathMap;
    CString redirectSource;
    CString redirectTarget;
    CString redirectGuard;
    bool translateDefault = false;
    bool mapAllNames = false;
};

// The configuration and the constant names below are never destroyed: a path
// may still be converted while static objects are torn down at exit (a
// thread or a static's destructor closing its file).
Configuration& Config()
{
    static Configuration& config = *new Configuration;
    return config;
}

std::u16string Units(const CString& s)
{
    std::u16string out;
    const UInt32 n = s.GetLength();
    out.reserve(n);
    for (UInt32 i = 0; i < n; ++i)
        out.push_back(s.GetCharAt(i));
    return out;
}

CString FromUnits(const std::u16string& u)
{
    if (u.empty())
        return CString();
    return CString(reinterpret_cast<const UniChar*>(u.data()), int(u.size()));
}

const CString& Colon()
{
    static const CString& colon = *new CString(":");
    return colon;
}

// Compares plain text, not whole path components: "Disk:Game" also matches "Disk:Games". Callers
// that need a folder boundary must include the colon in the prefix or check the next character. An
// empty prefix matches everything.
bool StartsWithNoCase(const CString& s, const CString& prefix)
{
    const UInt32 n = prefix.GetLength();
    if (n == 0)
        return true;
    if (s.GetLength() < n)
        return false;
    return CString(s, 0, n).EqualsNoCase(prefix);
}

// Unlike StartsWithNoCase, an empty search text does not match, so an unset guard or target has no
// effect.
bool ContainsNoCase(const CString& s, const CString& what)
{
    return what.IsNotEmpty() && s.Find(what) >= 0;
}

// Removes one trailing ':'.
CString WithoutTrailingColon(const CString& s)
{
    const UInt32 n = s.GetLength();
    if (n > 0 && s.GetCharAt(n - 1) == u':')
        return CString(s, 0, n - 1);
    return s;
}

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\' || c == u':';
}

} // namespace

CMacFilePath::CMacFilePath(const CString& path, int mode)
{
    // Set before SetPath, because a mode other than 0, 1 or 2 leaves the flag as it is.
    translate_ = true;
    SetPath(path, mode);
}

CMacFilePath::~CMacFilePath() = default;

void CMacFilePath::SetPath(const CString& path, int mode)
{
    // Convert compares first components with the volume names, so the list must be filled by then.
    RefreshVolumeList(false);
    if (mode == 1)
        translate_ = true;
    else if (mode == 0)
        translate_ = false;
    else if (mode == 2)
        translate_ = Config().translateDefault;
    if (path.IsEmpty())
        path_ = CString();
    else
        path_ = Convert(path);
}

const char* CMacFilePath::GetCString() const
{
    return path_.GetCString(kCFStringEncodingMacRoman);
}

CFile CMacFilePath::ToFile() const
{
    // Paths in verbatim folders are opened as written; elsewhere, aliases along the path are
    // resolved first. This happens on each call, so the result follows changes on disk.
    if (FindFolderPrefix(path_, Config().verbatimFolders) != 0)
        return CFile(path_, kCFURLHFSPathStyle);
    CString resolved = path_;
    ResolveAliasesInPath(resolved);
    return CFile(resolved, kCFURLHFSPathStyle);
}

bool CMacFilePath::IsFolder() const
{
    return ToFile().IsFolder();
}

CString CMacFilePath::GetName() const
{
    return ToFile().GetName();
}

OSErr CMacFilePath::GetFSSpec(FSSpec* spec) const
{
    if (!spec)
        return paramErr;
    return ToFile().GetFSSpec(*spec);
}

// ---- configuration ----

bool CMacFilePath::SetRootFolder(const CString& path, bool takeUnchanged, int mode)
{
    // Stores the text as it is, without converting it or checking that the folder exists.
    if (takeUnchanged) {
        Config().root = path;
        return true;
    }
    // "." stands for the current root, so nothing changes and the call succeeds.
    if (path == CString("."))
        return true;
    // The new root is itself converted with the old one still set, so a relative path is taken
    // from the old root.
    CMacFilePath converted(path, mode);
    if (!converted.IsFolder())
        return false;
    // Convert puts a colon between root and path, so the stored root must not end in one.
    Config().root = WithoutTrailingColon(converted.GetPath());
    return true;
}

CString CMacFilePath::GetRootFolder()
{
    return Config().root;
}

void CMacFilePath::AddBaseFolder(const CString& folder)
{
    Config().baseFolders.push_back(Normalise(folder, 0, true, u':'));
}

void CMacFilePath::AddKnownFolder(const CString& folder)
{
    // A folder inside a known one is already matched by the outer folder's prefix.
    if (folder.IsEmpty() || FindFolderPrefix(folder, Config().knownFolders) != 0)
        return;
    Config().knownFolders.push_back(Normalise(folder, 0, true, u':'));
}

void CMacFilePath::AddVerbatimFolder(const CString& folder)
{
    Config().verbatimFolders.push_back(folder);
    // Being known as well keeps Convert from putting the root in front of such paths.
    AddKnownFolder(folder);
}

void CMacFilePath::SetPrefixSubstitutions(const NameMap& substitutions)
{
    auto& list = Config().prefixes;
    for (const auto& entry : substitutions)
        list.emplace_back(entry.first, entry.second);
    // Longer prefixes go first, because ApplyPrefixSubstitutions takes the first match:
    // "Data:Maps" has to be tried before "Data". Entries from earlier calls stay in the list and
    // are sorted along.
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.first.GetLength() > b.first.GetLength();
    });
    // Copies: AddKnownFolder does not touch the list, but stay independent of it.
    const auto entries = list;
    // A substitute may be a full path. As a known folder it is recognised by Translate, which then
    // does not put the redirect target in front.
    for (const auto& entry : entries)
        AddKnownFolder(entry.second);
}

void CMacFilePath::SetNameMap(const NameMap& map)
{
    Config().nameMap = map;
}

void CMacFilePath::SetExtensionMap(const NameMap& map)
{
    Config().extensionMap = map;
}

void CMacFilePath::AddPathMapping(const CString& from, const CString& to)
{
    Config().pathMap.emplace(from, to);
}

void CMacFilePath::SetFolderRedirect(const CString& source, const CString& target)
{
    // The guard is the first folder below the source on the way to the target. With source
    // "Disk:App" and target "Disk:App:User:Data", the remainder is ":User:Data", its next colon is
    // at 5, and the guard becomes "Disk:App:User". Convert uses it to leave paths already in that
    // branch where they are.
    Configuration& c = Config();
    c.redirectSource = WithoutTrailingColon(source);
    c.redirectTarget = WithoutTrailingColon(target);
    AddKnownFolder(c.redirectTarget);
    const UInt32 sourceLength = c.redirectSource.GetLength();
    // A guard makes sense only when the target lies below the source.
    if (!StartsWithNoCase(c.redirectTarget, c.redirectSource) || c.redirectTarget.GetLength() <= sourceLength)
        return;
    const CString remainder = Normalise(CString(c.redirectTarget, sourceLength), 0, false, u':');
    const SInt32 colon = remainder.GetLength() > 1 ? SInt32(Units(remainder).find(u':', 1)) : -1;
    if (colon >= 1)
        c.redirectGuard = c.redirectSource + CString(remainder, 0, UInt32(colon));
}

void CMacFilePath::SetTranslateByDefault(bool translate)
{
    Config().translateDefault = translate;
}

bool CMacFilePath::GetTranslateByDefault()
{
    return Config().translateDefault;
}

void CMacFilePath::SetMapAllNames(bool mapAll)
{
    Config().mapAllNames = mapAll;
}

void CMacFilePath::RefreshVolumeList(bool force)
{
    // An empty list doubles as "not read yet", so without force the volumes are read once and then
    // reused.
    auto& volumes = Config().volumes;
    if (force)
        volumes.clear();
    if (!volumes.empty())
        return;
    // Volume indexes start at 1, and the first error marks the end.
    for (int index = 1;; ++index) {
        CString name;
        if (GetVolumeName(index, name, nullptr) != noErr)
            break;
        volumes.push_back(name);
    }
}

void CMacFilePath::ResetConfiguration()
{
    // The volume list is emptied too and is read again by the next SetPath.
    Config() = Configuration();
}

// ---- conversion ----

CString CMacFilePath::Normalise(const CString& input, int prefixLength, bool trailing, UniChar separator)
{
    // Splits the text behind the prefix into components, applies "." and "..", and joins the rest
    // with the given separator. "Disk:App/Data/../Maps" with prefix 0 records Disk, App and Data,
    // drops Data at "..", and gives "Disk:App:Maps". The components are kept as positions in the
    // input, so nothing is copied until the end.
    const size_t n = input.GetLength();
    // Nothing stands behind the prefix, so there is nothing to clean.
    if (n == 0 || prefixLength < 0 || n <= size_t(prefixLength))
        return input;
    if (n > kInputLimit)
        return CString();  // refused rather than cut into another path

    // Zero-terminated working copy, so looking one or two units ahead is safe.
    std::u16string buf = Units(input);
    buf.push_back(0);
    buf.push_back(0);
    buf.push_back(0);
    auto at = [&](size_t i) -> char16_t { return i < n ? buf[i] : char16_t(0); };
    auto isPair = [&](size_t i, char16_t c) { return at(i) == c && at(i + 1) == c; };
    auto isParentPair = [&](size_t i) { return isPair(i, u'.') || isPair(i, u':'); };

    // The prefix is normally copied untouched. If a parent step follows it directly, it must be
    // split as well, or that step would have nothing to remove: "Disk:App:../Saves" with prefix 8
    // restarts at 0 and gives "Disk:Saves".
    size_t prefix = size_t(prefixLength);
    if (prefix >= 1 && n > prefix + 3) {
        const char16_t c = at(prefix);
        bool parent;
        if (c == u'/' || c == u'\\')
            parent = isParentPair(prefix + 1);
        else if (c == u':')
            parent = at(prefix + 1) == u':' || isParentPair(prefix + 1);
        else
            parent = isParentPair(prefix);
        if (parent)
            prefix = 0;
    }

    struct Component {
        size_t start;
        size_t length;
    };
    std::vector<Component> slots(kMaxComponents);
    int count = 0;
    size_t start = prefix;
    size_t length = 0;
    bool overflow = false;
    auto record = [&] {
        if (count >= kMaxComponents) {
            overflow = true;
            return;
        }
        slots[size_t(count++)] = {start, length};
    };

    size_t i = prefix;
    while (i < n && !overflow) {
        const char16_t c = at(i);
        const char16_t next = at(i + 1);
        // Of two separators in a row the first is skipped, so "a//b" has no empty component. Two
        // colons are exempt, because they mean the parent folder in HFS paths.
        if (IsSeparator(c) && IsSeparator(next) && !(c == u':' && next == u':')) {
            i += 1;
        } else if (isParentPair(i)) {
            // Steps above the first component are ignored, so count cannot become negative.
            if (count > 0)
                --count;
            if (c == u'.') {
                // Skips both dots and the separator behind them. At the end of the text this moves
                // i, and with it start, past n, which the later bounds checks allow for.
                i += 3;
            } else {
                i += 2;
                while (i < n && at(i) == u':') {
                    if (count > 0)
                        --count;
                    ++i;
                }
            }
            start = i;
            length = 0;
        } else if (IsSeparator(c)) {
            // May record an empty component. Right behind a prefix this is wanted: in
            // "Disk:App/Data" with prefix 8 it supplies the colon between "Disk:App" and "Data".
            record();
            start = i + 1;
            length = 0;
            i += 1;
        } else if (c == u'.' && IsSeparator(next) && length == 0 && i == start) {
            i += 2;
            start = i;
        } else {
            ++length;
            ++i;
        }
    }
    if (overflow)
        return CString();

    // No component was recorded, so the text comes back without a trailing separator even if one
    // was asked for. If leading parts were skipped, the rest is returned: "./a" gives "a", and
    // "a/.." gives an empty string.
    if (count == 0) {
        if (start == prefix)
            return input;
        return start < n ? CString(input, UInt32(start)) : CString();
    }

    const char16_t last = at(n - 1);
    bool keepTrailing = trailing;
    // A separator at the end of the input is kept whatever the caller asked for. Its component was
    // recorded in the loop, while a last name without one is recorded here.
    if (IsSeparator(last)) {
        keepTrailing = true;
    } else if (last != u'.') {
        record();
        if (overflow)
            return CString();
    }

    std::u16string out(buf.begin(), buf.begin() + long(prefix));
    for (int s = 0; s < count; ++s) {
        const Component& comp = slots[size_t(s)];
        const size_t len = comp.start < n ? std::min(comp.length, n - comp.start) : 0;
        out.append(buf, comp.start, len);
        out.push_back(separator);
        // The extra unit leaves room for the final separator, which may still be removed below. A
        // result that is too long is refused, not cut.
        if (out.size() > kOutputLimit + 1)
            return CString();
    }
    if (!keepTrailing && !out.empty())
        out.pop_back();
    if (out.size() > kOutputLimit)
        return CString();
    return FromUnits(out);
}

// Returns the length of the first matching folder without its colon, or 0 for no match.
// "Disk:App:" has 9 units and gives 8, so what follows the prefix starts with the separator. The
// path is normalised with a trailing colon, so "Disk:App" itself matches too.
int CMacFilePath::FindFolderPrefix(const CString& path, const std::vector<CString>& folders)
{
    const CString normalised = Normalise(path, 0, true, u':');
    for (const CString& folder : folders) {
        const UInt32 m = folder.GetLength();
        if (m > 0 && StartsWithNoCase(normalised, folder))
            return int(m) - 1;
    }
    return 0;
}

CString CMacFilePath::Convert(const CString& input) const
{
    if (!translate_)
        return input;
    const Configuration& c = Config();
    static const CString& kVolumesMarker = *new CString("\\Volumes\\");

    CString work = input;
    int prefix = 0;
    bool needsRoot = false;
    // The marker names a volume explicitly: "\\Volumes\\Disk\\App" loses its first 9 units and
    // becomes "Disk:App" without the root in front.
    if (StartsWithNoCase(input, kVolumesMarker)) {
        work = CString(input, kVolumesMarker.GetLength());
    } else {
        // Once known folders exist, they alone decide whether the root is added. The base folders
        // and volume names matter just while that list is empty.
        if (!c.knownFolders.empty()) {
            prefix = FindFolderPrefix(input, c.knownFolders);
            needsRoot = prefix == 0;
        } else {
            prefix = FindFolderPrefix(input, c.baseFolders);
            needsRoot = prefix == 0;
            const std::u16string units = Units(input);
            const std::u16string tail = units.substr(std::min(units.size(), size_t(prefix)));
            // Returned before Normalise and Translate, so such a path keeps its exact text and
            // gets no substitutions.
            if (tail.find(u':') != std::u16string::npos && tail.find(u'\\') == std::u16string::npos &&
                tail.find(u'/') == std::u16string::npos)
                return input;  // already an HFS path
            // A path that starts with a volume name is already absolute. For "Disk\\App" the first
            // component is "Disk", and if a volume has that name in any case, the root is left
            // out. A leading dot or colon marks a relative path.
            if (needsRoot && !units.empty() && units[0] != u'.' && units[0] != u':') {
                size_t end = units.find(u':', size_t(prefix));
                if (end == std::u16string::npos)
                    end = units.find(u'\\');
                if (end == std::u16string::npos)
                    end = units.find(u'/');
                if (end != std::u16string::npos) {
                    const CString first = FromUnits(units.substr(0, end));
                    for (const CString& volume : c.volumes)
                        if (first.EqualsNoCase(volume)) {
                            needsRoot = false;
                            break;
                        }
                }
            }
        }
        if (needsRoot) {
            // A leading colon already separates the input from the root; otherwise one is
            // inserted.
            if (input.GetLength() > 0 && input.GetCharAt(0) == u':')
                work = c.root + input;
            else
                work = c.root + Colon() + input;
            // The root counts as the prefix, so Normalise cleans just the part behind it, unless a
            // parent step leads out of it.
            prefix = int(c.root.GetLength());
        }
    }

    // Without the guard, "Disk:App:User:x" would be redirected from "Disk:App" to
    // "Disk:App:User:Data:User:x", although it already lies in the target's branch.
    const bool redirectAllowed = !(c.redirectGuard.IsNotEmpty() && ContainsNoCase(work, c.redirectGuard));
    work = Normalise(work, prefix, false, u':');
    // Empty means the path was refused or nothing was left of it, so there is no name to
    // translate.
    if (work.IsEmpty())
        return work;
    return Translate(work, Colon(), redirectAllowed);
}

CString CMacFilePath::Translate(const CString& path, const CString& separator, bool redirectAllowed)
{
    const Configuration& c = Config();
    CString result = path;

    // 1. Long names.
    {
        const std::u16string units = Units(path);
        const char16_t sep = separator.GetCharAt(0);
        const size_t cut = units.rfind(sep);
        const size_t nameStart = cut == std::u16string::npos ? 0 : cut + 1;
        const CString last = FromUnits(units.substr(nameStart));
        // Names of up to 31 units pass unchanged, extension included, unless all names are to be
        // mapped.
        if (last.IsNotEmpty() && (last.GetLength() >= 32 || c.mapAllNames)) {
            CString name = MapLongName(last);
            const std::u16string nameUnits = Units(name);
            // A mapped name may contain folders. If the path already has that text, the original
            // name is kept so the folders are not repeated.
            if (nameUnits.find(sep) != std::u16string::npos && units.find(nameUnits) != std::u16string::npos)
                name = last;
            name = MapExtension(name);
            result = FromUnits(units.substr(0, nameStart)) + name;
        }
    }

    // 2. Prefix substitution.
    {
        CString candidate;
        bool relative = false;
        bool consider = true;
        if (result.GetLength() > 0 && result.GetCharAt(0) == u':') {
            candidate = result;
        } else if (c.redirectTarget.IsNotEmpty() && StartsWithNoCase(result, c.redirectTarget)) {
            candidate = CString(result, c.redirectTarget.GetLength());
            relative = true;
        } else if (c.redirectSource.IsNotEmpty() && StartsWithNoCase(result, c.redirectSource)) {
            candidate = CString(result, c.redirectSource.GetLength());
            relative = true;
        } else {
            consider = false;
        }
        if (consider && ApplyPrefixSubstitutions(candidate)) {
            // A substitute inside a known folder is a complete path and replaces everything.
            // Otherwise a remainder cut from the source or target goes below the target, and a
            // path that began with a colon is used as substituted.
            const UniChar first = candidate.GetLength() ? candidate.GetCharAt(0) : 0;
            if (candidate.IsNotEmpty() && first != u':' && first != u'.' &&
                FindFolderPrefix(candidate, c.knownFolders) != 0)
                result = candidate;
            else if (relative)
                result = c.redirectTarget + Colon() + candidate;
            else
                result = candidate;
        }
    }

    // 3. Folder redirect.
    static const CString& kBundleResources = *new CString(".app:Contents:Resources:");
    // Files in a bundle's resources stay in the bundle, and a path that already contains the
    // target must not be moved into it a second time.
    if (redirectAllowed && c.redirectTarget.IsNotEmpty() && !ContainsNoCase(result, kBundleResources) &&
        !ContainsNoCase(result, c.redirectTarget)) {
        if (c.redirectSource.IsNotEmpty() && StartsWithNoCase(result, c.redirectSource))
            result = c.redirectTarget + CString(result, c.redirectSource.GetLength());
        else if (result.GetLength() > 0 && result.GetCharAt(0) == u':')
            result = c.redirectTarget + result;
    }

    // 4. Whole paths.
    return MapWholePath(result);
}

bool CMacFilePath::ApplyPrefixSubstitutions(CString& path)
{
    const Configuration& c = Config();
    // Nothing is left when the path was the redirect source or target itself, and both mean the
    // target.
    if (path.IsEmpty()) {
        path = c.redirectTarget;
        return true;
    }
    const UInt32 lead = path.GetCharAt(0) == u':' ? 1 : 0;
    const CString rest(path, lead);
    for (const auto& [folderWithColon, substitute] : c.prefixes) {
        const CString folder = WithoutTrailingColon(folderWithColon);
        const UInt32 m = folder.GetLength();
        if (!StartsWithNoCase(rest, folder))
            continue;
        // The match must end at a component boundary, so "Data" does not apply to "Database".
        if (rest.GetLength() != m && rest.GetCharAt(m) != u':')
            continue;
        // For ":Data:x" and folder "Data", from is 1 + 4 + 1 = 6, so "x" is appended directly to
        // the substitute, which must therefore end in a colon of its own. For ":Data" nothing
        // follows, and the substitute stands alone.
        const UInt32 from = lead + m + 1;
        path = from < path.GetLength() ? substitute + CString(path, from) : substitute;
        return true;
    }
    return false;
}

CString CMacFilePath::MapLongName(const CString& name)
{
    const auto& map = Config().nameMap;
    auto it = map.find(name);
    return it == map.end() ? name : it->second;
}

CString CMacFilePath::MapExtension(const CString& text)
{
    const auto& map = Config().extensionMap;
    if (map.empty())
        return text;
    const CString extension = GetPathExtension(text);
    if (extension.IsEmpty())
        return text;
    auto it = map.find(extension);
    if (it == map.end())
        return text;
    // On a match just the last component comes back, with its extension replaced; folders in the
    // text are dropped. Without a match the whole text is returned.
    CString name = GetLastPathComponent(text, kCFURLHFSPathStyle);
    name.DeleteRight(extension.GetLength());
    return name + it->second;
}

CString CMacFilePath::MapWholePath(const CString& path)
{
    // Runs last in Translate, so the keys must be full paths as they look after substitution and
    // redirect.
    const auto& map = Config().pathMap;
    if (map.empty())
        return path;
    auto it = map.find(path);
    return it == map.end() ? path : it->second;
}
