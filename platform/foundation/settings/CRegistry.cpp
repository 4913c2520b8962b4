#include "platform/foundation/settings/CRegistry.h"

#include "host/cf/CFStringEncoding.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/settings/CCFXMLTree.h"
#include "platform/foundation/system/CDebugLog.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string_view>
#include <system_error>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

__attribute__((format(printf, 1, 2))) void LogRegistry(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    CDebugLog::GetInstance()->WriteV("CRegistry", kLogWarning, format, arguments);
    va_end(arguments);
}

std::string Escaped(const CString& text)
{
    return EscapeXMLText(text).GetUTF8();
}

// As Escaped gives it: ASCII text (no zero unit) is escaped straight into
// the output; anything else goes through the string's own conversion.
void AppendEscaped(std::string& out, std::u16string_view units)
{
    for (char16_t unit : units)
        if (unit == 0 || unit >= 0x80) {
            out += Escaped(CString(units.data(), int(units.size())));
            return;
        }
    for (char16_t unit : units) {
        switch (unit) {
        case u'"': out += "&quot;"; break;
        case u'&': out += "&amp;"; break;
        case u'\'': out += "&apos;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        default: out.push_back(char(unit)); break;
        }
    }
}

void AppendEscaped(std::string& out, const CString& text)
{
    if (text.IsEmpty())
        return;
    AppendEscaped(out, std::u16string_view(text.GetCFString()->units));
}

int HexDigit(UniChar c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Two hexadecimal digits per byte; a lone last digit is dropped. A pair that
// is not hexadecimal gives what its leading digit says (0 when none).
std::vector<UInt8> ReadHex(const CString& text)
{
    std::vector<UInt8> bytes;
    const UInt32 n = text.GetLength();
    if (n < 2)
        return bytes;
    bytes.reserve(n / 2);
    for (UInt32 i = 0; i + 1 < n; i += 2) {
        const int high = HexDigit(text.GetCharAt(i));
        const int low = HexDigit(text.GetCharAt(i + 1));
        if (high < 0)
            bytes.push_back(0);
        else if (low < 0)
            bytes.push_back(UInt8(high));
        else
            bytes.push_back(UInt8(high << 4 | low));
    }
    return bytes;
}

// UTF-16 units of the file's UTF-8 text, as a string made from it holds
// them: ASCII widens unit for unit; anything else goes through the decoder.
// The units replace what the string held, in its storage.
void UnitsFromUTF8(std::string_view text, std::u16string& units)
{
    units.resize(text.size());
    char16_t* out = units.data();
    unsigned char high = 0;
    for (size_t n = 0; n < text.size(); ++n) {
        const auto byte = static_cast<unsigned char>(text[n]);
        high |= byte;
        out[n] = byte;
    }
    if (high < 0x80)
        return;
    units.clear();
    if (!host::cf::DecodeBytes(reinterpret_cast<const UInt8*>(text.data()), text.size(), kCFStringEncodingUTF8,
                               false, units))
        units.clear();
}

// Text of the file as a string, converted as above.
CString FromUTF8(std::string_view text)
{
    if (text.empty())
        return CString();
    if (text.size() <= 256) {
        UniChar units[256];
        size_t n = 0;
        for (; n < text.size(); ++n) {
            const auto byte = static_cast<unsigned char>(text[n]);
            if (byte >= 0x80)
                break;
            units[n] = byte;
        }
        if (n == text.size())
            return CString(units, int(n));
    }
    return CString(text.data(), int(text.size()), kCFStringEncodingUTF8);
}

// Plain decimals (an optional minus, no leading zero, nine digits at most)
// read directly; anything else as the string reads it, hexadecimal
// fallback and all.
SInt32 ReadInteger(std::string_view text)
{
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    const size_t digits = text.size() - sign;
    if (digits >= 1 && digits <= 9 && text[sign] >= '1' && text[sign] <= '9') {
        SInt32 value = 0;
        size_t i = sign;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
            value = value * 10 + (text[i] - '0');
        if (i == text.size())
            return sign ? -value : value;
    }
    return FromUTF8(text).GetIntValue();
}

// Plain fixed-point decimals ("-2.500000") read directly, correctly rounded
// as the C library's reading is; anything else as the string reads it.
double ReadDouble(std::string_view text)
{
    const size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t i = sign;
    size_t whole = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9')
        ++i, ++whole;
    bool plain = whole > 0;
    if (plain && i < text.size()) {
        size_t fraction = 0;
        if (text[i++] != '.')
            plain = false;
        while (plain && i < text.size() && text[i] >= '0' && text[i] <= '9')
            ++i, ++fraction;
        plain = plain && fraction > 0 && i == text.size();
    }
    if (plain) {
        double value = 0;
        const auto result = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size())
            return value;
    }
    return FromUTF8(text).GetDoubleValue();
}

// Reading buffers shared by the whole walk, so decoding reuses them.
struct LoadScratch {
    std::string type;
    std::string name;
    std::string text;
    std::u16string units;
    std::u16string name16;
};

// Sets the value by its type from the element's text; false for a type
// not known or binary text of no bytes, which are skipped.
bool ReadValue(CXMLNodeView element, std::string_view type, CRegistryValue& value, LoadScratch& scratch)
{
    if (type == "boolean") {
        value = CRegistryValue(element.GetText(false, scratch.text) == "true");
    } else if (type == "integer") {
        value = CRegistryValue(ReadInteger(element.GetText(false, scratch.text)));
    } else if (type == "double") {
        value = CRegistryValue(ReadDouble(element.GetText(false, scratch.text)));
    } else if (type == "string") {
        UnitsFromUTF8(element.GetText(false, scratch.text), scratch.units);
        value.SetString(scratch.units);
    } else if (type == "binary") {
        const std::vector<UInt8> bytes = ReadHex(FromUTF8(element.GetText(false, scratch.text)));
        if (bytes.empty())
            return false;
        value = CRegistryValue(UInt32(bytes.size()), bytes.data());
    } else {
        return false;
    }
    return true;
}

// A key's children in document order: values by their type, keys with their
// own children; anything else is skipped. With a refill the key's entries are
// read again where they stand while the file keeps in step with them;
// otherwise entries are made from the spares while they last.
void LoadChildren(CXMLNodeView element, CRegistryKey* key, CRegistryKey::Spares& spares, LoadScratch& scratch,
                  CRegistryKey::Refill* refill)
{
    for (CXMLNodeView child = element.GetFirstChild(); child; child = child.GetNextSibling()) {
        if (child.HasElementName("value")) {
            const std::string_view type = child.GetAttribute("type", scratch.type);
            if (refill) {
                UnitsFromUTF8(child.GetAttribute("name", scratch.name), scratch.name16);
                if (CRegistryValue* again = refill->Value(scratch.name16)) {
                    refill->ValueRead(ReadValue(child, type, *again, scratch));
                    continue;
                }
            }
            if (!spares.HasValue()) {
                CRegistryValue value;
                if (!ReadValue(child, type, value, scratch))
                    continue;
                std::u16string name;
                UnitsFromUTF8(child.GetAttribute("name", scratch.name), name);
                key->PutValue(std::move(name), std::move(value));
                continue;
            }
            CRegistryKey::ValueMap::node_type entry = spares.TakeValue();
            if (!ReadValue(child, type, entry.mapped(), scratch)) {
                spares.GiveBack(std::move(entry));
                continue;
            }
            UnitsFromUTF8(child.GetAttribute("name", scratch.name), entry.key());
            key->PutValue(std::move(entry), spares);
        } else if (child.HasElementName("key")) {
            // Depth is bounded by parsing, so the recursion is too.
            const CString name = FromUTF8(child.GetAttribute("name", scratch.name));
            if (CRegistryKey* again = refill ? refill->Child(name) : nullptr) {
                CRegistryKey::Refill inner(*again, spares);
                LoadChildren(child, again, spares, scratch, &inner);
                inner.Finish();
                continue;
            }
            LoadChildren(child, key->AddSubKey(name, spares), spares, scratch, nullptr);
        }
    }
}

void AppendValue(std::string& out, std::u16string_view name, const CRegistryValue& value, UInt32 indent)
{
    static const char* const kTypeNames[] = {"unknown", "boolean", "integer", "double", "string", "binary"};
    const UInt32 type = value.GetType();
    out.append(indent, ' ');
    out += "<value name=\"";
    AppendEscaped(out, name);
    out += "\" type=\"";
    out += kTypeNames[type <= 5 ? type : 0];
    out += "\">";
    switch (type) {
    case kRegistryTypeBool: out += value.GetBool() ? "true" : "false"; break;
    case kRegistryTypeInteger: out += std::to_string(value.GetDWORD()); break;
    case kRegistryTypeDouble: {
        // Six decimals, whatever the locale.
        char buffer[400];
        auto result = std::to_chars(buffer, buffer + sizeof(buffer), value.GetDouble(), std::chars_format::fixed, 6);
        out.append(buffer, result.ec == std::errc() ? result.ptr : buffer);
        break;
    }
    case kRegistryTypeString: AppendEscaped(out, value.GetString()); break;
    case kRegistryTypeBinary: {
        static const char kHex[] = "0123456789abcdef";
        UInt32 size = 0;
        const UInt8* bytes = value.GetBinary(size);
        for (UInt32 i = 0; i < size; ++i) {
            out.push_back(kHex[bytes[i] >> 4]);
            out.push_back(kHex[bytes[i] & 15]);
        }
        break;
    }
    default: break;
    }
    out += "</value>\n";
}

void AppendKey(std::string& out, const CRegistryKey& key, UInt32 depth)
{
    for (const auto& value : key.Values())
        AppendValue(out, value.first, value.second, (depth + 1) * 4);
    for (const auto& child : key.SubKeys()) {
        out.append((depth + 1) * 4, ' ');
        out += "<key name=\"";
        AppendEscaped(out, child.first);
        out += "\">\n";
        AppendKey(out, *child.second, depth + 1);
        out.append((depth + 1) * 4, ' ');
        out += "</key>\n";
    }
}

OSErr FromWriteErrno(int error)
{
    return error == ENOSPC || error == EDQUOT ? kRegistryDiskFullErr : kRegistryIOErr;
}

// Writes the bytes to a new file beside the target and renames it over the
// target; the target is untouched on any failure.
OSErr WriteAtomically(const std::string& target, const std::string& bytes)
{
    const std::string temp = target + ".tmp";
    // The settings are the user's alone, whatever the umask or an older file's mode.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return fnfErr;
    OSErr result = noErr;
    if (::fchmod(fd, 0600) != 0)
        result = FromWriteErrno(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result = FromWriteErrno(errno);
            break;
        }
        done += size_t(n);
    }
    if (result == noErr && ::fsync(fd) != 0)
        result = FromWriteErrno(errno);
    if (::close(fd) != 0 && result == noErr)
        result = FromWriteErrno(errno);
    if (result == noErr && ::rename(temp.c_str(), target.c_str()) != 0)
        result = FromWriteErrno(errno);
    if (result != noErr)
        ::unlink(temp.c_str());
    return result;
}

// The path a save replaces: the file itself, or where its link points.
std::string SaveTarget(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved))
            return resolved;
        // A dangling link: write where it points.
        char link[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), link, sizeof(link) - 1);
        if (n > 0) {
            link[n] = 0;
            std::string target(link);
            if (target[0] != '/') {
                const size_t slash = path.rfind('/');
                target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
            }
            return target;
        }
    }
    return path;
}

std::string PosixPathOf(const CFile& file)
{
    return file.GetPath(kCFURLPOSIXPathStyle).GetUTF8();
}

std::string FolderPathOf(const CFile& folder)
{
    std::string path = PosixPathOf(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

CRegistry::CRegistry() = default;

CRegistry::~CRegistry()
{
    Close();
}

std::string CRegistry::Serialize(const CRegistryKey& root)
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<registry>\n";
    AppendKey(out, root, 0);
    out += "</registry>\n";
    return out;
}

OSStatus CRegistry::Load()
{
    fUnparsedFile = false;
    if (!fFile.IsFile()) {
        fRoot = std::make_unique<CRegistryKey>(nullptr, CString("registry"));
        return noErr;
    }

    // Read through a link to what it points at, as saving writes there.
    const std::string path = PosixPathOf(fFile);
    const std::string target = SaveTarget(path);
    CFile source = target == path ? fFile : CFile(CString(target.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    CCFXMLTree document;
    if (document.ParseFile(source) != noErr) {
        fRoot = std::make_unique<CRegistryKey>(nullptr, CString("registry"));
        fUnparsedFile = true;
        LogRegistry("\"%s\" is not well-formed; the store starts empty", path.c_str());
        if (fSaveEnabled)
            MoveUnparsedFileAside();
        return paramErr;
    }
    const CCFXMLTree registry = document.FindChild(CString("registry"));
    if (!fRoot || !registry.IsValid())
        fRoot = std::make_unique<CRegistryKey>(nullptr, CString("registry"));
    if (registry.IsValid()) {
        // The tree read before is read again in place, as far as the file
        // keeps in step with it.
        CRegistryKey::Spares spares;
        LoadScratch scratch;
        CRegistryKey::Refill refill(*fRoot, spares);
        LoadChildren(registry.GetView(), fRoot.get(), spares, scratch, &refill);
        refill.Finish();
    }
    return noErr;
}

OSStatus CRegistry::LoadFile(const CFile& file)
{
    fFile = file;
    return Load();
}

OSStatus CRegistry::Open(const CString& relativePath, SInt16 domain, OSType folderType, OSType creator,
                         OSType fileType)
{
    const CFile folder = CFile::FindFolder(domain, folderType, true);
    if (!folder.IsFolder())
        return dirNFErr;
    CString path = relativePath;
    if (path.GetLength() && path.GetCharAt(path.GetLength() - 1) == u':')
        path.DeleteRight(1);
    const CString name = GetLastPathComponent(path, kCFURLHFSPathStyle);
    if (name.IsEmpty())
        return paramErr;
    const CString folders = path.Left(path.GetLength() - name.GetLength());
    CFile parent;
    const OSErr err = CFile::CreateFolderPath(folder, folders, parent, nullptr, kCFURLHFSPathStyle);
    if (err != noErr)
        return err;
    if (!parent.IsFolder())
        return dirNFErr;
    // The folders between the base folder and the file hold the user's own
    // data: private, also when they were made before.
    for (std::string at = FolderPathOf(parent), base = FolderPathOf(folder);
         !at.empty() && at.size() > base.size() && at.compare(0, base.size(), base) == 0;
         at = at.substr(0, at.find_last_of('/')))
        ::chmod(at.c_str(), 0700);
    fFile = CFile(parent, name);
    fCreator = creator;
    fFileType = fileType;
    return Load();
}

OSStatus CRegistry::MoveUnparsedFileAside()
{
    if (!fUnparsedFile)
        return noErr;
    const std::string path = PosixPathOf(fFile);
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) {
        fUnparsedFile = false;
        return noErr;
    }
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &local);
    const std::string target = SaveTarget(path);
    std::string aside = target + ".corrupt-" + stamp;
    for (int n = 1; ::access(aside.c_str(), F_OK) == 0 && n < 1000; ++n)
        aside = target + ".corrupt-" + stamp + "-" + std::to_string(n);
    if (::rename(target.c_str(), aside.c_str()) != 0) {
        LogRegistry("could not move \"%s\" aside", target.c_str());
        return kRegistryIOErr;
    }
    LogRegistry("moved the unreadable settings to \"%s\"", aside.c_str());
    fUnparsedFile = false;
    fFile.SetPath(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    return noErr;
}

OSStatus CRegistry::Save()
{
    if (!fSaveEnabled || !fRoot)
        return noErr;
    // Never save over a file that could not be read.
    if (fUnparsedFile && MoveUnparsedFileAside() != noErr)
        return kRegistryIOErr;

    const std::string path = PosixPathOf(fFile);
    if (path.empty())
        return fnfErr;
    if (fRoot->GetSubKeyCount() == 0 && fRoot->GetValueCount() == 0) {
        if (fFile.Exists())
            return fFile.Delete(false);
        return noErr;
    }

    const std::string target = SaveTarget(path);
    const OSErr err = WriteAtomically(target, Serialize(*fRoot));
    if (err != noErr) {
        LogRegistry("saving \"%s\" failed (%d)", path.c_str(), int(err));
        return err;
    }
    // The file is a new item now; a link keeps standing for it.
    fFile.SetPath(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    if (target == path)
        return fFile.SetTypeAndCreator(fCreator, fFileType);
    CFile written(CString(target.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    return written.SetTypeAndCreator(fCreator, fFileType);
}

OSStatus CRegistry::Close()
{
    if (!fRoot)
        return noErr;
    const OSStatus result = Save();
    fRoot.reset();
    return result;
}
