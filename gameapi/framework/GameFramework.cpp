/*
 * Drives the game one frame at a time and owns the objects the rest of the framework reaches
 * through globals. The constructor publishes those members and the destructor withdraws them.
 * RunFrame reads the clock, services the engine, steps scenes and container items, updates the
 * registered things through ProcessThings and then renders, so each stage sees the results of the
 * one before. An imposed page stops the scenes and all things not flagged to run under it. Object
 * creation and destruction are announced to the same listener list that carries the start-up
 * event.
 */
#include "gameapi/framework/GameFramework.h"

#include "ry2api/rycore/ryframe.h"
#include "ry2api/rycore/ryframeworkwords.h"

#include "gameapi/framework/HalfLifeFactors.h"
#include "gameapi/memory/MemoryManager.h"

#include "gameapi/effects/objects/SpecialAnimators.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkGUIAssets.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkSystemMenus.h"
#include "gameapi/framework/GameFrameworkRun.h"
#include "gameapi/gui/ISerialise.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/SceneSlotLock.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/ry3d/ryrndr_gen.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/rycore/ryfile/ryplayerprofile.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/veziveze.h"
#include "gameapi/framework/FrameworkMainThread.h"

#include <new>

GameFramework* gGameFramework = nullptr;
// Owner of the thing being updated. ProcessThings sets it around each Update and puts the caller's
// value back at the end.
LevelContainer* gCurrentLevelContainer = nullptr;
// Points at a local of RunFrame, so it is set only while the views render and is null otherwise.
ThingRenderData* gCurrentThingRenderData = nullptr;
// Optional hook, called once per RunFrame after the pads and profiles are updated and before
// scenes and things move.
void (*gFrameworkFrameObserver)() = nullptr;

void SoundInterface_Setup(SoundInterface* sound);

// The globals receive addresses of this object's own members, so the framework has to stay where
// it was built for as long as they are in use.
GameFramework::GameFramework() : IFrameworkEventListener(kEventMask, 0)
{
    gGameFramework = this;
    gFrameworkImpose = &impose;
    gFrameworkLanguageSelect = &languageSelect;
    gFrameworkScreenGrab = &screenGrab;
    gLevelContainerManager = &levelContainers;
    gFrameworkSave = &save;
    gFrameworkStartRequest = startRequest;
    VirtualSplitScreen_Init(&splitScreen);
    VirtualSplitScreen_SetMode(&splitScreen, kSplitModeNoSplit, 0);
    // One view of the level's camera until the game's split step says otherwise.
    splitScreen.singleView = 1;
    Framework_SetSplitScreen(&splitScreen);
    // The start-up state begins at -1, becomes 2 when a language is chosen, and RunFrame moves it
    // from 7 to 8 to finish the start-up.
    gFrameworkThing.startupState.store(-1);
    RyAddEventCallback(FrameworkEvent_ForwardEngineEvent);
}

// Each global is cleared only if it still points into this object. If framework B is built after
// A, the globals belong to B, and destroying A leaves them alone.
GameFramework::~GameFramework()
{
    // The members go in reverse order after this body; the listener list
    // frees its nodes last.
    if (gFrameworkImpose == &impose)
        gFrameworkImpose = nullptr;
    if (gFrameworkLanguageSelect == &languageSelect)
        gFrameworkLanguageSelect = nullptr;
    if (gFrameworkScreenGrab == &screenGrab)
        gFrameworkScreenGrab = nullptr;
    if (gFrameworkSave == &save)
        gFrameworkSave = nullptr;
    if (gFrameworkStartRequest == startRequest)
        gFrameworkStartRequest = nullptr;
    if (Framework_GetSplitScreen() == &splitScreen)
        Framework_SetSplitScreen(nullptr);
    if (criticalSection > 0)
        RyCriticalSectionDestroy(criticalSection);
}

// A language choice moves the start-up state on; an overlay event imposes or removes the base
// state. The result is 1 for every event type.
int32_t GameFramework::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    (void)event;
    if (type == kEventLanguageChosen) {
        gFrameworkThing.startupState.store(2);
    } else if (type == kEventSystemOverlay) {
        if (RyOnlineService && RyOnlineService->IsSystemOverlayShowing() != 0) {
            // A non-null baseImposedState means the state is already imposed, so repeated overlay
            // events do not stack a second one. If creating it fails, the next event tries again.
            if (!baseImposedState) {
                baseImposedState = GameFramework_CreateBaseImposedState();
                if (baseImposedState)
                    impose.Impose(baseImposedState);
            }
        } else if (baseImposedState) {
            // Reached when the overlay is hidden or there is no online service. Clearing the
            // pointer lets the next overlay impose a fresh state.
            impose.Remove(baseImposedState, 1);
            baseImposedState = nullptr;
        }
    }
    return 1;
}

void GameFramework::InitOnce() {}

void GameFramework::SelectVariant() {}

// Prepares the engine and hides the window before the helpers and the GUI font and bitmap assets
// go. The helper pointers are nulled so that a later call deletes nothing twice. Setting quit
// makes RunFrame return false.
void GameFramework::Shutdown()
{
    FrameworkEngine_PrepareShutdown();
    gFrameworkEngine.hideMainWindow();
    delete rtlHelper;
    rtlHelper = nullptr;
    delete postEffectHelper;
    postEffectHelper = nullptr;
    quit = 1;
    for (ISerialiseList* list : {FrameworkGUIFontAssets(), FrameworkGUIBitmapAssets()})
        list->DeleteAll();
}

// Read the frame time into the clock, once an engine frame has begun: before
// the update and again after the render.
static bool AdvanceClock(FrameworkFrameState& frame)
{
    if (RyInFrameCount == 0)
        return false;
    // The raw time stays available beside the scaled one: 0.02 at a time scale of 0.5 gives a
    // frameTime of 0.01. Paused frames still add to totalTime and frameCount, but not to the
    // unpaused pair. RunFrame may call this twice, so frameCount can rise by 2 while framesRun
    // rises by 1.
    frame.rawFrameTime = gFrameworkEngine.updateSystem();
    frame.frameTime = frame.rawFrameTime * frame.timeScale;
    frame.totalTime += frame.frameTime;
    ++frame.frameCount;
    if (!frame.paused) {
        frame.unpausedTime += frame.frameTime;
        ++frame.unpausedFrameCount;
    }
    return true;
}

bool GameFramework::RunFrame()
{
    // Before the walks: what the background thread handed over changes the lists they walk.
    if (frameNesting == 0)
        Framework_RunHandedOverSteps();
    GameFramework* global = gGameFramework ? gGameFramework : this;
    // The decision is kept in a local because the update and render switches can change during the
    // frame, for instance when the countdown ends. The decrement at the end must match what was
    // done here. While the count is above 0, a RunFrame called from inside this one leaves the
    // handed-over steps for later.
    const bool nest = global->frame.updateEnabled == 1 && global->frame.renderEnabled == 1;
    if (nest)
        ++frameNesting;

    int32_t expected = 7;
    // The exchange from 7 to 8 succeeds once, so InitOnce and the start-up event do not repeat on
    // later frames. A failed exchange overwrites expected, which is why it is set anew each frame.
    // started is already 1 when the listeners are told.
    if (gFrameworkThing.startupState.compare_exchange_strong(expected, 8)) {
        InitOnce();
        started = 1;
        ThingEventData data;
        FrameworkListenerList_Dispatch(&listeners, kEventStartupFinished, &data);
    }

    // This early reset is made under the same condition as the clock read below. The second reset
    // follows whether or not the clock was read, and the request is then cleared so that it serves
    // one frame.
    if (frame.timerResetRequest && RyInFrameCount != 0)
        RyRequestTimerReset();
    const bool advanced = AdvanceClock(frame);
    if (frame.timerResetRequest) {
        RyRequestTimerReset();
        frame.timerResetRequest = 0;
    }

    RyBeginFrame();
    HalfLifeFactors_Update(frame.frameTime);
    if (frame.pads[0])
        gFrameworkEngine.padUpdate(frame.pads);
    if (RyPlayerProfileManagerInstance)
        RyPlayerProfileManagerInstance->Update();
    if (gFrameworkFrameObserver)
        gFrameworkFrameObserver();
    MemoryManagers_ServiceReports();

    // Counts down in raw time, so neither the time scale nor a pause stretches it. With 0.03 left
    // and frames of 0.02, the second frame goes below zero: updateEnabled gets its stored value
    // back and the count is set to exactly 0. This comes before ProcessThings, so a restored
    // update already runs in this frame.
    if (frame.countdown > 0.0f) {
        frame.countdown -= frame.rawFrameTime;
        if (frame.countdown <= 0.0f) {
            frame.updateEnabled = frame.countdownRestore;
            frame.countdown = 0.0f;
        }
    }

    ThingProcessData process;
    // -1 turns off ProcessThings' container filter, so things of all containers are considered.
    process.container = -1;
    process.paused = frame.paused;
    process.frameTime = frame.frameTime;
    process.pads = frame.pads;
    process.padCount = 4;

    const bool runScenes = !(frame.paused && !frame.runWhilePaused);
    // A slot runs only with a scene, its active flag and an active container. A nonzero lockWord
    // stops it unless runWhilePaused is set. A slot without a container does not run here,
    // although the render step can still show it.
    auto slotRuns = [&](const SceneSlot& slot) {
        std::lock_guard<std::mutex> hold(SceneTable_SlotLock());
        return slot.scene && (slot.flags & kSceneSlotActive) && (gLevelEditor.lockWord == 0 || frame.runWhilePaused) &&
               slot.container && levelContainers.IsActive(slot.container);
    };

    if (!impose.current) {
        if (runScenes)
            for (int i = 0; i < kSceneSlotCount; ++i)
                if (slotRuns(gLevelEditor.slots[i]))
                    UpdateSceneSlot(i, frame.frameTime);

        bool stepContainers;
        float stepTime;
        // Under a level freeze the items are still updated, even while paused, but with a step of
        // 0. Otherwise a pause stops them unless the visibility override is on.
        if (RyGetLevelFreeze()) {
            stepContainers = true;
            stepTime = 0.0f;
        } else {
            stepContainers = !frame.paused || RyGetVisibilityOverride();
            stepTime = RyGetLevelStep();
        }
        // The next item and container are read after the update, so an item's update must not free
        // the nodes being walked.
        if (stepContainers)
            for (LevelContainer* container = levelContainers.active.First(); container;
                 container = CSListHeader<LevelContainer>::Next(container))
                for (LevelContainerItem* item = container->animatedItems.First(); item;
                     item = CSListHeader<LevelContainerItem>::Next(item))
                    if (item->active)
                        LevelContainerItem_Update(item, stepTime);

        // Drawing is a second pass, after all slots and container items have been stepped. The
        // conditions are tested again because those steps may have changed the slots.
        if (runScenes)
            for (int i = 0; i < kSceneSlotCount; ++i)
                if (slotRuns(gLevelEditor.slots[i]))
                    DrawSceneSlot(i, frame.frameTime);
    }

    if (frame.updateEnabled)
        ProcessThings(&process);

    if (frame.renderEnabled) {
        {
            // A background unload clears slots and then destroys their scenes:
            // each slot is read and its scene used without a clear in between.
            std::lock_guard<std::mutex> hold(SceneTable_SlotLock());
            for (int i = 0; i < kSceneSlotCount; ++i) {
                const SceneSlot& slot = gLevelEditor.slots[i];
                if (!slot.scene)
                    continue;
                // A slot without a container goes by its flag alone. Hidden scenes are passed on
                // too, with 0, so that a scene shown earlier is switched off.
                const bool visible = (slot.flags & kSceneSlotVisible) &&
                                     (!slot.container || levelContainers.IsActive(slot.container));
                RySetSceneVisible(nullptr, reinterpret_cast<RyGScene*>(slot.scene), visible ? 1 : 0);
            }
        }
        ThingRenderData render;
        render.paused = frame.paused;
        // Containers keep no placeable lists with a flag word to clear before the draw.
        if (frame.renderThings) {
            gCurrentThingRenderData = &render;
            RyRenderViews();
            // render ends with this block, so the global must not keep its address.
            gCurrentThingRenderData = nullptr;
        }
    }

    AdvanceClock(frame);
    // Uses the result of the first clock read: a run that started before any engine frame had
    // begun calls RyBeginFrame once instead of twice.
    if (advanced)
        RyBeginFrame();

    if (nest)
        --frameNesting;

    ++framesRun;
    // quit is read last, so a Shutdown during the frame still lets it finish and then ends the
    // caller's loop.
    gFrameworkEngine.quitIfRequested();
    return quit == 0;
}

void GameFramework::ProcessThings(ThingProcessData* data)
{
    LevelContainer* saved = gCurrentLevelContainer;
    // node->next is read after Update, so a thing's registration node has to outlive its own
    // Update.
    for (ThingRegistrationNode* node = levelContainers.process.first; node; node = node->next) {
        ThingRegistration* registration = node->registration;
        BaseThing* thing = registration->thing;
        // Refreshed for each thing, because an Update can change the pause state or write to the
        // shared data.
        data->paused = frame.paused;
        // With a filter of 3, things whose owner has id 3 or -1 run, as do things without an
        // owner; an owner with id 5 is skipped.
        if (data->container != -1 && thing->owner && thing->owner->id != -1 && thing->owner->id != data->container)
            continue;
        if (impose.current && !(thing->thingFlags & kThingRunsUnderPages))
            continue;
        if (thing->thingFlags & kThingNoProcess)
            continue;
        gCurrentLevelContainer = thing->owner;
        thing->Update(data, &registration->id, registration->parameter);
        gCurrentLevelContainer = nullptr;
    }

    // Read after the walk, so a page imposed or removed by one of the things counts at once.
    const bool imposed = impose.current != nullptr;
    RySetImposed(imposed ? 1 : 0);
    if (imposed) {
        // The global effects thing keeps the engine frame it last stepped the
        // particles in; without the framework globals a word of our own does.
        static uint32_t noGlobalsLastFrame = 0;
        FrameworkGlobals* globals = FrameworkGlobals_Get();
        uint32_t* lastFrame = globals ? &globals->globalEffects.lastEngineFrame : &noGlobalsLastFrame;
        const uint32_t counter = RyFrameCounter.load();
        // Several calls within one engine frame step the particles at most once, because the
        // counter is remembered on the first. The caller's data is left marked as paused after
        // that step.
        if (*lastFrame != counter) {
            *lastFrame = counter;
            data->paused = 1;
            if (globals && globals->globalEffects.particlesUnderPages) {
                // The time step has to be in place before the two particle updates that use it.
                // Without globals, or with particlesUnderPages off, particles stand still under a
                // page.
                RySetParticleTimeStep(frame.frameTime);
                Particles_UpdateOncePerFrame(1, counter);
                Particles_UpdateOncePerFrame(0, counter);
            }
        }
    }
    gCurrentLevelContainer = saved;
}

LevelContainer* GameFramework::CreateSystemContainer()
{
    return LevelContainer_Create("System", this);
}

LevelContainer* GameFramework::CreateGlobalContainer()
{
    return LevelContainer_Create("Global", this);
}

// Advances the slot's animators by 60 times the frame time, so a frameTime of 0.05 moves them by
// 3. UpdateSceneSlot passes its time on unscaled. Both ignore a slot number out of range or a slot
// without a scene.
void GameFramework::AdvanceSceneSlot(int32_t slot)
{
    if (slot < 0 || slot >= kSceneSlotCount || !gLevelEditor.slots[slot].scene)
        return;
    SceneSlot& s = gLevelEditor.slots[slot];
    SpecialAnimators_UpdateScene(&s.specialAnimators, reinterpret_cast<RyGScene*>(s.scene), 60.0f * frame.frameTime);
}

// Builds the object in place in 16-byte aligned engine memory. When the allocation fails it
// returns null and leaves soundInterface as it was; otherwise the member is set before the set-up
// runs.
SoundInterface* GameFramework::CreateSoundInterface()
{
    void* memory = RyMemAlloc(0, sizeof(SoundInterface), 16, "SoundInterface");
    if (!memory)
        return nullptr;
    soundInterface = new (memory) SoundInterface;
    SoundInterface_Setup(soundInterface);
    return soundInterface;
}

void GameFramework::UpdateSceneSlot(int32_t slot, float time)
{
    if (slot < 0 || slot >= kSceneSlotCount || !gLevelEditor.slots[slot].scene)
        return;
    SceneSlot& s = gLevelEditor.slots[slot];
    SpecialAnimators_UpdateScene(&s.specialAnimators, reinterpret_cast<RyGScene*>(s.scene), time);
}

// Does no work here, though RunFrame calls it for each running slot after the updates.
void GameFramework::DrawSceneSlot(int32_t slot, float time)
{
    (void)slot;
    (void)time;
}

// Fixed answers, here and in the four queries below: joining is allowed, while the mode, the
// player flag and the presence are 0 for whatever player is asked about.
uint8_t GameFramework::CanPlayerJoinByte()
{
    return 1;
}

int32_t GameFramework::QueryGameMode()
{
    return 0;
}

int32_t GameFramework::QueryPlayerFlag(int32_t player)
{
    (void)player;
    return 0;
}

int32_t GameFramework::IsPlayerPresent(int32_t player)
{
    (void)player;
    return 0;
}

int32_t GameFramework::CanPlayerJoin()
{
    return 1;
}

int GameFramework::Run(int argc, char** argv)
{
    return GameFramework_Run(this, argc, argv);
}

void GameFramework::Startup()
{
    GameFramework_StartUp(this);
}

// The event record is a local that ends with the call, so a listener must copy what it wants to
// keep. The dispatch result goes back to the caller.
int32_t GameFramework::SendCreateEvent(void* object, int32_t classNumber, const void* parameters,
                                       int32_t parameterSize, int32_t objectId, uint32_t flags, int32_t eighth,
                                       FrameworkContextRecord* context)
{
    FrameworkEventCreateData data;
    data.classNumber = classNumber;
    data.object = object;
    data.eighth = eighth;
    data.parameters = parameters;
    data.parameterSize = parameterSize;
    data.objectId = objectId;
    data.flags = flags;
    data.context = context;
    return FrameworkListenerList_Dispatch(&listeners, kEventObjectCreated, &data);
}

int32_t GameFramework::SendDestroyEvent(void* object, int32_t classNumber, int32_t caller, uint32_t destroyFlags,
                                        int32_t destroyParam, FrameworkContextRecord* context, void* owner)
{
    FrameworkEventDestroyData data;
    data.owner = owner;
    data.classNumber = classNumber;
    data.object = object;
    data.destroyParam = destroyParam;
    data.caller = caller;
    data.destroyFlags = destroyFlags;
    data.context = context;
    return FrameworkListenerList_Dispatch(&listeners, kEventObjectDestroying, &data);
}

// The class number is the record's index in its registry, or -1 for a helper without a record or
// registry.
static int32_t HelperClassNumber(const EdClassInterface* helper)
{
    const EdClassRecord* record = helper->classRecord;
    if (!record || !record->registry)
        return -1;
    return EdClassRegistry_IndexOf(record->registry, record);
}

void GameFramework::DestroyObject(EdClassInterface* helper, void* object, FrameworkContextRecord* context,
                                  int32_t caller, uint32_t destroyFlags, int32_t destroyParam, void* owner)
{
    if (!object || !helper)
        return;
    // Listeners hear of it first, while the object still exists. Bit 2 of the flags leaves the
    // event out: flags of 3 destroy silently, flags of 1 announce it.
    if (!(destroyFlags & 2))
        SendDestroyEvent(object, HelperClassNumber(helper), caller, destroyFlags, destroyParam, context, owner);
    // The mark covers only the helper's call; it is not yet set while the listeners run.
    gLevelEditor.destroying = 1;
    helper->DestroyObject(object, destroyFlags, static_cast<uint32_t>(destroyParam), context);
    gLevelEditor.destroying = 0;
}

// True while the impose object holds at least one state; false when there is no framework.
bool Framework_HasPendingItems()
{
    return gGameFramework && gGameFramework->impose.states.count != 0;
}
