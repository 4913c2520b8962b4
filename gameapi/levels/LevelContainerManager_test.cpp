/*
 * Checks the level container manager and its neighbours: registration order, render stages, engine
 * views, start-up and take-down, event filtering, the level editor's constructor, physics effects
 * and the record-holding manager base. Cases on the FrameworkTest fixture reach the manager
 * through framework->levelContainers, while the plain TEST cases build the objects they need
 * themselves. RecordingThing notes the calls that reach it, in a log or an event list, and the
 * checks compare those notes with the expected order. Several cases write to process-wide state
 * such as the view table, the listener table or gLevelEditor, and put it back at the end so that
 * later cases start from the same ground.
 */
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"

#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/kine/PhysicsEffects.h"
#include "gameapi/framework/cVadadazManagerBaseThing.h"

#include "ry2api/ry3d/ryview.h"

#include "ry2api/rycore/ryframeworkwords.h"
#include "ry2api/rycore/rypad.h"
#include "gameapi/framework/FrameworkSystemMenus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

using Manager = FrameworkTest;

// Follows the next links from the first node, so a comparison with its result checks forward order
// and nothing about the prev links. An empty list gives an empty vector.
std::vector<int32_t> Ids(const ThingRegistrationList& list)
{
    std::vector<int32_t> ids;
    for (ThingRegistrationNode* node = list.first; node; node = node->next)
        ids.push_back(node->registration->id);
    return ids;
}

// A container passes the engine's events on to the framework: it registers the forwarder, once however many there are.
TEST(LevelContainer, ContainersRegisterTheEngineEventForwarderOnce)
{
    // The listener table is shared by the whole process. It is copied and then emptied, so a count
    // of 1 below can come from nothing but the two containers.
    const RyApiEventListenerTable saved = RyApiEventListeners;
    RyApiEventListeners = {};
    {
        // The inner scope ends both containers before the saved table is written back, so the
        // restore is the last change made to the table.
        LevelContainer first("First", nullptr);
        LevelContainer second("Second", nullptr);
        ASSERT_EQ(RyApiEventListeners.count, 1);
        EXPECT_EQ(RyApiEventListeners.callbacks[0], &FrameworkEvent_ForwardEngineEvent);
    }
    RyApiEventListeners = saved;
}

TEST_F(Manager, RegistrationsStayInIdOrderWithEqualIdsInRegistrationOrder)
{
    LevelContainerManager& m = framework->levelContainers;
    RecordingThing a, b, c, d;
    // a gets 30, b 10, c 20 and d 10. Sorted, that gives b, d, c, a, where the two tens keep the
    // order in which they were added.
    const int32_t ids[] = {30, 10, 20, 10};
    RecordingThing* things[] = {&a, &b, &c, &d};
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(m.AddProcessThing(things[i], &ids[i], i));
    EXPECT_EQ(Ids(m.process), (std::vector<int32_t>{10, 10, 20, 30}));
    EXPECT_EQ(m.process.first->registration->thing, &b);
    EXPECT_EQ(m.process.first->next->registration->thing, &d);
    // Ids follows forward links alone, so the back link of the last node is checked here.
    EXPECT_EQ(m.process.last->prev->next, m.process.last);
    EXPECT_EQ(m.process.count, 4u);

    // Stage 8 is accepted in other cases and 9 is refused here, which puts the end of the valid
    // stages at 8.
    const int32_t stage = 3, bad = 9, id = 7;
    EXPECT_TRUE(FrameworkScheduler_AddDraw(&m, &a, &stage, &id, 0));
    EXPECT_FALSE(m.AddRenderThing(&a, &bad, &id, 0));
    // The count of 1 shows that the scheduler call landed in the manager's own stage list. Being
    // in the process list already does not keep a out of a render list.
    EXPECT_EQ(m.render[3].count, 1u);
}

TEST_F(Manager, TheRenderStageWalkSkipsThingsLeftOutOfTheRenderPass)
{
    LevelContainerManager& m = framework->levelContainers;
    std::vector<std::string> log;
    RecordingThing drawn(&log, "drawn"), hidden(&log, "hidden"), processOnly(&log, "processOnly");
    drawn.thingFlags = 0;
    hidden.thingFlags = kThingNoRender;
    processOnly.thingFlags = kThingNoProcess; // bit 1 does not matter here
    const int32_t stage = 8;
    int32_t id = 2;
    // The three share stage 8 and id 2, so they stand in the order hidden, drawn, processOnly.
    // With hidden skipped, the log must read drawn, processOnly.
    for (RecordingThing* t : {&hidden, &drawn, &processOnly})
        m.AddRenderThing(t, &stage, &id, 0);
    ThingRenderData data;
    LevelContainerManager_RenderStage(&m, 8, &data);
    EXPECT_EQ(log, (std::vector<std::string>{"drawn", "processOnly"}));
    // As a view's stage callback; other stages and words past them draw nothing.
    LevelContainerManager_RenderStageCallback(8);
    LevelContainerManager_RenderStageCallback(7);
    LevelContainerManager_RenderStageCallback(900);
    // Two entries come from the direct walk and two more from the callback with 8, which makes 4.
    // The calls with 7 and 900 add nothing.
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(drawn.lastId, 2);
}

// The frame's engine views: view 0 only clears, the single player view
// draws each render stage through its own pass callback (a view hands every
// callback the word 0).
TEST_F(Manager, TheSelectedViewsDrawEachRenderStageInItsOwnPass)
{
    RYVIEW saved[RY_VIEW_COUNT];
    // The view table belongs to the whole process, so its bytes are copied out here and written
    // back as the last step.
    std::memcpy(saved, ryViewTable, sizeof saved);
    LevelContainerManager& m = framework->levelContainers;
    std::vector<std::string> log;
    RecordingThing early(&log, "stage2"), late(&log, "stage8");
    early.thingFlags = late.thingFlags = 0;
    const int32_t two = 2, eight = 8, id = 1;
    // Both things use id 1, so the order in the log has to come from their stages and not from
    // their ids.
    m.AddRenderThing(&early, &two, &id, 0);
    m.AddRenderThing(&late, &eight, &id, 0);
    // A recognisable colour is set first, to show that selecting the views leaves the clear colour
    // of view 0 alone.
    ryViewTable[0].clearColour = 0xFF203040u;

    FrameworkThings_SelectViews();
    EXPECT_EQ(ryViewTable[0].enabled, 1);
    EXPECT_EQ(ryViewTable[0].clearColour, 0xFF203040u);
    for (int k = 0; k < RY_VIEW_PASSES; ++k)
        EXPECT_EQ(ryViewTable[0].callbacks[k], nullptr) << k;
    const RYVIEW& player = ryViewTable[1];
    ASSERT_EQ(player.enabled, 1);
    for (int k = 0; k < RY_VIEW_PASSES; ++k) {
        ASSERT_NE(player.callbacks[k], nullptr) << k;
        // Runs the passes in index order with the word stored for each, as the engine would. Since
        // that word is the same for all of them, a callback has to know its stage by itself.
        player.callbacks[k](player.userWords[k]);
    }
    // Exactly two entries after all passes mean that no stage was drawn twice and none with a
    // thing in it was left out.
    EXPECT_EQ(log, (std::vector<std::string>{"stage2", "stage8"}));
    EXPECT_EQ(ryViewTable[2].enabled, 0);
    std::memcpy(ryViewTable, saved, sizeof saved);
}

TEST_F(Manager, StartUpRegistersTheFrameworksOwnThingsWithTheSystemContainer)
{
    LevelContainerManager& m = framework->levelContainers;
    LevelContainerManager_Startup(&m);
    ASSERT_NE(m.systemContainer, nullptr);
    ASSERT_NE(m.globalContainer, nullptr);
    EXPECT_STREQ(m.systemContainer->name, "System");
    EXPECT_STREQ(m.globalContainer->name, "Global");
    EXPECT_TRUE(m.IsActive(m.globalContainer));
    // The system container is held by its own pointer and does not count as active, unlike the
    // global one.
    EXPECT_FALSE(m.IsActive(m.systemContainer));
    // The cast is needed because the listener base may lie at another address than the manager
    // object itself, and the list stores the base pointer.
    EXPECT_EQ(framework->listeners.last->item, static_cast<IFrameworkEventListener*>(&m));
    // Started again, the manager keeps its containers and is listed once.
    LevelContainer* const system = m.systemContainer;
    LevelContainer* const global = m.globalContainer;
    // Taken after the first start, this count serves twice: a second start must leave it
    // unchanged, and the take-down must lower it by one.
    const uint32_t listened = framework->listeners.count;
    LevelContainerManager_Startup(&m);
    EXPECT_EQ(m.systemContainer, system);
    EXPECT_EQ(m.globalContainer, global);
    EXPECT_EQ(framework->listeners.count, listened);

    // Collects the registrations by thing as pairs of place and id, where -1 stands for the
    // process list and 0 or more for a render stage. The process list is walked first and then the
    // stages upwards, so the expected lists below have to be written in that order.
    std::map<const BaseThing*, std::vector<std::pair<int, int32_t>>> seen;
    for (ThingRegistrationNode* n = m.process.first; n; n = n->next)
        seen[n->registration->thing].push_back({-1, n->registration->id});
    for (int stage = 0; stage < kRenderStageCount; ++stage)
        for (ThingRegistrationNode* n = m.render[stage].first; n; n = n->next) {
            seen[n->registration->thing].push_back({stage, n->registration->id});
            EXPECT_EQ(n->registration->parameter, 0);
        }
    using Regs = std::vector<std::pair<int, int32_t>>;
    // Read as one update with id 4 and one draw in stage 8 with id 5650.
    EXPECT_EQ(seen[&framework->impose], (Regs{{-1, 4}, {8, 5650}}));
    EXPECT_EQ(seen[&gLevelEditor], (Regs{{-1, 5}, {-1, 32}, {0, 1800}, {0, 1850}, {4, 2500}, {5, 2600}, {7, 4200}}));
    EXPECT_EQ(seen[&framework->screenGrab], (Regs{{8, 5501}, {8, 5651}}));
    EXPECT_EQ(seen[&framework->apiMenuFlow], (Regs{{-1, 7}}));
    // In stage 8 the grab's first call comes before the pages and its second after.
    std::vector<int32_t> grabAndPages;
    for (ThingRegistrationNode* n = m.render[8].first; n; n = n->next)
        if (n->registration->thing == &framework->screenGrab || n->registration->thing == &framework->impose)
            grabAndPages.push_back(n->registration->id);
    EXPECT_EQ(grabAndPages, (std::vector<int32_t>{5501, 5650, 5651}));

    // Owned by "System" and enabled for both passes.
    for (BaseThing* thing : {static_cast<BaseThing*>(&framework->impose), static_cast<BaseThing*>(&gLevelEditor),
                             static_cast<BaseThing*>(&framework->screenGrab),
                             static_cast<BaseThing*>(&framework->apiMenuFlow)}) {
        EXPECT_EQ(thing->owner, m.systemContainer);
        // The level editor is constructed with both of these bits set, so a zero here means they
        // were cleared along the way.
        EXPECT_EQ(thing->thingFlags & (kThingNoProcess | kThingNoRender), 0u);
    }
    // A lower bound is used so that the container may own more than the four things checked above.
    EXPECT_GE(m.systemContainer->things.count, 4u);
    // The take-down undoes it all; the class managers it made for "Global"
    // go with it (the leak check sees any left), the framework's own things
    // stay, unregistered and unowned, and the manager stops listening.
    ASSERT_NE(LevelContainer_GetManager(m.globalContainer, kManagerSoundObject), nullptr);
    LevelContainerManager_TakeDown(&m);
    EXPECT_EQ(m.systemContainer, nullptr);
    EXPECT_EQ(m.globalContainer, nullptr);
    // With no container left on the active list, nothing can still be reached through it.
    EXPECT_EQ(m.active.First(), nullptr);
    EXPECT_EQ(m.process.count, 0u);
    for (int stage = 0; stage < kRenderStageCount; ++stage)
        EXPECT_EQ(m.render[stage].count, 0u) << stage;
    EXPECT_EQ(framework->impose.owner, nullptr);
    EXPECT_EQ(framework->screenGrab.owner, nullptr);
    EXPECT_EQ(framework->listeners.count, listened - 1);
    // Started after it, the manager makes fresh containers and systems.
    LevelContainerManager_Startup(&m);
    ASSERT_NE(m.globalContainer, nullptr);
    EXPECT_NE(LevelContainer_GetManager(m.globalContainer, kManagerSoundObject), nullptr);
    LevelContainerManager_TakeDown(&m);
    EXPECT_EQ(gLevelEditor.owner, nullptr);
    LevelContainerManager_TakeDown(&m); // a second finds nothing
    EXPECT_EQ(m.globalContainer, nullptr);
    // Leave the global level editor as it was.
    gLevelEditor.thingFlags = kThingNoProcess | kThingNoRender;
}

// Sets up one container for each way an event can be routed: two active ones with ids 5 and 6, a
// wildcard on the other list and the system container, with one recording thing in each. The
// manager links to these members without owning them, so TearDown has to take them out again.
class EventFiltering : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        LevelContainerManager& m = framework->levelContainers;
        m.systemContainer = &system;
        level5.id = 5;
        level6.id = 6;
        // An id of -1 makes this container a wildcard that takes events addressed to any
        // container.
        anyLevel.id = -1;
        m.active.Append(&level5);
        m.active.Append(&level6);
        // The wildcard sits on the inactive list on purpose: the events it receives prove that
        // HandleEvent walks that list as well as the active one.
        m.others.Append(&anyLevel);
        LevelContainer::AddThing(&system, &inSystem);
        LevelContainer::AddThing(&level5, &in5);
        LevelContainer::AddThing(&level6, &in6);
        LevelContainer::AddThing(&anyLevel, &inAny);
    }
    void TearDown() override
    {
        LevelContainerManager& m = framework->levelContainers;
        // The containers are members of the fixture and end with it, so they are unlinked before
        // the base class tears the framework down. Otherwise the lists would still point at them.
        m.active.Unlink(&level5);
        m.active.Unlink(&level6);
        m.others.Unlink(&anyLevel);
        m.systemContainer = nullptr;
        FrameworkTest::TearDown();
    }
    LevelContainer system{"System", nullptr}, level5{"Five", nullptr}, level6{"Six", nullptr},
        anyLevel{"Any", nullptr};
    // Declared after the containers, so C++ destroys the things first, while the containers that
    // list them still exist.
    RecordingThing inSystem, in5, in6, inAny;
};

TEST_F(EventFiltering, AContainerEventReachesItsContainerTheWildcardsAndSystem)
{
    ThingEventData event;
    event.container = 5;
    EXPECT_EQ(framework->levelContainers.HandleEvent(0x4006, &event), 1);
    EXPECT_EQ(inSystem.events.size(), 1u);
    EXPECT_EQ(in5.events.size(), 1u);
    EXPECT_TRUE(in6.events.empty());
    EXPECT_EQ(inAny.events.size(), 1u);
    // The thing saw its own container as the current one during the call, and the check below
    // shows that the global is null again afterwards.
    EXPECT_EQ(in5.containerDuringEvent, &level5);
    EXPECT_EQ(gCurrentLevelContainer, nullptr);

    // Without the container bit every container hears it.
    framework->levelContainers.HandleEvent(0x8001, &event);
    // The event still names container 5, so the one event in6 now holds comes from this second
    // call alone.
    EXPECT_EQ(in6.events.size(), 1u);
}

TEST_F(EventFiltering, TheAnswerIsTheAndOfTheContainersThingsButNotOfSystem)
{
    ThingEventData event;
    // A 0 from the system container's thing is not counted, so the answer stays 1 until in6
    // answers 0 as well.
    inSystem.answer = 0;
    EXPECT_EQ(framework->levelContainers.HandleEvent(0x8001, &event), 1);
    in6.answer = 0;
    EXPECT_EQ(framework->levelContainers.HandleEvent(0x8001, &event), 0);
    EXPECT_EQ(inAny.events.size(), 2u); // the walk goes on after a 0
}

TEST_F(Manager, WithNoActiveContainersHandleEventAnswersTrue)
{
    // With no things to ask, the AND keeps its starting value of 1.
    ThingEventData event;
    EXPECT_EQ(framework->levelContainers.HandleEvent(0x4006, &event), 1);
}

TEST(LevelEditor, ConstructionNamesOnlyTheFirstLayerDefault)
{
    FrameworkRecorder recorder;
    gRecorder = &recorder;
    const FrameworkEngine saved = gFrameworkEngine;
    gFrameworkEngine = RecordingEngine();
    const uint8_t savedLayer = RyGetLayerVisible(0);
    // Layer 0 is hidden first, so the 1 read back later must have been set by the constructor.
    RySetLayerVisible(0, 0);
    // Made on the heap so that the delete below runs the destructor while the recording engine is
    // still in place.
    auto* editor = new LevelEditor;
    EXPECT_STREQ(editor->layers[0].name, "Default");
    EXPECT_EQ(editor->layers[0].enabled, 1);
    EXPECT_EQ(editor->layers[0].index, 0);
    // The constructor stops after the first nameless layer, so the layers from 1 on must stay
    // unnamed and disabled.
    for (int i = 1; i < LevelEditor::kLayerCount; ++i) {
        EXPECT_EQ(editor->layers[i].name[0], 0);
        EXPECT_EQ(editor->layers[i].enabled, 0);
    }
    EXPECT_EQ(RyGetLayerVisible(0), 1) << "the default layer shows";
    RySetLayerVisible(0, savedLayer);
    EXPECT_EQ(editor->lastLoaded, -1);
    EXPECT_EQ(editor->thingFlags, kThingNoProcess | kThingNoRender);
    delete editor;
    gFrameworkEngine = saved;
    gRecorder = nullptr;
}

TEST(PhysicsEffects, DerivesItsEntryGainAndFollowsTheLevel)
{
    PhysicsEffects effects;
    EXPECT_NEAR(effects.entryGain, 20.4f, 0.05f);
    EXPECT_EQ(effects.slots[15].sound, -1);
    EXPECT_FLOAT_EQ(effects.slots[0].intensity, -1.0f);
    // Any value other than 0 would do: it makes the reset at level start visible.
    effects.time = 3.0f;
    EXPECT_EQ(effects.HandleEvent(kEventLevelStarted, &gFrameworkEventData), 1);
    EXPECT_EQ(effects.active, 1);
    EXPECT_FLOAT_EQ(effects.time, 0.0f);
    effects.HandleEvent(kEventLevelEnding, &gFrameworkEventData);
    EXPECT_EQ(effects.active, 0);
}

TEST(LevelContainer, SetThingsBitsTouchOnlyTheirBit)
{
    LevelContainer container("Level", nullptr);
    RecordingThing a, b;
    // a carries two bits that neither setter may touch, kThingRunsUnderPages and 0x100, next to
    // the two they control.
    a.thingFlags = kThingRunsUnderPages | kThingNoProcess | kThingNoRender | 0x100;
    b.thingFlags = kThingNoRender;
    LevelContainer::AddThing(&container, &a);
    LevelContainer::AddThing(&container, &b);
    EXPECT_EQ(a.owner, &container);
    // An argument of 1 means run, so it clears the no-process bit. b never had that bit and must
    // not change.
    LevelContainer::SetThingsBit1(&container, 1);
    EXPECT_EQ(a.thingFlags, kThingRunsUnderPages | kThingNoRender | 0x100);
    EXPECT_EQ(b.thingFlags, kThingNoRender);
    LevelContainer::SetThingsBit2(&container, 1);
    EXPECT_EQ(a.thingFlags, kThingRunsUnderPages | 0x100);
    LevelContainer::SetThingsBit1(&container, 0);
    // b began with the no-render bit, went to 0 at the SetThingsBit2 call and gains the no-process
    // bit from the argument 0.
    EXPECT_EQ(b.thingFlags, kThingNoProcess);
}

TEST(LevelContainer, NamesAreKeptToTheirBuffer)
{
    std::string longName(400, 'x');
    LevelContainer named(longName.c_str(), nullptr);
    // 400 characters are cut to 255, which with the closing zero fills 256 bytes.
    EXPECT_EQ(std::strlen(named.name), 255u);
    LevelContainer unnamed(nullptr, nullptr);
    EXPECT_STREQ(unnamed.name, "");
    EXPECT_EQ(unnamed.id, 0);
}

} // namespace

namespace {

// Asks the base for 8 records of 48 bytes and logs the two level hooks, so the test can see which
// events get through.
class Swarm : public cVadadazManagerBaseThing {
public:
    Swarm() : cVadadazManagerBaseThing(8, 48) {}
    void LevelStarted() override { calls.push_back("started"); }
    void LevelUnloading() override { calls.push_back("unloading"); }
    std::vector<std::string> calls;
};

TEST(cVadadazManagerBaseThing, AnswersOnlyLevelEventsOfItsOwnContainer)
{
    Swarm swarm;
    ASSERT_NE(swarm.records, nullptr);
    EXPECT_EQ(swarm.capacity, 8);
    const auto* bytes = static_cast<const uint8_t*>(swarm.records);
    // 8 times 48 is 384 bytes, and all of them must start as zero.
    for (int i = 0; i < 8 * 48; ++i)
        ASSERT_EQ(bytes[i], 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(swarm.records) % 16, 0u);
    EXPECT_EQ(swarm.eventMask, 0xFFFFFFFFu);
    EXPECT_EQ(swarm.thingFlags, kThingNoProcess | kThingNoRender);

    LevelContainer mine("Mine", nullptr), other("Other", nullptr);
    // The owner is set directly, so neither container lists the swarm. The event filter needs
    // nothing more than this pointer.
    swarm.owner = &mine;
    ThingLevelData event;
    event.levelContainer = &other;
    // An event of another container is answered with 1, as if handled, and reaches no hook.
    EXPECT_EQ(swarm.HandleEvent(kEventLevelWorldLoaded, &event), 1);
    event.levelContainer = &mine;
    swarm.HandleEvent(kEventLevelWorldLoaded, &event);
    swarm.HandleEvent(kEventContainerUnloading, &event);
    swarm.HandleEvent(kEventLevelStarted, &event);
    // A record without a container word is not read as one.
    EXPECT_EQ(swarm.HandleEvent(kEventObjectCreated, &gFrameworkEventData), 1);
    // The three events of its own container give two calls: world loaded runs the started hook,
    // container unloading runs the other, and kEventLevelStarted runs none.
    EXPECT_EQ(swarm.calls, (std::vector<std::string>{"started", "unloading"}));
}

TEST(cVadadazManagerBaseThing, AnOversizedArrayIsRefused)
{
    // 2147483647 records of 4096 bytes are about 8.8 million million bytes, far beyond 32 bits.
    // The constructor must leave no records and a capacity of 0, so a loop up to the capacity does
    // nothing.
    cVadadazManagerBaseThing huge(0x7FFFFFFF, 0x1000);
    EXPECT_EQ(huge.records, nullptr);
    EXPECT_EQ(huge.capacity, 0);
}

} // namespace
