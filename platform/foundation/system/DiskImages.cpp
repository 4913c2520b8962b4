#include "platform/foundation/system/DiskImages.h"

#include "host/fs/Volumes.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr OSErr kNoSuchVolume = -35;  // nsvErr

std::string PosixPathOf(const CFile& file)
{
    std::string path = file.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

mode_t Apply(mode_t mode, const PermissionTriple& t, mode_t r, mode_t w, mode_t x)
{
    auto one = [&](int32_t v, mode_t bit) {
        if (v == 1)
            mode |= bit;
        else if (v == -1)
            mode &= ~bit;
    };
    one(t.read, r);
    one(t.write, w);
    one(t.execute, x);
    return mode;
}

bool WritableTree(const std::string& path, std::set<std::pair<dev_t, ino_t>>& visited)
{
    // Invisible items count as writable.
    CFile item(CString(path.c_str(), -1, kCFStringEncodingUTF8), kCFURLPOSIXPathStyle);
    if (!item.IsVisible())
        return true;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    if (S_ISREG(st.st_mode)) {
        const int fd = open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0)
            return false;
        close(fd);
        return true;
    }
    if (!S_ISDIR(st.st_mode))
        return true;  // links, FIFOs and devices are not written by the program
    if (!visited.insert({st.st_dev, st.st_ino}).second)
        return true;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    bool writable = true;
    while (writable) {
        errno = 0;
        dirent* entry = readdir(dir);
        if (!entry) {
            writable = errno == 0;
            break;
        }
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        writable = WritableTree(path + "/" + name, visited);
    }
    closedir(dir);
    return writable;
}

} // namespace

void DetachDiskImage(const CString&, bool)
{
    // No disk images can be attached here, so there is nothing to detach.
}

OSErr DetachImageIfAttached(const CFile& image, bool wait)
{
    DetachDiskImage(image.GetPath(kCFURLPOSIXPathStyle), wait);
    return noErr;
}

OSErr AttachDiskImage(const CFile&, CFile*, uint32_t, bool, const CString&)
{
    // The disk-image tool is absent: nothing is run and the mount folder stays.
    return fnfErr;
}

OSErr GetVolumeName(int index, CString& name, SInt16* volume)
{
    // The boot volume first, then the volumes under the mount base by name.
    if (index < 1)
        return kNoSuchVolume;
    std::vector<std::string> names{host::fs::BootVolumeName()};
    const std::string base = host::fs::MountBase();
    std::vector<std::string> mounted;
    if (DIR* dir = opendir(base.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string n = entry->d_name;
            struct stat st {};
            if (n != "." && n != ".." && stat((base + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                mounted.push_back(n);
        }
        closedir(dir);
    }
    std::sort(mounted.begin(), mounted.end());
    names.insert(names.end(), mounted.begin(), mounted.end());
    if (size_t(index) > names.size())
        return kNoSuchVolume;
    host::fs::VolumeInfo info;
    if (!host::fs::FindVolumeByName(names[size_t(index) - 1], info))
        return kNoSuchVolume;
    name = CString(info.name.c_str(), -1, kCFStringEncodingUTF8);
    if (volume)
        *volume = info.refNum;
    return noErr;
}

bool SetPermissions(const CFile& item, PermissionTriple owner, PermissionTriple group, PermissionTriple others)
{
    const std::string bare = PosixPathOf(item);
    if (bare.empty())
        return false;
    // The item itself, held while it is looked at and changed, so a link put in
    // its place meanwhile is never followed; O_PATH needs no read access, so
    // items their owner cannot read are still repaired.
    const int fd = open(bare.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0;
    if (ok && !S_ISLNK(st.st_mode)) {  // a link's own mode means nothing: left alone
        const mode_t old = st.st_mode & 07777;
        mode_t mode = old;
        mode = Apply(mode, owner, S_IRUSR, S_IWUSR, S_IXUSR);
        mode = Apply(mode, group, S_IRGRP, S_IWGRP, S_IXGRP);
        mode = Apply(mode, others, S_IROTH, S_IWOTH, S_IXOTH);
        if (mode != old)
            ok = chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode) == 0;
    }
    close(fd);
    return ok;
}

bool CanWriteTree(const CFile& item)
{
    const std::string path = PosixPathOf(item);
    if (path.empty())
        return false;
    std::set<std::pair<dev_t, ino_t>> visited;
    return WritableTree(path, visited);
}
