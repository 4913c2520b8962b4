/*
 * Writes the runs to a sibling temporary file, syncs it and renames it over the target, so the
 * target's name leads to either the old or the new contents.
 */
#include "host/fs/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::fs {

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A signal arrived before any byte was written, so the same write is repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

} // namespace

bool ReplaceFile(const std::string& posixPath, const std::vector<ByteRun>& runs)
{
    const std::string temp = posixPath + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    bool ok = ::fchmod(fd, 0600) == 0; // whatever the umask
    for (const ByteRun& run : runs)
        ok = ok && (run.size == 0 || WriteAll(fd, static_cast<const uint8_t*>(run.data), run.size));
    // The call stands before "&& ok" so that syncing and closing still happen after a failed
    // write.
    ok = (::fsync(fd) == 0) && ok;
    ok = (::close(fd) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), posixPath.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

} // namespace host::fs
