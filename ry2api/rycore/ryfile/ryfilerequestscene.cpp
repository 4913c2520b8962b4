/*
 * Loads scenes for the two scene request kinds and releases them again. Both kinds use the
 * caller's arena if it is complete and otherwise pass null for it, and both report as used the
 * distance the arena cursor moved during the load.
 */
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"

#include "ry2api/ry3d/ryscenefile.h"

RyGHGFileRequest::RyGHGFileRequest(const char* path_, uint8_t** cursor_, uint8_t** end_, RyFileNotifier* target_)
    : RyFileRequest(path_, target_), cursor(cursor_), end(end_)
{
}

RyGHGFileRequest::RyGHGFileRequest(const char* pakPath, const char* entry, uint8_t** cursor_, uint8_t** end_,
                                   RyFileNotifier* target_)
    : RyFileRequest(pakPath, entry, target_), cursor(cursor_), end(end_)
{
}

bool RyGHGFileRequest::Load()
{
    // All three are needed: the address of the cursor word, a cursor in it, and the address of the
    // end word.
    const bool arena = cursor && *cursor && end;
    uint8_t* const before = arena ? *cursor : nullptr;
    scene = RySceneLoadLevel(path, arena ? cursor : nullptr, arena ? *end : nullptr);
    // Measured from the cursor before the load, so alignment padding counts as well. Without an
    // arena it is 0, whatever the scene took elsewhere.
    bytesUsed = arena ? uint32_t(*cursor - before) : 0;
    return scene != nullptr;
}

bool RyGHGFileRequest::LoadFromMemory(const void*, uint32_t)
{
    // Character scenes are never taken from pak entries.
    scene = nullptr;
    bytesUsed = 0;
    return false;
}

RyGSceneFileRequest::RyGSceneFileRequest(const char* path_, uint8_t** cursor_, uint8_t** end_,
                                         RyFileNotifier* target_)
    : RyFileRequest(path_, target_), cursor(cursor_), end(end_)
{
}

bool RyGSceneFileRequest::Load()
{
    if (cursor && *cursor && end) {
        uint8_t* const before = *cursor;
        scene = RySceneLoad(cursor, *end, path);
        bytesUsed = uint32_t(*cursor - before);
    } else {
        scene = RySceneLoad(nullptr, nullptr, path);
    }
    return scene != nullptr;
}

void RyGHGSceneRelease(RYSCENE* released)
{
    auto* scene = reinterpret_cast<RyGScene*>(released);
    if (!scene)
        return;
    // The heap blocks go first and the arena slot last, because the scene is still read for
    // arenaSlot in between and may itself lie in that arena.
    RySceneReleaseHeapBlocks(scene);
    if (scene->arenaSlot)
        RySceneArenaSlotRelease(scene->arenaSlot);
}
