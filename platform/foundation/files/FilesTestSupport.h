#pragma once

#include "platform/foundation/files/CFile.h"
#include "tools/testmain/TestSupport.h"

#include <filesystem>
#include <string>

namespace ry::test {

// The tree every file test works in: HOME and the XDG folders point into it,
// and the process's bundle is "<root>/Apps/Game.app".
const std::filesystem::path& FilesRoot();
std::filesystem::path BundlePath();

CFile FileAt(const std::filesystem::path& path);
// The reference of an existing item (a test failure when there is none).
FSRef RefAt(const std::filesystem::path& path);

} // namespace ry::test
