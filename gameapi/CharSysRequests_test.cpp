// The character system's requests: animation paths and paks by platform
// format and set kind, definitions requested once however often they are
// asked for, and attachment model changes, over the real loader and files.
#include "gameapi/CharSysRequests.h"

#include "gameapi/ResourceLoader.h"
#include "gameapi/ResourceLoaderInit.h"
#include "gameapi/Resources.h"
#include "gameapi/SfxTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfilerequestkinds.h"
#include "ry2api/rycore/rythread_gen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace charreq;

// Looks through the handle's slot to the resource object, or gives null when nothing was
// requested. The cast is unchecked, so T must match the kind of resource that was requested.
template <typename T>
T* Res(const ResourceRef& ref)
{
    auto* entry = static_cast<ResourceSlot*>(ref.resource);
    return entry ? static_cast<T*>(entry->resource) : nullptr;
}

// Stands in for materials, triggers, application data and extra objects, counting the calls so
// that a test can tell one request from two.
class Counted : public CharRequestObject {
public:
    void Request(ResContext* context) override
    {
        ++calls;
        last = context;
    }
    int calls = 0;
    ResContext* last = nullptr;
};

// Gives each test a real loader, a file root and an animation set whose file lies in "anims\hero\"
// with the title "hero".
class CharSysRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyThreadInitMain();
        loader = ResLoader_Create(0, 0, 64);
        ASSERT_NE(loader, nullptr);
        // The folder must end in its separator, because paths are built by plain joining.
        Paths_SetCharacterFolder("charsys\\");
        set.file = &file;
    }
    void TearDown() override
    {
        // Pak streaming is reset while the loader still exists, and the folder is cleared because
        // it is global and would carry over into the next test.
        RyPakStreamReset();
        ResLoader_Destroy();
        Paths_SetCharacterFolder(nullptr);
    }

    ry::test::FileLayerRoot root;
    ResourceLoader* loader = nullptr;
    // The set refers to this record by pointer, so it lives in the fixture beside it.
    CharAnimSetFileName file{"anims\\hero\\", "hero"};
    CharAnimSet set;
};

// Runs one entry through five combinations of pak on disk and set kind, checking path, pak and
// parameter for both the primary and the secondary animation.
TEST_F(CharSysRequestTest, AnimationsTakeTheSetsPakOrTheirFormatsSubPak)
{
    struct Case {
        const char* name;
        const char* present; // a file beside the set's, or null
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
    // Each round starts from an empty root; a .pac left by an earlier case would win over the .pak
    // of the next one.
    for (const Case& c : cases) {
        root.Clear();
        if (c.present)
            root.Write(c.present, "pak");
        set.kind = c.kind;
        CharAnimEntry entry;
        entry.primaryName = "run";
        entry.secondaryName = "run";
        // Indices 0 and 2 are the primary and secondary formats of the running platform. The
        // values differ so that a mix-up shows, and plain sets are expected to pass 0 instead.
        entry.parameters[0] = 10;
        entry.parameters[2] = 12;
        entry.flagWord = CHAR_ENTRY_ADDITIVE;
        CharAnimEntry_RequestAnims(&entry, &set, nullptr);
        auto* primary = Res<AnimResource>(entry.primary);
        auto* secondary = Res<AnimResource>(entry.secondary);
        ASSERT_NE(primary, nullptr) << c.name;
        ASSERT_NE(secondary, nullptr) << c.name;
        // The comparison is exact: the expected "run_imp" is lower case although the request is
        // built with "_IMP".
        EXPECT_STREQ(primary->path, c.primary) << c.name;
        EXPECT_STREQ(primary->subPakPath, c.primaryPak) << c.name;
        EXPECT_EQ(primary->parameter, c.primaryParameter) << c.name;
        EXPECT_EQ(primary->kind, c.kind) << c.name;
        EXPECT_EQ(primary->additive, 1) << c.name;
        EXPECT_STREQ(secondary->path, c.secondary) << c.name;
        EXPECT_STREQ(secondary->subPakPath, c.secondaryPak) << c.name;
        EXPECT_EQ(secondary->parameter, c.secondaryParameter) << c.name;
        // Both handles are given back before the reset, so each case begins without the requests
        // of the one before.
        entry.primary.Release();
        entry.secondary.Release();
        RyPakStreamReset();
    }

    // Without a relative directory nothing is requested.
    CharAnimSetFileName bare{nullptr, "hero"};
    set.file = &bare;
    CharAnimEntry entry;
    entry.primaryName = "run";
    CharAnimEntry_RequestAnims(&entry, &set, nullptr);
    EXPECT_EQ(entry.primary.resource, nullptr);
}

// Requests one definition twice and then changes its attachment's model, following the request
// count, the number of calls passed on and the loader's pending count.
TEST_F(CharSysRequestTest, ADefinitionRequestedTwiceRequestsOnce)
{
    Counted material, applicationData, trigger, skippedTrigger, extra;
    CharAnimEntry walk, never;
    walk.primaryName = "walk";
    walk.triggers = {&trigger};
    walk.extra = &extra;
    // This entry has a name and a trigger, so only its flag can explain why neither is requested.
    never.flags = CHAR_ENTRY_NEVER_REQUEST;
    never.primaryName = "never";
    never.triggers = {&skippedTrigger};
    set.entries = {&walk, &never};
    CharAnimSetRef reference;
    reference.sets = {&set};

    CharAttachment hat, badge;
    hat.state = CHAR_ATTACH_MODEL;
    hat.modelName = nullptr;
    CharDef definition;
    definition.modelName = "hero";
    definition.materials = {&material};
    definition.animSets = {&reference};
    definition.attachments = {&hat};
    definition.applicationData = &applicationData;
    definition.hasApplicationData = 1;
    hat.owner = &definition;
    // The definition's count is still 0, so just the names and the state are stored. With no
    // second name the mode resolves to a model.
    CharAttachment_SetModel(&hat, "charsys\\hat", nullptr, CHAR_ATTACH_BY_NAMES); // no request yet
    EXPECT_EQ(hat.state, CHAR_ATTACH_MODEL);
    EXPECT_EQ(hat.model.resource, nullptr);

    // The first round does all the requests; in the second only the definition's own count rises,
    // from 1 to 2, and the set's stays at 1.
    for (int round = 1; round <= 2; ++round) {
        CharDef_RequestResources(&definition, 1, nullptr);
        EXPECT_EQ(definition.requestCount, round);
        EXPECT_EQ(material.calls, 1);
        EXPECT_EQ(applicationData.calls, 1);
        EXPECT_EQ(trigger.calls, 1);
        EXPECT_EQ(extra.calls, 1);
        EXPECT_EQ(set.requestCount, 1);
        // The walk entry counts once because it has no secondary name, and the counting objects
        // add nothing to the loader.
        EXPECT_EQ(loader->pendingCount, 3); // the model, the hat and the walk
    }
    EXPECT_EQ(definition.bound, 1);
    // Null was passed and the definition's default context is null too, so there is nothing else
    // to bind to.
    EXPECT_EQ(definition.boundContext, nullptr);
    ASSERT_NE(Res<CharacterResource>(definition.model), nullptr);
    // The model name "hero" gets the character folder in front, while the hat's name below already
    // contains it.
    EXPECT_STREQ(Res<CharacterResource>(definition.model)->path, "charsys\\hero_ruv.ghg");
    ASSERT_NE(Res<CharacterResource>(hat.model), nullptr);
    EXPECT_STREQ(Res<CharacterResource>(hat.model)->path, "charsys\\hat_ruv.ghg");
    EXPECT_TRUE(walk.flagWord & CHAR_ENTRY_REQUESTED);
    EXPECT_NE(walk.primary.resource, nullptr);
    // The entry marked never to be requested asks for nothing, not even its triggers.
    EXPECT_FALSE(never.flagWord & CHAR_ENTRY_REQUESTED);
    EXPECT_EQ(never.primary.resource, nullptr);
    EXPECT_EQ(skippedTrigger.calls, 0);

    // The same names and mode leave the loader alone; a new model keeps the old one loaded.
    void* before = hat.model.resource;
    // Only the case of the name differs, and names are compared without regard to case.
    CharAttachment_SetModel(&hat, "CHARSYS\\HAT", nullptr, CHAR_ATTACH_MODEL);
    EXPECT_EQ(hat.model.resource, before);
    EXPECT_EQ(hat.previousModel.resource, nullptr);
    // The table has one attachment, so index 5 is out of range and the hat stays a model.
    CharAttachmentTable_SetModel(definition.attachments, 5, "props\\crown", "gold", CHAR_ATTACH_BY_NAMES); // no entry
    EXPECT_EQ(hat.state, CHAR_ATTACH_MODEL);
    // The second name "gold" turns the mode into a scene, and as the definition has been
    // requested, the new resource is asked for at once.
    CharAttachmentTable_SetModel(definition.attachments, 0, "props\\crown", "gold", CHAR_ATTACH_BY_NAMES);
    EXPECT_EQ(hat.state, CHAR_ATTACH_SCENE);
    // The old slot has moved to the previous handle, which was empty until now.
    EXPECT_EQ(hat.previousModel.resource, before);
    ASSERT_NE(Res<SceneResource>(hat.model), nullptr);
    // A scene takes the .gsc suffix where the model had .ghg, and no character folder is added.
    EXPECT_STREQ(Res<SceneResource>(hat.model)->path, "props\\crown_ruv.gsc");

    // The handles that were filled are released here, before TearDown destroys the loader.
    definition.model.Release();
    hat.model.Release();
    hat.previousModel.Release();
    walk.primary.Release();
}

// Covers a sound's own name, a table index, a null table entry and an index past the end, then
// triggers with and without a sample of their own.
TEST_F(CharSysRequestTest, SoundsComeByNameOrFromTheGamesTable)
{
    const char* names[] = {"step", nullptr};
    CharSys_SetSoundNames(names, 2);
    // The priority flag is bit 15 of the sample's flags in the sound table.
    auto sounds = ry::test::SampleTableOf({"step", "roar", "thud"});
    // "roar" and "thud" get the flag and "step" does not, so the priorities read below have to
    // come from the right sample.
    sounds->samples[1].flags |= 0x8000u;
    sounds->samples[2].flags |= 0x8000u;
    CharSFXDef named, indexed, empty, outside;
    named.sampleName = "roar";
    indexed.sampleIndex = 0;
    empty.sampleIndex = 1;
    // The table holds two names, so 7 lies outside it.
    outside.sampleIndex = 7;
    for (CharSFXDef* s : {&named, &indexed, &empty, &outside})
        CharSFXDef_RequestSample(s, nullptr);
    ASSERT_NE(Res<SFXResource>(named.sample), nullptr);
    EXPECT_STREQ(Res<SFXResource>(named.sample)->GetName(), "roar");
    ASSERT_NE(Res<SFXResource>(indexed.sample), nullptr);
    EXPECT_STREQ(Res<SFXResource>(indexed.sample)->GetName(), "step");
    EXPECT_EQ(named.priority, 1);
    EXPECT_EQ(indexed.priority, 0);
    EXPECT_EQ(empty.sample.resource, nullptr);
    EXPECT_EQ(outside.sample.resource, nullptr);
    named.sample.Release();
    indexed.sample.Release();
    // The name table is a local array held by pointer, so it is taken out before it goes out of
    // scope.
    CharSys_SetSoundNames(nullptr, 0);

    // A trigger with its own sample asks for nothing.
    CharAnimTriggerSFXData byName, direct;
    byName.sampleName = "thud";
    direct.sample = 3;
    // The name is valid, so the missing request can only be due to the sample number.
    direct.sampleName = "thud";
    CharAnimTriggerSFXData_RequestSample(&byName, nullptr);
    CharAnimTriggerSFXData_RequestSample(&direct, nullptr);
    ASSERT_NE(Res<SFXResource>(byName.handle), nullptr);
    EXPECT_STREQ(Res<SFXResource>(byName.handle)->GetName(), "thud");
    EXPECT_EQ(byName.priority, 1);
    EXPECT_EQ(direct.handle.resource, nullptr);
    byName.handle.Release();
}

} // namespace
