#pragma once

#include "platform/foundation/files/CFile.h"

#include <cstdio>

// Path strings in the three styles (0 POSIX, 1 HFS, 2 Windows).
void StripTrailingSeparator(CString& path, CFURLPathStyle style);
void EnsureTrailingSeparator(CString& path, CFURLPathStyle style);
CString GetLastPathComponent(const CString& path, CFURLPathStyle style);
// Replaces the last component's extension (from its first '.'); an empty
// extension only removes the old one.
CString& SetPathExtension(CString& path, const CString& extension, CFURLPathStyle style);

// Replaces an HFS path that leads through aliases by the path of what they
// point to; whether anything was resolved.
bool ResolveAliasesInPath(CString& path);

// One text line from the stream: CR, LF, CR LF and LF CR each end a line and
// come back as one '\n'. At most size - 1 characters; the rest of a longer
// line stays in the stream. Null at the end of the stream or for size < 1.
char* ReadTextLine(char* buffer, int size, FILE* stream);

// Sets the soft limit of open files; paramErr above the hard limit.
OSErr SetMaxOpenFiles(UInt32 count);
