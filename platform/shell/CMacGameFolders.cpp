// Data folders, path mapping, the data disk image and permission repair.
#include "platform/shell/CMacGame.h"

#include "platform/foundation/system/Pending.h"

bool CMacGame::FillNameMap(CMacFilePath::NameMap&)
{
    return false;
}

bool CMacGame::FillExtensionMap(CMacFilePath::NameMap&)
{
    return false;
}

bool CMacGame::FillPathMap(CMacFilePath::NameMap&)
{
    PENDING("CMacGame::FillPathMap");
    return false;
}

bool CMacGame::FillFolderLinks(CMacFilePath::NameMap&)
{
    return false;
}

bool CMacGame::PermissionRepairHook()
{
    return false;
}

OSStatus CMacGame::MountDataImage()
{
    PENDING("CMacGame::MountDataImage");
    return noErr;
}

OSStatus CMacGame::LinkFolders()
{
    PENDING("CMacGame::LinkFolders");
    return noErr;
}

OSStatus CMacGame::RepairPermissions()
{
    PENDING("CMacGame::RepairPermissions");
    return noErr;
}
