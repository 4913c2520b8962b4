/*
 * Implements a file object that names either an existing item or one still to be made. In the
 * first case fRef is the item; in the second fRef is its folder and fPendingName the missing name.
 * Most methods begin with ResolvePendingName, which moves the object to the first state once the
 * item has appeared, while Create and CreateFolder make that change themselves and Delete reverses
 * it. Each object owns the data and resource forks it opened, with -1 for a closed one, and closes
 * them when it is re-targeted or destroyed. The whole-file methods at the end are built on these
 * forks.
 */
#include "platform/foundation/files/CFile.h"

#include "platform/foundation/files/FileCopy.h"
#include "platform/foundation/strings/CData.h"

#include "host/fs/Names.h"
#include "host/fs/Process.h"
#include "host/fs/Volumes.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace hfs = host::fs;

namespace {

// An empty resource map: the header, its reserved space, then a map with no types.
std::vector<UInt8> EmptyResourceMap()
{
    // 286 bytes: a 16-byte header padded to 256, then a map of 30. As there is no resource data,
    // data and map share the offset 256.
    std::vector<UInt8> bytes(286, 0);
    // Resource files are big-endian on every machine, so the bytes are placed one by one.
    auto put32 = [&](size_t at, UInt32 v) {
        bytes[at] = UInt8(v >> 24);
        bytes[at + 1] = UInt8(v >> 16);
        bytes[at + 2] = UInt8(v >> 8);
        bytes[at + 3] = UInt8(v);
    };
    // The map begins with a copy of the file header, hence the second round at 256.
    for (size_t header : {size_t(0), size_t(256)}) {
        put32(header, 256);      // data offset
        put32(header + 4, 256);  // map offset
        put32(header + 8, 0);    // data length
        put32(header + 12, 30);  // map length
    }
    bytes[256 + 24] = 0;
    bytes[256 + 25] = 28;  // type list offset
    bytes[256 + 26] = 0;
    bytes[256 + 27] = 30;  // name list offset
    // The format stores the number of types minus one, so none is 0xFFFF. The field lies at 28,
    // where the type list starts; the name list at 30 is the end of the map.
    bytes[256 + 28] = 0xFF;
    bytes[256 + 29] = 0xFF;  // no types
    return bytes;
}

// First byte highest, whatever the machine: the bytes of "TEXT" give 0x54455854.
OSType ReadCode(const UInt8* bytes)
{
    return (OSType(bytes[0]) << 24) | (OSType(bytes[1]) << 16) | (OSType(bytes[2]) << 8) | OSType(bytes[3]);
}

void WriteCode(UInt8* bytes, OSType code)
{
    bytes[0] = UInt8(code >> 24);
    bytes[1] = UInt8(code >> 16);
    bytes[2] = UInt8(code >> 8);
    bytes[3] = UInt8(code);
}

// The root already is a slash; without the special case "/" and "a" would join to "//a".
std::string JoinPosix(const std::string& folder, const std::string& leaf)
{
    return (folder == "/" ? "" : folder) + "/" + leaf;
}

} // namespace

CString StringFromUTF8(const std::string& text)
{
    return CString(text.c_str(), static_cast<int>(text.size()), kCFStringEncodingUTF8);
}

std::string UTF8FromString(const CString& text)
{
    return text.GetStdString(kCFStringEncodingUTF8);
}

UniChar GetPathSeparator(CFURLPathStyle style)
{
    return style == kCFURLHFSPathStyle ? u':' : style == kCFURLWindowsPathStyle ? u'\\' : u'/';
}

// Construction and re-targeting

CFile::CFile() = default;

// Open forks stay with the other object. If both held the same fork number, each destructor would
// close it.
CFile::CFile(const CFile& other)
{
    if (other.IsValid()) {
        fRef = other.fRef;
        fPendingName = other.fPendingName;
    }
}

CFile::CFile(const FSRef& ref, const CString* pendingName)
{
    SetFSRef(ref, pendingName);
}

CFile::CFile(const FSSpec& spec)
{
    SetFSSpec(spec);
}

CFile::CFile(const CString& path, CFURLPathStyle style)
{
    SetPath(path, style);
}

// Stays empty when folder is not an existing folder. A name not found there becomes pending.
CFile::CFile(const CFile& folder, const CString& name)
{
    if (folder.IsFolder())
        TargetChild(folder.fRef, name);
}

// fnfErr is returned even though the object is then usable, as a pending name in the folder. On
// other errors the object stays as it was, which is empty for both callers.
OSErr CFile::TargetChild(const FSRef& folder, const CString& name)
{
    FSRef child;
    OSErr err = hfs::LookupChild(folder, UTF8FromString(name), child);
    if (err == hfs::noErr) {
        fRef = child;
    } else if (err == hfs::fnfErr) {
        fRef = folder;
        fPendingName = name;
    }
    return err;
}

CFile::~CFile()
{
    CloseForks();
}

CFile& CFile::operator=(const CFile& other)
{
    // Without this test the object would be emptied before being copied from itself.
    if (this == &other)
        return *this;
    CloseForks();
    MakeEmpty();
    if (other.IsValid()) {
        fRef = other.fRef;
        fPendingName = other.fPendingName;
    }
    return *this;
}

// Can be called repeatedly, since -1 marks a fork as closed.
void CFile::CloseForks()
{
    if (fDataFork != -1) {
        hfs::FlushFork(fDataFork);
        hfs::CloseFork(fDataFork);
        fDataFork = -1;
    }
    if (fResourceFork != -1) {
        hfs::FlushFork(fResourceFork);
        hfs::CloseFork(fResourceFork);
        fResourceFork = -1;
    }
}

// Does not close forks; the callers that re-target do that first, while the object still refers to
// the old item.
void CFile::MakeEmpty()
{
    fRef = FSRef();
    fPendingName.Clear();
    fResolved = false;
}

void CFile::SetFSRef(const FSRef& ref, const CString* pendingName)
{
    CloseForks();
    MakeEmpty();
    fRef = ref;
    if (pendingName)
        fPendingName = *pendingName;
}

OSErr CFile::SetFSSpec(const FSSpec& spec)
{
    CloseForks();
    MakeEmpty();
    // The parent is checked first, so an item missing from a good folder (fnfErr) can be told from
    // a missing folder (dirNFErr).
    if (hfs::CheckRef(spec.parent) != hfs::noErr)
        return hfs::dirNFErr;
    CString name(spec.name, kCFStringEncodingMacRoman);
    if (name.IsEmpty()) {
        fRef = spec.parent;  // an empty name names the folder itself
        return hfs::noErr;
    }
    return TargetChild(spec.parent, name);
}

OSErr CFile::SetURL(const CString& url)
{
    std::string text = UTF8FromString(url);
    static const std::string scheme = "file://";
    if (text.compare(0, scheme.size(), scheme) != 0) {
        CloseForks();
        MakeEmpty();
        return hfs::fnfErr;
    }
    text = text.substr(scheme.size());
    if (text.compare(0, 9, "localhost") == 0)
        text = text.substr(9);
    return SetPath(StringFromUTF8(hfs::PercentDecode(text)), kCFURLPOSIXPathStyle);
}

OSErr CFile::SetPath(const CString& path, CFURLPathStyle style)
{
    // The old target is given up before the path is examined, so a failure leaves the object empty
    // and not on its former item.
    CloseForks();
    MakeEmpty();
    std::string text = UTF8FromString(path);
    if (text.empty())
        return hfs::fnfErr;
    char separator = static_cast<char>(GetPathSeparator(style));
    // HFS paths are relative when they begin with a colon, POSIX paths when they do not begin with
    // a slash. Windows paths are never treated as relative.
    bool relative = style == kCFURLHFSPathStyle ? text[0] == ':' : style != kCFURLWindowsPathStyle && text[0] != '/';
    if (relative) {
        // The base is fetched in the same style as the text. Dropping its final separator and a
        // leading one of the text leaves exactly one at the joint: "Disk:App:" and ":Data" give
        // "Disk:App:Data".
        std::string base = UTF8FromString(GetApplicationBundle().GetPath(style));
        if (base.empty())
            return hfs::fnfErr;
        if (base.back() == separator)
            base.pop_back();
        if (text[0] == separator)
            text.erase(0, 1);
        text = base + separator + text;
    }

    std::string posix;
    if (style == kCFURLHFSPathStyle) {
        if (hfs::HFSToPOSIX(text, posix) != hfs::noErr)
            return hfs::fnfErr;
    } else {
        // "C:\Games\x" becomes "C:/Games/x" and then "/Games/x"; "Games\x" gets a leading slash.
        // Changing single bytes is fine in UTF-8, where a backslash byte cannot be part of a
        // longer character.
        if (style == kCFURLWindowsPathStyle) {
            for (char& c : text)
                if (c == '\\')
                    c = '/';
            if (text.size() >= 2 && text[1] == ':' && isalpha(static_cast<unsigned char>(text[0])))
                text.erase(0, 2);
            if (text.empty() || text[0] != '/')
                text.insert(text.begin(), '/');
        }
        posix = hfs::MatchPathCase(hfs::NormalizePath(text));
    }

    FSRef ref;
    if (hfs::MakeRef(posix, ref) == hfs::noErr) {
        fRef = ref;
        return hfs::noErr;
    }
    // Only the last part of the path may be missing. "/Games/new.txt" needs an existing folder
    // /Games and then becomes that folder with a pending name; the result is noErr, unlike the
    // fnfErr of SetFSSpec in the same case.
    size_t slash = posix.find_last_of('/');
    FSRef folder;
    // With the only slash at 0 the text before it would be empty, so the root is named outright.
    std::string parent = slash == 0 ? "/" : posix.substr(0, slash);
    struct stat st;
    if (slash == std::string::npos || hfs::MakeRef(parent, folder) != hfs::noErr || ::stat(folder.path.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return hfs::fnfErr;
    fRef = folder;
    fPendingName = StringFromUTF8(hfs::PosixToCatalogName(posix.substr(slash + 1)));
    return hfs::noErr;
}

// True only when this call turned the pending name into an item. A failed lookup changes nothing,
// so a later call tries again and notices an item that something else has created. Const methods
// call it too: it changes how the target is held, not which one is meant.
bool CFile::ResolvePendingName() const
{
    if (fPendingName.IsEmpty() || fResolved)
        return false;
    FSRef child;
    if (hfs::LookupChild(fRef, PendingUTF8(), child) != hfs::noErr)
        return false;
    fRef = child;
    fPendingName.Clear();
    fResolved = true;
    return true;
}

// Tests and information

bool CFile::IsPending() const
{
    return fPendingName.IsNotEmpty();
}

std::string CFile::PendingUTF8() const
{
    return UTF8FromString(fPendingName);
}

bool CFile::IsValid() const
{
    // For a pending name this checks the folder, so true does not mean that the item exists.
    return hfs::CheckRef(fRef) == hfs::noErr;
}

bool CFile::Exists() const
{
    // Resolving must come first, because it can both replace fRef and clear the pending name.
    ResolvePendingName();
    return IsValid() && !IsPending();
}

bool CFile::IsFile() const
{
    hfs::CatalogInfo info;
    return Exists() && hfs::GetCatalogInfo(fRef, info) == hfs::noErr && !(info.nodeFlags & hfs::kNodeIsDirectory);
}

bool CFile::IsFolder() const
{
    if (IsPending()) {
        fResolved = false;  // try the pending name once more
        ResolvePendingName();
    }
    hfs::CatalogInfo info;
    return Exists() && hfs::GetCatalogInfo(fRef, info) == hfs::noErr && (info.nodeFlags & hfs::kNodeIsDirectory);
}

bool CFile::IsVolumeRoot() const
{
    if (!Exists())
        return false;
    // Compares the item's path with the root of the volume that contains it, so mounted volumes
    // count as well as "/".
    return hfs::VolumeOfPath(fRef.path).root == fRef.path;
}

bool CFile::IsAliasFile() const
{
    hfs::CatalogInfo info;
    return Exists() && hfs::GetCatalogInfo(fRef, info) == hfs::noErr && info.isAlias;
}

bool CFile::IsVisible() const
{
    UInt8 info[16];
    // An item whose information cannot be read, or that does not exist, counts as visible.
    if (GetFinderInfo(info) != hfs::noErr)
        return true;
    // The flags follow the type in bytes 0 to 3 and the creator in 4 to 7, high byte first.
    UInt16 flags = UInt16((info[8] << 8) | info[9]);
    return !(flags & hfs::kFinderIsInvisible);
}

// Two empty objects are not equal. Pending names are compared but not resolved here, so an object
// still pending differs from one that already refers to the created item.
bool CFile::operator==(const CFile& other) const
{
    if (!IsValid() || !other.IsValid())
        return false;
    return hfs::CompareRefs(fRef, other.fRef) == hfs::noErr && fPendingName.Compare(other.fPendingName) == 0;
}

SInt16 CFile::GetVolume() const
{
    ResolvePendingName();
    if (!IsValid())
        return -1;
    // For a pending item fRef is the folder, so this is the volume on which the item would be
    // made.
    return hfs::VolumeOfPath(fRef.path).refNum;
}

UInt32 CFile::GetNodeID() const
{
    return Exists() ? static_cast<UInt32>(fRef.inode) : 0;
}

OSType CFile::GetFileType() const
{
    UInt8 info[16];
    return Exists() && GetFinderInfo(info) == hfs::noErr ? ReadCode(info) : kUnknownType;
}

OSType CFile::GetCreator() const
{
    UInt8 info[16];
    return Exists() && GetFinderInfo(info) == hfs::noErr ? ReadCode(info + 4) : kUnknownType;
}

bool CFile::IsForkOpen(SInt16 fork) const
{
    return GetForkRefNum(fork) != -1;
}

SInt16 CFile::GetForkRefNum(SInt16 fork) const
{
    // An unknown selector and a closed fork both give -1.
    return fork == kDataForkSelector ? fDataFork : fork == kResourceForkSelector ? fResourceFork : SInt16(-1);
}

// Names, paths and URLs

CString CFile::GetName() const
{
    ResolvePendingName();
    if (!IsValid())
        return CString();
    if (IsPending())
        return fPendingName;
    std::string name;
    return hfs::GetName(fRef, name) == hfs::noErr ? StringFromUTF8(name) : CString();
}

CString CFile::GetExtension() const
{
    CString name = GetName();
    SInt32 dot = name.FindLast(CString("."));
    if (dot < 0)
        return CString();
    // The last dot counts: in "a.tar.gz" it is at 5, and the text from 6 is "gz".
    return CString(name, UInt32(dot + 1));
}

CFile CFile::GetParent() const
{
    ResolvePendingName();
    if (!IsValid())
        return CFile();
    // The folder of a pending item is already at hand in fRef.
    if (IsPending())
        return CFile(fRef);
    FSRef parent;
    return hfs::GetParent(fRef, parent) == hfs::noErr ? CFile(parent) : CFile();
}

// For a pending item this delivers the folder with noErr. A caller that needs the item itself has
// to ask Exists or IsFile first.
OSErr CFile::GetFSRef(FSRef& out) const
{
    ResolvePendingName();
    OSErr err = hfs::CheckRef(fRef);
    if (err == hfs::noErr)
        out = fRef;
    return err;
}

OSErr CFile::GetFSSpec(FSSpec& out) const
{
    ResolvePendingName();
    if (!IsValid())
        return hfs::fnfErr;
    // Filled in a local first, so out stays unchanged when the call fails.
    FSSpec spec;
    CString name;
    if (IsPending()) {
        spec.parent = fRef;
        name = fPendingName;
    } else {
        // SetFSSpec reads an empty name as the parent itself, so a root survives the way there and
        // back.
        if (fRef.path == "/" || hfs::GetParent(fRef, spec.parent) != hfs::noErr)
            spec.parent = fRef;  // a root names itself with an empty name
        else
            name = GetName();
    }
    spec.vRefNum = hfs::VolumeOfPath(spec.parent.path).refNum;
    spec.parID = static_cast<SInt32>(spec.parent.inode);
    // At most 63 bytes of MacRoman text after the length byte; longer names are cut.
    name.GetPascalString(spec.name, kCFStringEncodingMacRoman, 63);
    out = spec;
    return hfs::noErr;
}

std::string CFile::PendingPosixPath() const
{
    // SetPath stored the name in catalog form, so it is converted back before it becomes part of a
    // POSIX path.
    return JoinPosix(fRef.path, hfs::CatalogToPosixName(PendingUTF8()));
}

// An empty result means an object without a target; GetPath, CopyURL and FOpen rely on that.
std::string CFile::PosixPath() const
{
    ResolvePendingName();
    if (!IsValid())
        return {};
    return IsPending() ? PendingPosixPath() : fRef.path;
}

CString CFile::CopyURL() const
{
    std::string path = PosixPath();
    if (path.empty())
        return CString();
    // Existing folders end with a slash, which the root already has.
    if (path != "/" && !IsPending() && IsFolder())
        path += '/';
    return StringFromUTF8("file://" + hfs::PercentEncodePath(path));
}

// Existing folders end with the separator of the style, pending items never do. The Windows form
// carries no drive letter: the folder "/Games" becomes "\Games\", which SetPath accepts again.
CString CFile::GetPath(CFURLPathStyle style) const
{
    std::string path = PosixPath();
    if (path.empty())
        return CString();
    bool folder = !IsPending() && IsFolder();
    std::string out;
    if (style == kCFURLHFSPathStyle) {
        out = hfs::POSIXToHFS(path);
        if (folder)
            out += ':';
    } else if (style == kCFURLWindowsPathStyle) {
        out = path;
        for (char& c : out)
            if (c == '/')
                c = '\\';
        if (folder && out.back() != '\\')
            out += '\\';
    } else {
        out = path;
        if (folder && out.back() != '/')
            out += '/';
    }
    return StringFromUTF8(out);
}

std::unique_ptr<host::cf::Bundle> CFile::CreateBundle() const
{
    return Exists() ? host::cf::Bundle::Create(fRef.path) : nullptr;
}

// Works for a pending item too, so a writing mode can create it; the next call that resolves the
// name then finds the file. The caller closes the stream.
FILE* CFile::FOpen(const char* mode) const
{
    std::string path = PosixPath();
    return path.empty() ? nullptr : std::fopen(path.c_str(), mode);
}

// Forks

SInt16 CFile::OpenFork(SInt16 fork, SInt8 permission, bool create)
{
    // A fork that is already open is refused, since a second number would overwrite the first in
    // its slot and leave it unclosed.
    if ((fork != kDataForkSelector && fork != kResourceForkSelector) || IsForkOpen(fork))
        return -1;
    SInt16& slot = fork == kDataForkSelector ? fDataFork : fResourceFork;
    if (create) {
        if (!Exists()) {
            if (Create(kUnknownType, kUnknownType, fork, -1) != hfs::noErr)
                return -1;
        } else if (fork == kResourceForkSelector) {
            // An existing file with no resource data gets an empty map first, so that the opened
            // fork holds a well-formed resource file.
            hfs::CatalogInfo info;
            if (hfs::GetCatalogInfo(fRef, info) == hfs::noErr && info.resourceSize == 0 &&
                Create(kUnknownType, kUnknownType, fork, -1) != hfs::noErr)
                return -1;
        }
    }
    ResolvePendingName();
    SInt16 refNum = -1;
    // A name still pending at this point has no item to open; fRef would be its folder.
    if (IsPending() ||
        hfs::OpenFork(fRef, fork == kDataForkSelector ? hfs::kDataForkName : hfs::kResourceForkName, permission,
                      refNum) != hfs::noErr)
        refNum = -1;
    slot = refNum;
    return refNum;
}

OSErr CFile::CloseFork(SInt16 fork)
{
    if (fork != kDataForkSelector && fork != kResourceForkSelector)
        return hfs::fnfErr;
    SInt16& slot = fork == kDataForkSelector ? fDataFork : fResourceFork;
    if (slot == -1)
        return hfs::fnfErr;
    // Only the result of closing is returned. The slot is cleared even if that fails, so the
    // number is not used again.
    hfs::FlushFork(slot);
    OSErr err = hfs::CloseFork(slot);
    slot = -1;
    return err;
}

// Works on the data fork. count goes in as the wanted length and comes back as the number of bytes
// read, also on an error.
OSErr CFile::ReadFork(void* buffer, UInt64& count, SInt64 offset, UInt16 positionMode)
{
    UInt64 actual = 0;
    OSErr err = hfs::ReadFork(fDataFork, positionMode, offset, count & 0xFFFFFFFFu, buffer, &actual);
    count = actual;
    return err;
}

OSErr CFile::WriteFork(const void* buffer, UInt64& count, SInt64 offset, UInt16 positionMode, bool truncate)
{
    UInt64 actual = 0;
    OSErr err = hfs::WriteFork(fDataFork, positionMode, offset, count, buffer, &actual);
    count = actual;
    // The mark stands behind the bytes just written, so cutting there removes the rest of a longer
    // old content. A failed write cuts nothing.
    if (err == hfs::noErr && truncate)
        err = hfs::SetForkSize(fDataFork, hfs::fsFromMark, 0);
    return err;
}

OSErr CFile::SetForkPosition(SInt16 fork, UInt16 positionMode, SInt64 offset)
{
    SInt16 refNum = GetForkRefNum(fork);
    return refNum == -1 ? hfs::fnfErr : hfs::SetForkPosition(refNum, positionMode, offset);
}

SInt64 CFile::GetForkPosition(SInt16 fork) const
{
    SInt16 refNum = GetForkRefNum(fork);
    SInt64 position = -1;
    if (refNum == -1 || hfs::GetForkPosition(refNum, position) != hfs::noErr)
        return -1;
    return position;
}

// Opens a closed fork just for the question and closes it again; a fork that was open stays open.
// 0 stands for an empty fork as well as for one that cannot be opened.
SInt64 CFile::GetForkSize(SInt16 fork)
{
    if (fork != kDataForkSelector && fork != kResourceForkSelector)
        return 0;
    bool opened = false;
    SInt16 refNum = GetForkRefNum(fork);
    if (refNum == -1) {
        refNum = OpenFork(fork, hfs::fsRdPerm, false);
        if (refNum == -1)
            return 0;
        opened = true;
    }
    SInt64 size = 0;
    if (hfs::GetForkSize(refNum, size) != hfs::noErr)
        size = 0;
    if (opened)
        CloseFork(fork);
    return size;
}

OSErr CFile::SetForkSize(SInt16 fork, UInt16 positionMode, SInt64 offset)
{
    if (fork != kDataForkSelector && fork != kResourceForkSelector)
        return hfs::fnfErr;
    bool opened = false;
    SInt16 refNum = GetForkRefNum(fork);
    if (refNum == -1) {
        refNum = OpenFork(fork, hfs::fsRdPerm, false);
        if (refNum == -1)
            return hfs::noErr;
        opened = true;
    }
    OSErr err = hfs::SetForkSize(refNum, positionMode, offset);
    if (opened)
        CloseFork(fork);
    return err;
}

// Opens the data fork for the lifetime of this object, which must not outlast the file. Bit 2 of
// the permission means writing, and only then is a missing file created. fOpened stays false if
// the fork was open before, so the destructor leaves that one to whoever opened it.
StOpenDataFork::StOpenDataFork(CFile& file, SInt8 permission) : fFile(&file)
{
    if (!file.IsFile() && (permission & 2))
        file.Create(kUnknownType, kUnknownType, kDataForkSelector, -1);
    if (file.IsFile() && !file.IsForkOpen(kDataForkSelector))
        fOpened = file.OpenFork(kDataForkSelector, permission, false) != -1;
}

StOpenDataFork::~StOpenDataFork()
{
    if (fOpened)
        fFile->CloseFork(kDataForkSelector);
}

// Finder information

OSErr CFile::GetFinderInfo(UInt8 out[16]) const
{
    if (!Exists())
        return hfs::fnfErr;
    return hfs::GetFinderInfo(fRef, out);
}

OSErr CFile::SetFinderInfo(const UInt8 info[16])
{
    if (!Exists())
        return hfs::fnfErr;
    return hfs::SetFinderInfo(fRef, info);
}

// Takes the creator first but stores the type first. The 16 bytes are read before being changed,
// so the flags and the rest after byte 7 are preserved.
OSErr CFile::SetTypeAndCreator(OSType creator, OSType type)
{
    UInt8 info[16];
    OSErr err = GetFinderInfo(info);
    if (err != hfs::noErr)
        return err;
    WriteCode(info, type);
    WriteCode(info + 4, creator);
    return hfs::SetFinderInfo(fRef, info);
}

// Creating, deleting, renaming, moving, copying

OSErr CFile::Create(OSType creator, OSType type, SInt16 fork, SInt16 script)
{
    (void)script;
    ResolvePendingName();
    if (!IsValid())
        return hfs::fnfErr;
    if (fork == kDataForkSelector) {
        if (!IsPending())
            return hfs::dupFNErr;
        // CreatePending makes fRef the new file, which SetTypeAndCreator needs.
        OSErr err = CreatePending(false, 0666);
        return err != hfs::noErr ? err : SetTypeAndCreator(creator, type);
    }
    if (fork == kResourceForkSelector) {
        // Unlike the data fork, a resource fork can be added to a file that exists already.
        if (IsPending()) {
            OSErr err = CreatePending(false, 0666);
            if (err != hfs::noErr)
                return err;
            SetTypeAndCreator(creator, type);
        }
        hfs::CatalogInfo info;
        OSErr err = hfs::GetCatalogInfo(fRef, info);
        if (err != hfs::noErr)
            return err;
        if (info.nodeFlags & hfs::kNodeIsDirectory)
            return hfs::notAFileErr;
        // Existing resource data is never overwritten with an empty map.
        if (info.resourceSize != 0)
            return hfs::dupFNErr;
        SInt16 refNum = -1;
        err = hfs::OpenFork(fRef, hfs::kResourceForkName, hfs::fsRdWrPerm, refNum);
        if (err != hfs::noErr)
            return err;
        std::vector<UInt8> map = EmptyResourceMap();
        err = hfs::WriteFork(refNum, hfs::fsFromStart, 0, map.size(), map.data(), nullptr);
        // Closed whether or not the write worked; the write error is the one reported.
        OSErr closed = hfs::CloseFork(refNum);
        return err != hfs::noErr ? err : closed;
    }
    return hfs::paramErr;
}

OSErr CFile::CreateFolder()
{
    ResolvePendingName();
    if (!IsValid())
        return hfs::fnfErr;
    // An existing folder gives dupFNErr, an existing file of that name fnfErr.
    if (!IsPending())
        return IsFolder() ? hfs::dupFNErr : hfs::fnfErr;
    return CreatePending(true, 0777);
}

OSErr CFile::CreatePending(bool folder, UInt32 mode)
{
    FSRef made;
    OSErr err = folder ? hfs::CreateDirectory(fRef, PendingUTF8(), &made, mode)
                       : hfs::CreateFile(fRef, PendingUTF8(), &made, mode);
    // On success the object refers to the new item; on failure it stays pending and the call can
    // be repeated.
    if (err == hfs::noErr) {
        fRef = made;
        fPendingName.Clear();
        fResolved = false;
    }
    return err;
}

// After a success the object is pending with its old folder and name, so the same object can
// create the item again. If a recursive call fails on the contents, the folder itself is not
// tried.
OSErr CFile::Delete(bool recursive)
{
    ResolvePendingName();
    if (recursive && IsFolder()) {
        OSErr err = DeleteContents();
        if (err != hfs::noErr)
            return err;
    }
    OSErr result = hfs::fnfErr;
    if (Exists()) {
        FSRef parent;
        std::string name;
        // Parent and name have to be read now, as nothing can be looked up from fRef once the item
        // is gone.
        hfs::GetParent(fRef, parent);
        hfs::GetName(fRef, name);
        bool folder = IsFolder();
        result = hfs::DeleteObject(fRef);
        if (result == hfs::fBsyErr && !folder && ::unlink(fRef.path.c_str()) == 0)
            result = hfs::noErr;  // an open file: its data goes when the last user closes it
        if (result == hfs::noErr) {
            fRef = parent;
            fPendingName = StringFromUTF8(name);
            fResolved = false;
        }
    }
    return result;
}

OSErr CFile::DeleteContents()
{
    ResolvePendingName();
    if (!IsFolder())
        return hfs::noErr;
    // Every item is tried; links are deleted as links, never followed, and
    // the first failure is the result.
    std::vector<hfs::DirEntry> entries;
    OSErr result = hfs::ListFolder(fRef, entries);
    for (const hfs::DirEntry& entry : entries) {
        CFile item(entry.ref);
        // isFolder comes from the listing. The contents go first, so that the folder is empty when
        // it is deleted itself.
        OSErr err = entry.isFolder ? item.DeleteContents() : hfs::noErr;
        OSErr deleted = item.Delete(false);
        // Within one item, a failure inside the folder outranks the failure to delete the folder,
        // which usually just follows from it.
        if (err == hfs::noErr)
            err = deleted;
        if (result == hfs::noErr)
            result = err;
    }
    return result;
}

OSErr CFile::Rename(const CString& newName, bool replace)
{
    ResolvePendingName();
    // Nothing on disk has this name yet, so only the name to be used later changes and replace
    // plays no part.
    if (IsPending()) {
        fPendingName = newName;
        fResolved = false;
        return hfs::noErr;
    }
    FSRef renamed;
    std::string name = UTF8FromString(newName);
    OSErr err = replace ? hfs::RenameReplacing(fRef, name, &renamed) : hfs::RenameObject(fRef, name, &renamed);
    if (err == hfs::noErr)
        fRef = renamed;
    return err;
}

OSErr CFile::MoveTo(const CFile& folder)
{
    ResolvePendingName();
    folder.ResolvePendingName();
    if (!IsValid() || IsPending() || !folder.IsValid())
        return hfs::fnfErr;
    OSErr err = hfs::CompareRefs(fRef, folder.fRef);
    // The move itself may also report different volumes; that case falls through to the copy,
    // while other errors end the call.
    if (err != hfs::diffVolErr) {
        FSRef moved;
        err = hfs::MoveObject(fRef, folder.fRef, &moved);
        if (err == hfs::noErr) {
            fRef = moved;
            return err;
        }
        if (err != hfs::diffVolErr)
            return err;
    }
    // Across volumes: copy, and delete the source only once all of it arrived.
    CFile target(folder, GetName());
    // An item of the same name in the folder makes this fail with dupFNErr, and the source
    // remains.
    err = CopyTo(target);
    if (err != hfs::noErr)
        return err;
    // If deleting fails, the copy stays where it is and this object is not switched over to it.
    err = Delete(true);
    if (err != hfs::noErr)
        return err;
    // target was pending when it was built; now that the copy exists, this gives the reference to
    // take over.
    target.ResolvePendingName();
    fRef = target.fRef;
    fPendingName.Clear();
    fResolved = false;
    return hfs::noErr;
}

OSErr CFile::CopyTo(const CFile& destination)
{
    ResolvePendingName();
    destination.ResolvePendingName();
    if (!Exists() || !destination.IsValid())
        return hfs::fnfErr;
    // The destination has to be a name not yet in use, so a copy never replaces an item.
    if (!destination.IsPending())
        return hfs::dupFNErr;
    CString name = destination.fPendingName;
    return CopyFSObject(fRef, destination.fRef, 0, kDuplicateNone, &name, nullptr, nullptr, nullptr);
}

// Gives up the target as well as the forks; the object is empty afterwards.
void CFile::Close()
{
    CloseForks();
    MakeEmpty();
}

// Whole-file operations

OSErr CFile::ReadAll(CData& out)
{
    StOpenDataFork open(*this, hfs::fsRdPerm);
    // No open fork means either a missing file or one that refused to open, and Exists tells
    // which.
    if (fDataFork == -1)
        return Exists() ? hfs::permErr : hfs::fnfErr;
    SInt64 size = GetForkSize(kDataForkSelector);
    // CData is sized with 32 bits, so larger files are refused before the size is narrowed.
    if (size > SInt64(0xFFFFFFF0u))
        return hfs::memFullErr;
    if (!out.EnsureSize(UInt32(size)))
        return hfs::memFullErr;
    if (size <= 0)
        return hfs::noErr;
    UInt64 count = UInt64(size);
    return ReadFork(out.GetPtr(0), count, 0, hfs::fsAtMark);
}

CString CFile::ReadString(CFStringEncoding encoding)
{
    CData data;
    if (ReadAll(data) != hfs::noErr)
        return CString();
    SInt64 size = GetForkSize(kDataForkSelector);
    if (size <= 0 || data.GetSize() == 0)
        return CString();
    // The size is asked again after the read, and the file may have grown meanwhile; the smaller
    // value keeps the length inside the buffer.
    return CString(static_cast<const char*>(data.GetPtr(0)), int(std::min<SInt64>(size, data.GetSize())), encoding);
}

OSErr CFile::WriteAll(const CData& data)
{
    StOpenDataFork open(*this, hfs::fsRdWrPerm);
    if (fDataFork == -1)
        return Exists() ? hfs::permErr : hfs::fnfErr;
    UInt64 count = data.GetSize();
    static const char nothing = 0;
    // Empty data still goes through WriteFork, as the truncation is what empties the file, and it
    // gets a real address instead of asking empty data for one. Writing 4 bytes over a file of 10
    // leaves 4.
    return WriteFork(count ? data.GetPtr(0) : &nothing, count, 0, hfs::fsFromStart, true);
}

OSErr CFile::WriteString(const CString& text, CFStringEncoding encoding)
{
    CData data;
    UInt32 length = text.GetByteLength(encoding);
    if (length && !data.Append(length, text.GetCString(encoding)))
        return hfs::memFullErr;
    OSErr err = WriteAll(data);
    // Failing to set the type does not turn a successful write into an error.
    if (err == hfs::noErr)
        SetTypeAndCreator(0, kTextType);
    return err;
}

UInt32 CFile::GetChecksum()
{
    if (!IsFile())
        return 0;
    StOpenDataFork open(*this, hfs::fsRdPerm);
    if (fDataFork == -1)
        return 0;
    // A fork that was already open may stand anywhere, so it is taken back to the start. It is not
    // returned to its former position.
    if (!open.Opened())
        hfs::SetForkPosition(fDataFork, hfs::fsFromStart, 0);
    std::vector<Bytef> buffer(65536);
    uLong sum = adler32(0L, Z_NULL, 0);
    for (;;) {
        UInt64 count = buffer.size();
        if (ReadFork(buffer.data(), count, 0, hfs::fsFromMark) != hfs::noErr)
            break;
        sum = adler32(sum, buffer.data(), uInt(count));
    }
    return UInt32(sum);
}

// Special folders and the bundle

CFile CFile::FindFolder(SInt16 domain, OSType folderType, bool create, const CString& subName)
{
    std::string path;
    FSRef ref;
    if (hfs::FindFolderPath(domain, folderType, create, path) != hfs::noErr || hfs::MakeRef(path, ref) != hfs::noErr)
        return CFile();
    CFile folder(ref);
    if (subName.IsEmpty())
        return folder;
    // A subfolder that does not exist yet comes back as a pending name; create applies to the
    // special folder alone.
    return CFile(folder, subName);
}

CFile CFile::GetDesktopFolder(SInt16 domain)
{
    return FindFolder(domain, hfs::FourCC("desk"), false);
}

// Hands out the one shared object, not a copy, so re-targeting it affects all users, among them
// the relative paths in SetPath. As long as it is not valid each call looks the bundle up again.
CFile& CFile::GetApplicationBundle()
{
    static CFile* bundle = new CFile;
    if (!bundle->IsValid()) {
        FSRef ref;
        std::string path = hfs::ProcessBundlePath();
        if (!path.empty() && hfs::MakeRef(path, ref) == hfs::noErr)
            bundle->SetFSRef(ref);
    }
    return *bundle;
}

bool CFile::ResolveAlias()
{
    if (!IsValid())
        return false;
    FSRef target;
    bool wasAlias = false;
    OSErr err = hfs::ResolveAlias(fRef, target, wasAlias);
    // Re-targeting also closes the forks of the alias. The result tells whether an alias was met,
    // not whether its target was found.
    if (err == hfs::noErr && wasAlias)
        SetFSRef(target);
    return wasAlias;
}
