#pragma once

#include "host/cf/MacTypes.h"

// A 64 KiB read cache and a 64 KiB write buffer in front of an open fork
// (opened and closed by its owner), so that many small reads and writes
// reach the file in large pieces. Keeps its own position. A read served
// wholly from the cache returns 1; everything else returns an OSErr. A write
// through the object updates the cached bytes it overlaps. A failed flush of
// buffered bytes is returned by the call that flushed (or logged when the
// object goes). One thread at a time.
class CCachedFile {
public:
    static constexpr UInt32 kBufferSize = 65536;

    explicit CCachedFile(SInt16 forkRefNum);
    virtual ~CCachedFile();
    CCachedFile(const CCachedFile&) = delete;
    CCachedFile& operator=(const CCachedFile&) = delete;

    OSErr Read(void* buffer, UInt32 count, UInt32* countRead);
    OSErr Write(const void* buffer, UInt32 count, UInt32* countWritten);
    // Mode 1 from the start, 2 from the end (end minus offset), 3 from the
    // current position.
    OSErr SetPosition(SInt16 mode, SInt32 offset);
    OSErr GetEOF(SInt32* size);

    SInt32 GetPosition() const { return fPosition; }

private:
    OSErr Flush();
    OSErr ReadDirect(void* buffer, UInt32 count, UInt32* countRead);
    OSErr WriteDirect(const void* buffer, UInt32 count, UInt32* countWritten);
    void PatchReadCache(SInt32 start, const void* bytes, UInt32 count);

    SInt16 fFork;
    SInt32 fPosition = 0;
    UInt8* fReadCache = nullptr;
    UInt32 fReadCacheSize = 0;
    SInt32 fReadStart = 0;
    SInt32 fReadLength = 0;
    UInt8* fWriteBuffer = nullptr;
    SInt32 fWriteStart = 0;
    SInt32 fWriteLength = 0;
};
