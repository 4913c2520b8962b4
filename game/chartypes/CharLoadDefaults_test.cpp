// The character loading on its game defaults, through the real resource
// loader: a project written into a data folder and loaded as the game loads
// its projects, then characters loaded by their list names into a level.

#include "game/chartypes/CharLoadDefaults.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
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

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>

namespace {

constexpr int32_t kWalk = 1;

class CharLoadDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSysConfig_SetGameTables(gCharSysGlobals);
        gCharSysGlobals->actionLookup = [](const char* name) { return std::strcmp(name, "Walk") == 0 ? kWalk : -1; };
        Paths_SetCharacterFolder("charsys\\");
        CharSys_DefineClasses(registry.get());
        loader = ResLoader_Create(0, 0, 64);
        ASSERT_NE(loader, nullptr);
        saved = gCharLoadServices;
        gCharLoadServices = CharLoadServices_Defaults();
        savedList = gCharList;
        savedCount = gCharListCount;
        std::strcpy(entries[0].name, "hero");
        std::strcpy(entries[1].name, "nobody");
        for (uint16_t i = 0; i < 2; ++i)
            entries[i].id = i;
        gCharList = entries;
        gCharListCount = 2;
        ASSERT_NE(CharTable_Create(2, 878, entries, nullptr), nullptr);

        // The project "charsys\heroes.apj": "hero.cd" (model "hero", set
        // reference "hero") and "anims\hero.as" (one entry "Walk").
        charsys::test::WriteHeroProject(
            registry.get(), root, [](CharDefinition* d) { d->modelFile = RyStrDup(0, "hero", "test"); },
            [](CharAnimSet* set) {
                auto* entry = static_cast<CharAnimEntry*>(charsys::test::MakeObject("Character Anim Entry", set));
                ASSERT_NE(entry, nullptr);
                entry->action = RyStrDup(0, "Walk", "test");
                entry->animFile = RyStrDup(0, "walk", "test");
            });
        perm = ResContext_Create(loader, "Perm", nullptr, 0, 0);
        ASSERT_EQ(Framework_LoadProjectInto(perm, "charsys\\heroes.apj"), 1);
        Framework_FinishProjects(perm);
        projectsOnly = loader->loadedCount;
    }
    void TearDown() override
    {
        CharTable_Destroy();
        Framework_ReleaseProjects();
        RyPakStreamReset();
        gCharList = savedList;
        gCharListCount = savedCount;
        gCharLoadServices = saved;
        ResLoader_Destroy();
        CharSys_DestroyAllObjects();
        Paths_SetCharacterFolder(nullptr);
        FileTypes_Clear();
        for (int32_t i = 0; i < registry.get()->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry.get(), i));
        CharSys_DestroyGlobals();
    }

    ed::test::RegistryScope registry;
    ry::test::FileLayerRoot root;
    ResourceLoader* loader = nullptr;
    ResContext* perm = nullptr;
    int32_t projectsOnly = 0;
    CharLoadServices saved;
    CharListEntry entries[2];
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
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
    EXPECT_EQ(gCharTable->preloadedAnimSets[0].second, cut) << "held for the second context";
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

// The hub's frame streams a type its player remembers into the streaming
// context on the background thread; the next hub frame takes it, once.
std::atomic<bool> gStreamGate{true};
std::atomic<int32_t> gStreamedOnBackground{0};
void* (*gDefaultLoadType)(int32_t, ResContext*, int32_t) = nullptr;

TEST_F(CharLoadDefaults, AHubFrameStreamsARememberedTypeInTheBackgroundAndTheNextFrameTakesIt)
{
    ry::test::EnsureMainThread();
    if (!RyBgProcGlobal()->initialised)
        RyBgProcInit();
    const CharTypeStreamServices savedStream = gCharTypeStreamServices;
    const PlayerTable savedTable = gPlayerTable;

    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    gCharTypeStreamServices.streamingContext = level;
    // The real loader, held at a gate so the first frame cannot see it finish.
    gDefaultLoadType = gCharTypeStreamServices.loadType;
    gCharTypeStreamServices.loadType = [](int32_t type, ResContext* context, int32_t flags) -> void* {
        while (!gStreamGate.load())
            std::this_thread::yield();
        if (RyBgProcIsThread())
            gStreamedOnBackground = 1;
        return gDefaultLoadType(type, context, flags);
    };
    gCharTypeStreamServices.loadIcons = nullptr; // the project has no icons
    gCharTypeStreamServices.currentMenu = nullptr;
    gCharTypeStreamServices.isLoaded = [](int32_t type) {
        return CharTable_FindRecord(nullptr, gCharTypeStreamServices.streamingContext, type) ? 1 : 0;
    };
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
    gStreamGate = false;
    Hub_Update(world.get());
    EXPECT_EQ(gCharStreamRegion.top, reinterpret_cast<uintptr_t>(arena + 64));
    EXPECT_EQ(gCharStreamRequest.load(), 0);
    EXPECT_EQ(gCharStreamLastLoaded.load(), -1);
    EXPECT_EQ(CharTable_FindRecord(nullptr, level, 0), nullptr);

    gStreamGate = true;
    RyBgProcFlush();
    EXPECT_EQ(gStreamedOnBackground.load(), 1);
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
    gCharTypeStreamServices = savedStream;
    gPlayerTable = savedTable;
    gDefaultLoadType = nullptr;
}

} // namespace
