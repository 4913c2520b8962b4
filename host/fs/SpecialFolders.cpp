/*
 * Maps a folder type and domain to a POSIX path and moves items into the trash. Resolve picks the
 * path from environment variables, user-dirs.dirs or fixed system locations, without checking that
 * the folder exists; FindFolderPath then checks it and, on request, creates it through
 * MakeFolders. MoveToTrash expects the "files" folder of a trash and works with the "info" folder
 * beside it. Nothing is cached, so a changed environment shows in the next call.
 */
#include "host/fs/SpecialFolders.h"

#include "host/fs/Names.h"
#include "host/fs/Process.h"
#include "host/fs/Volumes.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host::fs {

namespace {

// Relative or empty values of HOME are passed over in favour of the user database, and "/" is the
// last resort, so callers get an absolute path in each case.
std::string Home()
{
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return home;
    if (passwd* pw = ::getpwuid(::getuid()))
        if (pw->pw_dir && *pw->pw_dir == '/')
            return pw->pw_dir;
    return "/";
}

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback below the home folder.
std::string BaseDir(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    if (value && *value == '/')
        return NormalizePath(value);
    return NormalizePath(Home() + "/" + fallback);
}

// A user folder from user-dirs.dirs ("XDG_PICTURES_DIR="$HOME/Pictures""),
// else the fallback below the home folder.
std::string UserDir(const char* key, const char* fallback)
{
    std::ifstream in(BaseDir("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
    std::string line, prefix = std::string(key) + "=";
    while (std::getline(in, line)) {
        // The prefix includes '=', so a longer key that merely begins with this one does not
        // match.
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        std::string value = line.substr(prefix.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // "$HOME/Pictures" keeps its slash: the five characters of "$HOME" are replaced and
        // "/Pictures" is appended to the home folder.
        if (value.compare(0, 5, "$HOME") == 0)
            value = Home() + value.substr(5);
        // An entry that names the home folder itself counts as not set. Without this test a type
        // such as 'desk' would resolve to the whole home folder.
        if (!value.empty() && value[0] == '/' && NormalizePath(value) != NormalizePath(Home()))
            return NormalizePath(value);
        // The first line with the key decides; if its value cannot be used, later lines are not
        // tried and the fallback applies.
        break;
    }
    return NormalizePath(Home() + "/" + fallback);
}

std::string TempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp == '/' ? NormalizePath(tmp) : std::string("/tmp");
}

std::string LibraryDir()
{
    struct stat st;
    if (::stat("/usr/lib/x86_64-linux-gnu", &st) == 0)
        return "/usr/lib/x86_64-linux-gnu";
    return "/usr/lib";
}

// Tells per-user locations from machine-wide ones. The system, local and network domains give
// false. Volume numbers such as -100 or -101 lie above kClassicDomain (-32762) and give true.
bool UserSide(int16_t domain)
{
    return domain == kUserDomain || domain == kOnSystemDisk || domain == kOnAppropriateDisk ||
           domain == kClassicDomain || domain > kClassicDomain;  // a volume number
}

// Empty when the type has no place here.
std::string Resolve(int16_t domain, uint32_t type)
{
    bool user = UserSide(domain);
    VolumeInfo volume;
    // A volume other than the boot volume has its own trash at its root, named after the user id:
    // user 1000 gets "/.Trash-1000/files" below the volume's root. An unknown number falls through
    // to the trash in the user's data folder.
    if (type == FourCC("trsh") && domain > kClassicDomain && domain != kBootVolumeRefNum &&
        FindVolumeByRefNum(domain, volume) && volume.root != "/")
        return volume.root + "/.Trash-" + std::to_string(::getuid()) + "/files";
    std::string data = BaseDir("XDG_DATA_HOME", ".local/share");
    switch (type) {
    case FourCC("asup"): return user ? data : "/usr/local/share";
    case FourCC("pref"): return user ? BaseDir("XDG_CONFIG_HOME", ".config") : "/etc/xdg";
    case FourCC("cach"): return user ? BaseDir("XDG_CACHE_HOME", ".cache") : "/var/cache";
    case FourCC("docs"): return UserDir("XDG_DOCUMENTS_DIR", "Documents");
    case FourCC("pdoc"): return UserDir("XDG_PICTURES_DIR", "Pictures");
    case FourCC("down"): return UserDir("XDG_DOWNLOAD_DIR", "Downloads");
    case FourCC("desk"): return UserDir("XDG_DESKTOP_DIR", "Desktop");
    case FourCC("mdoc"): return UserDir("XDG_VIDEOS_DIR", "Videos");
    // The literal is split because 'd' is a hexadecimal digit and would otherwise be read as part
    // of the \x escape.
    case FourCC("\xB5""doc"): return UserDir("XDG_MUSIC_DIR", "Music");
    case FourCC("cusr"): return Home();
    case FourCC("usrs"): return "/home";
    case FourCC("sdat"): return data + "/Shared";
    case FourCC("temp"):
    case FourCC("flnt"): return TempDir();
    case FourCC("trsh"): return data + "/Trash/files";
    case FourCC("font"): return user ? data + "/fonts" : "/usr/share/fonts";
    case FourCC("fram"): return user ? Home() + "/.local/lib" : LibraryDir();
    case FourCC("dlib"): return user ? data : "/usr/share";
    case FourCC("apps"): return user ? Home() + "/.local/bin" : "/usr/bin";
    case FourCC("nxtA"): {
        // The folder that holds the application.
        std::string bundle = ProcessBundlePath();
        size_t slash = bundle.find_last_of('/');
        return slash == std::string::npos ? std::string() : slash == 0 ? "/" : bundle.substr(0, slash);
    }
    case FourCC("macs"):
    case FourCC("boot"): return "/";
    default: return {};
    }
}

// Creates the folders of an absolute path from the top down. For "/a/b" it tries "/a", then
// "/a/b"; the search starts at index 1 to step over the leading slash.
OSErr MakeFolders(const std::string& path)
{
    std::string sofar;
    size_t at = 1;
    while (at <= path.size()) {
        size_t slash = path.find('/', at);
        if (slash == std::string::npos)
            slash = path.size();
        sofar = path.substr(0, slash);
        at = slash + 1;
        if (::mkdir(sofar.c_str(), 0700) != 0 && errno != EEXIST)
            return FromErrno(errno);
    }
    // EEXIST is also reported when a plain file has the name, so the end of the path is checked to
    // be a folder.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return dirNFErr;
    return noErr;
}

} // namespace

// On failure, out keeps its former value.
OSErr FindFolderPath(int16_t domain, uint32_t folderType, bool create, std::string& out)
{
    std::string path = Resolve(domain, folderType);
    if (path.empty())
        return fnfErr;
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        out = path;
        return noErr;
    }
    if (!create)
        return fnfErr;
    OSErr err = MakeFolders(path);
    // A trash needs both of its folders. Cutting the five characters of "files" off the path
    // leaves ".../Trash/", to which "info" is added.
    if (err == noErr && folderType == FourCC("trsh"))
        err = MakeFolders(path.substr(0, path.size() - 5) + "info");
    if (err == noErr)
        out = path;
    return err;
}

// Claims a name by creating its info record first and moves the item second; if the move fails,
// the record is removed again.
OSErr MoveToTrash(const ItemRef& item, const ItemRef& trashFiles, std::string* trashedName)
{
    OSErr err = CheckRef(item);
    if (err != noErr)
        return err;
    ItemRef trashRoot;
    err = GetParent(trashFiles, trashRoot);
    if (err != noErr)
        return err;
    std::string infoDir = trashRoot.path + "/info";
    if (MakeFolders(infoDir) != noErr)
        return dirNFErr;
    std::string base;
    err = GetName(item, base);
    if (err != noErr)
        return err;
    for (long n = 0; n < 100000; ++n) {
        std::string name = n == 0 ? base : base + " " + std::to_string(n);
        ItemRef taken;
        // Looking the name up through the catalog comes first; the exclusive open and the rename
        // below catch a name taken in the meantime.
        if (LookupChild(trashFiles, name, taken) == noErr)
            continue;
        std::string posixName = CatalogToPosixName(name);
        std::string infoPath = infoDir + "/" + posixName + ".trashinfo";
        // O_EXCL makes creation the reservation: of two processes trying the same name, one gets
        // EEXIST and goes on to the next number.
        int fd = ::open(infoPath.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return FromErrno(errno);
        }
        char date[32];
        time_t now = ::time(nullptr);
        struct tm local;
        ::localtime_r(&now, &local);
        ::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
        std::string text = "[Trash Info]\nPath=" + PercentEncodePath(item.path) + "\nDeletionDate=" + date + "\n";
        bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        std::string target = trashFiles.path + "/" + posixName;
        // RENAME_NOREPLACE reports EEXIST instead of overwriting an item already in the trash. A
        // rename cannot cross file systems, so a trash on another one ends in an error with the
        // item left in place.
        if (!written || ::renameat2(AT_FDCWD, item.path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            // errno is saved before unlink can change it. A short write has no dependable errno,
            // so EIO stands in.
            int error = written ? errno : EIO;
            ::unlink(infoPath.c_str());
            if (error == EEXIST)
                continue;
            return FromErrno(error);
        }
        if (trashedName)
            *trashedName = name;
        return noErr;
    }
    // Reached when the plain name and the numbers 1 to 99999 are all taken.
    return dupFNErr;
}

} // namespace host::fs
