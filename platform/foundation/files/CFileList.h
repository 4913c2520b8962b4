#pragma once

#include "platform/foundation/files/CFile.h"

#include <list>

// Decides whether a listed item is kept.
typedef Boolean (*CFileFilterProc)(const CFile& item, void* userData);

// The items of a folder, in catalog order (names compared without regard to
// case), optionally the whole tree (each folder's contents before the folder
// itself) and filtered. Aliases are listed as their targets.
class CFileList : public std::list<CFile> {
public:
    CFileList() = default;
    CFileList(const CFile& folder, bool recursive, CFileFilterProc filter = nullptr, void* userData = nullptr);
    virtual ~CFileList() = default;

    void Scan(const CFile& folder, bool recursive, CFileFilterProc filter = nullptr, void* userData = nullptr);

private:
    void ScanFolder(const CFile& folder, bool recursive, CFileFilterProc filter, void* userData,
                    std::vector<FSRef>& path);
};
