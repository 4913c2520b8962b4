/*
 * Checks list parsing, duplicate handling, unloading, lookups and per-frame stepping of level
 * sets. Two fixtures swap the global level table for a small one of their own and write the scene
 * files it needs into a test data root; LevelSetsTest also swaps the builder list, current world
 * and loading flag. Most tests load sets through the real loader, while the texture animation test
 * links hand-made sets without files. A test frees its own lists, since the teardown code shown
 * only puts the globals back.
 */
#include "game/levels/LevelSets.h"

#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/sound/SpecialSfx.h"
#include "game/transitions/Fade.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/effects/objects/part/TimedFxTestSupport_test.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/rysceneupdate.h"
#include "ry2api/ry3d/rytexanimset.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystring.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// Four sets of the level table, each with its scene file in the data root;
// sets load into a buffer of the test's and their scenes take slots of the
// framework's scene table.
class LevelSetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The globals are saved before anything is replaced, so TearDown can put back what other
        // tests rely on.
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedBuilder_ = gBuilderSetList;
        savedCounter_ = gLevelSetCounter;
        savedWorld_ = gCurrentWorld;
        savedLoading_ = gGameLoading;
        gGameLoading = 0; // a game load in progress skips the list's sets
        const char* names[] = {"Crypt", "Tower", "Bridge", "BuilderDefault"};
        // Sized once before its address goes into gLevels; growing it later would leave the global
        // pointing at old storage.
        levels_.resize(4);
        for (int i = 0; i < 4; ++i) {
            std::strcpy(levels_[i].name, names[i]);
            levels_[i].folder = folder_;
            // LevelSet_Load asks for "Crypt.gsc", while the file is written with the "_ruv"
            // ending. The tests rely on the layers below to match the two.
            root_.Write(std::string("levels\\Sets\\") + names[i] + "_ruv.gsc", ry::test::SceneFile().Bytes());
        }
        gLevels = levels_.data();
        gLevelCount = 4;
        gBuilderSetList = nullptr;
        // A fixed start makes slot names predictable: the first set loaded in a test is number 1.
        gLevelSetCounter = 1;
        // One buffer of 1,048,576 bytes serves all loads of a test. The cursor is not rewound
        // between them, so scenes loaded earlier stay intact.
        buffer_.assign(1 << 20, 0);
        cursor_ = buffer_.data();
        end_ = buffer_.data() + buffer_.size();
    }
    void TearDown() override
    {
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gBuilderSetList = savedBuilder_;
        gLevelSetCounter = savedCounter_;
        gCurrentWorld = savedWorld_;
        gGameLoading = savedLoading_;
        // Leaves the framework without a chain, as its records would belong to sets of the
        // finished test.
        LevelSets_SetList(nullptr);
    }
    // Writes the same file each time, so a second call replaces the earlier text. Returns null
    // when the text yields no set.
    LevelSetList* LoadList(const std::string& text, WorldInfo* world = nullptr)
    {
        root_.Write("levels\\Main\\KuboSets.txt", text);
        return LevelSets_Load(world, "levels\\Main\\KuboSets.txt", nullptr, &cursor_, &end_);
    }
    // Loads one set directly, without a list file; by default it is temporary.
    LevelSet* Load(LevelSetList* list, const char* name, int32_t kept = 0)
    {
        return LevelSet_Load(list, name, nullptr, &cursor_, &end_, kept);
    }
    // For lists from the heap only. Lists on the stack take LevelSets_Free alone.
    void FreeList(LevelSetList* list)
    {
        LevelSets_Free(list);
        delete list;
    }
    // The names of the scene table's set slots, in slot order.
    static std::vector<std::string> SetSlots()
    {
        std::vector<std::string> out;
        // The marker text is the one LevelSet_Load puts into its slot names, so other scenes in
        // the table are not counted.
        for (const SceneSlot& slot : gLevelEditor.slots)
            if (slot.state != kSceneSlotFree && std::strstr(slot.name, "_kuboset_"))
                out.push_back(slot.name);
        return out;
    }
    // The names of the list's sets, head to tail.
    static std::vector<std::string> Names(const LevelSetList* list)
    {
        std::vector<std::string> out;
        for (const LevelSetNode* n = list ? list->head : nullptr; n; n = n->next)
            out.push_back(n->set->name);
        return out;
    }

    ry::test::FileLayerRoot root_;
    // The level records point at this text, so it has to live as long as they do.
    char folder_[8] = "Sets";
    std::vector<LevelRecord> levels_;
    std::vector<uint8_t> buffer_;
    uint8_t* cursor_ = nullptr;
    uint8_t* end_ = nullptr;
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    LevelSetList* savedBuilder_ = nullptr;
    int32_t savedCounter_ = 0;
    WorldInfo* savedWorld_ = nullptr;
    uint8_t savedLoading_ = 0;
};

TEST_F(LevelSetsTest, OptionsDecideWhichLevelLinesLoad)
{
    // Only Tower passes. Crypt is switched off, Tower is switched off and on again, and Bridge
    // ends switched off because its last platform word wins. NotInTable fails the level table
    // lookup, and "banana" is not a keyword.
    LevelSetList* list = LoadList("level Crypt Wii_only\n"
                                  "level Tower Wii_only RUV_only update_tex_anims\n"
                                  "level Bridge RUV_only Wii_only\n"
                                  "level NotInTable\n"
                                  "banana Crypt\n");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1);
    LevelSet* tower = list->head->set;
    EXPECT_STREQ(tower->name, "Tower");
    EXPECT_STREQ(tower->basePath, "levels\\Sets\\Tower");
    EXPECT_TRUE(tower->flags & kLevelSetTexAnims);
    EXPECT_FALSE(tower->flags & kLevelSetKept);
    ASSERT_NE(tower->scene, nullptr) << "levels\\Sets\\Tower.gsc";
    EXPECT_EQ(SetSlots(), std::vector<std::string>{"Tower_kuboset_1"}) << "only the loaded set takes a slot";
    FreeList(list);
    EXPECT_TRUE(SetSlots().empty());
    // A list that yields no set gives no list; a missing file the same.
    EXPECT_EQ(LoadList("level Crypt Wii_only\n"), nullptr);
    // Null cursors do no harm here: the file does not open, so no set load is tried.
    EXPECT_EQ(LevelSets_Load(nullptr, "levels\\Main\\none.txt", nullptr, nullptr, nullptr), nullptr);
    // While the game loads, no line loads its set.
    const uint8_t keptLoading = gGameLoading;
    gGameLoading = 1;
    // The same platform words let Tower load above, so the null comes from the loading flag alone.
    EXPECT_EQ(LoadList("level Tower Wii_only RUV_only\n"), nullptr);
    gGameLoading = keptLoading;
}

TEST_F(LevelSetsTest, ASetListedTwiceOrHeldByTheBuilderLoadsOnce)
{
    LevelSetList builder;
    LevelSets_InitList(&builder, nullptr);
    // Set before the load, so that LevelSet_Load sees the builder's list both as its target and as
    // the list other loads must check.
    gBuilderSetList = &builder;
    ASSERT_NE(Load(&builder, "BuilderDefault", 1), nullptr);
    // This file leads back to the one that includes it. The main list is still on the reading
    // stack at that moment, so the line is skipped and the recursion ends.
    root_.Write("levels\\Main\\more.txt", "level Tower\nCollection levels\\Main\\KuboSets.txt\n");
    LevelSetList* list = LoadList("level Tower\nlevel Crypt\nlevel Tower\nlevel BuilderDefault\n"
                                  "Collection levels\\Main\\more.txt\n");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 2);
    // Sets keep the order of their first mention. The later Tower lines meet the set already in
    // this list, and BuilderDefault meets the one in the builder's list.
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Tower", "Crypt"}));
    // Different slot and editor-data names: the counter moves twice per set.
    EXPECT_EQ(SetSlots(), (std::vector<std::string>{"BuilderDefault_kuboset_1", "Tower_kuboset_3", "Crypt_kuboset_5"}));
    FreeList(list);
    LevelSets_Free(&builder);
}

// A set's ".led" file loads as a resource into a scene slot of its own and
// the set's unload takes the slot out again; a set without the file has none.
TEST_F(LevelSetsTest, ASetsLedFileLoadsIntoItsOwnSceneSlotUntilTheSetGoes)
{
    // Without a resource loader, LoadSetEditorData returns null even when the file exists.
    ASSERT_NE(ResLoader_Create(0, 0, 16), nullptr);
    root_.Write("levels\\Sets\\Crypt.txt", "");
    const uint32_t file = RyFileOpen("levels\\Sets\\Tower.led", 1);
    ASSERT_NE(file, 0u);
    {
        // The inner scope ends the stream while the file is still open, so whatever the stream
        // does last can reach it.
        EdFileOutputStream out(file);
        out.BeginChunk("FileInfo");
        const uint32_t info = 0x51;
        out.Write(&info, 4, 1);
        out.EndChunk();
        out.BeginChunk("Editors");
        // The file lists no editors. The info value alone is enough to show that it was read into
        // a slot.
        const int32_t editors = 0;
        out.Write(&editors, 4, 1);
        out.EndChunk();
    }
    RyFileClose(file);
    // Finds a slot in use by its path, ignoring case, or gives -1.
    auto slotOf = [](const char* path) {
        for (int32_t i = 0; i < kSceneSlotCount; ++i)
            if (gLevelEditor.slots[i].state != kSceneSlotFree && RyStrICmp(gLevelEditor.slots[i].path, path) == 0)
                return i;
        return -1;
    };

    LevelSetList list;
    LevelSets_InitList(&list, nullptr);
    LevelSet* tower = Load(&list, "Tower");
    LevelSet* crypt = Load(&list, "Crypt");
    ASSERT_NE(tower, nullptr);
    ASSERT_NE(crypt, nullptr);
    EXPECT_NE(tower->editorData, nullptr);
    EXPECT_EQ(crypt->editorData, nullptr) << "no file, no editor data";
    const int32_t slot = slotOf("levels\\Sets\\Tower.led");
    ASSERT_GE(slot, 0);
    // The value written in the "FileInfo" chunk arrives in the slot.
    EXPECT_EQ(gLevelEditor.slots[slot].fileInfo, 0x51u);
    // The list is freed before the loader is destroyed, because the set's unload still has to
    // release its resource handle.
    LevelSets_Free(&list);
    EXPECT_EQ(slotOf("levels\\Sets\\Tower.led"), -1) << "the set's unload took the slot out";
    ResLoader_Destroy();
}

TEST_F(LevelSetsTest, UnloadTemporaryKeepsTheKeptSetAndUnloadReleasesEverything)
{
    LevelSetList builder;
    LevelSets_InitList(&builder, nullptr);
    gBuilderSetList = &builder;
    // The last argument marks this set as kept; Tower below is loaded without it.
    LevelSet* base = Load(&builder, "BuilderDefault", 1);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(Load(&builder, "Tower"), nullptr);
    LevelSets_UnloadTemporary(&builder);
    ASSERT_EQ(builder.count, 1);
    EXPECT_EQ(builder.head->set, base);
    EXPECT_EQ(builder.head, builder.tail);
    // This record led on to Tower's. Relink must have ended the chain here, or the framework would
    // follow it into a deleted set.
    EXPECT_EQ(base->link.next, nullptr);
    EXPECT_EQ(SetSlots(), std::vector<std::string>{"BuilderDefault_kuboset_1"}) << "the temporary set's slot went";
    ASSERT_NE(base->scene, nullptr);
    // Unlike the temporary unload, this takes the kept set too.
    LevelSets_Free(&builder);
    EXPECT_EQ(builder.count, 0);
    EXPECT_TRUE(SetSlots().empty());
}

TEST_F(LevelSetsTest, TheWorldsListIsTheFrameworksSetList)
{
    WorldInfo world;
    // Publish acts only when the current world holds the list, so both this and the setList
    // assignment below are needed.
    gCurrentWorld = &world;
    root_.Write("levels\\Main\\KuboSets.txt", "level Crypt\nlevel Tower\n");
    world.setList = nullptr;
    // The loader stores the list in the world before the sets are published.
    LevelSetList* list = new LevelSetList;
    LevelSets_InitList(list, nullptr);
    world.setList = list;
    // The file is read directly, since LevelSets_Load would make a list of its own that no world
    // holds during the load.
    LevelSets_ReadListFile(list, "levels\\Main\\KuboSets.txt", nullptr, &cursor_, &end_);
    ASSERT_EQ(list->count, 2);
    LevelSetRecord* found = LevelSets_FindByName("tower", 1);
    ASSERT_NE(found, nullptr);
    // The cast holds because the framework's record is the first member of LevelSet. The same
    // address shows that the framework walks the sets themselves and not copies.
    EXPECT_EQ(reinterpret_cast<LevelSet*>(found), list->tail->set);
    FreeList(list);
    // Freeing the current world's list also clears the framework's chain, so the name is gone at
    // once.
    EXPECT_EQ(LevelSets_FindByName("tower", 1), nullptr);
    // The list has been deleted, so the world must not keep its address.
    world.setList = nullptr;
}

TEST_F(LevelSetsTest, SpecialsOfTheLevelNeedThePrefixUnlessPlainNamesAreOn)
{
    WorldInfo world;
    LevelRecord level;
    world.level = &level;
    const SpecialHooks keptHooks = gSpecialHooks;
    const int32_t keptClass = gSpecialSceneClass;
    // The same class number is given to the objects and to SpecialSystem_CreateSpecial below.
    gSpecialSceneClass = 3;
    // A special of that name in the system.
    auto add = [](SpecialSystem* system, const char* name) {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(name);
        SpecialSystem_CreateSpecial(system, object, 3);
        return SpecialSystem_FindSpecial(system, name, 1);
    };
    SpecialSystem levelSpecials;
    SpecialSystem_Init(&levelSpecials);
    world.specialSystem = &levelSpecials;
    LevelSetList list;
    LevelSets_InitList(&list, nullptr);
    LevelSet* set = Load(&list, "Crypt");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->specials, nullptr);
    // Makes the set reachable through the world, after the level's own specials.
    world.setList = &list;
    KuboSpecial* door = add(&levelSpecials, "Door");
    ASSERT_NE(door, nullptr);
    // With plain names off, the level is asked for "boo_Door", which does not exist yet. The set
    // is then asked for "Door" and has none either.
    EXPECT_EQ(KuboSpecial_FindByName(nullptr, &world, "Door"), nullptr);
    KuboSpecial* prefixed = add(&levelSpecials, "boo_Door");
    ASSERT_NE(prefixed, nullptr);
    EXPECT_EQ(KuboSpecial_FindByName(nullptr, &world, "Door"), prefixed);
    KuboSpecial* gate = add(set->specials, "Gate");
    ASSERT_NE(gate, nullptr);
    // The level has no "boo_gate", so the search goes on to the set, where no prefix is added.
    EXPECT_EQ(KuboSpecial_FindByName(nullptr, &world, "gate"), gate) << "the set's, any case";
    level.flags2 = 1; // plain names
    // The same call now finds the other special, because the level is asked for "Door" itself.
    EXPECT_EQ(KuboSpecial_FindByName(nullptr, &world, "Door"), door);
    world.setList = nullptr;
    LevelSets_Free(&list);
    SpecialSystem_DeleteAll(&levelSpecials);
    gSpecialHooks = keptHooks;
    gSpecialSceneClass = keptClass;
}

TEST_F(LevelSetsTest, NamedPositionsAndTheLongNameCut)
{
    WorldInfo world;
    LevelRecord level;
    world.level = &level;
    RySceneDisplay display{};
    std::vector<RySpecial> specials(2);
    // Four characters of prefix and 123 more make 127, the longest text that fits the 128-byte
    // buffer with its terminator.
    std::string longName = "boo_" + std::string(123, 'x');
    specials[0].namePtr = "boo_Lamp";
    specials[1].namePtr = longName.c_str();
    display.specials = specials.data();
    display.specialCount = 2;
    RyGScene scene;
    scene.displayRecord = &display;
    world.levelScene = &scene;
    RyHSpecial out{};
    EXPECT_EQ(Level_FindNamedPosition(nullptr, &world, &out, "Lamp", 0), 1);
    EXPECT_EQ(out.special, &specials[0]);
    // The prefix is added even to a name that already has it, so the scene is asked for
    // "boo_boo_Lamp". There are no sets to turn to.
    EXPECT_EQ(Level_FindNamedPosition(nullptr, &world, &out, "boo_Lamp", 0), 0);
    // Of the 130 characters only the first 123 fit behind the prefix, which gives exactly the
    // second special's name.
    EXPECT_EQ(Level_FindNamedPosition(nullptr, &world, &out, (std::string(130, 'x')).c_str(), 0), 1);
    EXPECT_EQ(out.special, &specials[1]);
    // The record is a local of this test, so the scene lets go of it before either is destroyed.
    scene.displayRecord = nullptr;
}

TEST_F(LevelSetsTest, IteratorsYieldTheListsInTheirOrders)
{
    LevelSetList fallback, own;
    WorldInfo world;
    LevelSetList* out = nullptr;
    int32_t state = 0;
    // Without a world, one call moves the state from 0 through 1 to 2 and yields the fallback. The
    // next call sees 2 and ends.
    EXPECT_EQ(SetLists_Next(&fallback, nullptr, &out, &state), 1);
    EXPECT_EQ(out, &fallback);
    EXPECT_EQ(SetLists_Next(&fallback, nullptr, &out, &state), 0);
    world.setList = &own;
    // The state must start at 0 again for each walk. With a world list, the two calls leave it at
    // 1 and then 2.
    state = 0;
    EXPECT_EQ(SetLists_Next(&fallback, &world, &out, &state), 1);
    EXPECT_EQ(out, &own);
    EXPECT_EQ(SetLists_Next(&fallback, &world, &out, &state), 1);
    EXPECT_EQ(out, &fallback);
    EXPECT_EQ(SetLists_Next(&fallback, &world, &out, &state), 0);
    state = 0;
    EXPECT_EQ(SetLists_NextFallbackFirst(&fallback, nullptr, &out, &state), 1);
    EXPECT_EQ(out, &fallback);
    // The state stays at 1 here, as there is no world list to move on to.
    EXPECT_EQ(SetLists_NextFallbackFirst(&fallback, nullptr, &out, &state), 0);
    state = 0;
    SetLists_NextFallbackFirst(&fallback, &world, &out, &state);
    EXPECT_EQ(SetLists_NextFallbackFirst(&fallback, &world, &out, &state), 1);
    EXPECT_EQ(out, &own);
    // A null output pointer ends the call before the state is looked at.
    EXPECT_EQ(SetLists_Next(&fallback, &world, nullptr, &state), 0);
}

} // namespace

namespace {

// The game's answer: a special of a set found by name among its specials.
TEST_F(LevelSetsTest, TheGameFindsTheSetsSpecials)
{
    SpecialHooks keptHooks = gSpecialHooks;
    const int32_t keptClass = gSpecialSceneClass;
    gSpecialSceneClass = 3;
    LevelSetList list;
    LevelSets_InitList(&list, nullptr);
    LevelSet* set = Load(&list, "Crypt");
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->specials, nullptr);
    auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
    object->SetName("Gate");
    SpecialSystem_CreateSpecial(set->specials, object, 3);
    // The list is passed as the fallback and there is no world, so the set's specials are searched
    // directly. The name needs no prefix, and its case does not matter.
    KuboSpecial* gate = KuboSpecial_FindByName(&list, nullptr, "gate");
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->object, object);
    EXPECT_EQ(KuboSpecial_FindByName(&list, nullptr, "Door"), nullptr);
    LevelSets_Free(&list);
    gSpecialHooks = keptHooks;
    gSpecialSceneClass = keptClass;
}

} // namespace

namespace {

// A set with a ".par" file gets a timed-effect group over its scene holding
// the file's effects; a set without one has none; the level end lets it go.
TEST_F(LevelSetsTest, ASetsParFileBecomesItsTimedEffectGroup)
{
    const partest::ParBytes par = partest::ParFile(20, {partest::ParDef{}});
    // Built from a range and not from a C string, so zero bytes in the file data are kept.
    root_.Write("levels\\Sets\\Tower.par", std::string(par.b.begin(), par.b.end()));
    LevelSetList* list = LoadList("level Tower\nlevel Bridge\n");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    LevelSet* tower = list->head->set;
    LevelSet* bridge = list->head->next->set;
    ASSERT_STREQ(tower->name, "Tower");
    // Group 0 is valid; only -1 means that the set has none.
    ASSERT_GE(tower->effectGroup, 0);
    EXPECT_GE(TimedFx_FindDefinition("Sparks", tower->effectGroup), 0) << "the file's effect, in the set's group";
    EXPECT_EQ(bridge->effectGroup, -1);
    LevelSets_OnLevelEnding(list);
    // With the number gone, the unload in FreeList does not clear the group again.
    EXPECT_EQ(tower->effectGroup, -1);
    FreeList(list);
    // Timed-effect state is global, so it is reset for the tests that follow.
    TimedFx_Reset();
}

} // namespace

namespace {

// A set load on the game's own gizmo system: the set's ".giz" file becomes
// the set's gizmos, found by name through the sets, and its flow is read;
// the unload lets them go. The list of a world gets a container with its
// class managers, the physics manager among them.
struct SetGizmosFixture : gizmo_test::GizmoFixture {
    void SetUp() override
    {
        // The base fixture goes first, because it provides the gizmo system and the world that the
        // last line joins. TearDown runs in the opposite order.
        gizmo_test::GizmoFixture::SetUp();
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedCounter_ = gLevelSetCounter;
        const char* names[2] = {"Tower", "Crypt"};
        for (int i = 0; i < 2; ++i) {
            std::strcpy(levels_[i].name, names[i]);
            levels_[i].folder = folder_;
            root_.Write(std::string("levels\\Sets\\") + names[i] + "_ruv.gsc", ry::test::SceneFile().Bytes());
        }
        gLevels = levels_;
        gLevelCount = 2;
        world.gizmoSys = sys;
    }
    void TearDown() override
    {
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gLevelSetCounter = savedCounter_;
        gizmo_test::GizmoFixture::TearDown();
    }
    ry::test::FileLayerRoot root_;
    LevelRecord levels_[2];
    char folder_[8] = "Sets";
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    int32_t savedCounter_ = 0;
};

TEST_F(SetGizmosFixture, ASetsGizmoFileAndFlowLoadIntoItsOwnGizmoSystem)
{
    // The lever is placed in the fixture's own system only to be written to the set's file. The
    // set then reads a second lever from there.
    gizmo_test::TestGizmo* lever = Place(gizmo_test::kTypeA, "Lever", 7);
    lever->flags |= kGizmoReferenceable;
    // An empty flow file is enough for the set to get a flow object.
    root_.Write("levels\\Sets\\Tower.git", "");
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\Sets\\Tower.giz", nullptr));

    LevelSetList list;
    LevelSets_InitList(&list, nullptr);
    LevelSet* set = LevelSet_Load(&list, "Tower", nullptr, &cursor, &end, 0);
    ASSERT_NE(set, nullptr);
    ASSERT_NE(set->gizmoSys, nullptr);
    EXPECT_NE(set->gizmoSys, sys);
    EXPECT_NE(set->flow, nullptr);
    // The flagged-only search succeeds because the lever was flagged before it was saved, and the
    // flag is kept in the file.
    GizmoBase* found = Gizmo_FindByName(&list, nullptr, "Lever", gizmo_test::kTypeA, 1);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found, lever) << "the set's own copy, not the level's";
    // The value went out to the file and came back with the set's gizmo.
    EXPECT_EQ(static_cast<gizmo_test::TestGizmo*>(found)->value, 7);
    EXPECT_EQ(Gizmo_FindByName(&list, nullptr, "Gate", gizmo_test::kTypeA, 0), nullptr);
    LevelSets_Free(&list);
}

TEST_F(SetGizmosFixture, AWorldsSetListHasAContainerWithItsClassManagers)
{
    WorldInfo owner;
    LevelRecord record;
    std::strcpy(record.name, "Main");
    // The container takes its name from the level record, with "_LSC_TM" added.
    owner.level = &record;
    LevelSetList list;
    LevelSets_InitList(&list, &owner);
    ASSERT_NE(list.container, nullptr);
    EXPECT_STREQ(list.container->name, "Main_LSC_TM");
    EXPECT_EQ(list.container->owner, &owner);
    EXPECT_NE(LevelContainer_GetManager(list.container, kManagerKine), nullptr);
    EXPECT_NE(LevelContainer_GetManager(list.container, kManagerSceneObject), nullptr);
    LevelSets_Free(&list);
    // The pointer is null because LevelSets_Free resets the whole list after destroying the
    // container.
    EXPECT_EQ(list.container, nullptr);
}

// The flag is the top bit of the byte after the three angles: a gizmo other
// levels may refer to. A flagged-only search passes over a later set's
// unflagged gizmo of the name and finds an earlier set's flagged one.
TEST_F(SetGizmosFixture, FlaggedOnlyGizmoSearchGoesOnToLaterSets)
{
    // One lever is saved twice in different states: flagged with value 1 for Crypt, then unflagged
    // with value 2 for Tower. The value therefore tells which set a search ended in.
    gizmo_test::TestGizmo* lever = Place(gizmo_test::kTypeA, "Lever", 1);
    lever->flags |= kGizmoReferenceable;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\Sets\\Crypt.giz", nullptr));
    lever->flags &= ~kGizmoReferenceable;
    lever->value = 2;
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\Sets\\Tower.giz", nullptr));

    LevelSetList list;
    LevelSets_InitList(&list, nullptr);
    ASSERT_NE(LevelSet_Load(&list, "Crypt", nullptr, &cursor, &end, 0), nullptr);
    ASSERT_NE(LevelSet_Load(&list, "Tower", nullptr, &cursor, &end, 0), nullptr); // searched first: tail to head
    // Gives -1 for no gizmo, so a failed search shows up as a wrong value, not as a null access.
    auto valueOf = [](GizmoBase* g) { return g ? static_cast<gizmo_test::TestGizmo*>(g)->value : -1; };
    EXPECT_EQ(valueOf(Gizmo_FindByName(&list, nullptr, "Lever", gizmo_test::kTypeA, 0)), 2);
    // Tower's lever is found first but dropped for its missing flag, so the search goes on to
    // Crypt's.
    EXPECT_EQ(valueOf(Gizmo_FindByName(&list, nullptr, "Lever", gizmo_test::kTypeA, 1)), 1);
    LevelSets_Free(&list);
}

} // namespace

namespace {

// A set whose scene holds one texture animation entry; flagged or not.
struct AnimatedSet {
    // The members point at one another, so an AnimatedSet must stay where it was built and not be
    // copied.
    RyTexAnimEntry entry = {};
    RyTexAnimSet anims = {};
    RyGScene scene;
    LevelSet set;
    LevelSetNode node{nullptr, nullptr, &set};
    AnimatedSet(bool flagged, uint16_t version = 0, float ownRate = 0.0f)
    {
        anims.version = RY_TEX_ANIM_SET_VERSION;
        anims.count = 1;
        anims.entries = &entry;
        scene.animTexSet = &anims;
        scene.version = version;
        // Stores the float's bits the way TexAnimStep reads them. The default of 0 gives an
        // all-zero word, which means no rate of its own.
        std::memcpy(&scene.tanbWord, &ownRate, sizeof ownRate);
        set.scene = &scene;
        set.flags = flagged ? kLevelSetTexAnims : 0u;
    }
    // The scene does not own the animation set, so it is detached before the scene is destroyed.
    ~AnimatedSet() { scene.animTexSet = nullptr; }
};

// Appends the way LevelSet_Load does, but the nodes and sets belong to the AnimatedSet objects.
// These lists must not go to LevelSets_Free, which would delete them.
void Link(LevelSetList& list, std::initializer_list<AnimatedSet*> sets)
{
    for (AnimatedSet* s : sets) {
        s->node.previous = list.tail;
        (list.tail ? list.tail->next : list.head) = &s->node;
        list.tail = &s->node;
        ++list.count;
    }
}

// Each frame the flagged sets of the world's list and of the given list step
// their scene's texture animations by the scene's rate times the time scale.
TEST(LevelSetTexAnims, FlaggedSetsOfBothListsStepAtTheirScenesRate)
{
    const float keptRate = ryGlobalSceneRate;
    ryGlobalSceneRate = 0.25f;
    AnimatedSet worldFlagged(true), worldPlain(false), givenFlagged(true), ownRate(true, 6, 0.5f),
        oldScene(true, 5, 0.5f);
    AnimatedSet noAnims(true);
    // Flagged, but with nothing to step: the update has to pass over a scene without an animation
    // set.
    noAnims.scene.animTexSet = nullptr;
    LevelSetList worldList, given;
    Link(worldList, {&worldFlagged, &worldPlain, &noAnims});
    Link(given, {&givenFlagged, &ownRate, &oldScene});
    WorldInfo world;
    world.setList = &worldList;

    // At a time scale of 2, the engine's rate gives 0.25 * 2 = 0.5, and the version 6 scene's own
    // rate gives 0.5 * 2 = 1. The version 5 scene carries the same rate word, but it is ignored.
    LevelSets_UpdateTextureAnimations(&given, &world, 2.0f);
    EXPECT_FLOAT_EQ(worldFlagged.entry.time, 0.5f);
    EXPECT_EQ(worldPlain.entry.time, 0.0f) << "the set's line did not ask for it";
    EXPECT_FLOAT_EQ(givenFlagged.entry.time, 0.5f);
    EXPECT_FLOAT_EQ(ownRate.entry.time, 1.0f) << "a newer scene's own rate";
    EXPECT_FLOAT_EQ(oldScene.entry.time, 0.5f) << "an older scene steps at the engine's rate";
    // Without a world, the given list alone.
    LevelSets_UpdateTextureAnimations(&given, nullptr, 1.0f);
    EXPECT_FLOAT_EQ(worldFlagged.entry.time, 0.5f);
    // The time adds up over calls: 0.5 from before and 0.25 * 1 now. The world's set stays at 0.5,
    // because its list was not passed.
    EXPECT_FLOAT_EQ(givenFlagged.entry.time, 0.75f);
    LevelSets_UpdateTextureAnimations(nullptr, nullptr, 1.0f); // nothing to step
    ryGlobalSceneRate = keptRate;
}

} // namespace
