// The character system's requests: animation paths and paks by platform
// format and set kind, definitions requested once however often they are
// asked for, attachment model changes, sounds, and the definition and
// animation-set files loaded as resources once their project has loaded,
// over the real loader, file requests and files.
#include "gameapi/charsys/CharSysRequests.h"

#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/editor/EditorFile.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/levels/Resources.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>

namespace {

// Reads the reference as a loader slot and casts the slot's resource to T. An empty reference and
// a slot holding another type both give null, so a non-null check in the tests below proves the
// type of the request as well as its existence.
template <typename T>
T* Res(const ResourceRef& ref)
{
    auto* entry = static_cast<ResourceSlot*>(ref.resource);
    return entry ? dynamic_cast<T*>(static_cast<Resource*>(entry->resource)) : nullptr;
}

// A character-system file whose content is the bytes it was read from, per
// context (their object streams are read by the character system).
template <class Base>
class BytesFile : public Base {
public:
    using Base::Base;
    // Presence in the map decides, not the length of the bytes, so an empty file counts as loaded
    // once it has been read for that context.
    bool IsLoaded(void* context) override { return content.count(context) != 0; }
    int LoadContent(const void* buffer, uint32_t size, void* context, uint32_t) override
    {
        // Counts calls over all contexts and is not lowered by unloading, so a test can tell one
        // load from a load that was repeated.
        ++loads;
        // The size is passed explicitly, so zero bytes in the buffer do not end the copy. Loading
        // again for the same context replaces its bytes.
        content[context].assign(static_cast<const char*>(buffer), size);
        return 1;
    }
    int UnloadContent(void* context, uint32_t) override
    {
        // Erasing a context that was not loaded does nothing, and the call still reports success.
        content.erase(context);
        return 1;
    }
    std::map<void*, std::string> content;
    int loads = 0;
};

// Gives each test a fresh loader, the three registered file types and one set tied to a set file.
// The path settings and the type registry are global, so TearDown has to undo what SetUp put
// there.
class CharSysRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        loader = ResLoader_Create(0, 0, 64);
        ASSERT_NE(loader, nullptr);
        Paths_SetCharacterFolder("charsys\\");
        projectType = FileTypes_Register(kCharProjectFileType, "apj", nullptr, "charsys\\");
        definitionType = FileTypes_Register(kCharDefFileType, "cd", nullptr, "charsys\\");
        setType = FileTypes_Register(kCharAnimSetFileType, "as", nullptr, "charsys\\");
        // Names are given relative to the folder of their type, so this file's full path is
        // charsys\anims\hero\hero.as. The set takes the folder and pak names of its animations
        // from that path, which is why set.file must be filled before animations are asked for.
        setFile = Make<BytesFile<CharAnimSetFile>>(setType, "anims\\hero\\hero.as");
        set.file = setFile;
    }
    void TearDown() override
    {
        // Order matters here. Outstanding file requests are finished while the files and the
        // loader still exist, and the files go while their types are still registered, because a
        // destroyed file makes its references look for another file of the same name.
        RyPakStreamReset();
        files.clear();
        FileTypes_Clear();
        ResLoader_Destroy();
        Paths_SetCharacterFolder(nullptr);
        Paths_SetAnimProjectsPath(nullptr);
    }
    // The fixture keeps ownership through the files list and the caller gets a borrowed pointer.
    // It stays valid until TearDown, unless a test resets the entry itself.
    template <class File>
    File* Make(EditorFileType* type, const char* name)
    {
        EditorFileParams params;
        params.type = type;
        params.fileName = RyStrDup(0, name, "test");
        auto* file = new File(&params);
        files.emplace_back(file);
        return file;
    }
    // The records want writable char pointers. Appending to a deque does not move its elements, so
    // pointers handed out earlier stay valid; with a vector, growth would move short strings
    // together with their characters. This text belongs to the fixture and must not be passed to
    // RyMemFree.
    char* Text(const char* text)
    {
        texts.emplace_back(text);
        return texts.back().data();
    }

    ry::test::FileLayerRoot root;
    ResourceLoader* loader = nullptr;
    EditorFileType* projectType = nullptr;
    EditorFileType* definitionType = nullptr;
    EditorFileType* setType = nullptr;
    std::deque<std::unique_ptr<EditorFile>> files;
    std::deque<std::string> texts;
    BytesFile<CharAnimSetFile>* setFile = nullptr;
    CharAnimSet set;
};

// Each case asks for one animation and one blend shape of the same name, then compares the path,
// pak, size and kind that reached the resources. A hero.pac or hero.pak beside the set serves
// both; otherwise each format has its own pak, such as hero_an3_ps3.pak and hero_cbs.pak.
TEST_F(CharSysRequestTest, AnimationsTakeTheSetsPakOrTheirFormatsSubPak)
{
    struct Case {
        const char* name;
        const char* present; // a file beside the set's, or null
        // Stored as the set's compressionMode. Kind 0 leaves the name as it is, 1 adds _imp and 2
        // adds _def before the platform suffix, so "run" becomes run_ps3.an3, run_imp_ps3.an3 or
        // run_def_ps3.an3.
        int32_t kind;
        const char* primary;
        const char* primaryPak;
        uint32_t primaryParameter;
        const char* secondary;
        const char* secondaryPak;
        uint32_t secondaryParameter;
    } cases[] = {
        {"no pak", nullptr, 0, "charsys\\anims\\hero\\run_ps3.an3", "charsys\\anims\\hero\\hero_an3_ps3.pak", 0,
         "charsys\\anims\\hero\\run.cbs", "charsys\\anims\\hero\\hero_cbs.pak", 0},
        {"a .pac file", "charsys/anims/hero/hero.pac", 0, "charsys\\anims\\hero\\run_ps3.an3",
         "charsys\\anims\\hero\\hero.pac", 0, "charsys\\anims\\hero\\run.cbs", "charsys\\anims\\hero\\hero.pac", 0},
        {"a .pak file", "charsys/anims/hero/hero.pak", 0, "charsys\\anims\\hero\\run_ps3.an3",
         "charsys\\anims\\hero\\hero.pak", 0, "charsys\\anims\\hero\\run.cbs", "charsys\\anims\\hero\\hero.pak", 0},
        {"kind 1", nullptr, 1, "charsys\\anims\\hero\\run_imp_ps3.an3", "charsys\\anims\\hero\\hero_an3_ps3.pak", 10,
         "charsys\\anims\\hero\\run_imp.cbs", "charsys\\anims\\hero\\hero_cbs.pak", 12},
        {"kind 2", nullptr, 2, "charsys\\anims\\hero\\run_def_ps3.an3", "charsys\\anims\\hero\\hero_an3_ps3.pak", 10,
         "charsys\\anims\\hero\\run_def.cbs", "charsys\\anims\\hero\\hero_cbs.pak", 12},
    };
    for (const Case& c : cases) {
        // The choice of pak depends on which files exist, so a hero.pac left from one case would
        // change the paks expected in the next.
        root.Clear();
        if (c.present)
            root.Write(c.present, "pak");
        set.compressionMode = c.kind;
        CharAnimEntry entry;
        entry.animFile = Text("run");
        entry.blendShapeAnimFile = Text("run");
        // The animation's size sits at index 0 and the blend shape's at index 2. They arrive as
        // parameters 10 and 12 for kinds 1 and 2, while kind 0 passes 0 for both although the
        // sizes are filled in.
        entry.uncompressedSizes[0] = 10;
        entry.uncompressedSizes[2] = 12;
        // This flag reaches the resource as its additive value. The layer further down uses an
        // entry without it and therefore expects 0.
        entry.decompressOnLoad = 1;
        CharAnimEntry_RequestAnims(&entry, &set, nullptr);
        auto* primary = Res<AnimResource>(entry.animation);
        auto* secondary = Res<AnimResource>(entry.blendShape);
        ASSERT_NE(primary, nullptr) << c.name;
        ASSERT_NE(secondary, nullptr) << c.name;
        EXPECT_STREQ(primary->path, c.primary) << c.name;
        EXPECT_STREQ(primary->subPakPath, c.primaryPak) << c.name;
        EXPECT_EQ(primary->parameter, c.primaryParameter) << c.name;
        EXPECT_EQ(primary->kind, c.kind) << c.name;
        EXPECT_EQ(primary->additive, 1) << c.name;
        EXPECT_STREQ(secondary->path, c.secondary) << c.name;
        EXPECT_STREQ(secondary->subPakPath, c.secondaryPak) << c.name;
        EXPECT_EQ(secondary->parameter, c.secondaryParameter) << c.name;
        // Both references are given up and the outstanding requests finished, so the next case
        // starts without anything from this one.
        entry.animation.Release();
        entry.blendShape.Release();
        RyPakStreamReset();
    }

    // A layer takes its own names and sizes and the entry's additive bit.
    CharAnimEntry entry;
    CharAttachmentAnim layer;
    layer.animFile = Text("wave");
    layer.uncompressedSizes[0] = 7;
    set.compressionMode = 1;
    CharAnimLayer_RequestAnims(&layer, &set, &entry, nullptr);
    ASSERT_NE(Res<AnimResource>(layer.animation), nullptr);
    EXPECT_STREQ(Res<AnimResource>(layer.animation)->path, "charsys\\anims\\hero\\wave_imp_ps3.an3");
    EXPECT_EQ(Res<AnimResource>(layer.animation)->parameter, 7u);
    EXPECT_EQ(Res<AnimResource>(layer.animation)->additive, 0);
    EXPECT_EQ(layer.blendShape.resource, nullptr);
    layer.animation.Release();

    // Without a file nothing is requested.
    set.file = nullptr;
    // The entry now has a name to ask for, so the missing file is what stops the request.
    entry.animFile = Text("run");
    CharAnimEntry_RequestAnims(&entry, &set, nullptr);
    EXPECT_EQ(entry.animation.resource, nullptr);
}

// Follows a definition down through its references: model, material texture, attachment and,
// through the set reference, the set's entries with their triggers. Two identical rounds show that
// the second adds to the definition's count and asks for nothing new.
TEST_F(CharSysRequestTest, ADefinitionRequestedTwiceRequestsOnce)
{
    // Triggers carrying the built-in sound data, whose class the registry
    // knows by the character system's own helper.
    ed::test::RegistryScope registry;
    EdClassRecord* sfxClass = EdClassRegistry_AddClass(registry.get(), "Animation Trigger SFX Data",
                                                       CharSys_Helper("Animation Trigger SFX Data"), 0, nullptr,
                                                       nullptr, 1.0f);
    ASSERT_NE(sfxClass, nullptr);
    CharTriggerSfxObject stepSound, skippedSound;
    stepSound.name = Text("step");
    skippedSound.name = Text("skipped");
    int gameData = 0, applicationData = 0;
    CharAnimTrigger trigger, skippedTrigger, silent;
    // The class record decides whether the object is read as sound data. The silent trigger has an
    // object too, but its class is null, so CharAnimTrigger_SfxData returns null for it.
    trigger.triggerData = EdClassObjectValue{sfxClass, &stepSound, nullptr};
    skippedTrigger.triggerData = EdClassObjectValue{sfxClass, &skippedSound, nullptr};
    silent.triggerData = EdClassObjectValue{nullptr, &gameData, nullptr}; // data of no known class
    EXPECT_EQ(CharAnimTrigger_SfxData(&trigger), &stepSound);
    EXPECT_EQ(CharAnimTrigger_SfxData(&silent), nullptr);
    CharAnimEntry walk, done;
    walk.animFile = Text("walk");
    walk.triggers.Append(&trigger);
    walk.triggers.Append(&silent);
    walk.gameData.object = &gameData;
    done.loaded = 1; // already requested
    done.animFile = Text("done");
    done.triggers.Append(&skippedTrigger);
    set.entries.Append(&walk);
    set.entries.Append(&done);
    // The reference holds a file, not a set, so the set is reached through this list. The file
    // belongs to no project here, so it is not requested as a resource itself and does not add to
    // the pending count checked below.
    setFile->sets = {&set};
    CharAnimSetRef reference;
    reference.animSetFile = setFile;

    CharMaterialMapping material;
    material.material = 2;
    material.textureFile = Text("hero_skin");
    CharAttachment hat;
    CharDefinition definition;
    definition.modelFile = Text("hero");
    definition.materials.Append(&material);
    definition.animSets.Append(&reference);
    definition.attachments.Append(&hat);
    definition.appData.object = &applicationData;
    hat.owner = &definition;
    // The definition is not bound yet, so the call records the names and settles the type without
    // going to the loader. With no second name, CHAR_ATTACH_BY_NAMES is stored as
    // CHAR_ATTACH_MODEL; the request follows when the definition asks for its resources.
    CharAttachment_SetModel(&hat, "charsys\\hat", nullptr, CHAR_ATTACH_BY_NAMES); // no request yet
    EXPECT_EQ(hat.type, CHAR_ATTACH_MODEL);
    EXPECT_EQ(hat.model.resource, nullptr);

    for (int round = 1; round <= 2; ++round) {
        CharDef_RequestResources(&definition, 1, nullptr);
        EXPECT_EQ(definition.requestCount, round);
        ASSERT_NE(Res<SFXResource>(stepSound.sample), nullptr) << "the walk's sound trigger asks for its sample";
        EXPECT_STREQ(Res<SFXResource>(stepSound.sample)->GetName(), "step");
        ASSERT_NE(Res<TextureResource>(material.texture), nullptr) << "the mapping asks for its texture";
        EXPECT_NE(std::strstr(Res<TextureResource>(material.texture)->path, "hero_skin"), nullptr);
        // The set's count stays at 1 in round two while the definition's goes to 2, so the
        // repeated call stops at the definition and does not descend into its sets again.
        EXPECT_EQ(set.requestCount, 1);
        EXPECT_EQ(loader->pendingCount, 4); // the model, its skin, the hat and the walk
    }
    EXPECT_EQ(definition.bound, 1);
    EXPECT_EQ(definition.boundContext, nullptr);
    ASSERT_NE(Res<CharacterResource>(definition.model), nullptr);
    // A definition's model name gets the character folder in front, so "hero" becomes
    // charsys\hero_ruv.ghg. An attachment's name is used with the folder it already carries:
    // "charsys\hat" gains just the ending, and "props\crown" below stays outside the character
    // folder.
    EXPECT_STREQ(Res<CharacterResource>(definition.model)->path, "charsys\\hero_ruv.ghg");
    ASSERT_NE(Res<CharacterResource>(hat.model), nullptr);
    EXPECT_STREQ(Res<CharacterResource>(hat.model)->path, "charsys\\hat_ruv.ghg");
    EXPECT_EQ(walk.loaded, 1);
    EXPECT_NE(walk.animation.resource, nullptr);
    // The entry already requested asks for nothing, not even its triggers.
    EXPECT_EQ(done.animation.resource, nullptr);
    EXPECT_EQ(skippedSound.sample.resource, nullptr);

    // The same names and mode leave the loader alone; a new model keeps the old one loaded.
    void* before = hat.model.resource;
    // Names are compared without regard to case, and the mode after it has been resolved. The
    // earlier BY_NAMES call had already settled on the model, so this one changes nothing and the
    // slot stays the same.
    CharAttachment_SetModel(&hat, "CHARSYS\\HAT", nullptr, CHAR_ATTACH_MODEL);
    EXPECT_EQ(hat.model.resource, before);
    EXPECT_EQ(hat.previousModel.resource, nullptr);
    CharAttachmentTable_SetModel(&definition, 5, "props\\crown", "gold", CHAR_ATTACH_BY_NAMES); // no attachment
    EXPECT_EQ(hat.type, CHAR_ATTACH_MODEL);
    // The definition is bound by now, so the change requests the new resource at once. The second
    // name "gold" turns the attachment into a scene with a .gsc path, and the hat's slot passes to
    // previousModel.
    CharAttachmentTable_SetModel(&definition, 0, "props\\crown", "gold", CHAR_ATTACH_BY_NAMES);
    EXPECT_EQ(hat.type, CHAR_ATTACH_SCENE);
    EXPECT_STREQ(hat.objectName, "gold");
    EXPECT_EQ(hat.previousModel.resource, before);
    ASSERT_NE(Res<SceneResource>(hat.model), nullptr);
    EXPECT_STREQ(Res<SceneResource>(hat.model)->path, "props\\crown_ruv.gsc");

    // The records are locals of this test, so their references are given back by hand while the
    // loader still exists.
    definition.model.Release();
    hat.model.Release();
    hat.previousModel.Release();
    walk.animation.Release();
    stepSound.sample.Release();
    material.texture.Release();
    // CharAttachment_SetModel allocated these two strings. The other names in this test come from
    // Text and are left to the fixture.
    RyMemFree(0, hat.resourceFile);
    RyMemFree(0, hat.objectName);
}

// Covers the ways a sound finds its sample: by its own name, by an index into the game's table,
// and the two indices that lead nowhere.
TEST_F(CharSysRequestTest, SoundsComeByNameOrFromTheGamesTable)
{
    // Index 0 is a name, index 1 a null entry, and the count is 2. The sounds below use 0, 1 and
    // 7, which stand for a hit, an empty entry and an index past the end; the last two must leave
    // their references empty.
    const char* names[] = {"step", nullptr};
    CharSys_SetSoundNames(names, 2);
    // The looping flag is bit 15 of the sample's flags in the sound table.
    auto sounds = ry::test::SampleTableOf({"step", "roar", "thud"});
    // Roar and thud are marked and step is not, so the looping values checked below have to come
    // from the table: 1 for the named sound and 0 for the indexed one.
    sounds->samples[1].flags |= 0x8000u;
    sounds->samples[2].flags |= 0x8000u;
    CharSFX named, indexed, empty, outside;
    named.sfxName = Text("roar");
    indexed.sample = 0;
    empty.sample = 1;
    outside.sample = 7;
    for (CharSFX* s : {&named, &indexed, &empty, &outside})
        CharSFXDef_RequestSample(s, nullptr);
    ASSERT_NE(Res<SFXResource>(named.sampleRef), nullptr);
    EXPECT_STREQ(Res<SFXResource>(named.sampleRef)->GetName(), "roar");
    ASSERT_NE(Res<SFXResource>(indexed.sampleRef), nullptr);
    EXPECT_STREQ(Res<SFXResource>(indexed.sampleRef)->GetName(), "step");
    EXPECT_EQ(named.looping, 1);
    EXPECT_EQ(indexed.looping, 0);
    EXPECT_EQ(empty.sampleRef.resource, nullptr);
    EXPECT_EQ(outside.sampleRef.resource, nullptr);
    named.sampleRef.Release();
    indexed.sampleRef.Release();
    // The name table is a local array while the setting is global, so it is cleared before the
    // array goes out of scope.
    CharSys_SetSoundNames(nullptr, 0);

    // A trigger playing the character's own sound asks for nothing.
    CharTriggerSfxObject byName, own;
    byName.name = Text("thud");
    own.mode = kCharSfxCharacterSpecific;
    // The name is one the sound table knows, so the mode alone keeps this trigger from asking for
    // a sample.
    own.name = Text("thud");
    CharAnimTriggerSFXData_RequestSample(&byName, nullptr);
    CharAnimTriggerSFXData_RequestSample(&own, nullptr);
    ASSERT_NE(Res<SFXResource>(byName.sample), nullptr);
    EXPECT_STREQ(Res<SFXResource>(byName.sample)->GetName(), "thud");
    EXPECT_EQ(byName.looping, 1);
    EXPECT_EQ(own.sample.resource, nullptr);
    byName.sample.Release();
}

// A project listing one definition file and one animation-set file, written
// to the data root; the definition refers to the set.
class CharSysFileResourceTest : public CharSysRequestTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first: it registers the types used by Make and creates the set
        // file linked below.
        CharSysRequestTest::SetUp();
        root.Write("charsys/heroes.apj", "project");
        root.Write("charsys/hero.cd", "definition");
        root.Write("charsys/anims/hero/hero.as", "set");
        projectFile = Make<BytesFile<CharSysProjectFile>>(projectType, "heroes.apj");
        definitionFile = Make<BytesFile<CharDefFile>>(definitionType, "hero.cd");
        project.owner = projectFile;
        projectFile->projects = {&project};
        // The links go both ways. Each file points to its project and the project lists the file;
        // a file the project does not list ends up loaded without data, as a later test shows.
        definitionFile->project = &project;
        definitionFile->definitions = {&definition};
        setFile->project = &project;
        setFile->sets = {&set};
        project.definitionFiles = {definitionFile};
        project.animSetFiles = {setFile};
        reference.animSetFile = setFile;
        definition.animSets.Append(&reference);
    }

    BytesFile<CharSysProjectFile>* projectFile = nullptr;
    BytesFile<CharDefFile>* definitionFile = nullptr;
    CharSysProject project;
    CharDefinition definition;
    CharAnimSetRef reference;
};

// Runs the whole chain for one definition: its project is requested with it, the definition waits,
// and after loading it asks for the sets it refers to. Releasing the one outside handle then has
// to take everything down again.
TEST_F(CharSysFileResourceTest, ADefinitionLoadsAfterItsProjectAndRequestsItsSets)
{
    ResContext* global = loader->current;
    ResourceRef handle;
    const CharDefResourceInfo info(definitionFile->fullPath, projectFile->fullPath, 1);
    // A null context means the loader's current one, which is why the checks below look for the
    // content under global.
    ResourceLoader_Request(&handle, loader, &info, nullptr, 1);
    auto* resource = Res<CharDefResource>(handle);
    ASSERT_NE(resource, nullptr);
    auto* projectResource = Res<CharSysProjectResource>(resource->projectHandle);
    ASSERT_NE(projectResource, nullptr);
    EXPECT_EQ(projectResource->waiterCount, 1); // the definition waits for its project
    EXPECT_EQ(resource->state, 1);

    // One call completes the chain. The project loads and tells the waiting definition, the
    // definition loads and requests its set, and the set is loaded as well before the call
    // returns.
    RyPakStreamReset();
    EXPECT_EQ(resource->state, 3);
    EXPECT_EQ(resource->file, definitionFile);
    EXPECT_EQ(definitionFile->loads, 1);
    EXPECT_TRUE(definitionFile->IsLoaded(global));
    EXPECT_EQ(definition.currentContext, global);
    // The set's file is requested as a resource of its own, in the same project.
    auto* setResource = Res<CharAnimSetResource>(reference.handle);
    ASSERT_NE(setResource, nullptr);
    EXPECT_STREQ(setResource->path, "charsys\\anims\\hero\\hero.as");
    EXPECT_STREQ(setResource->projectName, projectFile->fullPath);
    // The set names the same project, so it shares the definition's project slot instead of
    // opening a second one.
    EXPECT_EQ(setResource->projectHandle.resource, resource->projectHandle.resource);
    EXPECT_EQ(setResource->state, 3);
    EXPECT_EQ(setResource->file, setFile);
    EXPECT_TRUE(setFile->IsLoaded(global));

    // A second request for the same definition and flag shares the entry.
    ResourceRef second;
    // An equal request finds the existing slot and raises its count to 2. Releasing the second
    // reference brings it back to 1, so nothing is unloaded until the first handle goes.
    ResourceLoader_Request(&second, loader, &info, nullptr, 1);
    EXPECT_EQ(second.resource, handle.resource);
    EXPECT_EQ(static_cast<ResourceSlot*>(handle.resource)->referenceCount, 2);
    second.Release();

    // The last release unloads the files, the sets and the project.
    handle.Release();
    EXPECT_EQ(definition.currentContext, nullptr);
    EXPECT_EQ(reference.handle.resource, nullptr);
    EXPECT_FALSE(definitionFile->IsLoaded(global));
    EXPECT_FALSE(setFile->IsLoaded(global));
    EXPECT_FALSE(projectFile->IsLoaded(global));
    EXPECT_EQ(loader->pendingCount, 0);
    EXPECT_EQ(loader->loadedCount, 0);
    // The loader was created with 64 slots, so a full free list proves that the definition, set
    // and project slots all came back.
    EXPECT_EQ(loader->freeSlots.count, 64);
}

// Starts from an info equal to the resource and then varies the flag, the project and the info's
// type one at a time. No file has been loaded yet, so matching must work on a resource that is
// still pending.
TEST_F(CharSysFileResourceTest, InfosMatchByPathProjectAndFlag)
{
    ResourceRef handle;
    const CharDefResourceInfo info(definitionFile->fullPath, projectFile->fullPath, 1);
    ResourceLoader_Request(&handle, loader, &info, nullptr, 1);
    auto* resource = Res<CharDefResource>(handle);
    ASSERT_NE(resource, nullptr);
    struct Case {
        const char* name;
        const CharSysFileResourceInfo* info;
        bool matches;
    };
    // Both case and slash direction differ from the stored path, and the two still have to count
    // as the same file.
    const CharDefResourceInfo same("CHARSYS/Hero.cd", "charsys\\heroes.apj", 1);
    const CharDefResourceInfo otherFlag(definitionFile->fullPath, projectFile->fullPath, 0);
    const CharDefResourceInfo otherProject(definitionFile->fullPath, "charsys\\villains.apj", 1);
    const CharAnimSetResourceInfo otherType(definitionFile->fullPath, projectFile->fullPath);
    const Case cases[] = {
        {"the same in other letters", &same, true},
        {"the other flag", &otherFlag, false},
        {"another project", &otherProject, false},
        {"an animation set", &otherType, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(resource->MatchesHash(c.info), c.matches) << c.name;
        EXPECT_EQ(resource->MatchesName(c.info), c.matches) << c.name;
    }
    handle.Release();
}

// A request that cannot find its file must still finish, otherwise whoever waits for it would wait
// forever. It ends in the same state 3 as a successful one, so a null file is what tells the two
// apart.
TEST_F(CharSysFileResourceTest, AFileTheProjectDoesNotListLoadsWithoutData)
{
    struct Case {
        const char* name;
        const char* path;
        const char* project;
    } cases[] = {
        {"a file of another project", "charsys\\villain.cd", "charsys\\heroes.apj"},
        {"a project that is not there", "charsys\\hero.cd", "charsys\\missing.apj"},
    };
    // The file object exists and has the right type, so the missing project link is what rules it
    // out. In the second case it is the other way round: hero.cd is listed, but the project asked
    // for does not exist.
    Make<BytesFile<CharDefFile>>(definitionType, "villain.cd"); // no project
    for (const Case& c : cases) {
        ResourceRef handle;
        const CharDefResourceInfo info(c.path, c.project, 1);
        ResourceLoader_Request(&handle, loader, &info, nullptr, 1);
        RyPakStreamReset();
        auto* resource = Res<CharDefResource>(handle);
        ASSERT_NE(resource, nullptr) << c.name;
        EXPECT_EQ(resource->state, 3) << c.name;
        EXPECT_EQ(resource->file, nullptr) << c.name;
        EXPECT_EQ(resource->projectHandle.resource, nullptr) << c.name;
        handle.Release();
        EXPECT_EQ(loader->pendingCount, 0) << c.name;
        EXPECT_EQ(loader->loadedCount, 0) << c.name;
    }
}

TEST_F(CharSysFileResourceTest, WaitersThatCannotUseTheirProjectLetItGoOnceTold)
{
    // Neither file is in the project: each drops its project reference while
    // the project tells its waiters, the second dropping the last one.
    Make<BytesFile<CharDefFile>>(definitionType, "villain.cd");
    ResourceRef definitionHandle, setHandle;
    const CharDefResourceInfo definitionInfo("charsys\\villain.cd", projectFile->fullPath, 0);
    const CharAnimSetResourceInfo setInfo("charsys\\anims\\villain.as", projectFile->fullPath);
    ResourceLoader_Request(&definitionHandle, loader, &definitionInfo, nullptr, 1);
    ResourceLoader_Request(&setHandle, loader, &setInfo, nullptr, 1);
    ASSERT_NE(Res<CharSysProjectResource>(Res<CharDefResource>(definitionHandle)->projectHandle), nullptr);
    // Both requests share one project resource and hold the only references to it. When the second
    // waiter lets go, the project disappears while it is still going through its waiters, which it
    // must survive.
    EXPECT_EQ(Res<CharSysProjectResource>(Res<CharDefResource>(definitionHandle)->projectHandle)->waiterCount, 2);
    RyPakStreamReset();
    EXPECT_EQ(Res<CharDefResource>(definitionHandle)->state, 3);
    EXPECT_EQ(Res<CharAnimSetResource>(setHandle)->state, 3);
    EXPECT_EQ(loader->current->lists[RES_CHARSYS_PROJECT].count, 0); // the project went once both let go
    EXPECT_FALSE(projectFile->IsLoaded(loader->current));
    definitionHandle.Release();
    setHandle.Release();
    EXPECT_EQ(loader->pendingCount, 0);
    EXPECT_EQ(loader->loadedCount, 0);
}

// A waiting resource has to leave its project's waiter list when it is released; otherwise the
// project would call an object that is gone once it loads.
TEST_F(CharSysFileResourceTest, ASetReleasedBeforeItsProjectLoadedIsNotCalledBack)
{
    // Someone else keeps the project, so it outlives the set's release.
    ResourceRef projectHandle;
    const CharSysProjectResourceInfo projectInfo(projectFile->fullPath);
    ResourceLoader_Request(&projectHandle, loader, &projectInfo, nullptr, 1);
    ResourceRef handle;
    const CharAnimSetResourceInfo info(setFile->fullPath, projectFile->fullPath);
    ResourceLoader_Request(&handle, loader, &info, nullptr, 1);
    // The count is the set's wait. The handle requested directly above keeps the project alive but
    // does not wait for it.
    EXPECT_EQ(Res<CharSysProjectResource>(projectHandle)->waiterCount, 1);
    handle.Release();
    EXPECT_EQ(Res<CharSysProjectResource>(projectHandle)->waiterCount, 0);
    RyPakStreamReset();
    EXPECT_EQ(Res<CharSysProjectResource>(projectHandle)->state, 3);
    EXPECT_FALSE(setFile->IsLoaded(loader->current));
    projectHandle.Release();
    EXPECT_EQ(loader->pendingCount, 0);
    EXPECT_EQ(loader->loadedCount, 0);
}

// A request needs both a bound file and that file's project. The first reference has just a name,
// and the second has a file whose project is taken away.
TEST_F(CharSysFileResourceTest, ASetReferenceOutsideAProjectRequestsNothing)
{
    CharAnimSetRef unbound;
    unbound.name = Text("hero.as");
    CharAnimSetRef_RequestResource(&unbound, nullptr);
    EXPECT_EQ(unbound.handle.resource, nullptr);
    setFile->project = nullptr;
    CharAnimSetRef_RequestResource(&reference, nullptr);
    EXPECT_EQ(reference.handle.resource, nullptr);

    // With an animation projects pack the set is read from inside it.
    setFile->project = &project;
    Paths_SetAnimProjectsPath("charsys\\animprojects.pak");
    CharAnimSetRef_RequestResource(&reference, nullptr);
    auto* resource = Res<CharAnimSetResource>(reference.handle);
    ASSERT_NE(resource, nullptr);
    EXPECT_STREQ(resource->subPakPath, "charsys\\animprojects.pak");
    // The name inside the pack is the full path without the character folder:
    // charsys\anims\hero\hero.as becomes anims\hero\hero.as.
    EXPECT_STREQ(resource->relativeName, "anims\\hero\\hero.as");
    reference.handle.Release();
}

// References bind by name to their own project's file, mirror the binding in
// the file's two lists, and fall back to the name when the file goes away.
TEST_F(CharSysRequestTest, ReferencesBindInTheirProjectAndRebindWhenTheirFileGoes)
{
    // Three files match the name "hero" here: the fixture's, which has no project, then B's, then
    // A's. They are created in that order, so A's being chosen for a1 shows that the project
    // outweighs the order of registration.
    CharSysProject projectA, projectB;
    auto* fileB = Make<BytesFile<CharAnimSetFile>>(setType, "anims\\b\\Hero.as");
    auto* fileA = Make<BytesFile<CharAnimSetFile>>(setType, "anims\\a\\hero.as");
    fileB->project = &projectB;
    fileA->project = &projectA;
    auto* defFile = Make<BytesFile<CharDefFile>>(definitionType, "chars\\hero.cd");
    defFile->project = &projectA;
    CharDefinition inA, outside;
    defFile->definitions = {&inA};
    EXPECT_EQ(CharDef_ContainerFile(&inA), defFile);
    EXPECT_EQ(CharDef_ContainerFile(&outside), nullptr);

    CharAnimSetRef a1, a2, free;
    a1.owner = a2.owner = &inA;
    free.owner = &outside;
    // Binding clears the name, so these are separate allocations and not fixture text. "HERO"
    // matching hero.as also shows that case and the extension do not count.
    a1.name = RyStrDup(0, "HERO", "test");
    a2.name = RyStrDup(0, "hero", "test");
    free.name = RyStrDup(0, "hero", "test");
    for (CharAnimSetRef* r : {&a1, &a2, &free})
        CharAnimSetRef_Bind(r);
    EXPECT_EQ(a1.animSetFile, fileA); // A's file although B's was registered first
    EXPECT_EQ(a1.name, nullptr);
    EXPECT_EQ(free.animSetFile, setFile); // outside a project: the first registered
    EXPECT_EQ(fileA->boundReferences, (std::vector<CharAnimSetRef*>{&a1, &a2}));
    EXPECT_EQ(fileA->users, (std::vector<CharDefinition*>{&inA, &inA})); // one node per binding

    // A name with no file: unbound with the name, gone from the old file's lists.
    CharAnimSetRef_Unbind(&a2);
    a2.name = RyStrDup(0, "villain", "test");
    CharAnimSetRef_Bind(&a2);
    EXPECT_EQ(a2.animSetFile, nullptr);
    EXPECT_STREQ(a2.name, "villain");
    EXPECT_EQ(fileA->boundReferences, (std::vector<CharAnimSetRef*>{&a1}));
    EXPECT_EQ(fileA->users, (std::vector<CharDefinition*>{&inA}));

    // A's file goes: B's is not A's project, so a1 waits with the file's name
    // and binds to a file of that name loaded later.
    for (auto& f : files)
        if (f.get() == fileA)
            f.reset();
    EXPECT_EQ(a1.animSetFile, nullptr);
    // The name now comes from the file that went away, hence "hero" and not the "HERO" the
    // reference started with.
    EXPECT_STREQ(a1.name, "hero");
    auto* again = Make<BytesFile<CharAnimSetFile>>(setType, "anims\\a2\\hero.as");
    again->project = &projectA;
    // Creating a matching file does not bind a waiting reference by itself; it takes another call.
    CharAnimSetRef_Bind(&a1);
    EXPECT_EQ(a1.animSetFile, again);

    // The first file goes with others accepted: the reference moves to the next.
    for (auto& f : files)
        if (f.get() == setFile)
            f.reset();
    setFile = nullptr;
    // This reference's owner is in no project, so any hero.as will do. B's was registered before
    // the one made just above and is therefore taken.
    EXPECT_EQ(free.animSetFile, fileB);
    EXPECT_EQ(fileB->users, (std::vector<CharDefinition*>{&outside}));

    for (CharAnimSetRef* r : {&a1, &a2, &free}) {
        // The files outlive these local references and keep pointers to them, so each one is taken
        // off the lists before it goes out of scope. A name still held afterwards is freed here.
        CharAnimSetRef_Unbind(r);
        if (r->name)
            RyMemFree(0, r->name);
    }
    // The list points at a local definition, while the file lives on until TearDown.
    defFile->definitions.clear();
}

} // namespace
