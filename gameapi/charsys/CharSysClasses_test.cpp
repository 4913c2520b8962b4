/*
 * Exercises the character classes through the class registry, the way an editor or a stream would
 * use them: classes are looked up by name, objects are made and destroyed by class helpers, and
 * values go in and out through named properties. The CharSys fixture builds the shared state for
 * each test: a registry, the globals behind gCharSysGlobals and the class definitions, in that
 * order. CharSysGameTables swaps in the game's full tables before the classes are defined, which
 * changes table sizes and property lists. Creation passes the parent object through a global
 * creation owner, so a component joins the list of the object set just before it is made. The
 * round-trip test joins these paths: it writes objects to a file, destroys them, reads them back
 * and checks the resolved links.
 */
#include "gameapi/charsys/CharSysClasses.h"

#include "gameapi/charsys/CharAnimTriggers.h"
#include "gameapi/charsys/CharSysFiles.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/editor/EdObjectStream.h"
#include "gameapi/editor/EdStream.h"
#include "gameapi/editor/EditorFile.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace ed::test {
// The recording double of the class-object stream code linked into this program.
extern int32_t gClassObjectValue;
extern bool gClassObjectRecording;
// Class objects go through the recording double while one lives.
struct ClassObjectRecording {
    // Ties the global switch to a scope, so a test that stops early at a failed ASSERT still turns
    // recording off and later tests start without it.
    ClassObjectRecording() { gClassObjectRecording = true; }
    ~ClassObjectRecording() { gClassObjectRecording = false; }
};
} // namespace ed::test

namespace {

// Copies the text to the heap because the strings given to these classes are heap strings. Tests
// that pass one inside creation parameters free it themselves after the call; a string stored
// straight into a member is left with the object.
char* HeapText(const char* text)
{
    return RyStrDup(0, text, "test");
}

// Each test gets a fresh instance, and SetUp and TearDown rebuild and clear the process-wide state
// around it, so objects, classes and file types made by one test do not reach the next.
class CharSys : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Globals are destroyed first in case something has already created them, so each test
        // starts from default configuration.
        CharSys_DestroyGlobals();
        CharSys_CreateGlobals();
        // Must stay between creating the globals and defining the classes. The hook writes into
        // gCharSysGlobals, so it needs them to exist, and a derived fixture relies on its tables
        // being there when the class properties are built.
        Configure();
        CharSys_DefineClasses(registry.get());
    }
    // Fills the configuration before the classes are defined, as start-up does.
    virtual void Configure() { gCharSysGlobals->actionCount = 5; }
    void TearDown() override
    {
        // The order matters: objects go first, while their class records and the globals still
        // exist; then each class loses its properties; then the globals go. The registry itself is
        // a member, so it outlives this method.
        CharSys_SetCreationOwner(nullptr);
        CharSys_DestroyAllObjects();
        // Walks the registry by index rather than by name, so classes that a test registered for
        // itself are covered too.
        for (int32_t i = 0; i < registry.get()->classCount; ++i)
            ed::test::DeleteProperties(EdClassRegistry_GetClass(registry.get(), i));
        CharSys_DestroyGlobals();
        FileTypes_Clear(); // the file types the classes registered

    }
    EdClassRecord* Class(const char* name) { return EdClassRegistry_FindClass(registry.get(), name); }
    template <class T>
    T* Create(const char* cls, void* owner, const void* params = nullptr, uint32_t flags = 0)
    {
        // The owner reaches the new object through a global and not through an argument of the
        // create call. It is set even when null, so an owner left by an earlier caller cannot be
        // picked up.
        CharSys_SetCreationOwner(owner);
        EdClassRecord* record = Class(cls);
        EXPECT_NE(record, nullptr) << cls;
        // Bit 2 is added to whatever flags the caller gives, so a test passing kCharRangeOrdered
        // creates with both. An unknown class name is reported by the expectation above and yields
        // null here instead of a crash.
        void* object = record ? EdClass_CreateObject(registry.get(), record->helper, params, 0, 0, flags | 2, 0, nullptr)
                              : nullptr;
        // Clears the owner at once, so an object made later without this helper does not attach
        // itself to the previous parent.
        CharSys_SetCreationOwner(nullptr);
        // The cast from void* adjusts nothing, so T must be the very type whose address the helper
        // returned. Naming another base or a wrong class would compile and then read the wrong
        // memory.
        return static_cast<T*>(object);
    }

    // Being a member, it is built before SetUp and destroyed after TearDown, which is why both can
    // use it freely.
    ed::test::RegistryScope registry;
};

// Checks relative order and not exact positions, because classes that are embedded in others may
// be registered between the listed ones.
TEST_F(CharSys, ClassesRegisterInOrderWithWhatTheyEmbed)
{
    const char* order[] = {"Anim Project Files",           "Character Anim Set",
                           "Character Definition",         "Animation Trigger Layers Data",
                           "Animation Trigger SFX Data",   "Animation Trigger VFX Data",
                           "Animation Trigger PTL Data",   "CharAnimTriggerAttachmentData"};
    // Starting at -1 makes the first comparison demand an index of 0 or more, so a class that is
    // not found fails as well as one that is out of order.
    int32_t previous = -1;
    for (const char* name : order) {
        const int32_t index = EdClassRegistry_FindClassIndex(registry.get(), name);
        EXPECT_GT(index, previous) << name;
        previous = index;
    }
    for (const char* embedded : {"Character Anim Entry", "Character Anim Trigger", "Character Anim Trigger Range",
                                 "Character Attachment", "Character SFX", "Character Material Mapping",
                                 "Terrain Params", "Animation Trigger Data", "Animation Trigger Locator Data",
                                 "CharAnimTriggerRangeParams", "CharSys Project", "CharDef File"})
        EXPECT_GE(EdClassRegistry_FindClassIndex(registry.get(), embedded), 0) << embedded;
    // Each definition registers a class once, however often it runs.
    const int32_t count = registry.get()->classCount;
    // The first run was in SetUp. Running the definitions again on the same registry must find the
    // classes already present and leave the count alone.
    CharSys_DefineClasses(registry.get());
    EXPECT_EQ(registry.get()->classCount, count);

    EdClassRecord* definition = Class("Character Definition");
    ASSERT_NE(definition, nullptr);
    EXPECT_FLOAT_EQ(definition->version, 1.4f);
    EXPECT_STREQ(definition->menuPath, "Animation Editor");
    EXPECT_EQ(definition->childCount, 4);
    EXPECT_EQ(ed::test::PropertyNames(Class("Animation Trigger SFX Data")),
              (std::vector<std::string>{"Base Trigger Data", "SFX Trigger Mode", "SFX Name", "Character SFX Id", "SFX Offset",
                                        "SFX Chance (%)", "SFX Volume (%)", "Output Type", "Flags"}));
    EXPECT_EQ(ed::test::PropertyNames(Class("Character Anim Set")).size(), 6u);
    EXPECT_EQ(CharSys_AnimTriggerDataClass(registry.get()), Class("Animation Trigger Data"));
    EdClassRecord* context = CharSys_AnimTriggerContextDataClass(registry.get());
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->classFlags, 0x20020u);
    // The second request must return the same record, so code may ask for this class repeatedly
    // and compare the pointers.
    EXPECT_EQ(CharSys_AnimTriggerContextDataClass(registry.get()), context);
}

// Runs with an action count of 5, which is why the definition and the entry both carry five action
// slots. Unset indices are -1 in the attachment and sound fields checked here, while the entry's
// small index array uses 255.
TEST_F(CharSys, HelpersMakeObjectsWithTheirDefaults)
{
    auto* def = Create<CharDefinition>("Character Definition", nullptr);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->modelFile, nullptr);
    EXPECT_FLOAT_EQ(def->defaultAlpha, 1.0f);
    EXPECT_EQ(def->defaultLayers, 1);
    EXPECT_EQ(def->useDefaultLayers, -1);
    EXPECT_FLOAT_EQ(def->terrain.radius, 0.3f);
    EXPECT_FLOAT_EQ(def->terrain.yScale, 1.0f);
    EXPECT_EQ(def->actions.size(), 5u);

    // Passing the definition as creation owner does two things that are checked here: it fills the
    // back pointer and links the attachment into the definition's list.
    auto* attachment = Create<CharAttachment>("Character Attachment", def);
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->owner, def);
    EXPECT_EQ(def->attachments.first, attachment);
    EXPECT_EQ(attachment->type, 2);
    EXPECT_EQ(attachment->locator, -1);
    EXPECT_EQ(attachment->layer, -1);
    EXPECT_EQ(attachment->index, -1);
    EXPECT_EQ(attachment->offset[0], 1.0f);
    EXPECT_EQ(attachment->disableCollision, 0);
    auto* sfx = Create<CharSFX>("Character SFX", def);
    ASSERT_NE(sfx, nullptr);
    EXPECT_EQ(sfx->sample, -1);
    // Components need an owner.
    EXPECT_EQ(Create<CharSFX>("Character SFX", nullptr), nullptr);

    auto* set = Create<CharAnimSet>("Character Anim Set", nullptr);
    ASSERT_NE(set, nullptr);
    CharAnimEntryParams params{HeapText("Run"), HeapText("run.anm")};
    auto* entry = Create<CharAnimEntry>("Character Anim Entry", set, &params);
    // The parameter strings are freed before the checks, so the comparisons below also prove that
    // the entry made copies instead of keeping the pointers.
    RyMemFree(0, params.action);
    RyMemFree(0, params.animFile);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->action, "Run");
    // One file name parameter fills three members: the sub action, the animation file and the
    // blend shape file all start as "run.anm".
    EXPECT_STREQ(entry->subAction, "run.anm");
    EXPECT_STREQ(entry->animFile, "run.anm");
    EXPECT_STREQ(entry->blendShapeAnimFile, "run.anm");
    EXPECT_EQ(entry->framesPerSecond, 30);
    // Blend times are stored as half floats, which cannot hold 0.2 exactly; the nearest value is
    // about 0.19995. Hence the tolerance instead of an exact match.
    EXPECT_NEAR(RyHalfToFloat(entry->blendIn), 0.2f, 1e-3f);
    EXPECT_NEAR(RyHalfToFloat(entry->blendOut), 0.2f, 1e-3f);
    EXPECT_EQ(entry->entryFrame, 1);
    EXPECT_EQ(entry->exitFrame, 0);
    EXPECT_EQ(entry->cycleCount, 1);
    EXPECT_EQ(entry->mode, 2);
    EXPECT_EQ(entry->indices[0], 255);
    EXPECT_EQ(entry->actions.size(), 5u);

    auto* anim = Create<CharAttachmentAnim>("Character Attachment Anim", entry);
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->first, -1);
    // Counts are taken twice, once with no owner named and once for this entry. Both give 1 here
    // because the entry holds the one attachment animation that exists.
    EXPECT_EQ(Class("Character Attachment Anim")->helper->CountObjects(nullptr), 1);
    EXPECT_EQ(Class("Character Attachment Anim")->helper->CountObjects(entry), 1);
    auto* refA = Create<CharAnimSetRef>("Character Anim Set Reference", def);
    auto* refB = Create<CharAnimSetRef>("Character Anim Set Reference", def);
    EdClassInterface* refs = Class("Character Anim Set Reference")->helper;
    // Shows the walking protocol: null asks for the owner's first object, passing an object asks
    // for the one after it, and null comes back after the last. Creation order is kept.
    EXPECT_EQ(refs->NextObject(nullptr, def), refA);
    EXPECT_EQ(refs->NextObject(refA, def), refB);
    EXPECT_EQ(refs->NextObject(refB, def), nullptr);

    auto* sfxData = Create<CharTriggerSfxObject>("Animation Trigger SFX Data", nullptr);
    ASSERT_NE(sfxData, nullptr);
    EXPECT_EQ(sfxData->locatorMask, 1u);
    EXPECT_EQ(sfxData->mode, 0);
    EXPECT_EQ(sfxData->soundIndex, -1);
    EXPECT_FLOAT_EQ(sfxData->chance, 100.0f);
    EXPECT_FLOAT_EQ(sfxData->volume, 100.0f);
    EXPECT_EQ(sfxData->flags, 1u);
    auto* ptl = Create<CharTriggerPtlData>("Animation Trigger PTL Data", nullptr);
    ASSERT_NE(ptl, nullptr);
    EXPECT_EQ(ptl->particleType, -1);
    EXPECT_EQ(ptl->flags, 1u);
    EXPECT_EQ(ptl->rate, 0);

    // Destroying an entry takes its components along.
    Class("Character Anim Entry")->helper->DestroyObject(entry, 0, 0, 0);
    EXPECT_EQ(set->entries.count, 0);
    EXPECT_EQ(Class("Character Attachment Anim")->helper->CountObjects(nullptr), 0);
}

// A range takes its frames from the parameters, or 1 to 2 without them. kCharRangeOrdered decides
// whether a new range is placed by its start frame or simply appended.
TEST_F(CharSys, TriggerRangesFromParametersAndOrder)
{
    auto* set = Create<CharAnimSet>("Character Anim Set", nullptr);
    auto* entry = Create<CharAnimEntry>("Character Anim Entry", set);
    CharAnimTriggerParams type{HeapText("SFX")};
    auto* trigger = Create<CharAnimTrigger>("Character Anim Trigger", entry, &type);
    RyMemFree(0, type.triggerType);
    ASSERT_NE(trigger, nullptr);
    EXPECT_STREQ(trigger->triggerType, "SFX");

    auto* plain = Create<CharTriggerRange>("Character Anim Trigger Range", trigger);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->startFrame, 1);
    EXPECT_EQ(plain->endFrame, 2);
    // Removed so that the ordering part below starts from an empty list; otherwise its start frame
    // of 1 would appear among the expected ranges.
    Class("Character Anim Trigger Range")->helper->DestroyObject(plain, 0, 0, 0);

    // Makes a range one frame long at the given start, so range(5, ...) covers 5 to 6, and only
    // the start frame and the flag differ between the calls.
    auto range = [&](float start, uint32_t flags) {
        CharTriggerRangeParams p{start, start + 1.0f};
        return Create<CharTriggerRange>("Character Anim Trigger Range", trigger, &p, flags);
    };
    // Traced by start frame: 3 and 7 are appended, giving 3, 7. Ordered 5 goes between them,
    // ordered -2 to the front and ordered 9 to the end, giving -2, 3, 5, 7, 9. The last call has
    // no flag, so 4 is appended after 9 although it is smaller.
    CharTriggerRange* three = range(3, 0);
    CharTriggerRange* seven = range(7, 0);
    CharTriggerRange* five = range(5, kCharRangeOrdered);
    CharTriggerRange* first = range(-2, kCharRangeOrdered);
    CharTriggerRange* last = range(9, kCharRangeOrdered);
    CharTriggerRange* unordered = range(4, 0);
    std::vector<CharTriggerRange*> got;
    for (CharTriggerRange* r = trigger->ranges.first; r; r = r->next)
        got.push_back(r);
    EXPECT_EQ(got, (std::vector<CharTriggerRange*>{first, three, five, seven, last, unordered}));
    EXPECT_EQ(trigger->ranges.count, 6);

    // Frames out of the 16-bit range saturate; NaN gives 0.
    CharTriggerRangeParams wild{1e9f, NAN};
    CharTriggerRange* w = Create<CharTriggerRange>("Character Anim Trigger Range", trigger, &wild);
    ASSERT_NE(w, nullptr);
    // The start of 1e9 stops at the largest signed 16-bit value instead of wrapping. The end is
    // then 0, below the start, and is kept as it is, so creation does not force the end past the
    // start.
    EXPECT_EQ(w->startFrame, 32767);
    EXPECT_EQ(w->endFrame, 0);
}

// The folder is moved only when "figures" begins the path. The match ignores case and the original
// spelling is kept behind the new "chars" prefix; a path already under "chars", one with the
// folder further in, and an empty one stay unchanged.
TEST_F(CharSys, AttachmentPathsFromTheLegacyFolderMove)
{
    struct Case {
        const char* path;
        const char* expected;
        bool changed;
    } cases[] = {
        {"figures\\hero\\cape.ghg", "chars\\figures\\hero\\cape.ghg", true},
        {"FIGURES\\x.ghg", "chars\\FIGURES\\x.ghg", true},
        {"chars\\hero\\cape.ghg", "chars\\hero\\cape.ghg", false},
        {"props\\figures\\x.ghg", "props\\figures\\x.ghg", false},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A new definition for each case keeps the changed mark of one path from leaking into the
        // next check.
        auto* def = Create<CharDefinition>("Character Definition", nullptr);
        auto* a = Create<CharAttachment>("Character Attachment", def);
        ASSERT_NE(a, nullptr);
        a->resourceFile = HeapText(c.path);
        // Calls the step that follows loading directly, without a stream, so the path fix is
        // tested apart from reading. It replaces the string, which is why the path above has to
        // come from the heap.
        Class("Character Attachment")->helper->AfterStream(a, nullptr);
        EXPECT_STREQ(a->resourceFile, c.expected);
        // The mark must be set exactly when the path was rewritten, so that loading an up-to-date
        // definition does not make it look edited.
        EXPECT_EQ((def->changed & kCharDefChanged) != 0, c.changed);
    }
    // Null has to be accepted. Nothing is checked afterwards; returning normally is the whole
    // expectation.
    CharAttachment_FixPaths(nullptr);
}

TEST_F(CharSys, TriggerParamsPickTheCharacterAndItsId)
{
    CharDefinition own, other;
    // The lookup lambda captures nothing, so it cannot see the local variables; a static pointer
    // carries the address in. It is assigned separately because a static initialiser runs only
    // once, while the definition lives on the stack.
    static CharDefinition* sOther = nullptr;
    sOther = &other;
    gCharSysCharacterLookup = [](const char* name) -> CharDefinition* {
        return std::strcmp(name, "Villain") == 0 ? sOther : nullptr;
    };
    std::vector<std::string> words = {"character=Villain", "id=42"};
    std::vector<char*> args;
    for (std::string& w : words)
        args.push_back(w.data());
    // The words are handled as one group: the character is found first and then receives the id.
    // Villain therefore gets 42, and the definition passed in, which is only the fallback, stays
    // at 0.
    CharSys_ApplyTriggerParams(nullptr, nullptr, &own, args.data(), 2, 1);
    EXPECT_EQ(other.gameId, 42);
    EXPECT_EQ(own.gameId, 0);
    words = {"name=Nobody", "ID=7"};
    // Assigning new words can move or overwrite the old characters, so the argument pointers are
    // rebuilt from the new strings before each use.
    args.clear();
    for (std::string& w : words)
        args.push_back(w.data());
    // No character is found for Nobody, so the id falls back to the definition passed in. The
    // upper-case "ID" must work like "id", giving 7.
    CharSys_ApplyTriggerParams(nullptr, nullptr, &own, args.data(), 2, 1);
    EXPECT_EQ(own.gameId, 7);
    // With a count of 0 the words must not be read, so the id stays 7 even though args still has
    // two entries.
    CharSys_ApplyTriggerParams(nullptr, nullptr, &own, args.data(), 0, 1);
    words = {"id=9"};
    args = {words[0].data()};
    // The same kind of call with a last argument of 0 instead of 1 must apply nothing, so 9 is
    // ignored and the id remains 7.
    CharSys_ApplyTriggerParams(nullptr, nullptr, &own, args.data(), 1, 0);
    EXPECT_EQ(own.gameId, 7);
    // The lookup is a separate global that TearDown does not reset. Leaving it set would keep a
    // path to a definition on this test's stack.
    gCharSysCharacterLookup = nullptr;
}

// A definition and an animation set written to a file under the data root
// and read back through the class system.
TEST_F(CharSys, DefinitionAndAnimationSetSurviveAFileRoundTrip)
{
    // Has to live through both the writing and the reading, since the trigger's data object passes
    // through the recording code in each direction.
    ed::test::ClassObjectRecording recording;
    ry::test::FileLayerRoot root;
    auto* def = Create<CharDefinition>("Character Definition", nullptr);
    def->modelFile = HeapText("chars\\hero\\hero_ruv.ghg");
    def->defaultAlpha = 0.75f;
    def->tbrScale[1] = 2.0f;
    def->terrain.radius = 0.6f;
    // The cape is created first but takes point 1, and the hat second with point 0. List order and
    // table order therefore differ, which lets the checks after loading tell the two apart.
    auto* cape = Create<CharAttachment>("Character Attachment", def);
    // These names are what an attachment index is saved as, so they must be set before writing and
    // must still be the same when reading turns the name back into an index.
    gCharSysGlobals->attachmentPoints = {"Hat", "Cape"};
    cape->index = 1;
    cape->type = 1; // an attachment of type "None" is not saved
    cape->locator = 4;
    cape->resourceFile = HeapText("figures\\hero\\cape.ghg");
    cape->offset[13] = 1.5f;
    auto* hat = Create<CharAttachment>("Character Attachment", def);
    hat->index = 0;
    hat->type = 0;
    auto* set = Create<CharAnimSet>("Character Anim Set", nullptr);
    set->compressionMode = 3;
    CharAnimEntryParams params{HeapText("Walk"), HeapText("walk.anm")};
    auto* entry = Create<CharAnimEntry>("Character Anim Entry", set, &params);
    RyMemFree(0, params.action);
    RyMemFree(0, params.animFile);
    entry->cycle = 1;
    entry->resetLayersOnExit = 1;
    entry->exitFrame = 40;
    CharAnimTriggerParams type{HeapText("Footstep")};
    auto* trigger = Create<CharAnimTrigger>("Character Anim Trigger", entry, &type);
    RyMemFree(0, type.triggerType);
    auto* data = Create<CharTriggerSfxObject>("Animation Trigger SFX Data", nullptr);
    data->name = HeapText("step");
    data->chance = 50.0f;
    // Stores the class next to the object pointer, because the value can hold an object of
    // different classes and the class is what tells them apart.
    trigger->triggerData = EdClassObjectValue{Class("Animation Trigger SFX Data"), data, nullptr};
    // Gives two ranges, 3 to 5 and 12 to 14, appended in that order.
    for (float start : {3.0f, 12.0f}) {
        CharTriggerRangeParams p{start, start + 2.0f};
        Create<CharTriggerRange>("Character Anim Trigger Range", trigger, &p);
    }

    {
        // The inner scope ends the list before the objects it refers to are destroyed further
        // down.
        ClassObjectList list;
        EdFoundObject a{Class("Character Definition"), def, 0};
        EdFoundObject b{Class("Character Anim Set"), set, 0};
        ASSERT_TRUE(ClassObjectList_Add(&list, &a));
        ASSERT_TRUE(ClassObjectList_Add(&list, &b));
        const uint32_t file = RyFileOpen("hero.cd", 1);
        ASSERT_NE(file, 0u);
        {
            // The stream has its own scope so that it is gone before the file handle it works on
            // is closed. The reading side does the same.
            EdFileOutputStream out(file);
            EdSerialiseContext context;
            context.stream = &out;
            EdStreamOwner owner{};
            // Despite its name, this call works in both directions: the stream in the context
            // decides, so with an output stream it writes the listed objects. The return value and
            // context.error report failure.
            ASSERT_TRUE(list.LoadFromStream(registry.get(), &owner, &context)) << context.error;
        }
        RyFileClose(file);
    }
    ASSERT_TRUE(root.Has("hero.cd"));
    // Removes the originals, so whatever the checks below find can only have come from the file.
    CharSys_DestroyAllObjects();
    // What a set read whole resolves its entries with.
    gCharSysGlobals->actionLookup = [](const char* name) { return std::strcmp(name, "Walk") == 0 ? 3 : -1; };
    // The action lookup and this trigger type must be in place before the read, because the set
    // resolves its entries as part of loading: "Walk" becomes action 3 and "Footstep" becomes this
    // type pointer.
    CharAnimTriggerType* footstep = CharAnimTriggerType_Register("Footstep", nullptr, nullptr, nullptr);

    ClassObjectList list;
    const uint32_t file = RyFileOpen("hero.cd", 0);
    ASSERT_NE(file, 0u);
    {
        EdFileInputStream in(file);
        EdSerialiseContext context;
        context.stream = &in;
        EdStreamOwner owner{};
        ASSERT_TRUE(list.LoadFromStream(registry.get(), &owner, &context)) << context.error;
    }
    RyFileClose(file);
    ASSERT_EQ(list.count, 2);
    CharDefinition* d = nullptr;
    CharAnimSet* s = nullptr;
    // Finds the objects by class and not by position, so the checks do not depend on the order in
    // which they were written.
    for (ClassItem* item = list.first; item; item = item->next) {
        if (item->classRecord == Class("Character Definition"))
            d = static_cast<CharDefinition*>(item->object);
        if (item->classRecord == Class("Character Anim Set"))
            s = static_cast<CharAnimSet*>(item->object);
    }
    ASSERT_NE(d, nullptr);
    ASSERT_NE(s, nullptr);
    // Read back through the file-name property, which drops the platform suffix.
    EXPECT_STREQ(d->modelFile, "chars\\hero\\hero");
    EXPECT_FLOAT_EQ(d->defaultAlpha, 0.75f);
    EXPECT_FLOAT_EQ(d->tbrScale[1], 2.0f);
    EXPECT_FLOAT_EQ(d->terrain.radius, 0.6f);
    EXPECT_EQ(d->defaultLayers, 1);
    EXPECT_EQ(d->actions.size(), 5u);
    ASSERT_EQ(d->attachments.count, 2);
    CharAttachment* a = d->attachments.first;
    EXPECT_EQ(a->index, 1); // saved as "Cape", read back by name
    EXPECT_EQ(a->owner, d);
    EXPECT_EQ(a->locator, 4);
    EXPECT_EQ(a->type, 1);
    EXPECT_FLOAT_EQ(a->offset[13], 1.5f);
    // The legacy folder moved on load and marked the definition.
    EXPECT_STREQ(a->resourceFile, "chars\\figures\\hero\\cape");
    EXPECT_NE(d->changed & kCharDefChanged, 0u);
    EXPECT_EQ(a->next->index, 0);
    // Read whole, the definition was resolved: its table holds both points.
    ASSERT_EQ(d->attachmentTable.size(), 2u);
    EXPECT_EQ(d->attachmentTable[1], a);
    // The table is indexed by attachment point: slot 0 holds the hat, which is second in the list,
    // and slot 1 holds the cape, which is first.
    EXPECT_EQ(d->attachmentTable[0], a->next);
    EXPECT_EQ(a->next->layer, -1);

    EXPECT_EQ(s->compressionMode, 3);
    ASSERT_EQ(s->entries.count, 1);
    CharAnimEntry* e = s->entries.first;
    EXPECT_STREQ(e->action, "Walk");
    EXPECT_STREQ(e->animFile, "walk.anm");
    EXPECT_EQ(e->cycle, 1);
    EXPECT_EQ(e->resetLayersOnExit, 1);
    EXPECT_EQ(e->matchCycles, 0);
    EXPECT_EQ(e->exitFrame, 40);
    EXPECT_EQ(e->entryFrame, 1);
    EXPECT_EQ(e->cycleCount, 1);
    // This value was never set by the test, so it shows that a loaded entry has the same default
    // as a newly created one.
    EXPECT_EQ(e->indices[1], 255);
    ASSERT_EQ(e->triggers.count, 1);
    CharAnimTrigger* t = e->triggers.first;
    EXPECT_STREQ(t->triggerType, "Footstep");
    EXPECT_EQ(e->actionNumber, 3);
    EXPECT_EQ(t->type, footstep);
    // Comes after the type comparison above, since it destroys the registered type that footstep
    // points to. The triggers themselves stay, so their ranges can still be read.
    CharAnimTriggers_DestroyAll();
    ASSERT_EQ(t->ranges.count, 2);
    EXPECT_EQ(t->ranges.first->startFrame, 3);
    EXPECT_EQ(t->ranges.first->endFrame, 5);
    EXPECT_EQ(t->ranges.last->startFrame, 12);
    // The trigger's data object travels through the class-object stream code,
    // which this test program replaces with its recording double: the whole
    // value (class and object pointer) must still arrive intact.
    EXPECT_EQ(t->triggerData.classRecord, Class("Animation Trigger SFX Data"));
    EXPECT_EQ(t->triggerData.object, static_cast<void*>(&ed::test::gClassObjectValue));
    // The test never sets the locator mask of the sound data, so the 1 recorded here is that
    // member's default.
    EXPECT_EQ(ed::test::gClassObjectValue, 1); // the first word written: the locator mask
}

} // namespace

namespace {

// The classes defined after the game filled its tables into the configuration.
class CharSysGameTables : public CharSys {
protected:
    // Replaces the base version without calling it, so the action count comes from the game tables
    // (878 slots in a new definition) and not from the 5 used by the other fixture.
    void Configure() override { CharSysConfig_SetGameTables(gCharSysGlobals); }
    // Gives every entry a set of its own, because an entry is a component that is created under a
    // set. The parameter strings can be freed right after creation since the entry keeps copies.
    CharAnimEntry* NewEntry(const char* action, const char* file)
    {
        auto* set = Create<CharAnimSet>("Character Anim Set", nullptr);
        CharAnimEntryParams params{HeapText(action), HeapText(file)};
        auto* entry = Create<CharAnimEntry>("Character Anim Entry", set, &params);
        RyMemFree(0, params.action);
        RyMemFree(0, params.animFile);
        return entry;
    }
};

// Table sizes come from the configuration and not from constants in the class: 16 materials, 9
// attachment points, 32 sounds and 878 actions with these tables.
TEST_F(CharSysGameTables, NewDefinitionHasAllJointsDefaultLayersAndOneMaskPerContext)
{
    auto* def = Create<CharDefinition>("Character Definition", nullptr);
    ASSERT_NE(def, nullptr);
    for (uint64_t word : def->evaluatedJoints)
        EXPECT_EQ(word, ~0ull);
    EXPECT_EQ(def->useDefaultLayers, -1);
    EXPECT_EQ(def->defaultLayers, 1);
    EXPECT_EQ(def->materialTable.size(), 16u);
    EXPECT_EQ(def->attachmentTable.size(), 9u);
    EXPECT_EQ(def->sfxTable.size(), 32u);
    EXPECT_EQ(def->actions.size(), 878u);
    EXPECT_EQ(def->terrain.radius, 0.3f);
    EXPECT_EQ(def->terrain.yScale, 1.0f);

    const std::vector<std::string> names = ed::test::PropertyNames(Class("Character Definition"));
    const std::vector<std::string> expected = {
        "Object Attributes",    "Model File",           "TBR Scale",            "Terrain Params",
        "Default Alpha",        "Default Disable Shadow", "Use Default Layers", "Default Layers",
        "Cutscene Layers",      "Dead Layers",          "Evaluated Joints (1)", "Evaluated Joints (2)",
        "Evaluated Joints (3)", "Evaluated Joints (4)", "App Data"};
    // The whole ordered list is compared. "Cutscene Layers" and "Dead Layers" exist because the
    // tables configure those two contexts, so adding a context changes this list as well.
    EXPECT_EQ(names, expected);
    EXPECT_EQ(ed::test::PropertyNames(Class("Terrain Params")),
              (std::vector<std::string>{"Radius", "Y Scale", "Offset"}));

    // Each context property reaches its own mask and nothing else.
    EdRef* dead = ed::test::FindProperty(Class("Character Definition"), "Dead Layers");
    ASSERT_NE(dead, nullptr);
    EXPECT_EQ(dead->flags, 0x10000u);
    const int32_t mask = 0x16;
    // Dead is the second context, so writing 0x16 must change element 1 of contextLayers and leave
    // element 0 and the default layers alone. The returned 4 is the size of the value written.
    EXPECT_EQ(dead->SetValue(def, ED_TYPE_INT, &mask, 4), 4);
    EXPECT_EQ(def->contextLayers, (std::vector<int32_t>{0, 0x16}));
    EXPECT_EQ(def->defaultLayers, 1);
    int32_t read = 0;
    EXPECT_EQ(ed::test::FindProperty(Class("Character Definition"), "Dead Layers")->GetValue(def, ED_TYPE_INT, &read, 4),
              4);
    EXPECT_EQ(read, 0x16);
}

// Resolving rebuilds the lookup tables from the lists. When two items claim one slot, the one
// later in the list wins, and each sound slot without an item gets a new one.
TEST_F(CharSysGameTables, ResolvingFillsTablesLaterWinsAndMakesEveryMissingSound)
{
    auto* def = Create<CharDefinition>("Character Definition", nullptr);
    ASSERT_NE(def, nullptr);
    CharDef_Resolve(def);
    ASSERT_EQ(def->sfx.count, 32);
    int32_t number = 0;
    // Nothing was added beforehand, so all 32 sounds were made by resolving. They appear in slot
    // order, have no sound name, and each one belongs to the definition.
    for (CharSFX* s = def->sfx.first; s; s = s->next, ++number) {
        EXPECT_EQ(s->sample, number);
        EXPECT_EQ(s->sfxName, nullptr);
        EXPECT_EQ(s->owner, def);
        EXPECT_EQ(def->sfxTable[size_t(number)], s);
    }
    // Resolving again rebuilds the tables and makes nothing new.
    CharDef_Resolve(def);
    EXPECT_EQ(def->sfx.count, 32);

    auto* earlier = Create<CharMaterialMapping>("Character Material Mapping", def);
    auto* later = Create<CharMaterialMapping>("Character Material Mapping", def);
    auto* unused = Create<CharMaterialMapping>("Character Material Mapping", def);
    auto* outside = Create<CharMaterialMapping>("Character Material Mapping", def);
    // Sets up the three awkward cases: two mappings share slot 3, one keeps its default of -1, and
    // one uses 16, which is just past the last of the 16 slots (0 to 15).
    earlier->material = later->material = 3;
    outside->material = 16;
    auto* hat = Create<CharAttachment>("Character Attachment", def);
    auto* cap = Create<CharAttachment>("Character Attachment", def);
    hat->index = cap->index = 0;
    cap->resourceFile = HeapText("figures\\cap.ghg");
    CharDef_Resolve(def);
    EXPECT_EQ(def->materialTable[3], later);
    // One of the 16 slots is filled, so 15 must be null. A higher count of filled slots would mean
    // that -1 or 16 had been written somewhere.
    EXPECT_EQ(std::count(def->materialTable.begin(), def->materialTable.end(), nullptr), 15);
    EXPECT_EQ(unused->material, -1);
    EXPECT_EQ(def->materials.count, 4); // left out of the table, kept in the list
    EXPECT_EQ(def->attachmentTable[0], cap);
    // Resolving also applies the folder move to attachment paths, without any load having taken
    // place.
    EXPECT_STREQ(cap->resourceFile, "chars\\figures\\cap.ghg");
}

TEST_F(CharSysGameTables, NewEntryTakesItsParametersAndTheConfiguredDefaults)
{
    CharAnimEntry* e = NewEntry("Run", "run.anm");
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->action, "Run");
    EXPECT_STREQ(e->subAction, "run.anm");
    EXPECT_STREQ(e->animFile, "run.anm");
    EXPECT_STREQ(e->blendShapeAnimFile, "run.anm");
    EXPECT_EQ(e->cycle, 1);
    EXPECT_EQ(e->cycleCount, 1);
    EXPECT_EQ(e->entryFrame, 1);
    EXPECT_EQ(e->exitFrame, 0);
    EXPECT_EQ(e->framesPerSecond, 30);
    EXPECT_NEAR(RyHalfToFloat(e->blendIn), 0.2f, 1e-3f);
    EXPECT_NEAR(RyHalfToFloat(e->blendOut), 0.2f, 1e-3f);
    EXPECT_EQ(e->actionNumber, 0xFFFF);
    // The word packs several members: the action number in the low 16 bits (0xFFFF while
    // unresolved), the switches above it and the cycle count in the top byte. 0x01020000 is
    // therefore a cycle count of 1 with bit 17, Cycle, set.
    EXPECT_EQ(CharAnimEntry_GetFlagWord(e), 0x01020000u | 0xFFFFu);
}

// Each switch property moves exactly its bit of the flag word.
TEST_F(CharSysGameTables, SwitchPropertiesMoveOnlyTheirBitOfTheFlagWord)
{
    const struct {
        const char* property;
        uint32_t bit;
    } cases[] = {{"Cycle", 17},          {"Match Cycles", 18},           {"Speed Multiply", 19},
                 {"Reset Layers on Exit", 20}, {"Reset Attachments on Exit", 21}, {"Decompress On Load", 22}};
    CharAnimEntry* e = NewEntry("Walk", "walk.anm");
    ASSERT_NE(e, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.property);
        EdRef* ref = ed::test::FindProperty(Class("Character Anim Entry"), c.property);
        ASSERT_NE(ref, nullptr);
        EXPECT_EQ(ref->memberOffset & 0x80000000u, 0x80000000u);
        // All neighbouring bits start out set, so a switch that clears too much shows up. The
        // middle byte 0x7F is bits 16 to 22: bit 16, which has no property here, and the six
        // switches.
        const uint32_t start = 0xA57F002Au; // action 42, every switch, the kept bit, Cycle Count 0xA5
        CharAnimEntry_SetFlagWord(e, start);
        EXPECT_EQ(CharAnimEntry_GetFlagWord(e), start);
        // Writing 7 tests that any non-zero value becomes a single bit. Stored as it is, 7 would
        // spill into the next two bits; the value read back has to be 1.
        const uint8_t off = 0, on = 7;
        EXPECT_EQ(ref->SetValue(e, ED_TYPE_CHAR, &off, 1), 1);
        // For Cycle, bit 17, the word goes from 0xA57F002A to 0xA57D002A, and writing the switch
        // on again must restore the start value exactly.
        EXPECT_EQ(CharAnimEntry_GetFlagWord(e), start & ~(1u << c.bit));
        // Preset to a value that is neither 0 nor 1, so a read that writes nothing would be
        // noticed.
        uint8_t read = 9;
        ref->GetValue(e, ED_TYPE_CHAR, &read, 1);
        EXPECT_EQ(read, 0);
        ref->SetValue(e, ED_TYPE_CHAR, &on, 1);
        EXPECT_EQ(CharAnimEntry_GetFlagWord(e), start);
        ref->GetValue(e, ED_TYPE_CHAR, &read, 1);
        EXPECT_EQ(read, 1);
    }
}

TEST_F(CharSysGameTables, StringPropertiesCutToTheBufferAndClearOnNoText)
{
    CharAnimEntry* e = NewEntry("Walk", "walk.anm");
    ASSERT_NE(e, nullptr);
    EdRef* sub = ed::test::FindProperty(Class("Character Anim Entry"), "Sub Action");
    ASSERT_NE(sub, nullptr);
    const std::string seventy(70, 'x');
    // 70 characters plus the terminator. Reading into a 64-byte buffer must return the first 63
    // and a terminator, never an unterminated text.
    sub->SetValue(e, ED_TYPE_STRING, seventy.c_str(), 71);
    char buffer[64];
    // Filled with a visible character, so the terminator found at the end must have been written
    // by the read and was not there by chance.
    std::memset(buffer, 'z', sizeof buffer);
    sub->GetValue(e, ED_TYPE_STRING, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), std::string(63, 'x'));
    EXPECT_EQ(buffer[63], '\0');

    // Writing null clears the member to null and not to an empty string. Reading it back must
    // still produce a valid empty text, which the 'z' planted in the buffer below makes visible.
    sub->SetValue(e, ED_TYPE_STRING, nullptr, 0);
    EXPECT_EQ(e->subAction, nullptr);
    buffer[0] = 'z';
    sub->GetValue(e, ED_TYPE_STRING, buffer, sizeof buffer);
    EXPECT_EQ(buffer[0], '\0');
}

// A platform suffix of any platform is dropped, whatever its case.
TEST_F(CharSysGameTables, FileNamePropertiesDropThePlatformSuffix)
{
    CharAnimEntry* e = NewEntry("Walk", "walk.anm");
    ASSERT_NE(e, nullptr);
    EdRef* file = ed::test::FindProperty(Class("Character Anim Entry"), "Anim File");
    ASSERT_NE(file, nullptr);
    // A suffix counts only when it is a platform mark plus extension at the very end. "walk.anm"
    // has no platform mark and "run_ps3.an3x" goes on past the extension, so both are stored
    // whole.
    const struct {
        const char* written;
        const char* stored;
    } cases[] = {{"chars\\hero\\run_ps3.an3", "chars\\hero\\run"},
                 {"RUN_NGC.AN3", "RUN"},
                 {"hero_wii.ghg", "hero"},
                 {"walk.anm", "walk.anm"},
                 {"run_ps3.an3x", "run_ps3.an3x"}};
    for (const auto& c : cases) {
        file->SetValue(e, ED_TYPE_STRING, c.written, 64);
        EXPECT_STREQ(e->animFile, c.stored) << c.written;
    }
    file->SetValue(e, ED_TYPE_STRING, nullptr, 0);
    EXPECT_EQ(e->animFile, nullptr);
}

// The game's entry data class, recording what it was asked to make.
class RecordingDataHelper : public EdClassInterface {
public:
    // Allocates nothing: it counts the request and hands out the address of a member, so the test
    // can recognise the object by its pointer.
    void* CreateObject(const void*, int32_t, uint32_t, uint32_t, const EdCreationContext*) override
    {
        ++created;
        return &object;
    }
    // Counts only its own object, so a call with another pointer or null does not pass for a
    // correct destruction.
    void DestroyObject(void* o, uint32_t, uint32_t, EdCreationContext*) override
    {
        if (o == &object)
            ++destroyed;
    }
    int created = 0;
    int destroyed = 0;
    int object = 0;
};

TEST_F(CharSysGameTables, NewEntryGetsTheConfiguredGameDataUnlessTheStreamBringsIt)
{
    RecordingDataHelper helper;
    EdClassRecord* dataClass =
        EdClassRegistry_AddClass(registry.get(), "Entry Game Data", &helper, 0x20020, nullptr, nullptr, 1.0f);
    ASSERT_NE(dataClass, nullptr);
    // Set after the classes were defined, so the entry has to read this class from the globals at
    // the moment it is created.
    gCharSysGlobals->entryGameDataClass = dataClass;

    CharAnimEntry* e = NewEntry("Walk", "walk.anm");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(helper.created, 1);
    EXPECT_EQ(e->gameData.classRecord, dataClass);
    EXPECT_EQ(e->gameData.object, static_cast<void*>(&helper.object));

    // Creation flag 0x40: the stream brings the object.
    auto* set = Create<CharAnimSet>("Character Anim Set", nullptr);
    CharSys_SetCreationOwner(set);
    CharAnimEntryParams params{HeapText("Run"), HeapText("run.anm")};
    auto* bare = static_cast<CharAnimEntry*>(EdClass_CreateObject(
        registry.get(), Class("Character Anim Entry")->helper, &params, 0, 0, 2 | 0x40, 0, nullptr));
    CharSys_SetCreationOwner(nullptr);
    RyMemFree(0, params.action);
    RyMemFree(0, params.animFile);
    ASSERT_NE(bare, nullptr);
    // The count stays at 1 from the earlier entry: with flag 0x40 the helper is not asked for
    // anything, which avoids making an object that the stream would then have to replace.
    EXPECT_EQ(helper.created, 1);
    EXPECT_EQ(bare->gameData.object, nullptr);

    // The entry's destruction takes its data with it.
    Class("Character Anim Entry")->helper->DestroyObject(e, 0, 0, nullptr);
    EXPECT_EQ(helper.destroyed, 1);
    gCharSysGlobals->entryGameDataClass = nullptr;
}

// With no file of its name loaded, a reference keeps the name it was given.
TEST_F(CharSysGameTables, AReferenceNameWithoutAFileWaitsAsItsName)
{
    EdClassRecord* record = Class("Character Anim Set Reference");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->classFlags, 0x20160u);
    auto* def = Create<CharDefinition>("Character Definition", nullptr);
    auto* ref = Create<CharAnimSetRef>("Character Anim Set Reference", def);
    ASSERT_NE(ref, nullptr);
    EdRef* name = ed::test::FindProperty(record, "Name");
    ASSERT_NE(name, nullptr);
    char text[64] = "x";
    name->GetValue(ref, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "");
    // No animation set file has this name, so the file pointer stays null and the text itself is
    // kept. Reading the property returns that text, so saving the reference would not lose the
    // name.
    name->SetValue(ref, ED_TYPE_STRING, "hero_anims", 64);
    EXPECT_EQ(ref->animSetFile, nullptr);
    name->GetValue(ref, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "hero_anims");
    CharDef_Resolve(def); // still nothing to bind to
    EXPECT_STREQ(ref->name, "hero_anims");
}

TEST_F(CharSysGameTables, AnimationSetsNameAChecksumPerPackedFileKind)
{
    EXPECT_EQ(ed::test::PropertyNames(Class("Character Anim Set")),
              (std::vector<std::string>{"Object Attributes", "Compression Mode", "RUV AN3 Pak File Checksum",
                                        "WII AN3 Pak File Checksum", "CBS Pak File Checksum",
                                        "RAN Pak File Checksum"}));
}

// The slot properties store configured names as indices, both ways.
TEST_F(CharSysGameTables, SlotNamesStoreTheirIndexAndReadBackTheirName)
{
    // Covers three kinds of slot that work alike: the member holds an index, while the name
    // property translates it through the configured table when reading and writing.
    auto* def = Create<CharDefinition>("Character Definition", nullptr);
    auto* mapping = Create<CharMaterialMapping>("Character Material Mapping", def);
    auto* attachment = Create<CharAttachment>("Character Attachment", def);
    auto* sound = Create<CharSFX>("Character SFX", def);
    ASSERT_TRUE(mapping && attachment && sound);
    auto prop = [this](const char* cls, const char* name) { return ed::test::FindProperty(Class(cls), name); };
    auto read = [](EdRef* ref, void* object) {
        char text[64] = "x";
        ref->GetValue(object, ED_TYPE_STRING, text, sizeof text);
        return std::string(text);
    };

    const int32_t three = 3;
    // Index and name are two properties over one member: writing 3 as a number makes the name read
    // "Hands". Writing a name finds its index without regard to case, so "left glasses" gives 12,
    // and an unknown name such as "Wings" gives -1, which reads as empty.
    prop("Character Material Mapping", "Material")->SetValue(mapping, ED_TYPE_INT, &three, 4);
    EXPECT_EQ(read(prop("Character Material Mapping", "Material Name"), mapping), "Hands");
    prop("Character Material Mapping", "Material Name")->SetValue(mapping, ED_TYPE_STRING, "left glasses", 64);
    EXPECT_EQ(mapping->material, 12);
    prop("Character Material Mapping", "Material Name")->SetValue(mapping, ED_TYPE_STRING, "Wings", 64);
    EXPECT_EQ(mapping->material, -1);
    EXPECT_EQ(read(prop("Character Material Mapping", "Material Name"), mapping), "");

    // "Name" and "Attachment Name" are one attachment point.
    prop("Character Attachment", "Name")->SetValue(attachment, ED_TYPE_STRING, "OBJECT2", 64);
    EXPECT_EQ(attachment->index, 5);
    // Reading returns the spelling from the table, "Object2", and not the one that was written,
    // because only the index 5 is stored.
    EXPECT_EQ(read(prop("Character Attachment", "Attachment Name"), attachment), "Object2");

    prop("Character SFX", "Char SFX Name")->SetValue(sound, ED_TYPE_STRING, "charsfx 31", 64);
    EXPECT_EQ(sound->sample, 31);
    // With 32 sounds the last valid index is 31, so 32 must be caught by the range check and read
    // as empty instead of reaching past the table.
    sound->sample = 32;
    EXPECT_EQ(read(prop("Character SFX", "Char SFX Name"), sound), "");

    // Three file properties, one string: the last written wins.
    prop("Character Attachment", "Scene File")->SetValue(attachment, ED_TYPE_STRING, "chars\\a.gsc", 128);
    prop("Character Attachment", "Model File")->SetValue(attachment, ED_TYPE_STRING, "chars\\b_ruv.ghg", 128);
    // The model file was written last, so its path replaces the scene file, and its platform
    // suffix is dropped as for other file properties: "chars\b_ruv.ghg" reads as "chars\b".
    EXPECT_EQ(read(prop("Character Attachment", "Resource File"), attachment), "chars\\b");
}

TEST_F(CharSysGameTables, SoundTriggerDataNamesItsCharacterSoundOrNone)
{
    EdClassRecord* record = Class("Animation Trigger SFX Data");
    ASSERT_NE(record, nullptr);
    EdRef* id = ed::test::FindProperty(record, "Character SFX Id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->flags, 0x10000u);
    auto* data = Create<CharTriggerSfxObject>("Animation Trigger SFX Data", nullptr);
    ASSERT_NE(data, nullptr);
    char text[64];
    // The name becomes index 7 and reads back in the property's own spelling, in capitals. An
    // unknown name gives -1, which this property shows as "None", whereas the name property of a
    // character sound shows an empty text.
    id->SetValue(data, ED_TYPE_STRING, "CharSFX 7", 64);
    EXPECT_EQ(data->soundIndex, 7);
    id->GetValue(data, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "CHARSFX 7");
    id->SetValue(data, ED_TYPE_STRING, "Roar", 64);
    EXPECT_EQ(data->soundIndex, -1);
    id->GetValue(data, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "None");
}

} // namespace

// Guards the member offsets of classes with virtual methods. A property whose offset came out as 0
// would write over the virtual table pointer rather than its member.
TEST_F(CharSys, FileClassPropertiesReachTheirMembersAndLeaveTheObjectsVirtualTableAlone)
{
    CharAnimSetFile file(nullptr);
    CharSysProject project;
    void* fileTable = nullptr;
    void* projectTable = nullptr;
    // Copies the first pointer-sized bytes of each object, which is where common C++ ABIs keep the
    // virtual table pointer. The same bytes are compared after the property writes.
    std::memcpy(&fileTable, static_cast<void*>(&file), sizeof fileTable);
    std::memcpy(&projectTable, static_cast<void*>(&project), sizeof projectTable);

    EdRef* autoLoad = ed::test::FindProperty(Class("AnimSet File"), "Automatically Load");
    ASSERT_NE(autoLoad, nullptr);
    const char off = 0;
    autoLoad->SetValue(&file, ED_TYPE_CHAR, &off, 1);
    EXPECT_EQ(file.autoLoad, 0);
    EdRef* attributes = ed::test::FindProperty(Class("CharSys Project"), "Object Attributes");
    ASSERT_NE(attributes, nullptr);
    const int32_t value = 0x55;
    attributes->SetValue(&project, ED_TYPE_INT, &value, 4);
    EXPECT_EQ(project.attributes, 0x55);

    void* after = nullptr;
    std::memcpy(&after, static_cast<void*>(&file), sizeof after);
    EXPECT_EQ(after, fileTable);
    std::memcpy(&after, static_cast<void*>(&project), sizeof after);
    EXPECT_EQ(after, projectTable);
}

TEST_F(CharSys, TheThreeFileTypesAreRegisteredOnceAndTheirHelpersBuildAProjectThatTakesItsFilesWithIt)
{
    // SetUp has already defined the classes once, so the count of 3 further down also shows that
    // file types are not added to the global list twice.
    CharSys_DefineClasses(registry.get()); // a second definition registers nothing again
    int32_t types = 0;
    EditorFileType* cd = nullptr;
    EditorFileType* as = nullptr;
    for (EditorFileType* t = gEditorFileTypes.first; t; t = t->next) {
        ++types;
        if (std::strcmp(t->typeName, "Character Definition File") == 0)
            cd = t;
        if (std::strcmp(t->typeName, "Animation Set File") == 0)
            as = t;
    }
    EXPECT_EQ(types, 3);
    ASSERT_NE(cd, nullptr);
    ASSERT_NE(as, nullptr);
    EXPECT_STREQ(cd->extension, "cd");
    EXPECT_STREQ(as->extension, "as");

    // The "apj" factory makes a project file for a path under the folder.
    EditorFile* byPath = EditorFile_CreateForPath("charsys\\hero.apj");
    ASSERT_NE(dynamic_cast<CharSysProjectFile*>(byPath), nullptr);
    // A file made for a path belongs to the caller, unlike the objects below, which are destroyed
    // through their class helpers.
    delete byPath;

    auto* projectFile = Create<CharSysProjectFile>("Anim Project Files", nullptr);
    ASSERT_NE(projectFile, nullptr);
    // The owner travels as void*, so the pointer is converted to the base class first. Without the
    // cast the conversion would take the address of the derived object, which need not be the
    // same.
    auto* project = Create<CharSysProject>("CharSys Project", static_cast<CharSysObjectFile*>(projectFile));
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->owner, projectFile);
    // Creation sets only the project's back pointer to its file. The file must also list the
    // project, since the destruction below is expected to pass from the file to its projects.
    projectFile->projects.push_back(project); // as the file adopts what its stream made

    auto* setFile = Create<CharAnimSetFile>("AnimSet File", project);
    auto* defFile = Create<CharDefFile>("CharDef File", project);
    ASSERT_NE(setFile, nullptr);
    ASSERT_NE(defFile, nullptr);
    EXPECT_EQ(setFile->project, project);
    EXPECT_EQ(defFile->type, cd) << "default parameters name the kind's type";
    EXPECT_EQ(project->animSetFiles, (std::vector<CharAnimSetFile*>{setFile}));
    EXPECT_EQ(project->definitionFiles, (std::vector<CharDefFile*>{defFile}));
    EXPECT_EQ(as->files.count, 1);

    // The project file goes with its project and the project's files.
    CharSys_Helper("Anim Project Files")->DestroyObject(projectFile, 0, 0, nullptr);
    EXPECT_EQ(as->files.count, 0);
    EXPECT_EQ(cd->files.count, 0);
    EXPECT_FALSE(CharSys_Helper("CharSys Project")->Tracks(project));
    EXPECT_FALSE(CharSys_Helper("AnimSet File")->Tracks(setFile));
}

TEST_F(CharSys, AnAttachmentEmbeddedInTriggerDataPointsBackToItAndOneInAListDoesNot)
{
    auto* data = Create<CharTriggerAttachmentData>("CharAnimTriggerAttachmentData", nullptr);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->attachment.embedding, data);
    // An embedded attachment is part of the trigger data and sits in no definition's list, so it
    // has an embedding object but no owner.
    EXPECT_EQ(data->attachment.owner, nullptr);
    const CharAttachment listed;
    EXPECT_EQ(listed.embedding, nullptr);
}

TEST_F(CharSysGameTables, TheDefaultLayersFlagTableNamesEachContextsBitAndEnds)
{
    const auto& flags = gCharSysGlobals->layerContextFlags;
    // Two contexts give three entries: each context has a bit by position, 1 for the first and 2
    // for the second, and an entry with mask 0 closes the table. The size is asserted so that the
    // indexing below stays in range.
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0].name, "Cutscene");
    EXPECT_EQ(flags[0].mask, 1u);
    EXPECT_EQ(flags[1].name, "Dead");
    EXPECT_EQ(flags[1].mask, 2u);
    EXPECT_EQ(flags[2].name, "");
    EXPECT_EQ(flags[2].mask, 0u);
}

namespace {
// Keeps the arguments of one hook call, so the test can check them after resolving has returned.
struct AppDataCall {
    void* data;
    EdClassRecord* cls;
    CharDefinition* definition;
};
// Lives at file scope because the hook lambda captures nothing and so cannot reach a local vector.
std::vector<AppDataCall> gAppDataCalls;
} // namespace

TEST_F(CharSysGameTables, AResolvedDefinitionIsHandedToItsAppDataThroughTheGamesHook)
{
    // The vector outlives each run of the test, so calls recorded earlier are dropped before
    // counting.
    gAppDataCalls.clear();
    auto* def = Create<CharDefinition>("Character Definition", nullptr);
    ASSERT_NE(def, nullptr);
    gCharSysGlobals->appDataLoaded = [](void* data, EdClassRecord* cls, CharDefinition* d) {
        gAppDataCalls.push_back({data, cls, d});
    };
    // The hook is set but the definition has no data object yet, so resolving must not call it.
    CharDef_Resolve(def);
    EXPECT_TRUE(gAppDataCalls.empty()) << "no App Data object, no call";
    // Any address serves as game data, and the definition's own class record stands in as its
    // class, because the hook is expected to pass both on unchanged.
    int gameData = 0;
    EdClassRecord* cls = Class("Character Definition");
    def->appData = {cls, &gameData, nullptr};
    CharDef_Resolve(def);
    ASSERT_EQ(gAppDataCalls.size(), 1u);
    EXPECT_EQ(gAppDataCalls[0].data, &gameData);
    EXPECT_EQ(gAppDataCalls[0].cls, cls);
    EXPECT_EQ(gAppDataCalls[0].definition, def);
    // Cleared before the test ends: the pointer refers to a local variable, and TearDown destroys
    // the definition later, when that variable no longer exists.
    def->appData = {};
}
