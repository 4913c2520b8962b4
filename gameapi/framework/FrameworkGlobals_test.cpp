// The framework's globals exist before the entry function with their values.
#include "gameapi/framework/FrameworkGlobals.h"

#include "gameapi/ai/AILocatorClasses.h"
#include "gameapi/ai/ConvexGraphClasses.h"
#include "gameapi/lights/DeferredLights.h"
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkGUIAssets.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/editor/GrouperClass.h"
#include "gameapi/kine/KineObjects.h"
#include "gameapi/sound/SoundObject.h"
#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Covers both sources of starting values: the tables that Build fills and the members that take
// their defaults from the class definition.
TEST(FrameworkGlobals, BuiltBeforeTheEntryFunctionWithTheirValues)
{
    FrameworkGlobals* g = FrameworkGlobals_Get();
    ASSERT_NE(g, nullptr); // built by the unit's static initialiser

    // The expected lists leave out the end entry; its position is checked through the count
    // instead.
    const struct {
        const EdEnumEntry* list;
        std::vector<std::pair<const char*, int32_t>> want;
    } tables[] = {
        {g->lightFalloff, {{"Linear", 1}, {"InvX2", 0}}},
        {g->keyframeRepeat, {{"NOREPEAT", 0}, {"SOMEREPEAT", 1}, {"LINEAR", 2}, {"PINGPONG", 3}}},
        {g->defaultAnimSets,
         {{"DefaultUnarmedSmall", 0},
          {"DefaultUnarmedMed", 1},
          {"DefaultUnarmedLarge", 2},
          {"DefaultWeapSmall", 3},
          {"DefaultWeapMed", 4},
          {"DefaultWeapLarge", 5}}},
    };
    for (const auto& t : tables) {
        // Declared outside the loop because its final value is the table's length, compared with
        // the expected length afterwards.
        size_t i = 0;
        for (; t.list[i].name; ++i) {
            // Has to stop the test, since an extra table entry would make `want[i]` read past the
            // end of the vector.
            ASSERT_LT(i, t.want.size());
            EXPECT_STREQ(t.list[i].name, t.want[i].first);
            EXPECT_EQ(t.list[i].value, t.want[i].second);
            // The hash is worked out again from the expected name, so an entry with another name's
            // hash fails.
            EXPECT_EQ(t.list[i].hash, RyStrHash(t.want[i].first));
        }
        EXPECT_EQ(i, t.want.size());
    }
    // Six names take indices 0 to 5, which puts the end entry at 6.
    EXPECT_EQ(g->defaultAnimSets[6].value, -1);
    const EdEnumEntry* missing = EdEnum_Find(g->defaultAnimSets, "NoSuchSet");
    // A miss gives the address of the end entry itself rather than null, so its value can be read
    // without a null check.
    EXPECT_EQ(missing, &g->defaultAnimSets[6]);
    EXPECT_EQ(missing->name, nullptr);
    EXPECT_EQ(EdEnum_Find(g->lightFalloff, "invx2")->value, 0);

    // In an identity matrix element 0 lies on the diagonal and is 1, while element 12 lies off it
    // and is 0.
    for (const FrameworkViewRecord* v : {&g->view, &g->views[0], &g->views[2], &g->lastView}) {
        EXPECT_FLOAT_EQ(v->camera[0], 1.0f);
        EXPECT_FLOAT_EQ(v->camera[12], 0.0f);
        EXPECT_FLOAT_EQ(v->fov, 0.75f);
        EXPECT_FLOAT_EQ(v->offsetX, 0.0f);
        EXPECT_FLOAT_EQ(v->nearPlane, 0.15f);
        EXPECT_FLOAT_EQ(v->farPlane, 10000.0f);
    }
    EXPECT_EQ(g->debugColours[2], 0xFF32CD32u);
    EXPECT_EQ(g->sizeEntries[3].first, 64);
    EXPECT_FLOAT_EQ(g->aiTuning.gravity[1], -5.0f);
    EXPECT_FLOAT_EQ(g->aiBoundingBox.halfSize[2], 0.5f);
    EXPECT_EQ(g->text.words[0], 5);
    EXPECT_EQ(g->text.text[0], 0);
    EXPECT_FLOAT_EQ(g->constants[4], -0.6f);
    EXPECT_FLOAT_EQ(g->colours[1][0], 0.49f);

    // The things the level container manager schedules, and the words the frame reads.
    EXPECT_EQ(GlobalEffects_Instance(), &g->globalEffects);
    // Both things are members of the globals, so the accessors give addresses inside that object
    // and the pointers end with it.
    EXPECT_EQ(CutSceneThing_Instance(), &g->cutSceneThing);
    EXPECT_STREQ(GlobalEffects_Instance()->GetName(), "GlobalThing");
}

TEST(FrameworkGlobals, DestroyedThenBuiltAgainOnlyByTheInitialiseCall)
{
    // Marks the old object. A rebuild uses the same storage, so the address could not show that a
    // new object was made; the 9 turning back into 0 does.
    FrameworkGlobals_Get()->cutSceneThing.words[0] = 9;
    FrameworkGlobals_Destroy();
    EXPECT_EQ(FrameworkGlobals_Get(), nullptr);
    EXPECT_EQ(GlobalEffects_Instance(), nullptr);
    // Each of these two calls has one argument right and the other wrong, so both conditions are
    // shown to be needed.
    FrameworkGlobals_Initialise(0, 0xFFFF);
    FrameworkGlobals_Initialise(1, 0);
    EXPECT_EQ(FrameworkGlobals_Get(), nullptr);
    FrameworkGlobals_Initialise(1, 0xFFFF);
    ASSERT_NE(FrameworkGlobals_Get(), nullptr);
    EXPECT_EQ(FrameworkGlobals_Get()->cutSceneThing.words[0], 0);
    FrameworkGlobals* before = FrameworkGlobals_Get();
    FrameworkGlobals_Initialise(1, 0xFFFF); // a second call changes nothing
    EXPECT_EQ(FrameworkGlobals_Get(), before);
}

// The kinds are plain numbers rather than the kClassKind constants, so a changed constant fails
// here as well.
TEST(FrameworkGlobals, ClassInterfacesCarryTheirKinds)
{
    ASSERT_NE(FrameworkGlobals_Get(), nullptr);
    const struct {
        const char* name;
        EdClassInterface* helper;
        int32_t kind;
    } cases[] = {
        {"AIConvexCreatureHelper", AIConvexCreatureHelper_Get(), 2},
        {"GrouperHelper", GrouperHelper_Get(), 2},
        {"SoundHelper", SoundHelper_Get(), 3},
        {"RigidObjectHelper", RigidObjectHelper_Get(), 1},
        {"WaterObjectHelper", WaterObjectHelper_Get(), 1},
        {"ControllerObjectHelper", ControllerObjectHelper_Get(), 1},
        {"RyDynamicLightEditor", RyDynamicLightEditor_Get(), 7},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.helper->managedSlot, c.kind) << c.name;
    // Edge kinds are the navigation helpers' own, not a class kind.
    EXPECT_NE(ConvexEdgeHelper_Get(), ConvexLinkHelper_Get());
    // A helper of the base behaviour stands for the app-data class.
    AICreatureAppDataHelper* appData = AICreatureAppDataHelper_Get();
    // The accessor gives one shared object on every call.
    EXPECT_EQ(appData, AICreatureAppDataHelper_Get());
    // The class adds nothing to EdClassInterface, so these are the base's answers: a count of 0
    // and no next object, even for null arguments.
    EXPECT_EQ(appData->CountObjects(nullptr), 0);
    EXPECT_EQ(appData->NextObject(nullptr, nullptr), nullptr);
}

TEST(FrameworkGlobals, RecordsOfOtherSubsystemsStartFromTheirDefaults)
{
    FrameworkGlobals* g = FrameworkGlobals_Get();
    ASSERT_NE(g, nullptr);
    // Covers 16 clouds of 64 entries of 64 bytes, 65,536 bytes in all. The byte check is an ASSERT
    // so that the first bad byte ends the test instead of reporting thousands.
    for (const CloudBlockage& cloud : g->blockageClouds) {
        EXPECT_EQ(cloud.count, 0);
        EXPECT_EQ(cloud.flag, 0);
        for (const ObjectCloudEntry& e : cloud.entries)
            for (uint8_t b : e.data)
                ASSERT_EQ(b, 0);
    }
    EXPECT_EQ(g->navigationWord, 0);
    EXPECT_EQ(g->navigationShort, 4);
    EXPECT_EQ(g->aiReference.object, nullptr);
    EXPECT_EQ(g->viewReference.object, nullptr);

    const CharAnimStateDefaults& a = g->charAnimState;
    // Gathered into one array so that a failure prints an index; index 4 is `selected`, the one
    // that starts at -1.
    const int32_t words[6] = {a.words[0], a.words[1], a.words[2], a.words[3], a.selected, a.word5};
    const int32_t wantWords[6] = {0, 0, 0, 0, -1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(words[i], wantWords[i]) << i;
    EXPECT_EQ(a.enabled[0], 1);
    EXPECT_EQ(a.enabled[1], 1);
    EXPECT_EQ(a.byte2, 0);
    for (int i = 0; i < 9; ++i)
        EXPECT_FLOAT_EQ(a.values[i], (i == 3 || i == 4) ? 1.0f : 0.0f) << i;
    EXPECT_EQ(a.flags[0], 1);
    // An OR is 0 only when every operand is 0, so one check covers the three bytes.
    EXPECT_EQ(a.flags[1] | a.flags[2] | a.flags[3], 0);
    EXPECT_EQ(a.tail[0] | a.tail[1], 0);

    // The GUI asset lists in their order; fonts and bitmaps are the ones the
    // framework's shutdown empties.
    ISerialiseList* const lists[4] = {&g->sceneAssets, FrameworkGUIBitmapAssets(), &g->plainAssets,
                                      FrameworkGUIFontAssets()};
    // The index follows GUIAssetListIndex, so a changed order in the step or the enumeration shows
    // up here.
    for (int32_t i = 0; i < 4; ++i) {
        GUIAssetListEntry* e = FrameworkGlobals_GUIAssetList(i);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->list, lists[i]) << i;
        EXPECT_EQ(e->asset.name[0], 0);
        // The mask 7 keeps bits 0 to 2. Flags of 1 give 1 and pass, while flags of 3 would give 3
        // and fail; higher bits are not looked at.
        EXPECT_EQ(e->asset.flags & 7u, 1u) << i;
        EXPECT_EQ(e->asset.words[0] | e->asset.words[1], 0u);
    }
    // -1 and 4 are the nearest indices outside the valid range on either side.
    EXPECT_EQ(FrameworkGlobals_GUIAssetList(-1), nullptr);
    EXPECT_EQ(FrameworkGlobals_GUIAssetList(4), nullptr);

    // The framework thing's cleared 48-byte block.
    auto* block = static_cast<const uint8_t*>(FrameworkGlobals_FrameworkThingBlock());
    // Not null only if the step made the allocation itself; had the thing owned a block earlier,
    // this accessor would give null.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(gFrameworkThing.block, block);
    for (int i = 0; i < 48; ++i)
        EXPECT_EQ(block[i], 0) << i;
}

TEST(FrameworkGlobals, EarlierUnitsBuildTheThingEventRecordAndTheGameThing)
{
    ThingEventData* event = FrameworkObjectGlobals_ThingEventData();
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->channelMask, 0xFFFFFFFFu);
    EXPECT_EQ(event->container, -1);
    EXPECT_EQ(event->levelContainer, nullptr);

    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    EXPECT_STREQ(thing->GetName(), "KuboGameThing");
    EXPECT_EQ(thing->eventMask, 0xFFFFFFFFu);
    // All eight slots start with id -1 and value 0.
    for (const KuboGameThing::Slot& slot : thing->slots) {
        EXPECT_EQ(slot.id, -1);
        EXPECT_EQ(slot.value, 0);
    }
    EXPECT_EQ(thing->bytes[0] | thing->bytes[1], 0);
    EXPECT_EQ(thing->words[0], -1);
    EXPECT_EQ(thing->words[1], -1);
    EXPECT_FLOAT_EQ(thing->scale, 1.0f);
    EXPECT_EQ(thing->flag, 1);
    // Holds while the hook table has no `handleEvent` entry: the thing then answers 1 without
    // looking at the type or the null event.
    EXPECT_EQ(thing->HandleEvent(kEventLevelStarted, nullptr), 1);

    // Each unit is rebuilt only by its own initialise call with flag 1 and 0xFFFF.
    thing->words[0] = 7;
    // The 7 stored just before marks this object; finding -1 after the rebuild shows that the
    // constructor ran again in the same storage.
    GameThingGlobals_Destroy();
    EXPECT_EQ(KuboGameThing_Instance(), nullptr);
    // One below the required 0xFFFF, so the call is refused and the thing stays unbuilt.
    GameThingGlobals_Initialise(1, 0xFFFE);
    EXPECT_EQ(KuboGameThing_Instance(), nullptr);
    // The event record and the framework unit still exist, so their initialisers return at once
    // and the event pointer is unchanged.
    FrameworkUnits_Initialise(); // rebuilds only what is gone
    ASSERT_NE(KuboGameThing_Instance(), nullptr);
    EXPECT_EQ(KuboGameThing_Instance()->words[0], -1);
    EXPECT_EQ(FrameworkObjectGlobals_ThingEventData(), event);
}

// An item that says when its list deletes it.
struct RecordingItem : ISerialise {
    // Neither pointer is owned: the log and the name must both outlive the item. A null log sends
    // the message to stderr instead.
    RecordingItem(std::vector<std::string>* log, const char* name) : log(log), name(name) {}
    ~RecordingItem() override
    {
        // The stderr form asks the accessors at the moment of destruction, so it records whether
        // the two earlier units are still built.
        if (log)
            log->push_back(name);
        else
            std::fprintf(stderr, "[%s game thing %d event record %d]\n", name, KuboGameThing_Instance() ? 1 : 0,
                         FrameworkObjectGlobals_ThingEventData() ? 1 : 0);
    }
    std::vector<std::string>* log;
    const char* name;
};

// Overwrites the links without releasing anything, so the list must be empty beforehand. The item
// has to come from `new`, because the list deletes it.
void Put(ISerialiseList* list, ISerialise* item)
{
    list->first = list->last = item;
    list->count = 1;
}

TEST(FrameworkGlobals, DestroyedInTheReverseOfTheOrderTheyWereBuilt)
{
    FrameworkGlobals* g = FrameworkGlobals_Get();
    ASSERT_NE(g, nullptr);
    // Lives until the test returns, and the items write to it during the Destroy call below.
    std::vector<std::string> log;
    // Only these two asset lists are members of the globals, so only their items are deleted by
    // Destroy.
    Put(&g->sceneAssets, new RecordingItem(&log, "scenes"));
    Put(&g->plainAssets, new RecordingItem(&log, "plain"));
    void* block = FrameworkGlobals_FrameworkThingBlock();
    ASSERT_EQ(gFrameworkThing.block, block);
    FrameworkGlobals_Destroy();
    // `sceneAssets` is declared before `plainAssets`, so the plain list is destroyed first.
    EXPECT_EQ(log, (std::vector<std::string>{"plain", "scenes"}));
    // This is not the exit path, so the block's destructor clears the thing's pointer before
    // freeing the memory.
    EXPECT_EQ(gFrameworkThing.block, nullptr); // the block went with them
    // Gives later tests their globals back. The thing's pointer is null by now, so the step
    // allocates a fresh block.
    FrameworkGlobals_Initialise(1, 0xFFFF);
    ASSERT_NE(FrameworkGlobals_Get(), nullptr);
    EXPECT_NE(gFrameworkThing.block, nullptr);
    EXPECT_EQ(FrameworkGlobals_GUIAssetList(kGUIAssetBitmaps)->list, FrameworkGUIBitmapAssets());
    // The helper is a separate object that Destroy leaves alone; the step sets its kind again on
    // the rebuild.
    EXPECT_EQ(AIConvexCreatureHelper_Get()->managedSlot, 2);
}

TEST(FrameworkGlobalsDeathTest, AtExitTheFrameworkUnitGoesFirstWhileTheEarlierUnitsStillExist)
{
    // This style runs the test program afresh for the child, so the static initialisers build the
    // units there just as at a normal start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit runs the exit handlers whose order is under test, while std::_Exit skips them and
    // leaves no messages to match. The predicate accepts any exit status, so the result rests on
    // the text: the plain item must report before the scenes item, each with both earlier units
    // present.
    EXPECT_EXIT(
        {
            FrameworkGlobals* g = FrameworkGlobals_Get();
            if (!g)
                std::_Exit(3);
            Put(&g->sceneAssets, new RecordingItem(nullptr, "scenes"));
            Put(&g->plainAssets, new RecordingItem(nullptr, "plain"));
            std::exit(0);
        },
        [](int) { return true; },
        "\\[plain game thing 1 event record 1\\].*\\[scenes game thing 1 event record 1\\]");
}

} // namespace
