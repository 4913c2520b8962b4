/*
 * Checks the look-ups against a chain of three contexts and a fourth that stands outside it. The
 * fixture links room under level under global, makes global the current context of its own loader,
 * and installs that loader for the length of a test. Tests create files through Make, fill them
 * through Definition, and compare the pointers the look-ups return. The globals, the file types
 * and the loader pointer are shared by the whole process, so whatever SetUp installs has to be
 * undone in TearDown.
 */
#include "gameapi/charsys/CharSysLookups.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class CharSysLookups : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals left by earlier code are dropped first, so a test starts with newly made ones.
        // The file types must be registered before Make can put one in its parameters.
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSys_DefineClasses(registry.get());
        defType = FileTypes_Register(kCharDefFileType, "cd", nullptr, "charsys\\");
        setType = FileTypes_Register(kCharAnimSetFileType, "as", nullptr, "charsys\\");
        savedLoader = gResourceLoader;
        loader = ResourceLoader{};
        // A definition with a null context counts as belonging to the loader's current context, so
        // this line is what makes null mean global in the tests.
        loader.current = &global;
        gResourceLoader = &loader;
        level.parent = &global;
        room.parent = &level;
    }
    void TearDown() override
    {
        // The definitions belong to the fixture's own vector, while the files hold plain pointers
        // to them. Emptying those lists first means no file is destroyed with definitions still in
        // it.
        for (auto& f : defFiles)
            f->definitions.clear();
        defFiles.clear();
        setFiles.clear();
        FileTypes_Clear();
        for (int32_t i = 0; i < registry.get()->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry.get(), i));
        CharSys_DestroyGlobals();
        gResourceLoader = savedLoader;
    }
    // The file is held by a unique_ptr in the given vector, so the returned pointer stays valid
    // when later calls make the vector grow.
    template <class File>
    File* Make(EditorFileType* type, const char* name, CharSysProject* project,
               std::vector<std::unique_ptr<File>>& into)
    {
        EditorFileParams params;
        params.type = type;
        params.fileName = RyStrDup(0, name, "test");
        into.push_back(std::make_unique<File>(&params));
        into.back()->project = project;
        return into.back().get();
    }
    // Definitions are appended, so the order of calls is the order in which a look-up meets them.
    CharDefinition* Definition(CharDefFile* file, ResContext* context)
    {
        definitions.push_back(std::make_unique<CharDefinition>());
        definitions.back()->context = context;
        file->definitions.push_back(definitions.back().get());
        return definitions.back().get();
    }

    ed::test::RegistryScope registry;
    EditorFileType* defType = nullptr;
    EditorFileType* setType = nullptr;
    std::vector<std::unique_ptr<CharDefFile>> defFiles;
    std::vector<std::unique_ptr<CharAnimSetFile>> setFiles;
    std::vector<std::unique_ptr<CharDefinition>> definitions;
    ResourceLoader* savedLoader = nullptr;
    ResourceLoader loader{};
    ResContext global{}, level{}, room{}, lone{};
    CharSysProject first, second;
};

TEST_F(CharSysLookups, AnEntryWithoutAContextServesTheGlobalContextAndItsDescendants)
{
    CharDefFile* file = Make(defType, "hero.cd", &first, defFiles);
    CharDefinition* open = Definition(file, nullptr);
    EXPECT_EQ(CharSys_FindEntryForContext(file, &global), open);
    EXPECT_EQ(CharSys_FindEntryForContext(file, &level), open);
    EXPECT_EQ(CharSys_FindEntryForContext(file, &room), open);
    EXPECT_EQ(CharSys_FindEntryForContext(file, &lone), nullptr) << "a root of its own holds only its own";
    CharDefFile* second_ = Make(defType, "other.cd", &first, defFiles);
    CharDefinition* own = Definition(second_, &lone);
    Definition(second_, &level);
    EXPECT_EQ(CharSys_FindEntryForContext(second_, &lone), own);
    EXPECT_EQ(CharSys_FindEntryForContext(second_, &global), nullptr) << "a child's entry serves no parent";
    // Room's ancestors are level and global. The entry at index 0 belongs to lone and is passed
    // over; the one at index 1 belongs to level, room's parent, and is chosen.
    EXPECT_EQ(CharSys_FindEntryForContext(second_, &room), second_->definitions[1]);
}

TEST_F(CharSysLookups, FilesByNameTakeTheFirstUnlessAnOwnerIsGiven)
{
    CharAnimSetFile* a = Make(setType, "walk.as", &first, setFiles);
    // The same name in another case, under another project: without an owner the earlier file
    // wins, with one the project decides.
    CharAnimSetFile* b = Make(setType, "WALK.as", &second, setFiles);
    ASSERT_STREQ(a->GetName(), "walk");
    EXPECT_EQ(CharAnimSetFile_FindByName("Walk", nullptr), a);
    EXPECT_EQ(CharAnimSetFile_FindByName("walk", &second), b);
    EXPECT_EQ(CharAnimSetFile_FindByName("run", nullptr), nullptr);
    EXPECT_EQ(CharAnimSetFile_FindByName(nullptr, nullptr), nullptr);
    CharDefFile* d = Make(defType, "hero.cd", &second, defFiles);
    EXPECT_EQ(CharDefFile_FindByName("HERO", nullptr), d);
    EXPECT_EQ(CharDefFile_FindByName("hero", &first), nullptr);
    EXPECT_EQ(CharDefFile_FindByName("walk", nullptr), nullptr) << "the other kind's files are not looked at";
}

TEST_F(CharSysLookups, ADefinitionResourceServesItsOwnContext)
{
    CharDefFile* file = Make(defType, "hero.cd", &first, defFiles);
    // This definition comes first but lone is no ancestor of room, the slot's context, so a
    // look-up that took the first entry unchecked would fail here.
    Definition(file, &lone);
    CharDefinition* wanted = Definition(file, &level);
    CharDefResourceInfo info("hero.cd", "proj", 0);
    ResourceSlot slot{};
    slot.resourceId = RES_CHARDEF;
    slot.information = &room;
    auto* resource = new CharDefResource(&slot, &info);
    slot.resource = static_cast<Resource*>(resource);
    ResourceRef handle;
    handle.resource = &slot;

    EXPECT_EQ(CharDefResource_FindEntryForContext(&handle), nullptr) << "not loaded into a file yet";
    resource->file = file;
    EXPECT_EQ(CharDefResource_FindEntryForContext(&handle), wanted);
    slot.resourceId = RES_CHARANIMSET;
    EXPECT_EQ(CharDefResource_FindEntryForContext(&handle), nullptr) << "another kind of resource";
    slot.resourceId = RES_CHARDEF;
    file->definitions.clear();
    EXPECT_EQ(CharDefResource_FindEntryForContext(&handle), nullptr);
    EXPECT_EQ(CharDefResource_FindEntryForContext(nullptr), nullptr);
    handle.resource = nullptr;
    EXPECT_EQ(CharDefResource_FindEntryForContext(&handle), nullptr);
    // The file belongs to the fixture, so the resource lets go of it before it is deleted.
    resource->file = nullptr;
    delete resource;
}

} // namespace
