#include "game/characters/CharSlotTable.h"
#include "game/levels/WorldLoad.h"
#include "game/app/PlayFrame.h"

#include "ry2api/ry3d/ryscenerender.h"
#include "game/camera/SockRules.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoHack.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/shop/Shop.h"
#include "game/pickups/GizmoPickup.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/Terrain.h"
#include "game/levels/LevelHelpers.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/LevelSets.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/levels/LevelAnimFile.h"
#include "gameapi/ai/AICharacterUpdate.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AIWorld.h"
#include "gameapi/ai/Brain.h"
#include "gameapi/ai/ConvexCells_test.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/rytimer.h"
#include "gameapi/ai/AIScriptLoader.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/levels/LevelEditor.h"
#include "physics/Character.h"
#include "physics/Agent.h"
#include "physics/KineCharacterApi.h"
#include "physics/KineScene.h"
#include "sample/writers/KineFileWriter.h"
#include "sample/writers/RySceneWriter.h"
#include "gameapi/scene/Socks.h"
#include "game/characters/PlayerStart.h"
#include "game/characters/Players.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rylistenercs.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "game/levels/PortalDoors.h"
#include "game/levels/LevelConfig.h"
#include "gameapi/effects/objects/part/ParticleGroups.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"

#include "game/levels/GameAntinode.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/BoltTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/actions/GameBoltLinks.h"
#include "game/spells/SpellChoice.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "game/actions/Minecarts.h"
#include "game/actions/WandLight.h"
#include "game/actions/RideSeats.h"
#include "game/gizmos/GizmoObstacle.h"

#include "game/specials/KuboSpecial.h"

#include "game/hud/GameTimers.h"
#include "game/progress/LevelProgress.h"
#include "game/levels/LevelSelection.h"

#include "ry2api/ry3d/MemorySceneTestSupport_test.h"
#include "gameapi/framework/FrameworkMainThread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>
#include <utility>

namespace {

// A scene file of one special and nothing drawn (below).
std::string PlainScene(const char* special = "marker");

struct Record {
    std::vector<std::string> calls;
    bool levelTexts = true; // each level loaded gets the noting text unless it has its own
    bool gizmoFileLoads = true;
    int32_t sleeps = 0;
    int32_t abortAfterGizmos = 0;
};
Record* gRec;
std::mutex gNoteLock;
// Listeners and doubles may run on the background thread.
void Note(const std::string& call)
{
    std::lock_guard<std::mutex> hold(gNoteLock);
    gRec->calls.push_back(call);
}

// The level texts carry one command, which the game's two caller tables of
// the before-load and after-load passes answer; the mid-load pass closes the
// level's configuration, which the after-load command sees.
constexpr char kNotingText[] = "note_pass\n";
void NoteBeforeLoad(RyParser*) { Note("pass 0"); }
void NoteAfterLoad(RyParser*)
{
    if (gConfigLevel && (gConfigLevel->flags & kLevelConfigured))
        Note("pass 1");
    Note("pass 2");
}
const RyParCommand kBeforeLoadNotes[] = {{"note_pass", NoteBeforeLoad}, {nullptr, nullptr}};
const RyParCommand kAfterLoadNotes[] = {{"note_pass", NoteAfterLoad}, {nullptr, nullptr}};

// A data-only gizmo type whose file section names the file it came from; the
// end of a whole file is where a test can ask the load to stop.
int32_t gHacksAtGizmoFile = -1;
uintptr_t NotingLevelValue(WorldInfo*) { return 1; }
bool NotingSection(WorldInfo*, uintptr_t)
{
    char from[64] = {};
    GizmoFile_ReadString(from);
    Note(std::string("giz ") + from);
    return true;
}
void NotingEndLoad(WorldInfo* world, uintptr_t)
{
    if (gGizHackType >= 0 && world->gizmoSys)
        if (GizmoManager* hacks = GizmoSys_GetManager(world->gizmoSys, gGizHackType))
            gHacksAtGizmoFile = hacks->gizmos.count;
    if (gRec->abortAfterGizmos)
        gLoadAbort = 1;
}
void NotingRegister(uint32_t, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Noting", "", nullptr);
    descriptor->hooks.createLevelValue = NotingLevelValue;
    descriptor->hooks.loadSection = NotingSection;
    descriptor->hooks.endLoad = NotingEndLoad;
}
// The gizmo file at this base path: one "Noting" section naming it, no references.
std::string NotingGizmoFile(const std::string& base)
{
    gizmo_test::Giz body;
    body.str(base);
    gizmo_test::Giz file;
    file.i32(kGizmoFileVersion).section("Noting", body).i32(0).u8(0);
    return file.bytes;
}

// The real background-process thread, and the listener section the load
// job's announcements are delivered under, while a test runs jobs on it.
class BackgroundThread {
public:
    BackgroundThread()
    {
        ry::test::EnsureMainThread();
        if (!RyBgProcGlobal()->initialised)
            RyBgProcInit();
        section_ = RyCriticalSectionCreate();
        kept_ = FrameworkListenerCSIndex.exchange(section_);
    }
    ~BackgroundThread()
    {
        LetGo();
        RyBgProcFlush();
        FrameworkListenerCSIndex = kept_;
        RyCriticalSectionDestroy(section_);
    }
    BackgroundThread(const BackgroundThread&) = delete;
    BackgroundThread& operator=(const BackgroundThread&) = delete;
    bool ok() const { return section_ >= 1; }
    // A job of the test's own keeps the thread busy until let go.
    static void Hold()
    {
        held_ = 0;
        RyBgProcPost(
            [](RyBgProcMessage*) {
                held_ = 1;
                while (held_ != 2)
                    std::this_thread::yield();
            },
            nullptr, nullptr, 0);
        while (held_ != 1)
            std::this_thread::yield();
    }
    // Lets a held job end and waits until it has.
    static void LetGo()
    {
        if (held_.exchange(2) == 1)
            RyBgProcFlush();
    }

private:
    static inline std::atomic<int> held_{0};
    int section_ = 0;
    int32_t kept_ = 0;
};

// The load job as the streaming step posts it, on the background thread.
RyBgProcMessage* PostLevelLoad()
{
    return RyBgProcPost([](RyBgProcMessage*) { Level_LoadJob(); }, nullptr, nullptr, 0);
}

class Listener : public IFrameworkEventListener {
public:
    Listener(const char* tag) : IFrameworkEventListener(0xFFFFFFFFu), tag_(tag) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        char text[64];
        std::snprintf(text, sizeof text, "%s %x", tag_, type);
        Note(text);
        if (type == kEventLevelWorldLoaded) {
            auto* data = static_cast<ThingLevelData*>(event);
            Note(std::string("name ") + (data->sceneName ? data->sceneName : "(null)"));
        }
        if (type == kEventContainerUnloading)
            Note(static_cast<ThingEventData*>(event)->levelContainer ? "with container"
                                                                                      : "no container");
        // The menu the game shows as the level's start is announced.
        if (type == kEventLevelStarted)
            Note("menu " + std::to_string(Menu_GetCurrentId()));
        return 1;
    }
    const char* tag_;
};

class WorldLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gRec = &rec_;
        saved_ = gWorldLoad;
        // The level's files: a small level in a temporary data root.
        root_ = std::make_unique<ry::test::FileLayerRoot>();
        const char* names[] = {"hub", "next", "titles", "other", "far"};
        for (int i = 0; i < 5; ++i) {
            levels_[i] = LevelRecord{};
            levels_[i].index = int16_t(i);
            std::strcpy(levels_[i].name, names[i]);
            levels_[i].folder = folder_;
            levels_[i].flags = kLevelScene | kLevelCameras;
            levels_[i].areaIndex = 0;
        }
        levels_[2].flags |= kLevelTitles;
        levels_[2].areaIndex = 255;
        levels_[3].areaIndex = 1;
        levels_[4].areaIndex = 1;
        gLevels = levels_;
        gLevelCount = 5;
        gTitlesLevel = &levels_[2];
        areas_[0] = AreaRecord{};
        areas_[1] = AreaRecord{};
        areas_[0].episodeNumber = 3;
        areas_[1].index = 1;
        gAreas = areas_;
        gAreaCount = 2;
        gCurrentAreaIndex = 0;
        gPreviousAreaIndex = 0;

        uint8_t* cursor = arena_;
        WorldInfo_InitOnceIn(&cursor, arena_ + sizeof arena_);
        WorldInfo* a = WorldInfo_A();
        WorldInfo* b = WorldInfo_B();
        a->bufferStart = a->bufferCursor = buffers_[0];
        a->bufferEnd = buffers_[0] + sizeof buffers_[0];
        std::memset(buffers_, 0, sizeof buffers_);
        b->bufferStart = b->bufferCursor = buffers_[1];
        b->bufferEnd = buffers_[1] + sizeof buffers_[1];

        gWorldLoad = WorldLoadServices{};
        savedConfigTables_[0] = gLevelConfigTables[0];
        savedConfigTables_[1] = gLevelConfigTables[1];
        Level_SetConfigCommandTables(kBeforeLoadNotes, kAfterLoadNotes);
        // The gizmo types: the noting type alone.
        savedGizmoTypes_ = gGizmoTypes;
        savedHackType_ = gGizHackType;
        gGizHackType = -1;
        gHacksAtGizmoFile = -1;
        gizmoTypeRegion_.assign(1 << 16, 0);
        gGizmoTypes = nullptr;
        uint8_t* typeCursor = gizmoTypeRegion_.data();
        uint8_t* typeEnd = typeCursor + gizmoTypeRegion_.size();
        // Doors too: streaming looks for the door ahead among the level's doors.
        savedDoorType_ = GizmoDoor_TypeId;
        static const GizmoTypeTableRow kNotingTypes[] = {
            {NotingRegister, nullptr}, {Door_Register, nullptr}, {nullptr, nullptr}};
        RegisterGizmoTypes(&typeCursor, &typeEnd, kNotingTypes, 256);
        // The unload's wait: a job held on the background thread is let go at the third look.
        gWorldLoad.sleepMs = [](uint32_t ms) {
            EXPECT_EQ(ms, 10u);
            if (++gRec->sleeps == 3)
                BackgroundThread::LetGo();
        };
        // The game's menus 3, 4 and 9, on an empty stack.
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        const MenuRegistration menus[] = {{3, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                          {4, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                          {9, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(menus, 3, 0, 0, 0);
        Menu_ResetStack();
        savedFrameTime_ = Game_FrameTime;
        Game_FrameTime = 0.1f; // half a second is 5 ticks
        savedPlayFrames_ = gGameTimers.play.frames;
        // The framework's listeners hear the level's announcements.
        savedFramework_ = gGameFramework;
        gGameFramework = &framework_;
        savedFirstSlot_ = PlayerSlots[0];
        savedPlayerCount_ = gPlayerTable.count;
        CMListBase::PushBack(&framework_.listeners, &listener_);
        // A level change asked for by an earlier test leaves the load told to stop.
        Game_SetLoading(0);
    }
    void TearDown() override
    {
        if (WorldInfo_A())
            WorldInfo_UnloadAll(1);
        // The areas' progress records outlive the levels that made them.
        for (int32_t i = 0; gAreas && i < gAreaCount; ++i)
            AreaProgress_Free(&gAreas[i]);
        gGameTimers.play.frames = savedPlayFrames_;
        Game_FrameTime = savedFrameTime_;
        CMListBase::Clear(&framework_.listeners);
        gGameFramework = savedFramework_;
        PlayerSlots[0] = savedFirstSlot_;
        gPlayerTable.count = savedPlayerCount_;
        gWorldLoad = saved_;
        Level_SetConfigCommandTables(savedConfigTables_[0], savedConfigTables_[1]);
        gGizmoTypes = savedGizmoTypes_;
        gGizHackType = savedHackType_;
        GizmoDoor_TypeId = savedDoorType_;
        gMenuSystem = *savedMenus_;
        for (PlayerStartPoint& s : gPlayerStartPoints)
            s = PlayerStartPoint{}; // the level start points them into the test's scene
        gWorldBlock = nullptr;
        gActiveWorld = gLoadingWorld = gCurrentWorld = nullptr;
        gLoadAbort = 0;
        gEngineLoadAbort = 0;
        gLoadingLevel = -1;
        gLastLoadedLevel = -1;
        gRequestedLevel = -1;
        gSceneNameCounter = 0;
        gPendingEpisode = -1;
        gPendingStartMenu = gPendingStartItem = -1;
        gCurrentAreaIndex = gPreviousAreaIndex = -1;
        gStreamTarget = gForcedStreamLevel = -1;
        gStreamOverlay = 0;
        gDoorQueryTick = 0;
        gCharacterLevel = CharacterLevel{};
        gGameSocks = nullptr;
        Socks_SetGameCommandHook(nullptr);
        LevelsTest_ClearCatalogues();
        root_.reset();
    }

    // Scene files of these names, written under the running platform's names.
    void Scenes(std::initializer_list<const char*> paths)
    {
        for (const char* path : paths)
            root_->Write(PlatformScene(path), PlainScene());
    }
    static std::string PlatformScene(std::string path)
    {
        const size_t dot = path.rfind(".gsc");
        return dot == std::string::npos ? path : path.insert(dot, "_ruv");
    }
    // The scene table holds a slot of this name and path.
    static bool HasSlot(const std::string& name, const std::string& path)
    {
        for (const SceneSlot& slot : gLevelEditor.slots)
            if (slot.state != kSceneSlotFree && name == slot.name && path == slot.path)
                return true;
        return false;
    }

    // The first player stands at the origin facing -z: streaming predicts
    // from its velocity over its run speed.
    void StandFirstPlayer(float runSpeed = 1.0f)
    {
        player_.stateFlags |= kCharPlayerControlled;
        player_.runSpeedOverride = runSpeed;
        player_.facing[0] = player_.facing[1] = 0.0f;
        player_.facing[2] = -1.0f;
        PlayerSlots[0] = &player_;
        gPlayerTable.count = 1;
    }

    // A door of the loaded world's gizmo system at (x, 0, z), leading to the level.
    static GizmoDoor* DoorTo(WorldInfo* world, int16_t level, float x, float z)
    {
        GizmoDoorManager* doors = GizmoDoor_Manager(world);
        EXPECT_NE(doors, nullptr);
        if (!doors)
            return nullptr;
        auto* d = static_cast<GizmoDoor*>(GizmoManager::CreateGizmo(doors, world, nullptr, 0, 0));
        d->size = 1.0f;
        GizmoDoor_Setup(d);
        d->position[0] = x;
        d->position[2] = z;
        d->level = d->otherLevel = level;
        return d;
    }
    static void Lead(GizmoDoor* door, int16_t level) { door->level = door->otherLevel = level; }

    // The level's text and gizmo file (unless the test says it has none or
    // wrote its own), and its common gizmo file when it names a common path.
    void LevelFiles(int32_t level)
    {
        const LevelRecord& l = levels_[level];
        const std::string folder = std::string("levels\\") + l.folder + "\\";
        if (rec_.levelTexts && !root_->Has(folder + l.name + ".txt"))
            root_->Write(folder + l.name + ".txt", kNotingText);
        if (rec_.gizmoFileLoads)
            root_->Write(folder + l.name + ".giz", NotingGizmoFile(folder + l.name));
        if (l.commonFolder && l.commonFile[0]) {
            const std::string common = std::string("levels\\") + l.commonFolder + "\\" + l.commonFile;
            root_->Write(common + ".giz", NotingGizmoFile(common));
        }
    }
    // This text for every level of the test.
    void Texts(const std::string& text)
    {
        for (const LevelRecord& l : levels_)
            root_->Write(std::string("levels\\") + l.folder + "\\" + l.name + ".txt", text);
    }
    void Load(int32_t level)
    {
        if (level >= 0 && level < 5)
            LevelFiles(level);
        gRequestedLevel = level;
        Level_LoadJob();
    }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : rec_.calls)
            if (c == call)
                return true;
        return false;
    }
    int Index(const std::string& call) const
    {
        for (size_t i = 0; i < rec_.calls.size(); ++i)
            if (rec_.calls[i] == call)
                return int(i);
        return -1;
    }

    GameFramework framework_;
    GameFramework* savedFramework_ = nullptr;
    CharacterInstance player_;
    CharacterInstance* savedFirstSlot_ = nullptr;
    int32_t savedPlayerCount_ = 0;
    Record rec_;
    std::unique_ptr<MenuSystem> savedMenus_;
    std::unique_ptr<ry::test::FileLayerRoot> root_;
    WorldLoadServices saved_{};
    const RyParCommand* savedConfigTables_[2] = {};
    GizmoTypeRegistry* savedGizmoTypes_ = nullptr;
    int32_t savedHackType_ = -1;
    int32_t savedDoorType_ = -1;
    std::vector<uint8_t> gizmoTypeRegion_;
    decltype(gGameTimers.play.frames) savedPlayFrames_{};
    float savedFrameTime_ = 0.0f;
    LevelRecord levels_[5];
    AreaRecord areas_[2];
    char folder_[8] = "Hub";
    alignas(16) uint8_t arena_[2 * sizeof(WorldInfo) + 64];
    alignas(16) uint8_t buffers_[2][1 << 20]; // a built level's terrain block takes most of one
    Listener listener_{"fw"};
};

TEST_F(WorldLoadTest, TheWorldRecordsThatDoNotFitTheArenaAreAFatalStartUpError)
{
    uint8_t small[64];
    uint8_t* cursor = small;
    const std::string text = ry::test::FatalText([&] { WorldInfo_InitOnceIn(&cursor, small + sizeof small); });
    EXPECT_NE(text.find("WorldInfo_InitOnce"), std::string::npos);
    EXPECT_EQ(cursor, small);
}

TEST_F(WorldLoadTest, TheLoadJobChoosesTheWorldThatIsNotPlayed)
{
    WorldInfo* a = WorldInfo_A();
    WorldInfo* b = WorldInfo_B();
    Load(0);
    EXPECT_EQ(gLoadingWorld, b); // A active: the first streaming load goes into B
    EXPECT_EQ(b->loaded, 1);
    Load(1);
    EXPECT_EQ(gLoadingWorld, b) << "B is still the loading world while A is active";
    EXPECT_EQ(b->levelIndex, 1);
    // The level the target world holds loads nothing.
    rec_.calls.clear();
    Load(1);
    EXPECT_EQ(gLoadingLevel, -1);
    EXPECT_TRUE(rec_.calls.empty());
    // The titles level and single- or super-buffer areas go into A.
    Load(2);
    EXPECT_EQ(gLoadingWorld, a);
    for (uint32_t flag : {kAreaSingleBuffer, kAreaSuperCharBuffer}) {
        areas_[0].flags = flag;
        Load(1);
        EXPECT_EQ(gLoadingWorld, a) << flag;
        EXPECT_EQ(a->levelIndex, 1);
    }
}

TEST_F(WorldLoadTest, PreparationBuildsThePathsAndACommonPathOnlyWithFolderAndFile)
{
    char common[8] = "Shared";
    levels_[0].commonFolder = common;
    WorldInfo* w = WorldInfo_A();
    WorldInfo_Prepare(w, 0);
    EXPECT_STREQ(w->levelPath, "levels\\Hub\\hub");
    EXPECT_STREQ(w->commonPath, "") << "no common file";
    EXPECT_EQ(w->areaEpisode, 3);
    std::strcpy(levels_[0].commonFile, "com");
    WorldInfo_Prepare(w, 0);
    EXPECT_STREQ(w->commonPath, "levels\\Shared\\com");
    // The buffer is emptied and the cursor goes back to its start.
    w->bufferCursor[0] = 7;
    w->bufferCursor += 100;
    WorldInfo_Prepare(w, 1);
    EXPECT_EQ(w->bufferCursor, w->bufferStart);
    EXPECT_EQ(w->bufferStart[0], 0);
}

TEST_F(WorldLoadTest, TheLevelsTimedEffectsComeWithItAndGoAtItsUnload)
{
    ry::test::FileLayerRoot& root = *root_;
    const partest::ParBytes file = partest::ParFile(20, {partest::ParDef{}}, {partest::ParInst{}});
    root.Write("levels\\Hub\\hub.par", std::string(file.b.begin(), file.b.end()));
    TimedFx_Reset();
    Scenes({"levels\\Hub\\hub.gsc"});
    Load(0);
    WorldInfo* w = WorldInfo_A()->inUse ? WorldInfo_A() : WorldInfo_B();
    ASSERT_TRUE(w->inUse);
    EXPECT_GE(w->effectGroup, 1); // a level slot, never the permanent one
    EXPECT_EQ(timedFx.defCount, 1);
    EXPECT_EQ(timedFx.instanceCount, 1);
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->effectGroup, -1);
    EXPECT_EQ(timedFx.defCount, 0);
    EXPECT_EQ(timedFx.instanceCount, 0);
    TimedFx_Reset();
}

TEST_F(WorldLoadTest, ALevelLoadLooksUpTheWandLightsMuzzleEffectOnceItsEffectsAreIn)
{
    const int32_t savedMuzzle = gWandLight.muzzleEffect;
    EffectScript_Init(false);
    EffectScriptTest_LoadText("Begin Other\nEnd\nBegin MUZ_wandlight\nEnd\n");
    gWandLight.muzzleEffect = -1;
    Load(0);
    EXPECT_EQ(gWandLight.muzzleEffect, 1);
    WorldInfo_UnloadAll(1);
    EffectScript_Release();
    gWandLight.muzzleEffect = savedMuzzle;
}

TEST_F(WorldLoadTest, TheLevelsItemTypesComeFromItsFolderWithTheirAbilitiesAndGoAtItsUnload)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\Hub\\PlayerItemTypes.txt",
               "item_type Cutlass\n obj cutlass\n sword\n}\nitem_type Lamp\n obj lamp\n lightbeam\n}\n");
    ItemTypes_RemoveAll();
    Scenes({"levels\\Hub\\hub.gsc"});
    Load(0);
    WorldInfo* w = WorldInfo_A()->inUse ? WorldInfo_A() : WorldInfo_B();
    ASSERT_TRUE(w->inUse);
    ASSERT_EQ(ItemType_GetTotalCount(w), 2);
    const ItemType* lamp = ItemType_FindByName(w, "Lamp");
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->abilities & (1ull << 15), 1ull << 15);
    EXPECT_EQ(ItemType_GetIndex(w, lamp), 1);
    // The abilities reach the item code's masks: the light bit selects the lamp, the sword bit the cutlass.
    const uint32_t light[2] = {1u << 15, 0}, sword[2] = {1u << 5, 0};
    uint32_t out[2] = {};
    ItemTypes_MaskByAbilities(w, light, out);
    EXPECT_EQ(out[0], 2u);
    out[0] = 0;
    ItemTypes_MaskByAbilities(w, sword, out);
    EXPECT_EQ(out[0], 1u);
    // The records lived in the level's buffer: they go with the level.
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(ItemType_GetTotalCount(w), 0);
    EXPECT_EQ(ItemType_FindByName(w, "Lamp"), nullptr);
}

// An item placed in the level's gizmo file is read by its type's name: the
// level's own item types are in by then, and each has its template item.
TEST_F(WorldLoadTest, AnItemPlacedInTheGizmoFileFindsItsTypeFromTheLevelsItemTypes)
{
    static const GizmoTypeTableRow kTypes[] = {{GizItem_Register, "GizItems"}, {nullptr, nullptr}};
    GizmoTypeRegistry* const savedTypes = gGizmoTypes;
    const int32_t savedItemType = gGizItemType;
    static std::vector<uint8_t> region;
    region.assign(1 << 16, 0);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    gGizmoTypes = nullptr;
    RegisterGizmoTypes(&cursor, &end, kTypes, 256);
    ASSERT_GE(gGizItemType, 0);
    ItemTypes_RemoveAll();
    root_->Write("levels\\Hub\\PlayerItemTypes.txt", "item_type Lamp\n obj lamp\n throw\n}\n");
    // One item of the level's type: angles, type name, no object, plug mask, no breakable; then its placement.
    gizmo_test::Giz item;
    item.u16(0).u16(0).u16(0).str("Lamp").str("").u16(0).str("").i32(0).i32(0);
    gizmo_test::Giz section;
    section.i32(7).i32(1).raw(item.bytes.data(), item.bytes.size());
    gizmo_test::Giz file;
    file.i32(kGizmoFileVersion).section("GizItems", section).i32(0).u8(0);
    root_->Write("levels\\Hub\\hub.giz", file.bytes);
    rec_.gizmoFileLoads = false;
    Load(0);
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w->gizmoSys, nullptr);
    const ItemType* lamp = ItemType_FindByName(w, "Lamp");
    ASSERT_NE(lamp, nullptr);
    GizmoManager* items = GizmoSys_GetManager(w->gizmoSys, gGizItemType);
    ASSERT_NE(items, nullptr);
    int32_t templates = 0, placed = 0;
    for (GizmoBase* g = items->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* i = static_cast<GizItem*>(g);
        EXPECT_EQ(i->type, lamp) << g->name;
        ++((i->status & kGizItemTemplate) ? templates : placed);
    }
    EXPECT_EQ(templates, 1);
    EXPECT_EQ(placed, 1);
    WorldInfo_UnloadAll(1);
    ItemTypes_RemoveAll();
    gGizmoTypes = savedTypes;
    gGizItemType = savedItemType;
}

TEST_F(WorldLoadTest, AShopLevelGetsItsCountersAtLoadAndLosesThemAtUnload)
{
    levels_[0].flags |= kLevelShopFlag;
    Scenes({"levels\\Hub\\hub.gsc"});
    // The pickup settings follow the level too: a floating-pickups area without gravity.
    areas_[0].flags |= 1u << 9;
    const float keptScale = gPickupScale, keptGravity = gPickupGravity;
    gPickupScale = 1.0f;
    gPickupGravity = -6.0f;
    Load(0);
    EXPECT_FLOAT_EQ(gPickupScale, 6.0f);
    EXPECT_FLOAT_EQ(gPickupGravity, 0.0f);
    gPickupScale = keptScale;
    gPickupGravity = keptGravity;
    WorldInfo* w = WorldInfo_A()->inUse ? WorldInfo_A() : WorldInfo_B();
    ASSERT_NE(w->shop, nullptr);
    EXPECT_NE(w->shop->slots[kShopSlotCharacters], nullptr);
    EXPECT_NE(w->shop->slots[kShopSlotCodes], nullptr);
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->shop, nullptr);
    Load(1); // a level without the flag has none
    w = WorldInfo_A()->inUse ? WorldInfo_A() : WorldInfo_B();
    EXPECT_EQ(w->shop, nullptr);
}

// The level's set list, editor splines and special sounds, read from its
// folder: the sets before the level scene (both come from the level buffer,
// so the set list lies below the scene), the sounds after the splines; the
// sets' look-up is the started level's until its unload.
TEST_F(WorldLoadTest, SetsSplinesAndSpecialSoundsTakeTheirStepsAndGoAtUnload)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\Hub\\KuboSets.txt", "level far\n");
    root.Write("levels\\Hub\\far_ruv.gsc", PlainScene());
    root.Write("levels\\Hub\\other_ruv.gsc", PlainScene());
    root.Write("levels\\Shared\\KuboSets.txt", "level far\nlevel other\n");
    root.Write("levels\\Hub\\hub_ruv.gsc", PlainScene());
    root.Write("levels\\Hub\\hub.spl", LevelsTest_OneSplinePath("patrol"));
    root.Write("levels\\Hub\\hub.sfx", LevelsTest_OneSoundTrigger("marker", "hit", 10.0f));
    Load(0);
    WorldInfo* w = gLoadingWorld;
    ASSERT_EQ(w->loaded, 1);
    ASSERT_NE(w->setList, nullptr);
    EXPECT_EQ(w->setList->count, 1);
    ASSERT_NE(w->levelScene, nullptr);
    EXPECT_LT(reinterpret_cast<uint8_t*>(w->setList->head->set->scene), reinterpret_cast<uint8_t*>(w->levelScene))
        << "the sets come before the scene";
    EXPECT_EQ(w->pathCount, 1);
    EXPECT_NE(Level_FindNamedObject(w, "patrol"), nullptr);
    ASSERT_NE(w->sfxSlot, nullptr);
    EXPECT_GT(reinterpret_cast<uint8_t*>(w->sfxSlot->groups), reinterpret_cast<uint8_t*>(w->paths))
        << "the sounds come after the splines";
    Level_PostLevelStarted();
    EXPECT_EQ(LevelSets_FindByName("far", 1), &w->setList->head->set->link);
    Level_PostLevelEnding();
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->setList, nullptr);
    EXPECT_EQ(w->sfxSlot, nullptr);
    EXPECT_EQ(LevelSets_FindByName("far", 1), nullptr);

    // A level with a common folder reads the common folder's list.
    char common[8] = "Shared";
    levels_[1].commonFolder = common;
    Load(1);
    ASSERT_NE(gLoadingWorld->setList, nullptr);
    EXPECT_EQ(gLoadingWorld->setList->count, 2);
    WorldInfo_UnloadAll(1);
}

// A permanent display that notes the level steps the manager hands it.
const int32_t* gInitsAtDisplayLoad = nullptr;
int32_t gInitsSeenAtDisplayLoad = -1;
WorldInfo* gDisplayLoadWorld = nullptr;
class NotingDisplay : public InteractiveDisplay {
public:
    const char* GetTypeName() const override { return "Noting"; }
    void LevelLoad(WorldInfo* world) override
    {
        gDisplayLoadWorld = world;
        if (gInitsAtDisplayLoad)
            gInitsSeenAtDisplayLoad = *gInitsAtDisplayLoad;
        Note("display load");
        if (world->loaded)
            Note("display load after the load");
    }
    void LevelStarted(WorldInfo*) override { Note("display started"); }
    void LevelUnload(WorldInfo* world) override
    {
        Note("display unload");
        if (world->container)
            Note("display unload with the container");
    }
};

TEST_F(WorldLoadTest, TheInteractiveDisplaysLoadStartAndUnloadWithTheLevel)
{
    NotingDisplay display;
    InteractiveDisplay* displays[] = {&display};
    struct Restore {
        ~Restore() { theInteractiveDisplayManager.Reset(); }
    } restore;
    theInteractiveDisplayManager.displays = displays;
    theInteractiveDisplayManager.count = 1;
    Load(0);
    ASSERT_TRUE(Called("display load"));
    ASSERT_TRUE(Called("giz levels\\Hub\\hub"));
    EXPECT_LT(Index("giz levels\\Hub\\hub"), Index("display load"));
    EXPECT_FALSE(Called("display load after the load"));
    EXPECT_FALSE(Called("display started"));
    Level_PostLevelStarted();
    EXPECT_LT(Index("display load"), Index("display started"));
    EXPECT_LT(Index("display started"), Index("fw 4004"));
    Level_PostLevelEnding();
    EXPECT_FALSE(Called("display unload"));
    WorldInfo_UnloadAll(1);
    EXPECT_LT(Index("fw 4006"), Index("display unload"));
    EXPECT_TRUE(Called("display unload with the container")) << "before the container goes";
}

// A seat the last level left is gone once the next one has loaded.
TEST_F(WorldLoadTest, ALevelLoadStartsWithAnEmptySeatTable)
{
    GizmoObstacle machine;
    gRideSeats[2].object = &machine;
    gRideSeats[2].state = 1;
    Load(0);
    EXPECT_EQ(gRideSeats[2].object, nullptr);
    EXPECT_EQ(gRideSeats[2].state, 0);
    WorldInfo_UnloadAll(1);
}

// The level's animation file (version 6, no entries) is read for a level
// that plays, when the file is there, and its slot of the animation table is
// given back at unload: the next load takes the same slot.
TEST_F(WorldLoadTest, TheLevelAnimationLoadsWhenItsFileExistsAndGoesAtUnload)
{
    LevelAnimFile_Reset();
    ry::test::FileLayerRoot& root = *root_;
    const std::string noEntries("\x06\0\0\0\0\0\0\0", 8);
    root.Write("levels\\Hub\\hub.anm", noEntries);
    root.Write("levels\\Hub\\next.anm", noEntries);
    Scenes({"levels\\Hub\\hub.gsc"});
    levels_[1].flags |= kLevelMidtro; // a cutscene level plays none
    Load(0);
    WorldInfo* w = gLoadingWorld;
    const int32_t slot = w->levelAnimation;
    EXPECT_GE(slot, 0);
    Load(1);
    EXPECT_EQ(gLoadingWorld->levelAnimation, -1) << "a cutscene level";
    Load(3); // no file
    EXPECT_EQ(gLoadingWorld->levelAnimation, -1);
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->levelAnimation, -1);
    Load(0);
    EXPECT_EQ(gLoadingWorld->levelAnimation, slot) << "the slot was given back";
    WorldInfo_UnloadAll(1);
}

TEST_F(WorldLoadTest, TheLevelMakesItsAnimationSystemAndDeletesItAtUnload)
{
    Scenes({"levels\\Hub\\hub.gsc"});
    Load(0);
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w->animSys, nullptr);
    EXPECT_EQ(w->animSys->specialSystem, w->specialSystem);
    EXPECT_EQ(GameAnimSys_OfLevel(w), w->animSys);

    // A set the system makes and one a gizmo embeds, both on the level's system.
    GameAnimSet* made = GameAnimSet_Create(w, 0);
    ASSERT_NE(made, nullptr);
    GameAnimSet embedded;
    ASSERT_EQ(GameAnimSet_Register(w, &embedded, 0), &embedded);
    EXPECT_EQ(w->animSys->allSets.count, 2);
    // A stopped set stays on the finished list for one update.
    GameAnimSet_StopAll(made);
    EXPECT_EQ(w->animSys->finished.count, 1);
    GameAnimSys_Update(w->animSys);
    EXPECT_EQ(w->animSys->finished.count, 0);

    // Loading another level into the same world makes a fresh system.
    Load(1);
    ASSERT_EQ(gLoadingWorld, w);
    ASSERT_NE(w->animSys, nullptr);
    EXPECT_EQ(w->animSys->allSets.count, 0);
    EXPECT_EQ(embedded.system, nullptr); // let go, not deleted
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->animSys, nullptr);
}

TEST_F(WorldLoadTest, TheLevelTextsCharacterPlatformsFollowTheAfterLoadPass)
{
    CharListEntry chars[1] = {};
    std::strcpy(chars[0].name, "Hero");
    gCharList = chars;
    gCharListCount = 1;
    // The level scene holds the "raft" special.
    root_->Write("levels\\Hub\\hub_ruv.gsc", PlainScene("raft"));
    Texts("char_platform Hero raft\nchar_platform Hero nothing\n");
    Load(0);
    ASSERT_NE(gLoadingWorld->charPlatforms, nullptr);
    EXPECT_EQ(gLoadingWorld->charPlatforms->count, 1);
    // Without a scene there are no platforms.
    Load(1);
    EXPECT_EQ(gLoadingWorld->charPlatforms, nullptr);
}

TEST_F(WorldLoadTest, EveryLevelComesWithAFreshCharacterSlotTableAndItsTextsGroups)
{
    Texts("char_slots 3 left right\nchar_slots 40 nowhere\n");
    Load(0);
    ASSERT_NE(gLoadingWorld->charSlots, nullptr);
    ASSERT_NE(gLoadingWorld->charSlotGroups, nullptr);
    EXPECT_EQ(gLoadingWorld->charSlotGroups->count, 1);
    EXPECT_EQ(gLoadingWorld->charSlotGroups->entries[0].record, 3);
    // Whatever the last level left in its table, the next one starts without it.
    gLoadingWorld->charSlots->records[2].flags = 1;
    gLoadingWorld->charSlots->characterSlot[4] = 1;
    Texts("");
    Load(1);
    ASSERT_NE(gLoadingWorld->charSlots, nullptr);
    EXPECT_EQ(gLoadingWorld->charSlots->records[2].flags, 0u);
    EXPECT_EQ(gLoadingWorld->charSlots->characterSlot[4], kCharSlotNone);
    EXPECT_EQ(gLoadingWorld->charSlotGroups, nullptr);
    WorldInfo* w = gLoadingWorld;
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->charSlots, nullptr);
}

TEST_F(WorldLoadTest, TheLevelsParticleFileComesWithItAndGoesAtItsUnload)
{
    ParticleSystemScope scope;
    ry::test::FileLayerRoot& root = *root_;
    ptltest::TypeFields spark;
    spark.name = "Spark";
    const ptltest::PtlBytes file = ptltest::File(51, {spark}, 2);
    root.Write("levels\\Hub\\hub.ptl", std::string(file.b.begin(), file.b.end()));
    Scenes({"levels\\Hub\\hub.gsc"});
    Load(0);
    WorldInfo* w = gLoadingWorld;
    const int32_t slot = w->particleGroup;
    ASSERT_GE(slot, 1); // a level slot, never the permanent one
    EXPECT_TRUE(particleSystem.slots[slot].inUse);
    EXPECT_EQ(Particles_TimedGroup(), slot);
    EXPECT_NE(w->particleTable, nullptr);
    EXPECT_NE(w->effectTable, nullptr) << "built without a \".par\" too";
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->particleGroup, -1);
    EXPECT_FALSE(particleSystem.slots[slot].inUse);
    EXPECT_EQ(Particles_TimedGroup(), -1);
}

TEST_F(WorldLoadTest, ALevelWithCamerasReadsItsSockBlocksIntoItsSockSet)
{
    static const char* common;
    common = "sock_start 2\nname FromCommon\nsock_end\n";
    Texts("sock_start 1\nname Gate\nsock_end\n");
    root_->Write("levels\\Shared\\com.txt", common);
    Scenes({"levels\\Hub\\hub.gsc", "levels\\Hub\\hub_cam.gsc", "levels\\Hub\\next.gsc",
                   "levels\\Shared\\com_cam.gsc"});
    Load(0);
    SockTableHeader* socks = gLoadingWorld->cameraSocks;
    ASSERT_NE(socks, nullptr);
    EXPECT_STREQ(socks->table[1].name, "Gate");
    // The camera scene from the common path takes the common text's blocks.
    char folder[8] = "Shared";
    levels_[1].commonFolder = folder;
    std::strcpy(levels_[1].commonFile, "com");
    Load(1);
    ASSERT_NE(gLoadingWorld->cameraSocks, nullptr);
    EXPECT_STREQ(gLoadingWorld->cameraSocks->table[2].name, "FromCommon");
    EXPECT_STRNE(gLoadingWorld->cameraSocks->table[1].name, "Gate");
    // A cutscene level has no camera step and no sock set.
    levels_[3].flags |= kLevelIntro;
    Load(3);
    EXPECT_EQ(gLoadingWorld->cameraSocks, nullptr);
}

TEST_F(WorldLoadTest, TheStartedLevelsSocksBecomeTheGamesUntilThatLevelIsUnloaded)
{
    Texts("sock_start 1\nname Ledge\nGAME side_view\nsock_end\n");
    Socks_SetGameCommandHook(Sock_ParseGameFlags);
    Scenes({"levels\\Hub\\hub.gsc", "levels\\Hub\\hub_cam.gsc", "levels\\Hub\\next.gsc"});
    Load(0);
    WorldInfo* first = gLoadingWorld;
    ASSERT_NE(first->cameraSocks, nullptr);
    // The "GAME" line lands on the sock itself while the world is only loading.
    EXPECT_EQ(first->cameraSocks->table[1].gameFlags, kSockSideView);
    EXPECT_EQ(gGameSocks, nullptr);
    Level_PostLevelStarted();
    EXPECT_EQ(gGameSocks, first->cameraSocks->table);
    EXPECT_TRUE(Sock_IsSideView(1));
    EXPECT_FALSE(Sock_IsSideView(2));

    // Loading the next level into the other world leaves the played one's socks in force.
    Load(1);
    ASSERT_NE(gLoadingWorld, first);
    EXPECT_EQ(gGameSocks, first->cameraSocks->table);
    Level_PostLevelStarted();
    EXPECT_EQ(gGameSocks, gLoadingWorld->cameraSocks->table);
    // Unloading the world no longer played leaves the table alone; the played one's unload clears it.
    WorldInfo_Unload(first);
    EXPECT_EQ(gGameSocks, gLoadingWorld->cameraSocks->table);
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(gGameSocks, nullptr);
    EXPECT_FALSE(Sock_IsSideView(1));
    Socks_SetGameCommandHook(nullptr);
}

TEST_F(WorldLoadTest, ALevelWithoutTheSceneBitRegistersANumberedNullScene)
{
    levels_[0].flags = 0;
    levels_[1].flags = 0;
    Load(0);
    EXPECT_TRUE(HasSlot("NULL_scene_0_0", "levels\\Null\\NULL.GSC"));
    Load(1);
    EXPECT_TRUE(HasSlot("NULL_scene_1_1", "levels\\Null\\NULL.GSC"));
    EXPECT_FALSE(HasSlot("NULL_scene_0_0", "levels\\Null\\NULL.GSC")) << "gone with its level";
    EXPECT_EQ(gSceneNameCounter, 2);
    // A scene level whose scene is missing gets the placeholder path.
    levels_[3].flags = kLevelScene;
    Load(3);
    EXPECT_TRUE(HasSlot("other_scene", "temp_scene"));
}

TEST_F(WorldLoadTest, AnAILevelReadsItsScriptsAndMakesItsPathControlUntilItsUnload)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("Levels\\Hub\\ai\\script.txt", "walker\n");
    root.Write("Levels\\Hub\\ai\\walker.scp", "STATE Base\n{\n}\n");
    levels_[0].flags2 = kLevel2BuiltByBuilder;
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_NE(world->aiData, nullptr);
    ASSERT_NE(world->pathControl, nullptr);
    EXPECT_EQ(world->aiData->container, world->container);
    EXPECT_EQ(world->aiData->levelFlag, 1);
    ASSERT_NE(world->aiData->scripts.first, nullptr);
    EXPECT_STREQ(world->aiData->scripts.first->name, "walker");
    // A system over the data goes with it; the unload leaves nothing behind.
    AISystem system{};
    system.levelData = world->aiData;
    gLevelAISystem = &system;
    WorldInfo_Unload(world);
    EXPECT_EQ(world->aiData, nullptr);
    EXPECT_EQ(world->pathControl, nullptr);
    EXPECT_EQ(gLevelAISystem, nullptr);

    // Without the camera bit, and in intro levels, there is no AI.
    levels_[1].flags = kLevelScene;
    levels_[3].flags |= kLevelIntro;
    for (int32_t level : {1, 3}) {
        Load(level);
        EXPECT_EQ(gLoadingWorld->noAI, 1u) << level;
        EXPECT_EQ(gLoadingWorld->aiData, nullptr) << level;
        EXPECT_EQ(gLoadingWorld->pathControl, nullptr) << level;
    }
}

// The editor-object loader's part of the end to end below: the level
// container's AI manager with a floor of 6 x 2 unit cells and two locators.
AICharacterState gWalker{};
void MakeFloor(AIManager* manager)
{
    auto* graph = new ConvexGraph;
    manager->graphs.Append(graph);
    ConvexNode* cells[6][2];
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 2; ++z) {
            cells[x][z] = ai::test::SquareCell(float(x), float(z), 1);
            graph->AddNode(cells[x][z]);
        }
    auto join = [&](int x0, int z0, int x1, int z1) {
        if (x1 < 0 || x1 > 5 || z1 < 0 || z1 > 1)
            return;
        ConvexEdge* e = new ConvexEdge;
        if (x0 != x1) {
            e->min[0] = e->max[0] = float(std::max(x0, x1));
            e->min[2] = float(x1 > x0 ? z0 : z0 + 1);
            e->max[2] = float(x1 > x0 ? z0 + 1 : z0);
        } else {
            e->min[2] = e->max[2] = float(std::max(z0, z1));
            e->min[0] = float(z1 > z0 ? x0 + 1 : x0);
            e->max[0] = float(z1 > z0 ? x0 : x0 + 1);
        }
        e->destination = cells[x1][z1];
        cells[x0][z0]->AddEdge(e);
    };
    for (int x = 0; x < 6; ++x)
        for (int z = 0; z < 2; ++z) {
            join(x, z, x + 1, z);
            join(x, z, x - 1, z);
            join(x, z, x, z + 1);
            join(x, z, x, z - 1);
        }
    AIWorld_SetUpGraph(manager);
    const struct {
        const char* name;
        float x, z;
        ConvexNode* node;
    } placed[] = {{"Post", 2.5f, 0.5f, cells[2][0]}, {"Target", 5.5f, 1.5f, cells[5][1]}};
    for (const auto& p : placed) {
        auto* l = new AIConvexLocator();
        l->name = ShortString_Create(p.name);
        const float at[3] = {p.x, 0.0f, p.z};
        l->SetPosition(at);
        l->radius = 0.3f;
        l->node = p.node;
        manager->locators.Append(l);
    }
}

TEST_F(WorldLoadTest, AScriptedCreatureWalksTheLoadedLevelToItsLocatorAndSwitchesState)
{
    RyTimerInit();
    const AIScriptRegistry keptActions = gAIActionTables;
    const AIConditionRegistry keptConditions = gAIConditionTables;
    const AICharacterHooks keptHooks = gAICharacterHooks;
    AIScript_ResetTables();
    AIScript_ResetParser();
    AIScript_RegisterActionTable(gAIDefaultActionTable);
    AIScript_RegisterConditionTable(gAIDefaultConditionTable);

    ry::test::FileLayerRoot& root = *root_;
    const char* walker = "PARAM 0 Arrived 0\n"
                         "STATE Base\n{\n"
                         "  CONDITIONS\n  {\n    IF Param Arrived == 1 and\n    IF Timer > 0 goto Rest\n  }\n"
                         "  ACTIONS\n  {\n    GoToLocator name target\n    SetParam Arrived 1\n    ResetTimer\n"
                         "    Idle 100\n  }\n"
                         "}\n"
                         "STATE Rest\n{\n}\n";
    root.Write("Levels\\Hub\\ai\\ai.pak", ry::test::PakBytes({{"script.txt", "walker\nwaiter\n"},
                                                               {"walker.scp", walker},
                                                               {"waiter.scp", "STATE Base\n{\n}\n"}}));
    // The level load made the container's AI manager; the floor goes in once.
    static bool floorMade;
    floorMade = false;
    // The level text's before-load command lays it, once the load has made the container.
    static const RyParCommand kFloorCommand[] = {{"note_pass",
                                                  [](RyParser*) {
                                                      if (gConfigWorld && gConfigWorld->container && !floorMade) {
                                                          MakeFloor(AIManager_Attach(gConfigWorld->container));
                                                          floorMade = true;
                                                      }
                                                  }},
                                                 {nullptr, nullptr}};
    Level_SetConfigCommandTables(kFloorCommand, nullptr);
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_NE(world->aiData, nullptr);
    AIManager* manager = world->aiData->world;
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->levelAIRecord, world->aiData);
    AIGame_LevelStart(world);
    ASSERT_NE(gLevelAISystem, nullptr);
    EXPECT_EQ(AISystem_Manager(gLevelAISystem), manager);
    AIScript* script = AIScript_Find(world->aiData, "walker", 0, 1, 0);
    ASSERT_NE(script, nullptr);
    ASSERT_NE(AIScript_Find(world->aiData, "waiter", 0, 1, 0), nullptr);

    AICreatureAI ai{};
    AICreature creature{};
    AIScriptInstance instance{};
    creature.ai = &ai;
    creature.scriptInstance = &instance;
    instance.character = &creature;
    instance.spawnerIndex = 255;
    creature.moveRadius = 0.5f;
    Brain_Create(&creature);
    Brain_Register(creature.brain, manager);
    gWalker = AICharacterState{};
    gWalker.brain = creature.brain;
    gWalker.onGround = 1;
    gWalker.radius = 0.25f;
    gWalker.position[0] = 0.5f;
    gWalker.position[2] = 0.5f;
    gAICharacterHooks.read = [](void*, AICharacterState* out) {
        *out = gWalker;
        return 1;
    };
    AIScript_Assign(world->aiData, nullptr, &instance, nullptr, nullptr, nullptr, 0, script, nullptr);
    ASSERT_NE(instance.state, nullptr);
    EXPECT_STREQ(instance.state->name, "Base");
    const AIScriptLine* goLine = instance.line;
    ASSERT_NE(goLine, nullptr);

    const float dt = 1.0f / 30.0f;
    int arrived = -1, finished = -1, switched = -1;
    for (int frame = 0; frame < 600 && switched < 0; ++frame) {
        ThingProcessData tick;
        tick.frameTime = dt;
        manager->Update(&tick, nullptr, 0);
        const bool onLine = instance.line == goLine;
        AICharacter_Update(gLevelAISystem, &gWalker, &creature, 0, dt, 1);
        if (arrived < 0 && instance.completion == 2)
            arrived = frame;
        if (finished < 0 && onLine && instance.line != goLine)
            finished = frame;
        if (instance.state && std::string(instance.state->name) == "Rest")
            switched = frame;
        // The locomotion: towards the move point at 3 units a second.
        float* p = gWalker.position;
        const float v[2] = {creature.movePoint[0] - p[0], creature.movePoint[2] - p[2]};
        const float l = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        const float step = std::min(l, 3.0f * dt);
        if (l > 0.0f) {
            p[0] += v[0] / l * step;
            p[2] += v[1] / l * step;
        }
        std::memcpy(creature.position, p, sizeof creature.position);
    }
    ASSERT_GT(arrived, 30) << "five units at three a second";
    EXPECT_EQ(finished, arrived + 1) << "the line ends on the frame after the arrival";
    // The timer reset with the arrival has grown by the next frame.
    EXPECT_EQ(switched, finished + 1) << "the condition switches on the next frame";
    EXPECT_LE(std::hypot(gWalker.position[0] - 5.5f, gWalker.position[2] - 1.5f), 0.3f + 3.0f * dt)
        << "within the locator's radius (and a frame's step)";
    EXPECT_FLOAT_EQ(instance.params[0], 1.0f);

    delete creature.brain;
    WorldInfo_Unload(world);
    EXPECT_EQ(world->aiData, nullptr);
    EXPECT_EQ(gLevelAISystem, nullptr);
    gAICharacterHooks = keptHooks;
    gAIActionTables = keptActions;
    gAIConditionTables = keptConditions;
    AIScript_ResetParser();
}

// Built levels: the builder terrain block is read with or without a level
// text, after the text's blocks (both come from the level buffer).
TEST_F(WorldLoadTest, AMissingLevelTextSkipsThePassesButNotTheBuilderTerrainBlock)
{
    levels_[0].flags2 = levels_[1].flags2 = kLevel2BuiltByBuilder;
    rec_.levelTexts = false;
    Load(0);
    EXPECT_EQ(gLoadingWorld->loaded, 1) << ::testing::PrintToString(rec_.calls);
    EXPECT_FALSE(Called("pass 0"));
    EXPECT_FALSE(Called("pass 2"));
    EXPECT_EQ(gLoadingWorld->lightPool, nullptr) << "no text blocks";
    EXPECT_NE(gLoadingWorld->builderTerrain, nullptr);
    WorldInfo_UnloadAll(1);
    rec_.calls.clear();
    rec_.levelTexts = true;
    Load(1);
    for (const char* pass : {"pass 0", "pass 1", "pass 2"})
        EXPECT_TRUE(Called(pass)) << pass;
    EXPECT_LT(Index("pass 0"), Index("pass 1"));
    EXPECT_LT(Index("pass 1"), Index("pass 2"));
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w->lightPool, nullptr) << "the text's blocks";
    ASSERT_NE(w->builderTerrain, nullptr);
    EXPECT_LT(reinterpret_cast<uint8_t*>(w->lightPool), reinterpret_cast<uint8_t*>(w->builderTerrain));
    // A level the builder did not make has no terrain block.
    WorldInfo_UnloadAll(1);
    Load(3);
    EXPECT_EQ(gLoadingWorld->builderTerrain, nullptr);
}

// The level text's hack puzzles are read into the hack manager of the
// level's gizmo system once the gizmo file is in; no text, no puzzles.
TEST_F(WorldLoadTest, GizmoPassesFollowTheGizmoFileTheSetUpAndTheLevelStart)
{
    static const GizmoTypeTableRow kTypes[] = {
        {GizHack_Register, nullptr}, {NotingRegister, nullptr}, {nullptr, nullptr}};
    GizmoTypeRegistry* const savedTypes = gGizmoTypes;
    const int32_t savedHackType = gGizHackType;
    static std::vector<uint8_t> region;
    region.assign(1 << 18, 0);
    uint8_t* cursor = region.data();
    uint8_t* end = region.data() + region.size();
    gGizmoTypes = nullptr;
    RegisterGizmoTypes(&cursor, &end, kTypes, 256);
    ASSERT_GE(gGizHackType, 0);
    GizHack_SetTypeTable(kGizHackTypes);
    gHacksAtGizmoFile = -1;
    // The hub has the puzzle's text, the next level none.
    rec_.levelTexts = false;
    root_->Write("levels\\Hub\\hub.txt", "gizhack_start\ntype sequence\nname order\ngizmo A\ngizhack_end\n");
    Load(0);
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w->gizmoSys, nullptr);
    EXPECT_EQ(gHacksAtGizmoFile, 0) << "none yet at the gizmo file's end";
    EXPECT_EQ(GizmoSys_GetManager(w->gizmoSys, gGizHackType)->gizmos.count, 1);
    Level_PostLevelStarted();
    EXPECT_EQ(gActiveWorld->started, 1u);
    Level_PostLevelEnding();
    WorldInfo_UnloadAll(1);

    Load(1);
    ASSERT_NE(gLoadingWorld->gizmoSys, nullptr);
    EXPECT_EQ(GizmoSys_GetManager(gLoadingWorld->gizmoSys, gGizHackType)->gizmos.count, 0);
    WorldInfo_UnloadAll(1);
    GizHack_SetTypeTable(nullptr);
    gGizmoTypes = savedTypes;
    gGizHackType = savedHackType;
}

TEST_F(WorldLoadTest, MissingCameraSceneAndGizmoFileComeFromTheCommonPath)
{
    char common[8] = "Shared";
    levels_[0].commonFolder = common;
    std::strcpy(levels_[0].commonFile, "common");
    Scenes({"levels\\Hub\\hub.gsc", "levels\\Shared\\common_cam.gsc"});
    rec_.gizmoFileLoads = false;
    Load(0);
    WorldInfo* w = gLoadingWorld;
    EXPECT_EQ(w->loadFlags & ((1u << 4) | (1u << 5)), (1u << 4) | (1u << 5));
    EXPECT_TRUE(HasSlot("hub_cam", "levels\\Shared\\common_cam.gsc"));
    EXPECT_TRUE(HasSlot("hub_scene", "levels\\Hub\\hub.gsc"));
    EXPECT_TRUE(Called("giz levels\\Shared\\common"));
    EXPECT_FALSE(Called("giz levels\\Hub\\hub")) << "the level has no gizmo file";
    EXPECT_TRUE(Called("fw 4001"));
    EXPECT_TRUE(Called("name levels\\Hub\\hub"));
}

TEST_F(WorldLoadTest, ThePickupRadiusFollowsTheVehicleArea)
{
    Load(0);
    EXPECT_FLOAT_EQ(gPickupRadius, 5.76f);
    areas_[0].flags |= kAreaVehicle;
    Load(1);
    EXPECT_FLOAT_EQ(gPickupRadius, 23.04f);
    EXPECT_FLOAT_EQ(gPickupRadiusDouble, 46.08f);
}

TEST_F(WorldLoadTest, AnAbortAfterTheGizmoStepLeavesTheWorldUnloadedAndInUse)
{
    Load(0);
    EXPECT_EQ(gLastLoadedLevel, 0);
    rec_.abortAfterGizmos = 1;
    Load(1);
    WorldInfo* w = gLoadingWorld;
    EXPECT_EQ(w->loaded, 0);
    EXPECT_EQ(w->levelIndex, -1);
    EXPECT_EQ(w->inUse, 1u);
    EXPECT_EQ(gLastLoadedLevel, -1);
    EXPECT_EQ(gLoadingLevel, -1);
    EXPECT_EQ(w->bufferEnd, w->bufferStart + sizeof buffers_[0]);
    // Its next preparation unloads it: 0x4006 with its container.
    rec_.calls.clear();
    gLoadAbort = 0;
    WorldInfo_Prepare(w, -1);
    EXPECT_TRUE(Called("fw 4006"));
    EXPECT_TRUE(Called("with container"));
    EXPECT_EQ(w->container, nullptr);
    EXPECT_EQ(w->inUse, 0u);
}

TEST_F(WorldLoadTest, ThePendingEpisodeIsUsedOnce)
{
    gPendingEpisode = 7;
    Load(0);
    EXPECT_EQ(gLoadingWorld->episode, 7);
    Load(1);
    EXPECT_EQ(gLoadingWorld->episode, 3);
}

TEST_F(WorldLoadTest, SetLoadingPostsTheAbortEventAndTheFlagStays)
{
    Game_SetLoading(1);
    EXPECT_TRUE(Called("fw 4003"));
    EXPECT_EQ(gLoadAbort, 1);
    EXPECT_EQ(gEngineLoadAbort, 1);
    Game_SetLoading(0);
    EXPECT_EQ(gLoadAbort, 0);
    EXPECT_EQ(rec_.calls.size(), 1u) << "clearing posts nothing";
}

TEST_F(WorldLoadTest, LevelStartAnnouncesTheWorldInOrderAndEndingBeforeAStartDoesNothing)
{
    Level_PostLevelEnding();
    EXPECT_TRUE(rec_.calls.empty());
    Load(0);
    static std::vector<std::string>* calls;
    calls = &rec_.calls;
    areas_[0].callbacks[1] = [](WorldInfo*) { calls->push_back("area start"); };
    // The level's start callback opens a menu; the level's start menu replaces the stack after it.
    levels_[0].callbacks[1] = [](WorldInfo*) {
        calls->push_back("level start");
        Menu_Push(3, 0);
    };
    Listener inContainer("container");
    LevelContainer* container = gLoadingWorld->container;
    ASSERT_NE(container, nullptr);
    CMListBase::PushBack(&container->listeners, &inContainer);
    rec_.calls.clear();
    const float savedPlayTime = gPlayFrame.levelPlayTime;
    gPlayFrame.levelPlayTime = 5.0f;
    Level_PostLevelStarted();
    EXPECT_FLOAT_EQ(gPlayFrame.levelPlayTime, 0.0f) << "the set-up restarts the play timer";
    EXPECT_EQ(gGameTimers.play.frames, 0) << "and the level timer";
    EXPECT_FLOAT_EQ(gLevelSelection.titleTimer, kLevelTitleSeconds) << "the level's title shows";
    EXPECT_EQ(gCharacterLevel.fadeNear, gActiveWorld->level->blobShadowFade[0]) << "the shadows' fade is the level's";
    EXPECT_EQ(gCharacterLevel.fadeFar, gActiveWorld->level->blobShadowFade[1]);
    gLevelSelection.titleTimer = 0.0f;
    gPlayFrame.levelPlayTime = savedPlayTime;
    EXPECT_EQ(gActiveWorld, WorldInfo_B());
    EXPECT_EQ(gActiveWorld->started, 1u);
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "no start menu: the stack is empty";
    EXPECT_LT(Index("area start"), Index("level start"));
    EXPECT_LT(Index("level start"), Index("fw 4004"));
    EXPECT_LT(Index("fw 4004"), Index("menu -1")) << "the framework hears of the start with the start menu shown";
    EXPECT_LT(Index("fw 4004"), Index("container 4004"));
    CMListBase::RemoveItem(&container->listeners, &inContainer);
}

TEST_F(WorldLoadTest, TheLevelStartPutsTheLevelsOwnSurfaceRulesOverTheDefaults)
{
    Terrain_ResetBuiltIns();
    std::vector<uint8_t> perm(sizeof(TerrainEntry) * 60);
    uint8_t* cursor = perm.data() + 1;
    Terrain_SaveDefaults(&cursor, perm.data() + perm.size());
    const uint32_t builtIn = gTerrain[1].flags;
    Load(0);
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w, nullptr);
    TerrainEntry own[kTerrainCount];
    std::memcpy(static_cast<void*>(own), gTerrain, sizeof own);
    own[1].flags = builtIn ^ 0x4u;
    w->terrain = own;
    gTerrain[1].flags = 0x1234u; // what a previous level left
    Level_PostLevelStarted();
    EXPECT_EQ(gTerrain[1].flags, builtIn ^ 0x4u);
    w->terrain = nullptr;
    Terrain_ResetBuiltIns();
}

TEST_F(WorldLoadTest, ASingleBufferLevelStartsInTheActiveWorldWithTheSameAnnouncements)
{
    areas_[0].flags = kAreaSingleBuffer;
    Load(0);
    ASSERT_EQ(gLoadingWorld, gActiveWorld);
    Level_PostLevelStarted();
    EXPECT_EQ(gActiveWorld, WorldInfo_A());
    EXPECT_TRUE(Called("fw 4004"));
    EXPECT_EQ(Menu_GetCurrentId(), -1);
    // Streaming stays off in such an area, a player in play or not.
    StandFirstPlayer();
    gGameTimers.play.frames = 3;
    DoorTo(gActiveWorld, 1, 0.0f, -2.0f);
    ASSERT_EQ(Level_ChooseStreamLevel(gActiveWorld), 1) << "the door ahead";
    Level_UpdateStreaming(gActiveWorld);
    EXPECT_EQ(gLoadingLevel, -1) << "no load asked for";
    EXPECT_EQ(gStreamTarget, -1);
}

TEST_F(WorldLoadTest, APendingStartMenuOverridesTheHookAndIsConsumed)
{
    Load(0);
    // The credits level starts on its start menu.
    gCreditsLevel = &levels_[0];
    gCreditsStartMenu = 4;
    gPendingStartMenu = 9;
    gPendingStartItem = 1;
    Level_PostLevelStarted();
    EXPECT_EQ(Menu_GetCurrentId(), 9);
    EXPECT_EQ(gPendingStartMenu, -1);
    EXPECT_EQ(gPendingStartItem, -1);
    Level_StartSetUp(gActiveWorld);
    EXPECT_EQ(Menu_GetCurrentId(), 4);
    gCreditsLevel = nullptr;
    gCreditsStartMenu = -1;
}

// The level's named points are resolved with its load: its scene's "start"
// spline is the path the players start on when no door decides.
TEST_F(WorldLoadTest, ThePlayersStartOnTheLevelScenesStartPath)
{
    {
        ry::test::SceneFile f;
        ry::test::SceneNames names;
        names.Add("x");
        ry::test::ScenePath start{names.Add("start"), {{1.0f, 0.5f, -6.0f}, {2.0f, 0.5f, -6.0f}}};
        // One point: below the entry's minimum.
        ry::test::ScenePath lonely{names.Add("start_cam"), {{1.0f, 0.5f, -6.0f}}};
        f.names = names.Chunk();
        f.splines = ry::test::SplineList({start, lonely});
        root_->Write("levels\\Hub\\hub_ruv.gsc", f.Bytes());
    }
    NamedPoints_SetTable(kBuiltInNamedPoints);
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_NE(world->levelScene, nullptr);
    ASSERT_NE(world->points, nullptr);
    const auto* start = static_cast<const RySceneSpline*>(world->points[NamedPoints_StartIndex()]);
    ASSERT_NE(start, nullptr);
    EXPECT_STREQ(start->name, "start");
    EXPECT_EQ(start->pointCount, 2);
    EXPECT_EQ(world->points[NamedPoints_StartCamIndex()], nullptr);
    Level_StartSetUp(world);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(gPlayerStartPoints[i].position, nullptr);
        EXPECT_EQ(gPlayerStartPoints[i].position[0], 1.0f);
        EXPECT_EQ(gPlayerStartPoints[i].position[2], -6.0f);
        EXPECT_EQ(gPlayerStartPoints[i].yaw, 16384) << "facing the path's second point, along +x";
    }
    gPlayerStartSources = PlayerStartSources{};
    NamedPoints_SetTable(nullptr);
}

TEST_F(WorldLoadTest, KeepProgressLevelsKeepTheirRecordsAcrossLevelEnding)
{
    for (uint32_t keep : {0u, kLevel2KeepProgress}) {
        levels_[0].flags2 = keep;
        WorldInfo_UnloadAll(1);
        Load(0);
        Level_PostLevelStarted();
        LevelProgress* record = LevelProgress_Get(gActiveWorld, 0);
        ASSERT_NE(record, nullptr) << keep;
        record->holdsState = true; // the level's state was saved into it
        Level_PostLevelEnding();
        EXPECT_TRUE(Called("fw 4005"));
        EXPECT_EQ(record->holdsState, keep != 0) << "the level's progress record is reset unless the level keeps it";
    }
}

TEST_F(WorldLoadTest, UnloadAllKeepsBothWorldsInTheSameStreamedAreaAndWaitsForTheJob)
{
    Load(0);
    Level_PostLevelStarted();
    Load(1);
    ASSERT_EQ(WorldInfo_A()->loaded + WorldInfo_B()->loaded, 2);
    WorldInfo_UnloadAll(0);
    EXPECT_EQ(WorldInfo_A()->loaded + WorldInfo_B()->loaded, 2);
    BackgroundThread thread;
    ASSERT_TRUE(thread.ok());
    BackgroundThread::Hold();
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(rec_.sleeps, 3) << "looked at the job until it ended";
    EXPECT_EQ(RyBgProcGetState(), nullptr);
    EXPECT_EQ(gLoadAbort, 1);
    EXPECT_EQ(WorldInfo_A()->inUse + WorldInfo_B()->inUse, 0u);
    EXPECT_EQ(gLastLoadedLevel, -1);
}

TEST_F(WorldLoadTest, StreamingPredictsWithTheDefaultFacingWhileStandingAndHalfASecondAfter)
{
    Load(0);
    Level_PostLevelStarted();
    WorldInfo* world = gActiveWorld;
    world->areaAtPreparation = &areas_[0];
    // Two doors of the area: one along +x, one nearer along the player's facing
    // (-z). A weight of 1 for every door lets the heading weigh them: a door
    // straight ahead counts at half its distance.
    levels_[4].areaIndex = 0;
    DoorTo(world, 1, 2.8f, 0.0f);
    DoorTo(world, 4, 0.0f, -2.0f);
    const GizmoDoorHooks keptDoorHooks = gGizmoDoor;
    gGizmoDoor.exitWeight = [](WorldInfo*, GizmoDoor*) { return 1.0f; };
    // Without a player in play there is nothing to predict from.
    EXPECT_EQ(Level_ChooseStreamLevel(world), -1);
    StandFirstPlayer();
    player_.velocity[0] = 0.05f; // squared 0.0025
    framework_.frame.frameCount = 100; // the game tick
    EXPECT_EQ(Level_ChooseStreamLevel(world), 4) << "the player's own facing";
    player_.velocity[0] = 1.0f;
    framework_.frame.frameCount = 104;
    EXPECT_EQ(Level_ChooseStreamLevel(world), 4) << "still within half a second";
    framework_.frame.frameCount = 105;
    EXPECT_EQ(Level_ChooseStreamLevel(world), 1) << "heading along +x";
    // The velocity counts over the character's run speed: half a heading
    // along +x no longer makes the far door the nearer one.
    StandFirstPlayer(4.0f);
    player_.velocity[0] = 2.0f;
    EXPECT_EQ(Level_ChooseStreamLevel(world), 4);
    StandFirstPlayer(2.0f);
    EXPECT_EQ(Level_ChooseStreamLevel(world), 1);
    // A player no one steers any more is no first player.
    player_.stateFlags &= ~kCharPlayerControlled;
    EXPECT_EQ(Level_ChooseStreamLevel(world), -1);
    // In play no weight is given: the nearest door, whatever the heading.
    gGizmoDoor = keptDoorHooks;
    StandFirstPlayer();
    player_.velocity[0] = 1.0f;
    EXPECT_EQ(Level_ChooseStreamLevel(world), 4);
}

std::atomic<int> gHeldLoads{0};
std::atomic<bool> gLoadLetGo{false};

// The streaming step posts the load job to the real background thread; the
// job of level 1 holds in its text's before-load pass until the test lets it go.
TEST_F(WorldLoadTest, StreamingStartsAbortsAndKeepsToItsArea)
{
    BackgroundThread thread;
    ASSERT_TRUE(thread.ok());
    Load(0);
    Level_PostLevelStarted();
    gGameTimers.play.frames = 3; // streaming waits for the level's first frames of play
    WorldInfo* world = gActiveWorld; // B
    world->areaAtPreparation = &areas_[0];
    StandFirstPlayer();
    GizmoDoor* door = DoorTo(world, 1, 0.0f, -2.0f);
    // The other world already holds the target: no load.
    WorldInfo_A()->levelIndex = 1;
    WorldInfo_A()->loaded = 1;
    Level_UpdateStreaming(world);
    EXPECT_EQ(gStreamTarget, 1);
    EXPECT_EQ(gLoadingLevel, -1);
    WorldInfo_A()->loaded = 0;
    // A menu open or a selected level: nothing.
    ASSERT_EQ(Menu_Push(3, 0), 1);
    Level_UpdateStreaming(world);
    Menu_ResetStack();
    gCurrentLevelIndex = 0;
    Level_UpdateStreaming(world);
    gCurrentLevelIndex = -1;
    EXPECT_EQ(gLoadingLevel, -1);
    // Another area's level neither starts nor aborts: its door is no exit.
    Lead(door, 3);
    Level_UpdateStreaming(world);
    EXPECT_EQ(gStreamTarget, -1);
    EXPECT_EQ(gLoadingLevel, -1);

    static const RyParCommand kHold[] = {{"hold_load",
                                          [](RyParser*) {
                                              ++gHeldLoads;
                                              while (!gLoadLetGo)
                                                  std::this_thread::yield();
                                          }},
                                         {nullptr, nullptr}};
    Level_SetConfigCommandTables(kHold, nullptr);
    root_->Write("levels\\Hub\\next.txt", "hold_load\n");
    gLoadLetGo = false;
    LevelFiles(1);
    levels_[4].areaIndex = 0; // "far" is of the area too
    LevelFiles(4);
    gHeldLoads = 0;
    Lead(door, 1);
    Level_UpdateStreaming(world);
    EXPECT_EQ(gLoadingLevel, 1);
    EXPECT_EQ(gRequestedLevel, 1);
    while (gHeldLoads == 0)
        std::this_thread::yield();
    ASSERT_NE(RyBgProcGetState(), nullptr) << "the job runs";
    Lead(door, 3);
    Level_UpdateStreaming(world);
    EXPECT_EQ(gLoadAbort, 0);
    // A new target while the job runs raises the abort flag once.
    {
        std::lock_guard<std::mutex> hold(gNoteLock);
        rec_.calls.clear();
    }
    Lead(door, 4);
    Level_UpdateStreaming(world);
    Level_UpdateStreaming(world);
    EXPECT_EQ(gLoadAbort, 1);
    {
        std::lock_guard<std::mutex> hold(gNoteLock);
        int aborts = 0;
        for (const std::string& c : rec_.calls)
            aborts += c == "fw 4003";
        EXPECT_EQ(aborts, 1);
    }
    // The job goes on and stops at the flag.
    gLoadLetGo = true;
    while (gLoadingLevel != -1)
        Framework_RunHandedOverSteps();
    RyBgProcFlush();
    EXPECT_EQ(gLastLoadedLevel, -1) << "the stopped load";
    EXPECT_EQ(WorldInfo_A()->loaded, 0);
    // The job has ended; the next frame starts the new load, which runs through.
    Level_SetConfigCommandTables(kBeforeLoadNotes, kAfterLoadNotes);
    Level_UpdateStreaming(world);
    EXPECT_EQ(gRequestedLevel, 4);
    EXPECT_EQ(gLoadAbort, 0);
    while (gLoadingLevel != -1)
        Framework_RunHandedOverSteps();
    RyBgProcFlush();
    EXPECT_EQ(gLastLoadedLevel, 4);
    EXPECT_EQ(WorldInfo_A()->loaded, 1);
    EXPECT_EQ(WorldInfo_A()->levelIndex, 4);
    EXPECT_EQ(gActiveWorld, world) << "the streamed level waits in the world not played";
}

// A load job that cannot be posted leaves the loader as it was, so the next
// frame tries again once the background thread takes work.
TEST_F(WorldLoadTest, StreamingWhoseJobCannotBePostedTriesAgain)
{
    BackgroundThread thread;
    ASSERT_TRUE(thread.ok());
    Load(0);
    Level_PostLevelStarted();
    gGameTimers.play.frames = 3;
    WorldInfo* world = gActiveWorld;
    world->areaAtPreparation = &areas_[0];
    StandFirstPlayer();
    DoorTo(world, 1, 0.0f, -2.0f);
    LevelFiles(1);
    gLoadStatus = 5;
    const int32_t requested = gRequestedLevel.load();

    // Without its queue the background thread refuses every job.
    RyThreadQueue<8>* queue = std::exchange(RyBgProcGlobal()->queue, nullptr);
    Level_UpdateStreaming(world);
    RyBgProcGlobal()->queue = queue;
    EXPECT_EQ(gStreamTarget, 1);
    EXPECT_EQ(gLoadingLevel, -1) << "no job runs that would clear it";
    EXPECT_EQ(gRequestedLevel, requested);
    EXPECT_EQ(gLoadStatus, 5);

    // The next frame posts the load again; it runs through on the background
    // thread (which may already have finished it when the update returns).
    Level_UpdateStreaming(world);
    while (gLoadingLevel != -1)
        Framework_RunHandedOverSteps();
    RyBgProcFlush();
    EXPECT_EQ(gLastLoadedLevel, 1);
    EXPECT_EQ(WorldInfo_A()->levelIndex, 1);
}

TEST_F(WorldLoadTest, OverlaysNameTheCandidateAndTheLoad)
{
    Load(0);
    Level_PostLevelStarted();
    StandFirstPlayer();
    gStreamOverlay = 1;
    DoorTo(gActiveWorld, 1, 0.0f, -2.0f);
    BackgroundThread thread;
    ASSERT_TRUE(thread.ok());
    game::test::PrintedText printed;
    Level_DrawStreamCandidate(gActiveWorld, 0.0f);
    Level_DrawLoadStatus(1, 0.0f); // no job runs: no status
    BackgroundThread::Hold();
    Level_DrawLoadStatus(1, 0.0f);
    gLoadAbort = 1;
    Level_DrawLoadStatus(1, 0.0f);
    BackgroundThread::LetGo();
    std::vector<std::string> lines;
    for (const game::test::PrintedText::Run& run : printed.runs())
        lines.push_back(run.text + " " + std::to_string(run.Red()) + "," + std::to_string(run.Green()) + "," +
                        std::to_string(run.Blue()));
    // White, green and red, halved as the printer keeps every caller's colour.
    const std::vector<std::string> expected = {"''next'' 127,127,127", "Loading ''next'' 0,127,0",
                                               "Aborting ''next'' 127,0,0"};
    EXPECT_EQ(lines, expected);
}

TEST_F(WorldLoadTest, TheGizmoAndCharacterHooksReadTheStartedWorld)
{
    static WorldInfo* prepared;
    static bool initBefore;
    prepared = nullptr;
    initBefore = false;
    static int32_t inits;
    inits = 0;
    levels_[0].callbacks[0] = [](WorldInfo*) { ++inits; };
    // The interactive displays' load follows the level's initialisation.
    static NotingDisplay display;
    static InteractiveDisplay* displays[] = {&display};
    struct Restore {
        ~Restore() { theInteractiveDisplayManager.Reset(); }
    } restore;
    theInteractiveDisplayManager.displays = displays;
    theInteractiveDisplayManager.count = 1;
    gInitsAtDisplayLoad = &inits;
    Load(0);
    WorldInfo* w = gLoadingWorld;
    prepared = gDisplayLoadWorld;
    initBefore = gInitsSeenAtDisplayLoad == 1;
    gInitsAtDisplayLoad = nullptr;
    EXPECT_EQ(prepared, w); // after the level's initialisation
    EXPECT_TRUE(initBefore);
    EXPECT_EQ(GizmoWorld_GizmoSys(w), w->gizmoSys);
    EXPECT_EQ(GizmoWorld_Container(w), w->container);
    w->instanceByte = 7;
    EXPECT_EQ(GizmoWorld_InstanceByte(w), 7);
    CharacterPool pool;
    w->characterPool = &pool;
    Level_PostLevelStarted();
    EXPECT_EQ(gCharacterLevel.pool, &pool);
    Level_PostLevelEnding();
    EXPECT_EQ(gCharacterLevel.pool, nullptr);
    WorldInfo_Unload(w); // while the world's pool still exists
}

TEST_F(WorldLoadTest, TheLevelsAntinodePoolComesFromItsBufferWithTheLevelsCount)
{
    Scenes({"levels\\Hub\\hub.gsc"});
    levels_[0].maxGameAntinodes = 5;
    Load(0);
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w->antinodes, nullptr);
    EXPECT_EQ(w->antinodes->capacity, 5);
    EXPECT_EQ(w->antinodes->world, w);
    EXPECT_GE(reinterpret_cast<uint8_t*>(w->antinodes), w->bufferStart);
    EXPECT_LE(reinterpret_cast<uint8_t*>(w->antinodes->nodes + 5), w->bufferCursor);
    EXPECT_NE(GameAntinode_Add(w->antinodes, nullptr, 1.0f, 0, 0, 1, 0, 0), nullptr);
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->antinodes, nullptr);

    levels_[0].maxGameAntinodes = 0;
    Load(0);
    EXPECT_EQ(gLoadingWorld->antinodes, nullptr);
    WorldInfo_UnloadAll(1);
}

// The effects thing learns that a level's data is in once the lighting step
// has run; a load stopped before that step leaves it as it was.
TEST_F(WorldLoadTest, TheLightingStepMarksTheEffectsThingsLevelData)
{
    const bool made = FrameworkGlobals_Get() == nullptr;
    if (made)
        FrameworkGlobals_Initialise(1, 0xFFFF);
    FrameworkGlobals* globals = FrameworkGlobals_Get();
    ASSERT_NE(globals, nullptr);
    const uint8_t kept = globals->globalEffects.levelData;
    globals->globalEffects.levelData = 0;
    Scenes({"levels\\Hub\\hub.gsc"});

    // The hub's text stops the load in its before-load pass, long before the lighting.
    static const RyParCommand kStop[] = {{"stop_load", [](RyParser*) { gLoadAbort = 1; }}, {nullptr, nullptr}};
    Level_SetConfigCommandTables(kStop, nullptr);
    root_->Write("levels\\Hub\\hub.txt", "stop_load\n");
    Load(0);
    EXPECT_EQ(globals->globalEffects.levelData, 0);
    gLoadAbort = 0;
    WorldInfo_UnloadAll(1);

    Load(1);
    EXPECT_EQ(gLoadingWorld->loaded, 1);
    EXPECT_EQ(globals->globalEffects.levelData, 1);
    WorldInfo_UnloadAll(1);
    globals->globalEffects.levelData = kept;
    if (made)
        FrameworkGlobals_Destroy();
}

TEST_F(WorldLoadTest, TheLevelsCartTableComesFromItsBufferAfterTheLevelsInitialisation)
{
    Scenes({"levels\\Hub\\hub.gsc"});
    const int32_t savedRider = gMinecartRiderType;
    gMinecartRiderType = 7;
    levels_[0].cartCount = 3;
    Load(0);
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w->cartTable, nullptr);
    EXPECT_EQ(w->cartTable->count, 3);
    EXPECT_EQ(w->cartTable->usedCount, 0);
    EXPECT_EQ(w->cartTable->riderType, 7u);
    EXPECT_GE(reinterpret_cast<uint8_t*>(w->cartTable), w->bufferStart);
    EXPECT_LE(reinterpret_cast<uint8_t*>(w->cartTable->records + 3), w->bufferCursor);
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(w->cartTable, nullptr);

    levels_[0].cartCount = 0;
    Load(0);
    EXPECT_EQ(gLoadingWorld->cartTable, nullptr);
    WorldInfo_UnloadAll(1);
    gMinecartRiderType = savedRider;
}

TEST_F(WorldLoadTest, SceneBoundsStartAtTheOrigin)
{
    RyWords4 boxes[2];
    const float centre[4] = {5, 6, 7, 0}, half[4] = {1, 1, 1, 0};
    std::memcpy(boxes[0].w, centre, sizeof centre);
    std::memcpy(boxes[1].w, half, sizeof half);
    RyGScene scene;
    scene.boundsA = 0x80000001u;
    scene.boundsListA.data = boxes;
    scene.boundsListA.count = 2;
    WorldInfo w;
    w.levelScene = &scene;
    WorldInfo_ComputeSceneBounds(&w);
    const float expected[6] = {0, 0, 0, 6, 7, 8};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(w.sceneBounds[i], expected[i]);
    scene.boundsListA.data = nullptr;
    scene.boundsListA.count = 0;
}

std::atomic<int> gBlockedLoads{0};
std::atomic<int> gSleeps{0};

TEST_F(WorldLoadTest, EndToEndOnTheBackgroundThreadUnderTheListenerSection)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\Hub\\hub.txt", "portaldoor door1 2 trigger_at_end\nportaldoor missing 3\n");
    root.Write("levels\\Hub\\next.txt", "portaldoor door1 1\n");
    gWorldLoad.sleepMs = [](uint32_t ms) {
        Note("sleep " + std::to_string(ms));
        ++gSleeps;
        Sleep(ms);
    };
    auto savedFind = gPortalDoorFindSpecial;
    gPortalDoorFindSpecial = [](RyGScene* scene, RyHSpecial* handle, const char* name) {
        handle->scene = scene;
        handle->special = nullptr;
        return std::strcmp(name, "door1") == 0 ? 1 : 0;
    };
    Scenes({"levels\\Hub\\hub.gsc", "levels\\Hub\\next.gsc"});
    BackgroundThread background;
    ASSERT_TRUE(background.ok());

    // The first load runs on the background thread while the main thread steps the active world.
    gRequestedLevel = 0;
    gLoadingLevel = 0;
    ASSERT_NE(PostLevelLoad(), nullptr);
    while (gLoadingLevel != -1)
        WorldInfo_RefreshSetActivity(gActiveWorld);
    RyBgProcFlush();
    WorldInfo* b = WorldInfo_B();
    ASSERT_EQ(b->loaded, 1);
    ASSERT_EQ(b->portalDoorCount, 1);
    EXPECT_EQ(b->portalDoors[0].group, 2);
    EXPECT_TRUE(Called("fw 4001"));
    Level_PostLevelStarted();
    EXPECT_TRUE(Called("fw 4004"));
    EXPECT_EQ(gActiveWorld, b);
    gGameTimers.play.frames = 3; // streaming waits for the level's first frames of play

    // The second load streams into A and stops midway when the target changes.
    b->areaAtPreparation = &areas_[0];
    // Its text holds the load in the before-load pass until it is told to stop.
    static const RyParCommand kHold[] = {{"hold_load",
                                          [](RyParser*) {
                                              ++gBlockedLoads;
                                              while (!gLoadAbort)
                                                  std::this_thread::yield();
                                          }},
                                         {nullptr, nullptr}};
    Level_SetConfigCommandTables(kHold, nullptr);
    root.Write("levels\\Hub\\next.txt", "hold_load\nportaldoor door1 1\n");
    StandFirstPlayer();
    GizmoDoor* ahead = DoorTo(b, 1, 0.0f, -2.0f);
    Level_UpdateStreaming(b);
    ASSERT_EQ(gLoadingLevel, 1);
    while (gBlockedLoads == 0)
        std::this_thread::yield();
    levels_[4].areaIndex = 0; // a level of the area the job does not load
    Lead(ahead, 4);
    Level_UpdateStreaming(b);
    EXPECT_EQ(gLoadAbort, 1);
    while (gLoadingLevel != -1)
        std::this_thread::yield();
    RyBgProcFlush();
    WorldInfo* a = WorldInfo_A();
    EXPECT_EQ(a->loaded, 0);
    EXPECT_EQ(a->inUse, 1u);
    EXPECT_EQ(gLastLoadedLevel, -1);

    // Unloading both waits for a running job in 10 ms steps, and delivers
    // 0x4006 inside the held section from the main thread.
    Listener inContainer("container");
    CMListBase::PushBack(&b->container->listeners, &inContainer);
    Game_SetLoading(0);
    std::atomic<int> running{0};
    static std::atomic<int>* runningFlag;
    runningFlag = &running;
    RyBgProcPost(
        [](RyBgProcMessage*) {
            *runningFlag = 1;
            // Ends only once the unload has asked it to and polled at least once.
            while (!gLoadAbort || gSleeps == 0)
                std::this_thread::yield();
        },
        nullptr, nullptr, 0);
    while (!running)
        std::this_thread::yield();
    rec_.calls.clear();
    WorldInfo_UnloadAll(1);
    EXPECT_TRUE(Called("sleep 10"));
    EXPECT_TRUE(Called("container 4006")) << ::testing::PrintToString(rec_.calls);
    EXPECT_EQ(a->inUse + b->inUse, 0u);
    RyBgProcFlush();

    gPortalDoorFindSpecial = savedFind;
    gBlockedLoads = 0;
    gSleeps = 0;
}

} // namespace

namespace {

// The level text pak, read from the data root, sits at the top of the level
// buffer while the texts are read, only when it and its alignment fit above
// the cursor; it is given back afterwards.
TEST_F(WorldLoadTest, TheTextPakSitsAtTheTopOfTheBufferOnlyWhenItFits)
{
    static WorldInfo* loading;
    static ptrdiff_t endDuringText;
    static bool heldDuringText;
    ry::test::FileLayerRoot& root = *root_;
    // The hub's text is in the pak only.
    const std::string pak = LevelsTest_OneFilePak("Hub\\hub.txt", "text_seen\n" + std::string(990, ' '));
    root.Write("levels\\LEVELSTXT.pak", pak);
    // The text's before-load pass runs while the pak is still held.
    static const RyParCommand kSeen[] = {{"text_seen",
                                          [](RyParser*) {
                                              loading = gConfigWorld;
                                              endDuringText = gConfigWorld->bufferEnd - gConfigWorld->bufferStart;
                                              heldDuringText = gHeldLevelTextPak != nullptr;
                                          }},
                                         {nullptr, nullptr}};
    Level_SetConfigCommandTables(kSeen, nullptr);
    rec_.levelTexts = false;
    WorldInfo* a = WorldInfo_A();
    const ptrdiff_t full = a->bufferEnd - a->bufferStart;
    Load(0);
    ASSERT_NE(loading, nullptr);
    ASSERT_EQ(loading->bufferEnd - loading->bufferStart, full); // both buffers are alike
    EXPECT_TRUE(heldDuringText);
    EXPECT_EQ(endDuringText, full - ptrdiff_t(pak.size()) - 16);
    EXPECT_EQ(loading->bufferEnd - loading->bufferStart, full); // given back
    EXPECT_EQ(gHeldLevelTextPak, nullptr);

    // Too big for the room above the cursor: the texts come from files.
    root.Write("levels\\LEVELSTXT.pak", LevelsTest_OneFilePak("Hub\\hub.txt", std::string(size_t(full), 'x')));
    root.Write("levels\\Hub\\next.txt", "text_seen\n");
    endDuringText = 0;
    loading = nullptr;
    Load(1);
    ASSERT_NE(loading, nullptr) << "the file's text";
    EXPECT_FALSE(heldDuringText);
    EXPECT_EQ(endDuringText, full);
}

} // namespace

TEST_F(WorldLoadTest, ABuilderLevelGetsItsRecordFirstAndTheBuilderStartUpBeforeItsSoundsAreBound)
{
    Load(0);
    EXPECT_EQ(gLoadingWorld->builderRecord, nullptr);
    WorldInfo_UnloadAll(1);

    // The record is the first thing the built level takes from its buffer.
    levels_[1].flags2 = kLevel2BuiltByBuilder;
    Load(1);
    WorldInfo* w = gLoadingWorld;
    ASSERT_NE(w->builderRecord, nullptr);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(w->builderRecord), w->bufferStart);
    EXPECT_EQ(w->loaded, 1);
}

TEST_F(WorldLoadTest, TheFinishedLevelsEventCarriesTheWorldsProgressWord)
{
    struct ProgressListener : IFrameworkEventListener {
        ProgressListener() : IFrameworkEventListener(0xFFFFFFFFu) {}
        int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
        {
            if (type == kEventInGameFrame)
                word = static_cast<ThingLevelData*>(event)->words[0];
            return 1;
        }
        uint32_t word = 0;
    } progress;
    CMListBase::PushBack(&framework_.listeners, &progress);
    Load(0);
    Level_PostLevelStarted();
    gCurrentWorld->progressWord = 0x2A;
    Level_PostFinished(gCurrentWorld);
    EXPECT_TRUE(Called("fw 400e"));
    EXPECT_EQ(progress.word, 0x2Au);
    // Without a world the event still goes out, with no progress.
    progress.word = 7;
    Level_PostFinished(nullptr);
    EXPECT_EQ(progress.word, 0u);
    CMListBase::RemoveItem(&framework_.listeners, &progress);
}

TEST_F(WorldLoadTest, TheFlowComesFromWhereTheGizmoFileCameAndTheComplexGizmosAreBoundBeforeTheFlowTargets)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\Hub\\hub.git", "FlowBox {\n\tBoxID 0\n}\n");
    root.Write("levels\\Shared\\base.git", "FlowBox {\n\tBoxID 0\n}\nFlowBox {\n\tBoxID 1\n}\n");
    Load(0);
    ASSERT_NE(gLoadingWorld->flow, nullptr);
    EXPECT_EQ(gLoadingWorld->flow->boxes.count, 1u);
    WorldInfo_UnloadAll(1);

    // The gizmo file of the common path brings the common flow.
    char common[8] = "Shared";
    char commonFile[8] = "base";
    levels_[1].commonFolder = common;
    std::strcpy(levels_[1].commonFile, commonFile);
    rec_.gizmoFileLoads = false;
    Load(1);
    EXPECT_STREQ(gLoadingWorld->commonPath, "levels\\Shared\\base");
    ASSERT_NE(gLoadingWorld->flow, nullptr);
    EXPECT_EQ(gLoadingWorld->flow->boxes.count, 2u) << "the common flow";
    WorldInfo_UnloadAll(1);
}

TEST_F(WorldLoadTest, ALevelsFlowFileIsReadIntoTheWorldAndFreedAtUnload)
{
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\Hub\\hub.git", "FlowBox {\n\tBoxID 0\n}\nFlowBox {\n\tBoxID 1\n}\n");
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_NE(world->flow, nullptr);
    EXPECT_EQ(world->flow->boxes.count, 2u);
    EXPECT_EQ(GizmoWorld_LevelFlow(world), world->flow);
    WorldInfo_Unload(world);
    EXPECT_EQ(world->flow, nullptr); // freed: the leak check sees no box left behind
}

// The load makes the container's own things before any level event, and a
// level that asks for effect data gets it only with both framework switches
// on; the unload gives it back.
TEST_F(WorldLoadTest, TheLoadMakesTheContainersSystemsAndTheEffectDataOfALevelThatAsksForIt)
{
    ry::test::FrameworkGlobalsKept kept;
    // Effect data loaded before this test (by another) is set aside and put back.
    EffectScriptStore* const keptScripts = gEffectScripts;
    const int32_t keptLoads = gEffectScriptLoads;
    gEffectScripts = nullptr;
    gEffectScriptLoads = 0;
    GameFramework framework;
    gGameFramework = &framework;
    gLevelContainerManager = &framework.levelContainers;
    ry::test::FileLayerRoot& root = *root_;
    root.Write("stuff\\vfx\\vfx.cfg", "Begin Glow\nEnd\n");
    framework.options.effectsConfig = "stuff\\vfx\\vfx.cfg";
    framework.options.flags12[11] = 1;
    levels_[0].flags3 |= 1u << 27; // "use_vfx"
    levels_[1].flags3 |= 1u << 27;

    struct Case {
        int32_t level;
        uint8_t perLevel;
        bool loads;
    };
    for (const Case& c : {Case{0, 0, false}, Case{1, 1, true}}) {
        framework.options.flags12[1] = c.perLevel;
        Load(c.level);
        WorldInfo* world = gLoadingWorld;
        LevelContainer* container = world->container;
        ASSERT_NE(container, nullptr) << c.level;
        EXPECT_NE(container->aiManager, nullptr);
        EXPECT_NE(container->vfxThing, nullptr);
        EXPECT_NE(container->decalManager, nullptr);
        EXPECT_NE(container->effectsManager, nullptr);
        EXPECT_EQ(gEffectScripts != nullptr, c.loads) << int(c.perLevel);
        EXPECT_EQ(EffectScript_Find("Glow") >= 0, c.loads) << int(c.perLevel);
        WorldInfo_Unload(world);
        EXPECT_EQ(gEffectScripts, nullptr);
        EXPECT_EQ(gEffectScriptLoads, 0);
    }

    // Data loaded before the level (at start-up) outlives the level's unload.
    ASSERT_TRUE(EffectScript_LoadOnce());
    Load(1);
    WorldInfo_Unload(gLoadingWorld);
    EXPECT_EQ(gEffectScriptLoads, 1);
    EXPECT_GE(EffectScript_Find("Glow"), 0);
    EffectScript_Release();
    EXPECT_EQ(gEffectScripts, nullptr);
    gEffectScripts = keptScripts;
    gEffectScriptLoads = keptLoads;
}

namespace {

std::atomic<bool>* gJobsEnded = nullptr;
std::atomic<int> gRegisteredOnTheLists{-1};

// A thing of a level container that notes when it is deleted.
struct NotingThing : BaseThing {
    const char* GetName() const override { return "noting"; }
    ~NotingThing() override { *deleted = true; }
    std::atomic<bool>* deleted = nullptr;
};

// A thing of the main thread's process pass that posts the load job, as the
// streaming step does from inside a frame, and waits inside its update until
// the job has ended or waits for the main thread.
struct PostingThing : BaseThing {
    const char* GetName() const override { return "posting"; }
    void Update(ThingProcessData*, const int32_t*, int32_t) override
    {
        posted = PostLevelLoad() != nullptr;
        // Jobs run in the order posted.
        RyBgProcPost([](RyBgProcMessage*) { *gJobsEnded = true; }, nullptr, nullptr, 0);
        while (!Framework_HandOverWaiting() && !*gJobsEnded)
            std::this_thread::yield();
        deletedInWalk = *watched;
        activeInWalk = gLevelContainerManager->IsActive(container);
    }
    std::atomic<bool>* watched = nullptr;
    const LevelContainer* container = nullptr;
    bool posted = false;
    bool deletedInWalk = false;
    bool activeInWalk = false;
};

} // namespace

// The load job on the background thread unloads a world while the main
// thread is inside its frame's process pass: the world's things stay on the
// lists that pass walks, and alive, and its container on the active list
// the frame walks, until the main thread's safe point takes them off; the
// things the job's load registers reach the lists at the safe point after
// the job. The job unloads the world not active, or, for the titles level,
// world A while its level is still started.
TEST_F(WorldLoadTest, ABackgroundUnloadKeepsWhatTheMainThreadsFrameWalksUntilItsSafePoint)
{
    ry::test::FrameworkGlobalsKept kept;
    // The text's before-load pass runs after the container's systems are made.
    static const RyParCommand kScheduleCommand[] = {
        {"note_pass",
         [](RyParser*) {
             if (RyBgProcIsThread() && gConfigWorld)
                 gRegisteredOnTheLists = LevelContainerManager_Schedules(gLevelContainerManager, gConfigWorld->container);
         }},
        {nullptr, nullptr}};
    Level_SetConfigCommandTables(kScheduleCommand, nullptr);
    BackgroundThread background;
    ASSERT_TRUE(background.ok());

    struct Case {
        const char* name;
        bool startedActive; // the unloaded world's level is started and active
        int32_t request;
    };
    for (const Case& c : {Case{"the world not active", false, 1}, Case{"the started titles world", true, 2}}) {
        SCOPED_TRACE(c.name);
        GameFramework framework;
        gGameFramework = &framework;
        LevelContainerManager* manager = &framework.levelContainers;
        gLevelContainerManager = manager;
        gActiveWorld = gLoadingWorld = WorldInfo_A();

        // World B holds level 0 while world A is active; or A holds level 1,
        // started after B's, and is the active world.
        Load(0);
        WorldInfo* world = gLoadingWorld;
        ASSERT_EQ(world, WorldInfo_B());
        if (c.startedActive) {
            Level_PostLevelStarted();
            Level_PostLevelEnding();
            Load(1);
            world = gLoadingWorld;
            ASSERT_EQ(world, WorldInfo_A());
            Level_PostLevelStarted();
            ASSERT_EQ(gActiveWorld, world);
        }
        ASSERT_NE(world->container, nullptr);
        LevelContainer* container = world->container;
        EXPECT_EQ(manager->IsActive(container), c.startedActive);
        std::atomic<bool> deleted{false};
        auto* noting = new NotingThing;
        noting->deleted = &deleted;
        LevelContainer::AddThing(container, noting);
        const int32_t late = 50, early = 1;
        ASSERT_TRUE(manager->AddProcessThing(noting, &late, 0));

        std::atomic<bool> jobsEnded{false};
        gJobsEnded = &jobsEnded;
        gRegisteredOnTheLists = -1;
        PostingThing posting;
        posting.thingFlags = 0;
        posting.watched = &deleted;
        posting.container = container;
        ASSERT_TRUE(manager->AddProcessThing(&posting, &early, 0));
        LevelFiles(c.request); // the job loads it on the background thread
        gRequestedLevel = c.request;
        gLoadingLevel = c.request;
        ThingProcessData data;
        data.container = -1;
        framework.ProcessThings(&data);
        EXPECT_TRUE(posting.posted);
        EXPECT_FALSE(posting.deletedInWalk) << "the job deleted a thing of the pass being walked";
        EXPECT_EQ(posting.activeInWalk, c.startedActive) << "the job changed the active containers";

        // The main thread's safe point lets the job go on; while a hand-over
        // waits the job runs, so the things its load registers stay waiting.
        bool handedOver = false, activeAfterSafePoint = false;
        while (!jobsEnded) {
            if (Framework_HandOverWaiting()) {
                Framework_RunHandedOverSteps();
                // Only the pointer is compared: the job may have deleted the container.
                if (!handedOver)
                    activeAfterSafePoint = manager->IsActive(container);
                handedOver = true;
            }
            std::this_thread::yield();
        }
        RyBgProcFlush();
        EXPECT_TRUE(handedOver);
        EXPECT_FALSE(activeAfterSafePoint) << "the frame would walk the container the job deletes";
        EXPECT_TRUE(deleted);
        EXPECT_EQ(world->levelIndex, c.request);
        ASSERT_NE(world->container, nullptr);
        bool listed = false;
        for (ThingRegistrationNode* node = manager->process.first; node; node = node->next)
            listed = listed || node->registration->thing == noting;
        EXPECT_FALSE(listed);
        EXPECT_EQ(gRegisteredOnTheLists, 0) << "the job's load put its container's things on the lists";
        Framework_RunHandedOverSteps();
        EXPECT_TRUE(LevelContainerManager_Schedules(manager, world->container)) << "taken in once the job has ended";

        WorldInfo_UnloadAll(1);
        LevelContainerManager_RemoveThing(manager, &posting);
        gJobsEnded = nullptr;
    }
}

namespace {

// A scene in the engine's file format with one special and nothing drawn.
std::string PlainScene(const char* special)
{
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    ry::test::SceneSpecial s;
    s.name = names.Add(special);
    f.names = names.Chunk();
    f.display = ry::test::DisplayWithSpecials({s});
    return f.Bytes();
}

} // namespace

namespace {

std::atomic<uint32_t> gFramesBegun{0};

// Told of each scene the background unload takes out, before its slot is
// cleared: it holds the job until the main thread has begun another frame, so
// that frame's walk of the table meets the clear and the scenes' destruction.
struct FrameAwaitingWatcher : BaseEditor {
    void SceneRemoved(int32_t slot) override
    {
        if (!RyBgProcIsThread())
            return;
        removed.push_back(slot);
        // The frame updates the scenes of active containers outside the lock.
        activeAtRemoval = activeAtRemoval || gLevelContainerManager->IsActive(container);
        const uint32_t seen = gFramesBegun.load();
        while (gFramesBegun.load() == seen)
            std::this_thread::yield();
    }
    std::vector<int32_t> removed;
    const LevelContainer* container = nullptr;
    bool activeAtRemoval = false;
};

} // namespace

// A started level unloaded by a background job while the main thread keeps
// running whole frames: every frame walks the scene table and sets its scenes'
// visibility while the job clears the level's slots and destroys its scenes,
// and the frames neither stall on the job nor, as the sanitizer sees them,
// touch a scene it has destroyed.
TEST_F(WorldLoadTest, FramesRunThroughABackgroundUnloadOfTheStartedLevelsScenes)
{
    ry::test::FrameworkGlobalsKept kept;
    GameFramework framework;
    gGameFramework = &framework;
    gLevelContainerManager = &framework.levelContainers;
    framework.frame.renderThings = 0; // the table walk without the engine's draw
    root_->Write("levels\\Hub\\hub_ruv.gsc", PlainScene());
    BackgroundThread background;
    ASSERT_TRUE(background.ok());
    auto* const savedObserver = gFrameworkFrameObserver;
    gFrameworkFrameObserver = [] { ++gFramesBegun; };
    // The frame's clock without the engine's system update: a fixed step.
    const FrameworkEngine savedEngine = gFrameworkEngine;
    gFrameworkEngine.updateSystem = [] { return 1.0f / 30.0f; };

    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_EQ(world->loaded, 1);
    Level_PostLevelStarted();
    const int32_t slot = world->sceneSlots[0];
    ASSERT_GE(slot, 0);
    auto* scene = reinterpret_cast<const RyGScene*>(gLevelEditor.slots[slot].scene);
    ASSERT_EQ(scene, world->levelScene);
    std::vector<int32_t> held;
    for (int32_t s : world->sceneSlots)
        if (s != -1)
            held.push_back(s);
    EXPECT_TRUE(framework.RunFrame());
    EXPECT_TRUE(RySceneShown(scene)) << "the started level's scene shows";

    FrameAwaitingWatcher watcher;
    watcher.container = world->container;
    EXPECT_TRUE(framework.levelContainers.IsActive(world->container));
    gLevelEditor.watchers.Append(&watcher);
    static WorldInfo* unloading;
    static std::atomic<bool> unloaded;
    unloading = world;
    unloaded = false;
    ASSERT_NE(RyBgProcPost(
                  [](RyBgProcMessage*) {
                      WorldInfo_Unload(unloading);
                      unloaded = true;
                  },
                  nullptr, nullptr, 0),
              nullptr);
    uint32_t framesDuring = 0;
    while (!unloaded) {
        EXPECT_TRUE(framework.RunFrame());
        ++framesDuring;
    }
    RyBgProcFlush();
    gLevelEditor.watchers.Unlink(&watcher);

    EXPECT_EQ(watcher.removed, held) << "each of the level's slots is taken out on the job's thread";
    EXPECT_GE(framesDuring, held.size()) << "a frame began during each removal";
    EXPECT_FALSE(watcher.activeAtRemoval) << "the frame would update a scene the job takes out";
    EXPECT_EQ(world->inUse, 0u);
    for (int32_t s : held) {
        EXPECT_EQ(gLevelEditor.slots[s].state, kSceneSlotFree);
        EXPECT_EQ(gLevelEditor.slots[s].scene, nullptr);
    }
    EXPECT_TRUE(framework.RunFrame()) << "a frame after the unload walks the cleared table";

    gFrameworkEngine = savedEngine;
    gFrameworkFrameObserver = savedObserver;
}

// The level's physics through the real load: the container's physics scene
// becomes the world's under the game's gravity and takes the bodies of the
// scene's physics file; the start makes it the collision world, where a ray
// finds the floor; the unload takes the characters' bodies out of it and
// clears the collision world before the scene goes with its container.
TEST_F(WorldLoadTest, TheLevelsPhysicsSceneServesTheWorldFromLoadToUnload)
{
    ry::test::FrameworkGlobalsKept kept;
    GameFramework framework;
    gGameFramework = &framework;
    gLevelContainerManager = &framework.levelContainers;
    ry::test::FileLayerRoot& root = *root_;
    root.Write("levels\\Hub\\hub_ruv.gsc", PlainScene());
    ry::test::KineBox floor{"floor", {0.0f, -0.5f, 0.0f}, {10.0f, 0.5f, 10.0f}, 0};
    root.Write("levels\\Hub\\hub.kne", ry::test::KineBoxFile({floor}));
    levels_[0].flags |= kLevelTerrainBit;
    std::vector<CharacterInstance> instances(kCharacterPoolSize);
    CharacterPool pool;
    pool.instances = instances.data();
    // The level start makes the pool's records the game's character list.
    struct KeptList {
        CharacterInstance* instances = gCharacterInstances;
        int32_t count = gCharacterCount;
        ~KeptList()
        {
            gCharacterInstances = instances;
            gCharacterCount = count;
        }
    } keptList;

    const uint32_t displaysBefore = rySceneDisplayCount;
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_EQ(world->loaded, 1);
    EXPECT_EQ(rySceneDisplayCount, displaysBefore + 1) << "the level scene draws";
    auto* kine = dynamic_cast<KineManager*>(LevelContainer_GetManager(world->container, kManagerKine));
    ASSERT_NE(kine, nullptr);
    KineScene* physics = world->physicsScene;
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(physics, kine->scene);
    EXPECT_EQ(physics->GetGravity(), -5.0f);
    const int32_t slot = world->sceneSlots[0];
    ASSERT_GE(slot, 0);
    EXPECT_EQ(gLevelEditor.slots[slot].container, world->container);
    ASSERT_NE(kine->rigids.first, nullptr) << "the physics file's floor";
    EXPECT_STREQ(kine->rigids.first->body->name, "floor");
    EXPECT_EQ(kine->rigids.first->body->scene, physics);
    EXPECT_EQ(Collision_GetWorld(), nullptr) << "not before the level starts";
    // The level's special system, under which its objects are announced.
    ASSERT_NE(world->specialSystem, nullptr);
    EXPECT_EQ(world->specialSystem->owner, world);
    EXPECT_EQ(world->specialSystem->ownerKind, 0);

    world->characterPool = &pool;
    Level_PostLevelStarted();
    EXPECT_EQ(Collision_GetWorld(), physics);
    EXPECT_EQ(Collision_GetLevelData(), world->terrainScene);
    EXPECT_NE(world->terrainScene, nullptr);
    EXPECT_EQ(RyGetCollisionScene(), physics);
    EXPECT_EQ(RyGetCollisionSceneIndex(), -1);
    EXPECT_EQ(RyGetCollisionSceneMode(), 3);
    EXPECT_EQ(gLevelEditor.slots[slot].flags & (kSceneSlotActive | kSceneSlotVisible),
              kSceneSlotActive | kSceneSlotVisible);
    // The started level's container is on the framework's active list, so its
    // things run and its scenes show.
    EXPECT_TRUE(framework.levelContainers.IsActive(world->container));
    const float start[3] = {1.0f, 2.0f, 1.0f};
    float down[3] = {0.0f, -5.0f, 0.0f};
    ASSERT_EQ(Collision_CastRay(start, down, 0.0f, 0.0f, 0, 0, 0xFFFF), 1);
    EXPECT_NEAR(start[1] + down[1], 0.0f, 1e-3f) << "the floor's top";

    // A character of the level, its body in the level's scene.
    ASSERT_EQ(gCharacterLevel.physics, physics);
    CharacterInstance& walker = instances[0];
    walker.body = new Character;
    Entity::SetCapsuleGeom(walker.body, 0.3f, 1.0f);
    walker.body->layer = 1;
    const float above[3] = {1.0f, 1.0f, 1.0f};
    KineCharacter_SetPosition(walker.body, above);
    Character_ResetPhysicsBody(&walker, 1);
    ASSERT_EQ(walker.body->scene, physics);
    // Falling, it comes to rest on the floor's top.
    for (int frame = 0; frame < 60; ++frame) {
        const float fall[3] = {0.0f, -5.0f, 0.0f};
        KineCharacter_SetVelocity(walker.body, fall);
        KineContact contacts[8];
        KineContactList list{0, 8, contacts};
        static_cast<Character*>(walker.body)->Move(1.0f / 30.0f, &list);
    }
    float at[3] = {};
    KineCharacter_GetPosition(walker.body, at);
    EXPECT_GT(at[1], 0.0f) << "held up by the floor";
    EXPECT_LT(at[1], 1.5f);

    LevelContainer* const container = world->container;
    Level_PostLevelEnding();
    EXPECT_FALSE(framework.levelContainers.IsActive(container)) << "retired at the level's ending";
    WorldInfo_Unload(world);
    EXPECT_EQ(walker.body->scene, nullptr) << "out before its scene went";
    EXPECT_EQ(Collision_GetWorld(), nullptr);
    EXPECT_EQ(Collision_GetLevelData(), nullptr);
    EXPECT_EQ(RyGetCollisionScene(), nullptr);
    EXPECT_EQ(world->physicsScene, nullptr);
    EXPECT_EQ(world->specialSystem, nullptr);
    EXPECT_EQ(gLevelEditor.slots[slot].state, kSceneSlotFree);
    // Nothing may still draw from the buffer the next level reuses.
    EXPECT_EQ(rySceneDisplayCount, displaysBefore);
    CharacterPool_Clear(&pool); // frees the body with its record
    EXPECT_EQ(walker.body, nullptr);
}

// A character-carried platform through the real load: the level text names
// the carrying type and the scene's "raft", whose physics body the scene's
// physics file gives it. The level start binds the raft's body to the first
// character of the type as its blocker body; every frame the raft, body and
// all, follows its carrier, and it hides once the carrier is gone.
TEST_F(WorldLoadTest, ALevelsCarriedPlatformTakesItsBodyToItsCarrierAndFollowsIt)
{
    ry::test::FrameworkGlobalsKept kept;
    GameFramework framework;
    gGameFramework = &framework;
    gLevelContainerManager = &framework.levelContainers;
    struct KeptCharacters {
        CharListEntry* list = gCharList;
        int32_t listCount = gCharListCount;
        CharacterInstance* instances = gCharacterInstances;
        int32_t count = gCharacterCount;
        float clock = gGameTimers.play.time;
        ~KeptCharacters()
        {
            gCharList = list;
            gCharListCount = listCount;
            gCharacterInstances = instances;
            gCharacterCount = count;
            gGameTimers.play.time = clock;
        }
    } keptCharacters;
    CharListEntry chars[2] = {};
    std::strcpy(chars[0].name, "Walker");
    std::strcpy(chars[1].name, "Turtle");
    gCharList = chars;
    gCharListCount = 2;
    root_->Write("levels\\Hub\\hub_ruv.gsc", PlainScene("raft"));
    ry::test::KineBox raft{"raft", {0.0f, 0.25f, 0.0f}, {1.0f, 0.25f, 1.0f}, 2}; // keyframed: it is carried
    root_->Write("levels\\Hub\\hub.kne", ry::test::KineBoxFile({raft}));
    Texts("char_platform Turtle raft\n");
    std::vector<CharacterInstance> instances(kCharacterPoolSize);
    CharacterPool pool;
    pool.instances = instances.data();

    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_EQ(world->loaded, 1);
    CharPlatformTable* table = world->charPlatforms;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->count, 1);
    auto* kine = dynamic_cast<KineManager*>(LevelContainer_GetManager(world->container, kManagerKine));
    ASSERT_NE(kine, nullptr);
    ASSERT_NE(kine->rigids.first, nullptr);
    Entity* raftBody = kine->rigids.first->body;
    ASSERT_NE(raftBody, nullptr);
    EXPECT_EQ(PhysicsScene_FindBodyByInstance(world->levelScene, RySpecialGetInstance(&table->entries[0].special)),
              raftBody);
    EXPECT_EQ(PhysicsScene_FindBodyByInstance(world->levelScene, 7), nullptr) << "no such instance";

    // A walker, then two turtles: the first turtle carries the raft.
    world->characterPool = &pool;
    Level_PostLevelStarted();
    ASSERT_EQ(gCharacterInstances, instances.data());
    const int16_t types[3] = {0, 1, 1};
    for (int32_t i = 0; i < 3; ++i) {
        instances[size_t(i)].stateFlags = kCharStateMask;
        instances[size_t(i)].typeId = types[i];
        instances[size_t(i)].blockerBody = raftBody; // stale from an earlier level
        for (int32_t k = 0; k < 4; ++k)
            instances[size_t(i)].model[5 * k] = 1.0f;
    }
    ASSERT_EQ(Characters_RecountInstances(), 3);
    CharacterInstance& turtle = instances[1];
    AIGame_LevelStart(world);
    EXPECT_EQ(table->entries[0].body, raftBody);
    EXPECT_EQ(table->entries[0].character, &turtle);
    EXPECT_EQ(turtle.blockerBody, raftBody);
    EXPECT_EQ(instances[0].blockerBody, nullptr);
    EXPECT_EQ(instances[2].blockerBody, nullptr) << "one raft, one carrier";
    EXPECT_EQ(CharPlatforms_FindByBody(table, raftBody), &turtle);

    // The frame's support steps: the raft and its body go where the turtle is.
    turtle.model[12] = 5.0f;
    turtle.model[13] = 2.0f;
    turtle.model[14] = -3.0f;
    gGameTimers.play.time = 4.0f;
    gCurrentWorld = world;
    Characters_SupportSteps();
    const float* m = RySpecialGetMatrix(&table->entries[0].special);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m[12], 5.0f);
    EXPECT_FLOAT_EQ(m[13], 2.0f);
    EXPECT_FLOAT_EQ(m[14], -3.0f);
    EXPECT_TRUE(RySpecialIsVisible(&table->entries[0].special));
    EXPECT_NEAR(raftBody->matrix.row[3].x, 5.0f, 1e-4f) << "the collision moves with it";
    EXPECT_NEAR(raftBody->matrix.row[3].y, 2.0f, 1e-4f);
    EXPECT_NEAR(raftBody->matrix.row[3].z, -3.0f, 1e-4f);
    const float start[3] = {5.0f, 5.0f, -3.0f};
    float down[3] = {0.0f, -5.0f, 0.0f};
    ASSERT_EQ(Collision_CastRay(start, down, 0.0f, 0.0f, 0, 0, 0xFFFF), 1);
    EXPECT_NEAR(start[1] + down[1], 2.25f, 1e-3f) << "a ray finds the raft's top over the turtle";

    // A player falling onto the raft of the floating turtle presses the
    // turtle down by half its vertical speed at the start of the landing step.
    turtle.hoverHeight = 0.3f;
    turtle.verticalSpeed = 0.0f;
    CharacterInstance& lander = instances[3];
    lander.stateFlags = kCharStateMask | kCharPlayerControlled;
    lander.typeId = 0;
    lander.entry = &chars[0];
    lander.playerIndex = 0;
    lander.lifeScale = 1.0f;
    Characters_RecountInstances();
    Character_SetCapsuleFromEntry(&lander);
    Character_UpdateScaledSizes(&lander);
    Character_CreatePhysicsBody(&lander);
    Character_ResetPhysicsBody(&lander, 1);
    const float overRaft[3] = {5.0f, 3.0f, -3.0f};
    Character_SetPosition(&lander, overRaft);
    lander.verticalSpeed = lander.velocity[1] = -4.0f;
    float landingSpeed = 0.0f;
    for (int32_t f = 0; f < 20 && lander.standingOnBody != raftBody; ++f) {
        landingSpeed = lander.verticalSpeed;
        Character_MoveStep(&lander);
    }
    ASSERT_EQ(lander.standingOnBody, raftBody);
    ASSERT_LT(landingSpeed, 0.0f);
    EXPECT_FLOAT_EQ(turtle.verticalSpeed, 0.5f * landingSpeed);

    // Gone: hidden where it was.
    turtle.stateFlags &= ~kCharActive;
    Characters_SupportSteps();
    EXPECT_FALSE(RySpecialIsVisible(&table->entries[0].special));
    EXPECT_FLOAT_EQ(RySpecialGetMatrix(&table->entries[0].special)[12], 5.0f);

    gCurrentWorld = nullptr;
    Level_PostLevelEnding();
    WorldInfo_Unload(world);
    CharacterPool_Clear(&pool);
}

// The spell rules' bolts are bound by name at every level start, the level's
// own types first, and none survives into a level that lacks its type.
TEST_F(WorldLoadTest, TheSpellBoltsAreBoundByNameAtLevelStart)
{
    BoltTypeTable* const savedTable = gBoltTypeTable;
    const SpellBoltIds savedSpell = gSpellBolts;
    const SpellReactionBolts savedReaction = gReactionBolts;
    uint16_t savedLinks[kGameBoltLinks];
    std::copy(std::begin(gGameBoltLinkIds), std::end(gGameBoltLinkIds), savedLinks);

    const char* const names[] = {"magic",          "spell_levitate", "spell_blast",  "freeze", "crossbow",
                                 "spell_wraith",   "spell_colour",   "spell_insect", "web",    "spell_invisible",
                                 "spell_transform"};
    std::string text;
    for (const char* n : names)
        text += std::string("bolttype_start\nname ") + n + "\nbolttype_end\n";
    std::string a = text, b = text;
    RyParser* counting = RyParOpenMem("BoltTypes.txt", a.data(), uint32_t(a.size()));
    RyParser* reading = RyParOpenMem("BoltTypes.txt", b.data(), uint32_t(b.size()));
    std::vector<uint8_t> region(256 * 1024);
    uint8_t* cursor = region.data();
    uint8_t* const end = region.data() + region.size();
    BoltTypeTable table;
    table.links = Game_BoltTypeLinks();
    gBoltTypeTable = &table;
    ASSERT_EQ(BoltTypes_Read(counting, reading, &table, nullptr, &cursor, &end), 11);
    RyParClose(reading);
    RyParClose(counting);
    BoltTypes_LinkLevel(nullptr);

    Load(0);
    ASSERT_NE(gActiveWorld, nullptr);
    WorldInfo* const world = gActiveWorld;
    Level_StartSetUp(world);
    EXPECT_EQ(gSpellBolts.generic, 0);
    EXPECT_EQ(gSpellBolts.levitation, 1);
    EXPECT_EQ(gSpellBolts.blasting, 2);
    EXPECT_EQ(gSpellBolts.freeze, 3);
    EXPECT_EQ(gSpellBolts.crossbow, 4);
    EXPECT_EQ(gSpellBolts.wraith, 5);
    EXPECT_EQ(gReactionBolts.jinx[0], 6);
    EXPECT_EQ(gReactionBolts.jinx[5], 7);
    EXPECT_EQ(gReactionBolts.web, 8);
    EXPECT_EQ(gReactionBolts.invisibility, 9);
    EXPECT_EQ(gSpellBolts.killing, -1) << "no type of that name";
    EXPECT_EQ(gReactionBolts.binding, -1);
    // The link table names the same types: both agree.
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkTransform], gReactionBolts.transform);
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkCrossbow], gSpellBolts.crossbow);
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkWeb], gReactionBolts.web);
    // What the rules cast: a spellable object takes the generic spell.
    {
        const SpellServices savedServices = gSpellServices;
        gSpellServices = SpellServices{};
        CharacterInstance caster{};
        SpellTarget object;
        object.kind = 5;
        object.flags = kTargetSpellable;
        EXPECT_EQ(Spell_ChooseForTarget(&caster, &object), 0);
        gSpellServices = savedServices;
    }

    // A level type of the same name takes the game-wide one's place.
    std::vector<BoltType> levelTypes(kLevelBoltTypes);
    for (BoltType& t : levelTypes)
        t.name[0] = 0;
    RyStrNCpy(levelTypes[4].name, "MAGIC", kBoltTypeNameSize);
    RyStrNCpy(levelTypes[5].name, "spell_kill", kBoltTypeNameSize);
    RyStrNCpy(levelTypes[6].name, "crossbow", kBoltTypeNameSize);
    world->boltTypes = levelTypes.data();
    Level_StartSetUp(world);
    EXPECT_EQ(gSpellBolts.generic, table.count + 4);
    EXPECT_EQ(gSpellBolts.killing, table.count + 5);
    EXPECT_EQ(gSpellBolts.levitation, 1);
    // The level start's link pass moves the game's links to the level's type too.
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkCrossbow], table.count + 6);

    // The next level lacks it: the id reads none again.
    world->boltTypes = nullptr;
    Level_StartSetUp(world);
    EXPECT_EQ(gSpellBolts.killing, -1);
    EXPECT_EQ(gSpellBolts.generic, 0);
    EXPECT_EQ(gGameBoltLinkIds[kBoltLinkCrossbow], 4);

    gBoltTypeTable = savedTable;
    gSpellBolts = savedSpell;
    gReactionBolts = savedReaction;
    std::copy(std::begin(savedLinks), std::end(savedLinks), gGameBoltLinkIds);
}
