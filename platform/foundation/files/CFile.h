#pragma once

#include "platform/foundation/files/FileTypes.h"
#include "platform/foundation/strings/CString.h"

#include "host/cf/Bundle.h"
#include "host/fs/SpecialFolders.h"

#include <cstdio>
#include <memory>

struct CData;

// The separator of a path style: ':' for HFS, '\' for Windows, '/' otherwise.
UniChar GetPathSeparator(CFURLPathStyle style);

// One item of the file system, a file or a folder. An item that does not
// exist yet is named by its existing folder and a pending leaf name, resolved
// at the start of almost every call, so an object aimed at an item before
// other code creates it finds it afterwards. A CFile belongs to one thread at
// a time.
class CFile {
public:
    CFile();
    CFile(const CFile& other);
    explicit CFile(const FSRef& ref, const CString* pendingName = nullptr);
    explicit CFile(const FSSpec& spec);
    CFile(const CString& path, CFURLPathStyle style);
    // The item of that name inside a folder (Pending when missing); empty
    // when the folder is not an existing folder.
    CFile(const CFile& folder, const CString& name);
    virtual ~CFile();

    CFile& operator=(const CFile& other);

    void SetFSRef(const FSRef& ref, const CString* pendingName = nullptr);
    OSErr SetFSSpec(const FSSpec& spec);
    // A "file://" URL.
    OSErr SetURL(const CString& url);
    OSErr SetPath(const CString& path, CFURLPathStyle style);
    // Turns a pending name into a reference when the item exists now.
    bool ResolvePendingName() const;

    bool IsValid() const;
    bool Exists() const;
    bool IsFile() const;
    bool IsFolder() const;
    bool IsVolumeRoot() const;
    bool IsAliasFile() const;
    bool IsVisible() const;
    bool operator==(const CFile& other) const;
    bool operator!=(const CFile& other) const { return !(*this == other); }

    SInt16 GetVolume() const;
    UInt32 GetNodeID() const;
    OSType GetFileType() const;
    OSType GetCreator() const;
    bool IsForkOpen(SInt16 fork) const;
    SInt16 GetForkRefNum(SInt16 fork) const;

    CString GetName() const;
    CString GetExtension() const;
    CFile GetParent() const;
    OSErr GetFSRef(FSRef& out) const;
    OSErr GetFSSpec(FSSpec& out) const;
    // "file://" URL of the item (a trailing '/' for folders); empty when not valid.
    CString CopyURL() const;
    CString GetPath(CFURLPathStyle style) const;
    std::unique_ptr<host::cf::Bundle> CreateBundle() const;
    FILE* FOpen(const char* mode) const;

    // Forks: selector 0 is the resource fork, 1 the data fork. Byte reads and
    // writes go to the data fork.
    SInt16 OpenFork(SInt16 fork, SInt8 permission, bool create);
    OSErr CloseFork(SInt16 fork);
    OSErr ReadFork(void* buffer, UInt64& count, SInt64 offset, UInt16 positionMode);
    OSErr WriteFork(const void* buffer, UInt64& count, SInt64 offset, UInt16 positionMode, bool truncate);
    OSErr SetForkPosition(SInt16 fork, UInt16 positionMode, SInt64 offset);
    SInt64 GetForkPosition(SInt16 fork) const;
    SInt64 GetForkSize(SInt16 fork);
    OSErr SetForkSize(SInt16 fork, UInt16 positionMode, SInt64 offset);

    OSErr GetFinderInfo(UInt8 out[16]) const;
    OSErr SetFinderInfo(const UInt8 info[16]);
    OSErr SetTypeAndCreator(OSType creator, OSType type);

    OSErr Create(OSType creator, OSType type, SInt16 fork, SInt16 script);
    OSErr CreateFolder();
    OSErr Delete(bool recursive);
    OSErr DeleteContents();
    OSErr Rename(const CString& newName, bool replace);
    OSErr MoveTo(const CFile& folder);
    OSErr CopyTo(const CFile& destination);
    void Close();

    OSErr ReadAll(CData& out);
    CString ReadString(CFStringEncoding encoding);
    OSErr WriteAll(const CData& data);
    OSErr WriteString(const CString& text, CFStringEncoding encoding);
    // Adler-32 of the data fork's whole 64 KiB blocks: the last partial block
    // is left out, so a file under 64 KiB sums to 1. Stored checksums of the
    // data files are made this way.
    UInt32 GetChecksum();

    // Special folders and the application's bundle.
    static CFile FindFolder(SInt16 domain, OSType folderType, bool create, const CString& subName = CString());
    static CFile GetDesktopFolder(SInt16 domain);
    static CFile& GetApplicationBundle();
    // Re-targets an alias to its target; whether it was an alias.
    bool ResolveAlias();

    // Every missing folder of a relative path under the root, from the root out.
    static OSErr CreateFolderPath(const CFile& root, const CString& path, CFile& out, bool* existed,
                                  CFURLPathStyle style);
    // Aims the object at a name in the folder that is not taken (" 1", " 2"
    // … added, 31 characters at most) and returns it.
    CFile& MakeUnique(const CFile& folder, const CString& baseName, bool splitExtension, bool alwaysNumber);
    bool CreateTempFile(OSType creator, OSType type, bool asFolder);
    OSErr MoveToTrash();

private:
    friend class StOpenDataFork;

    // Aims at the named item in the folder: the item when it exists, Pending
    // when missing, empty on any other error.
    OSErr TargetChild(const FSRef& folder, const CString& name);
    // Creates the pending item (exclusively, with the mode) and aims at it.
    OSErr CreatePending(bool folder, UInt32 mode);
    void CloseForks();
    void MakeEmpty();
    std::string PendingPosixPath() const;
    std::string PosixPath() const;
    // The name of the item inside the folder as UTF-8.
    std::string PendingUTF8() const;
    bool IsPending() const;

    mutable FSRef fRef;
    mutable CString fPendingName;
    mutable bool fResolved = false;
    SInt16 fDataFork = -1;
    SInt16 fResourceFork = -1;
};

// Opens a file's data fork for a scope when it is not open yet (creating a
// missing file when the permission includes writing); closes only what it
// opened.
class StOpenDataFork {
public:
    StOpenDataFork(CFile& file, SInt8 permission);
    ~StOpenDataFork();
    StOpenDataFork(const StOpenDataFork&) = delete;
    StOpenDataFork& operator=(const StOpenDataFork&) = delete;

    bool Opened() const { return fOpened; }

private:
    CFile* fFile;
    bool fOpened = false;
};

// Small string helpers of the file classes.
CString StringFromUTF8(const std::string& text);
std::string UTF8FromString(const CString& text);
