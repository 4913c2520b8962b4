#pragma once

// The buffered archive reader: a memory range read through the caller's
// cursor, or an open engine file read through an 8 KiB buffer.

#include <cstdint>

struct RyMemArena;
struct RyArchiveEntry {
    void* object;
    uint32_t count; // elements, for arrays
    uint32_t kind;  // what the object is, in the registering reader's terms
};
constexpr uint32_t RY_ARCHIVE_PAGE_ENTRIES = 1024;
constexpr uint32_t RY_ARCHIVE_PAGES = 32;
constexpr uint32_t RY_ARCHIVE_BUFFER_BYTES = 8192;

struct RyArchive {
    uint8_t** readPosition;  // the caller's cursor (memory) or &bufferPosition (file)
    uint8_t* bufferPosition; // next unread byte of the buffer
    uint32_t file;           // engine file handle; 0 selects memory mode
    uint8_t buffer[RY_ARCHIVE_BUFFER_BYTES];
    uint32_t bufferBytes;    // unread bytes in the buffer
    uint32_t m_fileMaxBytes; // bytes of the file not yet in the buffer
    // The readers' own state.
    uint32_t versionStack[16];
    int32_t versionDepth;
    RyArchiveEntry* registry[RY_ARCHIVE_PAGES]; // pages of the objects and arrays read so far
    uint32_t registryCount;
    RyMemArena* arena;  // arrays come from here when set
    uint8_t mainMemory; // the engine's main archive memory: heap 2
    uint8_t failed;     // a read wanted bytes past the end of the file
};

// File mode over an open handle: the bytes from its position to its end.
void RyArchiveInitFile(RyArchive* archive, uint32_t handle);
// Memory mode over the caller's cursor word.
void RyArchiveInitMemory(RyArchive* archive, uint8_t** cursor);
// Copies size bytes to destination (null skips them) and returns the bytes
// delivered: fewer, and the failed flag set, when the file ends first. A file
// archive not yet set up is set up from its handle on the first read.
uint32_t RyArchiveRead(RyArchive* archive, void* destination, uint32_t size);
// Bytes left to read in a file archive; 0xFFFFFFFF in memory mode.
uint32_t RyArchiveBytesLeft(RyArchive* archive);
// Gives the buffered, unread bytes back to the file (seeks it back by them),
// so a reader after the archive continues where the archive stopped.
void RyArchiveFinish(RyArchive* archive);
