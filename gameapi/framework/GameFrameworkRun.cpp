#include "gameapi/framework/GameFrameworkRun.h"

#include "gameapi/editor/ClassEditor.h"
#include "gameapi/ai/AIProperties.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/HalfLifeFactors.h"
#include "gameapi/gui/GUIStartup.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/ryfiledevice.h"
#include "ry2api/rycore/ryfile/ryplayerprofile.h"
#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/ryinithardware.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryscopetree.h"

#include <cstring>

GameFrameworkStartUpSwitches gGameFrameworkStartUpSwitches;
GameFrameworkStartUpState gGameFrameworkStartUpState;

namespace {

constexpr uint32_t kArchiveDeviceType = 6;
constexpr int32_t kFeatureListEnd = 23;
constexpr int32_t kOrderList[21] = {1, 4, 8, 9, 11, 16, 17, 18, 2, 1, 21, 22, 2, 1, 19, 2, 1, 7, 20, 2, 26};

int DefaultFileDeviceIsArchive()
{
    RyFileDevice* device = RyFileDeviceFind("data");
    return device && device->m_type == kArchiveDeviceType;
}

void DefaultStartUpHook(GameFramework* framework) { (void)framework; }

// The render core's first view: enabled, clearing colour, depth and stencil
// to the framework's clear values.
void SetUpFirstView()
{
    RYVIEW& view = ryViewTable[0];
    view.enabled = 1;
    view.clearFlags = 0xB00;
    view.clearColour = 0;
    view.clearDepth = 1.0f;
}

void StartGame(GameFramework* framework)
{
    // The game's own start-up is the framework's variant selection.
    if (framework)
        framework->SelectVariant();
}

void EndScope() { RyScopeEnd(&RyScopeTree, nullptr); }
void BeginScope(const char* name) { RyScopeBegin(&RyScopeTree, name, nullptr); }

// Each row's class by its definition; the name says which class the row stands for.
void DefineAll(EdClassRegistry* registry, std::initializer_list<std::pair<const char*, void (*)(EdClassRegistry*)>> list)
{
    for (const auto& entry : list)
        entry.second(registry);
}

// The language among the listed codes: the system language when listed,
// English and American standing in for each other, else the lowest listed.
int32_t ChooseLanguage(const int32_t* listed, int32_t system)
{
    int32_t lowest = -1;
    bool english = false;
    bool american = false;
    for (int i = 0; listed[i] != kFeatureListEnd && i < 64; ++i) {
        if (listed[i] == system)
            return system;
        english |= listed[i] == 2;
        american |= listed[i] == 3;
        if (lowest < 0 || listed[i] < lowest)
            lowest = listed[i];
    }
    if (system == 2 && american)
        return 3;
    if (system == 3 && english)
        return 2;
    return lowest;
}

} // namespace

GameFrameworkStartUpServices GameFrameworkStartUpServices_Defaults()
{
    GameFrameworkStartUpServices s{};
    s.initHardware = RyInitHardware;
    s.startUpHook = DefaultStartUpHook;
    return s;
}

GameFrameworkStartUpServices gGameFrameworkStartUpServices = GameFrameworkStartUpServices_Defaults();

int GameFramework_Run(GameFramework* framework, int argc, char** argv)
{
    if (!framework)
        return 0;
    RySetArguments(&argc, &argv);
    framework->options.argc = argc;
    framework->options.argv = argv;
    framework->ParseCommandLine();
    GameFramework_StartUp(framework);
    while (framework->RunFrame()) {
    }
    framework->Shutdown();
    return 0;
}

void CharSys_DefineClasses(EdClassRegistry* registry)
{
    DefineAll(registry,
              {{"Anim Project Files", AnimProjectFiles_DefineClass},
               {"Character Anim Set", CharacterAnimSet_DefineClass},
               {"Character Definition", CharacterDefinition_DefineClass},
               {"Animation Trigger Layers Data", AnimTriggerLayersData_DefineClass},
               {"Animation Trigger SFX Data", AnimTriggerSFXData_DefineClass},
               {"Animation Trigger VFX Data", AnimTriggerVFXData_DefineClass},
               {"Animation Trigger PTL Data", AnimTriggerPTLData_DefineClass},
               {"CharAnimTriggerAttachmentData", CharAnimTriggerAttachmentData_DefineClass}});
}

void AI_DefineClasses()
{
    AI_CreatePathSearchBuffer();
    DefineAll(&gEdClassRegistry,
              {{"Locator", Locator_DefineClass},
               {"ConvexEdge", ConvexEdge_DefineClass},
               {"ConvexLink", ConvexLink_DefineClass},
               {"ConvexDynamicLink", ConvexDynamicLink_DefineClass},
               {"ConvexNode", ConvexNode_DefineClass},
               {"ConvexGraph", ConvexGraph_DefineClass},
               {"Grouper", Grouper_DefineClass},
               {"Area", Area_DefineClass},
               {"AI Creature App Data", AICreatureAppData_DefineClass},
               {"CreatureAI", CreatureAI_DefineClass},
               {"Link", Link_DefineClass},
               {"LocatorRef", LocatorRef_DefineClass},
               {"Locator Set", LocatorSet_DefineClass},
               {"AISplinePoint", AISplinePoint_DefineClass},
               {"Wander", Wander_DefineClass},
               {"AIProperties", AIProperties_DefineClass}});
}

void GameFramework_StartUp(GameFramework* framework)
{
    if (!framework)
        return;
    GameFrameworkStartUpServices& s = gGameFrameworkStartUpServices;
    GameFrameworkStartUpSwitches& on = gGameFrameworkStartUpSwitches;
    GameFrameworkStartUpState& state = gGameFrameworkStartUpState;
    GameFrameworkOptions& options = framework->options;
    FrameworkFrameState& frame = framework->frame;
    EdClassRegistry* registry = &gEdClassRegistry;

    // The damping table for the first frame, and the engine's memory.
    HalfLifeFactors_Update(on.frameTime);
    RyMemInit();

    // The sound samples' own heap.
    if (options.soundSampleMemorySize != 0 && !state.sfxSampleHeap) {
        const uint32_t size = options.soundSampleMemorySize;
        auto* block = static_cast<uint8_t*>(RyMemAlloc(0, size, 16, "sfx_samples"));
        if (block) {
            uint8_t* cursor = block;
            state.sfxSampleHeap = RyMemHeapCreate(&cursor, block + size, size, "sfx_samples");
        }
    }

    // The engine, from (code, value) pairs ended by code 0.
    BeginScope("RyInitHardware");
    if (s.initHardware) {
        const uint8_t* f = options.flags11;
        // The window and the saves carry the game's own title once it has given one.
        const char* title = options.titleName && options.titleName[0] ? options.titleName : options.names[0];
        s.initHardware(40, title, 1, options.word1, 4, 0x300000, 27, options.words27[1], 10,
                       &frame.pads[0], 11, &frame.pads[1], 12, &frame.pads[2], 13, &frame.pads[3], 41,
                       title, 42, options.names[1], 43, options.companyName, 44, options.names[2], 48,
                       int32_t(options.flags6[1]), 54, options.words54[0], 46, int32_t(options.flags6[5]), 85,
                       options.word85, 62, 200, 90, int32_t(options.bytes9091[0]), 91,
                       int32_t(options.bytes9091[1]), 64, int32_t(f[0]), 65, int32_t(f[1]), 66, int32_t(f[2]), 68,
                       int32_t(f[3]), 69, int32_t(f[4]), 76, 1, 74, int32_t(f[5]), 72, int32_t(f[6]), 73,
                       int32_t(f[7]), 71, int32_t(f[8]), 75, int32_t(f[10]), 89, int32_t(f[9]), 94,
                       double(options.dofScale), 63, 2, 6, 0, options.soundWord, static_cast<const int16_t*>(nullptr),
                       int32_t(options.soundSampleMemorySize), 88, options.movieGrabber ? 1 : 0, 70,
                       (options.movieGrabber || options.secondCaptureMode) ? 1 : 0, 93, options.word93, 0);
    }
    EndScope();

    // The data root, unless the data comes from the archive device.
    if (!DefaultFileDeviceIsArchive() && options.dataPath)
        RyFileSetRootDir(options.dataPath);

    // The game arena.
    RyMemPushContext("Game");
    const uint32_t arenaSize = (on.gameArenaSize ? on.gameArenaSize : options.mainMemorySize) & ~3u;
    if (arenaSize && !frame.memoryStart) {
        auto* block = static_cast<uint8_t*>(RyMemAlloc(0, arenaSize, 4, "Game"));
        if (block) {
            frame.memoryStart = block;
            frame.memoryCurrent = block;
            frame.memoryEnd = block + (arenaSize & ~15u);
            frame.memoryStartField = &frame.memoryStart;
            frame.memoryEndField = &frame.memoryEnd;
            RyScopeTreeSetCounters(&RyScopeTree, nullptr, &frame.memoryEnd, &frame.memoryStart, nullptr);
        }
    }

    // The framework listens to itself and has its own lock.
    CMListBase::PushBack(&framework->listeners, static_cast<IFrameworkEventListener*>(framework));
    if (framework->criticalSection < 1) // a framework started again keeps its own
        framework->criticalSection = RyCriticalSectionCreate();
    // The pad checker listens too.
    CMListBase::PushBack(&framework->listeners, &framework->impose.padChecker);

    // The framework sound thing (once: a framework started again keeps its own).
    if (options.SoundThingFlag() && !framework->soundInterface)
        framework->CreateSoundInterface();

    // The four framework cameras from the engine's pool (a framework started
    // again keeps its own: the pool would run dry).
    for (int i = 0; i < 4; ++i) {
        RYCAMERA* camera = state.cameras[i] ? state.cameras[i] : RyCameraPoolTake(&ryCameraPool);
        state.cameras[i] = camera;
        if (!camera)
            continue;
        std::memset(camera->world, 0, sizeof camera->world);
        camera->world[0] = camera->world[5] = camera->world[10] = camera->world[15] = 1.0f;
        camera->fov = 0.75f;
        camera->orthoWidth = 0.0f;
        camera->aspect = 0.0f;
        camera->nearDist = 0.15f;
        camera->farDist = 10000.0f;
        camera->nearOverride = 0.0f;
        camera->farOverride = 0.0f;
    }

    // The fixed tables.
    for (int i = 0; i < 4; ++i)
        state.fixedRecords[i] = i;
    std::memcpy(state.orderList, kOrderList, sizeof kOrderList);
    state.orderListCount = 21;
    state.orderListPair[0] = 21;
    state.orderListPair[1] = 2;

    // Camera 0 is current.
    if (state.cameras[0])
        RyCameraSet(&ryFrameState, state.cameras[0], 0);

    // The framework's classes and systems, with the game arena: first the resource loader.
    BeginScope("GameFrameWork");
    if (on.resourceLoaderBudget != 0) {
        BeginScope("ResourceLoader");
        ResourceLoader_Init(on.resourceLoaderBudget, 0, options.resourceLoaderEntries);
        EndScope();
    }

    // The game's start-up hook, when it asks for one.
    if (on.startUpHook && s.startUpHook)
        s.startUpHook(framework);

    // The class editor and the level editor's classes.
    BeginScope("LevelEditor");
    ClassEditor_StartEditors(framework);
    if (!registry->initialised) {
        EdClassRegistry_Init(registry, 256, 32, 32, 16, 16);
        EdClassRegistry_AddBuiltinTypes(registry);
    }
    DefineAll(registry,
              {{"Placeable", Placeable_DefineClass},
               {"Knot", Knot_DefineClass},
               {"Spline", Spline_DefineClass},
               {"SoundObject", SoundObject_DefineClass},
               {"Camera", Camera_DefineClass}});
    EndScope();

    // Physics: the engine, the contact sounds and the physics classes.
    if (on.physics) {
        BeginScope("KineSDK");
        Kine_StartUp();
        if (IFrameworkEventListener* contactSound = PhysicsContactSound_Create())
            CMListBase::PushBack(&framework->listeners, contactSound);
        DefineAll(registry, {{"RigidObject", RigidObject_DefineClass}});
        EdClassRegistry_AddClass(registry, "WaterParams", nullptr, 0, nullptr, "Level Editor.Kine", 1.0f);
        EdClassInterface* water = Water_GetHelper();
        if (EdClassRecord* record =
                EdClassRegistry_AddClass(registry, "Water", water, 0x4000000, nullptr, "Level Editor.Kine", 1.0f)) {
            record->classFlags |= ED_CLASS_MANAGED;
            if (water)
                EdClassRegistry_AddPlaceableHelper(registry, water);
        }
        DefineAll(registry, {{"Controller", Controller_DefineClass}});
        EndScope();
    }

    // The scene-object class.
    BeginScope("theSceneObjectHelper");
    DefineAll(registry, {{"SceneObject", SceneObject_DefineClass}});
    EndScope();

    // The GUI, and the system menu's callbacks.
    if (on.gameGUI) {
        BeginScope("GameGUI");
        GameGUI_StartUp();
        // The system menu's pages find their handlers when the start-up task loads them.
        FrameworkAPIMenu::RegisterGUICallbacks();
        EndScope();
    }

    // The character system's globals and classes.
    if (on.charSys) {
        CharSys_CreateGlobals();
        BeginScope("CharSys");
        CharSys_DefineClasses(registry);
        EndScope();
    }

    // The helpers the framework keeps, and their classes.
    if ((framework->rtlHelper = RTLHelper_Create()) != nullptr)
        framework->rtlHelper->managedSlot = 6;
    DefineAll(registry,
              {{"RTLLight", RTLLight_DefineClass}, {"DeferredDynamicLight", DeferredDynamicLight_DefineClass}});
    if ((framework->postEffectHelper = PostEffectHelper_Create()) != nullptr)
        framework->postEffectHelper->managedSlot = 5;
    DefineAll(registry, {{"PostEffect", PostEffect_DefineClass}});

    // The AI classes.
    if (on.aiClasses)
        AI_DefineClasses();

    // The animation classes.
    DefineAll(registry,
              {{"Keyframe", Keyframe_DefineClass},
               {"KeyframeSub", KeyframeSub_DefineClass},
               {"KeyframeSubList", KeyframeSubList_DefineClass},
               {"KeyframeList", KeyframeList_DefineClass},
               {"KeyframeEvent", KeyframeEvent_DefineClass},
               {"Animation", Animation_DefineClass},
               {"KeyframeSub", KeyframeSub2_DefineClass},
               {"Keyframe 2.0", Keyframe2_DefineClass},
               {"KeyframeVector 2.0", KeyframeVector2_DefineClass},
               {"KeyframeTrack 2.0", KeyframeTrack2_DefineClass},
               {"KeyframeEvent 2.0", KeyframeEvent2_DefineClass},
               {"KeyframeTrackRotation 2.0", KeyframeTrackRotation2_DefineClass},
               {"KeyframeMatrixTrack 2.0", KeyframeMatrixTrack2_DefineClass},
               {"KeyframeColourTrack 2.0", KeyframeColourTrack2_DefineClass},
               {"Animation 2.0", Animation2_DefineClass},
               {"Animation Instance 2.0", AnimationInstance2_DefineClass}});

    // Level objects, the global level container, scene nodes.
    DefineAll(registry,
              {{"InstanceObject", InstanceObject_DefineClass},
               {"ParticlesHolder", ParticlesHolder_DefineClass},
               {"PartsHolder", PartsHolder_DefineClass},
               {"Fog", Fog_DefineClass}});
    LevelContainerManager_Startup(&framework->levelContainers);
    // The engine option switched on before the scene-node class is registered
    // belongs to the engine; this one has none to switch.
    DefineAll(registry, {{"SceneNode", SceneNode_DefineClass}});

    // The classes are registered; the first view is set up and the framework is ready.
    state.classesRegistered = 1;
    SetUpFirstView();
    state.frameworkReady = 1;
    EndScope(); // "GameFrameWork"

    // The game's own start-up.
    StartGame(framework);

    // The features the game asks for.
    if (state.featureList) {
        for (int i = 0; i < 64 && state.featureList[i] != kFeatureListEnd; ++i) {
            const int32_t feature = state.featureList[i];
            if (feature < 0 || feature >= kFeatureListEnd)
                continue;
            // The engine here has no feature to refuse: the feature byte stays set.
            state.features[feature] = 1;
        }
    }

    // The language, the start-up job and the player profiles.
    if (options.selectableLanguages) {
        RyLangSetCurrent(ChooseLanguage(options.selectableLanguages, RyLangGetCurrent()));
        options.showLanguageSelect = 0;
    }
    if (options.language != kLanguageNone)
        RyLangSetCurrent(options.language);
    // The GUI's files load on the background thread while the first frames run.
    RyBgProcPost(GUI_LoadStartupFiles, nullptr, nullptr, 0);
    // Once: a framework started again keeps the manager it made.
    if (!RyPlayerProfileManagerInstance)
        RyPlayerProfileManagerCreate();
}
