/*
 * Wraps an open file in a stream that is read ahead by a ring and its reader thread.
 * RyFileStreamCreate builds the object and starts the ring; from then on reads, seeks and closing
 * go through m_stream.
 */
#include "ry2api/rycore/ryfile/ryfilestream.h"

#include "ry2api/rycore/ryfile/ryfiledevice.h"

#include <algorithm>

namespace {

RyFileRecycler* StreamList()
{
    return RyFileRecyclerFor(RY_RECYCLE_STREAM, sizeof(RyFileStream));
}

} // namespace

// The size is taken once, so GetSize keeps its answer even if the file changes later.
RyFileStream::RyFileStream(RyFile* inner)
    : RyFile("RyFileStream", 0, RY_FILE_KIND_STREAM), m_innerSize(inner ? inner->GetSize() : 0)
{
}

RyFileStream::~RyFileStream()
{
    Release();
}

// Being noexcept, it may return null, and the new expression then yields null without running the
// constructor.
void* RyFileStream::operator new(std::size_t) noexcept
{
    return RyFileObjectAlloc(StreamList());
}

void RyFileStream::operator delete(void* block)
{
    RyFileObjectFree(StreamList(), block);
}

int RyFileStream::Release()
{
    m_stream.Close();
    return 1;
}

int32_t RyFileStream::Read(void* buffer, int32_t size)
{
    // A negative size would become a huge count in the unsigned cast below.
    if (size <= 0) return 0;
    return static_cast<int32_t>(m_stream.Read(buffer, static_cast<uint32_t>(size)));
}

int64_t RyFileStream::Seek(int64_t offset, int origin)
{
    // An unknown origin leaves the position alone and reports it.
    if (origin < 0 || origin > 2) return m_stream.m_position;
    return m_stream.Seek(offset, origin);
}

RyFile* RyFileStreamCreate(RyFile* inner, bool loop)
{
    if (!inner) return nullptr;
    auto* stream = new RyFileStream(inner);
    if (!stream) return nullptr;
    bool started = false;
    if (stream->m_handle) {
        // Reader threads start under the file system's lock.
        RyCriticalSectionEnter(RyFileSystemLock, 1);
        started = stream->m_stream.Start(inner, loop) == 1;
        RyCriticalSectionLeave(RyFileSystemLock);
    }
    if (!started) {
        delete stream; // the inner file was never handed over
        return nullptr;
    }
    return stream;
}
