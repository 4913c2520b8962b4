/*
 * Buffers sequential writes and caches reads of one fork around a single position, fPosition.
 * Write collects bytes until they no longer fit; Read, SetPosition and GetEOF flush first, so the
 * fork is up to date before it is read or measured. While bytes are waiting, fPosition therefore
 * equals fWriteStart plus fWriteLength. Written bytes are also copied over the cached ones they
 * replace, which lets the read cache survive writes.
 */
#include "platform/foundation/files/CCachedFile.h"

#include "platform/foundation/system/CDebugLog.h"

#include "host/fs/Catalog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace hfs = host::fs;

CCachedFile::CCachedFile(SInt16 forkRefNum) : fFork(forkRefNum) {}

// A destructor has no result to return, so a failed last flush is logged. The fork itself stays
// open for its owner.
CCachedFile::~CCachedFile()
{
    OSErr err = Flush();
    if (err != hfs::noErr)
        CDebugLog::GetInstance()->Log("CCachedFile", kLogError, "buffered bytes of fork %d were not written (error %d)",
                                      fFork, err);
    delete[] fReadCache;
    delete[] fWriteBuffer;
}

// Empties the buffer whether or not the write worked: after a failure the bytes are dropped, the
// error is reported once and fPosition stays past them. A short write without an error counts as
// ioErr.
OSErr CCachedFile::Flush()
{
    OSErr err = hfs::noErr;
    if (fWriteLength > 0 && fWriteBuffer) {
        UInt64 written = 0;
        err = hfs::WriteFork(fFork, hfs::fsFromStart, fWriteStart, UInt64(fWriteLength), fWriteBuffer, &written);
        if (err == hfs::noErr && written != UInt64(fWriteLength))
            err = hfs::ioErr;
    }
    delete[] fWriteBuffer;
    fWriteBuffer = nullptr;
    fWriteStart = 0;
    fWriteLength = 0;
    return err;
}

// Copies just the overlap and never extends the cache. For a cache starting at 100 and 4 bytes
// written at 98, from is 100 and to is 102, so the last two bytes land at cache offset 0. The sums
// are 64-bit so they cannot overflow.
void CCachedFile::PatchReadCache(SInt32 start, const void* bytes, UInt32 count)
{
    if (!fReadCache || fReadLength <= 0)
        return;
    SInt64 from = std::max<SInt64>(start, fReadStart);
    SInt64 to = std::min<SInt64>(SInt64(start) + count, SInt64(fReadStart) + fReadLength);
    if (from < to)
        std::memcpy(fReadCache + (from - fReadStart), static_cast<const UInt8*>(bytes) + (from - start), size_t(to - from));
}

OSErr CCachedFile::WriteDirect(const void* buffer, UInt32 count, UInt32* countWritten)
{
    UInt64 written = 0;
    OSErr err = hfs::WriteFork(fFork, hfs::fsFromStart, fPosition, count, buffer, &written);
    // Takes over only the bytes the fork accepted, so a partial write leaves the rest of the cache
    // as it is on disk.
    PatchReadCache(fPosition, buffer, UInt32(written));
    *countWritten += UInt32(written);
    fPosition += SInt32(written);
    return err;
}

namespace {

// The position is a signed 32-bit offset: a transfer must end inside that range.
bool FitsPosition(SInt32 position, UInt32 count)
{
    return position >= 0 && SInt64(position) + count <= SInt64(INT32_MAX);
}

} // namespace

OSErr CCachedFile::Write(const void* buffer, UInt32 count, UInt32* countWritten)
{
    UInt32 ignored = 0;
    if (!countWritten)
        countWritten = &ignored;
    *countWritten = 0;
    if (!FitsPosition(fPosition, count))
        return hfs::posErr;
    // Runs at most twice. With 40,000 bytes waiting, 40,000 more exceed 65,536: the first pass
    // flushes, the second finds an empty buffer and stores them.
    for (;;) {
        if (!fWriteBuffer)
            fWriteBuffer = new (std::nothrow) UInt8[kBufferSize];
        // No buffer means nothing is waiting, so writing directly keeps the order of the bytes.
        if (!fWriteBuffer)
            return WriteDirect(buffer, count, countWritten);
        if (fWriteLength == 0)
            fWriteStart = fPosition;
        if (UInt64(fWriteLength) + count <= kBufferSize) {
            std::memcpy(fWriteBuffer + (fPosition - fWriteStart), buffer, count);
            PatchReadCache(fPosition, buffer, count);
            *countWritten = count;
            fPosition += SInt32(count);
            fWriteLength += SInt32(count);
            return hfs::noErr;
        }
        OSErr err = Flush();
        // None of this call's bytes have been taken yet, and the position has not moved for them.
        if (err != hfs::noErr)
            return err;
        if (count > kBufferSize)
            return WriteDirect(buffer, count, countWritten);
    }
}

OSErr CCachedFile::ReadDirect(void* buffer, UInt32 count, UInt32* countRead)
{
    UInt64 got = 0;
    OSErr err = hfs::ReadFork(fFork, hfs::fsFromStart, fPosition, count, buffer, &got);
    *countRead = UInt32(got);
    fPosition += SInt32(got);
    return err;
}

OSErr CCachedFile::Read(void* buffer, UInt32 count, UInt32* countRead)
{
    UInt32 ignored = 0;
    if (!countRead)
        countRead = &ignored;
    *countRead = 0;
    // Waiting bytes must reach the fork first, or a fill would fetch the old content.
    OSErr err = Flush();
    if (err != hfs::noErr)
        return err;
    if (!FitsPosition(fPosition, count))
        return hfs::posErr;

    // The first fill sizes the cache from the fork; later fills take the
    // length the last one delivered.
    UInt32 cacheSize = UInt32(fReadLength);
    if (fReadLength == 0) {
        SInt64 size = 0;
        if (hfs::GetForkSize(fFork, size) == hfs::noErr) {
            // A request that covers the whole fork gains nothing from a cache. No cache is filled
            // and the length stays 0.
            if (size <= SInt64(count))
                return ReadDirect(buffer, count, countRead);
            cacheSize = UInt32(std::min<SInt64>(size, kBufferSize));
        } else {
            cacheSize = kBufferSize;
        }
    }
    if (!fReadCache) {
        fReadCache = new (std::nothrow) UInt8[kBufferSize];
        if (!fReadCache)
            return ReadDirect(buffer, count, countRead);
    }
    fReadCacheSize = cacheSize;

    // A hit needs the whole range; a request that is only partly cached is fetched again from
    // fPosition.
    if (fReadLength > 0 && fPosition >= fReadStart &&
        SInt64(fPosition) + count - 1 <= SInt64(fReadStart) + fReadLength - 1) {
        std::memcpy(buffer, fReadCache + (fPosition - fReadStart), count);
        *countRead = count;
        fPosition += SInt32(count);
        return 1;
    }
    // A cache of 30,000 bytes cannot serve a request for 40,000, which bypasses it and leaves it
    // intact.
    if (fReadCacheSize < count)
        return ReadDirect(buffer, count, countRead);
    UInt64 got = 0;
    fReadStart = fPosition;
    err = hfs::ReadFork(fFork, hfs::fsFromStart, fPosition, fReadCacheSize, fReadCache, &got);
    fReadLength = SInt32(got);
    UInt32 delivered = std::min<UInt32>(UInt32(got), count);
    std::memcpy(buffer, fReadCache, delivered);
    *countRead = delivered;
    fPosition += SInt32(delivered);
    // The result is that of the fill, not of the request: near the end it can be eofErr although
    // all the bytes asked for were delivered. countRead tells how many arrived.
    return err;
}

OSErr CCachedFile::SetPosition(SInt16 mode, SInt32 offset)
{
    // Flushing first lets the size include the buffered bytes. A flush error does not stop the
    // move but takes precedence over the other results.
    OSErr flushed = Flush();
    SInt64 size = 0;
    OSErr err = hfs::GetForkSize(fFork, size);
    bool haveSize = err == hfs::noErr;
    switch (mode) {
    case 1: fPosition = offset; break;
    case 3:
        if (SInt64(fPosition) + offset > INT32_MAX || SInt64(fPosition) + offset < INT32_MIN)
            return flushed != hfs::noErr ? flushed : hfs::posErr;
        fPosition += offset;
        break;
    case 2:
        if (haveSize) {
            SInt64 position = size - offset;
            // Going back further than the start stops at 0: size 100,000 minus 200,000 gives
            // position 0 and eofErr.
            if (position < 0) {
                fPosition = 0;
                return flushed != hfs::noErr ? flushed : hfs::eofErr;
            }
            if (position > INT32_MAX)
                return flushed != hfs::noErr ? flushed : hfs::posErr;
            fPosition = SInt32(position);
        } else {
            fPosition = 0;
        }
        break;
    default: return flushed != hfs::noErr ? flushed : hfs::paramErr;
    }
    if (flushed != hfs::noErr)
        return flushed;
    // The position past the end is kept; the error only reports it.
    if (haveSize && fPosition > size)
        return hfs::eofErr;
    return err;
}

OSErr CCachedFile::GetEOF(SInt32* size)
{
    OSErr flushed = Flush();
    SInt64 eof = 0;
    OSErr err = hfs::GetForkSize(fFork, eof);
    if (size)
        *size = SInt32(eof);
    return flushed != hfs::noErr ? flushed : err;
}
