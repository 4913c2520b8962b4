#pragma once

// A plain-text trace of network traffic: formatted lines and hex dumps, each
// flushed at once. Off unless its file already exists beside the application
// (or, with a folder configured, inside that folder, where it is created).

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CMutex.h"

#include <cstdio>

class CDataDump {
public:
    explicit CDataDump(const CString& fileName);
    virtual ~CDataDump();
    CDataDump(const CDataDump&) = delete;
    CDataDump& operator=(const CDataDump&) = delete;

    // Closes the trace. An empty path clears the folder; otherwise the folder
    // is the item of that name beside the application, when it is a folder.
    void SetFolder(const CString& folderPath);
    void Open(const CString& fileName);
    void Close();
    bool IsOpen();

    // The formatted text and a line feed, flushed; nothing while closed.
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void PrintString(const CString& text);
    // 16 bytes a line led by the marker (">" sent, "<" received), then an
    // empty line.
    void HexDump(UInt32 length, const void* bytes, char marker, bool bare);

private:
    CMutex fLock{kMutexRecursive, true};
    bool fHasFolder = false;
    CFile fFolder;
    FILE* fFile = nullptr;
};
