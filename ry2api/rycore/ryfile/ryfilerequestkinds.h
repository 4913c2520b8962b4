#pragma once

// The engine's kinds of file request, each turning the bytes of one file (or
// pak entry) into its result, and the calls the framework's resource loader
// makes them through. The first two parameter words of each are the address
// of the caller's arena cursor (the next free address) and of its end.

#include "ry2api/rycore/ryfile/ryfilerequest.h"

#include <cstdint>

class RYPAKFILE;
struct RYSCENE;
struct RyGScene;
struct KineSceneFile;

class RyTextureFileRequest : public RyFileRequest {
public:
    RyTextureFileRequest(const char* path, uint8_t** cursor, uint8_t** end, RyFileNotifier* target);
    RyTextureFileRequest(const char* pakPath, const char* entry, uint8_t** cursor, uint8_t** end,
                         RyFileNotifier* target);
    uint32_t GetBytesUsed() override { return bytesUsed; }
    bool Load() override;
    bool LoadFromMemory(const void* data, uint32_t size) override;

    uint8_t** cursor;
    uint8_t** end;
    int32_t textureId = 0;
    uint32_t bytesUsed = 0;
};

class RyAnimFileRequest : public RyFileRequest {
public:
    RyAnimFileRequest(const char* path, uint8_t** cursor, uint8_t** end, int32_t compression, uint32_t unpackedSize,
                      uint8_t unpackNow, RyFileNotifier* target);
    RyAnimFileRequest(const char* pakPath, const char* entry, uint8_t** cursor, uint8_t** end, int32_t compression,
                      uint32_t unpackedSize, uint8_t unpackNow, RyFileNotifier* target);
    ~RyAnimFileRequest() override;
    uint32_t GetBytesUsed() override { return bytesUsed; }
    bool Load() override;
    bool LoadFromMemory(const void* data, uint32_t size) override;
    void* AllocBuffer(uint32_t size) override;
    void FreeBuffer(void* buffer) override;
    // Hands the result over: a block on the global heap (no arena given)
    // then belongs to the caller, who frees it with RyMemFree(0, ...).
    uint8_t* TakeResult();

    uint8_t** cursor;
    uint8_t** end;
    int32_t compression; // 0 none, 1 LZ2K, 2 Deflate
    uint32_t unpackedSize;
    uint8_t unpackNow;
    uint8_t* result = nullptr;
    int32_t storedKind = 0;
    uint32_t bytesUsed = 0;
    bool resultOnHeap = false;

private:
    // Room for size bytes at the arena cursor (raised to 4), or a heap block.
    uint8_t* Place(uint32_t size, bool* onHeap);
    bool Keep(uint8_t* block, uint32_t size, int32_t kind, bool onHeap);
};

class RyGHGFileRequest : public RyFileRequest {
public:
    RyGHGFileRequest(const char* path, uint8_t** cursor, uint8_t** end, RyFileNotifier* target);
    RyGHGFileRequest(const char* pakPath, const char* entry, uint8_t** cursor, uint8_t** end, RyFileNotifier* target);
    uint32_t GetBytesUsed() override { return bytesUsed; }
    bool Load() override;
    bool LoadFromMemory(const void* data, uint32_t size) override;

    uint8_t** cursor;
    uint8_t** end;
    RyGScene* scene = nullptr;
    uint32_t bytesUsed = 0;
};

class RyGSceneFileRequest : public RyFileRequest {
public:
    RyGSceneFileRequest(const char* path, uint8_t** cursor, uint8_t** end, RyFileNotifier* target);
    uint32_t GetBytesUsed() override { return bytesUsed; }
    bool Load() override;

    uint8_t** cursor;
    uint8_t** end;
    RyGScene* scene = nullptr;
    uint32_t bytesUsed = 0;
};

class PakFileRequest : public RyFileRequest {
public:
    PakFileRequest(const char* path, uint8_t** cursor, uint8_t** end, RyFileNotifier* target);
    ~PakFileRequest() override;
    uint32_t GetBytesUsed() override { return bytesUsed; }
    bool Load() override;

    uint8_t** cursor;
    uint8_t** end;
    RYPAKFILE* pak = nullptr; // counted
    uint32_t bytesUsed = 0;
};

class KineBlockFileRequest : public RyFileRequest {
public:
    KineBlockFileRequest(const char* path, uint8_t** cursor, uint8_t** end, RyFileNotifier* target);
    KineBlockFileRequest(const char* pakPath, const char* entry, uint8_t** cursor, uint8_t** end,
                         RyFileNotifier* target);
    uint32_t GetBytesUsed() override { return bytesUsed; }
    bool Load() override;
    bool LoadFromMemory(const void* data, uint32_t size) override;

    uint8_t** cursor;
    uint8_t** end;
    KineSceneFile* block = nullptr;
    uint32_t bytesUsed = 0;
};

// The framework's calls: one request of a kind, counted in the notifier.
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
    intptr_t words[2] = {};         // the context's request parameters: arena cursor and end addresses
    int32_t animKind = 0;           // compression kind
    uint32_t animParameter = 0;     // unpacked size, 0 from the block
    uint8_t additive = 0;           // unpack now
};

// A new request counted in the notifier; null when none can be made.
RyFileRequest* RyFileRequest_Create(int32_t kind, const RyFileRequestParams* params, RyFileNotifier* notifier);
// Submits to the engine's queue.
void RyFileRequestSubmit(RyFileRequest* request);
// What the request loaded (null when it failed): the scene, the character
// scene, the physics block, the animation block, the pak (the caller takes a
// reference of its own) or the texture; and the bytes it used.
void* RyFileRequest_Result(RyFileRequest* request);
uint32_t RyFileRequest_LoadedSize(RyFileRequest* request);
// Takes the request out of the queue when it is still waiting, then deletes it.
void RyFileRequest_Delete(RyFileRequest* request);
// Serves every request queued on the engine's queue.
void RyPakStreamReset();
// Releases a loaded scene.
void RyGHGSceneRelease(RYSCENE* scene);

// Animation blocks from files and memory. A block is prepared in place: byte
// order and offsets made native and checked (false when malformed); its
// offsets are relative to the block, so a prepared block may be moved.
bool RyAnimDataPrepare(uint8_t* block, uint32_t size);
// Moves (or copies) a block to the arena cursor raised to a multiple of 4 and
// advances the cursor past it; null when it does not fit before end.
uint8_t* RyAnimDataMoveToArena(const uint8_t* block, uint32_t size, uint8_t** cursor, uint8_t* end);
// Reads an animation file whole into the arena and prepares it; the block, or
// null (the cursor then stays where it was).
uint8_t* RyAnimFileLoad(const char* path, uint8_t** cursor, uint8_t* end);
