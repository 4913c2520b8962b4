/*
 * Reads bytes through one interface from either an open engine file or a memory range. The two
 * init functions choose the mode, and a nonzero file handle marks file mode. File reads drain an 8
 * KiB buffer that is refilled on demand, with bufferBytes and m_fileMaxBytes together counting
 * what is left. RyArchiveFinish hands unread bytes back, and is needed before another reader uses
 * the same file.
 */
#include "ry2api/rycore/ryfile/ryarchive_gen.h"

#include "ry2api/rycore/ryfile/ryfile.h"

#include <algorithm>
#include <cstring>

void RyArchiveInitFile(RyArchive* archive, uint32_t handle)
{
    archive->file = handle;
    archive->readPosition = &archive->bufferPosition;
    archive->bufferPosition = archive->buffer;
    archive->bufferBytes = 0;
    archive->failed = 0;
    RyFile* file = RyFileFromHandle(handle);
    // An unknown handle counts as zero bytes left, and so does a position past the end, since the
    // clamp lifts a negative difference to 0.
    int64_t left = file ? file->GetSize() - file->Tell() : 0;
    archive->m_fileMaxBytes = static_cast<uint32_t>(std::clamp<int64_t>(left, 0, 0xFFFFFFFF));
}

void RyArchiveInitMemory(RyArchive* archive, uint8_t** cursor)
{
    archive->file = 0;
    archive->readPosition = cursor;
    archive->failed = 0;
}

uint32_t RyArchiveRead(RyArchive* archive, void* destination, uint32_t size)
{
    // A null readPosition means the archive was never set up. With a handle it is set up here;
    // with neither there is nothing to read.
    if (!archive->readPosition) {
        if (!archive->file) return 0;
        RyArchiveInitFile(archive, archive->file);
    }
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t wanted = size;
    while (wanted) {
        if (archive->file) {
            // The buffer cannot satisfy the request, so its rest is delivered first and then it is
            // refilled. Reading 9000 of 10000 bytes refills with 8192, then with 1808, and leaves
            // 1000 buffered.
            if (archive->bufferBytes < wanted) {
                uint32_t held = archive->bufferBytes;
                if (out && held) std::memcpy(out, *archive->readPosition, held);
                if (out) out += held;
                wanted -= held;
                archive->bufferBytes = 0;
                archive->bufferPosition = archive->buffer;
                RyFile* file = RyFileFromHandle(archive->file);
                uint32_t take = std::min(archive->m_fileMaxBytes, RY_ARCHIVE_BUFFER_BYTES);
                int32_t got = file && take ? file->Read(archive->buffer, static_cast<int32_t>(take)) : 0;
                if (got <= 0) {
                    // Past the end of the file: deliver nothing stale.
                    archive->failed = 1;
                    archive->m_fileMaxBytes = 0;
                    // The held bytes were already taken off wanted, so the difference is exactly
                    // what was delivered. With m_fileMaxBytes at 0, later reads fail here too.
                    return size - wanted;
                }
                archive->m_fileMaxBytes -= static_cast<uint32_t>(got);
                archive->bufferBytes = static_cast<uint32_t>(got);
                if (!wanted) break;
            }
            uint32_t chunk = std::min({wanted, RY_ARCHIVE_BUFFER_BYTES, archive->bufferBytes});
            if (out) {
                std::memcpy(out, *archive->readPosition, chunk);
                out += chunk;
            }
            *archive->readPosition += chunk;
            archive->bufferBytes -= chunk;
            wanted -= chunk;
        } else {
            uint32_t chunk = std::min(wanted, RY_ARCHIVE_BUFFER_BYTES);
            if (out) {
                std::memcpy(out, *archive->readPosition, chunk);
                out += chunk;
            }
            *archive->readPosition += chunk;
            wanted -= chunk;
        }
    }
    return size;
}

uint32_t RyArchiveBytesLeft(RyArchive* archive)
{
    if (!archive->file) return archive->readPosition ? 0xFFFFFFFFu : 0;
    if (!archive->readPosition) RyArchiveInitFile(archive, archive->file);
    // Summed in 64 bits so that two large counts cannot wrap before the cap.
    uint64_t left = static_cast<uint64_t>(archive->bufferBytes) + archive->m_fileMaxBytes;
    return static_cast<uint32_t>(std::min<uint64_t>(left, 0xFFFFFFFFu));
}

void RyArchiveFinish(RyArchive* archive)
{
    if (!archive->file || !archive->readPosition || !archive->bufferBytes) return;
    if (RyFile* file = RyFileFromHandle(archive->file)) file->Seek(-static_cast<int64_t>(archive->bufferBytes), 1);
    // Keeps RyArchiveBytesLeft unchanged, and lets the archive itself read on after the seek.
    archive->m_fileMaxBytes += archive->bufferBytes;
    archive->bufferBytes = 0;
    archive->bufferPosition = archive->buffer;
}
