#include "game/front-end/AreaCharacterLoad.h"

#include "game/characters/CharTypeStreaming.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/cutscenes/CutsceneCharacters.h"
#include "game/levels/GameWorld.h"
#include "game/app/PermData.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <vector>

namespace {
ResContext* gAreaContext = nullptr;
std::vector<CharIdItem> gAreaList;
CharLevelIcons gAreaIcons;
// Characters of these classes stay with the levels that list them.
constexpr int32_t kAreaExcludeMask = 0x20;

// The icon scenes lie in the area region, which the next area reuses.
void ReleaseIcons()
{
    if (gCharLoadedIcons == &gAreaIcons)
        gCharLoadedIcons = nullptr;
    IconScenes_ReleaseLevel(&gAreaIcons);
}
} // namespace

ResContext* AreaCharacters_Context() { return gAreaContext; }

void AreaCharacters_Release()
{
    ReleaseIcons();
    if (!gAreaContext)
        return;
    // The levels' characters draw with the area's models: a level still in
    // leaves the frame before the models go.
    WorldInfo_LeaveFrame(WorldInfo_A());
    WorldInfo_LeaveFrame(WorldInfo_B());
    // So do the instances the levels' cutscene puppets made of them.
    for (WorldInfo* world : {WorldInfo_A(), WorldInfo_B()})
        if (world)
            LevelCutscenes_ReleasePuppets(world->cutscenes);
    // Types streamed in the hub went into this context: no new load may
    // start into it, and one under way finishes before the context goes.
    if (gCharStreamContext == gAreaContext) {
        gCharStreamContext = nullptr;
        if (gCharStreamRequest.load(std::memory_order_acquire) != -1)
            RyBgProcFlush();
    }
    if (gCharTable) {
        CharTable_Unbind(gCharTable);
        CharTable_UnloadContext(gCharTable, gAreaContext);
    }
    ResourceLoader_FreeContext(gResourceLoader, &gAreaContext);
    gAreaContext = nullptr;
}

bool AreaCharacters_LoadModels(const int16_t* ids, const uint8_t* loadFlags, int32_t count)
{
    AreaCharacters_Release();
    gAreaList.clear();
    for (int32_t i = 0; ids && loadFlags && i < count; ++i)
        gAreaList.push_back(CharIdItem{ids[i], loadFlags[i], 0});
    gAreaList.push_back(CharIdItem{kCharIdListEnd, 0, 0});
    if (!gResourceLoader)
        return false;
    gAreaContext = ResContext_Create(gResourceLoader, "Area resource context", gPermResContext, 0, 0);
    if (!gAreaContext)
        return false;
    if (!APILoadCharactersAndModels(gCharTable, gAreaList.data(), gAreaContext, 1, nullptr, kAreaExcludeMask))
        return false;
    // The area's characters are in place: the table finds them from its context.
    CharTable_BindContext(gCharTable, gAreaContext);
    // Types streamed while the player stands in the hub load beside the
    // area's, so the table finds them and they go with the area.
    gCharStreamContext = gAreaContext;
    return true;
}

void AreaCharacters_LoadIcons(const int16_t* ids, int32_t count, uint8_t** cursor, uint8_t* end)
{
    ReleaseIcons();
    for (int32_t i = 0; ids && i < count; ++i)
        if (const CharListEntry* e = CharList_Entry(ids[i]); e && e->icon != 0xFFFF)
            gAreaIcons.ids.push_back(ids[i]);
    IconScenes_InitLevel(&gAreaIcons, nullptr);
    IconScenes_LoadLevel(&gAreaIcons, cursor, end);
    gCharLoadedIcons = &gAreaIcons;
}

void AreaCharacters_LoadScenes(uint8_t** cursor, uint8_t* end)
{
    if (gAreaContext && !gAreaList.empty())
        CharScenes_LoadForList(gAreaList.data(), gAreaContext, cursor, end);
}
