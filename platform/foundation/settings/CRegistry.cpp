#include "platform/foundation/settings/CRegistry.h"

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

void LoadChildren(const CCFXMLTree& element, CRegistryKey* key);

CString FromUTF8(const std::string& text)
{
    return text.empty() ? CString() : CString(text.data(), int(text.size()), kCFStringEncodingUTF8);
}

void LoadChild(const CCFXMLTree& child, UInt32, void* context)
{
    auto* key = static_cast<CRegistryKey*>(context);
    if (child.GetNodeType() != kXMLNodeElement)
        return;
    if (child.HasElementName("value")) {
        const std::string type = child.GetAttributeUTF8("type");
        const CString name = FromUTF8(child.GetAttributeUTF8("name"));
        if (type == "boolean") {
            key->PutValue(name, CRegistryValue(child.GetTextUTF8(false) == "true"));
        } else if (type == "integer") {
            key->PutValue(name, CRegistryValue(FromUTF8(child.GetTextUTF8(false)).GetIntValue()));
        } else if (type == "double") {
            key->PutValue(name, CRegistryValue(FromUTF8(child.GetTextUTF8(false)).GetDoubleValue()));
        } else if (type == "string") {
            key->PutValue(name, CRegistryValue(FromUTF8(child.GetTextUTF8(false))));
        } else if (type == "binary") {
            const std::vector<UInt8> bytes = ReadHex(FromUTF8(child.GetTextUTF8(false)));
            if (!bytes.empty())
                key->PutValue(name, CRegistryValue(UInt32(bytes.size()), bytes.data()));
        }
    } else if (child.HasElementName("key")) {
        LoadChildren(child, key->AddSubKey(FromUTF8(child.GetAttributeUTF8("name"))));
    }
}

void LoadChildren(const CCFXMLTree& element, CRegistryKey* key)
{
    element.ForEachChild(LoadChild, false, key);
}

void AppendValue(std::string& out, const CString& name, const CRegistryValue& value, UInt32 indent)
{
    static const char* const kTypeNames[] = {"unknown", "boolean", "integer", "double", "string", "binary"};
    const UInt32 type = value.GetType();
    out.append(indent, ' ');
    out += "<value name=\"" + Escaped(name) + "\" type=\"" + kTypeNames[type <= 5 ? type : 0] + "\">";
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
    case kRegistryTypeString: out += Escaped(value.GetString()); break;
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
        out += "<key name=\"" + Escaped(child.first) + "\">\n";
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
    mode_t mode = 0644;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0)
        mode = st.st_mode & 07777;
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return fnfErr;
    OSErr result = noErr;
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
    fRoot = std::make_unique<CRegistryKey>(nullptr, CString("registry"));
    fUnparsedFile = false;
    if (!fFile.IsFile())
        return noErr;

    // Read through a link to what it points at, as saving writes there.
    const std::string path = PosixPathOf(fFile);
    const std::string target = SaveTarget(path);
    CFile source = target == path ? fFile : CFile(CString(target.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    CCFXMLTree document;
    if (document.ParseFile(source) != noErr) {
        fUnparsedFile = true;
        LogRegistry("\"%s\" is not well-formed; the store starts empty", path.c_str());
        if (fSaveEnabled)
            MoveUnparsedFileAside();
        return paramErr;
    }
    const CCFXMLTree registry = document.FindChild(CString("registry"));
    if (registry.IsValid())
        LoadChildren(registry, fRoot.get());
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
