#include "game/front-end/AreaCharacterLoad.h"

#include "game/characters/CharTypeStreaming.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/app/PermData.h"
#include "game/levels/GameWorld.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rythread_gen.h"
#include "tools/testmain/TestSupport.h"
#include "gameapi/framework/FrameworkMainThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

int32_t ContextCount(const ResourceLoader* loader) { return loader->contexts.count; }

TEST(AreaCharacterLoad, EachAreaLoadsIntoItsOwnContextUnderThePermanentOneAndFreesTheLastOne)
{
    ry::test::KeptGlobals kept;
    kept(gResourceLoader, nullptr); // no loader yet
    kept(gCharStreamContext, nullptr);
    const int16_t ids[2] = {3, 4};
    const uint8_t loads[2] = {1, 0};
    EXPECT_FALSE(AreaCharacters_LoadModels(ids, loads, 2)); // no loader: nothing to load into
    EXPECT_EQ(AreaCharacters_Context(), nullptr);

    RyThreadInitMain();
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    ResContext* const savedPerm = gPermResContext;
    gPermResContext = ResContext_Create(loader, "Perm resource context", nullptr, 0, 0);
    const int32_t before = ContextCount(loader);

    EXPECT_TRUE(AreaCharacters_LoadModels(ids, loads, 2));
    ResContext* first = AreaCharacters_Context();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Area resource context");
    EXPECT_EQ(first->parent, gPermResContext);
    EXPECT_EQ(ContextCount(loader), before + 1);
    EXPECT_EQ(gCharStreamContext, first) << "the hub streams types into the area's context";
    // No record in the context: no scene is read and the region stays as it was.
    uint8_t region[64];
    uint8_t* cursor = region;
    AreaCharacters_LoadScenes(&cursor, region + sizeof region);
    EXPECT_EQ(cursor, region);

    // The next area's load replaces the context; one area context at a time.
    EXPECT_TRUE(AreaCharacters_LoadModels(ids, loads, 1));
    EXPECT_NE(AreaCharacters_Context(), nullptr);
    EXPECT_EQ(ContextCount(loader), before + 1);
    EXPECT_EQ(gPermResContext->childCount, 1);
    EXPECT_EQ(gCharStreamContext, AreaCharacters_Context()) << "the streaming follows the new area";

    AreaCharacters_Release();
    EXPECT_EQ(AreaCharacters_Context(), nullptr);
    EXPECT_EQ(gCharStreamContext, nullptr) << "nothing streams into a freed context";
    EXPECT_EQ(ContextCount(loader), before);
    EXPECT_EQ(gPermResContext->childCount, 0);
    ResourceLoader_FreeContext(loader, &gPermResContext);
    gPermResContext = savedPerm;
    ResLoader_Destroy();
}

// A character of the level, on the frame's process pass.
struct LevelCharacter : BaseThing {
    const char* GetName() const override { return "level character"; }
};

std::atomic<bool>* gReleased = nullptr;

// The next area's load lets go of the area's character models on the
// background thread while a level whose characters draw them is still in the
// main thread's frame: the level leaves the frame at the main thread's safe
// point, with the models still standing, before they go.
TEST(AreaCharacterLoad, ALevelStillInTheFrameLeavesItBeforeTheAreasModelsGo)
{
    ry::test::KeptGlobals kept;
    ry::test::FrameworkGlobalsKept frameworkKept;
    ry::test::EnsureMainThread();
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    // The framework's globals kept above give the manager's back.
    LevelContainerManager containers;
    LevelContainerManager* manager = &containers;
    gLevelContainerManager = manager;
    static WorldInfo worlds[2];
    worlds[0] = WorldInfo{};
    worlds[1] = WorldInfo{};
    kept(gWorldBlock) = worlds;
    WorldInfo* level = &worlds[0];
    level->inUse = 1;
    level->container = LevelContainer_Create("level", nullptr);
    ASSERT_NE(level->container, nullptr);
    auto* character = new LevelCharacter; // the container deletes its things
    LevelContainer::AddThing(level->container, character);
    const int32_t order = 1;
    ASSERT_TRUE(manager->AddProcessThing(character, &order, 0));
    LevelContainerManager_Activate(manager, level->container);

    RyThreadInitMain();
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    ResContext*& perm = kept(gPermResContext);
    perm = ResContext_Create(loader, "Perm resource context", nullptr, 0, 0);
    const int16_t ids[1] = {3};
    const uint8_t loads[1] = {1};
    ASSERT_TRUE(AreaCharacters_LoadModels(ids, loads, 1));

    std::atomic<bool> released{false};
    gReleased = &released;
    RyBgProcPost(
        [](RyBgProcMessage*) {
            AreaCharacters_Release();
            *gReleased = true;
        },
        nullptr, nullptr, 0);
    bool handedOver = false, modelsAtSafePoint = false;
    while (!released) {
        if (Framework_HandOverWaiting()) {
            modelsAtSafePoint = AreaCharacters_Context() != nullptr;
            Framework_RunHandedOverSteps();
            handedOver = true;
        }
        std::this_thread::yield();
    }
    RyBgProcFlush();
    gReleased = nullptr;

    EXPECT_TRUE(handedOver) << "the models went with the level still in the frame";
    EXPECT_TRUE(modelsAtSafePoint);
    EXPECT_FALSE(manager->IsActive(level->container));
    EXPECT_FALSE(LevelContainerManager_Schedules(manager, level->container));
    EXPECT_EQ(AreaCharacters_Context(), nullptr);

    LevelContainerManager_Destroy(manager, &level->container);
    ResourceLoader_FreeContext(loader, &perm);
    ResLoader_Destroy();
}

} // namespace
