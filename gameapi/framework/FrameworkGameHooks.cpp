/*
 * Holds process-wide state that the game gives the framework, in globals reached through plain
 * functions: the things scene, the button-name hook, the loaded projects and the split-screen
 * pointer. Projects go from a load request into a reference list of fixed size, which keeps them
 * until it is released. The loader queues the file work, so Framework_FinishProjects must follow
 * the loads before the projects are used. The scene and split-screen pointers are stored as given
 * and never freed here.
 */
#include "gameapi/framework/FrameworkGameHooks.h"

#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"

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
    // The buffer was just emptied, so strncat copies at most 63 characters and adds the
    // terminator.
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
    // The default is reported as null, so the result can be passed back to the setter to restore
    // the same state.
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
    // Rounds up to a multiple of 16: an address ending in 0x01 becomes 0x10, and 0x10 stays.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + 15) & ~uintptr_t(15);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(end);
    // The first test guards the second, whose unsigned subtraction would otherwise wrap and seem
    // to leave room. The cursor is still untouched on this return.
    if (at > limit || limit - at < kStillRenderStateBytes)
        return;
    renderer->state = reinterpret_cast<uint8_t*>(at);
    std::memset(renderer->state, 0, kStillRenderStateBytes);
    *cursor = renderer->state + kStillRenderStateBytes;
    renderer->ready = 1;
}

void Framework_SetProjectArchive(const char* path)
{
    Paths_SetAnimProjectsPath(path);
}

namespace {
ResourceRef gProjectList[kFrameworkProjectCapacity];
int32_t gProjectCount = 0;
} // namespace

int32_t Framework_ProjectListAdd(const ResourceRef* project)
{
    if (!project || !project->resource || gProjectCount >= kFrameworkProjectCapacity)
        return 0;
    gProjectList[gProjectCount++].Assign(project);
    return 1;
}

int32_t Framework_ProjectCount() { return gProjectCount; }
const ResourceRef* Framework_Project(int32_t index)
{
    return index >= 0 && index < gProjectCount ? &gProjectList[index] : nullptr;
}

void Framework_ReleaseProjects()
{
    for (int32_t i = 0; i < gProjectCount; ++i)
        gProjectList[i].Release();
    gProjectCount = 0;
}

int32_t Framework_LoadProjectInto(ResContext* context, const char* path)
{
    if (!gResourceLoader || !path || !*path)
        return 0;
    const CharSysProjectResourceInfo info(path);
    ResourceRef loaded;
    ResourceLoader_Request(&loaded, gResourceLoader, &info, context, 0);
    // The list refuses a handle without a resource, so a load that yields none gives 0, as does a
    // full list.
    const int32_t kept = Framework_ProjectListAdd(&loaded);
    loaded.Release(); // the list holds the project now
    return kept;
}

void Framework_FinishProjects(ResContext* context)
{
    (void)context; // the loader's queue serves every context at once
    ResourceLoader_FinishPending(gResourceLoader);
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
    // Null is tested before the exchange, so a null call does not use up the one switch. The
    // exchange lets just one of several concurrent callers through.
    if (!state || gSplitMode2Done.exchange(true))
        return false;
    VirtualSplitScreen_SetMode(state, 2, 0);
    return true;
}

void Framework_ForgetSplitScreenMode2()
{
    gSplitMode2Done = false;
}
