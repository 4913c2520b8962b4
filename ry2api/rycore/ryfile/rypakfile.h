#pragma once

// Pak files: a directory of named entries followed by their data, loaded
// whole into the caller's memory (static) or read entry by entry, strictly
// forwards, from the open file (streaming). Directory words stay file
// offsets; every one is checked when the pak is loaded or opened.

#include "ry2api/rycore/rylist.h"

#include <cstdint>

class RyFile;

constexpr uint32_t RY_PAK_NOT_FOUND = 0x7FFFFFFF;
constexpr uint32_t RY_PAK_ENTRY_SIZE = 28;

class RYPAKFILE : public RyRefCounted {
public:
    ~RYPAKFILE() override = default;
    virtual uint32_t GetFileCount() = 0;
    virtual uint32_t GetPakSize() = 0;
    virtual uint32_t FindFile(const char* name) = 0;
    virtual const char* GetFileName(uint32_t index) = 0;
    virtual uint32_t GetFileSize(uint32_t index) = 0;
    virtual bool GetFileData(uint32_t index, const void** data, uint32_t* size) = 0;
    virtual void* CopyFileData(uint32_t index, void* destination, uint32_t capacity, uint32_t* size) = 0;
};

// A pak loaded whole; the image belongs to the caller.
class RYSTATICPAKFILE : public RYPAKFILE {
public:
    explicit RYSTATICPAKFILE(uint8_t* image) : m_image(image) {}
    uint32_t GetFileCount() override;
    uint32_t GetPakSize() override;
    uint32_t FindFile(const char* name) override;
    const char* GetFileName(uint32_t index) override;
    uint32_t GetFileSize(uint32_t index) override;
    bool GetFileData(uint32_t index, const void** data, uint32_t* size) override;
    void* CopyFileData(uint32_t index, void* destination, uint32_t capacity, uint32_t* size) override;

    uint8_t* m_image;      // the file image (its header)
    uint32_t m_directory = 0; // offset of the directory in the image
};

// A pak read from its open file; entries can be copied in ascending order only.
class RYSTREAMINGPAKFILE : public RYPAKFILE {
public:
    ~RYSTREAMINGPAKFILE() override;
    uint32_t GetFileCount() override;
    uint32_t GetPakSize() override;
    uint32_t FindFile(const char* name) override;
    const char* GetFileName(uint32_t index) override;
    uint32_t GetFileSize(uint32_t index) override;
    bool GetFileData(uint32_t, const void**, uint32_t*) override { return false; }
    void* CopyFileData(uint32_t index, void* destination, uint32_t capacity, uint32_t* size) override;

    RyFile* m_file = nullptr;
    uint32_t m_position = 0;       // in the data area
    uint8_t* m_header = nullptr;   // 24 bytes, the version's header read into it
    uint8_t* m_directory = nullptr;
    char* m_names = nullptr;       // the name block, zero-terminated
    uint32_t m_count = 0;
    uint32_t m_nameBase = 0;       // file offset of the name block
    uint32_t m_nameSize = 0;
    uint32_t m_dataBase = 0;       // file offset of the data area
};

// Loads the pak at *cursor raised to the alignment (at least 4, at most
// 8192), never past end; *cursor advances by the bytes loaded even when the
// pak is refused. The key unscrambles a scrambled version-2 file. A counted
// pak (reference held by the caller), or null.
RYPAKFILE* RyPakLoadStatic(const char* path, uint8_t** cursor, uint8_t* end, uint32_t alignment, const uint8_t* key,
                           uint32_t keyLength);
// The same over an image already in memory (size bytes at image).
RYPAKFILE* RyPakLoadStaticImage(uint8_t* image, int64_t size, const uint8_t* key, uint32_t keyLength);
RYPAKFILE* RyPakOpenStreaming(const char* path);
// The same over an open file, which the pak takes (it is closed on failure).
RYPAKFILE* RyPakOpenStreamingFile(RyFile* file);

// Handle calls: a handle is the address of a word holding a counted pak.
int RyPakIsOpen(RYPAKFILE* const* handle);
uint32_t RyPakFindFile(RYPAKFILE* const* handle, const char* name);
int RyPakGetFileData(RYPAKFILE* const* handle, uint32_t index, const void** data, uint32_t* size);
// Drops one reference (the pak is deleted with the last) and clears the word.
void RyPakRelease(RYPAKFILE** handle);
