/*
 * Renders small trees of GUI draw objects and checks what reaches the engine: matrices, colours,
 * cameras, lights, clip bands, overlay pages and movie streams. Probes placed in a tree append
 * what they see to the shared gSeen as Render reaches them, so its order is the draw order. Fake
 * placeables log their own draws and are found by name through a manager that the fixture
 * registers. The fixtures build on one another: the base one saves and restores engine globals,
 * the next adds a GUI thing, and the last adds a test movie decoder.
 */
#include "gameapi/gui/GUI3DObjects.h"

#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObjectClipper.h"
#include "gameapi/gui/GUIEventData.h"
#include "gameapi/gui/GUIFmv.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/MovieStreamTestSupport_test.h"
#include "gameapi/gui/GUIRenderCallback.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "ry2api/ryfmv/rymovie.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rysettings.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

void SetName(ISerialise* object, const char* text)
{
    GUIString_Assign(&object->name, text, uint32_t(strlen(text)));
}

// The parent's list takes the child over and ~GUIDrawObject empties it with DeleteAll, so the
// child must come from new and the test must not delete it. The pointer comes back with its own
// type so that fields can be set afterwards.
template <class T>
T* Add(GUIDrawObject* parent, T* child)
{
    parent->children.Adopt(child);
    return child;
}

// What a probe saw when it was drawn.
struct Seen {
    std::string name;
    float y;
    float ambient;
    float fov;
};
// All probes write here, in draw order. SetUp clears it, but a test that renders more than once
// has to clear it between renders, or the indices it checks would still name the first pass.
std::vector<Seen> gSeen;

// A group that records its draws: where, under which light and camera.
struct Probe : GUIGroup {
    explicit Probe(const char* text, float y = 0.0f)
    {
        SetName(this, text);
        position[1] = y;
    }
    // Render calls this after an enclosing camera or light has set itself up, so reading the
    // globals here captures the state in force at this place in the tree. A probe outside the
    // active clip band gets no call and leaves no entry.
    void Draw(const float* world, uint32_t&) override
    {
        gSeen.push_back({Name(), world[13], ryLightSetCopy.ambient[0], ryFrameState.currentCamera.fov});
    }
};

std::vector<std::string> Drawn()
{
    std::vector<std::string> out;
    for (const Seen& s : gSeen)
        out.push_back(s.name);
    return out;
}

// A scene object that records how it is drawn.
struct TestPlaceable : GUIScenePlaceable {
    explicit TestPlaceable(const char* text) : name(text) {}
    const char* Name() override { return name.c_str(); }
    GUISceneGSC* Scene() override { return scene; }
    const float* LinkMatrix() override { return hasLink ? link : nullptr; }
    void SetAnimFrame(float f) override { frame = f; }
    void Draw(const float* matrix) override { draws.push_back({1.0f, matrix[13]}); }
    void DrawFaded(const float* matrix, float opacity) override { draws.push_back({opacity, matrix[13]}); }
    const float* BaseMatrix() override { return base; }
    int32_t PointCount() override { return int32_t(points.size()); }
    bool Point(int32_t i, float* out) override
    {
        std::memcpy(out, points[size_t(i)].data(), 3 * sizeof(float));
        return true;
    }

    std::string name;
    GUISceneGSC* scene = nullptr;
    bool hasLink = false;
    float link[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float base[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float frame = -1.0f;
    std::vector<std::array<float, 2>> draws; // opacity, y
    std::vector<std::array<float, 3>> points;
};

struct TestManager : GUIPlaceableManager {
    int32_t PlaceableCount() override { return int32_t(all.size()); }
    GUIScenePlaceable* PlaceableAt(int32_t i) override { return all[size_t(i)]; }
    std::vector<GUIScenePlaceable*> all;
};

// The engine's camera, lights and render state are put back after each test.
class GUIDraw3DTest : public testing::Test {
protected:
    void SetUp() override
    {
        camera_ = ryFrameState.currentCamera;
        lights_ = ryLightSetCopy;
        std::memcpy(highlight_, ryHighlightDirection, sizeof highlight_);
        aspect_ = RyEngineSettings.aspectRatio;
        gSeen.clear();
        GUI_AddPlaceableManager(&manager_);
        // The field of view 0.5 marks the outer camera: a probe that reports it was drawn outside
        // the scope of the GUI camera under test.
        RYCAMERA start = camera_;
        start.fov = 0.5f;
        GUICamera_MakeCurrent(&start);
    }
    // The test body's locals are gone by now. The manager is unregistered before the fixture that
    // contains it is destroyed, and the pointers to a clipper and a camera are cleared because the
    // trees they pointed into have been deleted.
    void TearDown() override
    {
        GUI_RemovePlaceableManager(&manager_);
        ryFrameState.currentCamera = camera_;
        ryLightSetCopy = lights_;
        std::memcpy(ryHighlightDirection, highlight_, sizeof highlight_);
        RyEngineSettings.aspectRatio = aspect_;
        gGUIActiveClipper = nullptr;
        GUI_Cameras().gameCameraSet = false;
        GUI_Cameras().lastRendered = nullptr;
    }
    TestPlaceable* Placeable(const char* name)
    {
        // A placeable sits in its own allocation, so the pointers held by the manager and the test
        // stay good when the vector grows. The manager is already registered, which makes the
        // object findable by name from here on.
        owned_.push_back(std::make_unique<TestPlaceable>(name));
        manager_.all.push_back(owned_.back().get());
        return owned_.back().get();
    }

    TestManager manager_;
    std::vector<std::unique_ptr<TestPlaceable>> owned_;
    RYCAMERA camera_{};
    RyLightSetCopy lights_{};
    float highlight_[3] = {};
    uint8_t aspect_ = 0;
};

TEST_F(GUIDraw3DTest, ModelsDrawTheirPlaceableAtTheColoursAlphaThroughTheirCamera)
{
    TestPlaceable* object = Placeable("Crate");
    TestPlaceable* eye = Placeable("Eye");
    GUISceneGSC scene;
    object->scene = &scene;
    eye->hasLink = true;
    GUIModel model;
    GUIFixedString_Assign(&model.placeableName, "crate");
    // Hold also counts a use on the placeable's scene, so the matching Hold with nullptr at the
    // end must bring the count back to 0.
    GUIPlaceable_Hold(&model.placeable, GUI_FindPlaceable("CRATE"));
    EXPECT_EQ(model.placeable, object) << "names compare without case";
    EXPECT_EQ(scene.useCount, 1) << "the placeable holds a use of its scene";
    GUIFixedString_Assign(&model.cameraPlaceable, "Eye");

    // Alpha is the top byte of the word: 0x00 here skips the draw, 0x80 gives 128 / 255 or about
    // 0.502, and 0xFF takes the unfaded path.
    uint32_t colour = 0x00FFFFFFu;
    model.Draw(RyMtxIdentity, colour);
    EXPECT_TRUE(object->draws.empty()) << "alpha 0 draws nothing";
    EXPECT_EQ(model.camera, nullptr) << "and touches no camera";

    colour = 0x80FFFFFFu;
    model.Draw(RyMtxIdentity, colour);
    ASSERT_EQ(object->draws.size(), 1u);
    EXPECT_FLOAT_EQ(object->draws[0][0], 128.0f / 255.0f) << "faded at the alpha";
    EXPECT_EQ(model.camera, eye);
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 0.5f) << "SetAsMainCamera off: the old camera again";

    eye->link[13] = 7.0f;
    model.modelFlags |= 2u | 4u; // SetAsMainCamera, the link alone
    colour = 0xFFFFFFFFu;
    model.Draw(RyMtxIdentity, colour);
    EXPECT_FLOAT_EQ(object->draws.back()[0], 1.0f) << "full alpha: its own draw";
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.world[13], 7.0f) << "SetAsMainCamera: the camera stays";

    GUIPlaceable_Hold(&model.placeable, nullptr);
    EXPECT_EQ(scene.useCount, 0);
}

TEST_F(GUIDraw3DTest, CamerasScopeTheirViewAndTakeTheScreensAspect)
{
    GUIGroup root;
    auto* camera = Add(&root, new GUICamera);
    camera->fov = 1.25f;
    Add(camera, new Probe("inside"));
    Add(&root, new Probe("after"));

    // Aspect is height over width: 9 / 16 = 0.5625 here and 3 / 4 = 0.75 in the second pass.
    RyEngineSettings.aspectRatio = 1; // 16:9
    root.Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(camera->aspect, 0.5625f);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_FLOAT_EQ(gSeen[0].fov, 1.25f) << "the camera's children see it";
    EXPECT_FLOAT_EQ(gSeen[1].fov, 0.5f) << "what follows sees the previous camera";
    EXPECT_EQ(GUI_Cameras().lastRendered, camera);

    RyEngineSettings.aspectRatio = 0; // 4:3
    gSeen.clear();
    // The first pass gave the 0.5 camera back, so 1.25 at the second probe shows that this flag
    // left the GUI camera current.
    camera->cameraFlags |= 2u; // SetAsMainCamera
    root.Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(camera->aspect, 0.75f);
    EXPECT_FLOAT_EQ(gSeen[1].fov, 1.25f) << "a main camera stays current";
}

TEST_F(GUIDraw3DTest, LightsHoldForTheirSubtreeOnly)
{
    const float before[3] = {0.1f, 0.1f, 0.1f};
    RyLightSetAmbient(before);
    GUIGroup root;
    auto* light = Add(&root, new GUILight);
    light->ambientColour[0] = 0.7f;
    light->directionalColour[1][2] = 0.25f;
    Add(light, new Probe("inside"));
    Add(&root, new Probe("after"));
    root.Render(RyMtxIdentity, 0xFFFFFFFFu);
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_FLOAT_EQ(gSeen[0].ambient, 0.7f);
    EXPECT_FLOAT_EQ(gSeen[1].ambient, 0.1f) << "the previous light set again";
    EXPECT_EQ(GUILightStack_Depth(), 0);
    // Called directly, outside a render, Apply leaves its values in the engine's light copy, where
    // they can be read; TearDown puts the old set back. The test never sets the direction checked
    // below, so that is the light's own starting value.
    light->Apply();
    EXPECT_FLOAT_EQ(ryLightSetCopy.colours[1][2], 0.25f);
    EXPECT_FLOAT_EQ(ryLightSetCopy.directions[2][2], -0.8660254f);
}

TEST_F(GUIDraw3DTest, SplinesPlaceTheirChildrenAlongTheirLength)
{
    TestPlaceable* path = Placeable("Path");
    path->points = {{0, 0, 0}, {0, 100, 0}, {0, 100, 100}};
    path->base[12] = 5.0f;
    GUIClip clip;
    auto* spline = Add(&clip, new GUISpline);
    GUIFixedString_Assign(&spline->placeableName, "Path");
    auto* probe = Add(spline, new Probe("rider"));
    (void)probe;

    struct Case {
        float frame;
        float x, y, z;
    };
    // Frame is keyframed: t = Frame / finalFrame, capped at 1.
    spline->keyframes.Adopt(new GUISingleKeyframeList);
    // The final frame is 100, so frame 50 gives t = 0.5 and lands on the corner (5, 100, 0), and
    // 25 gives t = 0.25 and y 50. Frame 150 is capped at t = 1, the far end. The negative case has
    // to come last, because the check after the loop reads the frame it left behind.
    for (const Case& c : {Case{50, 5, 100, 0}, Case{150, 5, 100, 100}, Case{25, 5, 50, 0}, Case{-3, 5, 0, 0}}) {
        gSeen.clear();
        spline->frame = c.frame;
        clip.Render(RyMtxIdentity, 0xFFFFFFFFu);
        ASSERT_EQ(gSeen.size(), 1u) << c.frame;
        EXPECT_FLOAT_EQ(gSeen[0].y, c.y) << c.frame;
        EXPECT_FLOAT_EQ(spline->outputMatrix[12], c.x) << "the base matrix's own place";
        EXPECT_FLOAT_EQ(spline->outputMatrix[14], c.z) << c.frame;
    }
    EXPECT_FLOAT_EQ(spline->frame, 0.0f) << "a negative frame is raised to 0";

    // Without keyframes the clip's frame drives it.
    spline->keyframes.DeleteAll();
    clip.finishFrame = 60.0f;
    clip.time = 30.0f / clip.fps;
    gSeen.clear();
    clip.Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(gSeen[0].y, 100.0f) << "frame 30 of 60: half the length";

    // Both the name and the held pointer are changed, since the first render found the path by its
    // name alone and would find it again.
    GUIFixedString_Assign(&spline->placeableName, "none");
    GUIPlaceable_Hold(&spline->placeable, nullptr);
    gSeen.clear();
    clip.Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(gSeen[0].y, 0.0f) << "no placeable: the matrix stays";
}

TEST_F(GUIDraw3DTest, ClippersDrawOnlyInsideTheirBandAndStillVisitChildren)
{
    GUIGroup root;
    root.position[1] = 100.0f;
    auto* clipper = Add(&root, new GUIDrawObjectClipper);
    // The band hangs below the clipper: its low edge is 100 - maxY = 50 and its high edge is 100 -
    // minY = 90.
    clipper->minY = 10.0f;
    clipper->maxY = 50.0f;
    // The clipper has no transform of its own: it sits at y 100, its band is [50, 90].
    for (float y : {50.0f, 60.0f, 90.0f, 40.0f, 95.0f})
        Add(clipper, new Probe(std::to_string(int(y)).c_str(), y - 100.0f));
    // A parent at world y 40 is outside the band and is not drawn, yet its child at 40 + 10 = 50
    // is, because clipping skips a Draw call and not the subtree.
    auto* outside = Add(clipper, new Probe("40child", -60.0f));
    Add(outside, new Probe("inner", 10.0f)); // world y 50
    // An inner clipper replaces the outer band and does not narrow it: nestedIn at y 100 lies
    // outside [50, 90] but is drawn, while nested at 55 lies inside that band and is not.
    // afterNested at 70 then shows that the outer band is restored.
    auto* nested = Add(clipper, new GUIDrawObjectClipper);
    nested->maxY = 5.0f; // [95, 100]
    Add(nested, new Probe("nested", -45.0f));
    Add(nested, new Probe("nestedIn", 0.0f));
    Add(clipper, new Probe("afterNested", -30.0f)); // the outer band again
    Add(&root, new Probe("free", 500.0f));

    root.Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"50", "60", "90", "inner", "nestedIn", "afterNested", "free"}));
    EXPECT_EQ(gGUIActiveClipper, nullptr);
}

TEST_F(GUIDraw3DTest, RenderCallbacksGetTheirPlaceAndMayChangeTheColour)
{
    // Static because the callback is a plain function pointer and its lambda can capture nothing;
    // set to 0 below so that a repeated run of the test starts afresh.
    static int32_t calls = 0;
    calls = 0;
    GUIGroup root;
    auto* callback = Add(&root, new GUIRenderCallback);
    callback->renderCallback.function = [](GUIObject*, uint32_t code, void* data) -> int32_t {
        auto* record = static_cast<EventRenderCallbackData*>(data);
        if (code == kGUIEventRenderCallback && record->worldMatrix)
            ++calls;
        *record->colour = 0x11223344u;
        return 1;
    };
    struct ColourProbe : GUIGroup {
        void Draw(const float*, uint32_t& c) override { seen = c; }
        uint32_t seen = 0;
    };
    auto* child = Add(callback, new ColourProbe);
    // Without this flag the child would draw in its own colour and miss the change. A white
    // channel leaves the parent's as it is: 255 * 0x44 / 255 = 0x44.
    child->flags |= GUIFlags::kMultiplyColour; // white times what it is given
    root.Render(RyMtxIdentity, 0xFFFFFFFFu);
    root.Render(RyMtxIdentity, 0xFFFFFFFFu);
    EXPECT_EQ(calls, 2) << "once per draw";
    EXPECT_EQ(child->seen, 0x11223344u);
}

class GUIInstanceTest : public GUIDraw3DTest {
protected:
    void SetUp() override
    {
        // The base fixture saves the globals before the GUI thing exists, and TearDown goes the
        // opposite way, so changes the GUI thing makes to them while it lives or is deleted are
        // undone last.
        GUIDraw3DTest::SetUp();
        gui_ = new GameGUIThing;
    }
    void TearDown() override
    {
        delete gui_;
        GUIDraw3DTest::TearDown();
    }
    GameGUIThing* gui_ = nullptr;
};

TEST_F(GUIInstanceTest, DrawInstancesShareTheLibraryClipOrKeepACopy)
{
    auto* libraryClip = new GUIPage;
    SetName(libraryClip, "Shared");
    gui_->library.pages.Adopt(libraryClip);
    GUIGroup page;
    auto* first = Add(&page, new GUIDrawInstance);
    auto* second = Add(&page, new GUIDrawInstance);
    for (GUIDrawInstance* d : {first, second}) {
        auto* instance = new GUIInstance;
        // The instance entries refer to the page without owning it; the library's list owns it
        // until the first about-to-play event moves it under a draw instance.
        instance->target = libraryClip;
        d->instances.Adopt(instance);
    }
    EXPECT_EQ(first->HandleEvent(kGUIEventAboutToPlay, nullptr), 1);
    EXPECT_EQ(libraryClip->parent, first);
    EXPECT_EQ(gui_->library.pages.count, 0) << "moved out of the library's pages";
    second->HandleEvent(kGUIEventAboutToPlay, nullptr);
    EXPECT_EQ(libraryClip->parent, second) << "the last one to play shows it";
    EXPECT_EQ(first->children.count, 0);
    EXPECT_EQ(second->children.First(), libraryClip);

    auto* copying = Add(&page, new GUIDrawInstance);
    // Value 1 is the CopyInstance bit: this draw instance makes a clip of its own and leaves the
    // shared page where it is.
    copying->instanceFlags = 1;
    auto* instance = new GUIInstance;
    instance->target = libraryClip;
    copying->instances.Adopt(instance);
    copying->HandleEvent(kGUIEventAboutToPlay, nullptr);
    ASSERT_EQ(copying->children.count, 1);
    ISerialise* copy = copying->children.First();
    EXPECT_NE(copy, libraryClip);
    // This event deletes the first copy before it makes the next, so the pointer held in copy must
    // not be followed after it.
    copying->HandleEvent(kGUIEventAboutToPlay, nullptr);
    EXPECT_EQ(copying->children.count, 1) << "the old copy is replaced";
    EXPECT_EQ(libraryClip->parent, second);

    auto* unresolved = Add(&page, new GUIDrawInstance);
    unresolved->instances.Adopt(new GUIInstance);
    EXPECT_EQ(unresolved->HandleEvent(kGUIEventAboutToPlay, nullptr), 1);
    EXPECT_EQ(unresolved->children.count, 0);
}

TEST_F(GUIInstanceTest, TheOverlayWaitsOutTheSkipCounterThenDrawsTheSystemAndModalPages)
{
    EXPECT_EQ(RyPostDrawHook, &GUI_OverlayHook) << "installed by the GUI thing";
    Probe system("system"), modal("modal");
    GUIDrawObject* savedRoots[2] = {PlayEngine::roots[PlayEngine::kSystemRoot], PlayEngine::roots[PlayEngine::kModalRoot]};
    PlayEngine::roots[PlayEngine::kSystemRoot] = &system;
    PlayEngine::roots[PlayEngine::kModalRoot] = &modal;
    gui_->defaultLight.ambientColour[0] = 0.6f;
    const float before[3] = {0.2f, 0.2f, 0.2f};
    RyLightSetAmbient(before);
    gui_->skipCounter = 6; // as after a bitmap-material refresh
    // A call of the hook uses up one count, from 6 down to 0, and the seventh is the first that
    // draws.
    for (int frame = 0; frame < 6; ++frame)
        RyPostDrawHook();
    EXPECT_TRUE(gSeen.empty()) << "nothing for six frames";
    RyPostDrawHook();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"system", "modal"}));
    EXPECT_FLOAT_EQ(gSeen[0].ambient, 0.6f) << "under the default light";
    EXPECT_FLOAT_EQ(gSeen[0].fov, 0.75f) << "through the GUI view";
    EXPECT_FLOAT_EQ(ryLightSetCopy.ambient[0], 0.2f) << "the light set is given back";
    EXPECT_FLOAT_EQ(ryFrameState.currentCamera.fov, 0.5f) << "and the camera";
    PlayEngine::roots[PlayEngine::kSystemRoot] = savedRoots[0];
    PlayEngine::roots[PlayEngine::kModalRoot] = savedRoots[1];
}

TEST_F(GUIInstanceTest, TheOverlayWaitsForTheNextFrameWhileAnotherThreadHoldsTheGUI)
{
    // The background loader holds the GUI lock while its font textures wait
    // for the render lock that the frame's end holds around this hook.
    std::mutex m;
    std::condition_variable cv;
    bool held = false, release = false;
    // The holder has to be another thread: the GUI lock is a recursive mutex, and the test's own
    // thread could simply take it again. Waiting on cv gives up m but not the GUI lock, so that
    // stays held until release is set.
    std::thread loader([&] {
        std::lock_guard<std::recursive_mutex> gui(GUI_MemoryLock());
        std::unique_lock<std::mutex> lock(m);
        held = true;
        cv.notify_all();
        cv.wait(lock, [&] { return release; });
    });
    {
        // Without this wait the hook could run before the loader has the GUI lock. The flag is
        // tested under m, so a notification sent before the wait began is not missed.
        std::unique_lock<std::mutex> lock(m);
        cv.wait(lock, [&] { return held; });
    }
    gui_->skipCounter = 3;
    RyPostDrawHook();
    EXPECT_EQ(gui_->skipCounter, 3) << "the hook returned without taking the frame";
    {
        std::lock_guard<std::mutex> lock(m);
        release = true;
    }
    cv.notify_all();
    loader.join();
    RyPostDrawHook();
    EXPECT_EQ(gui_->skipCounter, 2);
    gui_->skipCounter = 0;
}

class GUIMovieTest : public GUIInstanceTest {
protected:
    void TearDown() override
    {
        // Movie players are reached by index and outlast a test, so once the base class has
        // deleted the GUI thing, the fields of players 0 and 1 are set back by hand.
        GUIInstanceTest::TearDown(); // releases the players
        for (int32_t i = 0; i < 2; ++i) {
            GUIFmvPlayer* p = GUIFmvPlayer_Get(i);
            GUIFixedString_Assign(&p->fileName, "");
            p->state = 5;
            p->volume = 1.0f;
            p->started = p->loop = p->running = 0;
            p->drawCount = 0;
        }
    }
    ry::test::MovieStreamOnDecoder movie_;
    RYMTL picture_{};
};

TEST_F(GUIMovieTest, MovieObjectsOnOnePlayerShareItsStream)
{
    GUIFmv a, b;
    GUIFixedString_Assign(&a.filename, "movies\\a.bik");
    GUIFixedString_Assign(&b.filename, "movies\\b.bik");
    a.volume = 0.5f;
    EXPECT_EQ(a.HandleEvent(kGUIEventInit, nullptr), 1);
    GUIFmvPlayer* player = GUIFmvPlayer_Get(0);
    EXPECT_EQ(a.player, player);
    ASSERT_NE(player->buffer, nullptr) << "the player's buffer is taken for the open";
    EXPECT_EQ(player->stream, nullptr) << "the engine opens no stream on a file it cannot find";
    EXPECT_EQ(player->state, RY_MOVIE_WAITING);

    // A stream the player holds is reopened on the next file, not replaced.
    RyMovieStream* stream = movie_.NewStream(&picture_);
    // Put in by hand, since the open above found no file and left the player without a stream. The
    // same pointer is checked again after b's init and after the loop restart.
    player->stream = stream;
    EXPECT_EQ(b.HandleEvent(kGUIEventInit, nullptr), 1);
    EXPECT_EQ(b.player, player);
    EXPECT_EQ(player->stream, stream);
    EXPECT_STREQ(player->fileName.Text(), "movies\\b.bik") << "the last initialised names the file";
    EXPECT_EQ(player->state, RY_MOVIE_WAITING) << "opened, not started";
    EXPECT_EQ(stream->playing, 0);

    b.HandleEvent(kGUIEventPlay, nullptr);
    EXPECT_EQ(stream->playing, 1);
    EXPECT_EQ(player->running, 1);

    uint32_t colour = 0xFFFFFFFFu;
    a.Draw(RyMtxIdentity, colour);
    EXPECT_EQ(player->drawCount, 1) << "drawn while waiting counts, draws nothing more";
    EXPECT_FLOAT_EQ(player->volume, 1.0f) << "the volume follows only once it plays";
    gui_->UpdateFrame(0.0f);
    EXPECT_EQ(player->state, RY_MOVIE_PLAYING) << "the started stream plays at the update";
    EXPECT_EQ(player->drawCount, 0);
    // A player already told ready becomes playing without asking the stream.
    player->state = RY_MOVIE_READY;
    // The decoder is stopped to show that the ready state alone leads to playing: had the update
    // asked the stream, it would have found it stopped.
    movie_.decoder.state = ry::test::MovieDecoderStandIn::kStopped;
    a.Draw(RyMtxIdentity, colour);
    gui_->UpdateFrame(0.0f);
    EXPECT_EQ(player->state, RY_MOVIE_PLAYING);
    EXPECT_FLOAT_EQ(stream->volume, 0.5f) << "the drawn object's volume reaches the stream";
    movie_.decoder.state = ry::test::MovieDecoderStandIn::kRunning;

    colour = 0x00FFFFFFu;
    const int32_t count = player->drawCount;
    b.Draw(RyMtxIdentity, colour);
    EXPECT_EQ(player->drawCount, count) << "alpha 0: not drawn";

    // A finished looping movie starts again on its file.
    player->loop = 1;
    // This time the player is already playing, so the stopped decoder is taken as the movie's end,
    // and loop sends the player back to waiting on the same stream with its volume at 0.
    movie_.decoder.state = ry::test::MovieDecoderStandIn::kStopped;
    gui_->UpdateFrame(0.0f);
    EXPECT_FLOAT_EQ(stream->volume, 0.0f);
    EXPECT_EQ(player->state, RY_MOVIE_WAITING);
    EXPECT_EQ(player->stream, stream);

    // Releasing stops the decoder, waits for it and closes it.
    GUIFmvPlayer_Release(player);
    EXPECT_EQ(movie_.decoder.stops, 1);
    EXPECT_EQ(movie_.decoder.closes, 1);
    EXPECT_EQ(player->stream, nullptr);
    EXPECT_EQ(player->buffer, nullptr);
}

TEST_F(GUIMovieTest, AnEmptyFileNameOpensNothing)
{
    GUIFmv movie;
    movie.fmvPlayer = 1;
    movie.HandleEvent(kGUIEventInit, nullptr);
    EXPECT_EQ(GUIFmvPlayer_Get(1)->stream, nullptr);
    EXPECT_EQ(GUIFmvPlayer_Get(1)->buffer, nullptr) << "nothing is opened, so no buffer is taken";
    movie.HandleEvent(kGUIEventPlay, nullptr);
    EXPECT_EQ(GUIFmvPlayer_Get(1)->running, 0) << "play without a stream is ignored";
}

TEST_F(GUIInstanceTest, SceneAssetsRegisterTheirSlotEvenWhenTheSceneIsMissing)
{
    GUISceneGSC* scene = new GUISceneGSC;
    // Zeroed first so that the 6 found afterwards must have come from Load, which starts the
    // overlay's wait even though no scene was loaded.
    gui_->skipCounter = 0;
    EXPECT_EQ(scene->Load("gui\\missing.gsc"), 1);
    EXPECT_EQ(scene->scene, nullptr);
    EXPECT_GE(scene->sceneSlot, 0) << "the slot is registered all the same";
    EXPECT_EQ(gui_->skipCounter, 6);
    delete scene;
}

} // namespace
