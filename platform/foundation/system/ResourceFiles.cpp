#include "platform/foundation/system/SystemInfo.h"

#include "host/rsrc/ResourceFile.h"
#include "platform/foundation/files/CFile.h"

int16_t OpenResourceFileAtPath(const CString& hfsPath)
{
    // The path travels as a Pascal string of at most 255 bytes.
    if (hfsPath.IsEmpty() || hfsPath.GetByteLength(kCFStringEncodingMacRoman) > 255)
        return -1;
    CFile file(hfsPath, kCFURLHFSPathStyle);
    if (!file.IsFile())
        return -1;
    const int ref = host::rsrc::OpenResourceFile(file.GetPath(kCFURLPOSIXPathStyle).GetStdString(kCFStringEncodingUTF8));
    return ref > 0 ? int16_t(ref) : int16_t(-1);
}

int16_t GetMainBundleResourceMap()
{
    // The resource layer opens the map once and keeps it.
    const int ref = host::rsrc::OpenMainBundleResourceMap();
    return ref > 0 ? int16_t(ref) : int16_t(-1);
}

