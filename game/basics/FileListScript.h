#pragma once

// A file list: which files go into an archive and how (included files,
// optionally stored under another name, left-out types, alignments per type
// and by default, a prefix to strip, and what to do with missing or duplicate
// files), read from a keyword script.

#include <cstdint>
#include <list>
#include <memory>

struct RyParser;

using FileListString = std::unique_ptr<char[]>; // null stays null

constexpr uint32_t kFileListMaxAlignment = 8192;
constexpr int32_t kFileListMinDefaultAlignment = 256;

enum FileListDupeMode : int32_t {
    kFileListDupeIgnore = 0,
    kFileListDupeRefresh = 1,
    kFileListDupeReplace = 2,
    kFileListDupeSkip = 3,
};

struct FileListType {
    FileListString name;
    uint32_t alignment = 0; // aligned types only
};

struct FileListEntry {
    FileListString fileName;
    FileListString storeAs;  // null: the file name less the skip path
    FileListString skipPath;
    uint32_t alignment = 0;
};

// Lists keep their newest entry first; duplicate checks walk from the back.
struct FileList {
    uint8_t ignoreMissing = 0;
    uint8_t reverseOrder = 0;
    int32_t dupeMode = kFileListDupeIgnore;
    FileListString skipPath;
    int32_t alignment = 0;
    std::list<FileListType> ignoredTypes;
    std::list<FileListType> alignedTypes;
    std::list<FileListEntry> includes;
};

// 1 when the script was opened (its lines read into the list), else 0.
int32_t FileList_ReadScript(FileList* list, const char* path);
// The lines of an open parser (the caller closes it).
void FileList_ReadLines(FileList* list, RyParser* parser);

// Clears the entry and keeps copies of the given strings.
void FileList_InitEntry(FileListEntry* entry, const char* fileName, const char* storeAs, const char* skipPath,
                        uint32_t alignment);
// Each 1 when added; 0 for a null or already listed name (case-insensitive)
// or an alignment above 8192.
int32_t FileList_AddIgnoredType(FileList* list, const char* type);
int32_t FileList_AddAlignedType(FileList* list, const char* type, uint32_t alignment);
// Also 0 for a name no longer than the skip path (empty without one).
int32_t FileList_AddInclude(FileList* list, const char* fileName, const char* skipPath, uint32_t alignment);
// Also 0 for an empty stored name, or when the file is already stored under
// that name.
int32_t FileList_AddIncludeAs(FileList* list, const char* fileName, const char* storeAs, uint32_t alignment);
