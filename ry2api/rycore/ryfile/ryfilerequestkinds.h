#pragma once

// The engine's kinds of file request as the framework's resource loader
// makes them: each loads one file (optionally from a sub-pak) and tells its
// notifier when done.

#include <cstdint>

class RyFileNotifier;
struct RyFileRequest;
struct RYSCENE;

enum RyFileRequestKind : int32_t {
    RY_FILE_REQUEST_GSCENE = 0,
    RY_FILE_REQUEST_GHG = 1,
    RY_FILE_REQUEST_KINE_BLOCK = 2,
    RY_FILE_REQUEST_ANIM = 3,
    RY_FILE_REQUEST_PAK = 4,
    RY_FILE_REQUEST_TEXTURE = 5,
};

struct RyFileRequestParams {
    const char* path = nullptr;
    const char* subPak = nullptr;   // null: the path alone
    const char* relative = nullptr; // the path inside the sub-pak
    int32_t words[2] = {};          // the context's request parameters, passed through
    int32_t animKind = 0;
    uint32_t animParameter = 0;
    uint8_t additive = 0;
};

// A new request counted in the notifier; null when none can be made.
RyFileRequest* RyFileRequest_Create(int32_t kind, const RyFileRequestParams* params, RyFileNotifier* notifier);
void RyFileRequestSubmit(RyFileRequest* request);
// What the request loaded (null when it failed) and its size in bytes.
void* RyFileRequest_Result(RyFileRequest* request);
uint32_t RyFileRequest_LoadedSize(RyFileRequest* request);
void RyFileRequest_Delete(RyFileRequest* request);
// Processes every queued request at once.
void RyPakStreamReset();
// Releases a loaded scene.
void RyGHGSceneRelease(RYSCENE* scene);
