#pragma once

#include "host/fs/Catalog.h"

#include <cstdint>
#include <string>

// Special folders by Folder Manager domain and type, over the XDG base
// directories, and the freedesktop.org trash.
namespace host::fs {

inline constexpr int16_t kOnSystemDisk = -32768;
inline constexpr int16_t kOnAppropriateDisk = -32767;
inline constexpr int16_t kSystemDomain = -32766;
inline constexpr int16_t kLocalDomain = -32765;
inline constexpr int16_t kNetworkDomain = -32764;
inline constexpr int16_t kUserDomain = -32763;
inline constexpr int16_t kClassicDomain = -32762;

// Four-character code from its text ('pref' == FourCC("pref")).
constexpr uint32_t FourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// The POSIX path of a special folder. With create, missing folders on the
// way are made (mode 0700). fnfErr for an unknown type or a folder that does
// not exist and is not to be created.
OSErr FindFolderPath(int16_t domain, uint32_t folderType, bool create, std::string& out);

// Moves an item into the trash folder (the trash's "files" folder) under its
// own name, numbered " 1", " 2" … when taken, and records where it came from
// in the trash's "info" folder. The name it got comes back in trashedName.
OSErr MoveToTrash(const ItemRef& item, const ItemRef& trashFiles, std::string* trashedName);

} // namespace host::fs
