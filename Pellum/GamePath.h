#pragma once

#include "platform/foundation/files/CFile.h"
#include "platform/foundation/strings/CString.h"

#include <string>
#include <vector>

// Game paths: Windows-style ('\' and '/' alike), case-insensitive, relative
// to the data root, or "upd:" for the patch folder ("upd" beside the data
// root). Names go to disk as UTF-8. A path is refused when, normalised, it
// climbs above its folder, or when an absolute, drive or volume form leads
// outside the allowed folders: the data root, the patch folder and the
// user folders SHGetFolderPathA answers. Every path-taking file call of the
// layer, and the engine's file devices, resolve through here.
namespace Pellum {

// The POSIX path of a game path; false (out empty) when it is refused or
// cannot be resolved. The item itself need not exist.
bool ResolveGamePath(const CString& path, std::string& posixOut);
// The same as a CFile (a pending item when it does not exist yet).
bool ResolveGamePath(const CString& path, CFile& out);

// The folders game paths may reach, as POSIX paths.
std::string GetDataRootFolder();
std::string GetPatchFolder();
std::vector<std::string> GetAllowedFolders();
// Whether an absolute POSIX path lies inside one of the allowed folders.
bool IsInsideAllowedFolders(const std::string& posixPath);

// Forgets the cache of resolved names (tests, benchmarks).
void FlushGamePathCache();

} // namespace Pellum
