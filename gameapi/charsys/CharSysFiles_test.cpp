/*
 * Checks the character system's files at two levels. CharSysFileTest works on a definition file
 * built by hand over a small tree of contexts, and covers lookup by context, refusal to load, and
 * what survives writing an object to a stream and reading it back. CharSysFromFilesTest writes a
 * whole project to a data folder and loads a definition through the resource loader, so files,
 * projects and references have to find one another. Both fixtures build the character system's
 * globals and classes afresh for each test.
 */
#include "gameapi/charsys/CharSysFiles.h"

#include "gameapi/charsys/CharSysFileTestSupport_test.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/levels/ResourceLoader.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using charsys::test::StreamOf;

// level and sibling hang below root while other stands alone, so the tests have an enclosing, a
// neighbouring and an unrelated context at hand.
class CharSysFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSys_DefineClasses(registry.get());
        type = FileTypes_Register(kCharDefFileType, "cd", nullptr, "charsys\\");
        EditorFileParams params;
        params.type = type;
        params.fileName = RyStrDup(0, "hero.cd", "test");
        file = std::make_unique<CharDefFile>(&params);
        // Class lookups go through the file's own registry; left null, they would go to the global
        // one instead of the one this fixture fills.
        file->registry = registry.get();
        level.parent = &root;
        sibling.parent = &root;
    }
    void TearDown() override
    {
        // The file does not own the definitions it lists, so the list is emptied before the file
        // goes. The file in turn goes before the type it points to is cleared.
        file->definitions.clear();
        file.reset();
        FileTypes_Clear();
        for (int32_t i = 0; i < registry.get()->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry.get(), i));
        CharSys_DestroyGlobals();
    }
    // Listed directly instead of through Adopt, so the object keeps exactly the context given. The
    // vector owns it and the file holds a plain pointer.
    CharDefinition* Definition(ResContext* context)
    {
        definitions.push_back(std::make_unique<CharDefinition>());
        definitions.back()->context = context;
        file->definitions.push_back(definitions.back().get());
        return definitions.back().get();
    }

    ed::test::RegistryScope registry;
    EditorFileType* type = nullptr;
    std::unique_ptr<CharDefFile> file;
    std::vector<std::unique_ptr<CharDefinition>> definitions;
    ResContext root{}, level{}, sibling{}, other{};
};

// Three definitions are listed and level sees two, its own and root's. The one of sibling is left
// out, since sharing a parent does not make one context enclose the other.
TEST_F(CharSysFileTest, ObjectsOfAContextIncludeThoseOfEnclosingContextsOnly)
{
    CharDefinition* atRoot = Definition(&root);
    CharDefinition* atLevel = Definition(&level);
    Definition(&sibling);
    const ClassObjectList* list = file->GetObjects(&level);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(list->first->object, atRoot);
    EXPECT_EQ(list->last->object, atLevel);
    EXPECT_EQ(list->first->classRecord, EdClassRegistry_FindClass(registry.get(), "Character Definition"));
    EXPECT_TRUE(file->IsLoaded(&level));
    // other has no parent, so not even root's definition reaches it, and the answer is null rather
    // than an empty list.
    EXPECT_FALSE(file->IsLoaded(&other));
    EXPECT_EQ(file->GetObjects(&other), nullptr);

    // Modified once one collected object has attribute bit 0.
    EXPECT_FALSE(file->HasMarkedObject(&level));
    // Setting the bit on root's definition is enough to mark the file for level, as level's
    // objects include it, while other collects nothing.
    atRoot->attributes |= 1;
    EXPECT_TRUE(file->HasMarkedObject(&level));
    EXPECT_FALSE(file->HasMarkedObject(&other));
}

TEST_F(CharSysFileTest, TheStreamReadsIntoTheFileItself)
{
    EXPECT_EQ(file->GetContent(), EdClassRegistry_FindClass(registry.get(), "CharDef File"));
    const EdStreamOwner owner = file->GetStreamOwner();
    EXPECT_EQ(owner.classRecord, file->GetContent());
    EXPECT_EQ(owner.owner, file.get());
    EXPECT_EQ(owner.word, 0);
}

TEST_F(CharSysFileTest, LoadingIsRefusedWithTheReasonInTheReport)
{
    // The status is written straight into the file, so each reason is tried without building a
    // matching bad path. A case with an empty report leaves the text unchecked.
    struct Case {
        int32_t status;
        bool loaded;
        int expected;
        std::string report;
    };
    // The status alone does not decide: EDFILE_VALID appears twice, refused while a definition
    // serves the context and accepted when the list is empty. The plain value 7 is refused as
    // well.
    const Case cases[] = {
        {EDFILE_VALID, true, 0, "Can't load Character Definition File \"hero\", file is already loaded"},
        {EDFILE_NO_PATH, false, 0, "Can't load Character Definition File, file name is empty"},
        {EDFILE_NOT_UNDER_FOLDER, false, 0,
         "Can't load Character Definition File, file name \"charsys\\hero.cd\" not relative to path \"charsys\\\""},
        {EDFILE_NO_TITLE, false, 0,
         "Can't load Character Definition File, file name \"charsys\\hero.cd\" has file path but no file name"},
        {EDFILE_WRONG_EXTENSION, false, 0,
         "Can't load Character Definition File, file name \"charsys\\hero.cd\" file extension doesn't match \".cd\""},
        {EDFILE_VALID, false, 1, ""},
        {7, false, 0, ""},
    };
    for (const Case& c : cases) {
        file->definitions.clear();
        if (c.loaded)
            Definition(&root);
        file->status = c.status;
        EXPECT_EQ(file->CanLoadFile(&root), c.expected) << c.status;
        if (!c.report.empty()) {
            EXPECT_STREQ(EditorFile_LastReport(), c.report.c_str()) << c.status;
        }
    }
}

} // namespace

namespace {

// A project's file objects are written with their directory and title and
// make their paths again when the project file is read.
TEST_F(CharSysFileTest, AProjectsFilesKeepTheirNamesThroughTheStream)
{
    EdClassRecord* fileParams = EdClassRegistry_FindClass(registry.get(), "EditorFileParams");
    ASSERT_NE(fileParams, nullptr);
    ASSERT_NE(EdClassRegistry_FindClass(registry.get(), "EditorObjectFile"), nullptr);

    EditorFileParams projectParams;
    projectParams.type = FileTypes_Register(kCharProjectFileType, "apj", nullptr, "charsys\\");
    projectParams.fileName = RyStrDup(0, "heroes.apj", "test");
    CharSysProjectFile written(&projectParams);
    written.registry = registry.get();
    // New objects are made under the current creation owner. Set to the project further down, it
    // makes the three files join the project's lists, as the counts there confirm. The earlier
    // owner is kept to be put back.
    void* previous = CharSys_SetCreationOwner(&written);
    auto* project = static_cast<CharSysProject*>(
        CharSys_Helper("CharSys Project")->CreateObject(nullptr, 0, 0, 0, nullptr));
    ASSERT_NE(project, nullptr);
    written.projects.push_back(project);
    CharSys_SetCreationOwner(project);
    struct Named {
        const char* helper;
        const char* type;
        const char* name;
    };
    // A title longer than its field is cut to 127 characters.
    const std::string longName = std::string(140, 'x') + ".as";
    const Named named[] = {{"CharDef File", kCharDefFileType, "hero.cd"},
                           {"AnimSet File", kCharAnimSetFileType, "anims\\hero\\hero.as"},
                           {"AnimSet File", kCharAnimSetFileType, longName.c_str()}};
    for (const Named& n : named) {
        EditorFileParams params;
        // Compares pointers, not text, which works because the table holds the same constant.
        params.type = n.type == kCharDefFileType ? type : FileTypes_Register(n.type, "as", nullptr, "charsys\\");
        params.fileName = RyStrDup(0, n.name, "test");
        ASSERT_NE(CharSys_Helper(n.helper)->CreateObject(&params, 0, 0, 0, nullptr), nullptr);
    }
    CharSys_SetCreationOwner(previous);
    ASSERT_EQ(project->definitionFiles.size(), 1u);
    ASSERT_EQ(project->animSetFiles.size(), 2u);

    const std::vector<uint8_t> bytes = StreamOf(registry.get(), "CharSys Project", project, written.GetStreamOwner());

    CharSysProjectFile read(&projectParams);
    read.registry = registry.get();
    ASSERT_EQ(read.LoadContent(bytes.data(), uint32_t(bytes.size()), &root, 0), 1);
    ASSERT_EQ(read.projects.size(), 1u);
    const CharSysProject* back = read.projects[0];
    ASSERT_EQ(back->definitionFiles.size(), 1u);
    ASSERT_EQ(back->animSetFiles.size(), 2u);
    EXPECT_STREQ(back->definitionFiles[0]->fullPath, "charsys\\hero.cd");
    ASSERT_NE(back->definitionFiles[0]->type, nullptr);
    EXPECT_STREQ(back->definitionFiles[0]->type->typeName, kCharDefFileType);
    EXPECT_EQ(back->definitionFiles[0]->status, EDFILE_VALID);
    EXPECT_STREQ(back->animSetFiles[0]->relativeName, "anims\\hero\\hero.as");
    // The title of 140 letters comes back as 127 and the extension follows it whole, 130
    // characters together: the cut applies to the title without its extension.
    EXPECT_STREQ(back->animSetFiles[1]->relativeName, (std::string(127, 'x') + ".as").c_str());
    EXPECT_EQ(back->animSetFiles[0]->project, back);
    // Unloading takes the project out of the list through Forget, so the destructor of read no
    // longer meets it.
    read.UnloadContent(&root, 0);
    EXPECT_TRUE(read.projects.empty());

    // A stream cut short is refused, and what it held up to the cut goes.
    for (size_t keep : {bytes.size() / 2, bytes.size() - 1}) {
        // One cut falls in the middle and one drops just the last byte, so a stream that is nearly
        // whole is refused too. The trace names the length when a check fails.
        SCOPED_TRACE(keep);
        CharSysProjectFile cut(&projectParams);
        cut.registry = registry.get();
        EXPECT_EQ(cut.LoadContent(bytes.data(), uint32_t(keep), &root, 0), 0);
        EXPECT_FALSE(cut.IsLoaded(&root));
        EXPECT_TRUE(cut.projects.empty());
    }
    CharSys_Helper("CharSys Project")->DestroyObject(project, 0, 0, nullptr);
}

} // namespace

// ---- from files ------------------------------------------------------------------

#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rythread_gen.h"

namespace {

// The handle points to a slot and the slot to the resource. An empty handle, an empty slot and a
// resource of another class all give null.
template <typename T>
T* Res(const ResourceRef& ref)
{
    auto* entry = static_cast<ResourceSlot*>(ref.resource);
    return entry ? dynamic_cast<T*>(static_cast<Resource*>(entry->resource)) : nullptr;
}

// A project, a definition and an animation-set file written through the
// object stream into a data folder, loaded back through the resource loader.
class CharSysFromFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        CharSys_DefineClasses(registry.get());
        loader = ResLoader_Create(0, 0, 64);
        ASSERT_NE(loader, nullptr);
        Paths_SetCharacterFolder("charsys\\");
    }
    void TearDown() override
    {
        RyPakStreamReset();
        ResLoader_Destroy();
        charsys::test::TakeDownCharacterSystem(registry.get());
    }
    ed::test::RegistryScope registry;
    ry::test::FileLayerRoot root;
    ResourceLoader* loader = nullptr;
};

TEST_F(CharSysFromFilesTest, ADefinitionLoadsWithItsProjectAndBindsItsSet)
{
    charsys::test::WriteHeroProject(registry.get(), root, nullptr, nullptr);
    // A failed ASSERT inside a helper ends that helper and not the test, so the test has to stop
    // here itself.
    ASSERT_FALSE(HasFailure());
    // Nothing is registered under the path yet, so the file found further down comes from the
    // request.
    ASSERT_EQ(EditorFile_FindByPath("charsys\\hero.cd"), nullptr);

    ResContext* global = loader->current;
    ResourceRef handle;
    const CharDefResourceInfo info("charsys\\hero.cd", "charsys\\heroes.apj", 1);
    ResourceLoader_Request(&handle, loader, &info, nullptr, 1);
    RyPakStreamReset();
    auto* resource = Res<CharDefResource>(handle);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->state, 3);
    // The project read from its file names the definition's file, which the
    // request loads; its reference binds to the project's set file.
    auto* definitionFile = dynamic_cast<CharDefFile*>(EditorFile_FindByPath("charsys\\hero.cd"));
    ASSERT_NE(definitionFile, nullptr);
    EXPECT_EQ(resource->file, definitionFile);
    ASSERT_TRUE(definitionFile->IsLoaded(global));
    ASSERT_EQ(definitionFile->definitions.size(), 1u);
    const CharDefinition* definition = definitionFile->definitions[0];
    ASSERT_NE(definition->animSets.first, nullptr);
    auto* setFile = dynamic_cast<CharAnimSetFile*>(EditorFile_FindByPath("charsys\\anims\\hero.as"));
    ASSERT_NE(setFile, nullptr);
    // The reference was matched by name, and a definition in a project accepts a set file of that
    // same project, which the next check confirms.
    EXPECT_EQ(definition->animSets.first->animSetFile, setFile);
    EXPECT_EQ(setFile->project, definitionFile->project);
    EXPECT_TRUE(setFile->IsLoaded(global));
    EXPECT_EQ(setFile->sets.size(), 1u);

    // The last release unloads the project, whose files go with it.
    handle.Release();
    EXPECT_EQ(EditorFile_FindByPath("charsys\\hero.cd"), nullptr);
    EXPECT_EQ(EditorFile_FindByPath("charsys\\anims\\hero.as"), nullptr);
    EXPECT_EQ(loader->loadedCount, 0);
}

} // namespace

namespace {

// What a definition writes of its parts: the sounds resolving made, an
// unplaced attachment and a mapping without a texture stay out.
TEST_F(CharSysFileTest, ADefinitionWritesOnlyThePartsWorthKeeping)
{
    CharSysConfig_SetGameTables(gCharSysGlobals);
    void* previous = CharSys_SetCreationOwner(file.get());
    auto* definition = static_cast<CharDefinition*>(
        CharSys_Helper("Character Definition")->CreateObject(nullptr, 0, 0, 0, nullptr));
    ASSERT_NE(definition, nullptr);
    // The parts made next join the lists of this definition instead of the file.
    CharSys_SetCreationOwner(definition);
    auto make = [](const char* className) { return CharSys_Helper(className)->CreateObject(nullptr, 0, 0, 0, nullptr); };
    auto* grunt = static_cast<CharSFX*>(make("Character SFX"));
    auto* placed = static_cast<CharAttachment*>(make("Character Attachment"));
    auto* loose = static_cast<CharAttachment*>(make("Character Attachment"));
    auto* skin = static_cast<CharMaterialMapping*>(make("Character Material Mapping"));
    auto* bare = static_cast<CharMaterialMapping*>(make("Character Material Mapping"));
    CharSys_SetCreationOwner(previous);
    ASSERT_TRUE(grunt && placed && loose && skin && bare);
    // The sample number is the index in sfxTable, which the check on entry 5 relies on after
    // reading back.
    grunt->sample = 5;
    grunt->sfxName = RyStrDup(0, "grunt", "test");
    // The two attachments differ in type as well as index: placed is given 0, while loose keeps
    // the type it was created with and is the one left out of the stream.
    placed->index = 0;
    placed->type = 0;
    loose->index = 1; // type "None"
    skin->material = 3;
    skin->textureFile = RyStrDup(0, "skin.tex", "test");
    bare->material = 4;
    // One sound was made by hand, so 1 + 31 gives the 32 expected below, of which a single one has
    // a name.
    CharDef_Resolve(definition); // adds the 31 missing sounds, empty
    ASSERT_EQ(definition->sfx.count, 32);

    const std::vector<uint8_t> bytes =
        StreamOf(registry.get(), "Character Definition", definition, file->GetStreamOwner());
    // Drops the pointer, not the object, so the one entry after loading is the copy read back and
    // can be told apart from the definition that was written.
    file->definitions.clear();
    ASSERT_EQ(file->LoadContent(bytes.data(), uint32_t(bytes.size()), &root, 0), 1);
    ASSERT_EQ(file->definitions.size(), 1u);
    const CharDefinition* back = file->definitions[0];
    ASSERT_NE(back, definition);
    // Sounds are counted by name rather than by list length, so nameless ones in the list do not
    // upset the check.
    int named = 0;
    for (const CharSFX* s = back->sfx.first; s; s = s->next)
        named += s->sfxName != nullptr;
    EXPECT_EQ(named, 1);
    ASSERT_NE(back->sfxTable[5], nullptr);
    EXPECT_STREQ(back->sfxTable[5]->sfxName, "grunt");
    ASSERT_EQ(back->attachments.count, 1);
    EXPECT_EQ(back->attachments.first->index, 0);
    ASSERT_EQ(back->materials.count, 1);
    EXPECT_STREQ(back->materials.first->textureFile, "skin.tex");
    // The copy goes with its context. The written definition left the file's list earlier, so
    // unloading does not reach it and the next call has to.
    file->UnloadContent(&root, 0);
    CharSys_DestroyAllObjects();
}

} // namespace
