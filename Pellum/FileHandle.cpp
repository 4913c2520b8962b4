/*
 * Implements the Win32 file calls on top of CFile, with an optional CCachedFile buffer per handle.
 * CreateFileA reads the configuration, resolves the path, applies the disposition, opens the data
 * fork and wraps the file in a FileHandle; the other calls look that object up from the HANDLE.
 * When a handle has a buffer, reads, writes, seeks and size queries go through it, otherwise
 * straight to the fork. File system errors are passed on through SetLastError, and file times are
 * converted between Unix seconds, local Mac seconds and FILETIME.
 */
#include "Pellum/FileHandle.h"

#include "Pellum/GamePath.h"
#include "Pellum/Win32Registry.h"
#include "host/fs/Catalog.h"
#include "platform/foundation/files/FileUtilities.h"
#include "platform/foundation/system/SmallServices.h"

#include <climits>
#include <ctime>

namespace hfs = host::fs;

namespace Pellum {

namespace {

constexpr OSType kBinaryType = 0x42494E41; // 'BINA'
// Fewer open files than this would starve the process; such a setting is ignored.
constexpr DWORD kLowestOpenFileLimit = 64;

struct FileDefaults {
    OSType type = kBinaryType;
    OSType creator = GetProcessSignature();
};

// The static is built on first use, so the process signature is fetched then and not during static
// initialisation.
FileDefaults& Defaults()
{
    static FileDefaults defaults;
    return defaults;
}

bool gConfigurationRead = false;
bool gUseFileBuffering = false;

void ReadConfiguration()
{
    // CreateFileA calls this on every open; the flag limits the registry reads to the first one
    // until ResetFileConfiguration clears it.
    if (gConfigurationRead)
        return;
    gConfigurationRead = true;
    const char* const key = "Software\\Pellum\\Config";
    DWORD count = 0;
    if (RegQueryDWORD(HKEY_CURRENT_USER, key, "NumOpenFiles", &count) && count >= kLowestOpenFileLimit)
        SetMaxOpenFiles(count);
    gUseFileBuffering = RegGetBool(HKEY_CURRENT_USER, key, "UseFileBuffering");
}

} // namespace

FileHandle::FileHandle(std::unique_ptr<CFile> file, bool buffered)
    : CHObject(kHandleFile, CString()), fFile(std::move(file))
{
    // The buffer works on the fork's reference number, so the data fork must already be open when
    // the handle is built.
    if (buffered)
        fBuffer = std::make_unique<CCachedFile>(fFile->GetForkRefNum(kDataForkSelector));
}

// The buffer goes first because its last write still needs the open fork.
FileHandle::~FileHandle()
{
    fBuffer.reset(); // writes out what it holds
    if (fFile && fFile->IsForkOpen(kDataForkSelector))
        fFile->CloseFork(kDataForkSelector);
    fFile.reset();
}

void SetFileTypeAndCreator(OSType type, OSType creator)
{
    Defaults().type = type;
    Defaults().creator = creator;
}

OSType GetDefaultFileType()
{
    return Defaults().type;
}

OSType GetDefaultFileCreator()
{
    return Defaults().creator;
}

// The next CreateFileA reads the settings again. Handles that are already open keep the buffering
// they were created with.
void ResetFileConfiguration()
{
    gConfigurationRead = false;
    gUseFileBuffering = false;
}

} // namespace Pellum

using Pellum::FileHandle;

void SetModuleTypeCodes(OSType documentType, OSType applicationType)
{
    Pellum::SetFileTypeAndCreator(documentType, applicationType);
}

// Adds the zone offset in force at that moment, daylight saving included, and the 2082844800
// seconds between 1904 and 1970. Unix time 0 in a zone one hour ahead of UTC gives 2082848400.
SInt64 LocalMacSecondsFromUnix(SInt64 unixSeconds)
{
    const time_t t = time_t(unixSeconds);
    struct tm local = {};
    localtime_r(&t, &local);
    return unixSeconds + local.tm_gmtoff + 2082844800LL;
}

// The inverse: gmtime_r splits the value into fields without applying a zone, and mktime then
// reads those fields as local time. With tm_isdst at -1 it works out daylight saving for that
// date. In a zone one hour ahead, 2082848400 becomes 01:00 on 1 January 1970 and then Unix time 0.
SInt64 UnixFromLocalMacSeconds(SInt64 macSeconds)
{
    const time_t fields = time_t(macSeconds - 2082844800LL);
    struct tm local = {};
    gmtime_r(&fields, &local); // the local wall-clock fields
    local.tm_isdst = -1;
    return SInt64(mktime(&local));
}

namespace {

using hfs::OSErr;

void SetFileError(OSErr err)
{
    // Going through LONG keeps the sign, so -43 is stored as 0xFFFFFFD5.
    SetLastError(DWORD(LONG(err)));
}

// A read through the buffer answers 1 when the cache held every byte.
OSErr BufferResult(OSErr err)
{
    return err == 1 ? hfs::noErr : err;
}

} // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition,
                   DWORD flags, HANDLE)
{
    const CString path(fileName, -1, GetDefaultStringEncoding());
    if (path.IsEmpty())
        return INVALID_HANDLE_VALUE;
    // The last error doubles as the status of the steps below and is tested before the handle is
    // made, so it must start at zero.
    SetLastError(0);
    Pellum::ReadConfiguration();
    // The setting turns buffering on for all files, and a single open can opt out with
    // FILE_FLAG_NO_BUFFERING.
    const bool buffered = Pellum::gUseFileBuffering && !(flags & FILE_FLAG_NO_BUFFERING);

    auto file = std::make_unique<CFile>();
    if (!Pellum::ResolveGamePath(path, *file)) {
        SetFileError(hfs::bdNamErr);
        return INVALID_HANDLE_VALUE;
    }
    if (file->IsFolder())
        return INVALID_HANDLE_VALUE;
    const bool exists = file->Exists();
    if ((disposition == CREATE_NEW && exists) || (disposition == OPEN_EXISTING && !exists))
        return INVALID_HANDLE_VALUE;
    if (!file->IsValid())
        return INVALID_HANDLE_VALUE;
    // An existing file is deleted and made anew, not truncated, so it also takes the current
    // default type and creator.
    if (disposition == CREATE_ALWAYS && exists) {
        const OSErr err = file->Delete(false);
        SetFileError(err);
        if (err != hfs::noErr)
            return INVALID_HANDLE_VALUE;
    }
    // OPEN_ALWAYS creates only a missing file; an existing one is opened with its contents kept.
    if (disposition == CREATE_NEW || disposition == CREATE_ALWAYS || (disposition == OPEN_ALWAYS && !exists)) {
        const OSErr err = file->Create(Pellum::GetDefaultFileCreator(), Pellum::GetDefaultFileType(),
                                       kDataForkSelector, 0);
        SetFileError(err);
        if (err != hfs::noErr)
            return INVALID_HANDLE_VALUE;
    }
    // Without GENERIC_WRITE the fork is opened for reading, even if no access was asked for.
    SInt8 permission = hfs::fsRdPerm;
    if (desiredAccess & GENERIC_WRITE)
        permission = (desiredAccess & GENERIC_READ) ? hfs::fsRdWrPerm : hfs::fsWrPerm;
    file->OpenFork(kDataForkSelector, permission, false);
    if (!file->IsForkOpen(kDataForkSelector))
        return INVALID_HANDLE_VALUE;
    if (disposition == TRUNCATE_EXISTING)
        SetFileError(file->SetForkSize(kDataForkSelector, hfs::fsFromStart, 0));
    if (GetLastError() != 0)
        return INVALID_HANDLE_VALUE;
    // From here the FileHandle owns the CFile. On the earlier returns the unique_ptr releases it.
    return (new FileHandle(std::move(file), buffered))->GetHandle();
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD countRead, LPOVERLAPPED overlapped)
{
    THandleRef<FileHandle> handle(file, kHandleFile);
    if (!handle)
        return FALSE;
    if (!buffer && count) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CCachedFile* cache = handle->GetBuffer();
    // Only the offset is taken from the overlapped record; the read itself completes before the
    // call returns.
    if (overlapped) {
        if (cache)
            cache->SetPosition(1, SInt32(overlapped->Offset));
        else
            handle->GetFile().SetForkPosition(kDataForkSelector, hfs::fsFromStart, overlapped->Offset);
    }
    UInt32 got = 0;
    OSErr err;
    if (cache) {
        err = BufferResult(cache->Read(buffer, count, &got));
    } else {
        // ReadFork takes the wanted count in n and leaves the number of bytes read there.
        UInt64 n = count;
        err = handle->GetFile().ReadFork(buffer, n, 0, hfs::fsAtMark);
        got = UInt32(n);
    }
    SetFileError(err);
    if (countRead)
        *countRead = got;
    // Getting some bytes counts as success: 40 bytes out of 100 return TRUE even if the read
    // reported an error. With no bytes the error stands and the result is FALSE.
    if (got > 0)
        SetLastError(0);
    return GetLastError() == 0;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD countWritten, LPOVERLAPPED)
{
    THandleRef<FileHandle> handle(file, kHandleFile);
    if (!handle)
        return FALSE;
    DWORD local = 0;
    // Pointing at a local lets the code below store the count without further null checks.
    if (!countWritten)
        countWritten = &local;
    if (!buffer && count) {
        *countWritten = 0;
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *countWritten = count;
    OSErr err;
    if (CCachedFile* cache = handle->GetBuffer()) {
        UInt32 written = 0;
        err = cache->Write(buffer, count, &written);
        *countWritten = written;
    } else {
        UInt64 n = count;
        err = handle->GetFile().WriteFork(buffer, n, 0, hfs::fsAtMark, false);
        *countWritten = DWORD(n);
    }
    SetFileError(err);
    // Unlike a read, a write that stops with an error fails even if some bytes went out; the count
    // still tells how many.
    return err == hfs::noErr;
}

namespace {

// Moves the buffer's position by Win32 rules. A target before the start is refused, one past the
// end is reported as reached, and other failures put the old position back.
BOOL SeekBuffered(CCachedFile& cache, LONGLONG distance, LARGE_INTEGER* newPosition, DWORD method)
{
    const LONGLONG old = cache.GetPosition();
    LONGLONG target = distance;
    if (method == FILE_CURRENT)
        target = old + distance;
    // For FILE_END the target can't be judged yet, since the end is only looked up after a failed
    // move.
    if (method != FILE_END && target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    // The buffer addresses signed 32-bit positions only.
    const LONGLONG offset = method == FILE_END ? -distance : method == FILE_CURRENT ? distance : target;
    // From the end, the buffer counts backwards, so the sign is flipped: a distance of -10 becomes
    // the offset 10.
    if (offset < INT32_MIN || offset > INT32_MAX || target > INT32_MAX) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const SInt16 mode = method == FILE_BEGIN ? 1 : method == FILE_END ? 2 : 3;
    OSErr err = cache.SetPosition(mode, SInt32(offset));
    if (err == hfs::noErr) {
        SetLastError(0);
        if (newPosition)
            newPosition->QuadPart = cache.GetPosition();
        return TRUE;
    }
    if (err == hfs::eofErr) {
        // Moving to the end is how its position is found. With the end at 100 and a FILE_BEGIN
        // distance of 150, the buffer stays at 100 while the caller is told 150 and gets TRUE,
        // with eofErr as the last error.
        cache.SetPosition(2, 0);
        const LONGLONG end = cache.GetPosition();
        if (method == FILE_END)
            target = end + distance;
        if (target > end) {
            SetFileError(hfs::eofErr);
            if (newPosition)
                newPosition->QuadPart = target;
            return TRUE;
        }
    }
    // The failed move and the probe for the end may have shifted the position.
    cache.SetPosition(1, SInt32(old));
    SetLastError(DWORD(-1));
    return FALSE;
}

} // namespace

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, LARGE_INTEGER* newPosition, DWORD method)
{
    THandleRef<FileHandle> handle(file, kHandleFile);
    if (!handle) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (CCachedFile* cache = handle->GetBuffer())
        return SeekBuffered(*cache, distance.QuadPart, newPosition, method);
    CFile& f = handle->GetFile();
    const LONGLONG old = f.GetForkPosition(kDataForkSelector);
    const LONGLONG d = distance.QuadPart;
    LONGLONG target = method == FILE_CURRENT ? old + d : d;
    if (method != FILE_END && target < 0) {
        SetLastError(ERROR_NEGATIVE_SEEK);
        return FALSE;
    }
    const UInt16 mode = method == FILE_BEGIN ? hfs::fsFromStart : method == FILE_END ? hfs::fsFromLEOF : hfs::fsFromMark;
    // The fork takes the distance with its Win32 sign, also from the end. A method above FILE_END
    // never reaches it and fails with paramErr.
    const OSErr err = (method <= FILE_END) ? f.SetForkPosition(kDataForkSelector, mode, d) : hfs::paramErr;
    SetFileError(err);
    if (err == hfs::noErr) {
        SetLastError(0);
        if (newPosition)
            newPosition->QuadPart = f.GetForkPosition(kDataForkSelector);
        return TRUE;
    }
    if (err == hfs::eofErr) {
        f.SetForkPosition(kDataForkSelector, hfs::fsFromLEOF, 0);
        const LONGLONG end = f.GetForkPosition(kDataForkSelector);
        if (method == FILE_END)
            target = end + d;
        // As with the buffer, a target past the end succeeds and is reported to the caller, while
        // the fork itself stays at its end.
        if (target > end) {
            if (newPosition)
                newPosition->QuadPart = target;
            return TRUE;
        }
    }
    f.SetForkPosition(kDataForkSelector, hfs::fsFromStart, old);
    SetLastError(DWORD(-1));
    return FALSE;
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size)
{
    THandleRef<FileHandle> handle(file, kHandleFile);
    if (!handle)
        return FALSE;
    LONGLONG value = 0;
    OSErr err = hfs::noErr;
    // The buffer is asked for its own end because it may hold bytes not yet written to the fork.
    if (CCachedFile* cache = handle->GetBuffer()) {
        SInt32 eof = 0;
        err = cache->GetEOF(&eof);
        value = eof;
    } else {
        value = handle->GetFile().GetForkSize(kDataForkSelector);
    }
    if (size && err == hfs::noErr) {
        size->QuadPart = value;
        return TRUE;
    }
    // With a null size this stores noErr, so the call returns FALSE with a last error of 0.
    SetFileError(err);
    return FALSE;
}

namespace {

bool CatalogOf(FileHandle& handle, hfs::CatalogInfo& info)
{
    FSRef ref;
    return handle.GetFile().GetFSRef(ref) == hfs::noErr && hfs::GetCatalogInfo(ref, info) == hfs::noErr;
}

void FileTimeFromUnix(SInt64 unixSeconds, LPFILETIME out)
{
    if (out)
        MacSecondsToFileTime(LocalMacSecondsFromUnix(unixSeconds), out);
}

SInt64 UnixFromFileTime(const FILETIME* time)
{
    SInt64 mac = 0;
    FileTimeToMacSeconds(time, &mac);
    return UnixFromLocalMacSeconds(mac);
}

} // namespace

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    THandleRef<FileHandle> handle(file, kHandleFile);
    hfs::CatalogInfo info;
    if (!handle || !CatalogOf(*handle.Get(), info))
        return FALSE;
    // Each output may be null and is then skipped by FileTimeFromUnix.
    FileTimeFromUnix(info.createSeconds, creation);
    FileTimeFromUnix(info.accessSeconds, lastAccess);
    FileTimeFromUnix(info.modifySeconds, lastWrite);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    THandleRef<FileHandle> handle(file, kHandleFile);
    hfs::CatalogInfo info;
    if (!handle || !CatalogOf(*handle.Get(), info))
        return FALSE;
    (void)creation; // the file system keeps no settable creation date
    // SetTimes writes both times at once, so a time the caller leaves out is passed back with its
    // current value.
    const SInt64 access = lastAccess ? UnixFromFileTime(lastAccess) : info.accessSeconds;
    const SInt64 modify = lastWrite ? UnixFromFileTime(lastWrite) : info.modifySeconds;
    FSRef ref;
    if (handle->GetFile().GetFSRef(ref) != hfs::noErr)
        return FALSE;
    return hfs::SetTimes(ref, modify, access) == hfs::noErr;
}

BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information)
{
    THandleRef<FileHandle> handle(file, kHandleFile);
    if (!handle)
        return FALSE;
    if (!information)
        return TRUE;
    *information = BY_HANDLE_FILE_INFORMATION{};
    information->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    // The results are zeroed beforehand, so if the times or the size can't be read, those fields
    // stay zero and the call still returns TRUE.
    GetFileTime(file, &information->ftCreationTime, &information->ftLastAccessTime, &information->ftLastWriteTime);
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file, &size)) {
        // Splits the 64-bit size into halves: 5 GiB, 0x140000000, gives 1 in the high part and
        // 0x40000000 in the low part.
        information->nFileSizeHigh = DWORD(ULONGLONG(size.QuadPart) >> 32);
        information->nFileSizeLow = DWORD(ULONGLONG(size.QuadPart));
    }
    return TRUE;
}
