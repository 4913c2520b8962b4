/*
 * Creates the temporary folders, then points the home and XDG variables and the path layer's root
 * at them. The resolved-name cache is flushed on both construction and destruction, since the root
 * it was filled for changes. The environment variables are not put back.
 */
#include "Pellum/FilesTestSupport.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"

#include <cstdlib>

GameFolders::GameFolders()
{
    for (const auto& folder : {root(), patch(), home(), outside()})
        std::filesystem::create_directories(folder);
    setenv("HOME", home().c_str(), 1);
    setenv("XDG_DATA_HOME", (home() / ".local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home() / ".config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home() / ".cache").c_str(), 1);
    CMacFilePath::ResetConfiguration();
    CMacFilePath::SetTranslateByDefault(true);
    CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(root().string()).c_str(), -1, kCFStringEncodingUTF8),
                                true, 0);
    Pellum::FlushGamePathCache();
}

GameFolders::~GameFolders()
{
    CMacFilePath::ResetConfiguration();
    Pellum::FlushGamePathCache();
}
