// The character types from start-up to play, on real files: the permanent
// steps over a data root (the list, the tables, the texts from the pak with
// one character loose, the callbacks, the extra-model rules, the table and
// its action names), then a level's character lines loaded through the
// resource loader into the level, the table bound, a real engine instance
// driven, and a character slot loaded on the background thread.

#include "game/actions/CharControl.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSteps.h"
#include "game/characters/CharTypeStreaming.h"
#include "game/characters/AnimationNames.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharSlots.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/front-end/Appearance.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/charsys/CharSysFileTestSupport_test.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/charsys/CharSysLookups.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Each test gets its own framework object and a 256 KB arena as its permanent memory. The
// character list, its count, the extra-model rules and the services are copied out in SetUp and
// put back in TearDown, so the steps under test may replace them freely.
class CharTypesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        // The background processing is process-wide, so it is started only when nothing earlier in
        // the run has done so; it is left running afterwards.
        if (!RyBgProcGlobal()->initialised)
            RyBgProcInit();
        framework = std::make_unique<GameFramework>();
        gGameFramework = framework.get();
        arena.assign(256 * 1024, 0);
        // Start and current begin at the same address, so the whole arena counts as free. These
        // are raw pointers into the vector's storage: resizing the arena after this point would
        // leave them dangling.
        framework->frame.memoryStart = framework->frame.memoryCurrent = arena.data();
        framework->frame.memoryEnd = arena.data() + arena.size();
        savedList = gCharList;
        savedCount = gCharListCount;
        savedRules = gExtraModelRules;
        savedServices = gCharacterServices;
    }
    void TearDown() override
    {
        // The order runs from users to what they use: the slots go before the table, the table
        // before the loader, and the loader before the character system. The saved globals return
        // last, when nothing above needs the test's own list any more.
        CharSlots_Shutdown(&pool);
        CharTable_Destroy();
        IconScenes_ReleaseGlobal();
        CharScenes_ReleaseGlobal();
        Framework_ReleaseProjects();
        RyPakStreamReset();
        // A failed assertion can end the test before the loader has been made, so it is destroyed
        // only when there is one.
        if (loader)
            ResLoader_Destroy();
        charsys::test::TakeDownCharacterSystem(registry.get());
        CharAnimTriggers_SetConditionTest(nullptr);
        CharAnimTriggers_DestroyAll();
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        CharBits_Init();
        gCharList = savedList;
        gCharListCount = savedCount;
        gExtraModelRules = savedRules;
        gCharacterServices = savedServices;
        kept.Restore();
    }

    ry::test::FrameworkGlobalsKept kept;
    ed::test::RegistryScope registry;
    ry::test::FileLayerRoot root;
    std::unique_ptr<GameFramework> framework;
    std::vector<uint8_t> arena;
    ResourceLoader* loader = nullptr;
    // Declared after the arena, so it is destroyed before the memory its slots were given.
    CharSlotPool pool;
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
    const ExtraModelRule* savedRules = nullptr;
    CharacterServices savedServices;
};

// A character's id is its position in chars.txt, so throughout the test the hero is 0 and the
// guard is 1. The steps build on each other: most of them read globals that an earlier one filled,
// so they cannot be reordered or split into separate tests without repeating the set-up.
TEST_F(CharTypesEndToEnd, StartUpStepsThenALevelsCharactersASlotAndAnInstance)
{
    // The data root: the list, the text pak with the hero, the guard's loose text.
    root.Write("chars/chars.txt", "char_start dir heroes file Hero char_end\n"
                                  "char_start dir heroes file guard super_char char_end\n");
    root.Write("chars/charstxt.fpk",
               ry::test::PakBytes({{"chars\\heroes\\hero.txt",
                                    "run_speed 7\nalter_ego guard\nsuper_face guard\nsuper_hat_obj hat_a\n"}}));
    // The loose text contradicts the pak on purpose: the pak says run_speed 7 and this file says
    // 99. Reading 7 later proves that the pak's text is the one used, while the guard, which the
    // pak lacks, must come from its loose file.
    root.Write("chars/heroes/hero.txt", "run_speed 99\n");
    root.Write("chars/heroes/guard.txt", "hit_points 3\n");

    // The permanent steps, in the game's order.
    CharacterList_Configure();
    ASSERT_EQ(gCharListCount, 2);
    // The list file spells it "Hero"; the comparison is case-sensitive, so this also checks that
    // names are stored in lower case.
    EXPECT_STREQ(gCharList[0].name, "hero");
    EXPECT_EQ(gCharList[1].listFlags & kListSuperChar, kListSuperChar);
    CharScenes_Init();
    IconScenes_Init();
    CharBits_Init();
    CharacterSys_InitPerm();
    ASSERT_NE(gCharTable, nullptr);
    EXPECT_EQ(gCharTable->actionCount, 878);
    EXPECT_STREQ(CharAnim_GetActionName(1), AnimationNames_Name(1)) << "the action names installed";
    CharConfig_ConfigureAll();
    EXPECT_FLOAT_EQ(gCharList[0].params->runSpeed, 7.0f) << "the hero's text from the pak";
    EXPECT_EQ(gCharList[1].params->hitPoints, 3) << "the guard's from its loose file";
    ASSERT_NE(gCharList[0].params->superAppearance, nullptr);
    // The hero's text names the guard, which comes after it in the list. The name can be turned
    // into index 1 because the whole list exists before any text is read.
    EXPECT_EQ(gCharList[0].params->superAppearance->faceChar, 1);
    EXPECT_STREQ(gCharList[0].params->superAppearance->objects[kAppearanceHatObject], "hat_a");
    CharControl_InstallRoutines();
    EXPECT_NE(gCharList[1].callbacks[0], nullptr) << "every type walks through a control routine";
    CharSys_RegisterGameClasses();
    ExtraModelList_CreateMaster();
    ASSERT_NE(gExtraModelRules, nullptr);
    // An id list has no separate length and ends at the kCharIdListEnd item, so this one holds
    // just the hero.
    const CharIdItem hero[] = {{0, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIdItem dependents[4];
    CharList_CollectDependentIds(hero, 1, gExtraModelRules, dependents, 4, 0);
    EXPECT_EQ(dependents[0].id, 1) << "the hero brings the guard, its face and its alter ego";

    // The character system on the game's settings, over the project the writer makes.
    CharacterSys_ConfigureForGame();
    Paths_SetCharacterFolder("charsys\\");
    // The classes have to be defined before the project is written, because the writer creates its
    // objects by class name, such as "Character Anim Entry" below.
    CharSys_DefineClasses(registry.get());
    loader = ResLoader_Create(0, 0, 64);
    ASSERT_NE(loader, nullptr);
    // The entry is written with the game's own name for action 1, so loading the project has to
    // turn that name back into 1; the HasAnimEntry check further down depends on it.
    const char* walkName = CharAnim_GetActionName(1);
    charsys::test::WriteHeroProject(
        registry.get(), root, [](CharDefinition* d) { d->modelFile = RyStrDup(0, "hero", "test"); },
        [walkName](CharAnimSet* set) {
            auto* entry = static_cast<CharAnimEntry*>(charsys::test::MakeObject("Character Anim Entry", set));
            ASSERT_NE(entry, nullptr);
            entry->action = RyStrDup(0, walkName, "test");
            entry->animFile = RyStrDup(0, "walk", "test");
        });
    ResContext* perm = ResContext_Create(loader, "Perm", nullptr, 0, 0);
    ASSERT_EQ(Framework_LoadProjectInto(perm, "charsys\\heroes.apj"), 1);
    Framework_FinishProjects(perm);

    // A level's character lines load into the level's context.
    ResContext* level = ResContext_Create(loader, "Level", perm, 0, 0);
    const std::string text = "character hero player\ncharacter guard resident\n";
    CharIdItem *players = nullptr, *residents = nullptr;
    // The parsed lists and, later, the slot pool are both given this cursor, so they take their
    // memory from the permanent buffer one after the other.
    uint8_t** cursor = PermBuffer_Cursor();
    EXPECT_EQ(CharLevelList_Parse("level", text.data(), uint32_t(text.size()), cursor, *PermBuffer_End(), &players,
                                  &residents, nullptr, nullptr, nullptr),
              2);
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(APILoadCharactersAndModels(nullptr, players, level, 1, nullptr, 0), 1);
    // The residents hold only the guard, which the project does not define. The load has to get
    // past it without making a record, which the null lookup for id 1 confirms.
    APILoadCharactersAndModels(nullptr, residents, level, 1, nullptr, 0);
    CharRecord* heroRecord = CharTable_FindRecord(nullptr, level, 0);
    ASSERT_NE(heroRecord, nullptr);
    ASSERT_NE(heroRecord->definition, nullptr);
    EXPECT_EQ(CharTable_FindRecord(nullptr, level, 1), nullptr) << "no project holds the guard";
    EXPECT_EQ(CharTable_FindRecord(nullptr, perm, 0), nullptr) << "loaded for the level only";
    CharTable_BindContext(nullptr, level);
    EXPECT_EQ(CharTable_FindRecord(nullptr, perm, 0), heroRecord) << "bound: the table answers from its array";
    EXPECT_EQ(CharDef_HasAnimEntry(heroRecord, 1), 1);

    // The record drives a real engine instance.
    CharInst instance;
    // The instance is built on the record's definition, so the record must stay loaded until
    // CharInst_Release below.
    CharInst_Init(&instance, heroRecord->definition, nullptr, nullptr);
    CharAnimController controller;
    controller.instance = &instance;
    CharAnim_SetNow(&controller, 1);
    EXPECT_EQ(controller.current, 1);
    ASSERT_NE(instance.stateHead, nullptr) << "the walk queued in the engine instance";
    CharAnim_Update(heroRecord, &controller, 1.0f, 1.0f);
    EXPECT_EQ(controller.current, 1);
    EXPECT_EQ(controller.events & 4, 0) << "the queued action plays";
    CharAnim_SetNow(&controller, -1);
    CharInst_Release(&instance);

    // A slot loads the hero once more, into a context of its own, on the
    // background thread, through the on-demand type loader over the real loading.
    CharTable_Unbind(nullptr);
    CharSlots_Init(&pool, cursor, *PermBuffer_End(), 1, 4096);
    {
        // The main thread holds the character table: a load on this thread would go through, the background
        // job's waits for it.
        std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
        CharSlots_Request(&pool, perm, 0);
        ASSERT_NE(CharSlots_FindSlot(&pool, 0), nullptr);
        // The state is read through an atomic load because the background job may write it while
        // this thread looks.
        EXPECT_NE(CharSlots_FindSlot(&pool, 0)->state.load(), kCharSlotReady) << "loaded by the background job";
    }
    // This has to follow the closed scope. With the table's lock still held here, the background
    // load could not finish and the slot could not become ready.
    CharSlots_LoadAllNow(&pool, perm);
    CharSlot* slot = CharSlots_FindSlot(&pool, 0);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->state.load(), kCharSlotReady);
    EXPECT_EQ(CharSlots_IsReady(&pool, 0, 0), 1);
    CharRecord* slotRecord = CharTable_FindRecord(nullptr, slot->context, 0);
    ASSERT_NE(slotRecord, nullptr);
    // One type can have a record in several contexts at once: the level still holds the first, and
    // the slot's context has its own.
    EXPECT_NE(slotRecord, heroRecord);
    EXPECT_NE(slotRecord->definition, nullptr);

    CharSlots_UnloadAll(&pool);
    // The table drops its records for the level before the context is freed, since each record
    // keeps a pointer to its context.
    CharTable_UnloadContext(nullptr, level);
    ResourceLoader_FreeContext(loader, &level);
}

} // namespace
