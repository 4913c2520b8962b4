/*
 * Adapts the framework's RyPak calls to the handle calls of rypakfile.h by casting the pointer to
 * the word's address. Absent entries become -1 or null here.
 */
#include "ry2api/rycore/ryfile/rypak.h"

#include "ry2api/rycore/ryfile/rypakfile.h"

namespace {

RYPAKFILE** Handle(RyPak* pak)
{
    return reinterpret_cast<RYPAKFILE**>(pak);
}

} // namespace

int32_t RyPakFindFile(RyPak* pak, const char* name)
{
    const uint32_t index = RyPakFindFile(Handle(pak), name);
    return index == RY_PAK_NOT_FOUND ? -1 : int32_t(index);
}

void* RyPakGetFileData(RyPak* pak, int32_t index, uint32_t* size)
{
    const void* data = nullptr;
    uint32_t bytes = 0;
    // The sign is tested first, as -1 would otherwise turn into a huge unsigned index.
    if (index < 0 || !RyPakGetFileData(Handle(pak), uint32_t(index), &data, &bytes) || !data)
        bytes = 0, data = nullptr;
    if (size)
        *size = bytes;
    return const_cast<void*>(data);
}

void RyPakRelease(RyPak* pak)
{
    RyPakRelease(Handle(pak));
}
