#pragma once

// DAT archives: the device that mounts the game's archives and their patch
// archives, looks names up in both directory formats (name tree and hash)
// and opens members, stored or compressed (served by the archive decoder).

#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstdint>
#include <string>
#include <vector>

constexpr int RY_DAT_MAX_ARCHIVES = 10;
constexpr int RY_DAT_MEMBER_SLOTS = 10;
constexpr int RY_DAT_HANDLE_SLOTS = 8;

struct RyDatEntry {
    uint32_t position;   // bytes, or 256-byte units for version -2 and below
    uint32_t storedSize;
    uint32_t fullSize;
    uint8_t compression; // 0 stored, 2 compressed, others read as stored
    uint8_t spare[2];
    uint8_t positionLow; // added to the position for version -4 and below
};

struct RyDatNode {
    int16_t child;   // > 0 first child (a folder), <= 0 the negated entry index
    int16_t sibling; // 0 none
    uint32_t name;   // offset in the name block; checked at mount
};

struct RyDatHandleSlot {
    RyFile* file;     // onto the archive file, null until first needed
    int32_t owner;    // member slot, -1 free
    int64_t position;
};

struct RyDatArchive {
    int32_t version;
    std::vector<RyDatEntry> entries;
    std::vector<RyDatNode> nodes;   // name-tree format only
    std::vector<char> names;        // name block, always zero-terminated
    std::vector<uint32_t> hashes;   // hash format only
    uint32_t extraCount = 0;        // hash format only
    std::vector<char> extraNames;   // hash format only
    RyDatHandleSlot handles[RY_DAT_HANDLE_SLOTS];
    int mode;
    std::string path;
};

class RyFileDeviceDat;

struct RyDatMemberSlot {
    RyDatArchive* archive;
    int64_t start;
    int64_t current;
    uint32_t storedSize;
    uint32_t fullSize;
    int32_t handleSlot;
    bool inUse;
    uint8_t compression;
};

class RyFileDeviceDat : public RyFileDevice {
public:
    RyFileDeviceDat();
    ~RyFileDeviceDat() override;

    int64_t FileSize(const char* path) override;
    int GetFileInfo(const char*, RyFileInfo*) override { return 0; }
    int DeleteFile(const char*) override { return 0; }
    int FindFirst(const char*) override { return 0; }
    void FindClose(int) override {}
    int FindNext(int, RyFileInfo*) override { return 0; }
    int MakeDir(const char*) override { return 0; }
    RyFile* Open(const char* resolvedPath, int mode) override;

    RyFileDevice* m_host;
    RyDatMemberSlot m_members[RY_DAT_MEMBER_SLOTS] = {};
    int32_t m_baseOffset = 0;
    int64_t m_decodedBytes = 0;
    int m_archiveCount = 0;
    RyDatArchive* m_archives[RY_DAT_MAX_ARCHIVES] = {};
    int m_patchCount = 0;
    RyDatArchive* m_patches[RY_DAT_MAX_ARCHIVES] = {};
};

// An open archive member.
class RyFileDat : public RyFile {
public:
    RyFileDat(const char* name, RyFileDeviceDat* device, int32_t slot);
    ~RyFileDat() override;

    int Release() override;
    int32_t Read(void* buffer, int32_t size) override;
    int32_t Write(const void*, int32_t) override { return 0; }
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t GetSize() override;
    void Hint(int64_t) override {}

    int32_t m_slot; // member slot, -1 once closed
    RyFileDeviceDat* m_device;
    int64_t m_openTime;
    uint64_t m_delivered;
    uint32_t m_sequence;
};

// Creates the device and mounts "%sPATCH.DAT", "%sPATCH%d.DAT" (from 0 until
// one fails; %s is "upd:\" with the flag) and "GAME.DAT", "GAME0.DAT" to
// "GAME8.DAT"; null when no archive mounts.
RyFileDeviceDat* RyFileDeviceDatCreate(int patchPrefix);
// Reads an archive's directory; null when it cannot be opened or is malformed.
RyDatArchive* RyDatArchiveOpen(RyFileDeviceDat* device, const char* path, int mode);
// The same over a file already open; the archive keeps it (it is closed on failure).
RyDatArchive* RyDatArchiveRead(RyFileDeviceDat* device, RyFile* file, const char* path, int mode);
void RyDatArchiveFree(RyDatArchive* archive);
// Entry index of a name, or -1.
int RyDatFindEntry(RyFileDeviceDat* device, RyDatArchive* archive, const char* name);
// The name's hash over its lookup key.
uint32_t RyDatHash(const char* key);
RyFileDat* RyDatOpenMember(RyFileDeviceDat* device, const char* path, int mode);
// 1 when a patch archive holds the path with a non-zero size.
int RyDatIsPatched(const char* path);
// The path's archive position, -1 when no archive holds it.
int64_t RyDatGetFileOffset(const char* path);
// The start of the member opened last (0 before the first).
extern int64_t RyDatLastOpenedPosition;
