/*
 * Connects queued file requests to an editor file: the request keeps the file and its resource
 * context as plain pointers, and both load entry points forward to the file's own loader and turn
 * its integer result into success or failure.
 */
#include "gameapi/editor/EditorFileRequest.h"

EditorFileRequest::EditorFileRequest(const char* path_, EditorFile* file_, void* context_, RyFileNotifier* target_)
    : RyFileRequest(path_, target_), file(file_), context(context_)
{
}

EditorFileRequest::EditorFileRequest(const char* pakPath, const char* entry, EditorFile* file_, void* context_,
                                     RyFileNotifier* target_)
    : RyFileRequest(pakPath, entry, target_), file(file_), context(context_)
{
}

bool EditorFileRequest::Load()
{
    return file && file->Load(context, EDFILE_FLAGS_REQUEST) != 0;
}

bool EditorFileRequest::LoadFromMemory(const void* data, uint32_t size)
{
    // A null file or null buffer fails here, before the file is touched.
    return file && data && file->LoadFromMemory(data, size, context, EDFILE_FLAGS_REQUEST) != 0;
}
