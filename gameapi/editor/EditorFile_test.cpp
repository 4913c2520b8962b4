// Editor data files: path parsing and status, the load, unload and reload
// rules with their report lines, creating files by path, and loading through
// real file requests.
#include "gameapi/editor/EditorFile.h"

#include "gameapi/editor/EditorFileRequest.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/ResourceRef.h"
#include "gameapi/levels/Resources.h"
#include "ry2api/rycore/ryfile/RyDatTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rypakfile.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// A file whose content is the bytes it was given, per context.
class BytesFile : public EditorFile {
public:
    using EditorFile::EditorFile;
    // Being loaded depends on the map holding a key for the context, not on its bytes, so content
    // of zero length would still count as loaded.
    bool IsLoaded(void* context) override { return content.count(context) != 0; }
    bool HasMarkedObject(void*) override { return false; }
    int LoadContent(const void* buffer, uint32_t size, void* context, uint32_t) override
    {
        // Counts over all contexts and is never reset. A test compares it before and after a call
        // to prove that a refused load never got as far as the content.
        ++contentLoads;
        // Copies the bytes, so the caller's buffer need not outlive the call; indexing the map
        // also creates the entry that IsLoaded looks for.
        content[context].assign(static_cast<const char*>(buffer), size);
        return 1;
    }
    int UnloadContent(void* context, uint32_t) override
    {
        // Drops only this context's bytes; copies loaded for other contexts stay.
        content.erase(context);
        return 1;
    }
    EdClassRecord* GetContent() override { return nullptr; }
    std::map<void*, std::string> content;
    int contentLoads = 0;
};

// The factory given to the project type. The object comes from plain new and belongs to the
// caller, so tests hand it to the fixture's list or leave it to the resource that owns it.
EditorFile* MakeBytesFile(const EditorFileParams* params)
{
    return new BytesFile(params);
}

// Gives each test two registered file types, a scratch file root and a list that owns the files it
// makes. File() builds objects directly, without the type's factory, while the path and resource
// tests go through EditorFile_CreateForPath or the loader and so depend on the factory.
class EditorFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both types share one folder, so a path such as "charsys\walk.apj" finds its type by
        // extension alone.
        project = FileTypes_Register("Animation Project File", "apj", MakeBytesFile, "charsys\\");
        // The null factory is deliberate input: files of this type can be built by File(), but
        // creating one by path has to fail.
        definition = FileTypes_Register("Character Definition File", "cd", nullptr, "charsys\\");
        ASSERT_NE(project, nullptr);
    }
    void TearDown() override
    {
        // Files go before their types, because each one is linked into its type's list and
        // FileTypes_Clear needs those lists empty.
        files.clear();
        RyPakStreamReset();
        FileTypes_Clear();
    }
    BytesFile* File(EditorFileType* type, const char* name)
    {
        EditorFileParams params;
        params.type = type;
        // The params field holds a heap string, so a literal has to be duplicated first. A null
        // name stays null and tests the case of a file without a path.
        params.fileName = name ? RyStrDup(0, name, "test") : nullptr;
        files.emplace_back(new BytesFile(&params));
        return files.back().get();
    }

    ry::test::FileLayerRoot root;
    EditorFileType* project = nullptr;
    EditorFileType* definition = nullptr;
    // Holding pointers keeps each file at its address when the vector grows, so the raw pointers
    // returned by File() stay usable until the vector is cleared.
    std::vector<std::unique_ptr<BytesFile>> files;
};

// The filter is built from name and extension as "%s (*.%s)|*.%s", and the type list keeps
// registration order.
TEST_F(EditorFileTest, TypesAreRegisteredWithTheirFilter)
{
    EXPECT_EQ(gEditorFileTypes.count, 2);
    EXPECT_STREQ(project->filter, "Animation Project File (*.apj)|*.apj");
    EXPECT_EQ(gEditorFileTypes.first, project);
    EXPECT_EQ(project->next, definition);
}

// Follows one name through folder, directory, title and extension. "heroes\Hero" has no extension,
// so the type's ".cd" is added, while "Hero.CD" matches regardless of case and keeps its spelling.
// A wrong extension is kept and only marks the status, and a name ending in a backslash gets no
// extension because it has no title.
TEST_F(EditorFileTest, PathsParseIntoTheirPartsAndStatus)
{
    struct Case {
        const char* name;
        int32_t status;
        const char* full;
        const char* relative;
        const char* dir;
        const char* title;
    } cases[] = {
        {"heroes\\Hero", EDFILE_VALID, "charsys\\heroes\\Hero.cd", "heroes\\Hero.cd", "heroes\\", "Hero"},
        {"Hero.CD", EDFILE_VALID, "charsys\\Hero.CD", "Hero.CD", "", "Hero"},
        {"heroes\\Hero.txt", EDFILE_WRONG_EXTENSION, "charsys\\heroes\\Hero.txt", "heroes\\Hero.txt", "heroes\\",
         "Hero"},
        {"heroes\\", EDFILE_NO_TITLE, "charsys\\heroes\\", "heroes\\", "heroes\\", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesFile* f = File(definition, c.name);
        EXPECT_EQ(f->status, c.status);
        EXPECT_STREQ(f->fullPath, c.full);
        EXPECT_STREQ(f->relativeName, c.relative);
        EXPECT_STREQ(f->relativeDir, c.dir);
        EXPECT_STREQ(f->title, c.title);
        EXPECT_STREQ(f->GetName(), c.title);
    }
    // A file without a path still returns an empty string from GetName, not null, so callers can
    // print it.
    BytesFile* none = File(definition, nullptr);
    EXPECT_EQ(none->status, EDFILE_NO_PATH);
    EXPECT_STREQ(none->GetName(), "");
    // SetPath takes a full path that includes the type's folder, unlike the constructor's relative
    // name. The folder is matched without regard to case and then cut off, which leaves "x.cd".
    none->SetPath("elsewhere\\x.cd");
    EXPECT_EQ(none->status, EDFILE_NOT_UNDER_FOLDER);
    none->SetPath("CHARSYS\\x.cd");
    EXPECT_EQ(none->status, EDFILE_VALID);
    EXPECT_STREQ(none->relativeName, "x.cd");

    // Editing the parts rebuilds the paths.
    BytesFile* edited = File(definition, "a\\b.cd");
    // The title is a heap string owned by the file, so an edit frees the old text and stores a new
    // heap copy before the paths are rebuilt.
    RyMemFree(0, edited->title);
    edited->title = RyStrDup(0, "renamed", "test");
    // Joins folder, directory, title and extension again: "charsys\" + "a\" + "renamed" + ".cd".
    // The status is worked out afresh as well.
    edited->RebuildFromParts();
    EXPECT_STREQ(edited->fullPath, "charsys\\a\\renamed.cd");
    EXPECT_EQ(edited->status, EDFILE_VALID);
    RyMemFree(0, edited->title);
    edited->title = RyStrDup(0, "", "test");
    // With an empty title the extension is left off too, so the path ends at the directory and the
    // status reports the missing title.
    edited->RebuildFromParts();
    EXPECT_STREQ(edited->fullPath, "charsys\\a\\");
    EXPECT_EQ(edited->status, EDFILE_NO_TITLE);

    // Four table cases, the file without a name and the edited one make six. Deleting them must
    // unlink each from both its type's list and the global list.
    EXPECT_EQ(definition->files.count, 6);
    EXPECT_EQ(gEditorFiles.count, 6);
    files.clear();
    EXPECT_EQ(definition->files.count, 0);
    EXPECT_EQ(gEditorFiles.first, nullptr);
}

// Checks each reason for refusing a load by its exact report line, then the rule of one copy per
// context through load, reload and unload.
TEST_F(EditorFileTest, LoadRulesAndTheirReports)
{
    int context = 0;
    root.Write("charsys\\hero.cd", "definition bytes");
    // A file of zero length is refused while its size is read, so it never reaches LoadContent.
    root.Write("charsys\\empty.cd", "");
    struct Case {
        const char* name;
        int result;
        const char* report;
    } cases[] = {
        {"hero", 1, "Successfully loaded Character Definition File \"hero\""},
        {"hero.txt", 0,
         "Can't load Character Definition File, file name \"charsys\\hero.txt\" file extension doesn't match \".cd\""},
        {"dir\\", 0,
         "Can't load Character Definition File, file name \"charsys\\dir\\\" has file path but no file name"},
        {"missing", 0,
         "Failed to load Character Definition File \"missing\", couldn't open \"charsys\\missing.cd\" for reading"},
        {"empty", 0, "Failed to load Character Definition File \"empty\", couldn't get \"charsys\\empty.cd\" file size"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BytesFile* f = File(definition, c.name);
        EXPECT_EQ(f->Load(&context, 0), c.result);
        EXPECT_STREQ(EditorFile_LastReport(), c.report);
    }
    // The first table case is the only one that loaded, and its file is the first in the list.
    BytesFile* hero = files[0].get();
    EXPECT_EQ(hero->content[&context], "definition bytes");

    // Already loaded for the context: fails without reading the disc.
    root.Write("charsys\\hero.cd", "changed");
    // The disc now holds "changed", so a count still at 1 shows that the second load stopped at
    // the check for loaded content.
    EXPECT_EQ(hero->Load(&context, 0), 0);
    EXPECT_STREQ(EditorFile_LastReport(), "Can't load Character Definition File \"hero\", file is already loaded");
    EXPECT_EQ(hero->contentLoads, 1);
    // The same check guards loading from memory, so the existing bytes cannot be replaced without
    // an unload.
    EXPECT_EQ(hero->LoadFromMemory("x", 1, &context, 0), 0);
    // Another context loads its own copy.
    int other = 0;
    EXPECT_EQ(hero->LoadFromMemory("mem", 3, &other, 0), 1);
    EXPECT_EQ(hero->content[&other], "mem");

    // Reload unloads and then loads from the path again, which is how the text written earlier
    // finally replaces "definition bytes". Its report replaces the lines of the two inner steps.
    EXPECT_EQ(hero->Reload(&context, 0), 1);
    EXPECT_STREQ(EditorFile_LastReport(), "Successfully reloaded Character Definition File \"hero\"");
    EXPECT_EQ(hero->content[&context], "changed");
    EXPECT_EQ(hero->Unload(&context, 0), 1);
    EXPECT_STREQ(EditorFile_LastReport(), "Successfully unloaded Character Definition File \"hero\"");
    // Reloading a file that is not loaded fails at its unload and loads nothing.
    const int loads = hero->contentLoads;
    // The context was just unloaded, so the unload step fails and ends the reload; the last report
    // is therefore about unloading.
    EXPECT_EQ(hero->Reload(&context, 0), 0);
    EXPECT_STREQ(EditorFile_LastReport(), "Can't unload Character Definition File \"hero\", file is not loaded");
    EXPECT_EQ(hero->contentLoads, loads);
}

// Covers the outcomes of creating by path: made by the factory, a type without a factory, an
// unknown extension, and a path outside the type's folder.
TEST_F(EditorFileTest, CreatingAndFindingFilesByPath)
{
    struct Case {
        const char* path;
        bool made;
        const char* report;
    } cases[] = {
        {"charsys\\walk.apj", true, "Successfully created Animation Project File \"walk\""},
        {"charsys\\hero.cd", false, "Failed to create Character Definition File \"charsys\\hero.cd\""},
        {"charsys\\x.zzz", false, "Can't create file \"charsys\\x.zzz\", failed to recognise file type"},
        {"other\\walk.apj", false,
         "Can't create Animation Project File, file name \"other\\walk.apj\" not relative to path \"charsys\\\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EditorFile* f = EditorFile_CreateForPath(c.path);
        EXPECT_EQ(f != nullptr, c.made);
        EXPECT_STREQ(EditorFile_LastReport(), c.report);
        // The cast holds because the only factory registered here makes BytesFile objects. The
        // list takes ownership, so TearDown deletes the file before its type.
        if (f)
            files.emplace_back(static_cast<BytesFile*>(f));
    }
    EXPECT_EQ(EditorFile_CreateForPath("charsys\\noextension"), nullptr);
    // Lookup ignores case in both the extension that picks the type and the full path. The next
    // three lookups fail for different reasons: no extension, no such file, and no such type.
    EXPECT_EQ(EditorFile_FindByPath("CHARSYS\\WALK.APJ"), files[0].get());
    EXPECT_EQ(EditorFile_FindByPath("charsys\\walk"), nullptr);
    EXPECT_EQ(EditorFile_FindByPath("charsys\\run.apj"), nullptr);
    EXPECT_EQ(EditorFile_FindByPath("charsys\\walk.zzz"), nullptr);
}

class Done : public RyFileNotifier {
public:
    void OnAllDone() override { ++allDone; }
    int allDone = 0;
};

std::string Pak(const std::vector<std::pair<std::string, std::string>>& entries)
{
    return ry::test::PakBytes(entries);
}

// Sends three requests with one shared target: a loose file read from its path, an entry handed
// over as bytes from a pak, and an entry the pak does not hold.
TEST_F(EditorFileTest, FileRequestsLoadFromTheDiscOrAPakEntry)
{
    root.Write("charsys\\loose.apj", "loose bytes");
    root.Write("charsys\\set_pc.pak", Pak({{"packed.apj", "packed bytes"}}));
    BytesFile* loose = File(project, "loose");
    BytesFile* packed = File(project, "packed");
    BytesFile* absent = File(project, "absent");
    int context = 0;
    // Declared before the requests that point at it, so it is destroyed after them.
    Done target;
    EditorFileRequest a("charsys\\loose.apj", loose, &context, &target);
    EditorFileRequest b("charsys\\set_pc.pak", "packed.apj", packed, &context, &target);
    EditorFileRequest c("charsys\\set_pc.pak", "absent.apj", absent, &context, &target);
    for (RyFileRequest* r : {static_cast<RyFileRequest*>(&a), static_cast<RyFileRequest*>(&b),
                             static_cast<RyFileRequest*>(&c)})
        RyFileRequestSubmit(r);
    RyPakStreamReset();
    EXPECT_EQ(a.state, RY_REQUEST_DONE);
    EXPECT_EQ(b.state, RY_REQUEST_DONE);
    EXPECT_EQ(c.state, RY_REQUEST_FAILED);
    EXPECT_EQ(loose->content[&context], "loose bytes");
    EXPECT_EQ(packed->content[&context], "packed bytes");
    EXPECT_FALSE(absent->IsLoaded(&context));
    // One notification covers the whole batch, with the failed request counted as finished.
    EXPECT_EQ(target.allDone, 1);
}

// Loads projects through the resource loader, where the resource creates its editor file by path
// and owns it.
TEST_F(EditorFileTest, ProjectResourcesLoadTheirFileForTheirContext)
{
    RyThreadInitMain();
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    root.Write("charsys\\walk.apj", "project bytes");
    CharSysProjectResourceInfo walk("charsys\\walk.apj");
    CharSysProjectResourceInfo missing("charsys\\missing.apj");
    ResourceRef a, b;
    ResourceLoader_RequestNow(&a, loader, &walk, nullptr);
    ResourceLoader_RequestNow(&b, loader, &missing, nullptr);
    // Two steps lead from a reference to the project: the reference points at a slot, and the slot
    // points at the resource.
    auto resource = [](const ResourceRef& r) {
        return static_cast<CharSysProjectResource*>(static_cast<ResourceSlot*>(r.resource)->resource);
    };
    ASSERT_NE(a.resource, nullptr);
    // This local hides the fixture's member of the same name, which is the file type.
    CharSysProjectResource* project = resource(a);
    EXPECT_EQ(project->state, 3);
    ASSERT_NE(project->projectFile, nullptr);
    EXPECT_EQ(project->owned, 1);
    auto* file = static_cast<BytesFile*>(project->projectFile);
    // The content is keyed by the loader's current context, the one used for a request that passes
    // null as its last argument.
    EXPECT_EQ(file->content[loader->current], "project bytes");
    EXPECT_EQ(EditorFile_FindByPath("charsys\\walk.apj"), file);
    // A file that cannot be loaded is not kept.
    EXPECT_EQ(resource(b)->state, 3);
    // Both resources end in state 3, so the state alone does not tell success from failure; a null
    // projectFile does.
    EXPECT_EQ(resource(b)->projectFile, nullptr);
    EXPECT_EQ(gEditorFiles.count, 1);

    // The references are released while the loader and the file types still exist, since dropping
    // the last one deletes the owned file.
    a.Release();
    b.Release();
    EXPECT_EQ(gEditorFiles.count, 0); // the owned file went with its resource
    ResLoader_Destroy();
}

TEST_F(EditorFileTest, TheFrameworkKeepsEachLoadedProjectInItsListUntilReleased)
{
    RyThreadInitMain();
    ResourceLoader* loader = ResLoader_Create(0, 0, 8);
    ASSERT_NE(loader, nullptr);
    root.Write("charsys\\walk.apj", "project bytes");
    ResContext* perm = ResContext_Create(loader, "Perm resource context", nullptr, 0, 0);
    ASSERT_NE(perm, nullptr);
    EXPECT_EQ(Framework_LoadProjectInto(perm, "charsys\\walk.apj"), 1);
    // An empty or null path is refused with 0 and adds no entry, which is why the count below is 1
    // and not 3.
    EXPECT_EQ(Framework_LoadProjectInto(perm, ""), 0);
    EXPECT_EQ(Framework_LoadProjectInto(perm, nullptr), 0);
    // The state and content are checked only after this call, which completes the pending loads.
    Framework_FinishProjects(perm);
    ASSERT_EQ(Framework_ProjectCount(), 1);
    ASSERT_NE(Framework_Project(0), nullptr);
    EXPECT_EQ(Framework_Project(1), nullptr);
    auto* slot = static_cast<ResourceSlot*>(Framework_Project(0)->resource);
    ASSERT_NE(slot, nullptr);
    auto* project = static_cast<CharSysProjectResource*>(slot->resource);
    EXPECT_EQ(project->state, 3); // loaded once the loads are finished
    auto* file = static_cast<BytesFile*>(project->projectFile);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->content[perm], "project bytes");
    // The list's reference is the only one: releasing it unloads the project.
    Framework_ReleaseProjects();
    EXPECT_EQ(Framework_ProjectCount(), 0);
    EXPECT_EQ(gEditorFiles.count, 0);
    // Teardown runs from the inside out: projects first, then the context they were loaded for,
    // then the loader.
    ResourceLoader_FreeContext(loader, &perm);
    ResLoader_Destroy();
}

} // namespace
