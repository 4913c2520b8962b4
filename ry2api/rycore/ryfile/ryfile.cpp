#include "ry2api/rycore/ryfile/ryfile.h"

#include "platform/foundation/system/Pending.h"

RyFilePlatformExt RyFilePlatformExtTable[RY_FILE_PLATFORM_EXT_ROWS];
RyFilePathRule RyFilePathRules[RY_FILE_PATH_RULES];
int32_t RyFilePathRuleCount;
uint8_t RyFileHostTooOld;

RyFile* RyFileOpenObj(const char*, int)
{
    PENDING("RyFileOpenObj");
    return nullptr;
}

void RyFileClose(uint32_t)
{
    PENDING("RyFileClose");
}

RyFile* RyFileFromHandle(uint32_t)
{
    PENDING("RyFileFromHandle");
    return nullptr;
}

RyFileDevice* RyFileDeviceFind(const char*)
{
    PENDING("RyFileDeviceFind");
    return nullptr;
}

int64_t RyFileDeviceFileSize(RyFileDevice*, const char*)
{
    PENDING("RyFileDeviceFileSize");
    return 0;
}

RyFile* RyFileMemCreate(void*, uint32_t, int)
{
    PENDING("RyFileMemCreate");
    return nullptr;
}

void RyUserDataPath(char* out)
{
    PENDING("RyUserDataPath");
    out[0] = 0;
}

void RyFileSetCurrentDevice(RyFileDevice*)
{
    PENDING("RyFileSetCurrentDevice");
}

int RyFileBuildPlatformName(char*, const char*, const char*, int, const char*)
{
    PENDING("RyFileBuildPlatformName");
    return 0;
}

uint32_t RyArchiveRead(RyArchive*, void*, uint32_t)
{
    PENDING("RyArchiveRead");
    return 0;
}

uint32_t RyArchiveBytesLeft(RyArchive*)
{
    PENDING("RyArchiveBytesLeft");
    return 0;
}

void RyFileBuildPlatformExtTable()
{
    PENDING("RyFileBuildPlatformExtTable");
}
