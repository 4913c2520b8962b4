#pragma once

// Stream files: another open file read ahead on a reader thread of its own
// through a ring of blocks (ryfilestreamring.h). The stream's handle replaces
// the inner file's for its user; closing the stream closes the inner file.

#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfilestreamring.h"

class RyFileStream : public RyFile {
public:
    explicit RyFileStream(RyFile* inner);
    ~RyFileStream() override;
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* block);

    int Release() override;
    int32_t Read(void* buffer, int32_t size) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return m_stream.m_position; }
    int64_t GetSize() override { return m_innerSize; }
    virtual uint32_t BlockSize() const { return RY_FILE_STREAM_BLOCK_BYTES; }
    virtual uint32_t BlockCount() const { return RY_FILE_STREAM_BLOCKS; }

    RyFileStreamBase m_stream;
    int64_t m_innerSize;
};

// A stream over the inner file (null for a null inner file, or when no ring
// or reader thread can be had: the inner file is then left open as it was).
RyFile* RyFileStreamCreate(RyFile* inner, bool loop);
