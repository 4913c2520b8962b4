/*
 * Turns errno values into File Manager codes by a linear search of one constant table, with ioErr
 * for whatever the table lacks. The path variant first looks on disk for the parent folder, then
 * falls back to the same table.
 */
#include "host/fs/FileErrors.h"

#include <cerrno>
#include <string>
#include <sys/stat.h>

namespace host::fs {

namespace {

struct ErrnoCode {
    int error;
    OSErr code;
};

constexpr ErrnoCode kTable[] = {
    {ENOENT, fnfErr},
    {EEXIST, dupFNErr},
    {ENOTEMPTY, fBsyErr},
    {ENOTDIR, dirNFErr},
    {EISDIR, permErr},
    {EACCES, permErr},
    {EPERM, permErr},
    {EBUSY, fBsyErr},
    {ETXTBSY, fBsyErr},
    {EXDEV, diffVolErr},
    {ENOSPC, dskFulErr},
    {EDQUOT, dskFulErr},
    {EFBIG, dskFulErr},
    {EROFS, vLckdErr},
    {EMFILE, tmfoErr},
    {ENFILE, tmfoErr},
    {ENAMETOOLONG, bdNamErr},
    {EILSEQ, bdNamErr},
    {ELOOP, fnfErr},
    {EINVAL, paramErr},
    {EBADF, rfNumErr},
    {ENOMEM, memFullErr},
    {ENODEV, nsvErr},
    {ENXIO, nsvErr},
    {EIO, ioErr},
};

} // namespace

OSErr FromErrno(int error)
{
    if (error == 0)
        return noErr;
    for (const ErrnoCode& entry : kTable)
        if (entry.error == error)
            return entry.code;
    return ioErr;
}

OSErr FromErrnoOnPath(int error, const char* path)
{
    if (error == ENOENT && path) {
        std::string parent(path);
        size_t slash = parent.find_last_of('/');
        if (slash != std::string::npos) {
            // A slash at index 0 is kept, so "/file" has the parent "/", while "/a/b" gives "/a".
            // A path without a slash skips the check and stays fnfErr.
            parent.resize(slash == 0 ? 1 : slash);
            struct stat st;
            if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return dirNFErr;
        }
    }
    return FromErrno(error);
}

} // namespace host::fs
