/*
 * Keeps the regions of one open file in fRegions, keyed by the address handed to the caller. Open
 * stores the file and, for real mappings, a descriptor that Map needs; Map adds regions, and Unmap
 * and Close both end them through Release. In buffered mode the first Map fills fBuffer, and it
 * stays until the last region is gone, so the addresses given out remain usable until then.
 */
#include "platform/foundation/files/CFileMap.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hfs = host::fs;

CFileMap::CFileMap(bool wantMapping) : fUseMapping(wantMapping) {}

CFileMap::~CFileMap()
{
    Close();
}

OSErr CFileMap::Open(const CFile& file, int access)
{
    if (!file.IsFile())
        return hfs::fnfErr;
    // Comes after the file check, so a refused item leaves the current regions alone. Past this
    // point all earlier addresses are invalid.
    Close();
    fFile = file;
    fAccess = access;
    return fUseMapping ? OpenDescriptor() : hfs::noErr;
}

OSErr CFileMap::OpenDescriptor()
{
    CString path = fFile.GetPath(kCFURLPOSIXPathStyle);
    if (path.IsEmpty())
        return hfs::fnfErr;
    // Private writable regions need just a readable descriptor, because their changes go to copied
    // pages.
    int fd = ::open(UTF8FromString(path).c_str(), (fAccess == 1 ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return hfs::permErr;
    fDescriptor = fd;
    return hfs::noErr;
}

void* CFileMap::Map(UInt32 offsetLow, UInt32 offsetHigh, UInt32 length, int access)
{
    // The length becomes the full fork size whatever the offset, so a nonzero offset then fails
    // the range check. An empty fork gives null.
    if (length == 0) {
        SInt64 size = fFile.GetForkSize(kDataForkSelector);
        if (size <= 0 || size > SInt64(0xFFFFFFFFu))
            return nullptr;
        length = UInt32(size);
    }
    UInt64 offset = (UInt64(offsetHigh) << 32) | offsetLow;
    void* address = nullptr;
    Region region{length, access, nullptr, 0};
    if (fUseMapping) {
        if (fDescriptor < 0)
            return nullptr;
        // Touching a mapped page past the end of the file would fault, so
        // the whole range must lie inside it.
        struct stat st;
        if (::fstat(fDescriptor, &st) != 0 || offset + length > UInt64(st.st_size))
            return nullptr;
        // mmap wants a page-aligned offset; the region starts inside the page.
        UInt64 page = UInt64(::sysconf(_SC_PAGESIZE));
        // With 4096-byte pages, offset 5003 and length 10 give aligned 4096 and span 907 + 10 =
        // 917; the caller gets base + 907.
        UInt64 aligned = offset - offset % page;
        size_t span = size_t(offset - aligned) + length;
        int protection = access == 0 ? PROT_READ : PROT_READ | PROT_WRITE;
        int flags = access == 1 ? MAP_SHARED : MAP_PRIVATE;
        void* base = ::mmap(nullptr, span, protection, flags, fDescriptor, off_t(aligned));
        if (base == MAP_FAILED)
            return nullptr;
        region.base = base;
        region.mappedLength = span;
        address = static_cast<UInt8*>(base) + (offset - aligned);
    } else {
        // Size 0 means nothing is loaded yet.
        if (fBuffer.GetSize() == 0 && fFile.ReadAll(fBuffer) != hfs::noErr)
            fBuffer.Reset();
        if (fBuffer.GetSize() == 0 || offset + length > fBuffer.GetSize())
            return nullptr;
        address = fBuffer.GetPtr(UInt32(offset));
    }
    if (!address)
        return nullptr;
    auto existing = fRegions.find(address);
    // Happens with the shared buffer, where equal offsets give equal addresses. A single Unmap
    // then ends both uses.
    if (existing != fRegions.end())
        Release(existing);  // the same start mapped again replaces the old region
    fRegions[address] = region;
    return address;
}

void CFileMap::Release(std::map<void*, Region>::iterator it)
{
    const Region& region = it->second;
    if (region.base) {
        // Shared changes are flushed before the mapping goes, so the file holds them when Unmap
        // returns.
        if (region.access == 1)
            ::msync(region.base, region.mappedLength, MS_SYNC);
        ::munmap(region.base, region.mappedLength);
    }
    fRegions.erase(it);
}

void CFileMap::Unmap(void* address)
{
    auto it = fRegions.find(address);
    if (it == fRegions.end())
        return;
    Release(it);
    if (!fUseMapping && fRegions.empty())
        fBuffer.Reset();
}

void CFileMap::Close()
{
    while (!fRegions.empty())
        Release(fRegions.begin());
    if (!fUseMapping)
        fBuffer.Reset();
    if (fDescriptor >= 0) {
        ::close(fDescriptor);
        fDescriptor = -1;
    }
}
