/*
 * Defines the Win32 type names on fixed-width standard types, so that structures and arithmetic
 * keep their Windows sizes. The assertions at the end stop the build if a basic width changes.
 */
#pragma once

// Basic Win32 types of the emulation. Integer types keep their Win32 widths on
// this 64-bit build; handles and pointer-carrying words are pointer-sized.

#include <cstddef>
#include <cstdint>

typedef std::uint8_t BYTE;
typedef std::uint16_t WORD;
typedef std::uint32_t DWORD;
// Not the compiler's long, which is 64 bits wide on a 64-bit Unix system.
typedef std::int32_t LONG;
typedef std::uint32_t ULONG;
typedef std::uint32_t UINT;
typedef std::int32_t INT;
typedef std::int32_t BOOL;
typedef std::int64_t LONGLONG;
typedef std::uint64_t ULONGLONG;
typedef std::intptr_t LONG_PTR;
typedef std::uintptr_t ULONG_PTR;
typedef std::uintptr_t DWORD_PTR;
typedef std::size_t SIZE_T;
typedef char CHAR;
// A 16-bit unit; L"" literals have wchar_t units and need converting first.
typedef char16_t WCHAR;

typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef DWORD* LPDWORD;

typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

typedef void* HANDLE;
typedef HANDLE HWND;
typedef HANDLE HKEY;
typedef HANDLE HMODULE;
typedef HANDLE HINSTANCE;
typedef HANDLE HGDIOBJ;
typedef HANDLE HHOOK;

// Going through intptr_t sets all bits of the pointer.
#define INVALID_HANDLE_VALUE ((HANDLE)(std::intptr_t)-1)

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Both views share storage: on a little-endian processor QuadPart 0x100000002 reads as LowPart 2
// and HighPart 1.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
};

struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(BOOL) == 4 && sizeof(UINT) == 4);
static_assert(sizeof(HANDLE) == sizeof(void*) && sizeof(WPARAM) == sizeof(void*));
