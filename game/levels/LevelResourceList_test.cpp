#include "game/levels/LevelResourceList.h"

#include "game/front-end/AreaLoading.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelSets.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Calls {
    std::vector<std::string> names;
    std::vector<std::unique_ptr<RyGScene>> scenes;
};
Calls* gCalls = nullptr;

class LevelResourceListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedServices_ = gLevelSetServices;
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedGlobal_ = gBuilderSetList;
        savedWorld_ = gCurrentWorld;
        gCalls = &calls_;
        const char* names[] = {"Crypt", "Tower", "Bridge", "BuilderDefault"};
        levels_.resize(4);
        for (int i = 0; i < 4; ++i) {
            std::strcpy(levels_[i].name, names[i]);
            levels_[i].folder = folder_;
        }
        gLevels = levels_.data();
        gLevelCount = 4;
        gBuilderSetList = nullptr;
        gCurrentWorld = nullptr;
        gLevelSetServices = LevelSetServices{};
        // Scenes stand for themselves; the region cursor moves by 64 per scene.
        gLevelSetServices.loadScene = [](const char* path, uint8_t** cursor, uint8_t**) {
            gCalls->names.push_back(std::string("scene ") + path);
            *cursor += 64;
            gCalls->scenes.push_back(std::make_unique<RyGScene>());
            return gCalls->scenes.back().get();
        };
        gLevelSetServices.registerWithBuilder = [](LevelSet* s) {
            gCalls->names.push_back(std::string("register ") + s->name);
        };
        gLevelSetServices.loadProgress = [](LevelSet* s) {
            gCalls->names.push_back(std::string("progress ") + s->name);
        };
        region_.assign(4096, 0);
    }
    void TearDown() override
    {
        if (gBuilderSetList) {
            LevelSets_Free(gBuilderSetList);
            delete gBuilderSetList;
        }
        gLevelSetServices = savedServices_;
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gBuilderSetList = savedGlobal_;
        gCurrentWorld = savedWorld_;
        LevelSets_SetList(nullptr);
        gCalls = nullptr;
    }
    // The area data load's set step (as the game installs it) over the area's list file.
    void LoadArea(const std::string& folder)
    {
        char path[96];
        std::snprintf(path, sizeof path, "levels\\%s\\KuboSets.txt", folder.c_str());
        gAreaLoadServices.loadSets(path, &cursor_, region_.data() + region_.size());
    }
    std::vector<std::string> Names(const LevelSetList* list) const
    {
        std::vector<std::string> out;
        for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
            out.push_back(n->set->name);
        return out;
    }

    ry::test::FileLayerRoot root_;
    Calls calls_;
    char folder_[8] = "Sets";
    std::vector<LevelRecord> levels_;
    std::vector<uint8_t> region_;
    uint8_t* cursor_ = nullptr;
    LevelSetServices savedServices_;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    LevelSetList* savedGlobal_ = nullptr;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(LevelResourceListTest, TheAreaLoadReadsTheAreasSetsIntoTheRegionAndAnAreaChangeReplacesThem)
{
    root_.Write("levels\\forest\\KuboSets.txt", "Collection levels\\forest\\more.txt\nlevel Crypt\n");
    root_.Write("levels\\forest\\more.txt", "level Tower update_tex_anims\nlevel Bridge Wii_only\n");
    root_.Write("levels\\cave\\KuboSets.txt", "level Bridge\n");
    cursor_ = region_.data();
    LoadArea("forest");
    LevelSetList* global = LevelResourceList_Global();
    ASSERT_EQ(global, gBuilderSetList);
    EXPECT_EQ(Names(global), (std::vector<std::string>{"Tower", "Crypt"}));
    EXPECT_TRUE(global->head->set->flags & kLevelSetTexAnims);
    EXPECT_EQ(global->container, nullptr); // the game-wide list has no world
    EXPECT_EQ(cursor_, region_.data() + 128);

    // The builder's default set is kept; the next area's sets replace the last area's.
    LevelSet_Load(global, "BuilderDefault", nullptr, &cursor_, nullptr, 1);
    cursor_ = region_.data();
    LoadArea("cave");
    EXPECT_EQ(Names(global), (std::vector<std::string>{"BuilderDefault", "Bridge"}));

    // An area without a list file keeps only what is kept.
    LoadArea("nowhere");
    EXPECT_EQ(Names(global), (std::vector<std::string>{"BuilderDefault"}));
}

TEST_F(LevelResourceListTest, AFullOrMissingRegionLoadsNothing)
{
    root_.Write("levels\\forest\\KuboSets.txt", "level Crypt\n");
    cursor_ = nullptr;
    LoadArea("forest");
    cursor_ = region_.data() + region_.size();
    LoadArea("forest");
    EXPECT_TRUE(Names(gBuilderSetList).empty());
    for (const std::string& call : calls_.names)
        EXPECT_EQ(call.rfind("scene", 0), std::string::npos) << call;
}

TEST_F(LevelResourceListTest, TheLevelStartStepAndResetVisitTheGameWideSetsThenTheWorlds)
{
    root_.Write("levels\\forest\\KuboSets.txt", "level Crypt\n");
    cursor_ = region_.data();
    LoadArea("forest");
    LevelSetList own;
    LevelSets_InitList(&own, nullptr);
    LevelSet_Load(&own, "Tower", nullptr, &cursor_, nullptr, 0);
    WorldInfo world;
    world.setList = &own;
    gCurrentWorld = &world;
    calls_.names.clear();

    LevelResources_Step();
    LevelResources_Reset(&world);
    EXPECT_EQ(calls_.names, (std::vector<std::string>{"register Crypt", "register Tower", "progress Crypt",
                                                      "progress Tower"}));
    gCurrentWorld = nullptr;
    LevelSets_Free(&own);
}

// The gizmo managers of each set and then of the level resolve their links.
using gizmo_test::GizmoFixture;
using gizmo_test::TestManager;

class ResolvingManager : public TestManager {
public:
    void ResolveLinks(WorldInfo* level) override;
};
struct BroadcastFixture;
BroadcastFixture* gBroadcast = nullptr;
GizmoManager* MakeResolving(WorldInfo*) { return new ResolvingManager(); }
void RegisterResolving(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "Resolving";
    d->tag = "rs_";
    d->hooks.createManager = MakeResolving;
}
constexpr GizmoTypeTableRow kResolvingTypes[] = {{RegisterResolving, nullptr}, {nullptr, nullptr}};

struct BroadcastFixture : GizmoFixture {
    const GizmoTypeTableRow* Types() const override { return kResolvingTypes; }

public:
    std::vector<std::string> resolved;
    WorldInfo* lastLevel = nullptr;
    GizmoSys* levelSys = nullptr;
};

void ResolvingManager::ResolveLinks(WorldInfo* level)
{
    gBroadcast->resolved.push_back(gizmoSys == gBroadcast->levelSys ? "level" : "set");
    gBroadcast->lastLevel = level;
}

TEST_F(BroadcastFixture, TheAreasGizmoManagersResolveTheirLinksSetsFirst)
{
    gBroadcast = this;
    levelSys = sys;
    WorldInfo scratch;
    GizmoSys* setSys = CreateGizmoSys(&scratch, &cursor, &end);
    ASSERT_NE(setSys, nullptr);
    LevelSet set;
    set.gizmoSys = setSys;
    LevelSetNode node{nullptr, nullptr, &set};
    LevelSetList list;
    list.head = list.tail = &node;
    list.count = 1;

    GizmoManagers_Broadcast(&list, &world, 0);
    EXPECT_EQ(resolved, (std::vector<std::string>{"set", "level"}));
    EXPECT_EQ(lastLevel, &world);

    // At an area load with no level in yet only the sets are told.
    resolved.clear();
    GizmoManagers_Broadcast(&list, nullptr, 0);
    GizmoManagers_Broadcast(nullptr, nullptr, 0);
    EXPECT_EQ(resolved, (std::vector<std::string>{"set"}));
    GizmoSys_Destroy(setSys);
    gBroadcast = nullptr;
}

} // namespace
