/*
 * Tests the game-wide set list with scene and list files written under a test file root. The
 * fixtures put their own level table and set list into the globals and give the old values back in
 * TearDown, so one test can't disturb the next. Small type tables register gizmo managers that do
 * no real work: each reports its call to the running fixture through a file-level pointer. The
 * tests then compare the recorded order with the expected one.
 */
#include "game/levels/LevelResourceList.h"

#include "game/front-end/AreaLoading.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelSets.h"
#include "game/transitions/Fade.h"
#include "game/app/NeighbourSteps.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class LevelResourceListTest : public ::testing::Test {
protected:
    // The globals are saved first, because the table and the null list below replace them for the
    // length of the test.
    void SetUp() override
    {
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedGlobal_ = gBuilderSetList;
        savedWorld_ = gCurrentWorld;
        savedLoading_ = gGameLoading;
        gGameLoading = 0; // a game load in progress skips the list's sets
        const char* names[] = {"Crypt", "Tower", "Bridge", "BuilderDefault"};
        levels_.resize(4);
        // Each level gets a scene file under the shared folder, so a list file can load it as a
        // set by name: Crypt is found at levels\Sets\Crypt_ruv.gsc.
        for (int i = 0; i < 4; ++i) {
            std::strcpy(levels_[i].name, names[i]);
            levels_[i].folder = folder_;
            root_.Write(std::string("levels\\Sets\\") + names[i] + "_ruv.gsc", ry::test::SceneFile().Bytes());
        }
        // The global borrows the vector's storage, so levels_ must not grow until TearDown has put
        // the old pointer back.
        gLevels = levels_.data();
        gLevelCount = 4;
        // Starting from null makes the first area load create the list itself.
        gBuilderSetList = nullptr;
        gCurrentWorld = nullptr;
        region_.assign(1 << 18, 0);
    }
    void TearDown() override
    {
        // The list made during the test is freed while the global still points at it and the
        // test's level table is still in place; once the saved pointer is back it could no longer
        // be reached.
        if (gBuilderSetList) {
            LevelSets_Free(gBuilderSetList);
            delete gBuilderSetList;
        }
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gBuilderSetList = savedGlobal_;
        gCurrentWorld = savedWorld_;
        gGameLoading = savedLoading_;
        LevelSets_SetList(nullptr);
    }
    // The area data load's set step over the area's list file.
    void LoadArea(const std::string& folder)
    {
        char path[96];
        std::snprintf(path, sizeof path, "levels\\%s\\KuboSets.txt", folder.c_str());
        // The cursor goes in by address, so it carries on from one load to the next unless the
        // test moves it back.
        LevelResourceList_LoadArea(path, &cursor_, region_.data() + region_.size());
    }
    std::vector<std::string> Names(const LevelSetList* list) const
    {
        std::vector<std::string> out;
        for (LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
            out.push_back(n->set->name);
        return out;
    }

    ry::test::FileLayerRoot root_;
    char folder_[8] = "Sets";
    std::vector<LevelRecord> levels_;
    std::vector<uint8_t> region_;
    std::vector<uint8_t> kept_ = std::vector<uint8_t>(1 << 16);
    // Null until a test points it into region_; the area load reads nothing through a null cursor.
    uint8_t* cursor_ = nullptr;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    LevelSetList* savedGlobal_ = nullptr;
    WorldInfo* savedWorld_ = nullptr;
    uint8_t savedLoading_ = 0;
};

TEST_F(LevelResourceListTest, TheAreaLoadReadsTheAreasSetsIntoTheRegionAndAnAreaChangeReplacesThem)
{
    root_.Write("levels\\forest\\KuboSets.txt", "Collection levels\\forest\\more.txt\nlevel Crypt\n");
    // The names expected below leave out Bridge, which is marked Wii_only here, and put Tower,
    // reached through the Collection line, ahead of Crypt.
    root_.Write("levels\\forest\\more.txt", "level Tower update_tex_anims\nlevel Bridge Wii_only\n");
    root_.Write("levels\\cave\\KuboSets.txt", "level Bridge\n");
    cursor_ = region_.data();
    LoadArea("forest");
    LevelSetList* global = LevelResourceList_Global();
    ASSERT_EQ(global, gBuilderSetList);
    EXPECT_EQ(Names(global), (std::vector<std::string>{"Tower", "Crypt"}));
    EXPECT_TRUE(global->head->set->flags & kLevelSetTexAnims);
    EXPECT_EQ(global->container, nullptr); // the game-wide list has no world
    for (const LevelSetNode* n = global->head; n; n = n->next) {
        // Comparing the scene's address with the region's start and the advanced cursor shows that
        // the set took its memory from the region.
        const auto* scene = reinterpret_cast<const uint8_t*>(n->set->scene);
        EXPECT_TRUE(scene >= region_.data() && scene < cursor_) << n->set->name << ": read into the region";
    }

    // The builder's default set is kept, outside the region the next area's
    // load reuses; the next area's sets replace the last area's.
    uint8_t* keptCursor = kept_.data();
    uint8_t* keptEnd = kept_.data() + kept_.size();
    // Loaded with 1 as its last argument, this set stays through both of the area loads that
    // follow.
    ASSERT_NE(LevelSet_Load(global, "BuilderDefault", nullptr, &keptCursor, &keptEnd, 1), nullptr);
    // Back to the region's start, so the cave load writes over the memory the forest sets used.
    cursor_ = region_.data();
    LoadArea("cave");
    EXPECT_EQ(Names(global), (std::vector<std::string>{"BuilderDefault", "Bridge"}));

    // An area without a list file keeps only what is kept.
    LoadArea("nowhere");
    EXPECT_EQ(Names(global), (std::vector<std::string>{"BuilderDefault"}));
}

// Covers two refusals: a null cursor, and a cursor equal to the end, which leaves no room at all.
// The list object is still created in both cases, but it stays empty and the cursor doesn't move.
TEST_F(LevelResourceListTest, AFullOrMissingRegionLoadsNothing)
{
    root_.Write("levels\\forest\\KuboSets.txt", "level Crypt\n");
    cursor_ = nullptr;
    LoadArea("forest");
    cursor_ = region_.data() + region_.size();
    LoadArea("forest");
    EXPECT_TRUE(Names(gBuilderSetList).empty());
    EXPECT_EQ(cursor_, region_.data() + region_.size()) << "nothing was read into the region";
}

// The gizmo managers of each set and then of the level resolve their links.
using gizmo_test::GizmoFixture;
using gizmo_test::TestManager;

// Records each call instead of resolving anything. The body comes after the fixture, because it
// uses the fixture's members.
class ResolvingManager : public TestManager {
public:
    void ResolveLinks(WorldInfo* level) override;
};
struct BroadcastFixture;
// The create hook is a plain function pointer that can't carry a fixture, so managers reach the
// running test through this pointer. It has to be set before any broadcast.
BroadcastFixture* gBroadcast = nullptr;
GizmoManager* MakeResolving(WorldInfo*) { return new ResolvingManager(); }
// Copying the default descriptor first leaves every hook that isn't set here at its default.
void RegisterResolving(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "Resolving";
    d->tag = "rs_";
    d->hooks.createManager = MakeResolving;
}
// The row of nulls ends the table, which is handed over without a count.
constexpr GizmoTypeTableRow kResolvingTypes[] = {{RegisterResolving, nullptr}, {nullptr, nullptr}};

struct BroadcastFixture : GizmoFixture {
    const GizmoTypeTableRow* Types() const override { return kResolvingTypes; }

public:
    std::vector<std::string> resolved;
    WorldInfo* lastLevel = nullptr;
    // The level's own system. A manager that belongs to any other system is recorded as "set".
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
    // The node, set and list are locals linked by hand, so only the gizmo system needs destroying
    // at the end.
    LevelSetNode node{nullptr, nullptr, &set};
    LevelSetList list;
    list.head = list.tail = &node;
    list.count = 1;

    GizmoManagers_Broadcast(&list, &world, 0);
    EXPECT_EQ(resolved, (std::vector<std::string>{"set", "level"}));
    EXPECT_EQ(lastLevel, &world);

    // At an area load with no level in yet only the sets are told.
    resolved.clear();
    // Without a world the level's managers are not told. The second call has no list either and
    // adds nothing, which leaves the single "set" entry.
    GizmoManagers_Broadcast(&list, nullptr, 0);
    GizmoManagers_Broadcast(nullptr, nullptr, 0);
    EXPECT_EQ(resolved, (std::vector<std::string>{"set"}));
    GizmoSys_Destroy(setSys);
    gBroadcast = nullptr;
}

// The level start's reset gives each game-wide set's gizmos and then each of
// the world's sets' gizmos their saved progress, set by set.
class ProgressManager : public TestManager {
public:
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
};
struct ProgressFixture;
ProgressFixture* gProgress = nullptr;
GizmoManager* MakeProgress(WorldInfo*) { return new ProgressManager(); }
void RegisterProgress(uint32_t, GizmoTypeDescriptor* d)
{
    *d = kGizmoDefaultDescriptor;
    d->name = "Progress";
    d->tag = "pg_";
    d->hooks.createManager = MakeProgress;
}
constexpr GizmoTypeTableRow kProgressTypes[] = {{RegisterProgress, nullptr}, {nullptr, nullptr}};

struct ProgressFixture : GizmoFixture {
    const GizmoTypeTableRow* Types() const override { return kProgressTypes; }
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so its state is there for as long
        // as the sets loaded on top of it.
        GizmoFixture::SetUp();
        gProgress = this;
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedGlobal_ = gBuilderSetList;
        const char* names[2] = {"Crypt", "Tower"};
        for (int i = 0; i < 2; ++i) {
            std::strcpy(levels_[i].name, names[i]);
            levels_[i].folder = folder_;
            root_.Write(std::string("levels\\Sets\\") + names[i] + "_ruv.gsc", ry::test::SceneFile().Bytes());
        }
        gLevels = levels_;
        gLevelCount = 2;
        gBuilderSetList = nullptr;
    }
    void TearDown() override
    {
        // The sets must go before the base TearDown runs.
        if (gBuilderSetList) {
            LevelSets_Free(gBuilderSetList);
            delete gBuilderSetList;
        }
        gBuilderSetList = savedGlobal_;
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gProgress = nullptr;
        GizmoFixture::TearDown();
    }
    // The name of the set whose gizmo system the manager belongs to.
    std::string SetOf(const GizmoSys* gizmoSys) const
    {
        // Searches the lists the test filled in; a system that belongs to none of their sets gives
        // "?", which would fail the comparison.
        for (const LevelSetList* list : lists)
            for (const LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
                if (n->set->gizmoSys == gizmoSys)
                    return n->set->name;
        return "?";
    }

    ry::test::FileLayerRoot root_;
    LevelRecord levels_[2];
    char folder_[8] = "Sets";
    std::vector<const LevelSetList*> lists;
    std::vector<std::string> visited;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    LevelSetList* savedGlobal_ = nullptr;
};

void ProgressManager::LoadProgress(WorldInfo*, GizmoProgress*)
{
    // gizmoSys is the manager's own system, so the entry names the set whose progress is being
    // loaded.
    gProgress->visited.push_back(gProgress->SetOf(gizmoSys));
}

TEST_F(ProgressFixture, TheLevelResetGivesTheGameWideSetsAndThenTheWorldsTheirProgress)
{
    root_.Write("levels\\forest\\KuboSets.txt", "level Crypt\n");
    LevelResourceList_LoadArea("levels\\forest\\KuboSets.txt", &cursor, end);
    ASSERT_EQ(gBuilderSetList ? gBuilderSetList->count : 0, 1);
    LevelSetList own;
    LevelSets_InitList(&own, nullptr);
    ASSERT_NE(LevelSet_Load(&own, "Tower", nullptr, &cursor, &end, 0), nullptr);
    // Must be filled before the reset, since the managers look up their set's name here while it
    // runs.
    lists = {gBuilderSetList, &own};
    WorldInfo level;
    // The reset reaches this second list through the world and the first through the global, so
    // both ways in are covered.
    level.setList = &own;

    LevelResources_Reset(&level);
    EXPECT_EQ(visited, (std::vector<std::string>{"Crypt", "Tower"}));
    // The level start's step changes nothing: the builder keeps no registration of sets.
    visited.clear();
    LevelResources_Step();
    EXPECT_TRUE(visited.empty());
    // own is a local that TearDown doesn't know about, so its sets are freed here.
    LevelSets_Free(&own);
}

} // namespace
