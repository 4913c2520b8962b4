#include "platform/foundation/files/FileCopy.h"

#include "platform/foundation/files/CFile.h"

#include "host/fs/Names.h"

#include <climits>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace hfs = host::fs;

namespace {

constexpr size_t kCopyBufferSize = 262144;

struct CopyParams {
    std::vector<UInt8> buffer;
    bool dropBox = false;
    UInt32 maxLevels = 0;
    const CopyFilter* filter = nullptr;
    OSErr firstError = hfs::noErr;
};

OSErr CopyForkData(SInt16 source, SInt16 destination, CopyParams& params, SInt64 size)
{
    SInt64 left = size;
    while (left > 0) {
        UInt64 chunk = std::min<UInt64>(UInt64(left), params.buffer.size()), got = 0, put = 0;
        OSErr err = hfs::ReadFork(source, hfs::fsAtMark | hfs::noCacheMask, 0, chunk, params.buffer.data(), &got);
        if (err != hfs::noErr && !(err == hfs::eofErr && got > 0))
            return err;
        err = hfs::WriteFork(destination, hfs::fsAtMark | hfs::noCacheMask, 0, got, params.buffer.data(), &put);
        if (err != hfs::noErr)
            return err;
        left -= SInt64(got);
        if (got < chunk)
            break;  // the source shrank while copying
    }
    return hfs::SetForkSize(destination, hfs::fsAtMark, 0);
}

OSErr CopyForks(const FSRef& source, const FSRef& destination, CopyParams& params)
{
    std::vector<hfs::ForkEntry> forks;
    OSErr err = hfs::ListForks(source, forks);
    if (err != hfs::noErr)
        return err;
    for (const hfs::ForkEntry& fork : forks) {
        if (!fork.name.empty()) {
            err = hfs::CreateFork(destination, fork.name);
            if (err != hfs::noErr && err != hfs::errFSForkExists)
                return err;
        }
        if (fork.size == 0)
            continue;
        SInt16 to = 0, from = 0;
        err = hfs::OpenFork(destination, fork.name, hfs::fsWrPerm, to);
        if (err != hfs::noErr)
            return err;
        err = hfs::OpenFork(source, fork.name, hfs::fsRdPerm, from);
        if (err == hfs::noErr) {
            err = CopyForkData(from, to, params, SInt64(fork.size));
            hfs::CloseFork(from);
        }
        OSErr closed = hfs::CloseFork(to);
        if (err == hfs::noErr)
            err = closed;
        if (err != hfs::noErr)
            return err;
    }
    return hfs::noErr;
}

void ClearInited(UInt8 info[16])
{
    info[8] &= UInt8(~(hfs::kFinderHasBeenInited >> 8));
    info[9] &= UInt8(~(hfs::kFinderHasBeenInited & 0xFF));
}

// Puts the source's Finder information, permissions and dates on the copy.
OSErr RestoreCatalogInfo(const FSRef& item, const hfs::CatalogInfo& info)
{
    UInt8 finder[16];
    std::memcpy(finder, info.finderInfo, 16);
    ClearInited(finder);
    OSErr err = hfs::SetFinderInfo(item, finder);
    if (err == hfs::noErr)
        err = hfs::SetPermissions(item, info.mode);
    if (err == hfs::noErr)
        err = hfs::SetTimes(item, info.modifySeconds, info.accessSeconds);
    return err;
}

OSErr CopyLink(const FSRef& source, const FSRef& folder, const std::string& name, FSRef* out)
{
    char target[PATH_MAX];
    ssize_t n = ::readlink(source.path.c_str(), target, sizeof target - 1);
    if (n < 0)
        return hfs::FromErrno(errno);
    return hfs::CreateAlias(folder, name, std::string(target, size_t(n)), out);
}

OSErr CopyOneFile(const FSRef& source, const hfs::CatalogInfo& info, const FSRef& folder, const std::string& name,
                  CopyParams& params, FSRef& made)
{
    if (info.isAlias)
        return CopyLink(source, folder, name, &made);
    OSErr err = hfs::CreateFile(folder, name, &made);
    if (err != hfs::noErr)
        return err;
    if (!params.dropBox) {
        // Marked busy until its forks are all written.
        UInt8 busy[16];
        std::memcpy(busy, info.finderInfo, 16);
        busy[0] = UInt8(kBusyType >> 24);
        busy[1] = UInt8(kBusyType >> 16);
        busy[2] = UInt8(kBusyType >> 8);
        busy[3] = UInt8(kBusyType);
        err = hfs::SetFinderInfo(made, busy);
    }
    if (err == hfs::noErr)
        err = CopyForks(source, made, params);
    if (err == hfs::noErr && !params.dropBox)
        err = RestoreCatalogInfo(made, info);
    if (err != hfs::noErr && err != hfs::dupFNErr)
        hfs::DeleteObject(made);
    return err;
}

OSErr CallFilter(CopyParams& params, UInt32 level, OSErr error, const hfs::CatalogInfo& info, const FSRef* made,
                 const std::string& name)
{
    if (!params.filter || !params.filter->callback) {
        if (params.firstError == hfs::noErr)
            params.firstError = error;
        return hfs::noErr;
    }
    FSSpec spec;
    bool haveSpec = params.filter->wantFSSpec && made && CFile(*made).GetFSSpec(spec) == hfs::noErr;
    CString text = StringFromUTF8(name);
    return params.filter->callback(false, level, error, &info, made, haveSpec ? &spec : nullptr,
                                   params.filter->wantName ? &text : nullptr, params.filter->userData);
}

OSErr CopyFolderContents(const FSRef& source, const FSRef& destination, UInt32 level, CopyParams& params)
{
    std::vector<hfs::DirEntry> entries;
    OSErr err = hfs::ListFolder(source, entries);
    if (err != hfs::noErr)
        return err;
    struct Sub {
        FSRef source, copy;
        hfs::CatalogInfo info;
        bool descend;
    };
    std::vector<Sub> subs;
    for (const hfs::DirEntry& entry : entries) {
        hfs::CatalogInfo info;
        err = hfs::GetCatalogInfo(entry.ref, info);
        FSRef made;
        bool madeOne = false;
        if (err == hfs::noErr && entry.isFolder) {
            err = hfs::CreateDirectory(destination, entry.name, &made);
            madeOne = err == hfs::noErr;
            if (madeOne) {
                // Owner access while its contents are written; the source's
                // permissions go back on afterwards.
                hfs::SetPermissions(made, info.mode | 0700);
                err = CopyForks(entry.ref, made, params);
                bool descend = params.maxLevels == 0 || level + 1 < params.maxLevels;
                subs.push_back({entry.ref, made, info, descend});
            }
        } else if (err == hfs::noErr) {
            err = CopyOneFile(entry.ref, info, destination, entry.name, params, made);
            madeOne = err == hfs::noErr;
        }
        OSErr answer = CallFilter(params, level, err, info, madeOne ? &made : nullptr, entry.name);
        if (answer != hfs::noErr)
            return answer;
    }
    for (const Sub& sub : subs) {
        err = sub.descend ? CopyFolderContents(sub.source, sub.copy, level + 1, params) : hfs::noErr;
        if (!params.dropBox)
            RestoreCatalogInfo(sub.copy, sub.info);
        if (err != hfs::noErr)
            return err;
    }
    return hfs::noErr;
}

// Whether the folder is the source or lies inside it.
OSErr CheckNotInside(const FSRef& source, const FSRef& folder)
{
    FSRef at = folder;
    for (;;) {
        OSErr err = hfs::CompareRefs(at, source);
        if (err == hfs::noErr)
            return kDestinationInsideSourceErr;
        if (err == hfs::diffVolErr)
            return hfs::noErr;
        if (err != hfs::errFSRefsDifferent)
            return err;
        FSRef parent;
        if (at.path == "/" || hfs::GetParent(at, parent) != hfs::noErr)
            return hfs::noErr;
        at = parent;
    }
}

// "report.txt" → "report 1.txt": the number goes before the last '.', or at
// the end when there is none or it is the first character.
std::string NumberedName(const std::string& name, int n)
{
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0)
        return name + " " + std::to_string(n);
    return name.substr(0, dot) + " " + std::to_string(n) + name.substr(dot);
}

} // namespace

OSErr CopyFSObject(const FSRef& source, const FSRef& destinationFolder, UInt32 maxLevels, UInt32 duplicateAction,
                   const CString* newName, const CopyFilter* filter, FSRef* newRef, FSSpec* newSpec)
{
    if (!source.IsSet() || !destinationFolder.IsSet())
        return hfs::paramErr;
    hfs::CatalogInfo info, folderInfo;
    OSErr err = hfs::GetCatalogInfo(source, info);
    if (err != hfs::noErr)
        return err;
    std::string name;
    if (newName && newName->IsNotEmpty())
        name = UTF8FromString(*newName);
    else if ((err = hfs::GetName(source, name)) != hfs::noErr)
        return err;
    err = hfs::GetCatalogInfo(destinationFolder, folderInfo);
    if (err != hfs::noErr)
        return err;
    if (!(folderInfo.nodeFlags & hfs::kNodeIsDirectory) || folderInfo.isAlias)
        return hfs::errFSNotAFolder;

    CopyParams params;
    params.buffer.resize(kCopyBufferSize);
    params.dropBox = ::access(destinationFolder.path.c_str(), W_OK) == 0 && ::access(destinationFolder.path.c_str(), R_OK) != 0;
    params.maxLevels = maxLevels;
    params.filter = filter;

    bool isFolder = (info.nodeFlags & hfs::kNodeIsDirectory) && !info.isAlias;
    if (isFolder && (err = CheckNotInside(source, destinationFolder)) != hfs::noErr)
        return err;

    FSRef existing, moved;
    bool replacing = false;
    err = hfs::LookupChild(destinationFolder, name, existing);
    if (err == hfs::noErr) {
        if (duplicateAction == kDuplicateReplace) {
            // The existing item steps aside under a name nobody uses until the copy is done.
            for (int n = 0;; ++n) {
                std::string aside = ".copy-aside-" + std::to_string(::getpid()) + "-" + std::to_string(n);
                err = hfs::RenameObject(existing, aside, &moved);
                if (err != hfs::dupFNErr)
                    break;
            }
            if (err != hfs::noErr)
                return err;
            replacing = true;
        } else if (duplicateAction == kDuplicateNumber) {
            for (int n = 1; n <= 9; ++n) {
                std::string candidate = NumberedName(name, n);
                FSRef taken;
                OSErr lookup = hfs::LookupChild(destinationFolder, candidate, taken);
                if (lookup == hfs::fnfErr) {
                    name = candidate;
                    break;
                }
                if (lookup != hfs::noErr)
                    return lookup;
            }
        }
    } else if (err != hfs::fnfErr) {
        return err;
    }

    FSRef made;
    bool madeOne = false;
    if (!isFolder) {
        err = CopyOneFile(source, info, destinationFolder, name, params, made);
        madeOne = err == hfs::noErr;
        if (filter && filter->callback)
            err = CallFilter(params, 0, err, info, madeOne ? &made : nullptr, name);
    } else {
        err = hfs::CreateDirectory(destinationFolder, name, &made);
        madeOne = err == hfs::noErr;
        if (madeOne) {
            hfs::SetPermissions(made, info.mode | 0700);
            err = CopyForks(source, made, params);
        }
        if (filter && filter->callback) {
            OSErr answer = CallFilter(params, 0, err, info, madeOne ? &made : nullptr, name);
            if (err == hfs::noErr)
                err = answer;
        }
        if (err == hfs::noErr)
            err = CopyFolderContents(source, made, 0, params);
        if (madeOne && !params.dropBox)
            RestoreCatalogInfo(made, info);
    }
    if (err == hfs::noErr)
        err = params.firstError;

    if (replacing) {
        if (err != hfs::noErr) {
            if (madeOne)
                DeleteFSObject(made);
            hfs::RenameObject(moved, name, nullptr);
            return err;
        }
        err = DeleteFSObject(moved);
    }
    if (err == hfs::noErr && madeOne) {
        if (newRef)
            *newRef = made;
        if (newSpec)
            CFile(made).GetFSSpec(*newSpec);
    }
    return err;
}

OSErr DeleteFSObject(const FSRef& item)
{
    if (!item.IsSet())
        return hfs::paramErr;
    hfs::CatalogInfo info;
    OSErr err = hfs::GetCatalogInfo(item, info);
    if (err != hfs::noErr)
        return err;
    if ((info.nodeFlags & hfs::kNodeIsDirectory) && !info.isAlias) {
        err = DeleteFolderContents(item);
        if (err != hfs::noErr)
            return err;
    }
    return hfs::DeleteObject(item);
}

OSErr DeleteFolderContents(const FSRef& folder)
{
    std::vector<hfs::DirEntry> entries;
    OSErr err = hfs::ListFolder(folder, entries);
    if (err != hfs::noErr)
        return err;
    for (const hfs::DirEntry& entry : entries) {
        err = DeleteFSObject(entry.ref);
        if (err != hfs::noErr)
            return err;
    }
    return hfs::noErr;
}
