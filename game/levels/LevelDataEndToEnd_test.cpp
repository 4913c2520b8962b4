// A level folder written to a temporary data root and loaded by the real load
// order: its set list pulls in a set whose scene holds a special, the set's
// sound triggers bind to that special's object, play frames of the world
// update sound the trigger through the sound system at its key frame, and
// the unload gives back the sound slot, the set's scene slot and the buffer.
#include "ry2api/ry3d/ryscenerender.h"
#include "game/front-end/LegalScreen.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelSteps.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/app/PlayFrame.h"
#include "game/levels/WorldLoad.h"
#include "game/specials/KuboSpecial.h"
#include "game/app/GameSteps.h"
#include "game/app/KuboGameFramework.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/LevelSets.h"
#include "game/basics/LittleEndianBytes_test.h"
#include "game/sound/SpecialSfx.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "game/specials/SpecialHookup.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/rypakfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using support_test::Put32;
using support_test::PutF;
using ry::test::StreamBytes;

// A scene in the engine's file format whose display holds one special.
std::string SceneWithSpecial(const std::string& special)
{
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    names.Add("x");
    ry::test::SceneSpecial s;
    s.name = names.Add(special);
    s.halfExtent[0] = s.halfExtent[1] = s.halfExtent[2] = 0.0f;
    f.names = names.Chunk();
    f.display = ry::test::DisplayWithSpecials({s});
    return f.Bytes();
}

class LevelDataEndToEnd : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        current_ = this;
        // No load is being stopped: a level change an earlier test asked for has run.
        Game_SetLoading(0);
        savedSound_ = gSoundSystem;
        gSoundSystem = sound_.get();
        savedFramework_ = gGameFramework;
        gGameFramework = &gKuboGameFramework;
        // The game thing hears the framework's object events, as the start-up registers it.
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            builtThing_ = true;
        }
        ASSERT_NE(KuboGameThing_Instance(), nullptr);
        CMListBase::PushBack(&gKuboGameFramework.listeners,
                             static_cast<IFrameworkEventListener*>(KuboGameThing_Instance()));
        // Scene objects are of the registry's scene-object class, which makes them specials.
        savedSpecialClasses_[0] = gSpecialRigidClass;
        savedSpecialClasses_[1] = gSpecialWaterClass;
        savedSpecialClasses_[2] = gSpecialSceneClass;
        SceneObject_DefineClass(registry_.get());
        Specials_BindClasses();
        savedSpecialHooks_ = gSpecialHooks;
        savedObserver_ = gGameStepObserver;
        savedWorldLoad_ = gWorldLoad;

        const char* names[] = {"Tower", "Crate"};
        const char* folders[] = {"town", "sets"};
        for (int i = 0; i < 2; ++i) {
            levels_[i] = LevelRecord{};
            levels_[i].index = int16_t(i);
            std::strcpy(levels_[i].name, names[i]);
            std::strcpy(folders_[i], folders[i]);
            levels_[i].folder = folders_[i];
            levels_[i].areaIndex = 255;
        }
        gLevels = levels_;
        gLevelCount = 2;
        gCurrentAreaIndex = gPreviousAreaIndex = -1;

        uint8_t* cursor = arena_;
        WorldInfo_InitOnceIn(&cursor, arena_ + sizeof arena_);
        for (int w = 0; w < 2; ++w) {
            WorldInfo* world = w == 0 ? WorldInfo_A() : WorldInfo_B();
            buffers_[w].assign(1 << 20, 0);
            world->bufferStart = world->bufferCursor = buffers_[w].data();
            world->bufferEnd = buffers_[w].data() + buffers_[w].size();
        }

        // The scene reader opens the platform's file of a scene name.
        root_.Write("levels\\sets\\Crate_ruv.gsc", SceneWithSpecial("Crane"));
        root_.Write("levels\\sets\\Crate.sfx", LevelsTest_OneSoundTrigger("Crane", "hit", 10.0f));
        root_.Write("levels\\town\\Tower.spl", LevelsTest_OneSplinePath("patrol"));
    }
    void TearDown() override
    {
        if (WorldInfo_A())
            WorldInfo_UnloadAll(1);
        gWorldBlock = nullptr;
        gActiveWorld = gLoadingWorld = gCurrentWorld = nullptr;
        gRequestedLevel = -1;
        gLoadingLevel = -1;
        gLastLoadedLevel = -1;
        gWorldLoad = savedWorldLoad_;
        gGameStepObserver = savedObserver_;
        gSpecialHooks = savedSpecialHooks_;
        ed::test::DeleteProperties(EdClassRegistry_FindClass(registry_.get(), "SceneObject"));
        SceneObjectHelper_Get()->classRecord = nullptr;
        gSpecialRigidClass = savedSpecialClasses_[0];
        gSpecialWaterClass = savedSpecialClasses_[1];
        gSpecialSceneClass = savedSpecialClasses_[2];
        CMListBase::RemoveItem(&gKuboGameFramework.listeners,
                               static_cast<IFrameworkEventListener*>(KuboGameThing_Instance()));
        if (builtThing_)
            GameThingGlobals_Destroy();
        gGameFramework = savedFramework_;
        gSoundSystem = savedSound_;
        LevelSets_SetList(nullptr);
        LevelsTest_ClearCatalogues();
        SoundPlayerTest::TearDown();
    }

    // The set's special of that name, made from its scene's special when the
    // set's scene entered the scene table; its object shown and given an
    // animation of 30 frames, playing.
    SceneObject* Animated(LevelSetList* sets, const char* name)
    {
        KuboSpecial* special = KuboSpecial_FindByName(sets, nullptr, name);
        SceneObject* object = special ? special->object : nullptr;
        if (object && !object->anim) {
            object->SetVisible(1);
            object->anim = new SceneObjectAnim;
            object->anim->frameCount = 30;
            object->anim->speed = 1.0f;
            object->anim->flags |= kAnimPlaying;
        }
        animated_ = object;
        return object;
    }

    void Load(int32_t level)
    {
        gRequestedLevel = level;
        Level_LoadJob();
    }
    // World update frames with only the sound triggers' step let through.
    void Frame(float time)
    {
        animated_->anim->time = time;
        World_Update(gCurrentWorld, nullptr);
    }

    static LevelDataEndToEnd* current_;
    SoundInterface* savedSound_ = nullptr;
    GameFramework* savedFramework_ = nullptr;
    SpecialHooks savedSpecialHooks_;
    bool (*savedObserver_)(const char*) = nullptr;
    WorldLoadServices savedWorldLoad_{};
    LevelRecord levels_[2];
    char folders_[2][8] = {};
    alignas(16) uint8_t arena_[2 * sizeof(WorldInfo) + 64];
    std::vector<uint8_t> buffers_[2];
    SceneObject* animated_ = nullptr;
    bool builtThing_ = false;
    ed::test::RegistryScope registry_;
    int32_t savedSpecialClasses_[3] = {};
};
LevelDataEndToEnd* LevelDataEndToEnd::current_ = nullptr;

TEST_F(LevelDataEndToEnd, ASetsTriggerSoundsAtItsKeyFrameAndTheUnloadGivesEverythingBack)
{
    root_.Write("levels\\town\\KuboSets.txt", "level Crate\n");
    const uint32_t displaysBefore = rySceneDisplayCount;
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->loaded, 1);
    ASSERT_NE(world->setList, nullptr);
    ASSERT_EQ(world->setList->count, 1);
    EXPECT_GT(rySceneDisplayCount, displaysBefore) << "the level's and the set's scenes draw";
    LevelSet* set = world->setList->head->set;
    ASSERT_NE(set->scene, nullptr);
    ASSERT_NE(Animated(world->setList, "Crane"), nullptr) << "the scene's special became the set's";
    ASSERT_NE(set->sfx, nullptr);
    const int32_t sceneSlot = set->sceneSlot;
    ASSERT_GE(sceneSlot, 0);
    EXPECT_EQ(gLevelEditor.slots[sceneSlot].state, kSceneSlotScene);
    EXPECT_EQ(std::string(gLevelEditor.slots[sceneSlot].name).rfind("Crate_kuboset_", 0), 0u);
    EXPECT_EQ(world->pathCount, 1);
    EXPECT_NE(Level_FindNamedObject(world, "patrol"), nullptr);
    // Bound at the end of the load: one binding for the set's group.
    ASSERT_EQ(world->sfxBindingCount, 1);
    EXPECT_EQ(world->sfxFirst->group, &set->sfx->groups[0]);
    const int32_t slotIndex = set->sfx->slotIndex;
    EXPECT_EQ(gSpecialSfxUsed[slotIndex], 1u);

    Level_PostLevelStarted();
    ASSERT_EQ(gCurrentWorld, world);
    EXPECT_EQ(LevelSets_FindByName("Crate", 1), &set->link);
    gGameStepObserver = [](const char* name) { return std::strcmp(name, "SpecialSfx_Update") == 0; };
    // Frame 10's entry sounds once the animation passes 11, and only then.
    for (float t : {2.0f, 6.0f, 10.5f}) {
        Frame(t);
        EXPECT_EQ(Busy(), 0) << t;
    }
    Frame(11.5f);
    EXPECT_EQ(Busy(), 1);
    Frame(14.0f);
    EXPECT_EQ(Busy(), 1) << "a one-shot entry sounds once per pass";
    gGameStepObserver = savedObserver_;

    Level_PostLevelEnding();
    WorldInfo_UnloadAll(1);
    EXPECT_EQ(world->setList, nullptr);
    EXPECT_EQ(gSpecialSfxUsed[slotIndex], 0u);
    EXPECT_EQ(gLevelEditor.slots[sceneSlot].state, kSceneSlotFree);
    EXPECT_EQ(world->sfxBindingCount, 0);
    EXPECT_EQ(world->bufferCursor, world->bufferStart);
    EXPECT_EQ(LevelSets_FindByName("Crate", 1), nullptr);
    // Nothing may still draw from the buffer the next level reuses.
    EXPECT_EQ(rySceneDisplayCount, displaysBefore);
}

TEST_F(LevelDataEndToEnd, TheSetListComesFromTheHeldTextPak)
{
    // No list file on disk: the pak holds it under its name without "levels\".
    root_.Write("levels\\LEVELSTXT.pak", LevelsTest_OneFilePak("town\\KuboSets.txt", "level Crate\n"));
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->loaded, 1);
    ASSERT_NE(world->setList, nullptr);
    EXPECT_EQ(world->setList->count, 1);
    EXPECT_EQ(gHeldLevelTextPak, nullptr) << "released once the texts are read";
}

// The framework's active-level slot holds the started level's container
// until that level ends.
TEST_F(LevelDataEndToEnd, TheStartedLevelsContainerIsTheActiveLevelObjectUntilItEnds)
{
    root_.Write("levels\\town\\KuboSets.txt", "level Crate\n");
    Load(0);
    WorldInfo* world = gLoadingWorld;
    ASSERT_NE(world, nullptr);
    ASSERT_EQ(world->loaded, 1);
    ASSERT_NE(world->container, nullptr);
    gActiveLevelObject = nullptr;
    Level_PostLevelStarted();
    EXPECT_EQ(gActiveLevelObject, world->container);
    Level_PostLevelEnding();
    EXPECT_EQ(gActiveLevelObject, nullptr);
    WorldInfo_UnloadAll(1);
}

} // namespace
