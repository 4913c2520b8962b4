#include "gameapi/framework/FrameworkEngine.h"

#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/FrameworkWorldDraw.h"
#include "gameapi/framework/HalfLifeFactors.h"
#include "gameapi/levels/LevelContainerItem.h"
#include "Pellum/CHSyncObject.h"
#include "Pellum/WinUser.h"
#include "platform/foundation/system/Pending.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/rycore/ryaccessors2.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryinput.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rytimer.h"
#include "ry2api/rycore/ryupdatesystem.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/veziveze.h"

namespace {

// The engine words the framework reads and writes until the engine's own
// globals carry them.
uint32_t gGlobalEffectsLastFrame = 0;

void SetArguments(int32_t* argc, char*** argv)
{
    (void)argc;
    (void)argv;
    PENDING("RySetArguments");
}

void SetDataRoot(const char* path)
{
    RyFileSetRootDir(path);
}

void AddEventCallback(void (*callback)(uint32_t, RyApiEventData*))
{
    RyAddEventCallback(callback);
}

bool FrameBegun()
{
    return RyInFrameCount != 0;
}

void RequestTimerReset()
{
    PENDING("RyRequestTimerReset");
}

float UpdateSystem()
{
    return RyUpdateSystem();
}

int32_t BeginFrame()
{
    return RyBeginFrame();
}

void UpdateDampingFactors(float frameTime)
{
    RyUpdateDampingFactors(frameTime);
}

void PadUpdate(void** pads)
{
    (void)pads;
    RyPadUpdate();
}

void PlayerProfileFrame() {}

void ServiceMemoryReports()
{
    PENDING("FrameworkMemoryManager reports");
}

uint8_t LevelFreeze()
{
    PENDING("engine level-freeze byte");
    return 0;
}

float LevelStep()
{
    PENDING("engine level step");
    return 0.0f;
}

uint8_t VisibilityOverride()
{
    PENDING("RyGetVisibilityOverride");
    return 0;
}

void SceneUpdate(RYSCENE* scene, float time)
{
    RySceneUpdate(reinterpret_cast<RyGScene*>(scene), time);
}

void ItemUpdate(void* item, float time)
{
    LevelContainerItem_Update(static_cast<LevelContainerItem*>(item), time);
}

void SetSceneVisible(RYSCENE* scene, uint8_t visible)
{
    (void)scene;
    (void)visible;
    PENDING("RySetSceneVisible");
}

void ClearPlaceableFlags(LevelContainer* container, uint32_t bit)
{
    (void)container;
    (void)bit;
    PENDING("placeable lists");
}

void RenderFrame()
{
    RyRenderViews();
}

void QuitIfRequested()
{
    KDBMac::QuitIfRequested();
}

void SetImposed(uint8_t imposed)
{
    (void)imposed;
    PENDING("engine imposed byte");
}

uint32_t EngineFrameCounter()
{
    return RyFrameCounter.load();
}

uint32_t* GlobalEffectsLastFrame()
{
    FrameworkGlobals* g = FrameworkGlobals_Get();
    return g ? &g->globalEffects.lastEngineFrame : &gGlobalEffectsLastFrame;
}

uint8_t ParticlesUnderPages()
{
    const FrameworkGlobals* g = FrameworkGlobals_Get();
    return g ? g->globalEffects.particlesUnderPages : 0;
}

void SetParticleTimeStep(float time)
{
    (void)time;
    PENDING("particle time step");
}

void ParticlesUpdatePaused(int32_t paused)
{
    (void)paused;
    PENDING("Particles_UpdatePaused");
}

void ParticlesFrame(float time)
{
    (void)time;
    PENDING("Particles_Frame");
}

void PrepareShutdown()
{
    PENDING("engine shutdown preparation");
}

void HideMainWindow()
{
    if (RyStartup.window)
        ShowWindow(RyStartup.window, 0);
}

int32_t SystemMenuMode()
{
    PENDING("system menu mode");
    return -1;
}

void StreamPlayerPause()
{
    PENDING("RyStreamPlayerPause");
}

void StreamPlayerResume()
{
    PENDING("RyStreamPlayerResume");
}

void DestroyPlacedSounds(LevelContainer* global)
{
    (void)global;
    PENDING("placed sound objects");
}

void SoundReleaseAll()
{
    PENDING("RySoundReleaseAll");
}

bool PadActive(int32_t pad)
{
    (void)pad;
    PENDING("pad records");
    return false;
}

bool PadPresent(int32_t pad)
{
    (void)pad;
    PENDING("pad records");
    return false;
}

void PadStopRumble(int32_t pad)
{
    (void)pad;
    PENDING("RyPadSetRumble");
}

bool SaveInProgress()
{
    return RySaveIsBusy() != 0;
}

bool SystemOverlayShowing()
{
    return RyOnlineService && RyOnlineService->IsSystemOverlayShowing() != 0;
}

ImposedState* CreateBaseImposedState()
{
    return GameFramework_CreateBaseImposedState();
}

void SetLayerVisible(int32_t layer, uint8_t visible)
{
    (void)layer;
    (void)visible;
    PENDING("RySetLayerVisible");
}

uint8_t ShortBoot()
{
    PENDING("engine short-boot byte");
    return 0;
}

void CaptureFrame(uint32_t target, bool secondary)
{
    (void)target;
    (void)secondary;
    PENDING("RyViewSetCaptureTarget");
}

void DrawScreenGrab(FrameworkScreenGrabThing* grab)
{
    FrameworkScreenGrab_Draw(grab);
}

void SaveCoreStart(void* saveArea, int32_t first, int32_t second)
{
    (void)saveArea;
    (void)first;
    (void)second;
    PENDING("RySaveCoreCreate");
}

bool SaveCoreBusy()
{
    PENDING("RySaveCoreBusy");
    return false;
}

uint8_t RefuseSaves()
{
    PENDING("engine save refusal byte");
    return 0;
}

void SleepFor(uint32_t milliseconds)
{
    Sleep(milliseconds);
}

void ProcessPopups(FrameworkThing* thing)
{
    (void)thing;
    PENDING("FrameworkThing_ProcessPopups");
}

void GUIUpdateInput(void* pad, float frameTime)
{
    (void)pad;
    (void)frameTime;
    PENDING("GUI_UpdateInput");
}

float EngineSeconds()
{
    RyTicks ticks;
    RyGetTicks(&ticks);
    return RyTicksToSeconds(&ticks);
}

void DrawScreen(int32_t paused)
{
    (void)paused;
    PENDING("FrameworkThing_DrawScreen");
}

constexpr FrameworkEngine kDefaults{
    SetArguments, SetDataRoot, AddEventCallback,
    FrameBegun, RequestTimerReset, UpdateSystem, BeginFrame, UpdateDampingFactors, PadUpdate,
    PlayerProfileFrame, ServiceMemoryReports, LevelFreeze, LevelStep, VisibilityOverride, SceneUpdate,
    ItemUpdate, SetSceneVisible, ClearPlaceableFlags, RenderFrame, QuitIfRequested,
    SetImposed, EngineFrameCounter, GlobalEffectsLastFrame, ParticlesUnderPages, SetParticleTimeStep,
    ParticlesUpdatePaused, ParticlesFrame,
    PrepareShutdown, HideMainWindow,
    SystemMenuMode, StreamPlayerPause, StreamPlayerResume, DestroyPlacedSounds, SoundReleaseAll, PadActive,
    PadPresent, PadStopRumble, SaveInProgress, SystemOverlayShowing, CreateBaseImposedState, SetLayerVisible,
    ShortBoot, CaptureFrame, DrawScreenGrab, SaveCoreStart, SaveCoreBusy, RefuseSaves, SleepFor,
    ProcessPopups, GUIUpdateInput, EngineSeconds, DrawScreen,
};

} // namespace

// Constant-initialised: the static initialisers of other units may call it.
FrameworkEngine gFrameworkEngine = kDefaults;

FrameworkEngine FrameworkEngine_Defaults()
{
    return kDefaults;
}
