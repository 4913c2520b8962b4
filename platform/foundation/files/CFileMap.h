#pragma once

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/strings/CData.h"

#include <map>

// A file's data fork as memory: any number of regions, each known by its
// start address. With real mappings each region is a mapping of the file;
// otherwise the whole fork is read into one buffer that the regions share.
// Access: 0 read-only, 1 read-write shared with the file, 2 read-write
// private (changes stay in memory). One thread at a time.
class CFileMap {
public:
    explicit CFileMap(bool wantMapping = true);
    virtual ~CFileMap();
    CFileMap(const CFileMap&) = delete;
    CFileMap& operator=(const CFileMap&) = delete;

    OSErr Open(const CFile& file, int access);
    // Length 0 maps the whole fork; null when mapping or reading fails or the
    // range lies outside the file.
    void* Map(UInt32 offsetLow, UInt32 offsetHigh, UInt32 length, int access);
    void Unmap(void* address);
    void Close();

    bool UsesMapping() const { return fUseMapping; }

private:
    struct Region {
        UInt32 length;
        int access;
        void* base;        // page-aligned start of the mapping
        size_t mappedLength;
    };

    OSErr OpenDescriptor();
    void Release(std::map<void*, Region>::iterator it);

    CFile fFile;
    int fAccess = 0;
    bool fUseMapping;
    std::map<void*, Region> fRegions;
    CData fBuffer;
    int fDescriptor = -1;
};
