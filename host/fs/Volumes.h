#pragma once

#include "host/fs/FileErrors.h"

#include <string>

// Volumes and HFS paths ("Volume:folder:file") over the POSIX tree. "/" is
// the boot volume; each folder directly under the mount base is a volume of
// its own name, and any folder can be registered as a named volume.
namespace host::fs {

constexpr int16_t kBootVolumeRefNum = -100;

struct VolumeInfo {
    std::string name;
    std::string root;   // POSIX path of the volume's root folder
    int16_t refNum = 0;
};

std::string BootVolumeName();
void SetBootVolumeName(const std::string& name);

// The folder whose sub-folders are volumes ("/media/<user>" by default).
std::string MountBase();
void SetMountBase(const std::string& posixFolder);

// Registers a folder as a volume; dupFNErr when the name is taken, dirNFErr
// when the folder does not exist.
OSErr RegisterVolume(const std::string& name, const std::string& posixFolder);
void UnregisterVolume(const std::string& name);

// The volume holding an absolute POSIX path (the boot volume by default).
VolumeInfo VolumeOfPath(const std::string& posixPath);
bool FindVolumeByName(const std::string& name, VolumeInfo& out);
bool FindVolumeByRefNum(int16_t refNum, VolumeInfo& out);

// An absolute HFS path as a POSIX path. Names are matched without regard to
// case where the items exist; "::" steps up one folder. nsvErr for an
// unknown volume, bdNamErr for an empty or relative path.
OSErr HFSToPOSIX(const std::string& hfsPath, std::string& posixPath);
// An absolute POSIX path as an HFS path, without a trailing ':' (a volume's
// root is its name alone).
std::string POSIXToHFS(const std::string& posixPath);

// An absolute POSIX path with each existing component given its real case
// (matched without regard to case); the rest is kept as given.
std::string MatchPathCase(const std::string& posixPath);

// Lexically normalised absolute path: "." and ".." resolved, "//" folded,
// no trailing '/' except for "/".
std::string NormalizePath(const std::string& posixPath);

} // namespace host::fs
