#pragma once

#include "Pellum/CHObject.h"
#include "Pellum/Win32Time.h"
#include "platform/foundation/files/CCachedFile.h"
#include "platform/foundation/files/CFile.h"

#include <memory>

// Win32 file handles over the foundation's files. The last error of a file
// call is the File Manager result (negative) where the file system failed;
// Win32 codes appear only as 87 and 131.

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u
#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_HIDDEN 0x2u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_FLAG_NO_BUFFERING 0x20000000u
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u
#define ERROR_NEGATIVE_SEEK 131u

struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;

struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION* LPBY_HANDLE_FILE_INFORMATION;

namespace Pellum {

// An open file: the item with its data fork open, and a 64 KiB buffer in
// front of the fork when buffering is on.
class FileHandle : public CHObject {
public:
    FileHandle(std::unique_ptr<CFile> file, bool buffered);
    ~FileHandle() override;

    CFile& GetFile() { return *fFile; }
    CCachedFile* GetBuffer() { return fBuffer.get(); }

private:
    std::unique_ptr<CFile> fFile;
    std::unique_ptr<CCachedFile> fBuffer;
};

// The Finder type and creator given to every file this layer creates from
// now on ('BINA' and the application's signature at first).
void SetFileTypeAndCreator(OSType type, OSType creator);
OSType GetDefaultFileType();
OSType GetDefaultFileCreator();

// Forgets that the settings were read, so the next CreateFileA reads them
// again (tests).
void ResetFileConfiguration();

} // namespace Pellum

// The type codes the shell reports for its documents and itself: the same
// defaults as SetFileTypeAndCreator.
void SetModuleTypeCodes(OSType documentType, OSType applicationType);

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD countRead, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD countWritten, LPOVERLAPPED overlapped);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD moveMethod);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// Seconds since 1904 in local time from Unix seconds, and back.
SInt64 LocalMacSecondsFromUnix(SInt64 unixSeconds);
SInt64 UnixFromLocalMacSeconds(SInt64 macSeconds);
