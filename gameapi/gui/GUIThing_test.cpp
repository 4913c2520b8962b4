/*
 * Runs the GUI thing on the play engine, the parser, the particle module and the framework's
 * globals, with probes in place of some draw objects. Text builders compose project files, the
 * fixture's file root holds them, and LoadGUIFile turns them into collections, which the tests
 * read back from PlayEngine's static state or by name search. That state outlives a GUI thing, so
 * the fixture resets it around its tests, and a test that changes other globals puts the old
 * values back itself. Probes record draws, visited names and event codes in order, so that whole
 * sequences can be compared.
 */
#include "gameapi/gui/GUIThing.h"

#include "sample/writers/GUIBlockWriter.h"
#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIParticle.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkFade.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/framework/OptionsMenu.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "ry2api/rycore/rymaths.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The children are text that is already in block form. They are wrapped in an "objects" list when
// there are some, so a page without children gets no nested list.
std::string Page(const char* name, const std::string& children = "")
{
    return GUIBlock("page", {{"Name", name}}, children.empty() ? "" : "begin\nobjects\n" + children + "end\n");
}

std::string Collection(const char* name, const std::string& pages)
{
    return GUIBlock("collection", {{"Name", name}}, "begin\nPages\n" + pages + "end\n");
}

// The version is passed as text, so a test can write a fraction such as "44.5"; the default of 40
// lies below kGUIMaxFileVersion.
std::string ProjectFile(const std::string& collections, const char* version = "40")
{
    return std::string("FileVersion ") + version + "\nbegin\ngui\nbegin\nPageCollections\n" + collections +
           "end\nend\n";
}

std::vector<std::string> PageNames(PageCollection* collection)
{
    // The names are copied into strings in list order, so the result can still be compared after
    // the collection has been deleted.
    std::vector<std::string> names;
    for (ISerialise* page = collection->pages.First(); page; page = ISerialiseList::Next(page))
        names.push_back(page->Name());
    return names;
}

// What the GUI's slots drew, in order, each with the engine state it drew in.
std::vector<std::string> gDrawCalls;

// A camera told apart by its place.
RYCAMERA CameraAtX(float x)
{
    RYCAMERA camera{};
    RyMtxSetIdentity(camera.world);
    // This must follow the identity, which would overwrite it. DrawProbe prints the value as an
    // int, so places should be whole numbers: 42.0f reads back as "camera 42".
    camera.world[12] = x;
    camera.aspect = 1.0f;
    return camera;
}

struct GUIThingTest : testing::Test {
    GUIThingTest()
    {
        // Member initialisers run before this body, so the GUI thing already exists when the play
        // engine is reset.
        PlayEngine::Reset();
        gDrawCalls.clear();
    }
    ~GUIThingTest() override
    {
        // The GUI thing goes before the reset and before the file root, which is a member and is
        // destroyed after this body. A test that deletes the thing early must set the pointer to
        // null, or it would be deleted twice here.
        delete gui;
        PlayEngine::Reset();
    }
    ry::test::FileLayerRoot files;
    GameGUIThing* gui = new GameGUIThing;
};

// The same file is loaded both ways. Without a new collection, its two collections join
// PlayEngine::collections and the last one is returned; with one, the pages a, b and c move under
// a single collection in file order.
TEST_F(GUIThingTest, ProjectFilesAppendTheirCollectionsOrMergeThemIntoOne)
{
    files.Write("GUI\\two.gix", ProjectFile(Collection("first", Page("a") + Page("b")) + Collection("second", Page("c"))));
    PageCollection* last = gui->LoadGUIFile("GUI\\two.gix", false, false);
    ASSERT_EQ(PlayEngine::collections.size(), 2u);
    EXPECT_EQ(last, PlayEngine::collections[1]);
    EXPECT_STREQ(last->Name(), "second");
    EXPECT_EQ(PageNames(PlayEngine::collections[0]), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(PlayEngine::collections[0]->pages.First()->parent, PlayEngine::collections[0]);

    PageCollection* merged = gui->LoadGUIFile("GUI\\two.gix", true, false);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PageNames(merged), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(merged->pages.First()->parent, merged);
    // The merged collection is not entered in the play engine's list, which still holds the two
    // from the first load. It belongs to the caller, so the test deletes it.
    EXPECT_EQ(PlayEngine::collections.size(), 2u);
    delete merged;

    // A missing file: an empty new collection, or nothing.
    PageCollection* empty = gui->LoadGUIFile("GUI\\none.gix", true, false);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->pages.count, 0u);
    delete empty;
    EXPECT_EQ(gui->LoadGUIFile("GUI\\none.gix", false, false), nullptr);
}

// The limit of 44 is inclusive: 44.0 loads and 44.5, the version inside v45.gix, does not. A
// refused version gives null even when a new collection is asked for, unlike an absent file, which
// gives an empty one.
TEST_F(GUIThingTest, VersionsAboveTheNewestAreDropped)
{
    files.Write("GUI\\v44.gix", ProjectFile(Collection("ok", Page("p")), "44.0"));
    files.Write("GUI\\v45.gix", ProjectFile(Collection("new", Page("q")), "44.5"));
    EXPECT_NE(gui->LoadGUIFile("GUI\\v44.gix", false, false), nullptr);
    EXPECT_EQ(gui->LoadGUIFile("GUI\\v45.gix", false, false), nullptr);
    EXPECT_EQ(gui->LoadGUIFile("GUI\\v45.gix", true, false), nullptr);
    EXPECT_EQ(PlayEngine::collections.size(), 1u);
    EXPECT_EQ(gui->FindDrawObject("q"), nullptr);
}

TEST_F(GUIThingTest, FindDrawObjectPrefersTheLibraryButALaterPageRootWins)
{
    // The library has to be on disk before the load below, whose true last argument asks for it to
    // be read again. Its "deep" is a child of "lib", at the same depth as the "deep" inside the
    // page "holder".
    files.Write("Library.gil", "FileVersion 40\nbegin\ngui\nbegin\nLibraryPages\n" +
                                   GUIBlock("group", {{"Name", "lib"}}, "begin\nobjects\n" +
                                                                            GUIBlock("group", {{"Name", "deep"}}) +
                                                                            "end\n") +
                                   "end\nend\n");
    files.Write("GUI\\p.gix", ProjectFile(Collection("c", Page("holder", GUIBlock("group", {{"Name", "deep"}})))));
    ASSERT_NE(gui->LoadGUIFile("GUI\\p.gix", false, true), nullptr);
    ASSERT_EQ(gui->library.pages.count, 1u);
    // The name is asked for in capitals although the files write it in lower case, so the search
    // must ignore case. The parent tells which of the two equal names was found: the library's.
    GUIDrawObject* deep = gui->FindDrawObject("DEEP");
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->parent, gui->library.pages.First());
    EXPECT_EQ(GUI_FindDrawObject("deep"), deep);

    files.Write("GUI\\q.gix", ProjectFile(Collection("d", Page("deep"))));
    ASSERT_NE(gui->LoadGUIFile("GUI\\q.gix", false, false), nullptr);
    GUIDrawObject* page = gui->FindDrawObject("deep");
    ASSERT_NE(page, nullptr);
    // Both earlier matches are groups, so a successful cast to GUIPage proves that the root page
    // of the newly loaded collection won over the library's nested object.
    EXPECT_NE(dynamic_cast<GUIPage*>(page), nullptr);
    EXPECT_EQ(gui->FindDrawObject("nothing"), nullptr);
}

// Records the names it sees; Continue answers false right after the object named stopAt.
class RecordingVisitor final : public IVisitor {
public:
    void Visit(GUIDrawObject* object) override { names.push_back(object->Name()); }
    // This looks at the last recorded name, so the walk must call Visit before Continue; on an
    // empty list back() would be undefined. A null stopAt lets the walk go down everywhere.
    bool Continue() override { return !stopAt || names.back() != stopAt; }

    const char* stopAt = nullptr;
    std::vector<std::string> names;
};

TEST_F(GUIThingTest, VisitTreeGoesPreOrderAndAFalseContinueSkipsOnlyThatObjectsChildren)
{
    auto group = [](const char* name, const std::string& children = "") {
        return GUIBlock("group", {{"Name", name}}, children.empty() ? "" : "begin\nobjects\n" + children + "end\n");
    };
    // Two branches of unequal depth under one root: a holds a1 (with a1x) and a2, and b holds b1.
    // Stopping at a1 loses just a1x, while a2 and the b branch are still seen.
    const std::string tree = group("a", group("a1", group("a1x")) + group("a2")) + group("b", group("b1"));
    files.Write("GUI\\t.gix", ProjectFile(Collection("c", Page("root", tree))));
    ASSERT_NE(gui->LoadGUIFile("GUI\\t.gix", false, false), nullptr);
    auto* root = static_cast<GUIDrawObject*>(PlayEngine::collections[0]->pages.First());

    using Names = std::vector<std::string>;
    // Each row pairs a stop name with the full expected order. Stopping at "b1" gives the same
    // list as no stop, because a leaf has no children to skip.
    const struct {
        const char* stopAt;
        Names expected;
    } cases[] = {
        {nullptr, {"root", "a", "a1", "a1x", "a2", "b", "b1"}},
        {"a", {"root", "a", "b", "b1"}},
        {"a1", {"root", "a", "a1", "a2", "b", "b1"}},
        {"root", {"root"}},
        {"b1", {"root", "a", "a1", "a1x", "a2", "b", "b1"}},
    };
    for (const auto& c : cases) {
        RecordingVisitor visitor;
        visitor.stopAt = c.stopAt;
        GUI_VisitTree(root, &visitor);
        EXPECT_EQ(visitor.names, c.expected) << (c.stopAt ? c.stopAt : "no stop");
    }
}

TEST_F(GUIThingTest, InstancesPointAtTheirObjects)
{
    const std::string instances = "begin\ninstances\n" + GUIBlock("Instance", {{"Name", "target"}}) +
                                  GUIBlock("Instance", {{"Name", "missing"}}) + "end\n";
    // The page "target" comes after the page whose group refers to it, so the link depends on a
    // pass over the instances once the later page is there.
    files.Write("GUI\\i.gix", ProjectFile(Collection("c", Page("p", GUIBlock("group", {{"Name", "user"}}, instances)) +
                                                              Page("target"))));
    ASSERT_NE(gui->LoadGUIFile("GUI\\i.gix", false, false), nullptr);
    GUIDrawObject* user = gui->FindDrawObject("user");
    ASSERT_NE(user, nullptr);
    ASSERT_EQ(user->instances.count, 2u);
    auto* first = static_cast<GUIInstance*>(user->instances.First());
    EXPECT_EQ(first->target, gui->FindDrawObject("target"));
    // An instance whose name matches nothing stays in the list with a null target, so code that
    // follows instances has to check for null.
    EXPECT_EQ(static_cast<GUIInstance*>(ISerialiseList::Next(first))->target, nullptr);
}

TEST_F(GUIThingTest, DeferredDeletesCountDownInUpdates)
{
    auto* collection = new PageCollection;
    PlayEngine::collections.push_back(collection);
    // The collection leaves the play engine's list at once, but its memory now belongs to the
    // deferred list, so the test does not delete it. With a countdown of 2, the first update
    // leaves it waiting and the second deletes it.
    gui->DeferDelete(collection, 2);
    EXPECT_TRUE(PlayEngine::collections.empty());
    gui->UpdateFrame(0.02f);
    EXPECT_EQ(gui->deferredDeletes.count, 1u);
    gui->UpdateFrame(0.02f);
    EXPECT_EQ(gui->deferredDeletes.count, 0u);
}

TEST_F(GUIThingTest, ARemovedUserCollectionGoesLaterOrAtOnceWithTheAssetsNothingUses)
{
    bool created = false;
    auto* later = new PageCollection;
    PlayEngine::collections.push_back(later);
    gui->RemoveUser(later, 2, true);
    EXPECT_TRUE(PlayEngine::collections.empty());
    // The bitmap is made after RemoveUser and nothing counts a use of it. It is therefore still
    // there to be collected when the asset flush finally runs, together with the delayed delete of
    // the collection.
    GUIAsset* orphan = GUI_Bitmaps().FindOrCreate("orphan", "c.tex", &created);
    ASSERT_NE(orphan, nullptr);
    gui->UpdateFrame(0.02f);
    EXPECT_EQ(gui->deferredDeletes.count, 1u);
    EXPECT_EQ(gui->deferredDeletes.First(), later) << "the bitmap is kept while the collection waits";
    // The second update ends the countdown, deletes the collection and flushes the assets. The
    // list still counts one entry, but it is now the bitmap, which is why the pointer is checked
    // as well as the count.
    gui->UpdateFrame(0.02f);
    // The deleted collection's unused bitmap now waits its three updates.
    ASSERT_EQ(gui->deferredDeletes.count, 1u);
    EXPECT_EQ(gui->deferredDeletes.First(), orphan);
    EXPECT_EQ(orphan->releaseCountdown, 3);
    for (int i = 0; i < 3; ++i)
        gui->UpdateFrame(0.02f);
    EXPECT_EQ(gui->deferredDeletes.count, 0u);

    GUIAsset* unused = GUI_Bitmaps().FindOrCreate("unused", "a.tex", &created);
    GUIAsset* held = GUI_Bitmaps().FindOrCreate("held", "b.tex", &created);
    ASSERT_NE(unused, nullptr);
    ASSERT_NE(held, nullptr);
    // Raising the count by hand stands for a draw object's use and keeps this bitmap out of the
    // flush. It is lowered again before the bitmap is deleted at the end.
    ++held->useCount;
    auto* now = new PageCollection;
    auto* other = new PageCollection;
    PlayEngine::collections = {now, other};
    // With a delay of 0 the collection is deleted inside this call and the flush happens in the
    // same call, so now must not be followed afterwards. Only the other collection stays in the
    // list.
    gui->RemoveUser(now, 0, true);
    EXPECT_EQ(PlayEngine::collections, std::vector<PageCollection*>{other});
    // The unused bitmap waits three updates on the release list; the held one stays.
    auto listed = [](GUIAsset* asset) {
        for (ISerialise* item = GUI_Bitmaps().assets.First(); item; item = ISerialiseList::Next(item))
            if (item == asset)
                return true;
        return false;
    };
    EXPECT_FALSE(listed(unused));
    EXPECT_TRUE(listed(held));
    EXPECT_EQ(gui->deferredDeletes.count, 1u);
    EXPECT_EQ(unused->releaseCountdown, 3);
    for (int i = 0; i < 3; ++i)
        gui->UpdateFrame(0.02f);
    EXPECT_EQ(gui->deferredDeletes.count, 0u);
    --held->useCount;
    held->Delete();
    // A null collection with a flush asked for must also come through: there is nothing to take
    // out of the GUI, but the call is still made.
    gui->RemoveUser(nullptr, 0, true);
}

TEST_F(GUIThingTest, UpdatesWaitForTheSkipCounterThenPlayTheShownPage)
{
    files.Write("GUI\\show.gix", ProjectFile(Collection("c", GUIBlock("page", {{"Name", "main"}, {"FinishFrame", "8"},
                                                                              {"FPS", "60"}}))));
    ASSERT_NE(gui->LoadGUIFile("GUI\\show.gix", false, false), nullptr);
    GUIPage* page = PlayEngine::ShowPage("main", false, true, 2, false);
    ASSERT_NE(page, nullptr);
    // The first two updates use up the counter and leave the page's time at 0. The third plays:
    // 0.05 s at 60 frames a second is frame 3, short of the finish frame 8, so the end of the page
    // plays no part in the result.
    gui->skipCounter = 2;
    gui->UpdateFrame(0.05f);
    gui->UpdateFrame(0.05f);
    EXPECT_EQ(page->time, 0.0f);
    gui->UpdateFrame(0.05f);
    EXPECT_FLOAT_EQ(page->CurrentFrame(), 3.0f);
    gui->RenderFrame();
}

TEST_F(GUIThingTest, LeavingTheOptionsMenuShowsItsObject)
{
    files.Write("GUI\\o.gix", ProjectFile(Collection("c", Page("p", GUIBlock("group", {{"Name", "OptionsMenu"}})))));
    ASSERT_NE(gui->LoadGUIFile("GUI\\o.gix", false, false), nullptr);
    GUIDrawObject* menu = gui->FindDrawObject("OptionsMenu");
    ASSERT_NE(menu, nullptr);
    menu->SetVisibilityOverride(0);

    // The menu registrations are global and would outlast this test, so the entry is kept here and
    // put back at the end.
    const MenuRegistration saved = gMenuSystem.registrations[2];
    Menu_ResetStack();
    OptionsMenu_Register();
    ASSERT_EQ(Menu_Push(1002, 0), 1);
    // Pushing the menu leaves the hiding override in force. It is the pop, through the menu's
    // exit, that sets the override to 1.
    EXPECT_FALSE(menu->IsVisible());
    ASSERT_EQ(Menu_Pop(), 1);
    EXPECT_EQ(menu->VisibilityOverride(), 1);
    Menu_ResetStack();
    gMenuSystem.registrations[2] = saved;

    // Without the GUI nothing happens.
    delete gui;
    gui = nullptr;
    // With no GUI thing to search in, the exit function has to return without touching anything;
    // the state argument is null here as well.
    GUI_OptionsMenuExit(nullptr);
}

// Records its draw with the engine state it finds: the render-state depth,
// whether the GUI's default light is current, and which camera is.
struct DrawProbe : GUIGroup {
    explicit DrawProbe(const char* label) : label(label) {}
    void Render(const float*, uint32_t) override
    {
        const GUIDefaultLight light;
        // The three ambient values are compared exactly with those of a default light. The result
        // means something only if the ambient was different before the draw, which the test
        // ensures by setting it to zero.
        const bool lit = std::equal(light.ambientColour, light.ambientColour + 3, ryCurrentLights.ambient);
        gDrawCalls.push_back(label + " depth " + std::to_string(RyRenderStateStack::Depth()) + (lit ? " lit" : "") +
                             " camera " + std::to_string(int(ryFrameState.currentCamera.world[12])));
    }
    std::string label;
};

// This just makes ImposedState concrete. Whether it pauses is decided by pauseFlag, which the test
// switches while the state is current.
struct PausingState : ImposedState {
    int32_t HandleMessage(int32_t) override { return 0; }
};

TEST_F(GUIThingTest, TheDrawWrapsTheSlotsAndTheFadePageInTheEngineState)
{
    // The frame's camera stands at x 7, the GUI's view at x 42.
    const RYCAMERA keptCamera = ryFrameState.currentCamera;
    RYCAMERA* keptView = GUI_Cameras().view;
    RYCAMERA screen = CameraAtX(7.0f), view = CameraAtX(42.0f);
    GUICamera_MakeCurrent(&screen);
    GUI_Cameras().view = &view;
    const float noAmbient[3] = {0.0f, 0.0f, 0.0f};
    RyLightSetAmbient(noAmbient);
    // The depth is taken as a starting point rather than assumed to be zero. The probes must see
    // one level more, and given_back checks that the level has been popped again.
    const int32_t depth = RyRenderStateStack::Depth();
    const std::string inside = " depth " + std::to_string(depth + 1) + " lit camera 42";
    DrawProbe slot("slot 3"), fade("fade");
    // The roots hold plain pointers to these local probes, so they are cleared before the test
    // ends; the fixture's own reset runs only after the probes are gone.
    PlayEngine::roots[3] = &slot;
    PlayEngine::roots[PlayEngine::kFadeRoot] = &fade;
    const std::vector<std::string> drawn = {"slot 3" + inside, "fade" + inside};
    auto given_back = [&] {
        EXPECT_EQ(RyRenderStateStack::Depth(), depth);
        EXPECT_EQ(ryFrameState.currentCamera.world[12], 7.0f) << "the frame's camera is current again";
    };
    gui->Render(nullptr, nullptr, 0);
    EXPECT_EQ(gDrawCalls, drawn);
    given_back();

    // Slots off: nothing is drawn, and the state and cameras are still given back.
    gDrawCalls.clear();
    // With bit 0 off, the fade page is not drawn either, as the empty record shows.
    gui->guiFlags = 0;
    gui->Render(nullptr, nullptr, 0);
    EXPECT_TRUE(gDrawCalls.empty());
    given_back();
    gui->guiFlags = 1;

    // A pausing state: drawn until its screen grab is complete.
    {
        // Declared before the framework and the state, so it is destroyed after both of them.
        ry::test::FrameworkGlobalsKept kept;
        GameFramework framework;
        gGameFramework = &framework;
        PausingState state;
        state.pauseFlag = 1;
        framework.impose.current = &state;
        framework.screenGrab.state = FrameworkScreenGrabThing::kGrabbing;
        gDrawCalls.clear();
        gui->Render(nullptr, nullptr, 0);
        EXPECT_EQ(gDrawCalls, drawn);
        framework.screenGrab.state = FrameworkScreenGrabThing::kGrabbed;
        gDrawCalls.clear();
        gui->Render(nullptr, nullptr, 0);
        // This counts the slot's line alone and makes no statement about the fade page.
        EXPECT_EQ(std::count(gDrawCalls.begin(), gDrawCalls.end(), "slot 3" + inside), 0);
        // A state that does not pause leaves the slots drawn over the grab.
        state.pauseFlag = 0;
        gDrawCalls.clear();
        gui->Render(nullptr, nullptr, 0);
        EXPECT_EQ(gDrawCalls, drawn);
        // The state is destroyed before the framework, so the framework must let go of the pointer
        // while it is still valid.
        framework.impose.current = nullptr;
        framework.screenGrab.state = FrameworkScreenGrabThing::kNoGrab;
    }
    given_back();
    PlayEngine::roots[3] = PlayEngine::roots[PlayEngine::kFadeRoot] = nullptr;
    GUI_Cameras().view = keptView;
    ryFrameState.currentCamera = keptCamera;
}

std::vector<std::string> gPageEvents;

int32_t RecordFadePage(GUIObject* object, uint32_t code, void*)
{
    gPageEvents.push_back(std::string(object->Name()) + " " + std::to_string(code));
    return 1;
}

TEST_F(GUIThingTest, ThePlayEngineOwnsItsFadeAndSystemPagesWithTheFrameworksFunctions)
{
    delete gui;
    gui = nullptr;
    EXPECT_EQ(PlayEngine::roots[PlayEngine::kFadeRoot], nullptr) << "a GUI going away takes its pages out";
    auto* savedFade = PlayEngine::fadePageFunction;
    auto* savedSystem = PlayEngine::systemPageFunction;
    // The functions are set before the new GUI thing is made, because no binding call follows: the
    // construction itself has to hand them to the pages. The null system function must arrive as
    // null.
    PlayEngine::fadePageFunction = &RecordFadePage;
    PlayEngine::systemPageFunction = nullptr;
    gui = new GameGUIThing;
    EXPECT_EQ(PlayEngine::roots[PlayEngine::kFadeRoot], &gui->fadePage);
    EXPECT_EQ(PlayEngine::roots[PlayEngine::kSystemRoot], &gui->systemPage);
    EXPECT_STREQ(gui->fadePage.Name(), "FadePage");
    EXPECT_STREQ(gui->systemPage.Name(), "SystemPage");
    EXPECT_EQ(gui->systemPage.eventFunction.function, nullptr);

    // The pages stand in their roots: the frame's time events reach the fade page's function.
    gPageEvents.clear();
    PlayEngine::engineFlags |= 2;
    PlayEngine::UpdateTime();
    // Exactly one entry: the event reached the fade page once, and the system page, having no
    // function, added nothing.
    EXPECT_EQ(gPageEvents, std::vector<std::string>{"FadePage 3"});

    // The framework's registration hands the pages its fade and system-page functions.
    FrameworkAPIMenu::RegisterGUICallbacks();
    // The registration changes pages that already exist, so the GUI thing need not be made again
    // after the framework hands over its functions.
    EXPECT_EQ(gui->fadePage.eventFunction.function, &OnGUIEventFrameworkFade);
    EXPECT_EQ(gui->systemPage.eventFunction.function, &OnGUIEventSystemPage);
    PlayEngine::fadePageFunction = savedFade;
    PlayEngine::systemPageFunction = savedSystem;
}

// Emitters of the real particle module, each holding one block of a type
// whose particles live 50 s on the game clock.
struct GUIParticleEmitters {
    GUIParticleEmitters()
    {
        Particles_Configure(8, 4, 1);
        // The buffer size depends on the configuration, so Particles_Configure comes first. The
        // arena is sized once, before the module takes its buffers from it; resizing it later
        // would move the memory under them.
        arena.assign(Particles_BufferBytes() + 32, 0);
        uint8_t* cursor = arena.data();
        Particles_InitBuffers(&cursor);
        type.layer = 1;
        type.lifetime = 50.0f;
        particleModule.types = {&type};
        particleModule.emitters = emitters;
        particleModule.emitterCount = 4;
        // Handles 1 to 3 are set up, and entry 0 stays zeroed and unused. The block is noted
        // separately so that ReleasedAt can still find its queued release after the emitter has
        // been let go.
        for (int16_t handle = 1; handle <= 3; ++handle) {
            ParticleEmitter& e = emitters[handle];
            e.inUse = 1;
            e.wantedBlocks = 1;
            e.finalCapacity = 32;
            e.handles[0] = e.handles[1] = PARTICLE_NO_HANDLE;
            Particles_ResizeEmitterBlocks(&e);
            blocks[handle] = e.blocks[0];
        }
    }
    ~GUIParticleEmitters()
    {
        // The module's globals point into this object's members, so they are unhooked before those
        // members are destroyed.
        particleModule.emitters = nullptr;
        particleModule.emitterCount = 0;
        particleModule.types.clear();
    }
    // When the block of the emitter at the handle stops being drawn: the
    // time of its queued release, -1 when none is queued.
    float ReleasedAt(int16_t handle) const
    {
        for (const ParticleEvent* e = particleModule.queues[0]; e; e = e->next)
            if (e->block == blocks[handle])
                return e->time - particleModule.clocks[0];
        return -1.0f;
    }
    std::vector<uint8_t> arena;
    ParticleType type{};
    ParticleEmitter emitters[4] = {};
    RyPartBlock* blocks[4] = {};
};

TEST_F(GUIThingTest, ParticlesNotDrawnLetGoOfTheirEmitters)
{
    GUIParticleEmitters module;
    ASSERT_NE(module.blocks[3], nullptr);
    // Declared after the module, so the particles are destroyed while its emitters still exist.
    GUIParticle shown, hidden, undrawn;
    shown.emitter = 1;
    hidden.emitter = 2;
    undrawn.emitter = 3;
    hidden.SetVisibilityOverride(0);
    for (GUIParticle* particle : {&shown, &hidden, &undrawn})
        gui->AddParticle(particle);
    gui->AddParticle(&shown); // listed once
    undrawn.drawn = false;
    gui->RenderFrame();
    // A hidden particle's blocks stop at once; one merely not drawn lets them live out.
    EXPECT_EQ(hidden.emitter, -1);
    EXPECT_FLOAT_EQ(module.ReleasedAt(2), 0.0f);
    EXPECT_EQ(undrawn.emitter, -1);
    EXPECT_FLOAT_EQ(module.ReleasedAt(3), 50.0f);
    EXPECT_EQ(gui->particles, (std::vector<GUIParticle*>{&shown}));
    // The frame clears the mark on the particle it keeps. Unless the particle is drawn again, the
    // next RenderFrame treats it as not drawn, which the second call below relies on.
    EXPECT_FALSE(shown.drawn);
    EXPECT_EQ(shown.emitter, 1);
    EXPECT_EQ(module.emitters[1].inUse, 1);
    EXPECT_FLOAT_EQ(module.ReleasedAt(1), -1.0f);
    // Not drawn in the next frame: it leaves too.
    gui->RenderFrame();
    EXPECT_EQ(shown.emitter, -1);
    EXPECT_FLOAT_EQ(module.ReleasedAt(1), 50.0f);
    EXPECT_TRUE(gui->particles.empty());
    // A particle deleted while listed leaves the list.
    {
        GUIParticle gone;
        gui->AddParticle(&gone);
    }
    EXPECT_TRUE(gui->particles.empty());
}

// Records the codes the focus receives.
struct InputProbe : GUIGroup {
    int32_t HandleEvent(uint32_t code, void* data) override
    {
        // The code is recorded first and then passed on, so the group still handles the event as
        // it would without the probe.
        codes.push_back(code);
        return GUIGroup::HandleEvent(code, data);
    }
    std::vector<uint32_t> codes;
};

TEST_F(GUIThingTest, TheFramesPadRecordsReachTheFocus)
{
    InputProbe focus;
    focus.SetInputState(kGUIInputEnabled);
    focus.SetPendingInputState(kGUIInputEnabled);
    PlayEngine::SetInputFocus(&focus);
    gui->skipCounter = 0;
    RyPadRecord second{};
    second.connected = 1;
    second.buttons = second.pressed = 0x40;
    // The connected pad stands at index 1 between null entries, so the reader must pass over nulls
    // and go on to the later pads.
    void* pads[4] = {nullptr, &second, nullptr, nullptr};
    ThingProcessData frame;
    frame.frameTime = 1.0f / 30;
    frame.pads = pads;
    frame.padCount = 4;
    // Codes received while the focus was being set up are dropped, leaving those of the update
    // alone.
    focus.codes.clear();
    gui->Update(&frame, nullptr, 0);
    EXPECT_EQ(focus.codes, (std::vector<uint32_t>{17}));
    // No pad set: nothing is read.
    frame.pads = nullptr;
    focus.codes.clear();
    gui->Update(&frame, nullptr, 0);
    EXPECT_TRUE(focus.codes.empty());
    // The focus is a local object and would be gone before the fixture's reset, so the play engine
    // lets go of it here.
    PlayEngine::Reset();
}

TEST(GUILanguagePlatformTest, MinusOneKeepsTheLanguageAndSevenIsThisPlatform)
{
    const int32_t language = RyLangGetCurrent();
    PlayEngine_SetLanguagePlatform(-1, 7);
    EXPECT_EQ(RyLangGetCurrent(), language);
    EXPECT_EQ(PlayEngine::platform, kGUIPlatformPc);
    PlayEngine_SetLanguagePlatform(-1, 3);
    EXPECT_EQ(PlayEngine::platform, 3);
    // There is no fixture around this test, so the static platform is put back by hand.
    PlayEngine::platform = kGUIPlatformPc;
}

} // namespace
