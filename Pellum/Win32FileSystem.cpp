/*
 * Serves Win32 file calls and their C runtime counterparts from the host catalog layer, CFile and
 * POSIX calls. Incoming paths are decoded to CString and resolved by ResolveGamePath before the
 * disk is touched, except in runtime calls with translation off. A search reads its whole folder
 * up front into a heap record, whose address is the handle until FindClose frees it. One lock
 * guards the set of live searches, another the table of special folders. Failures are reported
 * through return values, with the last error or errno carrying the reason where one is set.
 */
#include "Pellum/Win32FileSystem.h"

#include "Pellum/CHObject.h"
#include "Pellum/GamePath.h"
#include "host/fs/Catalog.h"
#include "host/fs/SpecialFolders.h"
#include "platform/foundation/files/CMacFilePath.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace hfs = host::fs;

namespace {

void SetFileError(hfs::OSErr err)
{
    // Widening through LONG keeps the sign: -120 is stored as 0xFFFFFF88 and reads back as -120
    // when the last error is cast to LONG.
    SetLastError(DWORD(LONG(err)));
}

CString BytesToString(LPCSTR text)
{
    return CString(text, -1, GetDefaultStringEncoding());
}

UInt32 BigEndian32(const UInt8* p)
{
    // The first byte is the most significant, so 41 42 43 44 gives 0x41424344 on a host of either
    // byte order.
    return (UInt32(p[0]) << 24) | (UInt32(p[1]) << 16) | (UInt32(p[2]) << 8) | UInt32(p[3]);
}

// A find handle: the records taken when the search began and the next one
// to hand out. Live handles are kept in a set so a stale or foreign value is
// answered, never followed.
struct FindRecord {
    UInt32 next = 0;
    std::vector<WIN32_FIND_DATAA> entries;
};

struct FindTable {
    // Also covers the next field of the records, which FindNextFileA advances while holding it.
    std::mutex lock;
    std::set<FindRecord*> live;
};

FindTable& Finds()
{
    // Allocated once and not destroyed, so a search can still be closed while static objects are
    // being torn down at exit.
    static FindTable* table = new FindTable;
    return *table;
}

void FillFindData(const hfs::DirEntry& entry, const hfs::CatalogInfo& info, WIN32_FIND_DATAA& out)
{
    out = WIN32_FIND_DATAA{};
    // Bytes 8 and 9 hold the flags, high byte first: 40 00 becomes 0x4000.
    const UInt16 finderFlags = UInt16((UInt16(info.finderInfo[8]) << 8) | info.finderInfo[9]);
    DWORD attributes = 0;
    if (info.nodeFlags & hfs::kNodeLocked)
        attributes |= FILE_ATTRIBUTE_READONLY;
    if (info.nodeFlags & hfs::kNodeIsDirectory)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    if (finderFlags & hfs::kFinderIsInvisible)
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL stands alone in Win32, so it is used only when no other attribute was set.
    out.dwFileAttributes = attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
    // The conversion takes two steps, Unix seconds to local Mac seconds and those to a FILETIME.
    MacSecondsToFileTime(LocalMacSecondsFromUnix(info.createSeconds), &out.ftCreationTime);
    // The modification time also fills in as the access time, so the two fields are equal.
    MacSecondsToFileTime(LocalMacSecondsFromUnix(info.modifySeconds), &out.ftLastAccessTime);
    out.ftLastWriteTime = out.ftLastAccessTime;
    out.nFileSizeHigh = 0;
    out.nFileSizeLow = DWORD(info.dataSize);
    // The name is handed out in Mac Roman, where an e-acute is the one byte 8E instead of the
    // UTF-8 pair C3 A9. One byte of the array is held back for the terminator set below.
    StringFromUTF8(entry.name).GetBytes(out.cFileName, sizeof out.cFileName - 1, kCFStringEncodingMacRoman);
    out.cFileName[sizeof out.cFileName - 1] = 0;
    out.dwFileType = BigEndian32(info.finderInfo);
    out.dwCreatorType = BigEndian32(info.finderInfo + 4);
    out.wFinderFlags = finderFlags;
}

bool IsPathSeparator(UniChar c)
{
    return c == u'\\' || c == u'/';
}

// Game path of a file call as a CFile; false when refused.
bool Resolve(LPCSTR path, CFile& out)
{
    // Testing for null here lets the callers pass their path arguments on unchecked.
    return path && Pellum::ResolveGamePath(BytesToString(path), out);
}

struct SpecialFolder {
    int id;
    SInt16 domain;
    OSType type;
    // Empty until FolderFor looks it up; read and written under SpecialFoldersLock.
    CFile folder;
};

std::mutex& SpecialFoldersLock()
{
    static std::mutex lock;
    return lock;
}

SpecialFolder* SpecialFolders()
{
    // The loops in GetUserFolders and SHGetFolderPathA run to a literal 3, so a change in the
    // number of rows must be made there too.
    static SpecialFolder folders[] = {
        {CSIDL_PERSONAL, hfs::kOnSystemDisk, hfs::FourCC("pref"), CFile()},
        {CSIDL_APPDATA, hfs::kUserDomain, hfs::FourCC("asup"), CFile()},
        {CSIDL_MYPICTURES, hfs::kUserDomain, hfs::FourCC("pdoc"), CFile()},
    };
    return folders;
}

// Caller holds the lock. A kept folder that is gone is looked up again.
const CFile& FolderFor(SpecialFolder& entry)
{
    // An entry not looked up yet takes this path as well. The reference returned points into the
    // shared table and must be used or copied before the lock is released.
    if (!entry.folder.IsFolder())
        entry.folder = CFile::FindFolder(entry.domain, entry.type, true);
    return entry.folder;
}

} // namespace

bool MatchWildcard(const CString& pattern, const CString& name, bool caseSensitive)
{
    if (pattern.IsEmpty())
        return false;
    const CString p = caseSensitive ? pattern : pattern.ToLower();
    const CString n = caseSensitive ? name : name.ToLower();
    // Matching works on UTF-16 units, so a character outside the basic plane counts as two.
    const std::u16string ps(reinterpret_cast<const char16_t*>(p.GetUTF16()), p.GetLength());
    const std::u16string ns(reinterpret_cast<const char16_t*>(n.GetUTF16()), n.GetLength());
    // Greedy match with one back-tracking point: '*' takes at least one unit.
    size_t pi = 0, ni = 0, starP = std::u16string::npos, starN = 0;
    while (ni < ns.size()) {
        if (pi < ps.size() && ps[pi] == u'*') {
            // The star is noted and takes one unit at once. For "*.txt" against ".txt" it takes
            // the dot, no later dot is found, and the name ends with pi at 1 of 5: no match.
            starP = pi++;
            starN = ++ni; // the star's first unit
        } else if (pi < ps.size() && ps[pi] == ns[ni]) {
            ++pi;
            ++ni;
        } else if (starP != std::u16string::npos) {
            // On a mismatch the latest star takes one more unit and the pattern resumes after it.
            // In "le*el*.dat" against "level12.dat" the second star first takes "1", fails on "2",
            // grows to "12" and then matches.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    // Pattern left over means no match, even if it is only a star: "a*" does not match "a".
    return pi == ps.size();
}

std::vector<CFile> GetUserFolders()
{
    // The folders are copied while the lock is held, so the result does not depend on the table
    // afterwards.
    std::lock_guard<std::mutex> guard(SpecialFoldersLock());
    std::vector<CFile> folders;
    for (int i = 0; i < 3; ++i)
        folders.push_back(FolderFor(SpecialFolders()[i]));
    return folders;
}

// Splits the path at its last separator, lists the folder part and keeps the entries that fit the
// rest: "saves\*.sav" searches "saves" for "*.sav". All matches are collected before a handle
// exists.
HANDLE FindFirstFileA(LPCSTR patternPath, LPWIN32_FIND_DATAA data)
{
    CString path = BytesToString(patternPath);
    // One trailing separator is dropped, so "saves\" looks for the item "saves"; otherwise the
    // pattern would be empty and match nothing.
    if (path.GetLength() && (IsPathSeparator(path.GetCharAt(path.GetLength() - 1))))
        path.DeleteRight(1);
    // Staying at -1 without a separator makes cut + 1 start the pattern at 0.
    SInt32 cut = -1;
    for (UInt32 i = 0; i < path.GetLength(); ++i)
        if (IsPathSeparator(path.GetCharAt(i)))
            cut = SInt32(i);
    const CString pattern = CString(path, UInt32(cut + 1));
    const CString folderPart = cut >= 0 ? CString(path, 0, UInt32(cut)) : CString();

    std::string folderPosix;
    // No separator at all means the data root. A lone leading one, as in "\*.txt", gives cut 0 and
    // an empty folder part, which is resolved as "\". A refused path leaves folderPosix empty and
    // becomes dirNFErr below.
    if (folderPart.IsEmpty() && cut < 0)
        folderPosix = Pellum::GetDataRootFolder();
    else if (!Pellum::ResolveGamePath(folderPart.IsEmpty() ? CString("\\") : folderPart, folderPosix))
        folderPosix.clear();
    hfs::ItemRef folder;
    hfs::OSErr err = folderPosix.empty() ? hfs::dirNFErr : hfs::MakeRef(folderPosix, folder);
    std::vector<hfs::DirEntry> entries;
    if (err == hfs::noErr)
        err = hfs::ListFolder(folder, entries);
    // What is missing at this point is the folder, not a file in it, so the code is changed to say
    // so.
    if (err == hfs::fnfErr)
        err = hfs::dirNFErr;
    if (err != hfs::noErr) {
        SetFileError(err);
        return INVALID_HANDLE_VALUE;
    }
    auto record = std::make_unique<FindRecord>();
    // "*.*" bypasses the matcher, which would insist on a dot and leave out names such as "noext".
    const bool all = pattern == CString("*.*");
    for (const hfs::DirEntry& entry : entries) {
        if (!all && !MatchWildcard(pattern, StringFromUTF8(entry.name), false))
            continue;
        hfs::CatalogInfo info;
        err = hfs::GetCatalogInfo(entry.ref, info);
        // One entry that cannot be read ends the whole search; the unique_ptr frees what was
        // collected.
        if (err != hfs::noErr) {
            SetFileError(err);
            return INVALID_HANDLE_VALUE;
        }
        record->entries.emplace_back();
        FillFindData(entry, info, record->entries.back());
    }
    if (record->entries.empty()) {
        SetLastError(0);
        return INVALID_HANDLE_VALUE;
    }
    // Ownership passes to the handle here, and FindClose does the delete. The block below must end
    // before FindNextFileA is called, because that takes the same non-recursive mutex.
    FindRecord* handle = record.release();
    {
        FindTable& table = Finds();
        std::lock_guard<std::mutex> guard(table.lock);
        table.live.insert(handle);
    }
    // Hands out entry 0 and leaves next at 1; the list is known not to be empty.
    FindNextFileA(handle, data);
    return handle;
}

BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    FindTable& table = Finds();
    // Held through the copy, so a FindClose on another thread cannot free the record meanwhile.
    std::lock_guard<std::mutex> guard(table.lock);
    auto* record = static_cast<FindRecord*>(find);
    if (!table.live.count(record)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // next stays where it is, so asking again gives the same answer.
    if (record->next >= record->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    // With a null data pointer the entry is still used up.
    if (data)
        *data = record->entries[record->next];
    ++record->next;
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    if (!find || find == INVALID_HANDLE_VALUE)
        return FALSE;
    FindTable& table = Finds();
    std::lock_guard<std::mutex> guard(table.lock);
    auto* record = static_cast<FindRecord*>(find);
    // Testing and removing are one step under the lock, so two closes of one search cannot both
    // reach the delete.
    if (!table.live.erase(record))
        return FALSE;
    delete record;
    return TRUE;
}

BOOL DeleteFileA(LPCSTR path)
{
    CFile file;
    if (!Resolve(path, file) || !file.Exists()) {
        SetFileError(hfs::fnfErr);
        return FALSE;
    }
    const hfs::OSErr err = file.Delete(false);
    SetFileError(err);
    return err == hfs::noErr;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR newPath)
{
    CFile item;
    if (!Resolve(existing, item) || !item.Exists())
        return FALSE;
    CFile target;
    if (!Resolve(newPath, target))
        return FALSE;
    const CString leaf = target.GetName();
    const CFile parent = target.GetParent();
    if (!parent.IsFolder())
        return FALSE;
    hfs::OSErr err = hfs::noErr;
    // The item is first moved under its old name, then renamed: "saves\slot2.sav" to
    // "backup\old.sav" passes through "backup\slot2.sav". The rename uses the same CFile and so
    // relies on MoveTo leaving it at the new place.
    if (item.GetParent() != parent) {
        err = item.MoveTo(parent);
        SetFileError(err);
        if (err != hfs::noErr)
            return FALSE; // a failed move stops the call
    }
    if (leaf.IsNotEmpty() && leaf != item.GetName()) {
        err = item.Rename(leaf, true);
        SetFileError(err);
    } else {
        SetLastError(0);
    }
    return err == hfs::noErr;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES)
{
    CFile folder;
    if (!Resolve(path, folder)) {
        SetFileError(hfs::bdNamErr);
        return FALSE;
    }
    if (!folder.IsValid()) {
        SetFileError(hfs::dirNFErr);
        return FALSE;
    }
    // An existing item yields dupFNErr, which turns into success below if it is a folder and stays
    // an error if it is a file. The same code coming from CreateFolder is treated alike.
    hfs::OSErr err = folder.Exists() ? hfs::dupFNErr : folder.CreateFolder();
    if (err == hfs::dupFNErr && !folder.IsFolder())
        err = hfs::dupFNErr; // a file of that name
    else if (err == hfs::dupFNErr)
        err = hfs::noErr;
    SetFileError(err);
    return err == hfs::noErr;
}

DWORD GetFileAttributesA(LPCSTR path)
{
    std::string posix;
    if (!path || !Pellum::ResolveGamePath(BytesToString(path), posix))
        return INVALID_FILE_ATTRIBUTES;
    struct stat st;
    if (::stat(posix.c_str(), &st) != 0)
        return INVALID_FILE_ATTRIBUTES;
    DWORD attributes = 0;
    if (S_ISDIR(st.st_mode))
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Just one permission class counts, tried in the order owner, group, others. With mode 0466
    // the owner sees a read-only file although the group may write.
    mode_t writeBit = S_IWOTH;
    if (st.st_uid == ::geteuid())
        writeBit = S_IWUSR;
    else if (st.st_gid == ::getegid())
        writeBit = S_IWGRP;
    if (!(st.st_mode & writeBit))
        attributes |= FILE_ATTRIBUTE_READONLY;
    hfs::ItemRef ref;
    UInt8 info[16] = {};
    // When the Finder information cannot be read, the file is not hidden and the attributes from
    // stat still stand.
    if (hfs::MakeRef(posix, ref) == hfs::noErr && hfs::GetFinderInfo(ref, info) == hfs::noErr &&
        (((UInt16(info[8]) << 8) | info[9]) & hfs::kFinderIsInvisible))
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

namespace {

CString CurrentFolderText()
{
    CString text;
    // The root folder is used while path translation is on; if it is off or the root is empty, the
    // folder holding the application bundle takes its place.
    if (CMacFilePath::GetTranslateByDefault())
        text = CMacFilePath::GetRootFolder();
    if (text.IsEmpty())
        text = CFile::GetApplicationBundle().GetParent().GetPath(kCFURLWindowsPathStyle);
    if (text.GetLength() && (text.GetCharAt(text.GetLength() - 1) == u'\\' ||
                             text.GetCharAt(text.GetLength() - 1) == u':'))
        text.DeleteRight(1);
    return text;
}

} // namespace

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer)
{
    const CString text = CurrentFolderText();
    const UInt32 length = text.GetByteLength(kCFStringEncodingMacRoman);
    if (length == 0)
        return 0;
    // The size must exceed the length to leave room for the zero: a text of 10 bytes needs 11.
    if (size > length && buffer) {
        text.GetBytes(buffer, size, kCFStringEncodingMacRoman);
        buffer[length] = 0;
    }
    return length;
}

LONG SHGetFolderPathA(HWND, int folderId, HANDLE, DWORD, LPSTR path)
{
    if (!path)
        return E_INVALIDARG_FOLDER;
    // Cleared first, so later failures leave an empty string.
    path[0] = 0;
    // The create flag makes no difference, since FolderFor asks for creation anyway: 0x801A is
    // looked up as 0x1A.
    const int id = folderId & ~CSIDL_FLAG_CREATE;
    std::lock_guard<std::mutex> guard(SpecialFoldersLock());
    for (int i = 0; i < 3; ++i) {
        SpecialFolder& entry = SpecialFolders()[i];
        if (entry.id != id)
            continue;
        const CString text = FolderFor(entry).GetPath(kCFURLHFSPathStyle);
        if (text.IsEmpty())
            return E_INVALIDARG_FOLDER;
        // The call takes no buffer size, so the caller must provide at least 1024 bytes.
        text.GetBytes(path, 1024, GetDefaultStringEncoding());
        return 0;
    }
    return E_INVALIDARG_FOLDER;
}

namespace Pellum {

namespace {

CString FromWide(const WCHAR* text)
{
    return text ? CString(reinterpret_cast<const UniChar*>(text), -1) : CString();
}

std::u16string ToWide(const char* text)
{
    const CString s = BytesToString(text);
    return std::u16string(reinterpret_cast<const char16_t*>(s.GetUTF16()), s.GetLength());
}

// The path a C runtime call passes to the system; false when refused.
bool NativePath(const WCHAR* path, bool translate, std::string& out)
{
    const CString text = FromWide(path);
    // Untranslated text is only converted to UTF-8; a null or empty path gives an empty string and
    // is refused.
    if (!translate) {
        out = text.GetUTF8();
        return !out.empty();
    }
    return ResolveGamePath(text, out);
}

} // namespace

FILE* _wfopen(const WCHAR* path, const WCHAR* mode, bool translate)
{
    std::string native;
    if (!mode || !NativePath(path, translate, native)) {
        errno = ENOENT;
        return nullptr;
    }
    const std::string modeText = FromWide(mode).GetUTF8();
    FILE* stream = ::fopen(native.c_str(), modeText.c_str());
    // Either letter anywhere in the mode counts, so "ab" sets the codes while "rb" and "r+" leave
    // them alone.
    if (stream && modeText.find_first_of("wa") != std::string::npos)
        CFile(StringFromUTF8(native), kCFURLPOSIXPathStyle)
            .SetTypeAndCreator(GetDefaultFileCreator(), GetDefaultFileType());
    return stream;
}

FILE* fopen(const char* path, const char* mode, bool translate)
{
    if (!path || !mode)
        return nullptr;
    const std::u16string widePath = ToWide(path);
    const std::u16string wideMode = ToWide(mode);
    return _wfopen(widePath.c_str(), wideMode.c_str(), translate);
}

int _wmkdir(const WCHAR* path, unsigned permissions, bool translate)
{
    std::string native;
    if (!NativePath(path, translate, native)) {
        errno = ENOENT;
        return -1;
    }
    return ::mkdir(native.c_str(), mode_t(permissions));
}

int mkdir(const char* path, unsigned permissions, bool translate)
{
    if (!path)
        return -1;
    // The temporary string lives to the end of the full expression, so its pointer holds for the
    // whole call.
    return _wmkdir(ToWide(path).c_str(), permissions, translate);
}

int _wremove(const WCHAR* path, bool translate)
{
    std::string native;
    struct stat st;
    // lstat does not follow links, so a link whose target is gone still counts as present and can
    // be removed.
    if (!NativePath(path, translate, native) || ::lstat(native.c_str(), &st) != 0) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    return ::unlink(native.c_str());
}

int remove(const char* path, bool translate)
{
    if (!path) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return -1;
    }
    return _wremove(ToWide(path).c_str(), translate);
}

char* _getcwd(char* buffer, int size)
{
    if (size <= 0)
        return buffer;
    if (!buffer)
        buffer = static_cast<char*>(std::malloc(size_t(size)));
    if (!buffer)
        return nullptr;
    CurrentFolderText().CopyToBytes(buffer, UInt32(size), kCFStringEncodingMacRoman);
    return buffer;
}

} // namespace Pellum
