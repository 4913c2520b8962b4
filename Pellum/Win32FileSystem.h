#pragma once

#include "Pellum/FileHandle.h"
#include "Pellum/WinTypes.h"
#include "Pellum/Win32Time.h"
#include "platform/foundation/files/CFile.h"

#include <cstdio>
#include <vector>

// Folder listing, file and folder calls, special folders and the C runtime
// file calls of the Win32 layer, over game paths (see GamePath.h).

#define ERROR_FILE_NOT_FOUND 2u
#define ERROR_NO_MORE_FILES 18u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu
#define CSIDL_PERSONAL 0x0005
#define CSIDL_APPDATA 0x001A
#define CSIDL_MYPICTURES 0x0027
#define CSIDL_FLAG_CREATE 0x8000
#define E_INVALIDARG_FOLDER ((LONG)0x80000003)

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[1024];
    CHAR cAlternateFileName[14];
    DWORD dwFileType;
    DWORD dwCreatorType;
    WORD wFinderFlags;
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;

// '*' stands for one or more characters, anything else for itself; without
// caseSensitive both sides are lower-cased first. An empty pattern matches
// nothing.
bool MatchWildcard(const CString& pattern, const CString& name, bool caseSensitive);

// The listing is a snapshot in name order (without regard to case). The
// last error: 0 for an empty folder or no match, the File Manager code when
// the folder cannot be read, 18 after the last entry.
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
BOOL DeleteFileA(LPCSTR path);
// Moves, then renames; stops at a failed move.
BOOL MoveFileA(LPCSTR existing, LPCSTR newPath);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES security);
DWORD GetFileAttributesA(LPCSTR path);
// The data root as an HFS path; the length without copying when it does not fit.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
// Folders 5, 26 and 39 of the user as HFS paths ending in ':'.
LONG SHGetFolderPathA(HWND owner, int folder, HANDLE token, DWORD flags, LPSTR path);

// The user folders SHGetFolderPathA answers, looked up (and made) on first use.
std::vector<CFile> GetUserFolders();

namespace Pellum {

// Paths with translate set are game paths; without it they are used as
// given. Files opened for writing or appending get the layer's default
// Finder type and creator.
FILE* fopen(const char* path, const char* mode, bool translate = true);
FILE* _wfopen(const WCHAR* path, const WCHAR* mode, bool translate = true);
int mkdir(const char* path, unsigned permissions, bool translate = true);
int _wmkdir(const WCHAR* path, unsigned permissions, bool translate = true);
// -1 and the last error 2 for a missing item.
int remove(const char* path, bool translate = true);
int _wremove(const WCHAR* path, bool translate = true);
// The data root in Mac Roman; a null buffer is allocated with the size
// (the caller frees it).
char* _getcwd(char* buffer, int size);

} // namespace Pellum
