#include "platform/foundation/files/CFileList.h"

namespace hfs = host::fs;

CFileList::CFileList(const CFile& folder, bool recursive, CFileFilterProc filter, void* userData)
{
    Scan(folder, recursive, filter, userData);
}

void CFileList::Scan(const CFile& folder, bool recursive, CFileFilterProc filter, void* userData)
{
    std::vector<FSRef> path;
    ScanFolder(folder, recursive, filter, userData, path);
}

void CFileList::ScanFolder(const CFile& folder, bool recursive, CFileFilterProc filter, void* userData,
                           std::vector<FSRef>& path)
{
    if (!folder.IsFolder())
        return;
    FSRef ref;
    if (folder.GetFSRef(ref) != hfs::noErr)
        return;
    // A folder already being scanned further up (reached through an alias) is
    // not entered again.
    for (const FSRef& up : path)
        if (up.device == ref.device && up.inode == ref.inode)
            return;
    std::vector<hfs::DirEntry> entries;
    if (hfs::ListFolder(ref, entries) != hfs::noErr)
        return;
    path.push_back(ref);
    for (const hfs::DirEntry& entry : entries) {
        CFile item(entry.ref);
        bool wasAlias = item.ResolveAlias();
        bool isFolder = wasAlias ? item.IsFolder() : entry.isFolder;
        if (recursive && isFolder)
            ScanFolder(item, recursive, filter, userData, path);
        if (!filter || (filter(item, userData) & 0xFF))
            push_back(item);
    }
    path.pop_back();
}
