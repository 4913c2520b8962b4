#include "gameapi/framework/FrameworkGameHooks.h"

#include "gameapi/framework/VirtualSplitScreen.h"
#include "platform/foundation/system/Pending.h"

#include <atomic>

#include <cstring>

StillRenderer gStillRenderer;

namespace {

RyGScene* gThingsScene = nullptr;
char gThingsSceneName[64] = {};

void DefaultButtonName(const char* action, char* out)
{
    (void)action;
    (void)out;
}
FrameworkButtonNameHook gButtonNameHook = DefaultButtonName;

} // namespace

void Framework_SetThingsScene(RyGScene* scene)
{
    gThingsScene = scene;
}

void Framework_SetThingsSceneRef(RyGScene* scene, const char* name)
{
    gThingsScene = scene;
    gThingsSceneName[0] = 0;
    if (name)
        std::strncat(gThingsSceneName, name, sizeof gThingsSceneName - 1);
}

RyGScene* Framework_GetThingsScene()
{
    return gThingsScene;
}

const char* Framework_GetThingsSceneName()
{
    return gThingsSceneName;
}

void Framework_SetButtonNameHook(FrameworkButtonNameHook hook)
{
    gButtonNameHook = hook ? hook : DefaultButtonName;
}

FrameworkButtonNameHook Framework_GetButtonNameHook()
{
    return gButtonNameHook == DefaultButtonName ? nullptr : gButtonNameHook;
}

void Framework_MapButtonName(const char* action, char* out)
{
    if (action && out)
        gButtonNameHook(action, out);
}

void StillRender_Init(StillRenderer* renderer, uint8_t** cursor, uint8_t* end)
{
    if (!renderer || renderer->ready || !cursor || !*cursor || !end)
        return;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(end);
    if (at > limit || limit - at < kStillRenderStateBytes)
        return;
    renderer->state = reinterpret_cast<uint8_t*>(at);
    std::memset(renderer->state, 0, kStillRenderStateBytes);
    *cursor = renderer->state + kStillRenderStateBytes;
    renderer->ready = 1;
}

void Framework_SetProjectArchive(const char* path)
{
    (void)path;
    PENDING("Framework_SetProjectArchive");
}

int32_t Framework_LoadProjectInto(ResContext* context, const char* path)
{
    (void)context;
    (void)path;
    PENDING("Framework_ProjectLoad");
    return 0;
}

void Framework_FinishProjects(ResContext* context)
{
    (void)context;
    PENDING("Framework_FinishProjects");
}

namespace {
VirtualSplitScreen* gSplitScreen = nullptr;
std::atomic<bool> gSplitMode2Done{false};
} // namespace

void Framework_SetSplitScreen(VirtualSplitScreen* state)
{
    gSplitScreen = state;
}

VirtualSplitScreen* Framework_GetSplitScreen()
{
    return gSplitScreen;
}

bool Framework_SetSplitScreenMode2(VirtualSplitScreen* state)
{
    if (!state || gSplitMode2Done.exchange(true))
        return false;
    VirtualSplitScreen_SetMode(state, 2, 0);
    return true;
}

void Framework_ForgetSplitScreenMode2()
{
    gSplitMode2Done = false;
}
