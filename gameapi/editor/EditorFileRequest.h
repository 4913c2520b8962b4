#pragma once

// The file request that loads an editor data file for a resource context:
// the file reads itself from its path, or from the bytes of a pak entry.

#include "gameapi/editor/EditorFile.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"

class EditorFileRequest : public RyFileRequest {
public:
    EditorFileRequest(const char* path, EditorFile* file, void* context, RyFileNotifier* target);
    EditorFileRequest(const char* pakPath, const char* entry, EditorFile* file, void* context,
                      RyFileNotifier* target);
    bool Load() override;
    bool LoadFromMemory(const void* data, uint32_t size) override;

    EditorFile* file;
    void* context;
};
