/*
 * Edits path strings by finding the last separator of the given style, and builds on that to walk
 * a path from its end towards its root, for making folders and resolving aliases. Naming and
 * creating are separate steps: MakeUnique only picks a free name, and CreateTempFile picks again
 * when creation finds it taken. The line reader and the open-file limit stand alone.
 */
#include "platform/foundation/files/FileUtilities.h"

#include "host/fs/Names.h"

#include <sys/resource.h>

namespace hfs = host::fs;

namespace {

constexpr UInt32 kMaxNameLength = 31;

bool EndsWith(const CString& path, UniChar unit)
{
    return path.IsNotEmpty() && path.GetCharAt(path.GetLength() - 1) == unit;
}

// The index is signed so that an empty text ends at once with -1. After a search for a separator,
// adding 1 gives the start of the last component, or 0 when there is no separator.
SInt32 LastIndexOf(const CString& text, UniChar unit)
{
    for (SInt32 i = SInt32(text.GetLength()) - 1; i >= 0; --i)
        if (text.GetCharAt(UInt32(i)) == unit)
            return i;
    return -1;
}

} // namespace

void StripTrailingSeparator(CString& path, CFURLPathStyle style)
{
    if (EndsWith(path, GetPathSeparator(style)))
        path.DeleteRight(1);
}

void EnsureTrailingSeparator(CString& path, CFURLPathStyle style)
{
    UniChar separator = GetPathSeparator(style);
    if (!EndsWith(path, separator))
        path += CString(separator);
}

CString GetLastPathComponent(const CString& path, CFURLPathStyle style)
{
    CString copy = path;
    StripTrailingSeparator(copy, style);
    SInt32 at = LastIndexOf(copy, GetPathSeparator(style));
    return at < 0 ? copy : CString(copy, UInt32(at + 1));
}

CString& SetPathExtension(CString& path, const CString& extension, CFURLPathStyle style)
{
    // Starting behind the last separator keeps dots in folder names out of the search. For
    // dir/archive.tar.gz and zip, the separator is at 3 and the first dot at 11, which leaves
    // dir/archive and gives dir/archive.zip.
    SInt32 separator = LastIndexOf(path, GetPathSeparator(style));
    for (UInt32 i = UInt32(separator + 1); i < path.GetLength(); ++i)
        if (path.GetCharAt(i) == u'.') {
            path = path.Left(i);
            break;
        }
    if (extension.IsNotEmpty()) {
        if (extension.GetCharAt(0) != u'.')
            path += CString(UniChar(u'.'));
        path += extension;
    }
    return path;
}

// Cuts off the last component, makes the parent by recursion, then the leaf. ":A:B:" leads to
// ":A:" and then to a lone separator, which strips to empty and stands for root. existed speaks
// for the last folder only, hence the null passed up, and is not written for an empty path. After
// an error, folders already made stay.
OSErr CFile::CreateFolderPath(const CFile& root, const CString& path, CFile& out, bool* existed, CFURLPathStyle style)
{
    CString copy = path;
    StripTrailingSeparator(copy, style);
    if (copy.IsEmpty()) {
        out = root;
        return hfs::noErr;
    }
    CString leaf = GetLastPathComponent(copy, style);
    CString parentPath = copy.Left(copy.GetLength() - leaf.GetLength());
    CFile parent;
    OSErr err = CreateFolderPath(root, parentPath, parent, nullptr, style);
    if (err != hfs::noErr)
        return err;
    out = CFile(parent, leaf);
    if (out.Exists()) {
        if (existed)
            *existed = true;
        return hfs::noErr;
    }
    if (existed)
        *existed = false;
    return out.CreateFolder();
}

CFile& CFile::MakeUnique(const CFile& folder, const CString& baseName, bool splitExtension, bool alwaysNumber)
{
    *this = CFile(folder, baseName);
    if (!Exists() && baseName.IsNotEmpty() && !alwaysNumber)
        return *this;
    CString name = baseName, extension;
    if (splitExtension) {
        SInt32 dot = LastIndexOf(baseName, u'.');
        if (dot >= 0) {
            name = baseName.Left(UInt32(dot));
            extension = CString(baseName, UInt32(dot));
        }
    }
    for (long n = 1; n < 1000000; ++n) {
        CString suffix;
        suffix.Format(" %li", n);
        UInt32 total = name.GetLength() + suffix.GetLength() + extension.GetLength();
        // 28 letters with " 1" and ".dat" make 34, 3 over the limit, so the name drops to 25. The
        // cut stays for later rounds, where " 10" takes one more. A name that the cut would use up
        // is kept, and the extension is shortened instead.
        if (total > kMaxNameLength) {
            UInt32 excess = total - kMaxNameLength;
            if (name.GetLength() > excess)
                name.DeleteRight(excess);
            else
                extension.DeleteRight(excess);
        }
        CString candidate = name + suffix + extension;
        *this = CFile(folder, candidate);
        if (!Exists() && candidate.IsNotEmpty())
            break;
    }
    return *this;
}

bool CFile::CreateTempFile(OSType creator, OSType type, bool asFolder)
{
    CFile folder = FindFolder(hfs::kOnSystemDisk, hfs::FourCC("temp"), true);
    if (!folder.IsFolder())
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        MakeUnique(folder, CString("TK_tmp"), false, false);
        ResolvePendingName();
        if (!IsPending())
            return false;
        // Made exclusively and private to the user; a name taken meanwhile is tried again.
        OSErr err = CreatePending(asFolder, asFolder ? 0700 : 0600);
        if (err == hfs::dupFNErr)
            continue;
        if (err != hfs::noErr)
            return false;
        if (!asFolder)
            SetTypeAndCreator(creator, type);
        return IsFile();
    }
    return false;
}

OSErr CFile::MoveToTrash()
{
    CFile trash = FindFolder(hfs::kOnSystemDisk, hfs::FourCC("trsh"), false);
    // Without a trash folder the item stays where it is and the call still succeeds.
    if (!trash.IsFolder())
        return hfs::noErr;
    ResolvePendingName();
    if (!Exists())
        return hfs::fnfErr;
    // Read before the move, while fRef still leads to the old place. Afterwards they make this
    // object name that place again, where nothing exists any more.
    FSRef parent;
    std::string name;
    OSErr err = hfs::GetParent(fRef, parent);
    if (err == hfs::noErr)
        err = hfs::GetName(fRef, name);
    if (err == hfs::noErr)
        err = hfs::MoveToTrash(fRef, trash.fRef, nullptr);
    if (err != hfs::noErr)
        return err;
    CString pending = StringFromUTF8(name);
    SetFSRef(parent, &pending);
    return hfs::noErr;
}

// An existing item is resolved directly; otherwise the parent is resolved by recursion on an ever
// shorter path and the leaf looked up in the result. If "d:alias:x" is not found and "d:alias:"
// leads to "d:real:", the path becomes "d:real:x". It is left alone when no parent was an alias or
// the leaf is missing there.
bool ResolveAliasesInPath(CString& path)
{
    CFile file(path, kCFURLHFSPathStyle);
    if (file.Exists()) {
        if (!file.IsAliasFile())
            return false;
        bool wasAlias = file.ResolveAlias();
        path = file.GetPath(kCFURLHFSPathStyle);
        return wasAlias;
    }
    CString copy = path;
    StripTrailingSeparator(copy, kCFURLHFSPathStyle);
    CString leaf = GetLastPathComponent(copy, kCFURLHFSPathStyle);
    CString parentPath = copy.Left(copy.GetLength() - leaf.GetLength());
    if (leaf.IsEmpty() || parentPath.IsEmpty() || parentPath == path)
        return false;
    CString resolvedParent = parentPath;
    if (!ResolveAliasesInPath(resolvedParent) || resolvedParent == parentPath)
        return false;
    CFile item(CFile(resolvedParent, kCFURLHFSPathStyle), leaf);
    if (!item.Exists())
        return false;
    item.ResolveAlias();
    path = item.GetPath(kCFURLHFSPathStyle);
    return true;
}

char* ReadTextLine(char* buffer, int size, FILE* stream)
{
    if (size < 1 || !buffer || !stream)
        return nullptr;
    int stored = 0;
    for (;;) {
        // Tested before reading, so a character that doesn't fit stays in the stream and there is
        // room for the final zero. With size 1 an empty string comes back and nothing is read.
        if (stored == size - 1) {
            buffer[stored] = 0;
            return buffer;
        }
        int c = std::getc(stream);
        if (c == EOF) {
            if (stored == 0)
                return nullptr;
            buffer[stored] = 0;
            return buffer;
        }
        if (c == '\r' || c == '\n') {
            // Reads one character ahead to swallow the second half of a mixed pair. Two equal line
            // ends are two lines, so the second goes back to the stream.
            int next = std::getc(stream);
            if (next != EOF && !((c == '\r' && next == '\n') || (c == '\n' && next == '\r')))
                std::ungetc(next, stream);
            buffer[stored++] = '\n';
            buffer[stored] = 0;
            return buffer;
        }
        buffer[stored++] = static_cast<char>(c);
    }
}

OSErr SetMaxOpenFiles(UInt32 count)
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return hfs::paramErr;
    // Only the soft limit moves: lowering the hard one could not be undone.
    if (limit.rlim_max != RLIM_INFINITY && rlim_t(count) > limit.rlim_max)
        return hfs::paramErr;
    // setrlimit writes both limits, so rlim_max has to keep the value just read.
    limit.rlim_cur = count;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? hfs::noErr : hfs::paramErr;
}
