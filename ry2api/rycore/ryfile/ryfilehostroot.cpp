/*
 * Sets up the file layer on one host folder: memory and threads first, then the path root, then
 * the devices and an empty engine root.
 */
#include "ry2api/rycore/ryfile/ryfilehostroot.h"

#include "Pellum/GamePath.h"
#include "host/fs/Volumes.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

void RyFileUseHostRoot(const char* posixFolder)
{
    RyMemInit();
    RyThreadInitMain();
    CMacFilePath::ResetConfiguration();
    CMacFilePath::SetTranslateByDefault(true);
    CMacFilePath::SetRootFolder(CString(host::fs::POSIXToHFS(posixFolder).c_str(), -1, kCFStringEncodingUTF8), true,
                                0);
    // Paths cached under an earlier root would otherwise still lead there.
    Pellum::FlushGamePathCache();
    RyFileSystemInit(RY_DEVICE_HOST);
    RyFileSetCurrentDevice(&RyFileHostDevice);
    RyFileWritableDevice = &RyFileHostDevice;
    RyFileSetRootDir(nullptr);
}
