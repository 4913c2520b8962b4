// A display placed from a definition file over a scene-object double and
// drawn by the manager's world draw on the emulated device (Mesa): its fill
// reads back inside the projected surface and the clear colour outside; and
// the texture cache loading real texture files per world.
#include "game/displays/DisplaySurface.h"

#include "game/displays/InteractiveDisplayManager.h"
#include "game/displays/ScreenObjectTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/framework/DeviceFrame_test.h"
#include "ry2api/ry3d/PC/RyDeviceTest_test.h"
#include "ry2api/ry3d/PC/RyPresentedPicture_test.h"
#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "sample/writers/RyTextureWriter.h"

#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Opaque black. The pixel comparisons mask off the top byte and compare the colour alone.
constexpr uint32_t kClear = 0xFF000000u;
// Flat in z, so ComputeSurface takes x and y as the face: the origin is (-1, 1, 0), U is (2, 0,
// 0), V is (0, -2, 0) and the normal is (0, 0, -1), towards a camera at negative z.
const float kPanelBox[2][3] = {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};

// A screen whose config names its world; it fills itself in one colour.
class FillScreen : public InteractiveDisplay {
public:
    const char* GetTypeName() const override { return "FillScreen"; }
    const char* GetShortName() const override { return "FS"; }
    // The config text is taken whole as the owner world, which is why the definition file has to
    // spell it exactly as the world's levelPath.
    void Init(const char* config, uint8_t** cursor, uint8_t* const* end) override
    {
        std::strncpy(ownerWorld, config, sizeof ownerWorld - 1);
        std::strncpy(screenObjectName, "panel_screen", sizeof screenObjectName - 1);
        InteractiveDisplay::Init(config, cursor, end);
    }
    // Replaces the base's noise rows. A fillAlpha of 1 becomes a vertex alpha of 128 in DrawFill,
    // and the null material selects screenMaterial.
    void DrawWorld() override
    {
        fillAlpha = 1.0f;
        DrawFill(0, 255, 0, nullptr);
    }
};
// The screen is built in place in the caller's bump buffer, so its memory belongs to that buffer
// and it must not be deleted. Null when the buffer has no room.
InteractiveDisplay* MakeFillScreen(uint8_t** cursor, uint8_t* const* end)
{
    void* at = Game_BumpAlloc(cursor, end, sizeof(FillScreen));
    return at ? new (at) FillScreen : nullptr;
}

class DisplayOnTheDevice : public ry::test::DeviceCreateTest {
protected:
    void SetUp() override
    {
        DeviceCreateTest::SetUp();
        // The camera, the current world, the display manager and the caches are globals shared
        // with other tests, so the first two are saved here for TearDown and the others start from
        // a reset.
        savedCamera_ = ryFrameState.currentCamera;
        savedWorld_ = gCurrentWorld;
        theInteractiveDisplayManager.Reset();
        DisplayCaches_Reset();
        // The board's level files its panel screen among its specials.
        panel_.File(boardSpecials_, "panel_screen");
        std::strncpy(world_.levelPath, "levels\\board", sizeof world_.levelPath - 1);
        world_.bufferCursor = levelBuffer_.data();
        world_.bufferEnd = levelBuffer_.data() + levelBuffer_.size();
        std::strncpy(other_.levelPath, "levels\\other", sizeof other_.levelPath - 1);
        other_.bufferCursor = otherBuffer_.data();
        other_.bufferEnd = otherBuffer_.data() + otherBuffer_.size();
    }
    // The displays and caches are dropped and the rig stopped before the base takes its own set-up
    // down.
    void TearDown() override
    {
        theInteractiveDisplayManager.Reset();
        DisplayCaches_Reset();
        rig_.Stop();
        gCurrentWorld = savedWorld_;
        ryFrameState.currentCamera = savedCamera_;
        // The view table is global too, so its first entry goes back to not updated and without
        // lights for the tests that follow.
        RYVIEW& v = ryViewTable[0];
        v.updated = 0;
        v.lightCount = 0;
        DeviceCreateTest::TearDown();
    }
    // Five units before the board looking down +z, a quarter-turn field of view.
    static void SetCamera()
    {
        const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1};
        DeviceFrame_SetCamera(eye, 1.5707964f, 0.5f, 200.0f);
    }
    // Draws one frame holding just the displays' world pass. The camera is set inside the
    // callback, so each frame draws from the same eye.
    bool Draw()
    {
        return rig_.Frame(
            [] {
                SetCamera();
                RyGLContextSection section;
                theInteractiveDisplayManager.HandleDrawEvent(kDisplayDrawWorldEvent);
            },
            true);
    }

    DeviceFrame rig_;
    ry::test::FileLayerRoot root_;
    WorldInfo world_, other_;
    // Built from world_, so it has to stay declared after it: members are initialised in
    // declaration order.
    gizmo_test::LevelSpecialList boardSpecials_{world_};
    displaytest::ScreenObject panel_{kPanelBox[0], kPanelBox[1]};
    std::vector<uint8_t> permBuffer_ = std::vector<uint8_t>(1 << 16);
    // Each world has a buffer of its own, so a test can tell from the cursors which world paid for
    // an allocation.
    std::vector<uint8_t> levelBuffer_ = std::vector<uint8_t>(1 << 16);
    std::vector<uint8_t> otherBuffer_ = std::vector<uint8_t>(1 << 16);

private:
    RYCAMERA savedCamera_;
    WorldInfo* savedWorld_ = nullptr;
};

TEST_F(DisplayOnTheDevice, AScreenFromTheDefinitionFileFillsItsProjectedSurface)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    root_.Write("stuff\\interactivedisplay\\interactivedisplay.txt",
                "; the board's screen\nMaxDisplays 2\nAddDisplayOfType fs config levels\\board\n");
    InteractiveDisplayManager& m = theInteractiveDisplayManager;
    // The type has to be known before the definition file is read, because the file creates its
    // displays by type. The file says "fs" where the type is registered as "FS", so this also
    // covers a match that ignores case.
    m.RegisterType("FillScreen", "FS", MakeFillScreen);
    uint8_t* cursor = permBuffer_.data();
    uint8_t* const end = permBuffer_.data() + permBuffer_.size();
    {
        RyGLContextSection section;
        m.InitializePerm(kDisplayDefinitionPath, &cursor, &end);
    }
    ASSERT_EQ(m.count, 1u);
    InteractiveDisplay* screen = m.displays[0];
    EXPECT_STREQ(screen->ownerWorld, "levels\\board");
    ASSERT_NE(screen->screenMaterial, nullptr) << "from the material cache";
    EXPECT_TRUE(Display_IsCachedMaterial(screen->screenMaterial));

    gCurrentWorld = &world_;
    {
        RyGLContextSection section;
        m.LevelLoad(&world_);
    }
    // Found by the name set in Init among the specials filed for this world.
    EXPECT_EQ(screen->screenObject, panel_.get());
    // Set here as well as in Draw, because facesCamera is worked out from the current camera's
    // position. From the origin (-1, 1, 0) the eye at (0, 0, -5) lies at (1, -1, -5), and its
    // product with the normal is 5, so the screen faces the camera.
    SetCamera();
    m.Update(1.0f / 60.0f);
    ASSERT_EQ(screen->facesCamera, 1u);
    ASSERT_TRUE(screen->IsVisible());

    ASSERT_TRUE(Draw());
    ASSERT_EQ(ry::test::g_presented.size(), 64u * 64u);
    // The board spans a fifth of the half-view each side of the centre: about
    // pixels 26 to 38.
    // The fill's green: halved, as the render core draws an untextured
    // material's vertex colours.
    const uint32_t inside = ry::test::PresentedAt(32, 32);
    // Green is the second byte. A full 255 halved is 0x7F, hence the lower bound.
    EXPECT_GE((inside >> 8) & 0xFFu, 0x7Fu) << std::hex << inside;
    EXPECT_EQ(inside & 0xFF00FFu, 0u) << std::hex << inside;
    EXPECT_EQ(ry::test::PresentedAt(28, 36) & 0xFFFFFFu, inside & 0xFFFFFFu);
    // Each of these points leaves the 26 to 38 span on at least one axis; (61, 32) does so on x
    // alone and (32, 61) on y alone.
    for (const auto& [x, y] : {std::pair{2, 2}, std::pair{61, 32}, std::pair{32, 61}, std::pair{20, 20}})
        EXPECT_EQ(ry::test::PresentedAt(x, y), kClear & 0xFFFFFFu) << x << "," << y;

    // In another world the screen is not live: nothing is drawn.
    gCurrentWorld = &other_;
    ASSERT_TRUE(Draw());
    EXPECT_EQ(ry::test::PresentedAt(32, 32), kClear & 0xFFFFFFu);
}

TEST_F(DisplayOnTheDevice, ATextureIsLoadedOncePerWorldAndReleasedWithIt)
{
    ASSERT_TRUE(Create());
    ASSERT_TRUE(rig_.Start(kClear));
    // The cache is asked for "stuff\\screen", while the file on disk carries the "_RUV.tex"
    // ending.
    root_.Write("stuff\\screen_RUV.tex",
                ry::test::TextureFileARGB(4, 4, std::vector<uint32_t>(16, 0xFF20C040u)));
    RyGLContextSection section;
    const int32_t first = Display_GetCachedTexture("stuff\\screen", &world_);
    ASSERT_GT(first, 0);
    // The cursor shows whether a call allocated: a cache hit must leave it where the first load
    // put it.
    uint8_t* const after = world_.bufferCursor;
    EXPECT_EQ(Display_GetCachedTexture("STUFF\\Screen", &world_), first) << "found again by name";
    EXPECT_EQ(world_.bufferCursor, after) << "and not loaded again";
    const int32_t second = Display_GetCachedTexture("stuff\\screen", &other_);
    EXPECT_GT(second, 0);
    EXPECT_NE(second, first) << "another world loads its own";

    uint8_t* const before = world_.bufferCursor;
    // The entry is allocated before the file is tried, so this checks that the cursor is wound
    // back afterwards.
    EXPECT_EQ(Display_GetCachedTexture("stuff\\missing", &world_), 0);
    EXPECT_EQ(world_.bufferCursor, before) << "a failed load gives its space back";

    Display_ReleaseWorldTextures(&world_);
    // The release destroys the texture itself, so its old handle no longer resolves.
    EXPECT_EQ(RyTexFromHandle(first), nullptr);
    EXPECT_NE(RyTexFromHandle(second), nullptr) << "the other world keeps its own";
    // The release empties the slot but does not move the world's cursor back, so this load takes a
    // new entry further on in the buffer.
    const int32_t again = Display_GetCachedTexture("stuff\\screen", &world_);
    EXPECT_GT(again, 0) << "loaded afresh after the release";
    // Both worlds are released because they draw on the same slots, and the count below needs all
    // of them empty.
    Display_ReleaseWorldTextures(&world_);
    Display_ReleaseWorldTextures(&other_);

    // Sixteen slots: a seventeenth texture is refused and takes no space.
    std::vector<std::string> names;
    for (int i = 0; i < kDisplayTextureSlots + 1; ++i) {
        names.push_back("stuff\\t" + std::to_string(i));
        root_.Write(names.back() + "_RUV.tex", ry::test::TextureFileARGB(4, 4, std::vector<uint32_t>(16, 0xFF000000u)));
    }
    for (int i = 0; i < kDisplayTextureSlots; ++i)
        EXPECT_GT(Display_GetCachedTexture(names[size_t(i)].c_str(), &world_), 0) << i;
    // With no slot free the call returns before it allocates, so the cursor must not move.
    uint8_t* const full = world_.bufferCursor;
    EXPECT_EQ(Display_GetCachedTexture(names.back().c_str(), &world_), 0);
    EXPECT_EQ(world_.bufferCursor, full);
    Display_ReleaseWorldTextures(&world_);
    // The texture refused above loads now, which shows that the refusal came from the slots and
    // not from its file.
    EXPECT_GT(Display_GetCachedTexture(names.back().c_str(), &world_), 0) << "room again after the release";
    Display_ReleaseWorldTextures(&world_);
}

} // namespace
