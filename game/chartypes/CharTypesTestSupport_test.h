#pragma once

// A resource loader over a test arena for as long as the scope lives, a
// character table of the test's own records, found from a context of its own,
// and character types that really load from a project on a data root.

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "gameapi/charsys/CharSysFileTestSupport_test.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace chartypes::test {

struct LoaderScope {
    LoaderScope()
    {
        RyThreadInitMain();
        loader = ResLoader_Create(reinterpret_cast<intptr_t>(&cursor), reinterpret_cast<intptr_t>(&end), 6);
    }
    ~LoaderScope()
    {
        if (loader)
            ResLoader_Destroy();
    }
    LoaderScope(const LoaderScope&) = delete;
    LoaderScope& operator=(const LoaderScope&) = delete;

    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();
    ResourceLoader* loader = nullptr;
};

// A character table of the given size holding the records (in their order),
// bound to the scope's context, which is the loader's current one while the
// scope lives; the table and the context before come back afterwards.
class RecordTableScope {
public:
    RecordTableScope(int32_t types, std::initializer_list<CharRecord*> records) : keptTable_(gCharTable)
    {
        gCharTable = nullptr;
        CharTable_Create(types, 878, nullptr, nullptr);
        if (!gResourceLoader)
            loader_ = std::make_unique<LoaderScope>();
        keptCurrent_ = gResourceLoader->current;
        gResourceLoader->current = &context_;
        for (CharRecord* r : records)
            Add(r);
    }
    ~RecordTableScope()
    {
        gResourceLoader->current = keptCurrent_;
        loader_.reset();
        CharTable_Destroy();
        gCharTable = keptTable_;
    }
    RecordTableScope(const RecordTableScope&) = delete;
    RecordTableScope& operator=(const RecordTableScope&) = delete;

    void Add(CharRecord* r)
    {
        r->context = &context_;
        CharTable_AddRecord(nullptr, r);
        CharTable_BindContext(nullptr, &context_);
    }

private:
    CharTable* keptTable_ = nullptr;
    ResContext context_{};
    std::unique_ptr<LoaderScope> loader_;
    ResContext* keptCurrent_ = nullptr;
};

// The character system over a data root holding the project
// "charsys\heroes.apj", whose one definition "hero" (model "hero", one "Walk"
// entry, action 1) is loaded into the permanent context; a character table
// over the list the test gives, and a level context under the permanent one
// that is the loader's current context. A list entry named "hero" loads
// there; any other name has no definition, so its type never gets a record.
// Start from SetUp; everything is given back when the scope goes.
class HeroProjectScope {
public:
    HeroProjectScope() = default;
    ~HeroProjectScope()
    {
        if (!loader)
            return;
        if (level)
            CharTable_UnloadContext(nullptr, level);
        CharTable_UnloadContext(nullptr, perm);
        CharTable_Destroy();
        gCharTable = keptTable_;
        if (level)
            ResourceLoader_FreeContext(loader, &level);
        Framework_ReleaseProjects();
        RyPakStreamReset();
        ResLoader_Destroy();
        charsys::test::TakeDownCharacterSystem(registry.get());
    }
    HeroProjectScope(const HeroProjectScope&) = delete;
    HeroProjectScope& operator=(const HeroProjectScope&) = delete;

    void Start(CharListEntry* entries, int32_t count)
    {
        StartProjects(entries, count);
        level = ResContext_Create(loader, "Level", perm, 0, 0);
        loader->current = level;
    }
    // The same without the level context: the test makes its own.
    void StartProjects(CharListEntry* entries, int32_t count)
    {
        RyThreadInitMain();
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSysConfig_SetGameTables(gCharSysGlobals);
        gCharSysGlobals->actionLookup = [](const char* name) { return std::strcmp(name, "Walk") == 0 ? 1 : -1; };
        Paths_SetCharacterFolder("charsys\\");
        CharSys_DefineClasses(registry.get());
        loader = ResLoader_Create(0, 0, 64);
        ASSERT_NE(loader, nullptr);
        keptTable_ = gCharTable;
        gCharTable = nullptr;
        ASSERT_NE(CharTable_Create(count, 878, entries, nullptr), nullptr);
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
    }

    ed::test::RegistryScope registry;
    ry::test::FileLayerRoot root;
    ResourceLoader* loader = nullptr;
    ResContext* perm = nullptr;
    ResContext* level = nullptr;

private:
    CharTable* keptTable_ = nullptr;
};

// The hero project loaded as the game loads its projects, over a character list of six entries
// ("hero", "nobody" and four unnamed) that stands in for the game's while the test runs.
class HeroListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedList = gCharList;
        savedCount = gCharListCount;
        std::strcpy(entries[0].name, "hero");
        std::strcpy(entries[1].name, "nobody");
        for (uint16_t i = 0; i < kEntries; ++i)
            entries[i].id = i;
        gCharList = entries;
        gCharListCount = kEntries;
        project.StartProjects(entries, kEntries);
        loader = project.loader;
        perm = project.perm;
    }
    void TearDown() override
    {
        gCharList = savedList;
        gCharListCount = savedCount;
    }
    // The records in the context (not its descendants).
    static int32_t RecordsIn(const ResContext* context)
    {
        int32_t n = 0;
        for (CharRecord* r = gCharTable->records.first; r; r = r->next)
            n += r->context == context;
        return n;
    }

    HeroProjectScope project;
    ResourceLoader* loader = nullptr;
    ResContext* perm = nullptr;
    static constexpr uint16_t kEntries = 6;
    CharListEntry entries[kEntries];
    CharListEntry* savedList = nullptr;
    int32_t savedCount = 0;
};

} // namespace chartypes::test
