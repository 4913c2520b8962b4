/*
 * Keeps at most one stdio stream open for a text trace and writes formatted lines and hex dumps to
 * it. SetFolder decides where Open will look, so it has to run first, and both close the current
 * stream before anything else. The mutex is recursive so that these methods can call one another
 * while holding it.
 */
#include "platform/foundation/network/CDataDump.h"

#include "platform/foundation/files/BundleFiles.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/SmallServices.h"

#include <cstdarg>
#include <string>

CDataDump::CDataDump(const CString& fileName)
{
    SetFolder(CString());
    if (!fileName.IsEmpty())
        Open(fileName);
}

CDataDump::~CDataDump()
{
    Close();
}

void CDataDump::SetFolder(const CString& folderPath)
{
    StMutexLock held(fLock);
    Close();
    fFolder = CFile();
    fHasFolder = !folderPath.IsEmpty();
    if (!fHasFolder)
        return;
    CFile folder = GetFileBesideApplication(folderPath);
    // A path that names no folder leaves fHasFolder set and fFolder empty, so a later Open gives
    // up instead of falling back to the application's own folder.
    if (folder.IsFolder())
        fFolder = folder;
}

void CDataDump::Open(const CString& fileName)
{
    StMutexLock held(fLock);
    Close();
    CFile file;
    if (fHasFolder) {
        if (!fFolder.IsValid())
            return;
        file = CFile(fFolder, fileName);
        if (!file.Exists()) {
            const OSType signature = GetProcessSignature();
            file.Create(signature ? signature : FourCharCodeOf("????"), FourCharCodeOf("????"), 1, 0);
        }
    } else {
        file = GetFileBesideApplication(fileName);
    }
    if (!file.Exists() || !file.IsFile())
        return;
    fFile = file.FOpen("wt");
    if (fFile)
        return;
    // Not writable: the same path with a digit appended.
    const std::string path = file.GetPath(kCFURLPOSIXPathStyle).GetStdString();
    // For trace.log this tries trace.log1, then trace.log2, up to trace.log9. "w" creates a
    // missing file, so these names need not exist beforehand; if all nine fail, the trace stays
    // closed.
    for (char digit = '1'; digit <= '9' && !fFile; ++digit)
        fFile = std::fopen((path + digit).c_str(), "w");
}

void CDataDump::Close()
{
    StMutexLock held(fLock);
    if (fFile) {
        std::fclose(fFile);
        fFile = nullptr;
    }
}

bool CDataDump::IsOpen()
{
    StMutexLock held(fLock);
    return fFile != nullptr;
}

void CDataDump::Printf(const char* format, ...)
{
    StMutexLock held(fLock);
    if (!fFile)
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(fFile, format, arguments);
    va_end(arguments);
    std::fputc('\n', fFile);
    std::fflush(fFile);
}

void CDataDump::PrintString(const CString& text)
{
    Printf("%s", text.GetStdString().c_str());
}

void CDataDump::HexDump(UInt32 length, const void* bytes, char marker, bool bare)
{
    StMutexLock held(fLock);
    if (!fFile)
        return;
    // Passing the dump through "%s" keeps a percent sign among the dumped characters from being
    // read as a format.
    Printf("%s", ::HexDump(length, bytes, marker, bare).c_str());
}
