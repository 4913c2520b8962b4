#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include "physics/KineSceneFile.h"

KineBlockFileRequest::KineBlockFileRequest(const char* path_, uint8_t** cursor_, uint8_t** end_,
                                           RyFileNotifier* target_)
    : RyFileRequest(path_, target_), cursor(cursor_), end(end_)
{
}

KineBlockFileRequest::KineBlockFileRequest(const char* pakPath, const char* entry, uint8_t** cursor_,
                                           uint8_t** end_, RyFileNotifier* target_)
    : RyFileRequest(pakPath, entry, target_), cursor(cursor_), end(end_)
{
}

bool KineBlockFileRequest::Load()
{
    block = KineSceneFileLoad(path);
    return block != nullptr;
}

bool KineBlockFileRequest::LoadFromMemory(const void* data, uint32_t size)
{
    if (!data)
        return false;
    // The entry's bytes are the queue's temporary buffer: the block is parsed
    // into an object of its own rather than kept in place.
    block = KineSceneFileParse(static_cast<const uint8_t*>(data), size, nullptr);
    bytesUsed = block ? size : 0;
    return block != nullptr;
}
