// The character loading on its game defaults, through the real resource
// loader: a project written into a data folder and loaded as the game loads
// its projects, then characters loaded by their list names into a level.

#include "game/chartypes/CharLoadDefaults.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/app/PermData.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleSetup.h"
#include "game/characters/CharTypeStreaming.h"
#include "game/characters/Players.h"
#include "game/front-end/CustomRecord.h"
#include "game/hub/HubLevels.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "gameapi/charsys/CharSysFileTestSupport_test.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysLookups.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int32_t kWalk = 1;

class CharLoadDefaults : public chartypes::test::HeroListTest {
protected:
    void SetUp() override
    {
        HeroListTest::SetUp();
        // The project "charsys\heroes.apj": "hero.cd" (model "hero", set
        // reference "hero") and "anims\hero.as" (one entry "Walk").
        projectsOnly = loader->loadedCount;
    }
    // The hero's animation set loaded for the permanent context, held by the reference.
    CharAnimSet* PermSet(ResourceRef& reference)
    {
        const CharAnimSetResourceInfo info("charsys\\anims\\hero.as", "charsys\\heroes.apj");
        ResourceLoader_Request(&reference, loader, &info, perm, 1);
        RyPakStreamReset();
        return CharAnimSetFile_FindSet(dynamic_cast<CharAnimSetFile*>(EditorFile_FindByPath("charsys\\anims\\hero.as")),
                                       perm);
    }

    int32_t projectsOnly = 0;
};

TEST_F(CharLoadDefaults, ACharacterLoadsByItsListNameWithItsModelAndActionTablesAndGoesWithItsContext)
{
    ASSERT_NE(EditorFile_FindByPath("charsys\\hero.cd"), nullptr) << "the project lists the definition file";
    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    const CharIdItem list[] = {{0, 1, kCharClassPlayer}, {1, 1, 0}, {kCharIdListEnd, 0, 0}};
    EXPECT_EQ(APILoadCharactersAndModels(nullptr, list, level, 1, nullptr, 0), 1);

    EXPECT_EQ(CharTable_FindRecord(nullptr, level, 1), nullptr) << "no project holds a definition of that name";
    CharRecord* hero = CharTable_FindRecord(nullptr, level, 0);
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->flags, kCharRecordVariants | kCharRecordModelsLoaded);
    CharDefinition* definition = hero->definition;
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition, CharDefResource_FindEntryForContext(&hero->definitionRef));
    auto* file = dynamic_cast<CharDefFile*>(EditorFile_FindByPath("charsys\\hero.cd"));
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->IsLoaded(level));
    EXPECT_FALSE(file->IsLoaded(perm)) << "loaded for the level only";
    EXPECT_STREQ(definition->modelFile, "hero");
    auto* modelSlot = static_cast<ResourceSlot*>(definition->model.resource);
    ASSERT_NE(modelSlot, nullptr) << "the model was asked for";
    EXPECT_EQ(modelSlot->resourceId, RES_CHARACTER);
    EXPECT_STREQ(static_cast<Resource*>(modelSlot->resource)->GetName(), "charsys\\hero_ruv.ghg");
    ASSERT_EQ(definition->firstEntry.size(), 878u) << "the action tables were built for the level";
    EXPECT_EQ(definition->variantCount[kWalk], 1);
    ASSERT_NE(definition->animSets.first, nullptr);
    CharAnimSet* set = CharAnimSetRef_SetFor(definition->animSets.first, level);
    ASSERT_NE(set, nullptr) << "the definition's set came with it";
    EXPECT_EQ(set->requestCount, 1) << "its entries were requested";

    // A second context preloads the set by its object and starts its use.
    ResContext* cut = ResContext_Create(loader, "Cut", perm, 0, 0);
    CharAnimSetList sets;
    sets.first = sets.last = new CharAnimSetNode{nullptr, nullptr, set};
    sets.count = 1;
    const CharIdItem none[] = {{kCharIdListEnd, 0, 0}};
    APILoadCharactersAndModels(nullptr, none, cut, 1, &sets, 0);
    ASSERT_EQ(gCharTable->preloadedAnimSets.size(), 1u);
    EXPECT_EQ(gCharTable->preloadedAnimSets[0].context, cut) << "held for the second context";
    EXPECT_NE(CharAnimSetFile_FindSet(dynamic_cast<CharAnimSetFile*>(EditorFile_FindByPath("charsys\\anims\\hero.as")),
                                      cut),
              nullptr)
        << "the set file loaded for the second context too";
    CharTable_UnloadContext(nullptr, cut);
    EXPECT_TRUE(gCharTable->preloadedAnimSets.empty());
    CharAnimSetList_Clear(&sets);

    // Unloaded, the level's character lets go of everything its load asked for.
    CharTable_UnloadContext(nullptr, level);
    EXPECT_EQ(CharTable_FindRecord(nullptr, level, 0), nullptr);
    RyPakStreamReset();
    EXPECT_FALSE(file->IsLoaded(level));
    EXPECT_EQ(loader->loadedCount, projectsOnly) << "the model, the set and the definition went";
    ResourceLoader_FreeContext(loader, &cut);
    ResourceLoader_FreeContext(loader, &level);
}

// A custom type (custom slot 1) takes the look and the name of its live
// record as its definition loads.
TEST_F(CharLoadDefaults, ACustomTypeTakesItsStoredRecordAsItLoads)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    ASSERT_NE(CustomRecords_Live(), nullptr);
    CustomRecord_SetName(CustomRecords_Record(CustomRecords_Live(), 0), "Kit");
    CharacterParams params;
    params.customSlot = 1;
    entries[0].params = &params;
    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    const CharIdItem list[] = {{0, 1, kCharClassPlayer}, {kCharIdListEnd, 0, 0}};
    EXPECT_EQ(APILoadCharactersAndModels(nullptr, list, level, 1, nullptr, 0), 1);
    ASSERT_NE(CharTable_FindRecord(nullptr, level, 0), nullptr);
    ASSERT_NE(entries[0].displayName, nullptr);
    EXPECT_STREQ(entries[0].displayName, "Kit");
    CharTable_UnloadContext(nullptr, level);
    entries[0].params = nullptr;
    ResourceLoader_FreeContext(loader, &level);
}

// A set loaded for the permanent context serves the level's definition too:
// unloading the level's character gives back its use of that set.
TEST_F(CharLoadDefaults, AnUnloadedCharacterGivesBackItsUseOfASetThatOutlivesIt)
{
    ResourceRef permSet;
    const CharAnimSetResourceInfo info("charsys\\anims\\hero.as", "charsys\\heroes.apj");
    ResourceLoader_Request(&permSet, loader, &info, perm, 1);
    RyPakStreamReset();
    auto* file = dynamic_cast<CharAnimSetFile*>(EditorFile_FindByPath("charsys\\anims\\hero.as"));
    ASSERT_NE(file, nullptr);
    CharAnimSet* set = CharAnimSetFile_FindSet(file, perm);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->requestCount, 0);

    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    const CharIdItem list[] = {{0, 1, kCharClassPlayer}, {kCharIdListEnd, 0, 0}};
    APILoadCharactersAndModels(nullptr, list, level, 1, nullptr, 0);
    CharRecord* hero = CharTable_FindRecord(nullptr, level, 0);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(hero->definition, nullptr);
    EXPECT_EQ(CharAnimSetRef_SetFor(hero->definition->animSets.first, level), set) << "the permanent set serves it";
    EXPECT_EQ(set->requestCount, 1);
    CharTable_UnloadContext(nullptr, level);
    EXPECT_EQ(set->requestCount, 0) << "the level's use of the set ended with its character";
    RyPakStreamReset();
    permSet.Release();
    RyPakStreamReset();
    ResourceLoader_FreeContext(loader, &level);
}

TEST_F(CharLoadDefaults, TheDefinitionRequestNamesTheFileAndItsProjectAndTheVariantFlag)
{
    struct Case {
        int32_t id;
        int32_t variants;
        bool found;
    } cases[] = {{0, 1, true}, {0, 0, true}, {1, 1, false}, {2, 1, false}, {-1, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const ResourceInfo* info = CharLoad_DefinitionRequest(c.id, c.variants);
        ASSERT_EQ(info != nullptr, c.found);
        if (!info)
            continue;
        ASSERT_EQ(info->type, RES_CHARDEF);
        const auto* own = static_cast<const CharDefResourceInfo*>(info);
        EXPECT_STREQ(own->name, "charsys\\hero.cd");
        EXPECT_STREQ(own->projectName, "charsys\\heroes.apj");
        EXPECT_EQ(own->requestSets, c.variants);
    }
    std::strcpy(entries[1].name, "HERO");
    EXPECT_NE(CharLoad_DefinitionRequest(1, 0), nullptr) << "names match in any letter case";
}

// One record per listed character visible from nowhere above the context:
// not the excluded one, nor one no project holds, nor one whose definition
// does not load. A second load makes nothing twice; the context's unload
// takes its descendants' records and the sets each load held.
TEST_F(CharLoadDefaults, ALoadMakesOneRecordPerCharacterAndDropsThoseThatFail)
{
    // Every name below is the hero's definition by its base name.
    std::strcpy(entries[2].name, "boss\\hero");
    std::strcpy(entries[3].name, "plain\\hero");
    ResourceRef permSet;
    CharAnimSet* set = PermSet(permSet);
    ASSERT_NE(set, nullptr);
    CharAnimSetList sets;
    sets.first = sets.last = new CharAnimSetNode{nullptr, nullptr, set};
    sets.count = 1;

    // A definition file that is missing loads nothing: its record goes.
    const std::filesystem::path definitionFile = project.root.root() / "charsys" / "hero.cd";
    const std::string bytes = project.root.Read("charsys/hero.cd");
    ASSERT_FALSE(bytes.empty());
    std::filesystem::remove(definitionFile);
    ResContext* broken = ResContext_Create(loader, "Broken", perm, 0, 0);
    const CharIdItem hero[] = {{0, 1, 0}, {kCharIdListEnd, 0, 0}};
    APILoadCharacters(nullptr, hero, broken, 1, nullptr, 0);
    EXPECT_EQ(RecordsIn(broken), 0) << "a definition that did not load";
    CharTable_UnloadContext(nullptr, broken);
    RyPakStreamReset();
    ResourceLoader_FreeContext(loader, &broken);
    project.root.Write("charsys/hero.cd", bytes);

    // Without its list item's load flag a character loads no variant models.
    ResContext* other = ResContext_Create(loader, "Other", perm, 0, 0);
    const CharIdItem plainList[] = {{3, 0, 0}, {kCharIdListEnd, 0, 0}};
    APILoadCharactersAndModels(nullptr, plainList, other, 1, nullptr, 0);
    CharRecord* plain = CharTable_FindRecord(nullptr, other, 3);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->flags, kCharRecordModelsLoaded);
    CharTable_UnloadContext(nullptr, other);
    RyPakStreamReset();
    ResourceLoader_FreeContext(loader, &other);

    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    ResContext* cutscene = ResContext_Create(loader, "Cut", level, 0, 0);
    const CharIdItem list[] = {{0, 1, 0}, {2, 1, kCharClassBoss}, {1, 1, 0}, {kCharIdListEnd, 0, 0}};
    EXPECT_EQ(APILoadCharactersAndModels(nullptr, list, level, 1, &sets, kCharClassBoss), 1);
    EXPECT_EQ(RecordsIn(level), 1) << "not the excluded or the unknown one";
    CharRecord* a = CharTable_FindRecord(nullptr, level, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, kCharRecordVariants | kCharRecordModelsLoaded);
    ASSERT_NE(a->definition, nullptr);
    EXPECT_EQ(a->definition->firstEntry.size(), 878u) << "the models and action tables were loaded";
    const int32_t uses = a->definition->requestCount;
    EXPECT_GT(uses, 0);
    const CharAnimSet* levelSet = CharAnimSetFile_FindSet(set->file, level);
    ASSERT_NE(levelSet, nullptr);
    const int32_t setUses = levelSet->requestCount;

    APILoadCharactersAndModels(nullptr, list, level, 1, &sets, kCharClassBoss);
    EXPECT_EQ(RecordsIn(level), 1) << "a second load makes no second record";
    EXPECT_EQ(a->definition->requestCount, uses) << "models already loaded are not loaded again";
    EXPECT_EQ(levelSet->requestCount, setUses + 1) << "one use of the one set asked for, however often it is held";
    APILoadCharacters(nullptr, list, cutscene, 1, nullptr, 0);
    EXPECT_EQ(RecordsIn(cutscene), 1) << "only the boss is not visible from the child";
    CharRecord* boss = CharTable_FindRecord(nullptr, cutscene, 2);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->flags, kCharRecordVariants) << "records only: no models yet";
    EXPECT_NE(boss->definition, nullptr);
    {
        std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
        EXPECT_EQ(gCharTable->preloadedAnimSets.size(), 2u) << "each load held the set once";
    }

    CharTable_UnloadContext(nullptr, level);
    EXPECT_EQ(gCharTable->records.count, 0) << "the context and its descendants";
    EXPECT_TRUE(gCharTable->preloadedAnimSets.empty());
    CharAnimSetList_Clear(&sets);
    RyPakStreamReset();
    permSet.Release();
    RyPakStreamReset();
    ResourceLoader_FreeContext(loader, &cutscene);
    ResourceLoader_FreeContext(loader, &level);
}

// Two characters of one definition file in a context, one asking for variant
// models and one not, hold it through two requests; their unload lets go of
// the definition before either request does.
TEST_F(CharLoadDefaults, TwoCharactersOfOneDefinitionUnloadTogether)
{
    std::strcpy(entries[3].name, "plain\\hero");
    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    const CharIdItem list[] = {{0, 1, 0}, {3, 0, 0}, {kCharIdListEnd, 0, 0}};
    APILoadCharactersAndModels(nullptr, list, level, 1, nullptr, 0);
    CharRecord* hero = CharTable_FindRecord(nullptr, level, 0);
    CharRecord* plain = CharTable_FindRecord(nullptr, level, 3);
    ASSERT_TRUE(hero && plain);
    ASSERT_NE(hero->definition, nullptr);
    EXPECT_EQ(hero->definition, plain->definition) << "the file's one definition for the context";
    EXPECT_NE(hero->definitionRef.resource, plain->definitionRef.resource) << "two requests";
    CharTable_UnloadContext(nullptr, level);
    EXPECT_EQ(RecordsIn(level), 0);
    RyPakStreamReset();
    EXPECT_EQ(loader->loadedCount, projectsOnly) << "the models, the set and the definition went";
    ResourceLoader_FreeContext(loader, &level);
}

// A vehicle character unloaded with its context takes its cached vehicle
// setups with it; another character's stay.
TEST_F(CharLoadDefaults, AnUnloadedVehicleCharacterTakesItsCachedSetupsWithIt)
{
    auto manager = std::make_unique<VehicleManager>();
    VehicleManager* const kept = gVehicleManager;
    gVehicleManager = manager.get();
    VehicleSetupTable_Clear(&manager->setups);
    entries[0].definitionFlags |= 1u << 12; // a vehicle definition
    std::strcpy(entries[3].name, "cart\\hero");
    for (const char* name : {"hero", "cart\\hero"}) {
        auto* s = static_cast<VehicleSetup*>(RyMemAlloc(0, sizeof(VehicleSetup), 16, "test"));
        VehicleSetup_ParseText(s, name, "", 0);
        manager->setups.slots[manager->setups.count++] = s;
    }
    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    const CharIdItem list[] = {{0, 1, 0}, {3, 1, 0}, {kCharIdListEnd, 0, 0}};
    APILoadCharacters(nullptr, list, level, 1, nullptr, 0);
    ASSERT_NE(CharTable_FindRecord(nullptr, level, 0), nullptr);
    ASSERT_NE(CharTable_FindRecord(nullptr, level, 3), nullptr);
    CharTable_UnloadContext(nullptr, level);
    EXPECT_EQ(VehicleSetupTable_Find(&manager->setups, "hero"), nullptr);
    EXPECT_NE(VehicleSetupTable_Find(&manager->setups, "cart\\hero"), nullptr) << "not a vehicle";
    EXPECT_EQ(manager->setups.count, 1);
    VehicleSetupTable_FreeAll(&manager->setups);
    gVehicleManager = kept;
    entries[0].definitionFlags &= ~(1u << 12);
    RyPakStreamReset();
    ResourceLoader_FreeContext(loader, &level);
}

// The hub's frame streams a type its player remembers into the streaming
// context on the background thread; the next hub frame takes it, once.
TEST_F(CharLoadDefaults, AHubFrameStreamsARememberedTypeInTheBackgroundAndTheNextFrameTakesIt)
{
    ry::test::EnsureMainThread();
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    ResContext* const savedContext = gCharStreamContext;
    const PlayerTable savedTable = gPlayerTable;

    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    ResContext* const savedCurrent = loader->current;
    loader->current = level; // a type counts as loaded when the level sees it
    gCharStreamContext = level;
    PlayerInfo infos[1];
    infos[0].rememberedA = 0; // "hero"
    gPlayerTable = PlayerTable{1, infos};
    gCharStreamRequest = -1;
    gCharStreamLastLoaded = -1;
    gCharStreamRetryDelay = 0.0f;
    auto world = std::make_unique<WorldInfo>();

    // Not set up, the region has no size and nothing streams.
    CharTypes_FollowRegion(nullptr, nullptr, nullptr);
    gCharStreamRegion = CharStreamRegion{};
    Hub_Update(world.get());
    EXPECT_EQ(gCharStreamRequest.load(), -1);

    // The region follows the arena's words, as the memory set-up leaves them.
    static uint8_t arena[4096];
    uint8_t* words[3] = {arena, arena + 64, arena + sizeof arena};
    CharTypes_FollowRegion(&words[0], &words[1], &words[2]);
    {
        // The main thread holds the character table, so the first frame cannot see the background load finish
        // (and a load on this thread would not wait).
        std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
        Hub_Update(world.get());
        EXPECT_EQ(gCharStreamRegion.top, reinterpret_cast<uintptr_t>(arena + 64));
        EXPECT_EQ(gCharStreamRequest.load(), 0);
        EXPECT_EQ(gCharStreamLastLoaded.load(), -1);
        EXPECT_EQ(CharTable_FindRecord(nullptr, level, 0), nullptr) << "not loaded on the main thread";
    }

    RyBgProcFlush();
    EXPECT_EQ(gCharStreamRequest.load(), -1);
    EXPECT_EQ(gCharStreamLastLoaded.load(), 0);
    CharRecord* hero = CharTable_FindRecord(nullptr, level, 0);
    EXPECT_TRUE(hero && hero->definition) << "the type's record and definition are in the streaming context";
    if (hero && hero->definition) {
        EXPECT_EQ(hero->definition->firstEntry.size(), 878u) << "its action tables were built for the context";
    }

    Hub_Update(world.get());
    EXPECT_EQ(gCharStreamLastLoaded.load(), -1) << "taken by the next hub frame";
    EXPECT_EQ(gCharStreamRequest.load(), -1) << "nothing else was asked in that frame";

    // A full arena keeps the next type out.
    words[1] = arena + sizeof arena - 16;
    Hub_Update(world.get());
    EXPECT_EQ(gCharStreamRequest.load(), -1);

    RyBgProcFlush();
    CharTable_UnloadContext(nullptr, level);
    RyPakStreamReset();
    ResourceLoader_FreeContext(loader, &level);
    CharTypes_FollowRegion(nullptr, nullptr, nullptr);
    gCharStreamRegion = CharStreamRegion{};
    gCharStreamRequest = -1;
    gCharStreamLastLoaded = -1;
    gCharStreamRetryDelay = 0.0f;
    gCharStreamContext = savedContext;
    loader->current = savedCurrent;
    gPlayerTable = savedTable;
}

} // namespace
