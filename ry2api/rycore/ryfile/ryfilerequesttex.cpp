/*
 * Loads textures for file requests, either from a file of their own or from bytes already in
 * memory. Both ways end in RyTexRead and keep the id it returns, with 0 standing for no texture.
 */
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include "ry2api/ry3d/rytexread.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypath.h"

RyTextureFileRequest::RyTextureFileRequest(const char* path_, uint8_t** cursor_, uint8_t** end_,
                                           RyFileNotifier* target_)
    : RyFileRequest(path_, target_), cursor(cursor_), end(end_)
{
}

RyTextureFileRequest::RyTextureFileRequest(const char* pakPath, const char* entry, uint8_t** cursor_,
                                           uint8_t** end_, RyFileNotifier* target_)
    : RyFileRequest(pakPath, entry, target_), cursor(cursor_), end(end_)
{
}

bool RyTextureFileRequest::Load()
{
    char name[RY_REQUEST_PATH];
    // The file opened is the platform's name for the texture, built from path, not path itself.
    if (!RyPathPlatformNameDefault(name, path, "tex", sizeof name))
        return false;
    const uint32_t handle = RyFileOpen(name, 0);
    if (!handle)
        return false;
    uint8_t* const before = cursor && *cursor ? *cursor : nullptr;
    // The null memory range makes the handle the source; LoadFromMemory does the reverse, with a
    // range and handle 0.
    const int id = RyTexRead(nullptr, nullptr, handle, 0);
    RyFileClose(handle);
    // Negative ids are folded into 0, so one test covers every failure.
    textureId = id < 0 ? 0 : id;
    bytesUsed = before ? uint32_t(*cursor - before) : 0;
    return textureId != 0;
}

bool RyTextureFileRequest::LoadFromMemory(const void* data, uint32_t size)
{
    if (!data)
        return false;
    const auto* at = static_cast<const uint8_t*>(data);
    const int id = RyTexRead(&at, at + size, 0, 0);
    textureId = id < 0 ? 0 : id;
    return textureId != 0;
}
